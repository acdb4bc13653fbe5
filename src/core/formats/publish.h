#pragma once

#include "model/model.h"
#include "taskcontrol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The frames of a project read only to be published (framelo's publish):
// each frame as the place of its sprite's name and its mirroring, instead
// of a frame object each; the animations' own Frames stay empty.
struct PublishFrames {
    // The sprite names the frames stand for, by place (empty where none).
    std::vector<QString> names;
    // Each animation's frames in order, one word each: the place of the
    // name times four, plus two for FlipX, plus one for FlipY.
    std::unordered_map<const Animation*, std::vector<uint32_t>> frames;
    // Whether the file, laid out exactly as this program writes projects,
    // was read line by line instead of through the XML parser.
    bool readLineByLine = false;

    static uint32_t word(uint32_t place, bool flipX, bool flipY) {
        return place << 2 | uint32_t(flipX) << 1 | uint32_t(flipY);
    }
};

// The published animation file of the animations, byte for byte: the frame
// names used, numbered by first use over the whole list, then one ANIM per
// animation that has frames, in list order. Throws FrameloError when a name
// holds a character that XML cannot carry.
QByteArray publishedDocument(const AnimationList& animations);

// Writes publishedDocument(animations) to FileName, replacing any file of that
// name. Throws unableToCreate(FileName) when it cannot be written; an existing
// file then stays as it was. With a `control`, the animations written are
// counted and a cancel stops the write with no file left behind.
void publishAnimations(const QString& FileName, const AnimationList& animations,
                       const TaskControl* control = nullptr);

// The same two for animations whose frames were read into `frames`: the
// same bytes as for the frame objects the editor reads.
QByteArray publishedDocument(const AnimationList& animations, const PublishFrames& frames);
void publishAnimations(const QString& FileName, const AnimationList& animations,
                       const PublishFrames& frames);

// The path a publish writes for the path the user chose: its extension
// replaced by ".bfa", or ".bfa" appended when it has none.
QString publishTargetPath(const QString& chosen);
