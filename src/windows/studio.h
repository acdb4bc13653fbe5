#pragma once

#include <QString>

#include <memory>

class PromptService;
class TfrmMain;

// Creates the six windows in start-up order (main window, sprite explorer,
// About box, templates editor, templates explorer, name dialog). The main
// window owns the others.
std::unique_ptr<TfrmMain> createWindows(const QString& settingsPath, PromptService& prompts);

// framelo.ini beside the executable.
QString defaultSettingsPath();
