#include "output.h"

bool asksForHelp(const QStringList& args) {
    return args.size() == 1 && (args.at(0) == "--help" || args.at(0) == "-h");
}

void writeOut(const QByteArray& bytes, std::FILE* stream) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

int finishOutput(const char* what) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "framelo: unable to write the %s\n", what);
        return 2;
    }
    return 0;
}
