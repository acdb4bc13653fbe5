#pragma once

#include "edithistory.h"

#include <QImage>

#include <vector>

// Puts a reloaded texture pack (image and sprites) into the project and
// brings every frame of every animation up to date with it, as remapFrames
// does: a frame takes the rectangle and index of the last sprite of its
// name, its position as FrameId, and a frame whose sprite is gone is removed.
// Undo swaps the previous pack back and returns every frame to its place with
// its values, flags and stop frames.
class ReloadTexturePackCommand : public EditCommand {
public:
    struct RemovedFrame {
        const tAnimInfo* animation;
        QString spriteName;
    };

    ReloadTexturePackCommand(EditHistory& history, QImage texture,
                             std::vector<SpriteList::Entry> sprites);
    void redo() override;
    void undo() override;

    // The frames the reload removed (known once it has run), last animation
    // and last frame first.
    std::vector<RemovedFrame> removedFrames() const;

private:
    struct FrameValues {
        int32_t X, Y, Width, Height, SpriteIndex, FrameId;
    };
    struct Change {
        tspriteInfo* frame;
        FrameValues before;
        FrameValues after;
    };
    struct Removal {
        tAnimInfo* animation;
        int position;
        QString spriteName;
        FrameList::Entry entry; // held while the reload is done
    };
    struct StopChange {
        tAnimInfo* animation;
        int32_t before;
        int32_t after;
    };
    void remapFirstTime();
    void swapPack();
    void announceAll();

    QImage texture_;
    std::vector<SpriteList::Entry> sprites_;
    bool ranOnce_ = false;
    std::vector<Change> changes_;
    std::vector<Removal> removals_; // in the order taken
    std::vector<StopChange> stops_;
};
