#include "formats/inifile.h"
#include "frameloerror.h"
#include "support/settingsfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

class tst_IniFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void fixtureWrittenBackUnchanged();
    void garbageNeverThrows();
    void duplicateSectionsAndKeysMerge();
    void intValue_data();
    void intValue();
    void setValueKeepsOrder();
    void newSectionGoesLast_data();
    void newSectionGoesLast();
    void lineBreaksCannotForgeLines();
    void clearAndRemove();
    void namesIgnoreLetterCase();
    void absentOrUnreadableFile();
    void unwritablePathThrows_data();
    void unwritablePathThrows();
};

void tst_IniFile::roundTrip_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray normal = "[MAIN]\nWidth=10\n\n[History Files]\nFile0=/a b/c.bfp\n";
    QTest::newRow("LF") << normal << normal;
    QTest::newRow("CRLF") << QByteArray(normal).replace("\n", "\r\n") << normal;
    QTest::newRow("CR only") << QByteArray(normal).replace("\n", "\r") << normal;
    QTest::newRow("no final line end") << normal.chopped(1) << normal;
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + normal << "\xEF\xBB\xBF" + normal;
    const QByteArray spaced = "; comment\n  [ MAIN ]  \n  Width =  10  \n# note\n\tjunk line\n";
    QTest::newRow("spacing and comments kept") << spaced << spaced;
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_IniFile::roundTrip() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(IniFile::fromData(input).toData(), expected);
}

void tst_IniFile::fixtureWrittenBackUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath("framelo.ini");
    IniFile::read(settingsFixture()).write(path);
    QCOMPARE(readBytes(path), readBytes(settingsFixture()));

    const IniFile ini = IniFile::read(path);
    QCOMPARE(ini.sections(),
             QStringList({"MAIN", "History Files", "EXPLORER", "TEMPLATES", "TEMPLATES_EXPLORER"}));
    QCOMPARE(ini.value("History Files", "File1"), QString("/home/artist/packs/enemies.bfp"));
    QCOMPARE(ini.intValue("TEMPLATES", "Width", 0), 640);
    QCOMPARE(ini.intValue("MAIN", "Left", 0), -12);
}

void tst_IniFile::garbageNeverThrows() {
    QByteArray garbage;
    for (int i = 0; i < 256; ++i)
        garbage += char(i);
    garbage += "\n[MAIN]\nWidth=abc\n\x01\x02\xff\xfe=\x80\n no equals sign here\n=orphan\n[\n[]\n";
    garbage += "Height=12\n[EXPLORER\nTop=\xff\xff\n";
    garbage += QByteArray(1000, '\0');

    IniFile ini;
    QVERIFY_THROWS_NO_EXCEPTION(ini = IniFile::fromData(garbage));
    QCOMPARE(ini.intValue("MAIN", "Width", 99999), 99999);
    QCOMPARE(ini.value("MAIN", "Width"), QString("abc"));
    QCOMPARE(ini.intValue("MAIN", "Height", 99999), 12);
    QCOMPARE(ini.intValue("MAIN", "Top", 99999), 99999);
    QVERIFY(!ini.hasSection("EXPLORER"));
    QVERIFY(!ini.keys("MAIN").contains(QString()));
    // Everything is written back, even what could not be understood; only
    // line ends become LF.
    QCOMPARE(ini.toData(), QByteArray(garbage).replace('\r', '\n') + '\n');
}

void tst_IniFile::duplicateSectionsAndKeysMerge() {
    const IniFile ini = IniFile::fromData("[MAIN]\nWidth=1\nHeight=2\n\n[OTHER]\nx=1\n"
                                          "[main]\nWIDTH = 3\nTop=4\nHeight=5\n");
    QCOMPARE(ini.sections(), QStringList({"MAIN", "OTHER"}));
    // The later line replaces the first whole, so the key is spelled as the
    // file will say it once written, and reading that back changes nothing.
    QCOMPARE(ini.keys("MAIN"), QStringList({"WIDTH", "Height", "Top"}));
    QCOMPARE(ini.intValue("MAIN", "Width", 0), 3);
    QCOMPARE(ini.intValue("MAIN", "Height", 0), 5);
    QCOMPARE(ini.toData(), QByteArray("[MAIN]\nWIDTH = 3\nHeight=5\n\nTop=4\n[OTHER]\nx=1\n"));
    const IniFile reread = IniFile::fromData(ini.toData());
    QCOMPARE(reread.keys("MAIN"), ini.keys("MAIN"));
    QCOMPARE(reread.toData(), ini.toData());
}

void tst_IniFile::intValue_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << QByteArray("640") << 640;
    QTest::newRow("negative") << QByteArray("-20") << -20;
    QTest::newRow("spaces around") << QByteArray("  42  ") << 42;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("word") << QByteArray("wide") << -1;
    QTest::newRow("trailing letters") << QByteArray("12px") << -1;
    QTest::newRow("fraction") << QByteArray("1.5") << -1;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << -1;
    QTest::newRow("too large") << QByteArray("99999999999") << -1;
}

void tst_IniFile::intValue() {
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    const IniFile ini = IniFile::fromData("[S]\nk=" + stored + "\n");
    QCOMPARE(ini.intValue("S", "k", -1), expected);
    QCOMPARE(ini.intValue("S", "missing", -1), -1);
    QCOMPARE(ini.intValue("missing", "k", -1), -1);
}

void tst_IniFile::setValueKeepsOrder() {
    IniFile ini = IniFile::fromData("[A]\nx=1\n; note\ny=2\n\n\n[B]\nz=3\n");
    ini.setValue("A", "x", "10");
    ini.setValue("A", "w", 5);
    ini.setValue("B", "v", "text");
    QCOMPARE(ini.keys("A"), QStringList({"x", "y", "w"}));
    QCOMPARE(ini.toData(), QByteArray("[A]\nx=10\n; note\ny=2\nw=5\n\n\n[B]\nz=3\nv=text\n"));
}

void tst_IniFile::newSectionGoesLast_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty file") << QByteArray() << QByteArray("[NEW]\nk=1\n");
    QTest::newRow("after a section")
        << QByteArray("[A]\nx=1\n") << QByteArray("[A]\nx=1\n\n[NEW]\nk=1\n");
    QTest::newRow("after a blank line")
        << QByteArray("[A]\nx=1\n\n") << QByteArray("[A]\nx=1\n\n[NEW]\nk=1\n");
    QTest::newRow("after a comment only")
        << QByteArray("; c\n") << QByteArray("; c\n\n[NEW]\nk=1\n");
}

void tst_IniFile::newSectionGoesLast() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    IniFile ini = IniFile::fromData(input);
    ini.setValue("NEW", "k", 1);
    QCOMPARE(ini.toData(), expected);
}

void tst_IniFile::lineBreaksCannotForgeLines() {
    IniFile ini;
    ini.setValue("History Files", "File0", "/tmp/a\n[MAIN]\r\nstate=1");
    const IniFile again = IniFile::fromData(ini.toData());
    QCOMPARE(again.sections(), QStringList({"History Files"}));
    QCOMPARE(again.value("History Files", "File0"), QString("/tmp/a [MAIN]  state=1"));
}

void tst_IniFile::clearAndRemove() {
    IniFile ini = IniFile::fromData("[A]\nx=1\n; keep\ny=2\n\n[B]\nz=3\n\n[C]\nq=4\n");
    ini.clearSection("A");
    QVERIFY(ini.hasSection("A"));
    QVERIFY(ini.keys("A").isEmpty());
    ini.setValue("A", "n", 7);
    ini.removeSection("B");
    ini.removeKey("C", "q");
    ini.setValue("C", "r", 8);
    QCOMPARE(ini.toData(), QByteArray("[A]\n; keep\nn=7\n\n[C]\nr=8\n"));
    QCOMPARE(ini.intValue("C", "r", 0), 8);
    QVERIFY(!ini.contains("B", "z"));
}

void tst_IniFile::namesIgnoreLetterCase() {
    IniFile ini = IniFile::fromData("[Main]\nWIDTH=5\n");
    QCOMPARE(ini.intValue("MAIN", "width", 0), 5);
    ini.setValue("main", "Width", 6);
    QCOMPARE(ini.toData(), QByteArray("[Main]\nWIDTH=6\n"));
}

void tst_IniFile::absentOrUnreadableFile() {
    QTemporaryDir dir;
    const QString absent = dir.filePath("none.ini");
    QVERIFY(IniFile::read(absent).sections().isEmpty());
    QVERIFY(IniFile::readForUpdate(absent).sections().isEmpty());
    QVERIFY(QDir(dir.path()).mkdir("folder.ini"));
    QVERIFY(IniFile::read(dir.filePath("folder.ini")).sections().isEmpty());
    QVERIFY(IniFile::readForUpdate(dir.filePath("folder.ini")).sections().isEmpty());

    // A file that is there but cannot be read: look-ups see nothing, and an
    // update refuses rather than replace it with less.
    QString locked = dir.filePath("locked.ini");
    QVERIFY(writeBytes(locked, "[History Files]\nFile0=/a.bfp\n"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (QFile(locked).open(QIODevice::ReadOnly)) {
        // The superuser reads anything; this one opens and then fails to read.
        locked = QStringLiteral("/proc/self/mem");
        if (!QFile::exists(locked))
            QSKIP("no unreadable file can be made for the current user");
    }
    QVERIFY(IniFile::read(locked).sections().isEmpty());
    try {
        IniFile::readForUpdate(locked);
        QFAIL("no error");
    } catch (const FrameloError& error) {
        // The system's reason follows: "Permission denied", or for a file
        // that cannot be read even by the superuser, its own.
        const QString prefix = QString("Unable to open file \"%1\": ").arg(locked);
        QVERIFY2(error.text().startsWith(prefix) && error.text().size() > prefix.size(),
                 qPrintable(error.text()));
    }
}

void tst_IniFile::unwritablePathThrows_data() {
    addUnwritableRows();
}

void tst_IniFile::unwritablePathThrows() {
    QFETCH(QString, how);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = makeUnwritable(dir.path(), how);
    if (path.isEmpty())
        QSKIP("this folder cannot be made read-only for the current user");
    IniFile ini;
    ini.setValue("MAIN", "Width", 1);
    try {
        ini.write(path);
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(), unableToCreateText(path, cause));
    }
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
