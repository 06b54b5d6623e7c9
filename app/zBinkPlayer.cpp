/*
 * Keeps the state of a video player without decoding anything: opening resets it, Play drives the
 * frame loop, and the playing flag ends that loop when it is cleared by Stop, by CloseVideo or by
 * passing the last frame.
 */
#include "app/zBinkPlayer.h"

int zCBinkPlayer::OpenVideo(zSTRING fileName) {
    if (opened) CloseVideo();
    opened = OpenFile(fileName) ? 1 : 0;
    frameNr = opened ? 1 : 0;
    paused = 0;
    return opened;
}

// Returns whether a video was open, so closing twice is harmless and gives 0 the second time.
int zCBinkPlayer::CloseVideo() {
    const int was = opened;
    opened = 0;
    playing = 0;
    frameCount = 0;
    frameNr = 0;
    return was;
}

int zCBinkPlayer::PlayInit(int) {
    playing = opened;
    return opened;
}

int zCBinkPlayer::PlayFrame() {
    if (!playing) return 0;
    PlayHandleEvents();
    // Checked again because the event handler may have stopped the video.
    if (!playing) return 0;
    // A paused video still returns 1 and keeps handling events, which is where Play can be
    // unpaused or stopped.
    if (!paused) PlayGotoNextFrame();
    return 1;
}

int zCBinkPlayer::PlayDeinit() {
    playing = 0;
    return 1;
}

int zCBinkPlayer::Pause() {
    paused = 1;
    return 1;
}

int zCBinkPlayer::Unpause() {
    paused = 0;
    return 1;
}

int zCBinkPlayer::Stop() {
    playing = 0;
    return 1;
}

int zCBinkPlayer::IsPlaying() {
    return playing;
}

int zCBinkPlayer::ToggleSound() {
    soundOn = !soundOn;
    return soundOn;
}

void zCBinkPlayer::SetSoundVolume(float volume) {
    soundVolume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
}

int zCBinkPlayer::PlayGotoNextFrame() {
    // past the last frame the video has ended
    if (++frameNr > frameCount) playing = 0;
    return playing;
}

int zCBinkPlayer::PlayWaitNextFrame() {
    return 1;
}

int zCBinkPlayer::Play(int flags) {
    if (!opened) return 0;
    PlayInit(flags);
    while (IsPlaying())
        PlayFrame();
    PlayDeinit();
    return 1;
}

void zCBinkPlayer::SetFullscreen(int on, const zSTRING& back) {
    fullscreen = on;
    background = back;
}
