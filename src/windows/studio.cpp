/*
 * Builds the main window and the five secondary windows, and chooses where the settings file
 * lives. createWindows makes the main window first, because each other window is given it as a
 * reference or a parent, and then hands all five to attachWindows. settingsPathFor keeps
 * framelo.ini beside an executable that is not installed and whose folder is writable, and
 * otherwise in a config folder that it creates, which defaultSettingsPath takes from Qt's standard
 * locations.
 */
#include "studio.h"

#include "untInput.h"
#include "untMain.h"
#include "untShowTemplates.h"
#include "untTemplates.h"
#include "untTexturePack.h"
#include "untabout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::unique_ptr<TfrmMain> createWindows(const QString& settingsPath, PromptService& prompts) {
    auto main = std::make_unique<TfrmMain>(settingsPath, prompts);
    auto* texturePack = new TfrmTexturePack(*main);
    auto* about = new TfrmAbout(main.get());
    auto* templates = new TfrmTemplates(*main);
    auto* showTemplates = new TfrmShowTemplates(*main);
    auto* input = new TfrmInput(main.get());
    main->attachWindows(texturePack, about, templates, showTemplates, input);
    return main;
}

QString settingsPathFor(const QString& executableFolder, const QString& configFolder) {
    const QString name = QStringLiteral("framelo.ini");
    // An executable in /usr/bin counts as installed when
    // /usr/share/applications/framelo-studio.desktop exists.
    const bool installed = QFileInfo::exists(
        executableFolder + QStringLiteral("/../share/applications/framelo-studio.desktop"));
    if (!installed && QFileInfo(executableFolder).isWritable())
        return QDir(executableFolder).filePath(name);
    // A folder that cannot be made shows up as "Unable to create file" at the
    // first save, like any other settings file that cannot be written.
    QDir().mkpath(configFolder);
    return QDir(configFolder).filePath(name);
}

QString defaultSettingsPath() {
    return settingsPathFor(QCoreApplication::applicationDirPath(),
                           QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}
