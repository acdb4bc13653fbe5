#include "studio.h"

#include "about.h"
#include "mainwindow.h"
#include "nameinput.h"
#include "spriteexplorer.h"
#include "templateseditor.h"
#include "templatesexplorer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::unique_ptr<MainWindow> createWindows(const QString& settingsPath, PromptService& prompts) {
    auto main = std::make_unique<MainWindow>(settingsPath, prompts);
    auto* texturePack = new SpriteExplorer(*main);
    auto* about = new AboutBox(main.get());
    auto* templates = new TemplatesEditor(*main);
    auto* showTemplates = new TemplatesExplorer(*main);
    auto* input = new NameInputDialog(main.get());
    main->attachWindows(texturePack, about, templates, showTemplates, input);
    return main;
}

QString settingsPathFor(const QString& executableFolder, const QString& configFolder) {
    const QString name = QStringLiteral("framelo.ini");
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
