/*
 * Tests the window geometry helpers against a simulated window manager. placementFor turns a saved
 * FormLayout into a frame corner and client size, taking absent fields from a current placement.
 * placementOf and storePlacement bring the placed client rectangle back into the layout. besideOf
 * puts a window next to an anchor rectangle and keeps it on a screen.
 */
#include "formats/windowgeometry.h"

#include <QtTest>

Q_DECLARE_METATYPE(QMargins)

namespace {

// A window manager as far as placing goes: it puts the frame's corner where
// it is asked and the client area inside the frame.
QRect clientPlacedBy(const QMargins& frame, const WindowPlacement& placement) {
    // The client sits inside the frame by its left and top margins: corner (200, 150) with
    // QMargins(1, 20, 1, 1) puts the client at (201, 170), with the size unchanged.
    return QRect(placement.frameTopLeft + QPoint(frame.left(), frame.top()), placement.clientSize);
}

FormLayout bounds(int left, int top, int width, int height) {
    FormLayout layout;
    layout.Left = left;
    layout.Top = top;
    layout.Width = width;
    layout.Height = height;
    layout.state = 0;
    return layout;
}

} // namespace

class tst_WindowGeometry : public QObject {
    Q_OBJECT
private slots:
    void restartsKeepThePlace_data();
    void restartsKeepThePlace();
    void absentBoundsKeepTheCurrentOnes();
    void besideOf_data();
    void besideOf();
};

void tst_WindowGeometry::restartsKeepThePlace_data() {
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("no frame") << QMargins() << 200 << 150;
    QTest::newRow("title bar and border") << QMargins(1, 20, 1, 1) << 200 << 150;
    QTest::newRow("thick frame") << QMargins(4, 30, 4, 4) << 200 << 150;
    // A corner off the screen must come back as saved, not moved onto the screen.
    QTest::newRow("off the screen's corner") << QMargins(1, 20, 1, 1) << -15 << -8;
}

void tst_WindowGeometry::restartsKeepThePlace() {
    QFETCH(QMargins, frame);
    QFETCH(int, left);
    QFETCH(int, top);
    const FormLayout saved = bounds(left, top, 668, 531);
    FormLayout layout = saved;
    const WindowPlacement builtIn{QPoint(306, 246), QSize(668, 531)};
    // Five starts: restore, let the window manager frame the window, save.
    for (int start = 0; start < 5; ++start) {
        // The layout keeps the frame's corner, so the asked corner equals the saved one for every
        // frame; were it the client's, each start would drift by the margins.
        const WindowPlacement asked = placementFor(layout, builtIn);
        QCOMPARE(asked.frameTopLeft, QPoint(left, top));
        const QRect client = clientPlacedBy(frame, asked);
        storePlacement(layout, placementOf(client, frame));
        QCOMPARE(layout, saved);
    }
}

void tst_WindowGeometry::absentBoundsKeepTheCurrentOnes() {
    const WindowPlacement current{QPoint(10, 20), QSize(300, 400)};
    FormLayout layout;
    layout.Top = 70;
    layout.Width = 500;
    // Only Top and Width are set here, so Left and Height come from the current placement.
    QCOMPARE(placementFor(layout, current), (WindowPlacement{QPoint(10, 70), QSize(500, 400)}));
    QCOMPARE(placementFor(FormLayout(), current), current);
}

void tst_WindowGeometry::besideOf_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    // A 1280 x 1024 screen; the window placed is 282 x 465 with its frame.
    const QSize size(282, 465);
    // The anchor's right edge 600 plus the gap of 8 gives x 608.
    QTest::newRow("room on the right") << QRect(100, 80, 500, 400) << size << QPoint(608, 80);
    QTest::newRow("no room on the right: left")
        << QRect(700, 80, 500, 400) << size << QPoint(410, 80);
    QTest::newRow("room on neither side: kept on the screen")
        << QRect(100, 80, 1100, 400) << size << QPoint(998, 80);
    QTest::newRow("low anchor: moved up onto the screen")
        << QRect(100, 900, 500, 100) << size << QPoint(608, 559);
    QTest::newRow("anchor above the screen: top edge")
        << QRect(100, -50, 500, 400) << size << QPoint(608, 0);
}

void tst_WindowGeometry::besideOf() {
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    const QRect screen(0, 0, 1280, 1024);
    const QPoint placed = ::besideOf(anchor, size, screen, 8);
    QCOMPARE(placed, expected);
    QVERIFY(screen.contains(QRect(placed, size)));
}

QTEST_APPLESS_MAIN(tst_WindowGeometry)
#include "tst_windowgeometry.moc"
