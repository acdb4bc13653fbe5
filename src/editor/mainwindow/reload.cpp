// Reloading the texture pack after it changed on disk: by the button, and by
// itself while the editor follows the pack's files.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "busy.h"
#include "edit/reloadcommand.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "longtask.h"
#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"
#include "mainwindow/packchangedbar.h"
#include "pack/packsnapshot.h"
#include "pack/packwatcher.h"
#include "promptservice.h"
#include "spriteexplorer.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

const QString removedTitle = QStringLiteral("Frames removed...");

QString framesPronoun(const RemovedFramesReport& removed) {
    return removed.frameCount() == 1 ? QStringLiteral("it") : QStringLiteral("them");
}

} // namespace

void MainWindow::reloadPackFromDisk() {
    if (refusedWhileBusy())
        return;
    const QString imagePath = document_.packImagePath();
    if (imagePath.isEmpty() || !QFileInfo(imagePath).isFile())
        return;
    // Both files are read before anything changes: an image or a definition
    // file that cannot be read throws from here and leaves the project as it
    // was, and so does Cancel. What the pack would change is worked out
    // beside the window too, against the project that cannot change
    // meanwhile.
    std::optional<TexturePackSnapshot> pack;
    bool differs = true;
    const bool finished =
        runLongTask(this, taskLabel(QStringLiteral("Reloading"), imagePath),
                    QStringLiteral("Reloading..."), [&](const TaskControl& control) {
                        pack = readTexturePack(imagePath);
                        control.report(1, 2);
                        control.checkCancelled(QStringLiteral("Reloading cancelled."));
                        differs = texturePackDiffers(project_, *pack);
                        // Nothing of the window reads the identifiers, and
                        // nothing else changes the project meanwhile.
                        if (differs)
                            planRemapFor(project_, *pack);
                        else
                            numberFramesByPosition(project_.Animations);
                    });
    if (!finished)
        return;
    reloadTexturePack(std::move(*pack), true, differs, !differs);
}

void MainWindow::reloadTexturePack(TexturePackSnapshot&& pack, bool byUser,
                                   std::optional<bool> differs, bool framesNumbered) {
    // Whatever the bar asked about is settled by this pack.
    dropPendingPack();
    auto reload = std::make_unique<ReloadTexturePackCommand>(history_, std::move(pack));
    if (differs)
        reload->setChangesAnything(*differs);
    if (framesNumbered)
        reload->setFramesNumbered();
    // The button shows the pack again in any case; the files changing on
    // disk without a difference for the project change nothing at all.
    if (!byUser && !reload->changesAnything())
        return;
    stopPlayback();
    // The frame the preview shows, to show it again if the reload keeps it.
    const Frame* shownFrame = preview().frame();
    const int savedSprite = frmTexturePack_->spriteListCurrentRow();

    // One undo step: the pack, and every frame brought up to date with it.
    const ReloadTexturePackCommand& command = *reload;
    RemovedFramesReport removed;
    if (edit(std::move(reload)))
        removed = command.report();

    frmTexturePack_->showReloadedPack(savedSprite);
    showPackBox();
    if (byUser)
        packBox_->focusReload();

    // The selected animation is shown again with its re-mapped frames, at the
    // frame the preview showed when the reload kept it, else from the first.
    clearFrameList();
    if (byUser)
        activateWindow();
    showSelectedAnimation();
    Animation* animation = frameModel->animation();
    const int row = animation && shownFrame ? animation->Frames.indexOfObject(shownFrame) : -1;
    if (row > 0) {
        framePanel_->clearSelection();
        setFramesCurrentRow(row);
        showCurrentFrame();
    }

    showRemoved(removed, QStringLiteral("Edit > Undo Reload Texture Pack brings %1 back."));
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
    const QString imagePath = document_.packImagePath();
    QStringList files;
    if (document_.isOpen() && document_.hasPack() && mnuAutoReload->isChecked() &&
        !imagePath.isEmpty())
        files = {imagePath, replaceExtension(imagePath, QStringLiteral(".txt"))};
    packWatcher()->watch(files);
    // A held pack belongs to the pack followed: not after the following
    // stopped or moved on to another pack.
    if (pendingPack_ && (files.isEmpty() || files.first() != pendingPackImage_))
        dropPendingPack();
}

void MainWindow::applyPendingPack() {
    if (!pendingPack_)
        return;
    TexturePackSnapshot pack = std::move(*pendingPack_);
    dropPendingPack();
    reloadTexturePack(std::move(pack), false);
}

void MainWindow::dropPendingPack() {
    pendingPack_.reset();
    pendingPackImage_.clear();
    hidePackChangedBar();
}

void MainWindow::showPackChangedBar(const RemovedFramesReport& wouldRemove) {
    const bool shown = !packChangedBar_->isHidden();
    packChangedBar_->showFor(wouldRemove);
    if (shown)
        return;
    // The bar takes room of its own: the columns keep the height their
    // controls need, and the window grows when it has none to spare.
    QWidget* area = packChangedBar_->parentWidget();
    const int barHeight = packChangedBar_->hasHeightForWidth()
                              ? packChangedBar_->heightForWidth(area->width())
                              : packChangedBar_->sizeHint().height();
    barRoom_ = barHeight + area->layout()->spacing();
    const int minimum = minimumHeight() + barRoom_;
    const bool sized = isMaximized() || isFullScreen();
    barGrowth_ = sized ? 0 : std::max(0, minimum - height());
    setMinimumHeight(minimum);
    if (barGrowth_ > 0)
        resize(width(), minimum);
}

void MainWindow::hidePackChangedBar() {
    if (packChangedBar_->isHidden())
        return;
    packChangedBar_->hide();
    setMinimumHeight(minimumHeight() - barRoom_);
    if (barGrowth_ > 0 && !isMaximized() && !isFullScreen())
        resize(width(), height() - barGrowth_);
    barRoom_ = 0;
    barGrowth_ = 0;
}

void MainWindow::reviewPendingPack() {
    if (!pendingPack_)
        return;
    const RemovedFramesReport wouldRemove = framesRemovedBy(project_, *pendingPack_);
    if (!wouldRemove.isEmpty()) {
        showPackChangedBar(wouldRemove);
        return;
    }
    // The frames that stood in the way are gone (or were never needed): the
    // pack applies without removing anything, once the edit under way is
    // over.
    hidePackChangedBar();
    QTimer::singleShot(0, this, [this] {
        guarded([&] {
            if (!pendingPack_ || !framesRemovedBy(project_, *pendingPack_).isEmpty())
                return;
            if (busyForReload()) {
                dropPendingPack();
                packWatcher()->check();
                return;
            }
            applyPendingPack();
        });
    });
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
    const QString imagePath = document_.packImagePath();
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
    QString failureDetail;
    std::optional<TexturePackSnapshot> pack;
    std::optional<RemovedFramesReport> wouldRemove;
    bool differs = true;
    bool finished = false;
    try {
        finished = runLongTask(this, taskLabel(QStringLiteral("Reloading"), imagePath),
                               QStringLiteral("Reloading..."), [&](const TaskControl& control) {
                                   pack = readTexturePack(imagePath, &failedFile);
                                   control.report(1, 2);
                                   control.checkCancelled(QStringLiteral("Reloading cancelled."));
                                   wouldRemove = framesRemovedBy(project_, *pack);
                                   differs = texturePackDiffers(project_, *pack);
                                   // A pack that would remove frames waits;
                                   // its frames are planned when applied.
                                   if (differs && wouldRemove->isEmpty())
                                       planRemapFor(project_, *pack);
                               });
    } catch (const FrameloError& e) {
        pack.reset();
        failure = e.text();
        // Where in the file, as the button's error box says it.
        failureDetail = errorDetail(e);
    }
    // Stopped by the user: the files are looked at again when they change.
    if (!finished && failure.isEmpty())
        return;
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
                PromptIcon::Warning, failureDetail);
        return;
    }
    // Written to while being read: what was read may mix old and new; the
    // change that came in asks again.
    if (watcher.stamps() != before) {
        watcher.postpone();
        return;
    }
    watcher.attemptSucceeded();
    // A pack that would take frames away is never applied by itself: a
    // definition file caught half-written, or emptied for a moment, lacks
    // sprites that are back a moment later. It waits for the user, or for a
    // later state of the files that has them again.
    if (!wouldRemove->isEmpty()) {
        pendingPack_ = std::move(pack);
        pendingPackImage_ = imagePath;
        showPackChangedBar(*wouldRemove);
        return;
    }
    reloadTexturePack(std::move(*pack), false, differs);
}
