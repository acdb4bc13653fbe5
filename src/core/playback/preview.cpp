#include "playback/preview.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <unordered_map>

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
    // Two sides near 2^31 make a product near 2^62: the four bytes a pixel
    // are divided out of the limit rather than multiplied in.
    if (width <= 0 || height <= 0 || qint64(width) * height > MaxPreviewBytes / 4) {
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

int usableZoom(QSize picture, int zoom) {
    const int extent = std::max({picture.width(), picture.height(), 1});
    return std::clamp(zoom, 1, std::max(1, MaxPreviewExtent / extent));
}

int usableZoom(const Frame& frame, int zoom) {
    return usableZoom(QSize(frame.Width, frame.Height), zoom);
}

QSize zoomedSize(QSize picture, int zoom) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSize();
    // usableZoom keeps both products within the widget size, or at 1:1.
    const int z = usableZoom(picture, zoom);
    return QSize(picture.width() * z, picture.height() * z);
}

QSize zoomedSize(const Frame& frame, int zoom) {
    return zoomedSize(QSize(frame.Width, frame.Height), zoom);
}

FramePlacement placeFrame(const Frame& frame, const SpriteList* trimSprites) {
    // A rectangle from a file can have any sides: one with none has no
    // picture (its corner arithmetic would overflow near the int limits).
    if (frame.Width <= 0 || frame.Height <= 0)
        return {QSize(frame.Width, frame.Height),
                QRect(0, 0, std::max(frame.Width, 0), std::max(frame.Height, 0))};
    const FramePlacement own{QSize(frame.Width, frame.Height),
                             QRect(0, 0, frame.Width, frame.Height)};
    if (!trimSprites || !trimSprites->isValid(frame.SpriteIndex))
        return own;
    const Sprite* sprite = trimSprites->object(frame.SpriteIndex);
    // The offsets describe the sprite's rectangle: a frame that does not
    // have it (a stale index while a reload is taken back) keeps its own.
    if (!sprite || sprite->Width != frame.Width || sprite->Height != frame.Height ||
        sprite->SpriteName != frame.SpriteName)
        return own;
    const qint64 left = sprite->Dx1;
    const qint64 top = sprite->Dy1;
    const qint64 boxWidth = sprite->Dx2;
    const qint64 boxHeight = sprite->Dy2;
    if (boxWidth <= 0 || boxHeight <= 0 || left < 0 || top < 0 || left + frame.Width > boxWidth ||
        top + frame.Height > boxHeight)
        return own;
    // Every value now lies within the box, whose sides are int.
    const qint64 x = frame.FlipX ? boxWidth - left - frame.Width : left;
    const qint64 y = frame.FlipY ? boxHeight - top - frame.Height : top;
    return {QSize(int(boxWidth), int(boxHeight)), QRect(int(x), int(y), frame.Width, frame.Height)};
}

namespace {

// The zoomed box of a placement, centred on the surface.
QRect boxArea(QSize surface, const FramePlacement& placed, int zoom) {
    const QSize size = zoomedSize(placed.box, zoom);
    if (size.isEmpty())
        return QRect();
    return QRect(centredOrigin(surface, size.width(), size.height()), size);
}

// The zoomed picture of a placement on the surface. The picture lies inside
// its box, and the zoomed box fits a widget (or is at 1:1), so no product
// overflows.
QRect pictureArea(QSize surface, const FramePlacement& placed, int zoom) {
    const QRect box = boxArea(surface, placed, zoom);
    if (box.isEmpty() || placed.picture.isEmpty())
        return QRect();
    const int z = usableZoom(placed.box, zoom);
    return QRect(box.x() + placed.picture.x() * z, box.y() + placed.picture.y() * z,
                 placed.picture.width() * z, placed.picture.height() * z);
}

void drawPicture(QPainter& painter, const QRect& area, const QImage& picture) {
    if (area.size() == picture.size())
        painter.drawImage(area.topLeft(), picture);
    else
        painter.drawImage(area, picture, picture.rect());
}

} // namespace

QRect previewArea(QSize surface, const Frame* frame, const Frame* onion, int zoom,
                  const SpriteList* trimSprites) {
    QRect area = frame ? boxArea(surface, placeFrame(*frame, trimSprites), zoom) : QRect();
    if (frame && onion)
        area |= boxArea(surface, placeFrame(*onion, trimSprites), zoom);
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
    const FramePlacement framePlaced = placeFrame(*frame, options.trimSprites);
    const FramePlacement onionPlaced =
        showOnion ? placeFrame(*onion, options.trimSprites) : FramePlacement();
    const bool showFrame = !scratch.isNull();
    const QRect frameBox = showFrame ? boxArea(surface, framePlaced, options.zoom) : QRect();
    const QRect onionBox = showOnion ? boxArea(surface, onionPlaced, options.zoom) : QRect();

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (options.checkerboard)
        paintCheckerboard(painter, frameBox | onionBox);
    if (showOnion) {
        painter.setOpacity(options.onionOpacity);
        drawPicture(painter, pictureArea(surface, onionPlaced, options.zoom), onionScratch);
        painter.setOpacity(1.0);
    }
    if (showFrame)
        drawPicture(painter, pictureArea(surface, framePlaced, options.zoom), scratch);
    painter.restore();
}

QRect thumbnailArea(const QRect& square, QSize picture) {
    const int width = picture.width();
    const int height = picture.height();
    if (width <= 0 || height <= 0)
        return QRect();
    QSize size(width, height);
    if (width <= square.width() && height <= square.height()) {
        const int factor = std::min(square.width() / width, square.height() / height);
        size *= factor;
    } else {
        size.scale(square.size(), Qt::KeepAspectRatio);
        size = size.expandedTo(QSize(1, 1));
    }
    return QRect(square.left() + (square.width() - size.width()) / 2,
                 square.top() + (square.height() - size.height()) / 2, size.width(), size.height());
}

namespace {

// The part of the texture averaged down to `size`. Lists repaint their rows
// often (scrolling, hovering, a selection): the last few hundred pictures are
// kept rather than averaged again at every paint.
QImage shrunkPicture(const QImage& texture, const QRect& source, const QSize& size) {
    struct Key {
        qint64 texture;
        QRect source;
        QSize size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return qHashMulti(0, k.texture, k.source.x(), k.source.y(), k.source.width(),
                              k.source.height(), k.size.width(), k.size.height());
        }
    };
    constexpr size_t kept = 256;
    thread_local std::unordered_map<Key, QImage, KeyHash> pictures;
    const Key key{texture.cacheKey(), source, size};
    if (const auto found = pictures.find(key); found != pictures.end())
        return found->second;
    const QImage region =
        isCopyableFormat(texture.format())
            ? QImage(texture.constScanLine(source.y()) + qsizetype(source.x()) * 4, source.width(),
                     source.height(), texture.bytesPerLine(), texture.format())
            : texture.copy(source);
    QImage picture = region.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Rows of another texture, or a list scrolled far: start afresh.
    if (pictures.size() >= kept)
        pictures.clear();
    pictures.emplace(key, picture);
    return picture;
}

} // namespace

void paintThumbnail(QPainter& painter, const QRect& square, const QImage& texture,
                    const Frame& frame, const SpriteList* trimSprites) {
    if (texture.isNull())
        return;
    const QRect source =
        clippedSourceRect(texture.size(), frame.X, frame.Y, frame.Width, frame.Height);
    const FramePlacement placed = placeFrame(frame, trimSprites);
    const QRect box = thumbnailArea(square, placed.box);
    if (source.isEmpty() || box.isEmpty())
        return;
    // The box maps onto its area; the frame's picture lands at its place in
    // it, and the part of its rectangle inside the texture where it lies in
    // the rectangle, mirrored by the painter as the preview mirrors it.
    const qreal sx = qreal(box.width()) / placed.box.width();
    const qreal sy = qreal(box.height()) / placed.box.height();
    // Multiplied before dividing, so that a picture filling its box maps
    // onto exactly the box's whole pixels.
    const auto alongX = [&](qint64 x) {
        return box.x() + qreal(x) * box.width() / placed.box.width();
    };
    const auto alongY = [&](qint64 y) {
        return box.y() + qreal(y) * box.height() / placed.box.height();
    };
    const QRect& picture = placed.picture;
    const QRectF target(QPointF(alongX(picture.x()), alongY(picture.y())),
                        QPointF(alongX(qint64(picture.x()) + picture.width()),
                                alongY(qint64(picture.y()) + picture.height())));
    const QRectF part((qint64(source.x()) - frame.X) * sx, (qint64(source.y()) - frame.Y) * sy,
                      source.width() * sx, source.height() * sy);
    painter.save();
    painter.setClipRect(box);
    painter.translate(target.topLeft());
    if (frame.FlipX || frame.FlipY) {
        painter.translate(frame.FlipX ? target.width() : 0, frame.FlipY ? target.height() : 0);
        painter.scale(frame.FlipX ? -1 : 1, frame.FlipY ? -1 : 1);
    }
    if (sx < 1 || sy < 1) {
        // Shrunk by averaging the pixels each thumbnail pixel covers: thin
        // lines of large line art fade instead of breaking into dots, as
        // sampling (even bilinear) would leave them.
        const QSize shrunk(std::max(1, qRound(part.width())), std::max(1, qRound(part.height())));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(part, shrunkPicture(texture, source, shrunk));
    } else {
        // Grown by whole pixels: each texture pixel a square.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(part, texture, source);
    }
    painter.restore();
}
