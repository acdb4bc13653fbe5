/*
 * Tests publishing of animation documents. A project is loaded either the editor's way or the
 * publish command's way, with a PublishFrames that keeps the frames apart from the animations, and
 * the document each way produces is compared with golden files and with the other. Further cases
 * cover output that stays identical across runs, failed writes that leave what is already on disk
 * alone, stop frames and flip flags as the model holds them, names XML cannot hold, frame
 * numbering across tens of thousands of names, and how the target path gets its extension.
 */
#include "formats/projectfile.h"
#include "formats/publish.h"
#include "frameloerror.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

// Each named case lives in its own folder under this directory, holding a project.bfp and the
// expected.bfa it must publish to.
const QString dataDir = QStringLiteral(FRAMELO_TEST_DATA "/publish");

// Returns an empty array when the file cannot be opened, so a missing golden file shows up as a
// mismatch against the published bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Loads a project as the editor does, or with `frames` as framelo's publish
// does (the frames kept there, not in the animations).
void loadProject(const QString& path, Project& project, PublishFrames* frames = nullptr,
                 LoadReport* report = nullptr) {
    CoreLoadHooks hooks(project, TextureReading::HeaderOnly, frames);
    const PackLocation info = readProjectFile(path, project, hooks, report);
    // QCOMPARE returns only from this helper on failure, so the calling test keeps running after a
    // failed load; QtTest still records the failure.
    QCOMPARE(info.ErrorCode, 0);
}

void loadCase(const QString& name, Project& project) {
    loadProject(dataDir + "/" + name + "/project.bfp", project);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opens and every byte is written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each private slot is a test function; a slot ending in _data supplies the rows that its namesake
// runs once each.
class tst_Publish : public QObject {
    Q_OBJECT
private slots:
    void goldenFiles_data();
    void goldenFiles();
    void framesReadForPublishingGiveTheSameFile_data();
    void framesReadForPublishingGiveTheSameFile();
    void exportWritesTheSameBytesEveryTime();
    void exportFailureKeepsOldFile();
    void stopFrameAndFlagsFromTheModel();
    void namesXmlCannotHoldAreRefused();
    void framesNumberedByTheirNames();
    void publishTargetPath_data();
    void publishTargetPath();
};

void tst_Publish::goldenFiles_data() {
    QTest::addColumn<QString>("name");
    // Shared names, a name twice in one animation, names differing only in
    // case, an animation without frames, a stop frame at 0, exclude on, and
    // names that need escaping.
    QTest::newRow("mixed") << "mixed";
    // Only animations without frames: an empty USEDFRAMES and no ANIM.
    QTest::newRow("empty") << "empty";
}

// Both load paths must publish exactly the golden bytes: first the editor's load, then the load
// that keeps the frames in a PublishFrames.
void tst_Publish::goldenFiles() {
    QFETCH(QString, name);
    Project project;
    loadCase(name, project);
    const QByteArray expected = readAll(dataDir + "/" + name + "/expected.bfa");
    QCOMPARE(publishedDocument(project.Animations), expected);

    Project read;
    PublishFrames frames;
    loadProject(dataDir + "/" + name + "/project.bfp", read, &frames);
    // This overload takes the frames read apart from the animations, since they are not held in
    // read.Animations.
    QCOMPARE(publishedDocument(read.Animations, frames), expected);
}

// Each row builds one generated project, optionally edits a piece of its text, and names the
// reading the publish load is expected to use.
void tst_Publish::framesReadForPublishingGiveTheSameFile_data() {
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("animations");
    // The first animation's text `from` (its first occurrence) becomes `to`.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // Whether the file is read line by line, as laid out by the writer.
    QTest::addColumn<bool>("lineByLine");
    // The first three rows leave the text untouched, so the publish load must take the
    // line-by-line reading.
    QTest::newRow("as written, manual order")
        << false << 40 << QByteArray() << QByteArray() << true;
    QTest::newRow("as written, sorted") << true << 40 << QByteArray() << QByteArray() << true;
    // Enough to be read in parts on several threads.
    QTest::newRow("as written, large") << true << 6000 << QByteArray() << QByteArray() << true;
    // This row and the next change values but keep the writer's layout, so the line-by-line
    // reading is still expected.
    QTest::newRow("a name cut to size")
        << false << 40 << QByteArray("name=\"FIRST\"")
        << QByteArray("name=\"FIRST_AND_THEN_MORE_THAN_THIRTY_CHARACTERS\"") << true;
    QTest::newRow("a stop frame beyond the end") << false << 40 << QByteArray("stoponframe=\"2\"")
                                                 << QByteArray("stoponframe=\"9\"") << true;
    // From here on each row breaks the writer's exact layout (references, trailing spaces,
    // non-ASCII, comments, CR LF, attribute order, number forms, an unclosed frame), so the
    // line-by-line reading must not be taken.
    QTest::newRow("a reference in a frame name")
        << false << 40 << QByteArray(">run_0<") << QByteArray(">run&#95;0<") << false;
    QTest::newRow("a frame name ending in a space")
        << false << 40 << QByteArray(">Run_0<") << QByteArray(">Run_0 <") << false;
    QTest::newRow("a name beyond ASCII")
        << false << 40 << QByteArray(">Run_0<") << QByteArray(">R\xC3\xBCn_0<") << false;
    QTest::newRow("a comment") << false << 40 << QByteArray("    <FRAME XFLIP=\"0\" YFLIP=\"-1\">")
                               << QByteArray("    <!-- x -->\n    <FRAME XFLIP=\"0\" YFLIP=\"-1\">")
                               << false;
    QTest::newRow("a line ending in CR LF")
        << false << 40 << QByteArray("</FRAME>\n") << QByteArray("</FRAME>\r\n") << false;
    QTest::newRow("attributes in another order")
        << false << 40 << QByteArray("XFLIP=\"0\" YFLIP=\"-1\"")
        << QByteArray("YFLIP=\"-1\" XFLIP=\"0\"") << false;
    QTest::newRow("a number with a plus sign")
        << false << 40 << QByteArray("speed=\"100\"") << QByteArray("speed=\"+100\"") << false;
    QTest::newRow("a speed of ten digits") << false << 40 << QByteArray("speed=\"100\"")
                                           << QByteArray("speed=\"2147483647\"") << false;
    // One more than the largest 32-bit signed value, next to the row above that holds exactly that
    // largest value.
    QTest::newRow("a speed beyond 32 bits") << false << 40 << QByteArray("speed=\"100\"")
                                            << QByteArray("speed=\"2147483648\"") << false;
    QTest::newRow("a speed that is no number")
        << false << 40 << QByteArray("speed=\"100\"") << QByteArray("speed=\"1O0\"") << false;
    QTest::newRow("a frame left open")
        << false << 40 << QByteArray("</FRAME>\n") << QByteArray("\n") << false;
}

// framelo's publish reads the frames as words, not as frame objects, and a
// file laid out as written line by line: its file must be the editor's, byte
// for byte, with the same load report or error. The pack holds a name twice
// (the first sprite wins) and names differing in case; frames name unknown
// sprites (dropped, moving stop frames) and use every mirroring.
void tst_Publish::framesReadForPublishingGiveTheSameFile() {
    QFETCH(bool, sorted);
    QFETCH(int, animations);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, lineByLine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes a real image next to the project, so the gfx_file entry names a file that exists.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath("pack.png")));
    QByteArray pack;
    QStringList names;
    // 60 sprites named by i / 2, so each number appears twice; e.g. i = 0 gives Run_0 and i = 1
    // gives run_0, while i = 2 and 3 both give run_1, a duplicate.
    for (int i = 0; i < 60; ++i) {
        names << (i % 7 == 0 ? QStringLiteral("Run_%1") : QStringLiteral("run_%1")).arg(i / 2);
        pack += names.last().toUtf8() + "," + QByteArray::number(i % 8) + ",0,8,8,0,0,0,0\n";
    }
    // A second run_0 with other values; the first run_0 in the file must be the one kept.
    pack += "run_0,8,8,8,8,0,0,0,0\n";
    QVERIFY(writeFile(dir.filePath("pack.txt"), pack));

    QByteArray project = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BrevoFrameloProject>\n"
                         "  <projectInfo version=\"1.00\">\n    <gfx_file>pack.png</gfx_file>\n"
                         "    <def_file>pack.txt</def_file>\n    <sort_animations>";
    project += sorted ? "-1" : "0";
    // FIRST comes before every generated animation, so an edit in the rows finds its text first;
    // its ghost frame names no sprite.
    project +=
        "</sort_animations>\n  </projectInfo>\n"
        "  <ANIM loop=\"-1\" name=\"FIRST\" speed=\"100\" exclude=\"-1\" stoponframe=\"2\">\n"
        "    <FRAME XFLIP=\"0\" YFLIP=\"0\">run_0</FRAME>\n"
        "    <FRAME XFLIP=\"0\" YFLIP=\"-1\">ghost</FRAME>\n"
        "    <FRAME XFLIP=\"-1\" YFLIP=\"0\">Run_0</FRAME>\n"
        "  </ANIM>\n";
    // A fixed seed makes every run build the same project; each call advances a linear
    // congruential step and drops the low 8 bits before taking the remainder.
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int a = 1; a < animations; ++a) {
        // Every animation with a % 9 == 4 has no frames and is written self-closing with stop
        // frame -1; the others get 1 to 12 frames and a stop frame inside that count.
        const int frames = a % 9 == 4 ? 0 : int(next(12)) + 1;
        project += "  <ANIM loop=\"" + QByteArray(next(2) ? "-1" : "0") + "\" name=\"A" +
                   QByteArray::number(next(100000)) + "\" speed=\"" +
                   QByteArray::number(int(next(500)) - 10) + "\" exclude=\"-1\" stoponframe=\"" +
                   QByteArray::number(frames > 0 ? int(next(uint32_t(frames))) : -1) + "\"";
        if (frames == 0) {
            project += "/>\n";
            continue;
        }
        project += ">\n";
        for (int f = 0; f < frames; ++f) {
            // Four of the 64 possible picks lie past the 60 sprite names and become gone_ names,
            // which no sprite has.
            const uint32_t pick = next(uint32_t(names.size()) + 4);
            const QByteArray name = pick >= uint32_t(names.size())
                                        ? "gone_" + QByteArray::number(pick)
                                        : names[int(pick)].toUtf8();
            project += "    <FRAME XFLIP=\"" + QByteArray(next(2) ? "-1" : "0") + "\" YFLIP=\"" +
                       QByteArray(next(2) ? "-1" : "0") + "\">" + name + "</FRAME>\n";
        }
        project += "  </ANIM>\n";
    }
    project += "</BrevoFrameloProject>\n";
    // Only the first occurrence is replaced; the test fails if the text to replace is absent.
    if (!from.isEmpty()) {
        const qsizetype at = project.indexOf(from);
        QVERIFY(at >= 0);
        project.replace(at, from.size(), to);
    }
    const QString path = dir.filePath("project.bfp");
    QVERIFY(writeFile(path, project));

    // Each load as its reader would: the error's text, or what it read.
    struct Load {
        Project project;
        LoadReport report;
        QString error;
    };
    // A FrameloError is kept as its located text instead of failing the test, so the two loads can
    // be compared on the error too; an empty error means the load finished.
    const auto load = [&](Load& into, PublishFrames* frames) {
        CoreLoadHooks hooks(into.project, TextureReading::HeaderOnly, frames);
        try {
            QCOMPARE(readProjectFile(path, into.project, hooks, &into.report).ErrorCode, 0);
        } catch (const FrameloError& error) {
            into.error = error.located();
        }
    };
    Load editor;
    load(editor, nullptr);
    Load cli;
    PublishFrames frames;
    // The same file is read a second time, now with PublishFrames, as the publish command reads
    // it.
    load(cli, &frames);

    // Checks which reading the publish load took for this row's text.
    QCOMPARE(frames.readLineByLine, lineByLine);
    QCOMPARE(cli.error, editor.error);
    QCOMPARE(cli.report.text(), editor.report.text());
    QCOMPARE(cli.report.stopFramesReset, editor.report.stopFramesReset);
    QCOMPARE(cli.project.AnimProject.NextFrameId, editor.project.AnimProject.NextFrameId);
    // When both loads failed with the same error there is nothing published to compare.
    if (!editor.error.isEmpty())
        return;
    // Confirms the row actually exercised dropped frames, as the ghost and gone_ frames should
    // cause.
    QVERIFY(!editor.report.droppedFrames.isEmpty());
    QCOMPARE(publishedDocument(cli.project.Animations, frames),
             publishedDocument(editor.project.Animations));
}

// Publishing twice to the same path must give identical bytes that also match the golden file.
void tst_Publish::exportWritesTheSameBytesEveryTime() {
    Project project;
    loadCase("mixed", project);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bfa");
    publishAnimations(path, project.Animations);
    const QByteArray first = readAll(path);
    publishAnimations(path, project.Animations);
    QCOMPARE(readAll(path), first);
    QCOMPARE(first, readAll(dataDir + "/mixed/expected.bfa"));
    // Publishing changes nothing in the project.
    QCOMPARE(project.Animations.count(), 4);
    QCOMPARE(project.Animations.object(2)->StopOnFrame, 0);
}

void tst_Publish::exportFailureKeepsOldFile() {
    QTemporaryDir dir;
    AnimationList list;
    // A path whose folders do not exist, so the file cannot be created.
    const QString missing = dir.filePath("no/such/folder/out.bfa");
    try {
        publishAnimations(missing, list);
        QFAIL("the export did not fail");
    } catch (const FrameloError& e) {
        // The error text embeds the path and the system message for ENOENT, decoded from the local
        // 8-bit encoding.
        QCOMPARE(e.text(), QString("Unable to create file \"%1\": %2")
                               .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
    // A directory takes the target name; publishing must throw and leave that directory in place.
    QVERIFY(QDir(dir.path()).mkdir("taken.bfa"));
    QVERIFY_THROWS_EXCEPTION(FrameloError, publishAnimations(dir.filePath("taken.bfa"), list));
    QVERIFY(QFileInfo(dir.filePath("taken.bfa")).isDir());
}

void tst_Publish::stopFrameAndFlagsFromTheModel() {
    AnimationList list;
    list.setSorted(false);
    Sprite sprite;
    // Stop frame 1 is published as stoponframe 2, and the frame entries 1 and 2 are one-based
    // positions in USEDFRAMES.
    auto anim = makeAnimation("A", 7);
    anim->StopOnFrame = 1;
    anim->Loop = false;
    anim->Frames.append("x", makeFrame(sprite, 0));
    auto flipped = makeFrame(sprite, 1);
    flipped->FlipY = true;
    anim->Frames.append("y", std::move(flipped));
    // The entry text is the published name, not the Name copy.
    list.add("RENAMED", std::move(anim));
    // Loop false is written as 0 and FlipY true as YFLIP -1, with exclude 0 here.
    QCOMPARE(publishedDocument(list),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<BREVOFRAMELO v=\"100\">\n"
                        "  <USEDFRAMES>\n"
                        "    <FRAMENAME>x</FRAMENAME>\n"
                        "    <FRAMENAME>y</FRAMENAME>\n"
                        "  </USEDFRAMES>\n"
                        "  <ANIM loop=\"0\" name=\"RENAMED\" speed=\"7\" exclude=\"0\" "
                        "stoponframe=\"2\">\n"
                        "    <FRAME XFLIP=\"0\" YFLIP=\"0\">1</FRAME>\n"
                        "    <FRAME XFLIP=\"0\" YFLIP=\"-1\">2</FRAME>\n"
                        "  </ANIM>\n"
                        "</BREVOFRAMELO>\n"));
    // An empty list still gives a USEDFRAMES element, self-closing, and no ANIM.
    QCOMPARE(publishedDocument(AnimationList()),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<BREVOFRAMELO v=\"100\">\n"
                        "  <USEDFRAMES/>\n"
                        "</BREVOFRAMELO>\n"));
}

void tst_Publish::namesXmlCannotHoldAreRefused() {
    AnimationList list;
    Sprite sprite;
    auto anim = makeAnimation("A", 7);
    // Character 0x1B is a control character that XML 1.0 does not allow in text.
    anim->Frames.append(QString("bad") + QChar(0x1B), makeFrame(sprite, 0));
    list.add("A", std::move(anim));
    QVERIFY_THROWS_EXCEPTION(FrameloError, publishedDocument(list));
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(FrameloError, publishAnimations(dir.filePath("out.bfa"), list));
    // The failed publish must not leave even a partial out.bfa behind.
    QVERIFY(!QFile::exists(dir.filePath("out.bfa")));
}

void tst_Publish::framesNumberedByTheirNames() {
    // Each name is numbered where it first appears, whether the frames hold
    // one shared string or equal copies of it; names differing only in case
    // are different. More names than the first table holds.
    constexpr int names = 70000;
    // Kept in insertion order, so first appearances follow the order animations were added.
    AnimationList list;
    list.setSorted(false);
    Sprite sprite;
    QStringList shared;
    for (int i = 0; i < names; ++i)
        shared << QStringLiteral("walk_%1").arg(i);
    QStringList expectedFrames;
    for (int a = 0; a < 3; ++a) {
        auto anim = makeAnimation(QStringLiteral("A%1").arg(a), 7);
        // Animation 0 takes even indices, 1 odd, 2 even again, so animation 2 repeats animation
        // 0's names and adds none.
        for (int i = a; i < names; i += 2) {
            // Animation 1 holds copies made afresh; 0 and 2 the shared strings.
            const QString name =
                a == 1 ? QString(shared[i].constData(), shared[i].size()) : shared[i];
            anim->Frames.append(name, makeFrame(sprite, i));
            expectedFrames << name;
            // Only even i meet i % 1000 == 0, so upper-case names come from animations 0 and 2
            // only: 0, 1000, … 69000, which is 70 names.
            if (i % 1000 == 0) {
                anim->Frames.append(name.toUpper(), makeFrame(sprite, i));
                expectedFrames << name.toUpper();
            }
        }
        list.add(QStringLiteral("A%1").arg(a), std::move(anim));
    }
    const QByteArray published = publishedDocument(list);
    QStringList usedFrames;
    QStringList frames;
    // A FRAMENAME line is 15 characters of prefix plus 12 of closing tag; a FRAME line holds a
    // one-based index between '>' and the 8-character closing tag.
    for (const QByteArray& line : published.split('\n')) {
        if (line.startsWith("    <FRAMENAME>"))
            usedFrames << QString::fromUtf8(line.sliced(15).chopped(12));
        else if (line.startsWith("    <FRAME "))
            frames << usedFrames.value(line.sliced(line.indexOf('>') + 1).chopped(8).toInt() - 1);
    }
    // 70000 lower-case names plus 70 upper-case ones, each listed once.
    QCOMPARE(usedFrames.size(), names + names / 1000);
    QCOMPARE(QSet<QString>(usedFrames.begin(), usedFrames.end()).size(), usedFrames.size());
    // First appearances in order: animation 0's names, then animation 1's.
    QCOMPARE(usedFrames.first(), QStringLiteral("walk_0"));
    // WALK_0 is appended right after walk_0, since 0 % 1000 == 0, so it takes the second place.
    QCOMPARE(usedFrames.at(1), QStringLiteral("WALK_0"));
    QCOMPARE(usedFrames.at(2), QStringLiteral("walk_2"));
    QCOMPARE(frames, expectedFrames);
}

// The last extension of the file name becomes .bfa, or .bfa is added when there is none; dots in
// folder names are not extensions.
void tst_Publish::publishTargetPath_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("other extension") << "/tmp/out/anims.xml"
                                     << "/tmp/out/anims.bfa";
    QTest::newRow("no extension") << "anims"
                                  << "anims.bfa";
    QTest::newRow("already .bfa") << "/a/anims.bfa"
                                  << "/a/anims.bfa";
    QTest::newRow("last extension only") << "level.1.xml"
                                         << "level.1.bfa";
    QTest::newRow("dot in folder") << "/a.b/anims"
                                   << "/a.b/anims.bfa";
    QTest::newRow("project") << "/games/hero.bfp"
                             << "/games/hero.bfa";
}

void tst_Publish::publishTargetPath() {
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    // The leading :: picks the free function, not this slot of the same name.
    QCOMPARE(::publishTargetPath(chosen), expected);
}

// Runs the tests with a non-GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_Publish)
#include "tst_publish.moc"
