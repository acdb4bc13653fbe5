#include "spriteexplorer.h"

#include "artwork.h"
#include "busy.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "mainwindow.h"
#include "pack/packsnapshot.h"
#include "playback/preview.h"
#include "widgets.h"
#include "windowlayout.h"
#include "zoomsurface.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

SpriteExplorer::SpriteExplorer(MainWindow& main)
    : QWidget(&main, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main),
      project_(main.project()) {
    setObjectName(QStringLiteral("frmTexturePack"));
    setWindowTitle(QStringLiteral("Sprite Explorer"));
    setMinimumSize(252, 452);
    resize(252, 452);
    auto* anchors = new Anchors(this, QSize(252, 452));

    panes = new QSplitter(Qt::Vertical, this);
    panes->setObjectName(QStringLiteral("Panel1"));
    panes->setHandleWidth(12);
    panes->setChildrenCollapsible(false);
    anchors->add(panes, QRect(8, 8, 239, 382),
                 Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    auto* pane = new QScrollArea;
    pane->setFrameShape(QFrame::NoFrame);
    scrollBox = pane;
    scrollBox->setObjectName(QStringLiteral("scrollBox"));
    SpritePaintBox = new ZoomSurface;
    SpritePaintBox->setObjectName(QStringLiteral("SpritePaintBox"));
    SpritePaintBox->setAutoFillBackground(true);
    SpritePaintBox->placeIn(pane);
    SpritePaintBox->pictureSize = [this] {
        return CurrentSprite ? QSize(CurrentSprite->Width, CurrentSprite->Height) : QSize();
    };
    keepPreviewChoices(
        *SpritePaintBox, main.settingsPath(), PreviewPane::Explorer,
        [this](const std::function<void()>& save) { runGuarded(main_.prompts(), save); });
    panes->addWidget(scrollBox);
    spriteList = new QListView;
    spriteList->setObjectName(QStringLiteral("spriteList"));
    spriteList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    spriteList->setUniformItemSizes(true);
    spriteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panes->addWidget(spriteList);
    panes->setStretchFactor(0, 0);
    panes->setStretchFactor(1, 1);
    panes->setSizes({169, 382 - 169 - 12});
    panes->handle(1)->setObjectName(QStringLiteral("Splitter1"));

    btnAddFrame = new QPushButton(addFrameIcon(), QStringLiteral("Add to Animation"), this);
    btnAddFrame->setObjectName(QStringLiteral("btnAddFrame"));
    btnAddFrame->setIconSize(QSize(32, 32));
    btnAddFrame->setEnabled(false);
    anchors->add(btnAddFrame, QRect(8, 392, 152, 52), Qt::LeftEdge | Qt::BottomEdge);

    spriteModel = new SpriteListModel(this);
    spriteModel->setList(&project_.Sprites);
    spriteList->setModel(spriteModel);

    SpritePaintBox->onPaint = [this](QPainter& painter) {
        runGuarded(main_.prompts(), [&] { drawSprite(painter); });
    };
    connect(spriteList, &QAbstractItemView::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { showCurrentSprite(); }); });
    connect(spriteList, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded(main_.prompts(), [&] { spriteDoubleClicked(); }); });
    connect(btnAddFrame, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { addSelectedSprites(); }); });
    // initialize: the pane starts blank.
    SpritePaintBox->update();
}

SpriteExplorer::~SpriteExplorer() {
    spriteModel->setList(nullptr);
}

int SpriteExplorer::previewPaneHeight() const {
    return scrollBox->height();
}

void SpriteExplorer::setPreviewPaneHeight(int height) {
    QList<int> sizes = panes->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = height;
    sizes[1] = std::max(0, total - height);
    panes->setSizes(sizes);
}

int SpriteExplorer::spriteListCurrentRow() const {
    return currentRow(*spriteList);
}

void SpriteExplorer::setSpriteListCurrentRow(int row) {
    setCurrentRow(*spriteList, row, QItemSelectionModel::NoUpdate);
}

void SpriteExplorer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        runGuarded(main_.prompts(), [&] {
            restoreWindowLayout(main_.settingsPath(), QStringLiteral("EXPLORER"), this);
        });
}

void SpriteExplorer::windowClosing() {
    saveWindowLayout(main_.settingsPath(), QStringLiteral("EXPLORER"), this);
}

void SpriteExplorer::closeEvent(QCloseEvent* event) {
    runGuarded(main_.prompts(), [&] { windowClosing(); });
    event->accept();
}

void SpriteExplorer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        runGuarded(main_.prompts(), [&] { windowActivated(); });
}

void SpriteExplorer::windowActivated() {
    btnAddFrame->setEnabled(project_.Animations.count() > 0);
}

int SpriteExplorer::textureWidth() const {
    return project_.AnimProject.Texture.width();
}

int SpriteExplorer::textureHeight() const {
    return project_.AnimProject.Texture.height();
}

void SpriteExplorer::letGoOfSprites() {
    CurrentSprite = nullptr;
    SpritePaintBox->update();
    btnAddFrame->setEnabled(false);
}

void SpriteExplorer::showLoadedSprites() {
    CurrentSprite = nullptr;
    if (project_.Sprites.count() > 0) {
        spriteList->setFocus();
        spriteList->selectionModel()->setCurrentIndex(spriteModel->index(0),
                                                      QItemSelectionModel::ClearAndSelect);
        showCurrentSprite();
    }
    SpritePaintBox->update();
    main_.updateCommandStates();
}

void SpriteExplorer::showNewPack() {
    if (isVisible())
        raise();
    else
        show();
    showLoadedSprites();
}

void SpriteExplorer::showReloadedPack(int previousRow) {
    showLoadedSprites();
    spriteList->clearSelection();
    const int current = spriteListCurrentRow();
    CurrentSprite = project_.Sprites.isValid(current) ? project_.Sprites.object(current) : nullptr;
    SpritePaintBox->update();
    // Strictly below the last entry: a position on the last entry is not
    // restored, and no position (-1) is restored as none.
    if (previousRow < project_.Sprites.count() - 1)
        setSpriteListCurrentRow(previousRow);
}

void SpriteExplorer::followSprites() {
    if (CurrentSprite && project_.Sprites.indexOfObject(CurrentSprite) < 0) {
        const int row = spriteListCurrentRow();
        CurrentSprite = project_.Sprites.isValid(row) ? project_.Sprites.object(row) : nullptr;
        SpritePaintBox->update();
    }
}

void SpriteExplorer::showCurrentSprite() {
    const int row = spriteListCurrentRow();
    if (project_.Sprites.isEmpty() || row < 0)
        return;
    CurrentSprite = project_.Sprites.object(row);
    SpritePaintBox->update();
}

void SpriteExplorer::spriteDoubleClicked() {
    addSelectedSprites();
}

void SpriteExplorer::drawSprite(QPainter& painter) {
    const QImage& texture = project_.AnimProject.Texture;
    if (!CurrentSprite || texture.isNull())
        return; // the box's background brush shows
    // The sprite as a frame that is never mirrored, drawn as the main
    // window's preview draws frames.
    Frame frame;
    frame.X = CurrentSprite->X;
    frame.Y = CurrentSprite->Y;
    frame.Width = CurrentSprite->Width;
    frame.Height = CurrentSprite->Height;
    PreviewOptions options;
    options.zoom = SpritePaintBox->zoom();
    options.checkerboard = SpritePaintBox->checkerboard();
    QImage unused;
    paintPreview(painter, SpritePaintBox->size(), texture, &frame, nullptr, options, spriteScratch_,
                 unused);
}

void SpriteExplorer::addSelectedSprites() {
    Animation* animation = main_.currentAnimation();
    if (!project_.Animations.isEmpty() && !project_.Sprites.isEmpty() && animation) {
        // List order, not the order in which the sprites were selected.
        main_.addFramesToCurrentAnimation(selectedRowsAscending(*spriteList->selectionModel()));
    }
    main_.updateCommandStates();
}
