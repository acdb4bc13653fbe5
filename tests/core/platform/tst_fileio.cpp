#include "frameloerror.h"
#include "platform/fileio.h"
#include "support/settingsfiles.h"

#include <QTemporaryDir>
#include <QtTest>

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
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("no such file.bfp");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void tst_FileIo::unreadablePathThrows() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    const QString path = dir.filePath(name);
    try {
        readFileBytes(path);
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(), QStringLiteral("Unable to open file \"%1\"").arg(path));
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
    QTest::newRow("a device without end") << "/dev/zero" << qint64(0) << qint64(1 << 20) << "1 MiB";
    QTest::newRow("a file that tells no size")
        << "/proc/self/status" << qint64(0) << qint64(1 << 20) << QString();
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
        QCOMPARE(error.text(), unableToCreateText(path));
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
        QCOMPARE(error.text(), unableToCreateText(path));
    }
    // Whatever stood there stays as it was, and no temporary file is left.
    if (parent.isDir())
        QCOMPARE(QDir(parent.filePath()).entryList(QDir::AllEntries | QDir::Hidden), beside);
    if (how == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
