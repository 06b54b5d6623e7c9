/*
 * Forwards the shell's requests to the running subsystems through globals such as ogame,
 * oCNpc::player, zsound and zmusic, looked up again at each call, so no pointer is kept between
 * calls. While ogame is null, session calls do nothing or return false, 0, null or empty text, and
 * a value meant for the session is dropped, not stored for later. Options written to statics of
 * oCNpc, oCItem, oCNpcFocus and oCGame need no session. S_Install must run before the shell
 * reaches these answers.
 */
#include "app/oGameLinkImpl.h"

#include "game/shell/oGameManager.h"
#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zMusic.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "engine/ui/zview_words.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zZone.h"
#include "game/npc/magic/oVisFX.h"
#include "game/session/oGame.h"
#include "game/session/oInformationManager.h"
#include "game/session/oWorld.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oCutsceneService.h"

// ---- the game session ----

bool oCGameLinkImpl::HasSession() {
    return ogame != nullptr;
}

zCWorld* oCGameLinkImpl::GetSessionWorld() {
    return ogame ? ogame->GetWorld() : nullptr;
}

void oCGameLinkImpl::UpdateSessionViewSettings() {
    if (ogame) ogame->UpdateViewSettings();
}

void oCGameLinkImpl::SetUseOldControls(int on) {
    oCNpc::s_bUseOldControls = on ? 1 : 0;
}

void oCGameLinkImpl::SetSpeechReverb(float level) {
    oCNpc::s_fUseSpeechReverb = level;
}

void oCGameLinkImpl::CreateSession() {
    // The guard relies on ogame being set while the new session is made; nothing here assigns it,
    // and the local pointer is gone on return.
    if (ogame) return;
    auto* game = new oCGame;
    game->Init();
}

void oCGameLinkImpl::DestroySession() {
    if (!ogame) return;
    // The pointer is copied before Done, so the delete reaches the same object whatever Done
    // leaves in ogame.
    oCGame* game = ogame;
    game->Done();
    delete game;
}

void oCGameLinkImpl::SetSessionSavegameManager(oCSavegameManager* manager) {
    // Without a session the manager is dropped, so this call has to follow CreateSession.
    if (ogame) ogame->SetSavegameManager(manager);
}

void oCGameLinkImpl::ClearSessionGameInfo() {
    if (ogame) ogame->SetGameInfo(nullptr);
}

zCCamera* oCGameLinkImpl::GetSessionCamera() {
    return ogame ? ogame->GetCamera() : nullptr;
}

bool oCGameLinkImpl::IsSessionPaused() {
    return ogame && ogame->IsPaused();
}

void oCGameLinkImpl::PauseSession(int noPauseText) {
    if (ogame) ogame->Pause(noPauseText);
}

void oCGameLinkImpl::UnpauseSession() {
    if (ogame) ogame->Unpause();
}

void oCGameLinkImpl::SetShowPlayerStatus(int on) {
    if (ogame) ogame->SetShowPlayerStatus(on);
}

void oCGameLinkImpl::RenderSession() {
    if (ogame) ogame->Render();
}

void oCGameLinkImpl::RenderBlitSession() {
    if (ogame) ogame->RenderBlit();
}

void oCGameLinkImpl::LoadGame(int slot, const zSTRING& worldPath) {
    if (ogame) ogame->LoadGame(slot, worldPath);
}

int oCGameLinkImpl::LoadSavegame(int slot, int loadGlobals) {
    return ogame ? ogame->LoadSavegame(slot, loadGlobals) : 0;
}

int oCGameLinkImpl::CheckSavegame(int slot, zSTRING& message) {
    if (!ogame) {
        // With no session to write the cause, the message is filled here, so a 0 still comes with
        // a text to show.
        message = "no game session";
        return 0;
    }
    return ogame->CheckSavegame(slot, message);
}

zSTRING oCGameLinkImpl::GetSavegameError() {
    return ogame ? ogame->lastSaveError : zSTRING();
}

zSTRING oCGameLinkImpl::GetNewGameError() {
    // Both the session and its world may be absent; either case gives the same empty text as a
    // load without a problem.
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    return world ? world->GetLoadProblem() : zSTRING();
}

int oCGameLinkImpl::WriteSavegame(int slot, int saveGlobals) {
    return ogame ? ogame->WriteSavegame(slot, saveGlobals) : 0;
}

void oCGameLinkImpl::GetSessionTime(int& day, int& hour, int& min) {
    // Cleared first, so the caller gets 0, 0:00 rather than unset values when no session exists.
    day = hour = min = 0;
    if (ogame) ogame->GetTime(day, hour, min);
}

zSTRING oCGameLinkImpl::GetSessionWorldName() {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    return world ? world->GetWorldName() : zSTRING();
}

void oCGameLinkImpl::UpdateScreenResolution() {
    if (ogame) ogame->UpdateScreenResolution();
}

bool oCGameLinkImpl::IsInTestMode() {
    return ogame && ogame->testMode;
}

void oCGameLinkImpl::SetSessionKeyReceiver(int on) {
    if (ogame) ogame->SetEnableHandleEvent(on);
}

void oCGameLinkImpl::OpenSessionView(int view) {
    if (ogame) ogame->OpenView(view);
}

void oCGameLinkImpl::CloseSessionView(int view) {
    if (ogame) ogame->CloseView(view);
}

bool oCGameLinkImpl::PrintSessionViewTimed(int view, int x, int y, const zSTRING& text, float ms) {
    zCView* target = ogame ? ogame->GetDialogView(view) : nullptr;
    // The one case that returns false: no session, or no view for that number. The caller can then
    // show the text elsewhere.
    if (!target) return false;
    // the views take their places only after the first menu's action (until then they are a
    // few pixels wide): a message printed before is broken and placed in the layout it will be
    // shown in; a laid-out view is left alone, a fitted dialogue box keeps its size
    if (screen && target->pixelWidth < screen->pixelWidth / 2) ogame->UpdateScreenResolution();
    // a long message (a failed save and its cause) is broken into lines rather than cut at the
    // view's right edge
    for (const zSTRING& line : zViewBreakLines(*target, text, 8192 - x)) {
        // The wrap width is what remains right of x: with x = 1000 it is 8192 - 1000 = 7192. Every
        // line starts at the same x, one font height below the last, and gets the full time ms, so
        // the lines of one message run equally long.
        target->PrintTimed(x, y, line, ms);
        y += target->FontY();
    }
    return true;
}

// ---- cameras ----

// ---- the world's cutscene player ----

namespace {

// Null when the session, its world or the player is missing, or when the world's player is not a
// zCCSPlayer. The callers below test this one result instead of the whole chain.
zCCSPlayer* SessionPlayer() {
    zCWorld* world = ogame ? ogame->GetWorld() : nullptr;
    return world ? dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer()) : nullptr;
}

} // namespace

bool oCGameLinkImpl::HasCutscenePlayer() {
    return SessionPlayer() != nullptr;
}

bool oCGameLinkImpl::IsGlobalCutscenePlaying() {
    zCCSPlayer* player = SessionPlayer();
    return player && player->GetPlayingGlobalCutscene();
}

bool oCGameLinkImpl::TryToCancelGlobalCutscene() {
    zCCSPlayer* player = SessionPlayer();
    zCCSCutsceneContext* playing = player ? player->GetPlayingGlobalCutscene() : nullptr;
    // False means either that no global cutscene plays or that the playing one refused to be
    // cancelled.
    return playing && playing->TryToCancel();
}

bool oCGameLinkImpl::IsCameraPathPlaying() {
    return zCCSCamera::playing != 0;
}

bool oCGameLinkImpl::GetActiveCameraPose(float pos[3], float at[3]) {
    zCVob* vob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    // On false, pos and at keep what the caller had in them. On true, at holds the camera's
    // viewing direction, not a point to look at.
    if (!vob) return false;
    const zVEC3 p = vob->GetPositionWorld();
    const zVEC3 a = vob->GetAtVectorWorld();
    pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
    at[0] = a.x, at[1] = a.y, at[2] = a.z;
    return true;
}

void oCGameLinkImpl::RotateActiveCamera(float worldYDeg, float localXDeg) {
    zCVob* vob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    if (!vob) return;
    // Yaw goes about the world's Y axis and pitch about the camera's own X axis, so repeated turns
    // do not tilt the horizon.
    vob->RotateWorldY(worldYDeg);
    vob->RotateLocalX(localXDeg);
}

// ---- the hero ----

bool oCGameLinkImpl::HasHero() {
    return oCNpc::player != nullptr;
}

bool oCGameLinkImpl::IsHeroDead() {
    return oCNpc::player && oCNpc::player->GetAttribute(NPC_ATR_HITPOINTS) <= 0;
}

bool oCGameLinkImpl::IsHeroInventoryOpen() {
    return oCNpc::player && oCNpc::player->inventory.IsOpen();
}

int oCGameLinkImpl::GetNpcGameMode() {
    return oCNpc::game_mode;
}

void oCGameLinkImpl::UpdateInfoManagerViews() {
    oCInformationManager::GetInformationManager().UpdateViewSettings();
}

bool oCGameLinkImpl::HasInfoManagerFinished() {
    // S_GetIfMade may return null, and a manager that was never made counts as finished, so
    // waiting for the dialogue's end cannot hang on it.
    oCInformationManager* dialogue = oCInformationManager::S_GetIfMade();
    return !dialogue || dialogue->HasFinished();
}

int oCGameLinkImpl::GetHeroBodyState() {
    oCNpc* hero = oCNpc::player;
    if (!hero) return 0;
    // the modifiers tell the menu to stay small (controlled, transformed)
    return hero->GetFullBodyState() | static_cast<int>(hero->bodyState & 0x3F80u);
}

bool oCGameLinkImpl::HeroHasEventManager() {
    return oCNpc::player && oCNpc::player->GetEM(1) != nullptr;
}

void oCGameLinkImpl::SendHeroCallScript(int funcIndex) {
    oCNpc* hero = oCNpc::player;
    zCEventManager* em = hero ? hero->GetEM(1) : nullptr;
    if (!em) return;
    // The message is handed to the event manager and not released here; the hero is passed along
    // as its source vob.
    em->OnMessage(new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, funcIndex), hero);
}

void oCGameLinkImpl::SetBloodMode(int mode) {
    oCNpc::modeBlood = mode;
}

void oCGameLinkImpl::SetItemZBiasScale(float scale) {
    oCItem::s_fGlobalItemZBiasScale = scale;
}

void oCGameLinkImpl::SetTalkBoxes(int all, int player, int ambient, int noise) {
    oCNpc::isEnabledTalkBox = all;
    oCNpc::isEnabledTalkBoxPlayer = player;
    oCNpc::isEnabledTalkBoxAmbient = ambient;
    oCNpc::isEnabledTalkBoxNoise = noise;
}

bool oCGameLinkImpl::IsHeroTalking() {
    return oCNpc::player && oCNpc::player->GetTalkingWith();
}

bool oCGameLinkImpl::IsPartnerInTalkState() {
    oCNpc* partner = oCNpc::player ? oCNpc::player->GetTalkingWith() : nullptr;
    // The index is looked up on each call, so it stays right after scripts are reloaded. A
    // negative index means the scripts have no such state, and the answer is then false.
    const int talk = parser.GetIndex(zSTRING("ZS_TALK"));
    return partner && talk >= 0 && partner->state.IsInState(talk);
}

void oCGameLinkImpl::SetHeroMovLock(int on) {
    if (oCNpc::player) oCNpc::player->SetMovLock(on);
}

int oCGameLinkImpl::StopHeroDialogue() {
    oCNpc* hero = oCNpc::player;
    if (!hero) return 0;
    int stopped = 0;
    // The partner is read once, before anything is stopped, so he is still handled if stopping the
    // hero ends their talk. A null partner is skipped; an NPC outside a world adds nothing to the
    // count, but his voice and face are still stopped.
    for (oCNpc* npc : {hero, hero->GetTalkingWith()}) {
        if (!npc) continue;
        zCWorld* world = npc->GetHomeWorld();
        if (world) stopped += oServices::Cutscenes().StopAllOutputUnits(world, npc);
        npc->StopAllVoices();
        npc->StopFaceAni(zSTRING(NPC_TALK_ANI));
    }
    return stopped;
}

void oCGameLinkImpl::StopAllSounds() {
    if (zsound) zsound->StopAllSounds();
}

void oCGameLinkImpl::PlaySound2D(const zSTRING& name) {
    if (!zsound || name.IsEmpty()) return;
    zCSoundFX* sfx = zsound->LoadSoundFX(name);
    if (!sfx) return;
    zsound->PlaySound(sfx, 0);
    // Gives back the reference LoadSoundFX returned; without it each played effect would stay
    // referenced.
    sfx->Release();
}

void oCGameLinkImpl::SetFocusHighlight(int melee, int interact) {
    // The melee value is stored as given, so 2 stays 2, while interact is reduced to a switch, so
    // 2 becomes 1.
    oCNpcFocus::s_iHightlightMeleeFocus = melee;
    oCNpcFocus::s_bHighlightInteractFocus = interact ? 1 : 0;
}

// ---- music ----

bool oCGameLinkImpl::HasMusicSystem() {
    return zmusic != nullptr;
}

void oCGameLinkImpl::DisableMusicSystem(int disable) {
    zCMusicSystem::DisableMusicSystem(disable);
}

void oCGameLinkImpl::StopMusic() {
    if (zmusic) zmusic->Stop();
}

void oCGameLinkImpl::SetMusicZoneAutochange(int on) {
    zCZoneMusic::SetAutochange(on);
}

int oCGameLinkImpl::PlayVideo(const zSTRING& fileName) {
    return gameMan ? gameMan->PlayVideo(fileName) : 0;
}

void oCGameLinkImpl::SetGameKeyOptions(int usePotionKeys, int useQuickSave) {
    oCGame::s_bUsePotionKeys = usePotionKeys ? 1 : 0;
    oCGame::s_bUseQuickSave = useQuickSave ? 1 : 0;
}

void oCGameLinkImpl::InitEffectParser() {
    oCVisualFX::InitParser();
}

void oCGameLinkImpl::ExitEffectParser() {
    oCVisualFX::ExitParser();
}

void oCGameLinkImpl::PlayBlackScreenOnHero() {
    if (!oCNpc::player) return;
    // The returned reference is not needed once the effect plays, so it is released at once; a
    // null result is passed over.
    if (oCVisualFX* fx = oCVisualFX::CreateAndPlay("BLACK_SCREEN", oCNpc::player, nullptr, 1, 0, 0, 0)) fx->Release();
}

void oCGameLinkImpl::S_Install() {
    // Built on the first call and kept until the program ends, as S_SetActive does not own the
    // link; calling again installs the same object.
    static oCGameLinkImpl link;
    oCGameLink::S_SetActive(&link);
}
