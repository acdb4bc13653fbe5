#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <optional>

class QFile;

// Which file a path leads to, links followed: two paths that give the same
// identity are one file, however they are spelled (a hard link, a symbolic
// link, "./" or "..").
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at `path`; none when nothing is there (or the
// system will not say).
std::optional<FileIdentity> fileIdentity(const QString& path);

// What a file was when it was last seen: which file, and its modification
// time and size. A file written anew (replaced by a rename, or rewritten in
// place) gives another version.
struct FileVersion {
    FileIdentity identity;
    qint64 modifiedNs = 0;
    qint64 size = 0;
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};
std::optional<FileVersion> fileVersion(const QString& path);

// Throws FrameloError naming both files when one of `outputs` is the same
// file as one of `inputs` (links followed): a command must not write over
// what it reads.
void refuseWritingOverInputs(const QStringList& outputs, const QStringList& inputs);

// Opens the file at `path` for reading, refusing anything but a regular file
// before it is opened: a named pipe or a device would block the reader or
// never end. Throws unableToOpen(path, reason) with the system's reason
// ("No such file or directory", "Permission denied") or "not a regular file".
void openForReading(QFile& file, const QString& path);
// The same, giving the reason instead of throwing it (empty on success).
QString tryOpenForReading(QFile& file, const QString& path);

// The reason the system gave for the last failed call (errno), as it says it.
QString systemErrorText(int error);
