#include "commands.h"

#include "formats/templates.h"
#include "frameloerror.h"
#include "output.h"

#include <QByteArray>

#include <cstdio>

namespace {

const char* const templatesUsage =
    "Usage: framelo templates [SCRIPT]\n"
    "\n"
    "Prints the significant lines of a naming-templates script, one a line: comments\n"
    "and blank lines dropped, names trimmed, inner spaces turned into underscores,\n"
    "template headers starting with \"+\". Without SCRIPT, the user's script\n"
    "($HOME/Documents/brevo_framelo_templates.txt) is read. A missing script prints\n"
    "nothing.\n";

} // namespace

int runTemplates(const QStringList& args) {
    if (asksForHelp(args)) {
        std::fputs(templatesUsage, stdout);
        return 0;
    }
    if (args.size() > 1) {
        std::fputs(templatesUsage, stderr);
        return 2;
    }
    const QString path = args.isEmpty() ? templatesScriptPath() : args.at(0);
    QStringList lines;
    try {
        lines = parseTemplates(path);
    } catch (const FrameloError& error) {
        writeOut(error.located().toUtf8() + '\n', stderr);
        return 2;
    }
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += '\n';
    }
    writeOut(out, stdout);
    return finishOutput("template lines");
}
