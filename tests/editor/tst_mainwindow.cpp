#include "about.h"
#include "formats/formlayout.h"
#include "formats/inifile.h"
#include "formats/recentfiles.h"
#include "frameloerror.h"
#include "nameinput.h"
#include "spriteexplorer.h"
#include "support/editorfixture.h"
#include "templateseditor.h"
#include "templatesexplorer.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>

#include <new>

namespace {

QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void startUpCreatesSixWindowsInOrder();
    void startUpState();
    void menuBarEntries_data();
    void menuBarEntries();
    void contextMenus();
    void fileDialogs();
    void controlsOfTheLayout();
    void caption_data();
    void caption();
    void checkMainForm_data();
    void checkMainForm();
    void newAndCloseProject();
    void newProjectReleasesFrames();
    void checkIfPresentIsCaseSensitive();
    void saveBeforeCloseAnsweredNo();
    void commandGuardShowsTheErrorText_data();
    void commandGuardShowsTheErrorText();
    void messageBoxShowsDetailAndWholeTitle_data();
    void messageBoxShowsDetailAndWholeTitle();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void minimumSizeKeepsColumns();
    void widerWindowWidensPackBoxAndPreview();
    void recentEntriesHideDeletedFiles();
    void recentMenuKeepsTenLiveEntries();
    void layoutRestore_data();
    void layoutRestore();
    void closingSavesVisibleWindowsOnly();
    void closingWithUnwritableSettingsStillCloses();
    void aboutBox();
};

void tst_MainWindow::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

void tst_MainWindow::startUpCreatesSixWindowsInOrder() {
    EditorFixture f;
    MainWindow& m = *f.main;
    QCOMPARE(m.objectName(), QString("frmMain"));
    QCOMPARE(m.frmTexturePack()->windowTitle(), QString("Sprite Explorer"));
    QCOMPARE(m.frmTemplates()->windowTitle(), QString("Animations Naming Templates Manager"));
    QCOMPARE(m.frmShowTemplates()->windowTitle(), QString("Animations Templates"));
    QCOMPARE(m.frmAbout()->windowTitle(), QString("- Brevo Framelo Studio v1.1  - "));
    QCOMPARE(m.frmInput()->objectName(), QString("frmInput"));
    // Created in start-up order: each is a child of the main window, in order.
    QStringList order;
    for (QObject* child : m.children())
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow() &&
            child->objectName().startsWith("frm"))
            order << child->objectName();
    QCOMPARE(order, QStringList({"frmTexturePack", "frmAbout", "frmTemplates", "frmShowTemplates",
                                 "frmInput"}));
    for (QWidget* w :
         std::initializer_list<QWidget*>{m.frmTexturePack(), m.frmAbout(), m.frmTemplates(),
                                         m.frmShowTemplates(), m.frmInput()})
        QVERIFY(w->isHidden());
    QCOMPARE(m.frmTexturePack()->minimumSize(), QSize(252, 452));
    QCOMPARE(m.frmTexturePack()->size(), QSize(252, 452));
    QCOMPARE(m.frmTemplates()->size(), QSize(387, 383));
    QCOMPARE(m.frmTemplates()->minimumSize(), m.frmTemplates()->maximumSize());
    QCOMPARE(m.frmShowTemplates()->minimumSize(), QSize(280, 443));
    QCOMPARE(m.frmInput()->size(), QSize(304, 96));
    QCOMPARE(m.frmAbout()->size(), QSize(481, 197));
}

void tst_MainWindow::startUpState() {
    EditorFixture f;
    MainWindow& m = *f.main;
    QVERIFY(m.windowTitle().startsWith("- Brevo Framelo Studio v1.1  - "));
    QVERIFY(m.windowTitle().size() > QString("- Brevo Framelo Studio v1.1  - ").size());
    const ProjectState& p = m.project().AnimProject;
    QVERIFY(!p.IsOpen);
    QVERIFY(!p.TextureLoaded);
    QVERIFY(!m.document().isModified());
    QVERIFY(p.FileName.isEmpty());
    // The designed size, and below it the status bar's line.
    const int status = m.statusBar()->sizeHint().height();
    QCOMPARE(m.size(), QSize(668, 531 + status));
    QCOMPARE(m.minimumSize(), QSize(668, 531 + status));
    QVERIFY(widget<QCheckBox>(m, "chkSortNames")->isChecked());
    QVERIFY(m.project().Animations.isSorted());
    QVERIFY(widget<QCheckBox>(m, "chkLoop")->isChecked());
    QCOMPARE(widget<QSpinBox>(m, "edtSpeed")->value(), 250);
    QCOMPARE(widget<QSpinBox>(m, "edtSpeed")->minimum(), 10);
    QCOMPARE(widget<QSpinBox>(m, "edtSpeed")->maximum(), 5000);
    QCOMPARE(widget<QPushButton>(m, "btnPlay")->text(), QString("Play"));
    QVERIFY(widget<QMenu>(m, "mnuRecent")->actions().isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{
             widget<DropDownButton>(m, "mnuAddAnimations"), widget<QCheckBox>(m, "chkSortNames"),
             widget<QCheckBox>(m, "chkFlipX"), widget<QCheckBox>(m, "chkFlipY"),
             widget<QCheckBox>(m, "chkStopFrame"), widget<QCheckBox>(m, "chkExcludeFromAnim"),
             widget<QPushButton>(m, "btnPlay"), widget<QCheckBox>(m, "chkLoop"),
             widget<QSpinBox>(m, "edtSpeed"), widget<QLabel>(m, "Label1"),
             widget<QPushButton>(m, "btnReloadTexture")})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QLabel* l : {widget<QLabel>(m, "lblPNGFileName"), widget<QLabel>(m, "lblTXTFileName"),
                      widget<QLabel>(m, "lblTextureSize"), widget<QLabel>(m, "lblSprites")})
        QCOMPARE(l->text(), QString("..."));
}

void tst_MainWindow::menuBarEntries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("new") << "mnuNewAnimation"
                         << "New Brevo Animation" << QKeySequence(Qt::CTRL | Qt::Key_N) << true;
    QTest::newRow("open") << "mnuOpen"
                          << "Open Animation Project" << QKeySequence(Qt::CTRL | Qt::Key_O) << true;
    QTest::newRow("recent") << "mnuRecentAction"
                            << "Open Recent Project..." << QKeySequence() << true;
    QTest::newRow("close") << "mnuCloseAnimation"
                           << "Close Current Animation Project"
                           << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("save") << "mnuSave"
                          << "Save Animation Project" << QKeySequence(Qt::CTRL | Qt::Key_S)
                          << false;
    QTest::newRow("save as") << "mnuSaveAs"
                             << "Save Animation Project As..."
                             << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S) << false;
    QTest::newRow("templates") << "mnuTemplates"
                               << "Animations \"Naming\" Templates" << QKeySequence() << true;
    QTest::newRow("publish") << "mnuPublish"
                             << "Publish Brevo Animation" << QKeySequence(Qt::CTRL | Qt::Key_P)
                             << false;
    QTest::newRow("quit") << "mnuQuit"
                          << "Quit Brevo Framelo Studio" << QKeySequence(Qt::CTRL | Qt::Key_Q)
                          << true;
    QTest::newRow("about") << "mnuAbout"
                           << "About Brevo Framelo" << QKeySequence() << true;
}

void tst_MainWindow::menuBarEntries() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    EditorFixture f;
    auto* action = f.main->findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isEnabled(), enabled);
}

void tst_MainWindow::contextMenus() {
    EditorFixture f;
    MainWindow& m = *f.main;
    QCOMPARE(menuTexts(widget<QMenu>(m, "mnuFile")),
             QStringList({"New Brevo Animation", "New Texture Pack from Images...",
                          "Open Animation Project", "Open Recent Project...", "-",
                          "Close Current Animation Project", "Save Animation Project",
                          "Save Animation Project As...", "-", "Animations \"Naming\" Templates",
                          "Publish Brevo Animation", "Export Animations...", "-",
                          "Quit Brevo Framelo Studio"}));
    QCOMPARE(m.menuBar()->actions().at(1)->text(), QString("Edit"));
    QCOMPARE(menuTexts(widget<QMenu>(m, "mnuEdit")),
             QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste"}));
    QCOMPARE(widget<QAction>(m, "mnuCopy")->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(m.menuBar()->actions().at(2)->text(), QString("Animation"));
    QCOMPARE(menuTexts(widget<QMenu>(m, "mnuAnimation")),
             QStringList({"Create Animations from Sprite Names..."}));
    QCOMPARE(m.menuBar()->actions().last()->text(), QString("?"));
    QCOMPARE(menuTexts(widget<QMenu>(m, "AnimMenu")),
             QStringList({"Show Animations Templates", "-", "Add Animation", "-",
                          "Duplicate Current Animation", "Rename Current Animation", "-",
                          "Delete Current Animation"}));
    QCOMPARE(menuTexts(widget<QMenu>(m, "mnuNewAnim")),
             QStringList({"Blank Animation", "From Templates"}));
    QCOMPARE(menuTexts(widget<QMenu>(m, "frameMenu")),
             QStringList({"Select all Frames", "Deselect all Frames", "-", "Delete Selected Frames",
                          "Delete all Frames"}));
}

void tst_MainWindow::fileDialogs() {
    using namespace MainDialogs;
    QCOMPARE(OpenTexture.title, QString("Open Texture Pack file..."));
    QCOMPARE(OpenTexture.filter, QString("Texture Pack File (*.txt)|*.txt"));
    QCOMPARE(OpenTexture.defaultSuffix, QString(".txt"));
    QVERIFY(dlgOpenProject.title.isEmpty());
    QCOMPARE(dlgOpenProject.filter, QString("Brevo Framelo Project File (*.bfp)|*.bfp"));
    QCOMPARE(dlgSaveProject.title, QString("Save animation project as"));
    QCOMPARE(dlgSaveProject.defaultSuffix, QString(".bfp"));
    QCOMPARE(dlgExport.title, QString("Export Framelo Project"));
    QCOMPARE(dlgExport.filter, QString("Brevo Framelo File (*.bfa)|*.bfa"));
    QCOMPARE(dlgExport.defaultSuffix, QString(".bfa"));
    QCOMPARE(qtFilter(dlgExport.filter), QString("Brevo Framelo File (*.bfa)"));
}

void tst_MainWindow::controlsOfTheLayout() {
    EditorFixture f;
    MainWindow& m = *f.main;
    const QList<QPair<QString, QString>> texts = {{"grpTexturePackName", "Active Texture Pack"},
                                                  {"lblGfxFile", "Graphic File"},
                                                  {"lblDefFile", "Definition File"},
                                                  {"lblTxtSize", "Texture Size"},
                                                  {"lblSpritesDef", "Sprites Defined"},
                                                  {"btnReloadTexture", "Update Texture Pack"},
                                                  {"grpAnimations", "Animations"},
                                                  {"chkSortNames", "Sort Animations Names"},
                                                  {"mnuAddAnimations", "Add Animation...   "},
                                                  {"grpFrames", "Frames"},
                                                  {"chkFlipX", "Flip X"},
                                                  {"chkFlipY", "Flip Y"},
                                                  {"chkStopFrame", "Stop frame"},
                                                  {"chkExcludeFromAnim", "Exclude from animation"},
                                                  {"grpPreview", "Preview"},
                                                  {"chkLoop", "Loop"},
                                                  {"btnPlay", "Play"},
                                                  {"Label1", "Speed (ms)"}};
    for (const auto& [name, text] : texts) {
        QWidget* w = m.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QString shown;
        if (auto* g = qobject_cast<QGroupBox*>(w))
            shown = g->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        QCOMPARE(shown, text);
    }
    for (const char* name : {"Panel1", "Panel2", "Splitter1", "Splitter2", "lstAnimation",
                             "lstFrames", "scrlImage", "imagePreview", "edtSpeed"})
        QVERIFY2(m.findChild<QWidget*>(name), name);
    QCOMPARE(widget<QPushButton>(m, "btnReloadTexture")->toolTip(),
             QString("Reload texture pack and sprite definitions..."));
    QCOMPARE(widget<QGroupBox>(m, "grpAnimations")->toolTip(), QString("Animations defined..."));
    QCOMPARE(widget<QGroupBox>(m, "grpFrames")->toolTip(), QString("Defined animation frames"));
    QCOMPARE(widget<QGroupBox>(m, "grpPreview")->toolTip(), QString("Double Click to Play/Stop"));
    QCOMPARE(widget<QPushButton>(m, "btnReloadTexture")->iconSize(), QSize(32, 32));
    QCOMPARE(widget<QLabel>(m, "lblPNGFileName")->palette().color(QPalette::WindowText),
             QColor(0, 0, 128));
}

void tst_MainWindow::caption_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no project") << false << "" << true << "- Brevo Framelo Studio v1.1 ";
    QTest::newRow("open, never saved, unmodified")
        << true << "" << true << "- Brevo Framelo Studio v1.1  [new project not saved]";
    QTest::newRow("new project") << true << "" << false
                                 << "- Brevo Framelo Studio v1.1  [new project not saved]";
    QTest::newRow("saved") << true << "/tmp/a.bfp" << true
                           << "- Brevo Framelo Studio v1.1  [project saved]";
    QTest::newRow("modified") << true << "/tmp/a.bfp" << false
                              << "- Brevo Framelo Studio v1.1 [project modified not saved]";
    QTest::newRow("closed with a name")
        << false << "/tmp/a.bfp" << false << "- Brevo Framelo Studio v1.1 ";
}

void tst_MainWindow::caption() {
    QFETCH(bool, open);
    QFETCH(QString, fileName);
    QFETCH(bool, saved);
    QFETCH(QString, caption);
    EditorFixture f;
    ProjectState& p = f.main->project().AnimProject;
    p.IsOpen = open;
    p.FileName = fileName;
    if (saved)
        f.main->history().stack().setClean();
    else
        f.main->history().stack().resetClean();
    f.main->updateCaption();
    QCOMPARE(f.main->windowTitle(), caption);
}

void tst_MainWindow::checkMainForm_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("textureLoaded");
    QTest::addColumn<int>("animations");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<bool>("save");
    QTest::newRow("closed") << false << false << 0 << false << false;
    QTest::newRow("open, no pack") << true << false << 0 << false << false;
    QTest::newRow("pack, no animation") << true << true << 0 << false << true;
    QTest::newRow("pack and animations") << true << true << 2 << true << true;
}

void tst_MainWindow::checkMainForm() {
    QFETCH(bool, open);
    QFETCH(bool, textureLoaded);
    QFETCH(int, animations);
    QFETCH(bool, publish);
    QFETCH(bool, save);
    EditorFixture f;
    MainWindow& m = *f.main;
    ProjectState& p = m.project().AnimProject;
    p.IsOpen = open;
    p.TextureLoaded = textureLoaded;
    for (int i = 0; i < animations; ++i)
        m.project().Animations.add(QString("A%1").arg(i), makeAnimation("A", 100));
    widget<QCheckBox>(m, "chkExcludeFromAnim")->setEnabled(true);
    m.updateCommandStates();
    for (QWidget* w : std::initializer_list<QWidget*>{widget<DropDownButton>(m, "mnuAddAnimations"),
                                                      widget<QCheckBox>(m, "chkSortNames"),
                                                      widget<QPushButton>(m, "btnReloadTexture")})
        QCOMPARE(w->isEnabled(), open);
    // Loop and the speed belong to the selected animation, and Play needs a
    // frame of it to show: none is selected here.
    for (QWidget* w : std::initializer_list<QWidget*>{
             widget<QCheckBox>(m, "chkLoop"), widget<QSpinBox>(m, "edtSpeed"),
             widget<QLabel>(m, "Label1"), widget<QPushButton>(m, "btnPlay")})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QAction* a : {widget<QAction>(m, "mnuShowTemplates"), widget<QAction>(m, "mnuAddAnim"),
                       widget<QAction>(m, "mnuCloseAnimation")})
        QCOMPARE(a->isEnabled(), open);
    // The frame boxes belong to the animation shown: none is shown here.
    for (QWidget* w : std::initializer_list<QWidget*>{
             widget<QCheckBox>(m, "chkFlipX"), widget<QCheckBox>(m, "chkFlipY"),
             widget<QCheckBox>(m, "chkStopFrame"), widget<QCheckBox>(m, "chkExcludeFromAnim")})
        QVERIFY(!w->isEnabled());
    if (open && animations > 0) {
        m.selectAnimation(0);
        m.updateCommandStates();
        for (QWidget* w : std::initializer_list<QWidget*>{widget<QCheckBox>(m, "chkFlipX"),
                                                          widget<QCheckBox>(m, "chkFlipY"),
                                                          widget<QCheckBox>(m, "chkStopFrame")})
            QVERIFY(w->isEnabled());
    }
    QCOMPARE(widget<QAction>(m, "mnuPublish")->isEnabled(), publish);
    QCOMPARE(widget<QAction>(m, "mnuSave")->isEnabled(), save);
    QCOMPARE(widget<QAction>(m, "mnuSaveAs")->isEnabled(), save);
}

void tst_MainWindow::newAndCloseProject() {
    EditorFixture f;
    MainWindow& m = *f.main;
    widget<QLabel>(m, "lblSprites")->setText("12");
    m.startNewProject();
    ProjectState& p = m.project().AnimProject;
    QVERIFY(p.IsOpen);
    QVERIFY(!p.TextureLoaded);
    QCOMPARE(p.NextFrameId, 0);
    QCOMPARE(widget<QLabel>(m, "lblSprites")->text(), QString("..."));
    QVERIFY(widget<QAction>(m, "mnuCloseAnimation")->isEnabled());
    QVERIFY(!widget<QAction>(m, "mnuSave")->isEnabled());
    p.Texture = QImage(4, 4, QImage::Format_RGBA8888);
    p.NextFrameId = 7;
    m.closeProject();
    m.closeProject();
    QVERIFY(p.Texture.isNull());
    QVERIFY(p.PreviewBitmap.isNull());
    QVERIFY(!p.IsOpen);
    QVERIFY(!m.document().isModified());
    QCOMPARE(p.NextFrameId, 0);
    QVERIFY(!previewFrame(m));
}

void tst_MainWindow::newProjectReleasesFrames() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject(); // empty: nothing happens
    Sprite sprite;
    sprite.SpriteName = "s";
    for (int i = 0; i < 3; ++i) {
        auto anim = makeAnimation(QString("A%1").arg(i), 100);
        for (int j = 0; j < 4; ++j)
            anim->Frames.append("s", makeFrame(sprite, j));
        m.project().Animations.add(QString("A%1").arg(i), std::move(anim));
    }
    frameModel(m)->setAnimation(m.project().Animations.object(1));
    widget<PreviewSurface>(m, "imagePreview")
        ->showFrame(m.project().Animations.object(1)->Frames.object(2));
    QCOMPARE(widget<FrameListView>(m, "lstFrames")->model()->rowCount(), 4);
    m.startNewProject();
    QCOMPARE(m.project().Animations.count(), 0);
    QCOMPARE(widget<AnimationListView>(m, "lstAnimation")->model()->rowCount(), 0);
    QCOMPARE(widget<FrameListView>(m, "lstFrames")->model()->rowCount(), 0);
    QVERIFY(!previewFrame(m));
}

void tst_MainWindow::checkIfPresentIsCaseSensitive() {
    AnimationList list;
    QCOMPARE(findAnimation(list, "WALK"), -1);
    list.add("WALK", makeAnimation("WALK", 1));
    list.add("walk", makeAnimation("walk", 1));
    list.add("WALK", makeAnimation("WALK", 1));
    QCOMPARE(list.text(findAnimation(list, "walk")), QString("walk"));
    QCOMPARE(findAnimation(list, "Walk"), -1);
    QCOMPARE(findAnimation(list, "WALK"), list.indexOfText("WALK"));
}

void tst_MainWindow::saveBeforeCloseAnsweredNo() {
    EditorFixture f;
    ProjectState& p = f.main->project().AnimProject;
    QVERIFY(f.main->saveBeforeClose());
    QVERIFY(f.prompts.messages.empty());
    p.IsOpen = true;
    f.main->history().stack().resetClean();
    p.FileName = "/tmp/x.bfp";
    f.prompts.answers.push_back(PromptAnswer::No);
    QVERIFY(!f.main->saveBeforeClose());
    QCOMPARE(f.prompts.messages.size(), size_t(1));
    const ShownMessage& shown = f.prompts.messages.front();
    QCOMPARE(shown.text, QString("Save Current project before close?"));
    QCOMPARE(shown.title, QString("Save current project..."));
    QCOMPARE(shown.buttons, PromptButtons::YesNoCancel);
    QCOMPARE(shown.icon, PromptIcon::Question);
    QVERIFY(f.main->document().isModified());
    QCOMPARE(p.FileName, QString("/tmp/x.bfp"));
}

void tst_MainWindow::commandGuardShowsTheErrorText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::newRow("plain") << 0 << "Unable to open file \"x\"" << QString();
    QTest::newRow("a line of a file") << 1 << "\"abc\" is an invalid integer"
                                      << "File: /p/pack.txt\nLine: 12";
    QTest::newRow("a whole file") << 2 << "there is no projectInfo element"
                                  << "File: /p/a.bfp";
    QTest::newRow("out of memory") << 3 << "Not enough memory to finish the command." << QString();
}

// The text stays the error's own; where it stands in which file is the
// message's detail; running out of memory is one more error, never an abort.
void tst_MainWindow::commandGuardShowsTheErrorText() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    ScriptedPrompts prompts;
    bool after = false;
    runGuarded(prompts, [&] {
        switch (kind) {
        case 0:
            throw FrameloError(text);
        case 1:
            throw FrameloError(text, "/p/pack.txt", 12);
        case 2:
            throw FrameloError(text, "/p/a.bfp");
        default:
            throw std::bad_alloc();
        }
    });
    after = true;
    QVERIFY(after);
    QCOMPARE(prompts.messageTexts(), QStringList({text}));
    QCOMPARE(prompts.messages.front().icon, PromptIcon::Error);
    QCOMPARE(prompts.messages.front().detail, detail);
}

void tst_MainWindow::messageBoxShowsDetailAndWholeTitle_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::newRow("short text, long title")
        << "Unable to find texture pack."
        << "Error loading project... and a much longer title" << QString();
    QTest::newRow("one letter") << "x"
                                << "Brevo Framelo Studio"
                                << "File: /p/a.bfp\nLine: 3";
}

void tst_MainWindow::messageBoxShowsDetailAndWholeTitle() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QMessageBox box;
    setUpMessageBox(box, text, title, PromptButtons::Ok, PromptIcon::Error, detail);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.text(), text);
    QCOMPARE(box.informativeText(), detail);
    QFont bold = box.font();
    bold.setBold(true);
    // Room for the title beside the window's icon and its buttons.
    QVERIFY2(box.width() >= QFontMetrics(bold).horizontalAdvance(title) + 100,
             qPrintable(QString::number(box.width())));
    box.close();
}

void tst_MainWindow::enterPressesTheDefaultButton_data() {
    QTest::addColumn<PromptButtons>("buttons");
    QTest::addColumn<std::optional<PromptAnswer>>("defaultAnswer");
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::newRow("question: Yes")
        << PromptButtons::YesNo << std::optional<PromptAnswer>() << QMessageBox::Yes;
    QTest::newRow("question, No asked for")
        << PromptButtons::YesNo << std::optional<PromptAnswer>(PromptAnswer::No) << QMessageBox::No;
    QTest::newRow("three buttons: Yes")
        << PromptButtons::YesNoCancel << std::optional<PromptAnswer>() << QMessageBox::Yes;
    QTest::newRow("three buttons, Cancel asked for")
        << PromptButtons::YesNoCancel << std::optional<PromptAnswer>(PromptAnswer::Cancel)
        << QMessageBox::Cancel;
    QTest::newRow("a button the box has not")
        << PromptButtons::Ok << std::optional<PromptAnswer>(PromptAnswer::No) << QMessageBox::Ok;
}

void tst_MainWindow::enterPressesTheDefaultButton() {
    QFETCH(PromptButtons, buttons);
    QFETCH(std::optional<PromptAnswer>, defaultAnswer);
    QFETCH(QMessageBox::StandardButton, pressed);
    QMessageBox box;
    setUpMessageBox(box, QStringLiteral("Save it there anyway?"), QStringLiteral("Title"), buttons,
                    PromptIcon::Warning, QString(), defaultAnswer);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.standardButton(box.clickedButton()), pressed);
}

void tst_MainWindow::minimumSizeKeepsColumns() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    m.resize(400, 300);
    QCOMPARE(m.size(), QSize(668, 531 + m.statusBar()->sizeHint().height()));
    QVERIFY(widget<QGroupBox>(m, "grpAnimations")->width() >= 184);
    QVERIFY(widget<QGroupBox>(m, "grpFrames")->width() >= 184);
    QVERIFY(widget<QWidget>(m, "Panel2")->width() >= 248);
}

void tst_MainWindow::widerWindowWidensPackBoxAndPreview() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    QApplication::processEvents();
    const int boxWidth = widget<QGroupBox>(m, "grpTexturePackName")->width();
    const int previewWidth = widget<QWidget>(m, "Panel2")->width();
    const int animWidth = widget<QGroupBox>(m, "grpAnimations")->width();
    const int buttonRightGap = widget<QGroupBox>(m, "grpTexturePackName")->width() -
                               widget<QPushButton>(m, "btnReloadTexture")->geometry().right();
    m.resize(m.width() + 200, m.height() + 100);
    QApplication::processEvents();
    QCOMPARE(widget<QGroupBox>(m, "grpTexturePackName")->width(), boxWidth + 200);
    QCOMPARE(widget<QWidget>(m, "Panel2")->width(), previewWidth + 200);
    QCOMPARE(widget<QGroupBox>(m, "grpAnimations")->width(), animWidth);
    QCOMPARE(widget<QGroupBox>(m, "grpTexturePackName")->width() -
                 widget<QPushButton>(m, "btnReloadTexture")->geometry().right(),
             buttonRightGap);
}

void tst_MainWindow::recentEntriesHideDeletedFiles() {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.bfp");
    const QString gone = dir.filePath("gone.bfp");
    for (const QString& path : {kept, gone}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    EditorFixture f;
    f.main->historyFiles().addRecentFile(kept);
    f.main->historyFiles().addRecentFile(gone);
    QFile::remove(gone);
    // A new start reads the list from the settings file.
    f.main.reset();
    f.main = createWindows(f.settingsPath, f.prompts);
    QStringList shown;
    for (QAction* action : widget<QMenu>(*f.main, "mnuRecent")->actions())
        shown << action->text();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().endsWith("kept.bfp"));
}

void tst_MainWindow::recentMenuKeepsTenLiveEntries() {
    // A list of twelve (written by another version, or by hand) with two
    // projects gone since: the ten live ones are listed.
    QTemporaryDir dir;
    EditorFixture f;
    QStringList live;
    QByteArray section = "[History Files]\n";
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QString("p%1.bfp").arg(i, 2, 10, QChar('0')));
        section += QString("File%1=%2\n").arg(i).arg(path).toUtf8();
        if (i == 3 || i == 6)
            continue;
        live << path;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        QFile file(f.settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(section);
    }
    f.main.reset();
    f.main = createWindows(f.settingsPath, f.prompts);
    emit widget<QMenu>(*f.main, "mnuRecent")->aboutToShow();
    QStringList shown;
    for (QAction* action : widget<QMenu>(*f.main, "mnuRecent")->actions())
        shown << action->text();
    QCOMPARE(shown, live);
}

void tst_MainWindow::layoutRestore_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("animListWidth");
    QTest::newRow("normal") << "[MAIN]\nWidth=800\nHeight=600\nTop=40\nLeft=30\nAnimList=220\n"
                               "FrameList=190\nPreview=300\nstate=0\n"
                            << false << QPoint(30, 40) << 220;
    QTest::newRow("maximised") << "[MAIN]\nWidth=800\nHeight=600\nTop=40\nLeft=30\nstate=1\n"
                               << true << QPoint() << 184;
    // At the built-in size the three columns are at their minimum widths.
    QTest::newRow("no state: bounds not applied")
        << "[MAIN]\nWidth=800\nTop=40\nLeft=30\nAnimList=230\n"
        << false << QPoint() << 184;
    QTest::newRow("garbage") << "[MAIN]\nWidth=abc\n\x01\x02garbage\nstate=zz\n[MAIN]\nTop\n"
                             << false << QPoint() << 184;
}

void tst_MainWindow::layoutRestore() {
    QFETCH(QString, section);
    QFETCH(bool, maximised);
    QFETCH(QPoint, position);
    QFETCH(int, animListWidth);
    EditorFixture f;
    {
        QFile file(f.settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(section.toUtf8());
    }
    f.main.reset();
    f.main = createWindows(f.settingsPath, f.prompts);
    MainWindow& m = *f.main;
    const QPoint builtIn = m.frameGeometry().topLeft();
    m.show();
    QApplication::processEvents();
    QCOMPARE(m.isMaximized(), maximised);
    if (!position.isNull()) {
        QCOMPARE(m.frameGeometry().topLeft(), position);
        QCOMPARE(m.size(), QSize(800, 600));
    } else if (!maximised) {
        QCOMPARE(m.frameGeometry().topLeft(), builtIn);
        QCOMPARE(m.size(), QSize(668, 531 + m.statusBar()->sizeHint().height()));
    }
    QCOMPARE(widget<QGroupBox>(m, "grpAnimations")->width(), animListWidth);
}

void tst_MainWindow::closingSavesVisibleWindowsOnly() {
    EditorFixture f;
    {
        QFile file(f.settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[TEMPLATES_EXPLORER]\nWidth=300\nHeight=500\nTop=1\nLeft=2\nstate=0\n"
                   "[History Files]\nFile0=/nowhere/x.bfp\n[Other]\nkey=value\n");
    }
    MainWindow& m = *f.main;
    m.show();
    m.frmTexturePack()->show();
    QApplication::processEvents();
    QVERIFY(m.close());
    const IniFile ini = IniFile::read(f.settingsPath);
    QCOMPARE(ini.keys("MAIN"), QStringList({"Width", "Height", "Top", "Left", "AnimList",
                                            "FrameList", "Preview", "state"}));
    QCOMPARE(ini.intValue("MAIN", "AnimList", 0), 184);
    QCOMPARE(ini.keys("EXPLORER"),
             QStringList({"Width", "Height", "Top", "Left", "Splitter", "state"}));
    QCOMPARE(ini.intValue("EXPLORER", "Splitter", 0), 169);
    QVERIFY(!ini.hasSection("TEMPLATES"));
    QCOMPARE(ini.intValue("TEMPLATES_EXPLORER", "Width", 0), 300);
    QCOMPARE(ini.value("History Files", "File0"), QString("/nowhere/x.bfp"));
    QCOMPARE(ini.value("Other", "key"), QString("value"));
}

void tst_MainWindow::closingWithUnwritableSettingsStillCloses() {
    EditorFixture f;
    // A folder where the settings file should be: it can never be written.
    QVERIFY(QDir().mkpath(f.settingsPath));
    MainWindow& m = *f.main;
    m.show();
    QVERIFY(m.close());
    QVERIFY(!m.isVisible());
    QCOMPARE(f.prompts.messages.size(), size_t(1));
    QVERIFY(f.prompts.messages.front().text.startsWith("Unable to "));
    QVERIFY(f.prompts.messages.front().text.contains("\"" + f.settingsPath + "\""));
}

void tst_MainWindow::aboutBox() {
    EditorFixture f;
    AboutBox& about = *f.main->frmAbout();
    QVERIFY(about.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(widget<QLabel>(about, "Label1")
                ->text()
                .startsWith("This software it's free, but if you use please make\n"
                            "a donation! Support free software !!!\n\nThanks,\n"));
    QCOMPARE(widget<QPushButton>(about, "btnOk")->text(), QString("Ok!"));
    QVERIFY(widget<QPushButton>(about, "btnOk")->isDefault());
    QCOMPARE(widget<QPushButton>(about, "btnOk")->geometry(), QRect(392, 160, 75, 25));
    QCOMPARE(widget<QLabel>(about, "lblTitle")->palette().color(QPalette::WindowText),
             QColor(0, 64, 128));
    f.prompts.modals.push_back([](QDialog& d) {
        auto& box = static_cast<AboutBox&>(d);
        QTest::keyClick(widget<QPushButton>(box, "btnOk"), Qt::Key_Return);
        return box.result();
    });
    chooseAction(*f.main, "mnuAbout");
    QCOMPARE(f.prompts.modalWindows, std::vector<QString>({"frmAbout"}));
    QVERIFY(!about.isVisible());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
