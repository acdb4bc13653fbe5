#pragma once

// Shared by the fuzz targets: a scratch folder for the whole run, how one
// fuzz input carries a project file together with its texture pack, and the
// check that turns a broken promise into a finding.
//
// The parsers are called through the same public routines the editor and
// framelo use, which read from and write to files; the scratch folder lives on
// a memory file system where there is one, so that a run is not slowed down
// by the disk.

#include "formats/projectfile.h"
#include "frameloerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A finding: the message goes to standard error and the run stops, so that
// libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition, message)                                                             \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d): %s\n", #condition, __FILE__,      \
                         __LINE__, qPrintable(QString(message)));                                  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline QByteArrayView inputBytes(const uint8_t* data, size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The folder every target works in, made once per run and removed at exit.
inline const QTemporaryDir& scratch() {
    static const QTemporaryDir dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
        return QTemporaryDir(base + QStringLiteral("/framelo-fuzz-XXXXXX"));
    }();
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        std::abort();
    }
    return dir;
}

inline QString scratchPath(const QString& name) {
    return scratch().filePath(name);
}

inline QString writeScratch(const QString& name, QByteArrayView bytes) {
    const QString path = scratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline QByteArray readScratch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::abort();
    }
    return file.readAll();
}

// A project input is the project file, then this separator, then the
// definition file of its pack. A NUL never stands in a well-formed XML
// document, so the separator cannot be part of a project worth parsing.
inline constexpr QByteArrayView PackSeparator("\0pack.txt\0", 10);

// The texture pack's files are always pack.png and pack.txt; the seeds name
// them so. The image is small and the same for every input: decoding PNGs is
// the image library's business, the rectangles of the definition file are
// ours.
inline const QString ProjectFileName = QStringLiteral("project.bfp");

// Writes the project file and pack.txt of the input into the scratch folder,
// beside pack.png; returns the project file's path.
inline QString writeProjectInput(QByteArrayView input) {
    static const bool imageWritten = [] {
        QImage image(32, 32, QImage::Format_RGBA8888);
        image.fill(Qt::darkCyan);
        return image.save(scratchPath(QStringLiteral("pack.png")), "PNG");
    }();
    if (!imageWritten) {
        std::fprintf(stderr, "cannot write pack.png\n");
        std::abort();
    }
    const qsizetype separator = input.indexOf(PackSeparator);
    const QByteArrayView project = separator < 0 ? input : input.first(separator);
    const QByteArrayView pack =
        separator < 0 ? QByteArrayView() : input.sliced(separator + PackSeparator.size());
    writeScratch(QStringLiteral("pack.txt"), pack);
    return writeScratch(ProjectFileName, project);
}

// Loads a project file as framelo does (by default, the image's header only):
// into an emptied project, the pack from the project file's folder. False
// when the load stops with an error or the pack is not there; `error` then
// holds the message, if any.
inline bool loadProject(const QString& path, Project& project, PackLocation& result,
                        LoadReport* report = nullptr, QString* error = nullptr,
                        TextureReading reading = TextureReading::HeaderOnly) {
    CoreLoadHooks hooks(project, reading);
    try {
        result = readProjectFile(path, project, hooks, report);
    } catch (const FrameloError& e) {
        if (error)
            *error = e.text();
        return false;
    }
    return result.ErrorCode == 0;
}

inline int totalFrames(const Project& project) {
    int frames = 0;
    for (int a = 0; a < project.Animations.count(); ++a)
        frames += project.Animations.object(a)->Frames.count();
    return frames;
}

} // namespace fuzz
