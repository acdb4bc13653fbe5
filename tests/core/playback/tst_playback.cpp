/*
 * Tests the playback stepping rules and the timer that drives them. The pure functions take the
 * current position, frame count, loop flag, stop frame and exclude flag, and return what the
 * preview shows, the next position and whether playback ends. playSequence chains those steps from
 * the start position so that whole runs can be compared as short strings. The timer tests log the
 * started, step and stopped notifications and check their order when the timer is enabled, when
 * its interval changes, and when a step handler disables it.
 */
#include "playback/playback.h"
#include "playback/playbacktimer.h"

#include <QtTest>

#include <climits>

namespace {

// Runs playback from its start for at most `ticks` steps and writes what the
// preview shows: a letter per step (A = position 0, "-" for nothing), then,
// when a step ends playback, "|" and the letter the stop action shows, if any.
QString playSequence(int frameCount, bool loop, int stopOnFrame, bool exclude, int ticks) {
    QString shown;
    // True gives position 0 and false gives -1, as startAndStopIndex checks. So every sequence
    // here begins on the first frame.
    int playIndex = playbackStartIndex(true);
    for (int tick = 0; tick < ticks; ++tick) {
        const PlaybackStep step = playbackStep(playIndex, frameCount, loop, stopOnFrame, exclude);
        // A shown index of -1 becomes "-", and 0 becomes "A", 1 "B", and so on. Indexes past "Z"
        // would give other characters, but the rows here use at most four frames.
        shown += step.shown < 0 ? QChar(u'-') : QChar(u'A' + step.shown);
        // The next position is the only state carried from one step to the next, just as a player
        // would keep it.
        playIndex = step.next;
        if (step.stop) {
            shown += u'|';
            // What the preview settles on after stopping comes from the stop frame alone. For
            // example, stop frame 1 with 3 frames appends "B", giving "ABC|B"; -1 appends nothing.
            const int last = playbackStopIndex(stopOnFrame, frameCount);
            if (last >= 0)
                shown += QChar(u'A' + last);
            // A stopped run ends the string early, while a looping run fills all the ticks it was
            // given.
            break;
        }
    }
    return shown;
}

} // namespace

class tst_Playback : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void positionGone_data();
    void positionGone();
    void deletingWhilePlaying();
    void neverShowsOutside();
    void startAndStopIndex_data();
    void startAndStopIndex();

    void timerStartStepStop();
    void timerIntervalChange();
    void timerStoppedByStep();
};

void tst_Playback::sequences_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("stopOnFrame");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QString>("expected");

    QTest::newRow("A,B,C once") << 3 << false << -1 << false << "ABC|";
    QTest::newRow("A,B,C once, stop on A") << 3 << false << 0 << false << "ABC|A";
    QTest::newRow("A,B,C once, stop on B kept") << 3 << false << 1 << false << "ABC|B";
    QTest::newRow("A,B,C looping") << 3 << true << -1 << false << "ABCABCAB";
    // An excluded stop frame is skipped while playing. Here B is never shown, so the loop
    // alternates A and C.
    QTest::newRow("looping, stop on B excluded") << 3 << true << 1 << true << "ACACACAC";
    // The start position shows A once even though A is excluded. Only after wrapping is A skipped,
    // so the loop cycles B and C.
    QTest::newRow("looping, stop on A excluded") << 3 << true << 0 << true << "ABCBCBCB";
    QTest::newRow("looping, stop on C excluded") << 3 << true << 2 << true << "ABABABAB";
    QTest::newRow("looping, stop on B shown") << 3 << true << 1 << false << "ABCABCAB";
    QTest::newRow("once, stop on C excluded") << 3 << false << 2 << true << "AB|C";
    // B is skipped while playing, then shown at the stop: "AC|B".
    QTest::newRow("once, stop on B excluded") << 3 << false << 1 << true << "AC|B";
    QTest::newRow("once, stop on A excluded") << 3 << false << 0 << true << "ABC|A";
    QTest::newRow("exclude without stop frame") << 3 << true << -1 << true << "ABCABCAB";

    QTest::newRow("one frame once") << 1 << false << -1 << false << "A|";
    QTest::newRow("one frame looping") << 1 << true << -1 << false << "AAAAAAAA";
    QTest::newRow("one frame looping, excluded") << 1 << true << 0 << true << "AAAAAAAA";
    // A single frame that is also the excluded stop frame is still shown, and the stop then shows
    // it again.
    QTest::newRow("one frame once, excluded") << 1 << false << 0 << true << "A|A";

    QTest::newRow("two frames once") << 2 << false << -1 << false << "AB|";
    QTest::newRow("two frames looping") << 2 << true << -1 << false << "ABABABAB";
    QTest::newRow("two looping, B excluded") << 2 << true << 1 << true << "AAAAAAAA";
    QTest::newRow("two looping, A excluded") << 2 << true << 0 << true << "ABBBBBBB";
    QTest::newRow("two once, A excluded") << 2 << false << 0 << true << "AB|A";
    QTest::newRow("two once, B excluded") << 2 << false << 1 << true << "A|B";

    // With no frames, the first step shows nothing ("-") and ends playback. No stop letter follows
    // because playbackStopIndex returns -1 for zero rows.
    QTest::newRow("no frames once") << 0 << false << -1 << false << "-|";
    QTest::newRow("no frames looping") << 0 << true << 0 << true << "--------";
    // A stop frame past the last frame is dropped entirely: exclude has no effect and nothing is
    // shown after the stop.
    QTest::newRow("stop frame past the end") << 2 << false << 5 << true << "AB|";
}

void tst_Playback::sequences() {
    QFETCH(int, frames);
    QFETCH(bool, loop);
    QFETCH(int, stopOnFrame);
    QFETCH(bool, exclude);
    QFETCH(QString, expected);
    // Eight ticks, so every looping row expects exactly eight characters.
    QCOMPARE(playSequence(frames, loop, stopOnFrame, exclude, 8), expected);
}

void tst_Playback::positionGone_data() {
    QTest::addColumn<int>("playIndex");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("stopOnFrame");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("stop");

    QTest::newRow("past the end, looping") << 3 << 2 << true << -1 << false << 0 << 1 << false;
    // A position equal to the frame count is already out of range. Looping wraps it to A, and the
    // next position becomes 1.
    QTest::newRow("just past, looping") << 2 << 2 << true << -1 << false << 0 << 1 << false;
    // When not looping, an out-of-range position shows nothing and stops. The next position is
    // clamped to the frame count.
    QTest::newRow("past the end, once") << 3 << 2 << false << -1 << false << -1 << 2 << true;
    QTest::newRow("past the end, once, stop frame")
        << 4 << 2 << false << 1 << false << -1 << 2 << true;
    QTest::newRow("wrap skips excluded A") << 2 << 2 << true << 0 << true << 1 << 1 << false;
    // Even the largest int wraps to the first frame without overflowing into a negative index.
    QTest::newRow("far past the end") << INT_MAX << 3 << true << -1 << false << 0 << 1 << false;
    QTest::newRow("all frames gone, looping") << 2 << 0 << true << -1 << false << -1 << 0 << false;
    QTest::newRow("all frames gone, once") << 2 << 0 << false << -1 << false << -1 << 0 << true;
    // The -1 start position, used when playback starts without animation, is treated as the first
    // frame.
    QTest::newRow("started without animation")
        << -1 << 3 << false << -1 << false << 0 << 1 << false;
    // Showing the last frame when not looping also stops playback, with the next position at the
    // frame count.
    QTest::newRow("last frame kept") << 1 << 2 << false << -1 << false << 1 << 2 << true;
}

void tst_Playback::positionGone() {
    QFETCH(int, playIndex);
    QFETCH(int, frames);
    QFETCH(bool, loop);
    QFETCH(int, stopOnFrame);
    QFETCH(bool, exclude);
    const PlaybackStep step = playbackStep(playIndex, frames, loop, stopOnFrame, exclude);
    QTEST(step.shown, "shown");
    QTEST(step.next, "next");
    QTEST(step.stop, "stop");
}

void tst_Playback::deletingWhilePlaying() {
    // A, B, C, D looping; after C is shown the user deletes C and D.
    int playIndex = 0;
    QString shown;
    int frames = 4;
    for (int tick = 0; tick < 6; ++tick) {
        if (tick == 3)
            frames = 2;
        // Trace: ticks 0 to 2 show A, B and C, leaving the position at 3. At tick 3 only two
        // frames remain, so the step wraps to A, then shows B, then wraps to A again: "ABCABA".
        const PlaybackStep step = playbackStep(playIndex, frames, true, -1, false);
        shown += QChar(u'A' + step.shown);
        playIndex = step.next;
    }
    QCOMPARE(shown, QString("ABCABA"));
}

void tst_Playback::neverShowsOutside() {
    // An exhaustive grid of small inputs, including negative and far-out positions, checks the
    // bounds the player relies on. Shown stays in [-1, frames), next stays in [0, frames], and
    // next may equal frames only on a stopping step.
    for (int frames = 0; frames <= 4; ++frames)
        for (int playIndex = -2; playIndex <= 6; ++playIndex)
            for (int stopOnFrame = -1; stopOnFrame <= 5; ++stopOnFrame)
                for (const bool loop : {false, true})
                    for (const bool exclude : {false, true}) {
                        const PlaybackStep step =
                            playbackStep(playIndex, frames, loop, stopOnFrame, exclude);
                        QVERIFY(step.shown >= -1 && step.shown < frames);
                        QVERIFY(step.next >= 0 && step.next <= frames);
                        if (!step.stop && frames > 0)
                            QVERIFY(step.next < frames);
                    }
}

void tst_Playback::startAndStopIndex_data() {
    QTest::addColumn<int>("stopOnFrame");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shown");
    QTest::newRow("no stop frame") << -1 << 3 << -1;
    QTest::newRow("first") << 0 << 3 << 0;
    QTest::newRow("last") << 2 << 3 << 2;
    QTest::newRow("past the rows") << 3 << 3 << -1;
    QTest::newRow("no rows") << 0 << 0 << -1;
}

void tst_Playback::startAndStopIndex() {
    QFETCH(int, stopOnFrame);
    QFETCH(int, rows);
    QTEST(playbackStopIndex(stopOnFrame, rows), "shown");
    QCOMPARE(playbackStartIndex(true), 0);
    QCOMPARE(playbackStartIndex(false), -1);
}

namespace {

// Records the timer's notifications in the order they arrive.
void attachLog(PlaybackTimer& timer, QStringList& log) {
    // The lambdas hold the log by reference, so the log must outlive any notification the timer
    // can still send.
    QObject::connect(&timer, &PlaybackTimer::started, [&log] { log << "started"; });
    QObject::connect(&timer, &PlaybackTimer::step, [&log] { log << "step"; });
    QObject::connect(&timer, &PlaybackTimer::stopped, [&log] { log << "stopped"; });
}

} // namespace

void tst_Playback::timerStartStepStop() {
    PlaybackTimer timer;
    QStringList log;
    attachLog(timer, log);
    // The spy counts steps on its own so that QTRY_VERIFY, which runs the event loop while it
    // polls, can wait for real ticks.
    QSignalSpy steps(&timer, &PlaybackTimer::step);
    timer.setInterval(5);
    QVERIFY(log.isEmpty());

    timer.setEnabled(true);
    QCOMPARE(log, QStringList{"started"});
    QVERIFY(timer.isActive());
    // Enabling a timer that is already running sends no second "started".
    timer.setEnabled(true);
    QCOMPARE(log, QStringList{"started"});

    QTRY_VERIFY(steps.size() >= 2);
    timer.setEnabled(false);
    QVERIFY(!timer.isActive());
    QCOMPARE(log.first(), QString("started"));
    QCOMPARE(log.last(), QString("stopped"));
    QCOMPARE(log.count("started"), 1);
    QCOMPARE(log.count("stopped"), 1);
    // Everything between the single start and the single stop must be a step.
    QCOMPARE(log.count("step"), log.size() - 2);

    const qsizetype logged = log.size();
    // Disabling a stopped timer is silent.
    timer.setEnabled(false);
    QCOMPARE(log.size(), logged);
}

void tst_Playback::timerIntervalChange() {
    PlaybackTimer timer;
    QStringList log;
    attachLog(timer, log);

    // While stopped nobody hears of it.
    timer.setInterval(60000);
    // While stopped, the new interval is only stored: no notification is sent and the timer does
    // not start.
    timer.setInterval(50000);
    QVERIFY(log.isEmpty());
    QCOMPARE(timer.interval(), 50000);
    QVERIFY(!timer.isActive());

    timer.setEnabled(true);
    // Setting the same interval while running changes nothing.
    timer.setInterval(50000);
    QCOMPARE(log, QStringList{"started"});

    // A different interval while running restarts the timer, so listeners see "stopped" then
    // "started".
    timer.setInterval(40000);
    QCOMPARE(log, QStringList({"started", "stopped", "started"}));
    QCOMPARE(timer.interval(), 40000);
    QVERIFY(timer.isActive());

    timer.setEnabled(false);
    QCOMPARE(log, QStringList({"started", "stopped", "started", "stopped"}));
}

void tst_Playback::timerStoppedByStep() {
    // The playback step itself ends a non-looping animation.
    PlaybackTimer timer;
    QStringList log;
    attachLog(timer, log);
    // Disabling from inside the step handler must end the run after exactly one step, with no
    // second step queued.
    connect(&timer, &PlaybackTimer::step, &timer, [&timer] { timer.setEnabled(false); });
    timer.setInterval(1);
    timer.setEnabled(true);
    QTRY_VERIFY(!timer.isActive());
    QCOMPARE(log, QStringList({"started", "step", "stopped"}));
}

QTEST_GUILESS_MAIN(tst_Playback)
#include "tst_playback.moc"
