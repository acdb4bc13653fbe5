#include "playback/playbacktimer.h"

PlaybackTimer::PlaybackTimer(QObject* parent) : QObject(parent) {
    // Frame durations are short and visible: keep the ticks as even as the
    // platform allows.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PlaybackTimer::step);
}

void PlaybackTimer::setEnabled(bool enabled) {
    if (enabled == timer_.isActive())
        return;
    if (enabled) {
        // Running before the notification, so a listener that stops playback
        // at once gets its stopped() as well.
        timer_.start();
        emit started();
    } else {
        timer_.stop();
        emit stopped();
    }
}

void PlaybackTimer::setInterval(int ms) {
    if (ms == timer_.interval())
        return;
    if (!timer_.isActive()) {
        timer_.setInterval(ms);
        return;
    }
    timer_.stop();
    timer_.setInterval(ms);
    emit stopped();
    // A listener of stopped() may have started it again already.
    if (timer_.isActive())
        return;
    timer_.start();
    emit started();
}
