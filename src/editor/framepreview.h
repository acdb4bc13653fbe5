#pragma once

#include "model/model.h"
#include "playback/previewview.h"
#include "zoomsurface.h"

#include <QImage>
#include <QPersistentModelIndex>

class FrameListModel;
struct Animation;
struct Project;
struct Frame;

// The main window's preview. It shows one row of the frame list (a frame of
// the animation the list shows) and knows it through the list's model: it
// follows the row when rows are inserted, removed or moved, repaints when
// the frame changes, and clears itself when the row goes away (the frame is
// deleted, or the list shows another animation or none). With the onion
// skin on, the frame of the row before is drawn under it. Aligning by trim
// offsets, each frame is placed in its sprite's full picture (placeFrame()).
class PreviewSurface : public ZoomSurface {
    Q_OBJECT

public:
    explicit PreviewSurface(QWidget* parent = nullptr);

    // The frames shown come from `model`'s rows, the texture and the sprites
    // from `project`.
    void attach(FrameListModel* model, Project* project);

    // Shows the frame at `row` of the frame list; a row outside it clears.
    void showRow(int row);
    // Shows `frame` when it is one of the frame list's rows, else nothing.
    void showFrame(const Frame* frame);
    void clear();

    Frame* frame() const;
    // The animation and row of the frame shown, or nullptr and -1.
    Animation* animation() const;
    int row() const;
    // The frames drawn under it while the onion skin is on: the rows before
    // and after it that the choices ask for (onionLayers(), round the ends
    // when the animation loops), farthest first.
    std::vector<OnionLayer> onionFrames() const;
    // The nearest of them before it, or nullptr.
    Frame* onionFrame() const;
    // Onion Skin Settings: frames before and after, and opacity in percent.
    void setOnionSettings(int previous, int next, int opacity);

    bool onionSkin() const { return choices_.onionSkin; }
    void setOnionSkin(bool on);
    bool alignByOffsets() const { return choices_.alignByOffsets; }
    void setAlignByOffsets(bool on);
    // The sprites that place the frames while aligning by trim offsets, else
    // nullptr.
    const SpriteList* trimSprites() const;

    // Draws the frame as the preview shows it.
    void paintFrame(QPainter& painter);

    // Left and Right while the preview has the focus: -1 and +1.
    std::function<void(int)> onStep;
    // Home and End while the preview has the focus: the first and last frame.
    std::function<void(bool last)> onJump;

signals:
    // The frame shown, or what it is drawn with, may have changed.
    void shownChanged();

protected:
    QSize contentSize(int zoom) const override;
    QSize fitSize() const override;
    void addMenuEntries(QMenu& menu) override;
    void updateMenuEntries() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FrameListModel* model_ = nullptr;
    Project* project_ = nullptr;
    QPersistentModelIndex shown_;
    QImage onionScratch_;
    QAction* onionAction_ = nullptr;
};
