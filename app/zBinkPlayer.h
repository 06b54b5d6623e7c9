#pragma once
// zCBinkPlayer: the base video player the game's player builds on. The decoder is not part of
// the program yet: this base opens nothing (OpenFile answers 0), so a video is looked for and
// then skipped. The decoding player replaces OpenFile and the frame steps. Main thread only.
#include "engine/base/zstring.h"

class zCBinkPlayer {
public:
    virtual ~zCBinkPlayer() = default;

    // Opens the file (a path of the file layer); nonzero when opened. The base runs OpenFile.
    virtual int OpenVideo(zSTRING fileName);
    virtual int CloseVideo();
    virtual int PlayInit(int flags);
    // One frame: PlayHandleEvents, then the frame step.
    virtual int PlayFrame();
    virtual int PlayDeinit();
    virtual int Pause();
    virtual int Unpause();
    virtual int Stop();
    virtual int IsPlaying();
    // Returns whether the sound is now on.
    virtual int ToggleSound();
    // 0 .. 1.
    virtual void SetSoundVolume(float volume);
    virtual int PlayGotoNextFrame();
    virtual int PlayWaitNextFrame();
    // Once per frame; the play loop ignores the answer.
    virtual int PlayHandleEvents() { return 0; }

    // PlayInit, PlayFrame while IsPlaying, PlayDeinit. 1 when a video was open.
    int Play(int flags);
    // Full screen over the background texture.
    void SetFullscreen(int on, const zSTRING& background);

    int IsOpen() const { return opened; }
    int IsPaused() const { return paused; }
    float GetSoundVolume() const { return soundVolume; }
    int GetSoundOn() const { return soundOn; }
    int GetFrameCount() const { return frameCount; }
    int GetFrameNr() const { return frameNr; }
    // BinkGoto: the frame to show next (1-based).
    void GotoFrame(int frame) { frameNr = frame; }
    const zSTRING& GetBackground() const { return background; }
    int GetFullscreen() const { return fullscreen; }

protected:
    // Opens the decoder on the file and sets frameCount; 0 when it cannot.
    virtual int OpenFile(const zSTRING& path) {
        (void)path;
        return 0;
    }

    int opened = 0;
    int playing = 0;
    int paused = 0;
    int soundOn = 1;
    float soundVolume = 1.0f;
    int frameCount = 0;
    int frameNr = 0;
    int fullscreen = 0;
    zSTRING background;
};
