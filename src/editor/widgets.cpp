#include "widgets.h"

#include "listmodels.h"
#include "playback/preview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include <algorithm>

QAction* makeAction(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

void bringToFront(QWidget* window) {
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
    setDragEnabled(false);
    setAcceptDrops(false);
}

void ReorderListView::setDraggable(bool draggable) {
    setDragEnabled(draggable);
    // Drops from elsewhere are taken whether or not rows can be dragged here.
    const bool drops = draggable || acceptsForeignDrop;
    setAcceptDrops(drops);
    viewport()->setAcceptDrops(drops);
}

bool ReorderListView::isForeignDropAccepted(const QDropEvent& event) const {
    return acceptsForeignDrop && event.mimeData() && acceptsForeignDrop(*event.mimeData());
}

void ReorderListView::acceptForeignDrops(std::function<bool(const QMimeData&)> accepts,
                                         std::function<void(QPoint, const QMimeData&)> drop) {
    acceptsForeignDrop = std::move(accepts);
    onForeignDrop = std::move(drop);
    setDraggable(dragEnabled());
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
    const QPersistentModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex() != before)
        currentMovedByKey_ = true;
}

void ReorderListView::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    if (onKeyUp && !event->isAutoRepeat())
        onKeyUp();
}

// Rows of this very list are accepted, and what acceptsForeignDrop takes; the base class draws the
// drop indicator and scrolls a long list while the drag nears its edges.
void ReorderListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() != this) {
        if (isForeignDropAccepted(*event)) {
            QListView::dragEnterEvent(event);
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QListView::dragEnterEvent(event);
    event->acceptProposedAction();
}

void ReorderListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this) {
        if (isForeignDropAccepted(*event)) {
            QListView::dragMoveEvent(event);
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QListView::dragMoveEvent(event);
    event->acceptProposedAction();
}

void ReorderListView::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (event->source() != this) {
        if (!isForeignDropAccepted(*event)) {
            event->ignore();
            return;
        }
        // The dragged sprites stay where they came from.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (onForeignDrop)
            onForeignDrop(event->position().toPoint(), *event->mimeData());
        return;
    }
    // The window moves the entry itself; the drag must not report a move,
    // or the view would try to remove the dragged rows from the model.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (onDrop)
        onDrop(event->position().toPoint());
}

FrameRowDelegate::FrameRowDelegate(const QImage* texture, QObject* parent)
    : QStyledItemDelegate(parent), texture_(texture) {}

QSize FrameRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row has the same height: the view lays out long lists from it.
    const int height = std::max(option.fontMetrics.height(), ThumbnailSize) + 2 * Gap;
    return QSize(option.rect.width() > 0 ? option.rect.width() : 1, height);
}

namespace {

// The square a row's thumbnail is fitted into, at the row's left end.
QRect thumbnailSquare(const QRect& row) {
    constexpr int side = FrameRowDelegate::ThumbnailSize;
    return QRect(row.left() + FrameRowDelegate::Gap, row.top() + (row.height() - side) / 2, side,
                 side);
}

} // namespace

QRect FrameRowDelegate::thumbnailRect(const QRect& row, int width, int height) {
    return thumbnailArea(thumbnailSquare(row), QSize(width, height));
}

namespace {

// A double-headed arrow across `box`, horizontal or vertical.
void drawFlipMark(QPainter& painter, const QRectF& box, bool horizontal) {
    const QPointF c = box.center();
    const qreal half = (horizontal ? box.width() : box.height()) / 2 - 1;
    const qreal head = 3;
    QPainterPath path;
    if (horizontal) {
        path.moveTo(c.x() - half, c.y());
        path.lineTo(c.x() + half, c.y());
        for (int side : {-1, 1}) {
            path.moveTo(c.x() + side * (half - head), c.y() - head);
            path.lineTo(c.x() + side * half, c.y());
            path.lineTo(c.x() + side * (half - head), c.y() + head);
        }
    } else {
        path.moveTo(c.x(), c.y() - half);
        path.lineTo(c.x(), c.y() + half);
        for (int side : {-1, 1}) {
            path.moveTo(c.x() - head, c.y() + side * (half - head));
            path.lineTo(c.x(), c.y() + side * half);
            path.lineTo(c.x() + head, c.y() + side * (half - head));
        }
    }
    painter.drawPath(path);
}

} // namespace

void FrameRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    QColor fill = palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    QColor text = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    if (index.data(FrameListModel::StopFrameRole).toBool()) {
        fill = QColor(243, 120, 110);
        text = selected ? QColor(255, 255, 255) : palette.color(group, QPalette::Text);
    }
    const QRect& row = option.rect;
    painter->save();
    painter->fillRect(row, fill);

    const auto* model = dynamic_cast<const FrameListModel*>(index.model());
    const FrameList* frames = model ? model->list() : nullptr;
    const Frame* frame =
        frames && frames->isValid(index.row()) ? frames->object(index.row()) : nullptr;
    if (frame && texture_)
        paintThumbnail(*painter, thumbnailSquare(row), *texture_, *frame, trimSprites_);

    // The marks at the right end: Flip X, then Flip Y.
    const int markSize = std::min(14, row.height() - 2 * Gap);
    int markLeft = row.right() - Gap - 2 * markSize - Gap;
    const int textLeft = row.left() + ThumbnailSize + 2 * Gap;
    painter->setPen(QPen(text, 1.5));
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (frame && frame->FlipX)
        drawFlipMark(
            *painter,
            QRectF(markLeft, row.top() + (row.height() - markSize) / 2.0, markSize, markSize),
            true);
    markLeft += markSize + Gap;
    if (frame && frame->FlipY)
        drawFlipMark(
            *painter,
            QRectF(markLeft, row.top() + (row.height() - markSize) / 2.0, markSize, markSize),
            false);
    painter->setRenderHint(QPainter::Antialiasing, false);

    painter->setPen(text);
    painter->setFont(option.font);
    const QRect textRect(textLeft, row.top(),
                         std::max(0, row.right() - 2 * markSize - 3 * Gap - textLeft),
                         row.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideMiddle, textRect.width()));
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

int currentRow(const QAbstractItemView& view) {
    const QModelIndex current = view.currentIndex();
    return current.isValid() ? current.row() : -1;
}

void setCurrentRow(QAbstractItemView& view, int row, QItemSelectionModel::SelectionFlags flags) {
    const QAbstractItemModel* model = view.model();
    if (!model || row < 0 || row >= model->rowCount()) {
        view.setCurrentIndex(QModelIndex());
        return;
    }
    view.selectionModel()->setCurrentIndex(model->index(row, 0), flags);
}
