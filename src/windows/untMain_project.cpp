// The File commands and the texture-pack commands of the main window.
#include "untMain.h"

#include "untShowTemplates.h"
#include "untTemplates.h"
#include "untTexturePack.h"
#include "windowlayout.h"

bool TfrmMain::SaveBeforeClose() {
    if (project_.AnimProject.IsSaved)
        return true;
    if (prompts_.message(QStringLiteral("Save Current project before close?"),
                         QStringLiteral("Save current project..."), PromptButtons::YesNo,
                         PromptIcon::Question) == PromptAnswer::Yes)
        mnuSaveClick();
    return project_.AnimProject.IsSaved;
}

bool TfrmMain::FormClose() {
    // A settings file that cannot be written is reported, but never keeps the
    // user in the program.
    guarded([&] {
        SaveFormInfo(settingsPath_, QStringLiteral("MAIN"), this);
        SaveFormInfo(settingsPath_, QStringLiteral("TEMPLATES"), frmTemplates_);
        SaveFormInfo(settingsPath_, QStringLiteral("EXPLORER"), frmTexturePack_);
        SaveFormInfo(settingsPath_, QStringLiteral("TEMPLATES_EXPLORER"), frmShowTemplates_);
    });
    SaveBeforeClose();
    return true;
}

void TfrmMain::mnuNewAnimationClick() {}
void TfrmMain::mnuOpenClick() {}
void TfrmMain::HistoryFilesClickHistoryItem(const QString&) {}
void TfrmMain::mnuSaveClick() {}
void TfrmMain::mnuSaveAsClick() {}
void TfrmMain::mnuCloseAnimationClick() {}
void TfrmMain::mnuPublishClick() {}
