// The frame list: the middle column of the main window.
#include "mainwindow.h"

#include "edit/animationcommands.h"
#include "edit/framecommands.h"
#include "widgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <numeric>
#include <vector>

namespace {

// The animation whose frames the rows are, when it is also the selected one.
// The rows are that animation's Frames entries themselves, so a row's
// position is always a valid position in its Frames.
Animation* shownAnimation(const MainWindow& main) {
    // Null both when no animation is shown and when the rows belong to an animation other than the
    // selected one, so the edit handlers below change nothing in either case.
    Animation* shown = main.frameModel->animation();
    return shown && shown == main.currentAnimation() ? shown : nullptr;
}

void setSilently(QCheckBox* box, bool checked) {
    // While the blocker lives, no signal from the box reaches its handlers, so setting it here
    // cannot run its click handler and record an edit.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

} // namespace

int MainWindow::framesCurrentRow() const {
    return currentRow(*lstFrames);
}

void MainWindow::setFramesCurrentRow(int row) {
    setCurrentRow(*lstFrames, row, QItemSelectionModel::Select);
}

void MainWindow::lstFramesClick() {
    Animation* animation = shownAnimation(*this);
    const int row = framesCurrentRow();
    // A current row left over from an earlier list may not be a valid position in these Frames,
    // and a valid row may still hold no frame.
    if (!animation || row < 0 || !animation->Frames.isValid(row))
        return;
    Frame* frame = animation->Frames.object(row);
    if (!frame)
        return;
    // Playback is stopped before the preview moves, so it stays on the clicked row.
    stopPlayback();
    imagePreview->showRow(row);
    // The frame's and its animation's boxes, silently, and enabled: a frame
    // is shown, whatever came before it.
    syncFrameControls();
    // Not silent: the speed box writes the same value back and sets the
    // interval of the stopped timer.
    edtSpeed->setValue(animation->Speed);
}

void MainWindow::lstFramesMouseDown(QPoint point) {
    // The press point is kept only when there are rows; lstFramesDragDrop reads it as the start of
    // the drag.
    if (frameModel->rowCount() > 0)
        StartingPoint = point;
}

void MainWindow::lstFramesDragDrop(QPoint dropPoint) {
    Animation* animation = shownAnimation(*this);
    if (!animation || animation->Frames.isEmpty())
        return;
    // A drop below the last row gives -1 and moves the frame to the end: with 4 frames, to becomes
    // 3.
    const int from = lstFrames->indexAt(StartingPoint).row();
    int to = lstFrames->indexAt(dropPoint).row();
    if (to < 0)
        to = animation->Frames.count() - 1;
    // A press that was not on a row moves nothing.
    if (from < 0)
        return;
    edit(std::make_unique<MoveFrameCommand>(history_, animation, from, to));
    // The current index follows the moved frame to its new row without touching the selection.
    lstFrames->selectionModel()->setCurrentIndex(frameModel->index(to),
                                                 QItemSelectionModel::NoUpdate);
}

void MainWindow::lstFramesKeyDown(int key) {
    // Both keys go through the same confirmation as the menu entry.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        mnuDelSelClick();
}

void MainWindow::frameMenuPopup() {
    // All four entries need rows and a current row; each is enabled or disabled together with the
    // others.
    const bool enabled = frameModel->rowCount() > 0 && framesCurrentRow() >= 0;
    for (QAction* action : {mnuSelectAll, mnuFrameDeselect, mnuDelAll, mnuDelSel})
        action->setEnabled(enabled);
}

void MainWindow::mnuSelectAllClick() {
    lstFrames->selectAll();
}

void MainWindow::mnuFrameDeselectClick() {
    lstFrames->clearSelection();
    // The current index goes back to row 0 without selecting it, so the list still has a current
    // row.
    if (frameModel->rowCount() > 0)
        lstFrames->selectionModel()->setCurrentIndex(frameModel->index(0),
                                                     QItemSelectionModel::NoUpdate);
}

void MainWindow::mnuDelSelClick() {
    Animation* animation = shownAnimation(*this);
    const int current = framesCurrentRow();
    if (!animation || current < 0)
        return;
    if (prompts().message(QStringLiteral("Remove selected frames from animation?"),
                          QStringLiteral("Delete frames from animation..."), PromptButtons::YesNo,
                          PromptIcon::Question) != PromptAnswer::Yes)
        return;
    // Every selected row is removed in one edit, in ascending order.
    edit(std::make_unique<DeleteFramesCommand>(history_, animation,
                                               selectedRowsAscending(*lstFrames->selectionModel()),
                                               QStringLiteral("Delete Frames")));
    imagePreview->update();
    const int remaining = animation->Frames.count();
    if (remaining > 0) {
        lstFrames->setFocus();
        // The current row, read before the delete, is clamped to the new last row: current 5 with
        // 3 frames left gives row 2.
        setFramesCurrentRow(std::min(current, remaining - 1));
    }
}

void MainWindow::mnuDelAllClick() {
    Animation* animation = shownAnimation(*this);
    if (!animation || framesCurrentRow() < 0)
        return;
    if (prompts().message(QStringLiteral("Remove all frames from animation?"),
                          QStringLiteral("Delete all frames from animation..."),
                          PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    // Every position from 0 up, e.g. 3 frames gives {0, 1, 2}, deleted as one edit.
    std::vector<int> rows(size_t(animation->Frames.count()));
    std::iota(rows.begin(), rows.end(), 0);
    edit(std::make_unique<DeleteFramesCommand>(history_, animation, std::move(rows),
                                               QStringLiteral("Delete all Frames")));
    imagePreview->update();
}

void MainWindow::chkFlipXClick(const QString& text) {
    Animation* animation = shownAnimation(*this);
    // Both boxes are read, so the edit sets the X and Y flip of each selected row at once.
    if (animation)
        edit(std::make_unique<FlipFramesCommand>(
            history_, animation, selectedRowsAscending(*lstFrames->selectionModel()),
            chkFlipX->isChecked(), chkFlipY->isChecked(), text));
    // Without an animation shown there is nothing to flip; the boxes show
    // what is stored.
    syncFrameControls();
    imagePreview->update();
}

void MainWindow::chkStopFrameClick() {
    Animation* animation = currentAnimation();
    if (!animation)
        return;
    // A stop frame is a single row: with more than one selected, the box is unchecked silently and
    // nothing is stored.
    if (selectedRowsAscending(*lstFrames->selectionModel()).size() > 1) {
        prompts().message(QStringLiteral("Please select only one frame!"),
                          QStringLiteral("Too many frames selected!"), PromptButtons::Ok,
                          PromptIcon::Error);
        setSilently(chkStopFrame, false);
        return;
    }
    const int row = framesCurrentRow();
    // The row is a position only in the shown animation's Frames; an unchecked box passes -1
    // instead of a row.
    if (animation == shownAnimation(*this) && row >= 0)
        edit(std::make_unique<SetStopFrameCommand>(history_, animation,
                                                   chkStopFrame->isChecked() ? row : -1));
    // The box shows what is stored, also when there was no frame to mark.
    syncFrameControls();
}

void MainWindow::chkExcludeFromAnimClick() {
    // The exclude flag belongs to the animation, so unlike the frame handlers this needs no shown
    // rows or current row.
    Animation* animation = currentAnimation();
    if (animation)
        edit(std::make_unique<SetExcludeStopFrameCommand>(history_, animation,
                                                          chkExcludeFromAnim->isChecked()));
}
