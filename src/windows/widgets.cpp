#include "widgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

ReorderListView::ReorderListView(QWidget* parent) : QListView(parent) {
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setDragEnabled(false);
    setAcceptDrops(false);
}

void ReorderListView::setDraggable(bool draggable) {
    setDragEnabled(draggable);
    setAcceptDrops(draggable);
    viewport()->setAcceptDrops(draggable);
}

void ReorderListView::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown)
        onMouseDown(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void ReorderListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

void ReorderListView::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown && onKeyDown(event->key())) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ReorderListView::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    if (onKeyUp && !event->isAutoRepeat())
        onKeyUp();
}

void ReorderListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReorderListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReorderListView::dropEvent(QDropEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // Copy, not move: the view must not remove the dragged rows itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop)
        onDrop(event->position().toPoint());
}

void FrameRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (!index.data(Qt::UserRole + 1).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, QColor(243, 120, 110));
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(selected ? QColor(255, 255, 255) : option.palette.color(QPalette::Text));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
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
    parent->installEventFilter(this);
}

void Anchors::add(QWidget* child, QRect designGeometry, Qt::Edges edges) {
    items_.push_back({child, designGeometry, edges});
    child->setGeometry(designGeometry);
    apply();
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void Anchors::apply() {
    const int dw = parent_->width() - designSize_.width();
    const int dh = parent_->height() - designSize_.height();
    for (const Item& item : items_) {
        QRect r = item.geometry;
        const bool left = item.edges & Qt::LeftEdge;
        const bool right = item.edges & Qt::RightEdge;
        const bool top = item.edges & Qt::TopEdge;
        const bool bottom = item.edges & Qt::BottomEdge;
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
