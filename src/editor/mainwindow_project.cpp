// The File commands of the main window: projects and publishing.
#include "mainwindow.h"

#include "busy.h"
#include "formats/projectfile.h"
#include "formats/publish.h"
#include "formats/recentfiles.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "spriteexplorer.h"
#include "templateseditor.h"
#include "templatesexplorer.h"
#include "widgets.h"
#include "windowlayout.h"

#include <QCheckBox>
#include <QDir>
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
    explicit EditorLoadHooks(MainWindow& main) : main_(main) {}

    void setSortAnimations(bool sorted) override { main_.setSortNames(sorted); }

    void readingTexturePack(const QString& imagePath) override {
        BusyIndicator::step(BusyIndicator::expectedDecodeMs(imagePath));
    }

    void loadTexturePack(const QString& imagePath, TexturePackSnapshot pack) override {
        SpriteExplorer* explorer = main_.frmTexturePack();
        explorer->showNewTexture(std::move(pack));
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
    MainWindow& main_;
};

// Writes the project where `path` says; the pack's names come from the
// texture-pack box, as the user sees them.
void writeProject(MainWindow& main, const QString& path) {
    const BusyIndicator busy(&main, QStringLiteral("Saving"), path);
    BusyIndicator::step();
    SaveProject(path, main.project(), main.lblPNGFileName->text(), main.lblTXTFileName->text(),
                main.project().Animations.isSorted());
    // The saved state is this point of the history: undoing past it, or
    // redoing past it, shows the project modified again.
    main.history().stack().setClean();
    main.CheckMainForm();
}

// True when `target` lies beside the pack, or the user wants it saved there
// although it will not open from that folder.
bool saveOutsidePackFolderConfirmed(MainWindow& main, const QString& target) {
    const QString gfx = main.lblPNGFileName->text();
    const QString def = main.lblTXTFileName->text();
    const QString folder = QFileInfo(target).absolutePath();
    if (packIsInFolder(folder, gfx, def))
        return true;
    const QString packFolder =
        QDir::toNativeSeparators(QDir::cleanPath(main.project().ProjectInfo.PackPath));
    const QString text =
        QStringLiteral("The texture pack (%1, %2) is in the folder \"%3\".\n\n"
                       "A project saved in \"%4\" will not open from that folder, because a "
                       "project opens only from the folder that holds its texture pack.\n\n"
                       "Save it there anyway?")
            .arg(gfx, def, packFolder, QDir::toNativeSeparators(folder));
    return main.prompts().message(text, QStringLiteral("Save animation project as"),
                                  PromptButtons::YesNo, PromptIcon::Warning) == PromptAnswer::Yes;
}

void showNoPack(PromptService& prompts) {
    prompts.message(QStringLiteral("No texture pack loaded."),
                    QStringLiteral("Error saving project..."), PromptButtons::Ok,
                    PromptIcon::Error);
}

} // namespace

PromptAnswer MainWindow::askToSave() {
    return prompts_.message(QStringLiteral("Save Current project before close?"),
                            QStringLiteral("Save current project..."), PromptButtons::YesNoCancel,
                            PromptIcon::Question);
}

bool MainWindow::SaveBeforeClose() {
    saveBeforeDiscard();
    return project_.AnimProject.IsSaved;
}

bool MainWindow::saveBeforeDiscard() {
    const ProjectState& p = project_.AnimProject;
    if (p.IsSaved)
        return true;
    switch (askToSave()) {
    case PromptAnswer::No:
        return true;
    case PromptAnswer::Yes:
        // A failed save is shown here; whatever made it fail (a cancelled
        // dialog, a write error, no texture pack), the work is still only in
        // memory, so the command that asked must not discard it.
        guarded([&] { mnuSaveClick(); });
        return p.IsSaved;
    default:
        return false;
    }
}

void MainWindow::leaveNoProject() {
    frmTexturePack_->close();
    frmShowTemplates_->close();
    CleanProject();
    NewProject();
    project_.AnimProject.IsOpen = false;
    project_.AnimProject.TextureLoaded = false;
    CheckMainForm();
    UpdateCaption();
}

bool MainWindow::FormClose() {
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

void MainWindow::mnuNewAnimationClick() {
    newProjectFromPack(QString());
}

void MainWindow::newProjectFromPack(const QString& txtPath) {
    if (project_.AnimProject.IsOpen && !saveBeforeDiscard())
        return;
    CleanProject();
    NewProject();
    CheckMainForm();
    if (txtPath.isEmpty())
        btnOpenTexturePackClick();
    else
        openTexturePack(txtPath);
    setSortNames(true);
    UpdateCaption();
}

// Loads `path` into the emptied project and leaves it saved. A load that
// fails leaves no project: what was read before the failure could be edited
// but never saved. True when it loaded.
static bool openProjectFile(MainWindow& main, const QString& path) {
    Project& project = main.project();
    ProjectState& p = project.AnimProject;
    EditorLoadHooks hooks(main);
    LoadReport report;
    try {
        const BusyIndicator busy(&main, QStringLiteral("Opening"), path);
        BusyIndicator::step();
        project.ProjectInfo = LoadProject(path, project, hooks, &report);
    } catch (...) {
        main.leaveNoProject();
        throw;
    }
    if (project.ProjectInfo.ErrorCode != 0) {
        main.leaveNoProject();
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
    // Frames dropped by the load are gone from the project but still in the
    // file: modified, so that closing asks before the drop is written.
    const bool unchanged = report.removed.isEmpty();
    main.history().reset(unchanged);
    p.IsSaved = unchanged;
    main.CheckMainForm();
    main.UpdateCaption();
    main.showRemovedOnOpen(report.removed);
    return true;
}

void MainWindow::mnuOpenClick() {
    const std::optional<QString> chosen = prompts_.openFile(MainDialogs::dlgOpenProject);
    // An empty name names no project: the current one is kept as on Cancel.
    if (chosen && !chosen->isEmpty())
        openProjectPath(*chosen);
}

void MainWindow::openProjectPath(const QString& path) {
    if (!saveBeforeDiscard())
        return;
    NewProject();
    if (!openProjectFile(*this, path))
        return;
    // A settings file that cannot be written costs the recent entry, not the
    // project just opened.
    guarded([&] { HistoryFiles->UpdateList(path); });
    UpdateParentMenu();
}

void MainWindow::HistoryFilesClickHistoryItem(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    if (!saveBeforeDiscard())
        return;
    NewProject();
    // The load shows the first animation itself.
    openProjectFile(*this, path);
}

void MainWindow::mnuSaveClick() {
    const ProjectState& p = project_.AnimProject;
    if (!p.TextureLoaded)
        showNoPack(prompts_);
    else if (p.FileName.isEmpty())
        mnuSaveAsClick();
    else
        writeProject(*this, p.FileName);
    UpdateCaption();
}

void MainWindow::mnuSaveAsClick() {
    const ProjectState& p = project_.AnimProject;
    if (!p.TextureLoaded) {
        showNoPack(prompts_);
    } else {
        // A project opens only from the folder that holds its pack, so that
        // is where the dialog starts.
        FileDialogRequest request = MainDialogs::dlgSaveProject;
        request.folder = project_.ProjectInfo.PackPath;
        request.proposedName = p.FileName.isEmpty() ? QStringLiteral("newFrameloProject.bfp")
                                                    : QFileInfo(p.FileName).fileName();
        // No to the folder question means "not there": the dialog comes back
        // for another place, and only its Cancel stops the command.
        for (;;) {
            const std::optional<QString> chosen = prompts_.saveFile(request);
            if (!chosen || chosen->isEmpty())
                break;
            if (saveOutsidePackFolderConfirmed(*this, *chosen)) {
                writeProject(*this, *chosen);
                break;
            }
            request.proposedName = QFileInfo(*chosen).fileName();
        }
    }
    UpdateCaption();
}

void MainWindow::mnuCloseAnimationClick() {
    if (!saveBeforeDiscard())
        return;
    leaveNoProject();
}

void MainWindow::mnuPublishClick() {
    const QString name = QFileInfo(project_.AnimProject.FileName).fileName();
    FileDialogRequest request = MainDialogs::dlgExport;
    request.proposedName =
        name.isEmpty() ? QStringLiteral("newAnimation.bfa") : publishTargetPath(name);
    const std::optional<QString> chosen = prompts_.saveFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    const QString target = publishTargetPath(*chosen);
    const BusyIndicator busy(this, QStringLiteral("Publishing"), target);
    BusyIndicator::step();
    Export(target, project_.Animations);
}
