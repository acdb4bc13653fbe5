// Reloading the texture pack after it changed on disk: by the button, and by
// itself while the editor follows the pack's files.
#include "mainwindow.h"

#include "busy.h"
#include "edit/reloadcommand.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "pack/packsnapshot.h"
#include "pack/packwatcher.h"
#include "spriteexplorer.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace {

const QString removedTitle = QStringLiteral("Frames removed...");

QString framesPronoun(const RemovedFramesReport& removed) {
    return removed.frameCount() == 1 ? QStringLiteral("it") : QStringLiteral("them");
}

} // namespace

QString MainWindow::packImagePath() const {
    return project_.ProjectInfo.PackPath + project_.ProjectInfo.GfxFile;
}

void MainWindow::btnReloadTextureClick() {
    const QString imagePath = packImagePath();
    if (imagePath.isEmpty() || !QFileInfo(imagePath).isFile())
        return;
    const BusyIndicator busy(this, QStringLiteral("Reloading"), imagePath);
    BusyIndicator::step(BusyIndicator::expectedDecodeMs(imagePath));
    // Both files are read before anything changes: an image or a definition
    // file that cannot be read throws from here and leaves the project as it
    // was.
    TexturePackSnapshot pack = readTexturePack(imagePath);
    reloadTexturePack(std::move(pack), true);
}

void MainWindow::reloadTexturePack(TexturePackSnapshot&& pack, bool byUser) {
    SpriteExplorer* explorer = frmTexturePack_;
    auto command = std::make_unique<ReloadTexturePackCommand>(history_, std::move(pack));
    const ReloadTexturePackCommand& reload = *command;
    // The button shows the pack again in any case; the files changing on
    // disk without a difference for the project change nothing at all.
    if (!byUser && !reload.changesAnything())
        return;
    stopPlayback();
    // The frame the preview shows, to show it again if the reload keeps it.
    const Frame* shownFrame = CurrentFrame;
    const int savedSprite = explorer->spriteListCurrentRow();

    // One undo step: the pack, and every frame brought up to date with it.
    QUndoStack& stack = history_.stack();
    const bool wasSaved = stack.isClean();
    RemovedFramesReport removed;
    if (edit(std::move(command))) {
        removed = reload.report();
        // Rectangles and identifiers are not saved: a reload that removed no
        // frame leaves a saved project saved.
        if (wasSaved && removed.isEmpty())
            stack.setClean();
    }

    explorer->showLoadedSprites();
    showTexturePackSize();
    project_.AnimProject.TextureLoaded = true;
    explorer->spriteList->clearSelection();
    const int current = explorer->spriteListCurrentRow();
    explorer->CurrentSprite =
        project_.Sprites.isValid(current) ? project_.Sprites.object(current) : nullptr;
    explorer->SpritePaintBox->update();
    // Strictly below the last entry: a position on the last entry is not
    // restored, and no position (-1) is restored as none.
    if (savedSprite < project_.Sprites.count() - 1)
        explorer->setSpriteListCurrentRow(savedSprite);
    if (byUser)
        btnReloadTexture->setFocus();

    // The selected animation is shown again with its re-mapped frames, at the
    // frame the preview showed when the reload kept it, else from the first.
    ClearFramesList();
    if (byUser)
        activateWindow();
    lstAnimationClick();
    Animation* animation = frameModel->animation();
    const int row = animation && shownFrame ? animation->Frames.indexOfObject(shownFrame) : -1;
    if (row > 0) {
        lstFrames->clearSelection();
        setFramesCurrentRow(row);
        lstFramesClick();
    }

    showRemoved(removed, QStringLiteral("Edit > Undo Reload Texture Pack brings %1 back."));
}

void MainWindow::showRemovedOnOpen(const RemovedFramesReport& removed) {
    showRemoved(removed, QStringLiteral("The project file keeps %1 until the project is saved."));
}

void MainWindow::showRemoved(const RemovedFramesReport& removed, const QString& afterwards) {
    if (removed.isEmpty())
        return;
    prompts_.message(removed.text() + QStringLiteral("\n\n") +
                         afterwards.arg(framesPronoun(removed)),
                     removedTitle, PromptButtons::Ok, PromptIcon::Information);
}

TexturePackWatcher* MainWindow::packWatcher() {
    if (!packWatcher_) {
        packWatcher_ = new TexturePackWatcher(this);
        connect(packWatcher_, &TexturePackWatcher::settled, this,
                [this] { guarded([&] { packFilesSettled(); }); });
    }
    return packWatcher_;
}

void MainWindow::followPackOnDisk() {
    const ProjectState& p = project_.AnimProject;
    const QString imagePath = packImagePath();
    QStringList files;
    if (p.IsOpen && p.TextureLoaded && mnuAutoReload->isChecked() && !imagePath.isEmpty())
        files = {imagePath, replaceExtension(imagePath, QStringLiteral(".txt"))};
    packWatcher()->watch(files);
}

bool MainWindow::busyForReload() const {
    // A load or save in progress, a dialog waiting for an answer, a menu or a
    // drag under way: the project must not change under any of them.
    return BusyIndicator::active() || applyingEdit_ || QApplication::activeModalWidget() ||
           QApplication::activePopupWidget() || QApplication::mouseButtons() != Qt::NoButton;
}

void MainWindow::packFilesSettled() {
    followPackOnDisk();
    TexturePackWatcher& watcher = *packWatcher();
    const QString imagePath = packImagePath();
    // Following the pack just now, the watcher holds its files or none.
    if (watcher.files().isEmpty())
        return;
    if (busyForReload()) {
        watcher.postpone();
        return;
    }
    const QList<FileStamp> before = watcher.stamps();
    QString failedFile;
    QString failure;
    std::optional<TexturePackSnapshot> pack;
    {
        const BusyIndicator busy(this, QStringLiteral("Reloading"), imagePath);
        BusyIndicator::step(BusyIndicator::expectedDecodeMs(imagePath));
        try {
            pack = readTexturePack(imagePath, &failedFile);
        } catch (const FrameloError& e) {
            failure = e.text();
        }
    }
    if (!pack) {
        // The project keeps the last pack that read cleanly; the user hears
        // of it only when the files stay broken.
        if (watcher.attemptFailed())
            prompts_.message(
                QStringLiteral("The texture pack changed on disk, but \"%1\" cannot be read:\n%2"
                               "\n\nThe project keeps the texture pack it had. It is reloaded "
                               "when the file changes again.")
                    .arg(QDir::toNativeSeparators(failedFile), failure),
                QStringLiteral("Texture pack not reloaded..."), PromptButtons::Ok,
                PromptIcon::Warning);
        return;
    }
    // Written to while being read: what was read may mix old and new; the
    // change that came in asks again.
    if (watcher.stamps() != before) {
        watcher.postpone();
        return;
    }
    watcher.attemptSucceeded();
    reloadTexturePack(std::move(*pack), false);
}
