/*
 * Collects the frames dropped because their sprite is missing from the texture pack, totalling
 * them per animation and listing each missing sprite once, then renders a three-line message. Both
 * add and append go through addFrames and addSprite, which keep a vector in first-met order beside
 * a hash from name to position, so a repeated name is merged instead of listed again. text builds
 * its lines from those vectors and caps each list with shortList.
 */
#include "pack/removedframes.h"

#include "frameloerror.h"

#include <algorithm>

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Only exactly 1 is singular, so 0 gives "0 frames".
QString frames(int count) {
    return count == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(count);
}

// The first NamesShown items joined with ", ", then "and N more".
QString shortList(const QStringList& items) {
    // With 25 items, shown is 20 and the text ends " and 5 more"; with 3 items all three are
    // joined and nothing is appended.
    const qsizetype shown = std::min<qsizetype>(items.size(), RemovedFramesReport::NamesShown);
    QString text = items.mid(0, shown).join(QStringLiteral(", "));
    if (items.size() > shown)
        text += QStringLiteral(" and %1 more").arg(items.size() - shown);
    return text;
}

} // namespace

// Each call counts exactly one frame; the sprite is recorded only the first time its name is met.
void RemovedFramesReport::add(const QString& animation, const QString& spriteName) {
    addFrames(animation, 1);
    addSprite(spriteName);
}

// Names already here get later's counts added; new names follow ours in later's own order.
void RemovedFramesReport::append(const RemovedFramesReport& later) {
    for (const auto& [animation, frames] : later.animations_)
        addFrames(animation, frames);
    for (const QString& sprite : later.sprites_)
        addSprite(sprite);
}

void RemovedFramesReport::addFrames(const QString& animation, int frames) {
    frames_ += frames;
    const auto a = animationIndex_.constFind(animation);
    if (a != animationIndex_.constEnd()) {
        animations_[size_t(*a)].second += frames;
    } else {
        // The index is taken before emplace_back, so it is the new pair's position: with two
        // animations held, a third gets index 2.
        animationIndex_.insert(animation, int(animations_.size()));
        animations_.emplace_back(animation, frames);
    }
}

void RemovedFramesReport::addSprite(const QString& spriteName) {
    // A duplicate name changes nothing, which keeps missingSprites free of repeats.
    if (!spriteIndex_.contains(spriteName)) {
        spriteIndex_.insert(spriteName, int(sprites_.size()));
        sprites_.append(spriteName);
    }
}

QString RemovedFramesReport::text() const {
    if (isEmpty())
        return QString();
    QString text =
        frames_ == 1 ? QStringLiteral("1 frame was removed: its sprite is not in the texture pack.")
                     : QStringLiteral("%1 frames were removed: their sprites are not in the "
                                      "texture pack.")
                           .arg(frames_);
    QStringList animations;
    animations.reserve(qsizetype(animations_.size()));
    for (const auto& [name, count] : animations_)
        animations << quoted(name) + QStringLiteral(" (") + frames(count) + QLatin1Char(')');
    QStringList sprites;
    sprites.reserve(sprites_.size());
    for (const QString& name : sprites_)
        sprites << quoted(name);
    // A list of 30 missing sprites shows 20 of them and " and 10 more".
    text += QStringLiteral("\nAnimations: ") + shortList(animations);
    text += QStringLiteral("\nMissing sprites: ") + shortList(sprites);
    // Names come from the files: a NUL or an escape byte is shown, not obeyed.
    return escapeControlCharacters(text);
}
