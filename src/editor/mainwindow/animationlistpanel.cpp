/*
 * Builds the Animations group box: a list view over an AnimationListModel fed by the given
 * AnimationList, a sort check box, an add button with a drop-down menu, and a context menu, all
 * placed by an Anchors helper against a 184 by 343 design size. The panel decides nothing itself:
 * menu actions, clicks, drops, key releases, selection changes and sort toggles are re-emitted as
 * its own signals for the owner to handle. The remaining methods are thin pass-throughs that let
 * the owner select, scroll, repaint and enable parts of the panel without reaching into the view.
 */
#include "animationlistpanel.h"

#include "artwork.h"
#include "controls.h"
#include "viewwiderowdelegate.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalBlocker>

using namespace mainwindow;

AnimationListPanel::AnimationListPanel(AnimationList* animations, QWidget* parent)
    : QGroupBox(QStringLiteral("Animations"), parent) {
    setObjectName(QStringLiteral("grpAnimations"));
    setToolTip(QStringLiteral("Animations defined..."));
    setMinimumSize(184, 343);
    // Y positions shift by the caption height; for the list, a top of 8 + gy and a height of 247 -
    // gy put its bottom at 255 whatever gy is.
    const int gy = captionHeight;
    auto* animAnchors = new Anchors(this, QSize(184, 343));
    lstAnimation_ = named(new AnimationListView(this), "lstAnimation");
    animAnchors->add(lstAnimation_, QRect(6, 8 + gy, 168, 239 - gy + 8),
                     Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    chkSortNames_ =
        named(new QCheckBox(QStringLiteral("Sort Animations Names"), this), "chkSortNames");
    animAnchors->add(chkSortNames_, fit(chkSortNames_, 6, 255 + gy - 8, 145, 19),
                     Qt::LeftEdge | Qt::BottomEdge);
    mnuAddAnimations_ =
        named(new DropDownButton(QStringLiteral("Add Animation...   "), this), "mnuAddAnimations");
    mnuAddAnimations_->setIcon(addAnimationIcon());
    mnuAddAnimations_->setIconSize(QSize(32, 32));
    animAnchors->add(mnuAddAnimations_, QRect(3, 278 + gy - 8, 174, 41),
                     Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

    // The model must be set on the view before the selection-model connection below, since the
    // view only has a selection model once it has a model.
    animationModel_ = new AnimationListModel(this);
    animationModel_->setList(animations);
    lstAnimation_->setModel(animationModel_);
    lstAnimation_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text: the view takes one row's size for all
    // instead of laying out each name of a list of hundreds of thousands.
    lstAnimation_->setUniformItemSizes(true);
    // Long names keep both ends in sight; the tooltip has the whole name.
    lstAnimation_->setTextElideMode(Qt::ElideMiddle);
    lstAnimation_->setItemDelegate(new ViewWideRowDelegate(lstAnimation_));

    AnimMenu_ = named(new QMenu(this), "AnimMenu");
    mnuShowTemplates_ =
        makeAction(AnimMenu_, "mnuShowTemplates", QStringLiteral("Show Animations Templates"));
    AnimMenu_->addSeparator();
    mnuAddAnim_ = makeAction(AnimMenu_, "mnuAddAnim", QStringLiteral("Add Animation"));
    AnimMenu_->addSeparator();
    animClone_ = makeAction(AnimMenu_, "animClone", QStringLiteral("Duplicate Current Animation"));
    animRename_ = makeAction(AnimMenu_, "animRename", QStringLiteral("Rename Current Animation"));
    AnimMenu_->addSeparator();
    mnuAnimDelete_ =
        makeAction(AnimMenu_, "mnuAnimDelete", QStringLiteral("Delete Current Animation"));

    mnuNewAnim_ = named(new QMenu(this), "mnuNewAnim");
    mnuNewBlankAnim_ =
        makeAction(mnuNewAnim_, "mnuNewBlankAnim", QStringLiteral("Blank Animation"));
    mnuNewFromTemplates_ =
        makeAction(mnuNewAnim_, "mnuNewFromTemplates", QStringLiteral("From Templates"));
    mnuAddAnimations_->setDropDownMenu(mnuNewAnim_);
    lstAnimation_->setContextMenuPolicy(Qt::CustomContextMenu);

    // Two menu entries lead to each of the templates and add signals: one in the context menu and
    // one in the add button's drop-down.
    connect(mnuShowTemplates_, &QAction::triggered, this, &AnimationListPanel::templatesClicked);
    connect(mnuNewFromTemplates_, &QAction::triggered, this, &AnimationListPanel::templatesClicked);
    connect(mnuAddAnim_, &QAction::triggered, this, &AnimationListPanel::addClicked);
    connect(mnuNewBlankAnim_, &QAction::triggered, this, &AnimationListPanel::addClicked);
    connect(animClone_, &QAction::triggered, this, &AnimationListPanel::cloneClicked);
    connect(animRename_, &QAction::triggered, this, &AnimationListPanel::renameClicked);
    connect(mnuAnimDelete_, &QAction::triggered, this, &AnimationListPanel::deleteClicked);
    // The signal is emitted before the popup, so directly connected slots can update the actions'
    // enabled state first; pos is in viewport coordinates, hence the viewport mapping.
    connect(lstAnimation_, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        emit menuRequested();
        AnimMenu_->popup(lstAnimation_->viewport()->mapToGlobal(pos));
    });

    // A click on the list shows the animation; a selection change made with
    // the keyboard waits for the key release.
    connect(lstAnimation_, &QAbstractItemView::clicked, this,
            &AnimationListPanel::animationClicked);
    // Hooks on the view are forwarded unchanged as signals; a double click counts as a rename
    // request.
    lstAnimation_->onMouseDown = [this](QPoint p) { emit mouseDown(p); };
    lstAnimation_->onDrop = [this](QPoint p) { emit dropped(p); };
    lstAnimation_->onDoubleClick = [this] { emit renameClicked(); };
    lstAnimation_->onKeyUp = [this] { emit keyReleased(); };
    connect(lstAnimation_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AnimationListPanel::selectionChanged);
    connect(chkSortNames_, &QCheckBox::toggled, this, &AnimationListPanel::sortToggled);
}

// Single selection means at most one selected row; an empty selection gives -1.
int AnimationListPanel::selectedRow() const {
    const QModelIndexList selected = lstAnimation_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

// ClearAndSelect both moves the current index and replaces the selection, so this fires
// selectionChanged and, through it, the panel's own signal.
void AnimationListPanel::select(int row) {
    lstAnimation_->selectionModel()->setCurrentIndex(animationModel_->index(row),
                                                     QItemSelectionModel::ClearAndSelect);
}

void AnimationListPanel::clearSelection() {
    lstAnimation_->clearSelection();
}

// Takes viewport coordinates; a point below the last row gives an invalid index, whose row is -1.
int AnimationListPanel::rowAt(QPoint point) const {
    return lstAnimation_->indexAt(point).row();
}

void AnimationListPanel::scrollTo(int row) {
    lstAnimation_->scrollTo(animationModel_->index(row));
}

void AnimationListPanel::focusList() {
    lstAnimation_->setFocus();
}

void AnimationListPanel::repaintRows() {
    // Only schedules a repaint of the visible rows; the model and the selection are left
    // unchanged.
    lstAnimation_->viewport()->update();
}

bool AnimationListPanel::sortChecked() const {
    return chkSortNames_->isChecked();
}

// The blocker suppresses the check box's toggled signal, so sortToggled is not emitted; signals
// resume when it leaves scope.
void AnimationListPanel::setSortSilently(bool sorted) {
    const QSignalBlocker blocker(chkSortNames_);
    chkSortNames_->setChecked(sorted);
}

void AnimationListPanel::setDraggable(bool draggable) {
    lstAnimation_->setDraggable(draggable);
}

// Duplicate, Rename and Delete are not touched here; they follow setEntryActionsEnabled.
void AnimationListPanel::setProjectOpen(bool open) {
    mnuAddAnimations_->setEnabled(open);
    chkSortNames_->setEnabled(open);
    mnuShowTemplates_->setEnabled(open);
    mnuAddAnim_->setEnabled(open);
}

// Kept apart from setProjectOpen because these need a selected animation, not merely an open
// project.
void AnimationListPanel::setEntryActionsEnabled(bool enabled) {
    for (QAction* action : {mnuAnimDelete_, animClone_, animRename_})
        action->setEnabled(enabled);
}
