#include "commands.h"

#include "frameloerror.h"
#include "platform/largepages.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QTextStream>

#include <cstdio>
#include <new>

namespace {

const char* const usage =
    "Usage: framelo COMMAND [ARGUMENTS]\n"
    "\n"
    "The headless tool of Brevo Framelo Studio, for build pipelines.\n"
    "\n"
    "Commands:\n"
    "  sprites PACK.txt               list the sprites of a texture-pack definition file\n"
    "  check PROJECT.bfp              list what loading the project would change silently\n"
    "                                 (sprites and check take --format json for one JSON\n"
    "                                 document instead of lines)\n"
    "  resave PROJECT.bfp [OUT.bfp]   load a project and save it again\n"
    "  publish PROJECT.bfp [OUT.bfa]  write the published animation file of a project\n"
    "                                 (resave and publish report frames the load drops on\n"
    "                                 standard error; with --strict they write nothing and\n"
    "                                 exit with 1 when a frame would be dropped)\n"
    "  templates [SCRIPT]             print the significant lines of a templates script\n"
    "  pack OUT.txt INPUT...          build a texture pack from PNG files, folders and\n"
    "                                 other tools' atlases (framelo pack --help)\n"
    "  export PROJECT.bfp --format FORMAT OUT\n"
    "                                 write animated GIFs or WebPs, PNG strips or an\n"
    "                                 engine's atlas (framelo export --help)\n"
    "\n"
    "Options:\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 success, 1 check found changes or --strict refused, 2 error.\n";

} // namespace

namespace {

int runCommand(const QString& command, const QStringList& args) {
    if (command == QLatin1String("sprites"))
        return runSprites(args);
    if (command == QLatin1String("check"))
        return runCheck(args);
    if (command == QLatin1String("resave"))
        return runResave(args);
    if (command == QLatin1String("publish"))
        return runPublish(args);
    if (command == QLatin1String("templates"))
        return runTemplates(args);
    if (command == QLatin1String("pack"))
        return runPack(args);
    if (command == QLatin1String("export"))
        return runExport(args);
    QTextStream(stderr) << "framelo: unknown command \"" << command << "\"\n\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    growHeapInLargeSteps();
    routeXmlMemoryThroughTreeBlocks();
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::fputs("framelo 1.1\n", stdout);
        return 0;
    }
    // Running out of memory is an error like any other: said, exit status 2.
    try {
        return runCommand(command, args);
    } catch (const FrameloError& error) {
        std::fprintf(stderr, "%s\n", error.located().toLocal8Bit().constData());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", outOfMemoryText().toLocal8Bit().constData());
    }
    return 2;
}
