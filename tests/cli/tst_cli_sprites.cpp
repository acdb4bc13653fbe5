#include "support/clirunner.h"

#include "formats/texturepack.h"
#include "frameloerror.h"
#include "platform/fileio.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString packs = QStringLiteral(FRAMELO_TEST_DATA "/packs");

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

} // namespace

class tst_CliSprites : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();
    void endlessInput();
    void usage_data();
    void usage();
    void examplePack();
    void json_data();
    void json();
    void fullDisk();
    void outOfMemory();

private:
    QTemporaryDir dir_;
    // A file one byte over the limit that takes no room on disk.
    QString hugePack_;
};

void tst_CliSprites::initTestCase() {
    hugePack_ = dir_.filePath(QStringLiteral("huge.txt"));
    QFile huge(hugePack_);
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(MaxFileBytes + 1));
}

void tst_CliSprites::run_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("valid pack") << QStringList{"sprites", packs + "/valid.txt"} << 0
                                << fileBytes(packs + "/valid.expected") << QByteArray();
    QTest::newRow("bad line") << QStringList{"sprites", packs + "/bad_line.txt"} << 2
                              << QByteArray("0\ta\t1\t2\t3\t4\t5\t6\t7\t8\n"
                                            "1\tb\t1\t2\t3\t4\t5\t6\t7\t8\n")
                              << (packs + "/bad_line.txt:3: \"\" is an invalid integer\n").toUtf8();
    const QString missing = packs + "/no such pack.txt";
    QTest::newRow("missing file") << QStringList{"sprites", missing} << 2 << QByteArray()
                                  << "Unable to open file \"" + missing.toUtf8() +
                                         "\": No such file or directory\n";
    // Refused before anything is read; a file that tells no size stops at
    // the same limit (endlessInput).
    QTest::newRow("larger than the limit")
        << QStringList{"sprites", hugePack_} << 2 << QByteArray()
        << QStringLiteral("%1: The file \"%1\" is larger than 1 GiB, the most this program reads\n")
               .arg(hugePack_)
               .toUtf8();
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("framelo 1.1\n")
                             << QByteArray();
}

void tst_CliSprites::run() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const FrameloRun result = runFramelo(args);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
}

// A device that never ends is read up to the limit and refused, with the
// message the command prints and its exit status 2 (as above). Read here in
// the command's own way under a lower limit: up to 1 GiB, it takes seconds
// and twice that in memory.
void tst_CliSprites::endlessInput() {
    if (!QFile::exists("/proc/self/maps"))
        QSKIP("no /proc here");
    SpriteList sprites;
    {
        const ScopedReadLimit limit(64);
        try {
            readDefinitionFile("/proc/self/maps", sprites);
            QFAIL("no error");
        } catch (const FrameloError& error) {
            QCOMPARE(error.located(),
                     QStringLiteral("/proc/self/maps: The file \"/proc/self/maps\" is larger "
                                    "than 64 bytes, the most this program reads"));
        }
    }
    // A device without end is not read at all.
    if (QFile::exists("/dev/zero"))
        QCOMPARE(runFramelo({"sprites", "/dev/zero"}).err,
                 QByteArray("Unable to open file \"/dev/zero\": not a regular file\n"));
    QCOMPARE(sprites.count(), 0);
    QCOMPARE(defaultReadLimit(), MaxFileBytes);
}

void tst_CliSprites::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("asked"); // asked for: standard output, else standard error

    QTest::newRow("help") << QStringList{"--help"} << 0 << true;
    QTest::newRow("sprites help") << QStringList{"sprites", "--help"} << 0 << true;
    QTest::newRow("no command") << QStringList() << 2 << false;
    QTest::newRow("sprites without a file") << QStringList{"sprites"} << 2 << false;
    QTest::newRow("unknown format")
        << QStringList{"sprites", "--format", "xml", "a.txt"} << 2 << false;
    QTest::newRow("format without a value")
        << QStringList{"sprites", "a.txt", "--format"} << 2 << false;
    QTest::newRow("sprites with two files")
        << QStringList{"sprites", "a.txt", "b.txt"} << 2 << false;
}

void tst_CliSprites::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, asked);
    const FrameloRun result = runFramelo(args);
    QCOMPARE(result.exitCode, exitCode);
    const QByteArray& shown = asked ? result.out : result.err;
    const QByteArray& other = asked ? result.err : result.out;
    QVERIFY2(shown.contains("Usage: framelo") && shown.contains("sprites"), shown.constData());
    QVERIFY(other.isEmpty());
}

void tst_CliSprites::examplePack() {
    const FrameloRun result = runFramelo({"sprites", FRAMELO_EXAMPLES "/hero.txt"});
    QCOMPARE(result.exitCode, 0);
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.size(), 13); // twelve sprites, then the text after the last line feed
    QCOMPARE(lines.at(0), QByteArray("0\thero_walk_01\t0\t0\t32\t48\t0\t0\t0\t0"));
    QVERIFY(lines.at(11).startsWith("11\thero_jump_06\t"));
    QVERIFY(lines.at(12).isEmpty());
}

void tst_CliSprites::json_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("rows"); // the text form's rows that the document must hold
    QTest::addColumn<QByteArray>("err");

    const QString valid = packs + "/valid.txt";
    QTest::newRow("valid pack") << QStringList{"sprites", "--format", "json", valid} << 0
                                << fileBytes(packs + "/valid.expected") << QByteArray();
    QTest::newRow("option after the file, with =")
        << QStringList{"sprites", valid, "--format=json"} << 0
        << fileBytes(packs + "/valid.expected") << QByteArray();
    // What was read before the bad line is still in the document.
    QTest::newRow("bad line") << QStringList{"sprites", "--format", "json", packs + "/bad_line.txt"}
                              << 2
                              << QByteArray("0\ta\t1\t2\t3\t4\t5\t6\t7\t8\n"
                                            "1\tb\t1\t2\t3\t4\t5\t6\t7\t8\n")
                              << (packs + "/bad_line.txt:3: \"\" is an invalid integer\n").toUtf8();
}

void tst_CliSprites::json() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, err);
    const FrameloRun result = runFramelo(args);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &parseError);
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    // On an error, the error beside what was read before it.
    const QStringList keys =
        exitCode == 0 ? QStringList{"sprites"} : QStringList{"error", "sprites"};
    QCOMPARE(document.object().keys(), keys);
    const QJsonArray sprites = document.object().value("sprites").toArray();
    const QList<QByteArray> lines = rows.trimmed().split('\n');
    QCOMPARE(sprites.size(), lines.size());
    const QStringList fields{"index",  "name", "x",   "y",   "width",
                             "height", "dx1",  "dy1", "dx2", "dy2"};
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject sprite = sprites.at(i).toObject();
        const QList<QByteArray> expected = lines.at(i).split('\t');
        QCOMPARE(sprite.size(), fields.size());
        for (int f = 0; f < fields.size(); ++f) {
            const QJsonValue value = sprite.value(fields.at(f));
            const QString shown =
                value.isString() ? value.toString() : QString::number(value.toInteger());
            QCOMPARE(shown, QString::fromUtf8(expected.at(f)));
        }
    }
}

void tst_CliSprites::fullDisk() {
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    const FrameloRun result =
        runFramelo({"sprites", FRAMELO_EXAMPLES "/hero.txt"}, QString(), "/dev/full");
    QCOMPARE(result.err, QByteArray("framelo: unable to write the sprite list\n"));
    QCOMPARE(result.exitCode, 2);
}

// Running out of memory is reported like any other error, never an abort.
void tst_CliSprites::outOfMemory() {
    // A file of 900 MB that takes no room on the disk (a hole).
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.txt");
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(900 << 20));
    }
    QProcess shell;
    // 400 MB of address space: enough to start, not enough to read 900 MB.
    shell.start("/bin/sh", {"-c", "ulimit -v 400000 && exec \"$0\" sprites \"$1\"",
                            QStringLiteral(FRAMELO_CLI), huge});
    QVERIFY(shell.waitForFinished(60000));
    const QByteArray err = shell.readAllStandardError();
    if (err.contains("Sanitizer"))
        QSKIP("a sanitizer build cannot start within a limited address space");
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(err, QByteArray("Not enough memory to finish the command.\n"));
    QCOMPARE(shell.exitCode(), 2);
}

QTEST_GUILESS_MAIN(tst_CliSprites)
#include "tst_cli_sprites.moc"
