// The animation list: the left column of the main window.
#include "untMain.h"

#include "untInput.h"
#include "widgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Names typed into the dialog come back with typed spaces already turned
// into underscores; pasted spaces are replaced here for add and rename.
QString animationName(QString answer) {
    return answer.replace(QLatin1Char(' '), QLatin1Char('_')).toUpper();
}

// Shows the frames of `animation` (also none) from the first: the Play
// button follows whether there is a frame to play.
void showFromFirstFrame(TfrmMain& main, tAnimInfo* animation) {
    // An animation without frames is shown as well, so that frames added to
    // it appear in the list.
    main.frameModel->setAnimation(animation);
    if (main.frameModel->rowCount() > 0) {
        main.setFramesCurrentRow(0);
        main.btnPlay->setEnabled(true);
    } else {
        main.btnPlay->setEnabled(false);
        main.imagePreview->update();
    }
    main.lstFramesClick();
}

// Selects an entry; the frame list follows the selection, so that no frame
// command acts on the rows of an animation that is no longer selected.
void selectAndShow(TfrmMain& main, int index) {
    main.selectAnimation(index);
    if (main.frameModel->animation() != main.currentAnimation())
        main.lstAnimationClick();
}

} // namespace

tAnimInfo* TfrmMain::currentAnimation() const {
    const int row = currentAnimationIndex();
    return row >= 0 ? project_.Animations.object(row) : nullptr;
}

int TfrmMain::currentAnimationIndex() const {
    const QModelIndexList selected = lstAnimation->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return -1;
    const int row = selected.constFirst().row();
    return project_.Animations.isValid(row) ? row : -1;
}

void TfrmMain::selectAnimation(int index) {
    if (!project_.Animations.isValid(index)) {
        lstAnimation->clearSelection();
        return;
    }
    lstAnimation->selectionModel()->setCurrentIndex(animationModel->index(index),
                                                    QItemSelectionModel::ClearAndSelect);
}

void TfrmMain::ClearFramesList() {
    frameModel->setAnimation(nullptr);
    CurrentFrame = nullptr;
}

void TfrmMain::PopolateFrameList(tAnimInfo* animation) {
    if (!animation || animation->Frames.isEmpty())
        return;
    ClearFramesList();
    frameModel->setAnimation(animation);
    setFramesCurrentRow(0);
}

void TfrmMain::chkSortNamesChange() {
    const bool sorted = chkSortNames->isChecked();
    tAnimInfo* selected = currentAnimation();
    project_.Animations.setSorted(sorted);
    lstAnimation->setDraggable(!sorted);
    if (selected)
        selectAnimation(project_.Animations.indexOfObject(selected));
}

void TfrmMain::lstAnimationClick() {
    const int index = currentAnimationIndex();
    if (index < 0)
        return;
    tAnimInfo* animation = project_.Animations.object(index);
    stopPlayback();
    ClearFramesList();
    if (!animation) {
        lstAnimation->viewport()->update();
        return;
    }
    showFromFirstFrame(*this, animation);
    lstAnimation->viewport()->update();
}

void TfrmMain::AddAnimation() {
    const QString answer = frmInput()->ask(prompts(), QStringLiteral("New Animation..."),
                                           QStringLiteral("Please type animation name:"),
                                           QString(), std::nullopt);
    if (answer.isEmpty())
        return;
    const QString name = animationName(answer);
    const int existing = CheckIfPresent(project_.Animations, name);
    if (existing >= 0) {
        selectAndShow(*this, existing);
        return;
    }
    insertBlankAnimation(name);
    markModified();
}

void TfrmMain::insertBlankAnimation(const QString& name) {
    std::unique_ptr<tAnimInfo> animation = makeAnimation(name, edtSpeed->value());
    tAnimInfo* added = animation.get();
    ClearFramesList();
    selectAnimation(project_.Animations.add(name, std::move(animation)));
    // The new animation has no frames: the list stays empty, but frames the
    // sprite explorer adds now land in the rows shown.
    frameModel->setAnimation(added);
    // As a user's clicks would: the handlers run, and find no frame to change.
    for (QCheckBox* box : {chkFlipX, chkFlipY, chkStopFrame, chkExcludeFromAnim})
        box->setChecked(false);
    chkExcludeFromAnim->setEnabled(false);
}

void TfrmMain::animRenameClick() {
    const int index = currentAnimationIndex();
    if (index < 0)
        return;
    const QString answer = frmInput()->ask(prompts(), QStringLiteral("Rename animation..."),
                                           QStringLiteral("New Name for animation"),
                                           project_.Animations.text(index), 0);
    if (answer.isEmpty())
        return;
    project_.AnimProject.IsSaved = false;
    // The renamed animation stays selected wherever sorting puts it.
    selectAnimation(project_.Animations.rename(index, animationName(answer)));
    UpdateCaption();
    lstAnimationClick();
}

void TfrmMain::animCloneClick() {
    const int index = currentAnimationIndex();
    if (index < 0)
        return;
    const QString answer = frmInput()->ask(prompts(), QStringLiteral("Duplicate Animation"),
                                           QStringLiteral("Name for duplicated Animation"),
                                           project_.Animations.text(index) + QStringLiteral("_COPY"),
                                           5);
    if (answer.isEmpty())
        return;
    // Spaces pasted into the dialog stay in a duplicate's name.
    const QString name = answer.toUpper();
    const int existing = CheckIfPresent(project_.Animations, name);
    if (existing >= 0) {
        selectAndShow(*this, existing);
        return;
    }
    const tAnimInfo& source = *project_.Animations.object(index);
    ClearFramesList();
    std::unique_ptr<tAnimInfo> copy = makeAnimation(name, source.Speed);
    copy->ExcludeStopFrame = source.ExcludeStopFrame;
    copy->Loop = source.Loop;
    copy->StopOnFrame = source.StopOnFrame;
    // Silently: the source is still the selected animation, and it keeps its
    // settings.
    for (QCheckBox* box : {chkFlipX, chkFlipY, chkStopFrame, chkExcludeFromAnim}) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    chkExcludeFromAnim->setEnabled(false);
    CloneFrames(source.Frames, copy->Frames);
    tAnimInfo* added = copy.get();
    selectAnimation(project_.Animations.add(name, std::move(copy)));
    showFromFirstFrame(*this, added);
    markModified();
}

void TfrmMain::mnuAnimDeleteClick() {
    const int index = currentAnimationIndex();
    if (index < 0)
        return;
    const QString text = QStringLiteral("Remove \"") + project_.Animations.text(index) +
                         QStringLiteral("\" animation?");
    if (prompts().message(text, QStringLiteral("Delete animation..."), PromptButtons::YesNo,
                          PromptIcon::Question) != PromptAnswer::Yes)
        return;
    project_.AnimProject.IsSaved = false;
    // The preview lets go of its frame before the frames are freed.
    ClearFramesList();
    imagePreview->update();
    UpdateCaption();
    project_.Animations.remove(index);
    lstAnimation->setFocus();
    // The first animation is marked, not shown: the frame list stays empty
    // until the user picks one.
    if (!project_.Animations.isEmpty())
        selectAnimation(0);
}

void TfrmMain::AnimMenuPopup() {
    const bool selected = currentAnimationIndex() >= 0;
    for (QAction* action : {mnuAnimDelete, animClone, animRename})
        action->setEnabled(selected);
}

void TfrmMain::lstAnimationMouseDown(QPoint point) {
    AnimDragStart = point;
    stopPlayback();
}

void TfrmMain::lstAnimationDragDrop(QPoint dropPoint) {
    // Drags start only in manual order; a move would break the sorted order.
    if (project_.Animations.isSorted())
        return;
    const int from = lstAnimation->indexAt(AnimDragStart).row();
    int to = lstAnimation->indexAt(dropPoint).row();
    markModified();
    if (to < 0)
        to = project_.Animations.count() - 1;
    if (from < 0 || project_.Animations.isEmpty())
        return;
    project_.Animations.move(from, to);
    selectAndShow(*this, to);
}

void TfrmMain::lstAnimationKeyUp() {
    lstAnimationClick();
}
