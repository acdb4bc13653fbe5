#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class MainWindow;

// What the editor's command line asks for.
struct StudioArguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString file;  // Run: the file to open at start, empty for none
    QString error; // Error: what is wrong with the command line
};

// Reads the editor's arguments (without the program's name). --help and
// --version win over anything else on the line, so that they answer even
// beside options meant for Qt.
StudioArguments parseStudioArguments(const QStringList& args);

// The texts of --help and --version.
QString studioUsage();
QString studioVersion();

// Answers --help and --version from the raw command line, before anything
// needs a display; returns the exit status, or nothing when the editor is to
// start.
std::optional<int> answerWithoutDisplay(int argc, char* argv[]);

// Opens the file given on the command line: a project as Open does, a
// texture pack's definition file as New does once its dialog is answered.
// Anything else (no such file, another kind of file) is said in a message box
// and leaves the empty editor.
void openCommandLineFile(MainWindow& main, const QString& path);
