#include "commands.h"
#include "output.h"
#include "projectload.h"

#include "formats/projectfile.h"
#include "formats/publish.h"
#include "frameloerror.h"
#include "platform/filesystem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// Held here, the project left for the exit stays reachable to the leak
// checkers (volatile: a store nobody reads back would otherwise be dropped).
const Project* volatile keptUntilExit = nullptr;

int usageError(const char* command, const char* arguments) {
    QTextStream(stderr) << "Usage: framelo " << command << ' ' << arguments << '\n';
    return 2;
}

} // namespace

int fail(const QString& text) {
    QTextStream(stderr) << text << '\n';
    return 2;
}

namespace {

const QString missingPackText = QStringLiteral("Unable to find texture pack.");

// As loadForCommand, saying nothing when the pack is missing.
bool loadQuietly(const QString& fileName, Project& project, LoadReport* report,
                 TextureReading reading, PublishFrames* publishFrames = nullptr) {
    CoreLoadHooks hooks(project, reading, publishFrames);
    project.ProjectInfo = readProjectFile(fileName, project, hooks, report);
    if (project.ProjectInfo.ErrorCode != 0)
        return false;
    project.AnimProject.FileName = fileName;
    project.AnimProject.TextureLoaded = true;
    return true;
}

} // namespace

Project& projectKeptUntilExit() {
    auto* project = new Project;
    keptUntilExit = project;
    return *project;
}

QStringList projectInputs(const QString& projectFile, const Project& project) {
    const PackLocation& pack = project.ProjectInfo;
    return {projectFile, pack.PackPath + pack.GfxFile, pack.PackPath + pack.DefFile};
}

bool loadForCommand(const QString& fileName, Project& project, LoadReport* report,
                    TextureReading reading, PublishFrames* publishFrames) {
    if (loadQuietly(fileName, project, report, reading, publishFrames))
        return true;
    fail(missingPackText);
    return false;
}

bool takeStrict(QStringList& args) {
    return args.removeAll(QStringLiteral("--strict")) > 0;
}

// Loads the project for a command that writes a file. What the load changed
// (frames dropped, stop frames moved or cleared with them, names cut) is
// reported on standard error in the words of the editor's box; with
// `strict` that stops the command (false, status 1) before anything is
// written.
bool loadForWriting(const QString& fileName, Project& project, bool strict, int& status,
                    TextureReading reading, PublishFrames* publishFrames) {
    LoadReport report;
    if (!loadForCommand(fileName, project, &report, reading, publishFrames)) {
        status = 2;
        return false;
    }
    const QString changes = report.text();
    if (changes.isEmpty())
        return true;
    QTextStream err(stderr);
    err << fileName << ": " << changes << '\n';
    if (!strict)
        return true;
    err << "Nothing was written: --strict does not allow the project to change on loading.\n";
    status = 1;
    return false;
}

namespace {

// The findings of a load in the order they are listed, each with its kind.
std::vector<std::pair<QString, QString>> findings(const LoadReport& report) {
    std::vector<std::pair<QString, QString>> all;
    const auto add = [&](const QStringList& lines, const QString& kind) {
        for (const QString& line : lines)
            all.emplace_back(kind, line);
    };
    add(report.droppedFrames, QStringLiteral("droppedFrame"));
    add(report.stopFramesReset, QStringLiteral("stopFrameReset"));
    add(report.stopFramesMoved, QStringLiteral("stopFrameMoved"));
    add(report.stopFramesCleared, QStringLiteral("stopFrameCleared"));
    add(report.namesCut, QStringLiteral("nameCut"));
    return all;
}

// One line a finding, or one JSON document {"findings": [{"kind", "message"},
// ...]} with kind "droppedFrame", "stopFrameReset", "stopFrameMoved",
// "stopFrameCleared" or "nameCut", in the same order.
QByteArray formatFindings(const LoadReport& report, OutputFormat format) {
    QByteArray out;
    if (format == OutputFormat::Text) {
        for (const auto& [kind, line] : findings(report))
            out += escapeControlCharacters(line, false).toUtf8() + '\n';
        return out;
    }
    QJsonArray list;
    for (const auto& [kind, line] : findings(report))
        list.append(QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("message"), line}});
    return jsonDocument(QJsonObject{{QStringLiteral("findings"), list}});
}

} // namespace

int runCheck(QStringList args) {
    OutputFormat format = OutputFormat::Text;
    if (asksForHelp(args)) {
        QTextStream(stdout) << "Usage: framelo check [--format text|json] PROJECT.bfp\n";
        return 0;
    }
    if (!takeFormat(args, format) || args.size() != 1)
        return usageError("check", "[--format text|json] PROJECT.bfp");
    // A pipeline reading JSON gets a document on failure too.
    const auto failed = [&](const FrameloError& error) {
        if (format == OutputFormat::Json) {
            writeOut(jsonErrorDocument(error), stdout);
            std::fflush(stdout);
        }
        return fail(error.located());
    };
    try {
        Project project;
        LoadReport report;
        // A picture cut short or broken fails here as it fails in the editor.
        if (!loadQuietly(args[0], project, &report, TextureReading::Verify))
            return failed(FrameloError(missingPackText));
        writeOut(formatFindings(report, format), stdout);
        // A findings list that could not be written must not read as "nothing found".
        if (const int status = finishOutput("findings"); status != 0)
            return status;
        return findings(report).empty() ? 0 : 1;
    } catch (const FrameloError& error) {
        return failed(error);
    } catch (const std::bad_alloc&) {
        return failed(FrameloError(outOfMemoryText()));
    } catch (const std::exception& error) {
        return failed(FrameloError(QString::fromLocal8Bit(error.what())));
    }
}

int runResave(QStringList args) {
    const bool strict = takeStrict(args);
    if (args.isEmpty() || args.size() > 2)
        return usageError("resave", "[--strict] PROJECT.bfp [OUT.bfp]");
    return guarded([&] {
        Project& project = projectKeptUntilExit();
        int status = 0;
        if (!loadForWriting(args[0], project, strict, status))
            return status;
        const QString target = args.size() == 2 ? args[1] : args[0];
        // Resaving the project over itself is what resave is for; over its
        // pack it is a loss.
        QStringList inputs = projectInputs(args[0], project);
        inputs.removeFirst();
        refuseWritingOverInputs({target}, inputs);
        writeProjectFile(target, project, project.ProjectInfo.GfxFile, project.ProjectInfo.DefFile,
                         project.Animations.isSorted());
        return 0;
    });
}

int runPublish(QStringList args) {
    const bool strict = takeStrict(args);
    if (args.isEmpty() || args.size() > 2)
        return usageError("publish", "[--strict] PROJECT.bfp [OUT.bfa]");
    return guarded([&] {
        Project& project = projectKeptUntilExit();
        // The frames are read for publishing only: no frame object each.
        PublishFrames frames;
        int status = 0;
        if (!loadForWriting(args[0], project, strict, status, TextureReading::HeaderOnly, &frames))
            return status;
        // A project named hero.bfa would be its own default output.
        const QString target = args.size() == 2 ? args[1] : publishTargetPath(args[0]);
        refuseWritingOverInputs({target}, projectInputs(args[0], project));
        publishAnimations(target, project.Animations, frames);
        return 0;
    });
}
