#pragma once

class QWidget;

// Ties a shown tool window to the program's group of windows rather than to
// one window of it, where the window system allows that (X11): window
// managers then keep it above every window of the program, and minimise it
// on its own. A tool window tied to its parent window is minimised with that
// window, and takes it along when minimised itself. Call again after every
// show: showing it ties it to one window anew. Elsewhere it does nothing.
void tieToProgramWindows(QWidget& window);
