#include "playback/playback.h"

namespace {

struct Advance {
    int next;
    bool stop;
};

// Applies the end-of-list rule and then the stop-frame skip to a position
// just reached by advancing.
Advance settle(int next, int frameCount, bool loop, int stopOnFrame, bool exclude) {
    const auto passEnd = [&](int position) -> Advance {
        if (position <= frameCount - 1)
            return {position, false};
        if (loop)
            return {0, false};
        return {frameCount, true};
    };
    Advance result = passEnd(next);
    if (result.stop)
        return result;
    if (exclude && result.next == stopOnFrame)
        result = passEnd(result.next + 1);
    return result;
}

} // namespace

PlaybackStep playbackStep(int playIndex, int frameCount, bool loop, int stopOnFrame, bool exclude) {
    if (frameCount <= 0)
        return {-1, 0, !loop};
    int position = playIndex < 0 ? 0 : playIndex;
    if (position > frameCount - 1) {
        const Advance wrapped = settle(position, frameCount, loop, stopOnFrame, exclude);
        if (wrapped.stop)
            return {-1, wrapped.next, true};
        position = wrapped.next;
    }
    const Advance after = settle(position + 1, frameCount, loop, stopOnFrame, exclude);
    return {position, after.next, after.stop};
}

int playbackStartIndex(bool animationSelected) {
    return animationSelected ? 0 : -1;
}

int playbackStopIndex(int stopOnFrame, int rowCount) {
    return stopOnFrame >= 0 && stopOnFrame <= rowCount - 1 ? stopOnFrame : -1;
}
