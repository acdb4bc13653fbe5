#pragma once

// What one tick of playback does, worked out from the play position and the
// animation's settings alone, so that the rules can be checked without a
// timer.
struct PlaybackStep {
    int shown; // position to show now (-1: nothing)
    int next;  // play position afterwards
    bool stop; // playback ends at this step
};

// One tick: show the frame at `playIndex`, then advance, wrapping to the
// first frame when `loop` is set and ending playback otherwise; when `exclude`
// is set the stop frame is skipped whenever advancing lands on it (the
// first tick after a start still shows position 0).
//
// Frames can be deleted while playing, so the position may no longer exist:
// a position at or past `frameCount` counts as having passed the end before
// anything is shown (with `loop`, playback goes on from the first frame; without,
// it stops and shows nothing new), and a negative position counts as the
// start. With no frames at all nothing is shown; a looping animation keeps
// ticking (frames added meanwhile then play) and any other stops. `shown` is
// always -1 or a position in [0, frameCount).
PlaybackStep playbackStep(int playIndex, int frameCount, bool loop, int stopOnFrame, bool exclude);

// The play position on start: 0, or -1 when no animation is selected.
int playbackStartIndex(bool animationSelected);

// The position to show when playback stops: the stop frame when it is one of
// the `rowCount` rows, otherwise -1 (the last frame shown stays).
int playbackStopIndex(int stopOnFrame, int rowCount);
