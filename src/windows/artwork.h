#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code: the 32 x 32 button icons and the
// About box logo.
QIcon reloadIcon();
QIcon addAnimationIcon();
QIcon addFrameIcon();
QPixmap logoPixmap(int size);
