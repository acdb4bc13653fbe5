/*
 * Builds a texture pack from source sprites: it checks options and names, merges identical sprites
 * when deduping, lays out their boxes, copies the pixels into one ARGB32 image with extruded
 * edges, and collects animations from atlas data and from name sequences. buildPack runs
 * gatherSources, packSprites and collectAnimations in that order. writePack encodes the definition
 * text, the PNG and the optional project before any file is written, so an encoding failure or a
 * cancel leaves no file touched. TaskControl is checked between the costly steps.
 */
#include "pack/packbuilder.h"

#include "formats/projectfile.h"
#include "frameloerror.h"
#include "model/model.h"
#include "model/namesequences.h"
#include "pack/packsources.h"
#include "pack/rectpack.h"
#include "platform/fileio.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Where a sprite came from, for messages: "file:line" when a line is known (line above 0), else
// the file alone.
QString place(const SourceSprite& sprite) {
    return sprite.line > 0 ? QStringLiteral("%1:%2").arg(sprite.file).arg(sprite.line)
                           : sprite.file;
}

// A name must stay one field of one line of the definition file, and the
// file's reader keeps 90 characters of it.
void checkNames(const QList<SourceSprite>& sprites) {
    // Maps each name to its first sprite, so a duplicate's message can name where the first one
    // came from.
    QHash<QString, qsizetype> seen;
    seen.reserve(sprites.size());
    for (qsizetype i = 0; i < sprites.size(); ++i) {
        const SourceSprite& sprite = sprites[i];
        const QString& name = sprite.name;
        // The lambda throws, so the scan stops at the first bad name.
        auto fail = [&](const QString& text) {
            throw FrameloError(text.arg(name), sprite.file, sprite.line);
        };
        if (name.isEmpty())
            throw FrameloError(QStringLiteral("a sprite has no name"), sprite.file, sprite.line);
        if (name.contains(QLatin1Char(',')))
            fail(QStringLiteral("the sprite name \"%1\" holds a comma"));
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
            fail(QStringLiteral("the sprite name \"%1\" holds a line end"));
        // size() counts UTF-16 units, the measure MaxSpriteNameLength (90) is given in.
        if (name.size() > MaxSpriteNameLength)
            fail(QStringLiteral("the sprite name \"%1\" is longer than 90 characters"));
        const auto it = seen.constFind(name);
        if (it != seen.cend())
            throw FrameloError(QStringLiteral("the sprite name \"%1\" is also given by %2")
                                   .arg(name, place(sprites[*it])),
                               sprite.file, sprite.line);
        seen.insert(name, i);
    }
}

// The box a sprite takes in the pack: its source size, or with the trim kept
// its drawn pixels.
QSize boxOf(const SourceSprite& sprite, bool keepTrim) {
    return keepTrim ? sprite.pixels.size() : sprite.sourceSize;
}

// Identical sprites: the same box, the same drawn pixels at the same place.
bool sameSprite(const SourceSprite& a, const SourceSprite& b, bool keepTrim) {
    // The offset must match too: without trim, the same pixels at another place in the source box
    // draw a different sprite.
    if (boxOf(a, keepTrim) != boxOf(b, keepTrim) || a.offset != b.offset ||
        a.pixels.size() != b.pixels.size())
        return false;
    // Rows are compared over width times 4 bytes, so any padding at the end of a scan line plays
    // no part.
    const qsizetype rowBytes = qsizetype(a.pixels.width()) * 4;
    for (int y = 0; y < a.pixels.height(); ++y)
        if (std::memcmp(a.pixels.constScanLine(y), b.pixels.constScanLine(y), size_t(rowBytes)) !=
            0)
            return false;
    return true;
}

size_t spriteHash(const SourceSprite& sprite, bool keepTrim) {
    const QSize box = boxOf(sprite, keepTrim);
    // Hashes exactly the fields sameSprite compares, so identical sprites always share a hash;
    // sprites with the same hash still go through sameSprite.
    size_t hash = qHashMulti(0, box.width(), box.height(), sprite.offset.x(), sprite.offset.y(),
                             sprite.pixels.width(), sprite.pixels.height());
    const qsizetype rowBytes = qsizetype(sprite.pixels.width()) * 4;
    for (int y = 0; y < sprite.pixels.height(); ++y)
        hash = qHashBits(sprite.pixels.constScanLine(y), size_t(rowBytes), hash);
    return hash;
}

// For each sprite the sprite whose rectangle it takes: itself, or the first
// identical one before it.
QList<qsizetype> findShared(const QList<SourceSprite>& sprites, const PackOptions& options) {
    QList<qsizetype> owner(sprites.size());
    QMultiHash<size_t, qsizetype> byHash;
    for (qsizetype i = 0; i < sprites.size(); ++i) {
        owner[i] = i;
        // With dedupe off, every sprite owns itself and nothing is hashed.
        if (!options.dedupe)
            continue;
        const size_t hash = spriteHash(sprites[i], options.keepTrim);
        // Walks every index stored under this hash; the first that sameSprite accepts becomes the
        // owner.
        for (auto it = byHash.constFind(hash); it != byHash.cend() && it.key() == hash; ++it) {
            if (sameSprite(sprites[*it], sprites[i], options.keepTrim)) {
                owner[i] = *it;
                break;
            }
        }
        // Only owners are stored, so a copy always points at the first of its kind: with sprites
        // 0, 3 and 5 identical, owner[3] and owner[5] are both 0.
        if (owner[i] == i)
            byHash.insert(hash, i);
    }
    return owner;
}

void extrudeEdges(QImage& image, const QRect& box, int extrude) {
    if (extrude <= 0 || box.isEmpty())
        return;
    const qsizetype rowBytes = qsizetype(box.width()) * 4;
    // Copies the top and bottom rows outward `extrude` times over the box width. The image must
    // have `extrude` pixels of room on every side of the box, which the margin in placeSprites
    // reserves.
    for (int k = 1; k <= extrude; ++k) {
        std::memcpy(image.scanLine(box.top() - k) + box.left() * 4,
                    image.constScanLine(box.top()) + box.left() * 4, size_t(rowBytes));
        std::memcpy(image.scanLine(box.bottom() + k) + box.left() * 4,
                    image.constScanLine(box.bottom()) + box.left() * 4, size_t(rowBytes));
    }
    // Runs over the extended rows, so the corner blocks take the corner pixels: extrude 2 with a 4
    // x 3 box at (2,2) fills rows 0 to 6 and columns 0 to 7.
    for (int y = box.top() - extrude; y <= box.bottom() + extrude; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int k = 1; k <= extrude; ++k) {
            row[box.left() - k] = row[box.left()];
            row[box.right() + k] = row[box.right()];
        }
    }
}

QString areaText(qint64 area) {
    // The C locale keeps the message the same whatever the user's locale.
    return QLocale::c().toString(area);
}

struct Placement {
    QList<QRect> boxes; // per sprite, in the pack image
    QSize imageSize;
};

Placement placeSprites(const QList<SourceSprite>& sprites, const QList<qsizetype>& owner,
                       const PackOptions& options) {
    // Each box grows by extrude on both sides plus padding once: extrude 1 and padding 2 make a 10
    // x 10 sprite take 14 x 14. Shifting by extrude below puts the drawn box inside its border,
    // with the padding after it.
    const int margin = 2 * options.extrude + options.padding;
    QList<QSize> sizes;
    QList<qsizetype> packedSprite;
    qint64 area = 0;
    for (qsizetype i = 0; i < sprites.size(); ++i) {
        const QSize box = boxOf(sprites[i], options.keepTrim);
        // Copies take no room of their own; an empty box keeps an empty QRect.
        if (owner[i] != i || box.isEmpty())
            continue;
        if (box.width() > options.maxSize || box.height() > options.maxSize)
            throw FrameloError(
                QStringLiteral("the sprite \"%1\" is %2 x %3 pixels, larger than --max-size %4")
                    .arg(sprites[i].name)
                    .arg(box.width())
                    .arg(box.height())
                    .arg(options.maxSize),
                sprites[i].file, sprites[i].line);
        sizes.append(QSize(box.width() + margin, box.height() + margin));
        packedSprite.append(i);
        area += qint64(sizes.last().width()) * sizes.last().height();
    }
    // If the summed area already exceeds maxSize squared, no layout can fit, so layoutRects is
    // skipped and the default RectLayout fails the packed check below.
    const qint64 room = qint64(options.maxSize) * options.maxSize;
    const RectLayout layout =
        area > room ? RectLayout{} : layoutRects(sizes, options.maxSize, options.powerOfTwo);
    if (!layout.packed)
        throw FrameloError(QStringLiteral("the sprites do not fit in %1 x %1 pixels (--max-size): "
                                          "they need %2 pixels of area with their spacing")
                               .arg(options.maxSize)
                               .arg(areaText(area)));
    Placement placement;
    placement.boxes.resize(sprites.size());
    int right = 0;
    int bottom = 0;
    // positions, sizes and packedSprite share their index k: they were filled in step.
    for (qsizetype k = 0; k < packedSprite.size(); ++k) {
        const qsizetype i = packedSprite[k];
        const QPoint at = layout.positions[k] + QPoint(options.extrude, options.extrude);
        placement.boxes[i] = QRect(at, boxOf(sprites[i], options.keepTrim));
        // right and bottom include the trailing extrude but not the padding, so the cropped image
        // ends at the last border.
        right = std::max(right, at.x() + placement.boxes[i].width() + options.extrude);
        bottom = std::max(bottom, at.y() + placement.boxes[i].height() + options.extrude);
    }
    // Copies take their owner's rectangle, so the definition lists them at the same place.
    for (qsizetype i = 0; i < sprites.size(); ++i)
        if (owner[i] != i)
            placement.boxes[i] = placement.boxes[owner[i]];
    // Cropped to what is used: the spacing after the last sprites is not kept.
    placement.imageSize = options.powerOfTwo ? layout.size : QSize(right, bottom);
    return placement;
}

QImage compose(const QList<SourceSprite>& sprites, const QList<qsizetype>& owner,
               const Placement& placement, const PackOptions& options) {
    QImage image(placement.imageSize, QImage::Format_ARGB32);
    // A null image of a non-empty size means it could not be allocated; an empty size (no packed
    // sprites) is allowed to give a null image.
    if (image.isNull() && !placement.imageSize.isEmpty())
        throw FrameloError(outOfMemoryText());
    image.fill(0);
    for (qsizetype i = 0; i < sprites.size(); ++i) {
        if (owner[i] != i || placement.boxes[i].isEmpty())
            continue;
        const SourceSprite& sprite = sprites[i];
        const QRect& box = placement.boxes[i];
        // Without trim the box is the whole source size and the drawn pixels sit at their offset
        // inside it; with trim the box is the pixels themselves.
        const QPoint at = box.topLeft() + (options.keepTrim ? QPoint() : sprite.offset);
        const qsizetype rowBytes = qsizetype(sprite.pixels.width()) * 4;
        for (int y = 0; y < sprite.pixels.height(); ++y)
            std::memcpy(image.scanLine(at.y() + y) + qsizetype(at.x()) * 4,
                        sprite.pixels.constScanLine(y), size_t(rowBytes));
        // Extrudes from the box edges, which without trim may be transparent source area.
        extrudeEdges(image, box, options.extrude);
    }
    return image;
}

int clampedSpeed(double ms) {
    // Rounds to the nearest millisecond, then keeps 10 to 5000: a mean of 83.4 gives 83, one of 3
    // gives 10.
    return std::clamp(int(ms + 0.5), 10, 5000);
}

// Names ending in a number (walk_00, walk_01 or walk0, walk1) grouped by
// what comes before the number, in number order.
QList<PackAnimation> animationsFromNames(const QList<SourceSprite>& sprites, int speed) {
    QStringList names;
    names.reserve(sprites.size());
    for (const SourceSprite& sprite : sprites)
        names.append(sprite.name);
    QList<PackAnimation> animations;
    // Every animation made from names gets the same speed; frames are listed in number order.
    for (const NameSequence& sequence : findNameSequences(names)) {
        PackAnimation animation;
        animation.name = sequenceAnimationName(sequence.stem);
        animation.speed = speed;
        for (int member : sequence.members)
            animation.frames.append(names[member]);
        animations.append(animation);
    }
    return animations;
}

PackAnimation fromAtlas(const SourceAnimation& in, const PackOptions& options, QStringList& notes) {
    PackAnimation animation;
    // Atlas names are shaped like name-made ones, so the duplicate check in collectAnimations
    // compares like with like.
    animation.name = toAnimationName(in.name);
    animation.frames = in.frames;
    animation.speed = options.speed;
    if (!in.durationsMs.isEmpty()) {
        double sum = 0;
        // Low and high only feed the note: durations 100, 100 and 160 give speed 120 and a note of
        // 100 to 160 ms.
        const auto [low, high] = std::minmax_element(in.durationsMs.begin(), in.durationsMs.end());
        for (int ms : in.durationsMs)
            sum += ms;
        animation.speed = clampedSpeed(sum / double(in.durationsMs.size()));
        if (*low != *high)
            notes.append(QStringLiteral("%1: the frames of animation \"%2\" last from %3 to %4 ms; "
                                        "its speed is their mean, %5 ms")
                             .arg(in.file, animation.name)
                             .arg(*low)
                             .arg(*high)
                             .arg(animation.speed));
    }
    return animation;
}

QList<PackAnimation> collectAnimations(const PackSources& sources, const PackOptions& options,
                                       QStringList& notes) {
    QList<PackAnimation> all;
    // Atlas animations come first, so on a name clash they win over those made from names.
    for (const SourceAnimation& in : sources.animations)
        all.append(fromAtlas(in, options, notes));
    if (options.animationsFromNames)
        all.append(animationsFromNames(sources.sprites, options.speed));
    // The editor keeps animation names unique; the first of a name wins.
    QList<PackAnimation> animations;
    QSet<QString> names;
    for (PackAnimation& animation : all) {
        // Dropped before the duplicate check, so an empty animation never blocks a later one of
        // its name.
        if (animation.frames.isEmpty())
            continue;
        if (names.contains(animation.name)) {
            notes.append(QStringLiteral("animation \"%1\" is given twice; the first is kept")
                             .arg(animation.name));
            continue;
        }
        names.insert(animation.name);
        animations.append(std::move(animation));
    }
    return animations;
}

void checkOptions(const PackOptions& options) {
    // Zero padding and extrude are accepted; maxSize needs at least 1.
    if (options.padding < 0 || options.extrude < 0 || options.maxSize < 1)
        throw FrameloError(QStringLiteral("padding, extrude and the largest size must be "
                                          "positive numbers"));
}

} // namespace

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoding into memory lets a failure throw before any file is written.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw FrameloError(
            QStringLiteral("Unable to encode the pack's image: %1").arg(writer.errorString()));
    return bytes;
}

double BuiltPack::occupancy() const {
    const qint64 area = qint64(image.width()) * image.height();
    // Zero for an empty image, so nothing is divided by zero.
    return area > 0 ? double(spriteArea) / double(area) : 0.0;
}

BuiltPack buildPack(const QStringList& inputs, const PackOptions& options,
                    const TaskControl& control) {
    // Checked first so a bad option fails before any source is read.
    checkOptions(options);
    PackSources sources = gatherSources(inputs, options, control);
    BuiltPack pack = packSprites(sources.sprites, options, control);
    pack.animations = collectAnimations(sources, options, pack.notes);
    return pack;
}

BuiltPack packSprites(const QList<SourceSprite>& sprites, const PackOptions& options,
                      const TaskControl& control) {
    // Checked again here too, so a caller of packSprites alone gets the same checks as buildPack.
    checkOptions(options);
    checkNames(sprites);
    // Cancel is checked before and after the layout, not during compose.
    checkCancelled(control);
    const QList<qsizetype> owner = findShared(sprites, options);
    const Placement placement = placeSprites(sprites, owner, options);
    checkCancelled(control);

    BuiltPack pack;
    pack.image = compose(sprites, owner, placement, options);
    pack.sprites.reserve(sprites.size());
    for (qsizetype i = 0; i < sprites.size(); ++i) {
        const SourceSprite& sprite = sprites[i];
        PackedSprite out;
        out.name = sprite.name;
        out.rect = placement.boxes[i];
        // Without trim the offset and source-size fields stay as PackedSprite leaves them.
        if (options.keepTrim) {
            out.offsetX = sprite.offset.x();
            out.offsetY = sprite.offset.y();
            out.sourceWidth = sprite.sourceSize.width();
            out.sourceHeight = sprite.sourceSize.height();
        }
        // Only owners add area; copies reuse their owner's pixels.
        if (owner[i] == i)
            pack.spriteArea += qint64(out.rect.width()) * out.rect.height();
        pack.sprites.append(out);
    }
    return pack;
}

QByteArray packDefinition(const BuiltPack& pack) {
    QByteArray text;
    text.reserve(pack.sprites.size() * 40);
    for (const PackedSprite& sprite : pack.sprites) {
        // One line per sprite: the name, then x, y, width, height, offsetX, offsetY, sourceWidth
        // and sourceHeight, comma-separated. checkNames keeps commas and line ends out of the
        // name.
        text += sprite.name.toUtf8();
        for (int value :
             {sprite.rect.x(), sprite.rect.y(), sprite.rect.width(), sprite.rect.height(),
              sprite.offsetX, sprite.offsetY, sprite.sourceWidth, sprite.sourceHeight}) {
            text += ',';
            text += QByteArray::number(value);
        }
        text += '\n';
    }
    return text;
}

QByteArray packProject(const BuiltPack& pack, const QString& definitionPath) {
    AnimationList animations;
    // Sorted mode puts each added animation at its collated place.
    animations.setSorted(true);
    int32_t frameId = 0;
    for (const PackAnimation& in : pack.animations) {
        auto animation = makeAnimation(in.name, in.speed);
        for (const QString& name : in.frames) {
            auto frame = std::make_unique<Frame>();
            // Ids count up from 0 across all animations, so no two frames share one; only the id
            // and SpriteName are set.
            frame->FrameId = frameId++;
            frame->SpriteName = name;
            animation->Frames.append(name, std::move(frame));
        }
        animations.add(in.name, std::move(animation));
    }
    // The project names the definition and its .png by file name alone, without a directory.
    const QString definition = QFileInfo(definitionPath).fileName();
    const QByteArray document = projectDocument(
        animations, replaceExtension(definition, QStringLiteral(".png")), definition, true);
    // Frees the animations and their frames once the document is built.
    freeAnimations(animations);
    return document;
}

void writePack(const QString& definitionPath, const BuiltPack& pack, const QString& projectPath,
               const TaskControl& control) {
    // All three documents are built before the cancel check and the first write.
    const QByteArray definition = packDefinition(pack);
    const QByteArray image = encodePng(pack.image);
    const QByteArray project =
        projectPath.isEmpty() ? QByteArray() : packProject(pack, definitionPath);
    checkCancelled(control);
    // Written in this order: image, definition, then project; each file is replaced atomically on
    // its own.
    writeFileAtomically(replaceExtension(definitionPath, QStringLiteral(".png")), image);
    writeFileAtomically(definitionPath, definition);
    if (!projectPath.isEmpty())
        writeFileAtomically(projectPath, project);
}
