#pragma once

#include "model/model.h"

#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QItemSelectionModel;
class QDropEvent;
class QMimeData;
class QMenu;

// The selected rows of a list, ascending, each once. Read from the
// selection's ranges: Qt's own row queries cost one pass over every range
// per row, too slow for scattered selections in long lists.
std::vector<int> selectedRowsAscending(const QItemSelectionModel& selection);

// Adds an entry to `menu`, named `name` so that tests and the window's own
// code find it.
QAction* makeAction(QMenu* menu, const char* name, const QString& text);

// Brings an open window to the front, out of the minimised state. Showing it
// again would rebuild it.
void bringToFront(QWidget* window);

// A list's current position (its focused row), -1 for none.
int currentRow(const QAbstractItemView& view);
// Moves the current position; a row outside the list clears it.
void setCurrentRow(QAbstractItemView& view, int row, QItemSelectionModel::SelectionFlags flags);

// A list view whose rows are reordered by the window's own drop rule: a drag
// starts from the row under the press point and a drop on the same view
// reports the drop point; the model is never changed by the view itself.
class ReorderListView : public QListView {
    Q_OBJECT
public:
    explicit ReorderListView(QWidget* parent = nullptr);
    void setDraggable(bool draggable);
    // Sets acceptsForeignDrop and onForeignDrop, and lets drops in.
    void acceptForeignDrops(std::function<bool(const QMimeData&)> accepts,
                            std::function<void(QPoint, const QMimeData&)> drop);

    std::function<void(QPoint)> onMouseDown;
    std::function<void(QPoint)> onDrop;
    // Drags from elsewhere (sprites from the explorer): accepted as a copy
    // when this says so, then handed over at the drop point.
    std::function<bool(const QMimeData&)> acceptsForeignDrop;
    std::function<void(QPoint, const QMimeData&)> onForeignDrop;
    std::function<void()> onDoubleClick;
    std::function<void()> onKeyUp;
    // Return true when the key was handled.
    std::function<bool(int key)> onKeyDown;

    // True when the list's own key handling moved the current row since the
    // last call: commands run by a key (Delete) and rows moved by the
    // program do not count.
    bool takeCurrentMovedByKey() { return std::exchange(currentMovedByKey_, false); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isForeignDropAccepted(const QDropEvent& event) const;
    bool currentMovedByKey_ = false;
};

class AnimationListView : public ReorderListView {
    Q_OBJECT
public:
    using ReorderListView::ReorderListView;
};

class FrameListView : public ReorderListView {
    Q_OBJECT
public:
    using ReorderListView::ReorderListView;
};

// Paints the frame rows: each row filled with the list's normal or highlight
// colour; a thumbnail of the frame, mirrored and placed as the preview shows
// it (paintThumbnail()); the text; and at the row's right end a mark for
// Flip X and one for Flip Y. The stop frame's row is filled with
// RGB (243, 120, 110), its text white when selected.
// Thumbnails are drawn straight from the one texture, only for the rows the
// view paints: nothing is copied or kept per frame.
class FrameRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `texture` is the project's texture, read at every paint.
    FrameRowDelegate(const QImage* texture, QObject* parent = nullptr);
    // Aligning by trim offsets: the pack's sprites, which place each frame in
    // its sprite's full picture; nullptr places it by its own rectangle.
    void setTrimSprites(const SpriteList* sprites) { trimSprites_ = sprites; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Side of the square a thumbnail is fitted into, and the gap around it.
    static constexpr int ThumbnailSize = 24;
    static constexpr int Gap = 2;
    // Where the thumbnail of a frame of the given size lands in a row.
    static QRect thumbnailRect(const QRect& row, int width, int height);

private:
    const QImage* texture_;
    const SpriteList* trimSprites_ = nullptr;
};

// A push button that opens its drop-down menu when the mouse button is
// released on it, with a drop-down indicator at its right edge.
class DropDownButton : public QPushButton {
    Q_OBJECT
public:
    explicit DropDownButton(const QString& text, QWidget* parent = nullptr);
    void setDropDownMenu(QMenu* menu) { menu_ = menu; }
    QMenu* dropDownMenu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_ = nullptr;
};

// Keeps child widgets at fixed distances from the edges of their parent they
// are anchored to, measured from the parent's design size; a widget anchored
// to two opposite edges stretches.
class Anchors : public QObject {
    Q_OBJECT
public:
    // `designSize` is the parent's size that the children's geometry refers to.
    Anchors(QWidget* parent, QSize designSize);
    void add(QWidget* child, QRect designGeometry, Qt::Edges edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QWidget* widget;
        QRect geometry;
        Qt::Edges edges;
    };
    void apply();
    QWidget* parent_;
    QSize designSize_;
    std::vector<Item> items_;
};
