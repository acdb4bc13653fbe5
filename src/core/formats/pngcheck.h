#pragma once

#include <QString>

class QIODevice;

// True when the device, at its start, holds the eight bytes every PNG file
// begins with. Leaves the device at its start.
bool hasPngSignature(QIODevice& device);

// Walks the chunks of the PNG file on `device` (of `fileSize` bytes) by their
// headers alone, before any decoder sees the file: the first is an IHDR of
// thirteen bytes, every chunk's length is one a PNG may have and fits in
// what is left of the file, and an IEND ends them. A decoder trusts those
// lengths and allocates what they claim, so a file of a hundred bytes could
// otherwise cost gigabytes. Throws FrameloError ("Unable to load texture
// "path": ...") naming the chunk at fault. Leaves the device at its start.
void checkPngChunks(QIODevice& device, qint64 fileSize, const QString& path);

// Decodes every row of the PNG file on `device` and keeps none of them: the
// file is proven to decode whole, in the memory of one row. Throws
// FrameloError with the text the editor shows for a PNG it cannot decode.
// The caller has checked the chunks and the image's size first.
void decodePngRows(QIODevice& device, const QString& path);
