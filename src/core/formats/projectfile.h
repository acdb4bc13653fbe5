#pragma once

#include "model/model.h"
#include "pack/packsnapshot.h"
#include "pack/removedframes.h"
#include "taskcontrol.h"

#include <QString>
#include <QStringList>

// What a load changed on the way in (for `framelo check`, and the report of
// the editor's Open and of framelo's resave and publish).
struct LoadReport {
    // One line each, e.g. `frame "walk_3" of animation "WALK" dropped: no such sprite`.
    QStringList droppedFrames;
    // One line each, e.g. `stop frame 5 of animation "WALK" reset: beyond the last frame`.
    QStringList stopFramesReset;
    // Stop frames that stayed on their frame while frames before it were
    // dropped, one line each, e.g.
    // `stop frame 2 of animation "WALK" moved to 1: frames before it were removed`.
    QStringList stopFramesMoved;
    // Stop frames whose frame was dropped, one line each, e.g.
    // `stop frame 1 of animation "WALK" cleared: its frame "ghost" was removed`.
    QStringList stopFramesCleared;
    // Animation names longer than MaxAnimNameLength, one line each, e.g.
    // `animation name "A...Z" cut to "A...": longer than 30 characters`.
    QStringList namesCut;
    // The dropped frames again, as the report the editor shows and framelo prints.
    RemovedFramesReport removed;

    // Whether a save would write something other than the file holds, beyond
    // a stop frame the file placed past its animation's end: the project
    // then opens modified, so that closing asks before the file changes.
    bool changesProject() const { return !removed.isEmpty() || !namesCut.isEmpty(); }
    // What the editor's box shows and framelo's resave and publish print:
    // the removed frames, then the stop frames moved and cleared and the
    // names cut (each kind listed up to RemovedFramesReport::NamesShown
    // lines). Empty when the load changed none of these.
    QString text() const;
    // Adds the findings of `later`, as if they had come after these.
    void append(const LoadReport& later);
};

struct PublishFrames;

// The steps of a load that belong to the caller (the editor or the CLI).
class ProjectLoadHooks {
public:
    virtual ~ProjectLoadHooks() = default;
    // Sorted or manual animation order, from sort_animations (sorted when absent).
    virtual void setSortAnimations(bool sorted) = 0;
    // How much of the pack's picture the load reads.
    virtual TextureReading textureReading() const { return TextureReading::Pixels; }
    // Told before the pack whose image is `imagePath` is read (the picture
    // then decodes while the project's animations are read).
    virtual void readingTexturePack(const QString& /*imagePath*/) {}
    // Empties the project and puts `pack`, read from `imagePath` and the
    // definition file beside it, into it. Failures throw FrameloError.
    virtual void loadTexturePack(const QString& imagePath, TexturePackSnapshot pack) = 0;
    // Told after each of the load's `steps` steps (the file read, parsed,
    // its animations built, the pack in): a load run beside the window
    // shows it, and may stop there by throwing.
    virtual void reached(int /*step*/, int /*steps*/) {}
    // Where a load for publishing only keeps the frames, in place of frame
    // objects; nullptr (the editor, most commands) builds the frames.
    virtual PublishFrames* publishFrames() { return nullptr; }
};

// The core's own hooks (CLI, tests): the sort flag goes to project.Animations;
// the project is emptied as starting a new one does (startNewProject), and
// the pack applied to it (applyTexturePack).
//
// With TextureReading::HeaderOnly (framelo's publish and resave, which need
// the sprites and no picture) only the image's header is read; with Verify
// (framelo check) every row is decoded and dropped. With `publishFrames`
// the frames go there (framelo's publish).
class CoreLoadHooks : public ProjectLoadHooks {
public:
    explicit CoreLoadHooks(Project& project, TextureReading reading = TextureReading::Pixels,
                           PublishFrames* publishFrames = nullptr)
        : project_(project), reading_(reading), publishFrames_(publishFrames) {}
    void setSortAnimations(bool sorted) override;
    TextureReading textureReading() const override { return reading_; }
    void loadTexturePack(const QString& imagePath, TexturePackSnapshot pack) override;
    PublishFrames* publishFrames() override { return publishFrames_; }

private:
    Project& project_;
    TextureReading reading_;
    PublishFrames* publishFrames_;
};

// Reads the project file `fileName` into `project`, which the caller has
// emptied. Returns where the texture pack lives; ErrorCode 1 when the image or
// the definition file is not in the project file's folder (then nothing else
// is read). A pack name holding a folder part, "." or ".." counts as missing,
// so a project file never makes the program read outside its own folder.
// Frames whose sprite the pack does not define are dropped and stop frames
// beyond the last frame are reset; both are listed in `report` when given.
// Does not set FileName. Every other failure throws FrameloError;
// the animations read before it stay in the project.
PackLocation readProjectFile(const QString& fileName, Project& project, ProjectLoadHooks& hooks,
                             LoadReport* report = nullptr);

// readProjectFile for the bytes of a project file read elsewhere (a
// recovery copy): `fileName` names them in messages, and the pack is looked
// for in `folder`.
PackLocation readProjectBytes(QByteArray bytes, const QString& fileName, QString folder,
                              Project& project, ProjectLoadHooks& hooks,
                              LoadReport* report = nullptr);

// True when `folder` holds both pack files a project names, so that a project
// file there opens: the rule readProjectFile applies to its own folder.
bool packIsInFolder(const QString& folder, const QString& gfxFile, const QString& defFile);

// Writes the project file: the pack's two file names, the sort flag and every
// animation of project.Animations in list order. On failure throws
// FrameloError (unableToCreate for a write failure) and any previous file
// stays as it was. The project itself is left alone: ProjectDocument::save
// is what makes a project saved. With a `control`, the animations written
// are counted and a cancel stops the write with the old file intact.
void writeProjectFile(const QString& fileName, const Project& project, const QString& gfxFile,
                      const QString& defFile, bool sortAnimations,
                      const TaskControl* control = nullptr);

// The bytes writeProjectFile writes.
QByteArray projectDocument(const AnimationList& animations, const QString& gfxFile,
                           const QString& defFile, bool sortAnimations);
