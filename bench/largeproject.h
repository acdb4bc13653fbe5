// The large project two benchmarks open: 5,000 animations of 100 frames each
// on a small pack of 50,000 sprites, written into a temporary folder.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace largeproject {

constexpr int spriteCount = 50000;
constexpr int animationCount = 5000;
constexpr int framesPerAnimation = 100;

inline QString spriteName(int i) {
    return QStringLiteral("sprite_%1").arg(i, 5, 10, QChar(u'0'));
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// How each frame is written.
struct FrameChoice {
    bool randomFlipX = false; // else XFLIP="0"
    int stopOnFrame = -1;
};

// Writes pack.png, pack.txt and big.bfp into `dir`; returns the project's
// path and its size in `bytes`.
inline QString write(const QDir& dir, FrameChoice choice, qsizetype* bytes = nullptr) {
    QRandomGenerator random(42);
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    image.save(dir.filePath(QStringLiteral("pack.png")));
    QByteArray definitions;
    for (int i = 0; i < spriteCount; ++i)
        definitions += spriteName(i).toUtf8() + "," + QByteArray::number(i % 32 * 8) + "," +
                       QByteArray::number(i / 32 % 32 * 8) + ",8,8,0,0,0,0\n";
    writeFile(dir.filePath(QStringLiteral("pack.txt")), definitions);

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BrevoFrameloProject>\n"
                     "  <projectInfo version=\"1.00\">\n    <gfx_file>pack.png</gfx_file>\n"
                     "    <def_file>pack.txt</def_file>\n"
                     "    <sort_animations>-1</sort_animations>\n  </projectInfo>\n";
    for (int a = 0; a < animationCount; ++a) {
        xml += "  <ANIM loop=\"-1\" name=\"ANIM_" + QByteArray::number(a) +
               "\" speed=\"100\" exclude=\"0\" stoponframe=\"" +
               QByteArray::number(choice.stopOnFrame) + "\">\n";
        for (int f = 0; f < framesPerAnimation; ++f)
            xml += "    <FRAME XFLIP=\"" +
                   QByteArray(choice.randomFlipX && random.bounded(2) ? "-1" : "0") +
                   "\" YFLIP=\"0\">" + spriteName(random.bounded(spriteCount)).toUtf8() +
                   "</FRAME>\n";
        xml += "  </ANIM>\n";
    }
    xml += "</BrevoFrameloProject>\n";
    const QString projectPath = dir.filePath(QStringLiteral("big.bfp"));
    writeFile(projectPath, xml);
    if (bytes)
        *bytes = xml.size();
    return projectPath;
}

} // namespace largeproject
