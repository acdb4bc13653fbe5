// Reading a texture pack into a snapshot, applying it to a project, and the
// report of the frames that go.

#include "frameloerror.h"
#include "pack/packsnapshot.h"
#include "support/filebytes.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each value names one way read() spoils the pack's files before reading them; None leaves both
// files whole. read_data pairs each value with the file the failure must be pinned on.
enum class Breakage { None, ImageMissing, ImageUndecodable, DefinitionMissing, LineCutInHalf };

// A sprite of a project's pack, 8 x 8 at (x, 0).
std::unique_ptr<Sprite> sprite(const QString& name, int index, int x) {
    auto s = std::make_unique<Sprite>();
    s->SpriteIndex = index;
    s->SpriteName = name;
    // When called from snapshot(), sprite i sits at x = i * 8, so the sprites tile the texture
    // side by side without overlapping.
    s->X = x;
    s->Width = 8;
    s->Height = 8;
    return s;
}

// Builds a pack in memory without touching files: a blue texture of the given width and 8 high,
// and one 8 x 8 sprite per name with its index as position. For example, {"a", "b", "c"} with
// width 24 fills the texture exactly, while width 32 leaves room on the right.
TexturePackSnapshot snapshot(const QStringList& names, int width) {
    TexturePackSnapshot pack;
    pack.texture = QImage(width, 8, QImage::Format_RGBA8888);
    pack.texture.fill(Qt::blue);
    for (int i = 0; i < names.size(); ++i)
        pack.sprites.push_back({names[i], sprite(names[i], i, i * 8)});
    return pack;
}

} // namespace

// Declaring the metatype lets QTest::addColumn<Breakage> and QFETCH carry the enum through the
// data rows.
Q_DECLARE_METATYPE(Breakage)

class tst_PackSnapshot : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void applyRemapsAndReports();
    void reportText_data();
    void reportText();
};

void tst_PackSnapshot::read_data() {
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("failedFile"); // "png", "txt" or empty
    QTest::newRow("both read") << Breakage::None << QString();
    QTest::newRow("image missing") << Breakage::ImageMissing << "png";
    QTest::newRow("image cut short") << Breakage::ImageUndecodable << "png";
    QTest::newRow("definition missing") << Breakage::DefinitionMissing << "txt";
    QTest::newRow("definition line cut in half") << Breakage::LineCutInHalf << "txt";
}

// Writes a 24 x 8 image and a two-line definition, spoils one of them as the row asks, then reads.
// readTexturePack either returns the pack or throws FrameloError, and it sets `failed` to the path
// of the file it blames only when it fails.
void tst_PackSnapshot::read() {
    QFETCH(Breakage, breakage);
    QFETCH(QString, failedFile);
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    const QString txt = dir.filePath("pack.txt");
    QImage image(24, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(png));
    // Each line has nine comma-separated fields. Sprite "b" at x 8 is what the success branch
    // checks as sprites[1].
    QByteArray definition = "a,0,0,8,8,0,0,0,0\nb,8,0,8,8,0,0,0,0\n";
    switch (breakage) {
    case Breakage::None:
        break;
    case Breakage::ImageMissing:
        QVERIFY(QFile::remove(png));
        break;
    case Breakage::ImageUndecodable: {
        const QByteArray bytes = readBytes(png);
        // Dropping the last 20 bytes leaves the file present but truncated, so the failure comes
        // from decoding rather than from opening.
        QVERIFY(writeBytes(png, bytes.left(bytes.size() - 20)));
        break;
    }
    case Breakage::DefinitionMissing:
        definition.clear();
        break;
    case Breakage::LineCutInHalf:
        // This goes after the final newline, so it makes a third line with only three fields. The
        // expected message shows that the missing fields read as empty text.
        definition += "c,16,0";
        break;
    }
    // For DefinitionMissing the text file is never written, so it does not exist at all. Every
    // other row writes the bytes as they now stand.
    if (breakage != Breakage::DefinitionMissing)
        QVERIFY(writeBytes(txt, definition));

    // The sentinel shows that a successful read leaves the out-parameter alone.
    QString failed = QStringLiteral("untouched");
    try {
        const TexturePackSnapshot pack = readTexturePack(png, &failed);
        // Getting here means nothing was thrown, which only the row with no failed file expects.
        QVERIFY(failedFile.isEmpty());
        QCOMPARE(pack.texture.size(), QSize(24, 8));
        // The image was saved as ARGB32, but only a depth of 32 is required, so any four-byte
        // format the decoder picks passes.
        QCOMPARE(pack.texture.depth(), 32); // the decoder's own four-byte format
        QCOMPARE(pack.sprites.size(), size_t(2));
        QCOMPARE(pack.sprites[1].text, QString("b"));
        QCOMPARE(pack.sprites[1].object->X, 8);
        QCOMPARE(failed, QString("untouched"));
    } catch (const FrameloError& e) {
        // Getting here requires the row to expect a failure. The exception's text is shown if it
        // did not.
        QVERIFY2(!failedFile.isEmpty(), qPrintable(e.text()));
        // The blamed path is the full one, the folder plus pack.png or pack.txt.
        QCOMPARE(failed, dir.filePath("pack." + failedFile));
        // The message names the file too, except for a bad line, whose
        // message is the field's.
        if (breakage == Breakage::LineCutInHalf)
            QCOMPARE(e.text(), QString("\"\" is an invalid integer"));
        else
            QVERIFY2(e.text().contains(failed), qPrintable(e.text()));
    }
}

// Applies a three-sprite pack and builds three animations from its sprites. It then applies a pack
// where "b" is gone and "a" has moved, and checks the re-mapped frames, the removal report, and
// undo and redo of the whole change.
void tst_PackSnapshot::applyRemapsAndReports() {
    Project project;
    applyTexturePack(project, snapshot({"a", "b", "c"}, 24));
    QVERIFY(project.AnimProject.TextureLoaded);
    QCOMPARE(project.Sprites.count(), 3);
    // Unsorted, the animations stay in the order they were added. So object(0) is WALK, and the
    // report's order can be checked against list order.
    project.Animations.setSorted(false);
    for (const auto& [name, frames] : std::vector<std::pair<QString, QStringList>>{
             {"WALK", {"a", "b", "c", "b"}}, {"IDLE", {"c"}}, {"RUN", {"b", "a"}}}) {
        auto animation = makeAnimation(name, 100);
        for (const QString& frame : frames)
            animation->Frames.append(
                frame, makeFrame(*project.Sprites.object(project.Sprites.indexOfText(frame)), 0));
        project.Animations.add(name, std::move(animation));
    }
    // Frame 3 is WALK's second "b", which is about to go, so the stop frame must end up at -1.
    project.Animations.object(0)->StopOnFrame = 3;

    // b is gone, a moved, and the picture grew.
    TexturePackSnapshot next = snapshot({"c", "a"}, 32);
    // Moves "a" from x 8 to x 24, which only fits because the new texture is 32 wide.
    next.sprites[1].object->X = 24;
    QVERIFY(texturePackDiffers(project, next));
    TexturePackChange change = applyTexturePack(project, std::move(next));
    QCOMPARE(project.AnimProject.Texture.width(), 32);
    QCOMPARE(project.Sprites.count(), 2);
    const Animation& walk = *project.Animations.object(0);
    // WALK (a, b, c, b) loses both "b" frames and keeps a and c. Frame 0 is "a", so its X follows
    // the sprite to 24.
    QCOMPARE(walk.Frames.count(), 2);
    QCOMPARE(walk.Frames.object(0)->X, 24);
    QCOMPARE(walk.StopOnFrame, -1);
    const RemovedFramesReport& removed = change.report();
    // Three frames go: two "b" in WALK and one in RUN. IDLE holds only "c", so it does not appear
    // in the report.
    QCOMPARE(removed.frameCount(), 3);
    // In list order, whatever order the re-mapping walks in.
    QCOMPARE(removed.animations(), (std::vector<std::pair<QString, int>>{{"WALK", 2}, {"RUN", 1}}));
    QCOMPARE(removed.missingSprites(), QStringList{"b"});

    // `walk` is read again after undo and redo, so the test expects the same Animation object to
    // stay in the list throughout while its frames are taken out and put back.
    change.undo(project);
    QCOMPARE(project.AnimProject.Texture.width(), 24);
    QCOMPARE(project.Sprites.count(), 3);
    QCOMPARE(walk.Frames.count(), 4);
    QCOMPARE(walk.Frames.object(0)->X, 0);
    QCOMPARE(walk.StopOnFrame, 3);
    change.redo(project);
    QCOMPARE(walk.Frames.count(), 2);
    QCOMPARE(project.Sprites.count(), 2);
}

// Each row lists the removed frames in the order they are added, and gives the exact text the
// report must produce.
void tst_PackSnapshot::reportText_data() {
    QTest::addColumn<QStringList>("removed"); // "ANIMATION:sprite" per frame
    QTest::addColumn<QString>("text");
    // An empty report gives an empty string, not a header.
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("one frame") << QStringList{"WALK:walk_2"}
                               << "1 frame was removed: its sprite is not in the texture pack.\n"
                                  "Animations: \"WALK\" (1 frame)\n"
                                  "Missing sprites: \"walk_2\"";
    // WALK gets walk_2, jump and walk_2 again, which makes 3 frames, and RUN gets 2. Sprite names
    // appear once each in first-seen order, and animations appear in order of their first frame.
    QTest::newRow("a sprite in two animations, a name shared by two animations")
        << QStringList{"WALK:walk_2", "RUN:walk_2", "WALK:jump", "RUN:run_1", "WALK:walk_2"}
        << "5 frames were removed: their sprites are not in the texture pack.\n"
           "Animations: \"WALK\" (3 frames), \"RUN\" (2 frames)\n"
           "Missing sprites: \"walk_2\", \"jump\", \"run_1\"";
    // 25 frames, each in its own animation A1..A25 with its own sprite s1..s25, so both lists run
    // past NamesShown.
    QStringList many;
    QStringList shown;
    for (int i = 1; i <= 25; ++i) {
        many << QStringLiteral("A%1:s%1").arg(i);
        if (i <= RemovedFramesReport::NamesShown)
            shown << QStringLiteral("\"s%1\"").arg(i);
    }
    QString animations = shown.join(", ");
    // Turns the shown sprite list into the animation list. "\"s" becomes "\"A", and every item
    // followed by a comma gets " (1 frame)". For example, "\"s1\", \"s2\"" becomes "\"A1\" (1
    // frame), \"A2\"", and the last item gets its count further down.
    animations.replace("\"s", "\"A").replace("\",", "\" (1 frame),");
    // The "and 5 more" is written out, so this row expects NamesShown to be 20 (25 - 20 = 5).
    QTest::newRow("the first 20 names, then how many more")
        << many
        << "25 frames were removed: their sprites are not in the texture pack.\n"
           "Animations: " +
               animations +
               " (1 frame) and 5 more\n"
               "Missing sprites: " +
               shown.join(", ") + " and 5 more";
}

void tst_PackSnapshot::reportText() {
    QFETCH(QStringList, removed);
    QFETCH(QString, text);
    RemovedFramesReport report;
    for (const QString& item : removed)
        report.add(item.section(':', 0, 0), item.section(':', 1));
    QCOMPARE(report.text(), text);
    QCOMPARE(report.isEmpty(), removed.isEmpty());
    // frameCount counts every add, including the repeated WALK:walk_2 pair.
    QCOMPARE(report.frameCount(), removed.size());
}

QTEST_GUILESS_MAIN(tst_PackSnapshot)
#include "tst_packsnapshot.moc"
