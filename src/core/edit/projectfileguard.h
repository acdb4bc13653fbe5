#pragma once

#include "platform/filesystem.h"

#include <QString>

#include <memory>
#include <optional>

class QLockFile;

// What the editor knows of its project file on disk: the file as it was
// when the project was opened or last saved (to tell a change made by
// another program or another editor since), and the lock beside it that
// tells other editors the project is open here.
class ProjectFileGuard {
public:
    ProjectFileGuard();
    ~ProjectFileGuard();
    ProjectFileGuard(const ProjectFileGuard&) = delete;
    ProjectFileGuard& operator=(const ProjectFileGuard&) = delete;

    // Takes the lock of the project file at `path` (".NAME.lock" beside it).
    // False when another running editor holds it; a lock left by an editor
    // that is no longer running is taken over. A folder where no lock can be
    // made (read-only) counts as free: the lock is only a courtesy.
    bool lock(const QString& path);
    // Opens anyway (the user chose to): the lock where it is free, else none,
    // leaving the other editor's lock to it.
    void lockAnyway(const QString& path);
    // The file as it is now is what the editor has (after an open or a save).
    void remember(const QString& path);
    // No project file any more (a new or closed project): the lock goes.
    void release();

    const QString& path() const { return path_; }
    // True when the remembered file has since been written, replaced or
    // deleted by someone else.
    bool changedOnDisk() const;
    // The file as it is on disk now, for a question not to be asked twice
    // about one change.
    std::optional<FileVersion> current() const;
    // Whether the change now on disk was already asked about (and the user
    // kept the editor's version for the time being); note that it was.
    bool alreadyAsked() const;
    void markAsked();

private:
    QString path_;
    std::optional<FileVersion> stamp_;
    // The file as it was when last asked about (itself none for a file
    // deleted); none when nothing was asked since the last remember().
    std::optional<std::optional<FileVersion>> asked_;
    std::unique_ptr<QLockFile> lock_;
    QString lockedPath_;
};

// The lock file of the project file at `path`.
QString projectLockPath(const QString& path);
