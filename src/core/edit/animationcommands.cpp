#include "edit/animationcommands.h"

#include <QHash>

AddAnimationCommand::AddAnimationCommand(EditHistory& history, const QString& name, int32_t speed)
    : EditCommand(history, QStringLiteral("Add Animation")), name_(name),
      owned_(makeAnimation(name, speed)), object_(owned_.get()) {}

void AddAnimationCommand::redo() {
    // The first time the mode decides; afterwards the list is as it was then.
    if (position_ < 0)
        position_ = animations().add(name_, std::move(owned_));
    else
        animations().insert(position_, name_, std::move(owned_));
    focusOn(object_);
}

void AddAnimationCommand::undo() {
    owned_ = animations().take(rowOf(object_));
    focusOn(nullptr);
}

DuplicateAnimationCommand::DuplicateAnimationCommand(EditHistory& history, const Animation& source,
                                                     const QString& name)
    : EditCommand(history, QStringLiteral("Duplicate Animation")), name_(name),
      owned_(makeAnimation(name, source.Speed)), object_(owned_.get()) {
    owned_->ExcludeStopFrame = source.ExcludeStopFrame;
    owned_->Loop = source.Loop;
    owned_->StopOnFrame = source.StopOnFrame;
    CloneFrames(source.Frames, owned_->Frames);
}

void DuplicateAnimationCommand::redo() {
    if (position_ < 0)
        position_ = animations().add(name_, std::move(owned_));
    else
        animations().insert(position_, name_, std::move(owned_));
    focusOn(object_);
}

void DuplicateAnimationCommand::undo() {
    owned_ = animations().take(rowOf(object_));
    focusOn(nullptr);
}

RenameAnimationCommand::RenameAnimationCommand(EditHistory& history, const Animation* animation,
                                               const QString& name)
    : EditCommand(history, QStringLiteral("Rename Animation")), animation_(animation), name_(name) {
}

void RenameAnimationCommand::redo() {
    previousRow_ = rowOf(animation_);
    previous_ = animations().text(previousRow_);
    animations().rename(previousRow_, name_);
    focusOn(animation_);
}

void RenameAnimationCommand::undo() {
    // Not rename(): among equal names sorting would not find the old place.
    const int row = rowOf(animation_);
    animations().setText(row, previous_);
    animations().move(row, previousRow_);
    focusOn(animation_);
}

DeleteAnimationCommand::DeleteAnimationCommand(EditHistory& history, const Animation* animation)
    : EditCommand(history, QStringLiteral("Delete Animation")), animation_(animation) {}

void DeleteAnimationCommand::redo() {
    row_ = rowOf(animation_);
    removed_ = animations().takeEntry(row_);
    focusOn(nullptr);
}

void DeleteAnimationCommand::undo() {
    animations().insert(row_, std::move(removed_.text), std::move(removed_.object));
    focusOn(animation_);
}

MoveAnimationCommand::MoveAnimationCommand(EditHistory& history, const Animation* animation, int to)
    : EditCommand(history, QStringLiteral("Move Animation")), animation_(animation), to_(to) {}

bool MoveAnimationCommand::changesAnything() const {
    return history_.project().Animations.indexOfObject(animation_) != to_;
}

void MoveAnimationCommand::redo() {
    from_ = rowOf(animation_);
    animations().move(from_, to_);
    focusOn(animation_);
}

void MoveAnimationCommand::undo() {
    animations().move(to_, from_);
    focusOn(animation_);
}

SortAnimationsCommand::SortAnimationsCommand(EditHistory& history, bool sorted)
    : EditCommand(history, QStringLiteral("Sort Animations Names")), sorted_(sorted) {}

bool SortAnimationsCommand::changesAnything() const {
    return history_.project().Animations.isSorted() != sorted_;
}

void SortAnimationsCommand::redo() {
    AnimationList& list = animations();
    previousOrder_.clear();
    previousOrder_.reserve(size_t(list.count()));
    for (const auto& entry : list.entries())
        previousOrder_.push_back(entry.object.get());
    list.setSorted(sorted_);
    keepSelection();
}

void SortAnimationsCommand::undo() {
    animations().setOrder(!sorted_, previousOrder_);
    keepSelection();
}

SetLoopCommand::SetLoopCommand(EditHistory& history, Animation* animation, bool loop)
    : EditCommand(history, QStringLiteral("Loop")), animation_(animation), loop_(loop),
      previous_(animation->Loop) {}

void SetLoopCommand::redo() {
    animation_->Loop = loop_;
    announceAnimation(animation_);
    focusOn(animation_);
}

void SetLoopCommand::undo() {
    animation_->Loop = previous_;
    announceAnimation(animation_);
    focusOn(animation_);
}

SetSpeedCommand::SetSpeedCommand(EditHistory& history, Animation* animation, int32_t speed)
    : EditCommand(history, QStringLiteral("Speed")), animation_(animation), speed_(speed),
      previous_(animation->Speed) {}

bool SetSpeedCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetSpeedCommand*>(other);
    if (next->animation_ != animation_)
        return false;
    speed_ = next->speed_;
    // Back at the value it started from: the step has nothing left to undo.
    setObsolete(speed_ == previous_);
    return true;
}

void SetSpeedCommand::redo() {
    animation_->Speed = speed_;
    announceAnimation(animation_);
    focusOn(animation_);
}

void SetSpeedCommand::undo() {
    animation_->Speed = previous_;
    announceAnimation(animation_);
    focusOn(animation_);
}
