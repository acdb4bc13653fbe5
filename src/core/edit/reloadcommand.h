#pragma once

#include "edit/edithistory.h"
#include "pack/packsnapshot.h"

#include <optional>

// Puts a texture pack read from disk into the project and brings every frame
// of every animation up to date with it (applyTexturePack): a frame takes
// the rectangle and index of the last sprite of its name and its position as
// FrameId, and a frame whose sprite is gone is removed. Undo swaps the
// previous pack back and returns every frame to its place with its values,
// flags and stop frames.
class ReloadTexturePackCommand : public EditCommand {
public:
    ReloadTexturePackCommand(EditHistory& history, TexturePackSnapshot pack);
    // A pack identical to the project's, with every frame up to date, is no
    // step; frames whose identifiers alone are not by position yet (after an
    // Open) do not make one either.
    bool changesAnything() const override;
    // The answer of changesAnything() when it was found elsewhere, against
    // the same project (a reload reads and compares beside the window).
    void setChangesAnything(bool changes) { changes_ = changes; }
    // The identifiers were numbered by position already, beside the window,
    // while the project stood still.
    void setFramesNumbered() { numbered_ = true; }
    // The identifiers are numbered by position all the same.
    void refused() override;
    // Rectangles and identifiers are not saved: only removed frames change
    // what a save writes.
    bool changesSavedContent() const override { return !report().isEmpty(); }
    void redo() override;
    void undo() override;

    // The frames the reload removed (known once it has run).
    const RemovedFramesReport& report() const { return change_.report(); }

private:
    std::optional<TexturePackSnapshot> pack_; // until the first run
    mutable std::optional<bool> changes_;     // the comparison, made once
    bool numbered_ = false;
    TexturePackChange change_;
};
