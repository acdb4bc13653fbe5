#pragma once

#include "edit/changevalue.h"
#include "edit/edithistory.h"
#include "edit/frameclipboard.h"

#include <memory>
#include <vector>

// Appends one new frame per sprite (positions in project.Sprites, in list
// order; sprites without a name are skipped), numbered from NextFrameId.
class AddFramesCommand : public EditCommand {
public:
    AddFramesCommand(EditHistory& history, Animation* animation, const std::vector<int>& sprites);
    bool changesAnything() const override { return !frames_.empty(); }
    void redo() override;
    void undo() override;
    // Position of the first new frame.
    int first() const { return first_; }

private:
    Animation* animation_;
    std::vector<FrameList::Entry> frames_;
    int first_ = 0;
};

// Inserts new frames at `position` of the animation (its end when past
// it): one per source, with the source's flips, numbered from NextFrameId.
// A stop frame at or after the position stays on its frame. Pasting, and
// sprites dropped from the explorer onto the frame list.
class InsertFramesCommand : public EditCommand {
public:
    InsertFramesCommand(EditHistory& history, Animation* animation, int position,
                        const std::vector<FrameSource>& sources, const QString& text);
    bool changesAnything() const override { return count_ > 0; }
    void redo() override;
    void undo() override;
    int position() const { return position_; }

private:
    Animation* animation_;
    int position_;
    int count_ = 0;
    std::vector<FrameList::Entry> frames_;
    int32_t previousStop_ = -1;
};

// Removes frames (positions ascending); the stop frame follows its frame or
// is cleared with it. The command owns the removed frames until undone.
class DeleteFramesCommand : public EditCommand {
public:
    DeleteFramesCommand(EditHistory& history, Animation* animation, std::vector<int> rows,
                        const QString& text);
    bool changesAnything() const override { return !rows_.empty(); }
    void redo() override;
    void undo() override;

private:
    Animation* animation_;
    std::vector<int> rows_;
    std::vector<FrameList::Entry> removed_; // in the order taken: last row first
    int32_t previousStop_ = -1;
};

// Moves one frame; the stop frame stays on its frame.
class MoveFrameCommand : public EditCommand {
public:
    MoveFrameCommand(EditHistory& history, Animation* animation, int from, int to);
    bool changesAnything() const override { return from_ != to_; }
    void redo() override;
    void undo() override;

private:
    Animation* animation_;
    int from_;
    int to_;
    int32_t previousStop_ = -1;
};

// A frame's FlipX and FlipY, set together from the two boxes.
struct FrameFlips {
    bool x = false;
    bool y = false;
    bool operator==(const FrameFlips&) const = default;
};

// Sets FlipX and FlipY of the frames at `rows` (rows whose text is empty are
// left alone). `text` names the box the user clicked.
class FlipFramesCommand : public ChangeValue<Frame, FrameFlips> {
public:
    FlipFramesCommand(EditHistory& history, Animation* animation, const std::vector<int>& rows,
                      bool flipX, bool flipY, const QString& text);
};

// Sets the animation's StopOnFrame (-1: none).
class SetStopFrameCommand : public ChangeValue<Animation, int32_t> {
public:
    SetStopFrameCommand(EditHistory& history, Animation* animation, int32_t stop);
};

// Sets the animation's ExcludeStopFrame.
class SetExcludeStopFrameCommand : public ChangeValue<Animation, bool> {
public:
    SetExcludeStopFrameCommand(EditHistory& history, Animation* animation, bool exclude);
};
