#include "framelistpanel.h"

#include "controls.h"
#include "listmodels.h"
#include "model/model.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalBlocker>

using namespace mainwindow;

namespace {

void setSilently(QCheckBox* box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

} // namespace

FrameListPanel::FrameListPanel(const QImage* texture, QWidget* parent)
    : QGroupBox(QStringLiteral("Frames"), parent) {
    setObjectName(QStringLiteral("grpFrames"));
    setToolTip(QStringLiteral("Defined animation frames"));
    setMinimumSize(184, 343);
    const int gy = captionHeight;
    auto* frameAnchors = new Anchors(this, QSize(184, 343));
    lstFrames_ = named(new FrameListView(this), "lstFrames");
    lstFrames_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFrames_->setUniformItemSizes(true);
    lstFrames_->setTextElideMode(Qt::ElideMiddle);
    frameAnchors->add(lstFrames_, QRect(4, 6 + gy, 168, 251 - gy + 4),
                      Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    chkFlipX_ = named(new QCheckBox(QStringLiteral("Flip X"), this), "chkFlipX");
    frameAnchors->add(chkFlipX_, fit(chkFlipX_, 4, 261 + gy - 4, 49, 19),
                      Qt::LeftEdge | Qt::BottomEdge);
    chkFlipY_ = named(new QCheckBox(QStringLiteral("Flip Y"), this), "chkFlipY");
    frameAnchors->add(chkFlipY_, fit(chkFlipY_, 113, 261 + gy - 4, 49, 19),
                      Qt::RightEdge | Qt::BottomEdge);
    chkStopFrame_ = named(new QCheckBox(QStringLiteral("Stop frame"), this), "chkStopFrame");
    frameAnchors->add(chkStopFrame_, fit(chkStopFrame_, 4, 285 + gy - 6, 78, 19),
                      Qt::LeftEdge | Qt::BottomEdge);
    chkExcludeFromAnim_ =
        named(new QCheckBox(QStringLiteral("Exclude from animation"), this), "chkExcludeFromAnim");
    chkExcludeFromAnim_->setEnabled(false);
    frameAnchors->add(chkExcludeFromAnim_, fit(chkExcludeFromAnim_, 4, 306 + gy - 8, 146, 19),
                      Qt::LeftEdge | Qt::BottomEdge);

    frameModel_ = new FrameListModel(this);
    lstFrames_->setModel(frameModel_);
    rowDelegate_ = new FrameRowDelegate(texture, lstFrames_);
    lstFrames_->setItemDelegate(rowDelegate_);
    lstFrames_->setDraggable(true);

    frameMenu_ = named(new QMenu(this), "frameMenu");
    mnuSelectAll_ = makeAction(frameMenu_, "mnuSelectAll", QStringLiteral("Select all Frames"));
    mnuFrameDeselect_ =
        makeAction(frameMenu_, "mnuFrameDeselect", QStringLiteral("Deselect all Frames"));
    frameMenu_->addSeparator();
    mnuDelSel_ = makeAction(frameMenu_, "mnuDelSel", QStringLiteral("Delete Selected Frames"));
    mnuDelAll_ = makeAction(frameMenu_, "mnuDelAll", QStringLiteral("Delete all Frames"));
    lstFrames_->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(mnuSelectAll_, &QAction::triggered, this, &FrameListPanel::selectAllClicked);
    connect(mnuFrameDeselect_, &QAction::triggered, this, &FrameListPanel::deselectClicked);
    connect(mnuDelSel_, &QAction::triggered, this, &FrameListPanel::deleteSelectedClicked);
    connect(mnuDelAll_, &QAction::triggered, this, &FrameListPanel::deleteAllClicked);
    connect(lstFrames_, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        // The menu's entries act on the current row: without one they wait.
        const bool enabled = frameModel_->rowCount() > 0 && currentRow() >= 0;
        for (QAction* action : {mnuSelectAll_, mnuFrameDeselect_, mnuDelAll_, mnuDelSel_})
            action->setEnabled(enabled);
        emit menuRequested();
        frameMenu_->popup(lstFrames_->viewport()->mapToGlobal(pos));
    });

    // Every selection change the user makes shows the frame.
    connect(lstFrames_, &QAbstractItemView::pressed, this, &FrameListPanel::frameChosen);
    lstFrames_->onMouseDown = [this](QPoint p) { emit mouseDown(p); };
    lstFrames_->onDrop = [this](QPoint p) { emit dropped(p); };
    lstFrames_->onKeyDown = [this](int key) {
        emit keyDown(key);
        return key == Qt::Key_Backspace || key == Qt::Key_Delete;
    };
    // A key that moved the current row shows the new frame on its release;
    // other keys (a lone modifier, Delete) show nothing and leave playback
    // running, and so do rows moved by a command or by playback.
    lstFrames_->onKeyUp = [this] {
        if (lstFrames_->takeCurrentMovedByKey())
            emit frameChosen();
    };

    connect(chkFlipX_, &QCheckBox::toggled, this,
            [this] { emit flipToggled(QStringLiteral("Flip X")); });
    connect(chkFlipY_, &QCheckBox::toggled, this,
            [this] { emit flipToggled(QStringLiteral("Flip Y")); });
    connect(chkStopFrame_, &QCheckBox::toggled, this, &FrameListPanel::stopFrameToggled);
    connect(chkExcludeFromAnim_, &QCheckBox::toggled, this, &FrameListPanel::excludeToggled);
}

int FrameListPanel::currentRow() const {
    return ::currentRow(*lstFrames_);
}

void FrameListPanel::setCurrentRow(int row) {
    ::setCurrentRow(*lstFrames_, row, QItemSelectionModel::Select);
}

void FrameListPanel::moveTo(int row) {
    ::setCurrentRow(*lstFrames_, row, QItemSelectionModel::ClearAndSelect);
    lstFrames_->scrollTo(frameModel_->index(row));
}

void FrameListPanel::setCurrentRowOnly(int row) {
    lstFrames_->selectionModel()->setCurrentIndex(frameModel_->index(row),
                                                  QItemSelectionModel::NoUpdate);
}

bool FrameListPanel::selectRows(const std::vector<int>& rows) {
    QItemSelectionModel* selection = lstFrames_->selectionModel();
    bool first = true;
    for (int row : rows) {
        if (row < 0 || row >= frameModel_->rowCount())
            continue;
        if (first)
            selection->clearSelection();
        selection->select(frameModel_->index(row), QItemSelectionModel::Select);
        if (first)
            selection->setCurrentIndex(frameModel_->index(row), QItemSelectionModel::NoUpdate);
        first = false;
    }
    if (!first)
        lstFrames_->scrollTo(selection->currentIndex());
    return !first;
}

std::vector<int> FrameListPanel::selectedRows() const {
    return selectedRowsAscending(*lstFrames_->selectionModel());
}

int FrameListPanel::rowAt(QPoint point) const {
    return lstFrames_->indexAt(point).row();
}

void FrameListPanel::clearSelection() {
    lstFrames_->clearSelection();
}

void FrameListPanel::selectAll() {
    lstFrames_->selectAll();
}

void FrameListPanel::deselectAll() {
    lstFrames_->clearSelection();
    if (frameModel_->rowCount() > 0)
        setCurrentRowOnly(0);
}

void FrameListPanel::focusList() {
    lstFrames_->setFocus();
}

bool FrameListPanel::flipX() const {
    return chkFlipX_->isChecked();
}

bool FrameListPanel::flipY() const {
    return chkFlipY_->isChecked();
}

bool FrameListPanel::stopFrameChecked() const {
    return chkStopFrame_->isChecked();
}

bool FrameListPanel::excludeChecked() const {
    return chkExcludeFromAnim_->isChecked();
}

void FrameListPanel::syncControls(bool enabled, const Frame* frame, bool isStopFrame,
                                  bool exclude) {
    for (QCheckBox* box : {chkFlipX_, chkFlipY_, chkStopFrame_})
        box->setEnabled(enabled);
    setSilently(chkFlipX_, frame && frame->FlipX);
    setSilently(chkFlipY_, frame && frame->FlipY);
    setSilently(chkStopFrame_, isStopFrame);
    chkExcludeFromAnim_->setEnabled(enabled && isStopFrame);
    setSilently(chkExcludeFromAnim_, exclude);
}

void FrameListPanel::uncheckStopFrame() {
    setSilently(chkStopFrame_, false);
}

void FrameListPanel::disableExclude() {
    chkExcludeFromAnim_->setEnabled(false);
}

void FrameListPanel::setThumbnailTrimSprites(const SpriteList* sprites) {
    rowDelegate_->setTrimSprites(sprites);
    lstFrames_->viewport()->update();
}
