#pragma once

// Runs the built headless tool the way a build script does: without any
// display, so a tool that needed one would fail here too.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct FrameloRun {
    int exitCode = -1; // stays -1 when the tool crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// `home`, when given, stands in for HOME. `outputFile`, when given, receives
// standard output instead of `out`.
inline FrameloRun runFramelo(const QStringList& args, const QString& home = QString(),
                             const QString& outputFile = QString()) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!home.isEmpty())
        env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(FRAMELO_CLI), args);
    FrameloRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
