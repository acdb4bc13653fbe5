#pragma once

#include "playback/previewchoices.h"

#include <QWidget>

#include <functional>
#include <utility>

class QActionGroup;
class QMenu;
class QScrollArea;

// A picture shown at a whole-number zoom inside a scroll area: one of
// ZoomFactors or Fit (the largest whole factor at which the picture fits the
// pane), chosen by Ctrl+wheel over it, by its context menu or through
// zoomIn(), zoomOut() and zoomReset(). Pictures are scaled with nearest
// neighbours and centred; when the zoomed picture is larger than the pane the
// surface grows and the pane scrolls, starting from the picture's centre.
// Transparency can be shown on a checkerboard. The surface only holds the
// choices: what it draws comes from onPaint.
class ZoomSurface : public QWidget {
    Q_OBJECT

public:
    explicit ZoomSurface(QWidget* parent = nullptr);

    // Puts the surface into `area` as its resizable widget.
    void placeIn(QScrollArea* area);

    int zoomChoice() const { return choices_.zoom; }
    // The factor in use: the choice, or the Fit factor worked out now.
    int zoom() const;
    bool checkerboard() const { return choices_.checkerboard; }
    const PreviewChoices& choices() const { return choices_; }
    // Applies stored choices; an unknown zoom counts as 1:1.
    void setChoices(const PreviewChoices& choices);
    void setZoomChoice(int choice);
    void setCheckerboard(bool on);
    // The colour behind the picture while the checkerboard is off ("#rrggbb",
    // empty for the pane's own) and the pixel grid: choices of the main
    // window's preview that the explorer's pane shows too.
    void setBackground(const QString& colour);
    void setPixelGrid(bool on);
    bool pixelGrid() const { return choices_.pixelGrid; }
    // Zooms to `choice` keeping the picture's point under `pointer` (in the
    // pane's viewport) where it is.
    void zoomAt(int choice, QPointF pointer);
    void zoomIn();
    void zoomOut();
    void zoomReset();

    // The picture or its size may have changed: repaints, and adjusts the
    // scrolled area when the zoomed size changed. A plain update() does the
    // same, the size following right after the paint.
    void pictureChanged();

    // The context menu, built on first use and brought up to date on every
    // opening.
    QMenu* choicesMenu();

    std::function<void(QPainter&)> onPaint;
    std::function<void()> onDoubleClick;
    // Size at 1:1 of what is drawn, for Fit and the scroll bars (empty:
    // nothing to show).
    std::function<QSize()> pictureSize;

signals:
    // A choice changed by the user (menu, wheel, shortcut): worth keeping.
    void choicesChanged();

protected:
    // Room the zoomed picture needs; the default scales pictureSize().
    virtual QSize contentSize(int zoom) const;
    virtual QSize fitSize() const;
    // Entries of the context menu after the zoom and checkerboard ones.
    virtual void addMenuEntries(QMenu& menu);
    virtual void updateMenuEntries() {}
    void changeChoices(const PreviewChoices& choices);
    // One choice changed, the others kept.
    template <typename Value> void changeChoice(Value PreviewChoices::*choice, Value value) {
        PreviewChoices changed = choices_;
        changed.*choice = std::move(value);
        changeChoices(changed);
    }

    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    PreviewChoices choices_;

private:
    void updateMenu();

    QScrollArea* area_ = nullptr;
    QSize content_;
    QMenu* menu_ = nullptr;
    QActionGroup* zoomGroup_ = nullptr;
    QAction* checkerAction_ = nullptr;
    // Wheel steps of a touchpad arrive in parts; a zoom step is a whole notch.
    int wheelAngle_ = 0;
    bool adjusting_ = false;
    // Panning: dragged with the middle button, or the left one while Space
    // is held; where the last move was, in global coordinates.
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPoint panFrom_;
    // A zoom at the pointer has placed the scroll bars: the centring that a
    // resize of the pane queues must not undo that.
    bool anchored_ = false;
    bool adjustPending_ = false;
    bool centrePending_ = false;
};

// The text of a zoom choice in menus: "Fit", or the factor with a
// multiplication sign ("8×").
QString zoomChoiceText(int choice);

// Keeps the surface's choices in the settings file: reads them now and
// writes them whenever the user changes one. A write that fails is shown
// through `report` (the command guard).
void keepPreviewChoices(ZoomSurface& surface, const QString& iniPath, PreviewPane pane,
                        const std::function<void(const std::function<void()>&)>& report);
