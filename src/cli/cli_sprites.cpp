#include "commands.h"

#include <cstdio>

int runSprites(const QStringList&) {
    std::fputs("framelo: not available yet\n", stderr);
    return 2;
}

