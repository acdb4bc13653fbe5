// bench_stall FOLDER
//
// Drives the whole editor offscreen through Open, Update Texture Pack, Save
// As and Publish on the project FOLDER/project.bfp (the large project of
// bench_inputs: 500,000 frames over an 8192 x 8192 pack), and prints for each
// command how long the user-interface thread's event loop went without
// running at most, measured by a 10 ms timer as its own lateness:
//   COMMAND: longest stall N ms (command M ms)
// and after Open the peak resident memory. Save As writes FOLDER/stall.bfp
// and Publish FOLDER/stall.bfa.
#include "busy.h"
#include "editorbench.h"
#include "mainwindow.h"
#include "platform/largepages.h"
#include "studio.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Starts `command` from the event loop, as a menu entry would, and runs the
// loop until it has returned and no long work of it is left; meanwhile a
// 10 ms timer notes how late it fires at worst.
void measure(const char* name, const std::function<void()>& command) {
    constexpr int tickMs = 10;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 worst = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - lastTick - qint64(tickMs) * 1000000);
        lastTick = now;
    });
    bool returned = false;
    clock.start();
    ticker.start();
    QTimer::singleShot(0, [&] {
        command();
        returned = true;
    });
    while (!returned || BusyIndicator::active())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // What the command left to the event loop (the windows drawing the
    // result) belongs to it too.
    QCoreApplication::processEvents();
    const qint64 total = clock.nsecsElapsed();
    ticker.stop();
    const qint64 now = clock.nsecsElapsed();
    worst = std::max(worst, now - lastTick - qint64(tickMs) * 1000000);
    std::printf("%s: longest stall %lld ms (command %lld ms)\n", name,
                static_cast<long long>(std::max<qint64>(worst, 0) / 1000000),
                static_cast<long long>(total / 1000000));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    growHeapInLargeSteps();
    routeXmlMemoryThroughTreeBlocks();
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    if (argc != 2) {
        std::fputs("Usage: bench_stall FOLDER (holding project.bfp, pack.png, pack.txt)\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QTemporaryDir home;
    editorbench::BenchPrompts prompts("bench_stall", PromptAnswer::Yes);
    prompts.saveAs = folder + QStringLiteral("stall.bfp");
    prompts.publish = folder + QStringLiteral("stall.bfa");
    std::unique_ptr<MainWindow> main = createWindows(home.filePath("framelo.ini"), prompts);
    main->show();
    QCoreApplication::processEvents();

    measure("open", [&] { main->openProjectPath(folder + QStringLiteral("project.bfp")); });
    const long openPeak = editorbench::peakKib();
    if (!main->project().AnimProject.TextureLoaded) {
        std::fputs("bench_stall: nothing was opened\n", stderr);
        return 1;
    }
    std::printf("open: peak %ld KiB\n", openPeak);
    // The reloads below are the button's alone.
    auto* autoReload = main->findChild<QAction*>(QStringLiteral("mnuAutoReload"));
    if (autoReload->isChecked())
        autoReload->trigger();
    auto* reload = main->findChild<QPushButton*>(QStringLiteral("btnReloadTexture"));
    measure("reload", [&] { reload->click(); });
    // The same pack with its first sprite moved: every frame of it changes.
    const QString definition = folder + QStringLiteral("pack.txt");
    QFile file(definition);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray original = file.readAll();
    file.close();
    QByteArray moved = original;
    moved.replace(0, original.indexOf('\n'),
                  original.left(original.indexOf(',')) + ",1,1,2,2,0,0,0,0");
    const auto write = [&](const QByteArray& bytes) {
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) &&
               (file.close(), true);
    };
    if (!write(moved))
        return 1;
    measure("reload, a sprite moved", [&] { reload->click(); });
    // A pack left moved would change what every later run measures.
    if (!write(original)) {
        std::fputs("bench_stall: pack.txt could not be put back\n", stderr);
        return 1;
    }
    measure("save", [&] { main->saveAsCommand(); });
    auto* publish = main->findChild<QAction*>(QStringLiteral("mnuPublish"));
    measure("publish", [&] { publish->trigger(); });
    if (!QFile::exists(prompts.saveAs) || !QFile::exists(prompts.publish)) {
        std::fputs("bench_stall: a file was not written\n", stderr);
        return 1;
    }
    // The windows' teardown is not what is measured.
    std::_Exit(0);
}
