#include "artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A small film strip: the program's emblem.
void drawFilmStrip(QPainter& p, QRectF r, const QColor& body) {
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(r, r.width() * 0.08, r.width() * 0.08);
    p.setBrush(Qt::white);
    const double hole = r.width() * 0.09;
    for (int i = 0; i < 4; ++i) {
        const double y = r.top() + r.height() * (0.12 + 0.22 * i);
        p.drawRect(QRectF(r.left() + hole * 0.6, y, hole, hole));
        p.drawRect(QRectF(r.right() - hole * 1.6, y, hole, hole));
    }
    p.setBrush(QColor(255, 210, 90));
    p.drawRect(QRectF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.14, r.width() * 0.44,
                      r.height() * 0.32));
    p.setBrush(QColor(120, 200, 255));
    p.drawRect(QRectF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.54, r.width() * 0.44,
                      r.height() * 0.32));
}

// The green "add" badge in the corner of the add icons.
void drawPlusBadge(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 60));
    p.drawEllipse(QRectF(17, 17, 14, 14));
    p.setPen(QPen(Qt::white, 2.5));
    p.drawLine(QPointF(24, 20), QPointF(24, 28));
    p.drawLine(QPointF(20, 24), QPointF(28, 24));
}

} // namespace

QIcon reloadIcon() {
    QPixmap pixmap = canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 120, 60), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(5, 5, 22, 22), 40 * 16, 280 * 16);
    QPainterPath arrow;
    arrow.moveTo(27, 4);
    arrow.lineTo(28, 14);
    arrow.lineTo(18, 12);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 120, 60));
    p.drawPath(arrow);
    return QIcon(pixmap);
}

QIcon addAnimationIcon() {
    QPixmap pixmap = canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawFilmStrip(p, QRectF(2, 2, 22, 28), QColor(60, 60, 80));
    drawPlusBadge(p);
    return QIcon(pixmap);
}

QIcon addFrameIcon() {
    QPixmap pixmap = canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 80), 2));
    p.setBrush(QColor(255, 210, 90));
    p.drawRect(QRectF(3, 5, 20, 20));
    drawPlusBadge(p);
    return QIcon(pixmap);
}

QPixmap logoPixmap(int size) {
    return QPixmap::fromImage(logoImage(size));
}

// resources/desktop/framelo-studio.svg is this drawing at 256 pixels: a change
// here belongs there too.
QImage logoImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size);
    sky.setColorAt(0, QColor(0, 64, 128));
    sky.setColorAt(1, QColor(40, 140, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(0, 0, size, size));
    drawFilmStrip(p, QRectF(size * 0.22, size * 0.12, size * 0.56, size * 0.76),
                  QColor(30, 30, 40));
    p.end();
    return image;
}
