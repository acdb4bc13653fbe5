#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QtGlobal>

#include <functional>

// The most any one file the program reads may hold: a pack definition, a
// project, the templates script, the settings file.
inline constexpr qint64 MaxFileBytes = qint64(1) << 30;

// The limit of a read that names none: MaxFileBytes, unless a
// ScopedReadLimit says otherwise.
qint64 defaultReadLimit();

// Lowers the limit of every read that names none, on every thread, for as
// long as it lives: a test shows what happens at the limit without reading
// 1 GiB first. The program itself never uses it.
class ScopedReadLimit {
public:
    explicit ScopedReadLimit(qint64 limit);
    ~ScopedReadLimit();
    ScopedReadLimit(const ScopedReadLimit&) = delete;
    ScopedReadLimit& operator=(const ScopedReadLimit&) = delete;

private:
    qint64 previous_;
};

// The whole content of the regular file at `path`. Throws unableToOpen(path,
// reason) when it cannot be opened or read to the end, or is no regular file
// (a folder, a pipe, a device), and fileTooLarge(path, limit) when it holds
// more than `limit` bytes (read in pieces, so that a file that grows while it
// is read, or that tells no size, stops there too).
QByteArray readFileBytes(const QString& path, qint64 limit = defaultReadLimit());

// "1 GiB", "16 MiB", "100 bytes": a limit as the messages say it.
QString describeByteCount(qint64 bytes);

// The output name that means standard output ("-"), as build tools take it;
// a file of that name is written as "./-".
inline const QString StandardOutputName = QStringLiteral("-");

// Replaces the file at `path` with `bytes` through a temporary file that only
// takes the file's place once everything is written and flushed. Throws
// unableToCreate(path, cause) when anything fails, with the system's reason
// ("No space left on device", "Permission denied"); the old file then stays
// intact.
//
// The replacement gets the old file's mode, owner and group. Where the
// process may not give it that owner or group, or the file has other names
// (hard links), the file is written in place instead, after a whole copy of
// the old content is on the disk beside it (removed afterwards); a failure
// puts the old content back. A character device or a named pipe
// (/dev/null, a pipe to another program) and StandardOutputName are written
// to directly; a socket or a block device is refused.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Takes the bytes of a file in pieces, in order.
using ByteSink = std::function<void(QByteArrayView)>;

// As above, with the bytes handed over by `produce` in pieces, so that a large
// file is never held whole in memory. An exception from `produce` leaves any
// old file as it was; one thrown before the first piece comes before any
// error of opening the file.
void writeFileAtomically(const QString& path, const std::function<void(const ByteSink&)>& produce);

// Gathers a document's bytes and hands them to a sink a piece at a time: the
// writer appends to bytes() and calls pass() at each point where the document
// may be cut, and finish() at its end.
class PieceWriter {
public:
    explicit PieceWriter(const ByteSink& sink);
    QByteArray& bytes() { return bytes_; }
    void pass() {
        if (bytes_.size() >= PieceBytes)
            flush();
    }
    void finish() { flush(); }

private:
    static constexpr qsizetype PieceBytes = qsizetype(1) << 20;
    void flush();

    const ByteSink& sink_;
    QByteArray bytes_;
};

// All the pieces `write` hands to its sink, in one array.
QByteArray gatherPieces(const std::function<void(const ByteSink&)>& write);
