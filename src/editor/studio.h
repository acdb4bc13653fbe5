#pragma once

#include <QString>

#include <memory>

class PromptService;
class MainWindow;

// Creates the six windows in start-up order (main window, sprite explorer,
// About box, templates editor, templates explorer, name dialog). The main
// window owns the others.
std::unique_ptr<MainWindow> createWindows(const QString& settingsPath, PromptService& prompts);

// framelo.ini beside the executable when `executableFolder` can be written
// (a copy run from its build folder, or carried on a stick), otherwise in
// `configFolder`, which is made when missing. An installed copy (its prefix
// holds the editor's desktop entry) always uses `configFolder`: settings never
// go into /usr/bin, not even for root, nor into ~/.local/bin.
QString settingsPathFor(const QString& executableFolder, const QString& configFolder);

// settingsPathFor the running executable and the user's configuration folder
// for this application.
QString defaultSettingsPath();
