/*
 * Checks how preview choices are read from INI text for each pane, how saving them leaves the rest
 * of the settings file intact, and how a save into a folder that does not exist fails. The read
 * test takes rows of file text, pane and expected choices and compares every field. The save test
 * writes both panes into one file, reads them back, then inspects the raw sections and keys.
 */
#include "formats/inifile.h"
#include "frameloerror.h"
#include "playback/previewchoices.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

// QTest::addColumn and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(PreviewChoices)
Q_DECLARE_METATYPE(PreviewPane)

class tst_PreviewChoices : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void savedBesideEverythingElse();
    void unwritableFileThrows();
};

void tst_PreviewChoices::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<PreviewPane>("pane");
    QTest::addColumn<PreviewChoices>("expected");
    // A default-constructed value is what a missing or rejected key should fall back to, so
    // several rows reuse it as their expectation.
    const PreviewChoices defaults;
    QTest::newRow("no section: 1:1, checkerboard, no onion skin")
        << QByteArray("[MAIN]\nWidth=700\n") << PreviewPane::Main << defaults;
    QTest::newRow("stored") << QByteArray("[PREVIEW]\nZoom=8\nCheckerboard=0\nOnionSkin=1\n")
                            << PreviewPane::Main << PreviewChoices{8, false, true};
    QTest::newRow("aligned by trim offsets")
        << QByteArray("[PREVIEW]\nAlignByTrimOffsets=1\n") << PreviewPane::Main
        << PreviewChoices{1, true, false, true};
    QTest::newRow("aligning switched off")
        << QByteArray("[PREVIEW]\nAlignByTrimOffsets=0\n") << PreviewPane::Main << defaults;
    // Zoom 0 is kept as stored, unlike a factor outside the offered ones such as 5 in the next
    // row, which falls back to the default.
    QTest::newRow("Fit") << QByteArray("[PREVIEW]\nZoom=0\n") << PreviewPane::Main
                         << PreviewChoices{0, true, false};
    QTest::newRow("a factor not offered")
        << QByteArray("[PREVIEW]\nZoom=5\n") << PreviewPane::Main << defaults;
    // None of these values is taken: the whole result must equal the defaults.
    QTest::newRow("garbled values")
        << QByteArray("[PREVIEW]\nZoom=abc\nCheckerboard=2\nOnionSkin=-1\nAlignByTrimOffsets=yes\n")
        << PreviewPane::Main << defaults;
    // The Explorer pane reads only its own ExplorerZoom and ExplorerCheckerboard keys; the main
    // pane's Zoom, OnionSkin and AlignByTrimOffsets are ignored, so onion skin and alignment stay
    // off.
    QTest::newRow("the explorer's own keys")
        << QByteArray("[PREVIEW]\nZoom=8\nOnionSkin=1\nAlignByTrimOffsets=1\nExplorerZoom=3\n"
                      "ExplorerCheckerboard=0\n")
        << PreviewPane::Explorer << PreviewChoices{3, false, false};
    PreviewChoices more;
    more.background = QStringLiteral("#ffaa00");
    more.pixelGrid = true;
    more.onionPrevious = 0;
    more.onionNext = 3;
    more.onionOpacity = 60;
    // The stored colour #FFaa00 is expected back as #ffaa00, so the reader folds its case;
    // previous 0 and next 3 are both kept.
    QTest::newRow("background, grid, onion frames")
        << QByteArray("[PREVIEW]\nBackground=#FFaa00\nPixelGrid=1\nOnionPrevious=0\nOnionNext=3\n"
                      "OnionOpacity=60\n")
        << PreviewPane::Main << more;
    // The colour name, grid 3, previous 4, next -1 and opacity 2 are all expected to leave the
    // defaults in place.
    QTest::newRow("garbled background, grid, onion frames")
        << QByteArray("[PREVIEW]\nBackground=red\nPixelGrid=3\nOnionPrevious=4\nOnionNext=-1\n"
                      "OnionOpacity=2\n")
        << PreviewPane::Main << defaults;
    QTest::newRow("the explorer takes them from the main window")
        << QByteArray("[PREVIEW]\nBackground=#ffaa00\nPixelGrid=1\n") << PreviewPane::Explorer
        << defaults;
}

void tst_PreviewChoices::read() {
    QFETCH(QByteArray, file);
    QFETCH(PreviewPane, pane);
    QFETCH(PreviewChoices, expected);
    // Fields are compared one by one so that a failure names the field that differs.
    const PreviewChoices read = readPreviewChoices(IniFile::fromData(file), pane);
    QCOMPARE(read.zoom, expected.zoom);
    QCOMPARE(read.checkerboard, expected.checkerboard);
    QCOMPARE(read.onionSkin, expected.onionSkin);
    QCOMPARE(read.alignByOffsets, expected.alignByOffsets);
    QCOMPARE(read.background, expected.background);
    QCOMPARE(read.pixelGrid, expected.pixelGrid);
    QCOMPARE(read.onionPrevious, expected.onionPrevious);
    QCOMPARE(read.onionNext, expected.onionNext);
    QCOMPARE(read.onionOpacity, expected.onionOpacity);
}

void tst_PreviewChoices::savedBesideEverythingElse() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("framelo.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[MAIN]\nWidth=700\n\n[History Files]\nHistoryFile0=/p/a.bfp\n");
    file.close();

    // Both panes are saved into the same file in turn; the second save must keep the first one's
    // keys, as the key list below shows.
    savePreviewChoices(path, PreviewPane::Main, {12, false, true, true});
    savePreviewChoices(path, PreviewPane::Explorer, {0, true, false});
    QCOMPARE(loadPreviewChoices(path, PreviewPane::Main), (PreviewChoices{12, false, true, true}));
    QCOMPARE(loadPreviewChoices(path, PreviewPane::Explorer), (PreviewChoices{0, true, false}));
    const IniFile ini = IniFile::read(path);
    // The existing sections keep their order and PREVIEW is appended after them; in it the main
    // pane's keys come first, then the Explorer ones.
    QCOMPARE(ini.sections(), (QStringList{"MAIN", "History Files", "PREVIEW"}));
    QCOMPARE(ini.value("History Files", "HistoryFile0"), QStringLiteral("/p/a.bfp"));
    QCOMPARE(ini.keys(PreviewSection),
             (QStringList{"Zoom", "Checkerboard", "OnionSkin", "AlignByTrimOffsets", "Background",
                          "PixelGrid", "OnionPrevious", "OnionNext", "OnionOpacity", "ExplorerZoom",
                          "ExplorerCheckerboard"}));
    // A true flag is written as the text 1.
    QCOMPARE(ini.value(PreviewSection, "AlignByTrimOffsets"), QStringLiteral("1"));
    // No file at all: the defaults.
    QCOMPARE(loadPreviewChoices(QDir(dir.path()).filePath("none.ini"), PreviewPane::Main),
             PreviewChoices{});
}

void tst_PreviewChoices::unwritableFileThrows() {
    QTemporaryDir dir;
    // The folder named missing is never created, so opening the file fails with ENOENT, and the
    // thrown text must match unableToCreate built from that errno's message.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("missing/framelo.ini"));
    try {
        savePreviewChoices(path, PreviewPane::Main, {});
        QFAIL("no error");
    } catch (const FrameloError& error) {
        QCOMPARE(error.text(),
                 unableToCreate(path, QString::fromLocal8Bit(std::strerror(ENOENT))).text());
    }
}

QTEST_GUILESS_MAIN(tst_PreviewChoices)
#include "tst_previewchoices.moc"
