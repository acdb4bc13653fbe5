#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdio>

// True when a subcommand's only argument asks for its usage text.
bool asksForHelp(const QStringList& args);

// Writes `bytes` to `stream` as they are, without a stream call per piece.
void writeOut(const QByteArray& bytes, std::FILE* stream);

// Flushes standard output and returns the exit status: 0, or 2 after saying
// "framelo: unable to write the <what>" on standard error, so that a full
// disk or a closed pipe does not look like success to a build script.
int finishOutput(const char* what);
