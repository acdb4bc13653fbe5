/*
 * Runs the framelo binary's check, resave and publish commands on sample projects and compares
 * exit status, standard output, standard error and written files byte for byte. Status 0 means
 * nothing changed on loading or the change was accepted, 1 means findings or a --strict refusal,
 * and 2 means an error. Reports such as changesReport are shared between rows, and checkJson takes
 * its expected messages from a plain check run, so the text and JSON forms must agree. Tests that
 * write copy the sample files into a temporary folder; read-only tests run on the samples where
 * they are.
 */
#include "support/clirunner.h"
#include "support/filebytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

const QString projectData = QStringLiteral(FRAMELO_TEST_DATA "/project");
const QString publishData = QStringLiteral(FRAMELO_TEST_DATA "/publish");

// Copies the named files of `from` into `to`.
bool copyFiles(const QString& from, const QString& to, const QStringList& names) {
    // Stops at the first copy that fails, and that includes a name already present in to, since
    // QFile::copy does not overwrite.
    for (const QString& name : names)
        if (!QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    return true;
}

// What loading changes.bfp drops, as resave and publish report it (in the
// words of the editor's box): the stop frame stays on its frame "walk_2".
const QByteArray changesReport =
    "2 frames were removed: their sprites are not in the texture pack.\n"
    "Animations: \"WALK\" (1 frame), \"RUN\" (1 frame)\n"
    "Missing sprites: \"ghost\", \"missing_sprite\"\n"
    "Stop frame 2 of animation \"WALK\" moved to 1: frames before it were removed.\n";

// What loading longname.bfp changes: its first animation's name.
const QByteArray longNameReport =
    "Animation name \"HERO_WALKING_TOWARDS_THE_CAMERA_SLOWLY\" cut to "
    "\"HERO_WALKING_TOWARDS_THE_CAMER\": longer than 30 characters.\n";

} // namespace

class tst_CliProject : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void checkJson_data();
    void checkJson();
    void checkFindingsThatCannotBeWritten();
    void resaveBackAndElsewhere();
    void resaveWritesWhatLoads();
    void droppedFrames_data();
    void droppedFrames();
    void publishToGivenPath();
    void publishBesideTheProject();
    void errors_data();
    void errors();
};

void tst_CliProject::check_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // Status 0 with no output when nothing changes, 1 with one finding line per change on standard
    // output, and 2 with the error on standard error.
    QTest::newRow("nothing changes") << "clean.bfp" << 0 << QByteArray() << QByteArray();
    // The stop frame was 2; once "ghost" is dropped before it, it moves to 1.
    QTest::newRow("dropped frames and a stop frame moved")
        << "changes.bfp" << 1
        << QByteArray("frame \"ghost\" of animation \"WALK\" dropped: no such sprite\n"
                      "frame \"missing_sprite\" of animation \"RUN\" dropped: no such sprite\n"
                      "stop frame 2 of animation \"WALK\" moved to 1: frames before it were "
                      "removed\n")
        << QByteArray();
    QTest::newRow("a name cut") << "longname.bfp" << 1
                                << QByteArray("animation name "
                                              "\"HERO_WALKING_TOWARDS_THE_CAMERA_SLOWLY\" cut to "
                                              "\"HERO_WALKING_TOWARDS_THE_CAMER\": longer than 30 "
                                              "characters\n")
                                << QByteArray();
    QTest::newRow("pack missing") << "nopack.bfp" << 2 << QByteArray()
                                  << QByteArray("Unable to find texture pack.\n");
}

void tst_CliProject::check() {
    QFETCH(QString, project);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // Runs on the sample in place, since check writes nothing.
    const FrameloRun run = runFramelo({"check", projectData + "/" + project});
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
}

void tst_CliProject::checkJson_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QByteArray>("textForm"); // the same findings as `check` prints them
    QTest::newRow("nothing changes") << "clean.bfp" << 0 << QStringList() << QByteArray();
    QTest::newRow("dropped frames and a stop frame moved")
        << "changes.bfp" << 1 << QStringList{"droppedFrame", "droppedFrame", "stopFrameMoved"}
        << runFramelo({"check", projectData + "/changes.bfp"}).out;
    QTest::newRow("a name cut") << "longname.bfp" << 1 << QStringList{"nameCut"}
                                << runFramelo({"check", projectData + "/longname.bfp"}).out;
}

void tst_CliProject::checkJson() {
    QFETCH(QString, project);
    QFETCH(int, exitCode);
    QFETCH(QStringList, kinds);
    QFETCH(QByteArray, textForm);
    const FrameloRun run = runFramelo({"check", "--format", "json", projectData + "/" + project});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, exitCode);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &parseError);
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    // The document must have exactly one key.
    QCOMPARE(document.object().keys(), QStringList{"findings"});
    QStringList shownKinds;
    QByteArray messages;
    for (const QJsonValue& finding : document.object().value("findings").toArray()) {
        shownKinds << finding.toObject().value("kind").toString();
        // Messages are joined one per line so they can be compared with the text form.
        messages += finding.toObject().value("message").toString().toUtf8() + '\n';
    }
    QCOMPARE(shownKinds, kinds);
    QCOMPARE(messages, textForm);
}

void tst_CliProject::checkFindingsThatCannotBeWritten() {
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    // /dev/full is passed as the third argument; every write to that device fails, so the findings
    // cannot be printed and the status rises from 1 to 2.
    const FrameloRun run =
        runFramelo({"check", projectData + "/changes.bfp"}, QString(), "/dev/full");
    QCOMPARE(run.err, QByteArray("framelo: unable to write the findings\n"));
    QCOMPARE(run.exitCode, 2);
}

void tst_CliProject::resaveBackAndElsewhere() {
    QTemporaryDir dir;
    QVERIFY(copyFiles(projectData, dir.path(), {"pack.png", "pack.txt", "changes.bfp"}));
    const QString project = dir.filePath("changes.bfp");
    const QString out = dir.filePath("out.bfp");

    // Resaves to another path first: the report goes to standard error after the project's path,
    // and the project itself stays untouched.
    FrameloRun run = runFramelo({"resave", project, out});
    QCOMPARE(run.err, project.toUtf8() + ": " + changesReport);
    QCOMPARE(run.exitCode, 0);
    // The written layout: RUN has no frame left, WALK keeps walk_1 and walk_2, and WALK's stop
    // frame is now 1.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<BrevoFrameloProject>\n"
        "  <projectInfo version=\"1.00\">\n"
        "    <gfx_file>pack.png</gfx_file>\n"
        "    <def_file>pack.txt</def_file>\n"
        "    <sort_animations>-1</sort_animations>\n"
        "  </projectInfo>\n"
        "  <ANIM loop=\"-1\" name=\"RUN\" speed=\"80\" exclude=\"0\" stoponframe=\"-1\"/>\n"
        "  <ANIM loop=\"-1\" name=\"WALK\" speed=\"100\" exclude=\"-1\" stoponframe=\"1\">\n"
        "    <FRAME XFLIP=\"0\" YFLIP=\"0\">walk_1</FRAME>\n"
        "    <FRAME XFLIP=\"0\" YFLIP=\"0\">walk_2</FRAME>\n"
        "  </ANIM>\n"
        "</BrevoFrameloProject>\n";
    QCOMPARE(readBytes(out), expected);
    QVERIFY(readBytes(project) != expected);

    // With a single path, resave writes back over the project itself.
    run = runFramelo({"resave", project});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readBytes(project), expected);
    // What resave wrote loads without any change.
    QCOMPARE(runFramelo({"check", project}).exitCode, 0);
}

void tst_CliProject::resaveWritesWhatLoads() {
    // A project in the written layout comes back byte for byte, manual order kept.
    QTemporaryDir dir;
    const QString out = dir.filePath("clean.bfp");
    // The output goes to a folder without the pack files, yet its bytes must still match the
    // sample exactly.
    const FrameloRun run = runFramelo({"resave", projectData + "/clean.bfp", out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readBytes(out), readBytes(projectData + "/clean.bfp"));
}

void tst_CliProject::droppedFrames_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("err"); // after the project's path and ": "
    // With --strict, the same report is followed by this note and the status is 1.
    const QByteArray strictNote =
        "Nothing was written: --strict does not allow the project to change on loading.\n";
    const QByteArray refused = changesReport + strictNote;
    QTest::newRow("resave reports")
        << "resave" << false << "changes.bfp" << 0 << true << changesReport;
    QTest::newRow("resave --strict refuses")
        << "resave" << true << "changes.bfp" << 1 << false << refused;
    QTest::newRow("publish reports")
        << "publish" << false << "changes.bfp" << 0 << true << changesReport;
    QTest::newRow("publish --strict refuses")
        << "publish" << true << "changes.bfp" << 1 << false << refused;
    QTest::newRow("resave reports a name cut")
        << "resave" << false << "longname.bfp" << 0 << true << longNameReport;
    QTest::newRow("publish --strict refuses a name cut")
        << "publish" << true << "longname.bfp" << 1 << false << longNameReport + strictNote;
    // When nothing is dropped, --strict makes no difference: status 0, the output is written and
    // no report is printed.
    QTest::newRow("resave --strict, nothing dropped")
        << "resave" << true << "clean.bfp" << 0 << true << QByteArray();
    QTest::newRow("publish --strict, nothing dropped")
        << "publish" << true << "clean.bfp" << 0 << true << QByteArray();
}

void tst_CliProject::droppedFrames() {
    QFETCH(QString, command);
    QFETCH(bool, strict);
    QFETCH(QString, project);
    QFETCH(int, exitCode);
    QFETCH(bool, written);
    QFETCH(QByteArray, err);

    QTemporaryDir dir;
    QVERIFY(copyFiles(projectData, dir.path(), {"pack.png", "pack.txt", project}));
    const QString path = dir.filePath(project);
    // The output exists already: a refusal must leave it as it was.
    const QString out = dir.filePath(command == "resave" ? "out.bfp" : "out.bfa");
    // A marker file sits at the output path, so whether the output was written is told by whether
    // its content changed.
    const QByteArray before = "what was there before\n";
    QVERIFY(writeBytes(out, before));
    const QByteArray projectBefore = readBytes(path);

    // --strict is taken wherever it stands.
    QStringList args{command, path, out};
    // --strict goes after the project path, between it and the output.
    if (strict)
        args.insert(2, "--strict");
    const FrameloRun run = runFramelo(args);
    QCOMPARE(run.out, QByteArray());
    QByteArray expectedErr;
    // A row with no report expects empty standard error, not a bare path prefix.
    if (!err.isEmpty())
        expectedErr = path.toUtf8() + ": " + err;
    QCOMPARE(run.err, expectedErr);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readBytes(out) != before, written);
    // The project is never modified, because the output is always a separate file.
    QCOMPARE(readBytes(path), projectBefore);
}

void tst_CliProject::publishToGivenPath() {
    QTemporaryDir dir;
    // An .xml output name is accepted, and the bytes must equal the published reference.
    const QString out = dir.filePath("given.xml");
    const FrameloRun run = runFramelo({"publish", publishData + "/mixed/project.bfp", out});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readBytes(out), readBytes(publishData + "/mixed/expected.bfa"));
    if (!QFile::exists("/usr/bin/xmllint"))
        QSKIP("xmllint is not installed");
    QProcess lint;
    // --noout only parses the file, so any well-formedness problem shows up on standard error or
    // in the exit status.
    lint.start("/usr/bin/xmllint", {"--noout", out});
    QVERIFY(lint.waitForFinished(60000));
    QCOMPARE(lint.readAllStandardError(), QByteArray());
    QCOMPARE(lint.exitCode(), 0);
}

void tst_CliProject::publishBesideTheProject() {
    QTemporaryDir dir;
    QVERIFY(copyFiles(publishData + "/mixed", dir.path(), {"pack.png", "pack.txt", "project.bfp"}));
    // With no output path, publish writes project.bfa beside project.bfp and leaves the project's
    // bytes unchanged.
    const FrameloRun run = runFramelo({"publish", dir.filePath("project.bfp")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readBytes(dir.filePath("project.bfa")),
             readBytes(publishData + "/mixed/expected.bfa"));
    QCOMPARE(readBytes(dir.filePath("project.bfp")), readBytes(publishData + "/mixed/project.bfp"));
}

void tst_CliProject::errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    // Paths in the samples folder that are meant to fail; nothing is copied, because these runs
    // must not write.
    const QString missing = projectData + "/no-such.bfp";
    const QString nopack = projectData + "/nopack.bfp";
    QTest::newRow("check without project") << QStringList{"check"} << "Usage: framelo check";
    QTest::newRow("check with two projects")
        << QStringList{"check", "a.bfp", "b.bfp"} << "Usage: framelo check";
    QTest::newRow("check unknown format")
        << QStringList{"check", "--format", "yaml", projectData + "/clean.bfp"}
        << "unknown format \"yaml\"";
    // The message on standard error; a JSON document of the error alone on
    // standard output (errorsAsJson).
    QTest::newRow("check json pack missing")
        << QStringList{"check", "--format", "json", nopack} << "Unable to find texture pack.";
    QTest::newRow("resave without project") << QStringList{"resave"} << "Usage: framelo resave";
    QTest::newRow("publish with three paths")
        << QStringList{"publish", "a", "b", "c"} << "Usage: framelo publish";
    QTest::newRow("check missing file")
        << QStringList{"check", missing} << QString("Unable to open file \"%1\"").arg(missing);
    // FILE:LINE: TEXT, as compilers say it, so that an editor can jump there.
    QTest::newRow("check broken file")
        << QStringList{"check", projectData + "/broken.bfp"}
        << projectData + "/broken.bfp:6: The project file \"" + projectData +
               "/broken.bfp\" is not a valid XML file: ";
    // Output paths under /tmp that are checked after every row, to prove a failing run never
    // created them.
    QTest::newRow("resave pack missing") << QStringList{"resave", nopack, "/tmp/never-written.bfp"}
                                         << "Unable to find texture pack.";
    QTest::newRow("publish pack missing")
        << QStringList{"publish", nopack, "/tmp/never-written.bfa"}
        << "Unable to find texture pack.";
    // The folder no/such does not exist, so creating the output fails with the ENOENT text;
    // strerror supplies the local wording.
    QTest::newRow("publish unwritable")
        << QStringList{"publish", projectData + "/clean.bfp", projectData + "/no/such/out.bfa"}
        << QString("Unable to create file \"%1\": %2")
               .arg(projectData + "/no/such/out.bfa",
                    QString::fromLocal8Bit(std::strerror(ENOENT)));
}

void tst_CliProject::errors() {
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const FrameloRun run = runFramelo(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
    // Only the JSON check row prints on standard output, and that row's project is nopack.bfp, so
    // the document's message is fixed.
    if (args.contains("json") && args.first() == "check")
        QCOMPARE(run.out,
                 QByteArray("{\"error\":{\"message\":\"Unable to find texture pack.\"}}\n"));
    else
        QCOMPARE(run.out, QByteArray());
    // Checked on every row, including those that never name these paths.
    QVERIFY(!QFile::exists("/tmp/never-written.bfp"));
    QVERIFY(!QFile::exists("/tmp/never-written.bfa"));
}

QTEST_GUILESS_MAIN(tst_CliProject)
#include "tst_cli_project.moc"
