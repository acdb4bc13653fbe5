// Draws the example texture pack: a small hero in a walk cycle and a jump,
// as hero.png and its definition file hero.txt.
//
//   make_example_pack [FOLDER]     (default: the current folder)

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int CellWidth = 32;
constexpr int CellHeight = 48;
constexpr int Columns = 6;
constexpr double Ground = 46.5;

// Angles in degrees from straight down; positive points forward (the hero
// faces right). A knee bends the shin backwards, an elbow the forearm forwards.
struct Limb {
    double upper = 0;
    double bend = 0;
};

struct Pose {
    Limb nearLeg, farLeg, nearArm, farArm;
    double lean = 0; // torso, degrees forward
    double lift = 0; // pixels above the ground
};

struct Sprite {
    QString name;
    Pose pose;
};

QPointF along(QPointF from, double angleDegrees, double length) {
    const double a = angleDegrees * std::numbers::pi / 180.0;
    return {from.x() + length * std::sin(a), from.y() + length * std::cos(a)};
}

struct Joints {
    QPointF hip, shoulder, neck, head;
    QPointF nearKnee, nearFoot, farKnee, farFoot;
    QPointF nearElbow, nearHand, farElbow, farHand;
};

constexpr double Thigh = 8.5;
constexpr double Shin = 8.5;
constexpr double UpperArm = 6.0;
constexpr double Forearm = 5.5;
constexpr double Torso = 11.0;

Joints skeleton(const Pose& pose, QPointF hip) {
    Joints j;
    j.hip = hip;
    j.shoulder = along(hip, 180.0 - pose.lean, Torso);
    j.neck = along(j.shoulder, 180.0 - pose.lean, 2.0);
    j.head = along(j.neck, 180.0 - pose.lean, 6.0);
    j.nearKnee = along(hip, pose.nearLeg.upper, Thigh);
    j.nearFoot = along(j.nearKnee, pose.nearLeg.upper - pose.nearLeg.bend, Shin);
    j.farKnee = along(hip, pose.farLeg.upper, Thigh);
    j.farFoot = along(j.farKnee, pose.farLeg.upper - pose.farLeg.bend, Shin);
    const QPointF armRoot = along(j.shoulder, pose.lean, 1.0);
    j.nearElbow = along(armRoot, pose.nearArm.upper, UpperArm);
    j.nearHand = along(j.nearElbow, pose.nearArm.upper + pose.nearArm.bend, Forearm);
    j.farElbow = along(armRoot, pose.farArm.upper, UpperArm);
    j.farHand = along(j.farElbow, pose.farArm.upper + pose.farArm.bend, Forearm);
    return j;
}

const QColor Outline(0x2b, 0x1d, 0x2e);
const QColor Skin(0xf2, 0xc0, 0x8f);
const QColor SkinShade(0xc9, 0x93, 0x68);
const QColor Shirt(0xd6, 0x3c, 0x3c);
const QColor ShirtShade(0x9c, 0x26, 0x2f);
const QColor Trousers(0x3a, 0x5f, 0xb0);
const QColor TrousersShade(0x27, 0x40, 0x7a);
const QColor Boot(0x6b, 0x43, 0x22);
const QColor Cap(0x2f, 0x9e, 0x5b);
const QColor Pack(0xe0, 0xa8, 0x2e);

void segment(QPainter& p, QPointF a, QPointF b, double width, const QColor& colour) {
    p.setPen(QPen(Outline, width + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

void leg(QPainter& p, QPointF hip, QPointF knee, QPointF foot, const QColor& cloth) {
    segment(p, hip, knee, 3.5, cloth);
    segment(p, knee, foot, 3.0, cloth);
    // The boot points forward, so a mirrored sprite is easy to tell apart.
    segment(p, foot, foot + QPointF(2.5, 0.0), 2.5, Boot);
}

void arm(QPainter& p, QPointF shoulder, QPointF elbow, QPointF hand, const QColor& sleeve,
         const QColor& skin) {
    segment(p, shoulder, elbow, 3.0, sleeve);
    segment(p, elbow, hand, 2.5, skin);
}

void drawHero(QPainter& p, const Pose& pose, QPointF cellOrigin) {
    // Stand the hero on the ground (less the lift): the lowest foot decides.
    Joints probe = skeleton(pose, {15.0, 0.0});
    const double lowest = std::max(probe.nearFoot.y(), probe.farFoot.y()) + 1.5;
    double hipY = Ground - pose.lift - lowest;
    // A stretched jump is taller than the cell: keep the cap and hands inside.
    const double top =
        std::min({probe.head.y() - 6.5, probe.nearHand.y() - 2.0, probe.farHand.y() - 2.0});
    hipY = std::max(hipY, 1.0 - top);
    const Joints j = skeleton(pose, cellOrigin + QPointF(15.0, hipY));

    // Shadow: it shrinks as the hero rises.
    const double shadow = std::max(3.0, 9.0 - pose.lift * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QPointF(cellOrigin.x() + 16.0, cellOrigin.y() + Ground), shadow, 1.5);

    arm(p, j.shoulder, j.farElbow, j.farHand, ShirtShade, SkinShade);
    leg(p, j.hip, j.farKnee, j.farFoot, TrousersShade);

    // Backpack on the back.
    {
        const QPointF back = j.shoulder + QPointF(-4.5, 1.5);
        p.save();
        p.translate(back);
        p.rotate(pose.lean);
        p.setPen(QPen(Outline, 1.0));
        p.setBrush(Pack);
        p.drawRoundedRect(QRectF(-3.0, 0.0, 4.5, 8.0), 1.5, 1.5);
        p.restore();
    }

    segment(p, j.hip, j.shoulder, 7.0, Shirt);
    // Belt.
    segment(p, j.hip + QPointF(-2.0, 0.0), j.hip + QPointF(2.0, 0.0), 1.5, Outline);

    // Head: a cap with its brim and an eye and a nose on the facing side.
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(Skin);
    p.drawEllipse(j.head, 5.5, 5.5);
    QPainterPath cap;
    cap.moveTo(j.head + QPointF(-5.8, 0.0));
    cap.arcTo(QRectF(j.head - QPointF(5.8, 5.8), QSizeF(11.6, 11.6)), 180.0, -180.0);
    cap.lineTo(j.head + QPointF(9.0, 0.5));
    cap.lineTo(j.head + QPointF(5.0, 1.0));
    cap.lineTo(j.head + QPointF(-5.8, 0.5));
    cap.closeSubpath();
    p.setBrush(Cap);
    p.drawPath(cap);
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.drawEllipse(j.head + QPointF(2.8, 2.2), 1.0, 1.3);
    p.setBrush(SkinShade);
    p.drawEllipse(j.head + QPointF(5.6, 3.4), 1.1, 0.9);

    leg(p, j.hip, j.nearKnee, j.nearFoot, Trousers);
    arm(p, j.shoulder, j.nearElbow, j.nearHand, Shirt, Skin);
}

std::vector<Sprite> sprites() {
    std::vector<Sprite> result;
    for (int i = 0; i < 6; ++i) {
        const double phase = 2.0 * std::numbers::pi * i / 6.0;
        const double s = std::sin(phase);
        const double c = std::cos(phase);
        const double cf = std::cos(phase + std::numbers::pi);
        Pose pose;
        pose.nearLeg = {30.0 * s, 6.0 + 40.0 * std::max(0.0, c)};
        pose.farLeg = {-30.0 * s, 6.0 + 40.0 * std::max(0.0, cf)};
        pose.nearArm = {-32.0 * s, 25.0 + 15.0 * std::max(0.0, -s)};
        pose.farArm = {32.0 * s, 25.0 + 15.0 * std::max(0.0, s)};
        pose.lean = 7.0;
        result.push_back({QString("hero_walk_%1").arg(i + 1, 2, 10, QChar('0')), pose});
    }
    const Pose jump[6] = {
        // crouch, arms swung back
        {{55, 105}, {45, 95}, {-45, 20}, {-35, 20}, 22, 0},
        // take-off: legs stretched, arms up
        {{-5, 5}, {-18, 10}, {125, 25}, {110, 25}, 8, 2},
        // rising: knees drawn up
        {{65, 110}, {45, 95}, {140, 20}, {125, 20}, 4, 9},
        // top of the jump: tucked, arms forward
        {{85, 135}, {70, 125}, {100, 30}, {85, 30}, 10, 11},
        // falling: legs reaching for the ground, arms out
        {{22, 30}, {5, 20}, {125, 0}, {105, 0}, 2, 6},
        // landing: knees give, arms forward
        {{48, 85}, {40, 80}, {50, 40}, {35, 40}, 18, 0},
    };
    for (int i = 0; i < 6; ++i)
        result.push_back({QString("hero_jump_%1").arg(i + 1, 2, 10, QChar('0')), jump[i]});
    return result;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const std::vector<Sprite> list = sprites();
    const int rows = static_cast<int>((list.size() + Columns - 1) / Columns);

    QImage image(CellWidth * Columns, CellHeight * rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QByteArray definitions;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < list.size(); ++i) {
            const int x = static_cast<int>(i % Columns) * CellWidth;
            const int y = static_cast<int>(i / Columns) * CellHeight;
            painter.save();
            painter.setClipRect(x, y, CellWidth, CellHeight);
            drawHero(painter, list[i].pose, QPointF(x, y));
            painter.restore();
            definitions += QString("%1,%2,%3,%4,%5,0,0,0,0\n")
                               .arg(list[i].name)
                               .arg(x)
                               .arg(y)
                               .arg(CellWidth)
                               .arg(CellHeight)
                               .toUtf8();
        }
    }

    QByteArray png;
    {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) ||
            !image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
            std::fputs("make_example_pack: unable to encode the image\n", stderr);
            return 1;
        }
    }
    const QString pngPath = folder.filePath("hero.png");
    const QString txtPath = folder.filePath("hero.txt");
    if (!writeFile(pngPath, png) || !writeFile(txtPath, definitions)) {
        std::fprintf(stderr, "make_example_pack: unable to write into \"%s\"\n",
                     qPrintable(folder.path()));
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(pngPath), qPrintable(txtPath));
    return 0;
}
