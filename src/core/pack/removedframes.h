#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What a load or a reload removed from a project: the frames whose sprite the
// texture pack does not define. One report for every place that removes
// frames (opening a project, reloading its pack, framelo), so the editor shows
// and framelo prints the same words.
class RemovedFramesReport {
public:
    // Longest list of names the text spells out; the rest are counted.
    static constexpr int NamesShown = 20;

    // One removed frame, of the animation whose list text is `animation`,
    // showing the sprite `spriteName`.
    void add(const QString& animation, const QString& spriteName);
    // Adds what `later` holds, as if its frames had been added here one by
    // one after the ones already counted.
    void append(const RemovedFramesReport& later);

    bool isEmpty() const { return frames_ == 0; }
    int frameCount() const { return frames_; }
    // The animations that lost frames, in the order first met, with how many
    // each lost. Animations sharing a name are counted together.
    const std::vector<std::pair<QString, int>>& animations() const { return animations_; }
    // The missing sprite names, each once, in the order first met.
    const QStringList& missingSprites() const { return sprites_; }

    // The report in three lines, for example:
    //   3 frames were removed: their sprites are not in the texture pack.
    //   Animations: "WALK" (2 frames), "JUMP" (1 frame)
    //   Missing sprites: "walk_2", "jump_1"
    // Empty when nothing was removed.
    QString text() const;

private:
    void addFrames(const QString& animation, int frames);
    void addSprite(const QString& spriteName);

    int frames_ = 0;
    std::vector<std::pair<QString, int>> animations_;
    QHash<QString, int> animationIndex_;
    QStringList sprites_;
    QHash<QString, int> spriteIndex_;
};
