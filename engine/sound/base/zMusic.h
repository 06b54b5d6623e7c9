#pragma once
// The music system interface `zmusic`: themes (looping background music) and jingles (motifs
// played once over the theme), and the silent music system that the switch "ZNOMUSIC" chooses.
// The base answers every request with nothing. Main thread only.

#include "engine/base/zstring.h"

class zCMusicTheme {
public:
    virtual ~zCMusicTheme() = default;
    virtual int IsActive() { return 0; }
    // The script class "C_MUSICTHEME" lies over fileName .. transSubType (44 bytes).
    zSTRING fileName;
    float vol = 1.0f;
    int loop = 1;
    float reverbMix = 0;  // dB
    float reverbTime = 0; // ms
    int transType = 0, transSubType = 0;
    int dummy = 0;
    zSTRING name; // the upper-case instance name
};

class zCMusicJingle {
public:
    virtual ~zCMusicJingle() = default;
    virtual void AddRef() { ++refCtr; }
    // Drops one reference and deletes the jingle at the last; the references left.
    virtual int Release() {
        if (--refCtr > 0) return refCtr;
        delete this;
        return 0;
    }
    virtual int IsPlaying() { return 0; }
    virtual void StopPlaying() {}
    virtual void CacheIn() {}
    virtual void CacheOut() {}
    // The script class "C_MUSICJINGLE" lies over motifName .. transSubType (32 bytes).
    zSTRING motifName;
    int loop = 0;
    float vol = 1.0f;
    int transSubType = 0;
    int dummy = 0;
    int refCtr = 1;
    zSTRING name;
};

using zTMus_EventType = int;
using zTMus_EventCallback = void (*)(zTMus_EventType);

class zCMusicSystem {
public:
    virtual ~zCMusicSystem() = default;
    virtual void PlayThemeByScript(const zSTRING& name, int manipulate, int* done) {
        (void)name, (void)manipulate, (void)done;
    }
    // New objects (one reference) for the caller, or null.
    virtual zCMusicTheme* LoadThemeByScript(const zSTRING& name) {
        (void)name;
        return nullptr;
    }
    virtual zCMusicTheme* LoadTheme(const zSTRING& fileName) {
        (void)fileName;
        return nullptr;
    }
    virtual void PlayTheme(zCMusicTheme* theme, float& volume, int& type, int& subType) {
        (void)theme, (void)volume, (void)type, (void)subType;
    }
    virtual zCMusicTheme* GetActiveTheme() { return nullptr; }
    virtual int PlayJingleByScript(const zSTRING& name) {
        (void)name;
        return 0;
    }
    virtual void StopJingleByScript(const zSTRING& name) { (void)name; }
    virtual zCMusicJingle* LoadJingleByScript(const zSTRING& name) {
        (void)name;
        return nullptr;
    }
    virtual zCMusicJingle* LoadJingle(const zSTRING& fileName) {
        (void)fileName;
        return nullptr;
    }
    virtual int PlayJingle(zCMusicJingle* jingle, float& volume, int& subType) {
        (void)jingle, (void)volume, (void)subType;
        return 0;
    }
    virtual void StopJingle(int& id) { (void)id; }
    virtual int IsJingleActive(int& id) {
        (void)id;
        return 0;
    }
    virtual void DoMusicUpdate() = 0;
    virtual void AddEventCallBackFunc(zTMus_EventType& type, zTMus_EventCallback callback) {
        (void)type, (void)callback;
    }
    virtual void RemoveEventCallBackFunc(zTMus_EventCallback callback) { (void)callback; }
    virtual void Mute() {}
    virtual void Stop() {}
    virtual void SetVolume(float v) { volume = v; }
    virtual float GetVolume() { return volume; }
    virtual int IsAvailable(const zSTRING& name) {
        (void)name;
        return 0;
    }

    // Disabling also stops the music of zmusic.
    static void DisableMusicSystem(int disable);
    static int IsDisabled() { return s_musicSystemDisabled; }

protected:
    float volume = 1.0f;
    static int s_musicSystemDisabled;
};

// Silent: themes and jingles load as empty objects and nothing plays.
class zCMusicSys_Dummy : public zCMusicSystem {
public:
    zCMusicTheme* LoadThemeByScript(const zSTRING&) override { return new zCMusicTheme; }
    zCMusicTheme* LoadTheme(const zSTRING&) override { return new zCMusicTheme; }
    zCMusicJingle* LoadJingleByScript(const zSTRING&) override { return new zCMusicJingle; }
    zCMusicJingle* LoadJingle(const zSTRING&) override { return new zCMusicJingle; }
    void DoMusicUpdate() override {}
};

extern zCMusicSystem* zmusic;
