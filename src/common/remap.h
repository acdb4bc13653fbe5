#pragma once

#include "model.h"

// The stop frame after the frame at `removed` has gone: cleared when it was
// that frame, one lower when it came after it.
int stopFrameAfterRemoval(int stopOnFrame, int removed);

// The stop frame after the frame at `from` has moved to `to`: it stays on its
// frame, and the frames in between shift by one toward the gap.
int stopFrameAfterMove(int stopOnFrame, int from, int to);

// Brings every frame of every animation up to date with a reloaded sprite
// list. A frame takes the rectangle and index of the last sprite of exactly
// its name, and its position (counted before removals, last to first) as its
// FrameId; a frame whose sprite is gone is removed, the stop frame following
// the removal. Names, flip flags and the order of the remaining frames stay.
// Returns true when anything changed, so that the caller can mark the project
// modified.
bool remapFrames(AnimationList& animations, const SpriteList& sprites);
