// reference_decode IMAGE: decodes the image with QImageReader alone and prints
// the milliseconds the decode took (the program's start not included).
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("Usage: reference_decode IMAGE\n", stderr);
        return 2;
    }
    QImageReader::setAllocationLimit(1024);
    QElapsedTimer timer;
    timer.start();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage image = reader.read();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (image.isNull()) {
        std::fprintf(stderr, "reference_decode: %s\n", qPrintable(reader.errorString()));
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
