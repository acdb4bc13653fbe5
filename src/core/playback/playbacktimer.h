#pragma once

#include <QObject>
#include <QTimer>

// The playback's interval timer. It tells its listeners when it starts, on
// every tick and when it stops, in an order the playback rules rely on:
// enabling gives started() once and then step() every interval; disabling
// gives stopped() once; a different interval while running restarts it
// (stopped(), then started(), and the next step() one full interval later).
// Changing the interval while stopped tells nobody.
class PlaybackTimer : public QObject {
    Q_OBJECT
public:
    explicit PlaybackTimer(QObject* parent = nullptr);

    bool isActive() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }

    // Starts or stops the timer; asking for the state it already has does
    // nothing.
    void setEnabled(bool enabled);
    void setInterval(int ms);

signals:
    void started();
    void step();
    void stopped();

private:
    QTimer timer_;
};
