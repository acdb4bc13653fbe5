// Undo on a large project: 5,000 animations of 100 frames on a pack of 50,000
// sprites. Each kind of edit and its undo is timed against the time the
// project takes to open (goal: each under 1 % of it), and the memory a
// history of 1,000 flips holds is measured (goal: under 1 MiB).

#include "edit/animationcommands.h"
#include "edit/framecommands.h"
#include "formats/projectfile.h"
#include "largeproject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <numeric>

namespace {

using namespace largeproject;

double milliseconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// Best of a few runs of an edit followed by its undo, each timed alone.
struct EditTimes {
    double edit = 1e30;
    double undo = 1e30;
};

EditTimes timeEdit(EditHistory& history,
                   const std::function<std::unique_ptr<EditCommand>()>& make) {
    EditTimes best;
    for (int i = 0; i < 5; ++i) {
        // Building the command is part of the edit (a duplicate copies there).
        best.edit = std::min(best.edit, milliseconds([&] { history.push(make()); }));
        best.undo = std::min(best.undo, milliseconds([&] { history.stack().undo(); }));
    }
    return best;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString projectPath = write(QDir(dir.path()), {false, 50});

    Project project;
    double open = 1e30;
    for (int i = 0; i < 3; ++i) {
        Project fresh;
        CoreLoadHooks hooks(fresh);
        open = std::min(open, milliseconds([&] { readProjectFile(projectPath, fresh, hooks); }));
    }
    CoreLoadHooks hooks(project);
    readProjectFile(projectPath, project, hooks);
    EditHistory history(project);
    AnimationList& list = project.Animations;
    Animation* middle = list.object(animationCount / 2);

    QTextStream out(stdout);
    out << animationCount << " animations x " << framesPerAnimation << " frames; open: " << open
        << " ms; goal for an edit and for its undo: under " << open / 100 << " ms\n";
    const auto report = [&](const char* name, const EditTimes& t) {
        const bool ok = t.edit < open / 100 && t.undo < open / 100;
        out << QStringLiteral("  %1 edit %2 ms, undo %3 ms %4\n")
                   .arg(QLatin1String(name), -28)
                   .arg(t.edit, 0, 'f', 3)
                   .arg(t.undo, 0, 'f', 3)
                   .arg(ok ? "ok" : "OVER");
        return ok;
    };
    bool ok = true;
    ok &= report("add blank animation", timeEdit(history, [&] {
                     return InsertAnimationCommand::blank(history, "NEW_ANIMATION", 100);
                 }));
    ok &= report("rename (sorted)", timeEdit(history, [&] {
                     return std::make_unique<RenameAnimationCommand>(history, middle, "ZZZ_LAST");
                 }));
    ok &= report("duplicate", timeEdit(history, [&] {
                     return InsertAnimationCommand::copyOf(history, *middle, "COPY");
                 }));
    ok &= report("delete animation", timeEdit(history, [&] {
                     return std::make_unique<DeleteAnimationCommand>(history, middle);
                 }));
    ok &= report("switch to manual order", timeEdit(history, [&] {
                     return std::make_unique<SortAnimationsCommand>(history, false);
                 }));
    ok &= report("add 10 frames", timeEdit(history, [&] {
                     return std::make_unique<AddFramesCommand>(
                         history, middle, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
                 }));
    ok &= report("delete 50 frames", timeEdit(history, [&] {
                     std::vector<int> rows;
                     for (int r = 0; r < framesPerAnimation; r += 2)
                         rows.push_back(r);
                     return std::make_unique<DeleteFramesCommand>(history, middle, rows,
                                                                  "Delete Frames");
                 }));
    ok &= report("drag a frame", timeEdit(history, [&] {
                     return std::make_unique<MoveFrameCommand>(history, middle, 0,
                                                               framesPerAnimation - 1);
                 }));
    ok &= report("flip x of 100 frames", timeEdit(history, [&] {
                     std::vector<int> rows(framesPerAnimation);
                     std::iota(rows.begin(), rows.end(), 0);
                     return std::make_unique<FlipFramesCommand>(history, middle, rows, true, false,
                                                                "Flip X");
                 }));
    ok &= report("stop frame", timeEdit(history, [&] {
                     return std::make_unique<SetStopFrameCommand>(history, middle, 3);
                 }));
    ok &= report("speed", timeEdit(history, [&] {
                     return std::make_unique<SetSpeedCommand>(history, middle, 300);
                 }));
    // Sorting 5,000 names by the locale's collation is the one edit that
    // touches every animation.
    list.setSorted(false);
    list.move(0, animationCount - 1);
    ok &= report("switch to sorted order", timeEdit(history, [&] {
                     return std::make_unique<SortAnimationsCommand>(history, true);
                 }));

    history.reset(true);
    const size_t before = heapInUse();
    for (int i = 0; i < 1000; ++i) {
        Animation* animation = list.object(i % animationCount);
        const bool flipped = animation->Frames.object(i % framesPerAnimation)->FlipX;
        history.push(std::make_unique<FlipFramesCommand>(history, animation,
                                                         std::vector<int>{i % framesPerAnimation},
                                                         !flipped, false, "Flip X"));
    }
    const double kib = double(heapInUse() - before) / 1024;
    out << "history of 1,000 flips: " << history.stack().count() << " steps, " << kib << " KiB "
        << (kib < 1024 ? "ok" : "OVER") << "\n";
    return ok && kib < 1024 ? 0 : 1;
}
