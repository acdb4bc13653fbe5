// The Edit menu and what follows every change of the undo history.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "longtask.h"
#include "recoverykeeper.h"
#include "spriteexplorer.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListView>
#include <QSignalBlocker>

#include <algorithm>

bool MainWindow::edit(std::unique_ptr<EditCommand> command) {
    // A long command reads or replaces the project on another thread: no
    // change may reach it meanwhile, whatever path (a shortcut, a drop)
    // brought it here.
    if (longTaskRunning()) {
        QApplication::beep();
        return false;
    }
    // The views' selections follow rows while the command moves them; what
    // is shown is brought in line once it has run.
    const bool nested = std::exchange(applyingEdit_, true);
    const bool pushed = document_.push(std::move(command));
    applyingEdit_ = nested;
    // The view may have moved its selection with the rows.
    if (pushed && !applyingEdit_)
        followAnimationSelection();
    return pushed;
}

void MainWindow::undoEdit() {
    if (!history_.stack().canUndo())
        return;
    stopPlayback();
    const Animation* selected = currentAnimation();
    const bool nested = std::exchange(applyingEdit_, true);
    history_.stack().undo();
    applyingEdit_ = nested;
    showEditFocus(selected);
}

void MainWindow::redoEdit() {
    if (!history_.stack().canRedo())
        return;
    stopPlayback();
    const Animation* selected = currentAnimation();
    const bool nested = std::exchange(applyingEdit_, true);
    history_.stack().redo();
    applyingEdit_ = nested;
    showEditFocus(selected);
}

bool MainWindow::isProjectUndoKey(QObject* watched, const QKeyEvent& event) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // The name dialog and the templates editor are windows of their own and
    // keep their text undo.
    if (!widget || widget->window() != this)
        return false;
    if (event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo))
        return true;
    const QKeySequence pressed(event.keyCombination());
    for (const QAction* action : {mnuUndo, mnuRedo})
        if (action->shortcuts().contains(pressed))
            return true;
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A spin box or line edit claims these keys for its own text undo, which
    // would write the speed as a new step and wipe the steps to redo. Left
    // unclaimed, they reach the Edit menu's shortcuts; when those have
    // nothing to do, the key goes nowhere.
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) &&
        isProjectUndoKey(watched, *static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::updateEditActions() {
    const QUndoStack& stack = history_.stack();
    const auto label = [](const QString& verb, const QString& what) {
        return what.isEmpty() ? verb : verb + QLatin1Char(' ') + what;
    };
    mnuUndo->setText(label(QStringLiteral("Undo"), stack.canUndo() ? stack.undoText() : QString()));
    mnuRedo->setText(label(QStringLiteral("Redo"), stack.canRedo() ? stack.redoText() : QString()));
    mnuUndo->setEnabled(stack.canUndo());
    mnuRedo->setEnabled(stack.canRedo());
}

void MainWindow::historyChanged() {
    // Nothing stays shown that the change took out of the project: the frame
    // list lets go of an animation that left (the preview shows the list's
    // rows and lets go of a frame with its row).
    Animation* shown = frameModel->animation();
    if (shown && project_.Animations.indexOfObject(shown) < 0) {
        stopPlayback();
        clearFrameList();
    }
    // Playback ends when its animation has nothing left to play.
    if (isPlaying()) {
        const Animation* playing = currentAnimation();
        if (!playing || playing->Frames.isEmpty())
            stopPlayback();
    }
    animationPanel_->setSortSilently(project_.Animations.isSorted());
    animationPanel_->setDraggable(!project_.Animations.isSorted());
    if (frmTexturePack_)
        frmTexturePack_->followSprites();
    showPackBox();
    updateCaption();
    updateCommandStates();
    updateEditActions();
    reviewPendingPack();
    if (recovery_)
        recovery_->projectChanged();
}

void MainWindow::showEditFocus(const Animation* selectedBefore) {
    const EditFocus& focus = history_.focus();
    const std::vector<int> rows = focus.frameRows;
    const AnimationList& animations = project_.Animations;
    // A step that reorders the whole list may leave the view without its
    // selection: the animation selected before is selected again by itself.
    int index = -1;
    if (focus.keepSelection)
        index = selectedBefore ? animations.indexOfObject(selectedBefore) : -1;
    else if (focus.animation)
        index = animations.indexOfObject(focus.animation);
    else if (focus.leftRow >= 0 && !animations.isEmpty())
        // The animation that left is gone: its neighbour shows where it was.
        index = std::min(focus.leftRow, animations.count() - 1);
    selectAnimation(index);
    Animation* animation = currentAnimation();
    if (!animation) {
        clearFrameList();
        preview().update();
        syncFrameControls();
        return;
    }
    animationPanel_->scrollTo(currentAnimationIndex());
    showSelectedAnimation();
    std::vector<int> valid;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(valid),
                 [&](int row) { return animation->Frames.isValid(row); });
    if (framePanel_->selectRows(valid))
        showCurrentFrame();
    syncFrameControls();
}

void MainWindow::followAnimationSelection() {
    Animation* selected = currentAnimation();
    if (selected == frameModel->animation())
        return;
    if (selected) {
        showSelectedAnimation();
        return;
    }
    stopPlayback();
    clearFrameList();
    preview().update();
    syncFrameControls();
}

void MainWindow::syncFrameControls() {
    Animation* shown = frameModel->animation();
    if (shown != currentAnimation())
        shown = nullptr;
    const bool enabled = document_.isOpen() && shown;
    const int row = framesCurrentRow();
    const Frame* frame = shown && shown->Frames.isValid(row) ? shown->Frames.object(row) : nullptr;
    const bool isStopFrame = frame && row == shown->StopOnFrame;
    framePanel_->syncControls(enabled, frame, isStopFrame, shown && shown->ExcludeStopFrame);
    // Loop and the speed would store nothing without an animation, and Play
    // needs a frame of it to show.
    previewPanel_->setAnimationSelected(enabled);
    previewPanel_->setPlayEnabled(enabled && !shown->Frames.isEmpty());
    if (shown)
        previewPanel_->setLoopSilently(shown->Loop);
}
