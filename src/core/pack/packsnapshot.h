#pragma once

#include "formats/texturepack.h"
#include "model/model.h"
#include "pack/remap.h"
#include "pack/removedframes.h"

#include <QImage>
#include <QString>

#include <future>
#include <optional>
#include <vector>

// A texture pack read whole from disk: the image decoded and the definition
// file parsed, nothing of any project touched. A pack is only ever put into a
// project from a snapshot that read cleanly, so a half-written file never
// reaches the project.
struct TexturePackSnapshot {
    QImage texture;
    std::vector<SpriteList::Entry> sprites;
    // The frames applying it changes, when worked out beforehand (see
    // planRemapFor); applyTexturePack checks that it still fits.
    std::optional<RemapPlan> remapPlan = std::nullopt;
};

// How much of the picture a read takes: all its pixels (the editor), or only
// its header, for tools that need the sprites and no picture (framelo's
// publish and resave), or every row decoded and dropped, for a check that the
// picture is whole (framelo check); only Pixels gives the snapshot a texture.
enum class TextureReading { Pixels, HeaderOnly, Verify };

// A pack read in two halves, so that the caller can work while the pack is
// read: construction starts decoding the image (or reading its header) and
// reading the definition file (the file beside the image named like it with
// the extension ".txt"), each on a thread of its own, and returns at once;
// finish() waits for both and hands the snapshot over. What the files are at
// fault for is thrown by finish() only. The destructor waits for the threads
// too, so no work outlives its owner.
class TexturePackRead {
public:
    TexturePackRead(const QString& imagePath, TextureReading reading);
    TexturePackRead(const TexturePackRead&) = delete;
    TexturePackRead& operator=(const TexturePackRead&) = delete;

    const QString& imagePath() const { return imagePath_; }
    // Waits for the definition file: its sprites, in file order, or nullptr
    // when it cannot be read or has a bad line (finish() then throws).
    const std::vector<SpriteList::Entry>* sprites();
    // Throws FrameloError (the image's or the definition file's message, the
    // image's first when both fail) when either cannot be read; `failedFile`,
    // when given, then names that file. Call once.
    TexturePackSnapshot finish(QString* failedFile = nullptr);

private:
    DefinitionRead& definition();

    QString imagePath_;
    QString definitionPath_;
    std::future<QImage> picture_; // null when only the header is read
    std::future<DefinitionRead> reading_;
    std::optional<DefinitionRead> definition_;
};

// Reads the pack whose image is `imagePath` in one go (TexturePackRead).
TexturePackSnapshot readTexturePack(const QString& imagePath, QString* failedFile = nullptr,
                                    TextureReading reading = TextureReading::Pixels);

// Works out beforehand which frames of `project` applying `pack` changes,
// so that applying it visits only those: for a reload read on a worker
// thread while the project stands still.
void planRemapFor(const Project& project, TexturePackSnapshot& pack);

// True when applying the snapshot would change the project: another picture,
// other sprites, or a frame that would take other values or go.
bool texturePackDiffers(const Project& project, const TexturePackSnapshot& pack);

// The frames that applying the snapshot would remove, as the report of the
// reload would list them, without changing anything.
RemovedFramesReport framesRemovedBy(const Project& project, const TexturePackSnapshot& pack);

// What applying a snapshot changed, kept so that it can be taken back and
// done again (the undo step of a reload).
class TexturePackChange {
public:
    // Puts the previous texture and sprites back, and every frame where and
    // as it was.
    void undo(Project& project);
    // Applies the same change again after undo.
    void redo(Project& project);
    // The frames the change removed.
    const RemovedFramesReport& report() const { return report_; }

private:
    friend TexturePackChange applyTexturePack(Project&, TexturePackSnapshot);
    void swapPack(Project& project);

    QImage otherTexture_;
    std::vector<SpriteList::Entry> otherSprites_;
    RemapRecord remap_;
    RemovedFramesReport report_;
};

// Puts the snapshot into the project in one step: the texture and the sprites
// are swapped in, TextureLoaded is set, and every frame of every animation is
// brought up to date with the new sprites (remapFrames: a frame whose sprite
// is gone is removed). Opening a pack or a project applies to a project
// without animations; a reload applies to the project as it stands.
TexturePackChange applyTexturePack(Project& project, TexturePackSnapshot pack);
