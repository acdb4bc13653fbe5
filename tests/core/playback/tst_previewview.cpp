/*
 * Tests the preview pane's geometry and onion-skin helpers by feeding numbers straight to free
 * functions, with no widget involved. The zoom tests check that the picture pixel under the
 * pointer stays put, and that the scroll stays inside its range when the zoomed picture fits or
 * overruns it. The onion tests check which neighbouring frames become layers, in what order, and
 * how their opacity fades with distance.
 */
#include "playback/previewview.h"

#include <QtTest>

// Lets the expected layer list be a QTest data column.
Q_DECLARE_METATYPE(std::vector<OnionLayer>)

class tst_PreviewView : public QObject {
    Q_OBJECT
private slots:
    void zoomKeepsThePointUnderThePointer_data();
    void zoomKeepsThePointUnderThePointer();
    void zoomWhereThePictureFits();
    void onionSkin_data();
    void onionSkin();
    void onionOpacityFades();
};

void tst_PreviewView::zoomKeepsThePointUnderThePointer_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPointF>("pointer");
    // Each row gives a picture size, the old and new zoom factor, the scroll position before, and
    // the pointer position in the viewport.
    QTest::newRow("in, scrolled") << QSize(100, 80) << 4 << 6 << QPoint(50, 40) << QPointF(30, 20);
    QTest::newRow("out, still larger")
        << QSize(100, 80) << 8 << 6 << QPoint(300, 200) << QPointF(100, 90);
    QTest::newRow("in from 1:1, centred")
        << QSize(100, 80) << 1 << 4 << QPoint(0, 0) << QPointF(120, 100);
    QTest::newRow("odd sizes") << QSize(33, 27) << 3 << 12 << QPoint(0, 0) << QPointF(101, 95);
}

// The picture pixel under the pointer stays under it: worked out from the
// picture's origin on the surface before and after.
void tst_PreviewView::zoomKeepsThePointUnderThePointer() {
    QFETCH(QSize, picture);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QPoint, scroll);
    QFETCH(QPointF, pointer);
    // All rows share a 240 x 200 viewport; the 100 x 80 picture exceeds it at every factor of the
    // first two rows but fits at 1:1 in the third.
    const QSize viewport(240, 200);
    const QPoint before = pictureOrigin(viewport, picture, from);
    // The picture pixel under the pointer before zooming is the pointer's place on the surface
    // minus the picture's origin, divided by the old factor; the same sum with the new scroll and
    // factor gives where that pixel landed.
    const QPointF pixel = (QPointF(scroll) + pointer - QPointF(before)) / from;
    const QPoint after = scrollForZoomAt(viewport, picture, from, to, scroll, pointer);
    const QPoint origin = pictureOrigin(viewport, picture, to);
    const QPointF under = (QPointF(after) + pointer - QPointF(origin)) / to;
    // Within one screen pixel, in picture pixels.
    QVERIFY2(std::abs(under.x() - pixel.x()) <= 1.0 / to &&
                 std::abs(under.y() - pixel.y()) <= 1.0 / to,
             qPrintable(QStringLiteral("%1,%2 became %3,%4")
                            .arg(pixel.x())
                            .arg(pixel.y())
                            .arg(under.x())
                            .arg(under.y())));
    const QSize surface = surfaceSize(viewport, picture, to);
    // The new scroll must also lie within the zoomed surface's range, from 0 to surface size minus
    // viewport size.
    QVERIFY(after.x() >= 0 && after.x() <= surface.width() - viewport.width());
    QVERIFY(after.y() >= 0 && after.y() <= surface.height() - viewport.height());
}

// At factor 2 the 40 x 30 picture is 80 x 60, smaller than the 240 x 200 viewport; at factor 3 the
// 100 x 100 one is 300 x 300, so scrolling ends at 60, 100.
void tst_PreviewView::zoomWhereThePictureFits() {
    // Zoomed out until it fits, the picture is centred and nothing scrolls.
    QCOMPARE(scrollForZoomAt(QSize(240, 200), QSize(40, 30), 8, 2, QPoint(40, 20), QPointF(5, 5)),
             QPoint(0, 0));
    // Zoomed out, the place the point would need lies past the end of the
    // scroll range: the pane stops at its end.
    QCOMPARE(
        scrollForZoomAt(QSize(240, 200), QSize(100, 100), 16, 3, QPoint(1360, 1400), QPointF(0, 0)),
        QPoint(300 - 240, 300 - 200));
    // An empty picture leaves no scroll range at all, so any earlier scroll is dropped.
    QCOMPARE(scrollForZoomAt(QSize(240, 200), QSize(), 1, 2, QPoint(3, 3), QPointF(5, 5)),
             QPoint(0, 0));
}

void tst_PreviewView::onionSkin_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<std::vector<OnionLayer>>("layers");
    // Each row gives the shown row, frame count, frames wanted before and after, whether the
    // animation loops, and the expected layers as row and signed distance, negative for earlier
    // frames.
    QTest::newRow("one before") << 2 << 6 << 1 << 0 << true << std::vector<OnionLayer>{{1, -1}};
    // Layers are ordered farthest first, and at equal distance the later frame comes before the
    // earlier one.
    QTest::newRow("two each side, farthest first")
        << 2 << 6 << 2 << 2 << false << std::vector<OnionLayer>{{4, 2}, {0, -2}, {3, 1}, {1, -1}};
    QTest::newRow("next frames only")
        << 0 << 6 << 0 << 3 << false << std::vector<OnionLayer>{{3, 3}, {2, 2}, {1, 1}};
    // Looping wraps across the ends: the two frames before row 0 of 6 are rows 4 and 5.
    QTest::newRow("first frame, looping: the last is previous")
        << 0 << 6 << 2 << 0 << true << std::vector<OnionLayer>{{4, -2}, {5, -1}};
    QTest::newRow("first frame, not looping: none before")
        << 0 << 6 << 2 << 0 << false << std::vector<OnionLayer>{};
    QTest::newRow("last frame, looping: the first is next")
        << 5 << 6 << 0 << 1 << true << std::vector<OnionLayer>{{0, 1}};
    QTest::newRow("last frame, not looping")
        << 5 << 6 << 1 << 2 << false << std::vector<OnionLayer>{{4, -1}};
    // With 3 frames and 3 wanted on each side, each other row appears just once, row 1 as next and
    // row 2 as previous, and row 0 never.
    QTest::newRow("short loop: each frame once, never the shown one")
        << 0 << 3 << 3 << 3 << true << std::vector<OnionLayer>{{1, 1}, {2, -1}};
    // 9 earlier frames are cut to 3, and a negative count of later ones gives none.
    QTest::newRow("counts clamped to 3")
        << 5 << 10 << 9 << -2 << false << std::vector<OnionLayer>{{2, -3}, {3, -2}, {4, -1}};
    QTest::newRow("one frame") << 0 << 1 << 3 << 3 << true << std::vector<OnionLayer>{};
    // A negative row gives no layers.
    QTest::newRow("no row") << -1 << 4 << 1 << 1 << true << std::vector<OnionLayer>{};
}

void tst_PreviewView::onionSkin() {
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(int, previous);
    QFETCH(int, next);
    QFETCH(bool, loop);
    QFETCH(std::vector<OnionLayer>, layers);
    const std::vector<OnionLayer> got = onionLayers(row, count, previous, next, loop);
    // The actual layers are written as row@distance so that a failing row shows what came back.
    QStringList text;
    for (const OnionLayer& layer : got)
        text << QStringLiteral("%1@%2").arg(layer.row).arg(layer.distance);
    QVERIFY2(got == layers, qPrintable(text.join(' ')));
}

void tst_PreviewView::onionOpacityFades() {
    // A distance of 1 keeps the full opacity and a distance of 2 halves it; distance 3 must be
    // fainter still, whether the frame lies before or after.
    QCOMPARE(onionLayerOpacity(0.6, -1), 0.6);
    QCOMPARE(onionLayerOpacity(0.6, 2), 0.3);
    QVERIFY(onionLayerOpacity(0.6, -3) < onionLayerOpacity(0.6, 2));
}

QTEST_APPLESS_MAIN(tst_PreviewView)
#include "tst_previewview.moc"
