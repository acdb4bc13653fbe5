// Hostile files and paths through framelo: each must end with a clear exit
// status and message, without hanging, and leave every file it did not mean
// to write exactly as it was.
#include "support/clirunner.h"
#include "support/filebytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A read-only source of the sample project: every slot here copies the files it needs into a
// temporary folder before running framelo.
const QString projectData = QStringLiteral(FRAMELO_TEST_DATA "/project");

// Hashes the whole file with SHA-256, or returns the marker "(none)" when it cannot be opened, so
// a file that vanished compares unequal to its earlier hash instead of stopping the test here.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(none)");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A PNG of the pack's size whose second chunk is a text chunk claiming
// 2 GiB: 124 bytes that a decoder trusting the length pays gigabytes for.
QByteArray pngWithChunkBomb() {
    const QByteArray whole = readBytes(projectData + "/pack.png");
    // The first 33 bytes are the 8-byte PNG signature plus the header chunk (4 length, 4 type, 13
    // data, 4 CRC), so the forged chunk lands second, at byte 33, as the expected message says.
    QByteArray bomb = whole.left(33);
    // A big-endian length, the type and 40 bytes of filler with no CRC; the rest of the real file
    // follows unchanged, so the claimed length runs far past the end of the data.
    bomb += QByteArray::fromHex("7fffffff") + "tEXt" + QByteArray(40, 'x');
    bomb += whole.mid(33);
    return bomb;
}

// The checksum of a PNG chunk (CRC-32 of its type and data).
quint32 chunkCrc(const QByteArray& bytes) {
    // The reflected CRC-32 that PNG uses: start at all ones, fold in each byte low bit first, and
    // invert at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // For each bit, shift right and XOR in the polynomial only when the bit shifted out was 1;
        // 0u - (crc & 1u) is either all ones or zero, so it masks the polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// Runs the framelo binary against damaged, special or aliased files, and each slot builds its own
// temporary copy of the project so cases cannot disturb one another.
class tst_CliHostile : public QObject {
    Q_OBJECT
private slots:
    void hostileInputs_data();
    void hostileInputs();
    void writesDevicesAndPipesInPlace();
    void savingKeepsOwnerGroupAndLinks();
};

// Each row gives a setup that names the damage done to the copied project, arguments where {dir}
// stands for the temporary folder, and substrings that must appear in standard error and standard
// output.
void tst_CliHostile::hostileInputs_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("out");

    // A shared fragment for rows that check only that aliasing was caught, not the exact paths in
    // the message.
    const QString same = "is the same file as the input";
    QTest::newRow("publish onto the project itself")
        << "" << QStringList{"publish", "{dir}/clean.bfp", "{dir}/clean.bfp"} << 2
        << "The output \"{dir}/clean.bfp\" is the same file as the input \"{dir}/clean.bfp\""
        << "";
    QTest::newRow("publish onto the pack's definition")
        << "" << QStringList{"publish", "{dir}/clean.bfp", "{dir}/pack.txt"} << 2 << same << "";
    // link.bfa is a second name of pack.png, so comparing paths cannot catch it; only the file's
    // identity does.
    QTest::newRow("publish onto a hard link of the pack's picture")
        << "hardlink" << QStringList{"publish", "{dir}/clean.bfp", "{dir}/link.bfa"} << 2 << same
        << "";
    // With no output given, publish names the output after the project with .bfa, so a project
    // already named .bfa would be its own output.
    QTest::newRow("project named .bfa is its own default output")
        << "bfa-project" << QStringList{"publish", "{dir}/hero.bfa"} << 2
        << "The output \"{dir}/hero.bfa\" is the same file as the input \"{dir}/hero.bfa\""
        << "";
    QTest::newRow("resave onto the pack's picture through a symbolic link")
        << "symlink" << QStringList{"resave", "{dir}/clean.bfp", "{dir}/picture.bfp"} << 2 << same
        << "";
    // Only the start of the message is fixed, because the count of bytes actually left follows
    // "but only".
    QTest::newRow("PNG chunk claiming 2 GiB")
        << "png-bomb" << QStringList{"publish", "{dir}/clean.bfp", "{dir}/out.bfa"} << 2
        << "the tEXt chunk at byte 33 claims 2147483647 bytes, but only"
        << "";
    // Reading /dev/zero to its end would never finish, so this row expects a refusal based on the
    // file type.
    QTest::newRow("definition that is /dev/zero")
        << "" << QStringList{"sprites", "/dev/zero"} << 2
        << "Unable to open file \"/dev/zero\": not a regular file"
        << "";
    QTest::newRow("definition that is a named pipe")
        << "fifo-definition" << QStringList{"sprites", "{dir}/pipe.txt"} << 2
        << "Unable to open file \"{dir}/pipe.txt\": not a regular file"
        << "";
    // check reaches the pipe only through the project's reference to its pack, and must report a
    // missing pack instead of waiting for a writer.
    QTest::newRow("project whose pack definition is a named pipe")
        << "fifo-pack" << QStringList{"check", "{dir}/clean.bfp"} << 2
        << "Unable to find texture pack."
        << "";
    // Cutting 20 bytes removes the 12-byte closing chunk and 8 bytes of the chunk before it.
    QTest::newRow("check on a picture cut short")
        << "truncated-png" << QStringList{"check", "{dir}/clean.bfp"} << 2
        << "Unable to load texture \"{dir}/pack.png\""
        << "";
    QTest::newRow("check on a picture whose rows do not decode")
        << "short-rows" << QStringList{"check", "{dir}/clean.bfp"} << 2
        << "Unable to load texture \"{dir}/pack.png\": Unable to read image data."
        << "";
    QTest::newRow("missing project: the system's reason")
        << "" << QStringList{"publish", "{dir}/none.bfp"} << 2
        << "Unable to open file \"{dir}/none.bfp\": No such file or directory"
        << "";
    // The first line's name holds a NUL and an escape byte, which must appear as \x00 and \x1b in
    // the listing; the bad integer on the second line is quoted with its escape byte written out
    // as well.
    QTest::newRow("control bytes of a definition are escaped")
        << "control-bytes" << QStringList{"sprites", "{dir}/odd.txt"} << 2
        << "\"1\\x1b[31m\" is an invalid integer"
        << "0\ta\\x00b\\x1b\t";
    // With --format json, even a failure prints a JSON error document on standard output, and its
    // message carries the system's reason.
    QTest::newRow("check --format json prints an error document")
        << "" << QStringList{"check", "--format", "json", "{dir}/none.bfp"} << 2
        << "No such file or directory"
        << "\"message\":\"Unable to open file \\\"{dir}/none.bfp\\\": No such file";
    QTest::newRow("sprites --format json on a bad line")
        << "control-bytes" << QStringList{"sprites", "--format", "json", "{dir}/odd.txt"} << 2
        << "invalid integer"
        << "\"error\":{\"file\":\"{dir}/odd.txt\",\"line\":2";
}

// Each row gets a fresh folder holding the three project files and is damaged by its setup.
// framelo then runs once, and its status, its messages and the state of the folder are checked.
void tst_CliHostile::hostileInputs() {
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, out);
    QTemporaryDir temp;
    const QString dir = temp.path();
    for (const char* name : {"clean.bfp", "pack.png", "pack.txt"})
        QVERIFY(QFile::copy(projectData + "/" + name, dir + "/" + name));
    // Turns a name into a named pipe; the remove matters for pack.txt, which was just copied
    // there, because mkfifo refuses a name that already exists.
    const auto fifo = [&](const QString& name) {
        QFile::remove(dir + "/" + name);
        if (mkfifo(QFile::encodeName(dir + "/" + name).constData(), 0600) != 0)
            QSKIP("named pipes cannot be made here");
    };
    if (setup == "hardlink") {
        // POSIX link makes a hard link; QFile::link would only make a symbolic one.
        QVERIFY(::link(QFile::encodeName(dir + "/pack.png").constData(),
                       QFile::encodeName(dir + "/link.bfa").constData()) == 0);
    } else if (setup == "symlink") {
        QVERIFY(QFile::link(dir + "/pack.png", dir + "/picture.bfp"));
    } else if (setup == "bfa-project") {
        QVERIFY(QFile::rename(dir + "/clean.bfp", dir + "/hero.bfa"));
    } else if (setup == "png-bomb") {
        QVERIFY(writeBytes(dir + "/pack.png", pngWithChunkBomb()));
    } else if (setup == "fifo-definition") {
        fifo("pipe.txt");
    } else if (setup == "fifo-pack") {
        fifo("pack.txt");
    } else if (setup == "truncated-png") {
        const QByteArray png = readBytes(dir + "/pack.png");
        QVERIFY(writeBytes(dir + "/pack.png", png.left(png.size() - 20)));
    } else if (setup == "short-rows") {
        // A good header and good chunks over far too little image data.
        QByteArray png = readBytes(dir + "/pack.png");
        // Only the size is taken from the real picture; the rows come from a fresh one-row image
        // of the same width.
        const QSize size = QImage(dir + "/pack.png").size();
        QImage small(size.width(), 1, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QByteArray rows = pngBytes(small);
        // Its header's height put back to the pack's: 4 bytes at 20, and
        // the header chunk's checksum after them.
        const quint32 height = qToBigEndian(quint32(size.height()));
        // Offset 20 is the height field: 8 signature bytes, then 4 for the length, 4 for the type
        // and 4 for the width.
        rows.replace(20, 4, reinterpret_cast<const char*>(&height), 4);
        // The CRC covers the 4 type bytes and 13 data bytes from offset 12, so it is recomputed
        // after the height change and written at 29, just after them; without it a decoder would
        // reject the header rather than the short image data.
        const quint32 crc = qToBigEndian(chunkCrc(rows.mid(12, 17)));
        rows.replace(29, 4, reinterpret_cast<const char*>(&crc), 4);
        QVERIFY(writeBytes(dir + "/pack.png", rows));
    } else if (setup == "control-bytes") {
        // Written with an explicit size so the embedded NUL survives; sizeof odd - 1 drops only
        // the string's terminating NUL.
        static const char odd[] = "a\0b\x1b,1,2,3,4,5,6,7,8\nc,1\x1b[31m,2,3,4,5,6,7,8\n";
        QVERIFY(writeBytes(dir + "/odd.txt", QByteArray(odd, sizeof odd - 1)));
    }
    // Every {dir} in every argument becomes the real temporary path.
    QStringList resolved;
    for (const QString& arg : args)
        resolved << QString(arg).replace("{dir}", dir);
    // Everything in the folder stays as it was, unless the run succeeds.
    QMap<QString, QByteArray> before;
    // System lists the pipes too, but isFile() keeps them out of the hashes, because opening a
    // pipe to read it would wait for a writer.
    for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files | QDir::System))
        if (file.isFile())
            before.insert(file.fileName(), hashOf(file.filePath()));
    const FrameloRun run = runFramelo(resolved);
    QCOMPARE(run.exitCode, exitCode);
    const QString errText = QString::fromUtf8(run.err);
    QVERIFY2(errText.contains(QString(err).replace("{dir}", dir)), qPrintable(errText));
    QVERIFY2(QString::fromUtf8(run.out).contains(QString(out).replace("{dir}", dir)),
             run.out.constData());
    // A failed run that asked for JSON must still print a document that parses.
    if (resolved.contains("--format") && exitCode == 2)
        QVERIFY2(!QJsonDocument::fromJson(run.out).isNull(), run.out.constData());
    // Raw control bytes never reach a terminal.
    QVERIFY(!run.err.contains('\x1b') && !run.err.contains('\0'));
    QVERIFY(!run.out.contains('\x1b') && !run.out.contains('\0'));
    // Only failing rows check the folder: each file hashed before the run must be byte-identical
    // afterwards, and no file may be added.
    if (exitCode != 0) {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(hashOf(dir + "/" + it.key()) == it.value(), qPrintable(it.key()));
        QStringList after = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);
        // Pipes were left out of the earlier hashes but are listed here, so the fifo setups expect
        // one more name.
        QCOMPARE(after.size(), before.size() + (setup.startsWith("fifo") ? 1 : 0));
    }
}

// Publishes once to a regular file to get reference bytes, then checks that standard output, a
// named pipe and /dev/null are written through as they are, not replaced by a new file.
void tst_CliHostile::writesDevicesAndPipesInPlace() {
    QTemporaryDir temp;
    const QString dir = temp.path();
    for (const char* name : {"clean.bfp", "pack.png", "pack.txt"})
        QVERIFY(QFile::copy(projectData + "/" + name, dir + "/" + name));
    const FrameloRun reference = runFramelo({"publish", dir + "/clean.bfp", dir + "/ref.bfa"});
    QCOMPARE(reference.exitCode, 0);
    const QByteArray published = readBytes(dir + "/ref.bfa");
    QVERIFY(!published.isEmpty());

    // "-" and /dev/stdout are standard output (a pipe here).
    for (const char* target : {"-", "/dev/stdout"}) {
        // Standard output comes back as run.out, so its bytes must equal the regular publish
        // exactly.
        const FrameloRun run = runFramelo({"publish", dir + "/clean.bfp", target});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, published);
    }
    // Resaving clean.bfp to "-" must give back exactly the project's own bytes.
    const FrameloRun resaved = runFramelo({"resave", dir + "/clean.bfp", "-"});
    QCOMPARE(resaved.exitCode, 0);
    QCOMPARE(resaved.out, readBytes(dir + "/clean.bfp"));

    // A named pipe is written to, and stays a pipe.
    const QByteArray pipe = QFile::encodeName(dir + "/pipe.bfa");
    if (mkfifo(pipe.constData(), 0600) == 0) {
        // A reader is there first, so the writer never waits for one.
        const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // framelo opens the write end while the non-blocking reader is open, so its open does not
        // block, and its output waits in the pipe until the read below.
        const FrameloRun run = runFramelo({"publish", dir + "/clean.bfp", dir + "/pipe.bfa"});
        QCOMPARE(run.exitCode, 0);
        // The buffer has room for 16 bytes beyond the expected output, so any trailing extra bytes
        // make n larger and the comparison fail.
        QByteArray got(published.size() + 16, '\0');
        const ssize_t n = ::read(reader, got.data(), size_t(got.size()));
        ::close(reader);
        QCOMPARE(got.left(n), published);
        struct stat info {};
        QCOMPARE(::stat(pipe.constData(), &info), 0);
        // The path is still a pipe, not a regular file put in its place by a rename.
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // /dev/null stays the device it is (the superuser could replace it).
    if (::access("/dev/null", W_OK) == 0) {
        const FrameloRun run = runFramelo({"publish", dir + "/clean.bfp", "/dev/null"});
        QCOMPARE(run.exitCode, 0);
        struct stat info {};
        QCOMPARE(::stat("/dev/null", &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
        QCOMPARE(QFileInfo("/dev/null").size(), 0);
    }
}

// Resaves a project that has a second hard link, mode 0640 and, where permitted, a different
// owner, and checks that all three survive. It then repeats the owner check on a file with a
// single name.
void tst_CliHostile::savingKeepsOwnerGroupAndLinks() {
    QTemporaryDir temp;
    const QString dir = temp.path();
    for (const char* name : {"changes.bfp", "pack.png", "pack.txt"})
        QVERIFY(QFile::copy(projectData + "/" + name, dir + "/" + name));
    const QByteArray project = QFile::encodeName(dir + "/changes.bfp");
    const QByteArray link = QFile::encodeName(dir + "/other-name.bfp");
    QVERIFY(::link(project.constData(), link.constData()) == 0);
    QVERIFY(::chmod(project.constData(), 0640) == 0);
    // Another owner and group, where this process may give them.
    const bool otherOwner = ::chown(project.constData(), 4242, 4343) == 0;
    const QByteArray before = readBytes(dir + "/changes.bfp");

    const FrameloRun run = runFramelo({"resave", dir + "/changes.bfp"});
    QCOMPARE(run.exitCode, 0);
    const QByteArray after = readBytes(dir + "/changes.bfp");
    QVERIFY(after != before); // the dropped frames are gone from the file
    struct stat info {};
    QCOMPARE(::stat(project.constData(), &info), 0);
    // Still one file with two names, its mode, owner and group kept.
    QCOMPARE(int(info.st_nlink), 2);
    QCOMPARE(readBytes(dir + "/other-name.bfp"), after);
    // Only the permission bits are compared, since st_mode also holds the file type.
    QCOMPARE(int(info.st_mode & 07777), 0640);
    if (otherOwner) {
        QCOMPARE(int(info.st_uid), 4242);
        QCOMPARE(int(info.st_gid), 4343);
    }
    // A file of one name is replaced whole, and takes the old one's owner
    // and group too.
    if (otherOwner) {
        const QByteArray solo = QFile::encodeName(dir + "/solo.bfp");
        QVERIFY(QFile::copy(projectData + "/changes.bfp", dir + "/solo.bfp"));
        QVERIFY(::chown(solo.constData(), 4242, 4343) == 0);
        QCOMPARE(runFramelo({"resave", dir + "/solo.bfp"}).exitCode, 0);
        // The same starting file and the same resave, so the result must match the resaved
        // changes.bfp.
        QCOMPARE(readBytes(dir + "/solo.bfp"), after);
        QCOMPARE(::stat(solo.constData(), &info), 0);
        QCOMPARE(int(info.st_uid), 4242);
        QCOMPARE(int(info.st_gid), 4343);
        // Removed so that the final count covers only the four expected names.
        QFile::remove(dir + "/solo.bfp");
    }
    // No copy of the old content is left beside it.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

QTEST_GUILESS_MAIN(tst_CliHostile)
#include "tst_cli_hostile.moc"
