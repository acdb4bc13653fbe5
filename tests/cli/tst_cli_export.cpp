/*
 * Runs the command-line export subcommand against a temporary folder that holds a small texture
 * pack and several projects. Each test checks what the command prints to standard output and
 * error, its exit code, and the files it leaves behind. Each test builds its own Workspace, so
 * runs share no files. Data-driven tests cover three output formats and a list of refusals. For
 * each refusal the test also checks that the folder's contents are unchanged byte for byte. The
 * expectations fix the command's visible behaviour: "/" in an animation name becomes "_" in its
 * file name, animations without frames are left out with a warning, and refusals exit with 2, or
 * with 1 under --strict.
 */
#include "support/clirunner.h"
#include "support/filebytes.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A pack of two sprites, "walk_1" (4 x 4) and "walk_2" (3 x 2), and projects on it.
QImage packImage() {
    // An 8 x 4 transparent canvas. walk_1 fills columns 0-3 of every row, and walk_2 fills columns
    // 4-6 of rows 0-1, all with opaque, varied colours, so exported pixels can be compared with
    // the source.
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(60 * x, 60 * y, 100, 255));
    for (int y = 0; y < 2; ++y)
        for (int x = 4; x < 7; ++x)
            image.setPixel(x, y, qRgba(250, 20 * x, 30 * y, 255));
    return image;
}

const QByteArray packDefinition = "walk_1,0,0,4,4,0,0,0,0\nwalk_2,4,0,3,2,0,0,0,0";

// Wraps animation elements in a project whose picture and definition are pack.png and pack.txt.
QByteArray project(const QByteArray& animations) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<BrevoFrameloProject>\n"
           "  <projectInfo version=\"1.00\">\n"
           "    <gfx_file>pack.png</gfx_file>\n"
           "    <def_file>pack.txt</def_file>\n"
           "    <sort_animations>-1</sort_animations>\n"
           "  </projectInfo>\n" +
           animations + "</BrevoFrameloProject>\n";
}

// Sorted: "A/B", "EMPTY", "WALK".
const QByteArray cleanProject = project(
    "  <ANIM loop=\"-1\" name=\"WALK\" speed=\"125\" exclude=\"0\" stoponframe=\"-1\">\n"
    "    <FRAME XFLIP=\"0\" YFLIP=\"0\">walk_1</FRAME>\n"
    "    <FRAME XFLIP=\"-1\" YFLIP=\"0\">walk_2</FRAME>\n"
    "  </ANIM>\n"
    "  <ANIM loop=\"0\" name=\"A/B\" speed=\"40\" exclude=\"0\" stoponframe=\"-1\">\n"
    "    <FRAME XFLIP=\"0\" YFLIP=\"0\">walk_2</FRAME>\n"
    "  </ANIM>\n"
    "  <ANIM loop=\"-1\" name=\"EMPTY\" speed=\"100\" exclude=\"0\" stoponframe=\"-1\"/>\n");

// One frame's sprite is not in the pack.
const QByteArray changesProject =
    project("  <ANIM loop=\"-1\" name=\"WALK\" speed=\"100\" exclude=\"0\" stoponframe=\"-1\">\n"
            "    <FRAME XFLIP=\"0\" YFLIP=\"0\">walk_1</FRAME>\n"
            "    <FRAME XFLIP=\"0\" YFLIP=\"0\">ghost</FRAME>\n"
            "  </ANIM>\n");

// An animation whose strip would be named like the pack's picture.
const QByteArray packNamedProject =
    project("  <ANIM loop=\"-1\" name=\"pack\" speed=\"100\" exclude=\"0\" stoponframe=\"-1\">\n"
            "    <FRAME XFLIP=\"0\" YFLIP=\"0\">walk_1</FRAME>\n"
            "  </ANIM>\n");

// The report expected when changesProject loads: the frame named ghost is dropped from WALK.
const QByteArray changesReport = "1 frame was removed: its sprite is not in the texture pack.\n"
                                 "Animations: \"WALK\" (1 frame)\n"
                                 "Missing sprites: \"ghost\"\n";

// The pack and the projects in a folder of their own.
struct Workspace {
    QTemporaryDir dir;
    bool ready = false;
    Workspace() {
        // The files are written in turn, and ready becomes false at the first failure; each test
        // verifies it first. nopack.bfp names a picture that is absent, and "file" is a plain file
        // used as an impossible parent folder.
        ready = dir.isValid() && writeBytes(path("pack.png"), pngBytes(packImage())) &&
                writeBytes(path("pack.txt"), packDefinition) &&
                writeBytes(path("clean.bfp"), cleanProject) &&
                writeBytes(path("changes.bfp"), changesProject) &&
                writeBytes(path("packnamed.bfp"), packNamedProject) &&
                writeBytes(path("nopack.bfp"),
                           QByteArray(cleanProject).replace("pack.png", "other.png")) &&
                writeBytes(path("file"), "a file, not a folder\n");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Every file in the workspace with its bytes, to see that nothing changed.
    QMap<QString, QByteArray> contents() const {
        QMap<QString, QByteArray> files;
        // Folders are listed too, so a newly made output folder shows up as a new entry even when
        // it is empty.
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            files.insert(name, readBytes(path(name)));
        return files;
    }
};

QStringList lines(const QByteArray& text) {
    // Empty parts are skipped, so a trailing newline adds no empty entry.
    return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
}

// Width and height from a GIF's logical screen descriptor.
QSize gifSize(const QByteArray& bytes) {
    // Only GIF89a is recognised. Shorter or other data gives an invalid size, which fails the
    // comparison.
    if (bytes.size() < 10 || !bytes.startsWith("GIF89a"))
        return {};
    const auto byte = [&](int i) { return int(uchar(bytes[i])); };
    // The width and height are little-endian 16-bit values at bytes 6-7 and 8-9. For example, the
    // bytes 04 00 04 00 give 4 x 4.
    return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
}

} // namespace

class tst_CliExport : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void chosenAnimations();
    void scale();
    void droppedFramesReported();
    void refusals_data();
    void refusals();
    void help();
};

void tst_CliExport::formats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("files"); // in the order written
    // A_B sorts before WALK and is written first. The sheet format writes a picture and then its
    // JSON for each animation.
    QTest::newRow("gif") << "gif" << QStringList{"A_B.gif", "WALK.gif"};
    QTest::newRow("webp") << "webp" << QStringList{"A_B.webp", "WALK.webp"};
    QTest::newRow("sheet") << "sheet"
                           << QStringList{"A_B.png", "A_B.json", "WALK.png", "WALK.json"};
}

void tst_CliExport::formats() {
    QFETCH(QString, format);
    QFETCH(QStringList, files);
    Workspace work;
    QVERIFY(work.ready);
    // Options stand anywhere; the folder is made, with its parents.
    const QString out = work.path("exports/" + format);
    const FrameloRun run = runFramelo(
        {"export", "--align-by-offsets", work.path("clean.bfp"), "--format", format, out});
    // EMPTY has no frames, so it is warned about on standard error and left out, yet the exit code
    // stays 0.
    QCOMPARE(run.err, QByteArray("animation \"EMPTY\" has no frames; left out\n"));
    QCOMPARE(run.exitCode, 0);
    QStringList written;
    for (const QString& file : files)
        written << QDir(out).filePath(file);
    // Standard output gives each written file's full path, one per line, in the order the files
    // were written.
    QCOMPARE(lines(run.out), written);
    QStringList sorted = files;
    sorted.sort();
    // The output folder holds exactly these files and nothing more.
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), sorted);

    if (format == "gif") {
        // WALK holds walk_1 (4 x 4) and walk_2 (3 x 2) and comes out 4 x 4. A/B holds only walk_2
        // and comes out 3 x 2.
        QCOMPARE(gifSize(readBytes(QDir(out).filePath("WALK.gif"))), QSize(4, 4));
        QCOMPARE(gifSize(readBytes(QDir(out).filePath("A_B.gif"))), QSize(3, 2));
    } else if (format == "webp") {
        QVERIFY(readBytes(QDir(out).filePath("WALK.webp")).startsWith("RIFF"));
    } else {
        const QJsonObject walk =
            QJsonDocument::fromJson(readBytes(QDir(out).filePath("WALK.json"))).object();
        QCOMPARE(walk.value("frames").toInt(), 2);
        // The 125 here is WALK's speed attribute in cleanProject.
        QCOMPARE(walk.value("durationMs").toInt(), 125);
        // The pack's pixels, not only its size: the first frame is walk_1 as it is.
        const QImage strip(QDir(out).filePath("WALK.png"));
        // WALK's two frames in 4 x 4 cells side by side give a strip of 8 x 4.
        QCOMPARE(strip.size(), QSize(8, 4));
        // The loaded PNG is converted so that both images have the same pixel format before they
        // are compared.
        QCOMPARE(strip.copy(0, 0, 4, 4).convertToFormat(QImage::Format_ARGB32),
                 packImage().copy(0, 0, 4, 4));
    }
}

void tst_CliExport::chosenAnimations() {
    Workspace work;
    QVERIFY(work.ready);
    const QString out = work.path("out");
    // In the order asked for; a name given twice is one file.
    const FrameloRun run =
        runFramelo({"export", work.path("clean.bfp"), "--format=gif", "--animation", "WALK",
                    "--animation=A/B", "--animation", "WALK", out});
    // The --name=value forms are accepted alongside the spaced ones. No EMPTY warning appears
    // because EMPTY was not asked for.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(lines(run.out), QStringList({out + "/WALK.gif", out + "/A_B.gif"}));
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), QStringList({"A_B.gif", "WALK.gif"}));
}

void tst_CliExport::scale() {
    Workspace work;
    QVERIFY(work.ready);
    const QString out = work.path("out");
    const FrameloRun run = runFramelo({"export", work.path("clean.bfp"), "--format", "gif",
                                       "--scale", "3", "--animation", "WALK", out});
    QCOMPARE(run.exitCode, 0);
    // --scale 3 turns WALK's 4 x 4 canvas into 12 x 12.
    QCOMPARE(gifSize(readBytes(out + "/WALK.gif")), QSize(12, 12));
}

void tst_CliExport::droppedFramesReported() {
    // As publish reports them: the export still runs.
    Workspace work;
    QVERIFY(work.ready);
    const QString project = work.path("changes.bfp");
    const FrameloRun run = runFramelo({"export", project, "--format", "gif", work.path("out")});
    // The report is prefixed with the project path and a colon. The exit code of 0 and the written
    // WALK.gif show that the dropped frame does not stop the export.
    QCOMPARE(run.err, project.toUtf8() + ": " + changesReport);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(work.path("out/WALK.gif")));
}

void tst_CliExport::refusals_data() {
    QTest::addColumn<QStringList>("args"); // after "export"; PROJECT and OUT name workspace files
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // part of standard error
    const auto row = [](const char* name, QStringList args, int exitCode, const QString& err) {
        QTest::newRow(name) << args << exitCode << err;
    };
    // Usage and input errors all exit with 2; only --strict refusing a changed project exits with
    // 1.
    row("unknown format", {"clean.bfp", "--format", "bmp", "out"}, 2,
        "unknown export format \"bmp\": use gif, webp, sheet, json or godot");
    row("no format", {"clean.bfp", "out"}, 2, "--format is needed");
    row("format without a value", {"clean.bfp", "out", "--format"}, 2, "--format needs a value");
    row("unknown animation", {"clean.bfp", "--format", "gif", "--animation", "RUN", "out"}, 2,
        "no animation is named \"RUN\"");
    // With EMPTY alone nothing is left once frameless animations are dropped, and that is refused.
    row("only animations without frames",
        {"clean.bfp", "--format", "gif", "--animation", "EMPTY", "out"}, 2,
        "no animations to export");
    // The accepted range is 1 to 16384. Values outside it and non-numbers are refused; the last
    // two rows match only the shared start of the message.
    row("scale 0", {"clean.bfp", "--format", "gif", "--scale", "0", "out"}, 2,
        "--scale takes a whole number from 1 to 16384");
    row("scale not a number", {"clean.bfp", "--format", "gif", "--scale", "2x", "out"}, 2,
        "--scale takes a whole number");
    row("scale too large", {"clean.bfp", "--format", "gif", "--scale", "16385", "out"}, 2,
        "--scale takes a whole number");
    row("godot3 without godot", {"clean.bfp", "--format", "gif", "--godot3", "out"}, 2,
        "--godot3 goes with --format godot");
    row("unknown option", {"clean.bfp", "--format", "gif", "--loop", "out"}, 2,
        "unknown option \"--loop\"");
    row("no output", {"clean.bfp", "--format", "gif"}, 2, "a project and an output are needed");
    row("project missing", {"none.bfp", "--format", "gif", "out"}, 2, "Unable to open file");
    // nopack.bfp names other.png, which is not in the folder.
    row("pack missing", {"nopack.bfp", "--format", "gif", "out"}, 2,
        "Unable to find texture pack.");
    // No folder can be made below a regular file.
    row("output under a file", {"clean.bfp", "--format", "gif", "file/out"}, 2,
        "Unable to create the folder");
    // Exporting a sheet into the project's own folder would write pack.png for the animation named
    // pack, over the pack's picture.
    row("strip over the pack's picture", {"packnamed.bfp", "--format", "sheet", "."}, 2,
        "is the same file as the input");
    // --strict turns the dropped ghost frame into a refusal with exit 1, and nothing is written.
    row("strict and a dropped frame", {"changes.bfp", "--strict", "--format", "gif", "out"}, 1,
        "Nothing was written: --strict does not allow the project to change on loading.");
}

void tst_CliExport::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    Workspace work;
    QVERIFY(work.ready);
    const QMap<QString, QByteArray> before = work.contents();
    // Only arguments that name workspace entries are made absolute, "file/out" included; options
    // and their values pass through unchanged.
    for (QString& arg : args)
        if (arg.endsWith(".bfp") || arg == "out" || arg == "." || arg.startsWith("file"))
            arg = work.path(arg);
    const FrameloRun run = runFramelo(QStringList{"export"} + args);
    // Only part of the message is checked, and the whole of standard error is shown when the check
    // fails.
    QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
    QCOMPARE(run.exitCode, exitCode);
    // A refused export prints no file paths.
    QCOMPARE(run.out, QByteArray());
    // Nothing written, not even the folder.
    QCOMPARE(work.contents(), before);
}

void tst_CliExport::help() {
    const FrameloRun run = runFramelo({"export", "--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Usage: framelo export PROJECT.bfp --format FORMAT"));
    // The top-level help includes the export subcommand's usage line.
    QVERIFY(runFramelo({"--help"}).out.contains("  export PROJECT.bfp --format FORMAT OUT\n"));
}

// QTEST_GUILESS_MAIN sets up a core application only, with no GUI.
QTEST_GUILESS_MAIN(tst_CliExport)
#include "tst_cli_export.moc"
