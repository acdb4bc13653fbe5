#pragma once

// Runs a program of the system or of this build the way a build script does:
// without any display, so a program that needed one would fail here too.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1; // stays -1 when the program crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// This process's environment without a display and without a staging folder.
inline QProcessEnvironment toolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DESTDIR"})
        env.remove(QLatin1String(name));
    return env;
}

// `outputFile`, when given, receives standard output instead of `out`.
inline ToolRun runTool(const QString& program, const QStringList& args,
                       const QProcessEnvironment& env = toolEnvironment(), int timeoutMs = 240000,
                       const QString& outputFile = QString()) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, args);
    ToolRun run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
