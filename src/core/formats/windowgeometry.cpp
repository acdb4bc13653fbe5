/*
 * Converts between a stored layout's four bounds and a window's frame corner and client size, and
 * finds where a window stands beside another. placementFor and storePlacement read and write the
 * layout, placementOf derives a placement from a client rectangle and frame margins, and besideOf
 * works on frame rectangles within a screen's free area.
 */
#include "formats/windowgeometry.h"

#include <algorithm>

WindowPlacement placementFor(const FormLayout& layout, const WindowPlacement& current) {
    WindowPlacement placement = current;
    if (layout.Width)
        placement.clientSize.setWidth(*layout.Width);
    if (layout.Height)
        placement.clientSize.setHeight(*layout.Height);
    if (layout.Top)
        placement.frameTopLeft.setY(*layout.Top);
    if (layout.Left)
        placement.frameTopLeft.setX(*layout.Left);
    return placement;
}

WindowPlacement placementOf(const QRect& client, const QMargins& frame) {
    return {client.topLeft() - QPoint(frame.left(), frame.top()), client.size()};
}

void storePlacement(FormLayout& layout, const WindowPlacement& placement) {
    layout.Width = placement.clientSize.width();
    layout.Height = placement.clientSize.height();
    layout.Top = placement.frameTopLeft.y();
    layout.Left = placement.frameTopLeft.x();
}

QPoint besideOf(const QRect& anchor, const QSize& size, const QRect& available, int gap) {
    const int right = anchor.right() + 1 + gap;
    const int left = anchor.left() - gap - size.width();
    int x = right;
    // The left side is taken only when the right overflows and the left fits: anchor 0..99, gap
    // 10, width 200, available 0..249 gives right 110 (overflowing) and left -210, so x stays 110
    // and the clamp below moves it to 50.
    if (right + size.width() > available.right() + 1 && left >= available.left())
        x = left;
    // Kept on the screen where it fits; a window wider than the screen stays
    // at the screen's left edge.
    x = std::max(available.left(), std::min(x, available.right() + 1 - size.width()));
    // Top edges align unless the window would pass the screen's bottom; the top bound then wins
    // over the bottom one.
    int y = std::min(anchor.top(), available.bottom() + 1 - size.height());
    y = std::max(available.top(), y);
    return {x, y};
}
