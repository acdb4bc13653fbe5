// The Debian package of this build, made by cpack as the README says, and what
// Debian's own tools say of it: its fields, files, licence, changelog and
// manual pages, and lintian's verdict where lintian is installed (CI installs
// it through scripts/ci-packages.txt).
#include "support/filebytes.h"
#include "support/toolrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_Package : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controlFields_data();
    void controlFields();
    void description();
    void contents_data();
    void contents();
    void copyright();
    void changelog();
    void manualPages_data();
    void manualPages();
    void lintian();

private:
    QString field(const char* name) const {
        return QString::fromUtf8(runTool("dpkg-deb", {"--field", deb_, name}).out).trimmed();
    }
    QString unpacked(const QString& relative) const {
        return QDir(work_.filePath("root")).filePath(relative);
    }
    QTemporaryDir work_;
    QString deb_;
    QStringList files_;
};

void tst_Package::initTestCase() {
    QVERIFY(work_.isValid());
    // The package goes into a folder of its own, as cpack in the build folder
    // would make it there; the build folder itself is left as it was.
    const ToolRun cpack = runTool(
        QStringLiteral(FRAMELO_CPACK),
        {"-G", "DEB", "--config", FRAMELO_BUILD_DIR "/CPackConfig.cmake", "-B", work_.path()});
    QVERIFY2(cpack.exitCode == 0, cpack.out + cpack.err);

    const QString arch = QString::fromUtf8(runTool("dpkg", {"--print-architecture"}).out).trimmed();
    deb_ = work_.filePath(QStringLiteral("framelo-studio_%1_%2.deb").arg(FRAMELO_VERSION, arch));
    QVERIFY2(QFileInfo::exists(deb_),
             qPrintable(QDir(work_.path()).entryList(QDir::Files).join(' ')));

    const ToolRun list = runTool("dpkg-deb", {"--contents", deb_});
    QCOMPARE(list.exitCode, 0);
    for (const QByteArray& line : list.out.split('\n'))
        if (const int dot = line.indexOf(" ./"); dot >= 0)
            files_ << QString::fromUtf8(line.mid(dot + 3)).section(QStringLiteral(" -> "), 0, 0);
    QCOMPARE(runTool("dpkg-deb", {"--extract", deb_, work_.filePath("root")}).exitCode, 0);
}

void tst_Package::controlFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("Package") << "Package"
                             << "^framelo-studio$";
    QTest::newRow("Version") << "Version"
                             << "^" FRAMELO_VERSION "$";
    QTest::newRow("Section") << "Section"
                             << "^graphics$";
    // A name and an address of the project's own, under a reserved domain.
    QTest::newRow("Maintainer")
        << "Maintainer"
        << R"(^Brevo Framelo Studio developers <[a-z]+@brevo-framelo\.example>$)";
    // dpkg-shlibdeps found the libraries; the display plugins are named by hand.
    QTest::newRow("Depends Qt") << "Depends"
                                << R"((^|, )libqt6widgets6 \(>= 6[^)]*\)(,|$))";
    QTest::newRow("Depends plugins") << "Depends"
                                     << "(^|, )qt6-qpa-plugins(,|$)";
}

void tst_Package::controlFields() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    const QString value = field(name.toLatin1().constData());
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(), qPrintable(value));
}

void tst_Package::description() {
    const ToolRun run = runTool("dpkg-deb", {"--field", deb_, "Description"});
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY2(lines.size() > 3, run.out.constData());
    QCOMPARE(lines.first(), QByteArray("editor of sprite animations for texture packs"));
    for (const QByteArray& line : lines.mid(1)) {
        QVERIFY2(line.size() <= 80, line.constData());
        QVERIFY2(line.startsWith(' ') && line.trimmed().size() > 0, line.constData());
    }
}

void tst_Package::contents_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("present");
    for (const char* path :
         {"usr/bin/framelo", "usr/bin/framelo-studio", "usr/share/man/man1/framelo.1.gz",
          "usr/share/man/man1/framelo-studio.1.gz", "usr/share/doc/framelo-studio/copyright",
          "usr/share/doc/framelo-studio/changelog.gz",
          "usr/share/applications/framelo-studio.desktop",
          "usr/share/mime/packages/framelo-studio.xml",
          "usr/share/icons/hicolor/48x48/apps/framelo-studio.png",
          "usr/share/icons/hicolor/scalable/apps/framelo-studio.svg"})
        QTest::newRow(path) << path << true;
    // The databases built from those files belong to the system that installs
    // the package (Debian's triggers rebuild them): shipped, they would
    // overwrite every other program's file types and icons.
    for (const char* path :
         {"usr/share/mime/mime.cache", "usr/share/mime/globs2",
          "usr/share/applications/mimeinfo.cache", "usr/share/icons/hicolor/icon-theme.cache"})
        QTest::newRow(path) << path << false;
}

void tst_Package::contents() {
    QFETCH(QString, path);
    QFETCH(bool, present);
    QVERIFY2(files_.contains(path) == present, qPrintable(files_.join('\n')));
}

void tst_Package::copyright() {
    const QString text =
        QString::fromUtf8(readBytes(unpacked("usr/share/doc/framelo-studio/copyright")));
    QVERIFY(text.startsWith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));

    // LICENSE's holder and text, as Debian writes a licence: one space in
    // front of every line, " ." for an empty one.
    const QStringList license =
        QString::fromUtf8(readBytes(FRAMELO_SOURCE_DIR "/LICENSE")).split('\n');
    const qsizetype holderLine = license.indexOf(QRegularExpression("^Copyright \\(c\\) .+"));
    QVERIFY(holderLine > 0);
    QVERIFY2(text.contains("\nFiles: *\nCopyright: " + license[holderLine].mid(14) +
                           "\nLicense: Expat\n"),
             qPrintable(text));
    QStringList body;
    for (const QString& line : license.mid(holderLine + 2))
        body << (line.isEmpty() ? QStringLiteral(" .") : ' ' + line);
    while (!body.isEmpty() && body.last() == QLatin1String(" ."))
        body.removeLast();
    QVERIFY2(text.contains("\n\nLicense: Expat\n" + body.join('\n') + "\n\n"), qPrintable(text));
}

void tst_Package::changelog() {
    // dpkg's own parser reads it, and its newest entry is this version.
    const QString changelog = unpacked("usr/share/doc/framelo-studio/changelog.gz");
    const ToolRun version = runTool("dpkg-parsechangelog", {"-l", changelog, "-S", "Version"});
    QCOMPARE(version.err, QByteArray());
    QCOMPARE(version.out.trimmed(), QByteArray(FRAMELO_VERSION));
    const ToolRun maintainer =
        runTool("dpkg-parsechangelog", {"-l", changelog, "-S", "Maintainer"});
    QCOMPARE(QString::fromUtf8(maintainer.out).trimmed(), field("Maintainer"));
    const ToolRun source = runTool("dpkg-parsechangelog", {"-l", changelog, "-S", "Source"});
    QCOMPARE(source.out.trimmed(), QByteArray("framelo-studio"));
}

void tst_Package::manualPages_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("framelo") << "framelo";
    QTest::newRow("framelo-studio") << "framelo-studio";
}

void tst_Package::manualPages() {
    QFETCH(QString, program);
    const ToolRun page =
        runTool("gzip", {"-dc", unpacked("usr/share/man/man1/" + program + ".1.gz")});
    QCOMPARE(page.exitCode, 0);
    const QString roff = QString::fromUtf8(page.out);
    QVERIFY2(roff.contains(QStringLiteral(".TH %1 \"1\"").arg(program.toUpper())),
             qPrintable(roff));
    QVERIFY2(QRegularExpression(QStringLiteral("\\.SH NAME\\n%1 \\\\- \\w").arg(program))
                 .match(roff)
                 .hasMatch(),
             qPrintable(roff));
    // Made from the program's own --help: every option it lists is there.
    const ToolRun help = runTool(unpacked("usr/bin/" + program), {"--help"});
    QCOMPARE(help.exitCode, 0);
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    int options = 0;
    for (const QRegularExpressionMatch& match : option.globalMatch(QString::fromUtf8(help.out))) {
        QString escaped = match.captured();
        escaped.replace('-', QStringLiteral("\\-"));
        QVERIFY2(roff.contains(escaped), qPrintable(match.captured()));
        ++options;
    }
    QVERIFY(options >= 2);
}

void tst_Package::lintian() {
#ifdef FRAMELO_SANITIZED_BUILD
    QSKIP("a sanitizer build's package is not one to ship; lintian judges the Release build's");
#endif
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed (CI installs it: scripts/ci-packages.txt)");
    const ToolRun run =
        runTool(lintian, {"--fail-on", "error,warning", deb_}, toolEnvironment(), 280000);
    // Every tag lintian gives is a line "X: package...: tag": errors and
    // warnings fail; info and pedantic notes are not asked for here.
    QStringList tags;
    for (const QByteArray& line : run.out.split('\n'))
        if (line.startsWith("E: ") || line.startsWith("W: "))
            tags << QString::fromUtf8(line);
    QVERIFY2(tags.isEmpty(), qPrintable(tags.join('\n')));
    QVERIFY2(run.exitCode == 0, run.out + run.err);
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
