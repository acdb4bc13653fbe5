// The preview and timed playback as the editor runs them.

#include "edit/framecommands.h"
#include "mainwindow.h"
#include "packfixture.h"
#include "playback/playbacktimer.h"
#include "spriteexplorer.h"
#include "support/editorfixture.h"
#include "widgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace packfixture;

namespace {

// An editor with a pack of three 8 x 8 sprites A, B and C open.
struct PlayEditor {
    // Declared before the fixture, so it is destroyed after it: the editor goes before the
    // temporary folder holding the pack is removed.
    QTemporaryDir dir;
    EditorFixture fixture;
    // Bound after `fixture` is built, since members are initialised in declaration order; it names
    // the fixture's window for the tests' `main` shortcuts.
    MainWindow& main = *fixture.main;

    PlayEditor() {
        // The 24 x 8 image holds the three 8-wide sprites side by side, A at x 0, B at x 8 and C
        // at x 16, so each sprite has its own strip of the coordinate image; the returned path is
        // what `openPack` loads.
        const QString txt = writePack(dir.path(), QStringLiteral("abc"), coordinateImage(24, 8),
                                      {spriteLine("A", 0, 0, 8, 8), spriteLine("B", 8, 0, 8, 8),
                                       spriteLine("C", 16, 0, 8, 8)});
        openPack(fixture, txt);
    }

    // An animation of the given sprites (one letter each), selected and
    // listed; the speed box at its maximum, so that no real tick comes
    // between the steps a test runs itself.
    Animation* play(const QString& letters, bool loop, int stopFrame, bool exclude) {
        // One sprite name per letter: "ABC" becomes {"A", "B", "C"}, so the letters given are the
        // frames in order.
        QStringList names;
        for (QChar letter : letters)
            names << QString(letter);
        Animation* animation = addAnimation(main, QStringLiteral("WALK"), names);
        // The tests pass -1 where a row means no stop frame, and a frame index otherwise.
        animation->StopOnFrame = stopFrame;
        animation->ExcludeStopFrame = exclude;
        // Showing the animation selects and lists it; the explicit showFrame below then puts frame
        // 0 (or nothing, for an animation without frames) in the preview, as the editor itself
        // would.
        showAnimation(main, animation);
        // What showing the first frame leaves in the preview.
        widget<PreviewSurface>(main, "imagePreview")
            ->showFrame(animation->Frames.isEmpty() ? nullptr : animation->Frames.object(0));
        widget<QCheckBox>(main, "chkLoop")->setChecked(loop);
        // 5000 is the box's maximum (see speedChangeRestartsFromFirstFrame), so the real timer
        // waits five seconds and only `timerStep` advances playback.
        widget<QSpinBox>(main, "edtSpeed")->setValue(5000);
        return animation;
    }

    // The preview's sprite name, or an empty string when it shows no frame, so a sequence of calls
    // can be joined into a string of letters with gaps for empty steps.
    QString shown() const {
        return previewFrame(main) ? previewFrame(main)->SpriteName : QString();
    }
};

} // namespace

// QtTest runs each private slot as a test; a slot with a `_data` twin runs once for every row the
// twin adds, fetching its values by column name.
class tst_Playback : public QObject {
    Q_OBJECT

private slots:
    void stepSequences_data();
    void stepSequences();
    void timerNotificationOrder();
    void speedChangeRestartsFromFirstFrame_data();
    void speedChangeRestartsFromFirstFrame();
    void stopPlaybackShowsStopFrame();
    void deletingFramesWhilePlaying_data();
    void deletingFramesWhilePlaying();
    void doubleClickWithoutFrames();
    void otherViewsStopPlayback_data();
    void otherViewsStopPlayback();
    void showingAFrameLeavesProjectSaved();
    void loopAndSpeedMarkModified_data();
    void loopAndSpeedMarkModified();
    void playingTheExampleWalk();
    void playbackEndsWhenItsFramesGo_data();
    void playbackEndsWhenItsFramesGo();
    void boxesShowTheSelectedAnimation();
    void playbackControlsNeedAnAnimation_data();
    void playbackControlsNeedAnAnimation();
    void stopKeepsTheFrameSelection_data();
    void stopKeepsTheFrameSelection();
};

// Each row plays `frames` with the given loop and stop settings, runs `steps` timer steps, and
// compares the letters shown with `shown`; `playingAfter` says whether playback is still on, and
// `afterStop` what the preview holds once it is off.
void tst_Playback::stepSequences_data() {
    QTest::addColumn<QString>("frames");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("stopFrame");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("playingAfter");
    QTest::addColumn<QString>("afterStop");

    // `shown`: what the preview holds after each step, the stop action's
    // frame included when a step ends playback.
    QTest::newRow("no loop: the step that shows C stops, C stays")
        << "ABC" << false << -1 << false << 3 << "ABC" << false << "C";
    // The third step would show C, but it ends playback without loop, so the stop frame A replaces
    // it at once: "ABA", and A stays after Stop.
    QTest::newRow("no loop, stop frame A: shown at once on the end")
        << "ABC" << false << 0 << false << 3 << "ABA" << false << "A";
    // Excluding B removes it from the loop: the steps alternate A and C, and only Stop brings B
    // back into the preview.
    QTest::newRow("loop, B excluded; Stop shows B")
        << "ABC" << true << 1 << true << 6 << "ACACAC" << true << "B";
    // The excluded stop frame is still shown on the first step; every later round runs B, C only,
    // giving "ABCBCBC".
    QTest::newRow("loop, A excluded: A only at the first step")
        << "ABC" << true << 0 << true << 7 << "ABCBCBC" << true << "A";
    // With C excluded and no loop, B is the last frame to play, so the step that reaches it ends
    // playback and shows the stop frame C instead: two steps give "AC".
    QTest::newRow("no loop, C excluded: the B step ends, C shown")
        << "ABC" << false << 2 << true << 2 << "AC" << false << "C";
    QTest::newRow("loop without stop frame: Stop keeps the last frame")
        << "ABC" << true << -1 << false << 7 << "ABCABCA" << true << "A";
    // A single frame with loop shows the same frame on every step and never ends on its own.
    QTest::newRow("one frame, loop") << "A" << true << -1 << false << 3 << "AAA" << true << "A";
    QTest::newRow("one frame, no loop") << "A" << false << -1 << false << 1 << "A" << false << "A";
    QTest::newRow("one frame, excluded stop frame")
        << "A" << true << 0 << true << 3 << "AAA" << true << "A";
    // Excluding B leaves only A in the loop, so three steps show "AAA"; Stop then shows B.
    QTest::newRow("two frames, loop, B excluded")
        << "AB" << true << 1 << true << 3 << "AAA" << true << "B";
    QTest::newRow("two frames, no loop, stop frame B")
        << "AB" << false << 1 << false << 2 << "AB" << false << "B";
}

// Fails on the first row whose sequence, end state or preview after Stop differs from what the
// editor does.
void tst_Playback::stepSequences() {
    QFETCH(QString, frames);
    QFETCH(bool, loop);
    QFETCH(int, stopFrame);
    QFETCH(bool, exclude);
    QFETCH(int, steps);
    QFETCH(QString, shown);
    QFETCH(bool, playingAfter);
    QFETCH(QString, afterStop);

    PlayEditor editor;
    MainWindow& main = editor.main;
    editor.play(frames, loop, stopFrame, exclude);
    pressButton(main, "btnPlay");
    QVERIFY(main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Stop"));
    // Before any step the play position is 0, so the first step shows frame 0.
    QCOMPARE(main.playIndex(), 0);

    QString seen;
    for (int i = 0; i < steps; ++i) {
        // Checked before each step, so a row whose playback ends early fails with the number of
        // the step that found it stopped.
        QVERIFY2(main.isPlaying(), qPrintable(QStringLiteral("stopped before step %1").arg(i + 1)));
        timerStep(main);
        // An empty preview adds nothing, so a step that clears the preview shortens `seen` rather
        // than adding a letter.
        seen += editor.shown();
    }
    QCOMPARE(seen, shown);
    QCOMPARE(main.isPlaying(), playingAfter);
    // Rows still playing are stopped with the button, so every row ends by checking the stopped
    // button text and the preview left by the stop.
    if (main.isPlaying())
        pressButton(main, "btnPlay");
    QVERIFY(!main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));
    QCOMPARE(editor.shown(), afterStop);
}

void tst_Playback::timerNotificationOrder() {
    PlayEditor editor;
    MainWindow& main = editor.main;
    editor.play(QStringLiteral("ABC"), true, 1, false);

    // Listeners connected after the editor's own see each notification once
    // the editor has handled it.
    QStringList log;
    // Each entry reads "signal:button text:letter shown", taken at the moment the listener runs,
    // so the entry shows the state the editor left after handling that signal.
    const auto record = [&](const char* what) {
        log << QStringLiteral("%1:%2:%3")
                   .arg(QLatin1String(what), widget<QPushButton>(main, "btnPlay")->text(),
                        editor.shown());
    };
    // Qt calls slots in the order they were connected, so these lambdas run after the editor's own
    // handlers on the same timer.
    connect(widget<PlaybackTimer>(main, "animTimer"), &PlaybackTimer::started, this,
            [&] { record("started"); });
    connect(widget<PlaybackTimer>(main, "animTimer"), &PlaybackTimer::step, this,
            [&] { record("step"); });
    connect(widget<PlaybackTimer>(main, "animTimer"), &PlaybackTimer::stopped, this,
            [&] { record("stopped"); });

    pressButton(main, "btnPlay");
    // Start emits only `started`, with the caption already "Stop" and A still shown from `play`.
    QCOMPARE(log, QStringList{"started:Stop:A"});
    log.clear();

    // A different speed while playing: stopped (the stop frame B shows),
    // then started again.
    widget<QSpinBox>(main, "edtSpeed")->setValue(4000);
    // The speed change stops playback, which shows the stop frame B, then starts it again; the
    // restart does not touch the preview, so B appears in both entries.
    QCOMPARE(log, (QStringList{"stopped:Play:B", "started:Stop:B"}));
    QVERIFY(main.isPlaying());
    // The running timer takes the new box value as its interval.
    QCOMPARE(widget<PlaybackTimer>(main, "animTimer")->interval(), 4000);
    log.clear();

    pressButton(main, "btnPlay");
    QCOMPARE(log, QStringList{"stopped:Play:B"});
    log.clear();

    // Setting the interval of the stopped timer tells nobody.
    widget<QSpinBox>(main, "edtSpeed")->setValue(3000);
    QVERIFY(log.isEmpty());
    QVERIFY(!main.isPlaying());

    // Real ticks come after the start, one interval apart.
    widget<QSpinBox>(main, "edtSpeed")->setValue(10);
    pressButton(main, "btnPlay");
    QTRY_VERIFY(log.size() >= 3);
    // The start keeps B from the last stop; the first tick shows frame 0 (A) and the next B,
    // because B is a stop frame that is not excluded.
    QCOMPARE(log.mid(0, 3), (QStringList{"started:Stop:B", "step:Stop:A", "step:Stop:B"}));
    pressButton(main, "btnPlay");
    // Further ticks may have run before the button press, so only the last entry is checked: the
    // stop shows B.
    QCOMPARE(log.back(), QString("stopped:Play:B"));
}

// What the preview shows right after the speed change: the stop frame when there is one, otherwise
// the frame last shown.
void tst_Playback::speedChangeRestartsFromFirstFrame_data() {
    QTest::addColumn<int>("stopFrame");
    QTest::addColumn<QString>("shownUntilNextStep");
    QTest::newRow("stop frame B shown first") << 1 << "B";
    QTest::newRow("no stop frame: the last frame stays") << -1 << "C";
}

void tst_Playback::speedChangeRestartsFromFirstFrame() {
    QFETCH(int, stopFrame);
    QFETCH(QString, shownUntilNextStep);

    PlayEditor editor;
    MainWindow& main = editor.main;
    Animation* animation = editor.play(QStringLiteral("ABC"), true, stopFrame, false);
    pressButton(main, "btnPlay");
    // Three steps show A, B and C, leaving C in the preview.
    for (int i = 0; i < 3; ++i)
        timerStep(main);
    QCOMPARE(editor.shown(), QString("C"));

    // The change restarts playback from position 0 and stores the new speed in the animation
    // itself.
    widget<QSpinBox>(main, "edtSpeed")->setValue(4000);
    QVERIFY(main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Stop"));
    QCOMPARE(editor.shown(), shownUntilNextStep);
    QCOMPARE(main.playIndex(), 0);
    QCOMPARE(animation->Speed, 4000);
    // After the restart the next step shows frame 0 again.
    timerStep(main);
    QCOMPARE(editor.shown(), QString("A"));

    // The box keeps its value within 10 to 5000.
    widget<QSpinBox>(main, "edtSpeed")->setValue(60000);
    QCOMPARE(animation->Speed, 5000);
    widget<QSpinBox>(main, "edtSpeed")->setValue(1);
    QCOMPARE(animation->Speed, 10);
    // Stops playback so the test ends with the timer off.
    pressButton(main, "btnPlay");
}

void tst_Playback::stopPlaybackShowsStopFrame() {
    PlayEditor editor;
    MainWindow& main = editor.main;
    editor.play(QStringLiteral("ABC"), true, 1, false);

    // Stopped: nothing to stop, the preview keeps its frame.
    widget<PreviewSurface>(main, "imagePreview")
        ->showFrame(main.project().Animations.object(0)->Frames.object(2));
    main.stopPlayback();
    QCOMPARE(editor.shown(), QString("C"));
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));

    // One step shows A; stopping then shows the stop frame B and moves the play position to its
    // index, 1.
    pressButton(main, "btnPlay");
    timerStep(main);
    QCOMPARE(editor.shown(), QString("A"));
    main.stopPlayback();
    QVERIFY(!main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));
    QCOMPARE(editor.shown(), QString("B"));
    QCOMPARE(main.playIndex(), 1);
}

// After frames go, the next step either wraps to the first frame (loop) or ends playback, leaving
// an empty preview ("" is what `shown()` gives for no frame).
void tst_Playback::deletingFramesWhilePlaying_data() {
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QString>("shownNext");
    QTest::addColumn<bool>("playingAfter");
    QTest::newRow("loop: goes on from the first frame") << true << "A" << true;
    QTest::newRow("no loop: playback ends") << false << "" << false;
}

void tst_Playback::deletingFramesWhilePlaying() {
    QFETCH(bool, loop);
    QFETCH(QString, shownNext);
    QFETCH(bool, playingAfter);

    PlayEditor editor;
    MainWindow& main = editor.main;
    Animation* animation = editor.play(QStringLiteral("ABC"), loop, -1, false);
    pressButton(main, "btnPlay");
    // Two steps show A and B; the play position is then 2, one past B.
    timerStep(main);
    timerStep(main);
    QCOMPARE(main.playIndex(), 2);

    // B and C go while B is shown, as the frame delete command does it.
    widget<PreviewSurface>(main, "imagePreview")->showFrame(nullptr);
    animation->Frames.take(2);
    animation->Frames.take(1);
    // Only row 0 (A) remains, so the current row is put on it.
    main.setFramesCurrentRow(0);

    // Position 2 is past the single remaining frame: with loop the step wraps to A, without loop
    // playback ends.
    timerStep(main);
    QCOMPARE(editor.shown(), shownNext);
    QCOMPARE(main.isPlaying(), playingAfter);
    // Whatever the step did, the position must stay within 0 and the new frame count, here 1.
    QVERIFY(main.playIndex() >= 0 && main.playIndex() <= animation->Frames.count());
    if (main.isPlaying())
        pressButton(main, "btnPlay");
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));
}

void tst_Playback::doubleClickWithoutFrames() {
    PlayEditor editor;
    MainWindow& main = editor.main;
    // WALK has one frame and IDLE none; IDLE is selected first.
    Animation* walk = addAnimation(main, QStringLiteral("WALK"), {"A"});
    Animation* empty = addAnimation(main, QStringLiteral("IDLE"), {});
    main.selectAnimation(main.project().Animations.indexOfObject(empty));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    widget<QPushButton>(main, "btnPlay")
        ->setEnabled(false); // as showing an animation without frames leaves it

    // The preview's double click starts playback even with Play disabled, and the button caption
    // follows.
    QTest::mouseDClick(widget<PreviewSurface>(main, "imagePreview"), Qt::LeftButton);
    QVERIFY(main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Stop"));
    // The empty animation has no current frame row, so the step leaves the preview empty instead
    // of showing a frame.
    timerStep(main); // no current row in the frame list: nothing
    QVERIFY(!previewFrame(main));
    // A second double click stops playback; with no frame there is nothing for the stop to show.
    QTest::mouseDClick(widget<PreviewSurface>(main, "imagePreview"), Qt::LeftButton);
    QVERIFY(!main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));
    QVERIFY(!previewFrame(main));

    // Started with no animation selected (Play is disabled then, the
    // preview's double click is not): no position, no frame.
    showAnimation(main, walk);
    widget<PreviewSurface>(main, "imagePreview")->showFrame(walk->Frames.object(0));
    QVERIFY(previewFrame(main));
    // Index -1 selects no animation, which disables Play.
    main.selectAnimation(-1);
    QVERIFY(!widget<QPushButton>(main, "btnPlay")->isEnabled());
    QTest::mouseDClick(widget<PreviewSurface>(main, "imagePreview"), Qt::LeftButton);
    QVERIFY(main.isPlaying());
    // Started with no animation selected, playback has position -1 and the preview is emptied.
    QCOMPARE(main.playIndex(), -1);
    QVERIFY(!previewFrame(main));
    QTest::mouseDClick(widget<PreviewSurface>(main, "imagePreview"), Qt::LeftButton);
    QVERIFY(!main.isPlaying());
}

namespace {
// The three user actions that stop playback from other views; the rows carry them as `int`, cast
// back in the test.
enum class Stopper { FrameClick, AnimationClick, AnimationListPress };
}

void tst_Playback::otherViewsStopPlayback_data() {
    QTest::addColumn<int>("stopper");
    QTest::addColumn<QString>("shown");
    // Showing frame row 2 puts C in the preview.
    QTest::newRow("a frame shown: that frame") << int(Stopper::FrameClick) << "C";
    // Showing the animation puts its first frame, A, in the preview.
    QTest::newRow("the animation shown: its first frame") << int(Stopper::AnimationClick) << "A";
    // A bare press on the animation list stops playback the way Stop does, showing the stop frame
    // B.
    QTest::newRow("mouse pressed on the animation list: the stop frame")
        << int(Stopper::AnimationListPress) << "B";
}

void tst_Playback::otherViewsStopPlayback() {
    QFETCH(int, stopper);
    QFETCH(QString, shown);

    PlayEditor editor;
    MainWindow& main = editor.main;
    editor.play(QStringLiteral("ABC"), true, 1, false);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    pressButton(main, "btnPlay");
    // One step shows A, so each way of stopping must change the preview to its own frame.
    timerStep(main);
    QCOMPARE(editor.shown(), QString("A"));

    switch (Stopper(stopper)) {
    case Stopper::FrameClick:
        // Clearing the selection first makes row 2 the only frame shown by `showCurrentFrame`.
        widget<FrameListView>(main, "lstFrames")->clearSelection();
        main.setFramesCurrentRow(2);
        main.showCurrentFrame();
        break;
    case Stopper::AnimationClick:
        main.showSelectedAnimation();
        break;
    case Stopper::AnimationListPress:
        // The press alone: the release would show the animation as a click.
        QTest::mousePress(widget<AnimationListView>(main, "lstAnimation")->viewport(),
                          Qt::LeftButton, {},
                          widget<AnimationListView>(main, "lstAnimation")
                              ->visualRect(animationModel(main)->index(0))
                              .center());
        break;
    }
    QVERIFY(!main.isPlaying());
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));
    QCOMPARE(editor.shown(), shown);
}

// Showing a frame puts its animation's speed and loop into the boxes: that
// is no change of the project.
void tst_Playback::showingAFrameLeavesProjectSaved() {
    PlayEditor editor;
    MainWindow& main = editor.main;
    // SLOW runs at 1200 without loop and FAST at 40 with loop, so the boxes must change each time
    // the shown animation changes.
    Animation* slow = addAnimation(main, QStringLiteral("SLOW"), {"A", "B"}, 1200);
    slow->Loop = false;
    Animation* fast = addAnimation(main, QStringLiteral("FAST"), {"C"}, 40);
    // Marking the undo stack clean makes any change made by showing the animations turn the
    // document modified.
    main.history().stack().setClean();
    // Returning to SLOW after FAST checks that the boxes are loaded from each animation and not
    // left over from the previous one.
    for (Animation* animation : {slow, fast, slow}) {
        main.selectAnimation(main.project().Animations.indexOfObject(animation));
        main.showSelectedAnimation();
        QCOMPARE(widget<QSpinBox>(main, "edtSpeed")->value(), animation->Speed);
        QCOMPARE(widget<QCheckBox>(main, "chkLoop")->isChecked(), animation->Loop);
    }
    QCOMPARE(slow->Speed, 1200);
    QCOMPARE(fast->Speed, 40);
    QVERIFY(!slow->Loop);
    QVERIFY(fast->Loop);
    // Loading the boxes must not have counted as an edit.
    QVERIFY(!main.document().isModified());
}

// Each row sets up one animation and its selection, then sets the boxes; `modified`, `loopAfter`
// and `speedAfter` say what must follow for the project and the animation.
void tst_Playback::loopAndSpeedMarkModified_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("animationLoop");
    QTest::addColumn<int>("animationSpeed");
    QTest::addColumn<bool>("boxLoop");
    QTest::addColumn<int>("boxSpeed");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("loopAfter");
    QTest::addColumn<int>("speedAfter");

    // The box starts checked at 250.
    QTest::newRow("loop switched off")
        << true << true << 250 << false << 250 << true << false << 250;
    // Setting the box to the value the animation already has is no change, so the project stays
    // saved.
    QTest::newRow("box brought in line with the animation's loop")
        << true << false << 250 << false << 250 << false << false << 250;
    QTest::newRow("speed changed") << true << true << 250 << true << 300 << true << true << 300;
    QTest::newRow("box set to the animation's own speed")
        << true << true << 300 << true << 300 << false << true << 300;
    // Without a selected animation the box changes are stored nowhere: the animation keeps loop
    // and 250, and the project stays saved.
    QTest::newRow("no animation selected")
        << false << true << 250 << false << 300 << false << true << 250;
}

void tst_Playback::loopAndSpeedMarkModified() {
    QFETCH(bool, selected);
    QFETCH(bool, animationLoop);
    QFETCH(int, animationSpeed);
    QFETCH(bool, boxLoop);
    QFETCH(int, boxSpeed);
    QFETCH(bool, modified);
    QFETCH(bool, loopAfter);
    QFETCH(int, speedAfter);

    PlayEditor editor;
    MainWindow& main = editor.main;
    // With no other animations in the pack, WALK is at index 0, which `selectAnimation(0)` picks.
    Animation* animation = addAnimation(main, QStringLiteral("WALK"), {"A", "B"}, animationSpeed);
    animation->Loop = animationLoop;
    if (selected)
        main.selectAnimation(0);
    // Giving the project a file name, marking it clean and updating the caption makes the window
    // title show the saved state before the boxes change.
    ProjectState& p = main.project().AnimProject;
    p.FileName = editor.dir.filePath(QStringLiteral("walk.bfp"));
    main.history().stack().setClean();
    main.updateCaption();

    widget<QCheckBox>(main, "chkLoop")->setChecked(boxLoop);
    widget<QSpinBox>(main, "edtSpeed")->setValue(boxSpeed);
    QCOMPARE(animation->Loop, loopAfter);
    QCOMPARE(animation->Speed, speedAfter);
    // Comparing the negations is the same as comparing `isModified()` with `modified`.
    QCOMPARE(!main.document().isModified(), !modified);
    // The two captions differ in the bracketed state; the saved one has two spaces before its
    // bracket.
    QCOMPARE(main.windowTitle(),
             modified ? QString("- Brevo Framelo Studio v1.1 [project modified not saved]")
                      : QString("- Brevo Framelo Studio v1.1  [project saved]"));
}

// Plays the example pack's walk in the real window. With FRAMELO_SHOTS set to
// a folder, the window is saved there at two moments and after Stop.
void tst_Playback::playingTheExampleWalk() {
    EditorFixture fixture;
    MainWindow& main = *fixture.main;
    // `FRAMELO_EXAMPLES` is a build-time string macro naming the folder of example packs; this
    // pack holds twelve sprites.
    openPack(fixture, QStringLiteral(FRAMELO_EXAMPLES "/hero.txt"));
    QCOMPARE(main.project().Sprites.count(), 12);
    Animation* walk = addAnimation(main, QStringLiteral("WALK"),
                                   {"hero_walk_01", "hero_walk_02", "hero_walk_03", "hero_walk_04",
                                    "hero_walk_05", "hero_walk_06"});
    // Frame 2 is flipped horizontally, so its preview can be checked against a mirrored copy of
    // its texture area.
    walk->Frames.object(2)->FlipX = true;
    walk->StopOnFrame = 1;
    main.resize(900, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    showAnimation(main, walk);
    main.showCurrentFrame();
    // The speed box at its maximum, so that only `timerStep` moves playback.
    widget<QSpinBox>(main, "edtSpeed")->setValue(5000);

    const QString shots = qEnvironmentVariable("FRAMELO_SHOTS");
    // Saves the whole window only when FRAMELO_SHOTS is non-empty; in either case it returns the
    // preview alone as an image for comparison.
    const auto shoot = [&](const QString& name) {
        if (!shots.isEmpty())
            main.grab().save(QDir(shots).filePath(name));
        return widget<PreviewSurface>(main, "imagePreview")->grab().toImage();
    };

    pressButton(main, "btnPlay");
    // The first step shows frame 0; two more steps reach frame 2, the flipped one.
    timerStep(main);
    const QImage first = shoot(QStringLiteral("play-1.png"));
    timerStep(main);
    timerStep(main);
    QCOMPARE(previewFrame(main), walk->Frames.object(2));
    const QImage flipped = shoot(QStringLiteral("play-2.png"));
    QVERIFY(first != flipped);

    // The flipped frame's opaque pixels stand mirrored, centred.
    const Frame& frame = *walk->Frames.object(2);
    // The frame's area of the pack texture, converted to ARGB32 so `qAlpha` reads real alpha, then
    // mirrored left to right as FlipX should draw it.
    const QImage source = main.project()
                              .AnimProject.Texture.copy(frame.X, frame.Y, frame.Width, frame.Height)
                              .convertToFormat(QImage::Format_ARGB32)
                              .mirrored(true, false);
    // The frame is drawn centred: for a 200 x 150 preview and a 32 x 32 frame, the origin is (100
    // - 16, 75 - 16) = (84, 59).
    const QPoint origin(flipped.width() / 2 - frame.Width / 2,
                        flipped.height() / 2 - frame.Height / 2);
    int opaque = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (qAlpha(source.pixel(x, y)) == 255) {
                ++opaque;
                QCOMPARE(flipped.pixel(origin + QPoint(x, y)), source.pixel(x, y));
            }
    // At least one pixel must have been compared, or the loop would pass on an empty frame.
    QVERIFY(opaque > 0);

    // Stop shows the stop frame, frame 1, which differs from the flipped frame shown before.
    pressButton(main, "btnPlay");
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(), QString("Play"));
    QCOMPARE(previewFrame(main), walk->Frames.object(1));
    const QImage stopped = shoot(QStringLiteral("play-stop.png"));
    QVERIFY(stopped != flipped);
}

void tst_Playback::playbackEndsWhenItsFramesGo_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Delete all Frames") << "all";
    QTest::newRow("Delete Selected Frames, every frame selected") << "selected";
    QTest::newRow("another animation's frames deleted: playback goes on") << "other";
}

// Playback stops whenever its animation loses its frames, with the caption
// "Play" and nothing to play; Play is then disabled.
void tst_Playback::playbackEndsWhenItsFramesGo() {
    // RUN is added first; `play` then adds WALK and selects it, so WALK is the animation playing.
    QFETCH(QString, how);
    PlayEditor editor;
    MainWindow& main = editor.main;
    Animation* other = addAnimation(main, QStringLiteral("RUN"), {"A", "B"});
    Animation* walk = editor.play(QStringLiteral("ABC"), true, -1, false);
    // Updating the command states enables Play for WALK, which has frames.
    main.updateCommandStates();
    QVERIFY(widget<QPushButton>(main, "btnPlay")->isEnabled());
    pressButton(main, "btnPlay");
    timerStep(main);
    QVERIFY(main.isPlaying());

    // A Yes answer for the confirmation prompt the menu deletions may raise.
    editor.fixture.prompts.answers.push_back(PromptAnswer::Yes);
    if (how == "all") {
        chooseAction(main, "mnuDelAll");
    } else if (how == "selected") {
        chooseAction(main, "mnuSelectAll");
        chooseAction(main, "mnuDelSel");
    } else {
        // A command on another animation, as undo would run it.
        main.edit(std::make_unique<DeleteFramesCommand>(
            main.history(), other, std::vector<int>{0, 1}, QStringLiteral("Delete")));
    }
    // Only the menu deletions empty WALK; they must stop playback, set the caption to Play,
    // disable Play and empty the preview.
    const bool gone = how != "other";
    QCOMPARE(walk->Frames.isEmpty(), gone);
    QCOMPARE(main.isPlaying(), !gone);
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->text(),
             gone ? QString("Play") : QString("Stop"));
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->isEnabled(), !gone);
    if (gone)
        QVERIFY(!previewFrame(main));
    if (main.isPlaying())
        pressButton(main, "btnPlay");
}

// Showing an animation shows its own loop and speed, also when it has no
// frame to show; Play is enabled only when there is a frame.
void tst_Playback::boxesShowTheSelectedAnimation() {
    PlayEditor editor;
    MainWindow& main = editor.main;
    // WALK has frames and speed 120; IDLE has none, speed 777 and no loop.
    Animation* walk = addAnimation(main, QStringLiteral("WALK"), {"A", "B"}, 120);
    Animation* idle = addAnimation(main, QStringLiteral("IDLE"), {}, 777);
    idle->Loop = false;
    main.history().stack().setClean();
    main.history().stack().setClean();

    // Selecting alone loads the boxes and the Play state from the animation.
    main.selectAnimation(main.project().Animations.indexOfObject(walk));
    QVERIFY(widget<QCheckBox>(main, "chkLoop")->isChecked());
    QCOMPARE(widget<QSpinBox>(main, "edtSpeed")->value(), 120);
    QVERIFY(widget<QPushButton>(main, "btnPlay")->isEnabled());

    // By the keyboard or a click, as the selection moves.
    main.selectAnimation(main.project().Animations.indexOfObject(idle));
    QVERIFY(!widget<QCheckBox>(main, "chkLoop")->isChecked());
    QCOMPARE(widget<QSpinBox>(main, "edtSpeed")->value(), 777);
    QVERIFY(!widget<QPushButton>(main, "btnPlay")->isEnabled());
    // Showing IDLE after selecting it leaves the same values, and Play stays disabled for want of
    // a frame.
    main.showSelectedAnimation();
    QVERIFY(!widget<QCheckBox>(main, "chkLoop")->isChecked());
    QCOMPARE(widget<QSpinBox>(main, "edtSpeed")->value(), 777);
    QVERIFY(!widget<QPushButton>(main, "btnPlay")->isEnabled());
    // Showing them changed nothing.
    QCOMPARE(walk->Speed, 120);
    QVERIFY(walk->Loop);
    QCOMPARE(idle->Speed, 777);
    QVERIFY(!main.document().isModified());

    // Going back to WALK restores its own loop and speed, not IDLE's.
    main.selectAnimation(main.project().Animations.indexOfObject(walk));
    QVERIFY(widget<QCheckBox>(main, "chkLoop")->isChecked());
    QCOMPARE(widget<QSpinBox>(main, "edtSpeed")->value(), 120);
}

// Loop, the speed and Play belong to the selected animation: without one
// they would show another animation's values and store nothing.
void tst_Playback::playbackControlsNeedAnAnimation_data() {
    // Each row reaches one editor state; `loopAndSpeed` says whether the loop and speed boxes are
    // enabled there, `play` whether Play is.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("loopAndSpeed");
    QTest::addColumn<bool>("play");
    QTest::newRow("no project") << "no project" << false << false;
    QTest::newRow("pack open, no animation") << "no animation" << false << false;
    QTest::newRow("an animation without frames") << "empty" << true << false;
    QTest::newRow("an animation with frames") << "frames" << true << true;
    QTest::newRow("selection cleared by a click below the rows") << "cleared" << false << false;
    QTest::newRow("the last animation deleted") << "deleted" << false << false;
    QTest::newRow("its add undone") << "undone" << false << false;
    QTest::newRow("its add redone") << "redone" << true << true;
}

void tst_Playback::playbackControlsNeedAnAnimation() {
    QFETCH(QString, state);
    QFETCH(bool, loopAndSpeed);
    QFETCH(bool, play);
    PlayEditor editor;
    MainWindow& main = editor.main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Closing the pack, with No as the answer to its prompt, leaves no project open.
    if (state == QLatin1String("no project")) {
        editor.fixture.prompts.answers.push_back(PromptAnswer::No);
        chooseAction(main, "mnuCloseAnimation");
    } else if (state == QLatin1String("empty")) {
        // An animation without frames enables the boxes but not Play.
        main.insertBlankAnimation(QStringLiteral("IDLE"));
    } else if (state != QLatin1String("no animation")) {
        // WALK gets two frames, so Play is enabled until a later step takes the animation away.
        main.insertBlankAnimation(QStringLiteral("WALK"));
        main.addFramesToCurrentAnimation({0, 1});
        if (state == QLatin1String("cleared")) {
            auto* list = widget<AnimationListView>(main, "lstAnimation");
            // The click lands 3 pixels above the viewport's bottom edge, below the single row,
            // which clears the selection.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(10, list->viewport()->height() - 3));
        } else if (state == QLatin1String("deleted")) {
            editor.fixture.prompts.answers.push_back(PromptAnswer::Yes);
            // Deleting WALK, confirmed with Yes, leaves no animation at all.
            chooseAction(main, "mnuAnimDelete");
        } else if (state == QLatin1String("undone") || state == QLatin1String("redone")) {
            chooseAction(main, "mnuUndo"); // the frames
            chooseAction(main, "mnuUndo"); // the animation
            if (state == QLatin1String("redone")) {
                // Redoing both restores the animation and its frames, so both boxes and Play are
                // enabled again.
                chooseAction(main, "mnuRedo");
                chooseAction(main, "mnuRedo");
            }
        }
    }
    QCOMPARE(widget<QCheckBox>(main, "chkLoop")->isEnabled(), loopAndSpeed);
    QCOMPARE(widget<QSpinBox>(main, "edtSpeed")->isEnabled(), loopAndSpeed);
    QCOMPARE(widget<QPushButton>(main, "btnPlay")->isEnabled(), play);
}

// Rows chosen together stay chosen after Play and Stop; a single row is
// the one the preview shows.
void tst_Playback::stopKeepsTheFrameSelection_data() {
    // Each row picks frame rows before Play, and `afterStop` and `current` give the sorted
    // selected rows and current row once playback is stopped.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<bool>("frameAdded"); // while playing
    QTest::addColumn<QList<int>>("afterStop");
    QTest::addColumn<int>("current");
    // Three steps show A, B, C; Stop then shows the stop frame B (without
    // Loop, the third step stops and shows it).
    QTest::newRow("two rows") << QList<int>{0, 2} << true << false << QList<int>{0, 2} << 1;
    QTest::newRow("every row") << QList<int>{0, 1, 2} << true << false << QList<int>{0, 1, 2} << 1;
    // A single selected row is replaced by the row the preview shows after the stop, B at row 1.
    QTest::newRow("one row: the one shown") << QList<int>{2} << true << false << QList<int>{1} << 1;
    QTest::newRow("two rows, played to the end")
        << QList<int>{1, 2} << false << false << QList<int>{1, 2} << 1;
    // The rows moved: the old positions would name other frames.
    QTest::newRow("two rows, a frame added meanwhile: the one shown")
        << QList<int>{0, 2} << true << true << QList<int>{1} << 1;
}

void tst_Playback::stopKeepsTheFrameSelection() {
    QFETCH(QList<int>, selected);
    QFETCH(bool, loop);
    QFETCH(bool, frameAdded);
    QFETCH(QList<int>, afterStop);
    QFETCH(int, current);
    PlayEditor editor;
    MainWindow& main = editor.main;
    // Stop frame 1 (B) for every row; `loop` decides whether the third step ends playback.
    editor.play(QStringLiteral("ABC"), loop, 1, false);
    auto* frames = widget<FrameListView>(main, "lstFrames");
    QItemSelectionModel* selection = frames->selectionModel();
    // The rows are selected one by one and the current index set with NoUpdate, so setting it does
    // not change the selection.
    selection->clearSelection();
    for (int row : selected)
        selection->select(frames->model()->index(row, 0), QItemSelectionModel::Select);
    selection->setCurrentIndex(frames->model()->index(selected.first(), 0),
                               QItemSelectionModel::NoUpdate);

    pressButton(main, "btnPlay");
    // Three steps show A, B and C; without loop the third step reaches the end, stops and shows B.
    for (int i = 0; i < 3; ++i)
        timerStep(main);
    // The frame is added while playing, through the same edit path the editor's commands use.
    if (frameAdded)
        main.edit(std::make_unique<AddFramesCommand>(
            main.history(), main.project().Animations.object(0), std::vector<int>{0}));
    // Only a looping animation is still playing here; it must show C before Stop is pressed.
    if (loop) {
        QCOMPARE(editor.shown(), QString("C"));
        pressButton(main, "btnPlay");
    }
    QVERIFY(!main.isPlaying());

    QList<int> rows;
    for (const QModelIndex& index : selection->selectedRows())
        rows << index.row();
    // Sorted, because the order of `selectedRows()` need not match the order of the rows.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, afterStop);
    QCOMPARE(editor.shown(), QString("B"));
    // In every row the current row ends on B, the stop frame, at row 1.
    QCOMPARE(main.framesCurrentRow(), current);
}

// Creates the application and runs the test slots; the moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Playback)
#include "tst_playback.moc"
