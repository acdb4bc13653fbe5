#include "playback/preview.h"

#include <QtTest>

#include <QPainter>

#include <climits>
#include <cstdlib>

Q_DECLARE_METATYPE(Frame)

namespace {

// A 3 x 2 texture whose pixels all differ:  R G B
//                                          C M Y
const QHash<QChar, QRgb>& palette() {
    static const QHash<QChar, QRgb> colours{
        {u'R', qRgb(255, 0, 0)},   {u'G', qRgb(0, 255, 0)},   {u'B', qRgb(0, 0, 255)},
        {u'C', qRgb(0, 255, 255)}, {u'M', qRgb(255, 0, 255)}, {u'Y', qRgb(255, 255, 0)},
    };
    return colours;
}

QImage makeTexture(QImage::Format format) {
    QImage texture(3, 2, QImage::Format_ARGB32);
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
            if (qAlpha(pixel) == 0) {
                row += u'.';
                continue;
            }
            const QChar letter = palette().key(pixel, u'?');
            row += letter;
        }
        rows << row;
    }
    return rows.join(u'/');
}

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
    QImage scratch;
    QImage onionScratch;
    QPainter painter(&image);
    paintPreview(painter, surface, texture, &frame, onion, options, scratch, onionScratch);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The same on a transparent surface with the letter texture, described as
// above.
QString paintedSurface(QSize surface, const Frame& frame, const Frame* onion,
                       const PreviewOptions& options) {
    return describe(painted(surface, Qt::transparent, makeTexture(QImage::Format_ARGB32), frame,
                            onion, options));
}

PreviewOptions zoomed(int zoom) {
    PreviewOptions options;
    options.zoom = zoom;
    return options;
}

bool near(QRgb actual, QRgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    return close(qRed(actual), qRed(expected)) && close(qGreen(actual), qGreen(expected)) &&
           close(qBlue(actual), qBlue(expected)) && close(qAlpha(actual), qAlpha(expected));
}

QRgb blend(QRgb over, QRgb under, double opacity) {
    const auto mix = [&](int a, int b) { return int(a * opacity + b * (1 - opacity) + 0.5); };
    return qRgb(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)),
                mix(qBlue(over), qBlue(under)));
}

} // namespace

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
    void checkerboard_data();
    void checkerboard();
    void paintsOnlyThePictures();
};

void tst_Preview::centring_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("sprite in the explorer pane") << QSize(239, 169) << 10 << 10 << QPoint(114, 79);
    QTest::newRow("wide sprite in the pane") << QSize(239, 169) << 300 << 10 << QPoint(-31, 79);
    QTest::newRow("frame in the preview") << QSize(240, 244) << 40 << 30 << QPoint(100, 107);
    QTest::newRow("odd width") << QSize(240, 244) << 41 << 30 << QPoint(100, 107);
    QTest::newRow("wider than the preview") << QSize(240, 244) << 300 << 30 << QPoint(-30, 107);
    QTest::newRow("empty surface") << QSize(0, 0) << 3 << 5 << QPoint(-1, -2);
    QTest::newRow("negative size truncates toward zero")
        << QSize(10, 10) << -3 << -1 << QPoint(6, 5);
}

void tst_Preview::centring() {
    QFETCH(QSize, surface);
    QFETCH(int, width);
    QFETCH(int, height);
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
    QTest::newRow("inside") << ten << 2 << 3 << 4 << 5 << QRect(2, 3, 4, 5);
    QTest::newRow("whole") << ten << 0 << 0 << 10 << 10 << QRect(0, 0, 10, 10);
    QTest::newRow("over the left and top") << ten << -2 << -1 << 4 << 4 << QRect(0, 0, 2, 3);
    QTest::newRow("over the right and bottom") << ten << 8 << 9 << 4 << 4 << QRect(8, 9, 2, 1);
    QTest::newRow("around the texture") << ten << -5 << -5 << 20 << 20 << QRect(0, 0, 10, 10);
    QTest::newRow("just right of it") << ten << 10 << 0 << 4 << 4 << QRect();
    QTest::newRow("just above it") << ten << 0 << -4 << 4 << 4 << QRect();
    QTest::newRow("end overflows 32 bits") << ten << INT_MAX - 1 << 0 << 10 << 10 << QRect();
    QTest::newRow("far left, end below zero") << ten << INT_MIN << 0 << INT_MAX << 5 << QRect();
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
    QTest::newRow("both extreme") << INT_MIN << INT_MIN;
    QTest::newRow("beyond any memory") << 100000 << 100000;
}

void tst_Preview::noArea() {
    QFETCH(int, w);
    QFETCH(int, h);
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

    renderFrame(texture, frameAt(0, 0, 3, 1, true), scratch);
    QCOMPARE(describe(scratch), QString("BGR"));
}

void tst_Preview::alphaCopiedUnblended() {
    QImage texture(2, 1, QImage::Format_ARGB32);
    texture.setPixel(0, 0, qRgba(200, 100, 50, 128));
    texture.setPixel(1, 0, qRgba(0, 0, 0, 0));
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
    QTest::newRow("4x") << 4 << 6 << 3;
    QTest::newRow("6x") << 6 << 8 << 4;
    QTest::newRow("12x") << 12 << 16 << 8;
    QTest::newRow("largest") << 16 << 16 << 12;
    QTest::newRow("a Fit factor between two") << 5 << 6 << 4;
    QTest::newRow("a Fit factor above all: no larger step") << 30 << 30 << 16;
}

void tst_Preview::zoomSteps() {
    QFETCH(int, from);
    QTEST(zoomInFrom(from), "in");
    QTEST(zoomOutFrom(from), "out");
    for (int step : {zoomInFrom(from), zoomOutFrom(from)})
        QVERIFY(step == from || isZoomChoice(step));
    QVERIFY(isZoomChoice(ZoomFit));
    QVERIFY(!isZoomChoice(5));
}

void tst_Preview::fit_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("zoom");
    QTest::newRow("32 x 48 sprite in the preview") << QSize(240, 244) << QSize(32, 48) << 5;
    QTest::newRow("exactly twice") << QSize(64, 96) << QSize(32, 48) << 2;
    QTest::newRow("one pixel short of twice") << QSize(63, 96) << QSize(32, 48) << 1;
    QTest::newRow("larger than the pane: 1:1") << QSize(240, 244) << QSize(300, 300) << 1;
    QTest::newRow("a speck") << QSize(240, 244) << QSize(1, 1) << MaxFitZoom;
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
    QCOMPARE(usableZoom(huge, 16), 5);
    QCOMPARE(zoomedSize(huge, 16), QSize(15000000, 50));
    const Frame widest = frameAt(0, 0, INT_MAX, 1);
    QCOMPARE(usableZoom(widest, 16), 1);
    QCOMPARE(zoomedSize(widest, 16), QSize(INT_MAX, 1));
    QCOMPARE(zoomedSize(frameAt(0, 0, 0, 10), 4), QSize());
    QCOMPARE(zoomedSize(frameAt(0, 0, 3, 2), 16), QSize(48, 32));
}

void tst_Preview::zoomedAndMirrored_data() {
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("expected");
    const Frame whole = frameAt(0, 0, 3, 2);
    QTest::newRow("1:1 centred") << QSize(5, 2) << whole << 1 << ".RGB./.CMY.";
    QTest::newRow("2x centred") << QSize(8, 4) << whole << 2
                                << ".RRGGBB./.RRGGBB./.CCMMYY./.CCMMYY.";
    QTest::newRow("2x flip x") << QSize(8, 4) << frameAt(0, 0, 3, 2, true) << 2
                               << ".BBGGRR./.BBGGRR./.YYMMCC./.YYMMCC.";
    QTest::newRow("2x flip y") << QSize(8, 4) << frameAt(0, 0, 3, 2, false, true) << 2
                               << ".CCMMYY./.CCMMYY./.RRGGBB./.RRGGBB.";
    QTest::newRow("2x both flips turn half") << QSize(8, 4) << frameAt(0, 0, 3, 2, true, true) << 2
                                             << ".YYMMCC./.YYMMCC./.BBGGRR./.BBGGRR.";
    QTest::newRow("3x larger than the surface, cut evenly")
        << QSize(7, 4) << whole << 3 << "RRGGGBB/RRGGGBB/CCMMMYY/CCMMMYY";
    QTest::newRow("3x flip x, cut evenly")
        << QSize(7, 4) << frameAt(0, 0, 3, 2, true) << 3 << "BBGGGRR/BBGGGRR/YYMMMCC/YYMMMCC";
    QTest::newRow("4x one pixel, odd surface")
        << QSize(5, 5) << frameAt(1, 1, 1, 1) << 4 << "MMMM./MMMM./MMMM./MMMM./.....";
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
    QTest::newRow("neighbour mirrored by its own flag")
        << frameAt(0, 0, 2, 1) << frameAt(2, 0, 2, 1, true) << 1 << "FO";
    QTest::newRow("neighbour mirrored at 2x")
        << frameAt(3, 0, 2, 1) << frameAt(1, 0, 2, 1, true) << 2 << "OOWW";
    QTest::newRow("smaller neighbour centred on its own")
        << frameAt(3, 0, 4, 1) << frameAt(2, 0, 1, 1) << 1 << "WWOW";
    QTest::newRow("larger neighbour centred on its own")
        << frameAt(0, 0, 1, 1) << frameAt(2, 0, 3, 1) << 1 << "OFW";
}

void tst_Preview::onionSkin() {
    QFETCH(Frame, frame);
    QFETCH(Frame, onion);
    QFETCH(int, zoom);
    QFETCH(QString, expected);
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

void tst_Preview::checkerboard_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("corner");
    // A transparent 20 x 20 frame on a 40 x 40 surface: the squares start
    // light at the frame's corner, whatever the zoom.
    QTest::newRow("1:1") << 1 << QPoint(10, 10);
    QTest::newRow("2x, filling the surface") << 2 << QPoint(0, 0);
}

void tst_Preview::checkerboard() {
    QFETCH(int, zoom);
    QFETCH(QPoint, corner);
    QImage texture(20, 20, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    texture.setPixel(19, 19, qRgba(0, 0, 0, 255));
    texture.setPixel(18, 19, qRgba(0, 0, 0, 0x80));
    const Frame frame = frameAt(0, 0, 20, 20);
    PreviewOptions options = zoomed(zoom);
    options.checkerboard = true;
    const QImage on = painted(QSize(40, 40), Qt::white, texture, frame, nullptr, options);
    const auto at = [&](int dx, int dy) { return on.pixel(corner + QPoint(dx, dy)); };
    const QRgb light = CheckerLight;
    const QRgb dark = CheckerDark;
    QCOMPARE(at(0, 0), light);
    QCOMPARE(at(CheckerSquare - 1, CheckerSquare - 1), light);
    QCOMPARE(at(CheckerSquare, 0), dark);
    QCOMPARE(at(0, CheckerSquare), dark);
    QCOMPARE(at(CheckerSquare, CheckerSquare), light);
    QCOMPARE(at(2 * CheckerSquare, 0), light);
    // Opaque pixels cover the squares; half-transparent ones blend with them.
    const int last = 20 * zoom - 1;
    QCOMPARE(at(last, last), qRgb(0, 0, 0));
    QVERIFY(near(at(last - zoom, last),
                 blend(qRgb(0, 0, 0), at(last - zoom, last - zoom), 0x80 / 255.0)));

    // Without the checkerboard the surface shows through the transparent
    // pixels.
    options.checkerboard = false;
    const QImage off = painted(QSize(40, 40), Qt::white, texture, frame, nullptr, options);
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
    QCOMPARE(previewArea(surface, &frame, &onion, 1), QRect(3, 3, 4, 4));
    QCOMPARE(previewArea(surface, &frame, nullptr, 2), QRect(3, 1, 4, 8));
    QCOMPARE(previewArea(surface, nullptr, &onion, 1), QRect());
    const QImage image = painted(surface, Qt::transparent, texture, frame, &onion, options);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)) != 0, QRect(3, 3, 4, 4).contains(x, y));
}

QTEST_GUILESS_MAIN(tst_Preview)
#include "tst_preview.moc"
