#include "animationsfromnamesdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

AnimationsFromNamesDialog::AnimationsFromNamesDialog(
    QWidget* parent, const std::vector<AnimationProposal>& proposals,
    const std::vector<bool>& exists)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAnimationsFromNames"));
    setWindowTitle(QStringLiteral("Create Animations from Sprite Names"));
    auto* intro = new QLabel(
        QStringLiteral("Sprites whose names differ only by a trailing number make one animation "
                       "each, frames in number order. Checked animations are created; a checked "
                       "name that exists gets the frames added at its end."),
        this);
    intro->setObjectName(QStringLiteral("lblProposals"));
    intro->setWordWrap(true);

    lstProposals_ = new QTreeWidget(this);
    lstProposals_->setObjectName(QStringLiteral("lstProposals"));
    lstProposals_->setRootIsDecorated(false);
    lstProposals_->setUniformRowHeights(true);
    lstProposals_->setHeaderLabels(
        {QStringLiteral("Animation"), QStringLiteral("Frames"), QStringLiteral("Note")});
    for (size_t i = 0; i < proposals.size(); ++i) {
        const AnimationProposal& proposal = proposals[i];
        auto* row = new QTreeWidgetItem(lstProposals_);
        row->setText(0, proposal.name);
        row->setText(1, QString::number(proposal.members.size()));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (proposal.taken)
            row->setText(2, i < exists.size() && exists[i] ? QStringLiteral("exists")
                                                           : QStringLiteral("same name as above"));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, proposal.taken ? Qt::Unchecked : Qt::Checked);
    }
    lstProposals_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstProposals_->header()->setStretchLastSection(false);
    lstProposals_->resizeColumnToContents(1);
    lstProposals_->resizeColumnToContents(2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Create"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lstProposals_, 1);
    layout->addWidget(buttons);
    resize(420, 360);
}

std::vector<int> AnimationsFromNamesDialog::checkedProposals() const {
    std::vector<int> checked;
    for (int i = 0; i < lstProposals_->topLevelItemCount(); ++i)
        if (lstProposals_->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.push_back(i);
    return checked;
}

void AnimationsFromNamesDialog::setChecked(int index, bool checked) {
    if (QTreeWidgetItem* row = lstProposals_->topLevelItem(index))
        row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}
