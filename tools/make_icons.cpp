// Draws the program's icon for the desktop's icon theme: OUTDIR/NxN/apps/framelo-studio.png
// for each size N given, from the same drawing as the About box's logo.
#include "artwork.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("Usage: make_icons OUTDIR SIZE...\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "make_icons: \"%s\" is not a size in pixels\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/framelo-studio.png"));
        if (!out.mkpath(folder) || !logoImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: unable to write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
