/*
 * Cuts a frame's rectangle out of the texture into a reusable scratch image for the preview.
 * clippedSourceRect limits the rectangle to the texture. renderFrame then copies rows directly
 * when the texture already has a four-byte copyable format, paints otherwise, and mirrors for the
 * flip flags. centredOrigin places the result on the surface.
 */
#include "preview.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// Formats whose pixels can be copied byte for byte into the scratch image.
bool isCopyableFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

// Example: a 31 x 21 picture on a 100 x 80 surface gets 50 - 15 = 35 and 40 - 10 = 30.
QPoint centredOrigin(QSize surface, int width, int height) {
    return QPoint(surface.width() / 2 - width / 2, surface.height() / 2 - height / 2);
}

// Example: a 64 x 64 texture and the rectangle (-10, 5, 20, 100) give left 0, top 5, right 10 and
// bottom 64, so the result is QRect(0, 5, 10, 59).
QRect clippedSourceRect(QSize texture, int x, int y, int w, int h) {
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    const qint64 right = std::min<qint64>(qint64(x) + w, std::max(texture.width(), 0));
    const qint64 bottom = std::min<qint64>(qint64(y) + h, std::max(texture.height(), 0));
    if (right <= left || bottom <= top)
        return QRect();
    // Every bound now lies within the texture, so the values fit in int.
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

void renderFrame(const QImage& texture, const tspriteInfo& frame, QImage& scratch) {
    const int width = frame.Width;
    const int height = frame.Height;
    if (width <= 0 || height <= 0 || qint64(width) * height * 4 > MaxPreviewBytes) {
        scratch = QImage();
        return;
    }
    const QImage::Format format =
        isCopyableFormat(texture.format()) ? texture.format() : QImage::Format_ARGB32_Premultiplied;
    if (scratch.width() != width || scratch.height() != height || scratch.format() != format) {
        scratch = QImage(width, height, format);
        if (scratch.isNull())
            return;
    }

    const QRect source = clippedSourceRect(texture.size(), frame.X, frame.Y, width, height);
    if (source.width() != width || source.height() != height)
        scratch.fill(Qt::transparent);
    if (!source.isEmpty()) {
        // This is the offset of the visible part inside the frame: an x of -10 gives a source x of
        // 0 and a targetX of 10.
        const int targetX = int(qint64(source.x()) - frame.X);
        const int targetY = int(qint64(source.y()) - frame.Y);
        if (texture.format() == format) {
            // Both possible scratch formats have four bytes per pixel, which this row size and the
            // offsets assume.
            const size_t rowBytes = size_t(source.width()) * 4;
            for (int row = 0; row < source.height(); ++row) {
                const uchar* from = texture.constScanLine(source.y() + row) + source.x() * 4;
                uchar* to = scratch.scanLine(targetY + row) + targetX * 4;
                std::memcpy(to, from, rowBytes);
            }
        } else {
            QPainter painter(&scratch);
            // Source mode replaces the scratch pixels instead of blending over them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(targetX, targetY), texture, source);
        }
    }
    if (frame.FlipX || frame.FlipY)
        scratch.mirror(frame.FlipX, frame.FlipY);
}
