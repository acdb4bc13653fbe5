#pragma once

#include "model/model.h"
#include "taskcontrol.h"

#include <QByteArray>
#include <QString>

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

// The path a publish writes for the path the user chose: its extension
// replaced by ".bfa", or ".bfa" appended when it has none.
QString publishTargetPath(const QString& chosen);
