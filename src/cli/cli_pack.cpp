#include "commands.h"

#include "formats/texturepack.h"
#include "frameloerror.h"
#include "output.h"
#include "pack/packbuilder.h"
#include "platform/filesystem.h"

#include <QFileInfo>

#include <cstdio>

namespace {

const char* const packUsage =
    "Usage: framelo pack [OPTIONS] OUT.txt INPUT...\n"
    "\n"
    "Builds the texture pack OUT.png + OUT.txt from PNG files, folders of PNG files\n"
    "(a sprite's name is its path in the folder, without \".png\") and atlases of\n"
    "other tools with their images beside them: JSON hash or array, Aseprite JSON,\n"
    "Starling/Sparrow XML, libGDX .atlas, cocos2d .plist, or a pack of our own.\n"
    "Sprites come out upright and at their full source size, trimmed borders\n"
    "transparent, so that the frames of an animation line up.\n"
    "\n"
    "Options:\n"
    "  --padding N             pixels between sprites (default 2)\n"
    "  --extrude N             edge pixels repeated around each sprite (default 0)\n"
    "  --max-size N            the image's largest side (default 8192)\n"
    "  --pot                   power-of-two sides\n"
    "  --keep-trim             pack the trimmed pixels; fields 6-9 of the definition\n"
    "                          give offset x, offset y, source width, source height\n"
    "  --no-dedupe             identical sprites get a rectangle each\n"
    "  --strip-extension       drop \".png\" and the like from atlas sprite names\n"
    "  --project OUT.bfp       also write a project: one animation per atlas\n"
    "                          animation, Aseprite tag or libGDX index sequence\n"
    "  --animations-from-names names ending in a number (walk_00, walk_01, ...)\n"
    "                          become one animation per stem in the project\n"
    "  --speed N               ms per frame where the atlas gives none (default 250)\n";

// Takes "--name N" or "--name=N" out of `args`; false when it is there with
// no whole number.
bool takeNumber(QStringList& args, const QString& name, int& value) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString text;
        if (args[i] == name && i + 1 < args.size()) {
            text = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(name + QLatin1Char('='))) {
            text = args[i].mid(name.size() + 1);
            args.remove(i);
        } else if (args[i] == name) {
            return false;
        } else {
            continue;
        }
        bool ok = false;
        value = text.toInt(&ok);
        return ok && value >= 0;
    }
    return true;
}

bool takeText(QStringList& args, const QString& name, QString& value) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size())
                return false;
            value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(name + QLatin1Char('='))) {
            value = args[i].mid(name.size() + 1);
            args.remove(i);
            return true;
        }
    }
    return true;
}

bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

} // namespace

int runPack(QStringList args) {
    if (asksForHelp(args)) {
        std::fputs(packUsage, stdout);
        return 0;
    }
    PackOptions options;
    QString project;
    const bool numbersOk = takeNumber(args, QStringLiteral("--padding"), options.padding) &&
                           takeNumber(args, QStringLiteral("--extrude"), options.extrude) &&
                           takeNumber(args, QStringLiteral("--max-size"), options.maxSize) &&
                           takeNumber(args, QStringLiteral("--speed"), options.speed);
    const bool projectOk = takeText(args, QStringLiteral("--project"), project);
    options.powerOfTwo = takeFlag(args, QStringLiteral("--pot"));
    options.keepTrim = takeFlag(args, QStringLiteral("--keep-trim"));
    options.dedupe = !takeFlag(args, QStringLiteral("--no-dedupe"));
    options.stripExtension = takeFlag(args, QStringLiteral("--strip-extension"));
    options.animationsFromNames = takeFlag(args, QStringLiteral("--animations-from-names"));
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "framelo: unknown option \"%s\"\n\n", qPrintable(arg));
            std::fputs(packUsage, stderr);
            return 2;
        }
    }
    if (!numbersOk || !projectOk || options.maxSize < 1 || options.speed < 10 ||
        options.speed > 5000 || args.size() < 2) {
        std::fputs(packUsage, stderr);
        return 2;
    }
    const QString definition = args.takeFirst();
    if (QFileInfo(definition).suffix() != QLatin1String("txt"))
        throw FrameloError(QStringLiteral("the pack's definition file must end in \".txt\""),
                           definition);
    QStringList outputs{definition, replaceExtension(definition, QStringLiteral(".png"))};
    if (!project.isEmpty())
        outputs.append(project);
    // The outputs must not take an input's place: a build that overwrites
    // its own source loses it.
    refuseWritingOverInputs(outputs, args);

    const BuiltPack pack = buildPack(args, options);
    writePack(definition, pack, project);
    for (const QString& note : pack.notes)
        std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
    if (!project.isEmpty() &&
        QFileInfo(project).absolutePath() != QFileInfo(definition).absolutePath())
        std::fprintf(stderr,
                     "%s: the project names its pack without a folder; it opens only beside "
                     "the pack\n",
                     project.toLocal8Bit().constData());
    std::printf("%lld sprites on %d x %d pixels, occupancy %.2f\n",
                static_cast<long long>(pack.sprites.size()), pack.image.width(),
                pack.image.height(), pack.occupancy());
    if (!project.isEmpty())
        std::printf("%lld animations\n", static_cast<long long>(pack.animations.size()));
    return finishOutput("summary");
}
