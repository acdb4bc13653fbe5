/*
 * Tests buildPack, which packs sprites taken from loose PNG files, folders of PNGs and atlas files
 * into one image. Helpers make sprites whose four corners differ, so any turn or mirror in packing
 * shows, write fixture files, and rebuild a sprite as drawn from its packed rectangle and trim
 * fields. The tests cover names and their order, atlas fixtures, a round trip through writePack
 * and readDefinitionFile, sharing of identical sprites, spacing with extrusion and power-of-two
 * sizes, byte-identical output, animations from numbered names, error messages with their file and
 * line, and cancelling through TaskControl.
 */
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "pack/packbuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A sprite whose four corners differ, so that a turn or a mirror shows.
QImage cornered(int width, int height, QRgb fill = qRgba(40, 90, 200, 255)) {
    // Format_ARGB32 holds unpremultiplied alpha, so the half-transparent corner reads back
    // unchanged and a lost or premultiplied alpha shows too.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(width - 1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, height - 1, qRgba(0, 0, 255, 255));
    image.setPixel(width - 1, height - 1, qRgba(255, 255, 0, 128));
    return image;
}

// The same with a transparent border: `left`, `top` on those sides, 1 on the others.
QImage bordered(const QImage& drawn, int left, int top) {
    // Width and height add the border on the given sides plus one on the others. A 3 x 4 drawing
    // with left 2 and top 3 becomes 6 x 8.
    QImage image(drawn.width() + left + 1, drawn.height() + top + 1, QImage::Format_ARGB32);
    // A fill of 0 is fully transparent black, which is what trimming removes.
    image.fill(0);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            image.setPixel(left + x, top + y, drawn.pixel(x, y));
    return image;
}

void savePng(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // On failure QVERIFY returns only from this helper. The calling test then goes on with a
    // missing file, though the failure is still recorded.
    QVERIFY2(image.save(path, "png"), qPrintable(path));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, so two missing files would compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pixels of a built sprite as the editor sees it: its rectangle, or with
// the trim kept, that rectangle placed at its offset in its source box.
QImage spriteAsDrawn(const BuiltPack& pack, const PackedSprite& sprite) {
    const QImage pixels = pack.image.copy(sprite.rect);
    // A sourceWidth of 0 marks a sprite whose trim was not kept. Its rectangle is already the
    // whole drawing.
    if (sprite.sourceWidth <= 0)
        return pixels;
    // The source box starts transparent, and the trimmed pixels are placed back at their offset
    // inside it.
    QImage box(sprite.sourceWidth, sprite.sourceHeight, QImage::Format_ARGB32);
    box.fill(0);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            box.setPixel(sprite.offsetX + x, sprite.offsetY + y, pixels.pixel(x, y));
    return box;
}

bool samePixels(const QImage& a, const QImage& b) {
    // Both sides go through one format so that images loaded from PNG in another format still
    // compare by their pixels.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

QStringList atlasFixtures() {
    QStringList found;
    const QDir root(QStringLiteral(FRAMELO_TEST_DATA "/atlas"));
    // A fixture is any folder under the test data's atlas folder that holds an expected subfolder.
    // Name order keeps the rows stable from run to run.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (root.exists(name + QStringLiteral("/expected")))
            found.append(root.filePath(name));
    return found;
}

// The atlas file of a fixture folder: the one file there that is not an image.
QString atlasFile(const QString& folder) {
    // The first file in name order whose suffix is not exactly "png" is taken as the atlas. An
    // empty string means none was found.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (info.suffix() != QLatin1String("png"))
            return info.filePath();
    return {};
}

} // namespace

class tst_PackBuilder : public QObject {
    Q_OBJECT
private slots:
    void looseFilesAndFolders();
    void atlasSpritesComeOutAsDrawn_data();
    void atlasSpritesComeOutAsDrawn();
    void keptTrimIsWrittenIntoTheDefinition();
    void identicalSpritesShareOneRectangle();
    void spacingExtrusionAndPowerOfTwo();
    void sameInputsGiveTheSameBytes();
    void animationsFromNumberedNames();
    void errors_data();
    void errors();
    void cancelledBuildStops();
};

void tst_PackBuilder::looseFilesAndFolders() {
    QTemporaryDir dir;
    const QImage walk = cornered(10, 14);
    const QImage jump = cornered(7, 5, qRgba(9, 9, 9, 77));
    const QImage odd = bordered(cornered(3, 4), 2, 3);
    savePng(walk, dir.filePath(QStringLiteral("art/hero/walk_1.png")));
    // The upper-case ".PNG" checks that the suffix is matched without regard to case. notes.txt
    // must be skipped inside the folder rather than failing the build.
    savePng(jump, dir.filePath(QStringLiteral("art/jump.PNG")));
    writeFile(dir.filePath(QStringLiteral("art/notes.txt")), "not a sprite");
    savePng(odd, dir.filePath(QStringLiteral("loose/odd one.png")));

    // The inputs mix a folder and a single file. Their order decides the order of the sprites.
    const BuiltPack pack = buildPack(
        {dir.filePath(QStringLiteral("art")), dir.filePath(QStringLiteral("loose/odd one.png"))},
        PackOptions{});
    QCOMPARE(pack.sprites.size(), 3);
    // Folder entries by their path in the folder, in name order; a file by its name.
    QCOMPARE(pack.sprites[0].name, QStringLiteral("hero/walk_1"));
    QCOMPARE(pack.sprites[1].name, QStringLiteral("jump"));
    QCOMPARE(pack.sprites[2].name, QStringLiteral("odd one"));
    // Comparing the whole rectangle with the source shows that pixels, corners and alpha survive
    // packing unturned.
    QVERIFY(samePixels(pack.image.copy(pack.sprites[0].rect), walk));
    QVERIFY(samePixels(pack.image.copy(pack.sprites[1].rect), jump));
    // Loose images keep their transparent borders unless the trim is kept.
    QVERIFY(samePixels(pack.image.copy(pack.sprites[2].rect), odd));
    // Without keepTrim, all four trim fields stay 0.
    for (const PackedSprite& sprite : pack.sprites)
        QCOMPARE(
            QList<int>({sprite.offsetX, sprite.offsetY, sprite.sourceWidth, sprite.sourceHeight}),
            QList<int>({0, 0, 0, 0}));
    QVERIFY(pack.occupancy() > 0.3);
}

void tst_PackBuilder::atlasSpritesComeOutAsDrawn_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("keepTrim");
    const QStringList fixtures = atlasFixtures();
    // QSKIP in a data function skips the whole test, not one row.
    if (fixtures.isEmpty())
        QSKIP("no atlas fixtures");
    for (const QString& folder : fixtures) {
        const QString name = QFileInfo(folder).fileName();
        QTest::newRow(qPrintable(name + QStringLiteral(", source size"))) << folder << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", trim kept"))) << folder << true;
    }
}

// Every fixture holds an atlas, its page images and, for every sprite, the
// sprite as the artist drew it (upright, full size). Both ways of building
// must give exactly those pixels back.
void tst_PackBuilder::atlasSpritesComeOutAsDrawn() {
    QFETCH(QString, folder);
    QFETCH(bool, keepTrim);
    const QString atlas = atlasFile(folder);
    QVERIFY(!atlas.isEmpty());
    PackOptions options;
    options.keepTrim = keepTrim;
    const BuiltPack pack = buildPack({atlas}, options);
    const QDir expected(folder + QStringLiteral("/expected"));
    // The expected folder holds one image per sprite, so the counts must match before each image
    // is looked up by sprite name.
    QCOMPARE(pack.sprites.size(), expected.entryList(QDir::Files).size());
    for (const PackedSprite& sprite : pack.sprites) {
        const QImage want(expected.filePath(sprite.name + QStringLiteral(".png")));
        QVERIFY2(!want.isNull(), qPrintable(sprite.name));
        QVERIFY2(samePixels(spriteAsDrawn(pack, sprite), want), qPrintable(sprite.name));
        // Without the kept trim, the packed rectangle must be the full drawn size, borders
        // included.
        if (!keepTrim)
            QCOMPARE(sprite.rect.size(), want.size());
    }
}

void tst_PackBuilder::keptTrimIsWrittenIntoTheDefinition() {
    QTemporaryDir dir;
    // A 5 x 6 drawing with left 3 and top 2 makes a 9 x 9 file (5 + 3 + 1 by 6 + 2 + 1). The trim
    // keeps 5 x 6 at offset 3, 2 in a 9 x 9 source.
    savePng(bordered(cornered(5, 6), 3, 2), dir.filePath(QStringLiteral("a.png")));
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(0);
    savePng(clear, dir.filePath(QStringLiteral("clear.png")));
    PackOptions options;
    options.keepTrim = true;
    const BuiltPack pack = buildPack(
        {dir.filePath(QStringLiteral("a.png")), dir.filePath(QStringLiteral("clear.png"))},
        options);
    const PackedSprite& a = pack.sprites[0];
    QCOMPARE(a.rect.size(), QSize(5, 6));
    QCOMPARE(QList<int>({a.offsetX, a.offsetY, a.sourceWidth, a.sourceHeight}),
             QList<int>({3, 2, 9, 9}));
    // A wholly transparent image keeps its size: there is nothing to trim to.
    QCOMPARE(pack.sprites[1].rect.size(), QSize(4, 4));

    // The definition file the editor reads back carries the same numbers.
    const QString definition = dir.filePath(QStringLiteral("out/pack.txt"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // writePack writes the image beside the definition as out/pack.png, which is read back below.
    writePack(definition, pack);
    SpriteList sprites;
    readDefinitionFile(definition, sprites);
    QCOMPARE(sprites.count(), 2);
    const Sprite& read = *sprites.object(0);
    // The definition carries the rectangle as X, Y, Width and Height, the offset as Dx1 and Dy1,
    // and the source size as Dx2 and Dy2.
    QCOMPARE(QList<int>(
                 {read.X, read.Y, read.Width, read.Height, read.Dx1, read.Dy1, read.Dx2, read.Dy2}),
             QList<int>({a.rect.x(), a.rect.y(), 5, 6, 3, 2, 9, 9}));
    QVERIFY(samePixels(QImage(dir.filePath(QStringLiteral("out/pack.png"))), pack.image));
}

void tst_PackBuilder::identicalSpritesShareOneRectangle() {
    QTemporaryDir dir;
    // a and b are identical, while c differs only in its fill.
    savePng(cornered(6, 6), dir.filePath(QStringLiteral("a.png")));
    savePng(cornered(6, 6), dir.filePath(QStringLiteral("b.png")));
    savePng(cornered(6, 6, qRgba(1, 2, 3, 255)), dir.filePath(QStringLiteral("c.png")));
    const QStringList inputs{dir.path()};
    const BuiltPack shared = buildPack(inputs, PackOptions{});
    QCOMPARE(shared.sprites[0].rect, shared.sprites[1].rect);
    QVERIFY(shared.sprites[2].rect != shared.sprites[0].rect);
    // spriteArea counts a shared rectangle once: two distinct 6 x 6 sprites give 72, not 108.
    QCOMPARE(shared.spriteArea, qint64(2 * 36));

    PackOptions apart;
    apart.dedupe = false;
    const BuiltPack separate = buildPack(inputs, apart);
    QVERIFY(separate.sprites[0].rect != separate.sprites[1].rect);
    // With dedupe off, every sprite gets its own rectangle: 3 × 36 = 108.
    QCOMPARE(separate.spriteArea, qint64(3 * 36));
}

void tst_PackBuilder::spacingExtrusionAndPowerOfTwo() {
    QTemporaryDir dir;
    // Nine sprites from 5 x 12 to 13 x 4, each with its own fill.
    for (int i = 0; i < 9; ++i)
        savePng(cornered(5 + i, 12 - i, qRgba(20 * i, 10, 10, 255)),
                dir.filePath(QStringLiteral("s%1.png").arg(i)));
    PackOptions options;
    options.padding = 3;
    options.extrude = 2;
    options.powerOfTwo = true;
    const BuiltPack pack = buildPack({dir.path()}, options);
    const QSize size = pack.image.size();
    // x & (x - 1) clears the lowest set bit, so it is zero only when one bit is set, that is for a
    // power of two.
    QCOMPARE(size.width() & (size.width() - 1), 0);
    QCOMPARE(size.height() & (size.height() - 1), 0);
    for (qsizetype i = 0; i < pack.sprites.size(); ++i) {
        const QRect rect = pack.sprites[i].rect;
        // The extruded ring stays inside the image and repeats the edge.
        const QRect ring = rect.adjusted(-2, -2, 2, 2);
        QVERIFY(pack.image.rect().contains(ring));
        QCOMPARE(pack.image.pixel(ring.topLeft()), pack.image.pixel(rect.topLeft()));
        QCOMPARE(pack.image.pixel(ring.bottomRight()), pack.image.pixel(rect.bottomRight()));
        // The pixel just left of the middle of the left edge repeats that edge pixel.
        QCOMPARE(pack.image.pixel(rect.left() - 1, rect.center().y()),
                 pack.image.pixel(rect.left(), rect.center().y()));
        // Rings and the spacing between them never overlap another sprite's.
        for (qsizetype j = 0; j < i; ++j)
            QVERIFY(
                !ring.adjusted(0, 0, 3, 3).intersects(pack.sprites[j].rect.adjusted(-2, -2, 2, 2)));
    }
}

void tst_PackBuilder::sameInputsGiveTheSameBytes() {
    QTemporaryDir dir;
    // Forty sprites of widths 4 to 10 and heights 4 to 14 give the packer many placements to
    // choose between, so any order that depends on chance would show.
    for (int i = 0; i < 40; ++i)
        savePng(cornered(4 + i % 7, 4 + i * 3 % 11, qRgba(i, 3 * i, 200, 255)),
                dir.filePath(QStringLiteral("set/f%1.png").arg(i)));
    // Two builds of the same folder go into two separate folders.
    for (const QString& out : {QStringLiteral("one"), QStringLiteral("two")}) {
        QDir().mkpath(dir.filePath(out));
        writePack(dir.filePath(out + QStringLiteral("/pack.txt")),
                  buildPack({dir.filePath(QStringLiteral("set"))}, PackOptions{}));
    }
    // Both the definition and the image must match byte for byte.
    for (const QString& file : {QStringLiteral("pack.txt"), QStringLiteral("pack.png")})
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("one/") + file)),
                 fileBytes(dir.filePath(QStringLiteral("two/") + file)));
}

void tst_PackBuilder::animationsFromNumberedNames() {
    QTemporaryDir dir;
    for (const QString& name :
         {QStringLiteral("walk_10"), QStringLiteral("walk_2"), QStringLiteral("walk_01"),
          QStringLiteral("run1"), QStringLiteral("run0"), QStringLiteral("idle"),
          QStringLiteral("tree 7"), QStringLiteral("alone_3")})
        savePng(cornered(4, 4, qRgba(name.size() * 20, name.at(0).unicode(), 0, 255)),
                dir.filePath(name + QStringLiteral(".png")));
    // "tree 8" differs in size from "tree 7" yet still joins its run.
    savePng(cornered(4, 5), dir.filePath(QStringLiteral("tree 8.png")));
    PackOptions options;
    options.animationsFromNames = true;
    options.speed = 120;
    // Dedupe is off so that like-looking sprites still count as separate frames.
    options.dedupe = false;
    const BuiltPack pack = buildPack({dir.path()}, options);
    QMap<QString, QStringList> animations;
    for (const PackAnimation& animation : pack.animations) {
        animations.insert(animation.name, animation.frames);
        QCOMPARE(animation.speed, 120);
    }
    // Numbers compared as numbers; one sprite alone is no animation.
    QCOMPARE(animations.value(QStringLiteral("WALK")),
             QStringList(
                 {QStringLiteral("walk_01"), QStringLiteral("walk_2"), QStringLiteral("walk_10")}));
    QCOMPARE(animations.value(QStringLiteral("RUN")),
             QStringList({QStringLiteral("run0"), QStringLiteral("run1")}));
    QCOMPARE(animations.value(QStringLiteral("TREE")),
             QStringList({QStringLiteral("tree 7"), QStringLiteral("tree 8")}));
    QCOMPARE(animations.size(), 3);

    // The project on the pack names the pack's files without a folder.
    const QByteArray project = packProject(pack, dir.filePath(QStringLiteral("hero.txt")));
    QVERIFY(project.contains("<gfx_file>hero.png</gfx_file>"));
    QVERIFY(project.contains("<def_file>hero.txt</def_file>"));
    QVERIFY(project.contains("name=\"RUN\" speed=\"120\""));
    // The frames keep numeric order in the project XML as well: "walk_01" comes before "walk_2".
    QVERIFY(project.indexOf(">walk_01<") < project.indexOf(">walk_2<"));
}

void tst_PackBuilder::errors_data() {
    QTest::addColumn<QStringList>("files"); // made in the test folder; "name=text" writes text
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QString>("place"); // the file the message names, relative
    QTest::addColumn<QString>("message");

    const QString png = QStringLiteral("%1.png");
    QTest::newRow("comma in a name")
        << QStringList{QStringLiteral("a,b.png")} << QStringList{QStringLiteral("a,b.png")} << 8192
        << QStringLiteral("a,b.png") << QStringLiteral("the sprite name \"a,b\" holds a comma");
    const QString longName(91, QLatin1Char('n'));
    // Ninety-one letters exceed the limit of 90 by one.
    QTest::newRow("name of 91 characters")
        << QStringList{png.arg(longName)} << QStringList{png.arg(longName)} << 8192
        << png.arg(longName)
        << QStringLiteral("the sprite name \"%1\" is longer than 90 characters").arg(longName);
    // The second file is blamed, and %1 is replaced with the test folder so that the first file is
    // given by its full path.
    QTest::newRow("a name twice")
        << QStringList{QStringLiteral("one/x.png"), QStringLiteral("two/x.png")}
        << QStringList{QStringLiteral("one/x.png"), QStringLiteral("two/x.png")} << 8192
        << QStringLiteral("two/x.png")
        << QStringLiteral("the sprite name \"x\" is also given by %1/one/x.png");
    // A file with the png suffix but other content must be refused by its content, not its name.
    QTest::newRow("not a PNG") << QStringList{QStringLiteral("fake.png=GIF89a and so on")}
                               << QStringList{QStringLiteral("fake.png")} << 8192
                               << QStringLiteral("fake.png") << QStringLiteral("not a PNG image");
    // A file that starts like a PNG but ends early must be reported as a failed texture load.
    QTest::newRow("broken PNG") << QStringList{QStringLiteral(
                                       "cut.png=\x89PNG\r\n\x1a\n\0\0\0\rIHDR")}
                                << QStringList{QStringLiteral("cut.png")} << 8192
                                << QStringLiteral("cut.png")
                                << QStringLiteral("Unable to load texture \"%1/cut.png\": the "
                                                  "file ends before its IEND chunk");
    QTest::newRow("folder without PNG")
        << QStringList{QStringLiteral("empty/readme.txt=hello")}
        << QStringList{QStringLiteral("empty")} << 8192 << QStringLiteral("empty")
        << QStringLiteral("the folder holds no PNG image");
    QTest::newRow("no such input")
        << QStringList{} << QStringList{QStringLiteral("gone.png")} << 8192
        << QStringLiteral("gone.png") << QStringLiteral("no such file or folder");
    QTest::newRow("unknown atlas")
        << QStringList{QStringLiteral("sheet.dat=whatever, this is")}
        << QStringList{QStringLiteral("sheet.dat")} << 8192 << QStringLiteral("sheet.dat")
        << QStringLiteral("unknown atlas format");
    // The image of the atlas is looked for under the atlas's own base name, here other.png, which
    // was never written.
    QTest::newRow("missing page image")
        << QStringList{QStringLiteral("other.txt=a,0,0,4,4,0,0,0,0\n")}
        << QStringList{QStringLiteral("other.txt")} << 8192 << QStringLiteral("other.txt")
        << QStringLiteral("the image \"other.png\" is missing");
    // own.png is a 4 x 4 sprite. "out" starts at 2, 1 and reaches to 6, 5, outside it. The place
    // carries ":2", the atlas line that gave it.
    QTest::newRow("sprite outside its image")
        << QStringList{QStringLiteral("own.png"), QStringLiteral("own.txt=in,0,0,4,4,0,0,0,0\n"
                                                                 "out,2,1,4,4,0,0,0,0\n")}
        << QStringList{QStringLiteral("own.txt")} << 8192 << QStringLiteral("own.txt:2")
        << QStringLiteral("the sprite \"out\" reaches outside its image \"own.png\" (4 x 4)");
    // Seventy-two is twice 36, so each 4 x 4 sprite needs a 6 x 6 area with its spacing, while 7 x
    // 7 gives only 49. No single file is to blame, so place is empty.
    QTest::newRow("more than fits")
        << QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}
        << QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")} << 7 << QString()
        << QStringLiteral("the sprites do not fit in 7 x 7 pixels (--max-size): they need 72 "
                          "pixels of area with their spacing");
    // A maxSize of 3 is below the 4 x 4 size of a single sprite, so that sprite's own file is
    // named.
    QTest::newRow("one sprite larger than allowed")
        << QStringList{QStringLiteral("a.png")} << QStringList{QStringLiteral("a.png")} << 3
        << QStringLiteral("a.png")
        << QStringLiteral("the sprite \"a\" is 4 x 4 pixels, larger than --max-size 3");
}

void tst_PackBuilder::errors() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, inputs);
    QFETCH(int, maxSize);
    QFETCH(QString, place);
    QFETCH(QString, message);
    QTemporaryDir dir;
    for (const QString& file : files) {
        // A "name=text" entry writes text as Latin-1, so each character below 256 becomes exactly
        // one byte. Without "=", a 4 x 4 sprite is saved.
        const qsizetype equals = file.indexOf(QLatin1Char('='));
        if (equals < 0)
            savePng(cornered(4, 4), dir.filePath(file));
        else
            writeFile(dir.filePath(file.left(equals)), file.mid(equals + 1).toLatin1());
    }
    QStringList paths;
    for (const QString& input : inputs)
        paths.append(dir.filePath(input));
    PackOptions options;
    options.maxSize = maxSize;
    // Dedupe is off so the identical 4 x 4 sprites stay apart and the area in the message counts
    // both.
    options.dedupe = false;
    try {
        buildPack(paths, options);
        // QFAIL marks the row failed when no exception is thrown.
        QFAIL("no error");
    } catch (const FrameloError& error) {
        const QString expected =
            message.contains(QLatin1String("%1")) ? message.arg(dir.path()) : message;
        // Only the start is compared, so the message may carry more after it.
        QVERIFY2(error.text().startsWith(expected), qPrintable(error.text()));
        // The location is written as "file:line" when the error carries a line above 0, and as the
        // file alone otherwise.
        const QString located = error.line() > 0
                                    ? QStringLiteral("%1:%2").arg(error.file()).arg(error.line())
                                    : error.file();
        // An empty place means the error must name no file.
        QCOMPARE(located, place.isEmpty() ? QString() : dir.filePath(place));
    }
}

void tst_PackBuilder::cancelledBuildStops() {
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i)
        savePng(cornered(4, 4, qRgba(i, 0, 0, 255)), dir.filePath(QStringLiteral("%1.png").arg(i)));
    std::atomic_bool cancel = false;
    QList<qint64> seen;
    TaskControl control;
    // The build reads the flag through this pointer, while the progress callback sets it once two
    // sprites are done.
    control.cancel = &cancel;
    control.progress = [&](qint64 done, qint64 total) {
        // total must be the five sprites from the start.
        QCOMPARE(total, qint64(5));
        seen.append(done);
        if (done == 2)
            cancel = true;
    };
    QVERIFY_THROWS_EXCEPTION(FrameloError, buildPack({dir.path()}, PackOptions{}, control));
    // Progress stops at 2: the build must see the flag before reporting a third sprite, and then
    // throw rather than return a partial pack.
    QCOMPARE(seen, QList<qint64>({1, 2}));
}

QTEST_GUILESS_MAIN(tst_PackBuilder)
#include "tst_packbuilder.moc"
