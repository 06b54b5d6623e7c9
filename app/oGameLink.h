#pragma once
// What the shell's option code reaches of subsystems not built yet: the game session and its
// world, the sky controller, the camera AI, the characters, the dialogue information manager
// and the music system. The base answers as a program without them (no session, no sky, no
// music system) and changes nothing; their issues install an implementation. Main thread only.
#include "engine/base/zstring.h"

class zCWorld;

class oCGameLink {
public:
    virtual ~oCGameLink() = default;

    // ---- the game session ----
    virtual bool HasSession() { return false; }
    // The session's world, or null.
    virtual zCWorld* GetSessionWorld() { return nullptr; }
    // oCGame::UpdateViewSettings: the session's views re-read the subtitle options.
    virtual void UpdateSessionViewSettings() {}
    // oCGame::s_bUseOldControls and oCGame::s_fUseSpeechReverb.
    virtual void SetUseOldControls(int on) { (void)on; }
    virtual void SetSpeechReverb(float level) { (void)level; }

    // ---- the sky: the active sky controller of the session's world, where there is one ----
    virtual void SetSkyFarZScalability(float factor) { (void)factor; }
    virtual void SetSkyCloudShadowScale(float scale) { (void)scale; }
    // zCSkyControler::s_skyEffectsEnabled: rain, snow and the barrier's lightning.
    virtual void SetSkyEffectsEnabled(int on) { (void)on; }

    // ---- camera AI: zCAICamera::s_iLookAroundSgn, 1 or -1 ----
    virtual void SetLookAroundSign(int sign) { (void)sign; }

    // ---- characters ----
    // oCNpc::modeBlood, 0 .. 3.
    virtual void SetBloodMode(int mode) { (void)mode; }
    // oCNpc::isEnabledTalkBox, ...Player, ...Ambient, ...Noise.
    virtual void SetTalkBoxes(int all, int player, int ambient, int noise) {
        (void)all, (void)player, (void)ambient, (void)noise;
    }
    // oCNpcFocus::s_iHightlightMeleeFocus and s_bHighlightInteractFocus.
    virtual void SetFocusHighlight(int melee, int interact) { (void)melee, (void)interact; }

    // ---- dialogue: oCInformationManager::UpdateViewSettings ----
    virtual void UpdateInfoManagerViews() {}

    // ---- music ----
    virtual bool HasMusicSystem() { return false; }
    // zCMusicSystem::DisableMusicSystem: all music off (1) or on (0).
    virtual void DisableMusicSystem(int disable) { (void)disable; }
    // zCZoneMusic::SetAutochange: whether music zones may change the theme.
    virtual void SetMusicZoneAutochange(int on) { (void)on; }

    // ---- videos: CGameManager::PlayVideo; 1 when the video played ----
    virtual int PlayVideo(const zSTRING& fileName) {
        (void)fileName;
        return 0;
    }

    // The installed link; never null (the base when none is installed).
    static oCGameLink& S_Get();
    // Not owned; null returns to the base.
    static void S_SetActive(oCGameLink* link);
};
