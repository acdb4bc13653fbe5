#pragma once

// Runs the built headless tool the way a build script does: without any
// display, so a tool that needed one would fail here too.

#include "support/toolrun.h"

using FrameloRun = ToolRun;

// `home`, when given, stands in for HOME. `outputFile`, when given, receives
// standard output instead of `out`.
inline FrameloRun runFramelo(const QStringList& args, const QString& home = QString(),
                             const QString& outputFile = QString()) {
    QProcessEnvironment env = toolEnvironment();
    if (!home.isEmpty())
        env.insert(QStringLiteral("HOME"), home);
    return runTool(QStringLiteral(FRAMELO_CLI), args, env, 60000, outputFile);
}
