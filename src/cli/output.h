#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

class FrameloError;

// True when a subcommand's only argument asks for its usage text.
bool asksForHelp(const QStringList& args);

// How a listing subcommand prints what it found: today's tab-separated lines,
// or one JSON document for pipelines.
enum class OutputFormat { Text, Json };

// Takes "--format text|json" (or "--format=json") out of `args`, wherever it
// stands. Returns false, after saying why on standard error, when the value is
// missing or unknown.
bool takeFormat(QStringList& args, OutputFormat& format);

// One JSON document, compact, ending with a newline.
QByteArray jsonDocument(const QJsonObject& object);

// The JSON document of a failed command: {"error": {"message", "file",
// "line"}} ("file" and "line" where the error has them), with `more` (a
// listing's part read before the error) beside "error".
QByteArray jsonErrorDocument(const FrameloError& error, QJsonObject more = {});

// Writes `bytes` to `stream` as they are, without a stream call per piece.
void writeOut(const QByteArray& bytes, std::FILE* stream);

// Flushes standard output and returns the exit status: 0, or 2 after saying
// "framelo: unable to write the <what>" on standard error, so that a full
// disk or a closed pipe does not look like success to a build script.
int finishOutput(const char* what);
