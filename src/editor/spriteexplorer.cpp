#include "spriteexplorer.h"

#include "artwork.h"
#include "busy.h"
#include "edit/framecommands.h"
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

    Panel1 = new QSplitter(Qt::Vertical, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setHandleWidth(12);
    Panel1->setChildrenCollapsible(false);
    anchors->add(Panel1, QRect(8, 8, 239, 382),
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
    Panel1->addWidget(scrollBox);
    spriteList = new QListView;
    spriteList->setObjectName(QStringLiteral("spriteList"));
    spriteList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    spriteList->setUniformItemSizes(true);
    spriteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Panel1->addWidget(spriteList);
    Panel1->setStretchFactor(0, 0);
    Panel1->setStretchFactor(1, 1);
    Panel1->setSizes({169, 382 - 169 - 12});
    Panel1->handle(1)->setObjectName(QStringLiteral("Splitter1"));

    btnAddFrame = new QPushButton(addFrameIcon(), QStringLiteral("Add to Animation"), this);
    btnAddFrame->setObjectName(QStringLiteral("btnAddFrame"));
    btnAddFrame->setIconSize(QSize(32, 32));
    btnAddFrame->setEnabled(false);
    anchors->add(btnAddFrame, QRect(8, 392, 152, 52), Qt::LeftEdge | Qt::BottomEdge);

    spriteModel = new SpriteListModel(this);
    spriteModel->setList(&project_.Sprites);
    spriteList->setModel(spriteModel);

    SpritePaintBox->onPaint = [this](QPainter& painter) {
        runGuarded(main_.prompts(), [&] { spritePaintBoxPaint(painter); });
    };
    connect(spriteList, &QAbstractItemView::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { spriteListClick(); }); });
    connect(spriteList, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded(main_.prompts(), [&] { spriteListDblClick(); }); });
    connect(btnAddFrame, &QPushButton::clicked, this,
            [this] { runGuarded(main_.prompts(), [&] { btnAddFrameClick(); }); });
    // FormCreate: the pane starts blank.
    SpritePaintBox->update();
}

SpriteExplorer::~SpriteExplorer() {
    spriteModel->setList(nullptr);
}

int SpriteExplorer::previewPaneHeight() const {
    return scrollBox->height();
}

void SpriteExplorer::setPreviewPaneHeight(int height) {
    QList<int> sizes = Panel1->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = height;
    sizes[1] = std::max(0, total - height);
    Panel1->setSizes(sizes);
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
        runGuarded(main_.prompts(),
                   [&] { LoadFormInfo(main_.settingsPath(), QStringLiteral("EXPLORER"), this); });
}

void SpriteExplorer::FormClose() {
    SaveFormInfo(main_.settingsPath(), QStringLiteral("EXPLORER"), this);
}

void SpriteExplorer::closeEvent(QCloseEvent* event) {
    runGuarded(main_.prompts(), [&] { FormClose(); });
    event->accept();
}

void SpriteExplorer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        runGuarded(main_.prompts(), [&] { FormActivate(); });
}

void SpriteExplorer::FormActivate() {
    btnAddFrame->setEnabled(project_.Animations.count() > 0);
}

int SpriteExplorer::GetTextureWidth() const {
    return project_.AnimProject.Texture.width();
}

int SpriteExplorer::GetTextureHeight() const {
    return project_.AnimProject.Texture.height();
}

void SpriteExplorer::ClearSpriteList() {
    project_.Sprites.clear();
    CurrentSprite = nullptr;
}

void SpriteExplorer::FreeSpriteExplorer() {
    ClearSpriteList();
    SpritePaintBox->update();
    btnAddFrame->setEnabled(false);
}

void SpriteExplorer::LoadSprites(const QString& FileName) {
    // A file that cannot be read changes nothing, the current sprite
    // included; past that point the list is replaced (keeping the entries
    // before a bad line), so the current sprite goes with it.
    const QFileInfo file(FileName);
    if (!file.isFile() || !file.isReadable())
        throw unableToOpen(FileName);
    CurrentSprite = nullptr;
    readDefinitionFile(FileName, project_.Sprites);
    showLoadedSprites();
}

void SpriteExplorer::showLoadedSprites() {
    CurrentSprite = nullptr;
    if (project_.Sprites.count() > 0) {
        spriteList->setFocus();
        spriteList->selectionModel()->setCurrentIndex(spriteModel->index(0),
                                                      QItemSelectionModel::ClearAndSelect);
        spriteListClick();
        project_.AnimProject.TextureLoaded = true;
    }
    SpritePaintBox->update();
    main_.CheckMainForm();
}

bool SpriteExplorer::LoadNewTexture(const QString& ImagePath) {
    BusyIndicator::step(BusyIndicator::expectedDecodeMs(ImagePath));
    // Both files are read before the project is emptied.
    showNewTexture(readTexturePack(ImagePath));
    return true;
}

void SpriteExplorer::showNewTexture(TexturePackSnapshot pack) {
    main_.CleanProject();
    main_.NewProject();
    applyTexturePack(project_, std::move(pack));
    project_.AnimProject.PreviewBitmap = QImage(0, 0, project_.AnimProject.Texture.format());
    if (isVisible())
        raise();
    else
        show();
    showLoadedSprites();
}

void SpriteExplorer::spriteListClick() {
    const int row = spriteListCurrentRow();
    if (project_.Sprites.isEmpty() || row < 0)
        return;
    CurrentSprite = project_.Sprites.object(row);
    SpritePaintBox->update();
}

void SpriteExplorer::spriteListDblClick() {
    btnAddFrameClick();
}

void SpriteExplorer::spritePaintBoxPaint(QPainter& painter) {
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

void SpriteExplorer::btnAddFrameClick() {
    Animation* animation = main_.currentAnimation();
    if (!project_.Animations.isEmpty() && !project_.Sprites.isEmpty() && animation) {
        // The frame list shows the animation that receives the frames, also
        // when it was selected without being shown (after a delete), and
        // also when it has no frames yet.
        if (main_.frameModel->animation() != animation) {
            main_.ClearFramesList();
            main_.frameModel->setAnimation(animation);
        }
        // List order, not the order in which the sprites were selected.
        auto command = std::make_unique<AddFramesCommand>(
            main_.history(), animation, selectedRowsAscending(*spriteList->selectionModel()));
        const AddFramesCommand& added = *command;
        if (main_.edit(std::move(command))) {
            main_.lstFrames->clearSelection();
            main_.setFramesCurrentRow(added.first());
            main_.lstFramesClick();
        }
    }
    main_.CheckMainForm();
}
