// The watcher of a texture pack's files, with real files and a clock the test
// moves by hand: what counts as a change, how quiet times and failed attempts
// are counted.

#include "pack/packwatcher.h"
#include "support/filebytes.h"
#include "support/packwatching.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_PackWatcher : public QObject {
    Q_OBJECT
private slots:
    void otherFilesOfTheFolderAreNoChange();
    void quickChangesSettleOnce();
    void failedAttemptsAreSaidOnce();
    void systemClockEndsWaitsByItself();
};

void tst_PackWatcher::otherFilesOfTheFolderAreNoChange() {
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    const QString txt = dir.filePath("pack.txt");
    QVERIFY(writeBytes(png, "picture") && writeBytes(txt, "a,0,0,1,1,0,0,0,0\n"));
    TexturePackWatcher watcher;
    ManualClock& clock = useManualClock(watcher);
    watcher.watch({png, txt});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);
    ChangeProbe probe({dir.path()});

    // A project saved beside its pack: written aside and renamed into place.
    QVERIFY(writeBytes(dir.filePath("hero.bfp.tmp"), "<project/>"));
    QVERIFY(QFile::rename(dir.filePath("hero.bfp.tmp"), dir.filePath("hero.bfp")));
    QVERIFY(probe.heard());
    QVERIFY(!clock.waiting());
    clock.advance(TexturePackWatcher::DefaultSettleMs * 4);
    QCOMPARE(settled.count(), 0);

    QVERIFY(changeSeen(clock, [&] { return QFile::remove(txt); }));
    clock.advance(watcher.settleMs());
    QCOMPARE(settled.count(), 1);
    QVERIFY(!watcher.stamps().at(1).exists);
}

void tst_PackWatcher::quickChangesSettleOnce() {
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    const QString txt = dir.filePath("pack.txt");
    QVERIFY(writeBytes(png, "picture") && writeBytes(txt, "a"));
    TexturePackWatcher watcher;
    ManualClock& clock = useManualClock(watcher);
    watcher.watch({png, txt});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);
    // Writes 150 ms apart, for a while longer than the quiet time: each one
    // starts the quiet time again.
    constexpr int apartMs = 150;
    for (int i = 0; i < 6; ++i) {
        QVERIFY(writeSeen(clock, i % 2 ? png : txt, QByteArray(i + 2, 'x')));
        clock.advance(apartMs);
    }
    QCOMPARE(settled.count(), 0);
    // Watching the same files again keeps what is pending and counts on.
    watcher.watch({png, txt});
    QCOMPARE(watcher.files(), (QStringList{png, txt}));
    QCOMPARE(clock.remainingMs(), TexturePackWatcher::DefaultSettleMs - apartMs);
    clock.advance(TexturePackWatcher::DefaultSettleMs - apartMs);
    QCOMPARE(settled.count(), 1);
    clock.advance(TexturePackWatcher::DefaultSettleMs + 500);
    QCOMPARE(settled.count(), 1);
}

void tst_PackWatcher::failedAttemptsAreSaidOnce() {
    QTemporaryDir dir;
    const QString png = dir.filePath("pack.png");
    QVERIFY(writeBytes(png, "picture"));
    TexturePackWatcher watcher;
    ManualClock& clock = useManualClock(watcher);
    watcher.setRetryMs(50);
    watcher.watch({png});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);

    // Each failure but the last asks again after the wait.
    for (int attempt = 1; attempt < TexturePackWatcher::Attempts; ++attempt) {
        QVERIFY(!watcher.attemptFailed());
        clock.advance(49);
        QCOMPARE(settled.count(), attempt - 1);
        clock.advance(1);
        QCOMPARE(settled.count(), attempt);
    }
    QVERIFY(watcher.attemptFailed()); // said now, once
    QVERIFY(!watcher.attemptFailed());
    clock.advance(300);
    QCOMPARE(settled.count(), TexturePackWatcher::Attempts - 1); // no more asking by itself

    // A success starts the count again.
    watcher.attemptSucceeded();
    for (int attempt = 1; attempt < TexturePackWatcher::Attempts; ++attempt)
        QVERIFY(!watcher.attemptFailed());
    QVERIFY(watcher.attemptFailed());
}

// Without a clock of its own the watcher waits on the system's timer, and a
// clock handed in later takes over the wait pending.
void tst_PackWatcher::systemClockEndsWaitsByItself() {
    QTemporaryDir dir;
    const QString txt = dir.filePath("pack.txt");
    QVERIFY(writeBytes(txt, "a"));
    TexturePackWatcher watcher;
    watcher.setSettleMs(10);
    watcher.watch({txt});
    QSignalSpy settled(&watcher, &TexturePackWatcher::settled);
    QVERIFY(writeBytes(txt, "ab"));
    QTRY_VERIFY(settled.count() > 0);

    const qsizetype before = settled.count();
    watcher.check();
    ManualClock& clock = useManualClock(watcher);
    QCOMPARE(clock.remainingMs(), 10);
    clock.advance(10);
    QCOMPARE(settled.count(), before + 1);
}

QTEST_GUILESS_MAIN(tst_PackWatcher)
#include "tst_packwatcher.moc"
