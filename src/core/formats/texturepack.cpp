#include "formats/texturepack.h"

#include "formats/pngcheck.h"
#include "frameloerror.h"
#include "platform/fileio.h"
#include "platform/filesystem.h"
#include "platform/largepages.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

QString definitionField(const QString& Text, const QString& Separator, int32_t Index,
                        bool TrimResult) {
    QString result;
    if (Index < 1)
        return result;
    // Only a one-character separator can equal a single character of the text.
    const bool canMatch = Separator.size() == 1;
    const QChar separator = canMatch ? Separator.at(0) : QChar();
    int32_t field = 1;
    qsizetype start = -1;
    qsizetype length = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (canMatch && Text.at(i) == separator) {
            if (field == Index)
                break; // the wanted field is complete
            ++field;
        } else if (field == Index) {
            if (start < 0)
                start = i;
            ++length;
        }
    }
    if (start >= 0)
        result = Text.mid(start, length);
    if (TrimResult) {
        qsizetype first = 0;
        qsizetype last = result.size();
        while (first < last && result.at(first).unicode() <= 32)
            ++first;
        while (last > first && result.at(last - 1).unicode() <= 32)
            --last;
        result = result.mid(first, last - first);
    }
    return result;
}

namespace {

FrameloError invalidInteger(QStringView field) {
    return FrameloError(QStringLiteral("\"%1\" is an invalid integer").arg(field));
}

int digitValue(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return 99;
}

// The integer rule over UTF-16 text or raw bytes of a line. Reports failure
// instead of throwing, so that each caller words the message from its own text.
template <class Char> bool parseIntegerChars(const Char* text, qsizetype size, int32_t& result) {
    auto at = [text](qsizetype i) {
        return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
    };
    qsizetype i = 0;
    while (i < size && (at(i) == U' ' || at(i) == U'\t'))
        ++i;
    bool negative = false;
    if (i < size && (at(i) == U'+' || at(i) == U'-')) {
        negative = at(i) == U'-';
        ++i;
    }
    int base = 10;
    if (i < size) {
        const char32_t c = at(i);
        if (c == U'$' || c == U'x' || c == U'X') {
            base = 16;
            ++i;
        } else if (c == U'0' && i + 1 < size && (at(i + 1) == U'x' || at(i + 1) == U'X')) {
            base = 16;
            i += 2;
        } else if (c == U'%') {
            base = 2;
            ++i;
        } else if (c == U'&') {
            base = 8;
            ++i;
        }
    }
    if (i == size)
        return false; // empty, or a lone sign or prefix
    // The magnitude is kept in 64 bits and checked after every digit, so that
    // the most negative value is reachable and no run of digits can overflow.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(at(i));
        if (digit >= base)
            return false;
        value = value * base + digit;
        if (value > limit)
            return false;
    }
    result = static_cast<int32_t>(negative ? -value : value);
    return true;
}

// Stateless and keeping a byte-order mark that starts a line: only the one
// at the very start of the file is dropped (by forEachLine), elsewhere its
// bytes belong to the line like any others.
QStringDecoder lineDecoder() {
    return QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
}

// Calls onLine with the bytes of every line: LF, CR and CR LF each end a
// line, and a line end at the very end makes no extra line. A UTF-8
// byte-order mark at the very start of the file is skipped: many Windows
// tools write one, and its invisible bytes would otherwise start the first
// sprite's name, which then matches no frame.
template <class OnLine> void forEachLine(const QByteArray& bytes, OnLine&& onLine) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype i = start; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        onLine(QByteArrayView(data + start, i - start));
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        onLine(QByteArrayView(data + start, size - start));
}

// Field k of the line is what definitionField(line, ",", k, false) returns: a
// comma byte never occurs inside a UTF-8 sequence, so the bytes can be split
// before decoding. Only the name is decoded; a large pack is read without a
// string per line.
std::unique_ptr<Sprite> parseDefinitionLine(QByteArrayView line, int32_t index,
                                            QStringDecoder& utf8) {
    constexpr int FieldCount = 9;
    QByteArrayView fields[FieldCount];
    qsizetype start = 0;
    int found = 0;
    while (found < FieldCount) {
        const qsizetype comma = line.indexOf(',', start);
        const qsizetype end = comma < 0 ? line.size() : comma;
        fields[found++] = line.sliced(start, end - start);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->SpriteName = cutName(utf8.decode(fields[0]), MaxSpriteNameLength);
    int32_t* const values[] = {&sprite->X,   &sprite->Y,   &sprite->Width, &sprite->Height,
                               &sprite->Dx1, &sprite->Dy1, &sprite->Dx2,   &sprite->Dy2};
    for (int k = 0; k < FieldCount - 1; ++k) {
        // Missing fields stay empty and fail.
        const QByteArrayView field = fields[k + 1];
        if (!parseIntegerChars(field.data(), field.size(), *values[k]))
            throw invalidInteger(QString(utf8.decode(field)));
    }
    sprite->SpriteIndex = index;
    return sprite;
}

} // namespace

int32_t parseInteger(const QString& field) {
    return parseInteger(QStringView(field));
}

int32_t parseInteger(QStringView field) {
    int32_t value = 0;
    if (!parseIntegerChars(field.utf16(), field.size(), value))
        throw invalidInteger(field);
    return value;
}

QStringList readTextLines(const QString& path) {
    const QByteArray bytes = readFileBytes(path);
    QStringDecoder utf8 = lineDecoder();
    QStringList lines;
    forEachLine(bytes, [&](QByteArrayView line) { lines.append(utf8.decode(line)); });
    return lines;
}

DefinitionRead readDefinitionEntries(const QString& path) {
    DefinitionRead read;
    QByteArray bytes;
    try {
        bytes = readFileBytes(path);
    } catch (...) {
        read.error = std::current_exception();
        return read;
    }
    read.opened = true;
    QStringDecoder utf8 = lineDecoder();
    try {
        forEachLine(bytes, [&](QByteArrayView line) {
            std::unique_ptr<Sprite> sprite;
            try {
                sprite = parseDefinitionLine(line, static_cast<int32_t>(read.entries.size()), utf8);
            } catch (FrameloError& error) {
                // Lines are counted from 1 where the user reads them.
                error.locate(path, static_cast<int>(read.entries.size()) + 1);
                throw;
            }
            QString text = sprite->SpriteName;
            read.entries.push_back(SpriteList::Entry{std::move(text), std::move(sprite)});
        });
    } catch (...) {
        read.error = std::current_exception();
    }
    return read;
}

void readDefinitionFile(const QString& path, SpriteList& sprites) {
    DefinitionRead read = readDefinitionEntries(path);
    if (!read.opened)
        std::rethrow_exception(read.error);
    // The lines before a bad one stay listed, so the user sees how far the
    // file was good.
    sprites.replaceAll(std::move(read.entries));
    if (read.error)
        std::rethrow_exception(read.error);
}

namespace {

[[noreturn]] void unableToLoadTexture(const QString& path, const QImageReader& reader) {
    QString reason = reader.errorString();
    if (!reason.endsWith(u'.'))
        reason += u'.';
    throw FrameloError(QStringLiteral("Unable to load texture \"%1\": %2").arg(path, reason));
}

bool isFourBytesPerPixel(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Refuses, from the header alone, an image larger than the program can hold.
void checkTextureSize(const QString& path, QImageReader& reader) {
    const QSize size = reader.size();
    const int limitMegabytes = QImageReader::allocationLimit();
    if (size.isValid() && limitMegabytes > 0) {
        // The texture is held with four bytes a pixel; a deeper file (16 bits a
        // channel) is first decoded at its own depth.
        const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
        const int64_t bytesPerPixel = std::max(4, depth / 8);
        const int64_t bytes = int64_t{size.width()} * int64_t{size.height()} * bytesPerPixel;
        if (bytes > int64_t{limitMegabytes} * 1024 * 1024)
            throw FrameloError(
                QStringLiteral("Unable to load texture \"%1\": the image is %2 x "
                               "%3 pixels, larger than this program can open.")
                    .arg(path, QString::number(size.width()), QString::number(size.height())));
    }
}

} // namespace

namespace {

// The picture opened for its decoder: a regular file (a pipe or a device
// would block or never end), and a PNG whose chunks fit in the file, before
// the decoder allocates what they claim.
void openTexture(QFile& file, const QString& path) {
    if (QString reason = tryOpenForReading(file, path); !reason.isEmpty()) {
        if (!reason.endsWith(u'.'))
            reason += u'.';
        throw FrameloError(QStringLiteral("Unable to load texture \"%1\": %2").arg(path, reason));
    }
    if (hasPngSignature(file))
        checkPngChunks(file, file.size(), path);
}

} // namespace

namespace {

// Opens the picture and reads its header: a readable image of a size this
// program can hold. Leaves `file` open.
QSize openTextureHeader(QFile& file, const QString& path) {
    openTexture(file, path);
    QImageReader reader(&file);
    checkTextureSize(path, reader);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        unableToLoadTexture(path, reader);
    return size;
}

} // namespace

QSize readTextureHeader(const QString& path) {
    QFile file;
    return openTextureHeader(file, path);
}

void verifyTexturePixels(const QString& path) {
    QFile file;
    openTextureHeader(file, path);
    if (hasPngSignature(file)) {
        decodePngRows(file, path);
        return;
    }
    // Other formats have no row decoder here; their size is within the
    // limit, so the picture is decoded whole and dropped.
    file.seek(0);
    QImageReader whole(&file);
    if (whole.read().isNull())
        unableToLoadTexture(path, whole);
}

std::optional<QSize> peekTextureSize(const QString& path) {
    try {
        return readTextureHeader(path);
    } catch (const FrameloError&) {
        return std::nullopt;
    }
}

namespace {

void releasePixels(void* memory) {
    delete static_cast<LargePageMemory*>(memory);
}

// Room for the picture the reader is about to decode, in memory the system
// may back with large pages: a big texture then takes a few hundred page
// faults while it decodes instead of tens of thousands, a good part of the
// decoding time. A null image where that is not available or not worth it
// (the decoder then allocates as usual, as it also does when it settles on
// another format).
QImage largePageImage(QSize size, QImage::Format format) {
    constexpr size_t worthIt = size_t(16) << 20;
    if (!isFourBytesPerPixel(format) || size.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    if (bytes < worthIt)
        return {};
    auto memory = std::make_unique<LargePageMemory>(bytes);
    if (!*memory)
        return {};
    auto* pixels = reinterpret_cast<uchar*>(memory->data());
    return QImage(pixels, size.width(), size.height(), bytesPerLine, format, releasePixels,
                  memory.release());
}

} // namespace

QImage loadTextureImage(const QString& path) {
    QFile file;
    openTexture(file, path);
    QImageReader reader(&file);
    checkTextureSize(path, reader);
    QImage image = largePageImage(reader.size(), reader.imageFormat());
    if (!reader.read(&image))
        image = QImage();
    if (image.isNull())
        unableToLoadTexture(path, reader);
    // The four-byte formats the decoder gives for an ordinary PNG are drawn
    // and copied as they are; converting them would cost a pass over every
    // pixel. Other formats (a palette, grey levels, 16 bits a channel) become
    // four bytes a pixel, as the preview copies rows of those.
    if (isFourBytesPerPixel(image.format()))
        return image;
    const QSize decoded = image.size();
    // Converting in place where Qt can, so a large texture is not held twice.
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull() || image.format() != QImage::Format_ARGB32)
        throw FrameloError(
            QStringLiteral("Unable to load texture \"%1\": not enough memory to "
                           "hold an image of %2 x %3 pixels.")
                .arg(path, QString::number(decoded.width()), QString::number(decoded.height())));
    return image;
}

QString replaceExtension(const QString& path, const QString& extension) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot >= nameStart)
        return path.left(dot) + extension;
    return path + extension;
}
