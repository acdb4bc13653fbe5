// The long commands run beside the window: Cancel leaves what it promises,
// the window takes keys meanwhile, another command waits its turn, and Quit
// cancels or lets a save finish first.

#include "busy.h"
#include "longtask.h"
#include "mainwindow.h"
#include "projectfixture.h"
#include "support/editorfixture.h"
#include "zoomsurface.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace projectfixture;

namespace {

QProgressDialog* taskDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
            dialog && dialog->objectName() == QLatin1String("dlgTaskProgress") &&
            dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs `act` once, from the event loop, as soon as a long task runs and its
// dialog shows (the work is held meanwhile, see holdLongTasks).
void whileRunning(QObject* context, const std::function<void()>& act) {
    auto* poll = new QTimer(context);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, context, [poll, act] {
        if (!longTaskRunning() || !taskDialog())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

void pressCancel() {
    QProgressDialog* dialog = taskDialog();
    QVERIFY(dialog);
    dialog->findChild<QPushButton*>()->click();
}

// The zoom of every picture pane: Zoom In acts on the preview or on the
// sprite explorer's pane, whichever window is active.
int zoomSum() {
    int sum = 0;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* surface = qobject_cast<ZoomSurface*>(widget))
            sum += surface->zoom();
    return sum;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The hero pack, a project of two animations saved as project.bfp (and as
// other.bfp), then changed without a save: modified, bound to project.bfp.
struct SavedProject {
    QTemporaryDir dir;
    EditorFixture fixture;
    MainWindow& main = *fixture.main;
    QString txt;
    QString file;

    SavedProject() {
        txt = copyHeroPack(dir.path());
        buildHeroProject(fixture, txt);
        for (const char* name : {"other.bfp", "project.bfp"}) {
            fixture.prompts.files.push_back(dir.filePath(QLatin1String(name)));
            main.saveAsCommand();
        }
        file = dir.filePath(QStringLiteral("project.bfp"));
        addAnimation(main, QStringLiteral("RUN"), spriteNames(QStringLiteral("hero_walk"), 2));
        main.history().reset(false);
        fixture.prompts.fileDialogs.clear();
        fixture.prompts.messages.clear();
    }
};

} // namespace

class tst_LongCommands : public QObject {
    Q_OBJECT

private slots:
    void init() { BusyIndicator::setDialogDelayMs(0); }
    void cleanup() {
        holdLongTasks(false);
        BusyIndicator::setDialogDelayMs(500);
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
    }
    void cancelLeavesTheStateStated_data();
    void cancelLeavesTheStateStated();
    void keysReachTheWindowDuringAReload();
    void commandDuringAnotherIsRefused();
    void quitCancelsAReadAndLetsASaveFinish_data();
    void quitCancelsAReadAndLetsASaveFinish();
};

void tst_LongCommands::cancelLeavesTheStateStated_data() {
    QTest::addColumn<QString>("command");
    for (const char* command : {"open", "new", "reload", "save", "save as", "publish"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void tst_LongCommands::cancelLeavesTheStateStated() {
    QFETCH(QString, command);
    SavedProject editor;
    MainWindow& main = editor.main;
    ScriptedPrompts& prompts = editor.fixture.prompts;
    const QString published = editor.dir.filePath(QStringLiteral("project.bfa"));
    QVERIFY(writeBytes(published, "an older published file"));
    // A pack changed on disk: a reload would move walk_1's frames.
    const QByteArray definitionBytes = readBytes(editor.txt);
    const QByteArray fileBefore = readBytes(editor.file);
    const QStringList namesBefore = animationNames(main.project());
    const QStringList filesBefore = filesIn(editor.dir.path());
    const int stepsBefore = main.history().stack().count();
    const QString sizeBefore = widget<QLabel>(main, "lblTextureSize")->text();

    holdLongTasks(true);
    whileRunning(this, pressCancel);
    if (command == "open") {
        prompts.answers.push_back(PromptAnswer::No);
        prompts.files.push_back(editor.dir.filePath(QStringLiteral("other.bfp")));
        chooseAction(main, "mnuOpen");
    } else if (command == "new") {
        prompts.answers.push_back(PromptAnswer::No);
        prompts.files.push_back(editor.txt);
        chooseAction(main, "mnuNewAnimation");
    } else if (command == "reload") {
        QVERIFY(QImage(editor.dir.filePath(QStringLiteral("hero.png")))
                    .copy(0, 0, 64, 64)
                    .save(editor.dir.filePath(QStringLiteral("hero.png"))));
        pressButton(main, "btnReloadTexture");
    } else if (command == "save") {
        chooseAction(main, "mnuSave");
    } else if (command == "save as") {
        prompts.files.push_back(editor.dir.filePath(QStringLiteral("copy.bfp")));
        chooseAction(main, "mnuSaveAs");
    } else {
        prompts.files.push_back(published);
        chooseAction(main, "mnuPublish");
    }
    QVERIFY(!longTaskRunning());
    // Nothing but the save question of Open and New.
    QCOMPARE(prompts.messages.size(), size_t(command == "open" || command == "new" ? 1 : 0));

    // Every file on disk as it was, and none left half written.
    QCOMPARE(readBytes(editor.file), fileBefore);
    QCOMPARE(readBytes(published), QByteArray("an older published file"));
    QCOMPARE(readBytes(editor.txt), definitionBytes);
    QStringList filesExpected = filesBefore;
    // New let go of the project, and with it of the lock beside its file.
    if (command == "new")
        filesExpected.removeAll(QStringLiteral(".project.bfp.lock"));
    QCOMPARE(filesIn(editor.dir.path()), filesExpected);
    if (command == "new") {
        // Past the save question the project was let go of, as when the
        // pack's dialog is cancelled: no project.
        QVERIFY(!main.document().isOpen());
        QCOMPARE(widget<QLabel>(main, "lblTextureSize")->text(), QStringLiteral("..."));
        return;
    }
    // The project as before: modified, bound to its file, the same
    // animations and history, the same pack.
    QVERIFY(main.document().isModified());
    QCOMPARE(main.document().fileName(), editor.file);
    QCOMPARE(animationNames(main.project()), namesBefore);
    QCOMPARE(main.history().stack().count(), stepsBefore);
    QCOMPARE(widget<QLabel>(main, "lblTextureSize")->text(), sizeBefore);
    QVERIFY(widget<QAction>(main, "mnuSave")->isEnabled());
    QVERIFY(widget<QAction>(main, "mnuOpen")->isEnabled());
}

void tst_LongCommands::keysReachTheWindowDuringAReload() {
    SavedProject editor;
    MainWindow& main = editor.main;
    main.show();
    QApplication::setActiveWindow(&main);
    auto* frames = widget<QWidget>(main, "lstFrames");
    const int zoomBefore = zoomSum();
    const int stepsBefore = main.history().stack().index();
    const auto totalFrames = [&] {
        int frames = 0;
        for (int a = 0; a < main.project().Animations.count(); ++a)
            frames += main.project().Animations.object(a)->Frames.count();
        return frames;
    };
    const int framesBefore = totalFrames();
    main.selectAnimation(0);
    main.showSelectedAnimation();
    main.setFramesCurrentRow(0);
    int zoomDuring = -1;
    holdLongTasks(true);
    whileRunning(this, [&] {
        frames->setFocus();
        // The zoom is the window's own: it works while the pack loads.
        QTest::keyClick(frames, Qt::Key_Equal, Qt::ControlModifier);
        zoomDuring = zoomSum();
        // Deleting the frame would change the project under the reload:
        // refused.
        QTest::keyClick(frames, Qt::Key_Delete);
        holdLongTasks(false);
    });
    pressButton(main, "btnReloadTexture");
    QVERIFY(!longTaskRunning());
    QVERIFY(zoomDuring > zoomBefore);
    QCOMPARE(zoomSum(), zoomDuring);
    QCOMPARE(main.history().stack().index(), stepsBefore);
    QCOMPARE(totalFrames(), framesBefore);
    // Not even its question came; once the reload is over the same key asks
    // and deletes the frame.
    QVERIFY(editor.fixture.prompts.messages.empty());
    editor.fixture.prompts.answers.push_back(PromptAnswer::Yes);
    frames->setFocus();
    QTest::keyClick(frames, Qt::Key_Delete);
    QCOMPARE(main.history().stack().index(), stepsBefore + 1);
}

void tst_LongCommands::commandDuringAnotherIsRefused() {
    SavedProject editor;
    MainWindow& main = editor.main;
    ScriptedPrompts& prompts = editor.fixture.prompts;
    const QByteArray fileBefore = readBytes(editor.file);
    QStringList disabled;
    QStringList enabled;
    holdLongTasks(true);
    whileRunning(this, [&] {
        for (const char* name : {"mnuSave", "mnuSaveAs", "mnuOpen", "mnuNewAnimation", "mnuPublish",
                                 "mnuCloseAnimation", "mnuUndo"})
            if (!widget<QAction>(main, name)->isEnabled())
                disabled << QLatin1String(name);
        for (const char* name : {"mnuZoomIn", "mnuZoomOut", "mnuAbout", "mnuQuit"})
            if (widget<QAction>(main, name)->isEnabled())
                enabled << QLatin1String(name);
        // Started by other ways than the menus, nothing asks or writes.
        prompts.files.push_back(editor.dir.filePath(QStringLiteral("other.bfp")));
        main.saveCommand();
        main.saveAsCommand();
        main.openProjectPath(editor.dir.filePath(QStringLiteral("other.bfp")));
        main.newProjectFromPack(editor.txt);
        pressButton(main, "btnReloadTexture");
        holdLongTasks(false);
    });
    pressButton(main, "btnReloadTexture");
    QVERIFY(!longTaskRunning());
    QCOMPARE(disabled, (QStringList{"mnuSave", "mnuSaveAs", "mnuOpen", "mnuNewAnimation",
                                    "mnuPublish", "mnuCloseAnimation", "mnuUndo"}));
    QCOMPARE(enabled, (QStringList{"mnuZoomIn", "mnuZoomOut", "mnuAbout", "mnuQuit"}));
    QVERIFY(prompts.messages.empty());
    QVERIFY(prompts.fileDialogs.empty());
    QCOMPARE(prompts.files.size(), size_t(1));
    QCOMPARE(readBytes(editor.file), fileBefore);
    QVERIFY(main.document().isModified());
    QCOMPARE(animationNames(main.project()).size(), 3);
    QVERIFY(widget<QAction>(main, "mnuSave")->isEnabled());
}

void tst_LongCommands::quitCancelsAReadAndLetsASaveFinish_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("reload") << false;
    QTest::newRow("save") << true;
}

void tst_LongCommands::quitCancelsAReadAndLetsASaveFinish() {
    QFETCH(bool, save);
    SavedProject editor;
    MainWindow& main = editor.main;
    main.show();
    const QByteArray fileBefore = readBytes(editor.file);
    holdLongTasks(true);
    whileRunning(this, [&] {
        main.close();
        holdLongTasks(false);
    });
    if (save)
        chooseAction(main, "mnuSave");
    else
        pressButton(main, "btnReloadTexture");
    QVERIFY(!longTaskRunning());
    if (!save)
        // Still modified: the save question comes once the reload is gone.
        editor.fixture.prompts.answers.push_back(PromptAnswer::No);
    QTRY_VERIFY(!main.isVisible());
    QCOMPARE(readBytes(editor.file) != fileBefore, save);
    QCOMPARE(main.document().isModified(), !save);
}

QTEST_MAIN(tst_LongCommands)
#include "tst_longcommands.moc"
