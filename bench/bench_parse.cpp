// Times the definition-file parser on a generated pack of 100,000 sprites.
//
//   bench_parse [LINES]

#include "formats/texturepack.h"
#include "frameloerror.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char* argv[]) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fputs("bench_parse: no temporary folder\n", stderr);
        return 1;
    }
    const QString path = dir.filePath("large.txt");
    {
        QByteArray text;
        text.reserve(qsizetype{lines} * 48);
        for (int i = 0; i < lines; ++i) {
            // Line ends of all three kinds and names of realistic length.
            const char* end = i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
            text += "character_" + QByteArray::number(i % 97) + "_frame_" + QByteArray::number(i) +
                    ',' + QByteArray::number((i % 64) * 32) + ',' +
                    QByteArray::number((i / 64) * 48) + ",32,48,0,0,$10,-1" + end;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fputs("bench_parse: unable to write the pack\n", stderr);
            return 1;
        }
    }

    SpriteList sprites;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        try {
            readDefinitionFile(path, sprites);
        } catch (const FrameloError& error) {
            std::fprintf(stderr, "bench_parse: %s\n", error.what());
            return 1;
        }
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // Processor time too: on a busy machine the wall clock also counts waiting.
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        best = ms < best ? ms : best;
        std::printf("run %d: %d sprites in %.1f ms (%.1f ms processor time)\n", run + 1,
                    sprites.count(), ms, cpuMs);
    }
    std::printf("best: %.1f ms for %d lines\n", best, lines);

    // How much of it is reading and splitting the lines.
    QElapsedTimer timer;
    timer.start();
    const qsizetype read = readTextLines(path).size();
    std::printf("reading the %lld lines alone: %.1f ms\n", static_cast<long long>(read),
                static_cast<double>(timer.nsecsElapsed()) / 1e6);
    return sprites.count() == lines ? 0 : 1;
}
