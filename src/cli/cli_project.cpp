#include "commands.h"

#include <cstdio>

int runCheck(const QStringList&) {
    std::fputs("framelo: not available yet\n", stderr);
    return 2;
}

int runResave(const QStringList&) {
    std::fputs("framelo: not available yet\n", stderr);
    return 2;
}

int runPublish(const QStringList&) {
    std::fputs("framelo: not available yet\n", stderr);
    return 2;
}

