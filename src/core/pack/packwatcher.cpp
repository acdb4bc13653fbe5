#include "pack/packwatcher.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace {

class SystemClock : public WatcherClock {
public:
    SystemClock() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { due_(); });
    }
    void start(int ms, std::function<void()> due) override {
        due_ = std::move(due);
        timer_.start(ms);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> due_;
};

} // namespace

std::unique_ptr<WatcherClock> makeSystemClock() {
    return std::make_unique<SystemClock>();
}

FileStamp FileStamp::of(const QString& path) {
    QFileInfo info(path);
    info.setCaching(false);
    FileStamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

TexturePackWatcher::TexturePackWatcher(QObject* parent)
    : QObject(parent), clock_(makeSystemClock()) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { fileEvent(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { folderEvent(); });
}

void TexturePackWatcher::setClock(std::unique_ptr<WatcherClock> clock) {
    clock_->stop();
    clock_ = clock ? std::move(clock) : makeSystemClock();
    if (pendingMs_)
        wait(*pendingMs_);
}

void TexturePackWatcher::wait(int ms) {
    pendingMs_ = ms;
    clock_->start(ms, [this] { waitOver(); });
}

void TexturePackWatcher::waitOver() {
    pendingMs_.reset();
    rearm();
    emit settled();
}

void TexturePackWatcher::watch(const QStringList& files) {
    if (files == files_)
        return;
    clock_->stop();
    pendingMs_.reset();
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    files_ = files;
    failures_ = 0;
    gaveUp_ = false;
    lastStamps_ = stamps();
    rearm();
}

QList<FileStamp> TexturePackWatcher::stamps() const {
    QList<FileStamp> result;
    result.reserve(files_.size());
    for (const QString& file : files_)
        result.append(FileStamp::of(file));
    return result;
}

void TexturePackWatcher::rearm() {
    const QStringList watchedFiles = watcher_.files();
    const QStringList watchedFolders = watcher_.directories();
    for (const QString& file : files_) {
        // A file replaced by a rename or written anew is another file at the
        // same path: the old watch would report nothing more.
        if (watchedFiles.contains(file))
            watcher_.removePath(file);
        if (QFileInfo::exists(file))
            watcher_.addPath(file);
        const QString folder = QFileInfo(file).absolutePath();
        if (!watchedFolders.contains(folder) && !watcher_.directories().contains(folder) &&
            QFileInfo(folder).isDir())
            watcher_.addPath(folder);
    }
}

void TexturePackWatcher::fileEvent() {
    lastStamps_ = stamps();
    rearm();
    wait(settleMs_);
}

void TexturePackWatcher::folderEvent() {
    // The folder also changes when other files in it do (a project saved
    // beside its pack): only a change of the pack's own files counts.
    const QList<FileStamp> now = stamps();
    if (now == lastStamps_)
        return;
    lastStamps_ = now;
    rearm();
    wait(settleMs_);
}

void TexturePackWatcher::check() {
    if (!files_.isEmpty())
        wait(settleMs_);
}

void TexturePackWatcher::postpone() {
    check();
}

void TexturePackWatcher::attemptSucceeded() {
    failures_ = 0;
    gaveUp_ = false;
}

bool TexturePackWatcher::attemptFailed() {
    ++failures_;
    if (failures_ < Attempts) {
        wait(retryMs_);
        return false;
    }
    if (gaveUp_)
        return false;
    gaveUp_ = true;
    return true;
}
