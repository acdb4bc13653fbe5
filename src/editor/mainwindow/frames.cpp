// The frame list: the middle column of the main window.
#include "mainwindow.h"

#include "mainwindow/previewpanel.h"

#include "mainwindow/animationlistpanel.h"
#include "mainwindow/framelistpanel.h"
#include "mainwindow/packbox.h"

#include "edit/animationcommands.h"
#include "edit/framecommands.h"
#include "widgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <numeric>
#include <vector>

Animation* MainWindow::shownAnimation() const {
    Animation* shown = frameModel->animation();
    return shown && shown == currentAnimation() ? shown : nullptr;
}

int MainWindow::framesCurrentRow() const {
    return framePanel_->currentRow();
}

void MainWindow::setFramesCurrentRow(int row) {
    framePanel_->setCurrentRow(row);
}

void MainWindow::showCurrentFrame() {
    Animation* animation = shownAnimation();
    const int row = framesCurrentRow();
    if (!animation || row < 0 || !animation->Frames.isValid(row))
        return;
    Frame* frame = animation->Frames.object(row);
    if (!frame)
        return;
    stopPlayback();
    preview().showRow(row);
    // The frame's and its animation's boxes, silently, and enabled: a frame
    // is shown, whatever came before it.
    syncFrameControls();
    // Not silent: the speed box writes the same value back and sets the
    // interval of the stopped timer.
    previewPanel_->setSpeed(animation->Speed);
}

void MainWindow::framesPressed(QPoint point) {
    if (frameModel->rowCount() > 0)
        StartingPoint = point;
}

void MainWindow::dropFrames(QPoint dropPoint) {
    Animation* animation = shownAnimation();
    if (!animation || animation->Frames.isEmpty())
        return;
    const int from = framePanel_->rowAt(StartingPoint);
    int to = framePanel_->rowAt(dropPoint);
    if (to < 0)
        to = animation->Frames.count() - 1;
    if (from < 0)
        return;
    edit(std::make_unique<MoveFrameCommand>(history_, animation, from, to));
    framePanel_->setCurrentRowOnly(to);
}

void MainWindow::framesKeyPressed(int key) {
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        deleteSelectedFrames();
}

void MainWindow::selectAllFrames() {
    framePanel_->selectAll();
}

void MainWindow::deselectAllFrames() {
    framePanel_->deselectAll();
}

void MainWindow::deleteSelectedFrames() {
    Animation* animation = shownAnimation();
    const int current = framesCurrentRow();
    if (!animation || current < 0)
        return;
    if (prompts().message(QStringLiteral("Remove selected frames from animation?"),
                          QStringLiteral("Delete frames from animation..."), PromptButtons::YesNo,
                          PromptIcon::Question) != PromptAnswer::Yes)
        return;
    edit(std::make_unique<DeleteFramesCommand>(history_, animation, framePanel_->selectedRows(),
                                               QStringLiteral("Delete Frames")));
    preview().update();
    const int remaining = animation->Frames.count();
    if (remaining > 0) {
        framePanel_->focusList();
        setFramesCurrentRow(std::min(current, remaining - 1));
    }
}

void MainWindow::deleteAllFrames() {
    Animation* animation = shownAnimation();
    if (!animation || framesCurrentRow() < 0)
        return;
    if (prompts().message(QStringLiteral("Remove all frames from animation?"),
                          QStringLiteral("Delete all frames from animation..."),
                          PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
        return;
    std::vector<int> rows(size_t(animation->Frames.count()));
    std::iota(rows.begin(), rows.end(), 0);
    edit(std::make_unique<DeleteFramesCommand>(history_, animation, std::move(rows),
                                               QStringLiteral("Delete all Frames")));
    preview().update();
}

void MainWindow::flipBoxToggled(const QString& text) {
    Animation* animation = shownAnimation();
    if (animation)
        edit(std::make_unique<FlipFramesCommand>(history_, animation, framePanel_->selectedRows(),
                                                 framePanel_->flipX(), framePanel_->flipY(), text));
    // Without an animation shown there is nothing to flip; the boxes show
    // what is stored.
    syncFrameControls();
    preview().update();
}

void MainWindow::stopFrameBoxToggled() {
    Animation* animation = currentAnimation();
    if (!animation)
        return;
    if (framePanel_->selectedRows().size() > 1) {
        prompts().message(QStringLiteral("Please select only one frame!"),
                          QStringLiteral("Too many frames selected!"), PromptButtons::Ok,
                          PromptIcon::Error);
        framePanel_->uncheckStopFrame();
        return;
    }
    const int row = framesCurrentRow();
    if (animation == shownAnimation() && row >= 0)
        edit(std::make_unique<SetStopFrameCommand>(history_, animation,
                                                   framePanel_->stopFrameChecked() ? row : -1));
    // The box shows what is stored, also when there was no frame to mark.
    syncFrameControls();
}

void MainWindow::excludeStopFrameBoxToggled() {
    Animation* animation = currentAnimation();
    if (animation)
        edit(std::make_unique<SetExcludeStopFrameCommand>(history_, animation,
                                                          framePanel_->excludeChecked()));
}
