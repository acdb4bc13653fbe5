// The frame list: the middle column of the main window.
#include "untMain.h"

#include "remap.h"
#include "widgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <vector>

namespace {

// The animation whose frames the rows are, when it is also the selected one.
// The rows are that animation's Frames entries themselves, so a row's
// position is always a valid position in its Frames.
tAnimInfo* shownAnimation(const TfrmMain& main) {
    tAnimInfo* shown = main.frameModel->animation();
    return shown && shown == main.currentAnimation() ? shown : nullptr;
}

// The blocker holds back the box's signals until it goes out of scope, so the box's connected
// handlers do not run while the boxes are filled from a frame.
void setSilently(QCheckBox* box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

} // namespace

int TfrmMain::framesCurrentRow() const {
    return currentRow(*lstFrames);
}

void TfrmMain::setFramesCurrentRow(int row) {
    setCurrentRow(*lstFrames, row, QItemSelectionModel::Select);
}

void TfrmMain::lstFramesClick() {
    tAnimInfo* animation = shownAnimation(*this);
    const int row = framesCurrentRow();
    // The rows may belong to an animation that is no longer selected, or there may be no rows at
    // all; nothing is shown then.
    if (!animation || row < 0 || !animation->Frames.isValid(row))
        return;
    tspriteInfo* frame = animation->Frames.object(row);
    if (!frame)
        return;
    // Playback stops first: stopping a running timer shows the stop frame, and the next line then
    // replaces it with the clicked frame.
    stopPlayback();
    CurrentFrame = frame;
    setSilently(chkFlipX, frame->FlipX);
    setSilently(chkFlipY, frame->FlipY);
    // With StopOnFrame 2, clicking row 2 checks the stop box and enables the exclude box, and
    // clicking row 0 unchecks it and disables the exclude box.
    const bool isStopFrame = row == animation->StopOnFrame;
    setSilently(chkStopFrame, isStopFrame);
    chkExcludeFromAnim->setEnabled(isStopFrame);
    setSilently(chkExcludeFromAnim, animation->ExcludeStopFrame);
    setSilently(chkLoop, animation->Loop);
    // Not silent: the speed box writes the same value back and sets the
    // interval of the stopped timer.
    edtSpeed->setValue(animation->Speed);
    imagePreview->update();
}

void TfrmMain::lstFramesMouseDown(QPoint point) {
    // With no rows the earlier drag start is kept, and the drop handler then returns because there
    // are no frames.
    if (frameModel->rowCount() > 0)
        StartingPoint = point;
}

void TfrmMain::lstFramesDragDrop(QPoint dropPoint) {
    tAnimInfo* animation = shownAnimation(*this);
    if (!animation || animation->Frames.isEmpty())
        return;
    const int from = lstFrames->indexAt(StartingPoint).row();
    int to = lstFrames->indexAt(dropPoint).row();
    // A drop below the last row moves the frame to the end: with 5 frames, to becomes 4.
    if (to < 0)
        to = animation->Frames.count() - 1;
    if (from < 0)
        return;
    animation->Frames.move(from, to);
    // NoUpdate moves the current index to the dropped frame without changing which rows are
    // selected.
    lstFrames->selectionModel()->setCurrentIndex(frameModel->index(to),
                                                 QItemSelectionModel::NoUpdate);
    // StopOnFrame is a position in Frames, so it is recomputed from the old position and the two
    // ends of the move.
    animation->StopOnFrame = stopFrameAfterMove(animation->StopOnFrame, from, to);
    // Every row between from and to has moved, and the stop colour may now belong to another row,
    // so all rows are repainted.
    animation->Frames.notifyAllChanged();
    markModified();
}

void TfrmMain::lstFramesKeyDown(int key) {
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        mnuDelSelClick();
}

void TfrmMain::frameMenuPopup() {
    // The frame menu commands are enabled only when there are rows and one of them is current.
    const bool enabled = frameModel->rowCount() > 0 && framesCurrentRow() >= 0;
    for (QAction* action : {mnuSelectAll, mnuFrameDeselect, mnuDelAll, mnuDelSel})
        action->setEnabled(enabled);
}

void TfrmMain::mnuSelectAllClick() {
    lstFrames->selectAll();
}

void TfrmMain::mnuFrameDeselectClick() {
    lstFrames->clearSelection();
    if (frameModel->rowCount() > 0)
        lstFrames->selectionModel()->setCurrentIndex(frameModel->index(0),
                                                     QItemSelectionModel::NoUpdate);
}

void TfrmMain::mnuDelSelClick() {
    tAnimInfo* animation = shownAnimation(*this);
    // The current row is kept so that a nearby row can be made current once the selected rows are
    // gone.
    const int current = framesCurrentRow();
    if (!animation || current < 0)
        return;
    if (prompts().message(QStringLiteral("Remove selected frames from animation?"),
                          QStringLiteral("Delete frames from animation..."), PromptButtons::YesNo,
                          PromptIcon::Question) != PromptAnswer::Yes)
        return;
    markModified();
    FrameList& frames = animation->Frames;
    // The rows are removed from the highest down, so each removal leaves the lower rows in place:
    // for rows {1, 3}, row 3 goes first, while removing row 1 first would move the old row 3 to 2.
    const std::vector<int> rows = selectedRowsAscending(*lstFrames->selectionModel());
    // One update for the view instead of one per removed row.
    frameModel->setAnimation(nullptr);
    // The rows are the Frames entries themselves: each selected row's own
    // frame goes, and positions after it move up by one.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        animation->StopOnFrame = stopFrameAfterRemoval(animation->StopOnFrame, row);
        // The preview must not keep a pointer to a removed frame; it shows nothing until another
        // frame is chosen.
        if (CurrentFrame == frames.object(row))
            CurrentFrame = nullptr;
        frames.remove(row);
    }
    frameModel->setAnimation(animation);
    imagePreview->update();
    if (frames.count() > 0) {
        lstFrames->setFocus();
        // The same position stays current, or the last row if it is gone: with 5 frames, current
        // row 4, and rows 3 and 4 removed, row 2 becomes current.
        setFramesCurrentRow(std::min(current, frames.count() - 1));
    }
}

void TfrmMain::mnuDelAllClick() {
    tAnimInfo* animation = shownAnimation(*this);
    if (!animation || framesCurrentRow() < 0)
        return;
    if (prompts().message(QStringLiteral("Remove all frames from animation?"),
                          QStringLiteral("Delete all frames from animation..."),
                          PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    markModified();
    // Every frame goes, so the preview's frame is one of them.
    CurrentFrame = nullptr;
    // -1 is the value for no stop frame, the same one that unchecking the stop box writes.
    animation->StopOnFrame = -1;
    animation->Frames.clear();
    imagePreview->update();
}

void TfrmMain::chkFlipXClick() {
    tAnimInfo* animation = shownAnimation(*this);
    if (animation) {
        const bool flipX = chkFlipX->isChecked();
        const bool flipY = chkFlipY->isChecked();
        // Both boxes' states are written to every selected row, but only rows that actually change
        // are repainted, and the project is marked modified only if one of them did.
        bool changed = false;
        for (int row : selectedRowsAscending(*lstFrames->selectionModel())) {
            if (animation->Frames.text(row).isEmpty())
                continue;
            tspriteInfo* frame = animation->Frames.object(row);
            if (frame->FlipX == flipX && frame->FlipY == flipY)
                continue;
            frame->FlipX = flipX;
            frame->FlipY = flipY;
            animation->Frames.notifyChanged(row);
            changed = true;
        }
        if (changed)
            markModified();
    }
    // The preview repaints even when no shown animation matches the selection.
    imagePreview->update();
}

void TfrmMain::chkStopFrameClick() {
    tAnimInfo* animation = currentAnimation();
    if (!animation)
        return;
    // The stop frame is a single position, so a selection of several rows is refused and the box
    // is unchecked without running this handler again.
    if (selectedRowsAscending(*lstFrames->selectionModel()).size() > 1) {
        prompts().message(QStringLiteral("Please select only one frame!"),
                          QStringLiteral("Too many frames selected!"), PromptButtons::Ok,
                          PromptIcon::Error);
        setSilently(chkStopFrame, false);
        return;
    }
    const bool checked = chkStopFrame->isChecked();
    // The exclude box follows the stop box before the checks below, even when the rows belong to
    // another animation.
    chkExcludeFromAnim->setEnabled(checked);
    const int row = framesCurrentRow();
    if (animation != shownAnimation(*this) || row < 0)
        return;
    const int stop = checked ? row : -1;
    // Checking a row that is already the stop frame, or unchecking when none is set, changes
    // nothing and leaves the project unmodified.
    if (stop == animation->StopOnFrame)
        return;
    const int previous = animation->StopOnFrame;
    animation->StopOnFrame = stop;
    // Repaint the rows that gain or lose the stop colour.
    for (int changed : {previous, stop})
        if (animation->Frames.isValid(changed))
            animation->Frames.notifyChanged(changed);
    markModified();
}

void TfrmMain::chkExcludeFromAnimClick() {
    tAnimInfo* animation = currentAnimation();
    // The project is marked modified only when the stored setting differs from the box.
    if (!animation || animation->ExcludeStopFrame == chkExcludeFromAnim->isChecked())
        return;
    animation->ExcludeStopFrame = chkExcludeFromAnim->isChecked();
    markModified();
}
