#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's pictures, drawn in code: the 32 x 32 button icons and the
// About box logo.
QIcon reloadIcon();
QIcon addAnimationIcon();
QIcon addFrameIcon();
QPixmap logoPixmap(int size);
// The logo as an image, without a display: also the program's icon, drawn
// for the desktop's icon theme at build time.
QImage logoImage(int size);
