#include "mainwindow.h"

#include "about.h"
#include "artwork.h"
#include "busy.h"
#include "formats/recentfiles.h"
#include "longtask.h"
#include "mainwindow/animationlistpanel.h"
#include "mainwindow/controls.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"
#include "mainwindow/packchangedbar.h"
#include "mainwindow/previewpanel.h"
#include "nameinput.h"
#include "playback/playbacktimer.h"
#include "recoverykeeper.h"
#include "spriteexplorer.h"
#include "templateseditor.h"
#include "templatesexplorer.h"
#include "widgets.h"
#include "windowlayout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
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
#include <QStatusBar>
#include <QVBoxLayout>

using namespace mainwindow;

MainWindow::MainWindow(const QString& settingsPath, PromptService& prompts)
    : settingsPath_(settingsPath), prompts_(prompts) {
    setObjectName(QStringLiteral("frmMain"));
    buildControls();
    buildMenus();
    buildViewMenu();
    buildPreviewMenu();
    buildBulkMenus();
    connectControls();
    // The designed size, and below it the status bar's line.
    const int status = statusBar()->sizeHint().height();
    resize(668, 531 + status);
    setMinimumSize(668, 531 + status);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    initialize();
    recovery_ = std::make_unique<RecoveryKeeper>(document_);
    // Key events reach a focused widget's own shortcut handling before any
    // filter of the window: only the application's filter sees them first.
    QCoreApplication::instance()->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // The window going is not the user leaving the project: a copy on disk
    // stays for the next start (a clean exit removed it in closeEvent).
    recovery_.reset();
    // The views must let go of the collections before the project goes.
    frameModel->setAnimation(nullptr);
    animationModel->setList(nullptr);
    trimSpritesWatch_->setList(nullptr);
}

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
    auto* anchors = new Anchors(client, clientSize);

    // The texture pack box.
    packBox_ = new PackBox(client);
    anchors->add(packBox_, QRect(16, 8, 636, 128), Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge);

    // The three columns, and above them, while the pack on disk lost sprites
    // that frames use, the bar that asks what to do about it.
    auto* columnsArea = new QWidget(client);
    anchors->add(columnsArea, QRect(16, 152, 636, 343),
                 Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    auto* columnsLayout = new QVBoxLayout(columnsArea);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    packChangedBar_ = new PackChangedBar(columnsArea);
    columnsLayout->addWidget(packChangedBar_);
    columns_ = named(new QSplitter(Qt::Horizontal, columnsArea), "Panel1");
    columns_->setHandleWidth(10);
    columns_->setChildrenCollapsible(false);
    columnsLayout->addWidget(columns_, 1);

    animationPanel_ = new AnimationListPanel(&project_.Animations);
    columns_->addWidget(animationPanel_);

    framePanel_ = new FrameListPanel(&project_.AnimProject.Texture);
    columns_->addWidget(framePanel_);

    previewPanel_ = new PreviewPanel;
    columns_->addWidget(previewPanel_);

    columns_->setStretchFactor(0, 0);
    columns_->setStretchFactor(1, 0);
    columns_->setStretchFactor(2, 1);
    columns_->setSizes({184, 184, 248});
    columns_->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    columns_->handle(2)->setObjectName(QStringLiteral("Splitter2"));

    animationModel = &animationPanel_->model();
    frameModel = &framePanel_->model();
    preview().attach(frameModel, &project_);
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    mnuFile = named(bar->addMenu(QStringLiteral("File")), "mnuFile");
    mnuNewAnimation = makeAction(mnuFile, "mnuNewAnimation", QStringLiteral("New Brevo Animation"));
    mnuNewPackFromImages = makeAction(mnuFile, "mnuNewPackFromImages",
                                      QStringLiteral("New Texture Pack from Images..."));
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
    mnuExport = makeAction(mnuFile, "mnuExport", QStringLiteral("Export Animations..."));
    mnuFile->addSeparator();
    mnuQuit = makeAction(mnuFile, "mnuQuit", QStringLiteral("Quit Brevo Framelo Studio"));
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
    mnuExport->setEnabled(false);
}

void MainWindow::guarded(const std::function<void()>& command) {
    runGuarded(prompts_, command);
}

void MainWindow::connectControls() {
    auto on = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(mnuNewAnimation, &MainWindow::newProjectCommand);
    on(mnuNewPackFromImages, &MainWindow::newPackFromImagesCommand);
    on(mnuOpen, &MainWindow::openCommand);
    on(mnuCloseAnimation, &MainWindow::closeProjectCommand);
    on(mnuSave, &MainWindow::saveCommand);
    on(mnuSaveAs, &MainWindow::saveAsCommand);
    on(mnuTemplates, &MainWindow::editTemplates);
    on(mnuPublish, &MainWindow::publishCommand);
    on(mnuExport, &MainWindow::exportCommand);
    on(mnuQuit, &MainWindow::quitCommand);
    on(mnuAbout, &MainWindow::showAbout);
    on(mnuUndo, &MainWindow::undoEdit);
    on(mnuRedo, &MainWindow::redoEdit);
    connect(&document_, &ProjectDocument::aboutToReset, this,
            [this] { guarded([&] { documentAboutToReset(); }); });
    connect(&document_, &ProjectDocument::reset, this,
            [this] { guarded([&] { documentReset(); }); });
    connect(&history_.stack(), &QUndoStack::indexChanged, this,
            [this] { guarded([&] { historyChanged(); }); });
    connect(&history_.stack(), &QUndoStack::cleanChanged, this,
            [this] { guarded([&] { historyChanged(); }); });
    const auto onAnimations = [this](void (AnimationListPanel::*signal)(),
                                     void (MainWindow::*handler)()) {
        connect(animationPanel_, signal, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    onAnimations(&AnimationListPanel::templatesClicked, &MainWindow::showTemplatesExplorer);
    onAnimations(&AnimationListPanel::addClicked, &MainWindow::newAnimation);
    onAnimations(&AnimationListPanel::cloneClicked, &MainWindow::duplicateAnimation);
    onAnimations(&AnimationListPanel::renameClicked, &MainWindow::renameAnimation);
    onAnimations(&AnimationListPanel::deleteClicked, &MainWindow::deleteCurrentAnimation);
    onAnimations(&AnimationListPanel::menuRequested, &MainWindow::prepareAnimationMenu);
    const auto onFrames = [this](void (FrameListPanel::*signal)(), void (MainWindow::*handler)()) {
        connect(framePanel_, signal, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    onFrames(&FrameListPanel::selectAllClicked, &MainWindow::selectAllFrames);
    onFrames(&FrameListPanel::deselectClicked, &MainWindow::deselectAllFrames);
    onFrames(&FrameListPanel::deleteSelectedClicked, &MainWindow::deleteSelectedFrames);
    onFrames(&FrameListPanel::deleteAllClicked, &MainWindow::deleteAllFrames);

    // A click on the animation list shows the animation; a selection change
    // made with the keyboard waits for the key release.
    onAnimations(&AnimationListPanel::animationClicked, &MainWindow::showSelectedAnimation);
    connect(animationPanel_, &AnimationListPanel::mouseDown, this,
            [this](QPoint p) { guarded([&] { animationPressed(p); }); });
    connect(animationPanel_, &AnimationListPanel::dropped, this,
            [this](QPoint p) { guarded([&] { dropAnimation(p); }); });
    onAnimations(&AnimationListPanel::keyReleased, &MainWindow::animationKeyReleased);
    connect(animationPanel_, &AnimationListPanel::selectionChanged, this, [this] {
        if (!applyingEdit_)
            guarded([&] { followAnimationSelection(); });
    });

    // Every selection change the user makes in the frame list shows the frame.
    connect(framePanel_, &FrameListPanel::frameChosen, this,
            [this] { guarded([&] { showCurrentFrame(); }); });
    connect(framePanel_, &FrameListPanel::mouseDown, this,
            [this](QPoint p) { guarded([&] { framesPressed(p); }); });
    connect(framePanel_, &FrameListPanel::dropped, this,
            [this](QPoint p) { guarded([&] { dropFrames(p); }); });
    connect(framePanel_, &FrameListPanel::keyDown, this,
            [this](int key) { guarded([&] { framesKeyPressed(key); }); });

    onAnimations(&AnimationListPanel::sortToggled, &MainWindow::sortBoxToggled);
    connect(framePanel_, &FrameListPanel::flipToggled, this,
            [this](const QString& text) { guarded([&] { flipBoxToggled(text); }); });
    connect(framePanel_, &FrameListPanel::stopFrameToggled, this,
            [this] { guarded([&] { stopFrameBoxToggled(); }); });
    connect(framePanel_, &FrameListPanel::excludeToggled, this,
            [this] { guarded([&] { excludeStopFrameBoxToggled(); }); });
    connect(previewPanel_, &PreviewPanel::loopToggled, this,
            [this] { guarded([&] { loopBoxToggled(); }); });
    connect(previewPanel_, &PreviewPanel::speedEdited, this,
            [this] { guarded([&] { speedBoxEdited(); }); });
    connect(previewPanel_, &PreviewPanel::playClicked, this,
            [this] { guarded([&] { togglePlayback(); }); });
    // Files deleted while the editor runs leave the submenu when it opens.
    connect(mnuRecent, &QMenu::aboutToShow, this,
            [this] { guarded([&] { rebuildRecentMenu(); }); });
    connect(packBox_, &PackBox::reloadClicked, this,
            [this] { guarded([&] { reloadPackFromDisk(); }); });
    connect(packChangedBar_, &PackChangedBar::applyClicked, this,
            [this] { guarded([&] { applyPendingPack(); }); });
    connect(packChangedBar_, &PackChangedBar::keepClicked, this,
            [this] { guarded([&] { dropPendingPack(); }); });

    connect(previewPanel_, &PreviewPanel::paintRequested, this,
            [this](QPainter& painter) { guarded([&] { drawPreview(painter); }); });
    connect(previewPanel_, &PreviewPanel::stepRequested, this,
            [this](int delta) { guarded([&] { stepFrame(delta); }); });

    onLongTaskRunning(this, [this](bool running) { freezeCommands(running); });

    PlaybackTimer* animTimer = &playTimer();
    connect(animTimer, &PlaybackTimer::started, this,
            [this] { guarded([&] { playbackStarted(); }); });
    connect(animTimer, &PlaybackTimer::step, this, [this] { guarded([&] { playbackTick(); }); });
    connect(animTimer, &PlaybackTimer::stopped, this,
            [this] { guarded([&] { playbackStopped(); }); });
}

void MainWindow::initialize() {
    const QString localPath = QFileInfo(settingsPath_).absolutePath() + QLatin1Char('/');
    HistoryFiles = std::make_unique<RecentFiles>(settingsPath_, localPath);
    setSortNames(true);
    rebuildRecentMenu();
    mnuNewAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuCloseAnimation->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAs->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    mnuPublish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    setWindowTitle(MainTexts::banner);
    updateCommandStates();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        guarded([&] { windowShown(); });
}

void MainWindow::windowShown() {
    restoreWindowLayout(settingsPath_, QStringLiteral("MAIN"), this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Quit while a command runs beside the window: a read or a publish is
    // cancelled, a save finishes, and then the window closes as usual.
    if (longTaskRunning()) {
        event->ignore();
        endLongTaskThen(this, [this] { close(); });
        return;
    }
    if (BusyIndicator::active()) {
        event->ignore();
        return;
    }
    bool mayClose = true;
    guarded([&] { mayClose = windowClosing(); });
    if (mayClose) {
        // A clean exit: what was not saved was let go of on purpose.
        recovery_->discard();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::freezeCommands(bool running) {
    if (!running) {
        for (const QPointer<QAction>& action : frozenActions_)
            if (action)
                action->setEnabled(true);
        frozenActions_.clear();
        return;
    }
    // What only looks at the project, and the way out, stay.
    QList<QAction*> kept = mnuView->actions();
    kept << mnuAbout << mnuQuit;
    QList<QWidget*> windows{this, frmTexturePack_, frmTemplates_, frmShowTemplates_};
    for (QWidget* window : windows) {
        if (!window)
            continue;
        for (QAction* action : window->findChildren<QAction*>()) {
            if (!action->isEnabled() || kept.contains(action) || action->menu())
                continue;
            action->setEnabled(false);
            frozenActions_.emplace_back(action);
        }
    }
}

bool MainWindow::refusedWhileBusy() {
    if (!longTaskRunning())
        return false;
    QApplication::beep();
    return true;
}

void MainWindow::quitCommand() {
    close();
}

void MainWindow::showAbout() {
    frmAbout_->execAbout(prompts_);
}

void MainWindow::rebuildRecentMenu() {
    mnuRecent->clear();
    for (const QString& path : HistoryFiles->visibleEntries()) {
        QAction* action = mnuRecent->addAction(HistoryFiles->displayName(path));
        connect(action, &QAction::triggered, this,
                [this, path] { guarded([&] { openRecentProject(path); }); });
    }
}

QList<int> MainWindow::columnWidths() const {
    return {animationPanel_->width(), framePanel_->width(), previewPanel_->width()};
}

QList<int> MainWindow::columnSizes() const {
    return columns_->sizes();
}

void MainWindow::setColumnSizes(const QList<int>& sizes) {
    columns_->setSizes(sizes);
}

// ---------------------------------------------------------------------------
// Project state

void MainWindow::startNewProject() {
    fileGuard_.release();
    document_.startNew();
}

void MainWindow::closeProject() {
    frmTexturePack_->close();
    frmShowTemplates_->close();
    fileGuard_.release();
    document_.close();
}

void MainWindow::documentAboutToReset() {
    // Nothing may go on showing an animation or a sprite about to go.
    stopPlayback();
    clearFrameList();
    preview().showFrame(nullptr);
    if (frmTexturePack_)
        frmTexturePack_->letGoOfSprites();
    // A pack held for the bar was weighed against the frames about to go.
    dropPendingPack();
}

void MainWindow::documentReset() {
    if (recovery_)
        recovery_->projectChanged();
    showPackBox();
    updateCommandStates();
    updateCaption();
    if (frmTexturePack_)
        frmTexturePack_->update();
    update();
    preview().update();
}

void MainWindow::updateCommandStates() {
    const bool open = document_.isOpen();
    animationPanel_->setProjectOpen(open);
    packBox_->setReloadEnabled(open);
    // The frame check boxes, Loop, the speed and Play belong to the
    // animation shown.
    syncFrameControls();
    for (QAction* a : {mnuPublish, mnuExport, mnuSave, mnuSaveAs, mnuCloseAnimation})
        a->setEnabled(open);
    if (!open)
        framePanel_->disableExclude();
    // "Add to Animation" follows the animation count after every edit too,
    // not only when its window is activated.
    if (frmTexturePack_)
        frmTexturePack_->windowActivated();
    updateViewMenu();
    updateBulkCommands();
    // Every change of the project's state passes here: the pack followed on
    // disk is the one loaded now, or none.
    followPackOnDisk();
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

void MainWindow::updateCaption() {
    QString caption = document_.isModified() ? MainTexts::captionModified : MainTexts::captionSaved;
    if (document_.fileName().isEmpty())
        caption = MainTexts::captionNew;
    if (!document_.isOpen())
        caption = MainTexts::captionClosed;
    setWindowTitle(caption);
}

void MainWindow::setSortNames(bool sorted) {
    animationPanel_->setSortSilently(sorted);
    // Start-up, New and loading set the order directly: no undo step.
    Animation* selected = currentAnimation();
    project_.Animations.setSorted(sorted);
    animationPanel_->setDraggable(!sorted);
    if (selected)
        selectAnimation(project_.Animations.indexOfObject(selected));
}

void MainWindow::showPackBox() {
    packBox_->showPack(document_);
}
