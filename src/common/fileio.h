#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>

// The most any one file the program reads may hold: a pack definition, a
// project, the templates script, the settings file.
inline constexpr qint64 MaxFileBytes = qint64(1) << 30;

// The whole content of the file at `path`. Throws unableToOpen(path) when it
// cannot be opened or read to the end (a folder included), and
// fileTooLarge(path, limit) when it holds more than `limit` bytes (read in
// pieces, so that a device without end such as /dev/zero stops there too).
QByteArray readFileBytes(const QString& path, qint64 limit = MaxFileBytes);

// "1 GiB", "16 MiB", "100 bytes": a limit as the messages say it.
QString describeByteCount(qint64 bytes);

// Replaces the file at `path` with `bytes` through a temporary file that only
// takes the file's place once everything is written and flushed. Throws
// unableToCreate(path) when anything fails; the old file then stays intact.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
