#pragma once

#include "formats/formlayout.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// A window's place in the terms of the stored layout: "Left" and "Top" are the
// top-left corner of the window's frame (title bar and border included),
// "Width" and "Height" the size of its client area. The frame's corner is
// what the user sees and places, and the client size is what the window
// system lets a program set exactly.
struct WindowPlacement {
    QPoint frameTopLeft;
    QSize clientSize;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The placement a loaded layout asks for: each bound it holds replaces the
// window's current one, each absent bound keeps it.
WindowPlacement placementFor(const FormLayout& layout, const WindowPlacement& current);

// The placement of a window whose client area is `client` inside a frame
// with these margins (how far the frame reaches out on each side).
WindowPlacement placementOf(const QRect& client, const QMargins& frame);

// Writes a placement into the layout's Width, Height, Top and Left.
void storePlacement(FormLayout& layout, const WindowPlacement& placement);

// Where a window whose frame is `size` goes so that it stands beside the
// frame `anchor` instead of over it: to its right, else to its left, top
// edges aligned, `gap` pixels apart, kept inside `available` (the screen's
// free area) as far as it fits.
QPoint besideOf(const QRect& anchor, const QSize& size, const QRect& available, int gap);
