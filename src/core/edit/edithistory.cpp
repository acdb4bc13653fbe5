#include "edit/edithistory.h"

EditHistory::Macro::Macro(EditHistory& history, const QString& text)
    : history_(history), text_(text), outer_(history.innermost_) {
    history_.innermost_ = this;
}

EditHistory::Macro::~Macro() {
    Q_ASSERT(history_.innermost_ == this);
    history_.innermost_ = outer_;
    if (begun_)
        history_.stack_.endMacro();
}

void EditHistory::begin(Macro* macro) {
    // Outermost first; a macro that is open has its outer ones open too.
    if (!macro || macro->begun_)
        return;
    begin(macro->outer_);
    stack_.beginMacro(macro->text_);
    macro->begun_ = true;
}

bool EditHistory::push(std::unique_ptr<EditCommand> command) {
    if (!command->changesAnything())
        return false;
    begin(innermost_);
    stack_.push(command.release());
    return true;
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
