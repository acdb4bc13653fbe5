#include "framepreview.h"

#include "listmodels.h"
#include "playback/preview.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

PreviewSurface::PreviewSurface(QWidget* parent) : ZoomSurface(parent) {
    // A click gives the preview the focus, for stepping with Left and Right.
    setFocusPolicy(Qt::StrongFocus);
}

void PreviewSurface::attach(FrameListModel* model, Project* project) {
    model_ = model;
    project_ = project;
    // Whatever the list does to its rows, the picture is drawn afresh: the
    // persistent index has followed the shown row, or become invalid with it.
    const auto changed = [this] {
        pictureChanged();
        emit shownChanged();
    };
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
}

void PreviewSurface::showRow(int row) {
    shown_ = model_ && row >= 0 && row < model_->rowCount()
                 ? QPersistentModelIndex(model_->index(row))
                 : QPersistentModelIndex();
    pictureChanged();
    emit shownChanged();
}

void PreviewSurface::showFrame(const Frame* frame) {
    const FrameList* rows = model_ ? model_->list() : nullptr;
    showRow(frame && rows ? rows->indexOfObject(frame) : -1);
}

void PreviewSurface::clear() {
    showRow(-1);
}

int PreviewSurface::row() const {
    const FrameList* rows = model_ ? model_->list() : nullptr;
    return shown_.isValid() && rows && rows->isValid(shown_.row()) ? shown_.row() : -1;
}

Frame* PreviewSurface::frame() const {
    const int r = row();
    return r >= 0 ? model_->list()->object(r) : nullptr;
}

Animation* PreviewSurface::animation() const {
    return row() >= 0 ? model_->animation() : nullptr;
}

std::vector<OnionLayer> PreviewSurface::onionFrames() const {
    const int r = row();
    const Animation* shownAnimation = animation();
    if (!choices_.onionSkin || r < 0)
        return {};
    // The rows are the animation's frames when it is known; a looping one
    // wraps round its ends.
    const bool loop = shownAnimation && shownAnimation->Loop;
    return onionLayers(r, model_->list()->count(), choices_.onionPrevious, choices_.onionNext,
                       loop);
}

Frame* PreviewSurface::onionFrame() const {
    for (const OnionLayer& layer : onionFrames())
        if (layer.distance == -1)
            return model_->list()->object(layer.row);
    return nullptr;
}

void PreviewSurface::setOnionSettings(int previous, int next, int opacity) {
    PreviewChoices changed = choices_;
    changed.onionPrevious = std::clamp(previous, 0, MaxOnionFrames);
    changed.onionNext = std::clamp(next, 0, MaxOnionFrames);
    changed.onionOpacity = std::clamp(opacity, 5, 100);
    changeChoices(changed);
}

void PreviewSurface::setOnionSkin(bool on) {
    changeChoice(&PreviewChoices::onionSkin, on);
}

void PreviewSurface::setAlignByOffsets(bool on) {
    changeChoice(&PreviewChoices::alignByOffsets, on);
}

const SpriteList* PreviewSurface::trimSprites() const {
    return choices_.alignByOffsets && project_ ? &project_->Sprites : nullptr;
}

void PreviewSurface::paintFrame(QPainter& painter) {
    // Without a frame nothing is drawn, so the surface shows its background.
    const Frame* shown = frame();
    if (!shown || !project_)
        return;
    PreviewOptions options;
    options.zoom = zoom();
    options.checkerboard = false;
    options.trimSprites = trimSprites();
    const QImage& texture = project_->AnimProject.Texture;
    const std::vector<OnionLayer> layers = onionFrames();
    const FrameList& rows = *model_->list();
    // The squares lie under every picture drawn, the onion frames' too.
    QRect area = previewArea(size(), shown, nullptr, options.zoom, options.trimSprites);
    for (const OnionLayer& layer : layers)
        area |=
            previewArea(size(), rows.object(layer.row), nullptr, options.zoom, options.trimSprites);
    if (choices_.checkerboard)
        paintCheckerboard(painter, area);
    QImage unused;
    const double opacity = choices_.onionOpacity / 100.0;
    for (const OnionLayer& layer : layers) {
        painter.setOpacity(onionLayerOpacity(opacity, layer.distance));
        paintPreview(painter, size(), texture, rows.object(layer.row), nullptr, options,
                     onionScratch_, unused);
    }
    painter.setOpacity(1.0);
    paintPreview(painter, size(), texture, shown, nullptr, options,
                 project_->AnimProject.PreviewBitmap, unused);
    if (choices_.pixelGrid)
        paintPixelGrid(painter,
                       previewArea(size(), shown, nullptr, options.zoom, options.trimSprites),
                       usableZoom(placeFrame(*shown, options.trimSprites).box, options.zoom),
                       visibleRegion().boundingRect());
}

QSize PreviewSurface::contentSize(int zoom) const {
    const Frame* shown = frame();
    if (!shown)
        return QSize();
    const SpriteList* sprites = trimSprites();
    QSize size = zoomedSize(placeFrame(*shown, sprites).box, zoom);
    for (const OnionLayer& layer : onionFrames())
        size = size.expandedTo(
            zoomedSize(placeFrame(*model_->list()->object(layer.row), sprites).box, zoom));
    return size;
}

QSize PreviewSurface::fitSize() const {
    const Frame* shown = frame();
    if (!shown)
        return QSize();
    const SpriteList* sprites = trimSprites();
    const auto boxOf = [sprites](const Frame& frame) {
        const QSize box = placeFrame(frame, sprites).box;
        return QSize(std::max(box.width(), 0), std::max(box.height(), 0));
    };
    QSize size = boxOf(*shown);
    for (const OnionLayer& layer : onionFrames())
        size = size.expandedTo(boxOf(*model_->list()->object(layer.row)));
    return size;
}

void PreviewSurface::addMenuEntries(QMenu& menu) {
    onionAction_ = menu.addAction(QStringLiteral("Onion Skin"));
    onionAction_->setObjectName(QStringLiteral("onionSkin"));
    onionAction_->setCheckable(true);
    connect(onionAction_, &QAction::triggered, this, [this](bool on) { setOnionSkin(on); });
}

void PreviewSurface::updateMenuEntries() {
    onionAction_->setChecked(choices_.onionSkin);
}

void PreviewSurface::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && onStep && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        onStep(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    if (plain && onJump && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        onJump(event->key() == Qt::Key_End);
        event->accept();
        return;
    }
    ZoomSurface::keyPressEvent(event);
}
