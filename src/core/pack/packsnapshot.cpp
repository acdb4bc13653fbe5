/*
 * Reads a texture pack's image and definition file on two threads, compares the result with a
 * project, and applies it as a change that can be undone. TexturePackRead starts both reads when
 * it is built; definition() keeps the definition's result so that sprites() and finish() can both
 * use it, and finish() raises the image's error before the definition's. texturePackDiffers and
 * framesRemovedBy only read the project, and planRemapFor can work out the remap that
 * applyTexturePack later uses. TexturePackChange holds whichever texture and sprites the project
 * does not, so undo and redo are the same swap, run in opposite order around the remap record.
 */
#include "pack/packsnapshot.h"

#include "formats/texturepack.h"
#include "frameloerror.h"

#include <QSet>

#include <utility>

TexturePackRead::TexturePackRead(const QString& imagePath, TextureReading reading)
    : imagePath_(imagePath), definitionPath_(replaceExtension(imagePath, QStringLiteral(".txt"))) {
    // Each thread touches no widget and no model.
    if (reading == TextureReading::HeaderOnly)
        picture_ = std::async(std::launch::async, [path = imagePath_] {
            readTextureHeader(path);
            return QImage();
        });
    else if (reading == TextureReading::Verify)
        picture_ = std::async(std::launch::async, [path = imagePath_] {
            verifyTexturePixels(path);
            return QImage();
        });
    else
        picture_ =
            std::async(std::launch::async, [path = imagePath_] { return loadTextureImage(path); });
    // The definition's read keeps its error; it is told after the picture's,
    // so the image's error comes first.
    reading_ = std::async(std::launch::async,
                          [path = definitionPath_] { return readDefinitionEntries(path); });
}

// A future's get() may be called only once, so its result is kept in definition_ and every later
// call returns that copy.
DefinitionRead& TexturePackRead::definition() {
    if (!definition_)
        definition_ = reading_.get();
    return *definition_;
}

const std::vector<SpriteList::Entry>* TexturePackRead::sprites() {
    const DefinitionRead& read = definition();
    // The pointer refers to the kept read, not to a copy.
    return read.error ? nullptr : &read.entries;
}

TexturePackSnapshot TexturePackRead::finish(QString* failedFile) {
    // Runs one step and, when it throws, records which file failed before rethrowing the same
    // exception unchanged.
    const auto failing = [failedFile](const QString& file, const auto& read) {
        try {
            read();
        } catch (const FrameloError&) {
            if (failedFile)
                *failedFile = file;
            throw;
        }
    };
    TexturePackSnapshot pack;
    // The picture is waited for first, so when both reads fail the image's error is the one
    // thrown.
    failing(imagePath_, [&] { pack.texture = picture_.get(); });
    DefinitionRead& read = definition();
    failing(definitionPath_, [&] {
        if (read.error)
            std::rethrow_exception(read.error);
    });
    // The entries are moved out of the kept read.
    pack.sprites = std::move(read.entries);
    return pack;
}

TexturePackSnapshot readTexturePack(const QString& imagePath, QString* failedFile,
                                    TextureReading reading) {
    return TexturePackRead(imagePath, reading).finish(failedFile);
}

namespace {

// Two sprites match only when every one of these fields is equal.
bool sameSprite(const Sprite& a, const Sprite& b) {
    return a.SpriteIndex == b.SpriteIndex && a.SpriteName == b.SpriteName && a.X == b.X &&
           a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.Dx1 == b.Dx1 &&
           a.Dy1 == b.Dy1 && a.Dx2 == b.Dx2 && a.Dy2 == b.Dy2;
}

} // namespace

bool texturePackDiffers(const Project& project, const TexturePackSnapshot& pack) {
    const SpriteList& sprites = project.Sprites;
    // A project whose texture was never loaded always differs; a different count also differs and
    // keeps the loop below inside pack.sprites.
    if (!project.AnimProject.TextureLoaded || int(pack.sprites.size()) != sprites.count())
        return true;
    for (int i = 0; i < sprites.count(); ++i) {
        const SpriteList::Entry& entry = pack.sprites[size_t(i)];
        // Sprites are compared by position, so the same sprites in another order count as a
        // difference.
        if (entry.text != sprites.text(i) || !sameSprite(*entry.object, *sprites.object(i)))
            return true;
    }
    // Compares pixels only when size and format agree.
    if (pack.texture != project.AnimProject.Texture)
        return true;
    // The same pack: the frames may still be stale (identifiers counted from
    // the project's counter, until the first reload numbers them by place).
    return remapWouldChange(project.Animations, sprites);
}

RemovedFramesReport framesRemovedBy(const Project& project, const TexturePackSnapshot& pack) {
    QSet<QString> names;
    names.reserve(qsizetype(pack.sprites.size()));
    // Only names matter here: a frame stays when some sprite of the pack has its name.
    for (const SpriteList::Entry& entry : pack.sprites)
        names.insert(entry.object->SpriteName);
    RemovedFramesReport report;
    const AnimationList& animations = project.Animations;
    for (int a = 0; a < animations.count(); ++a) {
        const FrameList& frames = animations.object(a)->Frames;
        for (int p = 0; p < frames.count(); ++p) {
            const QString& name = frames.object(p)->SpriteName;
            // Called once for each frame whose sprite name is missing from the pack.
            if (!names.contains(name))
                report.add(animations.text(a), name);
        }
    }
    return report;
}

void TexturePackChange::swapPack(Project& project) {
    // Exchanging rather than assigning keeps the project's previous texture and sprites in the
    // change, so a second call restores them.
    std::swap(project.AnimProject.Texture, otherTexture_);
    otherSprites_ = project.Sprites.swapEntries(std::move(otherSprites_));
}

void TexturePackChange::undo(Project& project) {
    // The remap was made after the new sprites went in, so it is undone while they are still in
    // place, and only then are the old ones swapped back.
    remap_.undo();
    swapPack(project);
}

void TexturePackChange::redo(Project& project) {
    // Mirrors undo: the new sprites go back in before the frames are remapped against them.
    swapPack(project);
    remap_.redo();
}

void planRemapFor(const Project& project, TexturePackSnapshot& pack) {
    // The entries are lent to a list for the look-up and given back: the
    // sprites keep their objects and their order.
    SpriteList sprites;
    sprites.replaceAll(std::move(pack.sprites));
    pack.remapPlan = planRemap(project.Animations, sprites);
    pack.sprites = sprites.swapEntries({});
}

TexturePackChange applyTexturePack(Project& project, TexturePackSnapshot pack) {
    TexturePackChange change;
    change.otherTexture_ = std::move(pack.texture);
    change.otherSprites_ = std::move(pack.sprites);
    // The snapshot's texture and sprites go into the project and the project's previous ones stay
    // in the change for undo.
    change.swapPack(project);
    project.AnimProject.TextureLoaded = true;
    remapFrames(project.Animations, project.Sprites, &change.remap_,
                pack.remapPlan ? &*pack.remapPlan : nullptr);
    // Read after remapFrames, so it lists the frames that this remap removed.
    change.report_ = change.remap_.report();
    return change;
}
