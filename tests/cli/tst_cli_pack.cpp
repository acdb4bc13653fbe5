/*
 * Tests the pack command end to end through the framelo binary. One case packs four generated PNGs
 * into a picture, a definition and a project, then checks that check and sprites accept the
 * result. A table of bad command lines must each exit with status 2, start standard error with a
 * given message and leave the folder as it was. Helpers create coloured PNGs and plain files in a
 * temporary folder and turn relative arguments into paths inside it.
 */
#include "support/clirunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the parent folders first so the save has somewhere to go; every pixel gets the same
// colour.
void savePng(const QString& path, int width, int height, QRgb colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "png"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Arguments starting with -- pass through unchanged; every other argument, option values included,
// becomes a path inside dir.
QStringList absolute(const QTemporaryDir& dir, const QStringList& args) {
    QStringList out;
    for (const QString& arg : args)
        out.append(arg.startsWith(QLatin1String("--")) ? arg : dir.filePath(arg));
    return out;
}

} // namespace

class tst_CliPack : public QObject {
    Q_OBJECT
private slots:
    void buildsAPackAndAProjectThatOpens();
    void refusals_data();
    void refusals();
};

void tst_CliPack::buildsAPackAndAProjectThatOpens() {
    QTemporaryDir dir;
    // Three walk frames, 8 wide and 12, 13 and 14 high in different reds, plus one 9x9 idle
    // sprite: four sprites, with the walk_ names grouped into the one animation the output
    // reports.
    for (int i = 0; i < 3; ++i)
        savePng(dir.filePath(QStringLiteral("art/walk_%1.png").arg(i)), 8, 12 + i,
                qRgba(40 * i, 0, 0, 255));
    savePng(dir.filePath(QStringLiteral("art/idle.png")), 9, 9, qRgba(0, 0, 90, 255));
    const FrameloRun run =
        runFramelo(QStringList{QStringLiteral("pack")} +
                   absolute(dir, {QStringLiteral("--project"), QStringLiteral("hero.bfp"),
                                  QStringLiteral("--animations-from-names"),
                                  QStringLiteral("hero.txt"), QStringLiteral("art")}));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.startsWith("4 sprites on "), run.out.constData());
    QVERIFY(run.out.contains("occupancy 0."));
    QVERIFY(run.out.contains("1 animations"));
    // The picture is written beside the definition, as hero.png.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("hero.png"))).isNull(), false);

    // The project opens on the pack with every frame: nothing to report.
    const FrameloRun check =
        runFramelo({QStringLiteral("check"), dir.filePath(QStringLiteral("hero.bfp"))});
    QCOMPARE(check.exitCode, 0);
    const FrameloRun sprites =
        runFramelo({QStringLiteral("sprites"), dir.filePath(QStringLiteral("hero.txt"))});
    QCOMPARE(sprites.exitCode, 0);
    // One line per sprite.
    QCOMPARE(sprites.out.count('\n'), 4);
}

void tst_CliPack::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // "%1" stands for the test folder

    QTest::newRow("a name twice")
        << QStringList{QStringLiteral("out.txt"), QStringLiteral("a/x.png"),
                       QStringLiteral("b/x.png")}
        << QStringLiteral("%1/b/x.png: the sprite name \"x\" is also given by %1/a/x.png\n");
    QTest::newRow("not a PNG") << QStringList{QStringLiteral("out.txt"), QStringLiteral("a/x.png"),
                                              QStringLiteral("text.png")}
                               << QStringLiteral("%1/text.png: not a PNG image\n");
    // The definition a/x.txt would put its picture at a/x.png, which is also an input, so nothing
    // may be written.
    QTest::newRow("output is an input")
        << QStringList{QStringLiteral("a/x.txt"), QStringLiteral("a/x.png")}
        << QStringLiteral("The output \"%1/a/x.png\" is the same file as the input \"%1/a/x.png\"; "
                          "nothing was written\n");
    QTest::newRow("definition without .txt")
        << QStringList{QStringLiteral("out.dat"), QStringLiteral("a/x.png")}
        << QStringLiteral("%1/out.dat: the pack's definition file must end in \".txt\"\n");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--rotate"), QStringLiteral("out.txt"),
                       QStringLiteral("a/x.png")}
        << QStringLiteral("framelo: unknown option \"--rotate\"\n");
    // "two" is kept as a word (see refusals), so the bad value reaches option parsing and the
    // usage text is printed.
    QTest::newRow("padding not a number")
        << QStringList{QStringLiteral("--padding"), QStringLiteral("two"),
                       QStringLiteral("out.txt"), QStringLiteral("a/x.png")}
        << QStringLiteral("Usage: framelo pack");
}

// Each refusal exits with 2, says why, and writes nothing.
void tst_CliPack::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    savePng(dir.filePath(QStringLiteral("a/x.png")), 4, 4, qRgba(1, 2, 3, 255));
    savePng(dir.filePath(QStringLiteral("b/x.png")), 4, 4, qRgba(3, 2, 1, 255));
    writeFile(dir.filePath(QStringLiteral("text.png")), "hello");
    // The top-level listing is taken before the run, to prove afterwards that nothing was added or
    // removed.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList full{QStringLiteral("pack")};
    // Options and the word "two" pass through unchanged; every other argument becomes a path in
    // the folder.
    for (const QString& arg : args)
        full.append(arg.startsWith(QLatin1String("--")) || arg == QLatin1String("two")
                        ? arg
                        : dir.filePath(arg));
    const FrameloRun run = runFramelo(full);
    QCOMPARE(run.exitCode, 2);
    // Only messages with a placeholder go through arg, which would otherwise warn that an argument
    // is missing.
    const QString expected =
        message.contains(QLatin1String("%1")) ? message.arg(dir.path()) : message;
    QVERIFY2(QString::fromUtf8(run.err).startsWith(expected), run.err.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // a/ is checked separately, because the output-is-an-input row would write there.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("a"))).entryList(QDir::Files),
             QStringList{QStringLiteral("x.png")});
}

QTEST_GUILESS_MAIN(tst_CliPack)
#include "tst_cli_pack.moc"
