#pragma once

#include <QByteArray>
#include <QString>

// The whole content of the file at `path`. Throws unableToOpen(path) when it
// cannot be opened or read to the end (a folder included).
QByteArray readFileBytes(const QString& path);

// Replaces the file at `path` with `bytes` through a temporary file that only
// takes the file's place once everything is written and flushed. Throws
// unableToCreate(path) when anything fails; the old file then stays intact.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
