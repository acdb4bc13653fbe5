// Undo and redo in the editor: the Edit menu, what undo and redo select and
// show, the saved state following the history, and the frame list that
// always belongs to the selected animation.

#include "editor/animationediting.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

using namespace animtest;

class TestUndo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorWithPack> editor;
    EditorFixture* fixture = nullptr;
    MainWindow& main() { return *fixture->main; }
    Project& project() { return fixture->main->project(); }
    ProjectDocument& document() { return fixture->main->document(); }
    int rowOf(const QString& name) { return project().Animations.indexOfText(name); }
    // Manual order: WALK [A B C D], then RUN [B]; RUN selected and shown.
    void twoAnimations() {
        widget<QCheckBox>(main(), "chkSortNames")->setChecked(false);
        main().history().reset(false);
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1, 2, 3});
        addAnimation(*fixture, QStringLiteral("run"));
        addFrames(*fixture, {1});
    }
    // Sorted: A00 to A15, more than the list shows at once; A12 has the
    // frames A, B, C, D.
    void longList() {
        for (int i = 0; i < 16; ++i)
            main().insertBlankAnimation(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
        main().selectAnimation(rowOf(QStringLiteral("A12")));
        addFrames(*fixture, {0, 1, 2, 3});
    }
    // The selected animation's name when its row is in sight, else "hidden";
    // "none" without a selection. The frame list must show it.
    QString selectedInSight() {
        const int row = main().currentAnimationIndex();
        if (row < 0)
            return QStringLiteral("none");
        if (frameModel(main())->animation() != project().Animations.object(row))
            return QStringLiteral("not shown");
        auto* view = widget<AnimationListView>(main(), "lstAnimation");
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        if (!view->viewport()->rect().contains(rect))
            return QStringLiteral("hidden");
        return project().Animations.text(row);
    }
    // Looks elsewhere: the first animation selected, the list at its top.
    void lookAway() {
        main().selectAnimation(0);
        widget<AnimationListView>(main(), "lstAnimation")->scrollToTop();
    }
    QStringList menuTitles() {
        QStringList titles;
        for (QAction* action : main().menuBar()->actions())
            titles << action->text();
        return titles;
    }

private slots:
    void init() {
        editor = std::make_unique<EditorWithPack>();
        fixture = &editor->fixture;
    }
    void cleanup() { editor.reset(); }

    void editMenuNamesTheStep() {
        QCOMPARE(menuTitles().mid(0, 2), (QStringList{"File", "Edit"}));
        QCOMPARE(menuTitles().last(), QStringLiteral("?"));
        QCOMPARE(widget<QMenu>(main(), "mnuEdit")->objectName(), QStringLiteral("mnuEdit"));
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(widget<QAction>(main(), "mnuRedo")->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                      QKeySequence(QStringLiteral("Ctrl+Y"))}));
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo"));
        QVERIFY(!widget<QAction>(main(), "mnuUndo")->isEnabled());
        QVERIFY(!widget<QAction>(main(), "mnuRedo")->isEnabled());

        twoAnimations();
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuAnimDelete");
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(),
                 QStringLiteral("Undo Delete Animation"));
        QVERIFY(widget<QAction>(main(), "mnuUndo")->isEnabled());
        widget<QAction>(main(), "mnuUndo")->trigger();
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Add Frames"));
        QCOMPARE(widget<QAction>(main(), "mnuRedo")->text(),
                 QStringLiteral("Redo Delete Animation"));
        QVERIFY(widget<QAction>(main(), "mnuRedo")->isEnabled());

        main().showSelectedAnimation();
        selectFrames(*fixture, {0});
        main().showCurrentFrame();
        widget<QCheckBox>(main(), "chkFlipX")->setChecked(true);
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Flip X"));
        QVERIFY(!widget<QAction>(main(), "mnuRedo")->isEnabled());
        widget<QAction>(main(), "mnuUndo")->trigger();
        QCOMPARE(widget<QAction>(main(), "mnuRedo")->text(), QStringLiteral("Redo Flip X"));
    }

    void undoShowsWhatItChanged() {
        twoAnimations();
        main().selectAnimation(rowOf(QStringLiteral("WALK")));
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuAnimDelete");
        QCOMPARE(animationNames(*fixture), QStringList{"RUN"});
        // The animation selected after the delete is the one shown.
        QCOMPARE(frameNames(*fixture), QStringList{"B"});

        chooseAction(main(), "mnuUndo");
        QCOMPARE(animationNames(*fixture), (QStringList{"WALK", "RUN"}));
        QCOMPARE(main().currentAnimationIndex(), 0);
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B", "C", "D"}));

        // Frames deleted and brought back are the rows selected.
        selectFrames(*fixture, {1, 3});
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuDelSel");
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "C"}));
        main().selectAnimation(rowOf(QStringLiteral("RUN")));
        QCOMPARE(frameNames(*fixture), QStringList{"B"});
        chooseAction(main(), "mnuUndo");
        QCOMPARE(main().currentAnimationIndex(), rowOf(QStringLiteral("WALK")));
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(selectedFrameRows(*fixture), (QList<int>{1, 3}));
        QCOMPARE(previewFrame(main()), project().Animations.object(0)->Frames.object(1));

        // Redo takes them again: the preview lets go of the frame it showed.
        chooseAction(main(), "mnuRedo");
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "C"}));
        const FrameList& frames = project().Animations.object(0)->Frames;
        QVERIFY(!previewFrame(main()) || frames.indexOfObject(previewFrame(main())) >= 0);

        // Undoing the add of the shown animation shows the one now in its
        // place; nothing of the one taken stays shown.
        main().selectAnimation(rowOf(QStringLiteral("RUN")));
        while (main().history().stack().canUndo() && rowOf(QStringLiteral("RUN")) >= 0)
            chooseAction(main(), "mnuUndo");
        QCOMPARE(animationNames(*fixture), QStringList{"WALK"});
        QCOMPARE(main().currentAnimationIndex(), 0);
        QCOMPARE(frameModel(main())->animation(), project().Animations.object(0));
        const FrameList& walkFrames = project().Animations.object(0)->Frames;
        QVERIFY(!previewFrame(main()) || walkFrames.indexOfObject(previewFrame(main())) >= 0);
    }

    // Undo and redo select the animation the step touched (the one now where
    // it stood, when it left the list) and its frames, and bring them into
    // sight, wherever the user was looking.
    void undoAndRedoSelectWhatTheyTouched_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("afterUndo");
        QTest::addColumn<QList<int>>("framesAfterUndo");
        QTest::addColumn<QString>("afterRedo");
        QTest::addColumn<QList<int>>("framesAfterRedo");
        QTest::newRow("add") << "add"
                             << "A14" << QList<int>{} << "A13X" << QList<int>{};
        QTest::newRow("duplicate") << "duplicate"
                                   << "A13" << QList<int>{} << "A12_COPY" << QList<int>{0};
        QTest::newRow("template") << "template"
                                  << "A13" << QList<int>{} << "A13B" << QList<int>{};
        QTest::newRow("delete") << "delete"
                                << "A12" << QList<int>{0} << "A13" << QList<int>{};
        QTest::newRow("sort") << "sort"
                              << "A12" << QList<int>{0} << "A12" << QList<int>{0};
        QTest::newRow("flip frames") << "flip"
                                     << "A12" << QList<int>{1, 2} << "A12" << QList<int>{1, 2};
        QTest::newRow("delete frames") << "delete frames"
                                       << "A12" << QList<int>{0, 3} << "A12" << QList<int>{0};
        // The frames added at the end are gone after the undo: the last frame
        // left is where they were.
        QTest::newRow("add frames at the end")
            << "add frames"
            << "A12" << QList<int>{3} << "A12" << QList<int>{4, 5};
    }
    void undoAndRedoSelectWhatTheyTouched() {
        QFETCH(QString, step);
        QFETCH(QString, afterUndo);
        QFETCH(QList<int>, framesAfterUndo);
        QFETCH(QString, afterRedo);
        QFETCH(QList<int>, framesAfterRedo);
        longList();
        main().selectAnimation(rowOf(QStringLiteral("A12")));
        if (step == QLatin1String("add")) {
            addAnimation(*fixture, QStringLiteral("A13X"));
        } else if (step == QLatin1String("duplicate")) {
            answerName(*fixture, QString());
            chooseAction(main(), "animClone");
        } else if (step == QLatin1String("template")) {
            const EditHistory::Macro macro(main().history(),
                                           QStringLiteral("Add Animations from Template"));
            main().insertBlankAnimation(QStringLiteral("A12B"));
            main().insertBlankAnimation(QStringLiteral("A13B"));
        } else if (step == QLatin1String("delete")) {
            fixture->prompts.answers.push_back(PromptAnswer::Yes);
            chooseAction(main(), "mnuAnimDelete");
        } else if (step == QLatin1String("sort")) {
            widget<QCheckBox>(main(), "chkSortNames")->setChecked(false);
        } else if (step == QLatin1String("flip")) {
            selectFrames(*fixture, {1, 2});
            widget<QCheckBox>(main(), "chkFlipX")->setChecked(true);
        } else if (step == QLatin1String("add frames")) {
            addFrames(*fixture, {1, 2});
        } else {
            selectFrames(*fixture, {0, 3});
            fixture->prompts.answers.push_back(PromptAnswer::Yes);
            chooseAction(main(), "mnuDelSel");
        }
        QVERIFY(widget<QAction>(main(), "mnuUndo")->isEnabled());
        // Sorting touches every animation: the one selected stays so.
        const bool keepsSelection = step == QLatin1String("sort");

        if (!keepsSelection)
            lookAway();
        else
            widget<AnimationListView>(main(), "lstAnimation")->scrollToTop();
        chooseAction(main(), "mnuUndo");
        QCOMPARE(selectedInSight(), afterUndo);
        QCOMPARE(selectedFrameRows(*fixture), framesAfterUndo);

        if (!keepsSelection)
            lookAway();
        else
            widget<AnimationListView>(main(), "lstAnimation")->scrollToTop();
        chooseAction(main(), "mnuRedo");
        QCOMPARE(selectedInSight(), afterRedo);
        QCOMPARE(selectedFrameRows(*fixture), framesAfterRedo);
    }

    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo the project wherever the
    // focus is in the main window: the speed box's own text undo would write
    // the speed as a new step and wipe the steps to redo.
    void undoKeysActOnTheProject_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QKeyCombination>("redoKey");
        const QKeyCombination shiftZ(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        const QKeyCombination ctrlY(Qt::ControlModifier, Qt::Key_Y);
        QTest::newRow("speed box, Ctrl+Shift+Z") << "edtSpeed" << shiftZ;
        QTest::newRow("speed box, Ctrl+Y") << "edtSpeed" << ctrlY;
        QTest::newRow("speed box's text line") << "edtSpeed line" << shiftZ;
        QTest::newRow("animation list") << "lstAnimation" << ctrlY;
        QTest::newRow("frame list") << "lstFrames" << shiftZ;
    }
    void undoKeysActOnTheProject() {
        QFETCH(QString, focus);
        QFETCH(QKeyCombination, redoKey);
        twoAnimations();
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        auto* speedBox = widget<QSpinBox>(main(), "edtSpeed");
        const Animation* run = project().Animations.object(rowOf(QStringLiteral("RUN")));
        // The speed typed into the box: one step.
        speedBox->setFocus();
        speedBox->selectAll();
        QTest::keyClicks(speedBox, QStringLiteral("400"));
        QCOMPARE(run->Speed, 400);
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Speed"));

        QWidget* target = focus == QLatin1String("edtSpeed line")
                              ? speedBox->findChild<QLineEdit*>()
                          : focus == QLatin1String("edtSpeed")
                              ? static_cast<QWidget*>(speedBox)
                              : widget<QWidget>(main(), focus.toLatin1().constData());
        QVERIFY(target);
        target->setFocus();
        const auto press = [&](QKeyCombination key) {
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
        };
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        QCOMPARE(run->Speed, 250);
        QCOMPARE(widget<QAction>(main(), "mnuRedo")->text(), QStringLiteral("Redo Speed"));
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Add Frames"));
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        QCOMPARE(widget<QAction>(main(), "mnuRedo")->text(), QStringLiteral("Redo Add Frames"));

        // Redo walks forward again; nothing new is written on the way.
        press(redoKey);
        QCOMPARE(widget<QAction>(main(), "mnuRedo")->text(), QStringLiteral("Redo Speed"));
        press(redoKey);
        QCOMPARE(run->Speed, 400);
        QVERIFY(!widget<QAction>(main(), "mnuRedo")->isEnabled());
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Speed"));
        // With nothing left to undo the key goes nowhere, not into the box:
        // its text undo would bring back what was typed before.
        while (main().history().stack().canUndo())
            press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        const QString shown = speedBox->text();
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        QCOMPARE(speedBox->text(), shown);
        QCOMPARE(main().history().stack().index(), 0);
    }

    void savedStateFollowsTheHistory() {
        twoAnimations();
        main().showSelectedAnimation();
        markSaved(*fixture);
        QCOMPARE(main().windowTitle(), MainTexts::captionSaved);
        widget<QSpinBox>(main(), "edtSpeed")->setValue(400);
        widget<QSpinBox>(main(), "edtSpeed")->setValue(420);
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Speed"));
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
        chooseAction(main(), "mnuUndo");
        QCOMPARE(main().windowTitle(), MainTexts::captionSaved);
        QVERIFY(!document().isModified());
        QCOMPARE(widget<QSpinBox>(main(), "edtSpeed")->value(), 250);
        chooseAction(main(), "mnuUndo");
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
        QVERIFY(document().isModified());
        chooseAction(main(), "mnuRedo");
        QCOMPARE(main().windowTitle(), MainTexts::captionSaved);

        // New empties the history.
        fixture->prompts.files.push_back(QString());
        fixture->prompts.answers.push_back(PromptAnswer::No);
        chooseAction(main(), "mnuNewAnimation");
        QVERIFY(!widget<QAction>(main(), "mnuUndo")->isEnabled());
        QVERIFY(!widget<QAction>(main(), "mnuRedo")->isEnabled());
    }

    void commandStatesFollowEveryStep() {
        QVERIFY(!widget<QAction>(main(), "mnuPublish")->isEnabled());
        addAnimation(*fixture, QStringLiteral("walk"));
        QVERIFY(widget<QAction>(main(), "mnuPublish")->isEnabled());
        chooseAction(main(), "mnuUndo");
        QVERIFY(!widget<QAction>(main(), "mnuPublish")->isEnabled());
        chooseAction(main(), "mnuRedo");
        QVERIFY(widget<QAction>(main(), "mnuPublish")->isEnabled());
    }

    // Every command's enabled state follows the project after every edit,
    // undo and redo included, not only after the commands that used to
    // refresh it: Publish needs an animation, Play a frame of the selected
    // animation, "Add to Animation" an animation to add to.
    void everyCommandStateFollowsEachEdit() {
        struct Step {
            const char* what;
            std::function<void()> run;
            bool publish;
            bool play;
            bool addFrames;
        };
        SpriteExplorer* explorer = main().frmTexturePack();
        const auto deleteAll = [this] {
            fixture->prompts.answers.push_back(PromptAnswer::Yes);
            chooseAction(main(), "mnuDelAll");
        };
        const auto deleteAnimation = [this] {
            fixture->prompts.answers.push_back(PromptAnswer::Yes);
            chooseAction(main(), "mnuAnimDelete");
        };
        const auto undo = [this] { chooseAction(main(), "mnuUndo"); };
        const auto redo = [this] { chooseAction(main(), "mnuRedo"); };
        const Step steps[] = {
            {"first animation added", [this] { addAnimation(*fixture, QStringLiteral("walk")); },
             true, false, true},
            {"frames added",
             [this] {
                 addFrames(*fixture, {0, 1});
             },
             true, true, true},
            {"all frames deleted", deleteAll, true, false, true},
            {"undo of the delete", undo, true, true, true},
            {"redo of the delete", redo, true, false, true},
            {"undo again", undo, true, true, true},
            {"last animation deleted", deleteAnimation, false, false, false},
            {"undo of the animation delete", undo, true, true, true},
            {"redo of the animation delete", redo, false, false, false},
        };
        for (const Step& step : steps) {
            step.run();
            QVERIFY2(widget<QAction>(main(), "mnuPublish")->isEnabled() == step.publish, step.what);
            QVERIFY2(widget<QPushButton>(main(), "btnPlay")->isEnabled() == step.play, step.what);
            QVERIFY2(widget<QPushButton>(*explorer, "btnAddFrame")->isEnabled() == step.addFrames,
                     step.what);
            // Save and Save As stay with the open pack.
            QVERIFY2(widget<QAction>(main(), "mnuSave")->isEnabled() &&
                         widget<QAction>(main(), "mnuSaveAs")->isEnabled(),
                     step.what);
        }
    }

    void sortSwitchIsAStep() {
        twoAnimations();
        QCOMPARE(animationNames(*fixture), (QStringList{"WALK", "RUN"}));
        widget<QCheckBox>(main(), "chkSortNames")->setChecked(true);
        QCOMPARE(animationNames(*fixture), (QStringList{"RUN", "WALK"}));
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(),
                 QStringLiteral("Undo Sort Animations Names"));
        chooseAction(main(), "mnuUndo");
        QCOMPARE(animationNames(*fixture), (QStringList{"WALK", "RUN"}));
        QVERIFY(!widget<QCheckBox>(main(), "chkSortNames")->isChecked());
        QVERIFY(!project().Animations.isSorted());
    }

    // A click on the blank area below the list clears the selection: the
    // frame list empties and its controls go dark.
    void frameListFollowsTheSelection() {
        twoAnimations();
        main().selectAnimation(rowOf(QStringLiteral("WALK")));
        QCOMPARE(frameNames(*fixture).size(), 4);
        QVERIFY(widget<QCheckBox>(main(), "chkFlipX")->isEnabled());
        QTest::mouseClick(widget<AnimationListView>(main(), "lstAnimation")->viewport(),
                          Qt::LeftButton, {},
                          belowLastRow(widget<AnimationListView>(main(), "lstAnimation")));
        QCOMPARE(main().currentAnimationIndex(), -1);
        QVERIFY(frameNames(*fixture).isEmpty());
        for (QCheckBox* box :
             {widget<QCheckBox>(main(), "chkFlipX"), widget<QCheckBox>(main(), "chkFlipY"),
              widget<QCheckBox>(main(), "chkStopFrame"),
              widget<QCheckBox>(main(), "chkExcludeFromAnim")})
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        openContextMenu(main(), "lstFrames", "frameMenu");
        QVERIFY(!widget<QAction>(main(), "mnuDelSel")->isEnabled());

        // However the selection moves (in sorted mode a press moved onto
        // another entry moves it), the newly selected animation is shown.
        main().selectAnimation(rowOf(QStringLiteral("RUN")));
        QCOMPARE(frameNames(*fixture), QStringList{"B"});
    }

    // A box never shows a tick that is not stored.
    void boxesShowOnlyStoredValues() {
        addAnimation(*fixture, QStringLiteral("idle"));
        QVERIFY(frameNames(*fixture).isEmpty());
        widget<QCheckBox>(main(), "chkStopFrame")->setChecked(true);
        QVERIFY(!widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        widget<QCheckBox>(main(), "chkFlipX")->setChecked(true);
        QVERIFY(!widget<QCheckBox>(main(), "chkFlipX")->isChecked());
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(), QStringLiteral("Undo Add Animation"));

        addFrames(*fixture, {0});
        widget<QCheckBox>(main(), "chkStopFrame")->setChecked(true);
        widget<QCheckBox>(main(), "chkExcludeFromAnim")->setChecked(true);
        QCOMPARE(widget<QAction>(main(), "mnuUndo")->text(),
                 QStringLiteral("Undo Exclude from Animation"));
        chooseAction(main(), "mnuUndo");
        QVERIFY(!widget<QCheckBox>(main(), "chkExcludeFromAnim")->isChecked());
        QVERIFY(widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        chooseAction(main(), "mnuUndo");
        QVERIFY(!widget<QCheckBox>(main(), "chkStopFrame")->isChecked());
        QVERIFY(!widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QCOMPARE(project().Animations.object(0)->StopOnFrame, -1);
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
