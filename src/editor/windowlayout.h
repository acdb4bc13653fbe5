#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// Saves and restores one window's layout (bounds, maximised state, and the
// panes of the main window and the sprite explorer) in a section of the
// settings file. Both do nothing while the window is hidden. The stored Left
// and Top are the frame's corner and come back as the frame's corner, so a
// window saved and restored stays where it was, start after start.
void saveWindowLayout(const QString& iniPath, const QString& Section, QWidget* Form);
// True when the section held a window state, that is when the stored
// position (or the maximised state) replaced the built-in one.
bool restoreWindowLayout(const QString& iniPath, const QString& Section, QWidget* Form);

// Moves a shown or showing window so that its frame's top-left corner is at
// `frameTopLeft`, also before the window manager has given it a frame.
void placeFrame(QWidget* window, QPoint frameTopLeft);
