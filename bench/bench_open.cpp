// bench_open pack DEFINITION.txt | project PROJECT.bfp
//
// Opens a texture pack (as New does once its dialog is answered) or a project
// (as Open does) in the whole editor, offscreen, and prints one line:
//   ms=<time until the windows show it> cpu_ms=<processor time of all threads meanwhile>
//   faults=<page faults meanwhile> peak_kib=<peak resident memory> frames=<n>
// Used by bench/compare.sh; the program's start-up is not timed.
#include "editorbench.h"
#include "mainwindow.h"
#include "platform/largepages.h"
#include "studio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Usage {
    double cpuMs = 0;
    long faults = 0;
};

// Processor time and page faults of all threads so far: on a machine shared
// with other work they vary less than the wall clock.
Usage usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](timeval t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return Usage{ms(u.ru_utime) + ms(u.ru_stime), u.ru_minflt + u.ru_majflt};
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    growHeapInLargeSteps();
    routeXmlMemoryThroughTreeBlocks();
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    const bool pack = argc == 3 && std::strcmp(argv[1], "pack") == 0;
    const bool project = argc == 3 && std::strcmp(argv[1], "project") == 0;
    if (!pack && !project) {
        std::fputs("Usage: bench_open pack DEFINITION.txt | project PROJECT.bfp\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir home;
    editorbench::BenchPrompts prompts("bench_open", PromptAnswer::No);
    std::unique_ptr<MainWindow> main = createWindows(home.filePath("framelo.ini"), prompts);
    main->show();
    QCoreApplication::processEvents();

    const Usage before = usage();
    QElapsedTimer timer;
    timer.start();
    if (pack)
        main->newProjectFromPack(path);
    else
        main->openProjectPath(path);
    // What the user waits for ends when the windows have drawn the result.
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const Usage after = usage();

    const Project& p = main->project();
    if (!p.AnimProject.TextureLoaded) {
        std::fputs("bench_open: nothing was opened\n", stderr);
        return 1;
    }
    long frames = 0;
    for (int a = 0; a < p.Animations.count(); ++a)
        frames += p.Animations.object(a)->Frames.count();
    std::printf("ms=%.1f cpu_ms=%.1f faults=%ld peak_kib=%ld frames=%ld\n", ms,
                after.cpuMs - before.cpuMs, after.faults - before.faults, editorbench::peakKib(),
                frames);
    std::fflush(stdout);
    // The windows' teardown is not what is measured.
    std::_Exit(0);
}
