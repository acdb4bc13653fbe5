#pragma once

#include "model/model.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Frames as the Edit menu copies them: the sprite each shows and its flips.
// They travel through the system clipboard twice over: in a form of our own
// that keeps the flips, and as plain text, one sprite name a line, so that
// names copied from elsewhere (a text editor, a spreadsheet column) paste as
// frames too.
struct CopiedFrame {
    QString sprite;
    bool flipX = false;
    bool flipY = false;
    bool operator==(const CopiedFrame&) const = default;
};

// The clipboard's type for frames in our own form.
inline const QString CopiedFramesMimeType = QStringLiteral("application/x-framelo-frames");

// The frames at `rows` (ascending positions of the animation's frames).
std::vector<CopiedFrame> copyFrames(const Animation& animation, const std::vector<int>& rows);

// Our own form: one frame a line, "x", "y", "xy" or "-" for its flips, a
// tab, then the sprite's name (which holds neither a tab nor a line end).
QByteArray encodeCopiedFrames(const std::vector<CopiedFrame>& frames);
// Lines that do not have that form are left out.
std::vector<CopiedFrame> decodeCopiedFrames(const QByteArray& bytes);

// One sprite name a line.
QString copiedFramesText(const std::vector<CopiedFrame>& frames);
// Each line of the text, without the spaces around it, as an unflipped
// frame; blank lines are left out.
std::vector<CopiedFrame> framesFromText(const QString& text);

// A frame to make: the sprite (its position in the pack's sprite list) and
// the flips.
struct FrameSource {
    int sprite = -1;
    bool flipX = false;
    bool flipY = false;
};

// The copied frames whose sprite the pack has (the first sprite of each
// name, as a project load finds them), in order; `missing` counts the others.
std::vector<FrameSource> resolveCopiedFrames(const SpriteList& sprites,
                                             const std::vector<CopiedFrame>& frames,
                                             int* missing = nullptr);
