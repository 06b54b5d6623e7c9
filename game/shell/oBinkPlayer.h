#pragma once
// oCBinkPlayer: the game's video player. Looks a video up as given and then in the resolution
// variants that fit the screen, and gives the player the video keys (Escape, Space; with
// [GAME] extendedVideoKeys also Q, Home and the arrows). Main thread only.
#include "game/shell/zBinkPlayer.h"

class oCBinkPlayer : public zCBinkPlayer {
public:
    ~oCBinkPlayer() override = default;

    // name.BIK first (upper case, a ".BIK" in the name dropped), then name + "1024x768",
    // "800x600", "640x480" + ".BIK" for each variant no larger than the active video mode.
    int OpenVideo(zSTRING fileName) override;
    // [GAME] disallowVideoInput, the base start, then the input's pending events dropped.
    int PlayInit(int flags) override;
    int PlayFrame() override;
    int PlayDeinit() override;
    // The keys of one frame.
    int PlayHandleEvents() override;

    int GetExtendedKeys() const { return extendedKeys; }
    int GetInputBlocked() const { return inputBlocked; }

    // The resolution variants, largest first.
    static const char* const kResolutions[3];

protected:
    int extendedKeys = 0;
    int inputBlocked = 0;
};
