// The settings file framelo.ini: reading never fails and settles after one
// write, a window's layout saved into any file reads back as saved, and
// neither a layout save nor a recent-files update touches another section.

#include "formats/formlayout.h"
#include "formats/inifile.h"
#include "formats/recentfiles.h"
#include "fuzzsupport.h"

namespace {

// Every section's keys and values, by the file's own look-up.
using Snapshot = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

// Collects every section except `except`, each with its keys and values, in the order sections()
// and keys() give them. A section is skipped if it matches `except` either by a case-insensitive
// compare or by case folding. The result is a vector, so comparing two snapshots checks order as
// well as contents, and reordering the other sections counts as a change.
Snapshot snapshot(const IniFile& ini, const QString& except) {
    Snapshot all;
    for (const QString& section : ini.sections()) {
        if (section.compare(except, Qt::CaseInsensitive) == 0 ||
            section.toCaseFolded() == except.toCaseFolded())
            continue;
        std::vector<std::pair<QString, QString>> values;
        for (const QString& key : ini.keys(section))
            values.emplace_back(key, ini.value(section, key));
        all.emplace_back(section, std::move(values));
    }
    return all;
}

// A layout that depends on the input, so that saves differ between runs.
FormLayout layoutFrom(QByteArrayView input) {
    // The seed is the last input byte, 0 to 255, or 0 for empty input. For example, a last byte of
    // 6 gives Width 106, Height 194, Top -6, Left 18, AnimList 6 and state 1 (6 % 3 == 0). A last
    // byte of 5 gives state 0.
    const int seed = input.isEmpty() ? 0 : static_cast<unsigned char>(input.back());
    FormLayout layout;
    layout.Width = 100 + seed;
    layout.Height = 200 - seed;
    layout.Top = -seed;
    layout.Left = seed * 3;
    layout.AnimList = seed;
    layout.FrameList = 7;
    layout.Preview = 99998;
    layout.Splitter = 12;
    layout.state = seed % 3 == 0 ? 1 : 0;
    return layout;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input = fuzz::inputBytes(data, size);

    // Reading keeps every line; a second round changes nothing more.
    const QByteArray once = IniFile::fromData(input.toByteArray()).toData();
    // The first round may reshape the input; whatever it writes must then survive a second read
    // and write byte for byte.
    FUZZ_CHECK(IniFile::fromData(once).toData() == once, "a read-write round is not stable");

    const QString path = fuzz::writeScratch(QStringLiteral("framelo.ini"), input);
    const IniFile before = IniFile::read(path);
    // Reading from disk must yield exactly what parsing the same bytes in memory does.
    FUZZ_CHECK(before.toData() == once, "reading the file differs from reading its bytes");
    // Every listed name, including a duplicate or one in odd case, must be found again by the
    // look-ups.
    for (const QString& section : before.sections()) {
        FUZZ_CHECK(before.hasSection(section),
                   QStringLiteral("section \"%1\" listed but not found").arg(section));
        for (const QString& key : before.keys(section))
            FUZZ_CHECK(before.contains(section, key),
                       QStringLiteral("key \"%1\" listed but not found").arg(key));
    }
    // Loading a layout never fails, whatever the file holds.
    for (const QString& section : {QStringLiteral("MAIN"), QStringLiteral("EXPLORER")})
        (void)readFormLayout(path, section, LayoutKind::Main);

    // The same layout is written into both sections in turn.
    const FormLayout layout = layoutFrom(input);
    const struct {
        QString section;
        LayoutKind kind;
    } windows[] = {{QStringLiteral("MAIN"), LayoutKind::Main},
                   {QStringLiteral("EXPLORER"), LayoutKind::Explorer}};
    for (const auto& window : windows) {
        // The baseline is taken from the file as it stands, so once MAIN has been saved, its
        // layout is part of what the EXPLORER save must leave alone.
        const Snapshot others = snapshot(IniFile::read(path), window.section);
        writeFormLayout(path, window.section, window.kind, layout);
        // Reads back first, then resets `expected` to the written layout and trims it to the
        // fields this kind keeps. Only Main keeps AnimList, FrameList and Preview; only Explorer
        // keeps Splitter.
        FormLayout expected = readFormLayout(path, window.section, window.kind);
        const FormLayout saved = expected;
        expected = layout;
        if (window.kind != LayoutKind::Main)
            expected.AnimList = expected.FrameList = expected.Preview = std::nullopt;
        if (window.kind != LayoutKind::Explorer)
            expected.Splitter = std::nullopt;
        FUZZ_CHECK(saved == expected,
                   QStringLiteral("the layout of %1 reads back otherwise").arg(window.section));
        FUZZ_CHECK(snapshot(IniFile::read(path), window.section) == others,
                   QStringLiteral("saving %1 changed another section").arg(window.section));
    }

    // The list is read from the fuzzed file, and whatever that file holds, it must stay within
    // MaxEntries.
    RecentFiles recent(path, fuzz::scratch().path());
    FUZZ_CHECK(recent.entries().size() <= RecentFiles::MaxEntries, "too many recent files");
    const Snapshot others = snapshot(IniFile::read(path), RecentFiles::Section);
    const QString opened = fuzz::scratchPath(QStringLiteral("opened.bfp"));
    // Adding must both list the file and store it, so that a fresh reader built from the same file
    // sees an identical list.
    recent.addRecentFile(opened);
    FUZZ_CHECK(recent.entries().contains(opened), "the file just opened is not listed");
    RecentFiles reread(path, fuzz::scratch().path());
    FUZZ_CHECK(reread.entries() == recent.entries(), "the recent files read back otherwise");
    FUZZ_CHECK(snapshot(IniFile::read(path), RecentFiles::Section) == others,
               "updating the recent files changed another section");
    return 0;
}
