// The preview and playback: the right column of the main window.
#include "untMain.h"

#include "playbacktimer.h"

#include <QPainter>

bool TfrmMain::isPlaying() const {
    return animTimer->isActive();
}

void TfrmMain::stopPlayback() {
    if (animTimer->isActive())
        animTimer->setEnabled(false);
}

void TfrmMain::imagePreviewPaint(QPainter&) {}
void TfrmMain::btnPlayClick() {}
void TfrmMain::animTimerStartTimer() {}
void TfrmMain::animTimerTimer() {}
void TfrmMain::animTimerStopTimer() {}
void TfrmMain::chkLoopClick() {}
void TfrmMain::edtSpeedChange() {}
