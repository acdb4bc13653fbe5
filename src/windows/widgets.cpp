/*
 * Reusable Qt widgets and helpers for the application's windows. ReorderListView, PaintSurface and
 * DropDownButton pass input, drops and painting on to callback members that a window sets. Each
 * callback is tested before it is called, so an unset one is skipped. Anchors keeps children
 * placed relative to a design size as their parent resizes, and FrameRowDelegate colours
 * stop-frame rows. The free functions bring a window forward and read or set a view's current row,
 * where -1 means none.
 */
#include "widgets.h"

#include "listmodels.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

void bringToFront(QWidget* window) {
    // A minimised window has to be restored first; raise and activateWindow alone would leave it
    // minimised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

std::vector<int> selectedRowsAscending(const QItemSelectionModel& selection) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection.selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // std::unique only drops adjacent duplicates, so the sort must come first. For example, ranges
    // 4-5 and 2-4 push 4,5,2,3,4, sort to 2,3,4,4,5 and end as 2,3,4,5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

ReorderListView::ReorderListView(QWidget* parent) : QListView(parent) {
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // A drop lands on the row under the drop point, so the indicator frames
    // that row instead of a gap between two rows.
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    // Dragging starts off; setDraggable turns dragging and dropping on together.
    setDragEnabled(false);
    setAcceptDrops(false);
}

void ReorderListView::setDraggable(bool draggable) {
    setDragEnabled(draggable);
    setAcceptDrops(draggable);
    // Drops are delivered to the viewport, so the viewport must accept them as well as the view.
    viewport()->setAcceptDrops(draggable);
}

void ReorderListView::mousePressEvent(QMouseEvent* event) {
    // The callback sees the press before the base class changes the selection or the current row.
    if (onMouseDown)
        onMouseDown(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void ReorderListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class runs first, so the double-click's selection is already in place when the
    // callback runs.
    QListView::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

void ReorderListView::keyPressEvent(QKeyEvent* event) {
    // A callback that returns true consumes the key, and the base class's keyboard navigation is
    // skipped.
    if (onKeyDown && onKeyDown(event->key())) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ReorderListView::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    // Auto-repeat releases while a key is held are not forwarded, so onKeyUp fires once per real
    // release.
    if (onKeyUp && !event->isAutoRepeat())
        onKeyUp();
}

// Only rows of this very list are accepted; the base class draws the drop
// indicator and scrolls a long list while the drag nears its edges.
void ReorderListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
    event->acceptProposedAction();
}

void ReorderListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
    event->acceptProposedAction();
}

void ReorderListView::dropEvent(QDropEvent* event) {
    // The base dropEvent is never called, so its cleanup happens here, and for refused drops too:
    // auto-scroll stops, the view leaves its drag state, and the drop indicator is repainted away.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // The window moves the entry itself; the drag must not report a move,
    // or the view would try to remove the dragged rows from the model.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (onDrop)
        onDrop(event->position().toPoint());
}

void FrameRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    // A disabled state wins over an active one when the palette group is picked.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    QColor fill = palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    QColor text = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // Stop frames get the same red fill whether selected or not. Only the text shows selection:
    // white when selected, the normal text colour otherwise.
    if (index.data(FrameListModel::StopFrameRole).toBool()) {
        fill = QColor(243, 120, 110);
        text = selected ? QColor(255, 255, 255) : palette.color(group, QPalette::Text);
    }
    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

DropDownButton::DropDownButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (menu_)
            menu_->popup(mapToGlobal(QPoint(0, height())));
    });
}

void DropDownButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The arrow is 10 x 8, 18 pixels in from the right edge and vertically centred. For example,
    // on a 75 x 30 button it is drawn at (57, 11).
    option.rect = QRect(width() - 18, height() / 2 - 4, 10, 8);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
}

PaintSurface::PaintSurface(QWidget* parent) : QWidget(parent) {}

void PaintSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (onPaint)
        onPaint(painter);
}

void PaintSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

Anchors::Anchors(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), designSize_(designSize) {
    // Watching the parent's events lets each of its resizes reapply every child's geometry.
    parent->installEventFilter(this);
}

void Anchors::add(QWidget* child, QRect designGeometry, Qt::Edges edges) {
    items_.push_back({child, designGeometry, edges});
    // The child is placed at its design rectangle, and apply then adjusts it straight away for the
    // parent's current size.
    child->setGeometry(designGeometry);
    apply();
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void Anchors::apply() {
    // Offsets are measured from the design size, and each rectangle is recomputed from its design
    // geometry, so repeated resizes never drift. For example, with a design of 280 x 443 and a
    // window of 300 x 500, a child anchored on all edges at (8,8,264,384) becomes (8,8,284,441).
    const int dw = parent_->width() - designSize_.width();
    const int dh = parent_->height() - designSize_.height();
    for (const Item& item : items_) {
        QRect r = item.geometry;
        const bool left = item.edges & Qt::LeftEdge;
        const bool right = item.edges & Qt::RightEdge;
        const bool top = item.edges & Qt::TopEdge;
        const bool bottom = item.edges & Qt::BottomEdge;
        // With both left and right the child stretches; with right alone it moves; with neither,
        // or left alone, it stays put. The vertical edges below follow the same rule.
        if (left && right)
            r.setWidth(r.width() + dw);
        else if (right)
            r.moveLeft(r.left() + dw);
        if (top && bottom)
            r.setHeight(r.height() + dh);
        else if (bottom)
            r.moveTop(r.top() + dh);
        item.widget->setGeometry(r);
    }
}

int currentRow(const QAbstractItemView& view) {
    const QModelIndex current = view.currentIndex();
    return current.isValid() ? current.row() : -1;
}

void setCurrentRow(QAbstractItemView& view, int row, QItemSelectionModel::SelectionFlags flags) {
    const QAbstractItemModel* model = view.model();
    // A missing model or an out-of-range row, including -1, clears the current index rather than
    // picking any row.
    if (!model || row < 0 || row >= model->rowCount()) {
        view.setCurrentIndex(QModelIndex());
        return;
    }
    view.selectionModel()->setCurrentIndex(model->index(row, 0), flags);
}
