#include "commands.h"

#include "frameloerror.h"
#include "templates.h"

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

void writeOut(const QByteArray& bytes, std::FILE* stream) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

} // namespace

int runTemplates(const QStringList& args) {
    if (args.size() == 1 && (args.at(0) == "--help" || args.at(0) == "-h")) {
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
        lines = ParseTemplate(path);
    } catch (const FrameloError& error) {
        writeOut(error.text().toUtf8() + '\n', stderr);
        return 2;
    }
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += '\n';
    }
    writeOut(out, stdout);
    // A full disk or a closed pipe must not look like success to a build script.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("framelo: unable to write the template lines\n", stderr);
        return 2;
    }
    return 0;
}
