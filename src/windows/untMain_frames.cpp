// The frame list: the middle column of the main window.
#include "untMain.h"

#include "widgets.h"

int TfrmMain::framesCurrentRow() const {
    const QModelIndex current = lstFrames->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmMain::setFramesCurrentRow(int row) {
    if (row < 0 || row >= frameModel->rowCount()) {
        lstFrames->setCurrentIndex(QModelIndex());
        return;
    }
    lstFrames->selectionModel()->setCurrentIndex(frameModel->index(row),
                                                 QItemSelectionModel::Select);
}

void TfrmMain::lstFramesClick() {}
void TfrmMain::lstFramesMouseDown(QPoint) {}
void TfrmMain::lstFramesDragDrop(QPoint) {}
void TfrmMain::lstFramesKeyDown(int) {}
void TfrmMain::frameMenuPopup() {}
void TfrmMain::mnuSelectAllClick() {}
void TfrmMain::mnuFrameDeselectClick() {}
void TfrmMain::mnuDelSelClick() {}
void TfrmMain::mnuDelAllClick() {}
void TfrmMain::chkFlipXClick() {}
void TfrmMain::chkStopFrameClick() {}
void TfrmMain::chkExcludeFromAnimClick() {}
