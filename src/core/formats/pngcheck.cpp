#include "formats/pngcheck.h"

#include "frameloerror.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <png.h>

#include <csetjmp>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray signature("\x89PNG\r\n\x1a\n", 8);

// The largest chunk length the format allows (2^31 - 1).
constexpr quint32 MaxChunkLength = 0x7FFFFFFF;

quint32 bigEndian(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

[[noreturn]] void refuse(const QString& path, const QString& reason) {
    throw FrameloError(QStringLiteral("Unable to load texture \"%1\": %2").arg(path, reason));
}

// A chunk type as the file has it, for a message: four letters, or their
// codes when they are not letters (as in a broken file).
QString chunkName(const char* type) {
    QString name;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(type[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            name += QLatin1Char(char(c));
        else
            name += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return name;
}

// Reads `size` bytes at `offset`: straight from the file where the device is
// an open file (through the device's buffer, each header would cost a
// buffer's worth of reading: the whole file, in a picture of small chunks),
// else by seeking.
bool readAt(QIODevice& device, qint64 offset, char* into, qint64 size) {
#ifdef Q_OS_UNIX
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->handle() >= 0)
        return ::pread(file->handle(), into, size_t(size), off_t(offset)) == size;
#endif
    return device.seek(offset) && device.read(into, size) == size;
}

} // namespace

bool hasPngSignature(QIODevice& device) {
    if (!device.seek(0))
        return false;
    const bool png = device.peek(8) == signature;
    return png;
}

void checkPngChunks(QIODevice& device, qint64 fileSize, const QString& path) {
    qint64 offset = 8;
    bool first = true;
    for (;;) {
        char header[8];
        if (fileSize - offset < 12 || !readAt(device, offset, header, 8))
            refuse(path, QStringLiteral("the file ends before its IEND chunk (it is cut short)."));
        const quint32 length = bigEndian(header);
        const char* type = header + 4;
        if (length > MaxChunkLength)
            refuse(path, QStringLiteral("the %1 chunk at byte %2 claims %3 bytes, more than a PNG "
                                        "chunk may hold.")
                             .arg(chunkName(type))
                             .arg(offset)
                             .arg(length));
        if (qint64(length) > fileSize - offset - 12)
            refuse(path, QStringLiteral("the %1 chunk at byte %2 claims %3 bytes, but only %4 "
                                        "follow in the file.")
                             .arg(chunkName(type))
                             .arg(offset)
                             .arg(length)
                             .arg(fileSize - offset - 12));
        if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13))
            refuse(path, QStringLiteral("the file does not start with an image header (IHDR)."));
        first = false;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        offset += 12 + qint64(length);
    }
    device.seek(0);
}

namespace {

struct RowDecoder {
    jmp_buf failed;
    bool ended = false;
    // The decoder only warns where the image data ends before the last row;
    // the editor's decoder refuses such a picture.
    bool cutShort = false;
    bool interlaced = false;
    png_uint_32 height = 0;
    png_uint_32 lastRow = 0;
    bool anyRow = false;
};

void decoderError(png_structp png, png_const_charp) {
    auto* decoder = static_cast<RowDecoder*>(png_get_error_ptr(png));
    std::longjmp(decoder->failed, 1);
}

void decoderWarning(png_structp png, png_const_charp text) {
    auto* decoder = static_cast<RowDecoder*>(png_get_error_ptr(png));
    const QByteArray said(text);
    if (said.contains("Truncated") || said.contains("Not enough image data"))
        decoder->cutShort = true;
}

void headerRead(png_structp png, png_infop info) {
    auto* decoder = static_cast<RowDecoder*>(png_get_progressive_ptr(png));
    decoder->height = png_get_image_height(png, info);
    decoder->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Interlaced rows come pass by pass; each is looked at and dropped.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

void rowRead(png_structp png, png_bytep, png_uint_32 row, int) {
    auto* decoder = static_cast<RowDecoder*>(png_get_progressive_ptr(png));
    decoder->lastRow = row;
    decoder->anyRow = true;
}

void imageEnded(png_structp png, png_infop) {
    static_cast<RowDecoder*>(png_get_progressive_ptr(png))->ended = true;
}

// Feeds the device to the decoder; false when the decoder stopped on an
// error. Kept apart from the objects with destructors: a long jump must not
// cross them.
bool feed(png_structp png, png_infop info, RowDecoder& decoder, QIODevice& device, char* buffer,
          qint64 bufferSize) {
    if (setjmp(decoder.failed) != 0)
        return false;
    for (;;) {
        const qint64 got = device.read(buffer, bufferSize);
        if (got <= 0)
            return got == 0;
        png_process_data(png, info, reinterpret_cast<png_bytep>(buffer), png_size_t(got));
        if (decoder.ended)
            return true;
    }
}

} // namespace

void decodePngRows(QIODevice& device, const QString& path) {
    // The text the editor's loader gives for a PNG that does not decode.
    const QString brokenText = QStringLiteral("Unable to read image data.");
    RowDecoder decoder;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder, decoderError, decoderWarning);
    if (!png)
        throw FrameloError(outOfMemoryText());
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw FrameloError(outOfMemoryText());
    }
    png_set_progressive_read_fn(png, &decoder, headerRead, rowRead, imageEnded);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    device.seek(0);
    const bool decoded = feed(png, info, decoder, device, buffer.data(), buffer.size());
    png_destroy_read_struct(&png, &info, nullptr);
    device.seek(0);
    const bool allRows =
        decoder.interlaced || (decoder.anyRow && decoder.lastRow + 1 == decoder.height);
    if (!decoded || !decoder.ended || decoder.cutShort || !allRows)
        refuse(path, brokenText);
}
