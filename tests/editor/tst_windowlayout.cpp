/*
 * Tests where the editor's windows open and what the View menu offers. Each test builds its own
 * EditorFixture, and some write an INI settings file before windows are created or opened. The
 * placement test checks a restored window against its section's Width, Height, Top and Left, then
 * reads the section back after close. The View menu tests check the menu's order, which entries
 * are enabled with and without a project or pack, and that closed explorers come back. The last
 * test checks that the templates explorer is moved beside the templates editor when its saved
 * place overlaps it.
 */
#include "formats/formlayout.h"
#include "formats/inifile.h"
#include "packfixture.h"
#include "spriteexplorer.h"
#include "templateseditor.h"
#include "templatesexplorer.h"
#include "windowlayout.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Replaces the whole file, so each test writes every section it relies on; false on a failed open
// or a short write.
bool writeSettings(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The bounds a section holds, in the order they are written.
QList<int> storedBounds(const QString& ini, const QString& section) {
    // Reads the file again on every call, so it sees what the windows wrote when they closed.
    const IniFile file = IniFile::read(ini);
    QList<int> values;
    // A key the window never wrote reads as AbsentValue rather than as a stored number.
    for (const char* key : {"Width", "Height", "Top", "Left", "state"})
        values << file.intValue(section, QString::fromLatin1(key), AbsentValue);
    return values;
}

// Top-level menu titles in bar order.
QStringList menuBarTexts(QMenuBar* bar) {
    QStringList texts;
    for (const QAction* action : bar->actions())
        texts << action->text();
    return texts;
}

} // namespace

// Each test slot makes its own EditorFixture, so no window or settings file carries over from one
// test to the next.
class tst_WindowLayout : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void savedPlaceComesBackStartAfterStart_data();
    void savedPlaceComesBackStartAfterStart();
    void viewMenu();
    void viewMenuBringsBackTheSpriteExplorer();
    void viewMenuBringsBackTheTemplatesExplorer();
    void templatesExplorerOpensBesideTheEditor();
};

void tst_WindowLayout::cleanup() {
    // Hidden, not deleted: the fixtures own the windows and destroy them.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

void tst_WindowLayout::savedPlaceComesBackStartAfterStart_data() {
    // One row per INI section; only that section's window is placed and checked.
    QTest::addColumn<QString>("section");
    QTest::newRow("main window") << "MAIN";
    QTest::newRow("sprite explorer") << "EXPLORER";
    QTest::newRow("templates explorer") << "TEMPLATES_EXPLORER";
}

void tst_WindowLayout::savedPlaceComesBackStartAfterStart() {
    QFETCH(QString, section);
    EditorFixture f;
    // Same order as storedBounds reads them: Width 700, Height 560, Top 150, Left 200, state 0.
    const QList<int> saved{700, 560, 150, 200, 0};
    QVERIFY(writeSettings(f.settingsPath, QString("[%1]\nWidth=700\nHeight=560\nTop=150\n"
                                                  "Left=200\nstate=0\n")
                                              .arg(section)
                                              .toUtf8()));
    // Any section other than the two explorers means the main window itself.
    const auto windowOf = [&](MainWindow& main) -> QWidget* {
        if (section == "EXPLORER")
            return main.frmTexturePack();
        if (section == "TEMPLATES_EXPLORER")
            return main.frmShowTemplates();
        return &main;
    };
    // Five starts from the same file: any start that saved a slightly different place (say the
    // inner corner instead of the frame's) would drift, and a later start would catch it.
    for (int start = 0; start < 5; ++start) {
        // The previous windows go before the next set is created from the settings file.
        f.main.reset();
        f.main = createWindows(f.settingsPath, f.prompts);
        MainWindow& main = *f.main;
        main.show();
        QWidget* window = windowOf(main);
        window->show();
        // Lets the show and the placement take effect before the geometry is read.
        QApplication::processEvents();
        // The frame's outer corner holds Left as x and Top as y, hence (200, 150); the size
        // compared is the inner size.
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(200, 150));
        QCOMPARE(window->size(), QSize(700, 560));
        // Positions are only exact when the frame is part of the sums.
        if (start == 0 && window->frameGeometry() == window->geometry())
            qWarning("the platform gives windows no frame: the margins are not exercised");
        // Closing must not be refused, and the bounds are read back only after it.
        QVERIFY(main.close());
        QCOMPARE(storedBounds(f.settingsPath, section), saved);
    }
}

void tst_WindowLayout::viewMenu() {
    EditorFixture f;
    MainWindow& m = *f.main;
    // widget<> must find the same menu as a plain findChild by name.
    QCOMPARE(widget<QMenu>(m, "mnuView"), m.findChild<QMenu*>("mnuView"));
    QCOMPARE(widget<QMenu>(m, "mnuView")->title(), QString("View"));
    // After the File menu and any menu between it and "?".
    const QStringList bar = menuBarTexts(m.menuBar());
    QCOMPARE(bar.first(), QString("File"));
    // View sits just before "?", however many menus come between it and File.
    QCOMPARE(bar.mid(bar.size() - 2), QStringList({"View", "?"}));
    QCOMPARE(m.findChild<QAction*>("mnuShowExplorer")->text(), QString("Sprite Explorer"));
    QCOMPARE(m.findChild<QAction*>("mnuShowTemplatesExplorer")->text(),
             QString("Animations Templates Explorer"));
    QCOMPARE(widget<QMenu>(m, "mnuView")->actions().mid(0, 2),
             QList<QAction*>({widget<QAction>(m, "mnuShowExplorer"),
                              widget<QAction>(m, "mnuShowTemplatesExplorer")}));
    QCOMPARE(m.findChild<QAction*>("mnuAutoReload")->text(),
             QString("Reload Texture Pack Automatically"));
    QVERIFY(widget<QMenu>(m, "mnuView")->actions().contains(widget<QAction>(m, "mnuAutoReload")));
    // The whole menu, in order; an empty text is a separator.
    QStringList entries;
    for (const QAction* action : widget<QMenu>(m, "mnuView")->actions())
        entries << action->text();
    // Empty entries are the menu's separators.
    QCOMPARE(entries,
             QStringList({"Sprite Explorer", "Animations Templates Explorer", "",
                          "Reload Texture Pack Automatically", "", "Zoom In", "Zoom Out",
                          "Actual Size", "Checkerboard", "Onion Skin",
                          "Align Frames by Trim Offsets", "", "Previous Frame", "Next Frame", "",
                          "Preview Background...", "Pixel Grid", "Onion Skin Settings..."}));
    // On by default, and an option rather than a command.
    QVERIFY(widget<QAction>(m, "mnuAutoReload")->isCheckable());
    QVERIFY(widget<QAction>(m, "mnuAutoReload")->isChecked());
    QVERIFY(widget<QAction>(m, "mnuAutoReload")->isEnabled());
    // Nothing to explore before a project is open.
    QVERIFY(!widget<QAction>(m, "mnuShowExplorer")->isEnabled());
    QVERIFY(!widget<QAction>(m, "mnuShowTemplatesExplorer")->isEnabled());
}

void tst_WindowLayout::viewMenuBringsBackTheSpriteExplorer() {
    // Holds the pack files; removed when the test ends.
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    // A new project without a pack yet: no sprites to show.
    f.prompts.files.push_back(std::nullopt);
    widget<QAction>(m, "mnuNewAnimation")->trigger();
    // The project is started directly after New has used the queued file answer.
    m.startNewProject();
    QVERIFY(!widget<QAction>(m, "mnuShowExplorer")->isEnabled());
    // QAction::trigger does nothing on a disabled action, so the explorer must stay hidden.
    widget<QAction>(m, "mnuShowExplorer")->trigger();
    QVERIFY(!m.frmTexturePack()->isVisible());

    const QString txt =
        packfixture::writePack(dir.path(), "hero", packfixture::coordinateImage(8, 8),
                               {packfixture::spriteLine("A", 0, 0, 4, 4)});
    // Opening a pack alone must show the explorer and enable its menu entry.
    packfixture::openPack(f, txt);
    QVERIFY(m.frmTexturePack()->isVisible());
    QVERIFY(widget<QAction>(m, "mnuShowExplorer")->isEnabled());
    // Closed by the window manager's close button: it comes back from the menu.
    QVERIFY(m.frmTexturePack()->close());
    QVERIFY(!m.frmTexturePack()->isVisible());
    widget<QAction>(m, "mnuShowExplorer")->trigger();
    QVERIFY(m.frmTexturePack()->isVisible());
    // Showing the explorer again must not load the pack a second time.
    QCOMPARE(m.project().Sprites.count(), 1);
    // Shown again, nothing else changes.
    widget<QAction>(m, "mnuShowExplorer")->trigger();
    QVERIFY(m.frmTexturePack()->isVisible());
    QCOMPARE(m.project().Sprites.count(), 1);

    // Closed without saving: no pack, nothing to bring back.
    f.prompts.answers.push_back(PromptAnswer::No);
    widget<QAction>(m, "mnuCloseAnimation")->trigger();
    QVERIFY(!m.frmTexturePack()->isVisible());
    // Stands in for opening the View menu, which refreshes its entries' enabled state.
    emit widget<QMenu>(m, "mnuView")->aboutToShow();
    QVERIFY(!widget<QAction>(m, "mnuShowExplorer")->isEnabled());
    QVERIFY(!widget<QAction>(m, "mnuShowTemplatesExplorer")->isEnabled());
    widget<QAction>(m, "mnuShowExplorer")->trigger();
    QVERIFY(!m.frmTexturePack()->isVisible());
    // The save prompt is the only message shown in the whole test.
    QCOMPARE(f.prompts.messageTexts(), QStringList{"Save Current project before close?"});
}

void tst_WindowLayout::viewMenuBringsBackTheTemplatesExplorer() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    f.prompts.files.push_back(std::nullopt);
    widget<QAction>(m, "mnuNewAnimation")->trigger();
    m.startNewProject();
    // Unlike the sprite explorer, this needs only a project, not a pack.
    QVERIFY(widget<QAction>(m, "mnuShowTemplatesExplorer")->isEnabled());
    TemplatesExplorer* explorer = m.frmShowTemplates();
    widget<QAction>(m, "mnuShowTemplatesExplorer")->trigger();
    QVERIFY(explorer->isVisible());
    QVERIFY(explorer->close());
    widget<QAction>(m, "mnuShowTemplatesExplorer")->trigger();
    QVERIFY(explorer->isVisible());
}

void tst_WindowLayout::templatesExplorerOpensBesideTheEditor() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.show();
    f.prompts.files.push_back(std::nullopt);
    widget<QAction>(m, "mnuNewAnimation")->trigger();
    m.startNewProject();
    TemplatesEditor* editor = m.frmTemplates();
    TemplatesExplorer* explorer = m.frmShowTemplates();
    // The explorer's saved place is on top of the editor's.
    QVERIFY(writeSettings(f.settingsPath, "[TEMPLATES]\nWidth=400\nHeight=500\nTop=100\nLeft=100\n"
                                          "state=0\n[TEMPLATES_EXPLORER]\nWidth=280\n"
                                          "Height=443\nTop=120\nLeft=150\nstate=0\n"));
    widget<QAction>(m, "mnuTemplates")->trigger();
    QApplication::processEvents();
    QVERIFY(editor->isVisible());
    widget<QAction>(m, "mnuShowTemplatesExplorer")->trigger();
    QApplication::processEvents();
    QVERIFY(explorer->isVisible());
    // Moved clear of the editor, level with its top, to its right.
    QVERIFY(!explorer->frameGeometry().intersects(editor->frameGeometry()));
    QCOMPARE(explorer->frameGeometry().top(), editor->frameGeometry().top());
    QVERIFY(explorer->frameGeometry().left() > editor->frameGeometry().right());

    // Away from the editor, the saved place holds.
    explorer->close();
    // Left=700 is past the editor's right edge at 500, so nothing overlaps.
    QVERIFY(writeSettings(f.settingsPath, "[TEMPLATES]\nWidth=400\nHeight=500\nTop=100\nLeft=100\n"
                                          "state=0\n[TEMPLATES_EXPLORER]\nWidth=280\n"
                                          "Height=443\nTop=120\nLeft=700\nstate=0\n"));
    widget<QAction>(m, "mnuShowTemplatesExplorer")->trigger();
    QApplication::processEvents();
    QCOMPARE(explorer->frameGeometry().topLeft(), QPoint(700, 120));
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
