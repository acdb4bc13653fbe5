#include "playback/previewview.h"

#include "playback/preview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

QSize surfaceSize(QSize viewport, QSize picture, int zoom) {
    return viewport.expandedTo(zoomedSize(picture, zoom));
}

QPoint pictureOrigin(QSize viewport, QSize picture, int zoom) {
    const QSize zoomed = zoomedSize(picture, zoom);
    return centredOrigin(surfaceSize(viewport, picture, zoom), zoomed.width(), zoomed.height());
}

QPoint scrollForZoomAt(QSize viewport, QSize picture, int oldZoom, int newZoom, QPoint oldScroll,
                       QPointF pointer) {
    if (picture.isEmpty())
        return QPoint();
    const int before = usableZoom(picture, oldZoom);
    const int after = usableZoom(picture, newZoom);
    const QPoint oldOrigin = pictureOrigin(viewport, picture, before);
    const QPoint newOrigin = pictureOrigin(viewport, picture, after);
    const QSize surface = surfaceSize(viewport, picture, after);
    // The picture's point under the pointer, in picture pixels (fractions
    // kept, so that repeated steps do not drift).
    const double px = (oldScroll.x() + pointer.x() - oldOrigin.x()) / double(before);
    const double py = (oldScroll.y() + pointer.y() - oldOrigin.y()) / double(before);
    const auto place = [](double at, int origin, double pointerAt, int room) {
        const long long scroll = std::llround(at + origin - pointerAt);
        return int(std::clamp<long long>(scroll, 0, std::max(0, room)));
    };
    return QPoint(
        place(px * after, newOrigin.x(), pointer.x(), surface.width() - viewport.width()),
        place(py * after, newOrigin.y(), pointer.y(), surface.height() - viewport.height()));
}

std::vector<OnionLayer> onionLayers(int row, int count, int previous, int next, bool loop) {
    std::vector<OnionLayer> layers;
    if (count <= 0 || row < 0 || row >= count)
        return layers;
    previous = std::clamp(previous, 0, MaxOnionFrames);
    next = std::clamp(next, 0, MaxOnionFrames);
    const auto taken = [&](int r) {
        return r == row || std::any_of(layers.begin(), layers.end(),
                                       [r](const OnionLayer& l) { return l.row == r; });
    };
    // Nearest first while choosing, so that a frame reached both ways keeps
    // its nearer distance.
    for (int d = 1; d <= std::max(previous, next); ++d) {
        for (const int step : {-d, d}) {
            if ((step < 0 && d > previous) || (step > 0 && d > next))
                continue;
            int r = row + step;
            if (loop)
                r = ((r % count) + count) % count;
            else if (r < 0 || r >= count)
                continue;
            if (!taken(r))
                layers.push_back({r, step});
        }
    }
    std::reverse(layers.begin(), layers.end());
    return layers;
}

double onionLayerOpacity(double opacity, int distance) {
    return opacity / std::max(1, std::abs(distance));
}

void paintPixelGrid(QPainter& painter, const QRect& area, int zoom, const QRect& visible) {
    const QRect shown = area & visible;
    if (zoom < PixelGridZoom || shown.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setOpacity(1.0);
    const QColor colour = QColor::fromRgba(PixelGridColour);
    // One screen pixel wide, on the first column and row of each picture
    // pixel after the first: the outer edge stays the picture's.
    // The first line inside the shown part, counted from the area's corner.
    const auto first = [zoom](int start, int from) {
        const qint64 steps = (qint64(from) - start + zoom - 1) / zoom;
        return qint64(start) + std::max<qint64>(steps, 1) * zoom;
    };
    for (qint64 x = first(area.left(), shown.left()); x <= shown.right(); x += zoom)
        painter.fillRect(QRect(int(x), shown.top(), 1, shown.height()), colour);
    for (qint64 y = first(area.top(), shown.top()); y <= shown.bottom(); y += zoom)
        painter.fillRect(QRect(shown.left(), int(y), shown.width(), 1), colour);
    painter.restore();
}
