// The preview and playback: the right column of the main window.
#include "mainwindow.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "edit/animationcommands.h"

#include "spriteexplorer.h"

#include "mainwindow/previewpanel.h"
#include "playback/playback.h"
#include "playback/playbacktimer.h"
#include "playback/preview.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <iterator>

void MainWindow::buildPreviewMenu() {
    mnuView->addSeparator();
    const auto add = [this](const char* name, const QString& text) {
        return makeAction(mnuView, name, text);
    };
    mnuZoomIn = add("mnuZoomIn", QStringLiteral("Zoom In"));
    mnuZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuZoomOut = add("mnuZoomOut", QStringLiteral("Zoom Out"));
    mnuZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    mnuZoomReset = add("mnuZoomReset", QStringLiteral("Actual Size"));
    mnuZoomReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    mnuCheckerboard = add("mnuCheckerboard", QStringLiteral("Checkerboard"));
    mnuCheckerboard->setCheckable(true);
    mnuOnionSkin = add("mnuOnionSkin", QStringLiteral("Onion Skin"));
    mnuOnionSkin->setCheckable(true);
    mnuAlignByOffsets = add("mnuAlignByOffsets", QStringLiteral("Align Frames by Trim Offsets"));
    mnuAlignByOffsets->setCheckable(true);
    mnuView->addSeparator();
    mnuPrevFrame = add("mnuPrevFrame", QStringLiteral("Previous Frame"));
    mnuPrevFrame->setShortcut(QKeySequence(Qt::Key_Comma));
    mnuNextFrame = add("mnuNextFrame", QStringLiteral("Next Frame"));
    mnuNextFrame->setShortcut(QKeySequence(Qt::Key_Period));

    const auto on = [this](QAction* action, const std::function<void()>& run) {
        connect(action, &QAction::triggered, this, [this, run] { guarded(run); });
    };
    on(mnuZoomIn, [this] { zoomTarget()->zoomIn(); });
    on(mnuZoomOut, [this] { zoomTarget()->zoomOut(); });
    on(mnuZoomReset, [this] { zoomTarget()->zoomReset(); });
    on(mnuCheckerboard, [this] { preview().setCheckerboard(mnuCheckerboard->isChecked()); });
    on(mnuOnionSkin, [this] { preview().setOnionSkin(mnuOnionSkin->isChecked()); });
    on(mnuAlignByOffsets, [this] { preview().setAlignByOffsets(mnuAlignByOffsets->isChecked()); });
    on(mnuPrevFrame, [this] { stepFrame(-1); });
    on(mnuNextFrame, [this] { stepFrame(1); });
    // The checks follow the choices, whichever way they were made.
    keepPreviewChoices(preview(), settingsPath_, PreviewPane::Main,
                       [this](const std::function<void()>& save) { guarded(save); });
    const auto showChoices = [this] {
        mnuCheckerboard->setChecked(preview().checkerboard());
        mnuOnionSkin->setChecked(preview().onionSkin());
        mnuAlignByOffsets->setChecked(preview().alignByOffsets());
    };
    connect(&preview(), &ZoomSurface::choicesChanged, this, showChoices);
    connect(&preview(), &ZoomSurface::choicesChanged, this, [this] { showTrimAlignment(); });
    connect(mnuView, &QMenu::aboutToShow, this, showChoices);
    showChoices();

    trimSpritesWatch_ = new SpriteListModel(this);
    trimSpritesWatch_->setList(&project_.Sprites);
    const auto spritesChanged = [this] {
        if (preview().alignByOffsets())
            showTrimAlignment();
    };
    connect(trimSpritesWatch_, &QAbstractItemModel::modelReset, this, spritesChanged);
    connect(trimSpritesWatch_, &QAbstractItemModel::dataChanged, this, spritesChanged);
    showTrimAlignment();
}

void MainWindow::showTrimAlignment() {
    framePanel_->setThumbnailTrimSprites(preview().trimSprites());
    preview().pictureChanged();
}

ZoomSurface* MainWindow::zoomTarget() const {
    // The sprite explorer floats over this window, and Qt keeps this
    // window's shortcuts working while it is active: they zoom its pane.
    if (frmTexturePack_ && QApplication::activeWindow() == frmTexturePack_)
        return frmTexturePack_->zoomSurface();
    return &preview();
}

bool MainWindow::isPlaying() const {
    return playTimer().isActive();
}

void MainWindow::stopPlayback() {
    // Disabling a running timer runs the stop action, which shows the stop
    // frame; a stopped timer has nothing to stop and the preview stays. The
    // caller shows what it shows next, so the frame list's rows stay where
    // the user put them.
    if (playTimer().isActive()) {
        const bool keep = std::exchange(keepRowsOnStop_, true);
        playTimer().setEnabled(false);
        keepRowsOnStop_ = keep;
    }
    previewPanel_->showPlaying(false);
}

void MainWindow::drawPreview(QPainter& painter) {
    preview().paintFrame(painter);
}

void MainWindow::stepFrame(int delta) {
    Animation* animation = currentAnimation();
    if (!animation || frameModel->animation() != animation || animation->Frames.isEmpty())
        return;
    const int count = animation->Frames.count();
    int from = preview().row();
    if (from < 0)
        from = framesCurrentRow();
    // Without a frame shown, Next starts at the first frame and Previous at
    // the last.
    const int to =
        from < 0 ? (delta > 0 ? 0 : count - 1) : ((from + delta) % count + count) % count;
    framePanel_->moveTo(to);
    showCurrentFrame();
}

void MainWindow::showPlayingRow(int row) {
    preview().showRow(row);
    if (row < 0 || framesCurrentRow() == row)
        return;
    framePanel_->moveTo(row);
    // The boxes show the playing frame's flags without applying them.
    syncFrameControls();
}

void MainWindow::togglePlayback() {
    playTimer().setInterval(previewPanel_->speed());
    playTimer().setEnabled(!playTimer().isActive());
    previewPanel_->showPlaying(playTimer().isActive());
}

void MainWindow::playbackStarted() {
    playSelection_ = framePanel_->selectedRows();
    playAnimation_ = shownAnimation();
    playFrameCount_ = playAnimation_ ? playAnimation_->Frames.count() : 0;
    const bool selected = !project_.Animations.isEmpty() && currentAnimation() != nullptr;
    PlayIndex = playbackStartIndex(selected);
    if (!selected)
        preview().showFrame(nullptr);
    // A restart after a change of speed passes through the stop action, which
    // shows "Play"; the timer runs again now.
    previewPanel_->showPlaying(true);
}

void MainWindow::playbackTick() {
    Animation* animation = currentAnimation();
    if (!animation || framesCurrentRow() < 0)
        return;
    // The animation and its frame count are taken afresh at every step: the
    // user may have changed either since the last one.
    const FrameList& frames = animation->Frames;
    const PlaybackStep step = playbackStep(PlayIndex, frames.count(), previewPanel_->loops(),
                                           animation->StopOnFrame, animation->ExcludeStopFrame);
    // The preview shows the frame list's rows, which are the selected
    // animation's frames.
    if (step.shown >= 0 && frameModel->animation() == animation)
        showPlayingRow(step.shown);
    PlayIndex = step.next;
    if (step.stop) {
        playTimer().setEnabled(false);
        previewPanel_->showPlaying(false);
    }
}

void MainWindow::playbackStopped() {
    Animation* animation = currentAnimation();
    const FrameList* rows = frameModel->list();
    if (animation && rows && framesCurrentRow() >= 0) {
        const int stop = playbackStopIndex(animation->StopOnFrame, rows->count());
        if (stop >= 0) {
            PlayIndex = stop;
            if (keepRowsOnStop_)
                preview().showRow(stop);
            else
                showPlayingRow(stop);
        }
    }
    if (!keepRowsOnStop_)
        restorePlaySelection();
    playSelection_.clear();
    playAnimation_ = nullptr;
    preview().update();
    previewPanel_->showPlaying(false);
}

void MainWindow::restorePlaySelection() {
    // Rows chosen together (to flip them, say) are still chosen after a look
    // at the animation; a single row stays the one the preview shows.
    // Frames added or deleted meanwhile moved the rows: the old positions
    // would name other frames.
    Animation* animation = shownAnimation();
    if (playSelection_.size() < 2 || !animation || animation != playAnimation_ ||
        animation->Frames.count() != playFrameCount_)
        return;
    std::vector<int> rows;
    std::copy_if(playSelection_.begin(), playSelection_.end(), std::back_inserter(rows),
                 [&](int row) { return animation->Frames.isValid(row); });
    const int shown = framesCurrentRow();
    if (!framePanel_->selectRows(rows))
        return;
    if (shown >= 0)
        framePanel_->setCurrentRowOnly(shown);
    syncFrameControls();
}

void MainWindow::loopBoxToggled() {
    Animation* animation = currentAnimation();
    if (!animation)
        return;
    edit(std::make_unique<SetLoopCommand>(history_, animation, previewPanel_->loops()));
}

void MainWindow::speedBoxEdited() {
    const int speed = previewPanel_->speed();
    playTimer().setInterval(speed);
    Animation* animation = currentAnimation();
    if (!animation)
        return;
    // Showing a frame puts its animation's own speed into the box, which
    // arrives here as no change at all; the values the box passes through
    // while the user turns it merge into one step.
    edit(std::make_unique<SetSpeedCommand>(history_, animation, speed));
}

PreviewSurface& MainWindow::preview() const {
    return previewPanel_->surface();
}

PlaybackTimer& MainWindow::playTimer() const {
    return previewPanel_->timer();
}
