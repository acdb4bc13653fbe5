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
#include "mainwindow.h"
#include "platform/largepages.h"
#include "promptservice.h"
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

// Answers the save dialogs with the paths given; any message is printed, as
// the benchmark expects none.
class BenchPrompts : public PromptService {
public:
    QString saveAs;
    QString publish;

    PromptAnswer message(const QString& text, const QString&, PromptButtons buttons, PromptIcon,
                         const QString& detail, std::optional<PromptAnswer>) override {
        std::fprintf(stderr, "bench_stall: message: %s %s\n", qPrintable(text), qPrintable(detail));
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Yes;
    }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest& request) override {
        return request.defaultSuffix == QStringLiteral(".bfa") ? publish : saveAs;
    }
    std::optional<QStringList> openFilesOrFolder(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const FileDialogRequest&) override { return std::nullopt; }
    int choose(const QString&, const QString&, const QStringList&, PromptIcon,
               const QString&) override {
        return -1;
    }
    int execModal(QDialog&) override { return 2; }
};

long peakKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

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
    BenchPrompts prompts;
    prompts.saveAs = folder + QStringLiteral("stall.bfp");
    prompts.publish = folder + QStringLiteral("stall.bfa");
    std::unique_ptr<MainWindow> main = createWindows(home.filePath("framelo.ini"), prompts);
    main->show();
    QCoreApplication::processEvents();

    measure("open", [&] { main->openProjectPath(folder + QStringLiteral("project.bfp")); });
    const long openPeak = peakKib();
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
    moved.replace(original.left(original.indexOf('\n')),
                  original.left(original.indexOf(',')) + ",1,1,2,2,0,0,0,0");
    const auto write = [&](const QByteArray& bytes) {
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) &&
               (file.close(), true);
    };
    if (!write(moved))
        return 1;
    measure("reload, a sprite moved", [&] { reload->click(); });
    write(original);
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
