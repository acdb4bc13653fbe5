#include "editor/packfixture.h"
#include "formats/inifile.h"
#include "spriteexplorer.h"
#include "studio.h"

#include <QMimeData>
#include <QSlider>
#include <QToolButton>

#include <QtTest>

using namespace packfixture;

namespace {

QStringList shownNames(QListView& list) {
    QStringList names;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        names << list.model()->index(row, 0).data().toString();
    return names;
}

} // namespace

class tst_SpriteExplorer : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void filterShowsMatchesAndCount_data();
    void filterShowsMatchesAndCount();
    void selectionAndAddWorkOnShownRows();
    void escapeClearsTheFilter();
    void previewFollowsTheCurrentSprite();
    void gridViewIsRemembered();
    void draggedSpritesAreThePacksRows();
};

void tst_SpriteExplorer::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

void tst_SpriteExplorer::filterShowsMatchesAndCount_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << "" << QStringList{"walk_00", "walk_01", "Run_10", "idle", "walk_11"};
    QTest::newRow("substring, any case") << "WALK" << QStringList{"walk_00", "walk_01", "walk_11"};
    QTest::newRow("question mark") << "_?1" << QStringList{"walk_01", "walk_11"};
    QTest::newRow("star") << "r*0" << QStringList{"Run_10"};
    QTest::newRow("nothing") << "jump" << QStringList{};
}

void tst_SpriteExplorer::filterShowsMatchesAndCount() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    EditorFixture f;
    f.main->startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"walk_00", "walk_01", "Run_10", "idle", "walk_11"}));
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    auto* list = widget<QListView>(explorer, "spriteList");
    auto* field = widget<QLineEdit>(explorer, "edtSpriteFilter");
    QCOMPARE(field->placeholderText(), QString("Filter"));
    QTest::keyClicks(field, pattern);
    QCOMPARE(shownNames(*list), shown);
    QCOMPARE(widget<QLabel>(explorer, "lblSpriteCount")->text(),
             QString("%1 of 5").arg(shown.size()));
    // The first match is chosen and shown; with none, nothing is.
    if (shown.isEmpty()) {
        QCOMPARE(explorer.currentSprite(), nullptr);
    } else {
        QVERIFY(explorer.currentSprite());
        QCOMPARE(explorer.currentSprite()->SpriteName, shown.first());
    }
}

void tst_SpriteExplorer::selectionAndAddWorkOnShownRows() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"walk_00", "run_00", "walk_01", "run_01", "walk_02"}));
    Animation* walk = addAnimation(m, "WALK", {});
    showAnimation(m, walk);
    SpriteExplorer& explorer = *m.frmTexturePack();
    auto* list = widget<QListView>(explorer, "spriteList");
    // Everything selected, then filtered: only the shown rows stay selected.
    list->selectAll();
    explorer.setFilterText(QStringLiteral("walk"));
    QCOMPARE(explorer.selectedSpriteRows(), (std::vector<int>{0, 2, 4}));
    // Shown rows 1 and 2 are the pack's sprites 2 and 4.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Deselect);
    QCOMPARE(explorer.selectedSpriteRows(), (std::vector<int>{2, 4}));
    explorer.windowActivated();
    pressButton(explorer, "btnAddFrame");
    QCOMPARE(frameNames(*walk), QStringList({"walk_01", "walk_02"}));
    QCOMPARE(m.history().stack().undoText(), QString("Add Frames"));
    // Clearing the filter keeps what was selected, in the pack's rows.
    explorer.setFilterText(QString());
    QCOMPARE(explorer.selectedSpriteRows(), (std::vector<int>{2, 4}));
    QCOMPARE(list->model()->rowCount(), 5);
}

void tst_SpriteExplorer::escapeClearsTheFilter() {
    QTemporaryDir dir;
    EditorFixture f;
    f.main->startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"a_1", "b_1", "a_2"}));
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    auto* field = widget<QLineEdit>(explorer, "edtSpriteFilter");
    QTest::keyClicks(field, "b");
    QCOMPARE(widget<QLabel>(explorer, "lblSpriteCount")->text(), QString("1 of 3"));
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->text().isEmpty());
    QCOMPARE(widget<QLabel>(explorer, "lblSpriteCount")->text(), QString("3 of 3"));
    // b_1 stays the chosen sprite.
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("b_1"));
}

void tst_SpriteExplorer::previewFollowsTheCurrentSprite() {
    QTemporaryDir dir;
    EditorFixture f;
    f.main->startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"apple", "banana", "cherry", "bean"}));
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    auto* list = widget<QListView>(explorer, "spriteList");
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("apple"));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("banana"));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("bean"));
    QTest::keyClick(list, Qt::Key_PageUp);
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("apple"));
    // Type-ahead.
    QTest::keyClicks(list, "ch");
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("cherry"));
    // Filtered, the rows move, the sprites shown stay right.
    explorer.setFilterText(QStringLiteral("b"));
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("banana"));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(explorer.currentSprite()->SpriteName, QString("bean"));
}

void tst_SpriteExplorer::gridViewIsRemembered() {
    QTemporaryDir dir;
    EditorFixture f;
    f.main->startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"a_1", "b_1", "a_2"}));
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    auto* list = widget<QListView>(explorer, "spriteList");
    QCOMPARE(list->viewMode(), QListView::ListMode);
    QVERIFY(!widget<QSlider>(explorer, "sldThumbnailSize")->isEnabled());
    widget<QToolButton>(explorer, "btnGridView")->click();
    QVERIFY(explorer.isGridView());
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QVERIFY(widget<QSlider>(explorer, "sldThumbnailSize")->isEnabled());
    explorer.setThumbnailSize(96);
    // Cells stay put: sprites only leave the grid, by dragging.
    QCOMPARE(list->movement(), QListView::Static);
    QCOMPARE(list->dragDropMode(), QAbstractItemView::DragOnly);
    const IniFile ini = IniFile::read(f.settingsPath);
    QCOMPARE(ini.value("PREVIEW", "ExplorerGridView"), QString("1"));
    QCOMPARE(ini.value("PREVIEW", "ExplorerThumbnailSize"), QString("96"));
    // A new start comes back to the grid.
    f.main.reset();
    f.main = createWindows(f.settingsPath, f.prompts);
    SpriteExplorer& again = *f.main->frmTexturePack();
    QVERIFY(again.isGridView());
    QCOMPARE(widget<QSlider>(again, "sldThumbnailSize")->value(), 96);
}

void tst_SpriteExplorer::draggedSpritesAreThePacksRows() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"walk_00", "run_00", "walk_01", "run_01"}));
    SpriteExplorer& explorer = *m.frmTexturePack();
    explorer.setFilterText(QStringLiteral("run"));
    auto* list = widget<QListView>(explorer, "spriteList");
    std::unique_ptr<QMimeData> mime(
        list->model()->mimeData({list->model()->index(1, 0), list->model()->index(0, 0)}));
    QCOMPARE(mime->data("application/x-framelo-sprite-rows"), QByteArray("1\n3"));
    QCOMPARE(mime->text(), QString("run_00\nrun_01"));

    // Dropped on the frame list's first row, upper half: before it; below
    // the rows: at the end.
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    Animation* walk = addAnimation(m, "WALK", {"walk_00", "walk_01"});
    showAnimation(m, walk);
    auto* rows = widget<FrameListView>(m, "lstFrames");
    const QRect first = rows->visualRect(frameModel(m)->index(0));
    m.dropSpritesOnFrames(first.topLeft() + QPoint(2, 1), {1});
    QCOMPARE(frameNames(*walk), QStringList({"run_00", "walk_00", "walk_01"}));
    m.dropSpritesOnFrames(first.bottomLeft() + QPoint(2, 0), {3});
    QCOMPARE(frameNames(*walk), QStringList({"run_00", "run_01", "walk_00", "walk_01"}));
    m.dropSpritesOnFrames(QPoint(2, rows->viewport()->height() - 2), {1, 3});
    QCOMPARE(frameNames(*walk),
             QStringList({"run_00", "run_01", "walk_00", "walk_01", "run_00", "run_01"}));
    QCOMPARE(m.history().stack().undoText(), QString("Add Frames"));
}

QTEST_MAIN(tst_SpriteExplorer)
#include "tst_spriteexplorer.moc"
