#pragma once

#include "edit/edithistory.h"

#include <memory>
#include <vector>

// Adds a blank animation (see makeAnimation) where the list's mode puts it.
class AddAnimationCommand : public EditCommand {
public:
    AddAnimationCommand(EditHistory& history, const QString& name, int32_t speed);
    void redo() override;
    void undo() override;
    const Animation* animation() const { return object_; }

private:
    QString name_;
    std::unique_ptr<Animation> owned_;
    Animation* object_;
    int position_ = -1;
};

// Adds a deep copy of an animation under a new name: its settings and its
// frames, FrameId values included.
class DuplicateAnimationCommand : public EditCommand {
public:
    DuplicateAnimationCommand(EditHistory& history, const Animation& source, const QString& name);
    void redo() override;
    void undo() override;
    const Animation* animation() const { return object_; }

private:
    QString name_;
    std::unique_ptr<Animation> owned_;
    Animation* object_;
    int position_ = -1;
};

// Changes the name in use (the entry's text); in sorted mode the entry moves
// to its sorted place, and undo puts it back where it stood.
class RenameAnimationCommand : public EditCommand {
public:
    RenameAnimationCommand(EditHistory& history, const Animation* animation, const QString& name);
    void redo() override;
    void undo() override;

private:
    const Animation* animation_;
    QString name_;
    QString previous_;
    int previousRow_ = -1;
};

// Takes an animation out of the project; the command owns it until undone.
class DeleteAnimationCommand : public EditCommand {
public:
    DeleteAnimationCommand(EditHistory& history, const Animation* animation);
    void redo() override;
    void undo() override;

private:
    const Animation* animation_;
    AnimationList::Entry removed_;
    int row_ = -1;
};

// Moves an animation to another position of the manual order.
class MoveAnimationCommand : public EditCommand {
public:
    MoveAnimationCommand(EditHistory& history, const Animation* animation, int to);
    bool changesAnything() const override;
    void redo() override;
    void undo() override;

private:
    const Animation* animation_;
    int to_;
    int from_ = -1;
};

// Switches between sorted and manual order. Sorting replaces the manual
// order, which the project file keeps: undo brings it back.
class SortAnimationsCommand : public EditCommand {
public:
    SortAnimationsCommand(EditHistory& history, bool sorted);
    bool changesAnything() const override;
    void redo() override;
    void undo() override;

private:
    bool sorted_;
    std::vector<const Animation*> previousOrder_;
};

// Sets the animation's Loop.
class SetLoopCommand : public EditCommand {
public:
    SetLoopCommand(EditHistory& history, Animation* animation, bool loop);
    bool changesAnything() const override { return loop_ != previous_; }
    void redo() override;
    void undo() override;

private:
    Animation* animation_;
    bool loop_;
    bool previous_;
};

// Sets the animation's Speed. Consecutive changes of one animation's speed
// merge into one step, as the speed box sends one per value it passes.
class SetSpeedCommand : public EditCommand {
public:
    SetSpeedCommand(EditHistory& history, Animation* animation, int32_t speed);
    bool changesAnything() const override { return speed_ != previous_; }
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override;
    void undo() override;

private:
    Animation* animation_;
    int32_t speed_;
    int32_t previous_;
};
