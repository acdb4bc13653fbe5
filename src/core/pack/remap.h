#pragma once

#include "model/model.h"
#include "pack/removedframes.h"

#include <vector>

// The stop frame after the frame at `removed` has gone: cleared when it was
// that frame, one lower when it came after it.
int stopFrameAfterRemoval(int stopOnFrame, int removed);

// The stop frame after the frame at `from` has moved to `to`: it stays on its
// frame, and the frames in between shift by one toward the gap.
int stopFrameAfterMove(int stopOnFrame, int from, int to);

struct RemapPlan;

// What remapFrames changed, kept so that the re-mapping can be taken back and
// done again (the undo step of a reload). While the re-mapping is in effect
// the removed frames are held here.
class RemapRecord {
public:
    RemapRecord() = default;
    RemapRecord(RemapRecord&&) = default;
    RemapRecord& operator=(RemapRecord&&) = default;

    // Puts every frame back where and as it was, and every stop frame.
    void undo();
    // Does the same re-mapping again after undo.
    void redo();
    // The frames removed, animations and frames in list order.
    RemovedFramesReport report() const;

private:
    friend bool remapFrames(AnimationList&, const SpriteList&, RemapRecord*, const RemapPlan*);
    struct FrameValues {
        int32_t X, Y, Width, Height, SpriteIndex, FrameId;
        friend bool operator==(const FrameValues&, const FrameValues&) = default;
    };
    struct FrameChange {
        Frame* frame;
        FrameValues before;
        FrameValues after;
    };
    struct AnimationChange {
        Animation* animation;
        QString name; // the list text when re-mapped, for the report
        int32_t stopBefore;
        int32_t stopAfter;
        std::vector<int> removed;                 // positions, descending
        std::vector<FrameList::Entry> heldFrames; // the removed entries, same order
        std::vector<QString> removedNames;        // their sprite names, same order
    };
    void announce() const;

    AnimationList* animations_ = nullptr;
    std::vector<FrameChange> frameChanges_;
    std::vector<AnimationChange> animationChanges_; // last animation first
};

// The frames remapFrames would change or remove, found without changing
// anything: on a worker thread, against a project that stands still until
// the plan is used, so that the project's own thread only touches those.
struct RemapPlan {
    struct Step {
        int animation;
        int position;
        const Frame* frame;
        int sprite; // its new sprite's position, -1: removed
    };
    std::vector<Step> steps; // animations last to first, frames last to first
};
RemapPlan planRemap(const AnimationList& animations, const SpriteList& sprites);

// Brings every frame of every animation up to date with a reloaded sprite
// list. A frame takes the rectangle and index of the last sprite of exactly
// its name, and its position (counted before removals, last to first) as its
// FrameId; a frame whose sprite is gone is removed, the stop frame following
// the removal. Names, flip flags and the order of the remaining frames stay.
// Returns true when anything changed, so that the caller can mark the project
// modified. With a record, what changed is kept there (the record is
// replaced). With a plan made for these animations and sprites, only the
// frames it names are visited (a plan that no longer fits is not used).
bool remapFrames(AnimationList& animations, const SpriteList& sprites,
                 RemapRecord* record = nullptr, const RemapPlan* plan = nullptr);

// True when remapFrames would change anything that is shown or saved (a
// rectangle, a sprite index, a removal), without changing it. Identifiers
// alone do not count: they are neither shown nor saved, and a reload that
// only renumbers them must not become an undo step.
bool remapWouldChange(const AnimationList& animations, const SpriteList& sprites);

// Gives every frame its position as FrameId, as remapFrames does; for a
// reload that changes nothing else.
void numberFramesByPosition(AnimationList& animations);
