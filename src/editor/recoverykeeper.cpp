#include "recoverykeeper.h"

#include "edit/projectdocument.h"
#include "frameloerror.h"
#include "longtask.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>

// A copy of what the recovery copy holds, taken in parts; its own objects,
// so the writer's thread can turn it into bytes while the project changes.
struct RecoverySnapshot {
    AnimationList animations;
    int next = 0; // the project's animation copied next
    bool sorted = true;
    QString gfxFile;
    QString defFile;
    QString projectFile;
    QString packFolder;
};

namespace {

// A part of the copy takes about this long between the window's events.
constexpr int sliceMs = 5;

} // namespace

RecoveryKeeper::RecoveryKeeper(const ProjectDocument& document)
    : document_(document), clock_(makeSystemClock()) {
    writer_.setMaxThreadCount(1);
    slicer_.setSingleShot(true);
    slicer_.setInterval(0);
    connect(&slicer_, &QTimer::timeout, this, [this] { copySlice(sliceMs); });
    // Work in memory only is at risk once the user turns to another program.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        focusLost();
                });
}

RecoveryKeeper::~RecoveryKeeper() {
    clock_->stop();
    slicer_.stop();
    writer_.waitForDone();
}

void RecoveryKeeper::setClock(std::unique_ptr<WatcherClock> clock) {
    clock_->stop();
    clock_ = clock ? std::move(clock) : makeSystemClock();
    if (cooling_)
        clock_->start(IntervalMs, [this] { intervalOver(); });
}

bool RecoveryKeeper::worthKeeping() const {
    return document_.isOpen() && document_.hasPack() && document_.isModified();
}

void RecoveryKeeper::projectChanged() {
    if (suspended_)
        return;
    if (!worthKeeping()) {
        // Saved, undone back to the saved state, closed or replaced: what the
        // copy held is in the file, or was let go of on purpose.
        removeCopy();
        dirty_ = false;
        return;
    }
    dirty_ = true;
    // A copy under way would mix the states before and after the change.
    if (!cooling_ || snapshot_)
        writeNow();
}

void RecoveryKeeper::focusLost() {
    if (suspended_ || !dirty_ || !worthKeeping())
        return;
    writeNow();
}

void RecoveryKeeper::discard() {
    removeCopy();
    dirty_ = false;
}

bool RecoveryKeeper::adopt(const RecoveryCopy& copy) {
    std::unique_ptr<RecoverySlot> slot = RecoverySlot::adopt(copy);
    if (!slot)
        return false;
    removeCopy();
    slot_ = std::move(slot);
    written_ = true;
    return true;
}

void RecoveryKeeper::writeNow() {
    const Project& project = document_.project();
    const PackLocation& pack = document_.packLocation();
    snapshot_ = std::make_unique<RecoverySnapshot>();
    // In the project's order, whatever its mode.
    snapshot_->animations.setSorted(false);
    snapshot_->sorted = project.Animations.isSorted();
    snapshot_->gfxFile = pack.GfxFile;
    snapshot_->defFile = pack.DefFile;
    snapshot_->projectFile = document_.fileName();
    snapshot_->packFolder = pack.PackPath;
    dirty_ = false;
    written_ = true;
    cooling_ = true;
    clock_->start(IntervalMs, [this] { intervalOver(); });
    slicer_.start(0);
}

void RecoveryKeeper::copySlice(int budgetMs) {
    if (!snapshot_)
        return;
    // A long command may be at work on the frames beside the window (a
    // reload numbers them): the copy waits for it.
    if (budgetMs >= 0 && longTaskRunning()) {
        slicer_.start(50);
        return;
    }
    const AnimationList& live = document_.project().Animations;
    QElapsedTimer clock;
    clock.start();
    try {
        while (snapshot_->next < live.count() && (budgetMs < 0 || clock.elapsed() < budgetMs)) {
            const Animation& source = *live.object(snapshot_->next);
            snapshot_->animations.append(live.text(snapshot_->next), cloneAnimation(source));
            ++snapshot_->next;
        }
    } catch (...) {
        // No memory left for the copy: the next change tries again.
        snapshot_.reset();
        dirty_ = true;
        return;
    }
    if (snapshot_->next < live.count()) {
        slicer_.start(0);
        return;
    }
    if (!slot_)
        slot_ = std::make_shared<RecoverySlot>();
    const quint64 request = ++*latest_;
    std::shared_ptr<RecoverySnapshot> snapshot(std::move(snapshot_));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    writer_.start([slot = slot_, latest = latest_, request, snapshot, now] {
        if (latest->load() != request)
            return;
        try {
            const RecoverySnapshot& s = *snapshot;
            // What Save could not write either (a name the file cannot
            // hold, no memory left) is no copy; the next write tries again.
            const QByteArray bytes =
                recoveryCopyBytes(projectDocument(s.animations, s.gfxFile, s.defFile, s.sorted),
                                  s.projectFile, s.packFolder, now);
            slot->write(bytes);
        } catch (const FrameloError& error) {
            // A full disk or a folder that cannot be made: the project is as
            // safe as it was without a copy, and the next write tries again.
            qWarning("%s", error.what());
        } catch (...) {
        }
    });
}

void RecoveryKeeper::removeCopy() {
    snapshot_.reset();
    slicer_.stop();
    // A first copy still being taken has nothing on disk yet.
    if (!written_ || !slot_) {
        written_ = false;
        return;
    }
    written_ = false;
    ++*latest_;
    writer_.start([slot = slot_] { slot->remove(); });
}

void RecoveryKeeper::intervalOver() {
    cooling_ = false;
    if (dirty_ && worthKeeping())
        writeNow();
}

void RecoveryKeeper::waitForWrites() {
    copySlice(-1);
    writer_.waitForDone();
}

QString RecoveryKeeper::copyPath() const {
    return slot_ ? slot_->path() : QString();
}
