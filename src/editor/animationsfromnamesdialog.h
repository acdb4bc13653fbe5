#pragma once

#include "model/namesequences.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

// Animation > Create Animations from Sprite Names...: one row per proposed
// animation with a check box, its name and its frame count. Proposals whose
// name is taken (by an animation of the project, or by a row above) are
// marked and start unchecked.
class AnimationsFromNamesDialog : public QDialog {
    Q_OBJECT

public:
    // `exists` tells the names the project already has.
    AnimationsFromNamesDialog(QWidget* parent, const std::vector<AnimationProposal>& proposals,
                              const std::vector<bool>& exists);

    // Positions in the proposals of the rows checked, in order.
    std::vector<int> checkedProposals() const;
    // Checks or unchecks the row of proposal `index`.
    void setChecked(int index, bool checked);

private:
    QTreeWidget* lstProposals_ = nullptr;
};
