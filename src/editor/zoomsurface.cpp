/*
 * Shows a picture at a chosen zoom inside a scroll area and keeps the preview choices (zoom,
 * checkerboard, background, pixel grid) that steer it. A user change goes through changeChoice(),
 * changeChoices() and setChoices() to pictureChanged(), which sets the surface's minimum size so
 * the scroll area grows or shrinks, then centres the scroll bars. Work that must wait for Qt's own
 * layout is queued: paintEvent() queues a size adjustment and the viewport's resize queues a
 * centring, with flags that keep one of each pending and let a zoom at the pointer skip the next
 * centring. placeIn() must come first for scrolling, panning and pointer-anchored zoom;
 * keepPreviewChoices() ties the choices to the settings file.
 */
#include "zoomsurface.h"

#include "playback/preview.h"
#include "playback/previewview.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <utility>

namespace {

// A whole notch of a mouse wheel, in eighths of a degree.
constexpr int wheelNotch = 120;

// An empty picture needs no room; otherwise a Frame carrying only the width and height lets
// zoomedSize() scale it.
QSize scaled(QSize picture, int zoom) {
    if (picture.isEmpty())
        return QSize();
    Frame frame;
    frame.Width = picture.width();
    frame.Height = picture.height();
    return zoomedSize(frame, zoom);
}

// Sets the bar to the middle of its range, e.g. 0 to 200 gives 100, so the picture's centre is in
// view.
void centre(QScrollBar* bar) {
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

} // namespace

QString zoomChoiceText(int choice) {
    if (choice == ZoomFit)
        return QStringLiteral("Fit");
    return QString::number(choice) + QChar(0x00D7);
}

ZoomSurface::ZoomSurface(QWidget* parent) : QWidget(parent) {}

// A resizable widget is stretched to the pane, while the minimum size set in pictureChanged()
// keeps it at least as large as the zoomed picture; the viewport filter catches pane resizes.
void ZoomSurface::placeIn(QScrollArea* area) {
    area_ = area;
    area->setWidgetResizable(true);
    area->setAlignment(Qt::AlignCenter);
    area->setWidget(this);
    area->viewport()->installEventFilter(this);
}

// centrePending_ folds several resizes into one queued centring, and anchored_ is consumed there
// so a zoomAt() placement survives once. The event is always passed on so the viewport still
// handles it.
bool ZoomSurface::eventFilter(QObject* watched, QEvent* event) {
    // A pane resized: the picture is centred again, once the scroll area
    // has set its scroll bars for the new size.
    if (area_ && watched == area_->viewport() && event->type() == QEvent::Resize &&
        !centrePending_) {
        centrePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                centrePending_ = false;
                if (std::exchange(anchored_, false))
                    return;
                centre(area_->horizontalScrollBar());
                centre(area_->verticalScrollBar());
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Fit measures the room as the viewport without scroll bars, or the surface's own size before
// placeIn().
int ZoomSurface::zoom() const {
    if (choices_.zoom != ZoomFit)
        return choices_.zoom;
    const QSize room = area_ ? area_->maximumViewportSize() : size();
    return fitZoom(room, fitSize());
}

QSize ZoomSurface::contentSize(int zoom) const {
    return scaled(pictureSize ? pictureSize() : QSize(), zoom);
}

QSize ZoomSurface::fitSize() const {
    return pictureSize ? pictureSize() : QSize();
}

// Emits nothing, so stored choices can be applied without being written back.
void ZoomSurface::setChoices(const PreviewChoices& choices) {
    choices_ = choices;
    if (!isZoomChoice(choices_.zoom))
        choices_.zoom = 1;
    pictureChanged();
}

// Equal choices change nothing and emit no signal.
void ZoomSurface::changeChoices(const PreviewChoices& choices) {
    if (choices == choices_)
        return;
    setChoices(choices);
    emit choicesChanged();
}

void ZoomSurface::setZoomChoice(int choice) {
    changeChoice(&PreviewChoices::zoom, choice);
}

void ZoomSurface::setCheckerboard(bool on) {
    changeChoice(&PreviewChoices::checkerboard, on);
}

// From Fit, the steps go on from the factor Fit gave; past the ends of the
// list nothing changes (Fit can be larger than the largest factor).
void ZoomSurface::zoomIn() {
    const int next = zoomInFrom(zoom());
    if (next != zoom())
        setZoomChoice(next);
}

void ZoomSurface::zoomOut() {
    const int next = zoomOutFrom(zoom());
    if (next != zoom())
        setZoomChoice(next);
}

void ZoomSurface::zoomReset() {
    setZoomChoice(1);
}

void ZoomSurface::setBackground(const QString& colour) {
    changeChoice(&PreviewChoices::background, colour);
}

void ZoomSurface::setPixelGrid(bool on) {
    changeChoice(&PreviewChoices::pixelGrid, on);
}

// The old factor and scroll position are read before setZoomChoice(), whose pictureChanged()
// recentres the bars; afterwards the bars are overwritten with the anchored position. Without a
// scroll area or picture it only sets the zoom.
void ZoomSurface::zoomAt(int choice, QPointF pointer) {
    const QSize picture = fitSize();
    const int before = zoom();
    if (!area_ || picture.isEmpty()) {
        setZoomChoice(choice);
        return;
    }
    const QSize viewport = area_->viewport()->size();
    const QPoint scroll(area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value());
    setZoomChoice(choice);
    const QPoint to = scrollForZoomAt(viewport, picture, before, zoom(), scroll, pointer);
    area_->horizontalScrollBar()->setValue(to.x());
    area_->verticalScrollBar()->setValue(to.y());
    anchored_ = true;
}

// adjusting_ blocks re-entry: setMinimumSize() and the layout request can resize the surface, and
// in Fit mode resizeEvent() calls back here. content_ holds the last size given to the scroll
// area, so an unchanged size skips the adjustment.
void ZoomSurface::pictureChanged() {
    update();
    if (adjusting_)
        return;
    const QSize content = contentSize(zoom());
    if (content == content_)
        return;
    content_ = content;
    // The scroll area keeps the surface at least as large as this, and as
    // large as the pane otherwise; the picture is centred on the surface.
    adjusting_ = true;
    setMinimumSize(content.isEmpty() ? QSize(0, 0) : content);
    if (area_) {
        // A smaller minimum does not resize the surface by itself.
        QEvent request(QEvent::LayoutRequest);
        // Sent at once, so the area resizes the surface and the scroll bars get their new range
        // before the centring below.
        QCoreApplication::sendEvent(area_, &request);
        centre(area_->horizontalScrollBar());
        centre(area_->verticalScrollBar());
    }
    adjusting_ = false;
}

// Geometry is not changed while painting: a changed zoomed size is handed to pictureChanged()
// through the event queue, at most one request at a time.
void ZoomSurface::paintEvent(QPaintEvent*) {
    // Whoever changed the picture may only have asked for a repaint: a new
    // size reaches the scroll area right after this paint.
    if (!adjusting_ && !adjustPending_ && contentSize(zoom()) != content_) {
        adjustPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                adjustPending_ = false;
                pictureChanged();
            },
            Qt::QueuedConnection);
    }
    QPainter painter(this);
    // A chosen colour behind the picture shows light and dark sprites alike.
    if (!choices_.checkerboard && !choices_.background.isEmpty())
        painter.fillRect(rect(), QColor::fromString(choices_.background));
    // What is drawn, checkerboard included, comes from onPaint; the fill above only covers the
    // plain-colour case.
    if (onPaint)
        onPaint(painter);
}

void ZoomSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

// Deltas add up until a whole notch: three touchpad deltas of 40 make one step, 240 makes two,
// each from the zoom left by the last; the remainder waits for later events. The pointer is mapped
// into viewport coordinates as zoomAt() expects.
void ZoomSurface::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Scrolling belongs to the scroll area.
        event->ignore();
        return;
    }
    event->accept();
    wheelAngle_ += event->angleDelta().y();
    // The picture's point under the pointer stays there.
    const QPointF pointer =
        area_ ? QPointF(area_->viewport()->mapFromGlobal(event->globalPosition().toPoint()))
              : event->position();
    while (wheelAngle_ >= wheelNotch) {
        wheelAngle_ -= wheelNotch;
        const int next = zoomInFrom(zoom());
        if (next != zoom())
            zoomAt(next, pointer);
    }
    while (wheelAngle_ <= -wheelNotch) {
        wheelAngle_ += wheelNotch;
        const int next = zoomOutFrom(zoom());
        if (next != zoom())
            zoomAt(next, pointer);
    }
}

void ZoomSurface::mousePressEvent(QMouseEvent* event) {
    // Panning needs the scroll area, so mouseMoveEvent() can use area_ while panning_ is set.
    if (area_ && (event->button() == Qt::MiddleButton ||
                  (event->button() == Qt::LeftButton && spaceHeld_))) {
        panning_ = true;
        panFrom_ = event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZoomSurface::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        const QPoint at = event->globalPosition().toPoint();
        // Moving the pointer 10 pixels right lowers the horizontal scroll by 10, so the picture
        // follows the hand.
        const QPoint moved = at - panFrom_;
        panFrom_ = at;
        area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() - moved.x());
        area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() - moved.y());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ZoomSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_) {
        panning_ = false;
        // Space still held keeps the surface ready to pan again, shown by the open hand.
        if (spaceHeld_)
            setCursor(Qt::OpenHandCursor);
        else
            unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZoomSurface::keyPressEvent(QKeyEvent* event) {
    // Repeats of a held Space are skipped; only the first press and the real release change the
    // state.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = true;
        setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZoomSurface::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        // A drag already under way keeps its closed hand until the button is released.
        if (!panning_)
            unsetCursor();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ZoomSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Fit follows the pane.
    if (choices_.zoom == ZoomFit)
        pictureChanged();
}

QMenu* ZoomSurface::choicesMenu() {
    // Built once; each zoom entry keeps its factor in data() for updateMenu(), with Fit after
    // ZoomFactors and object names like "zoomFit".
    if (!menu_) {
        menu_ = new QMenu(this);
        menu_->setObjectName(objectName() + QStringLiteral("Menu"));
        zoomGroup_ = new QActionGroup(menu_);
        std::vector<int> choices(ZoomFactors.begin(), ZoomFactors.end());
        choices.push_back(ZoomFit);
        for (int choice : choices) {
            QAction* action = menu_->addAction(zoomChoiceText(choice));
            action->setObjectName(QStringLiteral("zoom%1").arg(
                choice == ZoomFit ? QStringLiteral("Fit") : QString::number(choice)));
            action->setCheckable(true);
            action->setData(choice);
            zoomGroup_->addAction(action);
            connect(action, &QAction::triggered, this, [this, choice] { setZoomChoice(choice); });
        }
        menu_->addSeparator();
        checkerAction_ = menu_->addAction(QStringLiteral("Checkerboard"));
        checkerAction_->setObjectName(QStringLiteral("checkerboard"));
        checkerAction_->setCheckable(true);
        connect(checkerAction_, &QAction::triggered, this,
                [this](bool on) { setCheckerboard(on); });
        addMenuEntries(*menu_);
        connect(menu_, &QMenu::aboutToShow, this, &ZoomSurface::updateMenu);
    }
    updateMenu();
    return menu_;
}

// Needs the menu built by choicesMenu(), its only caller besides the menu's aboutToShow.
void ZoomSurface::updateMenu() {
    for (QAction* action : zoomGroup_->actions())
        action->setChecked(action->data().toInt() == choices_.zoom);
    checkerAction_->setChecked(choices_.checkerboard);
    updateMenuEntries();
}

// Subclasses add their own entries; the base adds none.
void ZoomSurface::addMenuEntries(QMenu&) {}

void ZoomSurface::contextMenuEvent(QContextMenuEvent* event) {
    choicesMenu()->popup(event->globalPos());
    event->accept();
}

// Loading goes through setChoices(), which emits nothing, so only user changes write; each writes
// all of the surface's choices through report. The connection's context is the surface, so it ends
// with it.
void keepPreviewChoices(ZoomSurface& surface, const QString& iniPath, PreviewPane pane,
                        const std::function<void(const std::function<void()>&)>& report) {
    surface.setChoices(loadPreviewChoices(iniPath, pane));
    QObject::connect(&surface, &ZoomSurface::choicesChanged, &surface,
                     [&surface, iniPath, pane, report] {
                         report([&] { savePreviewChoices(iniPath, pane, surface.choices()); });
                     });
}
