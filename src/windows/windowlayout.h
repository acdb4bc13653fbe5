#pragma once

#include <QString>

class QWidget;

// Saves and restores one window's layout (bounds, maximised state, and the
// panes of the main window and the sprite explorer) in a section of the
// settings file. Both do nothing while the window is hidden.
void SaveFormInfo(const QString& iniPath, const QString& Section, QWidget* Form);
void LoadFormInfo(const QString& iniPath, const QString& Section, QWidget* Form);
