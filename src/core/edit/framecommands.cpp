#include "edit/framecommands.h"

#include "pack/remap.h"

#include <algorithm>
#include <numeric>

AddFramesCommand::AddFramesCommand(EditHistory& history, Animation* animation,
                                   const std::vector<int>& sprites)
    : EditCommand(history, QStringLiteral("Add Frames")), animation_(animation) {
    Project& p = project();
    for (int i : sprites) {
        if (!p.Sprites.isValid(i) || p.Sprites.text(i).isEmpty())
            continue;
        frames_.push_back(
            {p.Sprites.text(i), makeFrame(*p.Sprites.object(i), p.AnimProject.NextFrameId++)});
    }
}

void AddFramesCommand::redo() {
    FrameList& frames = animation_->Frames;
    first_ = frames.count();
    for (auto& entry : frames_)
        frames.append(std::move(entry.text), std::move(entry.object));
    frames_.clear();
    std::vector<int> rows(size_t(frames.count() - first_));
    std::iota(rows.begin(), rows.end(), first_);
    focusOn(animation_, std::move(rows));
}

void AddFramesCommand::undo() {
    FrameList& frames = animation_->Frames;
    std::vector<FrameList::Entry> taken;
    while (frames.count() > first_)
        taken.push_back(frames.takeEntry(frames.count() - 1));
    frames_.assign(std::make_move_iterator(taken.rbegin()), std::make_move_iterator(taken.rend()));
    // The frame now last stands where the added ones were.
    focusOn(animation_, first_ > 0 ? std::vector<int>{first_ - 1} : std::vector<int>{});
}

InsertFramesCommand::InsertFramesCommand(EditHistory& history, Animation* animation, int position,
                                         const std::vector<FrameSource>& sources,
                                         const QString& text)
    : EditCommand(history, text), animation_(animation),
      position_(std::clamp(position, 0, animation->Frames.count())) {
    Project& p = project();
    for (const FrameSource& source : sources) {
        if (!p.Sprites.isValid(source.sprite) || p.Sprites.text(source.sprite).isEmpty())
            continue;
        auto frame = makeFrame(*p.Sprites.object(source.sprite), p.AnimProject.NextFrameId++);
        frame->FlipX = source.flipX;
        frame->FlipY = source.flipY;
        frames_.push_back({p.Sprites.text(source.sprite), std::move(frame)});
    }
    count_ = int(frames_.size());
}

void InsertFramesCommand::redo() {
    FrameList& frames = animation_->Frames;
    int at = position_;
    for (auto& entry : frames_)
        frames.insert(at++, std::move(entry.text), std::move(entry.object));
    frames_.clear();
    previousStop_ = animation_->StopOnFrame;
    if (previousStop_ >= position_)
        animation_->StopOnFrame = previousStop_ + count_;
    announceAnimation(animation_);
    std::vector<int> rows(static_cast<size_t>(count_));
    std::iota(rows.begin(), rows.end(), position_);
    focusOn(animation_, std::move(rows));
}

void InsertFramesCommand::undo() {
    FrameList& frames = animation_->Frames;
    for (int k = 0; k < count_; ++k)
        frames_.push_back(frames.takeEntry(position_));
    animation_->StopOnFrame = previousStop_;
    announceAnimation(animation_);
    const int remaining = frames.count();
    focusOn(animation_, remaining > 0 ? std::vector<int>{std::min(position_, remaining - 1)}
                                      : std::vector<int>{});
}

DeleteFramesCommand::DeleteFramesCommand(EditHistory& history, Animation* animation,
                                         std::vector<int> rows, const QString& text)
    : EditCommand(history, text), animation_(animation), rows_(std::move(rows)) {}

void DeleteFramesCommand::redo() {
    previousStop_ = animation_->StopOnFrame;
    int32_t stop = previousStop_;
    removed_.clear();
    removed_.reserve(rows_.size());
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        stop = stopFrameAfterRemoval(stop, *it);
        removed_.push_back(animation_->Frames.takeEntry(*it));
    }
    animation_->StopOnFrame = stop;
    announceAnimation(animation_);
    const int remaining = animation_->Frames.count();
    focusOn(animation_, remaining > 0 ? std::vector<int>{std::min(rows_.front(), remaining - 1)}
                                      : std::vector<int>{});
}

void DeleteFramesCommand::undo() {
    // Back in the opposite order: each frame returns to the position it had.
    for (size_t k = removed_.size(); k-- > 0;) {
        const int row = rows_[rows_.size() - 1 - k];
        animation_->Frames.insert(row, std::move(removed_[k].text), std::move(removed_[k].object));
    }
    removed_.clear();
    animation_->StopOnFrame = previousStop_;
    announceAnimation(animation_);
    focusOn(animation_, rows_);
}

MoveFrameCommand::MoveFrameCommand(EditHistory& history, Animation* animation, int from, int to)
    : EditCommand(history, QStringLiteral("Move Frame")), animation_(animation), from_(from),
      to_(to) {}

void MoveFrameCommand::redo() {
    previousStop_ = animation_->StopOnFrame;
    animation_->Frames.move(from_, to_);
    animation_->StopOnFrame = stopFrameAfterMove(previousStop_, from_, to_);
    announceAnimation(animation_);
    focusOn(animation_, {to_});
}

void MoveFrameCommand::undo() {
    animation_->Frames.move(to_, from_);
    animation_->StopOnFrame = previousStop_;
    announceAnimation(animation_);
    focusOn(animation_, {from_});
}

namespace {

const ChangeValue<Frame, FrameFlips>::Field flipsField{
    [](const Frame& frame) {
        return FrameFlips{frame.FlipX, frame.FlipY};
    },
    [](Frame& frame, const FrameFlips& flips) {
        frame.FlipX = flips.x;
        frame.FlipY = flips.y;
    }};

// The stop frame is shown; once there is none, the frame that was.
const ChangeValue<Animation, int32_t>::Field stopFrameField{
    [](const Animation& animation) { return animation.StopOnFrame; },
    [](Animation& animation, const int32_t& stop) { animation.StopOnFrame = stop; }, EditId::None,
    [](const Animation&, const int32_t& now, const int32_t& before) {
        return std::vector<int>{now >= 0 ? now : before};
    }};

// The stop frame it applies to is shown.
const ChangeValue<Animation, bool>::Field excludeStopFrameField{
    [](const Animation& animation) { return animation.ExcludeStopFrame; },
    [](Animation& animation, const bool& exclude) { animation.ExcludeStopFrame = exclude; },
    EditId::None,
    [](const Animation& animation, const bool&, const bool&) {
        return animation.StopOnFrame >= 0 ? std::vector<int>{animation.StopOnFrame}
                                          : std::vector<int>{};
    }};

} // namespace

FlipFramesCommand::FlipFramesCommand(EditHistory& history, Animation* animation,
                                     const std::vector<int>& rows, bool flipX, bool flipY,
                                     const QString& text)
    : ChangeValue(history, text, flipsField, animation, rows, FrameFlips{flipX, flipY}) {}

SetStopFrameCommand::SetStopFrameCommand(EditHistory& history, Animation* animation, int32_t stop)
    : ChangeValue(history, QStringLiteral("Stop Frame"), stopFrameField, animation, stop) {}

SetExcludeStopFrameCommand::SetExcludeStopFrameCommand(EditHistory& history, Animation* animation,
                                                       bool exclude)
    : ChangeValue(history, QStringLiteral("Exclude from Animation"), excludeStopFrameField,
                  animation, exclude) {}
