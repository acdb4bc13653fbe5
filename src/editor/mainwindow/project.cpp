// The File commands of the main window: projects and publishing.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "busy.h"
#include "formats/projectfile.h"
#include "formats/publish.h"
#include "formats/recentfiles.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "longtask.h"
#include "recoverykeeper.h"
#include "spriteexplorer.h"
#include "templateseditor.h"
#include "templatesexplorer.h"
#include "widgets.h"
#include "windowlayout.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>

namespace {

const QString missingPackText = QStringLiteral("Unable to find texture pack.");
const QString missingPackTitle = QStringLiteral("Error loading project...");

// A project load on a worker thread: into a project of its own, which the
// window takes over in one step once it is whole; the bar counts the load's
// steps, and Cancel stops it at the next one.
class TaskLoadHooks : public CoreLoadHooks {
public:
    TaskLoadHooks(Project& loaded, const TaskControl& control)
        : CoreLoadHooks(loaded), control_(control) {}

    void reached(int step, int steps) override {
        control_.report(step, steps);
        control_.checkCancelled(QStringLiteral("Opening cancelled."));
    }

private:
    const TaskControl& control_;
};

// True when `target` lies beside the pack, or the user wants it saved there
// although it will not open from that folder.
bool saveOutsidePackFolderConfirmed(MainWindow& main, const QString& target) {
    const QString gfx = main.document().packLocation().GfxFile;
    const QString def = main.document().packLocation().DefFile;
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
    // Enter must not save where the project will not open from.
    return main.prompts().message(text, QStringLiteral("Save animation project as"),
                                  PromptButtons::YesNo, PromptIcon::Warning, QString(),
                                  PromptAnswer::No) == PromptAnswer::Yes;
}

void showNoPack(PromptService& prompts) {
    prompts.message(QStringLiteral("No texture pack loaded."),
                    QStringLiteral("Error saving project..."), PromptButtons::Ok,
                    PromptIcon::Error);
}

} // namespace

void MainWindow::writeProject(const QString& path) {
    if (!confirmOverwriteOnDisk(path))
        return;
    // Written beside the window; a Cancel before the file took its place
    // leaves the old file and the project modified.
    bool written = false;
    runLongTask(
        this, taskLabel(QStringLiteral("Saving"), path), QStringLiteral("Saving..."),
        [&](const TaskControl& control) {
            document().writeFile(path, &control);
            written = true;
        },
        OnQuit::Finish);
    if (written) {
        document().markSaved(path);
        if (path != fileGuard_.path())
            fileGuard_.lock(path);
        fileGuard_.remember(path);
    }
    updateCommandStates();
}

PromptAnswer MainWindow::askToSave() {
    return prompts_.message(QStringLiteral("Save Current project before close?"),
                            QStringLiteral("Save current project..."), PromptButtons::YesNoCancel,
                            PromptIcon::Question);
}

bool MainWindow::saveBeforeClose() {
    saveBeforeDiscard();
    return !document_.isModified();
}

bool MainWindow::saveBeforeDiscard() {
    if (!document_.isModified())
        return true;
    switch (askToSave()) {
    case PromptAnswer::No:
        return true;
    case PromptAnswer::Yes:
        // A failed save is shown here; whatever made it fail (a cancelled
        // dialog, a write error, no texture pack), the work is still only in
        // memory, so the command that asked must not discard it.
        guarded([&] { saveCommand(); });
        return !document_.isModified();
    default:
        return false;
    }
}

bool MainWindow::windowClosing() {
    // A settings file that cannot be written is reported, but never keeps the
    // user in the program.
    guarded([&] {
        saveWindowLayout(settingsPath_, QStringLiteral("MAIN"), this);
        saveWindowLayout(settingsPath_, QStringLiteral("TEMPLATES"), frmTemplates_);
        saveWindowLayout(settingsPath_, QStringLiteral("EXPLORER"), frmTexturePack_);
        saveWindowLayout(settingsPath_, QStringLiteral("TEMPLATES_EXPLORER"), frmShowTemplates_);
    });
    // Work the user asked to save is never lost by quitting.
    return saveBeforeDiscard();
}

void MainWindow::newProjectCommand() {
    newProjectFromPack(QString());
}

void MainWindow::newProjectFromPack(const QString& txtPath) {
    if (refusedWhileBusy())
        return;
    if (document_.isOpen() && !saveBeforeDiscard())
        return;
    startNewProject();
    if (txtPath.isEmpty())
        chooseTexturePack();
    else
        openTexturePack(txtPath);
    setSortNames(true);
    updateCaption();
}

bool MainWindow::openProjectFile(const QString& path) {
    const QString previous = fileGuard_.path();
    if (!claimProjectFile(path))
        return false;
    auto loaded = std::make_unique<Project>();
    LoadReport report;
    bool finished = false;
    try {
        finished = runLongTask(this, taskLabel(QStringLiteral("Opening"), path),
                               QStringLiteral("Opening..."), [&](const TaskControl& control) {
                                   loaded->AnimProject.IsOpen = true;
                                   TaskLoadHooks hooks(*loaded, control);
                                   loaded->ProjectInfo =
                                       readProjectFile(path, *loaded, hooks, &report);
                               });
    } catch (...) {
        // What was read before the failure could be edited but never saved.
        closeProject();
        throw;
    }
    // Cancelled: the project is as it was, and so is the file it holds.
    if (!finished) {
        if (previous.isEmpty())
            fileGuard_.release();
        else
            fileGuard_.lockAnyway(previous);
        return false;
    }
    // Frames dropped and names cut by the load differ from the file:
    // modified, so that closing asks before the file loses them.
    if (!document_.adoptLoaded(*loaded, path, !report.changesProject())) {
        closeProject();
        prompts().message(missingPackText, missingPackTitle, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    showLoadedPack();
    fileGuard_.remember(path);
    showOpenedProject();
    showOpenReport(report);
    return true;
}

void MainWindow::showLoadedPack() {
    setSortNames(project_.Animations.isSorted());
    frmTexturePack()->showNewPack();
}

void MainWindow::showOpenedProject() {
    frmTexturePack()->activateWindow();
    frmTexturePack()->raise();
    if (!project().Animations.isEmpty()) {
        animationPanel_->focusList();
        selectAnimation(0);
        showSelectedAnimation();
        if (frameModel->rowCount() > 0) {
            framePanel_->focusList();
            setFramesCurrentRow(0);
            showCurrentFrame();
        }
    }
    updateCommandStates();
    updateCaption();
}

bool MainWindow::restoreRecoveryCopy(const RecoveryCopy& copy) {
    if (document_.isOpen() && !saveBeforeDiscard())
        return false;
    auto loaded = std::make_unique<Project>();
    LoadReport report;
    bool finished = false;
    {
        // The copy is read while it is replaced by the project it holds:
        // the keeper takes it over only once the project is in.
        recovery().setSuspended(true);
        const auto resume = qScopeGuard([&] { recovery().setSuspended(false); });
        try {
            finished =
                runLongTask(this,
                            taskLabel(QStringLiteral("Restoring"),
                                      copy.projectFile.isEmpty() ? copy.path : copy.projectFile),
                            QStringLiteral("Restoring..."), [&](const TaskControl& control) {
                                loaded->AnimProject.IsOpen = true;
                                TaskLoadHooks hooks(*loaded, control);
                                loaded->ProjectInfo =
                                    readRecoveredProject(copy, *loaded, hooks, &report);
                            });
        } catch (...) {
            closeProject();
            throw;
        }
        if (!finished)
            return false;
        // What a copy holds was never saved.
        if (!document_.adoptLoaded(*loaded, copy.projectFile, false)) {
            closeProject();
            prompts().message(missingPackText, missingPackTitle, PromptButtons::Ok,
                              PromptIcon::Error);
            return false;
        }
    }
    showLoadedPack();
    if (!copy.projectFile.isEmpty()) {
        fileGuard_.lock(copy.projectFile);
        fileGuard_.remember(copy.projectFile);
    }
    recovery().adopt(copy);
    recovery().projectChanged();
    showOpenedProject();
    showRemoved(report.removed, QStringLiteral("The restored project is without %1."));
    return true;
}

void MainWindow::showOpenReport(const LoadReport& report) {
    // The same words framelo prints for resave and publish.
    const QString changes = report.text();
    if (changes.isEmpty())
        return;
    const RemovedFramesReport& removed = report.removed;
    const QString frames =
        removed.frameCount() == 1 ? QStringLiteral("it") : QStringLiteral("them");
    QString kept;
    if (removed.isEmpty())
        kept = QStringLiteral("the full names");
    else if (report.namesCut.isEmpty())
        kept = frames;
    else
        kept = frames + QStringLiteral(", and the full names,");
    prompts_.message(changes + QStringLiteral("\n\nThe project file keeps %1 until the project is "
                                              "saved.")
                                   .arg(kept),
                     removed.isEmpty() ? QStringLiteral("Names cut...")
                                       : QStringLiteral("Frames removed..."),
                     PromptButtons::Ok, PromptIcon::Information);
}

void MainWindow::openCommand() {
    const std::optional<QString> chosen = prompts_.openFile(MainDialogs::dlgOpenProject);
    // An empty name names no project: the current one is kept as on Cancel.
    if (chosen && !chosen->isEmpty())
        openProjectPath(*chosen);
}

void MainWindow::openProjectPath(const QString& path) {
    if (refusedWhileBusy())
        return;
    if (!saveBeforeDiscard())
        return;
    if (!openProjectFile(path))
        return;
    // A settings file that cannot be written costs the recent entry, not the
    // project just opened.
    guarded([&] { HistoryFiles->addRecentFile(path); });
    rebuildRecentMenu();
}

void MainWindow::openRecentProject(const QString& path) {
    if (refusedWhileBusy())
        return;
    if (!QFileInfo(path).isFile())
        return;
    if (!saveBeforeDiscard())
        return;
    // The load shows the first animation itself.
    openProjectFile(path);
}

void MainWindow::saveCommand() {
    if (refusedWhileBusy())
        return;
    if (!document_.hasPack())
        showNoPack(prompts_);
    else if (document_.fileName().isEmpty())
        saveAsCommand();
    else
        writeProject(document_.fileName());
    updateCaption();
}

void MainWindow::saveAsCommand() {
    if (refusedWhileBusy())
        return;
    if (!document_.hasPack()) {
        showNoPack(prompts_);
    } else {
        // A project opens only from the folder that holds its pack, so that
        // is where the dialog starts.
        FileDialogRequest request = MainDialogs::dlgSaveProject;
        request.folder = document_.packLocation().PackPath;
        request.proposedName = document_.fileName().isEmpty()
                                   ? QStringLiteral("newFrameloProject.bfp")
                                   : QFileInfo(document_.fileName()).fileName();
        // No to the folder question means "not there": the dialog comes back
        // for another place, and only its Cancel stops the command.
        for (;;) {
            const std::optional<QString> chosen = prompts_.saveFile(request);
            if (!chosen || chosen->isEmpty())
                break;
            if (saveOutsidePackFolderConfirmed(*this, *chosen)) {
                writeProject(*chosen);
                break;
            }
            request.proposedName = QFileInfo(*chosen).fileName();
        }
    }
    updateCaption();
}

void MainWindow::closeProjectCommand() {
    if (!saveBeforeDiscard())
        return;
    closeProject();
}

void MainWindow::publishCommand() {
    if (refusedWhileBusy())
        return;
    const QString name = QFileInfo(document_.fileName()).fileName();
    FileDialogRequest request = MainDialogs::dlgExport;
    request.proposedName =
        name.isEmpty() ? QStringLiteral("newAnimation.bfa") : publishTargetPath(name);
    const std::optional<QString> chosen = prompts_.saveFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    const QString target = publishTargetPath(*chosen);
    runLongTask(this, taskLabel(QStringLiteral("Publishing"), target),
                QStringLiteral("Publishing..."), [&](const TaskControl& control) {
                    publishAnimations(target, project_.Animations, &control);
                });
}
