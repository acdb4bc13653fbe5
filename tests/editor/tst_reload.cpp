// "Update Texture Pack": reloading a pack that changed on disk and bringing
// every frame of every animation up to date.

#include "frameloerror.h"
#include "mainwindow.h"
#include "packfixture.h"
#include "spriteexplorer.h"
#include "support/editorfixture.h"
#include "widgets.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace packfixture;

namespace {

// An editor with a 64 x 16 pack of the four sprites above open, and model
// testers on every list the reload changes.
struct ReloadEditor {
    QTemporaryDir dir;
    EditorFixture fixture;
    MainWindow& main = *fixture.main;
    SpriteExplorer& explorer = *main.frmTexturePack();
    QString txt;
    QString png;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    ReloadEditor() {
        txt = writePack(dir.path(), QStringLiteral("pack"), coordinateImage(64, 16), fourSprites);
        png = dir.filePath(QStringLiteral("pack.png"));
        openPack(fixture, txt);
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 widget<QListView>(explorer, "spriteList")->model(), frameModel(main),
                 animationModel(main)})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    bool rewrite(const QStringList& lines, const QImage& image = coordinateImage(64, 16)) {
        return !writePack(dir.path(), QStringLiteral("pack"), image, lines).isEmpty();
    }
    // The button, as the user presses it (errors reach the prompts).
    void reload() { widget<QPushButton>(main, "btnReloadTexture")->click(); }
    Animation* animation(const QString& name) const {
        const int i = main.project().Animations.indexOfText(name);
        return i >= 0 ? main.project().Animations.object(i) : nullptr;
    }
};

} // namespace

class tst_Reload : public QObject {
    Q_OBJECT

private slots:
    void movedSpriteUpdatesEveryAnimation();
    void removedSprites_data();
    void removedSprites();
    void laterLineOfSameNameWins();
    void reloadingTwiceNumbersByPosition();
    void framesAddedAfterReload();
    void positionRestore_data();
    void positionRestore();
    void failures_data();
    void failures();
    void animationWithoutFramesReloads();
    void reloadingTheExamplePack();
    void unchangedPackIsNoStep();
    void undoingAMoveKeepsTheSavedStateAndTheSprite();
};

void tst_Reload::movedSpriteUpdatesEveryAnimation() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    Animation* walk = addAnimation(main, "WALK", {"walk_1", "walk_2", "walk_1"});
    Animation* run = addAnimation(main, "RUN", {"jump_1", "walk_1"});
    walk->Frames.object(2)->FlipX = true;
    showAnimation(main, walk);
    main.history().stack().setClean();
    main.history().stack().setClean();

    QStringList lines = fourSprites;
    lines[0] = spriteLine("walk_1", 40, 8, 8, 8);
    QVERIFY(editor.rewrite(lines, coordinateImage(72, 16)));
    editor.reload();
    QVERIFY(editor.fixture.prompts.messages.empty());

    for (Animation* animation : {walk, run})
        for (int i = 0; i < animation->Frames.count(); ++i) {
            const Frame& frame = *animation->Frames.object(i);
            QCOMPARE(frame.FrameId, i);
            if (frame.SpriteName == "walk_1") {
                QCOMPARE(QRect(frame.X, frame.Y, frame.Width, frame.Height), QRect(40, 8, 8, 8));
                QCOMPARE(frame.SpriteIndex, 0);
            }
        }
    QCOMPARE(frameNames(*walk), (QStringList{"walk_1", "walk_2", "walk_1"}));
    QVERIFY(walk->Frames.object(2)->FlipX);
    QCOMPARE(widget<QLabel>(main, "lblTextureSize")->text(), QString("72x16"));
    QCOMPARE(widget<QLabel>(main, "lblSprites")->text(), QString("4"));
    QCOMPARE(widget<QLabel>(main, "lblPNGFileName")->text(), QString("pack.png"));
    QCOMPARE(widget<QLabel>(main, "lblTXTFileName")->text(), QString("pack.txt"));
    QVERIFY(main.project().AnimProject.TextureLoaded);
    // Rectangles and identifiers are not saved: a move leaves the project saved.
    QVERIFY(!main.document().isModified());
    // The selected animation is shown again, from its first frame.
    QCOMPARE(frameModel(main)->animation(), walk);
    QCOMPARE(main.framesCurrentRow(), 0);
    QCOMPARE(previewFrame(main), walk->Frames.object(0));

    // The preview draws the frame from its new place in the new image.
    widget<PreviewSurface>(main, "imagePreview")->showFrame(walk->Frames.object(0));
    widget<PreviewSurface>(main, "imagePreview")->setFixedSize(40, 40);
    const QImage drawn = widget<PreviewSurface>(main, "imagePreview")->grab().toImage();
    widget<PreviewSurface>(main, "imagePreview")->showFrame(nullptr);
    QCOMPARE(drawn.pixel(16, 16), qRgb(40, 8, 40));
    QCOMPARE(drawn.pixel(23, 23), qRgb(47, 15, 40));
}

void tst_Reload::removedSprites_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("walkAfter");
    QTest::addColumn<QList<int>>("walkIds");
    QTest::addColumn<int>("walkStop");
    QTest::addColumn<int>("backStop");
    QTest::addColumn<bool>("select");

    // WALK is walk_1, walk_2, walk_3 with the stop frame on walk_2; BACK is
    // walk_2, walk_1, walk_3 with the stop frame on walk_3.
    QStringList deleted = fourSprites;
    deleted.removeAt(1);
    QStringList renamed = fourSprites;
    renamed[1] = spriteLine("walk_two", 8, 0, 8, 8);
    QTest::newRow("deleted line") << deleted << QStringList{"walk_1", "walk_3"} << QList<int>{0, 2}
                                  << -1 << 1 << true;
    QTest::newRow("renamed sprite counts as removed")
        << renamed << QStringList{"walk_1", "walk_3"} << QList<int>{0, 2} << -1 << 1 << true;
    QTest::newRow("no animation selected: re-mapped all the same")
        << deleted << QStringList{"walk_1", "walk_3"} << QList<int>{0, 2} << -1 << 1 << false;
    QTest::newRow("every sprite gone") << QStringList{spriteLine("other", 0, 0, 8, 8)}
                                       << QStringList{} << QList<int>{} << -1 << -1 << true;
}

void tst_Reload::removedSprites() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, walkAfter);
    QFETCH(QList<int>, walkIds);
    QFETCH(int, walkStop);
    QFETCH(int, backStop);
    QFETCH(bool, select);

    ReloadEditor editor;
    MainWindow& main = editor.main;
    Animation* walk = addAnimation(main, "WALK", {"walk_1", "walk_2", "walk_3"});
    Animation* back = addAnimation(main, "BACK", {"walk_2", "walk_1", "walk_3"});
    walk->StopOnFrame = 1;
    walk->ExcludeStopFrame = true;
    back->StopOnFrame = 2;
    if (select)
        showAnimation(main, walk);
    main.history().stack().setClean();
    main.history().stack().setClean();

    QVERIFY(editor.rewrite(lines));
    editor.reload();
    // The removed frames are reported once, after the reload.
    const std::vector<ShownMessage>& shown = editor.fixture.prompts.messages;
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].title, QString("Frames removed..."));
    QCOMPARE(shown[0].icon, PromptIcon::Information);
    QCOMPARE(shown[0].buttons, PromptButtons::Ok);
    QVERIFY2(shown[0].text.endsWith("\n\nEdit > Undo Reload Texture Pack brings them back."),
             qPrintable(shown[0].text));
    QCOMPARE(frameNames(*walk), walkAfter);
    QCOMPARE(frameIds(*walk), walkIds);
    QCOMPARE(walk->StopOnFrame, walkStop);
    QVERIFY(walk->ExcludeStopFrame); // kept, with no effect until a new stop frame
    QCOMPARE(frameNames(*back).size(), walkAfter.size());
    QCOMPARE(back->StopOnFrame, backStop);
    if (backStop >= 0)
        QCOMPARE(back->Frames.object(backStop)->SpriteName, QString("walk_3"));
    // The frames that went change what Save writes.
    QVERIFY(main.document().isModified());
    // Shown again when selected; otherwise the frame list stays empty.
    QCOMPARE(frameModel(main)->animation(), select ? walk : nullptr);
    QCOMPARE(previewFrame(main),
             select && !walk->Frames.isEmpty() ? walk->Frames.object(0) : nullptr);
}

void tst_Reload::laterLineOfSameNameWins() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    Animation* walk = addAnimation(main, "WALK", {"walk_1", "jump_1"});
    QStringList lines = fourSprites;
    lines << spriteLine("walk_1", 48, 4, 6, 5);
    QVERIFY(editor.rewrite(lines));
    editor.reload();
    const Frame& frame = *walk->Frames.object(0);
    QCOMPARE(QRect(frame.X, frame.Y, frame.Width, frame.Height), QRect(48, 4, 6, 5));
    QCOMPARE(frame.SpriteIndex, 4);
}

void tst_Reload::reloadingTwiceNumbersByPosition() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    addAnimation(main, "WALK", {"walk_1", "walk_2", "walk_3"});
    Animation* back = addAnimation(main, "BACK", {"walk_3", "jump_1", "walk_1"});
    QCOMPARE(frameIds(*back), (QList<int>{3, 4, 5}));
    std::vector<QRect> before;
    for (int i = 0; i < back->Frames.count(); ++i) {
        const Frame& f = *back->Frames.object(i);
        before.push_back(QRect(f.X, f.Y, f.Width, f.Height));
    }

    editor.reload();
    editor.reload();
    QCOMPARE(frameIds(*back), (QList<int>{0, 1, 2}));
    for (int i = 0; i < back->Frames.count(); ++i) {
        const Frame& f = *back->Frames.object(i);
        QCOMPARE(QRect(f.X, f.Y, f.Width, f.Height), before[size_t(i)]);
    }
    // Nothing on disk changed since the last reload: the project stays saved.
    main.history().stack().setClean();
    main.history().stack().setClean();
    editor.reload();
    QVERIFY(!main.document().isModified());
    QVERIFY(editor.fixture.prompts.messages.empty());
}

void tst_Reload::framesAddedAfterReload() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    Animation* walk = addAnimation(main, "WALK", {"walk_1", "walk_2", "walk_3"});
    const int next = main.project().AnimProject.NextFrameId;
    showAnimation(main, walk);
    editor.reload();
    QCOMPARE(main.project().AnimProject.NextFrameId, next);

    main.selectAnimation(main.project().Animations.indexOfObject(walk));
    QListView* sprites = widget<QListView>(editor.explorer, "spriteList");
    sprites->selectionModel()->select(
        widget<QListView>(editor.explorer, "spriteList")->model()->index(3, 0),
        QItemSelectionModel::ClearAndSelect);
    editor.explorer.addSelectedSprites();
    QCOMPARE(frameNames(*walk), (QStringList{"walk_1", "walk_2", "walk_3", "jump_1"}));
    const QList<int> ids = frameIds(*walk);
    QCOMPARE(ids.back(), next);
    for (qsizetype i = 0; i + 1 < ids.size(); ++i)
        QVERIFY(ids[i] < ids.back());
}

void tst_Reload::positionRestore_data() {
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("linesAfter");
    QTest::addColumn<int>("current");
    QTest::newRow("last entry: not restored") << 3 << 4 << 0;
    QTest::newRow("below the last: restored") << 2 << 4 << 2;
    QTest::newRow("first entry") << 0 << 4 << 0;
    QTest::newRow("none: restored as none") << -1 << 4 << -1;
    QTest::newRow("now the last of a shorter list: not restored") << 2 << 3 << 0;
    QTest::newRow("past the end of a shorter list: not restored") << 3 << 2 << 0;
    QTest::newRow("below the last of a shorter list") << 1 << 3 << 1;
}

void tst_Reload::positionRestore() {
    QFETCH(int, saved);
    QFETCH(int, linesAfter);
    QFETCH(int, current);

    ReloadEditor editor;
    SpriteExplorer& explorer = editor.explorer;
    addAnimation(editor.main, "WALK", {"walk_1"});
    widget<QListView>(explorer, "spriteList")
        ->selectionModel()
        ->select(widget<QListView>(explorer, "spriteList")->model()->index(1, 0),
                 QItemSelectionModel::Select);
    explorer.setSpriteListCurrentRow(saved);
    QCOMPARE(explorer.spriteListCurrentRow(), saved);

    QVERIFY(editor.rewrite(fourSprites.mid(0, linesAfter)));
    editor.reload();
    QCOMPARE(explorer.spriteListCurrentRow(), current);
    QVERIFY(!widget<QListView>(explorer, "spriteList")->selectionModel()->hasSelection());
    // The preview follows the current position, restored or not; with none,
    // it keeps the sprite the load showed first.
    QCOMPARE(explorer.currentSprite(), editor.main.project().Sprites.object(std::max(current, 0)));
}

enum class Breakage { NoPack, ImageGone, DefinitionGone, BadLine, ImageUndecodable };
Q_DECLARE_METATYPE(Breakage)

void tst_Reload::failures_data() {
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QSize>("textureAfter");
    QTest::addColumn<int>("spritesAfter");

    QTest::newRow("no pack recorded") << Breakage::NoPack << false << QSize(64, 16) << 4;
    QTest::newRow("image gone") << Breakage::ImageGone << false << QSize(64, 16) << 4;
    // The pack is read whole before anything changes: a failure leaves the
    // old image and sprites in place.
    QTest::newRow("definition file gone") << Breakage::DefinitionGone << true << QSize(64, 16) << 4;
    QTest::newRow("invalid line") << Breakage::BadLine << true << QSize(64, 16) << 4;
    QTest::newRow("image cannot be decoded")
        << Breakage::ImageUndecodable << true << QSize(64, 16) << 4;
}

void tst_Reload::failures() {
    QFETCH(Breakage, breakage);
    QFETCH(bool, reported);
    QFETCH(QSize, textureAfter);
    QFETCH(int, spritesAfter);

    ReloadEditor editor;
    MainWindow& main = editor.main;
    Project& project = main.project();
    Animation* walk = addAnimation(main, "WALK", {"walk_1", "walk_2", "jump_1"});
    addAnimation(main, "BACK", {"walk_3"});
    Animation* back = editor.animation("BACK");
    walk->StopOnFrame = 1;
    showAnimation(main, walk);
    widget<PreviewSurface>(main, "imagePreview")->showFrame(walk->Frames.object(1));
    main.history().stack().setClean();
    const QList<int> walkIds = frameIds(*walk);

    // The artist moved walk_1, dropped walk_2 and made the image larger...
    QStringList lines = fourSprites;
    lines[0] = spriteLine("walk_1", 40, 8, 8, 8);
    lines.removeAt(1);
    QVERIFY(editor.rewrite(lines, coordinateImage(72, 16)));
    // ...and then something went wrong.
    switch (breakage) {
    case Breakage::NoPack:
        project.ProjectInfo.PackPath.clear();
        project.ProjectInfo.GfxFile.clear();
        break;
    case Breakage::ImageGone:
        QVERIFY(QFile::remove(editor.png));
        break;
    case Breakage::DefinitionGone:
        QVERIFY(QFile::remove(editor.txt));
        break;
    case Breakage::BadLine:
        lines[1] = QStringLiteral("walk_3,sixteen,0,8,8,0,0,0,0");
        QVERIFY(writeText(editor.txt, lines));
        break;
    case Breakage::ImageUndecodable: {
        QFile file(editor.png);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\x89PNG\r\n\x1a\nthis is no picture");
        break;
    }
    }

    editor.reload();
    const QStringList texts = editor.fixture.prompts.messageTexts();
    QCOMPARE(texts.size(), reported ? 1 : 0);
    if (breakage == Breakage::DefinitionGone)
        QCOMPARE(texts.front(),
                 unableToOpen(editor.txt, QStringLiteral("No such file or directory")).text());
    if (reported)
        QCOMPARE(editor.fixture.prompts.messages.front().icon, PromptIcon::Error);

    QCOMPARE(project.AnimProject.Texture.size(), textureAfter);
    QCOMPARE(project.Sprites.count(), spritesAfter);
    QCOMPARE(project.Sprites.object(0)->X, 0);
    QCOMPARE(widget<QLabel>(main, "lblTextureSize")->text(), QString("64x16"));
    QCOMPARE(widget<QLabel>(main, "lblSprites")->text(), QString("4"));
    // Neither re-mapped nor removed, and still listed and shown.
    QCOMPARE(frameNames(*walk), (QStringList{"walk_1", "walk_2", "jump_1"}));
    QCOMPARE(frameIds(*walk), walkIds);
    QCOMPARE(walk->Frames.object(0)->X, 0);
    QCOMPARE(walk->StopOnFrame, 1);
    QCOMPARE(frameNames(*back), QStringList{"walk_3"});
    QCOMPARE(frameModel(main)->animation(), walk);
    QCOMPARE(previewFrame(main), walk->Frames.object(1));
    QVERIFY(!main.document().isModified());
}

void tst_Reload::animationWithoutFramesReloads() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    Animation* walk = addAnimation(main, "WALK", {"walk_1"});
    Animation* copy = addAnimation(main, "WALK_COPY", {});
    showAnimation(main, copy);
    editor.reload();
    QVERIFY(editor.fixture.prompts.messages.empty());
    QVERIFY(copy->Frames.isEmpty());
    QCOMPARE(copy->StopOnFrame, -1);
    QCOMPARE(frameNames(*walk), QStringList{"walk_1"});
}

// The example pack copied aside, changed on disk as an artist would and
// reloaded in the real window. With FRAMELO_SHOTS set to a folder, the window
// is saved there before and after the reload.
void tst_Reload::reloadingTheExamplePack() {
    QTemporaryDir dir;
    const QImage hero(QStringLiteral(FRAMELO_EXAMPLES "/hero.png"));
    QVERIFY(!hero.isNull());
    QFile definition(QStringLiteral(FRAMELO_EXAMPLES "/hero.txt"));
    QVERIFY(definition.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(definition.readAll()).split('\n', Qt::SkipEmptyParts);
    const QString txt = writePack(dir.path(), QStringLiteral("hero"), hero, lines);
    QVERIFY(!txt.isEmpty());

    EditorFixture fixture;
    MainWindow& main = *fixture.main;
    openPack(fixture, txt);
    Animation* walk = addAnimation(main, "WALK",
                                   {"hero_walk_01", "hero_walk_02", "hero_walk_03", "hero_walk_04",
                                    "hero_walk_05", "hero_walk_06"});
    Animation* jump = addAnimation(main, "JUMP", {"hero_walk_04", "hero_jump_01"});
    main.resize(900, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QString shots = qEnvironmentVariable("FRAMELO_SHOTS");
    const auto showSecondFrame = [&](const QString& shot) {
        showAnimation(main, walk);
        widget<FrameListView>(main, "lstFrames")->clearSelection();
        main.setFramesCurrentRow(1);
        main.showCurrentFrame();
        widget<PreviewSurface>(main, "imagePreview")->showFrame(walk->Frames.object(1));
        widget<PreviewSurface>(main, "imagePreview")->repaint();
        if (!shots.isEmpty())
            main.grab().save(QDir(shots).filePath(shot));
        return widget<PreviewSurface>(main, "imagePreview")->grab().toImage();
    };
    const QImage before = showSecondFrame(QStringLiteral("play-reload-before.png"));

    // hero_walk_02 is repainted in a new column to the right, and the line
    // of hero_walk_04 is deleted.
    QImage wider(hero.width() + 32, hero.height(), QImage::Format_ARGB32);
    wider.fill(Qt::transparent);
    {
        QPainter painter(&wider);
        painter.drawImage(0, 0, hero);
        QImage moved = hero.copy(32, 0, 32, 48).convertToFormat(QImage::Format_ARGB32);
        moved.invertPixels(QImage::InvertRgb);
        painter.drawImage(hero.width(), 0, moved);
    }
    lines[1] = spriteLine("hero_walk_02", hero.width(), 0, 32, 48);
    lines.removeAt(3);
    QVERIFY(!writePack(dir.path(), QStringLiteral("hero"), wider, lines).isEmpty());
    widget<QPushButton>(main, "btnReloadTexture")->click();
    QCOMPARE(fixture.prompts.messageTexts(),
             QStringList{"2 frames were removed: their sprites are not in the texture pack.\n"
                         "Animations: \"JUMP\" (1 frame), \"WALK\" (1 frame)\n"
                         "Missing sprites: \"hero_walk_04\"\n\n"
                         "Edit > Undo Reload Texture Pack brings them back."});

    QCOMPARE(frameNames(*walk), (QStringList{"hero_walk_01", "hero_walk_02", "hero_walk_03",
                                             "hero_walk_05", "hero_walk_06"}));
    QCOMPARE(frameNames(*jump), QStringList{"hero_jump_01"});
    QCOMPARE(widget<QLabel>(main, "lblTextureSize")->text(), QString("224x96"));
    QCOMPARE(widget<QLabel>(main, "lblSprites")->text(), QString("11"));
    const QImage after = showSecondFrame(QStringLiteral("play-reload-after.png"));
    QVERIFY(after != before);
    // An opaque pixel of the repainted sprite shows in the preview, centred.
    const QImage source = wider.copy(hero.width(), 0, 32, 48);
    const QPoint origin(after.width() / 2 - 16, after.height() / 2 - 24);
    int opaque = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(source.pixel(x, y)) == 255) {
                ++opaque;
                QCOMPARE(after.pixel(origin + QPoint(x, y)), source.pixel(x, y));
            }
    QVERIFY(opaque > 0);
}

// Nothing changed on disk: the button shows the pack again, but the history,
// the redo steps and the saved state stay as they were, also when the
// frames' identifiers were not by position yet (as after an Open).
void tst_Reload::unchangedPackIsNoStep() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    addAnimation(main, "WALK", {"walk_1", "walk_2", "walk_3"});
    Animation* back = addAnimation(main, "BACK", {"walk_3", "jump_1", "walk_1"});
    QCOMPARE(frameIds(*back), (QList<int>{3, 4, 5}));
    showAnimation(main, back);
    main.document().save(editor.dir.filePath(QStringLiteral("pack.bfp")));
    widget<QCheckBox>(main, "chkLoop")->click();
    chooseAction(main, "mnuUndo");
    QCOMPARE(main.windowTitle(), MainTexts::captionSaved);

    editor.reload();
    const QUndoStack& stack = main.history().stack();
    QCOMPARE(stack.count(), 1);
    QCOMPARE(widget<QAction>(main, "mnuRedo")->text(), QString("Redo Loop"));
    QVERIFY(!widget<QAction>(main, "mnuUndo")->isEnabled());
    QVERIFY(!main.document().isModified());
    QCOMPARE(main.windowTitle(), MainTexts::captionSaved);
    QCOMPARE(frameIds(*back), (QList<int>{0, 1, 2}));
    QVERIFY(editor.fixture.prompts.messages.empty());
}

// A reload that only moved rectangles, undone: the project is as saved, and
// the sprite explorer still shows the sprite it showed, from the old pack.
void tst_Reload::undoingAMoveKeepsTheSavedStateAndTheSprite() {
    ReloadEditor editor;
    MainWindow& main = editor.main;
    addAnimation(main, "WALK", {"walk_1", "walk_2"});
    main.document().save(editor.dir.filePath(QStringLiteral("pack.bfp")));
    main.updateCaption();

    QStringList lines = fourSprites;
    lines[2] = spriteLine("walk_3", 40, 8, 8, 8);
    QVERIFY(editor.rewrite(lines));
    editor.reload();
    QCOMPARE(main.history().stack().count(), 1);
    editor.explorer.setSpriteListCurrentRow(2);
    editor.explorer.showCurrentSprite();
    QCOMPARE(editor.explorer.currentSprite()->X, 40);
    QVERIFY(!main.document().isModified());

    chooseAction(main, "mnuUndo");
    QVERIFY(!main.document().isModified());
    QCOMPARE(main.windowTitle(), MainTexts::captionSaved);
    const Sprite* shown = editor.explorer.currentSprite();
    QVERIFY(shown);
    QCOMPARE(shown, main.project().Sprites.object(2));
    QCOMPARE(shown->X, 16);
    QCOMPARE(editor.explorer.spriteListCurrentRow(), 2);

    chooseAction(main, "mnuRedo");
    QVERIFY(!main.document().isModified());
    QCOMPARE(editor.explorer.currentSprite(), main.project().Sprites.object(2));
    QCOMPARE(editor.explorer.currentSprite()->X, 40);
}

QTEST_MAIN(tst_Reload)
#include "tst_reload.moc"
