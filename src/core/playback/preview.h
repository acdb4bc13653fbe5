#pragma once

#include "model/model.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

class QPainter;

// Top-left corner at which a width x height picture is drawn centred on a
// surface, by integer halves truncated toward zero. A picture larger than the
// surface gets a negative origin and is cut off evenly on both sides.
QPoint centredOrigin(QSize surface, int width, int height);

// The part of the rectangle (x, y, w, h) that lies inside a texture of the
// given size, worked out in 64-bit arithmetic because rectangles come from
// files and can lie anywhere. Empty when nothing of it is inside.
QRect clippedSourceRect(QSize texture, int x, int y, int w, int h);

// Cuts a frame out of the texture into `scratch`, reused from paint to paint:
// it becomes Width x Height (reallocated only when its size or format must
// change), holds the texture's pixels of the frame's rectangle unblended,
// transparent where the rectangle leaves the texture, mirrored left to right
// for FlipX and then top to bottom for FlipY. A frame without area, or one so
// large that its picture would exceed MaxPreviewBytes, leaves `scratch` null.
void renderFrame(const QImage& texture, const Frame& frame, QImage& scratch);

// Ceiling for the preview's picture (the same as the texture's): a rectangle
// read from a file must not make the program claim gigabytes.
inline constexpr qint64 MaxPreviewBytes = qint64(1024) * 1024 * 1024;

// Zoom factors the user steps through; Fit picks the largest whole factor
// that fits instead.
inline constexpr std::array<int, 8> ZoomFactors{1, 2, 3, 4, 6, 8, 12, 16};
// The zoom choice "Fit", stored as 0 beside the factors.
inline constexpr int ZoomFit = 0;
// True for ZoomFit and for the factors above.
bool isZoomChoice(int choice);
// The next factor of the list above / below `factor` (which need not be in
// the list, as a Fit factor is not); `factor` itself when there is none.
int zoomInFrom(int factor);
int zoomOutFrom(int factor);
// The largest whole factor at which `picture` fits into `available`: at
// least 1, also when not even 1:1 fits, and at most MaxFitZoom.
int fitZoom(QSize available, QSize picture);
inline constexpr int MaxFitZoom = 64;

// Transparent pixels are shown on squares of this many screen pixels, in
// these two colours, the light one at the picture's top-left corner.
inline constexpr int CheckerSquare = 8;
inline constexpr QRgb CheckerLight = 0xffffffff;
inline constexpr QRgb CheckerDark = 0xffcccccc;
// Opacity of the onion skin: the neighbour frame drawn under the frame.
inline constexpr double OnionSkinOpacity = 0.35;

// How the preview draws a frame beyond cutting it out and mirroring it.
struct PreviewOptions {
    int zoom = 1;              // whole factor, nearest-neighbour
    bool checkerboard = false; // fill the pictures' area with squares first
    double onionOpacity = OnionSkinOpacity;
};

// Size on the surface of a picture of the frame at the zoom, in 64-bit
// arithmetic; empty for a frame without area.
QSize zoomedSize(const Frame& frame, int zoom);
// The zoom actually used for a frame: `zoom`, lowered where the zoomed
// picture would pass the largest widget size.
int usableZoom(const Frame& frame, int zoom);
// The largest size of a zoomed picture: the largest size a widget can have.
inline constexpr int MaxPreviewExtent = (1 << 24) - 1;
// The area the preview paints on a surface: the zoomed frame, centred, and
// the zoomed onion frame, centred, together. Empty without a frame.
QRect previewArea(QSize surface, const Frame* frame, const Frame* onion, int zoom);

// Paints the preview onto a surface of size `surface`: with a checkerboard,
// the area of previewArea() is first filled with squares; then `onion`, when
// given, is cut out into `onionScratch` and drawn at the options' opacity;
// then `frame` is cut out into `scratch` (renderFrame) and drawn over it.
// Each picture is mirrored by its own flags, scaled by the zoom with nearest
// neighbours and centred by centredOrigin() of its zoomed size, blended over
// what lies below. Nothing is painted outside previewArea().
void paintPreview(QPainter& painter, QSize surface, const QImage& texture, const Frame* frame,
                  const Frame* onion, const PreviewOptions& options, QImage& scratch,
                  QImage& onionScratch);

// Fills `area` with checkerboard squares whose first, light square has its
// corner at the area's top-left.
void paintCheckerboard(QPainter& painter, const QRect& area);
