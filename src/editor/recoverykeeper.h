#pragma once

#include "edit/recovery.h"
#include "pack/packwatcher.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

class ProjectDocument;
struct RecoverySnapshot;

// Keeps the recovery copy of the open project (edit/recovery.h) while it has
// unsaved changes: written when the project first changes, then at most
// every IntervalMs while it goes on changing, and at once when the editor
// loses the focus (the user may be about to do something that kills it);
// removed when the project is saved, closed without saving, or the editor
// ends cleanly.
//
// The project is copied here, on the user-interface thread, a few
// milliseconds at a time between the window's other events (a change
// meanwhile starts the copy again); turning the copy into bytes and writing
// them, which for a large project takes long, runs on a thread of its own,
// one write or removal at a time and in order. A write that a newer request
// overtook before it started is skipped.
class RecoveryKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int IntervalMs = 30000;

    explicit RecoveryKeeper(const ProjectDocument& document);
    // Waits for the writes under way; the copy stays on disk.
    ~RecoveryKeeper() override;

    // After every change of the project or its saved state.
    void projectChanged();
    // The editor lost the focus.
    void focusLost();
    // The project is let go of on purpose: its copy goes.
    void discard();
    // While suspended (a restore replacing the project), changes are not
    // looked at.
    void setSuspended(bool suspended) { suspended_ = suspended; }
    // A restored copy becomes this editor's: written over from now on, and
    // removed with the project's changes. False when another editor holds it.
    bool adopt(const RecoveryCopy& copy);

    // Waits until the copy on disk is what was asked for so far.
    void waitForWrites();
    // The copy of this editor (there or not), empty before the first write.
    QString copyPath() const;
    // Times the interval with `clock` from now on (a test moves it by hand).
    void setClock(std::unique_ptr<WatcherClock> clock);

private:
    bool worthKeeping() const;
    void writeNow();
    // Copies the next animations into the snapshot, for about `budgetMs`
    // (all of them for a negative budget); hands the snapshot to the writer
    // once it is whole.
    void copySlice(int budgetMs);
    void removeCopy();
    void intervalOver();

    const ProjectDocument& document_;
    std::unique_ptr<WatcherClock> clock_;
    QThreadPool writer_;
    std::shared_ptr<RecoverySlot> slot_;
    // Counts the requests handed to the writer: a write that is not the
    // latest request when its turn comes is skipped.
    std::shared_ptr<std::atomic<quint64>> latest_ = std::make_shared<std::atomic<quint64>>(0);
    bool dirty_ = false;   // changed since the last write
    bool cooling_ = false; // within IntervalMs of the last write
    bool written_ = false; // a copy is on disk, or on its way there
    bool suspended_ = false;
    // The copy of the project under way, and what takes its next part.
    std::unique_ptr<RecoverySnapshot> snapshot_;
    QTimer slicer_;
};
