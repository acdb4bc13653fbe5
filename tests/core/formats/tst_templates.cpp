#include "formats/templates.h"
#include "frameloerror.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

QString writeRaw(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath(QStringLiteral("script.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test script");
    return path;
}

// Sets HOME for one test and puts the old value back afterwards.
class HomeGuard {
public:
    explicit HomeGuard(const QByteArray& value) : old_(qgetenv("HOME")) { qputenv("HOME", value); }
    ~HomeGuard() { qputenv("HOME", old_); }

private:
    QByteArray old_;
};

} // namespace

class tst_Templates : public QObject {
    Q_OBJECT
private slots:
    void parseLines_data();
    void parseLines();
    void missingFile();
    void defaultScript();
    void tree_data();
    void tree();
    void scriptPath_data();
    void scriptPath();
    void writeReplacesFile();
    void writeGivesBackTheLinesRead_data();
    void writeGivesBackTheLinesRead();
    void writeFailureKeepsOldFile();
};

void tst_Templates::parseLines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("header with spaces") << QByteArray("+ WALK SET\n") << QStringList{"+_WALK_SET"};
    QTest::newRow("comment-only and blank lines")
        << QByteArray("    // only a comment\n \t \t\n\nWALK\n") << QStringList{"WALK"};
    QTest::newRow("first slash single keeps the rest")
        << QByteArray("HERO/RUN // note\n") << QStringList{"HERO/RUN_//_note"};
    QTest::newRow("comment cut") << QByteArray("RUN// note\n") << QStringList{"RUN"};
    QTest::newRow("line starting with comment") << QByteArray("//x\n") << QStringList{};
    QTest::newRow("trim before header test") << QByteArray("  +X\n") << QStringList{"+X"};
    QTest::newRow("plus inside a name") << QByteArray("A+B\n") << QStringList{"A+B"};
    QTest::newRow("lone plus") << QByteArray("+\n") << QStringList{"+"};
    QTest::newRow("lower case kept")
        << QByteArray("+hero\n  walk_left\n") << QStringList{"+hero", "walk_left"};
    QTest::newRow("inner tabs kept, outer trimmed")
        << QByteArray("\t RUN\tFAST \t\n") << QStringList{"RUN\tFAST"};
    QTest::newRow("control characters trimmed")
        << QByteArray("\x01\x1f JUMP\x7f\x02\n") << QStringList{"JUMP\x7f"};
    QTest::newRow("several inner spaces") << QByteArray("A  B C\n") << QStringList{"A__B_C"};
    QTest::newRow("single slash alone") << QByteArray("/\n") << QStringList{"/"};
    QTest::newRow("slash at the end") << QByteArray("RUN/\n") << QStringList{"RUN/"};
    QTest::newRow("comment after indentation leaves blanks")
        << QByteArray("   \t//x\n") << QStringList{};
    QTest::newRow("duplicates kept")
        << QByteArray("+T\nA\nA\n+T\n") << QStringList{"+T", "A", "A", "+T"};
    QTest::newRow("CR LF line ends")
        << QByteArray("+T\r\nA\r\nB\r\n") << QStringList{"+T", "A", "B"};
    QTest::newRow("CR line ends") << QByteArray("+T\rA\rB") << QStringList{"+T", "A", "B"};
    QTest::newRow("mixed line ends")
        << QByteArray("+T\rA\r\n\r\nB\nC") << QStringList{"+T", "A", "B", "C"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8 name") << QByteArray("H\xc3\x89ROS\n") << QStringList{"H\u00c9ROS"};
}

void tst_Templates::parseLines() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    bool exists = false;
    QCOMPARE(parseTemplates(writeRaw(dir, content), &exists), expected);
    QVERIFY(exists);
}

void tst_Templates::missingFile() {
    QTemporaryDir dir;
    bool exists = true;
    QCOMPARE(parseTemplates(dir.filePath("none.txt"), &exists), QStringList());
    QVERIFY(!exists);
    QCOMPARE(parseTemplates(dir.filePath("none.txt")), QStringList());
    QVERIFY(QDir(dir.path()).mkdir("folder.txt"));
    exists = true;
    QCOMPARE(parseTemplates(dir.filePath("folder.txt"), &exists), QStringList());
    QVERIFY(!exists);
}

void tst_Templates::defaultScript() {
    const QStringList script = defaultTemplatesScript();
    QCOMPARE(script.size(), 12);
    QCOMPARE(script.at(7), QString("     PLAYER_UP\t\t\t// ANIM NAME"));
    QCOMPARE(script.at(8), QString("     PLAYER_DOWN\t\t// ANIM NAME"));
    QVERIFY(script.at(4).isEmpty());
    QVERIFY(script.at(11).isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath("script.txt");
    writeTemplatesScript(path, script);
    const QStringList parsed = parseTemplates(path);
    QCOMPARE(parsed, QStringList({"+SIMPLE_PLAYER_DEMO", "PLAYER_UP", "PLAYER_DOWN", "PLAYER_LEFT",
                                  "PLAYER_DOWM"}));
    const QList<TemplateNode> tree = buildTemplateTree(parsed);
    QCOMPARE(tree.size(), 1);
    QCOMPARE(tree.at(0).name, QString("SIMPLE_PLAYER_DEMO"));
    QCOMPARE(tree.at(0).animations.size(), 4);
}

void tst_Templates::tree_data() {
    QTest::addColumn<QStringList>("parsed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QStringList>>("animations");

    QTest::newRow("empty") << QStringList{} << QStringList{} << QList<QStringList>{};
    QTest::newRow("names before the first header ignored")
        << QStringList{"LOOSE", "OTHER", "+HERO", "WALK", "RUN"} << QStringList{"HERO"}
        << QList<QStringList>{{"WALK", "RUN"}};
    QTest::newRow("no header at all")
        << QStringList{"WALK", "RUN"} << QStringList{} << QList<QStringList>{};
    QTest::newRow("two templates, one empty")
        << QStringList{"+A", "+B", "X", "X"} << QStringList{"A", "B"}
        << QList<QStringList>{{}, {"X", "X"}};
    QTest::newRow("lone plus and underscore names")
        << QStringList{"+", "IDLE", "+_WALK_SET", "W"} << QStringList{"", "_WALK_SET"}
        << QList<QStringList>{{"IDLE"}, {"W"}};
    QTest::newRow("same template name twice")
        << QStringList{"+T", "A", "+T", "B"} << QStringList{"T", "T"}
        << QList<QStringList>{{"A"}, {"B"}};
}

void tst_Templates::tree() {
    QFETCH(QStringList, parsed);
    QFETCH(QStringList, names);
    QFETCH(QList<QStringList>, animations);
    const QList<TemplateNode> tree = buildTemplateTree(parsed);
    QStringList gotNames;
    QList<QStringList> gotAnimations;
    for (const TemplateNode& node : tree) {
        gotNames << node.name;
        gotAnimations << node.animations;
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotAnimations, animations);
}

void tst_Templates::scriptPath_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expected");
    const QString file = QStringLiteral("Documents/brevo_framelo_templates.txt");
    QTest::newRow("home") << QByteArray("/home/artist") << "/home/artist/" + file;
    QTest::newRow("home with separator") << QByteArray("/home/artist/") << "/home/artist/" + file;
    QTest::newRow("empty home") << QByteArray() << QDir::tempPath() + "/" + file;
}

void tst_Templates::scriptPath() {
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const HomeGuard guard(home);
    QCOMPARE(templatesScriptPath(), expected);
}

void tst_Templates::writeReplacesFile() {
    QTemporaryDir dir;
    const QString path = writeRaw(dir, QByteArray("an older and much longer script\r\n\r\n"));
    writeTemplatesScript(path, {"+HERO", "\tWALK // x", ""});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("+HERO\n\tWALK // x\n\n"));
    QCOMPARE(parseTemplates(path), QStringList({"+HERO", "WALK"}));
}

void tst_Templates::writeGivesBackTheLinesRead_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a byte-order mark")
        << QByteArray("\xEF\xBB\xBF+A\r\nB") << QStringList{"+A", "B"};
    QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF")
                               << QStringList{QString(QChar(0xFEFF))};
    QTest::newRow("a mark starting a later line")
        << QByteArray("+A\n\xEF\xBB\xBF"
                      "B")
        << QStringList{"+A", QChar(0xFEFF) + QString("B")};
}

// Saving an unchanged script must not change it: what is written reads back
// as the very lines that were read.
void tst_Templates::writeGivesBackTheLinesRead() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = writeRaw(dir, content);
    QCOMPARE(readTemplatesScriptLines(path), lines);
    const QString saved = dir.filePath("saved.txt");
    writeTemplatesScript(saved, lines);
    QCOMPARE(readTemplatesScriptLines(saved), lines);
}

void tst_Templates::writeFailureKeepsOldFile() {
    QTemporaryDir dir;
    const QString missing = dir.filePath("Documents/brevo_framelo_templates.txt");
    try {
        writeTemplatesScript(missing, {"+A"});
        QFAIL("writing into a missing folder succeeded");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(), QString("Unable to create file \"%1\": %2")
                                   .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
    QVERIFY(!QFile::exists(missing));

    // A folder in place of the file: the old content, whatever it is, stays.
    const QString blocked = dir.filePath("blocked.txt");
    QVERIFY(QDir(dir.path()).mkdir("blocked.txt"));
    QVERIFY_THROWS_EXCEPTION(FrameloError, writeTemplatesScript(blocked, {"+A"}));
    QVERIFY(QFileInfo(blocked).isDir());
}

QTEST_GUILESS_MAIN(tst_Templates)
#include "tst_templates.moc"
