/*
 * Keeps the play state of a video player and runs the blocking loop that a derived class fills
 * with real frames. PlayInit raises the playing flag, Play calls PlayFrame until IsPlaying answers
 * 0, and PlayDeinit resets both flags. IsPlaying is virtual, so a derived class's own test decides
 * when opening and closing are refused.
 */
#include "game/shell/zVideoPlayer.h"

#include "engine/base/zError.h"

int zCVideoPlayer::OpenVideo(zSTRING name) {
    if (IsPlaying()) {
        zERR_FAULT("B: VP: Can't open a video: Another video is still playing!");
        return 0;
    }
    fileName = name;
    paused = playing = 0;
    return 1;
}

int zCVideoPlayer::CloseVideo() {
    if (IsPlaying()) {
        zERR_FAULT("B: VP: Can't close video: It's still playing!");
        return 0;
    }
    paused = playing = 0;
    return 1;
}

int zCVideoPlayer::PlayInit(int) {
    paused = 0;
    playing = 1;
    return 1;
}

int zCVideoPlayer::PlayDeinit() {
    paused = playing = 0;
    return 1;
}

int zCVideoPlayer::Pause() {
    // A second Pause is refused, while Unpause also succeeds on a running video.
    if (!playing || paused) return 0;
    paused = 1;
    return 1;
}

int zCVideoPlayer::Unpause() {
    if (!playing) return 0;
    paused = 0;
    return 1;
}

int zCVideoPlayer::Stop() {
    if (!playing) return 0;
    playing = 0;
    return 1;
}

int zCVideoPlayer::ToggleSound() {
    soundOn = !soundOn;
    return soundOn;
}

float zCVideoPlayer::SetSoundVolume(float v) {
    volume = v;
    return volume;
}

int zCVideoPlayer::Play(int startFrame) {
    zerr.Separator(zSTRING());
    PlayInit(startFrame);
    while (IsPlaying())
        PlayFrame();
    PlayDeinit();
    zerr.Separator(zSTRING());
    return 1;
}
