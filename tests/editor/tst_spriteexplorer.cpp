#include "editor/packfixture.h"
#include "spriteexplorer.h"

#include <QtTest>

using namespace packfixture;

namespace {

// A pack of the given sprite names, 4 x 4 each along the top of a picture.
QString writeNamedPack(const QString& dir, const QStringList& names) {
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines << spriteLine(names[i], 4 * i, 0, 4, 4);
    return writePack(dir, QStringLiteral("pack"), coordinateImage(4 * int(names.size()), 4), lines);
}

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

QTEST_MAIN(tst_SpriteExplorer)
#include "tst_spriteexplorer.moc"
