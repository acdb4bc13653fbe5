// The preview as a pixel artist uses it: the frame drawn at the zoom,
// mirrored and centred; zoom, checkerboard and onion skin
// (remembered in the settings file), stepping through the frames, the frame
// list following playback, thumbnails in the frame rows, and the preview
// letting go of a frame whose row goes away.

#include "editor/animationediting.h"
#include "editor/packfixture.h"

#include "formats/inifile.h"
#include "playback/playbacktimer.h"
#include "playback/preview.h"
#include "studio.h"
#include "zoomsurface.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

using namespace animtest;

namespace {

// Sends a wheel turn of `notches` whole notches to `widget`.
void turnWheel(QWidget* widget, int notches, Qt::KeyboardModifiers modifiers) {
    // The wheel turn lands on the widget's centre, given both in widget and in global coordinates,
    // so a handler that zooms at the pointer zooms about the middle.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // Each notch is 120 units of vertical angle delta, the size Qt reports for one click of a
    // standard wheel; a negative count turns the other way, and no pixel delta or scroll phase is
    // given.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the zoom or scroll has already happened when this returns and
    // the caller can check it on the next line.
    QApplication::sendEvent(widget, &event);
}

// Collects the entry texts in menu order with separators left out, so a comparison checks both
// which entries exist and their order.
QStringList actionTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Returns the first entry that is both checked and carries data; a checked entry without data is
// passed over, and nullptr comes back when no such entry is checked.
QAction* checkedZoom(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->isChecked() && action->data().isValid())
            return action;
    return nullptr;
}

} // namespace

// Drives an editor's main window through its preview pane, View menu actions, frame list and
// settings file; each test slot gets a fresh editor from init and loses it in cleanup.
class TestPreview : public QObject {
    Q_OBJECT

private:
    // Owns the editor for one test; init makes it and cleanup resets it, while tests that need a
    // window without a pack, or with a pack of their own, reset it early.
    std::unique_ptr<EditorWithPack> editor;
    // Not owned: points into the editor, or at an EditorFixture local to the test that set it, and
    // every helper below reaches the window through it.
    EditorFixture* fixture = nullptr;
    MainWindow& main() { return *fixture->main; }
    Project& project() { return fixture->main->project(); }
    ProjectDocument& document() { return fixture->main->document(); }
    // The first animation of the project; only valid once one has been added, as
    // walkWithFourFrames does.
    Animation& walk() { return *project().Animations.object(0); }
    // Looked up by object name at each call instead of being kept, so it stays right when a test
    // points the fixture at another window.
    PreviewSurface* preview() { return widget<PreviewSurface>(main(), "imagePreview"); }
    // WALK with the frames A, B, C, D, shown from its first frame.
    void walkWithFourFrames() {
        // The frames are added after the animation exists; showSelectedAnimation then puts the
        // first one on the preview, which the "frame 1 of 4" status check relies on.
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1, 2, 3});
        main().showSelectedAnimation();
    }
    // An empty QString when nothing is previewed, so comparing with a letter fails instead of
    // dereferencing null.
    QString shown() { return previewFrame(main()) ? previewFrame(main())->SpriteName : QString(); }
    // One letter per frame in list order: B for both flips, X or Y for one, '-' for none; frames A
    // to D with only C mirrored left to right give "--X-". Tests compare it before and after to
    // prove that showing frames wrote no flags.
    QString flags() {
        QString result;
        for (int i = 0; i < walk().Frames.count(); ++i) {
            const Frame* frame = walk().Frames.object(i);
            result += frame->FlipX ? (frame->FlipY ? u'B' : u'X') : (frame->FlipY ? u'Y' : u'-');
        }
        return result;
    }
    // Reads the file from disk at each call, so a check sees what the editor has already written
    // and not a value held in memory.
    IniFile settings() { return IniFile::read(fixture->settingsPath); }

private slots:
    // A new editor for each test function; waiting until the window is exposed gives its widgets
    // real sizes before any geometry or grab is checked.
    void init() {
        editor = std::make_unique<EditorWithPack>();
        fixture = &editor->fixture;
        QVERIFY(QTest::qWaitForWindowExposed(fixture->main.get()));
    }
    void cleanup() { editor.reset(); }

    void previewPaint_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("flipX");
        QTest::addColumn<bool>("flipY");
        QTest::addColumn<int>("zoom");
        // Where the frame's corner stands on the 240 x 244 pane; (-1, -1)
        // where the surface grows past the pane and the frame is centred on it.
        QTest::addColumn<QPoint>("corner");
        // The sentinel for rows whose zoomed frame outgrows the pane; there the corner depends on
        // the grown surface and is worked out, not compared.
        const QPoint grown(-1, -1);
        // 40 x 30 at 1x on the 240 x 244 pane: (240 - 40) / 2 = 100 and (244 - 30) / 2 = 107.
        QTest::newRow("40 x 30") << 40 << 30 << false << false << 1 << QPoint(100, 107);
        // (240 - 41) / 2 is 99.5; the expected 100 pins which way the half pixel of slack is
        // rounded.
        QTest::newRow("41 wide") << 41 << 30 << false << false << 1 << QPoint(100, 107);
        // 300 is wider than the 240 pane, so the surface grows and scrolls sideways; with X at 10
        // the sprite still ends at texture column 309, inside the 320-wide texture.
        QTest::newRow("300 wide: the pane scrolls") << 300 << 30 << false << false << 1 << grown;
        QTest::newRow("flip x") << 40 << 30 << true << false << 1 << QPoint(100, 107);
        QTest::newRow("flip y") << 40 << 30 << false << true << 1 << QPoint(100, 107);
        QTest::newRow("both flips: half a turn")
            << 40 << 30 << true << true << 1 << QPoint(100, 107);
        // 40 x 30 at 3x is 120 x 90: (240 - 120) / 2 = 60 and (244 - 90) / 2 = 77.
        QTest::newRow("3x flip x") << 40 << 30 << true << false << 3 << QPoint(60, 77);
        // 40 x 30 at 8x is 320 x 240: only the width outgrows the pane, so only the horizontal bar
        // appears.
        QTest::newRow("8x: the pane scrolls") << 40 << 30 << false << true << 8 << grown;
    }

    // The preview in the window: the frame at the zoom, mirrored and centred
    // on the surface, which grows past the pane (scroll bars, starting
    // centred) when the zoomed frame does not fit; nothing painted around it.
    void previewPaint() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, flipX);
        QFETCH(bool, flipY);
        QFETCH(int, zoom);
        QFETCH(QPoint, corner);

        // Drops the pack editor; this test builds its own fixture, texture and sprite, and reaches
        // its window directly rather than through the member fixture.
        editor.reset(); // an editor without a pack
        EditorFixture own;
        MainWindow& main = *own.main;
        // The whole texture is kept so that each drawn pixel can be compared with the texture
        // pixel it must come from.
        const QImage texture = packfixture::coordinateImage(320, 64);
        main.project().AnimProject.Texture = texture;
        Sprite sprite;
        sprite.SpriteName = QStringLiteral("S");
        // The sprite's corner at (10, 20) in the texture is the offset added to every source
        // coordinate in the pixel loop below.
        sprite.X = 10;
        sprite.Y = 20;
        sprite.Width = width;
        sprite.Height = height;
        auto animation = makeAnimation(QStringLiteral("A"), 100);
        animation->Frames.append(QStringLiteral("S"), makeFrame(sprite, 0));
        Frame* frame = animation->Frames.object(0);
        frame->FlipX = flipX;
        frame->FlipY = flipY;
        // Taken before the unique_ptr is moved into the project's list, which leaves `animation`
        // empty.
        Animation* shown = animation.get();
        main.project().Animations.add(QStringLiteral("A"), std::move(animation));
        packfixture::showAnimation(main, shown);

        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Fixed to the size the corners in the data rows were worked out for.
        widget<QScrollArea>(main, "scrlImage")->setFixedSize(240, 244);
        // The zoom is chosen before a frame is shown, so the first drawing of the frame already
        // uses it.
        widget<PreviewSurface>(main, "imagePreview")->setZoomChoice(zoom);
        // With no frame the surface paints only its background; that grab is the reference for
        // "nothing painted", and processEvents lets the surface settle to the pane size first.
        widget<PreviewSurface>(main, "imagePreview")->showFrame(nullptr);
        QCoreApplication::processEvents();
        const QImage empty = widget<PreviewSurface>(main, "imagePreview")->grab().toImage();
        // With nothing shown the surface fills the pane exactly.
        QCOMPARE(empty.size(), QSize(240, 244));
        widget<PreviewSurface>(main, "imagePreview")->showFrame(frame);
        QCOMPARE(previewFrame(main), frame);
        const QImage drawn = widget<PreviewSurface>(main, "imagePreview")->grab().toImage();
        // The preview bitmap holds the frame at its own size; the zoom is applied only when
        // painting.
        QCOMPARE(main.project().AnimProject.PreviewBitmap.size(), QSize(width, height));

        // The drawn size; for 40 x 30 at 8x it is 320 x 240, and 320 > 240 makes that row scroll.
        const QSize zoomed(width * zoom, height * zoom);
        const bool scrolls = zoomed.width() > 240 || zoomed.height() > 244;
        // The surface is never smaller than the zoomed frame, whether or not it scrolls.
        QCOMPARE(drawn.width() >= zoomed.width() && drawn.height() >= zoomed.height(), true);
        // The horizontal bar shows exactly when the zoomed width does not fit the pane.
        QCOMPARE(widget<QScrollArea>(main, "scrlImage")->horizontalScrollBar()->isVisible(),
                 zoomed.width() > 240);
        // Without scrolling the surface takes the pane's size, not the frame's, so the frame can
        // be centred on it.
        if (!scrolls)
            QCOMPARE(drawn.size(), QSize(240, 244));
        // Each bar starts in the middle of its range, which keeps the frame's centre in view; a
        // bar with an empty range passes this trivially.
        for (QScrollBar* bar : {widget<QScrollArea>(main, "scrlImage")->horizontalScrollBar(),
                                widget<QScrollArea>(main, "scrlImage")->verticalScrollBar()})
            QCOMPARE(bar->value(), (bar->minimum() + bar->maximum()) / 2);

        // The same centring as the surface uses: where it scrolls, the surface is larger than the
        // pane and the frame is centred on that larger surface.
        const QPoint origin = centredOrigin(drawn.size(), zoomed.width(), zoomed.height());
        if (corner != QPoint(-1, -1))
            QCOMPARE(origin, corner);
        // Every surface pixel is checked: outside the frame it must be the background, inside it
        // the right texture pixel.
        const QRect frameRect(origin, zoomed);
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (!frameRect.contains(x, y)) {
                    // Nothing is painted outside the frame.
                    if (drawn.pixel(x, y) != empty.pixel(0, 0))
                        QFAIL(qPrintable(
                            QStringLiteral("surface pixel (%1, %2) painted").arg(x).arg(y)));
                    continue;
                }
                // Screen pixel back to frame pixel by integer division; in the 3x rows the screen
                // columns 60, 61 and 62 all map to frame column 0.
                const int i = (x - origin.x()) / zoom;
                const int j = (y - origin.y()) / zoom;
                // Mirroring reads the frame from the other end: in the 3x flip x row, frame column
                // 0 comes from sprite column 39, that is texture column 49.
                const int u = flipX ? width - 1 - i : i;
                const int v = flipY ? height - 1 - j : j;
                if (drawn.pixel(x, y) != texture.pixel(10 + u, 20 + v))
                    QFAIL(qPrintable(
                        QStringLiteral("surface pixel (%1, %2) is not texture pixel (%3, %4)")
                            .arg(x)
                            .arg(y)
                            .arg(10 + u)
                            .arg(20 + v)));
            }
        }
    }

    // ---- stepping

    void stepping_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("shownAfterEach");
        // From B, row 1: C, D, then round the end to A and back to B.
        QTest::newRow("Next Frame, round the end") << "next" << 1 << "CDAB";
        // From B backwards: A, then round the start to D, C and back to B.
        QTest::newRow("Previous Frame, round the start") << "previous" << 1 << "ADCB";
        QTest::newRow("Right on the preview") << "right" << 0 << "BCDA";
        QTest::newRow("Left on the preview") << "left" << 0 << "DCBA";
        // No current row and nothing previewed: Next starts at A, Previous at D.
        QTest::newRow("Next with nothing shown starts at the first") << "next" << -1 << "ABCD";
        QTest::newRow("Previous with nothing shown starts at the last")
            << "previous" << -1 << "DCBA";
    }
    void stepping() {
        QFETCH(QString, how);
        QFETCH(int, startRow);
        QFETCH(QString, shownAfterEach);
        walkWithFourFrames();
        // Only C mirrored, so the Flip X box is checked for row 2 alone, and any flag written by
        // stepping would change flags().
        walk().Frames.object(2)->FlipX = true;
        // A start row is selected and shown as a click would do; otherwise both the preview and
        // the list's current index are cleared, the "nothing shown" case.
        if (startRow >= 0) {
            selectFrames(*fixture, {startRow});
            main().showCurrentFrame();
        } else {
            widget<PreviewSurface>(main(), "imagePreview")->showFrame(nullptr);
            widget<FrameListView>(main(), "lstFrames")->setCurrentIndex(QModelIndex());
        }
        const QString flagsBefore = flags();
        for (QChar expected : shownAfterEach) {
            if (how == "next")
                widget<QAction>(main(), "mnuNextFrame")->trigger();
            else if (how == "previous")
                widget<QAction>(main(), "mnuPrevFrame")->trigger();
            else
                QTest::keyClick(preview(), how == "right" ? Qt::Key_Right : Qt::Key_Left);
            QCOMPARE(shown(), QString(expected));
            // As a click on its row: the row is current and selected, and the
            // boxes show its flags without applying them.
            const int row = expected.unicode() - u'A';
            QCOMPARE(main().framesCurrentRow(), row);
            QCOMPARE(selectedFrameRows(*fixture), QList<int>{row});
            QCOMPARE(widget<QCheckBox>(main(), "chkFlipX")->isChecked(), row == 2);
        }
        // Stepping updated the boxes each time but left every frame's flags as they were.
        QCOMPARE(flags(), flagsBefore);
    }

    void steppingKeysAndOrder() {
        // Period and Comma, without modifiers, are the stepping shortcuts.
        QCOMPARE(widget<QAction>(main(), "mnuNextFrame")->shortcut(), QKeySequence(Qt::Key_Period));
        QCOMPARE(widget<QAction>(main(), "mnuPrevFrame")->shortcut(), QKeySequence(Qt::Key_Comma));
        QCOMPARE(widget<QAction>(main(), "mnuNextFrame")->text(), QStringLiteral("Next Frame"));
        QCOMPARE(widget<QAction>(main(), "mnuPrevFrame")->text(), QStringLiteral("Previous Frame"));
        // Nothing to step through: nothing happens.
        widget<QAction>(main(), "mnuNextFrame")->trigger();
        // The window starts with no animation, so the trigger leaves the preview empty.
        QVERIFY(!previewFrame(main()));

        // The steps follow the frame list's order, also after a drag.
        walkWithFourFrames();
        // Pressing row 3 and dropping on row 0 moves D to the top.
        main().framesPressed(rowCentre(widget<FrameListView>(main(), "lstFrames"), 3));
        main().dropFrames(rowCentre(widget<FrameListView>(main(), "lstFrames"), 0));
        QCOMPARE(frameNames(*fixture), (QStringList{"D", "A", "B", "C"}));
        selectFrames(*fixture, {0});
        main().showCurrentFrame();
        // From D at row 0, Next gives A, now at row 1.
        widget<QAction>(main(), "mnuNextFrame")->trigger();
        QCOMPARE(shown(), QStringLiteral("A"));
        // Two steps back from A: D at row 0, then round the start to C at row 3.
        widget<QAction>(main(), "mnuPrevFrame")->trigger();
        widget<QAction>(main(), "mnuPrevFrame")->trigger();
        QCOMPARE(shown(), QStringLiteral("C"));
        // Other keys on the preview step nothing.
        QTest::keyClick(preview(), Qt::Key_Up);
        QTest::keyClick(preview(), Qt::Key_Right, Qt::ControlModifier);
        // Neither Up nor Ctrl+Right moved off C.
        QCOMPARE(shown(), QStringLiteral("C"));
    }

    void steppingStopsPlayback() {
        walkWithFourFrames();
        widget<QSpinBox>(main(), "edtSpeed")->setValue(5000);
        pressButton(main(), "btnPlay");
        // timerStep advances playback by hand, one frame per call, so nothing waits on a real
        // timer: the first step shows A and the second B.
        timerStep(main());
        timerStep(main());
        QCOMPARE(shown(), QStringLiteral("B"));
        // A Right on the preview during playback both stops it and steps once from B.
        QTest::keyClick(preview(), Qt::Key_Right);
        QVERIFY(!main().isPlaying());
        // The Play button's text goes back to Play when playback stops.
        QCOMPARE(widget<QPushButton>(main(), "btnPlay")->text(), QStringLiteral("Play"));
        QCOMPARE(shown(), QStringLiteral("C"));
        // The stepped-to frame becomes the list's current row.
        QCOMPARE(main().framesCurrentRow(), 2);
    }

    // ---- the frame list follows playback

    void frameListFollowsPlayback() {
        walkWithFourFrames();
        // B mirrored left to right, D top to bottom, C the stop frame: at each step one of the
        // three boxes is checked, or none for A.
        walk().Frames.object(1)->FlipX = true;
        walk().Frames.object(3)->FlipY = true;
        walk().StopOnFrame = 2;
        widget<QSpinBox>(main(), "edtSpeed")->setValue(5000);
        // Marked saved now, so the last isModified check shows that playback, with its selection
        // and box updates, left the document unchanged.
        markSaved(*fixture);
        const QString flagsBefore = flags();
        pressButton(main(), "btnPlay");
        // Six steps go A, B, C, D and round to A and B, the animation looping back to row 0.
        for (int row : {0, 1, 2, 3, 0, 1}) {
            timerStep(main());
            QCOMPARE(shown(), QString(QChar(u'A' + row)));
            QCOMPARE(main().framesCurrentRow(), row);
            QCOMPARE(selectedFrameRows(*fixture), QList<int>{row});
            QCOMPARE(widget<QCheckBox>(main(), "chkFlipX")->isChecked(), row == 1);
            QCOMPARE(widget<QCheckBox>(main(), "chkFlipY")->isChecked(), row == 3);
            QCOMPARE(widget<QCheckBox>(main(), "chkStopFrame")->isChecked(), row == 2);
        }
        // A key released in the list while playing moved nothing itself:
        // playback goes on.
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key_Shift);
        QVERIFY(main().isPlaying());
        // Stop shows the stop frame, and its row becomes the current one.
        pressButton(main(), "btnPlay");
        QCOMPARE(shown(), QStringLiteral("C"));
        QCOMPARE(main().framesCurrentRow(), 2);
        // Showing the flags in the boxes at every step wrote none of them.
        QCOMPARE(flags(), flagsBefore);
        QVERIFY(!document().isModified());
    }

    // A click on a row during playback stops it too, but unlike Stop it keeps the clicked frame
    // instead of the stop frame C.
    void clickWhilePlayingKeepsTheClickedRow() {
        walkWithFourFrames();
        walk().StopOnFrame = 2;
        widget<QSpinBox>(main(), "edtSpeed")->setValue(5000);
        pressButton(main(), "btnPlay");
        // One step shows A; the click then lands on D's row.
        timerStep(main());
        QTest::mouseClick(widget<FrameListView>(main(), "lstFrames")->viewport(), Qt::LeftButton,
                          {}, rowCentre(widget<FrameListView>(main(), "lstFrames"), 3));
        QVERIFY(!main().isPlaying());
        QCOMPARE(shown(), QStringLiteral("D"));
        QCOMPARE(main().framesCurrentRow(), 3);
        QCOMPARE(selectedFrameRows(*fixture), QList<int>{3});
    }

    // ---- the preview knows its row

    void previewFollowsItsRow() {
        walkWithFourFrames();
        Animation* walking = &walk();
        selectFrames(*fixture, {1});
        main().showCurrentFrame();
        Frame* b = walk().Frames.object(1);
        QCOMPARE(preview()->animation(), walking);
        QCOMPARE(preview()->row(), 1);

        // Moved rows: the same frame, at its new row.
        main().framesPressed(rowCentre(widget<FrameListView>(main(), "lstFrames"), 1));
        main().dropFrames(rowCentre(widget<FrameListView>(main(), "lstFrames"), 3));
        QCOMPARE(previewFrame(main()), b);
        QCOMPARE(preview()->row(), 3);
        // Undo puts B back at row 1, the same object in its old place.
        chooseAction(main(), "mnuUndo");
        QCOMPARE(walking->Frames.indexOfObject(b), 1);

        // The frame goes with an undo of its adding: the preview lets go.
        selectFrames(*fixture, {3});
        main().showCurrentFrame();
        QCOMPARE(shown(), QStringLiteral("D"));
        chooseAction(main(), "mnuUndo"); // the four frames
        QVERIFY(walking->Frames.isEmpty());
        QVERIFY(!previewFrame(main()));
        // After letting go the preview holds no row, -1, and no animation either.
        QCOMPARE(preview()->row(), -1);
        QVERIFY(!preview()->animation());

        // Another animation shown: the preview shows its frames only.
        chooseAction(main(), "mnuRedo");
        addAnimation(*fixture, QStringLiteral("run"));
        addFrames(*fixture, {2});
        QCOMPARE(shown(), QStringLiteral("C"));
        // The new animation is looked up by the text RUN, although it was added as run.
        Animation* run = project().Animations.object(project().Animations.indexOfText("RUN"));
        QCOMPARE(preview()->animation(), run);
        // A frame of WALK is not a row of RUN's list, which is the one shown, so the preview
        // refuses it and ends with no frame.
        widget<PreviewSurface>(main(), "imagePreview")
            ->showFrame(walking->Frames.object(0)); // not a row of the list
        QVERIFY(!previewFrame(main()));
    }

    // ---- zoom

    void zoomCommands() {
        // QVERIFY2 names the missing text when an entry is absent from the View menu.
        const QStringList view = actionTexts(widget<QMenu>(main(), "mnuView"));
        for (const char* text : {"Zoom In", "Zoom Out", "Actual Size", "Checkerboard", "Onion Skin",
                                 "Previous Frame", "Next Frame"})
            QVERIFY2(view.contains(QString::fromLatin1(text)), text);
        // Zoom In answers to both Ctrl++ and Ctrl+=, so it also works from the = key without
        // Shift.
        QCOMPARE(widget<QAction>(main(), "mnuZoomIn")->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl++")),
                                      QKeySequence(QStringLiteral("Ctrl+="))}));
        QCOMPARE(widget<QAction>(main(), "mnuZoomOut")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+-")));
        QCOMPARE(widget<QAction>(main(), "mnuZoomReset")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+0")));

        walkWithFourFrames();
        // A fresh walk shows at 1x.
        QCOMPARE(preview()->zoomChoice(), 1);
        QList<int> zooms;
        // Nine steps from 1x go through the factors 2, 3, 4, 6, 8, 12 and 16, then stay at 16 for
        // the last two since no larger factor exists.
        for (int i = 0; i < 9; ++i) {
            widget<QAction>(main(), "mnuZoomIn")->trigger();
            zooms << preview()->zoom();
        }
        QCOMPARE(zooms, (QList<int>{2, 3, 4, 6, 8, 12, 16, 16, 16}));
        // One step down from 16 lands on 12, the next smaller factor.
        widget<QAction>(main(), "mnuZoomOut")->trigger();
        QCOMPARE(preview()->zoom(), 12);
        widget<QAction>(main(), "mnuZoomReset")->trigger();
        QCOMPARE(preview()->zoom(), 1);

        // Ctrl+wheel zooms by a step per notch; the plain wheel scrolls.
        turnWheel(preview(), 2, Qt::ControlModifier);
        QCOMPARE(preview()->zoom(), 3);
        turnWheel(preview(), -1, Qt::ControlModifier);
        QCOMPARE(preview()->zoom(), 2);
        turnWheel(preview(), 1, Qt::NoModifier);
        QCOMPARE(preview()->zoom(), 2);

        // The context menu: every factor, Fit, the checkerboard, the onion skin.
        QMenu* menu = preview()->choicesMenu();
        QCOMPARE(actionTexts(menu), (QStringList{"1×", "2×", "3×", "4×", "6×", "8×", "12×", "16×",
                                                 "Fit", "Checkerboard", "Onion Skin"}));
        QCOMPARE(checkedZoom(menu)->text(), QStringLiteral("2×"));
        // The 8x entry is found by its object name zoom8 and triggered as a menu click would.
        menu->findChild<QAction*>(QStringLiteral("zoom8"))->trigger();
        QCOMPARE(preview()->zoom(), 8);
        QCOMPARE(checkedZoom(preview()->choicesMenu())->text(), QStringLiteral("8×"));
    }

    void fitAndScrollBars() {
        walkWithFourFrames(); // 16 x 24 frames
        // A fixed pane size makes Fit predictable; processEvents lets the layout apply it before
        // the zoom is chosen.
        widget<QScrollArea>(main(), "scrlImage")->setFixedSize(240, 244);
        QCoreApplication::processEvents();
        preview()->setZoomChoice(ZoomFit);
        QCOMPARE(preview()->zoom(), 10); // 240 / 16 = 15, 244 / 24 = 10
        // At 10x the frame is 160 x 240, inside 240 x 244, so no vertical bar.
        QVERIFY(!widget<QScrollArea>(main(), "scrlImage")->verticalScrollBar()->isVisible());
        // Fit follows the pane: at 240 x 100, 100 / 24 gives 4 and 240 / 16 gives 15, and the
        // smaller 4 wins.
        widget<QScrollArea>(main(), "scrlImage")->setFixedSize(240, 100);
        QCoreApplication::processEvents();
        QCOMPARE(preview()->zoom(), 4);
        // From Fit the steps go on from the factor it gave.
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        // From Fit at 4x, Zoom In takes the next factor above 4, which is 6, and leaves Fit.
        QCOMPARE(preview()->zoomChoice(), 6);
        // A Fit above the largest factor: Zoom In has no larger step.
        preview()->setZoomChoice(ZoomFit);
        widget<QScrollArea>(main(), "scrlImage")->setFixedSize(600, 600);
        QCoreApplication::processEvents();
        // 600 / 16 gives 37 and 600 / 24 gives 25, so Fit gives 25, above the largest factor 16.
        QCOMPARE(preview()->zoom(), 25);
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        // No factor exceeds 25, so Zoom In stays on Fit.
        QCOMPARE(preview()->zoomChoice(), ZoomFit);
        widget<QAction>(main(), "mnuZoomOut")->trigger();
        // Zoom Out goes to the largest factor below 25, which is 16.
        QCOMPARE(preview()->zoomChoice(), 16);
        // Back to 240 x 100 for the scrolling checks.
        widget<QScrollArea>(main(), "scrlImage")->setFixedSize(240, 100);
        QCoreApplication::processEvents();

        // Larger than the pane: scroll bars, starting at the frame's centre.
        preview()->setZoomChoice(16);
        // 16 x 24 at 16x is 256 x 384, larger than the pane both ways, and the surface takes
        // exactly that size.
        QCOMPARE(preview()->size(), QSize(256, 384));
        QScrollBar* vertical = widget<QScrollArea>(main(), "scrlImage")->verticalScrollBar();
        // 384 > 100 needs the vertical bar, which starts halfway.
        QVERIFY(vertical->isVisible());
        QCOMPARE(vertical->value(), (vertical->minimum() + vertical->maximum()) / 2);
        // Back to 1:1 the surface shrinks to the pane again.
        preview()->setZoomChoice(1);
        // 16 x 24 fits at 1x, so the surface is the viewport's size, not the frame's.
        QCOMPARE(preview()->size(), widget<QScrollArea>(main(), "scrlImage")->viewport()->size());
        QVERIFY(!vertical->isVisible());
    }

    // ---- choices kept in the settings file

    void choicesAreRemembered() {
        // Defaults: 1:1, checkerboard on, onion skin off.
        QCOMPARE(preview()->choices(), PreviewChoices{});
        // The menu check marks agree with the defaults.
        QVERIFY(widget<QAction>(main(), "mnuCheckerboard")->isChecked());
        QVERIFY(!widget<QAction>(main(), "mnuOnionSkin")->isChecked());

        // Five steps from 1x: 2, 3, 4, 6, 8.
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        widget<QAction>(main(), "mnuZoomIn")->trigger(); // 8x
        // Each trigger flips its toggle: the checkerboard goes off, the onion skin on.
        widget<QAction>(main(), "mnuCheckerboard")->trigger();
        widget<QAction>(main(), "mnuOnionSkin")->trigger();
        // The sprite explorer's pane has a zoom of its own, stored under its own keys in the same
        // section.
        ZoomSurface* explorer = main().frmTexturePack()->zoomSurface();
        explorer->setZoomChoice(ZoomFit);
        // Read while the window is still open: each choice is on disk as soon as it is made.
        const IniFile ini = settings();
        QCOMPARE(ini.value(PreviewSection, "Zoom"), QStringLiteral("8"));
        QCOMPARE(ini.value(PreviewSection, "Checkerboard"), QStringLiteral("0"));
        QCOMPARE(ini.value(PreviewSection, "OnionSkin"), QStringLiteral("1"));
        // Fit is written to the file as 0.
        QCOMPARE(ini.value(PreviewSection, "ExplorerZoom"), QStringLiteral("0"));
        // The explorer's checkerboard was not touched, so it stays 1 although the preview's went
        // to 0.
        QCOMPARE(ini.value(PreviewSection, "ExplorerCheckerboard"), QStringLiteral("1"));

        // The next start shows the same choices, menus included.
        ScriptedPrompts prompts;
        // A second window from the same settings file, standing for the next start.
        std::unique_ptr<MainWindow> next = createWindows(fixture->settingsPath, prompts);
        // The choices read back as zoom 8, checkerboard off, onion skin on, and the menu checks
        // agree.
        QCOMPARE(widget<PreviewSurface>(*next, "imagePreview")->choices(),
                 (PreviewChoices{8, false, true}));
        QVERIFY(!widget<QAction>(*next, "mnuCheckerboard")->isChecked());
        QVERIFY(widget<QAction>(*next, "mnuOnionSkin")->isChecked());
        QCOMPARE(next->frmTexturePack()->zoomSurface()->zoomChoice(), ZoomFit);
        QVERIFY(prompts.messages.empty());
    }

    // ---- aligning frames by trim offsets

    void alignByTrimOffsets() {
        // A walk of two frames trimmed out of 8 x 8 pictures: walk_1 the
        // left 4 x 8, walk_2 a 4 x 6 lying at (3, 2) in its picture.
        editor.reset();
        // This test's fixture lives on its stack; fixture points at it so the member helpers reach
        // this window.
        EditorFixture own;
        fixture = &own;
        // The pack's files live in a temporary directory removed when the test ends.
        QTemporaryDir dir;
        const QImage texture = packfixture::coordinateImage(16, 8);
        // Read as the comment above does: name, place and size in the texture, offset in the
        // picture, picture size; so walk_2's top-left pixel is texture (4, 0) and its bottom-right
        // texture (7, 5).
        const QStringList lines{QStringLiteral("walk_1,0,0,4,8,0,0,8,8"),
                                QStringLiteral("walk_2,4,0,4,6,3,2,8,8")};
        const QString txt =
            packfixture::writePack(dir.path(), QStringLiteral("walk"), texture, lines);
        packfixture::openPack(own, txt);
        Animation* animation =
            packfixture::addAnimation(main(), QStringLiteral("WALK"), {"walk_1", "walk_2"});
        QVERIFY(animation);
        packfixture::showAnimation(main(), animation);
        main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        // At 4x one picture pixel is a 4 x 4 block; with the checkerboard off the background is
        // one colour that later checks can compare.
        const int zoom = 4;
        preview()->setZoomChoice(zoom);
        preview()->setCheckerboard(false);
        // Shows walk_2, the frame whose offset is not zero.
        selectFrames(own, {1});
        main().showCurrentFrame();
        QCOMPARE(shown(), QStringLiteral("walk_2"));

        QAction* align = widget<QAction>(main(), "mnuAlignByOffsets");
        QCOMPARE(align->text(), QStringLiteral("Align Frames by Trim Offsets"));
        QVERIFY(widget<QMenu>(main(), "mnuView")->actions().contains(align));
        QVERIFY(align->isCheckable());
        QVERIFY(!align->isChecked());
        QVERIFY(!preview()->alignByOffsets());

        // pictureChanged makes the preview redraw before the grab, so the image follows the last
        // change.
        const auto grabbed = [this] {
            preview()->pictureChanged();
            return preview()->grab().toImage();
        };
        ReorderListView* list = widget<FrameListView>(main(), "lstFrames");
        // The rows unselected, so that only the thumbnails tell them apart.
        const auto rows = [list] {
            list->clearSelection();
            list->viewport()->repaint();
            return list->viewport()->grab().toImage();
        };
        const QRect row0 = list->visualRect(frameModel(main())->index(0));
        const QRect row1 = list->visualRect(frameModel(main())->index(1));
        // The thumbnails' squares: the box of an 8 x 8 picture fills one.
        const QRect square0 = FrameRowDelegate::thumbnailRect(row0, 8, 8);
        const QRect square1 = FrameRowDelegate::thumbnailRect(row1, 8, 8);
        QCOMPARE(square0.size(), QSize(24, 24));

        // Off: the frame centred by its own rectangle, and so its thumbnail.
        const QImage before = grabbed();
        const QImage rowsBefore = rows();
        // Off, the scrolled area is the trimmed 4 x 6 frame at 4x, 16 x 24.
        QCOMPARE(preview()->minimumSize(), QSize(4, 6) * zoom);
        // walk_2's top-left, centred by its own rectangle, is texture (4, 0).
        QCOMPARE(before.pixel(centredOrigin(before.size(), 4 * zoom, 6 * zoom)),
                 texture.pixel(4, 0));
        // walk_2's thumbnail is placed by its own 4 x 6 size, its top-left again texture (4, 0).
        QCOMPARE(rowsBefore.pixel(FrameRowDelegate::thumbnailRect(row1, 4, 6).topLeft()),
                 texture.pixel(4, 0));
        // walk_1's 4 x 8 thumbnail is centred in the square, so the square's corner is not its
        // first texture pixel.
        QVERIFY(rowsBefore.pixel(square0.topLeft()) != texture.pixel(0, 0));

        // On: placed in its 8 x 8 picture at (3, 2), centred by the picture.
        align->trigger();
        QVERIFY(preview()->alignByOffsets());
        QCOMPARE(settings().value(PreviewSection, "AlignByTrimOffsets"), QStringLiteral("1"));
        const QImage on = grabbed();
        // The origin of the whole 8 x 8 picture, 32 x 32 at 4x, centred on the surface.
        const QPoint box = centredOrigin(on.size(), 8 * zoom, 8 * zoom);
        // walk_2 starts at (3, 2) in its picture, so 12 and 8 screen pixels into the box.
        QCOMPARE(on.pixel(box + QPoint(3, 2) * zoom), texture.pixel(4, 0));
        // Its last pixel, picture (6, 7) = (3 + 3, 2 + 5), is texture (7, 5); adding zoom - 1
        // checks that block's bottom-right screen pixel.
        QCOMPARE(on.pixel(box + QPoint(6, 7) * zoom + QPoint(zoom - 1, zoom - 1)),
                 texture.pixel(7, 5));
        // The picture's corner is outside the trimmed part, so it shows the plain background, the
        // corner pixel of the earlier grab.
        QCOMPARE(on.pixel(box), before.pixel(0, 0));
        // The scrolled area and Fit go by the picture too.
        QCOMPARE(preview()->minimumSize(), QSize(8, 8) * zoom);
        // Fit for the 8 x 8 picture comes out below Fit for the 4 x 6 frame in the same pane, so
        // Fit measures the picture.
        preview()->setZoomChoice(ZoomFit);
        const QSize pane = widget<QScrollArea>(main(), "scrlImage")->maximumViewportSize();
        QCOMPARE(preview()->zoom(), fitZoom(pane, QSize(8, 8)));
        QVERIFY(preview()->zoom() < fitZoom(pane, QSize(4, 6)));
        preview()->setZoomChoice(zoom);
        // The thumbnails line up the same way, 3 screen pixels to a pixel.
        const QImage rowsOn = rows();
        // walk_1 lies at (0, 0) in its picture, so with alignment its thumbnail begins at the
        // square's corner.
        QCOMPARE(rowsOn.pixel(square0.topLeft()), texture.pixel(0, 0));
        // walk_2's thumbnail starts (3, 2) x 3 = (9, 6) screen pixels into its square.
        QCOMPARE(rowsOn.pixel(square1.topLeft() + QPoint(3, 2) * 3), texture.pixel(4, 0));
        // Nothing is drawn at walk_2's square corner: it matches the pixel just left of it,
        // outside the square.
        QCOMPARE(rowsOn.pixel(square1.topLeft()), rowsOn.pixel(square1.topLeft() - QPoint(1, 0)));

        // The offsets follow the pack: a reload that moves walk_2 in its
        // picture moves it on the screen, and its undo moves it back.
        QVERIFY(packfixture::writeText(QDir(dir.path()).filePath(QStringLiteral("walk.txt")),
                                       {lines[0], QStringLiteral("walk_2,4,0,4,6,0,0,8,8")}));
        widget<QPushButton>(main(), "btnReloadTexture")->click();
        QCOMPARE(shown(), QStringLiteral("walk_2"));
        QCOMPARE(grabbed().pixel(box), texture.pixel(4, 0));
        // Undoing the reload brings back the (3, 2) offset; the row is selected and shown again
        // before checking.
        chooseAction(main(), "mnuUndo");
        selectFrames(own, {1});
        main().showCurrentFrame();
        QCOMPARE(shown(), QStringLiteral("walk_2"));
        QCOMPARE(grabbed().pixel(box + QPoint(3, 2) * zoom), texture.pixel(4, 0));

        // The next start comes back aligned.
        {
            // The enclosing block ends the second window before the test goes on with the first.
            ScriptedPrompts prompts;
            std::unique_ptr<MainWindow> next = createWindows(fixture->settingsPath, prompts);
            QVERIFY(widget<QAction>(*next, "mnuAlignByOffsets")->isChecked());
            QVERIFY(widget<PreviewSurface>(*next, "imagePreview")->alignByOffsets());
            QVERIFY(prompts.messages.empty());
        }

        // Off again: exactly the drawing of before.
        align->trigger();
        QVERIFY(!align->isChecked());
        QCOMPARE(settings().value(PreviewSection, "AlignByTrimOffsets"), QStringLiteral("0"));
        // Turning it off restores the preview and the rows exactly, pixel for pixel.
        QCOMPARE(grabbed(), before);
        QCOMPARE(rows(), rowsBefore);
    }

    // ---- the sprite explorer's preview

    void explorerZooms() {
        // The sprite explorer's own zoom surface, separate from the main preview.
        SpriteExplorer* explorer = main().frmTexturePack();
        ZoomSurface* pane = explorer->zoomSurface();
        QVERIFY(QTest::qWaitForWindowExposed(explorer));
        // Sprite 1, B, selected and shown in the explorer.
        selectSprites(*fixture, {1});
        explorer->showCurrentSprite();
        // The explorer's menu has no Onion Skin entry.
        QCOMPARE(
            actionTexts(pane->choicesMenu()),
            (QStringList{"1×", "2×", "3×", "4×", "6×", "8×", "12×", "16×", "Fit", "Checkerboard"}));
        // One Ctrl notch from 1x gives 2x, written at once under ExplorerZoom.
        turnWheel(pane, 1, Qt::ControlModifier);
        QCOMPARE(pane->zoom(), 2);
        QCOMPARE(settings().value(PreviewSection, "ExplorerZoom"), QStringLiteral("2"));
        // The main window's preview keeps its own zoom.
        QCOMPARE(preview()->zoom(), 1);

        // B, 16 x 24, drawn at 2x from the centre of the pane.
        pane->pictureChanged();
        const QImage drawn = pane->grab().toImage();
        // B is 16 x 24, so 32 x 48 at 2x.
        const QPoint origin = centredOrigin(drawn.size(), 32, 48);
        const QImage texture = project().AnimProject.Texture;
        // B's first pixel is texture (16, 0); the screen's bottom-right (31, 47) comes from
        // picture (15, 23), texture (31, 23).
        QCOMPARE(drawn.pixel(origin), texture.pixel(16, 0));
        QCOMPARE(drawn.pixel(origin + QPoint(31, 47)), texture.pixel(31, 23));
        // Screen columns 15 and 16 sit either side of a 2x block edge: picture columns 7 and 8,
        // texture columns 23 and 24.
        QCOMPARE(drawn.pixel(origin + QPoint(15, 0)), texture.pixel(23, 0));
        QCOMPARE(drawn.pixel(origin + QPoint(16, 0)), texture.pixel(24, 0));
    }

    // ---- onion skin in the window

    void onionSkinUnderTheFrame() {
        // L: a red left half; R: a blue right half; the rest transparent.
        QImage image(16, 8, QImage::Format_ARGB32);
        // Starting transparent, so only the painted columns have colour.
        image.fill(Qt::transparent);
        // Columns 0 to 3 red and 12 to 15 blue: L is texture columns 0 to 7 and R columns 8 to 15,
        // so R's left half stays transparent.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) {
                image.setPixel(x, y, qRgb(255, 0, 0));
                image.setPixel(12 + x, y, qRgb(0, 0, 255));
            }
        QTemporaryDir dir;
        const QString png = QDir(dir.path()).filePath(QStringLiteral("lr.png"));
        QVERIFY(image.save(png));
        QFile txt(QDir(dir.path()).filePath(QStringLiteral("lr.txt")));
        QVERIFY(txt.open(QIODevice::WriteOnly));
        // Each sprite is 8 x 8, at (0, 0) and (8, 0).
        txt.write("L,0,0,8,8,0,0,0,0\nR,8,0,8,8,0,0,0,0\n");
        txt.close();
        // An editor of its own, with this pack.
        editor.reset();
        EditorFixture own;
        fixture = &own;
        openPack(own, png);
        own.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(own.main.get()));
        addAnimation(*fixture, QStringLiteral("lr"));
        addFrames(*fixture, {0, 1});
        // At 8x R is 64 x 64 on the screen; with no checkerboard the background is one colour.
        preview()->setZoomChoice(8);
        preview()->setCheckerboard(false);
        selectFrames(*fixture, {1});
        main().showCurrentFrame();
        QCOMPARE(shown(), QStringLiteral("R"));

        const auto grabbed = [this] {
            preview()->pictureChanged();
            return preview()->grab().toImage();
        };
        // Without onion skin, the left point shows the background through R's transparent half.
        const QImage without = grabbed();
        const QPoint origin = centredOrigin(without.size(), 64, 64);
        const QPoint left = origin + QPoint(8, 8);   // in L's red half
        const QPoint right = origin + QPoint(56, 8); // in R's blue half
        QCOMPARE(without.pixel(right), qRgb(0, 0, 255));
        // The colour under R's transparent half, which the onion blend mixes with.
        const QRgb background = without.pixel(left);

        widget<QAction>(main(), "mnuOnionSkin")->trigger();
        QVERIFY(preview()->onionSkin());
        // R is row 1, so its onion frame is L, row 0, the frame before it.
        QCOMPARE(preview()->onionFrame(), walk().Frames.object(0));
        const QImage with = grabbed();
        // R is drawn over the onion layer, so its blue stays pure.
        QCOMPARE(with.pixel(right), qRgb(0, 0, 255));
        const QRgb onion = with.pixel(left);
        // Each channel is the onion colour weighted by OnionSkinOpacity plus the background
        // weighted by the rest, rounded by adding 0.5 before truncating; a difference of up to 2
        // is accepted.
        const auto expected = [&](int red, int under) {
            return int(red * OnionSkinOpacity + under * (1 - OnionSkinOpacity) + 0.5);
        };
        QVERIFY(std::abs(qRed(onion) - expected(255, qRed(background))) <= 2);
        QVERIFY(std::abs(qGreen(onion) - expected(0, qGreen(background))) <= 2);
        // Looping, the first frame's previous is the last; not looping, it
        // has none.
        selectFrames(*fixture, {0});
        main().showCurrentFrame();
        QCOMPARE(preview()->onionFrame(), walk().Frames.object(1));
        // Clearing Loop takes effect without a redraw: the next call to onionFrame finds no
        // previous frame.
        walk().Loop = false;
        QVERIFY(!preview()->onionFrame());
    }

    // ---- what helps looking: the status bar, Home and End, zoom at the
    // pointer, the background, the pixel grid, the onion skin's frames

    void statusBarAndFirstLastFrame() {
        walkWithFourFrames();
        // The frame label counts from 1: "frame N of M".
        auto* frame = widget<QLabel>(main(), "lblFrameStatus");
        auto* zoom = widget<QLabel>(main(), "lblZoomStatus");
        QCOMPARE(frame->text(), QStringLiteral("frame 1 of 4"));
        QCOMPARE(zoom->text(), QStringLiteral("Zoom 1×"));
        // The keys go to the focused preview.
        preview()->setFocus();
        QTest::keyClick(preview(), Qt::Key_End);
        QCOMPARE(shown(), QStringLiteral("D"));
        QCOMPARE(frame->text(), QStringLiteral("frame 4 of 4"));
        QTest::keyClick(preview(), Qt::Key_Home);
        QCOMPARE(shown(), QStringLiteral("A"));
        QCOMPARE(main().framesCurrentRow(), 0);
        widget<QAction>(main(), "mnuZoomIn")->trigger();
        QCOMPARE(zoom->text(), QStringLiteral("Zoom 2×"));
        preview()->setZoomChoice(ZoomFit);
        // With Fit the label also gives the factor Fit chose.
        QCOMPARE(zoom->text(), QStringLiteral("Zoom Fit (%1×)").arg(preview()->zoom()));
        // Closing the project empties the frame label.
        main().closeProject();
        QCOMPARE(frame->text(), QString());
    }

    void zoomKeepsThePointUnderThePointer() {
        walkWithFourFrames(); // 16 x 24 frames
        auto* area = widget<QScrollArea>(main(), "scrlImage");
        // Smaller than the zoomed frame both ways: the pane scrolls both ways
        // (where the frame fits, it is centred instead).
        area->setFixedSize(100, 100);
        QCoreApplication::processEvents();
        // 16 x 24 at 8x is 128 x 192, larger than 100 both ways.
        preview()->setZoomChoice(8);
        QCoreApplication::processEvents();
        // The picture pixel under a point of the pane, in picture pixels.
        const auto under = [&](QPoint inPane) {
            const int z = preview()->zoom();
            const QPoint origin = centredOrigin(preview()->size(), 16 * z, 24 * z);
            const QPointF onSurface = QPointF(inPane - preview()->pos());
            return (onSurface - QPointF(origin)) / z;
        };
        const QPoint pointer(60, 30);
        const QPointF before = under(pointer);
        // The pointer is given in viewport coordinates and mapped into the surface's own for the
        // event.
        const QPointF local = preview()->mapFrom(area->viewport(), QPointF(pointer));
        QWheelEvent event(local, preview()->mapToGlobal(local), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview(), &event);
        QCoreApplication::processEvents();
        // One Ctrl notch takes 8x to 12x.
        QCOMPARE(preview()->zoom(), 12);
        const QPointF after = under(pointer);
        // The picture point under the pointer may move by at most 1/12 of a picture pixel, one
        // screen pixel at 12x.
        QVERIFY2(std::abs(after.x() - before.x()) <= 1.0 / 12 &&
                     std::abs(after.y() - before.y()) <= 1.0 / 12,
                 qPrintable(QStringLiteral("%1,%2 -> %3,%4")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(after.x())
                                .arg(after.y())));
    }

    void backgroundColourAndPixelGrid() {
        walkWithFourFrames();
        preview()->setZoomChoice(8);
        // The next modal dialog is handed to this lambda, which sets the colour and returns 1 to
        // accept it.
        fixture->prompts.modals.push_back([](QDialog& d) {
            static_cast<QColorDialog&>(d).setCurrentColor(QColor(0x20, 0x30, 0x40));
            return 1;
        });
        widget<QAction>(main(), "mnuPreviewBackground")->trigger();
        // The dialog opened is the one named dlgPreviewBackground.
        QCOMPARE(fixture->prompts.modalWindows.back(), QStringLiteral("dlgPreviewBackground"));
        // The background is stored as a #rrggbb string; choosing one turns the checkerboard off,
        // in the menu as well.
        QCOMPARE(preview()->choices().background, QStringLiteral("#203040"));
        QVERIFY(!preview()->checkerboard());
        QVERIFY(!widget<QAction>(main(), "mnuCheckerboard")->isChecked());
        QCOMPARE(settings().value(PreviewSection, "Background"), QStringLiteral("#203040"));
        const auto grabbed = [this] {
            preview()->pictureChanged();
            return preview()->grab().toImage();
        };
        QImage image = grabbed();
        QCOMPARE(image.pixel(1, 1), qRgb(0x20, 0x30, 0x40));

        // The grid: one line between picture pixels, from 4x up.
        const QPoint origin = centredOrigin(image.size(), 16 * 8, 24 * 8);
        // Screen column 8 is the first of picture column 1, where a line between columns 0 and 1
        // falls; column 9 lies inside picture column 1.
        const QPoint onLine = origin + QPoint(8, 3);
        const QPoint inside = origin + QPoint(9, 3);
        const QRgb plain = image.pixel(onLine);
        widget<QAction>(main(), "mnuPixelGrid")->trigger();
        QVERIFY(preview()->pixelGrid());
        QCOMPARE(settings().value(PreviewSection, "PixelGrid"), QStringLiteral("1"));
        image = grabbed();
        QVERIFY(image.pixel(onLine) != plain);
        // The grid changes the line pixel only.
        QCOMPARE(image.pixel(inside), plain);
        // At 3x, below 4x, no grid is drawn, so turning the grid off changes nothing.
        preview()->setZoomChoice(3);
        const QImage small = grabbed();
        preview()->setPixelGrid(false);
        QCOMPARE(grabbed(), small);
    }

    void onionSkinSettings() {
        walkWithFourFrames();
        QString title;
        // The handler sets previous 0, next 2, opacity 50 and accepts.
        fixture->prompts.modals.push_back([&title](QDialog& d) {
            title = d.windowTitle();
            widget<QSpinBox>(d, "edtOnionPrevious")->setValue(0);
            widget<QSpinBox>(d, "edtOnionNext")->setValue(2);
            widget<QSpinBox>(d, "edtOnionOpacity")->setValue(50);
            return 1;
        });
        widget<QAction>(main(), "mnuOnionSettings")->trigger();
        QCOMPARE(title, QStringLiteral("Onion Skin Settings"));
        // Accepting the dialog turns onion skin on.
        QVERIFY(preview()->onionSkin());
        selectFrames(*fixture, {2});
        main().showCurrentFrame();
        // C: D next, then A round the end of the looping animation.
        QCOMPARE(preview()->onionFrames(), (std::vector<OnionLayer>{{0, 2}, {3, 1}}));
        QCOMPARE(settings().value(PreviewSection, "OnionNext"), QStringLiteral("2"));
        QCOMPARE(settings().value(PreviewSection, "OnionOpacity"), QStringLiteral("50"));
        // Cancelled: nothing changes.
        widget<QAction>(main(), "mnuOnionSettings")->trigger();
        QCOMPARE(preview()->choices().onionNext, 2);
    }

    // ---- thumbnails in the frame rows

    void rowsShowThumbnailsAndFlipMarks() {
        walkWithFourFrames();
        // B mirrored left to right, C top to bottom, D the stop frame.
        walk().Frames.object(1)->FlipX = true;
        walk().Frames.object(2)->FlipY = true;
        walk().StopOnFrame = 3;
        // Unselected and repainted at once, so the grab shows the plain rows.
        widget<FrameListView>(main(), "lstFrames")->clearSelection();
        widget<FrameListView>(main(), "lstFrames")->viewport()->repaint();
        ReorderListView* list = widget<FrameListView>(main(), "lstFrames");
        const QImage image = list->viewport()->grab().toImage();
        const QImage& texture = project().AnimProject.Texture;
        for (int row = 0; row < 4; ++row) {
            const QRect rect = list->visualRect(frameModel(main())->index(row));
            // At 16 x 24 the thumbnail takes the sprite at its own size, one screen pixel to a
            // pixel.
            const QRect thumb = FrameRowDelegate::thumbnailRect(rect, 16, 24);
            QCOMPARE(thumb.size(), QSize(16, 24));
            // The sprite's darker top-left quarter, mirrored as it plays.
            const int x0 = row * 16;
            const bool flipX = row == 1;
            const bool flipY = row == 2;
            // Sample points two pixels in from three corners.
            const QPoint topLeft = thumb.topLeft() + QPoint(2, 2);
            const QPoint topRight = thumb.topRight() + QPoint(-2, 2);
            const QPoint bottomLeft = thumb.bottomLeft() + QPoint(2, -2);
            // dark is the sprite's top-left pixel, light its top-right; they must differ for the
            // checks to mean anything.
            const QRgb dark = texture.pixel(x0, 0);
            const QRgb light = texture.pixel(x0 + 15, 0);
            QVERIFY(dark != light);
            // Either mirror moves a light part into the top-left; flip x brings the dark into the
            // top-right, flip y into the bottom-left.
            QCOMPARE(image.pixel(topLeft), flipX || flipY ? light : dark);
            QCOMPARE(image.pixel(topRight), flipX ? dark : light);
            QCOMPARE(image.pixel(bottomLeft), flipY ? dark : light);
            // A mark at the right end for each flag; nothing there otherwise.
            const QRgb fill = image.pixel(rect.right() - 1, rect.top() + 1);
            bool marked = false;
            for (int x = rect.right() - 40; x < rect.right(); ++x)
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    marked |= image.pixel(x, y) != fill;
            QCOMPARE(marked, flipX || flipY);
        }
        // The stop frame keeps its red row.
        const QRect stopRow = list->visualRect(frameModel(main())->index(3));
        // D's row, the stop frame, is painted (243, 120, 110), sampled just inside its right end.
        QCOMPARE(image.pixelColor(stopRow.right() - 2, stopRow.center().y()),
                 QColor(243, 120, 110));
    }
};

// QTEST_MAIN supplies main, builds the application object and runs each private slot as a test,
// with init and cleanup around each.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
