#pragma once
// The program's answers to the shell's link to the game subsystems: what is built so far answers
// from its own state, the rest keeps the base's answers. Main thread only.

#include "game/shell/oGameLink.h"

class oCGameLinkImpl : public oCGameLink {
public:
    // ---- the game session (ogame) ----
    bool HasSession() override;
    zCWorld* GetSessionWorld() override;
    void UpdateSessionViewSettings() override;
    // oCNpc::s_bUseOldControls and s_fUseSpeechReverb (held without a session too).
    void SetUseOldControls(int on) override;
    void SetSpeechReverb(float level) override;
    // A new oCGame (it becomes ogame) whose Init ran; a second call keeps the first session.
    void CreateSession() override;
    // The session's Done, then the session deleted.
    void DestroySession() override;
    void SetSessionSavegameManager(oCSavegameManager* manager) override;
    void ClearSessionGameInfo() override;
    zCCamera* GetSessionCamera() override;
    bool IsSessionPaused() override;
    void PauseSession(int noPauseText) override;
    void UnpauseSession() override;
    void SetShowPlayerStatus(int on) override;
    void RenderSession() override;
    void RenderBlitSession() override;
    // A new game (slot SAVEGAME_SLOT_NEW) into the world path; saved slots come with the save
    // games.
    void LoadGame(int slot, const zSTRING& worldPath) override;
    int LoadSavegame(int slot, int loadGlobals) override;
    int CheckSavegame(int slot, zSTRING& message) override;
    zSTRING GetSavegameError() override;
    zSTRING GetNewGameError() override;
    int WriteSavegame(int slot, int saveGlobals) override;
    void GetSessionTime(int& day, int& hour, int& min) override;
    zSTRING GetSessionWorldName() override;
    void UpdateScreenResolution() override;
    bool IsInTestMode() override;
    void SetSessionKeyReceiver(int on) override;
    void OpenSessionView(int view) override;
    void CloseSessionView(int view) override;
    bool PrintSessionViewTimed(int view, int x, int y, const zSTRING& text, float ms) override;

    // ---- the world's cutscene player ----
    bool HasCutscenePlayer() override;
    bool IsGlobalCutscenePlaying() override;
    bool TryToCancelGlobalCutscene() override;

    // ---- cameras ----
    // zCCSCamera::playing.
    bool IsCameraPathPlaying() override;
    bool GetActiveCameraPose(float pos[3], float at[3]) override;
    void RotateActiveCamera(float worldYDeg, float localXDeg) override;

    // The hero (oCNpc::player).
    bool HasHero() override;
    // Hit points 0 or below; false without a hero.
    bool IsHeroDead() override;
    // The hero's body state with its modifier bits; 0 without a hero.
    int GetHeroBodyState() override;
    // The hero's inventory screen is open; false without a hero.
    bool IsHeroInventoryOpen() override;
    // oCNpc::game_mode: 0 no special screen, 1 plunder, 2 steal.
    int GetNpcGameMode() override;
    // The dialogue's views take the window options again; no dialogue runs.
    void UpdateInfoManagerViews() override;
    bool HasInfoManagerFinished() override;
    // The hero has an event manager (asking makes none).
    bool HeroHasEventManager() override;
    // Queues an EV_CALLSCRIPT manipulation message of the function on the hero.
    void SendHeroCallScript(int funcIndex) override;
    // oCNpc::modeBlood.
    void SetBloodMode(int mode) override;
    // oCItem::s_fGlobalItemZBiasScale: the inventory's camera distance factor.
    void SetItemZBiasScale(float scale) override;
    // The four subtitle switches into oCNpc's talk-box statics.
    void SetTalkBoxes(int all, int player, int ambient, int noise) override;
    // The hero has a dialogue partner.
    bool IsHeroTalking() override;
    bool IsPartnerInTalkState() override;
    void SetHeroMovLock(int on) override;
    // The output units, voices and talking faces of the hero and his partner stopped; how many
    // output units.
    int StopHeroDialogue() override;

    // zsound's StopAllSounds.
    void StopAllSounds() override;
    // The effect of that name (a wave file or a script instance) played once in 2D.
    void PlaySound2D(const zSTRING& name) override;
    // oCNpcFocus::s_iHightlightMeleeFocus and s_bHighlightInteractFocus.
    void SetFocusHighlight(int melee, int interact) override;
    // oCGame::s_bUsePotionKeys and s_bUseQuickSave.
    void SetGameKeyOptions(int usePotionKeys, int useQuickSave) override;
    // oCVisualFX::InitParser (made once, loaded again on every call) and ExitParser.
    void InitEffectParser() override;
    void ExitEffectParser() override;
    // oCVisualFX::CreateAndPlay of "BLACK_SCREEN" on oCNpc::player (level 1, no target).
    void PlayBlackScreenOnHero() override;

    // ---- music (zmusic, zCZoneMusic) ----
    // A music system exists.
    bool HasMusicSystem() override;
    void DisableMusicSystem(int disable) override;
    void StopMusic() override;
    void SetMusicZoneAutochange(int on) override;
    // CGameManager::PlayVideo of gameMan; 0 without a game manager.
    int PlayVideo(const zSTRING& fileName) override;

    // Installs the one program-wide instance.
    static void S_Install();
};
