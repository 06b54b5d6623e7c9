#pragma once
// Music zones: the zone that applies to the camera (highest priority, then relatively nearest)
// chooses the theme from its name, the time of day and the hero's status, with entrance
// themes, variants and fall-backs; inner and outer twins ("_I_", "_O_") switch each other; the
// world's default music zone applies where no other does. The music controller lets event
// messages force a special theme and gives the music back to the zones. Main thread only.
#include "engine/world/zEventMessage.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zZone.h"

// What the zones ask the game: whether it is day and the hero's status (0 standard,
// 1 threatened, 2 fighting). Null entries answer day and standard.
struct oTMusicZoneHooks {
    int (*isDay)() = nullptr;
    int (*heroStatus)() = nullptr;
};

class oCZoneMusic : public zCZoneMusic {
    zCLASS_DECLARATION(oCZoneMusic)
public:
    oCZoneMusic() = default;
    // Clears the current and the previous zone when they are this one (a level's zones go with
    // its world; the next level's may be made at the same address).
    ~oCZoneMusic() override;

    void ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                         zCWorld* world) override;
    zCClassDef* GetZoneMotherClass() const override;
    zCClassDef* GetDefaultZoneClass() const override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // The local (run-time) enabled flag.
    void SetEnabled(int on) { localEnabled = on ? 1 : 0; }
    int IsEnabled() const { return localEnabled; }
    void SetPriority(int p) { priority = p; }
    int GetPriority() const { return priority; }
    void SetEllipsoid(int on) { ellipsoid = on ? 1 : 0; }
    int IsEllipsoid() const { return ellipsoid; }
    void SetReverb(float r) { reverbLevel = r; }
    float GetReverb() const { return reverbLevel; }
    void SetVolume(float v) { volumeLevel = v; }
    float GetVolume() const { return volumeLevel; }
    void SetLoop(int on) { loop = on ? 1 : 0; }
    int IsLoop() const { return loop; }
    void SetDayEntranceDone(int on) { dayEntranceDone = on ? 1 : 0; }
    int IsDayEntranceDone() const { return dayEntranceDone; }
    void SetNightEntranceDone(int on) { nightEntranceDone = on ? 1 : 0; }
    int IsNightEntranceDone() const { return nightEntranceDone; }

    // Where the active camera lies: 1 or less inside the ellipsoid in the box; 0 for a flat box
    // or without a camera.
    float GetCamPosWeightElps() const;

    // The theme for s_musiczone by name, s_daytime and s_herostatus ("NO_MUSIC_ZONE_ACTIVE"
    // without one); marks an entrance done when it chooses its theme.
    static zSTRING GetNewTheme();
    // Plays the name or one of its variants "_A0", "_A1" ...: 1 when the script knew one.
    static int PlayThemeVariation(const zSTRING& name, int manipulate);
    // The zones the camera is in (enabled, inside their ellipsoid), best first, then the
    // world's default music zone.
    static void BuildTempZoneList(const zCZoneList& zoneList, zCWorld* world, zCArray<oCZoneMusic*>& out);
    static void SwitchInAndOutZones(const zCZoneList& zoneList, const zCZoneList& leaveList);

    static void S_SetHooks(const oTMusicZoneHooks& hooks) { s_hooks = hooks; }
    static const oTMusicZoneHooks& S_GetHooks() { return s_hooks; }
    static void SetZonetime(float t) { s_zonetime = t; }
    static float GetZonetime() { return s_zonetime; }
    // Back to the start: no zone, day, standard status.
    static void ResetStatics();

    static oCZoneMusic* s_musiczone;
    static oCZoneMusic* s_oldmusiczone;
    static int s_daytime;
    static int s_herostatus;

    int enabled = 1;
    int localEnabled = 1;
    int priority = 1;
    int ellipsoid = 0;
    float reverbLevel = -3.219f;
    float volumeLevel = 1.0f;
    int loop = 1;
    int dayEntranceDone = 0;
    int nightEntranceDone = 0;

private:
    static oTMusicZoneHooks s_hooks;
    static float s_zonetime;
};

class oCZoneMusicDefault : public oCZoneMusic {
    zCLASS_DECLARATION(oCZoneMusicDefault)
public:
    oCZoneMusicDefault() { priority = 0; }
};

// "START_SPECIAL_SGT" plays its theme and keeps the zones from changing the music;
// "STOP_SPECIAL_SGT" gives the music back to them.
class zCEventMusicControler : public zCEventMessage {
    zCLASS_DECLARATION(zCEventMusicControler)
public:
    enum zTEventMusicControlerSubType : int { EVENT_START_SPECIAL_SGT = 0, EVENT_STOP_SPECIAL_SGT = 1 };
    zCEventMusicControler() = default;
    zCEventMusicControler(int subType, const zSTRING& theme)
        : zCEventMessage(static_cast<std::uint16_t>(subType)), themeName(theme) {}
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int MD_GetNumOfSubTypes() override { return 2; }
    zSTRING MD_GetSubTypeString(int n) override;
    zTTimeBehavior MD_GetTimeBehavior() override { return TBZero; }
    float MD_GetMinTime() override { return 0; }

    zSTRING themeName;
};

class zCMusicControler : public zCEffect {
    zCLASS_DECLARATION(zCMusicControler)
public:
    zCMusicControler() = default;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    void ThisVobRemovedFromWorld(zCWorld* world) override;
};
