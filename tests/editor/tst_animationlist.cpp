// The animation list: add, rename, duplicate, delete, sorting and manual
// order, the context menu and the keyboard.

#include "editor/animationediting.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace animtest;

class TestAnimationList : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorWithPack> editor;
    EditorFixture* fixture = nullptr;
    std::unique_ptr<QAbstractItemModelTester> animationTester;
    std::unique_ptr<QAbstractItemModelTester> frameTester;
    MainWindow& main() { return *fixture->main; }
    Project& project() { return fixture->main->project(); }
    ProjectDocument& document() { return fixture->main->document(); }
    Animation* animation(const QString& name) {
        const int i = project().Animations.indexOfText(name);
        return i >= 0 ? project().Animations.object(i) : nullptr;
    }
    QString selectedName() {
        const int i = main().currentAnimationIndex();
        return i >= 0 ? project().Animations.text(i) : QString();
    }
    void setManualOrder() { widget<QCheckBox>(main(), "chkSortNames")->setChecked(false); }

private slots:
    void init() {
        editor = std::make_unique<EditorWithPack>();
        fixture = &editor->fixture;
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        animationTester =
            std::make_unique<QAbstractItemModelTester>(animationModel(main()), Mode::QtTest);
        frameTester = std::make_unique<QAbstractItemModelTester>(frameModel(main()), Mode::QtTest);
    }
    void cleanup() {
        frameTester.reset();
        animationTester.reset();
        editor.reset();
    }

    void addAsksForTheName() {
        QString title;
        QString prompt;
        QString text = QStringLiteral("unset");
        fixture->prompts.modals.push_back([&](QDialog& d) {
            auto& in = static_cast<NameInputDialog&>(d);
            title = in.windowTitle();
            prompt = widget<QLabel>(in, "lblMessage")->text();
            text = widget<QLineEdit>(in, "edtInput")->text();
            return 2;
        });
        widget<QAction>(main(), "mnuNewBlankAnim")->trigger();
        QCOMPARE(title, QStringLiteral("New Animation..."));
        QCOMPARE(prompt, QStringLiteral("Please type animation name:"));
        QCOMPARE(text, QString());
        QVERIFY(project().Animations.isEmpty());
        // The context menu entry runs the same command.
        answerName(*fixture, QStringLiteral("walk"));
        widget<QAction>(main(), "mnuAddAnim")->trigger();
        QCOMPARE(animationNames(*fixture), QStringList{"WALK"});
    }

    void addNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed space") << "run left"
                                     << ""
                                     << "RUN_LEFT";
        QTest::newRow("pasted space") << ""
                                      << "run left"
                                      << "RUN_LEFT";
        QTest::newRow("lower case") << "idle"
                                    << ""
                                    << "IDLE";
    }
    void addNames() {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        answerName(*fixture, typed, pasted);
        chooseAction(main(), "mnuAddAnim");
        QCOMPARE(animationNames(*fixture), QStringList{expected});
        QCOMPARE(selectedName(), expected);
    }

    void newAnimationValues() {
        markSaved(*fixture);
        widget<QSpinBox>(main(), "edtSpeed")->setValue(120);
        widget<QCheckBox>(main(), "chkLoop")->setChecked(false);
        addAnimation(*fixture, QStringLiteral("walk"));
        const Animation* walk = animation(QStringLiteral("WALK"));
        QVERIFY(walk);
        QCOMPARE(walk->Name, QStringLiteral("WALK"));
        QCOMPARE(walk->Speed, 120);
        QVERIFY(walk->Loop);
        QCOMPARE(walk->StopOnFrame, -1);
        QVERIFY(!walk->ExcludeStopFrame);
        QVERIFY(walk->Frames.isEmpty());
        QVERIFY(document().isModified());
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
        for (QCheckBox* box :
             {widget<QCheckBox>(main(), "chkFlipX"), widget<QCheckBox>(main(), "chkFlipY"),
              widget<QCheckBox>(main(), "chkStopFrame"),
              widget<QCheckBox>(main(), "chkExcludeFromAnim")})
            QVERIFY(!box->isChecked());
        QVERIFY(!widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QCOMPARE(frameModel(main())->rowCount(), 0);
    }

    void longNameIsCut() {
        // The name saved is the name that opens again: the dialog takes 30.
        const QString name(40, QLatin1Char('X'));
        addAnimation(*fixture, name);
        QCOMPARE(animationNames(*fixture), QStringList{name.left(30)});
        QCOMPARE(animation(name.left(30))->Name, name.left(30));
    }

    void sortedInsertion_data() {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("letters") << QStringList{"walk", "run", "idle", "attack"}
                                 << QStringList{"ATTACK", "IDLE", "RUN", "WALK"};
        QTest::newRow("prefixes") << QStringList{"walk_left", "walk", "walk_down"}
                                  << QStringList{"WALK", "WALK_DOWN", "WALK_LEFT"};
        QTest::newRow("digits by text")
            << QStringList{"hit10", "hit2", "hit1"} << QStringList{"HIT1", "HIT10", "HIT2"};
    }
    void sortedInsertion() {
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);
        for (const QString& name : added) {
            addAnimation(*fixture, name);
            QCOMPARE(selectedName(), name.toUpper());
        }
        QCOMPARE(animationNames(*fixture), expected);
    }

    void existingNameOnlySelects_data() {
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("add") << false;
        QTest::newRow("duplicate") << true;
    }
    void existingNameOnlySelects() {
        QFETCH(bool, duplicate);
        addAnimation(*fixture, QStringLiteral("run"));
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1});
        markSaved(*fixture);
        // RUN is selected and shown; the answer names WALK.
        main().selectAnimation(0);
        main().showSelectedAnimation();
        QCOMPARE(frameModel(main())->rowCount(), 0);
        fixture->prompts.modals.push_back([](QDialog& d) {
            auto& in = static_cast<NameInputDialog&>(d);
            widget<QLineEdit>(in, "edtInput")->selectAll();
            QTest::keyClicks(widget<QLineEdit>(in, "edtInput"), QStringLiteral("walk"));
            return 1;
        });
        if (duplicate)
            chooseAction(main(), "animClone");
        else
            chooseAction(main(), "mnuAddAnim");
        QCOMPARE(animationNames(*fixture), (QStringList{"RUN", "WALK"}));
        QCOMPARE(selectedName(), QStringLiteral("WALK"));
        QVERIFY(!document().isModified());
        QVERIFY(fixture->prompts.messages.empty());
        // The frame list follows the selection.
        QCOMPARE(frameModel(main())->animation(), animation(QStringLiteral("WALK")));
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B"}));
    }

    void emptyAnswerChangesNothing_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("add") << 0;
        QTest::newRow("rename") << 1;
        QTest::newRow("duplicate") << 2;
    }
    void emptyAnswerChangesNothing() {
        QFETCH(int, command);
        addAnimation(*fixture, QStringLiteral("walk"));
        markSaved(*fixture);
        // Cancel, whatever the line holds.
        fixture->prompts.modals.push_back([](QDialog& d) {
            QTest::keyClicks(widget<QLineEdit>(d, "edtInput"), QStringLiteral("x"));
            return 2;
        });
        if (command == 0)
            chooseAction(main(), "mnuAddAnim");
        else if (command == 1)
            chooseAction(main(), "animRename");
        else
            chooseAction(main(), "animClone");
        QCOMPARE(animationNames(*fixture), QStringList{"WALK"});
        QVERIFY(!document().isModified());
    }

    void manualOrderAppendsAndResortingRestoresOrder() {
        addAnimation(*fixture, QStringLiteral("walk"));
        setManualOrder();
        QVERIFY(widget<AnimationListView>(main(), "lstAnimation")->dragEnabled());
        addAnimation(*fixture, QStringLiteral("attack"));
        addAnimation(*fixture, QStringLiteral("idle"));
        QCOMPARE(animationNames(*fixture), (QStringList{"WALK", "ATTACK", "IDLE"}));
        QCOMPARE(selectedName(), QStringLiteral("IDLE"));
        widget<QCheckBox>(main(), "chkSortNames")->setChecked(true);
        QVERIFY(!widget<AnimationListView>(main(), "lstAnimation")->dragEnabled());
        QCOMPARE(animationNames(*fixture), (QStringList{"ATTACK", "IDLE", "WALK"}));
        QCOMPARE(selectedName(), QStringLiteral("IDLE"));
    }

    void switchingOrderKeepsTheShownFramesUsable() {
        addAnimation(*fixture, QStringLiteral("walk"));
        addAnimation(*fixture, QStringLiteral("run"));
        addFrames(*fixture, {2, 3});
        Animation* run = animation(QStringLiteral("RUN"));
        for (const bool sorted : {false, true}) {
            widget<QCheckBox>(main(), "chkSortNames")->setChecked(sorted);
            QCOMPARE(main().currentAnimation(), run);
            QCOMPARE(frameModel(main())->animation(), run);
            QVERIFY(widget<QCheckBox>(main(), "chkFlipX")->isEnabled());
            QVERIFY(widget<QCheckBox>(main(), "chkStopFrame")->isEnabled());
            QVERIFY(run->Frames.isValid(main().framesCurrentRow()));
        }
    }

    void renameMovesAndKeepsTheAnimationShown() {
        addAnimation(*fixture, QStringLiteral("run"));
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {2, 3});
        Animation* walk = animation(QStringLiteral("WALK"));
        markSaved(*fixture);
        DialogStart seen;
        answerNameSeeing(*fixture, seen, QStringLiteral("a walk"));
        chooseAction(main(), "animRename");
        QCOMPARE(seen.text, QStringLiteral("WALK"));
        QCOMPARE(seen.selected, QStringLiteral("WALK"));
        QCOMPARE(animationNames(*fixture), (QStringList{"A_WALK", "RUN"}));
        QCOMPARE(main().currentAnimation(), walk);
        QCOMPARE(walk->Name, QStringLiteral("WALK"));
        QCOMPARE(frameModel(main())->animation(), walk);
        QCOMPARE(frameNames(*fixture), (QStringList{"C", "D"}));
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
    }

    void renameCases_data() {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("manual stays in place") << false << "zz" << QStringList{"RUN", "ZZ", "IDLE"};
        QTest::newRow("to an existing name") << true << "run" << QStringList{"IDLE", "RUN", "RUN"};
        QTest::newRow("unchanged name") << true << "walk" << QStringList{"IDLE", "RUN", "WALK"};
        QTest::newRow("pasted space") << true << "a b" << QStringList{"A_B", "IDLE", "RUN"};
    }
    void renameCases() {
        QFETCH(bool, sorted);
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        if (!sorted)
            setManualOrder();
        for (const char* name : {"run", "walk", "idle"})
            addAnimation(*fixture, QLatin1String(name));
        Animation* walk = animation(QStringLiteral("WALK"));
        main().selectAnimation(project().Animations.indexOfObject(walk));
        markSaved(*fixture);
        fixture->prompts.modals.push_back([answer](QDialog& d) {
            auto& in = static_cast<NameInputDialog&>(d);
            widget<QLineEdit>(in, "edtInput")->selectAll();
            widget<QLineEdit>(in, "edtInput")->insert(answer);
            return 1;
        });
        chooseAction(main(), "animRename");
        QCOMPARE(animationNames(*fixture), expected);
        QCOMPARE(main().currentAnimation(), walk);
        QVERIFY(document().isModified());
    }

    void renameByDoubleClick() {
        addAnimation(*fixture, QStringLiteral("walk"));
        answerName(*fixture, QStringLiteral("2"));
        QTest::mouseDClick(widget<AnimationListView>(main(), "lstAnimation")->viewport(),
                           Qt::LeftButton, {},
                           rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 0));
        QCOMPARE(fixture->prompts.modalWindows.back(), QStringLiteral("frmInput"));
        QCOMPARE(animationNames(*fixture), QStringList{"2"});
    }

    void duplicateCopiesDeeply() {
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1, 2});
        Animation* walk = animation(QStringLiteral("WALK"));
        walk->Frames.object(1)->FlipX = true;
        walk->Frames.object(2)->FlipY = true;
        walk->StopOnFrame = 2;
        walk->Loop = false;
        walk->Speed = 120;
        walk->ExcludeStopFrame = true;
        main().showSelectedAnimation();
        setFramesCurrent(2);
        QVERIFY(widget<QCheckBox>(main(), "chkExcludeFromAnim")->isChecked());
        markSaved(*fixture);
        DialogStart seen;
        answerNameSeeing(*fixture, seen);
        chooseAction(main(), "animClone");
        QCOMPARE(seen.text, QStringLiteral("WALK_COPY"));
        QCOMPARE(seen.selected, QStringLiteral("COPY"));
        QCOMPARE(animationNames(*fixture), (QStringList{"WALK", "WALK_COPY"}));
        Animation* copy = animation(QStringLiteral("WALK_COPY"));
        QCOMPARE(main().currentAnimation(), copy);
        QCOMPARE(copy->Name, QStringLiteral("WALK_COPY"));
        QCOMPARE(copy->Frames.count(), 3);
        for (int i = 0; i < 3; ++i) {
            const Frame* a = walk->Frames.object(i);
            const Frame* b = copy->Frames.object(i);
            QVERIFY(a != b);
            QCOMPARE(copy->Frames.text(i), walk->Frames.text(i));
            QCOMPARE(b->FrameId, a->FrameId);
            QCOMPARE(b->SpriteName, a->SpriteName);
            QCOMPARE(b->SpriteIndex, a->SpriteIndex);
            QCOMPARE(QRect(b->X, b->Y, b->Width, b->Height),
                     QRect(a->X, a->Y, a->Width, a->Height));
            QCOMPARE(b->FlipX, a->FlipX);
            QCOMPARE(b->FlipY, a->FlipY);
        }
        QCOMPARE(copy->StopOnFrame, 2);
        QVERIFY(!copy->Loop);
        QCOMPARE(copy->Speed, 120);
        QVERIFY(copy->ExcludeStopFrame);
        QVERIFY(walk->ExcludeStopFrame);
        // The copy is shown, from its first frame.
        QCOMPARE(frameModel(main())->animation(), copy);
        QCOMPARE(main().framesCurrentRow(), 0);
        QCOMPARE(previewFrame(main()), copy->Frames.object(0));
        QVERIFY(widget<QPushButton>(main(), "btnPlay")->isEnabled());
        QVERIFY(!widget<QCheckBox>(main(), "chkExcludeFromAnim")->isEnabled());
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
    }

    void duplicateKeepsPastedSpaces() {
        addAnimation(*fixture, QStringLiteral("walk"));
        fixture->prompts.modals.push_back([](QDialog& d) {
            auto& in = static_cast<NameInputDialog&>(d);
            widget<QLineEdit>(in, "edtInput")->insert(QStringLiteral("two words"));
            return 1;
        });
        chooseAction(main(), "animClone");
        QCOMPARE(animationNames(*fixture), (QStringList{"WALK", "WALK_TWO WORDS"}));
    }

    void duplicateWithoutFramesTakesNewFrames() {
        addAnimation(*fixture, QStringLiteral("walk"));
        fixture->prompts.modals.push_back([](QDialog&) { return 1; });
        chooseAction(main(), "animClone");
        Animation* copy = animation(QStringLiteral("WALK_COPY"));
        QVERIFY(copy && copy->Frames.isEmpty());
        QVERIFY(!widget<QPushButton>(main(), "btnPlay")->isEnabled());
        addFrames(*fixture, {3});
        QCOMPARE(copy->Frames.count(), 1);
        QCOMPARE(frameNames(*fixture), QStringList{"D"});
        QVERIFY(animation(QStringLiteral("WALK"))->Frames.isEmpty());
    }

    void deleteAsksAndEmptiesTheLists() {
        addAnimation(*fixture, QStringLiteral("walk"));
        addFrames(*fixture, {0, 1});
        addAnimation(*fixture, QStringLiteral("run"));
        addFrames(*fixture, {2});
        QVERIFY(previewFrame(main()));
        markSaved(*fixture);
        fixture->prompts.answers.push_back(PromptAnswer::No);
        chooseAction(main(), "mnuAnimDelete");
        QCOMPARE(animationNames(*fixture), (QStringList{"RUN", "WALK"}));
        QVERIFY(!document().isModified());
        QCOMPARE(fixture->prompts.messages.size(), size_t(1));
        const ShownMessage& question = fixture->prompts.messages.front();
        QCOMPARE(question.text, QStringLiteral("Remove \"RUN\" animation?"));
        QCOMPARE(question.title, QStringLiteral("Delete animation..."));
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QCOMPARE(question.icon, PromptIcon::Question);

        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuAnimDelete");
        QCOMPARE(animationNames(*fixture), QStringList{"WALK"});
        QCOMPARE(main().windowTitle(), MainTexts::captionModified);
        // WALK becomes the selected animation and is shown, so that frame
        // edits never go to rows of the deleted one.
        QCOMPARE(selectedName(), QStringLiteral("WALK"));
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B"}));
        QCOMPARE(previewFrame(main()), animation(QStringLiteral("WALK"))->Frames.object(0));
        // Frames added now join WALK's own and all of them are shown.
        addFrames(*fixture, {3});
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B", "D"}));
        QCOMPARE(main().framesCurrentRow(), 2);

        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuAnimDelete");
        QVERIFY(project().Animations.isEmpty());
        QCOMPARE(frameModel(main())->rowCount(), 0);
        QVERIFY(!previewFrame(main()));
        QCOMPARE(main().currentAnimationIndex(), -1);
    }

    void commandsWithoutSelectionDoNothing() {
        addAnimation(*fixture, QStringLiteral("walk"));
        widget<AnimationListView>(main(), "lstAnimation")->clearSelection();
        markSaved(*fixture);
        chooseAction(main(), "animRename");
        chooseAction(main(), "animClone");
        chooseAction(main(), "mnuAnimDelete");
        QVERIFY(fixture->prompts.modalWindows.size() == 1); // the add only
        QVERIFY(fixture->prompts.messages.empty());
        QCOMPARE(animationNames(*fixture), QStringList{"WALK"});
        QVERIFY(!document().isModified());
    }

    void contextMenuEntries_data() {
        QTest::addColumn<int>("animations");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty list") << 0 << false << false;
        QTest::newRow("none selected") << 1 << false << false;
        QTest::newRow("one selected") << 1 << true << true;
    }
    void contextMenuEntries() {
        QFETCH(int, animations);
        QFETCH(bool, select);
        QFETCH(bool, enabled);
        for (int i = 0; i < animations; ++i)
            addAnimation(*fixture, QStringLiteral("a%1").arg(i));
        if (!select)
            widget<AnimationListView>(main(), "lstAnimation")->clearSelection();
        openContextMenu(main(), "lstAnimation", "AnimMenu");
        QCOMPARE(widget<QAction>(main(), "animClone")->isEnabled(), enabled);
        QCOMPARE(widget<QAction>(main(), "animRename")->isEnabled(), enabled);
        QCOMPARE(widget<QAction>(main(), "mnuAnimDelete")->isEnabled(), enabled);
        QVERIFY(widget<QAction>(main(), "mnuShowTemplates")->isEnabled());
        QVERIFY(widget<QAction>(main(), "mnuAddAnim")->isEnabled());
    }

    void drop_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: below the last entry
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selected");
        QTest::newRow("down") << 0 << 2 << QStringList{"B", "C", "A", "D"} << 2;
        QTest::newRow("up") << 3 << 1 << QStringList{"A", "D", "B", "C"} << 1;
        QTest::newRow("below the last") << 1 << -1 << QStringList{"A", "C", "D", "B"} << 3;
        QTest::newRow("onto itself") << 2 << 2 << QStringList{"A", "B", "C", "D"} << 2;
    }
    void drop() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QFETCH(int, selected);
        setManualOrder();
        for (const char* name : {"a", "b", "c", "d"})
            addAnimation(*fixture, QLatin1String(name));
        addFrames(*fixture, {0}); // D has a frame
        main().selectAnimation(3);
        main().showSelectedAnimation();
        markSaved(*fixture);
        ReorderListView* list = widget<AnimationListView>(main(), "lstAnimation");
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCentre(list, from));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowCentre(list, from));
        main().dropAnimation(to < 0 ? belowLastRow(list) : rowCentre(list, to));
        QCOMPARE(animationNames(*fixture), expected);
        QCOMPARE(main().currentAnimationIndex(), selected);
        // A drop that moves nothing is no step of the history.
        QCOMPARE(!document().isModified(), from == to);
        QCOMPARE(main().windowTitle(),
                 from == to ? MainTexts::captionSaved : MainTexts::captionModified);
        // The frame list shows the selected animation.
        QCOMPARE(frameModel(main())->animation(), main().currentAnimation());
    }

    void dropFromNoEntryMovesNothing() {
        setManualOrder();
        for (const char* name : {"a", "b"})
            addAnimation(*fixture, QLatin1String(name));
        markSaved(*fixture);
        main().animationPressed(belowLastRow(widget<AnimationListView>(main(), "lstAnimation")));
        main().dropAnimation(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 0));
        QCOMPARE(animationNames(*fixture), (QStringList{"A", "B"}));
        QVERIFY(!document().isModified());
    }

    void sortedListHasNoDrag() {
        addAnimation(*fixture, QStringLiteral("b"));
        addAnimation(*fixture, QStringLiteral("a"));
        // No row drag starts; the list still takes sprites dropped from the
        // explorer, which is no reordering.
        QVERIFY(!widget<AnimationListView>(main(), "lstAnimation")->dragEnabled());
        main().animationPressed(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 1));
        main().dropAnimation(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 0));
        QCOMPARE(animationNames(*fixture), (QStringList{"A", "B"}));
    }

    void clickAndKeysShowTheSelection() {
        addAnimation(*fixture, QStringLiteral("a"));
        addFrames(*fixture, {0, 1});
        addAnimation(*fixture, QStringLiteral("b"));
        addFrames(*fixture, {2});
        ReorderListView* list = widget<AnimationListView>(main(), "lstAnimation");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
        QCOMPARE(frameNames(*fixture), (QStringList{"A", "B"}));
        QCOMPARE(main().framesCurrentRow(), 0);
        QCOMPARE(selectedFrameRows(*fixture), QList<int>{0});
        QCOMPARE(previewFrame(main()), animation(QStringLiteral("A"))->Frames.object(0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(selectedName(), QStringLiteral("B"));
        QCOMPARE(frameNames(*fixture), QStringList{"C"});
        QVERIFY(widget<QPushButton>(main(), "btnPlay")->isEnabled());
    }

    void showingAnEmptyAnimation() {
        addAnimation(*fixture, QStringLiteral("a"));
        addFrames(*fixture, {0});
        addAnimation(*fixture, QStringLiteral("b"));
        main().showSelectedAnimation();
        QCOMPARE(frameModel(main())->animation(), animation(QStringLiteral("B")));
        QCOMPARE(frameModel(main())->rowCount(), 0);
        QVERIFY(!widget<QPushButton>(main(), "btnPlay")->isEnabled());
        QVERIFY(!previewFrame(main()));
    }

    void animationModelSeesEveryChange() {
        // The tester checks each signal; this walks every kind of change.
        setManualOrder();
        for (const char* name : {"c", "a", "b"})
            addAnimation(*fixture, QLatin1String(name));
        main().animationPressed(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 0));
        main().dropAnimation(rowCentre(widget<AnimationListView>(main(), "lstAnimation"), 2));
        widget<QCheckBox>(main(), "chkSortNames")->setChecked(true);
        answerName(*fixture, QStringLiteral("z"));
        chooseAction(main(), "animRename");
        fixture->prompts.answers.push_back(PromptAnswer::Yes);
        chooseAction(main(), "mnuAnimDelete");
        QCOMPARE(project().Animations.count(), 2);
    }

private:
    void setFramesCurrent(int row) {
        selectFrames(*fixture, {row});
        main().showCurrentFrame();
    }
};

QTEST_MAIN(TestAnimationList)
#include "tst_animationlist.moc"
