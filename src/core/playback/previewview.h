#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;

// Where a zoomed picture lies in a scrolled pane: the surface is the pane's
// viewport or the zoomed picture, whichever is larger along each side, and
// the picture is centred on it (centredOrigin()).
QPoint pictureOrigin(QSize viewport, QSize picture, int zoom);
QSize surfaceSize(QSize viewport, QSize picture, int zoom);

// The scroll position after a zoom from `oldZoom` to `newZoom` that keeps the
// picture's point under the pointer (`pointer`, in the viewport) where it
// is; kept within the scroll range of the new surface (0 where the picture
// fits the viewport and is simply centred).
QPoint scrollForZoomAt(QSize viewport, QSize picture, int oldZoom, int newZoom, QPoint oldScroll,
                       QPointF pointer);

// One frame of the onion skin: its row in the animation and how far it lies
// from the frame shown (negative before it, positive after it).
struct OnionLayer {
    int row = -1;
    int distance = 0;
    bool operator==(const OnionLayer&) const = default;
};

// Most frames the onion skin shows on either side.
inline constexpr int MaxOnionFrames = 3;

// The frames drawn under the frame at `row` of an animation of `count`
// frames: up to `previous` frames before it and `next` after it (each
// clamped to 0..MaxOnionFrames). A looping animation wraps round its ends
// (the first frame's previous is the last); one that does not loop shows
// only frames that exist. The shown frame itself never appears, and a frame
// reached from both sides appears once, at its nearer distance (before it
// when equal). Farthest first, the order in which they are drawn, so that
// the nearest lies on top.
std::vector<OnionLayer> onionLayers(int row, int count, int previous, int next, bool loop);

// The opacity of a layer at `distance`: `opacity` for the nearest frames,
// fading with each step further away.
double onionLayerOpacity(double opacity, int distance);

// The pixel grid shows from this zoom up: below it the lines would hide the
// picture.
inline constexpr int PixelGridZoom = 4;
inline constexpr QRgb PixelGridColour = qRgba(128, 128, 128, 110);
// Lines between the picture pixels of `area` (a zoomed picture's place on
// the surface, its corner on a pixel's corner), one every `zoom` screen
// pixels; nothing below PixelGridZoom. Only the lines inside `visible` are
// drawn: a zoomed picture can be far larger than the pane.
void paintPixelGrid(QPainter& painter, const QRect& area, int zoom, const QRect& visible);
