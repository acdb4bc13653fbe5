#pragma once

// Small texture packs written on the fly, and animations built straight from
// their sprites, for the preview, playback and reload tests.

#include "mainwindow.h"
#include "support/editorfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTest>

#include <QList>

namespace packfixture {

// A picture whose every pixel tells where it is: red and green are x and y
// (x beyond 255 moves the blue channel), so a pixel of the preview names the
// texture pixel it came from.
inline QImage coordinateImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 40 + 100 * (x / 256)));
    return image;
}

inline bool writeText(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    return file.error() == QFile::NoError;
}

// Writes `<dir>/<base>.png` and `<dir>/<base>.txt`; returns the .txt path.
inline QString writePack(const QString& dir, const QString& base, const QImage& image,
                         const QStringList& lines) {
    const QString png = QDir(dir).filePath(base + QStringLiteral(".png"));
    const QString txt = QDir(dir).filePath(base + QStringLiteral(".txt"));
    if (!image.save(png, "PNG") || !writeText(txt, lines))
        return {};
    return txt;
}

// A definition line with zero offsets.
inline QString spriteLine(const QString& name, int x, int y, int w, int h) {
    return QStringLiteral("%1,%2,%3,%4,%5,0,0,0,0").arg(name).arg(x).arg(y).arg(w).arg(h);
}

// A pack `<dir>/pack` of the given sprite names, 4 x 4 each along the top of
// a picture; returns the .txt path.
inline QString writeNamedPack(const QString& dir, const QStringList& names) {
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines << spriteLine(names[i], 4 * i, 0, 4, 4);
    return writePack(dir, QStringLiteral("pack"), coordinateImage(4 * int(names.size()), 4), lines);
}

// Four 8 x 8 sprites side by side along the top of a coordinate image.
inline const QStringList fourSprites{
    spriteLine("walk_1", 0, 0, 8, 8), spriteLine("walk_2", 8, 0, 8, 8),
    spriteLine("walk_3", 16, 0, 8, 8), spriteLine("jump_1", 24, 0, 8, 8)};

// Opens the pack as the New command's second half does (labels, pack path).
inline void openPack(EditorFixture& fixture, const QString& txtPath) {
    fixture.prompts.files.push_back(txtPath);
    fixture.main->chooseTexturePack();
}

// Adds an animation whose frames are the named sprites (the last sprite of
// each name), numbered from the project's counter as the sprite explorer
// numbers them. Returns the animation.
inline Animation* addAnimation(MainWindow& main, const QString& name, const QStringList& sprites,
                               int speed = 250) {
    Project& project = main.project();
    auto animation = makeAnimation(name, speed);
    const SpriteNameIndex index(project.Sprites, SpriteNameIndex::Match::Last);
    for (const QString& sprite : sprites) {
        const int found = index.find(sprite);
        if (found < 0)
            return nullptr;
        animation->Frames.append(
            sprite, makeFrame(*project.Sprites.object(found), project.AnimProject.NextFrameId++));
    }
    Animation* result = animation.get();
    project.Animations.add(name, std::move(animation));
    return result;
}

// Selects the animation and puts its frames in the frame list, current on
// row 0, without running any display routine.
inline void showAnimation(MainWindow& main, Animation* animation) {
    main.selectAnimation(main.project().Animations.indexOfObject(animation));
    main.showFrames(animation);
}

// The sprite names of an animation's frames, in order.
inline QStringList frameNames(const Animation& animation) {
    QStringList names;
    for (int i = 0; i < animation.Frames.count(); ++i)
        names << animation.Frames.object(i)->SpriteName;
    return names;
}

inline QList<int> frameIds(const Animation& animation) {
    QList<int> ids;
    for (int i = 0; i < animation.Frames.count(); ++i)
        ids.push_back(animation.Frames.object(i)->FrameId);
    return ids;
}

} // namespace packfixture
