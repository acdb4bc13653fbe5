/*
 * Tests how a texture pack (a PNG plus a definition file of comma-separated sprite lines) is
 * opened in the main window and shown in the sprite explorer. Each test builds an EditorFixture,
 * starts a new project, queues the file the open dialog should return in `f.prompts.files`, then
 * calls `chooseTexturePack` or a menu action. Afterwards it checks the labels, the project state,
 * the explorer's list and visibility, and the messages the fixture recorded. Packs come from the
 * examples directory or are written into a temporary directory by `writePack` or by hand.
 */
#include "spriteexplorer.h"
#include "support/editorfixture.h"
#include "support/filebytes.h"
#include "widgets.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QWindow>
#include <QtTest>

namespace {

// Writes NAME.png (w x h, filled with `fill`) and NAME.txt (the given lines)
// into `dir`; returns the .txt path.
QString writePack(const QTemporaryDir& dir, const QString& name, QSize size,
                  const QByteArray& definitions, QColor fill = Qt::red) {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(fill);
    // The PNG is named after the definition file's base name, which is how the loader finds it
    // next to the `.txt`.
    image.save(dir.filePath(name + ".png"));
    QFile txt(dir.filePath(name + ".txt"));
    // The file is not closed here; the QFile destructor closes and flushes it when the function
    // returns, before the caller reads it.
    txt.open(QIODevice::WriteOnly);
    txt.write(definitions);
    return txt.fileName();
}

} // namespace

// Each `_data` slot supplies the rows for the slot of the same name without the suffix, which runs
// once per row.
class tst_TexturePackWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void openingAPackFillsLabelsAndExplorer();
    void definitionAndImageNames_data();
    void definitionAndImageNames();
    void cancelledDialogLeavesNoProject();
    void missingImage();
    void brokenInput_data();
    void brokenInput();
    void emptyDefinitionFile();
    void spriteIsCentredInThePane_data();
    void spriteIsCentredInThePane();
    void newProjectEmptiesSpriteExplorer();
    void unreadableDefinitionChangesNothing();
    void explorerIsTiedToNoWindow_data();
    void explorerIsTiedToNoWindow();
};

// Runs after every test function, so windows shown by one test are hidden before the next one
// checks visibility.
void tst_TexturePackWindow::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

// A tool window tied to the main window is minimised with it by the window
// manager, and minimising it takes the main window along: the explorer is
// tied to none (under X11, to all of the program's windows, which keeps it
// above them), however it comes to be shown.
void tst_TexturePackWindow::explorerIsTiedToNoWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a pack opened") << "opened";
    QTest::newRow("brought back after a close") << "closed";
    QTest::newRow("a second pack") << "again";
}

void tst_TexturePackWindow::explorerIsTiedToNoWindow() {
    QFETCH(QString, how);
    EditorFixture f;
    MainWindow& m = *f.main;
    // The main window must be shown and exposed so that the explorer gets a native window handle
    // whose transient parent can be checked.
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    m.startNewProject();
    f.prompts.files.push_back(QString(FRAMELO_EXAMPLES "/hero.txt"));
    m.chooseTexturePack();
    SpriteExplorer& explorer = *m.frmTexturePack();
    if (how == QLatin1String("closed")) {
        explorer.close();
        chooseAction(m, "mnuShowExplorer");
    } else if (how == QLatin1String("again")) {
        f.prompts.files.push_back(QString(FRAMELO_EXAMPLES "/hero.txt"));
        // Choosing a new animation takes a No answer and a second file from the scripted queues,
        // so both are pushed before the action runs.
        f.prompts.answers.push_back(PromptAnswer::No);
        chooseAction(m, "mnuNewAnimation");
    }
    QVERIFY(explorer.isVisible());
    QVERIFY(explorer.windowHandle());
    // A null transient parent means the window manager ties the explorer to no other window.
    QCOMPARE(explorer.windowHandle()->transientParent(), nullptr);
    // Still the main window's tool window otherwise: its shortcuts work
    // there, and it lives as long as the main window.
    QCOMPARE(explorer.windowType(), Qt::Tool);
    QCOMPARE(explorer.parentWidget(), &m);
}

void tst_TexturePackWindow::openingAPackFillsLabelsAndExplorer() {
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    f.prompts.files.push_back(QString(FRAMELO_EXAMPLES "/hero.txt"));
    m.chooseTexturePack();
    // The dialog is recorded with its request, so exactly one open dialog and its title can be
    // checked.
    QCOMPARE(f.prompts.fileDialogs.size(), size_t(1));
    QCOMPARE(f.prompts.fileDialogs.front().request.title, QString("Open Texture Pack file..."));
    QCOMPARE(widget<QLabel>(m, "lblPNGFileName")->text(), QString("hero.png"));
    QCOMPARE(widget<QLabel>(m, "lblTXTFileName")->text(), QString("hero.txt"));
    // Size and count come from the example pack: its image is 192 by 96 pixels and its definition
    // file holds 12 sprites.
    QCOMPARE(widget<QLabel>(m, "lblTextureSize")->text(), QString("192x96"));
    QCOMPARE(widget<QLabel>(m, "lblSprites")->text(), QString("12"));
    const Project& p = m.project();
    QVERIFY(p.AnimProject.IsOpen);
    QVERIFY(p.AnimProject.TextureLoaded);
    QVERIFY(m.document().isModified());
    // The project counts as changed but has no file name yet, so it has not been saved anywhere.
    QVERIFY(p.AnimProject.FileName.isEmpty());
    QCOMPARE(p.ProjectInfo.GfxFile, QString("hero.png"));
    QCOMPARE(p.ProjectInfo.DefFile, QString("hero.txt"));
    // The pack path keeps its trailing slash, so a file name can be appended to it directly.
    QCOMPARE(p.ProjectInfo.PackPath, QString(FRAMELO_EXAMPLES "/"));
    QCOMPARE(p.ProjectInfo.ErrorCode, 0);
    SpriteExplorer& explorer = *m.frmTexturePack();
    QVERIFY(explorer.isVisible());
    QCOMPARE(widget<QListView>(explorer, "spriteList")->model()->rowCount(), 12);
    QCOMPARE(widget<QListView>(explorer, "spriteList")->model()->index(0, 0).data().toString(),
             QString("hero_walk_01"));
    // After loading, the first sprite is current and is the only selected row.
    QCOMPARE(explorer.currentSprite(), p.Sprites.object(0));
    QCOMPARE(widget<QListView>(explorer, "spriteList")->selectionModel()->selectedRows().size(), 1);
    QVERIFY(widget<QAction>(m, "mnuSave")->isEnabled());
    // Save is offered at once, but publishing stays disabled with just a pack open.
    QVERIFY(!widget<QAction>(m, "mnuPublish")->isEnabled());
    // A click on another sprite makes it current.
    widget<QListView>(explorer, "spriteList")
        ->setCurrentIndex(widget<QListView>(explorer, "spriteList")->model()->index(3, 0));
    // Setting the index does not change the current sprite by itself; `showCurrentSprite` is what
    // a click would run next.
    explorer.showCurrentSprite();
    QCOMPARE(explorer.currentSprite(), p.Sprites.object(3));
}

void tst_TexturePackWindow::definitionAndImageNames_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("png");
    QTest::newRow("plain") << "pack"
                           << "pack.txt"
                           << "pack.png";
    QTest::newRow("two dots") << "a.b"
                              << "a.b.txt"
                              << "a.b.png";
    // With no extension, `.png` is added to the chosen name as it is, while the TXT label shows
    // the name exactly as chosen.
    QTest::newRow("no extension") << "pack"
                                  << "pack"
                                  << "pack.png";
}

void tst_TexturePackWindow::definitionAndImageNames() {
    QFETCH(QString, base);
    QFETCH(QString, chosen);
    QFETCH(QString, png);
    QTemporaryDir dir;
    // One sprite line with nine fields is enough for a valid pack.
    writePack(dir, base, QSize(8, 4), "s,0,0,2,2,0,0,0,0\n");
    EditorFixture f;
    f.main->startNewProject();
    f.prompts.files.push_back(dir.filePath(chosen));
    f.main->chooseTexturePack();
    // If any message was shown, the failure prints all their texts joined by `|`.
    QVERIFY2(f.prompts.messages.empty(), qPrintable(f.prompts.messageTexts().join('|')));
    QCOMPARE(widget<QLabel>(*f.main, "lblPNGFileName")->text(), png);
    QCOMPARE(widget<QLabel>(*f.main, "lblTXTFileName")->text(), chosen);
    QCOMPARE(widget<QLabel>(*f.main, "lblTextureSize")->text(), QString("8x4"));
    QCOMPARE(f.main->project().Sprites.count(), 1);
}

void tst_TexturePackWindow::cancelledDialogLeavesNoProject() {
    EditorFixture f;
    f.main->startNewProject();
    // An empty file queue makes the scripted dialog return as cancelled.
    f.main->chooseTexturePack(); // no scripted file: cancelled
    const ProjectState& p = f.main->project().AnimProject;
    QVERIFY(!p.IsOpen);
    QVERIFY(!p.TextureLoaded);
    QVERIFY(!widget<QPushButton>(*f.main, "btnPlay")->isEnabled());
    QVERIFY(!widget<QAction>(*f.main, "mnuCloseAnimation")->isEnabled());
    // `...` is the label's text while no pack is loaded.
    QCOMPARE(widget<QLabel>(*f.main, "lblPNGFileName")->text(), QString("..."));
}

void tst_TexturePackWindow::missingImage() {
    QTemporaryDir dir;
    // An empty definition file with no PNG beside it, so the image lookup fails.
    QFile txt(dir.filePath("lonely.txt"));
    QVERIFY(txt.open(QIODevice::WriteOnly));
    txt.close();
    EditorFixture f;
    f.main->startNewProject();
    // Taken before the attempt, to show that a failed load leaves the pack location unchanged.
    const PackLocation before = f.main->project().ProjectInfo;
    f.prompts.files.push_back(txt.fileName());
    f.main->chooseTexturePack();
    QCOMPARE(f.prompts.messages.size(), size_t(1));
    const ShownMessage& shown = f.prompts.messages.front();
    QCOMPARE(shown.text, QString("ERROR: Unable to find texture file..."));
    QCOMPARE(shown.title, QString("Error..."));
    QCOMPARE(shown.buttons, PromptButtons::Ok);
    // A missing image is reported with the Information icon, unlike the parse and load errors in
    // `brokenInput`, which use Error.
    QCOMPARE(shown.icon, PromptIcon::Information);
    QVERIFY(!f.main->project().AnimProject.IsOpen);
    QCOMPARE(f.main->project().ProjectInfo.GfxFile, before.GfxFile);
    QVERIFY(!f.main->frmTexturePack()->isVisible());
}

void tst_TexturePackWindow::brokenInput_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QByteArray>("txt");
    QTest::addColumn<QString>("message");
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    const QByteArray good = pngBytes(image);
    // Half of a valid PNG, so the image cannot be decoded while the definition file is fine.
    QTest::newRow("truncated png") << good.left(good.size() / 2) << QByteArray("a,0,0,1,1,0,0,0,0")
                                   << "Unable to load texture";
    // The second line has only eight fields, so the missing ninth is read as an empty string and
    // rejected as an integer.
    QTest::newRow("eight fields") << good << QByteArray("a,0,0,1,1,0,0,0,0\nb,0,0,1,1,0,0,0\n")
                                  << "\"\" is an invalid integer";
    // 4294967296 is 2^32, one more than the largest 32-bit unsigned value.
    QTest::newRow("beyond 32 bits") << good << QByteArray("a,4294967296,0,1,1,0,0,0,0\n")
                                    << "\"4294967296\" is an invalid integer";
    // Sized by the literal itself (its own NUL left out), so the count cannot
    // run past its end.
    static constexpr char garbage[] = "\x89\x01\x02,\xff\xfe\n\x00\x00";
    QTest::newRow("binary garbage")
        << good << QByteArray(garbage, sizeof garbage - 1) << "is an invalid integer";
}

void tst_TexturePackWindow::brokenInput() {
    QFETCH(QByteArray, png);
    QFETCH(QByteArray, txt);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Both files are written in one loop; each QFile closes when its iteration ends.
    for (const auto& [name, bytes] : {std::pair{QString("p.png"), png}, {QString("p.txt"), txt}}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    f.prompts.files.push_back(dir.filePath("p.txt"));
    // Through the command guard, as a menu command runs.
    runGuarded(f.prompts, [&] { m.chooseTexturePack(); });
    QCOMPARE(f.prompts.messages.size(), size_t(1));
    QVERIFY2(f.prompts.messages.front().text.contains(message),
             qPrintable(f.prompts.messages.front().text));
    QCOMPARE(f.prompts.messages.front().icon, PromptIcon::Error);
    // A pack that did not load leaves no project, since nothing added to it
    // could be saved; the sprites read before a bad line go with it.
    QVERIFY(m.project().Sprites.isEmpty());
    QVERIFY(!m.project().AnimProject.TextureLoaded);
    QVERIFY(!m.project().AnimProject.IsOpen);
    // The add-animations button stays disabled because no pack was loaded.
    QVERIFY(!widget<DropDownButton>(m, "mnuAddAnimations")->isEnabled());
    QVERIFY(!m.frmTexturePack()->isVisible());
    QCOMPARE(widget<QLabel>(m, "lblSprites")->text(), QString("..."));
    QVERIFY(!m.document().isModified());
}

void tst_TexturePackWindow::emptyDefinitionFile() {
    QTemporaryDir dir;
    // An empty definition file still loads the texture: zero sprites, no current sprite, and the
    // explorer is shown.
    const QString txt = writePack(dir, "empty", QSize(2, 2), QByteArray());
    EditorFixture f;
    f.main->startNewProject();
    f.prompts.files.push_back(txt);
    f.main->chooseTexturePack();
    QCOMPARE(widget<QLabel>(*f.main, "lblSprites")->text(), QString("0"));
    QVERIFY(f.main->project().AnimProject.TextureLoaded);
    QVERIFY(!f.main->frmTexturePack()->currentSprite());
    QVERIFY(f.main->frmTexturePack()->isVisible());
}

void tst_TexturePackWindow::spriteIsCentredInThePane_data() {
    QTest::addColumn<QSize>("spriteSize");
    QTest::addColumn<QPoint>("topLeft");
    // The expected corner is half the spare space, rounded down: (239 − 10) / 2 = 114.5 gives 114,
    // and (169 − 10) / 2 = 79.5 gives 79.
    QTest::newRow("10 x 10") << QSize(10, 10) << QPoint(114, 79);
    // A sprite wider than the pane starts left of it: (239 − 300) / 2 = −30.5 gives −31.
    QTest::newRow("300 wide") << QSize(300, 10) << QPoint(-31, 79);
}

void tst_TexturePackWindow::spriteIsCentredInThePane() {
    QFETCH(QSize, spriteSize);
    QFETCH(QPoint, topLeft);
    QTemporaryDir dir;
    const QString txt = writePack(
        dir, "one", QSize(400, 20),
        QString("s,0,0,%1,%2,0,0,0,0\n").arg(spriteSize.width()).arg(spriteSize.height()).toUtf8(),
        Qt::green);
    EditorFixture f;
    f.main->startNewProject();
    f.prompts.files.push_back(txt);
    f.main->chooseTexturePack();
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    // Lets pending layout events run, so the pane has its final size before it is measured.
    QApplication::processEvents();
    QCOMPARE(widget<QFrame>(explorer, "scrollBox")->size(), QSize(239, 169));
    // The sprite is drawn into an offscreen image the size of the pane; the white background shows
    // where the green sprite landed.
    QImage pane(widget<QFrame>(explorer, "scrollBox")->size(), QImage::Format_RGBA8888);
    pane.fill(Qt::white);
    {
        QPainter painter(&pane);
        explorer.drawSprite(painter);
    }
    // Clipped to the pane, so the wide case checks only the visible part, starting at x = 0.
    const QRect drawn = QRect(topLeft, spriteSize).intersected(pane.rect());
    QCOMPARE(pane.pixelColor(drawn.topLeft()), QColor(Qt::green));
    QCOMPARE(pane.pixelColor(drawn.bottomRight()), QColor(Qt::green));
    // Each white-neighbour check is made only when that neighbour lies inside the pane.
    if (drawn.left() > 0)
        QCOMPARE(pane.pixelColor(drawn.left() - 1, drawn.top()), QColor(Qt::white));
    if (drawn.top() > 0)
        QCOMPARE(pane.pixelColor(drawn.left(), drawn.top() - 1), QColor(Qt::white));
    // With a sprite 10 pixels high at y = 79, row 89 must still be white, which proves the
    // sprite's height.
    QCOMPARE(pane.pixelColor(drawn.left(), drawn.bottom() + 1), QColor(Qt::white));
}

void tst_TexturePackWindow::newProjectEmptiesSpriteExplorer() {
    EditorFixture f;
    f.main->startNewProject();
    f.prompts.files.push_back(QString(FRAMELO_EXAMPLES "/hero.txt"));
    f.main->chooseTexturePack();
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    // Enabled by hand, so the test can show that a new project disables it again.
    widget<QPushButton>(explorer, "btnAddFrame")->setEnabled(true);
    f.main->startNewProject();
    QCOMPARE(widget<QListView>(explorer, "spriteList")->model()->rowCount(), 0);
    QVERIFY(!explorer.currentSprite());
    QVERIFY(!widget<QPushButton>(explorer, "btnAddFrame")->isEnabled());
    // A new project also resets the stored texture size to zero.
    QCOMPARE(explorer.textureWidth(), 0);
    QCOMPARE(explorer.textureHeight(), 0);
}

void tst_TexturePackWindow::unreadableDefinitionChangesNothing() {
    EditorFixture f;
    f.main->startNewProject();
    // The pack is copied into the fixture's own directory, so the definition file can be deleted
    // without touching the examples.
    const QString txt = f.path("hero.txt");
    QVERIFY(QFile::copy(FRAMELO_EXAMPLES "/hero.png", f.path("hero.png")));
    QVERIFY(QFile::copy(FRAMELO_EXAMPLES "/hero.txt", txt));
    f.prompts.files.push_back(txt);
    f.main->chooseTexturePack();
    SpriteExplorer& explorer = *f.main->frmTexturePack();
    Sprite* current = explorer.currentSprite();
    QVERIFY(current);
    QVERIFY(QFile::remove(txt));
    // Reload runs through the command guard, so the read failure becomes a shown message.
    runGuarded(f.prompts, [&] { pressButton(*f.main, "btnReloadTexture"); });
    QCOMPARE(f.prompts.messageTexts(),
             QStringList({"Unable to open file \"" + txt + "\": No such file or directory"}));
    // The failed reload keeps the current sprite, all 12 sprites and the loaded texture.
    QCOMPARE(explorer.currentSprite(), current);
    QCOMPARE(f.main->project().Sprites.count(), 12);
    QVERIFY(f.main->project().AnimProject.TextureLoaded);
}

// `QTEST_MAIN` supplies `main` with an application object; the `.moc` include is needed because
// the `Q_OBJECT` class is declared in this `.cpp`.
QTEST_MAIN(tst_TexturePackWindow)
#include "tst_texturepackwindow.moc"
