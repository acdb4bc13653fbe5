/*
 * Tests the editor's bulk frame editing: making animations from sprite names that end in a number,
 * cut, copy and paste of frames within and between animations and from plain clipboard text, which
 * commands are enabled, and inserting dropped sprites at a row. Each test builds an EditorFixture,
 * starts a new project, opens a pack written into a temporary directory and then drives MainWindow
 * through its named actions. Modal dialogs are answered by callbacks queued on f.prompts.modals
 * before the action that opens them. The history is reset after setup, so undo text, step counts
 * and the modified flag reflect only the actions under test.
 */
#include "animationsfromnamesdialog.h"
#include "editor/packfixture.h"
#include "spriteexplorer.h"

#include <QClipboard>
#include <QMimeData>
#include <QTreeWidget>
#include <QtTest>

using namespace packfixture;

namespace {

// The rows of the dialog: "NAME|frames|note|checked".
QStringList proposalRows(QDialog& dialog) {
    // Reads the proposal tree by its object name; only top-level items are rows, and column 0's
    // check box gives "on" or "off", so a new animation with no note reads as "WALK|3||on".
    auto* list = widget<QTreeWidget>(dialog, "lstProposals");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(row->text(0), row->text(1), row->text(2),
                         row->checkState(0) == Qt::Checked ? "on" : "off");
    }
    return rows;
}

// The frames of an animation as "name" or "name:x", "name:y", "name:xy".
QStringList framesWithFlips(const Animation& animation) {
    QStringList names;
    for (int i = 0; i < animation.Frames.count(); ++i) {
        const Frame& frame = *animation.Frames.object(i);
        // Builds the suffix from both flips: FlipX alone gives "x", both give "xy", and neither
        // gives an empty string, so no colon is appended and the plain name is kept.
        QString flags = QString(frame.FlipX ? "x" : "") + (frame.FlipY ? "y" : "");
        names << frame.SpriteName + (flags.isEmpty() ? "" : ":" + flags);
    }
    return names;
}

Animation* animationNamed(MainWindow& main, const QString& name) {
    // findAnimation gives a negative row when no animation has the name, so this returns nullptr
    // and callers must check before dereferencing.
    const int row = findAnimation(main.project().Animations, name);
    return row >= 0 ? main.project().Animations.object(row) : nullptr;
}

} // namespace

class tst_BulkEdit : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void animationsFromSpriteNames();
    void noSequenceSaysSo();
    void copyCutPasteBetweenAnimations();
    void pasteNamesFromElsewhere();
    void commandStates();
    void droppedSpritesLandAtTheDropRow();
};

// Runs after every test, so that windows and dialogs one test opened are not left visible in the
// next.
void tst_BulkEdit::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

void tst_BulkEdit::animationsFromSpriteNames() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    // walk_10, walk_02 and walk_1 form a WALK of three frames ordered by number rather than by
    // text; run1 and run2 propose RUN, which already exists; Walk-1 and Walk-2 also map to WALK;
    // idle has no trailing number and proposes nothing.
    QStringList names{"walk_10", "idle", "walk_02", "run1", "walk_1", "run2", "Walk-1", "Walk-2"};
    openPack(f, writeNamedPack(dir.path(), names));
    addAnimation(m, "RUN", {"idle"});
    m.history().reset(true);
    // The speed set here is the one the created animation takes, checked below as 120.
    widget<QSpinBox>(m, "edtSpeed")->setValue(120);
    QStringList shown;
    QString title;
    // Answers the next modal dialog: it records the rows and title, and its return value becomes
    // the dialog's result.
    f.prompts.modals.push_back([&](QDialog& d) {
        shown = proposalRows(d);
        title = d.windowTitle();
        return 1;
    });
    chooseAction(m, "mnuAnimationsFromNames");
    QCOMPARE(title, QString("Create Animations from Sprite Names"));
    QCOMPARE(shown,
             QStringList({"WALK|3||on", "RUN|2|exists|off", "WALK|2|same name as above|off"}));
    Animation* walk = animationNamed(m, "WALK");
    QVERIFY(walk);
    QCOMPARE(frameNames(*walk), QStringList({"walk_1", "walk_02", "walk_10"}));
    QCOMPARE(walk->Speed, 120);
    QCOMPARE(frameNames(*animationNamed(m, "RUN")), QStringList({"idle"}));
    QCOMPARE(m.project().Animations.count(), 2);
    // Shown at once, one undo step for everything.
    QCOMPARE(m.currentAnimation(), walk);
    QCOMPARE(frameModel(m)->rowCount(), 3);
    QCOMPARE(widget<QAction>(m, "mnuUndo")->text(),
             QString("Undo Create Animations from Sprite Names"));
    // One undo removes everything the command created, leaving only RUN and an unmodified
    // document.
    chooseAction(m, "mnuUndo");
    QCOMPARE(m.project().Animations.count(), 1);
    QVERIFY(!m.document().isModified());

    // Checked by the user, a name that exists gets the frames at its end.
    f.prompts.modals.push_back([&](QDialog& d) {
        // Unchecks the WALK row and checks the RUN row, so run1 and run2 are appended after idle
        // and no WALK animation is made.
        static_cast<AnimationsFromNamesDialog&>(d).setChecked(0, false);
        static_cast<AnimationsFromNamesDialog&>(d).setChecked(1, true);
        return 1;
    });
    chooseAction(m, "mnuAnimationsFromNames");
    QCOMPARE(frameNames(*animationNamed(m, "RUN")), QStringList({"idle", "run1", "run2"}));
    QCOMPARE(m.project().Animations.count(), 1);
    // Cancelled, nothing happens.
    f.prompts.modals.push_back([](QDialog&) { return 2; });
    // Taken before the cancelled command, so an unchanged count proves it pushed no undo step.
    const int steps = m.history().stack().count();
    chooseAction(m, "mnuAnimationsFromNames");
    QCOMPARE(m.history().stack().count(), steps);
}

void tst_BulkEdit::noSequenceSaysSo() {
    QTemporaryDir dir;
    EditorFixture f;
    f.main->startNewProject();
    openPack(f, writeNamedPack(dir.path(), {"idle", "walk_1", "jump"}));
    chooseAction(*f.main, "mnuAnimationsFromNames");
    // Only walk_1 ends in a number, so there is no sequence: a message is shown and no dialog
    // opens.
    QVERIFY(f.prompts.modalWindows.empty());
    QCOMPARE(f.prompts.messageTexts(),
             QStringList({"No sprite names differ only by a trailing number."}));
}

void tst_BulkEdit::copyCutPasteBetweenAnimations() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    openPack(f, writePack(dir.path(), "pack", coordinateImage(32, 8), fourSprites));
    m.project().Animations.setSorted(false);
    Animation* walk = addAnimation(m, "WALK", {"walk_1", "walk_2", "walk_3"});
    Animation* jump = addAnimation(m, "JUMP", {"jump_1", "walk_1"});
    // The flip on walk_2 shows that cut and paste carry flags with the frame, seen later as
    // "walk_2:x".
    walk->Frames.object(1)->FlipX = true;
    m.history().reset(true);
    showAnimation(m, walk);
    auto* rows = widget<FrameListView>(m, "lstFrames");
    rows->clearSelection();
    // Rows 1 and 2 are walk_2 and walk_3, so the cut leaves only walk_1.
    rows->selectionModel()->select(frameModel(m)->index(1), QItemSelectionModel::Select);
    rows->selectionModel()->select(frameModel(m)->index(2), QItemSelectionModel::Select);
    chooseAction(m, "mnuCut");
    QCOMPARE(framesWithFlips(*walk), QStringList({"walk_1"}));
    QCOMPARE(widget<QAction>(m, "mnuUndo")->text(), QString("Undo Cut Frames"));
    // The clipboard also carries the names as text.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("walk_2\nwalk_3\n"));

    // Into JUMP, after its current frame (row 0).
    m.selectAnimation(m.project().Animations.indexOfObject(jump));
    m.showSelectedAnimation();
    QCOMPARE(m.framesCurrentRow(), 0);
    // With row 0 current, the two frames go in at rows 1 and 2, pushing JUMP's walk_1 to the end.
    chooseAction(m, "mnuPaste");
    QCOMPARE(framesWithFlips(*jump), QStringList({"jump_1", "walk_2:x", "walk_3", "walk_1"}));
    QCOMPARE(widget<QAction>(m, "mnuUndo")->text(), QString("Undo Paste Frames"));
    // The pasted frames are selected and the first is shown.
    QCOMPARE(previewFrame(m), jump->Frames.object(1));
    QCOMPARE(m.framesCurrentRow(), 1);

    // Copy leaves the frames and is no step; a second paste goes after the
    // current frame again.
    const int steps = m.history().stack().count();
    rows->clearSelection();
    rows->selectionModel()->select(frameModel(m)->index(0), QItemSelectionModel::Select);
    chooseAction(m, "mnuCopy");
    QCOMPARE(m.history().stack().count(), steps);
    // Row 3 is the last frame (walk_1), so this paste lands at row 4, the end of the list.
    m.setFramesCurrentRow(3);
    chooseAction(m, "mnuPaste");
    QCOMPARE(framesWithFlips(*jump),
             QStringList({"jump_1", "walk_2:x", "walk_3", "walk_1", "jump_1"}));

    // Two undos remove both pastes; the third restores the cut frames, flip included.
    chooseAction(m, "mnuUndo");
    chooseAction(m, "mnuUndo");
    QCOMPARE(framesWithFlips(*jump), QStringList({"jump_1", "walk_1"}));
    chooseAction(m, "mnuUndo");
    QCOMPARE(framesWithFlips(*walk), QStringList({"walk_1", "walk_2:x", "walk_3"}));
    QVERIFY(!m.document().isModified());
}

void tst_BulkEdit::pasteNamesFromElsewhere() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    openPack(f, writePack(dir.path(), "pack", coordinateImage(32, 8), fourSprites));
    Animation* walk = addAnimation(m, "WALK", {});
    m.selectAnimation(0);
    m.showSelectedAnimation();
    // CRLF line ends and surrounding spaces are stripped, and an unknown name is dropped without a
    // message, so only two frames arrive.
    QGuiApplication::clipboard()->setText(QStringLiteral("walk_3\r\n  jump_1 \r\nnot_a_sprite\n"));
    chooseAction(m, "mnuPaste");
    QCOMPARE(framesWithFlips(*walk), QStringList({"walk_3", "jump_1"}));
    QVERIFY(f.prompts.messages.empty());
    // Text that names no sprite of the pack gives a message and leaves the frames unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    chooseAction(m, "mnuPaste");
    QCOMPARE(f.prompts.messageTexts(),
             QStringList({"The clipboard names no sprite of this texture pack."}));
    QCOMPARE(walk->Frames.count(), 2);
}

void tst_BulkEdit::commandStates() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    // Reads the action's state at each call, so every check sees the current state.
    const auto enabled = [&](const char* name) { return widget<QAction>(m, name)->isEnabled(); };
    // The clipboard already holds a sprite name, so the disabled paste before a project comes from
    // having no project, not from an empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("walk_1"));
    // No project: nothing.
    for (const char* name : {"mnuCopy", "mnuCut", "mnuPaste", "mnuAnimationsFromNames"})
        QVERIFY2(!enabled(name), name);
    m.startNewProject();
    openPack(f, writePack(dir.path(), "pack", coordinateImage(32, 8), fourSprites));
    QVERIFY(enabled("mnuAnimationsFromNames"));
    // No animation to paste into.
    QVERIFY(!enabled("mnuPaste"));
    Animation* walk = addAnimation(m, "WALK", {"walk_1", "walk_2"});
    showAnimation(m, walk);
    // Called once here; the later checks after selection and clipboard changes rely on those
    // changes updating the states themselves.
    m.updateCommandStates();
    QVERIFY(enabled("mnuPaste"));
    auto* rows = widget<FrameListView>(m, "lstFrames");
    rows->clearSelection();
    QVERIFY(!enabled("mnuCopy"));
    QVERIFY(!enabled("mnuCut"));
    rows->selectionModel()->select(frameModel(m)->index(1), QItemSelectionModel::Select);
    QVERIFY(enabled("mnuCopy"));
    QVERIFY(enabled("mnuCut"));
    // With the clipboard empty, paste is disabled even though an animation is shown.
    QGuiApplication::clipboard()->clear();
    QVERIFY(!enabled("mnuPaste"));
}

void tst_BulkEdit::droppedSpritesLandAtTheDropRow() {
    QTemporaryDir dir;
    EditorFixture f;
    MainWindow& m = *f.main;
    m.startNewProject();
    openPack(f, writePack(dir.path(), "pack", coordinateImage(32, 8), fourSprites));
    Animation* walk = addAnimation(m, "WALK", {"walk_1", "walk_2"});
    // StopOnFrame 1 points at walk_2, so inserting two frames at row 1 must move it to 3.
    walk->StopOnFrame = 1;
    showAnimation(m, walk);
    m.history().reset(true);
    // Sprites 3 and 2 (jump_1, walk_3) dropped on row 1: before walk_2.
    m.insertSpriteFrames(walk, 1, {2, 3});
    // The sprites go in the order given, before the frame that was at row 1.
    QCOMPARE(frameNames(*walk), QStringList({"walk_1", "walk_3", "jump_1", "walk_2"}));
    QCOMPARE(walk->StopOnFrame, 3);
    QCOMPARE(widget<QAction>(m, "mnuUndo")->text(), QString("Undo Add Frames"));
    chooseAction(m, "mnuUndo");
    QCOMPARE(frameNames(*walk), QStringList({"walk_1", "walk_2"}));
    QCOMPARE(walk->StopOnFrame, 1);
}

// Creates the application and runs each private slot as a test, calling cleanup after each.
QTEST_MAIN(tst_BulkEdit)
#include "tst_bulkedit.moc"
