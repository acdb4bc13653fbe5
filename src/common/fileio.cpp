/*
 * Reads a whole file, throwing unableToOpen when the path is a folder, cannot be opened or reports
 * a read error. Writes go through QSaveFile, so the target is replaced only by commit.
 */
#include "fileio.h"

#include "frameloerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw unableToOpen(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw unableToOpen(path);
    return bytes;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A QSaveFile left uncommitted removes its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw unableToCreate(path);
}
