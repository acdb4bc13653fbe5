// Re-mapping after a texture-pack reload: 500,000 frames against 50,000
// sprites, in the shapes a reload meets (nothing changed, sprites moved, some
// removed, one enormous animation losing half its frames), next to parsing a
// 50,000-line definition file, which every reload does first.

#include "formats/texturepack.h"
#include "pack/remap.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int spriteCount = 50000;
constexpr int frameCount = 500000;

QString spriteName(int i) {
    return QStringLiteral("sprite_%1").arg(i, 5, 10, QChar(u'0'));
}

void fillSprites(SpriteList& sprites, int offset, int removeEvery) {
    std::vector<SpriteList::Entry> entries;
    for (int i = 0; i < spriteCount; ++i) {
        if (removeEvery > 0 && i % removeEvery == 0)
            continue;
        auto sprite = std::make_unique<Sprite>();
        sprite->SpriteIndex = int(entries.size());
        sprite->SpriteName = spriteName(i);
        sprite->X = (i % 200) * 16 + offset;
        sprite->Y = (i / 200) * 16;
        sprite->Width = 16;
        sprite->Height = 16;
        entries.push_back({sprite->SpriteName, std::move(sprite)});
    }
    sprites.replaceAll(std::move(entries));
}

void fillAnimations(AnimationList& animations, int animationCount) {
    freeAnimations(animations);
    animations.setSorted(false);
    QRandomGenerator random(7);
    const int perAnimation = frameCount / animationCount;
    for (int a = 0; a < animationCount; ++a) {
        auto animation = makeAnimation(QStringLiteral("ANIM_%1").arg(a), 100);
        animation->StopOnFrame = perAnimation / 2;
        for (int p = 0; p < perAnimation; ++p) {
            auto frame = std::make_unique<Frame>();
            frame->SpriteName = spriteName(random.bounded(spriteCount));
            frame->FrameId = p;
            const QString text = frame->SpriteName;
            animation->Frames.append(text, std::move(frame));
        }
        const QString name = animation->Name;
        animations.add(name, std::move(animation));
    }
}

int countFrames(const AnimationList& animations) {
    int total = 0;
    for (int a = 0; a < animations.count(); ++a)
        total += animations.object(a)->Frames.count();
    return total;
}

// Processor time of this thread in milliseconds: steadier than the clock on
// the wall when the machine is busy with other work.
double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Best of five runs, in milliseconds of processor time; `prepare` runs
// untimed before each.
double timeIt(const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        prepare();
        const double start = cpuMilliseconds();
        run();
        best = std::min(best, cpuMilliseconds() - start);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    QByteArray definitions;
    for (int i = 0; i < spriteCount; ++i)
        definitions += QStringLiteral("%1,%2,%3,16,16,0,0,0,0\n")
                           .arg(spriteName(i))
                           .arg((i % 200) * 16)
                           .arg((i / 200) * 16)
                           .toLatin1();
    const QString definitionPath = dir.filePath("pack.txt");
    QFile file(definitionPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(definitions) != definitions.size())
        return 1;
    file.close();

    SpriteList parsed;
    const double parse = timeIt([] {}, [&] { readDefinitionFile(definitionPath, parsed); });
    std::printf("readDefinitionFile, %d lines:                    %8.1f ms\n", parsed.count(),
                parse);

    AnimationList animations;
    SpriteList sprites;
    bool changed = false;
    const auto report = [&](const char* what, double ms) {
        std::printf("remapFrames, %-36s %8.1f ms  (%d frames left, changed %s)\n", what, ms,
                    countFrames(animations), changed ? "yes" : "no");
    };

    report("nothing changed:", timeIt(
                                   [&] {
                                       fillSprites(sprites, 0, 0);
                                       fillAnimations(animations, 5000);
                                       remapFrames(animations, sprites);
                                   },
                                   [&] { changed = remapFrames(animations, sprites); }));
    report("every sprite moved:", timeIt(
                                      [&] {
                                          fillSprites(sprites, 0, 0);
                                          fillAnimations(animations, 5000);
                                          remapFrames(animations, sprites);
                                          fillSprites(sprites, 3, 0);
                                      },
                                      [&] { changed = remapFrames(animations, sprites); }));
    report("one sprite in 10 removed:", timeIt(
                                            [&] {
                                                fillSprites(sprites, 0, 10);
                                                fillAnimations(animations, 5000);
                                            },
                                            [&] { changed = remapFrames(animations, sprites); }));
    report("one animation, half removed:",
           timeIt(
               [&] {
                   fillSprites(sprites, 0, 2);
                   fillAnimations(animations, 1);
               },
               [&] { changed = remapFrames(animations, sprites); }));
    report("one animation, 1 in 1000 removed:",
           timeIt(
               [&] {
                   fillSprites(sprites, 0, 1000);
                   fillAnimations(animations, 1);
               },
               [&] { changed = remapFrames(animations, sprites); }));
    return 0;
}
