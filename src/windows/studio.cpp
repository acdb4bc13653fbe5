#include "studio.h"

#include "untInput.h"
#include "untMain.h"
#include "untShowTemplates.h"
#include "untTemplates.h"
#include "untTexturePack.h"
#include "untabout.h"

#include <QCoreApplication>
#include <QDir>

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

QString defaultSettingsPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("framelo.ini"));
}
