#pragma once

#include "edit/edithistory.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// The kinds of edit whose consecutive steps on the same objects merge into
// one step (QUndoCommand::id). None keeps every step apart.
enum class EditId { None, Speed };

// Sets one field to one value: a setting of an animation (Object is
// Animation), or a field of some of its frames (Object is Frame, found by
// position as the command runs). Only what holds another value changes, so
// that a command in which nothing differs is no step. Consecutive edits of
// an id other than None merge when they set the same objects.
template <typename Object, typename Value> class ChangeValue : public EditCommand {
public:
    // Where the value lives. `focus` names the frame rows to show once an
    // animation's value is `now`, having been `before` (none: the
    // animation alone); a frame field shows the rows it changed.
    struct Field {
        Value (*get)(const Object&);
        void (*set)(Object&, const Value&);
        EditId id = EditId::None;
        std::vector<int> (*focus)(const Animation&, const Value& now,
                                  const Value& before) = nullptr;
    };

    bool changesAnything() const override { return !changes_.empty(); }
    int id() const override { return field_.id == EditId::None ? -1 : int(field_.id); }
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override { apply(true); }
    void undo() override { apply(false); }

protected:
    // The animation's own value.
    ChangeValue(EditHistory& history, const QString& text, const Field& field, Animation* animation,
                Value value) requires std::is_same_v<Object, Animation>
        : EditCommand(history, text),
          field_(field),
          animation_(animation),
          value_(std::move(value)) {
        record(-1);
    }
    // The value of the frames at `rows`; rows whose text is empty are left
    // alone.
    ChangeValue(EditHistory& history, const QString& text, const Field& field, Animation* animation,
                const std::vector<int>& rows, Value value) requires std::is_same_v<Object, Frame>
        : EditCommand(history, text),
          field_(field),
          animation_(animation),
          value_(std::move(value)) {
        const FrameList& frames = animation->Frames;
        for (int row : rows)
            if (frames.isValid(row) && !frames.text(row).isEmpty())
                record(row);
    }

private:
    struct Change {
        int row; // of the frame; -1 for the animation itself
        Value previous;
    };

    Object& object(int row) {
        if constexpr (std::is_same_v<Object, Animation>)
            return *animation_;
        else
            return *animation_->Frames.object(row);
    }
    void record(int row) {
        Value previous = field_.get(object(row));
        if (!(previous == value_))
            changes_.push_back({row, std::move(previous)});
    }
    void apply(bool forward);

    Field field_;
    Animation* animation_;
    Value value_;
    std::vector<Change> changes_; // what holds another value, with that value
};

template <typename Object, typename Value>
bool ChangeValue<Object, Value>::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const ChangeValue*>(other);
    if (!next || next->animation_ != animation_ ||
        !std::equal(changes_.begin(), changes_.end(), next->changes_.begin(), next->changes_.end(),
                    [](const Change& a, const Change& b) { return a.row == b.row; }))
        return false;
    value_ = next->value_;
    // Back at the values it started from: the step has nothing left to undo.
    setObsolete(std::all_of(changes_.begin(), changes_.end(),
                            [&](const Change& change) { return change.previous == value_; }));
    return true;
}

template <typename Object, typename Value> void ChangeValue<Object, Value>::apply(bool forward) {
    std::vector<int> rows;
    for (const Change& change : changes_) {
        const Value& now = forward ? value_ : change.previous;
        field_.set(object(change.row), now);
        if constexpr (std::is_same_v<Object, Animation>) {
            announceAnimation(animation_);
            if (field_.focus)
                rows = field_.focus(*animation_, now, forward ? change.previous : value_);
        } else {
            animation_->Frames.notifyChanged(change.row);
            rows.push_back(change.row);
        }
    }
    focusOn(animation_, std::move(rows));
}
