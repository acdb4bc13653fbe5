// `cmake --install` of this build into a temporary prefix, and what the
// desktop's own tools say of the files it puts there.
#include "support/toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// `cmake --install` as a staging install into `destDir` (DESTDIR).
ToolRun runStagedInstall(const QStringList& args, const QString& destDir) {
    QProcessEnvironment env = toolEnvironment();
    env.insert(QStringLiteral("DESTDIR"), destDir);
    return runTool(QStringLiteral(FRAMELO_CMAKE), args, env);
}

// The "Key=value" lines of the desktop entry's main group.
QMap<QString, QString> desktopKeys(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)),
                        QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

} // namespace

class tst_Install : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programs();
    void desktopEntry();
    void icons_data();
    void icons();
    void scalableIcon();
    void fileTypes();
    void desktopDatabases_data();
    void desktopDatabases();

private:
    QString installed(const QString& relative) const {
        return QDir(prefix_.path()).filePath(relative);
    }
    QTemporaryDir prefix_;
};

void tst_Install::initTestCase() {
    QVERIFY(prefix_.isValid());
    const ToolRun run = runTool(QStringLiteral(FRAMELO_CMAKE),
                                {"--install", FRAMELO_BUILD_DIR, "--prefix", prefix_.path()});
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    for (const char* tool : {"desktop-file-validate", "xmllint", "update-mime-database",
                             "update-desktop-database", "gtk-update-icon-cache"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing: run scripts/setup.sh").arg(tool)));
}

void tst_Install::programs() {
    // Both run from the prefix, without a display for --version.
    const ToolRun cli = runTool(installed("bin/framelo"), {"--version"});
    QCOMPARE(cli.out, QByteArray("framelo 1.1\n"));
    QCOMPARE(cli.exitCode, 0);
    const ToolRun studio = runTool(installed("bin/framelo-studio"), {"--version"});
    QCOMPARE(studio.out, QByteArray("framelo-studio 1.1\n"));
    QCOMPARE(studio.exitCode, 0);
}

void tst_Install::desktopEntry() {
    const QString entry = installed("share/applications/framelo-studio.desktop");
    const ToolRun run = runTool(QStringLiteral("desktop-file-validate"), {entry});
    QCOMPARE(run.out + run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const QMap<QString, QString> keys = desktopKeys(entry);
    for (const char* key : {"Name", "GenericName", "Comment"})
        QVERIFY2(!keys.value(QLatin1String(key)).isEmpty(), key);
    QCOMPARE(keys.value("Exec"), QStringLiteral("framelo-studio %f"));
    QVERIFY(QFileInfo(installed("bin/" + keys.value("Exec").section(' ', 0, 0))).isExecutable());
    QCOMPARE(keys.value("Categories"), QStringLiteral("Graphics;2DGraphics;"));
    QCOMPARE(keys.value("MimeType"), QStringLiteral("application/x-brevo-framelo-project;"));
    QCOMPARE(keys.value("Icon"), QStringLiteral("framelo-studio"));
}

void tst_Install::icons_data() {
    QTest::addColumn<int>("size");
    for (const QString& size : QStringLiteral(FRAMELO_ICON_SIZES).split(' '))
        QTest::newRow(qPrintable(size)) << size.toInt();
    QCOMPARE(QStringLiteral(FRAMELO_ICON_SIZES), QStringLiteral("16 32 48 64 128 256"));
}

void tst_Install::icons() {
    QFETCH(int, size);
    const QImage icon(
        installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/framelo-studio.png").arg(size)));
    QCOMPARE(icon.size(), QSize(size, size));
    // The logo fills its square: the blue sky at the top corner, the film in the middle.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 255);
    QVERIFY(qBlue(icon.pixel(0, 0)) > qRed(icon.pixel(0, 0)));
    QVERIFY(icon.pixel(size / 2, size / 2) != icon.pixel(0, size / 2));
}

void tst_Install::scalableIcon() {
    const QString svg = installed("share/icons/hicolor/scalable/apps/framelo-studio.svg");
    const ToolRun run = runTool(QStringLiteral("xmllint"),
                                {"--noout", "--xpath", "/*[local-name()='svg']/@viewBox", svg});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QByteArray("viewBox=\"0 0 256 256\""));
}

void tst_Install::fileTypes() {
    const QString mime = installed("share/mime");
    const ToolRun lint =
        runTool(QStringLiteral("xmllint"), {"--noout", mime + "/packages/framelo-studio.xml"});
    QCOMPARE(lint.out + lint.err, QByteArray());
    QCOMPARE(lint.exitCode, 0);

    // The desktop's own database builder reads it without a complaint (the
    // prefix is where it looks, as it is for an installed copy)...
    qputenv("XDG_DATA_DIRS", installed("share").toLocal8Bit());
    const ToolRun update = runTool(QStringLiteral("update-mime-database"), {mime});
    QCOMPARE(update.out + update.err, QByteArray());
    QCOMPARE(update.exitCode, 0);
    // ... and knows both kinds by extension and by the XML's root element.
    QFile globs(mime + "/globs2");
    QVERIFY(globs.open(QIODevice::ReadOnly));
    const QByteArray globLines = globs.readAll();
    QVERIFY2(globLines.contains(":application/x-brevo-framelo-project:*.bfp"),
             globLines.constData());
    QVERIFY2(globLines.contains(":application/x-brevo-framelo-animation:*.bfa"),
             globLines.constData());
    QFile roots(mime + "/XMLnamespaces");
    QVERIFY(roots.open(QIODevice::ReadOnly));
    const QByteArray rootLines = roots.readAll();
    QVERIFY2(rootLines.contains(" BrevoFrameloProject application/x-brevo-framelo-project\n"),
             rootLines.constData());
    QVERIFY2(rootLines.contains(" BREVOFRAMELO application/x-brevo-framelo-animation\n"),
             rootLines.constData());

    // A file without its extension is still known by its content.
    QTemporaryDir files;
    const QList<std::pair<QByteArray, QString>> contents{
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BrevoFrameloProject>\n",
         "application/x-brevo-framelo-project"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BREVOFRAMELO v=\"100\">\n",
         "application/x-brevo-framelo-animation"}};
    for (const auto& [bytes, type] : contents) {
        QFile file(files.filePath(type.section('-', -1)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(
            QMimeDatabase().mimeTypeForFile(file.fileName(), QMimeDatabase::MatchContent).name(),
            type);
    }
}

void tst_Install::desktopDatabases_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("file types") << "share/mime/mime.cache"
                                << QByteArray("application/x-brevo-framelo-project");
    // What a double-click in a file manager looks up.
    QTest::newRow("desktop entries")
        << "share/applications/mimeinfo.cache"
        << QByteArray("application/x-brevo-framelo-project=framelo-studio.desktop;");
    QTest::newRow("icons") << "share/icons/hicolor/icon-theme.cache"
                           << QByteArray("framelo-studio");
}

void tst_Install::desktopDatabases() {
    QFETCH(QString, database);
    QFETCH(QByteArray, entry);
    // An install straight into its prefix builds the databases there...
    QFile built(installed(database));
    QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
    QVERIFY2(built.readAll().contains(entry), entry.constData());

    // ... a staging install (as cpack makes one) leaves them to the system
    // that receives the files: neither the staged files nor the prefix they
    // are meant for (an existing one, as /usr is) get one.
    QTemporaryDir stage;
    const QString finalPrefix = stage.filePath("final");
    const QString stagingDir = stage.filePath("staging");
    QVERIFY(QDir().mkpath(QFileInfo(finalPrefix + '/' + database).path()));
    const ToolRun run =
        runStagedInstall({"--install", FRAMELO_BUILD_DIR, "--prefix", finalPrefix}, stagingDir);
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    const QString staged = stagingDir + finalPrefix;
    QVERIFY(QFileInfo::exists(staged + "/bin/framelo"));
    QVERIFY(!QFileInfo::exists(staged + '/' + database));
    QVERIFY(!QFileInfo::exists(finalPrefix + '/' + database));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
