#include "edit/framecommands.h"

#include "pack/remap.h"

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
    focusOn(animation_);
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

FlipFramesCommand::FlipFramesCommand(EditHistory& history, Animation* animation,
                                     const std::vector<int>& rows, bool flipX, bool flipY,
                                     const QString& text)
    : EditCommand(history, text), animation_(animation), flipX_(flipX), flipY_(flipY) {
    const FrameList& frames = animation->Frames;
    for (int row : rows) {
        if (!frames.isValid(row) || frames.text(row).isEmpty())
            continue;
        const Frame& frame = *frames.object(row);
        if (frame.FlipX != flipX || frame.FlipY != flipY)
            changes_.push_back({row, frame.FlipX, frame.FlipY});
    }
}

void FlipFramesCommand::apply(bool forward) {
    std::vector<int> rows;
    rows.reserve(changes_.size());
    for (const Change& change : changes_) {
        Frame& frame = *animation_->Frames.object(change.row);
        frame.FlipX = forward ? flipX_ : change.flipX;
        frame.FlipY = forward ? flipY_ : change.flipY;
        animation_->Frames.notifyChanged(change.row);
        rows.push_back(change.row);
    }
    focusOn(animation_, std::move(rows));
}

void FlipFramesCommand::redo() {
    apply(true);
}

void FlipFramesCommand::undo() {
    apply(false);
}

SetStopFrameCommand::SetStopFrameCommand(EditHistory& history, Animation* animation, int32_t stop)
    : EditCommand(history, QStringLiteral("Stop Frame")), animation_(animation), stop_(stop),
      previous_(animation->StopOnFrame) {}

void SetStopFrameCommand::redo() {
    animation_->StopOnFrame = stop_;
    announceAnimation(animation_);
    focusOn(animation_, stop_ >= 0 ? std::vector<int>{stop_} : std::vector<int>{previous_});
}

void SetStopFrameCommand::undo() {
    animation_->StopOnFrame = previous_;
    announceAnimation(animation_);
    focusOn(animation_, previous_ >= 0 ? std::vector<int>{previous_} : std::vector<int>{stop_});
}

SetExcludeStopFrameCommand::SetExcludeStopFrameCommand(EditHistory& history, Animation* animation,
                                                       bool exclude)
    : EditCommand(history, QStringLiteral("Exclude from Animation")), animation_(animation),
      exclude_(exclude), previous_(animation->ExcludeStopFrame) {}

void SetExcludeStopFrameCommand::redo() {
    animation_->ExcludeStopFrame = exclude_;
    announceAnimation(animation_);
    focusOn(animation_, animation_->StopOnFrame >= 0 ? std::vector<int>{animation_->StopOnFrame}
                                                     : std::vector<int>{});
}

void SetExcludeStopFrameCommand::undo() {
    animation_->ExcludeStopFrame = previous_;
    announceAnimation(animation_);
    focusOn(animation_, animation_->StopOnFrame >= 0 ? std::vector<int>{animation_->StopOnFrame}
                                                     : std::vector<int>{});
}
