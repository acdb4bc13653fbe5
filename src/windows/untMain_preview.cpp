// The preview and playback: the right column of the main window.
#include "untMain.h"

#include "edit/animationcommands.h"

#include "playback.h"
#include "playbacktimer.h"
#include "preview.h"
#include "widgets.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString playCaption = QStringLiteral("Play");
const QString stopCaption = QStringLiteral("Stop");

} // namespace

bool TfrmMain::isPlaying() const {
    return animTimer->isActive();
}

void TfrmMain::stopPlayback() {
    // Disabling a running timer runs the stop action, which shows the stop
    // frame; a stopped timer has nothing to stop and the preview stays.
    if (animTimer->isActive())
        animTimer->setEnabled(false);
    btnPlay->setText(playCaption);
}

void TfrmMain::imagePreviewPaint(QPainter& painter) {
    // Without a frame nothing is drawn, so the surface shows its background.
    if (!CurrentFrame)
        return;
    tProject& p = project_.AnimProject;
    renderFrame(p.Texture, *CurrentFrame, p.PreviewBitmap);
    if (p.PreviewBitmap.isNull())
        return;
    painter.drawImage(centredOrigin(imagePreview->size(), CurrentFrame->Width, CurrentFrame->Height),
                      p.PreviewBitmap);
}

void TfrmMain::btnPlayClick() {
    animTimer->setInterval(edtSpeed->value());
    animTimer->setEnabled(!animTimer->isActive());
    btnPlay->setText(animTimer->isActive() ? stopCaption : playCaption);
}

void TfrmMain::animTimerStartTimer() {
    const bool selected = !project_.Animations.isEmpty() && currentAnimation() != nullptr;
    PlayIndex = playbackStartIndex(selected);
    if (!selected)
        CurrentFrame = nullptr;
    // A restart after a change of speed passes through the stop action, which
    // shows "Play"; the timer runs again now.
    btnPlay->setText(stopCaption);
}

void TfrmMain::animTimerTimer() {
    tAnimInfo* animation = currentAnimation();
    if (!animation || framesCurrentRow() < 0)
        return;
    // The animation and its frame count are taken afresh at every step: the
    // user may have changed either since the last one.
    const FrameList& frames = animation->Frames;
    const PlaybackStep step = playbackStep(PlayIndex, frames.count(), chkLoop->isChecked(),
                                           animation->StopOnFrame, animation->ExcludeStopFrame);
    if (step.shown >= 0) {
        CurrentFrame = frames.object(step.shown);
        imagePreview->update();
    }
    PlayIndex = step.next;
    if (step.stop) {
        animTimer->setEnabled(false);
        btnPlay->setText(playCaption);
    }
}

void TfrmMain::animTimerStopTimer() {
    tAnimInfo* animation = currentAnimation();
    const FrameList* rows = frameModel->list();
    if (animation && rows && framesCurrentRow() >= 0) {
        const int stop = playbackStopIndex(animation->StopOnFrame, rows->count());
        if (stop >= 0) {
            PlayIndex = stop;
            CurrentFrame = rows->object(stop);
        }
    }
    imagePreview->update();
    btnPlay->setText(playCaption);
}

void TfrmMain::chkLoopClick() {
    tAnimInfo* animation = currentAnimation();
    if (!animation)
        return;
    edit(new SetLoopCommand(history_, animation, chkLoop->isChecked()));
}

void TfrmMain::edtSpeedChange() {
    const int speed = edtSpeed->value();
    animTimer->setInterval(speed);
    tAnimInfo* animation = currentAnimation();
    if (!animation)
        return;
    // Showing a frame puts its animation's own speed into the box, which
    // arrives here as no change at all; the values the box passes through
    // while the user turns it merge into one step.
    edit(new SetSpeedCommand(history_, animation, speed));
}
