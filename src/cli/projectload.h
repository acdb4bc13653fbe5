#pragma once

// Loading a project for a subcommand, and the guard that turns what a
// subcommand throws into its exit status: shared by the commands that read
// projects (check, resave, publish, export).

#include "formats/projectfile.h"
#include "frameloerror.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <exception>
#include <new>

// Prints `text` on standard error; returns 2.
int fail(const QString& text);

// Takes "--strict" out of `args`, wherever it stands.
bool takeStrict(QStringList& args);

// Loads the project as the editor's Open does. Returns false (after printing
// the editor's message) when the texture pack is not beside the project.
// Most commands need no pixels: HeaderOnly reads the image's header alone.
// With `publishFrames`, the frames go there instead of into the animations.
bool loadForCommand(const QString& fileName, Project& project, LoadReport* report = nullptr,
                    TextureReading reading = TextureReading::HeaderOnly,
                    PublishFrames* publishFrames = nullptr);

// Loads the project for a command that writes files. Frames the load dropped
// are reported on standard error; with `strict` that stops the command
// (false, status 1) before anything is written.
bool loadForWriting(const QString& fileName, Project& project, bool strict, int& status,
                    TextureReading reading = TextureReading::HeaderOnly,
                    PublishFrames* publishFrames = nullptr);

// A project for a command that ends the process once it is written: its
// memory goes back with the process, since freeing half a million frames one
// by one takes longer than writing them.
Project& projectKeptUntilExit();

// The files a loaded project was read from: a command's output must be none
// of them.
QStringList projectInputs(const QString& projectFile, const Project& project);

// Runs a subcommand body, turning the errors it raises into the exit status.
template <class Body> int guarded(Body body) {
    try {
        return body();
    } catch (const FrameloError& e) {
        return fail(e.located());
    } catch (const std::bad_alloc&) {
        return fail(outOfMemoryText());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
