#pragma once
// zCVideoPlayer: the abstract video player with its file name, play state, sound switch and
// volume, and the blocking play loop. Each operation answers 1 for success and 0 for refusal.
// Main thread only.
#include "engine/base/zstring.h"

class zCVideoPlayer {
public:
    zCVideoPlayer() = default;
    virtual ~zCVideoPlayer() = default;

    // Refused while a video plays ("B: VP: Can't open a video: Another video is still playing!").
    virtual int OpenVideo(zSTRING fileName);
    // Refused while a video plays.
    virtual int CloseVideo();
    virtual int PlayInit(int startFrame);
    virtual int PlayFrame() { return 0; }
    virtual int PlayDeinit();
    virtual int Pause();
    virtual int Unpause();
    virtual int Stop();
    virtual int IsPlaying() { return playing; }
    // The sound's new state.
    virtual int ToggleSound();
    // 0 .. 1; returns the volume stored.
    virtual float SetSoundVolume(float volume);

    // PlayInit, PlayFrame while IsPlaying, PlayDeinit, between two separator lines; always 1.
    int Play(int startFrame);
    const zSTRING& GetVideoFilename() const { return fileName; }
    int IsPaused() const { return paused; }
    int GetSoundOn() const { return soundOn; }
    float GetSoundVolume() const { return volume; }

protected:
    virtual int PlayGotoNextFrame() { return 1; }
    virtual int PlayWaitNextFrame() { return 1; }

    zSTRING fileName;
    int paused = 0;
    int playing = 0;
    int soundOn = 1;
    float volume = 1.0f;
};
