// The program's start-up: the installation check and every hook and link by which the built
// subsystems reach each other where their libraries cannot depend on one another. A subsystem
// that lands later adds its hooks to zProgram_InstallHooks and its rows to the table of hooks
// (docs/architecture.md, tests/app/zProgram_test.cpp).
#include "app/zProgram.h"

#include "app/oGameLinkImpl.h"
#include "app/oGameStartup.h"
#include "app/oGameStartup_Console.h"
#include "app/oObjectFactory.h"
#include "app/oGameManager.h"
#include "app/zEngine.h"
#include "app/zEngine_Sound.h"
#include "app/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/base/zstring.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zLensflare.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelInstance.h"
#include "engine/model/zModelScript.h"
#include "engine/render/z3d.h"
#include "engine/render/zCamera.h"
#include "engine/script/zParser.h"
#include "engine/sound/oMusicZone.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/sound/zSound.h"
#include "engine/spatial/zBspTree.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zSession.h"
#include "engine/net/zNet_Win32.h"
#include "engine/net/zNetEventMan.h"
#include "engine/net/zNetManager.h"
#include "engine/net/zNetVobControl.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "game/combat/oFightAI.h"
#include "game/combat/oRangedCombat.h"
#include "game/control/oAIHuman.h"
#include "game/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/items/oTrigger.h"
#include "game/items/oTradeManager.h"
#include "game/magic/oEffectProvider.h"
#include "game/magic/oMagFrontier.h"
#include "game/magic/oSpell.h"
#include "game/magic/oVisFX.h"
#include "game/magic/oVisFX_MultiTarget.h"
#include "game/npc/oCharacterProvider.h"
#include "game/npc/oFocus.h"
#include "game/npc/oMob.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"
#include "game/externals/oExternals.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_AIHooks.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oServices.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oGameKeys.h"
#include "game/session/oDialogueProvider.h"
#include "game/session/oMenu_Status.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/story/oCSManager.h"
#include "game/story/oCSPlayer.h"
#include "game/story/oCSProps.h"
#include "game/story/oCSTrigger.h"
#include "game/story/oCutsceneProvider.h"
#include "game/story/oGuilds.h"
#include "game/story/oLogManager.h"
#include "game/story/oMission.h"
#include "game/story/oNewsManager.h"
#include "game/story/oPortalRoom.h"
#include "game/story/oRtnManager.h"
#include "game/story/oSpawnManager.h"

#include <cstdio>

namespace {

// The cameras stand where their vobs stand and draw into their views' rectangles.
class tProgramCameraLink : public zCCameraLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
    void MoveVob(zCVob* vob, const zVEC3& delta) override { vob->Move(delta.x, delta.y, delta.z); }
    void SetVobPositionWorld(zCVob* vob, const zVEC3& pos) override { vob->SetPositionWorld(pos); }
    void GetViewport(zCViewBase* view, int& x, int& y, int& width, int& height) override {
        if (view) view->GetViewport(x, y, width, height);
    }
};
tProgramCameraLink s_cameraLink;

// ---- the session, the worlds and the views ----

zCViewBase* CreateViewport() {
    auto* view = new zCView(0, 0, 8191, 8191, VIEW_VIEWPORT);
    if (screen) screen->InsertItem(view);
    view->SetFont(static_cast<zCFont*>(nullptr));
    return view;
}

void DeleteViewport(zCViewBase* base) {
    auto* view = static_cast<zCView*>(base);
    if (screen) screen->RemoveItem(view);
    delete view;
}

void InstallSessionHooks() {
    zTSessionHooks s;
    s.createViewport = &CreateViewport;
    s.deleteViewport = &DeleteViewport;
    s.consoleSetWorld = [](zCWorld* world) {
        zcon.SetWorld(world);
        zcon.SetParser(&parser);
    };
    s.pumpMessages = [] { sysEvent(); };
    s.drawScreen = [] {
        if (screen) screen->DrawItems();
    };
    // the session's camera AI (the cutscene manager waits for the cutscenes)
    zCAICamera::InstallHooks(s);
    zCSession::S_SetHooks(s);
}

// The window layer's pump, exit and "DDWinSock" window reach the socket layer.
void InstallNetHooks() {
    winNetHooks.acceptPendingConnections = &netAcceptPendingConnections;
    winNetHooks.exit = &netExit;
    winNetHooks.windowProc = &netWindowProc;
    zCObjectFactory::s_createNetVobControl = &zCNetVobControl::CreateForVob;
}

void InstallWorldHooks() {
    // every world gets an indoor and an outdoor sky
    zCWorld::s_createSkyControlers = [](zCSkyControler*& indoor, zCSkyControler*& outdoor) {
        indoor = new zCSkyControler_Indoor;
        outdoor = new zCSkyControler_Outdoor(0);
    };
    zTWorldViewLink view;
    view.setPercent = [](zCViewProgressBar* bar, int percent, const zSTRING& text) {
        bar->SetPercent(percent, text);
    };
    view.setRange = [](zCViewProgressBar* bar, int min, int max) { bar->SetRange(min, max); };
    view.resetRange = [](zCViewProgressBar* bar) { bar->ResetRange(); };
    view.print = [](int x, int y, const zSTRING& text) {
        if (screen) screen->Print(x, y, text);
    };
    zCWorld::S_SetViewLink(view);

    zTEventManagerScreenLink events;
    events.print = [](int x, int y, const zSTRING& text) {
        if (screen) screen->Print(x, y, text);
    };
    events.fontY = [] { return screen ? screen->FontY() : 0; };
    events.clipLine = [](int& x0, int& y0, int& x1, int& y1) {
        return screen ? screen->ClipLine(x0, y0, x1, y1) : 0;
    };
    zCEventManager::s_screenLink = events;
}

// ---- the models' animation events ----

// The preset of a particle event (its name cut at the first "." and upper-cased), or null.
zCParticleEmitter* EventEmitter(const zCModelAniEvent& event) {
    zSTRING name = event.resourceName;
    const int dot = name.Search(0, ".");
    if (dot >= 0) name = name.Copied(0, static_cast<unsigned>(dot));
    name.Upper();
    return name.IsEmpty() ? nullptr : zCParticleFX::SearchParticleEmitter(name);
}

void InstallModelEventLink() {
    zTModelEventLink link;
    // the sounds come from the sound module (InstallSoundHooks)
    link.getEmitter = [](const zCModelAniEvent& event, zSTRING& name, int& isLooping, int& isOneShot) {
        zCParticleEmitter* e = EventEmitter(event);
        if (!e) return 0;
        name = e->name;
        isLooping = e->rateKeysLoop;
        isOneShot = e->isOneShot;
        return 1;
    };
    link.createEffect = [](const zCModelAniEvent&) -> zCVisual* { return new zCParticleFX; };
    link.startEffect = [](zCVisual* effect, const zCModelAniEvent& event) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(effect)) fx->SetAndStartEmitter(EventEmitter(event), 0);
    };
    link.stopEffect = [](zCVisual* visual) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(visual)) fx->StopEmitterOutput();
    };
    link.startMorphAni = [](zCVisual* nodeVisual, const zSTRING& aniName, float value1, float value2) {
        if (auto* morph = dynamic_cast<zCMorphMesh*>(nodeVisual)) morph->StartAni(aniName, value1, value2);
    };
    zCModel::S_SetEventLink(link);
}

// ---- the characters ----

void InstallCharacterHooks() {
    // camera paths ask for the hero
    zTCSCameraHooks path = zCCSCamera::S_GetHooks();
    path.getPlayer = []() -> zCVob* { return oCNpc::player; };
    zCCSCamera::S_SetHooks(path);
    // the first-person eye stays at the head while the hero stands
    zTAICameraLinks camera = zCAICamera::S_GetLinks();
    camera.targetIsStanding = &oCAniCtrl_Human::S_IsTargetStanding;
    zCAICamera::S_SetLinks(camera);
    // the shell's options and menus reach the hero
    oCGameLinkImpl::S_Install();
    // the character code's own inventory, equipment and weapon-mode operations
    oCNpc::S_InstallActionHooks();
    // the characters' AI: starting states, waiting and the conversation messages; spoken lines
    // stop through the sound system and dialogues find the camera AI that runs
    oCNpc::InstallAIMessageHandlers();
    oNpcAIHooks.stopAllVoices = [](oCNpc* npc) {
        if (zsound)
            for (int handle : npc->voiceHandles)
                zsound->StopSound(handle);
        npc->voiceHandles.EmptyList();
        npc->voiceCursor = 0;
    };
    // the human AI's state display
    oNpcAIHooks.showState = [](oCNpc* npc, int x, int y) { npc->ShowState(x, y); };
    // what characters sense, interrupting, talking partners and the unconscious check; the
    // hero's focus collection and turn towards the enemy in the human AI's frame
    oCNpc::S_InstallDetectionHooks();
    // "Npc_CanSeeSource": the character's own sight of the source
    oExternalsHooks.canSee = [](oCNpc* npc, zCVob* vob) { return npc->CanSee(vob, 0); };
    // the movement, item and manipulation messages; the hero's interaction, theft watch and
    // inventory screen, and his focus kept by the action and turn keys around the collection
    oCNpc::InstallMovementHandlers();
    oCNpc::InstallItemHandlers();
    oCAIHuman::S_InstallInteractionHooks();
    // the game's object factory makes game worlds, characters and items
    oInstallObjectFactoryMakers();
}

// ---- the cutscenes ----

// The world's cutscene player, or null.
zCCSPlayer* PlayerOf(zCWorld* world) {
    return world ? dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer()) : nullptr;
}

// The running game's cutscene manager, or null.
zCCSManager* SessionCSManager() {
    return ogame ? dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager()) : nullptr;
}

// The session makes the game's cutscene manager through the object factory and loads its
// library at once; every world takes its player from it.
void InstallCutsceneSystem() {
    oTObjectFactoryMakers makers = oCObjectFactory::S_GetMakers();
    makers.createCSManager = []() -> zCCSManager* { return new oCCSManager; };
    oCObjectFactory::S_SetMakers(makers);
    zTSessionHooks session = zCSession::S_GetHooks();
    session.createCSManager = []() -> zCObject* { return zfactory ? zfactory->CreateCSManager() : nullptr; };
    session.csLibForceToLoad = [](zCObject* manager) {
        if (auto* man = dynamic_cast<zCCSManager*>(manager)) man->LibForceToLoad();
    };
    zCSession::S_SetHooks(session);
    zTWorldCutsceneLink link;
    link.createPlayer = [](zCObject* manager, zCWorld* world) -> zCObject* {
        auto* man = dynamic_cast<zCCSManager*>(manager);
        return man ? man->CreateCutscenePlayer(world) : nullptr;
    };
    link.resetPlayer = [](zCObject* player) {
        if (auto* p = dynamic_cast<zCCSPlayer*>(player)) p->ResetCutscenePlayer();
    };
    link.process = [](zCObject* player) {
        if (auto* p = dynamic_cast<zCCSPlayer*>(player)) p->Process();
    };
    zCWorld::S_SetCutsceneLink(link);

    // what the characters and the game keys start, find, ask and stop of the world's player,
    // a running cutscene and the session's manager
    static oCCutsceneProvider cutscenes;
    oServices::SetCutscenes(&cutscenes);
}

void InstallCutsceneHooks() {
    InstallCutsceneSystem();
    // camera paths stop on a cutscene's stop or interrupt and hand the camera back to where it
    // was after a global cutscene
    zTCSCameraHooks path = zCCSCamera::S_GetHooks();
    path.isGlobalCutscene = &zCCutscene::IsGlobalCutscene;
    path.isCutsceneStopMessage = &zCEvMsgCutscene::IsCutsceneStopMessage;
    zCCSCamera::S_SetHooks(path);

    // what a cutscene's start and stop ask of the hero and the actors
    oNpcMessageHandlers.closeInventory = [](oCNpc* npc) { npc->CloseInventory(); };
    oNpcMessageHandlers.standUp = [](oCNpc* npc) { npc->StandUp(0, 1); };
    oNpcMessageHandlers.stopRunningOU = [](oCNpc* npc) { npc->StopRunningOU(); };
}

} // namespace

// Cutscene files, the output-unit library and save games name these classes, so the program
// carries every one of them, also those that nothing in it makes yet (the history pool's
// entries, the game's properties, the contexts).
extern const zCClassDef* const zProgram_cutsceneClasses[];
const zCClassDef* const zProgram_cutsceneClasses[] = {
    &zCCSAtomicBlock::classDef, &zCCSBlock::classDef,    &zCCSSyncBlock::classDef, &zCCSRole::classDef,
    &zCCutscene::classDef,      &zCCSProps::classDef,    &oCCSProps::classDef,     &zCCSPoolItem::classDef,
    &zCEvMsgCutscene::classDef, &zCCSCutsceneContext::classDef, &zCCSLib::classDef,
    &zCCSManager::classDef,     &oCCSManager::classDef,  &zCCSPlayer::classDef,    &oCCSPlayer::classDef,
    &oCCSTrigger::classDef};

// Save games and archives name the network's vob classes, which nothing in the game makes.
extern const zCClassDef* const zProgram_networkClasses[];
const zCClassDef* const zProgram_networkClasses[] = {&zCNetManager::classDef, &zCNetVobControl::classDef,
                                                     &zCNetEventManager::classDef};

// The spells make their effects by class name, the multi-target effect among them, before any
// code of the program names it.
extern const zCClassDef* const zProgram_visualEffectClasses[];
const zCClassDef* const zProgram_visualEffectClasses[] = {&oCVisualFX::classDef, &oCVisualFXAI::classDef,
                                                         &oCVisFX_MultiTarget::classDef};

namespace {

// ---- the sound ----

// After the models' event link, whose sound half this fills.
void InstallSoundHooks() {
    // the characters' jingles
    oTNpcMusicHooks music;
    music.playJingle = [](const zSTRING& name) {
        if (zmusic) zmusic->PlayJingleByScript(name);
    };
    oCNpc::S_SetMusicHooks(music);
    zTModelEventLink link = zCModel::S_GetEventLink();
    link.playSound = &zSound_PlayModelEvent;
    zCModel::S_SetEventLink(link);
    // the playing time of the characters' spoken and played sounds
    oTNpcMessageLinks messages = oCNpcMessage::S_GetLinks();
    messages.soundPlayingTimeMSEC = [](const zSTRING& name) {
        return zsound ? zsound->GetPlayingTimeMSEC(name) : 0.0f;
    };
    oCNpcMessage::S_SetLinks(messages);
}

// ---- the game session ----

void InstallGameSessionHooks() {
    // the characters ask the session (ogame) for its state, world and clock
    oTNpcSessionHooks session = oCNpc::S_GetSessionHooks();
    session.gameExists = [] { return ogame != nullptr; };
    session.inScriptStartup = [] { return ogame && ogame->inScriptStartup; };
    session.inLoadSaveGame = [] { return ogame && ogame->inLoadSaveGame; };
    session.getWorld = []() -> zCWorld* { return ogame ? ogame->GetWorld() : nullptr; };
    session.insertVobInWorld = [](zCVob* vob) {
        // characters read on trial stay out of the running world
        if (ogame && ogame->readingOnTrial) return;
        if (oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr) world->InsertVobInWorld(vob);
    };
    // the inventories, the torch exchange and the items put in by instance are made by the game world
    session.createItem = [](int instance) -> oCItem* {
        oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
        return world ? dynamic_cast<oCItem*>(world->CreateVob(zVOB_TYPE_ITEM, instance)) : nullptr;
    };
    // characters leave and enter the running world through the game world's lists
    session.disableVob = [](zCVob* vob) {
        zCWorld* world = vob->GetHomeWorld();
        if (auto* game = dynamic_cast<oCWorld*>(world))
            game->DisableVob(vob);
        else if (world)
            world->RemoveVobSubtree(vob);
    };
    session.enableVob = [](zCVob* vob, zCVob* parent, zCWorld* world) {
        if (!world) world = ogame ? ogame->GetWorld() : nullptr;
        if (auto* game = dynamic_cast<oCWorld*>(world))
            game->EnableVob(vob, parent && parent->GetHomeWorld() == world ? parent : nullptr);
        else if (world)
            parent && parent->GetHomeWorld() == world ? world->AddVobAsChild(vob, parent)
                                                      : world->AddVob(vob);
    };
    oCNpc::S_SetSessionHooks(session);
    // the day change refreshes the characters; the frame's level change goes through "current"
    oTGameHooks game = oCGame::S_GetHooks();
    game.refreshNpc = [](oCNpc* npc) { npc->RefreshNpc(); };
    game.changeLevel = &oCGame::S_ChangeLevel;
    oCGame::S_SetHooks(game);
    oNpcGameHooks.getTime = [](int& day, int& hour, int& minute) {
        if (!ogame) return false;
        ogame->GetTime(day, hour, minute);
        return true;
    };
    oNpcGameHooks.setTime = [](int day, int hour, int minute) {
        if (ogame) ogame->SetTime(day, hour, minute);
    };
    // the music zones ask the session's clock and the hero's status
    oTMusicZoneHooks zones;
    zones.isDay = [] { return ogame && ogame->GetWorldTimer() ? ogame->GetWorldTimer()->IsDay() : 1; };
    zones.heroStatus = [] { return ogame ? ogame->GetHeroStatus() : 0; };
    oCZoneMusic::S_SetHooks(zones);
    // the characters open the session's status, log and map screens
    oInstallGameScreens();
}

// ---- the hero's control ----

void InstallPlayerControlHooks() {
    // the hero's walk cycle, jumps, falls, diving and camera modes
    oCAIHuman::S_SetHooks(oCAIHuman::S_PlayerHooks());
    oTPlayerControlLinks links = oCAIHuman::S_GetControlLinks();
    links.getStartPos = [](zVEC3& pos) {
        if (!ogame) return 0;
        pos = ogame->GetStartPos();
        return 1;
    };
    links.sessionBusy = [] {
        return ogame && (ogame->IsPaused() || ogame->inScriptStartup || ogame->inLoadSaveGame) ? 1 : 0;
    };
    links.standActions = [](oCAIHuman* ai) { return ai->StandActions(); };
    links.inventoryIsOpen = [](oCNpc* npc) { return npc && npc->inventory.IsOpen() ? 1 : 0; };
    // the camera stays close where the hero may stand in a room
    links.hintTargetInPortalRoom = [] {
        if (ogame && ogame->GetPortalRoomManager()) return 1;
        auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler);
        return sky && sky->GetCameraLocationHint() != zCSkyControler::zCAM_OUTSIDE_SECTOR ? 1 : 0;
    };
    oCAIHuman::S_SetControlLinks(links);
    // the robust tracer and the movement messages turn, stand up, jump and probe through the
    // hero's movement helpers
    oTNpcMoveHelperHooks move;
    move.turn = [](oCNpc* npc, const zVEC3& pos) { return npc->Turn(pos); };
    move.standUp = [](oCNpc* npc, int keepWalking, int withTransition) {
        npc->StandUp(keepWalking, withTransition);
    };
    move.jumpForward = [](oCAniCtrl_Human* ai) { return ai->JumpForward(); };
    move.canJumpLedge = [](oCAniCtrl_Human* ai) { return ai->CanJumpLedge(); };
    move.canJump = [](oCAniCtrl_Human* ai, int flag) { return ai->CanJump(flag); };
    move.canWalkOnPoly = [](oCAniCtrl_Human* ai, const zVEC3& normal) { return ai->CanWalkOnPoly(normal); };
    move.detectChasm = [](oCAniCtrl_Human* ai, const zVEC3& start, const zVEC3& dir, float& depth,
                          zVEC3& normal) { return ai->DetectChasm(start, dir, depth, normal); };
    move.resetAssessUseMobCounter = [](oCAIHuman*) { oCAIHuman::ResetAssessUseMobCounter(); };
    move.createAssessUseMob = [](oCAIHuman* ai) { ai->CreateAssessUseMob(); };
    move.pcTurnings = [](oCAIHuman* ai, int force) { ai->PC_Turnings(force); };
    oCNpc::S_SetMoveHelperHooks(move);
    // the dive bar asks for the hero's walk mode
    oTGameHooks game = oCGame::S_GetHooks();
    game.getWalkMode = [](oCAniCtrl_Human* anictrl) { return anictrl ? anictrl->walkMode : 0; };
    oCGame::S_SetHooks(game);
}

// ---- game objects and built-ins ----

void InstallGameObjectHooks() {
    // the game objects ask the characters: the hero's focus and its highlight, a mob's debug line,
    // the character side of thrown, dropped and shot objects
    static oCCharacterProvider characters;
    oServices::SetCharacters(&characters);

    // items are made by the game world and count their manipulations on the world clock
    oTItemHooks items;
    items.createItem = [](int instance) -> oCItem* {
        oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
        return world ? dynamic_cast<oCItem*>(world->CreateVob(zVOB_TYPE_ITEM, instance)) : nullptr;
    };
    items.getFullTime = [] {
        return ogame && ogame->GetWorldTimer() ? ogame->GetWorldTimer()->GetFullTime() : 0.0f;
    };
    items.getPassedTime = [](float since) {
        return ogame && ogame->GetWorldTimer() ? ogame->GetWorldTimer()->GetPassedTime(since) : 0;
    };
    items.gameWorld = []() -> zCWorld* { return ogame ? ogame->GetWorld() : nullptr; };
    oCItem::S_SetHooks(items);

    // the level-change trigger reaches the hero and the session
    oTGameTriggerHooks triggers;
    triggers.isHero = [](zCVob* vob) { return vob && vob == oCNpc::player ? 1 : 0; };
    triggers.endHeroTransformation = []() -> int {
        oCNpc* hero = oCNpc::player;
        for (int id = 47; hero && id <= 58; ++id) {
            if (oCSpell* spell = hero->IsSpellActive(id)) {
                spell->EndTimedEffect();
                hero->RemoveActiveSpell(spell);
                return 1;
            }
        }
        return 0;
    };
    triggers.prepareHeroForLevelChange = [] {
        oCNpc* hero = oCNpc::player;
        if (!hero) return;
        if (hero->GetWeaponMode() == NPC_WEAPON_MAG) hero->SetWeaponMode(NPC_WEAPON_NONE);
        hero->KillActiveSpells();
    };
    triggers.triggerChangeLevel = [](const zSTRING& level, const zSTRING& startVob) {
        if (ogame) ogame->TriggerChangeLevel(level, startVob);
    };
    oCTriggerChangeLevel::S_SetHooks(triggers);

    // the built-ins are registered before the session loads the game scripts
    oTGameHooks game = oCGame::S_GetHooks();
    game.defineExternals = &oCGame::DefineExternals_Moxi;
    oCGame::S_SetHooks(game);
}

// ---- interactive objects ----

// Level files and save games name every kind of interactive object.
extern const zCClassDef* const zProgram_mobClasses[];
const zCClassDef* const zProgram_mobClasses[] = {
    &oCMOB::classDef,         &oCMobMsg::classDef,   &oCMobInter::classDef, &oCMobLockable::classDef,
    &oCMobContainer::classDef, &oCMobDoor::classDef, &oCMobBed::classDef,   &oCMobSwitch::classDef,
    &oCMobWheel::classDef,    &oCMobLadder::classDef, &oCMobFire::classDef, &oCMobItemSlot::classDef};

// After the game objects' and player control's: it adds to their tables.
void InstallMobHooks() {
    // Escape and the screen keys shut the chest the hero uses
    oTGameKeyHooks keys = oCGame::S_GetKeyHooks();
    keys.closeContainer = [](oCNpc* npc, oCMobInter* mob) {
        if (auto* chest = dynamic_cast<oCMobContainer*>(mob)) {
            chest->Close(npc);
            chest->Reset();
        }
    };
    oCGame::S_SetKeyHooks(keys);
    // the camera's mode while the hero uses an object: "CAMMODMOB" + its scheme
    oTPlayerControlLinks links = oCAIHuman::S_GetControlLinks();
    links.mobSchemeName = [](oCNpc* npc) {
        oCMobInter* mob = npc ? npc->GetInteractMob() : nullptr;
        return mob ? mob->GetScemeName() : zSTRING();
    };
    oCAIHuman::S_SetControlLinks(links);
}

// ---- ranged fighting and magic ----

// After the player's control links, whose magic member this fills.
void InstallRangedCombatHooks() {
    // aiming, shooting and the spell messages
    oInstallRangedCombat();
    // the hero's spell cycle on the action key and Enter ending a transformation
    oCAIHuman::S_InstallMagicHooks();
}

// ---- magic ----

// The spell book's frame and the active spells in the human AI's frame, the session for
// transformations and the border guard of the sea worlds.
void InstallMagicHooks() {
    oTAIHumanHooks ai = oCAIHuman::S_GetHooks();
    ai.doSpellBook = [](oCNpc* npc) { npc->DoSpellBook(); };
    ai.doActiveSpells = [](oCNpc* npc) { return npc->DoActiveSpells(); };
    oCAIHuman::S_SetHooks(ai);
    oTSpellHooks spells;
    spells.createNpc = [](int instance) -> oCNpc* {
        oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
        return world ? dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, instance)) : nullptr;
    };
    oCSpell::S_SetHooks(spells);
    oTMagFrontierHooks frontier;
    frontier.gameWorld = []() -> zCWorld* { return gameMan && ogame ? ogame->GetGameWorld() : nullptr; };
    frontier.worldName = [](zCWorld* world) {
        auto* w = dynamic_cast<oCWorld*>(world);
        return w ? w->GetWorldName() : zSTRING();
    };
    frontier.globalCutscenePlaying = [] {
        zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
        zCWorld* world = camVob && camVob->GetHomeWorld() ? camVob->GetHomeWorld()
                                                          : (ogame ? ogame->GetGameWorld() : nullptr);
        zCCSPlayer* player = PlayerOf(world);
        return player && player->GetPlayingGlobalCutscene() ? 1 : 0;
    };
    frontier.testMode = [] { return ogame && ogame->GetTextView() && ogame->testMode ? 1 : 0; };
    frontier.print = [](const zSTRING& text) {
        if (ogame && ogame->GetTextView()) ogame->GetTextView()->Printwin(text);
    };
    frontier.playVideoEx = [](const zSTRING& name, short blend, int exitSession) {
        if (gameMan) gameMan->PlayVideoEx(name, blend, exitSession);
    };
    oCMagFrontier::S_SetHooks(frontier);
}

// ---- damage ----

// The damage road behind every character's OnDamage, and the damage messages' handlers.
void InstallDamageHooks() {
    oCNpc::S_InstallDamageRoad();
}

// ---- visual effects ----

// The effects service of the lower game libraries, the hero's focus highlight and the effect
// editor's console command.
void InstallVisualEffectHooks() {
    // the effects by name and on a damage's victim
    static oCEffectProvider effects;
    oServices::SetEffects(&effects);
    // the hero's focus highlight: the option's answer, the effect on the character in focus
    oTAIHumanHooks ai = oCAIHuman::S_GetHooks();
    ai.highlightMeleeFocus = [] { return oCNpcFocus::s_iHightlightMeleeFocus; };
    ai.startHighlight = [](oCNpc* npc) { oCNpcFocus::StartHighlightningFX(npc); };
    ai.stopHighlight = [] { oCNpcFocus::StopHighlightningFX(); };
    oCAIHuman::S_SetHooks(ai);
    // the effect tool: "EDIT FX" on zcon
    oStartupHooks.registerEffectConsole = &oCVisualFX::RegisterEditCommand;
}

// ---- the game console and the test keys ----

void InstallConsoleHooks() {
    // test mode's keys reach the session's test keys
    oTGameKeyHooks keys = oCGame::S_GetKeyHooks();
    keys.testKeys = &oCGame::S_TestKeys;
    oCGame::S_SetKeyHooks(keys);
    // the game start-up modules' command groups, the status screen's typed phrases
    oStartupHooks.registerPelsoCommands = &oPelso_RegisterCommands;
    oStartupHooks.registerVardelCommands = &oVardel_RegisterCommands;
    oStartupHooks.handleResultString = &HandleResultString;
}

} // namespace

bool zProgram_CheckInstallation() {
    zCOption probe;
    if (!probe.Init(sysCommandLine) ||
        !probe.CheckDirectories({DIR_DATA, DIR_SCRIPTS, DIR_COMPILED_SCRIPTS, DIR_MESHES, DIR_COMPILED_MESHES,
                                 DIR_TEX, DIR_COMPILED_TEXTURES, DIR_ANIMS, DIR_COMPILED_ANIMS})) {
        std::fprintf(stderr,
                     "korvad: the directory table paths.d in the current directory is missing or "
                     "unusable:\n%s",
                     probe.GetDirectoryProblems().ToChar());
        return false;
    }
    zFILE_FILE systemDir(probe.GetDirString(DIR_SYSTEM));
    systemDir.DirCreate();
    return true;
}

// ---- weapons ----

// The weapon messages' handlers, and the game keys' test whether the hero may draw now.
void InstallWeaponHooks() {
    oCNpc::InstallWeaponHandlers();
    oTGameKeyHooks keys = oCGame::S_GetKeyHooks();
    keys.canDrawWeapon = [](oCNpc* npc) { return npc->CanDrawWeapon(); };
    oCGame::S_SetKeyHooks(keys);
}

// ---- inventories ----

// The inventory key opens and closes the character's own inventory screen.
void InstallInventoryHooks() {
    oTGameKeyHooks keys = oCGame::S_GetKeyHooks();
    keys.isInventoryOpen = [](oCNpc* npc) { return npc && npc->inventory.IsOpen() ? 1 : 0; };
    keys.openInventory = [](oCNpc* npc, int mode) {
        if (npc) npc->OpenInventory(mode);
    };
    keys.closeInventory = [](oCNpc* npc) {
        if (npc) npc->CloseInventory();
    };
    oCGame::S_SetKeyHooks(keys);
}

// ---- dialogue ----

// The characters' conversation handlers reach the information manager and the voice lines; the
// subtitles go to the session's dialogue views.
void InstallDialogueHooks() {
    static oCDialogueProvider dialogue;
    oServices::SetDialogue(&dialogue);
}

// ---- the life of the world ----

// The characters' daily routines go to rtnMan, their guild attitudes, spawning and news to the
// session's managers, the exchanges' item reactions to its trade manager; the object factory
// makes the game's waypoints and ways.
void InstallWorldLifeHooks() {
    oTNpcRoutineHooks rtn;
    rtn.insert = [](oCNpc* npc, oCRtnEntry* e) { rtnMan.Insert(npc, e); };
    rtn.removeRoutine = [](oCNpc* npc) { rtnMan.RemoveRoutine(npc); };
    rtn.removeOverlay = [](oCNpc* npc) { rtnMan.RemoveOverlay(npc); };
    rtn.removeEntry = [](oCRtnEntry* e) { rtnMan.RemoveEntry(e); };
    rtn.updateSingleRoutine = [](oCNpc* npc) { rtnMan.UpdateSingleRoutine(npc); };
    rtn.createWayBoxes = [](oCNpc* npc) { rtnMan.CreateWayBoxes(npc); };
    rtn.checkConsistency = [](oCNpc* npc) { rtnMan.CheckConsistency(npc); };
    rtn.findRoutine = [](oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before) { rtnMan.FindRoutine(npc, now, before); };
    rtn.writeRoutine = [](zCArchiver& arc, oCNpc* npc, int overlays) { rtnMan.WriteRoutine(arc, npc, overlays); };
    rtn.readRoutine = [](zCArchiver& arc, oCNpc* npc) { rtnMan.ReadRoutine(arc, npc); };
    rtn.resetPlayState = [](oCRtnCutscene* cs) {
        if (zCCSManager* man = SessionCSManager()) man->PoolClrFlags(cs->csName, 2);
    };
    oCNpc_States::S_SetRoutineHooks(rtn);
    oNpcGameHooks.routinePos = [](oCNpc* npc, zVEC3& pos) {
        if (!npc->state.hasRoutine) return false;
        pos = rtnMan.GetRoutinePos(npc);
        return true;
    };

    oTNpcSessionHooks session = oCNpc::S_GetSessionHooks();
    session.guildAttitude = [](int guild, int other, int& attitude) {
        if (!ogame || !ogame->GetGuilds()) return false;
        attitude = ogame->GetGuilds()->GetAttitude(guild, other);
        return true;
    };
    session.spawnInsertRange = [](float& range) {
        if (!ogame || !ogame->GetSpawnManager()) return false;
        range = oCSpawnManager::GetInsertRange();
        return true;
    };
    session.removeRoutine = [](oCNpc* npc) {
        rtnMan.RemoveWayBoxes(npc);
        rtnMan.RemoveRoutine(npc);
    };
    oCNpc::S_SetSessionHooks(session);
    oNpcSceneHooks.checkRemoveNpc = [](oCNpc* npc) {
        return ogame && ogame->GetSpawnManager() && ogame->GetSpawnManager()->CheckRemoveNpc(npc);
    };
    oTNpcLifeHooks life = oCNpc::S_GetLifeHooks();
    life.spawnNpc = [](int instance, const zSTRING& spawnPoint, float delayMs) -> oCNpc* {
        oCSpawnManager* spawn = ogame ? ogame->GetSpawnManager() : nullptr;
        return spawn ? spawn->SpawnNpc(instance, spawnPoint, delayMs) : nullptr;
    };
    life.deleteNpc = [](oCNpc* npc) {
        if (ogame && ogame->GetSpawnManager()) ogame->GetSpawnManager()->DeleteNpc(npc);
    };
    life.spawnImmediately = [] {
        if (ogame && ogame->GetSpawnManager()) ogame->GetSpawnManager()->SpawnImmediately(0);
    };
    life.getTradeModule = [](oCNpc* partner, oCNpc* reactor, oCItem* item) -> oCItemReactModule* {
        oCTradeManager* trade = ogame ? ogame->GetTradeManager() : nullptr;
        return trade ? trade->GetModule(partner, reactor, item) : nullptr;
    };
    life.inCharacterList = [](oCNpc* npc) {
        oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
        return world ? world->GetNpcList().IsInList(npc) : npc->GetHomeWorld() != nullptr;
    };
    life.playerChangedPortalRoom = [] {
        if (oCPortalRoomManager* rooms = ogame ? ogame->GetPortalRoomManager() : nullptr)
            rooms->HasPlayerChangedPortalRoom();
    };
    oCNpc::S_SetLifeHooks(life);
    oCNewsMemory::s_spreadNews = [](oCNews* news) {
        if (ogame && ogame->GetNewsManager()) ogame->GetNewsManager()->SpreadNews(news);
    };

    oTObjectFactoryMakers makers = oCObjectFactory::S_GetMakers();
    makers.createWaypoint = []() -> zCWaypoint* { return new oCWaypoint; };
    makers.createWay = []() -> zCWay* { return new oCWay; };
    oCObjectFactory::S_SetMakers(makers);
    zCObjectFactory::s_createWaypoint = []() -> zCWaypoint* { return new oCWaypoint; };
    zCObjectFactory::s_createWay = []() -> zCWay* { return new oCWay; };
}

// ---- quests ----

void InstallQuestHooks() {
    // the log screen reads the quest log; a given mission item asks the missions
    oLogScreen_getTopics = []() -> const zCList<oCLogTopic>* { return &oCLogManager::GetLogManager(); };
    oTNpcLifeHooks life = oCNpc::S_GetLifeHooks();
    life.missionSucceeds = &oCMissionManager::S_GivenItemSucceeds;
    life.missionSuccess = &oCMissionManager::S_GivenItemSuccess;
    oCNpc::S_SetLifeHooks(life);
}

void zProgram_InstallHooks() {
    zCCameraLink::S_SetActive(&s_cameraLink);
    InstallSessionHooks();
    InstallNetHooks();
    InstallWorldHooks();
    InstallModelEventLink();
    // after the session's: the camera AI's links are in place
    InstallCharacterHooks();
    // after the characters': they set the hero on the same camera path table
    InstallCutsceneHooks();
    InstallGameSessionHooks();
    InstallSoundHooks();
    InstallGameObjectHooks();
    InstallPlayerControlHooks();
    InstallMobHooks();
    InstallRangedCombatHooks();
    // after player control's: the human AI's hooks are in place
    InstallMagicHooks();
    InstallDamageHooks();
    InstallVisualEffectHooks();
    InstallWeaponHooks();
    InstallInventoryHooks();
    // after player control's: the fight AI tables, the attack messages, the hero's fight keys
    oInstallFightAI();
    InstallDialogueHooks();
    InstallConsoleHooks();
    InstallWorldLifeHooks();
    InstallQuestHooks();
}

void zProgram_ShutDown(CGameManager* manager) {
    zCFile3DS::S_ReleaseKeptMaterials();
    if (!manager) return;
    manager->Done();
    delete manager;
}

CGameManager* zProgram_StartUp() {
    if (!zProgram_CheckInstallation()) return nullptr;
    zProgram_InstallHooks();
    // the demo asks for a window unless told otherwise
    if (!zSTRING(sysCommandLine).Upper().Contains("ZWINDOW")) sysCommandLine += " -zwindow";
    auto* manager = new CGameManager;
    manager->Init(hWndApp);
    return manager;
}
