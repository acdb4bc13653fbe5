#include "playback/preview.h"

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

QPoint centredOrigin(QSize surface, int width, int height) {
    return QPoint(surface.width() / 2 - width / 2, surface.height() / 2 - height / 2);
}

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

void renderFrame(const QImage& texture, const Frame& frame, QImage& scratch) {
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
        const int targetX = int(qint64(source.x()) - frame.X);
        const int targetY = int(qint64(source.y()) - frame.Y);
        if (texture.format() == format) {
            const size_t rowBytes = size_t(source.width()) * 4;
            for (int row = 0; row < source.height(); ++row) {
                const uchar* from = texture.constScanLine(source.y() + row) + source.x() * 4;
                uchar* to = scratch.scanLine(targetY + row) + targetX * 4;
                std::memcpy(to, from, rowBytes);
            }
        } else {
            QPainter painter(&scratch);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(targetX, targetY), texture, source);
        }
    }
    if (frame.FlipX || frame.FlipY)
        scratch.mirror(frame.FlipX, frame.FlipY);
}

bool isZoomChoice(int choice) {
    return choice == ZoomFit ||
           std::find(ZoomFactors.begin(), ZoomFactors.end(), choice) != ZoomFactors.end();
}

int zoomInFrom(int factor) {
    for (int f : ZoomFactors)
        if (f > factor)
            return f;
    return factor;
}

int zoomOutFrom(int factor) {
    for (auto f = ZoomFactors.rbegin(); f != ZoomFactors.rend(); ++f)
        if (*f < factor)
            return *f;
    return factor;
}

int fitZoom(QSize available, QSize picture) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return 1;
    const int zoom =
        std::min(available.width() / picture.width(), available.height() / picture.height());
    return std::clamp(zoom, 1, MaxFitZoom);
}

int usableZoom(const Frame& frame, int zoom) {
    const int extent = std::max({frame.Width, frame.Height, 1});
    return std::clamp(zoom, 1, std::max(1, MaxPreviewExtent / extent));
}

QSize zoomedSize(const Frame& frame, int zoom) {
    if (frame.Width <= 0 || frame.Height <= 0)
        return QSize();
    // usableZoom keeps both products within the widget size, or at 1:1.
    const int z = usableZoom(frame, zoom);
    return QSize(frame.Width * z, frame.Height * z);
}

namespace {

QRect pictureArea(QSize surface, const Frame& frame, int zoom) {
    const QSize size = zoomedSize(frame, zoom);
    if (size.isEmpty())
        return QRect();
    return QRect(centredOrigin(surface, size.width(), size.height()), size);
}

void drawPicture(QPainter& painter, const QRect& area, const QImage& picture) {
    if (area.size() == picture.size())
        painter.drawImage(area.topLeft(), picture);
    else
        painter.drawImage(area, picture, picture.rect());
}

} // namespace

QRect previewArea(QSize surface, const Frame* frame, const Frame* onion, int zoom) {
    QRect area = frame ? pictureArea(surface, *frame, zoom) : QRect();
    if (frame && onion)
        area |= pictureArea(surface, *onion, zoom);
    return area;
}

void paintCheckerboard(QPainter& painter, const QRect& area) {
    if (area.isEmpty())
        return;
    static const QImage tile = [] {
        QImage image(2 * CheckerSquare, 2 * CheckerSquare, QImage::Format_RGB32);
        image.fill(CheckerLight);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x / CheckerSquare + y / CheckerSquare) % 2 == 1)
                    image.setPixel(x, y, CheckerDark);
        return image;
    }();
    QBrush brush(tile);
    // Squares counted from the area's corner, wherever it lies.
    brush.setTransform(QTransform::fromTranslate(area.x(), area.y()));
    painter.fillRect(area, brush);
}

void paintPreview(QPainter& painter, QSize surface, const QImage& texture, const Frame* frame,
                  const Frame* onion, const PreviewOptions& options, QImage& scratch,
                  QImage& onionScratch) {
    if (!frame)
        return;
    renderFrame(texture, *frame, scratch);
    if (onion)
        renderFrame(texture, *onion, onionScratch);
    const bool showOnion = onion && !onionScratch.isNull();
    const QRect frameArea = scratch.isNull() ? QRect() : pictureArea(surface, *frame, options.zoom);
    const QRect onionArea = showOnion ? pictureArea(surface, *onion, options.zoom) : QRect();

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (options.checkerboard)
        paintCheckerboard(painter, frameArea | onionArea);
    if (showOnion) {
        painter.setOpacity(options.onionOpacity);
        drawPicture(painter, onionArea, onionScratch);
        painter.setOpacity(1.0);
    }
    if (!frameArea.isEmpty())
        drawPicture(painter, frameArea, scratch);
    painter.restore();
}
