#pragma once

// Following a texture pack on disk without waiting on the wall clock: the
// watcher's waits end when the test moves its clock on, and the test knows
// when a change on disk has reached the watcher.

#include "pack/packwatcher.h"
#include "support/filebytes.h"

#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

// A clock that moves only when the test moves it: a quiet time ends exactly
// when the test says, however busy the machine is.
class ManualClock : public WatcherClock {
public:
    void start(int ms, std::function<void()> due) override {
        due_ = std::move(due);
        dueAt_ = now_ + ms;
        ++starts_;
    }
    void stop() override { due_ = nullptr; }

    // Moves time on by `ms`: every wait that ends meanwhile ends, in order,
    // those started by a wait that ended before included.
    void advance(qint64 ms) {
        const qint64 until = now_ + ms;
        while (due_ && dueAt_ <= until) {
            now_ = dueAt_;
            std::exchange(due_, nullptr)();
        }
        now_ = until;
    }

    bool waiting() const { return bool(due_); }
    // How long the pending wait still has to run.
    qint64 remainingMs() const { return due_ ? dueAt_ - now_ : 0; }
    // Waits started so far: grows once the watcher has taken up a change.
    int starts() const { return starts_; }

private:
    std::function<void()> due_;
    qint64 now_ = 0;
    qint64 dueAt_ = 0;
    int starts_ = 0;
};

// Hands the watcher a manual clock, which the watcher owns from now on.
inline ManualClock& useManualClock(TexturePackWatcher& watcher) {
    auto clock = std::make_unique<ManualClock>();
    ManualClock& manual = *clock;
    watcher.setClock(std::move(clock));
    return manual;
}

// Runs `change` (a write, a rename, a removal) and returns once the watcher
// has taken it up: its wait began again. False when that never happens.
inline bool changeSeen(const ManualClock& clock, const std::function<bool()>& change) {
    const int before = clock.starts();
    return change() && QTest::qWaitFor([&] { return clock.starts() > before; });
}

inline bool writeSeen(const ManualClock& clock, const QString& path, const QByteArray& bytes) {
    return changeSeen(clock, [&] { return writeBytes(path, bytes); });
}

// Watches files or folders beside the watcher under test. The system tells
// every watcher of a file about its change at the same moment, so once the
// probe has heard of the changes made so far, the watcher under test has too:
// what it did not do by then, it does not do.
class ChangeProbe {
public:
    explicit ChangeProbe(const QStringList& paths)
        : watcher_(paths), files_(&watcher_, &QFileSystemWatcher::fileChanged),
          folders_(&watcher_, &QFileSystemWatcher::directoryChanged) {}

    // False when nothing changed. A file replaced rather than written in place
    // is heard of once.
    bool heard() {
        const bool changed = QTest::qWaitFor([&] { return files_.count() + folders_.count() > 0; });
        files_.clear();
        folders_.clear();
        QCoreApplication::processEvents();
        return changed;
    }

private:
    QFileSystemWatcher watcher_;
    QSignalSpy files_;
    QSignalSpy folders_;
};
