#include "edit/projectfileguard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

ProjectFileGuard::ProjectFileGuard() = default;
ProjectFileGuard::~ProjectFileGuard() = default;

QString projectLockPath(const QString& path) {
    const QFileInfo info(path);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".lock"));
}

bool ProjectFileGuard::lock(const QString& path) {
    const QString lockPath = projectLockPath(path);
    if (lock_ && lockedPath_ == lockPath)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only an editor that still runs holds the project: a lock whose process
    // is gone is stale, however young.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return false;
        // No lock can be made here: nobody else can have one either.
        lock.reset();
    }
    lock_ = std::move(lock);
    lockedPath_ = lockPath;
    return true;
}

void ProjectFileGuard::lockAnyway(const QString& path) {
    if (lock(path))
        return;
    // The other editor keeps running with its project; this one does not
    // take its lock away, and holds none of its own.
    lock_.reset();
    lockedPath_.clear();
}

void ProjectFileGuard::remember(const QString& path) {
    path_ = path;
    stamp_ = fileVersion(path);
    asked_.reset();
}

void ProjectFileGuard::release() {
    lock_.reset();
    lockedPath_.clear();
    path_.clear();
    stamp_.reset();
    asked_.reset();
}

std::optional<FileVersion> ProjectFileGuard::current() const {
    if (path_.isEmpty())
        return std::nullopt;
    return fileVersion(path_);
}

bool ProjectFileGuard::changedOnDisk() const {
    if (path_.isEmpty() || !stamp_)
        return false;
    return current() != stamp_;
}

bool ProjectFileGuard::alreadyAsked() const {
    return asked_ && current() == *asked_;
}

void ProjectFileGuard::markAsked() {
    asked_ = current();
}
