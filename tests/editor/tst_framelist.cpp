// The frame list: adding sprites as frames, showing a frame, the flags, the
// stop frame, drag reorder, the delete commands and the context menu.

#include "editor/animationediting.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

using namespace animtest;

class TestFrameList : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorWithPack> editor;
    EditorFixture* fixture = nullptr;
    std::unique_ptr<QAbstractItemModelTester> frameTester;
    MainWindow& main() { return *fixture->main; }
    Project& project() { return fixture->main->project(); }
    ProjectDocument& document() { return fixture->main->document(); }
    Animation& walk() { return *project().Animations.object(0); }
    // WALK with the frames A, B, C, D, shown, the first row current.
    void walkWithFourFrames() {
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1, 2, 3});
        main().showSelectedAnimation();
    }
    void showFrame(int row) {
        selectFrames(*fixture, {row});
        main().showCurrentFrame();
    }
    // A double click as the platform delivers it: press, release, press,
    // double click, release.
    static void doubleClick(QListView* list, int row) {
        QWidget* viewport = list->viewport();
        const QPoint point = rowCentre(list, row);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        QTest::mousePress(viewport, Qt::LeftButton, {}, point);
        QMouseEvent event(QEvent::MouseButtonDblClick, point, viewport->mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    }
    void setStopFrame(int row) {
        showFrame(row);
        widget<QCheckBox>(main(), "chkStopFrame")->setChecked(true);
        QCOMPARE(walk().StopOnFrame, row);
    }

private slots:
    void init() {
        editor = std::make_unique<EditorWithPack>();
        fixture = &editor->fixture;
        frameTester = std::make_unique<QAbstractItemModelTester>(
            frameModel(main()), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup() {
        frameTester.reset();
        editor.reset();
    }

    // ---- adding sprites as frames

    void framesFollowListOrder() {
        addAnimation(*fixture, QStringLiteral("walk"));
        project().AnimProject.NextFrameId = 7;
        markSaved(*fixture);
        addFrames(*fixture, {2, 0}); // C, then A
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "C"}));
        QCOMPARE(walk().Frames.object(0)->FrameId, 7);
        QCOMPARE(walk().Frames.object(1)->FrameId, 8);
        QCOMPARE(project().AnimProject.NextFrameId, 9);
        const Frame* a = walk().Frames.object(0);
        QCOMPARE(a->SpriteName, QStringLiteral("A"));
        QCOMPARE(walk().Frames.object(1)->SpriteIndex, 2);
        QCOMPARE(QRect(a->X, a->Y, a->Width, a->Height), QRect(0, 0, 16, 24));
        QVERIFY(!a->FlipX && !a->FlipY);
        QCOMPARE(main().framesCurrentRow(), 0);
        QCOMPARE(selectedFrameRows(*fixture), QList<int>{0});
        QCOMPARE(previewFrame(main()), a);
        // Adding frames is an edit that Save writes.
        QVERIFY(document().isModified());
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
        // The sprites stay selected, so they can be added again at once.
        main().frmTexturePack()->addSelectedSprites();
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "C", "A", "C"}));
        QCOMPARE(walk().Frames.object(2)->FrameId, 9);
        QCOMPARE(main().framesCurrentRow(), 2);
        QCOMPARE(selectedFrameRows(*fixture), QList<int>{2});
    }

    void doubleClickAddsAndNeedsAnAnimation() {
        SpriteExplorer* explorer = main().frmTexturePack();
        selectSprites(*fixture, {1});
        explorer->windowActivated();
        QVERIFY(!widget<QPushButton>(*explorer, "btnAddFrame")->isEnabled());
        explorer->spriteDoubleClicked();
        QCOMPARE(project().AnimProject.NextFrameId, 0);
        addAnimation(*fixture, QStringLiteral("walk"));
        explorer->windowActivated();
        QVERIFY(widget<QPushButton>(*explorer, "btnAddFrame")->isEnabled());
        selectSprites(*fixture, {1});
        doubleClick(widget<QListView>(*explorer, "spriteList"), 1);
        QCOMPARE(frameNames(*fixture), QStringList{"B"});
    }

    void nothingSelectedAddsNothing() {
        addAnimation(*fixture, QStringLiteral("walk"));
        markSaved(*fixture);
        addFrames(*fixture, {});
        QVERIFY(walk().Frames.isEmpty());
        QVERIFY(!document().isModified());
        widget<AnimationListView>(main(), "lstAnimation")->clearSelection();
        addFrames(*fixture, {0});
        QVERIFY(walk().Frames.isEmpty());
    }

    // ---- showing a frame

    void clickShowsTheFrameSilently() {
        walkWithFourFrames();
        walk().Frames.object(1)->FlipX = true;
        walk().StopOnFrame = 1;
        walk().ExcludeStopFrame = true;
        walk().Loop = false;
        walk().Speed = 333;
        markSaved(*fixture);
        QTest::mouseClick(widget<FrameListView>(main(), "lstFrames")->viewport(), Qt::LeftButton,
                          {}, rowCentre(widget<FrameListView>(main(), "lstFrames"), 1));
        QCOMPARE(previewFrame(main()), walk().Frames.object(1));
        QVERIFY(widget<QCheckBox>(main(), "chkFlipX")->isChecked());
        QVERIFY(!widget<QCheckBox>(main(), "chkFlipY")->isChecked());
        QVERIFY(widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        QVERIFY(widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QVERIFY(widget<QCheckBox>(main(), "chkExcludeFromAnim")->isChecked());
        QVERIFY(!widget<QCheckBox>(main(), "chkLoop")->isChecked());
        QCOMPARE(widget<QSpinBox>(main(), "edtSpeed")->value(), 333);
        QCOMPARE(widget<QPushButton>(main(), "btnPlay")->text(), QStringLiteral("Play"));
        // The boxes were set without running their handlers.
        QVERIFY(!walk().Frames.object(0)->FlipX);
        QVERIFY(!document().isModified());
        // Another row: "Exclude from animation" is disabled but shows the setting.
        widget<FrameListView>(main(), "lstFrames")->setFocus();
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key_Down);
        QCOMPARE(previewFrame(main()), walk().Frames.object(2));
        QVERIFY(!widget<QCheckBox>(main(), "chkFlipX")->isChecked());
        QVERIFY(!widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        QVERIFY(!widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QVERIFY(widget<QCheckBox>(main(), "chkExcludeFromAnim")->isChecked());
        QVERIFY(!document().isModified());
        // A key that does not move the current row shows nothing: playback goes on.
        pressButton(main(), "btnPlay");
        QVERIFY(main().isPlaying());
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key_Control);
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key_Shift);
        QVERIFY(main().isPlaying());
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key_Up);
        QVERIFY(!main().isPlaying());
        QCOMPARE(previewFrame(main()), walk().Frames.object(1));
    }

    // ---- flags

    void flips_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("flipX");
        QTest::addColumn<bool>("flipY");
        QTest::newRow("rows 1 and 3, X only") << QList<int>{1, 3} << true << false;
        QTest::newRow("one row, both") << QList<int>{2} << true << true;
        QTest::newRow("all rows, Y only") << QList<int>{0, 1, 2, 3} << false << true;
    }
    void flips() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, flipX);
        QFETCH(bool, flipY);
        walkWithFourFrames();
        // Every frame starts flipped vertically.
        for (int i = 0; i < 4; ++i)
            walk().Frames.object(i)->FlipY = true;
        markSaved(*fixture);
        {
            const QSignalBlocker blocker(widget<QCheckBox>(main(), "chkFlipY"));
            widget<QCheckBox>(main(), "chkFlipY")->setChecked(flipY);
        }
        selectFrames(*fixture, selected);
        // Toggle "Flip X" so that its handler runs with the wanted state.
        widget<QCheckBox>(main(), "chkFlipX")->setChecked(!flipX);
        widget<QCheckBox>(main(), "chkFlipX")->setChecked(flipX);
        for (int i = 0; i < 4; ++i) {
            const Frame* frame = walk().Frames.object(i);
            const bool isSelected = selected.contains(i);
            QCOMPARE(frame->FlipX, isSelected && flipX);
            QCOMPARE(frame->FlipY, isSelected ? flipY : true);
        }
        QVERIFY(document().isModified());
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
    }

    void flipWithoutChangeKeepsProjectSaved() {
        walkWithFourFrames();
        markSaved(*fixture);
        widget<FrameListView>(main(), "lstFrames")->clearSelection();
        widget<QCheckBox>(main(), "chkFlipY")->setChecked(true);
        QVERIFY(!walk().Frames.object(0)->FlipY);
        QVERIFY(!document().isModified());
    }

    void stopFrameSetAndCleared() {
        walkWithFourFrames();
        markSaved(*fixture);
        showFrame(2);
        widget<QCheckBox>(main(), "chkStopFrame")->setChecked(true);
        QCOMPARE(walk().StopOnFrame, 2);
        QVERIFY(widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QVERIFY(frameModel(main())->index(2).data(FrameListModel::StopFrameRole).toBool());
        QVERIFY(document().isModified());
        markSaved(*fixture);
        // Another row shows the box unchecked; the stop frame is cleared on
        // its own row.
        showFrame(0);
        QVERIFY(!widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        showFrame(2);
        QVERIFY(widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        widget<QCheckBox>(main(), "chkStopFrame")->setChecked(false);
        QCOMPARE(walk().StopOnFrame, -1);
        QVERIFY(!widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QVERIFY(document().isModified());
        QVERIFY(fixture->prompts.messages.empty());
    }

    void stopFrameNeedsOneRow() {
        walkWithFourFrames();
        setStopFrame(3);
        markSaved(*fixture);
        selectFrames(*fixture, {0, 1});
        main().showCurrentFrame();
        QVERIFY(!widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        widget<QCheckBox>(main(), "chkStopFrame")->setChecked(true);
        QCOMPARE(fixture->prompts.messages.size(), size_t(1));
        const ShownMessage& message = fixture->prompts.messages.front();
        QCOMPARE(message.title, QStringLiteral("Too many frames selected!"));
        QCOMPARE(message.text, QStringLiteral("Please select only one frame!"));
        QCOMPARE(message.buttons, PromptButtons::Ok);
        QCOMPARE(message.icon, PromptIcon::Error);
        QVERIFY(!widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        QCOMPARE(walk().StopOnFrame, 3);
        QVERIFY(!document().isModified());
    }

    void excludeFromAnimation() {
        walkWithFourFrames();
        setStopFrame(1);
        markSaved(*fixture);
        widget<QCheckBox>(main(), "chkExcludeFromAnim")->setChecked(true);
        QVERIFY(walk().ExcludeStopFrame);
        QVERIFY(document().isModified());
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
    }

    // ---- drag reorder

    void drop_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: below the last row
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("stop");
        // The stop frame is on C (position 2) in every case.
        QTest::newRow("A onto D") << 0 << 3 << QStringList{"B", "C", "D", "A"} << 1;
        QTest::newRow("D onto A") << 3 << 0 << QStringList{"D", "A", "B", "C"} << 3;
        QTest::newRow("B below the last") << 1 << -1 << QStringList{"A", "C", "D", "B"} << 1;
        QTest::newRow("C itself onto A") << 2 << 0 << QStringList{"C", "A", "B", "D"} << 0;
        QTest::newRow("D onto C") << 3 << 2 << QStringList{"A", "B", "D", "C"} << 3;
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"A", "B", "C", "D"} << 2;
    }
    void drop() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QFETCH(int, stop);
        walkWithFourFrames();
        setStopFrame(2);
        Frame* shown = previewFrame(main());
        markSaved(*fixture);
        ReorderListView* list = widget<FrameListView>(main(), "lstFrames");
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCentre(list, from));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowCentre(list, from));
        shown = previewFrame(main());
        main().dropFrames(to < 0 ? belowLastRow(list) : rowCentre(list, to));
        QCOMPARE(frameNames(*fixture), expected);
        QCOMPARE(walk().StopOnFrame, stop);
        QCOMPARE(walk().Frames.text(stop), QStringLiteral("C"));
        for (int row = 0; row < 4; ++row)
            QCOMPARE(frameModel(main())->index(row).data(FrameListModel::StopFrameRole).toBool(),
                     row == stop);
        const int target = to < 0 ? 3 : to;
        QCOMPARE(main().framesCurrentRow(), target);
        // A drop that moves nothing is no step of the history.
        QCOMPARE(!document().isModified(), from == target);
        QCOMPARE(main().windowTitle(),
                 from == target ? MainTexts::captionSaved : MainTexts::captionModified);
        // The display routine does not run.
        QCOMPARE(previewFrame(main()), shown);
    }

    void dropFromNoRowMovesNothing() {
        walkWithFourFrames();
        markSaved(*fixture);
        main().framesPressed(belowLastRow(widget<FrameListView>(main(), "lstFrames")));
        main().dropFrames(rowCentre(widget<FrameListView>(main(), "lstFrames"), 0));
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B", "C", "D"}));
        QVERIFY(!document().isModified());
    }

    void framesAreDraggable() {
        QVERIFY(widget<FrameListView>(main(), "lstFrames")->dragEnabled());
        QVERIFY(widget<FrameListView>(main(), "lstFrames")->viewport()->acceptDrops());
    }

    // ---- deleting

    void deleteSelected_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("stopBefore");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("before the stop frame")
            << QList<int>{1} << 1 << 2 << QStringList{"A", "C", "D"} << 1 << 1;
        QTest::newRow("the stop frame")
            << QList<int>{2} << 2 << 2 << QStringList{"A", "B", "D"} << -1 << 2;
        QTest::newRow("after the stop frame")
            << QList<int>{3} << 3 << 1 << QStringList{"A", "B", "C"} << 1 << 2;
        QTest::newRow("around the stop frame")
            << QList<int>{0, 3} << 0 << 2 << QStringList{"B", "C"} << 1 << 0;
        QTest::newRow("two before it")
            << QList<int>{0, 1} << 1 << 3 << QStringList{"C", "D"} << 1 << 1;
        QTest::newRow("no stop frame")
            << QList<int>{2, 3} << 3 << -1 << QStringList{"A", "B"} << -1 << 1;
        QTest::newRow("current row stays")
            << QList<int>{0} << 2 << -1 << QStringList{"B", "C", "D"} << -1 << 2;
    }
    void deleteSelected() {
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(int, stopBefore);
        QFETCH(QStringList, expected);
        QFETCH(int, stopAfter);
        QFETCH(int, currentAfter);
        walkWithFourFrames();
        walk().StopOnFrame = stopBefore;
        selectFrames(*fixture, selected);
        widget<FrameListView>(main(), "lstFrames")
            ->selectionModel()
            ->setCurrentIndex(frameModel(main())->index(current), QItemSelectionModel::NoUpdate);
        main().showCurrentFrame();
        const bool shownGoes = selected.contains(current);
        Frame* shown = previewFrame(main());
        markSaved(*fixture);
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuDelSel");
        const ShownMessage& question = fixture->prompts.messages.back();
        QCOMPARE(question.text, QStringLiteral("Remove selected frames from animation?"));
        QCOMPARE(question.title, QStringLiteral("Delete frames from animation..."));
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QCOMPARE(question.icon, PromptIcon::Question);
        QCOMPARE(frameNames(*fixture), expected);
        QCOMPARE(walk().StopOnFrame, stopAfter);
        QCOMPARE(main().framesCurrentRow(), currentAfter);
        if (shownGoes)
            QVERIFY(!previewFrame(main()));
        else
            QCOMPARE(previewFrame(main()), shown);
        QVERIFY(document().isModified());
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
    }

    void deleteDeclinedOrWithoutRow() {
        walkWithFourFrames();
        setStopFrame(2);
        markSaved(*fixture);
        fixture->prompts.answers.push_back(PromptAnswer::No);
        chooseAction(main(), "mnuDelSel");
        fixture->prompts.answers.push_back(PromptAnswer::No);
        chooseAction(main(), "mnuDelAll");
        QCOMPARE(fixture->prompts.messages.size(), size_t(2));
        QCOMPARE(frameNames(*fixture).size(), 4);
        QCOMPARE(walk().StopOnFrame, 2);
        QVERIFY(!document().isModified());
        widget<FrameListView>(main(), "lstFrames")->setCurrentIndex(QModelIndex());
        chooseAction(main(), "mnuDelSel");
        chooseAction(main(), "mnuDelAll");
        QCOMPARE(fixture->prompts.messages.size(), size_t(2));
    }

    void deleteAll() {
        walkWithFourFrames();
        setStopFrame(2);
        QVERIFY(previewFrame(main()));
        markSaved(*fixture);
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuDelAll");
        const ShownMessage& question = fixture->prompts.messages.back();
        QCOMPARE(question.text, QStringLiteral("Remove all frames from animation?"));
        QCOMPARE(question.title, QStringLiteral("Delete all frames from animation..."));
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QCOMPARE(frameModel(main())->rowCount(), 0);
        QVERIFY(walk().Frames.isEmpty());
        QCOMPARE(walk().StopOnFrame, -1);
        QVERIFY(!previewFrame(main()));
        QVERIFY(document().isModified());
        // Frames added afterwards show up again.
        addFrames(*fixture, {1});
        QCOMPARE(frameNames(*fixture), QStringList{"B"});
    }

    void deleteKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("asks");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << true;
        QTest::newRow("letter") << int(Qt::Key_X) << false;
    }
    void deleteKeys() {
        QFETCH(int, key);
        QFETCH(bool, asks);
        walkWithFourFrames();
        fixture->prompts.answers.push_back(PromptAnswer::No);
        widget<FrameListView>(main(), "lstFrames")->setFocus();
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key(key));
        QCOMPARE(fixture->prompts.messages.size(), size_t(asks ? 1 : 0));
        QCOMPARE(frameNames(*fixture).size(), 4);
    }

    // Delete and Backspace delete as the menu's "Delete Selected Frames"
    // does: their key release shows no other frame.
    void deleteKeyReleaseShowsNothing_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }
    void deleteKeyReleaseShowsNothing() {
        QFETCH(int, key);
        walkWithFourFrames();
        showFrame(1);
        QCOMPARE(previewFrame(main()), walk().Frames.object(1));
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        widget<FrameListView>(main(), "lstFrames")->setFocus();
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"),
                        Qt::Key(key)); // press and release
        QCOMPARE(fixture->prompts.messages.size(), size_t(1));
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "C", "D"}));
        QCOMPARE(main().framesCurrentRow(), 1);
        QVERIFY(!previewFrame(main()));
        // A key that moves the row still shows the frame it lands on.
        QTest::keyClick(widget<FrameListView>(main(), "lstFrames"), Qt::Key_Down);
        QCOMPARE(previewFrame(main()), walk().Frames.object(2));
    }

    // ---- the context menu

    void contextMenu_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no rows") << 0 << false << false;
        QTest::newRow("no current row") << 2 << false << false;
        QTest::newRow("current row") << 2 << true << true;
    }
    void contextMenu() {
        QFETCH(int, frames);
        QFETCH(bool, current);
        QFETCH(bool, enabled);
        addAnimation(*fixture, QStringLiteral("walk"));
        if (frames > 0)
            addFrames(*fixture, {0, 1});
        if (!current)
            widget<FrameListView>(main(), "lstFrames")->setCurrentIndex(QModelIndex());
        openContextMenu(main(), "lstFrames", "frameMenu");
        for (QAction* action :
             {widget<QAction>(main(), "mnuSelectAll"), widget<QAction>(main(), "mnuFrameDeselect"),
              widget<QAction>(main(), "mnuDelSel"), widget<QAction>(main(), "mnuDelAll")})
            QCOMPARE(action->isEnabled(), enabled);
    }

    void selectAndDeselectAll() {
        walkWithFourFrames();
        showFrame(2);
        Frame* shown = previewFrame(main());
        widget<QAction>(main(), "mnuSelectAll")->trigger();
        QCOMPARE(selectedFrameRows(*fixture), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(main().framesCurrentRow(), 2);
        widget<QAction>(main(), "mnuFrameDeselect")->trigger();
        QVERIFY(selectedFrameRows(*fixture).isEmpty());
        QCOMPARE(main().framesCurrentRow(), 0);
        QCOMPARE(previewFrame(main()), shown);
    }

    // ---- drawing

    void stopRowIsColoured_data() {
        QTest::addColumn<bool>("selected");
        QTest::newRow("not selected") << false;
        QTest::newRow("selected") << true;
    }
    void stopRowIsColoured() {
        QFETCH(bool, selected);
        walkWithFourFrames();
        setStopFrame(1);
        selectFrames(*fixture, selected ? QList<int>{1} : QList<int>{0});
        ReorderListView* list = widget<FrameListView>(main(), "lstFrames");
        const QImage image = list->viewport()->grab().toImage();
        const QRect row = list->visualRect(frameModel(main())->index(1));
        // Right of the text, the row shows its fill colour.
        QCOMPARE(image.pixelColor(row.right() - 2, row.center().y()), QColor(243, 120, 110));
        bool whiteText = false;
        bool otherText = false;
        // The text stands right of the thumbnail.
        const int textLeft =
            row.left() + FrameRowDelegate::ThumbnailSize + 2 * FrameRowDelegate::Gap;
        for (int x = textLeft; x < textLeft + 12; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                whiteText |= c == QColor(255, 255, 255);
                otherText |= c != QColor(243, 120, 110) && c != QColor(255, 255, 255);
            }
        QCOMPARE(whiteText, selected);
        QVERIFY(otherText || selected);
    }

    void screenshot() {
        // Set FRAMELO_SCREENSHOTS to a folder to look at the editor.
        const QString folder = qEnvironmentVariable("FRAMELO_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("FRAMELO_SCREENSHOTS not set");
        widget<QCheckBox>(main(), "chkSortNames")->setChecked(false);
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1, 2, 3});
        addAnimation(*fixture, QStringLiteral("run left"));
        addFrames(*fixture, {3, 2});
        main().selectAnimation(0);
        main().showSelectedAnimation();
        showFrame(1);
        widget<QCheckBox>(main(), "chkFlipX")->setChecked(true);
        setStopFrame(2);
        main().grab().save(folder + QStringLiteral("/anim-1-stop-frame.png"));
        main().framesPressed(rowCentre(widget<FrameListView>(main(), "lstFrames"), 0));
        main().dropFrames(rowCentre(widget<FrameListView>(main(), "lstFrames"), 3));
        showFrame(0);
        main().grab().save(folder + QStringLiteral("/anim-2-dragged.png"));
        main().animationPressed(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 1));
        main().dropAnimation(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 0));
        main().grab().save(folder + QStringLiteral("/anim-3-animation-dragged.png"));
        main().frmTexturePack()->grab().save(folder + QStringLiteral("/anim-4-explorer.png"));
        fixture->prompts.modals.push_back([&](QDialog& d) {
            d.grab().save(folder + QStringLiteral("/anim-5-duplicate-dialog.png"));
            return 1;
        });
        chooseAction(main(), "animClone");
        main().grab().save(folder + QStringLiteral("/anim-6-duplicated.png"));
    }
};

QTEST_MAIN(TestFrameList)
#include "tst_framelist.moc"
