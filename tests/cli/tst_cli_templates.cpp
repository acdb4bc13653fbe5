#include "support/clirunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The editor's example script, as the editor saves it.
const QByteArray defaultScript = "// Brevo Framelo Templates Script\n"
                                 "// To add New Animarion template just\n"
                                 "// Use +ANIMATION TEMPLATES NAME\n"
                                 "// AFTER INSERT SIMPLY THE ANIMATIONS NAME\n"
                                 "\n"
                                 "// EXAMPLES\n"
                                 "+SIMPLE_PLAYER_DEMO// ANIM TEMPLATE NAME\n"
                                 "     PLAYER_UP\t\t\t// ANIM NAME\n"
                                 "     PLAYER_DOWN\t\t// ANIM NAME\n"
                                 "     PLAYER_LEFT\t\t// ANIM NAME\n"
                                 "     PLAYER_DOWM\t\t// ANIM NAME\n"
                                 "\n";

} // namespace

class tst_CliTemplates : public QObject {
    Q_OBJECT
private slots:
    void script_data();
    void script();
    void userScript_data();
    void userScript();
    void errors_data();
    void errors();
    void fullDisk();
};

void tst_CliTemplates::script_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("default script")
        << defaultScript
        << QByteArray("+SIMPLE_PLAYER_DEMO\nPLAYER_UP\nPLAYER_DOWN\nPLAYER_LEFT\nPLAYER_DOWM\n");
    QTest::newRow("every rule")
        << QByteArray("names before\r\n+ WALK SET\r\n  HERO/RUN // note\r  RUN// note\n"
                      "\t// only a comment\n \t \n  +X\nA+B\n+\nlower case\n\tIN\tSIDE \t")
        << QByteArray("names_before\n+_WALK_SET\nHERO/RUN_//_note\nRUN\n+X\nA+B\n+\n"
                      "lower_case\nIN\tSIDE\n");
    QTest::newRow("comments only") << QByteArray("// nothing\n\n") << QByteArray();
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void tst_CliTemplates::script() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, out);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my templates.txt"));
    writeFile(path, content);
    const FrameloRun result = runFramelo({"templates", path}, dir.path());
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
}

void tst_CliTemplates::userScript_data() {
    QTest::addColumn<bool>("withScript");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("script in Documents") << true << QByteArray("+HERO\nWALK\n");
    QTest::newRow("no script yet") << false << QByteArray();
}

void tst_CliTemplates::userScript() {
    QFETCH(bool, withScript);
    QFETCH(QByteArray, out);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    if (withScript)
        writeFile(home.filePath(QStringLiteral("Documents/brevo_framelo_templates.txt")),
                  "+HERO\n  WALK // first\n");
    const FrameloRun result = runFramelo({"templates"}, home.path());
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
}

void tst_CliTemplates::errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usageOnStdout");
    QTest::addColumn<bool>("usageOnStderr");

    QTest::newRow("missing file, nothing to say")
        << QStringList{"templates", "/nonexistent/templates.txt"} << 0 << false << false;
    QTest::newRow("help") << QStringList{"templates", "--help"} << 0 << true << false;
    QTest::newRow("two scripts") << QStringList{"templates", "a.txt", "b.txt"} << 2 << false
                                 << true;
}

void tst_CliTemplates::errors() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStdout);
    QFETCH(bool, usageOnStderr);
    QTemporaryDir home;
    const FrameloRun result = runFramelo(args, home.path());
    const QByteArray usage = "Usage: framelo templates [SCRIPT]";
    QCOMPARE(result.out.startsWith(usage), usageOnStdout);
    QCOMPARE(result.err.startsWith(usage), usageOnStderr);
    if (!usageOnStdout)
        QCOMPARE(result.out, QByteArray());
    if (!usageOnStderr)
        QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, exitCode);
}

void tst_CliTemplates::fullDisk() {
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("templates.txt"));
    writeFile(path, defaultScript);
    const FrameloRun result = runFramelo({"templates", path}, dir.path(), "/dev/full");
    QCOMPARE(result.err, QByteArray("framelo: unable to write the template lines\n"));
    QCOMPARE(result.exitCode, 2);
}

QTEST_GUILESS_MAIN(tst_CliTemplates)
#include "tst_cli_templates.moc"
