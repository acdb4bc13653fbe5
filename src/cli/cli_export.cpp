#include "commands.h"
#include "output.h"
#include "projectload.h"

#include "export/export.h"
#include "export/exportfolder.h"
#include "formats/texturepack.h"
#include "frameloerror.h"
#include "platform/filesystem.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

const char* const exportUsage =
    "Usage: framelo export PROJECT.bfp --format FORMAT [OPTIONS] OUT\n"
    "\n"
    "Writes the project's animations, each frame drawn as the preview draws it:\n"
    "  gif    one animated GIF per animation in the folder OUT (made when missing);\n"
    "         a pixel is transparent below alpha 128 and opaque from 128 on\n"
    "  webp   one animated WebP per animation in the folder OUT, lossless, full alpha\n"
    "  sheet  one PNG strip per animation (frames left to right) in the folder OUT,\n"
    "         with a JSON file beside it: frame size, frame count, duration, loop\n"
    "  json   the JSON atlas OUT (e.g. hero.json), its image beside it (hero.png)\n"
    "  godot  the Godot SpriteFrames resource OUT (e.g. hero.tres), its image beside it\n"
    "Files in the folder are named after their animations, made safe for file\n"
    "systems (\"A/B\" becomes A_B.gif). The files written are listed on standard output.\n"
    "\n"
    "Options:\n"
    "  --format FORMAT      gif, webp, sheet, json or godot\n"
    "  --animation NAME     only this animation; repeat for more (default: all)\n"
    "  --scale N            whole factor, nearest neighbour (default 1)\n"
    "  --align-by-offsets   place frames by the pack's trim offsets\n"
    "  --godot3             the Godot 3 form of the resource (with --format godot)\n"
    "  --strict             write nothing (exit 1) when the load drops a frame\n"
    "\n"
    "Animations without frames are left out, with a note on standard error.\n"
    "Exit status: 0 written, 1 --strict refused, 2 error (nothing written).\n";

// The largest factor: even a one-pixel frame scaled further would pass the
// size limit of the drawing.
constexpr int MaxScale = 16384;

int usageError(const QString& text) {
    QTextStream(stderr) << "framelo: " << text << "\n"
                        << "Usage: framelo export PROJECT.bfp --format FORMAT [OPTIONS] OUT\n"
                        << "(framelo export --help for the options)\n";
    return 2;
}

struct ExportArguments {
    QString format;
    QStringList animations;
    QString scale;
    bool strict = false;
    bool alignByOffsets = false;
    bool godot3 = false;
    QStringList paths;
};

// Splits the arguments; an empty text, or the reason they are wrong.
QString parseArguments(const QStringList& args, ExportArguments& out) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            out.paths.append(arg);
            continue;
        }
        if (arg == QLatin1String("--strict")) {
            out.strict = true;
            continue;
        }
        if (arg == QLatin1String("--align-by-offsets")) {
            out.alignByOffsets = true;
            continue;
        }
        if (arg == QLatin1String("--godot3")) {
            out.godot3 = true;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        QString value;
        if (name != QLatin1String("--format") && name != QLatin1String("--animation") &&
            name != QLatin1String("--scale"))
            return QStringLiteral("unknown option \"%1\"").arg(arg);
        if (equals >= 0) {
            value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return QStringLiteral("%1 needs a value").arg(name);
        }
        if (name == QLatin1String("--format"))
            out.format = value;
        else if (name == QLatin1String("--scale"))
            out.scale = value;
        else if (!out.animations.contains(value)) // one file per animation, however often named
            out.animations.append(value);
    }
    return {};
}

// The request the arguments describe; an empty text, or the reason they are
// wrong.
QString makeRequest(const ExportArguments& args, ExportRequest& request) {
    if (args.format.isEmpty())
        return QStringLiteral("--format is needed: gif, webp, sheet, json or godot");
    const auto format = exportFormatFromName(args.format);
    if (!format)
        return QStringLiteral("unknown export format \"%1\": use gif, webp, sheet, json or godot")
            .arg(args.format);
    request.format = *format;
    if (!args.scale.isEmpty()) {
        bool ok = false;
        request.drawing.scale = args.scale.toInt(&ok);
        if (!ok || request.drawing.scale < 1 || request.drawing.scale > MaxScale)
            return QStringLiteral("--scale takes a whole number from 1 to %1").arg(MaxScale);
    }
    if (args.godot3 && request.format != ExportFormat::Godot)
        return QStringLiteral("--godot3 goes with --format godot");
    if (args.paths.size() != 2)
        return QStringLiteral("a project and an output are needed");
    request.drawing.alignByOffsets = args.alignByOffsets;
    request.godot3 = args.godot3;
    request.animations = args.animations;
    request.output = args.paths[1];
    return {};
}

// The files the export will write, as far as they are known before it runs:
// every file in the folder, or the file named and its image.
QStringList plannedOutputs(const Project& project, const ExportRequest& request) {
    if (!exportsToFolder(request.format))
        return {request.output, replaceExtension(request.output, QStringLiteral(".png"))};
    QStringList notes;
    QStringList names;
    for (const auto& animation : exportedAnimations(project, request.animations, notes))
        names.append(animation.first);
    QStringList paths;
    for (const QString& stem : exportFileStems(names))
        for (const QString& extension : exportFileExtensions(request.format))
            paths.append(exportFilePath(request.output, stem, extension));
    return paths;
}

// An export must not write over the project or its texture pack: a folder
// export into the pack's own folder could otherwise replace the pack's
// picture with an animation of the same name.
void refuseOverwritingInputs(const Project& project, const QString& projectFile,
                             const ExportRequest& request) {
    refuseWritingOverInputs(plannedOutputs(project, request), projectInputs(projectFile, project));
}

} // namespace

int runExport(QStringList args) {
    if (asksForHelp(args)) {
        std::fputs(exportUsage, stdout);
        return 0;
    }
    ExportArguments parsed;
    ExportRequest request;
    if (QString error = parseArguments(args, parsed); !error.isEmpty())
        return usageError(error);
    if (QString error = makeRequest(parsed, request); !error.isEmpty())
        return usageError(error);
    const QString projectFile = parsed.paths[0];
    return guarded([&] {
        Project& project = projectKeptUntilExit();
        int status = 0;
        // Unlike publish, an export draws: the pack's pixels are read.
        if (!loadForWriting(projectFile, project, parsed.strict, status, TextureReading::Pixels))
            return status;
        refuseOverwritingInputs(project, projectFile, request);
        const ExportResult result = exportAnimations(project, request);
        QTextStream err(stderr);
        for (const QString& note : result.notes)
            err << note << '\n';
        err.flush();
        QByteArray written;
        for (const QString& path : result.written)
            written += path.toLocal8Bit() + '\n';
        writeOut(written, stdout);
        return finishOutput("list of files written");
    });
}
