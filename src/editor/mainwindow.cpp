/*
 * Builds the animation editor's main window. It lays out the pack box and three splitter columns
 * in fixed design geometry, builds the File, Edit and ? menus and three pop-up menus, and connects
 * every action, list hook, check box, timer signal and preview callback. Each of those connections
 * runs its handler through guarded. The constructor's order matters: widgets, menus, the playback
 * timer, connections, then FormCreate, which reads the recent-files list and the menus. Project
 * changes arrive as document resets and history signals. documentAboutToReset lets go of what is
 * shown, while documentReset and CheckMainForm bring labels, enabled states and caption back in
 * line.
 */
#include "mainwindow.h"

#include "about.h"
#include "artwork.h"
#include "busy.h"
#include "formats/recentfiles.h"
#include "nameinput.h"
#include "playback/playbacktimer.h"
#include "spriteexplorer.h"
#include "templateseditor.h"
#include "templatesexplorer.h"
#include "widgets.h"
#include "windowlayout.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Controls inside a group box stand below its caption.
constexpr int captionHeight = 18;

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// adjustSize makes the label exactly as wide as its text, which the right-alignment of the
// captions and the placement of Label1 below depend on.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = named(new QLabel(text, parent), name);
    label->adjustSize();
    return label;
}

// Design geometry, widened where the platform's text needs more room.
QRect fit(QWidget* widget, int x, int y, int w, int h) {
    // Only ever widens and keeps the height: a check box designed 49 wide whose size hint is 56
    // gets 56, one whose hint is 40 keeps 49.
    return QRect(x, y, std::max(w, widget->sizeHint().width()), h);
}

} // namespace

// FormCreate runs last because it fills mnuRecent, sets the actions' shortcuts and calls
// CheckMainForm, all of which need the widgets, menus and models built above; connectControls
// needs animTimer, so the timer is created before it.
MainWindow::MainWindow(const QString& settingsPath, PromptService& prompts)
    : settingsPath_(settingsPath), prompts_(prompts) {
    setObjectName(QStringLiteral("frmMain"));
    buildControls();
    buildMenus();
    buildViewMenu();
    buildPreviewMenu();
    animTimer = new PlaybackTimer(this);
    animTimer->setObjectName(QStringLiteral("animTimer"));
    connectControls();
    // The minimum equals the starting size, so the window can grow but never shrink below the
    // layout the anchors were designed for.
    resize(668, 531);
    setMinimumSize(668, 531);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    FormCreate();
}

// The list models are Qt children of the window, deleted by the base class destructor after the
// document_ member is already destroyed; clearing their pointers here keeps them from holding
// collections that are gone.
MainWindow::~MainWindow() {
    // The views must let go of the collections before the project goes.
    frameModel->setAnimation(nullptr);
    animationModel->setList(nullptr);
}

// Only stores the pointers; nothing here takes ownership. Until this runs they are null, which
// CheckMainForm, documentAboutToReset and documentReset test for, since the constructor already
// calls CheckMainForm.
void MainWindow::attachWindows(SpriteExplorer* texturePack, AboutBox* about,
                               TemplatesEditor* templates, TemplatesExplorer* showTemplates,
                               NameInputDialog* input) {
    frmTexturePack_ = texturePack;
    frmAbout_ = about;
    frmTemplates_ = templates;
    frmShowTemplates_ = showTemplates;
    frmInput_ = input;
}

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);
    const QSize clientSize(668, 511);
    client->resize(clientSize);
    // Each Anchors gets its container's design size, and each child placed through it a design
    // rectangle with the edges passed alongside.
    auto* anchors = new Anchors(client, clientSize);

    // The texture pack box.
    grpTexturePackName =
        named(new QGroupBox(tr("Active Texture Pack"), client), "grpTexturePackName");
    anchors->add(grpTexturePackName, QRect(16, 8, 636, 128),
                 Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge);
    auto* packAnchors = new Anchors(grpTexturePackName, QSize(636, 128));
    // Offsets inside a group box add gy, so with gy at 18 the first caption sits at y 24 and the
    // reload button at 7 + 18 - 8 = 17.
    const int gy = captionHeight;
    lblGfxFile = makeLabel(grpTexturePackName, "lblGfxFile", QStringLiteral("Graphic File"));
    lblDefFile = makeLabel(grpTexturePackName, "lblDefFile", QStringLiteral("Definition File"));
    lblTxtSize = makeLabel(grpTexturePackName, "lblTxtSize", QStringLiteral("Texture Size"));
    lblSpritesDef =
        makeLabel(grpTexturePackName, "lblSpritesDef", QStringLiteral("Sprites Defined"));
    // The caption labels are right-aligned against the value column, as
    // their design positions show.
    for (auto [label, top] :
         {std::pair{lblGfxFile, 6}, {lblDefFile, 32}, {lblTxtSize, 54}, {lblSpritesDef, 78}}) {
        // x is 116 minus the label's width, so every caption ends at x 116: an 80-pixel label
        // starts at 36, leaving 8 pixels before the value column at 124.
        label->move(116 - label->width(), top + gy);
    }
    const QPalette::ColorRole role = QPalette::WindowText;
    lblPNGFileName = makeLabel(grpTexturePackName, "lblPNGFileName", QStringLiteral("..."));
    lblTXTFileName = makeLabel(grpTexturePackName, "lblTXTFileName", QStringLiteral("..."));
    lblTextureSize = makeLabel(grpTexturePackName, "lblTextureSize", QStringLiteral("..."));
    lblSprites = makeLabel(grpTexturePackName, "lblSprites", QStringLiteral("..."));
    for (auto [label, top] : {std::pair{lblPNGFileName, 6},
                              {lblTXTFileName, 29},
                              {lblTextureSize, 54},
                              {lblSprites, 78}}) {
        // The value labels are drawn dark blue and placed directly with setGeometry at 340 by 15,
        // not through packAnchors.
        QPalette palette = label->palette();
        palette.setColor(role, QColor(0, 0, 128));
        label->setPalette(palette);
        label->setGeometry(124, top + gy, 340, 15);
    }
    btnReloadTexture = named(
        new QPushButton(reloadIcon(), QStringLiteral("Update Texture Pack"), grpTexturePackName),
        "btnReloadTexture");
    btnReloadTexture->setIconSize(QSize(32, 32));
    btnReloadTexture->setToolTip(QStringLiteral("Reload texture pack and sprite definitions..."));
    packAnchors->add(btnReloadTexture, QRect(468, 7 + gy - 8, 160, 42),
                     Qt::TopEdge | Qt::RightEdge);

    // The three columns.
    Panel1 = named(new QSplitter(Qt::Horizontal, client), "Panel1");
    // Ten-pixel handles, and no column can be dragged down to nothing.
    Panel1->setHandleWidth(10);
    Panel1->setChildrenCollapsible(false);
    anchors->add(Panel1, QRect(16, 152, 636, 343),
                 Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

    // Created without a parent; Panel1->addWidget below makes the splitter its parent.
    grpAnimations = named(new QGroupBox(QStringLiteral("Animations")), "grpAnimations");
    grpAnimations->setToolTip(QStringLiteral("Animations defined..."));
    grpAnimations->setMinimumSize(184, 343);
    auto* animAnchors = new Anchors(grpAnimations, QSize(184, 343));
    lstAnimation = named(new AnimationListView(grpAnimations), "lstAnimation");
    // The list runs from y 26 (8 + gy) for 239 - 18 + 8 = 229 pixels to 255, just above the sort
    // box at 255 + 18 - 8 = 265.
    animAnchors->add(lstAnimation, QRect(6, 8 + gy, 168, 239 - gy + 8),
                     Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    chkSortNames = named(new QCheckBox(QStringLiteral("Sort Animations Names"), grpAnimations),
                         "chkSortNames");
    animAnchors->add(chkSortNames, fit(chkSortNames, 6, 255 + gy - 8, 145, 19),
                     Qt::LeftEdge | Qt::BottomEdge);
    mnuAddAnimations =
        named(new DropDownButton(QStringLiteral("Add Animation...   "), grpAnimations),
              "mnuAddAnimations");
    mnuAddAnimations->setIcon(addAnimationIcon());
    mnuAddAnimations->setIconSize(QSize(32, 32));
    // y is 278 + 18 - 8 = 288, so the 41-pixel button ends at 329, inside the group's 343-pixel
    // design height.
    animAnchors->add(mnuAddAnimations, QRect(3, 278 + gy - 8, 174, 41),
                     Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    Panel1->addWidget(grpAnimations);

    grpFrames = named(new QGroupBox(QStringLiteral("Frames")), "grpFrames");
    grpFrames->setToolTip(QStringLiteral("Defined animation frames"));
    grpFrames->setMinimumSize(184, 343);
    auto* frameAnchors = new Anchors(grpFrames, QSize(184, 343));
    lstFrames = named(new FrameListView(grpFrames), "lstFrames");
    lstFrames->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFrames->setUniformItemSizes(true);
    // From y 24 (6 + gy) with height 251 - 18 + 4 = 237 the list ends at 261; the flip boxes below
    // sit at 261 + 18 - 4 = 275.
    frameAnchors->add(lstFrames, QRect(4, 6 + gy, 168, 251 - gy + 4),
                      Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    chkFlipX = named(new QCheckBox(QStringLiteral("Flip X"), grpFrames), "chkFlipX");
    frameAnchors->add(chkFlipX, fit(chkFlipX, 4, 261 + gy - 4, 49, 19),
                      Qt::LeftEdge | Qt::BottomEdge);
    chkFlipY = named(new QCheckBox(QStringLiteral("Flip Y"), grpFrames), "chkFlipY");
    frameAnchors->add(chkFlipY, fit(chkFlipY, 113, 261 + gy - 4, 49, 19),
                      Qt::RightEdge | Qt::BottomEdge);
    chkStopFrame = named(new QCheckBox(QStringLiteral("Stop frame"), grpFrames), "chkStopFrame");
    frameAnchors->add(chkStopFrame, fit(chkStopFrame, 4, 285 + gy - 6, 78, 19),
                      Qt::LeftEdge | Qt::BottomEdge);
    chkExcludeFromAnim = named(new QCheckBox(QStringLiteral("Exclude from animation"), grpFrames),
                               "chkExcludeFromAnim");
    // Starts disabled; CheckMainForm keeps it disabled while no project is open.
    chkExcludeFromAnim->setEnabled(false);
    frameAnchors->add(chkExcludeFromAnim, fit(chkExcludeFromAnim, 4, 306 + gy - 8, 146, 19),
                      Qt::LeftEdge | Qt::BottomEdge);
    Panel1->addWidget(grpFrames);

    // No parent yet: addWidget at the end of this column makes the splitter its parent.
    Panel2 = named(new QWidget, "Panel2");
    Panel2->setMinimumSize(248, 343);
    auto* previewAnchors = new Anchors(Panel2, QSize(248, 343));
    grpPreview = named(new QGroupBox(QStringLiteral("Preview"), Panel2), "grpPreview");
    grpPreview->setToolTip(QStringLiteral("Double Click to Play/Stop"));
    grpPreview->setMinimumSize(244, 262);
    previewAnchors->add(grpPreview, QRect(4, 0, 244, 262),
                        Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    // The preview group uses a layout rather than anchors; the 16-pixel top margin keeps the
    // scroll area below the group's caption.
    auto* previewLayout = new QVBoxLayout(grpPreview);
    previewLayout->setContentsMargins(2, 16, 2, 2);
    scrlImage = named(new QScrollArea, "scrlImage");
    scrlImage->setFrameShape(QFrame::NoFrame);
    scrlImage->setWidgetResizable(true);
    previewLayout->addWidget(scrlImage);
    imagePreview = named(new PreviewSurface, "imagePreview");
    imagePreview->placeIn(scrlImage);
    chkLoop = named(new QCheckBox(QStringLiteral("Loop"), Panel2), "chkLoop");
    chkLoop->setChecked(true);
    previewAnchors->add(chkLoop, fit(chkLoop, 8, 271, 47, 19), Qt::LeftEdge | Qt::BottomEdge);
    btnPlay = named(new QPushButton(QStringLiteral("Play"), Panel2), "btnPlay");
    previewAnchors->add(btnPlay, QRect(8, 304, 88, 39), Qt::LeftEdge | Qt::BottomEdge);
    edtSpeed = named(new QSpinBox(Panel2), "edtSpeed");
    // Milliseconds, as the label says: 10 to 5000, 250 at start.
    edtSpeed->setRange(10, 5000);
    edtSpeed->setValue(250);
    previewAnchors->add(edtSpeed, QRect(180, 314, 64, 23), Qt::RightEdge | Qt::BottomEdge);
    Label1 = makeLabel(Panel2, "Label1", QStringLiteral("Speed (ms)"));
    // x is 185 unless the text would cross the panel's 248-pixel design width: a 70-pixel label
    // goes to 178.
    previewAnchors->add(Label1,
                        QRect(std::min(185, 248 - Label1->width()), 294, Label1->width(), 15),
                        Qt::RightEdge | Qt::BottomEdge);
    Panel1->addWidget(Panel2);

    // Only the preview column takes extra width; 184 + 184 + 248 plus two 10-pixel handles gives
    // 636, Panel1's design width.
    Panel1->setStretchFactor(0, 0);
    Panel1->setStretchFactor(1, 0);
    Panel1->setStretchFactor(2, 1);
    Panel1->setSizes({184, 184, 248});
    // QSplitter never shows handle 0, so handles 1 and 2 are the two between the columns.
    Panel1->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    Panel1->handle(2)->setObjectName(QStringLiteral("Splitter2"));

    // The model reads the project's animation list in place; the destructor unsets it.
    animationModel = new AnimationListModel(this);
    animationModel->setList(&project_.Animations);
    lstAnimation->setModel(animationModel);
    lstAnimation->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text: the view takes one row's size for all
    // instead of laying out each name of a list of hundreds of thousands.
    lstAnimation->setUniformItemSizes(true);
    // The frame model starts with no animation, so frameModel->animation() is null until one is
    // shown, which CheckMainForm allows for.
    frameModel = new FrameListModel(this);
    lstFrames->setModel(frameModel);
    lstFrames->setItemDelegate(new FrameRowDelegate(&project_.AnimProject.Texture, lstFrames));
    imagePreview->attach(frameModel, &project_.AnimProject);
    lstFrames->setDraggable(true);
}

// Close, Save, Save As, Publish, Undo and Redo start disabled because no project is open yet;
// CheckMainForm recomputes all of them but Undo and Redo.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    mnuFile = named(bar->addMenu(QStringLiteral("File")), "mnuFile");
    mnuNewAnimation = makeAction(mnuFile, "mnuNewAnimation", QStringLiteral("New Brevo Animation"));
    mnuOpen = makeAction(mnuFile, "mnuOpen", QStringLiteral("Open Animation Project"));
    mnuRecent = named(mnuFile->addMenu(QStringLiteral("Open Recent Project...")), "mnuRecent");
    mnuRecent->menuAction()->setObjectName(QStringLiteral("mnuRecentAction"));
    mnuFile->addSeparator();
    mnuCloseAnimation =
        makeAction(mnuFile, "mnuCloseAnimation", QStringLiteral("Close Current Animation Project"));
    mnuSave = makeAction(mnuFile, "mnuSave", QStringLiteral("Save Animation Project"));
    mnuSaveAs = makeAction(mnuFile, "mnuSaveAs", QStringLiteral("Save Animation Project As..."));
    mnuFile->addSeparator();
    mnuTemplates =
        makeAction(mnuFile, "mnuTemplates", QStringLiteral("Animations \"Naming\" Templates"));
    mnuPublish = makeAction(mnuFile, "mnuPublish", QStringLiteral("Publish Brevo Animation"));
    mnuFile->addSeparator();
    mnuQuit = makeAction(mnuFile, "mnuQuit", QStringLiteral("Quit Brevo Framelo Studio"));
    // NoRole stops Qt from moving Quit and About into the application menu on macOS by their text;
    // they stay in File and ?.
    mnuQuit->setMenuRole(QAction::NoRole);
    mnuEdit = named(bar->addMenu(QStringLiteral("Edit")), "mnuEdit");
    mnuUndo = makeAction(mnuEdit, "mnuUndo", QStringLiteral("Undo"));
    mnuRedo = makeAction(mnuEdit, "mnuRedo", QStringLiteral("Redo"));
    mnuUndo->setEnabled(false);
    mnuRedo->setEnabled(false);
    mnuHelp = named(bar->addMenu(QStringLiteral("?")), "mnuHelp");
    mnuAbout = makeAction(mnuHelp, "mnuAbout", QStringLiteral("About Brevo Framelo"));
    mnuAbout->setMenuRole(QAction::NoRole);
    mnuCloseAnimation->setEnabled(false);
    mnuSave->setEnabled(false);
    mnuSaveAs->setEnabled(false);
    mnuPublish->setEnabled(false);

    // These three menus are not on the menu bar: AnimMenu and frameMenu pop up from the lists'
    // context requests, mnuNewAnim drops down from the Add Animation button.
    AnimMenu = named(new QMenu(this), "AnimMenu");
    mnuShowTemplates =
        makeAction(AnimMenu, "mnuShowTemplates", QStringLiteral("Show Animations Templates"));
    AnimMenu->addSeparator();
    mnuAddAnim = makeAction(AnimMenu, "mnuAddAnim", QStringLiteral("Add Animation"));
    AnimMenu->addSeparator();
    animClone = makeAction(AnimMenu, "animClone", QStringLiteral("Duplicate Current Animation"));
    animRename = makeAction(AnimMenu, "animRename", QStringLiteral("Rename Current Animation"));
    AnimMenu->addSeparator();
    mnuAnimDelete =
        makeAction(AnimMenu, "mnuAnimDelete", QStringLiteral("Delete Current Animation"));

    mnuNewAnim = named(new QMenu(this), "mnuNewAnim");
    mnuNewBlankAnim = makeAction(mnuNewAnim, "mnuNewBlankAnim", QStringLiteral("Blank Animation"));
    mnuNewFromTemplates =
        makeAction(mnuNewAnim, "mnuNewFromTemplates", QStringLiteral("From Templates"));
    mnuAddAnimations->setDropDownMenu(mnuNewAnim);

    frameMenu = named(new QMenu(this), "frameMenu");
    mnuSelectAll = makeAction(frameMenu, "mnuSelectAll", QStringLiteral("Select all Frames"));
    mnuFrameDeselect =
        makeAction(frameMenu, "mnuFrameDeselect", QStringLiteral("Deselect all Frames"));
    frameMenu->addSeparator();
    mnuDelSel = makeAction(frameMenu, "mnuDelSel", QStringLiteral("Delete Selected Frames"));
    mnuDelAll = makeAction(frameMenu, "mnuDelAll", QStringLiteral("Delete all Frames"));

    // With a custom policy the lists emit customContextMenuRequested, which connectControls
    // answers with these menus.
    lstAnimation->setContextMenuPolicy(Qt::CustomContextMenu);
    lstFrames->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Every slot connected in connectControls, and the handlers of showEvent and closeEvent, reach
// runGuarded with the window's prompts through here.
void MainWindow::guarded(const std::function<void()>& command) {
    runGuarded(prompts_, command);
}

void MainWindow::connectControls() {
    // Connects an action's triggered signal to a member handler run through guarded; the member
    // pointer is captured by value, and the inner lambda lives only for the call.
    auto on = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(mnuNewAnimation, &MainWindow::mnuNewAnimationClick);
    on(mnuOpen, &MainWindow::mnuOpenClick);
    on(mnuCloseAnimation, &MainWindow::mnuCloseAnimationClick);
    on(mnuSave, &MainWindow::mnuSaveClick);
    on(mnuSaveAs, &MainWindow::mnuSaveAsClick);
    on(mnuTemplates, &MainWindow::mnuTemplatesClick);
    on(mnuPublish, &MainWindow::mnuPublishClick);
    on(mnuQuit, &MainWindow::mnuQuitClick);
    on(mnuAbout, &MainWindow::mnuAboutClick);
    on(mnuUndo, &MainWindow::mnuUndoClick);
    on(mnuRedo, &MainWindow::mnuRedoClick);
    connect(&document_, &ProjectDocument::aboutToReset, this,
            [this] { guarded([&] { documentAboutToReset(); }); });
    connect(&document_, &ProjectDocument::reset, this,
            [this] { guarded([&] { documentReset(); }); });
    // indexChanged and cleanChanged both call historyChanged, so an undo that makes the stack
    // clean again runs it twice.
    connect(&history_.stack(), &QUndoStack::indexChanged, this,
            [this] { guarded([&] { historyChanged(); }); });
    connect(&history_.stack(), &QUndoStack::cleanChanged, this,
            [this] { guarded([&] { historyChanged(); }); });
    on(mnuShowTemplates, &MainWindow::mnuShowTemplatesClick);
    // Two pairs share a handler: Show Animations Templates and From Templates call
    // mnuShowTemplatesClick, Add Animation and Blank Animation call AddAnimation.
    on(mnuNewFromTemplates, &MainWindow::mnuShowTemplatesClick);
    on(mnuAddAnim, &MainWindow::AddAnimation);
    on(mnuNewBlankAnim, &MainWindow::AddAnimation);
    on(animClone, &MainWindow::animCloneClick);
    on(animRename, &MainWindow::animRenameClick);
    on(mnuAnimDelete, &MainWindow::mnuAnimDeleteClick);
    on(mnuSelectAll, &MainWindow::mnuSelectAllClick);
    on(mnuFrameDeselect, &MainWindow::mnuFrameDeselectClick);
    on(mnuDelSel, &MainWindow::mnuDelSelClick);
    on(mnuDelAll, &MainWindow::mnuDelAllClick);

    // The handler runs before the popup so it can set the menu's entries; the position arrives in
    // the viewport's coordinates, hence the mapping from lstAnimation->viewport().
    connect(lstAnimation, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        guarded([&] { AnimMenuPopup(); });
        AnimMenu->popup(lstAnimation->viewport()->mapToGlobal(pos));
    });
    connect(lstFrames, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        guarded([&] { frameMenuPopup(); });
        frameMenu->popup(lstFrames->viewport()->mapToGlobal(pos));
    });

    // A click on the animation list shows the animation; a selection change
    // made with the keyboard waits for the key release.
    connect(lstAnimation, &QAbstractItemView::clicked, this,
            [this] { guarded([&] { lstAnimationClick(); }); });
    // The view's hooks are plain callbacks, each wrapped in the guard; a double-click renames the
    // animation.
    lstAnimation->onMouseDown = [this](QPoint p) { guarded([&] { lstAnimationMouseDown(p); }); };
    lstAnimation->onDrop = [this](QPoint p) { guarded([&] { lstAnimationDragDrop(p); }); };
    lstAnimation->onDoubleClick = [this] { guarded([&] { animRenameClick(); }); };
    lstAnimation->onKeyUp = [this] { guarded([&] { lstAnimationKeyUp(); }); };
    // Selection changes made while applyingEdit_ is set come from a command and are not followed
    // here.
    connect(lstAnimation->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!applyingEdit_)
            guarded([&] { followAnimationSelection(); });
    });

    // Every selection change the user makes in the frame list shows the frame.
    connect(lstFrames, &QAbstractItemView::pressed, this,
            [this] { guarded([&] { lstFramesClick(); }); });
    lstFrames->onMouseDown = [this](QPoint p) { guarded([&] { lstFramesMouseDown(p); }); };
    lstFrames->onDrop = [this](QPoint p) { guarded([&] { lstFramesDragDrop(p); }); };
    // The return value tells the view whether the key was taken: true only for Backspace and
    // Delete. It is assigned before lstFramesKeyDown runs, so it holds whatever that handler does.
    lstFrames->onKeyDown = [this](int key) {
        bool handled = false;
        guarded([&] {
            handled = key == Qt::Key_Backspace || key == Qt::Key_Delete;
            lstFramesKeyDown(key);
        });
        return handled;
    };
    // A key that moved the current row shows the new frame on its release;
    // other keys (a lone modifier, Delete) show nothing and leave playback
    // running, and so do rows moved by a command or by playback.
    lstFrames->onKeyUp = [this] {
        if (lstFrames->takeCurrentMovedByKey())
            guarded([&] { lstFramesClick(); });
    };

    // toggled also fires when the code calls setChecked, which is why setSortNames blocks
    // chkSortNames' signals before setting it.
    connect(chkSortNames, &QCheckBox::toggled, this,
            [this] { guarded([&] { chkSortNamesChange(); }); });
    connect(chkFlipX, &QCheckBox::toggled, this, [this] { guarded([&] { chkFlipXClick(); }); });
    // Flip Y shares the Flip X handler and passes its own caption to it.
    connect(chkFlipY, &QCheckBox::toggled, this,
            [this] { guarded([&] { chkFlipXClick(QStringLiteral("Flip Y")); }); });
    connect(chkStopFrame, &QCheckBox::toggled, this,
            [this] { guarded([&] { chkStopFrameClick(); }); });
    connect(chkExcludeFromAnim, &QCheckBox::toggled, this,
            [this] { guarded([&] { chkExcludeFromAnimClick(); }); });
    connect(chkLoop, &QCheckBox::toggled, this, [this] { guarded([&] { chkLoopClick(); }); });
    // valueChanged fires for every arrow step and every digit typed, each a separate call of
    // edtSpeedChange.
    connect(edtSpeed, &QSpinBox::valueChanged, this,
            [this] { guarded([&] { edtSpeedChange(); }); });
    connect(btnPlay, &QPushButton::clicked, this, [this] { guarded([&] { btnPlayClick(); }); });
    // Files deleted while the editor runs leave the submenu when it opens.
    connect(mnuRecent, &QMenu::aboutToShow, this, [this] { guarded([&] { UpdateParentMenu(); }); });
    connect(btnReloadTexture, &QPushButton::clicked, this,
            [this] { guarded([&] { btnReloadTextureClick(); }); });

    // The preview paints through this callback, so painting goes through the guard too.
    imagePreview->onPaint = [this](QPainter& painter) {
        guarded([&] { imagePreviewPaint(painter); });
    };
    imagePreview->onDoubleClick = [this] { guarded([&] { btnPlayClick(); }); };
    imagePreview->onStep = [this](int delta) { guarded([&] { stepFrame(delta); }); };

    // The timer's three signals drive playback: its start, each step, its stop.
    connect(animTimer, &PlaybackTimer::started, this,
            [this] { guarded([&] { animTimerStartTimer(); }); });
    connect(animTimer, &PlaybackTimer::step, this, [this] { guarded([&] { animTimerTimer(); }); });
    connect(animTimer, &PlaybackTimer::stopped, this,
            [this] { guarded([&] { animTimerStopTimer(); }); });
}

void MainWindow::FormCreate() {
    // The recent-files list lives beside the settings file: for a settings path dir/framelo.ini,
    // localPath is the absolute form of dir followed by a slash.
    const QString localPath = QFileInfo(settingsPath_).absolutePath() + QLatin1Char('/');
    HistoryFiles = std::make_unique<RecentFiles>(settingsPath_, localPath);
    // Sorting starts on; HistoryFiles must already exist when UpdateParentMenu fills the recent
    // submenu from it.
    setSortNames(true);
    UpdateParentMenu();
    mnuNewAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuCloseAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAs->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    mnuPublish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The banner stays until UpdateCaption replaces it.
    setWindowTitle(MainTexts::banner);
    CheckMainForm();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only a show the program asked for restores the stored layout; spontaneous shows sent by the
    // window system, such as a restore from minimized, do not.
    if (!event->spontaneous())
        guarded([&] { FormShow(); });
}

void MainWindow::FormShow() {
    // Hands the settings file and its MAIN section to LoadFormInfo for this window.
    LoadFormInfo(settingsPath_, QStringLiteral("MAIN"), this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close from the window manager can arrive while a load paints its
    // progress dialog; the load finishes first.
    if (BusyIndicator::active()) {
        event->ignore();
        return;
    }
    // The window closes unless FormClose returns false; mayClose stays true if the guarded call
    // ends without assigning it.
    bool mayClose = true;
    guarded([&] { mayClose = FormClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void MainWindow::mnuQuitClick() {
    // Quit goes through close(), so closeEvent's busy check and FormClose apply to it as to the
    // window's close button.
    close();
}

void MainWindow::mnuAboutClick() {
    frmAbout_->execAbout(prompts_);
}

void MainWindow::UpdateParentMenu() {
    // clear() deletes the actions the menu owns, and their connections with them, before the list
    // is read again; each new action captures its path by value.
    mnuRecent->clear();
    for (const QString& path : HistoryFiles->visibleEntries()) {
        QAction* action = mnuRecent->addAction(HistoryFiles->displayName(path));
        connect(action, &QAction::triggered, this,
                [this, path] { guarded([&] { HistoryFilesClickHistoryItem(path); }); });
    }
}

// ---------------------------------------------------------------------------
// Project state

void MainWindow::startNewProject() {
    document_.startNew();
}

void MainWindow::closeProject() {
    // Both explorer windows close before the document lets go of the project they show.
    frmTexturePack_->close();
    frmShowTemplates_->close();
    document_.close();
}

void MainWindow::documentAboutToReset() {
    // Nothing may go on showing an animation or a sprite about to go.
    stopPlayback();
    clearFrameList();
    CurrentFrame = nullptr;
    if (frmTexturePack_)
        frmTexturePack_->letGoOfSprites();
}

void MainWindow::documentReset() {
    // After the reset the pack box, enabled states and caption are worked out again, and the
    // window, the explorer and the preview are repainted.
    showPackBox();
    CheckMainForm();
    UpdateCaption();
    if (frmTexturePack_)
        frmTexturePack_->update();
    update();
    imagePreview->update();
}

void MainWindow::CheckMainForm() {
    const bool open = document_.isOpen();
    // These widgets follow only whether a project is open.
    for (QWidget* w : std::initializer_list<QWidget*>{mnuAddAnimations, chkSortNames, chkLoop,
                                                      edtSpeed, Label1, btnReloadTexture})
        w->setEnabled(open);
    // Play needs a frame of the selected animation to show.
    const Animation* shown = frameModel->animation();
    // Play is enabled only when the frame list shows the selected animation and it has frames:
    // with animation A shown but B selected, it stays disabled.
    btnPlay->setEnabled(open && shown && shown == currentAnimation() && !shown->Frames.isEmpty());
    // The frame check boxes belong to the animation shown.
    syncFrameControls();
    for (QAction* a :
         {mnuShowTemplates, mnuAddAnim, mnuPublish, mnuSave, mnuSaveAs, mnuCloseAnimation})
        a->setEnabled(open);
    // Runs after syncFrameControls, so for a closed project it overrides whatever that set.
    if (!open)
        chkExcludeFromAnim->setEnabled(false);
    // "Add to Animation" follows the animation count after every edit too,
    // not only when its window is activated.
    if (frmTexturePack_)
        frmTexturePack_->FormActivate();
    updateViewMenu();
    // Every change of the project's state passes here: the pack followed on
    // disk is the one loaded now, or none.
    followPackOnDisk();
    // This block runs last and overrides the open-only states above: an open project without a
    // pack ends with Save, Save As and Publish disabled, and with a pack but no animations only
    // Publish stays off.
    if (document_.hasPack()) {
        mnuPublish->setEnabled(project_.Animations.count() > 0);
        mnuSave->setEnabled(true);
        mnuSaveAs->setEnabled(true);
    } else {
        mnuPublish->setEnabled(false);
        mnuSave->setEnabled(false);
        mnuSaveAs->setEnabled(false);
    }
}

void MainWindow::UpdateCaption() {
    // Later tests win: closed beats unnamed, unnamed beats modified or saved, so a modified
    // project never saved shows captionNew.
    QString caption = document_.isModified() ? MainTexts::captionModified : MainTexts::captionSaved;
    if (document_.fileName().isEmpty())
        caption = MainTexts::captionNew;
    if (!document_.isOpen())
        caption = MainTexts::captionClosed;
    setWindowTitle(caption);
}

void MainWindow::setSortNames(bool sorted) {
    {
        const QSignalBlocker blocker(chkSortNames);
        chkSortNames->setChecked(sorted);
    }
    // Start-up, New and loading set the order directly: no undo step.
    Animation* selected = currentAnimation();
    project_.Animations.setSorted(sorted);
    // Rows can be dragged only while the list is unsorted.
    lstAnimation->setDraggable(!sorted);
    if (selected)
        selectAnimation(project_.Animations.indexOfObject(selected));
}

void MainWindow::showPackBox() {
    // Without a pack every value shows "..."; with one, the texture size reads as width x height,
    // such as 1024x512, and the sprite count as a number.
    const QString none = QStringLiteral("...");
    const bool pack = document_.hasPack();
    const PackLocation& location = document_.packLocation();
    const QImage& texture = project_.AnimProject.Texture;
    lblPNGFileName->setText(pack ? location.GfxFile : none);
    lblTXTFileName->setText(pack ? location.DefFile : none);
    lblTextureSize->setText(
        pack ? QStringLiteral("%1x%2").arg(texture.width()).arg(texture.height()) : none);
    lblSprites->setText(pack ? QString::number(project_.Sprites.count()) : none);
}
