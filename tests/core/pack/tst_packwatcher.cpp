// The watcher of a texture pack's files, with real files: what counts as a
// change, and how failed attempts are counted.

#include "pack/packwatcher.h"
#include "support/filebytes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_PackWatcher : public QObject {
    Q_OBJECT
private slots:
    void otherFilesOfTheFolderAreNoChange();
    void quickChangesSettleOnce();
    void failedAttemptsAreSaidOnce();
};

void tst_PackWatcher::otherFilesOfTheFolderAreNoChange() {
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    const QString txt = dir.filePath("pack.txt");
    QVERIFY(writeBytes(png, "picture") && writeBytes(txt, "a,0,0,1,1,0,0,0,0\n"));
    TexturePackWatcher watcher;
    watcher.setSettleMs(100);
    watcher.watch({png, txt});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);

    // A project saved beside its pack: written aside and renamed into place.
    QVERIFY(writeBytes(dir.filePath("hero.bfp.tmp"), "<project/>"));
    QVERIFY(QFile::rename(dir.filePath("hero.bfp.tmp"), dir.filePath("hero.bfp")));
    QTest::qWait(1000);
    QCOMPARE(settled.count(), 0);

    QVERIFY(QFile::remove(txt));
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
    QVERIFY(!watcher.stamps().at(1).exists);
}

void tst_PackWatcher::quickChangesSettleOnce() {
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    const QString txt = dir.filePath("pack.txt");
    QVERIFY(writeBytes(png, "picture") && writeBytes(txt, "a"));
    TexturePackWatcher watcher;
    watcher.watch({png, txt});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);
    // Writes 150 ms apart, for a while longer than the quiet time.
    for (int i = 0; i < 6; ++i) {
        QVERIFY(writeBytes(i % 2 ? png : txt, QByteArray(i + 2, 'x')));
        QTest::qWait(150);
    }
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
    QTest::qWait(TexturePackWatcher::DefaultSettleMs + 500);
    QCOMPARE(settled.count(), 1);
    // Watching the same files again keeps what is pending and counts on.
    watcher.watch({png, txt});
    QCOMPARE(watcher.files(), (QStringList{png, txt}));
}

void tst_PackWatcher::failedAttemptsAreSaidOnce() {
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    QVERIFY(writeBytes(png, "picture"));
    TexturePackWatcher watcher;
    watcher.setRetryMs(50);
    watcher.watch({png});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);

    // Each failure but the last asks again after the wait.
    for (int attempt = 1; attempt < TexturePackWatcher::Attempts; ++attempt) {
        QVERIFY(!watcher.attemptFailed());
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), attempt, 5000);
    }
    QVERIFY(watcher.attemptFailed()); // said now, once
    QVERIFY(!watcher.attemptFailed());
    QTest::qWait(300);
    QCOMPARE(settled.count(), TexturePackWatcher::Attempts - 1); // no more asking by itself

    // A success starts the count again.
    watcher.attemptSucceeded();
    for (int attempt = 1; attempt < TexturePackWatcher::Attempts; ++attempt)
        QVERIFY(!watcher.attemptFailed());
    QVERIFY(watcher.attemptFailed());
}

QTEST_GUILESS_MAIN(tst_PackWatcher)
#include "tst_packwatcher.moc"
