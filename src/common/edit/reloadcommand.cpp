/*
 * Applies a reloaded texture pack as one undoable edit. swapPack exchanges the project's texture
 * and sprites with those the command holds, so one call both installs and restores a pack. The
 * first redo re-maps every frame and records each value change, each removal and each stop-frame
 * change. Later redos replay those records, and undo reverses them.
 */
#include "reloadcommand.h"

#include "remap.h"

#include <cstring>

namespace {

void setValues(tspriteInfo& frame, int32_t x, int32_t y, int32_t w, int32_t h, int32_t index,
               int32_t id) {
    frame.X = x;
    frame.Y = y;
    frame.Width = w;
    frame.Height = h;
    frame.SpriteIndex = index;
    frame.FrameId = id;
}

} // namespace

ReloadTexturePackCommand::ReloadTexturePackCommand(EditHistory& history, QImage texture,
                                                   std::vector<SpriteList::Entry> sprites)
    : EditCommand(history, QStringLiteral("Update Texture Pack")), texture_(std::move(texture)),
      sprites_(std::move(sprites)) {}

// This exchanges rather than assigns, so after the call the command holds the pack that was
// replaced, and two calls restore the starting state.
void ReloadTexturePackCommand::swapPack() {
    Project& p = project();
    std::swap(p.AnimProject.Texture, texture_);
    sprites_ = p.Sprites.swapEntries(std::move(sprites_));
}

void ReloadTexturePackCommand::remapFirstTime() {
    const SpriteList& sprites = project().Sprites;
    // With Match::Last, when two sprites share a name the frame takes the later one.
    const SpriteNameIndex index(sprites, SpriteNameIndex::Match::Last);
    AnimationList& list = animations();
    // Last to first, as the re-mapping walks: a removal never shifts a frame
    // still to be examined, and FrameId is the position examined.
    for (int a = list.count() - 1; a >= 0; --a) {
        tAnimInfo* animation = list.object(a);
        if (!animation)
            continue;
        FrameList& frames = animation->Frames;
        const int32_t stopBefore = animation->StopOnFrame;
        for (int p = frames.count() - 1; p >= 0; --p) {
            tspriteInfo* frame = frames.object(p);
            if (!frame)
                continue;
            const int found = index.find(frame->SpriteName);
            if (found < 0) {
                // The stop frame is recomputed through stopFrameAfterRemoval for each removed
                // position before the next frame is examined. The recorded position is the frame's
                // position in the list at that moment.
                animation->StopOnFrame = stopFrameAfterRemoval(animation->StopOnFrame, p);
                removals_.push_back({animation, p, frame->SpriteName, frames.takeEntry(p)});
                continue;
            }
            const tSpriteListITEM& s = *sprites.object(found);
            const FrameValues before{frame->X,      frame->Y,           frame->Width,
                                     frame->Height, frame->SpriteIndex, frame->FrameId};
            // FrameId becomes the frame's current position, so a frame whose sprite is unchanged
            // is still recorded when its position differs.
            const FrameValues after{s.X, s.Y, s.Width, s.Height, s.SpriteIndex, p};
            // FrameValues holds six int32_t fields, so the byte comparison covers all six values,
            // and an unchanged frame leaves no record.
            if (std::memcmp(&before, &after, sizeof before) == 0)
                continue;
            setValues(*frame, after.X, after.Y, after.Width, after.Height, after.SpriteIndex,
                      after.FrameId);
            frames.notifyChanged(p);
            changes_.push_back({frame, before, after});
        }
        if (animation->StopOnFrame != stopBefore) {
            stops_.push_back({animation, stopBefore, animation->StopOnFrame});
            announceAnimation(animation);
        }
    }
}

void ReloadTexturePackCommand::redo() {
    swapPack();
    if (!ranOnce_) {
        ranOnce_ = true;
        remapFirstTime();
    } else {
        for (const Change& c : changes_) {
            const FrameValues& v = c.after;
            setValues(*c.frame, v.X, v.Y, v.Width, v.Height, v.SpriteIndex, v.FrameId);
        }
        // Removals were recorded in the order they were taken, so taking them again in that order
        // finds each position as it was the first time.
        for (Removal& r : removals_)
            r.entry = r.animation->Frames.takeEntry(r.position);
        for (const StopChange& s : stops_)
            s.animation->StopOnFrame = s.after;
        announceAll();
    }
    keepSelection();
}

void ReloadTexturePackCommand::undo() {
    // Reinserting in reverse restores each position. Example: frames A, B, C with B and C gone
    // were taken as C at 2, then B at 1, so undo inserts B at 1 and then C at 2.
    for (size_t k = removals_.size(); k-- > 0;) {
        Removal& r = removals_[k];
        r.animation->Frames.insert(r.position, std::move(r.entry.text), std::move(r.entry.object));
    }
    for (const StopChange& s : stops_)
        s.animation->StopOnFrame = s.before;
    for (const Change& c : changes_) {
        const FrameValues& v = c.before;
        setValues(*c.frame, v.X, v.Y, v.Width, v.Height, v.SpriteIndex, v.FrameId);
    }
    announceAll();
    swapPack();
    keepSelection();
}

void ReloadTexturePackCommand::announceAll() {
    AnimationList& list = animations();
    list.notifyAllChanged();
    for (const auto& entry : list.entries())
        entry.object->Frames.notifyAllChanged();
}

// This stays empty until the first redo has run, since only remapFirstTime fills the removals.
std::vector<ReloadTexturePackCommand::RemovedFrame>
ReloadTexturePackCommand::removedFrames() const {
    std::vector<RemovedFrame> removed;
    removed.reserve(removals_.size());
    for (const Removal& r : removals_)
        removed.push_back({r.animation, r.spriteName});
    return removed;
}
