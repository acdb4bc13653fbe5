#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` through a temporary file that only
// takes the file's place once everything is written and flushed. Throws
// unableToCreate(path) when anything fails; the old file then stays intact.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
