#pragma once

#include "model/model.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

// The field of `Text` numbered `Index` (from 1), fields being delimited by the
// one-character `Separator`; a separator of any other length never matches.
QString definitionField(const QString& Text, const QString& Separator, int32_t Index,
                        bool TrimResult);

// A 32-bit signed integer by the definition file's rule: leading spaces or
// tabs, an optional sign, an optional base prefix ("$", "0x", "0X", "x", "X",
// "%", "&"), digits, nothing after them. Throws FrameloError
// ("\"field\" is an invalid integer").
int32_t parseInteger(const QString& field);
int32_t parseInteger(QStringView field);

// The lines of a text file: LF, CR and CR LF each end a line; a line end at
// the very end makes no extra line; a UTF-8 byte-order mark at the very
// start of the file is not part of the first line. Throws unableToOpen(path).
QStringList readTextLines(const QString& path);

// Replaces the whole content of `sprites` with the definitions of the file,
// one entry per line. On a bad line, the entries of the lines before it stay
// and FrameloError is thrown; a file that cannot be read throws before
// anything changes.
void readDefinitionFile(const QString& path, SpriteList& sprites);

// A definition file read ahead, before it is put into a sprite list: the
// sprites of the lines before the first bad one, and that line's error (or
// the file's, when it could not be read at all: then `opened` is false).
struct DefinitionRead {
    std::vector<SpriteList::Entry> entries;
    std::exception_ptr error;
    bool opened = false;
};
// Reads the definition file; never throws what the file is at fault for.
DefinitionRead readDefinitionEntries(const QString& path);
// Decodes the texture image (any size the allocation limit allows), kept in
// the decoder's four-byte format (ARGB32 or RGB32 for a PNG) or converted to
// ARGB32 when the decoder gives another. Throws
// FrameloError with a clear text when the file cannot be read or decoded, or
// when the image is larger than the program can hold (the text names its size).
QImage loadTextureImage(const QString& path);

// Reads only the texture image's header: that it is an image this program
// can read, and its size, which it returns. Never decodes pixels. Throws what
// loadTextureImage throws for a file it cannot read or an image too large.
QSize readTextureHeader(const QString& path);

// Decodes the whole texture image, keeping nothing of it (a PNG row by row,
// in the memory of one row): that the picture is whole, for a check that
// needs no pixels. Throws what loadTextureImage throws for a picture it
// cannot decode.
void verifyTexturePixels(const QString& path);

// The texture image's size from its header, or none when the file cannot
// be read as an image; for a guess of how long decoding will take.
std::optional<QSize> peekTextureSize(const QString& path);

// `path` with its extension replaced by `extension` (".png", ".txt"), or
// with `extension` appended when the file name has none.
QString replaceExtension(const QString& path, const QString& extension);
