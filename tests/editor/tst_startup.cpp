// Starting the editor: its command line, the file given on it, and where its
// settings live.
#include "projectfixture.h"
#include "support/editorfixture.h"

#include "commandline.h"
#include "formats/recentfiles.h"
#include "mainwindow.h"
#include "spriteexplorer.h"
#include "studio.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace projectfixture;

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void parse_data();
    void parse();
    void withoutDisplay_data();
    void withoutDisplay();
    void commandLineFile_data();
    void commandLineFile();
    void settingsPath();

private:
    QTemporaryDir files_;
    QString oldCurrent_;
};

// files_ holds level.bfp (WALK and JUMP) beside the hero pack, LEVEL.BFP (the
// same), nopack/level.bfp (a project without its pack) and level.bfa.
void tst_Startup::initTestCase() {
    const QString dir = files_.path();
    {
        EditorFixture fixture;
        buildHeroProject(fixture, copyHeroPack(dir));
        fixture.prompts.files.push_back(QDir(dir).filePath(QStringLiteral("level.bfp")));
        chooseAction(*fixture.main, "mnuSaveAs");
        QVERIFY(fixture.prompts.messages.empty());
    }
    const QString project = QDir(dir).filePath(QStringLiteral("level.bfp"));
    QVERIFY(QFile::copy(project, QDir(dir).filePath(QStringLiteral("LEVEL.BFP"))));
    QVERIFY(QDir(dir).mkdir(QStringLiteral("nopack")));
    QVERIFY(QFile::copy(project, QDir(dir).filePath(QStringLiteral("nopack/level.bfp"))));
    QFile published(QDir(dir).filePath(QStringLiteral("level.bfa")));
    QVERIFY(published.open(QIODevice::WriteOnly));
    published.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BREVOFRAMELO/>\n");
    oldCurrent_ = QDir::currentPath();
}

void tst_Startup::cleanup() {
    QDir::setCurrent(oldCurrent_);
}

void tst_Startup::parse_data() {
    using Action = StudioArguments::Action;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList() << Action::Run << QString() << QString();
    QTest::newRow("a file") << QStringList{"a.bfp"} << Action::Run << "a.bfp" << QString();
    QTest::newRow("a file after --")
        << QStringList{"--", "-odd.bfp"} << Action::Run << "-odd.bfp" << QString();
    QTest::newRow("help") << QStringList{"--help"} << Action::Help << QString() << QString();
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << QString() << QString();
    QTest::newRow("version") << QStringList{"--version"} << Action::Version << QString()
                             << QString();
    QTest::newRow("-v after a file")
        << QStringList{"a.bfp", "-v"} << Action::Version << QString() << QString();
    // Before Qt has taken its options off the line, they must not hide --help.
    QTest::newRow("help beside Qt's options") << QStringList{"-platform", "offscreen", "--help"}
                                              << Action::Help << QString() << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus", "a.bfp"} << Action::Error << QString()
                                    << "unknown option \"--bogus\"";
    QTest::newRow("two files") << QStringList{"a.bfp", "b.bfp"} << Action::Error << QString()
                               << "only one file can be opened at a time";
}

void tst_Startup::parse() {
    QFETCH(QStringList, args);
    QFETCH(StudioArguments::Action, action);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const StudioArguments parsed = parseStudioArguments(args);
    QCOMPARE(parsed.action, action);
    QCOMPARE(parsed.file, file);
    QCOMPARE(parsed.error, error);
}

void tst_Startup::withoutDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out"); // the start of standard output
    QTest::addColumn<QByteArray>("err"); // a line of standard error
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << QByteArray("Usage: framelo-studio [FILE]\n") << QByteArray();
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("framelo-studio 1.1\n")
                             << QByteArray();
    // Errors are told once Qt has read its own options: -platform is not one of them.
    QTest::newRow("unknown option")
        << QStringList{"-platform", "offscreen", "--bogus"} << 2 << QByteArray()
        << QByteArray("framelo-studio: unknown option \"--bogus\"\n");
}

void tst_Startup::withoutDisplay() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FRAMELO_STUDIO), args);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray shownOut = process.readAllStandardOutput();
    const QByteArray shownErr = process.readAllStandardError();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, shownErr.constData());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(shownOut.startsWith(out) && (out.isEmpty() || !shownOut.isEmpty()),
             shownOut.constData());
    QVERIFY2(shownErr.contains(err), shownErr.constData());
}

void tst_Startup::commandLineFile_data() {
    QTest::addColumn<QString>("file");    // relative to files_
    QTest::addColumn<QString>("opened");  // "project", "pack", or empty for the empty editor
    QTest::addColumn<QString>("message"); // %1: the file as given
    const QString wrongKind = QStringLiteral(
        "\"%1\" is neither a Brevo Framelo project (.bfp) nor a texture pack's definition "
        "file (.txt).");
    QTest::newRow("project") << "level.bfp"
                             << "project" << QString();
    QTest::newRow("project, upper-case extension") << "LEVEL.BFP"
                                                   << "project" << QString();
    QTest::newRow("pack") << "hero.txt"
                          << "pack" << QString();
    // As Open says it.
    QTest::newRow("project without its pack")
        << "nopack/level.bfp" << QString() << "Unable to find texture pack.";
    QTest::newRow("missing file") << "gone.bfp" << QString() << "The file \"%1\" does not exist.";
    QTest::newRow("image") << "hero.png" << QString() << wrongKind;
    QTest::newRow("published file") << "level.bfa" << QString() << wrongKind;
    QTest::newRow("folder") << "nopack" << QString() << wrongKind;
}

void tst_Startup::commandLineFile() {
    QFETCH(QString, file);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    EditorFixture fixture;
    MainWindow& main = *fixture.main;
    main.show();
    // A file manager may hand over a path relative to the folder it starts in.
    QDir::setCurrent(files_.path());
    openCommandLineFile(main, file);

    const QString absolute = QDir(files_.path()).filePath(file);
    const ProjectState& p = main.project().AnimProject;
    QVERIFY(fixture.prompts.fileDialogs.empty());
    if (message.isEmpty()) {
        QVERIFY(fixture.prompts.messages.empty());
    } else {
        const QString shown = message.contains(QLatin1String("%1")) ? message.arg(file) : message;
        QCOMPARE(fixture.prompts.messageTexts(), QStringList{shown});
        QCOMPARE(fixture.prompts.messages.front().icon, PromptIcon::Error);
    }
    if (opened == QLatin1String("project")) {
        QCOMPARE(p.FileName, absolute);
        QVERIFY(!main.document().isModified());
        QCOMPARE(animationNames(main.project()), (QStringList{"JUMP", "WALK"}));
        QCOMPARE(main.historyFiles().entries(), QStringList{absolute});
    } else if (opened == QLatin1String("pack")) {
        QVERIFY(p.TextureLoaded);
        QVERIFY(main.document().isModified());
        QVERIFY(p.FileName.isEmpty());
        QCOMPARE(widget<QLabel>(main, "lblTXTFileName")->text(), QStringLiteral("hero.txt"));
        QVERIFY(main.frmTexturePack()->isVisible());
        QCOMPARE(main.windowTitle(), MainTexts::captionNew);
    } else {
        QVERIFY(!p.IsOpen);
        QVERIFY(!p.TextureLoaded);
        QVERIFY(main.project().Animations.isEmpty());
        QVERIFY(main.historyFiles().entries().isEmpty());
        QVERIFY(!widget<QAction>(main, "mnuSave")->isEnabled());
    }
}

void tst_Startup::settingsPath() {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config/Brevo Framelo Studio"));

    // A build folder, or any copy whose folder can be written.
    QCOMPARE(settingsPathFor(dir.path(), config), dir.filePath(QStringLiteral("framelo.ini")));
    QVERIFY(!QFileInfo::exists(config));

    // Installed under a prefix the user may write (cmake --install --prefix ~/.local).
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("prefix/bin")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("prefix/share/applications")));
    QFile entry(dir.filePath(QStringLiteral("prefix/share/applications/framelo-studio.desktop")));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    QCOMPARE(settingsPathFor(dir.filePath(QStringLiteral("prefix/bin")), config),
             QDir(config).filePath(QStringLiteral("framelo.ini")));

    // A copy in a folder the user cannot write: the configuration folder, made on the way.
    QVERIFY(QDir(config).removeRecursively());
    const QString installed = unwritableFolder(dir.path());
    const QString path = settingsPathFor(installed, config);
    QCOMPARE(path, QDir(config).filePath(QStringLiteral("framelo.ini")));
    QVERIFY(QFileInfo(config).isDir());

    // And the editor keeps its layouts and recent files there.
    {
        EditorFixture fixture;
        const std::unique_ptr<MainWindow> main = createWindows(path, fixture.prompts);
        main->show();
        main->close();
    }
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("[MAIN]"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
