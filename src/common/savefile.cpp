#include "savefile.h"

#include "frameloerror.h"

#include <QSaveFile>

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A QSaveFile left uncommitted removes its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw unableToCreate(path);
}
