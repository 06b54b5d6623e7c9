#pragma once
// The music system on the music-library stand-in: themes and jingles of the music script
// "system\music.src" (classes "C_MUSICSYS_CFG", "C_MUSICTHEME", "C_MUSICJINGLE"), theme
// segments from the music directory with "DEFAULT.SGT" as fall-back, transitions by type and
// boundary, jingles as motifs of the active theme's style, mute, volume and the console
// commands "PLAY THEME", "PLAY JINGLE", "STOP JINGLE" and "TOGGLE MUSIC". One exists at a time.
// Main thread only.
#include "engine/sound/base/zMusic.h"

class zCParser;
namespace dmusic {
class Segment;
}

class zCMusicTheme_DM : public zCMusicTheme {
public:
    ~zCMusicTheme_DM() override;
    dmusic::Segment* segment = nullptr; // one reference
};

// The script class "C_MUSICSYS_CFG" (24 bytes): the music volume 0..1 first.
struct zTMusicSysConfig {
    float volume = 1.0f;
    int bitResolution = 16;
    int globalReverbEnabled = 1;
    int sampleRate = 22050;
    int numChannels = 32;
    int reverbBufferSize = 0;
};
static_assert(sizeof(zTMusicSysConfig) == 24, "C_MUSICSYS_CFG");

class zCMusicSys_DirectMusic : public zCMusicSystem {
public:
    // Reads the music script and starts the library (failures are fatal).
    zCMusicSys_DirectMusic();
    ~zCMusicSys_DirectMusic() override;

    // done (may be null): 1, or 0 when the theme could not be loaded. manipulate 1: an end
    // transition, 2: none, else the theme's own.
    void PlayThemeByScript(const zSTRING& name, int manipulate, int* done) override;
    // The active theme when it has the name; else a new theme (owned by the caller until it is
    // played), or null for an unknown name or a segment that cannot be read.
    zCMusicTheme* LoadThemeByScript(const zSTRING& name) override;
    zCMusicTheme* LoadTheme(const zSTRING&) override { return nullptr; }
    // Takes the theme over; nothing for the active theme's name.
    void PlayTheme(zCMusicTheme* theme, float& volume, int& type, int& subType) override;
    zCMusicTheme* GetActiveTheme() override { return activeTheme; }
    // Always 0.
    int PlayJingleByScript(const zSTRING& name) override;
    void StopJingleByScript(const zSTRING&) override {}
    // A new jingle (one reference), or null with a warning for an unknown name.
    zCMusicJingle* LoadJingleByScript(const zSTRING& name) override;
    zCMusicJingle* LoadJingle(const zSTRING&) override { return nullptr; }
    int PlayJingle(zCMusicJingle* jingle, float& volume, int& subType) override;
    void StopJingle(int&) override {}
    int IsJingleActive(int&) override { return 0; }
    void DoMusicUpdate() override {}
    void Mute() override;
    void Stop() override;
    // v x 3334 - 3334 hundredths of a decibel as the master volume.
    void SetVolume(float v) override;
    float GetVolume() override { return config.volume; }
    int IsAvailable(const zSTRING& name) override;

    int IsMuted() const;
    static zCParser* GetMusicParser();
    // The console's evaluation function.
    static int EvalFunc(const zSTRING& command, zSTRING& reply);

    // The library transition of a theme's type and the boundary of a subtype (as numbers of
    // dmusic::tCommand and dmusic::tBoundary): 0 a cut.
    static int TransitionCommand(int type);
    static int Boundary(int subType, bool forPrimary);

private:
    void SetReverb(float mix, float timeMs);
    zTMusicSysConfig config;
    zCMusicTheme* activeTheme = nullptr;
    int reserved = 0;
};

// The sound start-up's music half: the music system unless "ZNOMUSIC" chose the silent one.
void zMusic_StartUp();
// Stops the music and forgets the theme (the input module's shut-down).
void zMusic_Clear();
// The music volume 0..1.
void zMusic_SetVolume(float volume);
