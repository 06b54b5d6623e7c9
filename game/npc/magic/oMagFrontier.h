#pragma once
// The border guard every character carries: keeps the player inside the two sea worlds by the
// horizontal distance to a border line out in the sea (a warning sound in the band, death at the
// line; test mode prints instead), and the barrier's warning effect and strike, which nothing
// calls. The zone and the warning sound are class-wide: only the player is ever measured.

#include "engine/math/zTypes3D.h"
#include "engine/base/zHookAbsent.h"
#include "engine/base/zstring.h"

class oCNpc;
class oCVisualFX;
class zCWorld;
class zCView;
class zCSoundFX;

// What the check needs of the session and the program, an upward table. Every entry starts as
// zHookAbsent, "nothing there", which makes the check do nothing (no world) or skip that step (no
// video, no messages); S_SetHooks keeps it for an entry given as null.
struct oTMagFrontierHooks {
    // The game world when the game manager and the game object exist, else null.
    zCWorld* (*gameWorld)() = &zHookAbsent;
    // oCWorld::GetWorldName of the game world.
    zSTRING (*worldName)(zCWorld* world) = &zHookAbsent;
    // A global cutscene plays in the cutscene player of the active camera's world.
    int (*globalCutscenePlaying)() = &zHookAbsent;
    // The game object has a text view and its test mode is on; print writes into that view
    // (zCView::Printwin).
    int (*testMode)() = &zHookAbsent;
    void (*print)(const zSTRING& text) = &zHookAbsent;
    // CGameManager::PlayVideoEx (after the video the game pauses and the main menu comes up).
    void (*playVideoEx)(const zSTRING& name, short screenBlend, int exitSession) = &zHookAbsent;
};

class oCMagFrontier {
public:
    oCMagFrontier() = default;
    ~oCMagFrontier();
    oCMagFrontier(const oCMagFrontier&) = delete;
    oCMagFrontier& operator=(const oCMagFrontier&) = delete;

    void SetNPC(oCNpc* owner) { npc = owner; }
    // The per-frame border check (only the player in "NEWWORLD" and "DRAGONISLAND").
    void DoCheck();
    // The horizontal distance to the world's border line, also stored in distance; nearest is
    // not written.
    float GetDistanceNewWorld(const zVEC3& pos, float& distance, zVEC3& nearest);
    float GetDistanceDragonIsland(const zVEC3& pos, float& distance, zVEC3& nearest);

    void DoWarningFX(int level);
    void DisposeWarningFX();
    void DoShootFX(const zVEC3& unused);
    void DisposeShootFX();
    void StartLightningAtPos(zVEC3& from, zVEC3& to);

    static void S_SetHooks(const oTMagFrontierHooks& h);
    static const oTMagFrontierHooks& S_GetHooks() { return s_hooks; }

    // 0 outside the warning band, 1 inside it, 2 at or past the line.
    static int oceanZone;
    static zCSoundFX* oceanWarnSound;
    static int oceanWarnHandle;
    static zVEC3 barrierCentre;
    static const zVEC2 newWorldBorder[15];
    static const zVEC2 dragonIslandBorder[6];

    oCVisualFX* warningEffect = nullptr;
    oCVisualFX* shotEffect = nullptr;
    oCNpc* npc = nullptr;
    unsigned isWarning : 1 = 0;
    unsigned isShooting : 1 = 0;

private:
    static zVEC2 ClosestPointOnSegment(const zVEC2& a, const zVEC2& b, const zVEC2& p);
    static void DrawBorderSegment(const zVEC2& a, const zVEC2& b, float height, zCOLOR color);
    float Measure(const zVEC3& pos, float& distance, const zVEC2* border, int points, bool newWorld);

    static oTMagFrontierHooks s_hooks;
};
