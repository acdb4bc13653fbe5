#include "edit/animationcommands.h"

#include <QHash>

std::unique_ptr<InsertAnimationCommand>
InsertAnimationCommand::blank(EditHistory& history, const QString& name, int32_t speed) {
    return std::make_unique<InsertAnimationCommand>(history, QStringLiteral("Add Animation"), name,
                                                    makeAnimation(name, speed));
}

std::unique_ptr<InsertAnimationCommand>
InsertAnimationCommand::copyOf(EditHistory& history, const Animation& source, const QString& name) {
    auto copy = cloneAnimation(source);
    copy->Name = cutName(name, MaxAnimNameLength);
    return std::make_unique<InsertAnimationCommand>(history, QStringLiteral("Duplicate Animation"),
                                                    name, std::move(copy));
}

// Names longer than a project file keeps would be cut at the next Open: the
// name is cut here, where the user sees it.
InsertAnimationCommand::InsertAnimationCommand(EditHistory& history, const QString& text,
                                               const QString& name,
                                               std::unique_ptr<Animation> animation)
    : EditCommand(history, text), name_(cutName(name, MaxAnimNameLength)),
      owned_(std::move(animation)), object_(owned_.get()) {}

void InsertAnimationCommand::redo() {
    // The first time the mode decides; afterwards the list is as it was then.
    if (position_ < 0)
        position_ = animations().add(name_, std::move(owned_));
    else
        animations().insert(position_, name_, std::move(owned_));
    focusOn(object_);
}

void InsertAnimationCommand::undo() {
    const int row = rowOf(object_);
    owned_ = animations().take(row);
    focusOnGap(row);
}

RenameAnimationCommand::RenameAnimationCommand(EditHistory& history, const Animation* animation,
                                               const QString& name)
    : EditCommand(history, QStringLiteral("Rename Animation")), animation_(animation),
      name_(cutName(name, MaxAnimNameLength)) {}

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
    focusOnGap(row_);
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

namespace {

const ChangeValue<Animation, bool>::Field loopField{
    [](const Animation& animation) { return animation.Loop; },
    [](Animation& animation, const bool& loop) { animation.Loop = loop; }};

const ChangeValue<Animation, int32_t>::Field speedField{
    [](const Animation& animation) { return animation.Speed; },
    [](Animation& animation, const int32_t& speed) { animation.Speed = speed; }, EditId::Speed};

} // namespace

SetLoopCommand::SetLoopCommand(EditHistory& history, Animation* animation, bool loop)
    : ChangeValue(history, QStringLiteral("Loop"), loopField, animation, loop) {}

SetSpeedCommand::SetSpeedCommand(EditHistory& history, Animation* animation, int32_t speed)
    : ChangeValue(history, QStringLiteral("Speed"), speedField, animation, speed) {}
