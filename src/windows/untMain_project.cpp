// The File commands of the main window: projects and publishing.
#include "untMain.h"

#include "frameloerror.h"
#include "projectfile.h"
#include "publish.h"
#include "recentfiles.h"
#include "texturepack.h"
#include "untShowTemplates.h"
#include "untTemplates.h"
#include "untTexturePack.h"
#include "widgets.h"
#include "windowlayout.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>

namespace {

const QString missingPackText = QStringLiteral("Unable to find texture pack.");
const QString missingPackTitle = QStringLiteral("Error loading project...");

// The editor's part of a project load: the sort box drives the animation
// list, and the pack goes through the sprite explorer so that the texture-pack
// box and the explorer show it as when a pack is opened by hand.
class EditorLoadHooks : public ProjectLoadHooks {
public:
    explicit EditorLoadHooks(TfrmMain& main) : main_(main) {}

    void setSortAnimations(bool sorted) override { main_.setSortNames(sorted); }

    void loadTexturePack(const QString& imagePath) override {
        TfrmTexturePack* explorer = main_.frmTexturePack();
        if (!explorer->LoadNewTexture(imagePath))
            throw FrameloError(missingPackText);
        main_.showTexturePackSize();
        // The definition file's name as the project names it is set once the
        // load returns it; until then, the file the sprites were read from.
        main_.lblTXTFileName->setText(
            QFileInfo(replaceExtension(imagePath, QStringLiteral(".txt"))).fileName());
        main_.lblPNGFileName->setText(QFileInfo(imagePath).fileName());
        explorer->activateWindow();
        explorer->raise();
    }

private:
    TfrmMain& main_;
};

// Writes the project where `path` says; the pack's names come from the
// texture-pack box, as the user sees them.
void writeProject(TfrmMain& main, const QString& path) {
    SaveProject(path, main.project(), main.lblPNGFileName->text(), main.lblTXTFileName->text(),
                main.project().Animations.isSorted());
    // The saved state is this point of the history: undoing past it, or
    // redoing past it, shows the project modified again.
    main.history().stack().setClean();
    main.CheckMainForm();
}

void showNoPack(PromptService& prompts) {
    prompts.message(QStringLiteral("No texture pack loaded."),
                    QStringLiteral("Error saving project..."), PromptButtons::Ok, PromptIcon::Error);
}

} // namespace

bool TfrmMain::askToSave() {
    return prompts_.message(QStringLiteral("Save Current project before close?"),
                            QStringLiteral("Save current project..."), PromptButtons::YesNo,
                            PromptIcon::Question) == PromptAnswer::Yes;
}

bool TfrmMain::SaveBeforeClose() {
    if (project_.AnimProject.IsSaved)
        return true;
    if (askToSave())
        mnuSaveClick();
    return project_.AnimProject.IsSaved;
}

bool TfrmMain::saveBeforeDiscard() {
    tProject& p = project_.AnimProject;
    if (p.IsSaved || !askToSave())
        return true;
    // A failed write is shown here, so that the caller only has to stop.
    guarded([&] { mnuSaveClick(); });
    // Without a texture pack nothing can ever be saved; refusing to go on
    // would leave the user unable to leave the project at all.
    return p.IsSaved || !p.TextureLoaded;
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
    // Work the user asked to save is never lost by quitting.
    return saveBeforeDiscard();
}

void TfrmMain::mnuNewAnimationClick() {
    if (project_.AnimProject.IsOpen && !saveBeforeDiscard())
        return;
    CleanProject();
    NewProject();
    CheckMainForm();
    btnOpenTexturePackClick();
    setSortNames(true);
    UpdateCaption();
}

// Loads `path` into the emptied project and leaves it saved, or leaves no
// project when its texture pack is missing. True when it loaded.
static bool openProjectFile(TfrmMain& main, const QString& path) {
    Project& project = main.project();
    tProject& p = project.AnimProject;
    EditorLoadHooks hooks(main);
    try {
        project.ProjectInfo = LoadProject(path, project, hooks);
    } catch (...) {
        // The caption must not go on describing the project just discarded.
        main.CheckMainForm();
        main.UpdateCaption();
        throw;
    }
    if (project.ProjectInfo.ErrorCode != 0) {
        main.CleanProject();
        main.CheckMainForm();
        main.UpdateCaption();
        main.prompts().message(missingPackText, missingPackTitle, PromptButtons::Ok,
                               PromptIcon::Error);
        return false;
    }
    main.lblTXTFileName->setText(project.ProjectInfo.DefFile);

    if (!project.Animations.isEmpty()) {
        main.lstAnimation->setFocus();
        main.selectAnimation(0);
        main.lstAnimationClick();
        if (main.frameModel->rowCount() > 0) {
            main.lstFrames->setFocus();
            main.setFramesCurrentRow(0);
            main.lstFramesClick();
        }
    }

    p.FileName = path;
    p.TextureLoaded = true;
    main.history().reset(true);
    p.IsSaved = true;
    main.CheckMainForm();
    main.UpdateCaption();
    return true;
}

void TfrmMain::mnuOpenClick() {
    const std::optional<QString> chosen = prompts_.openFile(MainDialogs::dlgOpenProject);
    if (!chosen)
        return;
    if (!saveBeforeDiscard())
        return;
    NewProject();
    if (chosen->isEmpty()) {
        UpdateCaption();
        return;
    }
    if (!openProjectFile(*this, *chosen))
        return;
    // A settings file that cannot be written costs the recent entry, not the
    // project just opened.
    guarded([&] { HistoryFiles->UpdateList(*chosen); });
    UpdateParentMenu();
}

void TfrmMain::HistoryFilesClickHistoryItem(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    if (!saveBeforeDiscard())
        return;
    NewProject();
    // The load shows the first animation itself.
    openProjectFile(*this, path);
}

void TfrmMain::mnuSaveClick() {
    const tProject& p = project_.AnimProject;
    if (!p.TextureLoaded)
        showNoPack(prompts_);
    else if (p.FileName.isEmpty())
        mnuSaveAsClick();
    else
        writeProject(*this, p.FileName);
    UpdateCaption();
}

void TfrmMain::mnuSaveAsClick() {
    const tProject& p = project_.AnimProject;
    if (!p.TextureLoaded) {
        showNoPack(prompts_);
    } else {
        FileDialogRequest request = MainDialogs::dlgSaveProject;
        request.proposedName = p.FileName.isEmpty() ? QStringLiteral("newFrameloProject.bfp")
                                                    : QFileInfo(p.FileName).fileName();
        const std::optional<QString> chosen = prompts_.saveFile(request);
        if (chosen && !chosen->isEmpty())
            writeProject(*this, *chosen);
    }
    UpdateCaption();
}

void TfrmMain::mnuCloseAnimationClick() {
    if (!saveBeforeDiscard())
        return;
    frmTexturePack_->close();
    frmShowTemplates_->close();
    CleanProject();
    NewProject();
    project_.AnimProject.IsOpen = false;
    project_.AnimProject.TextureLoaded = false;
    CheckMainForm();
    UpdateCaption();
}

void TfrmMain::mnuPublishClick() {
    const QString name = QFileInfo(project_.AnimProject.FileName).fileName();
    FileDialogRequest request = MainDialogs::dlgExport;
    request.proposedName = name.isEmpty() ? QStringLiteral("newAnimation.bfa")
                                          : publishTargetPath(name);
    const std::optional<QString> chosen = prompts_.saveFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    Export(publishTargetPath(*chosen), project_.Animations);
}
