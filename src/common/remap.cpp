#include "remap.h"

#include <vector>

namespace {

// Updates one frame from its sprite; true when a value differed.
bool takeOver(tspriteInfo& frame, const tSpriteListITEM& sprite, int position) {
    const bool differs = frame.X != sprite.X || frame.Y != sprite.Y ||
                         frame.Width != sprite.Width || frame.Height != sprite.Height ||
                         frame.SpriteIndex != sprite.SpriteIndex || frame.FrameId != position;
    frame.X = sprite.X;
    frame.Y = sprite.Y;
    frame.Width = sprite.Width;
    frame.Height = sprite.Height;
    frame.SpriteIndex = sprite.SpriteIndex;
    frame.FrameId = position;
    return differs;
}

// Removes the entries at the given positions (descending). Taking an entry
// shifts every entry after it, so many removals from a long list would cost
// the square of its length; then the tail from the first removal on is taken
// off the end instead and its survivors appended again, which costs its length
// once. Either way each change reaches the list's observer as ordinary row
// removals and insertions.
void removeFrames(FrameList& frames, const std::vector<int>& descending) {
    const int count = frames.count();
    const int first = descending.back();
    qint64 shifting = 0; // entries moved by taking one at a time
    for (size_t k = 0; k < descending.size(); ++k)
        shifting += count - descending[k] - 1 - qint64(k);
    const qint64 rebuilding = 2 * qint64(count - first);
    if (shifting <= 4 * rebuilding) {
        for (int position : descending)
            frames.take(position);
        return;
    }
    std::vector<FrameList::Entry> tail;
    tail.reserve(size_t(count - first));
    for (int position = count - 1; position >= first; --position) {
        QString text = frames.text(position);
        tail.push_back({std::move(text), frames.take(position)});
    }
    // tail[i] held position count - 1 - i: walk it back to append the
    // survivors in their order.
    size_t removal = descending.size();
    for (size_t i = tail.size(); i-- > 0;) {
        const int position = count - 1 - int(i);
        if (removal > 0 && descending[removal - 1] == position) {
            --removal;
            continue;
        }
        frames.append(std::move(tail[i].text), std::move(tail[i].object));
    }
}

} // namespace

int stopFrameAfterRemoval(int stopOnFrame, int removed) {
    if (stopOnFrame == removed)
        return -1;
    if (stopOnFrame > removed)
        return stopOnFrame - 1;
    return stopOnFrame;
}

int stopFrameAfterMove(int stopOnFrame, int from, int to) {
    if (stopOnFrame == from)
        return to;
    if (from < stopOnFrame && stopOnFrame <= to)
        return stopOnFrame - 1;
    if (to <= stopOnFrame && stopOnFrame < from)
        return stopOnFrame + 1;
    return stopOnFrame;
}

bool remapFrames(AnimationList& animations, const SpriteList& sprites) {
    const SpriteNameIndex index(sprites, SpriteNameIndex::Match::Last);
    // Most frames still stand at the position their sprite had: where that
    // sprite has the frame's name and is the last of its name, it is the one
    // the look-up would find, and a plain comparison replaces the hashing.
    std::vector<char> lastOfName(size_t(sprites.count()), 0);
    for (int i = 0; i < sprites.count(); ++i) {
        if (index.find(sprites.object(i)->SpriteName) == i)
            lastOfName[size_t(i)] = 1;
    }
    const auto find = [&](const tspriteInfo& frame) {
        const int guess = frame.SpriteIndex;
        if (guess >= 0 && guess < sprites.count() && lastOfName[size_t(guess)] &&
            sprites.object(guess)->SpriteName == frame.SpriteName)
            return guess;
        return index.find(frame.SpriteName);
    };
    bool changed = false;
    std::vector<int> removals;
    for (int a = animations.count() - 1; a >= 0; --a) {
        tAnimInfo* animation = animations.object(a);
        if (!animation)
            continue;
        FrameList& frames = animation->Frames;
        removals.clear();
        for (int p = frames.count() - 1; p >= 0; --p) {
            tspriteInfo* frame = frames.object(p);
            if (!frame)
                continue;
            const int found = find(*frame);
            if (found >= 0) {
                if (takeOver(*frame, *sprites.object(found), p)) {
                    frames.notifyChanged(p);
                    changed = true;
                }
            } else {
                animation->StopOnFrame = stopFrameAfterRemoval(animation->StopOnFrame, p);
                removals.push_back(p);
            }
        }
        if (!removals.empty()) {
            removeFrames(frames, removals);
            changed = true;
        }
    }
    return changed;
}
