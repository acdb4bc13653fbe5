/*
 * Tests the preview painting helpers with a 3 x 2 texture of six distinct colours, reading each
 * painted or rendered result back as a string of letters so a case can state the expected picture
 * in one line. Geometry helpers such as centring, clipping, zoom steps, fitting and frame
 * placement are compared by value. Painting cases go through `painted`, which gives every call a
 * fresh surface and fresh scratch images. Trimmed-pack cases build a sprite list with TrimmedPack
 * and hand it over as options.trimSprites, so a frame can be placed inside its full picture. Many
 * rows use INT_MIN and INT_MAX so that any signed overflow in the arithmetic shows up.
 */
#include "playback/preview.h"

#include <QtTest>

#include <QPainter>

#include <climits>
#include <cstdlib>

// Registering Frame and Sprite as meta-types lets them be test-data columns read back with QFETCH.
Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(Sprite)

namespace {

// A 3 x 2 texture whose pixels all differ:  R G B
//                                          C M Y
const QHash<QChar, QRgb>& palette() {
    // The function-local static is built once on first use and shared by makeTexture and describe.
    // The six values differ, so key() in describe maps each colour back to exactly one letter.
    static const QHash<QChar, QRgb> colours{
        {u'R', qRgb(255, 0, 0)},   {u'G', qRgb(0, 255, 0)},   {u'B', qRgb(0, 0, 255)},
        {u'C', qRgb(0, 255, 255)}, {u'M', qRgb(255, 0, 255)}, {u'Y', qRgb(255, 255, 0)},
    };
    return colours;
}

// The texture is always drawn in ARGB32 and converted only at the end, so every requested format
// starts from the same six opaque pixels.
QImage makeTexture(QImage::Format format) {
    QImage texture(3, 2, QImage::Format_ARGB32);
    // rows[y][x] is the letter for pixel (x, y), looked up in the palette.
    const char* rows[] = {"RGB", "CMY"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            texture.setPixel(x, y, palette().value(QChar::fromLatin1(rows[y][x])));
    return texture.convertToFormat(format);
}

// The scratch image as letters, "." for a transparent pixel, rows joined by "/".
QString describe(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Zero alpha is checked before the colour lookup, so a fully transparent pixel reads
            // as "." whatever its RGB bits hold.
            if (qAlpha(pixel) == 0) {
                row += u'.';
                continue;
            }
            // Any colour outside the palette, such as a blend or a checker shade, becomes '?', so
            // an unexpected colour fails the comparison instead of passing as a letter. The lookup
            // is exact, and palette values are opaque.
            const QChar letter = palette().key(pixel, u'?');
            row += letter;
        }
        rows << row;
    }
    // For example, the top-left 2 x 2 of the texture describes as "RG/CM".
    return rows.join(u'/');
}

// Sets only the rectangle and the two flip flags; every other Frame field keeps its default.
Frame frameAt(int x, int y, int w, int h, bool flipX = false, bool flipY = false) {
    Frame frame;
    frame.X = x;
    frame.Y = y;
    frame.Width = w;
    frame.Height = h;
    frame.FlipX = flipX;
    frame.FlipY = flipY;
    return frame;
}

// Paints the preview of `frame` (with `onion` under it) on a surface filled
// with `background` first.
QImage painted(QSize surface, QColor background, const QImage& texture, const Frame& frame,
               const Frame* onion, const PreviewOptions& options) {
    QImage image(surface, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    // Both scratch images start empty on every call, so nothing from an earlier paint can carry
    // into this one.
    QImage scratch;
    QImage onionScratch;
    QPainter painter(&image);
    paintPreview(painter, surface, texture, &frame, onion, options, scratch, onionScratch);
    // Ending the painter before the conversion makes sure all drawing has landed in image before
    // it is copied.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The same on a transparent surface with the letter texture, described as
// above.
QString paintedSurface(QSize surface, const Frame& frame, const Frame* onion,
                       const PreviewOptions& options) {
    // A transparent background means every pixel paintPreview leaves alone reads as "." in the
    // description.
    return describe(painted(surface, Qt::transparent, makeTexture(QImage::Format_ARGB32), frame,
                            onion, options));
}

// Default options apart from the zoom factor.
PreviewOptions zoomed(int zoom) {
    PreviewOptions options;
    options.zoom = zoom;
    return options;
}

// A sprite of a pack built with trimming: its rectangle, then where the
// rectangle lies in the full picture and that picture's size (fields 6 to 9).
Sprite trimmed(int x, int y, int w, int h, int left, int top, int sourceWidth, int sourceHeight) {
    Sprite sprite;
    // The name encodes the position, for example "s0_0", so sprites at different positions get
    // different names when TrimmedPack appends them by name.
    sprite.SpriteName = QStringLiteral("s%1_%2").arg(x).arg(y);
    sprite.X = x;
    sprite.Y = y;
    sprite.Width = w;
    sprite.Height = h;
    // The test cases use Dx1/Dy1 as the rectangle's left and top inside the full picture, and
    // Dx2/Dy2 as that picture's width and height.
    sprite.Dx1 = left;
    sprite.Dy1 = top;
    sprite.Dx2 = sourceWidth;
    sprite.Dy2 = sourceHeight;
    return sprite;
}

// A pack's sprite list holding `sprites` at their positions, and the frames
// made from them as the sprite explorer makes them.
struct TrimmedPack {
    SpriteList sprites;
    // Each sprite is copied into its own owned entry, and its SpriteIndex is set to its position
    // in the list. Sprite i therefore sits at index i, which trimAlignmentNeedsTheFramesSprite
    // relies on when it points a frame at another index.
    explicit TrimmedPack(const QList<Sprite>& list) {
        for (const Sprite& sprite : list) {
            auto entry = std::make_unique<Sprite>(sprite);
            entry->SpriteIndex = sprites.count();
            sprites.append(sprite.SpriteName, std::move(entry));
        }
    }
    Frame frame(int index, bool flipX = false, bool flipY = false) const {
        // The frame is built by makeFrame as the explorer builds it, then only the flip flags are
        // overridden. Every other field stays as makeFrame set it.
        Frame frame = *makeFrame(*sprites.object(index), 0);
        frame.FlipX = flipX;
        frame.FlipY = flipY;
        return frame;
    }
};

// A tolerance of 2 per channel absorbs rounding from premultiplied blending and format conversion.
// For example, 127 against 129 passes, while 126 against 129 fails.
bool near(QRgb actual, QRgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    return close(qRed(actual), qRed(expected)) && close(qGreen(actual), qGreen(expected)) &&
           close(qBlue(actual), qBlue(expected)) && close(qAlpha(actual), qAlpha(expected));
}

// Straight alpha mixing, rounded to the nearest value, always gives an opaque result. For example,
// blue over white at 0.5 gives red = 0*0.5 + 255*0.5 + 0.5 = 128, so (128, 128, 255).
QRgb blend(QRgb over, QRgb under, double opacity) {
    const auto mix = [&](int a, int b) { return int(a * opacity + b * (1 - opacity) + 0.5); };
    return qRgb(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)),
                mix(qBlue(over), qBlue(under)));
}

} // namespace

// Each slot with a matching _data slot runs once per row added there.
class tst_Preview : public QObject {
    Q_OBJECT
private slots:
    void centring_data();
    void centring();
    void clipping_data();
    void clipping();
    void render_data();
    void render();
    void noArea_data();
    void noArea();
    void scratchReused();
    void alphaCopiedUnblended();
    void zoomSteps_data();
    void zoomSteps();
    void fit_data();
    void fit();
    void zoomLimitedToWidgetSize();
    void zoomedAndMirrored_data();
    void zoomedAndMirrored();
    void onionSkin_data();
    void onionSkin();
    void trimAlignment_data();
    void trimAlignment();
    void trimAlignmentNeedsTheFramesSprite();
    void onionSkinAligned_data();
    void onionSkinAligned();
    void thumbnails_data();
    void thumbnails();
    void checkerboard_data();
    void checkerboard();
    void paintsOnlyThePictures();
    void rectanglesNearTheIntLimits_data();
    void rectanglesNearTheIntLimits();
};

void tst_Preview::centring_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QPoint>("origin");
    // The expected origin is surface/2 - size/2, with each half truncated toward zero. Here 239/2
    // - 10/2 = 119 - 5 = 114, and 169/2 - 10/2 = 84 - 5 = 79.
    QTest::newRow("sprite in the explorer pane") << QSize(239, 169) << 10 << 10 << QPoint(114, 79);
    // A frame wider than the surface gets a negative origin: 119 - 150 = -31.
    QTest::newRow("wide sprite in the pane") << QSize(239, 169) << 300 << 10 << QPoint(-31, 79);
    QTest::newRow("frame in the preview") << QSize(240, 244) << 40 << 30 << QPoint(100, 107);
    // 240/2 - 41/2 = 120 - 20 = 100, the same origin as the 40-wide row, because each half is
    // truncated on its own.
    QTest::newRow("odd width") << QSize(240, 244) << 41 << 30 << QPoint(100, 107);
    QTest::newRow("wider than the preview") << QSize(240, 244) << 300 << 30 << QPoint(-30, 107);
    QTest::newRow("empty surface") << QSize(0, 0) << 3 << 5 << QPoint(-1, -2);
    // 5 - (-3/2) = 5 - (-1) = 6 and 5 - (-1/2) = 5 - 0 = 5, since C++ division truncates toward
    // zero.
    QTest::newRow("negative size truncates toward zero")
        << QSize(10, 10) << -3 << -1 << QPoint(6, 5);
}

void tst_Preview::centring() {
    QFETCH(QSize, surface);
    QFETCH(int, width);
    QFETCH(int, height);
    // QTEST compares the result with the "origin" column of the current row.
    QTEST(centredOrigin(surface, width, height), "origin");
}

void tst_Preview::clipping_data() {
    QTest::addColumn<QSize>("texture");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QRect>("expected");
    const QSize ten(10, 10);
    // The expected rectangle is the frame rectangle intersected with the texture's bounds.
    QTest::newRow("inside") << ten << 2 << 3 << 4 << 5 << QRect(2, 3, 4, 5);
    QTest::newRow("whole") << ten << 0 << 0 << 10 << 10 << QRect(0, 0, 10, 10);
    QTest::newRow("over the left and top") << ten << -2 << -1 << 4 << 4 << QRect(0, 0, 2, 3);
    QTest::newRow("over the right and bottom") << ten << 8 << 9 << 4 << 4 << QRect(8, 9, 2, 1);
    QTest::newRow("around the texture") << ten << -5 << -5 << 20 << 20 << QRect(0, 0, 10, 10);
    QTest::newRow("just right of it") << ten << 10 << 0 << 4 << 4 << QRect();
    QTest::newRow("just above it") << ten << 0 << -4 << 4 << 4 << QRect();
    // INT_MAX - 1 + 10 does not fit in an int, so the clipping must not compute that end directly;
    // the result must be empty.
    QTest::newRow("end overflows 32 bits") << ten << INT_MAX - 1 << 0 << 10 << 10 << QRect();
    // INT_MIN + INT_MAX = -1, so the rectangle ends just before column 0 and covers nothing.
    QTest::newRow("far left, end below zero") << ten << INT_MIN << 0 << INT_MAX << 5 << QRect();
    // -5 + INT_MAX still fits in an int, and the rectangle spans the whole texture width.
    QTest::newRow("far left, huge width") << ten << -5 << 0 << INT_MAX << 5 << QRect(0, 0, 10, 5);
    QTest::newRow("negative width") << ten << 5 << 5 << -3 << 2 << QRect();
    QTest::newRow("no texture") << QSize() << 0 << 0 << 4 << 4 << QRect();
}

void tst_Preview::clipping() {
    QFETCH(QSize, texture);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QRect, expected);
    const QRect clipped = clippedSourceRect(texture, x, y, w, h);
    // Every empty expectation only requires clipped.isEmpty(), since an empty QRect can carry any
    // coordinates. Only a non-empty rectangle is compared exactly.
    if (expected.isEmpty())
        QVERIFY(clipped.isEmpty());
    else
        QCOMPARE(clipped, expected);
}

void tst_Preview::render_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* name;
        Frame frame;
        const char* expected;
    };
    // Each letter string is what the frame rectangle shows of the texture. For example, (-1, -1,
    // 3, 2) has its first row wholly above the texture ("...") and then one pixel left of R G
    // (".RG"). Both flips together turn the picture by a half turn.
    const Case cases[] = {
        {"whole", frameAt(0, 0, 3, 2), "RGB/CMY"},
        {"flip x", frameAt(0, 0, 3, 2, true), "BGR/YMC"},
        {"flip y", frameAt(0, 0, 3, 2, false, true), "CMY/RGB"},
        {"both flips turn half", frameAt(0, 0, 3, 2, true, true), "YMC/BGR"},
        {"inner part", frameAt(1, 0, 2, 2), "GB/MY"},
        {"one pixel", frameAt(1, 1, 1, 1), "M"},
        {"over the left and top", frameAt(-1, -1, 3, 2), ".../.RG"},
        {"over the right and bottom", frameAt(2, 1, 2, 2), "Y./.."},
        {"outside part flipped", frameAt(2, 1, 2, 2, true, true), "../.Y"},
        {"around the texture", frameAt(-1, 0, 5, 1), ".RGB."},
        {"entirely outside", frameAt(5, 5, 2, 2), "../.."},
        {"end overflows 32 bits", frameAt(INT_MAX - 1, 0, 2, 1), ".."},
        {"far left", frameAt(INT_MIN, 0, 3, 1), "..."},
        {"far below", frameAt(0, INT_MIN + 1, 2, 2), "../.."},
    };
    // Every case runs once per texture format, so the output must not depend on the format. Row
    // names read, for example, "rgb32: flip x".
    const QList<QPair<QImage::Format, const char*>> formats{
        {QImage::Format_ARGB32, "argb32"},
        {QImage::Format_ARGB32_Premultiplied, "premultiplied"},
        {QImage::Format_RGB32, "rgb32"},
    };
    for (const auto& [format, formatName] : formats)
        for (const Case& c : cases)
            QTest::addRow("%s: %s", formatName, c.name)
                << format << c.frame << QString::fromLatin1(c.expected);
}

void tst_Preview::render() {
    QFETCH(QImage::Format, format);
    QFETCH(Frame, frame);
    QFETCH(QString, expected);
    QImage scratch;
    renderFrame(makeTexture(format), frame, scratch);
    // The scratch is sized to exactly the frame rectangle, even when part or all of it lies
    // outside the texture. Those outside pixels must then read as transparent.
    QCOMPARE(scratch.size(), QSize(frame.Width, frame.Height));
    QCOMPARE(describe(scratch), expected);
}

void tst_Preview::noArea_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("zero width") << 0 << 2;
    QTest::newRow("zero height") << 3 << 0;
    QTest::newRow("negative width") << -1 << 2;
    QTest::newRow("negative height") << 3 << -5;
    // Multiplying INT_MIN by INT_MIN must not be taken as a valid area.
    QTest::newRow("both extreme") << INT_MIN << INT_MIN;
    // 100000 x 100000 pixels at 4 bytes each is 40 billion bytes, so renderFrame is expected to
    // give up rather than allocate.
    QTest::newRow("beyond any memory") << 100000 << 100000;
}

void tst_Preview::noArea() {
    QFETCH(int, w);
    QFETCH(int, h);
    // The scratch starts as a real 4 x 4 image, so the check proves renderFrame clears it instead
    // of merely leaving an already null image alone.
    QImage scratch(4, 4, QImage::Format_ARGB32);
    renderFrame(makeTexture(QImage::Format_ARGB32), frameAt(0, 0, w, h), scratch);
    QVERIFY(scratch.isNull());
}

void tst_Preview::scratchReused() {
    const QImage texture = makeTexture(QImage::Format_ARGB32_Premultiplied);
    QImage scratch;
    renderFrame(texture, frameAt(0, 0, 2, 2), scratch);
    const uchar* bits = scratch.constBits();
    QCOMPARE(describe(scratch), QString("RG/CM"));

    // Same size: the pixels of the earlier frame must not survive where the
    // new rectangle leaves the texture.
    renderFrame(texture, frameAt(2, 1, 2, 2), scratch);
    QCOMPARE(scratch.constBits(), bits);
    QCOMPARE(describe(scratch), QString("Y./.."));

    // A different size, 3 x 1 flipped, must still come out right after the buffer was reused.
    renderFrame(texture, frameAt(0, 0, 3, 1, true), scratch);
    QCOMPARE(describe(scratch), QString("BGR"));
}

void tst_Preview::alphaCopiedUnblended() {
    QImage texture(2, 1, QImage::Format_ARGB32);
    texture.setPixel(0, 0, qRgba(200, 100, 50, 128));
    texture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // The scratch is pre-filled with opaque white. If renderFrame blended instead of copying,
    // pixel 0 would mix with that white and pixel 1 would stay white. The exact compare demands a
    // straight copy of the half-transparent ARGB32 value.
    QImage scratch(2, 1, QImage::Format_ARGB32);
    scratch.fill(qRgba(255, 255, 255, 255));
    renderFrame(texture, frameAt(0, 0, 2, 1), scratch);
    QCOMPARE(scratch.pixel(0, 0), qRgba(200, 100, 50, 128));
    QCOMPARE(qAlpha(scratch.pixel(1, 0)), 0);
}

void tst_Preview::zoomSteps_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // At the ends of the list the factor stays.
    QTest::newRow("1:1") << 1 << 2 << 1;
    // The rows show neighbouring choices: 3 below 4, 6 above it, 8 above 6, and 16 above 12.
    QTest::newRow("4x") << 4 << 6 << 3;
    QTest::newRow("6x") << 6 << 8 << 4;
    QTest::newRow("12x") << 12 << 16 << 8;
    QTest::newRow("largest") << 16 << 16 << 12;
    QTest::newRow("a Fit factor between two") << 5 << 6 << 4;
    // Above the largest step, zooming in leaves 30 unchanged, and zooming out drops to 16.
    QTest::newRow("a Fit factor above all: no larger step") << 30 << 30 << 16;
}

void tst_Preview::zoomSteps() {
    QFETCH(int, from);
    QTEST(zoomInFrom(from), "in");
    QTEST(zoomOutFrom(from), "out");
    // Every step result must be either the unchanged factor or a valid choice.
    for (int step : {zoomInFrom(from), zoomOutFrom(from)})
        QVERIFY(step == from || isZoomChoice(step));
    // ZoomFit counts as a valid choice even though it is not a fixed factor.
    QVERIFY(isZoomChoice(ZoomFit));
    QVERIFY(!isZoomChoice(5));
}

void tst_Preview::fit_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("zoom");
    // 240/32 = 7 and 244/48 = 5 in whole numbers; the smaller quotient, 5, is the fit.
    QTest::newRow("32 x 48 sprite in the preview") << QSize(240, 244) << QSize(32, 48) << 5;
    QTest::newRow("exactly twice") << QSize(64, 96) << QSize(32, 48) << 2;
    // 63/32 truncates to 1, so a single missing pixel drops the fit from 2 to 1.
    QTest::newRow("one pixel short of twice") << QSize(63, 96) << QSize(32, 48) << 1;
    // The fit never goes below 1:1, even when the picture is larger than the space.
    QTest::newRow("larger than the pane: 1:1") << QSize(240, 244) << QSize(300, 300) << 1;
    // A 1 x 1 picture would allow 240x, but the fit is capped at MaxFitZoom.
    QTest::newRow("a speck") << QSize(240, 244) << QSize(1, 1) << MaxFitZoom;
    // A picture or a space without area gives 1 instead of dividing by zero.
    QTest::newRow("no picture") << QSize(240, 244) << QSize(0, 5) << 1;
    QTest::newRow("no room") << QSize(0, 0) << QSize(8, 8) << 1;
}

void tst_Preview::fit() {
    QFETCH(QSize, available);
    QFETCH(QSize, picture);
    QTEST(fitZoom(available, picture), "zoom");
}

void tst_Preview::zoomLimitedToWidgetSize() {
    // A rectangle from a file can be so large that no zoom of it fits in a
    // widget; the zoom then drops, never below 1:1, and nothing overflows.
    const Frame huge = frameAt(0, 0, 3000000, 10);
    // At 16x the width would be 48000000. usableZoom lowers the factor to 5, giving 15000000,
    // which zoomedSize also reports.
    QCOMPARE(usableZoom(huge, 16), 5);
    QCOMPARE(zoomedSize(huge, 16), QSize(15000000, 50));
    const Frame widest = frameAt(0, 0, INT_MAX, 1);
    // Even 2x of INT_MAX would overflow, so the zoom stays at 1 and the size stays INT_MAX.
    QCOMPARE(usableZoom(widest, 16), 1);
    QCOMPARE(zoomedSize(widest, 16), QSize(INT_MAX, 1));
    // A zero-width frame has no zoomed size at all and yields a null QSize.
    QCOMPARE(zoomedSize(frameAt(0, 0, 0, 10), 4), QSize());
    // A small frame keeps the full factor: 3*16 = 48 and 2*16 = 32.
    QCOMPARE(zoomedSize(frameAt(0, 0, 3, 2), 16), QSize(48, 32));
}

void tst_Preview::zoomedAndMirrored_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("expected");
    const Frame whole = frameAt(0, 0, 3, 2);
    // 5/2 - 3/2 = 1, so the 3-wide picture starts at column 1 with one empty column on each side.
    QTest::newRow("1:1 centred") << QSize(5, 2) << whole << 1 << ".RGB./.CMY.";
    // At 2x the picture is 6 x 4; 8/2 - 6/2 = 1, and 4/2 - 4/2 = 0.
    QTest::newRow("2x centred") << QSize(8, 4) << whole << 2
                                << ".RRGGBB./.RRGGBB./.CCMMYY./.CCMMYY.";
    QTest::newRow("2x flip x") << QSize(8, 4) << frameAt(0, 0, 3, 2, true) << 2
                               << ".BBGGRR./.BBGGRR./.YYMMCC./.YYMMCC.";
    QTest::newRow("2x flip y") << QSize(8, 4) << frameAt(0, 0, 3, 2, false, true) << 2
                               << ".CCMMYY./.CCMMYY./.RRGGBB./.RRGGBB.";
    QTest::newRow("2x both flips turn half") << QSize(8, 4) << frameAt(0, 0, 3, 2, true, true) << 2
                                             << ".YYMMCC./.YYMMCC./.BBGGRR./.BBGGRR.";
    // At 3x the picture is 9 x 6 on a 7 x 4 surface. The origin is 7/2 - 9/2 = -1 and 4/2 - 6/2 =
    // -1, so one zoomed column and row are cut from each side: R shows 2 columns, G 3 and B 2.
    QTest::newRow("3x larger than the surface, cut evenly")
        << QSize(7, 4) << whole << 3 << "RRGGGBB/RRGGGBB/CCMMMYY/CCMMMYY";
    QTest::newRow("3x flip x, cut evenly")
        << QSize(7, 4) << frameAt(0, 0, 3, 2, true) << 3 << "BBGGGRR/BBGGGRR/YYMMMCC/YYMMMCC";
    // The 4 x 4 picture starts at 5/2 - 4/2 = 0, which leaves the spare column and row at the
    // right and bottom.
    QTest::newRow("4x one pixel, odd surface")
        << QSize(5, 5) << frameAt(1, 1, 1, 1) << 4 << "MMMM./MMMM./MMMM./MMMM./.....";
    // The frame covers Y and one pixel beyond the texture's right edge. That pixel stays
    // transparent at 2x instead of being filled from elsewhere.
    QTest::newRow("2x part outside the texture stays transparent")
        << QSize(4, 2) << frameAt(2, 1, 2, 1) << 2 << "YY../YY..";
}

void tst_Preview::zoomedAndMirrored() {
    QFETCH(QSize, surface);
    QFETCH(Frame, frame);
    QFETCH(int, zoom);
    QTEST(paintedSurface(surface, frame, nullptr, zoomed(zoom)), "expected");
}

void tst_Preview::onionSkin_data() {
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<Frame>("onion");
    QTest::addColumn<int>("zoom");
    // Per surface pixel: F for the frame's red, O for the onion's blue at its
    // opacity over white, W for white.
    QTest::addColumn<QString>("expected");
    // Texture row 0: red, transparent, blue, transparent.
    QTest::newRow("neighbour shows where the frame is transparent")
        << frameAt(0, 0, 2, 1) << frameAt(1, 0, 2, 1) << 1 << "FO";
    QTest::newRow("frame covers its neighbour")
        << frameAt(0, 0, 2, 1) << frameAt(2, 0, 2, 1) << 1 << "FW";
    // Flipped, the onion (2, 0, 2, 1) reads transparent then blue, so its blue now falls under the
    // frame's transparent pixel.
    QTest::newRow("neighbour mirrored by its own flag")
        << frameAt(0, 0, 2, 1) << frameAt(2, 0, 2, 1, true) << 1 << "FO";
    QTest::newRow("neighbour mirrored at 2x")
        << frameAt(3, 0, 2, 1) << frameAt(1, 0, 2, 1, true) << 2 << "OOWW";
    // The 4-wide frame fills the surface. The 1-wide onion is centred by its own width, 4/2 - 1/2
    // = 2, so it shows at pixel 2.
    QTest::newRow("smaller neighbour centred on its own")
        << frameAt(3, 0, 4, 1) << frameAt(2, 0, 1, 1) << 1 << "WWOW";
    // The 1-wide frame sits at 3/2 - 1/2 = 1. The 3-wide onion starts at 0 with its blue pixel
    // first, so the result is "OFW".
    QTest::newRow("larger neighbour centred on its own")
        << frameAt(0, 0, 1, 1) << frameAt(2, 0, 3, 1) << 1 << "OFW";
}

void tst_Preview::onionSkin() {
    QFETCH(Frame, frame);
    QFETCH(Frame, onion);
    QFETCH(int, zoom);
    QFETCH(QString, expected);
    // Texture row 0 reads red, transparent, blue, then four transparent pixels, matching the
    // comment in onionSkin_data.
    QImage texture(7, 1, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    texture.setPixel(0, 0, red);
    texture.setPixel(2, 0, blue);
    PreviewOptions options = zoomed(zoom);
    const QImage surface =
        painted(QSize(int(expected.size()), 1), Qt::white, texture, frame, &onion, options);
    const QRgb white = qRgb(255, 255, 255);
    for (int x = 0; x < expected.size(); ++x) {
        const QChar c = expected.at(x);
        // Each letter gives the colour the pixel must be near: the frame's red, the onion's blue
        // blended over white at OnionSkinOpacity, or plain white.
        const QRgb want = c == u'F'   ? red
                          : c == u'O' ? blend(blue, white, OnionSkinOpacity)
                                      : white;
        QVERIFY2(near(surface.pixel(x, 0), want),
                 qPrintable(QStringLiteral("pixel %1: %2, expected %3")
                                .arg(x)
                                .arg(surface.pixel(x, 0), 8, 16)
                                .arg(want, 8, 16)));
    }
}

void tst_Preview::trimAlignment_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<Sprite>("sprite");
    QTest::addColumn<bool>("flipX");
    QTest::addColumn<bool>("flipY");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("align");
    QTest::addColumn<QString>("expected");
    // The box the preview centres, fits and fills with the checkerboard.
    QTest::addColumn<QRect>("area");
    // True where the drawing must be byte for byte the one without aligning.
    QTest::addColumn<bool>("unchanged");

    // "RG" (the texture's top-left 2 x 1) trimmed out of a 4 x 2 picture,
    // one row down: the box is centred on the 6 x 2 surface at (1, 0).
    const QSize surface(6, 2);
    // The box is 4 x 2 and centred at 6/2 - 4/2 = 1, 2/2 - 2/2 = 0. The picture's top offset of 1
    // then puts RG on row 1 starting at column 1.
    const Sprite rg = trimmed(0, 0, 2, 1, 0, 1, 4, 2);
    // Without aligning, the 2 x 1 rectangle centres at 6/2 - 2/2 = 2, 2/2 - 1/2 = 1, so the own
    // area is (2, 1, 2, 1).
    const QString own = QStringLiteral("....../..RG..");
    const QRect ownArea(2, 1, 2, 1);
    QTest::newRow("offset places the picture in its box")
        << surface << rg << false << false << 1 << true << "....../.RG..." << QRect(1, 0, 4, 2)
        << false;
    QTest::newRow("flip x mirrors the whole box") << surface << rg << true << false << 1 << true
                                                  << "....../...GR." << QRect(1, 0, 4, 2) << false;
    QTest::newRow("flip y mirrors the whole box") << surface << rg << false << true << 1 << true
                                                  << ".RG.../......" << QRect(1, 0, 4, 2) << false;
    QTest::newRow("both flips turn the box half") << surface << rg << true << true << 1 << true
                                                  << "...GR./......" << QRect(1, 0, 4, 2) << false;
    // At 2x the box is 8 x 4 at 10/2 - 8/2 = 1, and the top offset doubles to 2 rows.
    QTest::newRow("offset across: 2x")
        << QSize(10, 4) << rg << false << false << 2 << true
        << "........../........../.RRGG...../.RRGG....." << QRect(1, 0, 8, 4) << false;
    // M sits at left 3 of a 4 x 1 picture. The box starts at 6/2 - 4/2 = 1, so M lands at column
    // 4.
    QTest::newRow("offset to the right")
        << QSize(6, 1) << trimmed(1, 1, 1, 1, 3, 0, 4, 1) << false << false << 1 << true << "....M."
        << QRect(1, 0, 4, 1) << false;
    QTest::newRow("picture filling its box") << surface << trimmed(0, 0, 2, 1, 0, 0, 2, 1) << false
                                             << false << 1 << true << own << ownArea << true;
    QTest::newRow("aligning off") << surface << rg << false << false << 1 << false << own << ownArea
                                  << true;
    QTest::newRow("aligning off, flip x")
        << surface << rg << true << false << 1 << false << "....../..GR.." << ownArea << true;

    // Fields that cannot describe a full picture around the rectangle: the
    // frame keeps its own place.
    const struct {
        const char* name;
        int left, top, width, height;
    } unusable[] = {
        {"untrimmed pack: all four 0", 0, 0, 0, 0},
        {"source width 0", 0, 1, 0, 2},
        {"source height 0", 0, 1, 4, 0},
        {"negative source size", 0, 0, -4, 2},
        {"negative offset", -1, 0, 4, 2},
        {"box narrower than the rectangle", 0, 0, 1, 2},
        {"offset pushes the rectangle out", 3, 0, 4, 2},
        {"offset plus width overflows 32 bits", INT_MAX, 0, INT_MAX, 2},
        {"most negative offsets", INT_MIN, INT_MIN, 4, 2},
        {"most negative sizes", 0, 0, INT_MIN, INT_MIN},
    };
    // Each unusable set of fields keeps RG where it would be without aligning, byte for byte. For
    // example, an offset of 3 plus width 2 reaches 5, beyond a 4-wide picture.
    for (const auto& c : unusable)
        QTest::newRow(c.name) << surface << trimmed(0, 0, 2, 1, c.left, c.top, c.width, c.height)
                              << false << false << 1 << true << own << ownArea << true;

    // A box as large as the fields allow: the picture at its corner lies far
    // off the surface, and nothing overflows or is allocated for the box.
    const QPoint corner = centredOrigin(surface, INT_MAX, INT_MAX);
    QTest::newRow("largest box") << surface << trimmed(0, 0, 2, 1, 0, 0, INT_MAX, INT_MAX) << false
                                 << false << 16 << true << "....../......"
                                 << QRect(corner, QSize(INT_MAX, INT_MAX)) << false;
}

void tst_Preview::trimAlignment() {
    QFETCH(QSize, surface);
    QFETCH(Sprite, sprite);
    QFETCH(bool, flipX);
    QFETCH(bool, flipY);
    QFETCH(int, zoom);
    QFETCH(bool, align);
    QFETCH(QRect, area);
    QFETCH(bool, unchanged);
    const TrimmedPack pack({sprite});
    const Frame frame = pack.frame(0, flipX, flipY);
    const QImage texture = makeTexture(QImage::Format_ARGB32);
    PreviewOptions options = zoomed(zoom);
    // A null trimSprites turns aligning off; otherwise the frame is placed using the pack's own
    // list.
    options.trimSprites = align ? &pack.sprites : nullptr;

    const QImage drawn = painted(surface, Qt::transparent, texture, frame, nullptr, options);
    QTEST(describe(drawn), "expected");
    // For unchanged rows, the aligned drawing must equal, pixel for pixel, the drawing with
    // aligning switched off.
    if (unchanged) {
        PreviewOptions plain = options;
        plain.trimSprites = nullptr;
        QCOMPARE(drawn, painted(surface, Qt::transparent, texture, frame, nullptr, plain));
    }

    // The checkerboard fills the box and nothing else.
    QCOMPARE(previewArea(surface, &frame, nullptr, zoom, options.trimSprites), area);
    options.checkerboard = true;
    const QImage checked = painted(surface, Qt::transparent, texture, frame, nullptr, options);
    // Over a transparent surface and a fully checked box, every pixel inside area must gain some
    // alpha and every pixel outside must stay fully transparent.
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            QCOMPARE(qAlpha(checked.pixel(x, y)) != 0, area.contains(x, y));
}

void tst_Preview::trimAlignmentNeedsTheFramesSprite() {
    // The offsets belong to one rectangle: a frame is placed by the sprite at
    // its index only when that is its own sprite.
    // Sprite 1 has the same size under another name.
    const TrimmedPack pack({trimmed(0, 0, 2, 1, 0, 1, 4, 2), trimmed(1, 1, 2, 1, 0, 0, 3, 3)});
    // Without usable offsets, the box is the rectangle's own 2 x 1 size with the picture at (0,
    // 0).
    const FramePlacement own{QSize(2, 1), QRect(0, 0, 2, 1)};
    const auto placed = [&](const Frame& frame) { return placeFrame(frame, &pack.sprites); };
    const auto same = [](const FramePlacement& a, const FramePlacement& b) {
        return a.box == b.box && a.picture == b.picture;
    };
    // The frame's own sprite supplies a 4 x 2 box with the picture one row down.
    QVERIFY(same(placed(pack.frame(0)), {QSize(4, 2), QRect(0, 1, 2, 1)}));
    QVERIFY(same(placeFrame(pack.frame(0), nullptr), own));
    Frame frame = pack.frame(0);
    // Sprite 1 has a 2 x 1 rectangle too, but its offsets must not be applied to this frame.
    frame.SpriteIndex = 1; // another sprite's place
    QVERIFY(same(placed(frame), own));
    // Indices outside the list, including the int extremes, fall back to the own placement without
    // reading the list.
    for (int index : {-1, 2, INT_MAX, INT_MIN}) {
        frame.SpriteIndex = index;
        QVERIFY(same(placed(frame), own));
    }
    frame = pack.frame(0);
    // Once the frame's width differs from its sprite's rectangle, the offsets no longer describe
    // it, and the box becomes the frame's own 3 x 1.
    frame.Width = 3; // not the rectangle the offsets describe
    QVERIFY(same(placed(frame), (FramePlacement{QSize(3, 1), QRect(0, 0, 3, 1)})));
    frame = pack.frame(0);
    // A zero width still gives the own placement, with a picture of width 0.
    frame.Width = 0;
    QVERIFY(same(placed(frame), (FramePlacement{QSize(0, 1), QRect(0, 0, 0, 1)})));
}

void tst_Preview::onionSkinAligned_data() {
    QTest::addColumn<Sprite>("onionSprite");
    QTest::addColumn<bool>("onionFlipX");
    QTest::addColumn<bool>("align");
    // As in onionSkin: F the frame's red, O the onion's blue, W white. The
    // frame is the red pixel, trimmed at the left of a 3 x 1 picture.
    QTest::addColumn<QString>("expected");
    // Blue trimmed at left 2 of a 3 x 1 picture. On the 3-wide surface both boxes start at 0, so
    // aligned red lands at 0 and blue at 2.
    const Sprite blueAtRight = trimmed(2, 0, 1, 1, 2, 0, 3, 1);
    QTest::newRow("each in its place") << blueAtRight << false << true << "FWO";
    // Without aligning, both 1 x 1 rectangles centre at 3/2 - 1/2 = 1, and the frame's red hides
    // the onion.
    QTest::newRow("not aligned: both centred, the frame on top")
        << blueAtRight << false << false << "WFW";
    // Mirroring the onion's box moves blue to column 0, under the frame's red.
    QTest::newRow("onion mirrored with its box") << blueAtRight << true << true << "FWW";
    // The frame's 3-wide box starts at 5/2 - 3/2 = 1, and the onion's 5-wide box at 0, so blue at
    // offset 2 shows at column 2.
    QTest::newRow("onion's larger box centred on its own")
        << trimmed(2, 0, 1, 1, 2, 0, 5, 1) << false << true << "WFOWW";
    // An onion without offsets centres its 1 x 1 rectangle at 3/2 - 0 = 1.
    QTest::newRow("onion without offsets centred by its rectangle")
        << trimmed(2, 0, 1, 1, 0, 0, 0, 0) << false << true << "FOW";
}

void tst_Preview::onionSkinAligned() {
    QFETCH(Sprite, onionSprite);
    QFETCH(bool, onionFlipX);
    QFETCH(bool, align);
    QFETCH(QString, expected);
    QImage texture(7, 1, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    texture.setPixel(0, 0, red);
    texture.setPixel(2, 0, blue);
    const TrimmedPack pack({trimmed(0, 0, 1, 1, 0, 0, 3, 1), onionSprite});
    const Frame frame = pack.frame(0);
    const Frame onion = pack.frame(1, onionFlipX);
    PreviewOptions options;
    options.trimSprites = align ? &pack.sprites : nullptr;
    const QImage surface =
        painted(QSize(int(expected.size()), 1), Qt::white, texture, frame, &onion, options);
    const QRgb white = qRgb(255, 255, 255);
    QString seen;
    for (int x = 0; x < expected.size(); ++x) {
        const QRgb pixel = surface.pixel(x, 0);
        // Each pixel is classified by the closest match, with '?' for anything else, so a failure
        // prints the whole row as letters.
        seen += near(pixel, red)                                    ? u'F'
                : near(pixel, blend(blue, white, OnionSkinOpacity)) ? u'O'
                : near(pixel, white)                                ? u'W'
                                                                    : u'?';
    }
    QCOMPARE(seen, expected);
}

void tst_Preview::thumbnails_data() {
    QTest::addColumn<Sprite>("sprite");
    QTest::addColumn<bool>("flipX");
    QTest::addColumn<bool>("flipY");
    QTest::addColumn<bool>("align");
    // The 24 x 24 square sampled at the centres of 6 x 6 cells.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("unchanged");
    // "RG" alone fills the square's width at 12x; in a 4 x 1 box, 6x.
    const Sprite inRow = trimmed(0, 0, 2, 1, 0, 0, 4, 1);
    // In a 4 x 2 box at 6x (24 x 12, rows 6 to 17), the one-row-down picture covers rows 12 to 17,
    // sampled in cell row 2.
    const Sprite lower = trimmed(0, 0, 2, 1, 0, 1, 4, 2);
    const QString own = QStringLiteral("..../RRGG/RRGG/....");
    QTest::newRow("aligning off") << inRow << false << false << false << own << true;
    QTest::newRow("placed in its box")
        << inRow << false << false << true << "..../RG../..../...." << false;
    QTest::newRow("flip x mirrors the box")
        << inRow << true << false << true << "..../..GR/..../...." << false;
    QTest::newRow("offset down") << lower << false << false << true << "..../..../RG../...."
                                 << false;
    QTest::newRow("flip y mirrors the box")
        << lower << false << true << true << "..../RG../..../...." << false;
    QTest::newRow("no source size")
        << trimmed(0, 0, 2, 1, 0, 0, 0, 0) << false << false << true << own << true;
    QTest::newRow("negative offset")
        << trimmed(0, 0, 2, 1, -2, 0, 4, 1) << false << false << true << own << true;
    // flipX is set here so the fallback to the own rectangle is also checked mirrored, reading
    // GGRR.
    QTest::newRow("box smaller than the rectangle")
        << trimmed(0, 0, 2, 1, 0, 0, 1, 1) << true << false << true << "..../GGRR/GGRR/...."
        << true;
}

void tst_Preview::thumbnails() {
    QFETCH(Sprite, sprite);
    QFETCH(bool, flipX);
    QFETCH(bool, flipY);
    QFETCH(bool, align);
    QFETCH(bool, unchanged);
    const TrimmedPack pack({sprite});
    const Frame frame = pack.frame(0, flipX, flipY);
    const QImage texture = makeTexture(QImage::Format_ARGB32);
    // Each call paints on a fresh transparent 24 x 24 image and converts it, so the aligned and
    // plain drawings are compared from the same starting point.
    const auto draw = [&](const SpriteList* sprites) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintThumbnail(painter, QRect(0, 0, 24, 24), texture, frame, sprites);
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage drawn = draw(align ? &pack.sprites : nullptr);
    // One pixel is read per 6 x 6 cell, at its centre (3, 9, 15 and 21), giving a 4 x 4 picture to
    // describe.
    QImage cells(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            cells.setPixel(x, y, drawn.pixel(6 * x + 3, 6 * y + 3));
    QTEST(describe(cells), "expected");
    if (unchanged)
        QCOMPARE(drawn, draw(nullptr));
}

void tst_Preview::checkerboard_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("corner");
    // A transparent 20 x 20 frame on a 40 x 40 surface: the squares start
    // light at the frame's corner, whatever the zoom.
    QTest::newRow("1:1") << 1 << QPoint(10, 10);
    // At 2x the frame is 40 x 40 and starts at (0, 0).
    QTest::newRow("2x, filling the surface") << 2 << QPoint(0, 0);
}

void tst_Preview::checkerboard() {
    QFETCH(int, zoom);
    QFETCH(QPoint, corner);
    QImage texture(20, 20, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    // The bottom-right pixel is opaque black and its left neighbour is half-transparent black;
    // everything else is clear.
    texture.setPixel(19, 19, qRgba(0, 0, 0, 255));
    texture.setPixel(18, 19, qRgba(0, 0, 0, 0x80));
    const Frame frame = frameAt(0, 0, 20, 20);
    PreviewOptions options = zoomed(zoom);
    options.checkerboard = true;
    const QImage on = painted(QSize(40, 40), Qt::white, texture, frame, nullptr, options);
    const auto at = [&](int dx, int dy) { return on.pixel(corner + QPoint(dx, dy)); };
    const QRgb light = CheckerLight;
    const QRgb dark = CheckerDark;
    // Relative to the frame's corner, squares are CheckerSquare pixels wide and alternate in both
    // directions, starting light, at every zoom.
    QCOMPARE(at(0, 0), light);
    QCOMPARE(at(CheckerSquare - 1, CheckerSquare - 1), light);
    QCOMPARE(at(CheckerSquare, 0), dark);
    QCOMPARE(at(0, CheckerSquare), dark);
    QCOMPARE(at(CheckerSquare, CheckerSquare), light);
    QCOMPARE(at(2 * CheckerSquare, 0), light);
    // Opaque pixels cover the squares; half-transparent ones blend with them.
    const int last = 20 * zoom - 1;
    QCOMPARE(at(last, last), qRgb(0, 0, 0));
    // The reference colour is the checker shown at texture pixel (18, 18), which is fully
    // transparent, blended with black at alpha 0x80.
    QVERIFY(near(at(last - zoom, last),
                 blend(qRgb(0, 0, 0), at(last - zoom, last - zoom), 0x80 / 255.0)));

    // Without the checkerboard the surface shows through the transparent
    // pixels.
    options.checkerboard = false;
    const QImage off = painted(QSize(40, 40), Qt::white, texture, frame, nullptr, options);
    // With the checkerboard off, the white background shows where the dark square was before.
    QCOMPARE(off.pixel(corner + QPoint(CheckerSquare, 0)), qRgb(255, 255, 255));
}

void tst_Preview::paintsOnlyThePictures() {
    // The checkerboard covers the frame and its neighbour together, and
    // nothing outside them: the preview's own background shows there.
    QImage texture(4, 4, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    const Frame frame = frameAt(0, 0, 2, 4);
    const Frame onion = frameAt(0, 0, 4, 2);
    PreviewOptions options;
    options.checkerboard = true;
    const QSize surface(10, 10);
    // The frame centres at (4, 3, 2, 4) and the onion at (3, 4, 4, 2); their union is (3, 3, 4,
    // 4).
    QCOMPARE(previewArea(surface, &frame, &onion, 1), QRect(3, 3, 4, 4));
    // At 2x the frame is 4 x 8, centred at 10/2 - 4/2 = 3 and 10/2 - 8/2 = 1.
    QCOMPARE(previewArea(surface, &frame, nullptr, 2), QRect(3, 1, 4, 8));
    // Without a frame there is no area, even when an onion is given.
    QCOMPARE(previewArea(surface, nullptr, &onion, 1), QRect());
    const QImage image = painted(surface, Qt::transparent, texture, frame, &onion, options);
    // The texture is fully transparent, so only the checkerboard can give a pixel alpha, and it
    // must stay inside the union.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)) != 0, QRect(3, 3, 4, 4).contains(x, y));
}

void tst_Preview::rectanglesNearTheIntLimits_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    // The definition format allows any 32-bit value: the sanitizer build
    // stops on the first signed overflow of the arithmetic.
    QTest::newRow("width INT_MIN") << 0 << INT_MIN;
    QTest::newRow("width INT_MAX") << 0 << INT_MAX;
    QTest::newRow("x INT_MIN, width INT_MAX") << INT_MIN << INT_MAX;
    QTest::newRow("x INT_MAX, width INT_MAX") << INT_MAX << INT_MAX;
    QTest::newRow("x INT_MAX, width 2") << INT_MAX << 2;
    QTest::newRow("x -1, width INT_MIN + 1") << -1 << INT_MIN + 1;
}

void tst_Preview::rectanglesNearTheIntLimits() {
    QFETCH(int, x);
    QFETCH(int, width);
    QImage texture(4, 4, QImage::Format_ARGB32);
    texture.fill(Qt::red);
    // Each row is combined with three heights and two zooms, and at zoom 16 both flips are set, so
    // the flipped paths meet the extremes too.
    for (const int height : {1, INT_MAX, INT_MIN}) {
        for (const int zoom : {1, 16}) {
            // x is used as both the left and the top, so the vertical arithmetic sees the same
            // extreme values.
            Frame frame = frameAt(x, x, width, height);
            frame.FlipX = frame.FlipY = zoom == 16;
            PreviewOptions options;
            options.zoom = zoom;
            QImage surface(20, 20, QImage::Format_ARGB32);
            surface.fill(Qt::transparent);
            QImage scratch, onionScratch;
            {
                QPainter painter(&surface);
                // The frame is passed as its own onion so the onion path runs on the same extreme
                // rectangle, and the thumbnail path follows on the same painter.
                paintPreview(painter, surface.size(), texture, &frame, &frame, options, scratch,
                             onionScratch);
                paintThumbnail(painter, QRect(0, 0, 8, 8), texture, frame, nullptr);
            }
            // The result is discarded; the call only has to finish without overflowing.
            previewArea(surface.size(), &frame, &frame, zoom);
            // A rectangle without sides has no picture to place.
            if (width <= 0 || height <= 0)
                QVERIFY(placeFrame(frame, nullptr).picture.isEmpty());
            // Nothing is read outside the texture: no red unless the
            // rectangle covers some of it.
            const bool coversTexture =
                clippedSourceRect(texture.size(), x, x, width, height).isValid();
            if (!coversTexture)
                QCOMPARE(surface.pixel(10, 10), qRgba(0, 0, 0, 0));
        }
    }
}

// Runs tst_Preview with a non-GUI application object; all painting here targets QImage.
QTEST_GUILESS_MAIN(tst_Preview)
#include "tst_preview.moc"
