#include "frameloerror.h"
#include "platform/fileio.h"
#include "support/settingsfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// While not 0, every write to a file fails with this error number, as the
// system fails it on a full disk: a disk cannot be filled for a test, and a
// small file system cannot be mounted without being the superuser.
std::atomic<int> failWritesWith{0};

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Stands in for the C library's write() in this test program: Qt's file
// layer calls it for every file it writes. The test's own output (standard
// output and error) always goes through.
extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    if (fd > 2) {
        if (const int error = failWritesWith.load(); error != 0) {
            errno = error;
            return -1;
        }
    }
    return static_cast<ssize_t>(syscall(SYS_write, fd, buffer, count));
}

class tst_FileIo : public QObject {
    Q_OBJECT
private slots:
    void reads();
    void unreadablePathThrows_data();
    void unreadablePathThrows();
    void readsNoMoreThanTheLimit_data();
    void readsNoMoreThanTheLimit();
    void writes_data();
    void writes();
    void writesInPieces();
    void failureWhileWritingKeepsTheOldFile();
    void errorBeforeTheFirstPieceComesFirst();
    void unwritablePathThrows_data();
    void unwritablePathThrows();
    void failedWriteNamesTheCause_data();
    void failedWriteNamesTheCause();
    void linkedFileWrittenInPlace();
};

void tst_FileIo::reads() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pack.txt"));
    const QByteArray bytes("\xEF\xBB\xBF"
                           "a\r\nb\0c",
                           9);
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(readFileBytes(path), bytes);
    QVERIFY(writeBytes(path, QByteArray()));
    QCOMPARE(readFileBytes(path), QByteArray());
}

void tst_FileIo::unreadablePathThrows_data() {
    QTest::addColumn<QString>("name"); // in a temporary folder, or absolute
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("no such file.bfp") << systemText(ENOENT);
    QTest::newRow("folder") << QStringLiteral("folder") << systemText(EISDIR);
    // Neither blocks nor runs without end: refused before it is opened.
    QTest::newRow("named pipe") << QStringLiteral("fifo") << "not a regular file";
    QTest::newRow("a device without end") << QStringLiteral("/dev/zero") << "not a regular file";
    QTest::newRow("a terminal") << QStringLiteral("/dev/tty") << "not a regular file";
    QTest::newRow("unreadable") << QStringLiteral("locked.txt") << systemText(EACCES);
}

void tst_FileIo::unreadablePathThrows() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    const QString path = QDir::isAbsolutePath(name) ? name : dir.filePath(name);
    if (name == QLatin1String("fifo") && mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        QSKIP("named pipes cannot be made here");
    if (name == QLatin1String("locked.txt")) {
        QVERIFY(writeBytes(path, "secret\n"));
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("unreadable files are read by the superuser");
    }
    if (QDir::isAbsolutePath(name) && !QFileInfo::exists(path))
        QSKIP("no such file on this system");
    try {
        readFileBytes(path);
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(), QStringLiteral("Unable to open file \"%1\": %2").arg(path, reason));
    }
}

void tst_FileIo::readsNoMoreThanTheLimit_data() {
    QTest::addColumn<QString>("path"); // empty: a file of `size` bytes
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("limitText"); // empty: the read succeeds
    QTest::newRow("at the limit") << QString() << qint64(16) << qint64(16) << QString();
    QTest::newRow("one byte over") << QString() << qint64(17) << qint64(16) << "16 bytes";
    QTest::newRow("far over") << QString() << qint64(3 << 20) << qint64(1 << 20) << "1 MiB";
    QTest::newRow("a file that tells no size")
        << "/proc/self/status" << qint64(0) << qint64(1 << 20) << QString();
    QTest::newRow("a file that tells no size, over the limit")
        << "/proc/self/maps" << qint64(0) << qint64(64) << "64 bytes";
}

// Every read stops at its limit and says so, whatever the file claims.
void tst_FileIo::readsNoMoreThanTheLimit() {
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(QString, limitText);
    if (!path.isEmpty() && !QFileInfo::exists(path))
        QSKIP("no such file on this system");
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("big.txt"));
        QVERIFY(writeBytes(path, QByteArray(size, 'x')));
    }
    try {
        const QByteArray bytes = readFileBytes(path, limit);
        QVERIFY2(limitText.isEmpty(), "no error");
        QVERIFY(bytes.size() <= limit);
        if (size > 0)
            QCOMPARE(bytes.size(), size);
        else
            QVERIFY(!bytes.isEmpty());
    } catch (const FrameloError& error) {
        QVERIFY2(!limitText.isEmpty(), qPrintable(error.text()));
        QCOMPARE(error.text(), QStringLiteral("The file \"%1\" is larger than %2, the most this "
                                              "program reads")
                                   .arg(path, limitText));
        QCOMPARE(error.file(), path);
    }
    QCOMPARE(describeByteCount(MaxFileBytes), QStringLiteral("1 GiB"));
}

void tst_FileIo::writes_data() {
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("new file") << QByteArray() << QByteArray("<a/>\r\n\0b", 8);
    QTest::newRow("shorter than the old file")
        << QByteArray("a much longer old content\n") << QByteArray("new\n");
    QTest::newRow("empty over a file") << QByteArray("old\n") << QByteArray();
}

void tst_FileIo::writes() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my file.bfp"));
    if (!before.isEmpty())
        QVERIFY(writeBytes(path, before));
    writeFileAtomically(path, bytes);
    QVERIFY(QFile::exists(path));
    QCOMPARE(readBytes(path), bytes);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"my file.bfp"});
}

void tst_FileIo::writesInPieces() {
    // About three pieces' worth of parts of every length from 1 to 97 bytes,
    // handed on wherever a piece fills up: nothing lost, doubled or reordered.
    const auto write = [](const ByteSink& sink) {
        PieceWriter writer(sink);
        for (int part = 0; part < 60000; ++part) {
            writer.bytes() += QByteArray(part % 97 + 1, char('a' + part % 26));
            writer.pass();
        }
        writer.finish();
    };
    QList<qsizetype> pieces;
    const QByteArray all = gatherPieces([&](const ByteSink& sink) {
        write([&](QByteArrayView piece) {
            pieces << piece.size();
            sink(piece);
        });
    });
    QCOMPARE(all.size(), qsizetype(2938839));
    QCOMPARE(pieces.size(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bfa"));
    writeFileAtomically(path, write);
    QCOMPARE(readBytes(path), all);
}

void tst_FileIo::failureWhileWritingKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bfp"));
    QVERIFY(writeBytes(path, "old\n"));
    QVERIFY_THROWS_EXCEPTION(FrameloError, writeFileAtomically(path, [](const ByteSink& sink) {
                                 sink("<first piece/>");
                                 throw FrameloError(QStringLiteral("a name XML cannot carry"));
                             }));
    QCOMPARE(readBytes(path), QByteArray("old\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.bfp"});
}

void tst_FileIo::errorBeforeTheFirstPieceComesFirst() {
    // A name the writer refuses is reported, not the folder that is missing;
    // once there is something to write, the file is opened and its error
    // reported.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/p.bfp"));
    try {
        writeFileAtomically(path, [](const ByteSink&) {
            throw FrameloError(QStringLiteral("a name XML cannot carry"));
        });
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(), QStringLiteral("a name XML cannot carry"));
    }
    try {
        writeFileAtomically(path, [](const ByteSink& sink) { sink("<a/>"); });
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(),
                 unableToCreateText(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
    // A file of no bytes is written all the same.
    const QString empty = dir.filePath(QStringLiteral("empty.bfa"));
    writeFileAtomically(empty, [](const ByteSink&) {});
    QCOMPARE(readBytes(empty), QByteArray());
}

void tst_FileIo::unwritablePathThrows_data() {
    addUnwritableRows();
}

void tst_FileIo::unwritablePathThrows() {
    QFETCH(QString, how);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = makeUnwritable(dir.path(), how);
    if (path.isEmpty())
        QSKIP("this folder cannot be made read-only for the current user");
    const QFileInfo parent(QFileInfo(path).absolutePath());
    const QStringList beside =
        parent.isDir() ? QDir(parent.filePath()).entryList(QDir::AllEntries | QDir::Hidden)
                       : QStringList();
    try {
        writeFileAtomically(path, "content\n");
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(), unableToCreateText(path, cause));
    }
    // Whatever stood there stays as it was, and no temporary file is left.
    if (parent.isDir())
        QCOMPARE(QDir(parent.filePath()).entryList(QDir::AllEntries | QDir::Hidden), beside);
    if (how == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
}

void tst_FileIo::failedWriteNamesTheCause_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    // A large file fails while its pieces are written; a small one is held
    // in the file's buffer and fails when flushed.
    QTest::newRow("disk full while writing")
        << qsizetype(3 << 20) << QStringLiteral("full") << systemText(ENOSPC);
    QTest::newRow("disk full at the flush")
        << qsizetype(100) << QStringLiteral("full") << systemText(ENOSPC);
    QTest::newRow("read-only file system")
        << qsizetype(100) << QStringLiteral("read-only") << systemText(EROFS);
    // A real limit of the system: the write stops short, and Qt gives no
    // reason of its own.
    QTest::newRow("file size limit")
        << qsizetype(1 << 20) << QStringLiteral("size-limit") << systemText(EFBIG);
}

void tst_FileIo::failedWriteNamesTheCause() {
    QFETCH(qsizetype, size);
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bfp"));
    QVERIFY(writeBytes(path, "old\n"));
    const QByteArray bytes(size, 'x');
    QString message;
    {
        rlimit previousLimit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        void (*previousHandler)(int) = SIG_DFL;
        if (fault == QLatin1String("size-limit")) {
            // Past the limit the system sends a signal that would end the
            // program; ignored, the write fails with EFBIG instead.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = previousLimit;
            small.rlim_cur = 4096;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        } else {
            failWritesWith = fault == QLatin1String("full") ? ENOSPC : EROFS;
        }
        try {
            writeFileAtomically(path, [&](const ByteSink& sink) { sink(bytes); });
        } catch (const FrameloError& error) {
            message = error.text();
        }
        failWritesWith = 0;
        if (fault == QLatin1String("size-limit")) {
            setrlimit(RLIMIT_FSIZE, &previousLimit);
            std::signal(SIGXFSZ, previousHandler);
        }
    }
    QCOMPARE(message, unableToCreateText(path, cause));
    // The old file stays as it was, and no temporary file is left.
    QCOMPARE(readBytes(path), QByteArray("old\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.bfp"});
}

void tst_FileIo::linkedFileWrittenInPlace() {
    // A file with a second name is written in place: both names see the new
    // content, and a writer that fails half-way leaves the old one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bfp"));
    const QString other = dir.filePath(QStringLiteral("q.bfp"));
    const QByteArray old(100000, 'o');
    QVERIFY(writeBytes(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    QVERIFY_THROWS_EXCEPTION(FrameloError, writeFileAtomically(path, [](const ByteSink& sink) {
                                 sink(QByteArray(200000, 'n'));
                                 throw FrameloError(QStringLiteral("a name XML cannot carry"));
                             }));
    QCOMPARE(readBytes(other), old);
    writeFileAtomically(path, QByteArray("new\n"));
    QCOMPARE(readBytes(other), QByteArray("new\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_nlink), 2);
    // A disk that fails every write: the copy of the old content cannot be
    // made, so the file is never touched, and no copy is left.
    failWritesWith = ENOSPC;
    QString message;
    try {
        writeFileAtomically(path, QByteArray(300000, 'x'));
    } catch (const FrameloError& error) {
        message = error.text();
    }
    failWritesWith = 0;
    QVERIFY2(message.startsWith(unableToCreateText(path, systemText(ENOSPC))), qPrintable(message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(readBytes(path), QByteArray("new\n"));
}

QTEST_GUILESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
