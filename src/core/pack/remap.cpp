#include "pack/remap.h"

#include <optional>
#include <vector>

namespace {

// Finds the sprite a frame re-maps to: the last sprite of exactly its name.
class SpriteFinder {
public:
    explicit SpriteFinder(const SpriteList& sprites)
        : sprites_(sprites), index_(sprites, SpriteNameIndex::Match::Last),
          lastOfName_(size_t(sprites.count()), 0) {
        // Most frames still stand at the position their sprite had: where
        // that sprite has the frame's name and is the last of its name, it is
        // the one the look-up would find, and a plain comparison replaces the
        // hashing.
        for (int i = 0; i < sprites.count(); ++i) {
            if (index_.find(sprites.object(i)->SpriteName) == i)
                lastOfName_[size_t(i)] = 1;
        }
    }
    // Position in the sprite list, or -1.
    int find(const Frame& frame) const {
        const int guess = frame.SpriteIndex;
        if (guess >= 0 && guess < sprites_.count() && lastOfName_[size_t(guess)] &&
            sprites_.object(guess)->SpriteName == frame.SpriteName)
            return guess;
        return index_.find(frame.SpriteName);
    }

private:
    const SpriteList& sprites_;
    SpriteNameIndex index_;
    std::vector<char> lastOfName_;
};

bool differsInPlace(const Frame& frame, const Sprite& sprite) {
    return frame.X != sprite.X || frame.Y != sprite.Y || frame.Width != sprite.Width ||
           frame.Height != sprite.Height || frame.SpriteIndex != sprite.SpriteIndex;
}

bool differs(const Frame& frame, const Sprite& sprite, int position) {
    return differsInPlace(frame, sprite) || frame.FrameId != position;
}

// Many single removals or insertions in a long list cost the square of its
// length, because each shifts every entry after it; then the tail from the
// first position on is taken off the end instead and rebuilt, which costs its
// length once. Either way each change reaches the list's observers as
// ordinary row removals and insertions.
bool rebuildTail(qint64 shifting, qint64 tailLength) {
    return shifting > 8 * tailLength;
}

// Removes the entries at the given positions (descending) and hands them back
// in the same order.
std::vector<FrameList::Entry> removeFrames(FrameList& frames, const std::vector<int>& descending) {
    std::vector<FrameList::Entry> removed(descending.size());
    const int count = frames.count();
    const int first = descending.back();
    qint64 shifting = 0; // entries moved by taking one at a time
    for (size_t k = 0; k < descending.size(); ++k)
        shifting += count - descending[k] - 1 - qint64(k);
    if (!rebuildTail(shifting, count - first)) {
        for (size_t k = 0; k < descending.size(); ++k)
            removed[k] = frames.takeEntry(descending[k]);
        return removed;
    }
    std::vector<FrameList::Entry> tail;
    tail.reserve(size_t(count - first));
    for (int position = count - 1; position >= first; --position)
        tail.push_back(frames.takeEntry(position));
    // tail[i] held position count - 1 - i: walk it back to append the
    // survivors in their order.
    size_t removal = descending.size();
    for (size_t i = tail.size(); i-- > 0;) {
        const int position = count - 1 - int(i);
        if (removal > 0 && descending[removal - 1] == position) {
            --removal;
            removed[removal] = std::move(tail[i]);
            continue;
        }
        frames.append(std::move(tail[i].text), std::move(tail[i].object));
    }
    return removed;
}

// Puts entries back at the given positions (descending, the positions they
// had before removeFrames took them), the entries in the same order.
void insertFrames(FrameList& frames, const std::vector<int>& descending,
                  std::vector<FrameList::Entry>& entries) {
    const int finalCount = frames.count() + int(descending.size());
    const int first = descending.back();
    qint64 shifting = 0;
    for (size_t k = 0; k < descending.size(); ++k)
        shifting += finalCount - descending[k] - 1;
    if (!rebuildTail(shifting, finalCount - first)) {
        for (size_t k = descending.size(); k-- > 0;)
            frames.insert(descending[k], std::move(entries[k].text), std::move(entries[k].object));
        return;
    }
    std::vector<FrameList::Entry> tail; // the survivors from `first` on, last first
    tail.reserve(size_t(frames.count() - first));
    for (int position = frames.count() - 1; position >= first; --position)
        tail.push_back(frames.takeEntry(position));
    size_t insertion = descending.size();
    for (int position = first; position < finalCount; ++position) {
        if (insertion > 0 && descending[insertion - 1] == position) {
            --insertion;
            frames.append(std::move(entries[insertion].text), std::move(entries[insertion].object));
            continue;
        }
        FrameList::Entry& survivor = tail.back();
        frames.append(std::move(survivor.text), std::move(survivor.object));
        tail.pop_back();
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

RemapPlan planRemap(const AnimationList& animations, const SpriteList& sprites) {
    RemapPlan plan;
    if (animations.isEmpty())
        return plan;
    const SpriteFinder finder(sprites);
    for (int a = animations.count() - 1; a >= 0; --a) {
        const Animation* animation = animations.object(a);
        if (!animation)
            continue;
        const FrameList& frames = animation->Frames;
        for (int p = frames.count() - 1; p >= 0; --p) {
            const Frame* frame = frames.object(p);
            if (!frame)
                continue;
            const int found = finder.find(*frame);
            if (found < 0 || differs(*frame, *sprites.object(found), p))
                plan.steps.push_back({a, p, frame, found});
        }
    }
    return plan;
}

namespace {

bool planFits(const RemapPlan& plan, const AnimationList& animations, const SpriteList& sprites) {
    for (const RemapPlan::Step& step : plan.steps) {
        if (!animations.isValid(step.animation))
            return false;
        const FrameList& frames = animations.object(step.animation)->Frames;
        if (!frames.isValid(step.position) || frames.object(step.position) != step.frame ||
            step.sprite >= sprites.count())
            return false;
    }
    return true;
}

} // namespace

bool remapFrames(AnimationList& animations, const SpriteList& sprites, RemapRecord* record,
                 const RemapPlan* plan) {
    if (record) {
        *record = RemapRecord();
        record->animations_ = &animations;
    }
    // Opening a pack or a project applies it before there is any frame: no
    // look-up table to build.
    if (animations.isEmpty())
        return false;
    if (plan && !planFits(*plan, animations, sprites))
        plan = nullptr;
    std::optional<SpriteFinder> finder;
    if (!plan)
        finder.emplace(sprites);
    size_t nextStep = 0;
    bool changed = false;
    std::vector<int> removals;
    std::vector<QString> removedNames;
    for (int a = animations.count() - 1; a >= 0; --a) {
        Animation* animation = animations.object(a);
        if (!animation)
            continue;
        FrameList& frames = animation->Frames;
        const int32_t stopBefore = animation->StopOnFrame;
        removals.clear();
        removedNames.clear();
        // The frames to look at, last to first: those the plan names, or all.
        int p = frames.count();
        const auto nextFrame = [&](int& found) {
            if (plan) {
                if (nextStep >= plan->steps.size() || plan->steps[nextStep].animation != a)
                    return false;
                p = plan->steps[nextStep].position;
                found = plan->steps[nextStep++].sprite;
                return true;
            }
            if (--p < 0)
                return false;
            found = frames.object(p) ? finder->find(*frames.object(p)) : -1;
            return true;
        };
        int found = -1;
        while (nextFrame(found)) {
            Frame* frame = frames.object(p);
            if (!frame)
                continue;
            if (found < 0) {
                animation->StopOnFrame = stopFrameAfterRemoval(animation->StopOnFrame, p);
                removals.push_back(p);
                if (record)
                    removedNames.push_back(frame->SpriteName);
                continue;
            }
            const Sprite& s = *sprites.object(found);
            if (!differs(*frame, s, p))
                continue;
            if (record)
                record->frameChanges_.push_back({frame,
                                                 {frame->X, frame->Y, frame->Width, frame->Height,
                                                  frame->SpriteIndex, frame->FrameId},
                                                 {s.X, s.Y, s.Width, s.Height, s.SpriteIndex, p}});
            frame->X = s.X;
            frame->Y = s.Y;
            frame->Width = s.Width;
            frame->Height = s.Height;
            frame->SpriteIndex = s.SpriteIndex;
            frame->FrameId = p;
            frames.notifyChanged(p);
            changed = true;
        }
        if (removals.empty())
            continue;
        changed = true;
        std::vector<FrameList::Entry> taken = removeFrames(frames, removals);
        // The stop frame's row colour and the animation's settings follow.
        animations.notifyChanged(a);
        frames.notifyAllChanged();
        if (record)
            record->animationChanges_.push_back({animation, animations.text(a), stopBefore,
                                                 animation->StopOnFrame, removals, std::move(taken),
                                                 removedNames});
    }
    return changed;
}

bool remapWouldChange(const AnimationList& animations, const SpriteList& sprites) {
    const SpriteFinder finder(sprites);
    for (int a = 0; a < animations.count(); ++a) {
        const Animation* animation = animations.object(a);
        if (!animation)
            continue;
        const FrameList& frames = animation->Frames;
        for (int p = 0; p < frames.count(); ++p) {
            const Frame* frame = frames.object(p);
            if (!frame)
                continue;
            const int found = finder.find(*frame);
            if (found < 0 || differsInPlace(*frame, *sprites.object(found)))
                return true;
        }
    }
    return false;
}

void numberFramesByPosition(AnimationList& animations) {
    for (int a = 0; a < animations.count(); ++a) {
        FrameList& frames = animations.object(a)->Frames;
        for (int p = 0; p < frames.count(); ++p)
            frames.object(p)->FrameId = p;
    }
}

void RemapRecord::undo() {
    for (AnimationChange& change : animationChanges_) {
        insertFrames(change.animation->Frames, change.removed, change.heldFrames);
        change.heldFrames.clear();
        change.animation->StopOnFrame = change.stopBefore;
    }
    for (const FrameChange& c : frameChanges_) {
        const FrameValues& v = c.before;
        Frame& f = *c.frame;
        f.X = v.X, f.Y = v.Y, f.Width = v.Width, f.Height = v.Height;
        f.SpriteIndex = v.SpriteIndex, f.FrameId = v.FrameId;
    }
    announce();
}

void RemapRecord::redo() {
    for (const FrameChange& c : frameChanges_) {
        const FrameValues& v = c.after;
        Frame& f = *c.frame;
        f.X = v.X, f.Y = v.Y, f.Width = v.Width, f.Height = v.Height;
        f.SpriteIndex = v.SpriteIndex, f.FrameId = v.FrameId;
    }
    for (AnimationChange& change : animationChanges_) {
        change.heldFrames = removeFrames(change.animation->Frames, change.removed);
        change.animation->StopOnFrame = change.stopAfter;
    }
    announce();
}

void RemapRecord::announce() const {
    if (!animations_)
        return;
    animations_->notifyAllChanged();
    for (const auto& entry : animations_->entries())
        entry.object->Frames.notifyAllChanged();
}

RemovedFramesReport RemapRecord::report() const {
    RemovedFramesReport report;
    // Recorded last animation first, and each animation's frames last first.
    for (auto change = animationChanges_.rbegin(); change != animationChanges_.rend(); ++change)
        for (auto name = change->removedNames.rbegin(); name != change->removedNames.rend(); ++name)
            report.add(change->name, *name);
    return report;
}
