// The animation list: the left column of the main window.
#include "untMain.h"

#include "widgets.h"

#include <QCheckBox>

tAnimInfo* TfrmMain::currentAnimation() const {
    const int row = currentAnimationIndex();
    return row >= 0 ? project_.Animations.object(row) : nullptr;
}

int TfrmMain::currentAnimationIndex() const {
    const QModelIndexList selected = lstAnimation->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return -1;
    const int row = selected.constFirst().row();
    return project_.Animations.isValid(row) ? row : -1;
}

void TfrmMain::selectAnimation(int index) {
    if (!project_.Animations.isValid(index)) {
        lstAnimation->clearSelection();
        return;
    }
    lstAnimation->selectionModel()->setCurrentIndex(animationModel->index(index),
                                                    QItemSelectionModel::ClearAndSelect);
}

void TfrmMain::ClearFramesList() {
    frameModel->setAnimation(nullptr);
    CurrentFrame = nullptr;
}

void TfrmMain::PopolateFrameList(tAnimInfo* animation) {
    if (!animation || animation->Frames.isEmpty())
        return;
    ClearFramesList();
    frameModel->setAnimation(animation);
    setFramesCurrentRow(0);
}

void TfrmMain::chkSortNamesChange() {
    const bool sorted = chkSortNames->isChecked();
    tAnimInfo* selected = currentAnimation();
    project_.Animations.setSorted(sorted);
    lstAnimation->setDraggable(!sorted);
    if (selected)
        selectAnimation(project_.Animations.indexOfObject(selected));
}

void TfrmMain::lstAnimationClick() {}
void TfrmMain::AddAnimation() {}
void TfrmMain::insertBlankAnimation(const QString&) {}
void TfrmMain::animRenameClick() {}
void TfrmMain::animCloneClick() {}
void TfrmMain::mnuAnimDeleteClick() {}
void TfrmMain::AnimMenuPopup() {}
void TfrmMain::lstAnimationMouseDown(QPoint) {}
void TfrmMain::lstAnimationDragDrop(QPoint) {}
void TfrmMain::lstAnimationKeyUp() {}
