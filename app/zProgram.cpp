// The program's start-up: the installation check, and every hook, link and service provider by
// which a library reaches one above it that it cannot link. A new one is set in
// zProgram_InstallHooks and gets its row in the table of hooks (docs/architecture.md,
// tests/app/zProgram_test.cpp).
#include "app/zProgram.h"

#include "app/oGameLinkImpl.h"
#include "game/shell/oGameStartup.h"
#include "app/console/oGameStartup_Console.h"
#include "game/shell/oObjectFactory.h"
#include "game/shell/oGameManager.h"
#include "engine/startup/zEngine.h"
#include "engine/startup/zEngine_Sound.h"
#include "engine/window/zWin32.h"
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
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelInstance.h"
#include "engine/model/zModelScript.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/script/zParser.h"
#include "engine/sound/oMusicZone.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zBspTree.h"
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
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/items/oTrigger.h"
#include "game/items/oTradeManager.h"
#include "game/npc/magic/oEffectProvider.h"
#include "game/npc/magic/oMagFrontier.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_MultiTarget.h"
#include "game/npc/oCharacterProvider.h"
#include "game/npc/oFocus.h"
#include "game/npc/oMob.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"
#include "game/externals/oExternals.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oServices.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oGameKeys.h"
#include "game/session/oGameServices.h"
#include "game/session/oDialogueProvider.h"
#include "game/session/oMenu_Status.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/cutscene/oCSManager.h"
#include "game/cutscene/oCSPlayer.h"
#include "game/story/oCSProps.h"
#include "game/cutscene/oCSTrigger.h"
#include "game/cutscene/oCutsceneProvider.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oLifeServices.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"
#include "game/session/life/oNewsManager.h"
#include "game/session/life/oPortalRoom.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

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

void InstallSessionHooks() {
    zTSessionHooks s;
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
    // the game's object factory makes game worlds, characters and items
    oInstallObjectFactoryMakers();
}

// ---- the cutscenes ----

// The world's cutscene player, or null.
zCCSPlayer* PlayerOf(zCWorld* world) {
    return world ? dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer()) : nullptr;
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
    path.isGlobalCutscene = [](zCObject* cs) {
        return zCCutscene::IsGlobalCutscene(static_cast<zCCutscene*>(cs));
    };
    path.isCutsceneStopMessage = &zCEvMsgCutscene::IsCutsceneStopMessage;
    zCCSCamera::S_SetHooks(path);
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
    zTModelEventLink link = zCModel::S_GetEventLink();
    link.playSound = &zSound_PlayModelEvent;
    zCModel::S_SetEventLink(link);
}

// ---- the game session ----

void InstallGameSessionHooks() {
    // the game libraries ask the session (ogame) for its state, world, items, clock, level
    // change and screens, and the level-change trigger asks for the hero; the providers live to
    // the end of the process, as destructors at exit still reach them
    static auto* session = new oCGameSessionService;
    oServices::SetSession(session);
    static auto* hero = new oCGameHeroService;
    oServices::SetHero(hero);
    // the music zones ask the session's clock and the hero's status
    oTMusicZoneHooks zones;
    zones.isDay = [] { return ogame && ogame->GetWorldTimer() ? ogame->GetWorldTimer()->IsDay() : 1; };
    zones.heroStatus = [] { return ogame ? ogame->GetHeroStatus() : 0; };
    oCZoneMusic::S_SetHooks(zones);
}

// ---- game objects and built-ins ----

void InstallGameObjectHooks() {
    // the game objects ask the characters: the hero's focus and its highlight, a mob's debug line,
    // the character side of thrown, dropped and shot objects
    static oCCharacterProvider characters;
    oServices::SetCharacters(&characters);

    // the built-ins are registered before the session loads the game scripts
    oTGameHooks game = oCGame::S_GetHooks();
    game.defineExternals = &oDefineExternals_Moxi;
    oCGame::S_SetHooks(game);
}

// ---- interactive objects ----

// Level files and save games name every kind of interactive object.
extern const zCClassDef* const zProgram_mobClasses[];
const zCClassDef* const zProgram_mobClasses[] = {
    &oCMOB::classDef,         &oCMobMsg::classDef,   &oCMobInter::classDef, &oCMobLockable::classDef,
    &oCMobContainer::classDef, &oCMobDoor::classDef, &oCMobBed::classDef,   &oCMobSwitch::classDef,
    &oCMobWheel::classDef,    &oCMobLadder::classDef, &oCMobFire::classDef, &oCMobItemSlot::classDef};

// ---- magic ----

// The session for transformations and the border guard of the sea worlds.
void InstallMagicHooks() {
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

// ---- visual effects ----

// The effects service of the lower game libraries and the effect editor's console command.
void InstallVisualEffectHooks() {
    // the effects by name (the focus highlight's among them) and on a damage's victim
    static oCEffectProvider effects;
    oServices::SetEffects(&effects);
    // the effect tool: "EDIT FX" on zcon
    oStartupHooks.registerEffectConsole = &oCVisualFX::RegisterEditCommand;
}

// ---- the game console and the test keys ----

void InstallConsoleHooks() {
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

// ---- dialogue ----

// The characters' conversation handlers reach the information manager and the voice lines; the
// subtitles go to the session's dialogue views.
void InstallDialogueHooks() {
    static oCDialogueProvider dialogue;
    oServices::SetDialogue(&dialogue);
}

// ---- the life of the world ----

// The characters' guild attitudes, spawning, trade modules, missions, portal rooms and news go to
// the session's managers, their daily routines to rtnMan; the object factory makes the game's
// waypoints and ways.
void InstallWorldLifeHooks() {
    static auto* life = new oCGameLifeService;
    oServices::SetLife(life);
    static auto* routines = new oCGameRoutineService;
    oServices::SetRoutines(routines);

    oTObjectFactoryMakers makers = oCObjectFactory::S_GetMakers();
    makers.createWaypoint = []() -> zCWaypoint* { return new oCWaypoint; };
    makers.createWay = []() -> zCWay* { return new oCWay; };
    oCObjectFactory::S_SetMakers(makers);
    zCObjectFactory::s_createWaypoint = []() -> zCWaypoint* { return new oCWaypoint; };
    zCObjectFactory::s_createWay = []() -> zCWay* { return new oCWay; };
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
    InstallMagicHooks();
    InstallVisualEffectHooks();
    InstallDialogueHooks();
    InstallConsoleHooks();
    InstallWorldLifeHooks();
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
