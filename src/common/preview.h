#pragma once

#include "model.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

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
void renderFrame(const QImage& texture, const tspriteInfo& frame, QImage& scratch);

// Ceiling for the preview's picture (the same as the texture's): a rectangle
// read from a file must not make the program claim gigabytes.
inline constexpr qint64 MaxPreviewBytes = qint64(1024) * 1024 * 1024;
