#include "preview.h"

#include <QtTest>

#include <climits>

Q_DECLARE_METATYPE(tspriteInfo)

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

tspriteInfo frameAt(int x, int y, int w, int h, bool flipX = false, bool flipY = false) {
    tspriteInfo frame;
    frame.X = x;
    frame.Y = y;
    frame.Width = w;
    frame.Height = h;
    frame.FlipX = flipX;
    frame.FlipY = flipY;
    return frame;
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
    QTest::addColumn<tspriteInfo>("frame");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* name;
        tspriteInfo frame;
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
    QFETCH(tspriteInfo, frame);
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

QTEST_GUILESS_MAIN(tst_Preview)
#include "tst_preview.moc"
