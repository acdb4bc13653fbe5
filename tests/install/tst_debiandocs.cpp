// cmake/DebianDocs.cmake: the package's changelog made from a README's release
// notes, read back by dpkg's own changelog parser.
#include "support/filebytes.h"
#include "support/toolrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Passed to the script, and expected again on the newest entry's trailer line.
const char* const maintainer =
    "Brevo Framelo Studio developers <maintainers@brevo-framelo.example>";

} // namespace

// Runs the packaging script in CMake's script mode on a README copy, then checks the result with
// dpkg-parsechangelog and gzip.
class tst_DebianDocs : public QObject {
    Q_OBJECT
private slots:
    void changelog_data();
    void changelog();
};

// Each row holds the README text, the version passed to the script, the expected entries and the
// expected change lines of the newest entry.
void tst_DebianDocs::changelog_data() {
    QTest::addColumn<QByteArray>("readme");
    QTest::addColumn<QString>("version");
    // dpkg-parsechangelog's view: "VERSION DATE" per entry, newest first.
    QTest::addColumn<QStringList>("entries");
    // The changes of the newest entry, as the changelog holds them.
    QTest::addColumn<QByteArray>("changes");

    // This README has two heading forms for a release, a date in parentheses and a date after a
    // dash. Its items use bold, a link, backticks, a continued line, a "*" bullet and an
    // unbalanced bracket. A later "##" section's list must not become a change.
    const QByteArray twoReleases =
        "# Tool\n\nIntro.\n\n## Release notes\n\n"
        "### 1.1 (2026-12-16)\n\n"
        "- **Undo** for every change; the entries name the step (\"Undo Delete Animation\") "
        "and this item runs on past one line of the changelog.\n"
        "- `framelo pack [OPTIONS] OUT.txt` reads [other atlases](https://example.com/a;b)\n"
        "  and a continued line.\n"
        "* An unbalanced [ bracket\n\n"
        "### 1.0 - 2025-03-01\n\nFirst release.\nIts second line.\n\n"
        "## Where the code lives\n\n- not a change\n";
    // Each item becomes a "  * " line. Bold markers and the link target are dropped, while the
    // link text and backticks stay. A continued line is joined into its item, and a long item
    // wraps with a four-space indent. The heading dates are rewritten in RFC 822 form at midnight
    // UTC.
    QTest::newRow("two releases")
        << twoReleases << "1.1"
        << QStringList{"1.1 Wed, 16 Dec 2026 00:00:00 +0000", "1.0 Sat, 01 Mar 2025 00:00:00 +0000"}
        << QByteArray(
               "  * Undo for every change; the entries name the step (\"Undo Delete Animation\")\n"
               "    and this item runs on past one line of the changelog.\n"
               "  * `framelo pack [OPTIONS] OUT.txt` reads other atlases and a continued line.\n"
               "  * An unbalanced [ bracket\n");
    // A version built before its notes are written still comes first.
    QTest::newRow("version without notes")
        << twoReleases << "1.2"
        << QStringList{"1.2", "1.1 Wed, 16 Dec 2026 00:00:00 +0000",
                       "1.0 Sat, 01 Mar 2025 00:00:00 +0000"}
        << QByteArray("  * Release 1.2.\n");
    // A "###" heading outside a release-notes section is not a release, so the only entry is the
    // built version with a placeholder change.
    QTest::newRow("no release notes")
        << QByteArray("# Tool\n\n## Using it\n\n### 1.1\n\n- not a change\n") << "1.1"
        << QStringList{"1.1"} << QByteArray("  * Release 1.1.\n");
}

void tst_DebianDocs::changelog() {
    QFETCH(QByteArray, readme);
    QFETCH(QString, version);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, changes);

    QTemporaryDir source;
    QVERIFY(writeBytes(source.filePath("README.md"), readme));
    QVERIFY(QFile::copy(FRAMELO_SOURCE_DIR "/LICENSE", source.filePath("LICENSE")));
    QDir().mkpath(source.filePath("resources/package"));
    QVERIFY(QFile::copy(FRAMELO_SOURCE_DIR "/resources/package/copyright.in",
                        source.filePath("resources/package/copyright.in")));
    const ToolRun script = runTool(
        QStringLiteral(FRAMELO_CMAKE),
        {"-DSOURCE_DIR=" + source.path(), "-DOUTPUT_DIR=" + source.filePath("out"),
         "-DPACKAGE=framelo-studio", "-DVERSION=" + version, QString("-DMAINTAINER=") + maintainer,
         "-P", FRAMELO_SOURCE_DIR "/cmake/DebianDocs.cmake"});
    // On failure, the script's own output is shown.
    QVERIFY2(script.exitCode == 0, script.out + script.err);

    const QString changelog = source.filePath("out/changelog.gz");
    // With --all, every entry is listed; in rfc822 format, each entry comes as a paragraph with
    // its own "Version:" and "Date:" lines.
    const ToolRun parsed =
        runTool("dpkg-parsechangelog", {"-l", changelog, "--all", "--format", "rfc822"});
    QCOMPARE(parsed.err, QByteArray());
    QCOMPARE(parsed.exitCode, 0);
    QStringList found;
    // Each Date is joined to the last Version seen, giving "VERSION DATE"; a Date that comes
    // before any Version is ignored.
    for (const QByteArray& paragraph : parsed.out.split('\n')) {
        if (paragraph.startsWith("Version: "))
            found << QString::fromUtf8(paragraph.mid(9));
        else if (paragraph.startsWith("Date: ") && !found.isEmpty())
            found.last() += ' ' + QString::fromUtf8(paragraph.mid(6));
    }
    // Entries without a date of their own carry the README's; only the dated
    // ones are compared whole.
    QCOMPARE(found.size(), entries.size());
    // An expected entry containing a space carries its date and must match whole. One without a
    // space fixes only the version, so "1.2" accepts "1.2 " followed by whatever date the script
    // chose.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].contains(' '))
            QCOMPARE(found[i], entries[i]);
        else
            QVERIFY2(found[i].startsWith(entries[i] + ' '), qPrintable(found[i]));
    }

    // The decompressed text must start with the header line, a blank line, the changes, a blank
    // line, then the trailer line with the maintainer followed by the two spaces that come before
    // the date.
    const ToolRun text = runTool("gzip", {"-dc", changelog});
    const QByteArray head = "framelo-studio (" + version.toUtf8() +
                            ") unstable; urgency=medium\n\n" + changes + "\n -- " + maintainer +
                            "  ";
    QVERIFY2(text.out.startsWith(head), text.out.constData());
    // No line may exceed 80 characters, except the trailer, whose length depends on the maintainer
    // and the date.
    for (const QByteArray& line : text.out.split('\n'))
        QVERIFY2(line.size() <= 80 || line.startsWith(" -- "), line.constData());
}

QTEST_GUILESS_MAIN(tst_DebianDocs)
#include "tst_debiandocs.moc"
