#pragma once

// Builds a texture pack (one PNG image and its definition file) from loose
// PNG images, folders of them, and other tools' atlases. Every sprite comes
// out upright; by default each is restored to its full source size with its
// trimmed borders transparent, so that the frames of an animation line up as
// they were drawn. With keepTrim the trimmed pixels are packed instead and
// fields 6 to 9 of the definition say where they lie in the source box
// (offset x, offset y, source width, source height).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "taskcontrol.h"

struct PackOptions {
    int padding = 2;                  // transparent pixels between sprites
    int extrude = 0;                  // edge pixels repeated around each sprite
    int maxSize = 8192;               // the image's largest side
    bool powerOfTwo = false;          // both sides powers of two
    bool keepTrim = false;            // pack trimmed pixels, offsets in fields 6 to 9
    bool dedupe = true;               // identical sprites share one rectangle
    bool stripExtension = false;      // ".png" and the like dropped from atlas names
    bool animationsFromNames = false; // walk_00, walk_01, ... become WALK
    int speed = 250;                  // ms per frame where an atlas gives no durations
};

struct PackedSprite {
    QString name;
    QRect rect;
    int offsetX = 0; // fields 6 to 9: written 0 unless the trim is kept
    int offsetY = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
};

struct PackAnimation {
    QString name;       // as an animation name: upper case, at most 30 characters
    QStringList frames; // sprite names in playing order
    int speed = 250;
};

struct BuiltPack {
    QImage image;
    QList<PackedSprite> sprites; // in the order the inputs give them
    QList<PackAnimation> animations;
    QStringList notes;     // worth telling the user ("FILE: text"), never an error
    qint64 spriteArea = 0; // pixels covered by the sprites' rectangles

    // Sprite area over image area, 0 for an empty image.
    double occupancy() const;
};

// Reads every input and builds the pack in memory. Inputs are PNG files,
// folders (searched for PNG files, names relative to the folder), or atlas
// descriptions with their images beside them. Throws FrameloError, located
// at the file (and line) at fault, for anything that would make a wrong pack:
// a name with a comma or line end, longer than 90 characters, given twice;
// an image that is not a PNG or does not decode; a sprite outside its image;
// an unknown atlas; a missing page image; more than fits in maxSize.
BuiltPack buildPack(const QStringList& inputs, const PackOptions& options,
                    const TaskControl& control = {});

// The definition file of the pack: one line a sprite.
QByteArray packDefinition(const BuiltPack& pack);

// The project file on the pack: one animation per pack animation.
QByteArray packProject(const BuiltPack& pack, const QString& definitionPath);

// Writes the image (the definition path with ".png") and then the definition
// file, each through a temporary file that takes the old one's place only
// when complete; with a project path, the project after them. A cancel that
// comes while the image is encoded stops before anything is written.
void writePack(const QString& definitionPath, const BuiltPack& pack,
               const QString& projectPath = {}, const TaskControl& control = {});
