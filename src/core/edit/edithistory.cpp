#include "edit/edithistory.h"

void EditHistory::push(QUndoCommand* command) {
    const auto* edit = dynamic_cast<const EditCommand*>(command);
    if (edit && !edit->changesAnything()) {
        delete command;
        return;
    }
    stack_.push(command);
}

void EditHistory::reset(bool saved) {
    stack_.clear();
    // An empty stack is left as it is by clear(), its clean state included.
    if (saved)
        stack_.setClean();
    else
        stack_.resetClean();
    focus_ = {};
}

void EditCommand::announceAnimation(const Animation* animation) {
    const int row = rowOf(animation);
    if (row >= 0)
        animations().notifyChanged(row);
    animation->Frames.notifyAllChanged();
}
