// The program's own start-up (what MainProg runs) on a copy of the demo installation, headless:
// the table of every engine hook and link (installed, or waiting for a subsystem not built
// yet), the start-up systems and switches it brought up, and the demo level loaded, drawn
// through the session, played, saved and loaded back.
#include <gtest/gtest.h>

#include "game/shell/oGameLink.h"
#include "app/oGameLinkImpl.h"
#include "game/shell/oGameManager.h"
#include "game/shell/oGameStartup.h"
#include "app/console/oGameStartup_Console.h"
#include "game/shell/oObjectFactory.h"
#include "game/shell/oSavegame.h"
#include "engine/startup/zEngine.h"
#include "engine/startup/zEngine_Console.h"
#include "engine/startup/zEngine_Sound.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/cutscene/zCCSProps.h"
#include "game/services/oServices.h"
#include "game/session/oGameServices.h"
#include "game/cutscene/oCSManager.h"
#include "game/cutscene/oCSPlayer.h"
#include "game/cutscene/oCSTrigger.h"
#include "game/session/life/oLifeServices.h"
#include "game/cutscene/oCutsceneProvider.h"
#include "game/session/oDialogueProvider.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"
#include "game/session/life/oPortalRoom.h"
#include "game/session/life/oNewsManager.h"
#include "engine/effects/oBarrier.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zFileQBSP.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh.h"
#include "engine/model/zModelImportASC.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelInstance.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zRenderer.h"
#include "engine/model/zAIPlayer.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/sound/oMusicZone.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zZoneWorld.h"
#include "engine/sound/zMusic_DM.h"
#include "platform/dmusic/dmusic.h"
#include "platform/win32/childprocess.h"
#include "engine/net/zNet.h"
#include "engine/net/zNet_Win32.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zNetEventMan.h"
#include "engine/net/zNetManager.h"
#include "engine/net/zNetVobControl.h"
#include "engine/base/zBuffer.h"
#include "engine/sound/zSndMSS.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zmenu_item.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oFocus.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNews.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Messages.h"
#include "game/npc/oNpcMessage.h"
#include "platform/soundlib/soundlib_record.h"
#include "game/externals/oExternals.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/items/oTradeManager.h"
#include "game/items/oTrigger.h"
#include "game/npc/magic/oMagFrontier.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/magic/oEffectProvider.h"
#include "game/npc/oCharacterProvider.h"
#include "game/npc/magic/oParticleControl.h"
#include "game/npc/magic/oVisFX.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oGameKeys.h"
#include "game/session/oInfo.h"
#include "game/session/oMenu_Status.h"
#include "game/story/oText.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"
#include "game/session/oViewStatusBar.h"
#include "game/session/oWorld.h"
#include "engine/script/zParser.h"
#include "tests/engine/base/arc_memory.h"
#include "tests/support/installation_copy.h"
#include "tests/support/logcapture.h"
#include "tests/support/testsupport.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

namespace fs = std::filesystem;

// ---- the table of hooks ----
// The one list of the program's hooks, links and services: scripts/hooks-table makes the table
// of docs/architecture.md from kHooks, and the docs test fails when the two differ.

struct HookRow {
    const char* name;
    const char* filledBy;
    // True when the running program has filled it.
    bool (*installed)();
};

template <class F> bool Set(F* f) {
    return f != nullptr;
}
// A hook entry that starts as zHookAbsent is filled once it holds something else.
template <class R, class... A> bool Set(R (*f)(A...)) {
    return f != nullptr && f != &zHookAbsent<R, A...>;
}
// A message-handler entry is filled once it holds something else than oNpcUnhandled.
template <class M> bool Handles(int (*f)(oCNpc*, M*)) {
    return f != &oNpcUnhandled<M>;
}

const HookRow kHooks[] = {
    {"zCView::s_inputHooks", "the input start-up (`zVardel_StartUp`)",
     [] { return zCView::s_inputHooks.getKey && zCView::s_inputHooks.pump; }},
    // the session
    {"zTSessionHooks (the world's session reaches the camera AI and the cutscene manager)",
     "the program: the camera AI (`zCAICamera::InstallHooks`); "
     "`InstallCutsceneSystem`: the object factory's `CreateCSManager`, the manager's `LibForceToLoad`",
     [] {
         const zTSessionHooks& h = zCSession::S_GetHooks();
         return Set(h.createCameraAI) && Set(h.cameraAISetVob) && Set(h.createCSManager) &&
                Set(h.csLibForceToLoad);
     }},
    // the world, its skies and views, its cutscene player
    {"zTWorldCutsceneLink (the world's cutscene player: made by the session's manager, reset, run each frame)",
     "the program (`InstallCutsceneSystem`): `zCCSManager::CreateCutscenePlayer`, "
     "`zCCSPlayer::ResetCutscenePlayer`, `Process`",
     [] {
         const zTWorldCutsceneLink& l = zCWorld::S_GetCutsceneLink();
         return Set(l.createPlayer) && Set(l.resetPlayer) && Set(l.process);
     }},
    {"zCWorld::s_createSkyControlers, s_numParticlePresets (the world to the skies and the particle effects)",
     "the program: an indoor and an outdoor sky per world; the particle effects "
     "(`zCParticleFX::InitParticleFX`)",
     [] { return Set(zCWorld::s_createSkyControlers) && Set(zCWorld::s_numParticlePresets); }},
    {"zCCameraLink", "the program: cameras follow their vobs and views",
     [] { return zCCameraLink::S_GetInstalled() != nullptr; }},
    {"zCLineCacheLink", "the views, when the screen view is made",
     [] { return zCLineCacheLink::S_GetInstalled() != nullptr; }},
    {"zCRenderLightVobLink", "the vob system (`zCVob::InitVobSystem`)",
     [] { return zCRenderLightVobLink::S_GetActive() != nullptr; }},
    {"zCRenderWorldLink", "the world (`zCWorld::S_InstallRenderLinks`, from the vob system)",
     [] { return zCRenderWorldLink::S_GetInstalled() != nullptr; }},
    {"zCTextureRendererLink", "the active renderer (tests install their own)",
     [] { return zCTextureRendererLink::S_GetActive() != nullptr; }},
    {"zCPolyMaterialLink", "the materials, at load",
     [] { return zCPolygon::S_GetMaterialLink() != nullptr; }},
    // meshes
    {"zCMesh::zTMeshWorldLink", "the world (`zCWorld::S_InstallRenderLinks`)",

     [] {
         const zCMesh::zTMeshWorldLink& l = zCMesh::S_GetWorldLink();
         return l.daylightColor && l.vobOnIndoorGround && l.vobFullAlpha;
     }},
    {"zTProgMeshWorldLink", "the world (`zCWorld::S_InstallRenderLinks`)",

     [] {
         const zTProgMeshWorldLink& l = zCProgMeshProto::S_GetWorldLink();
         return l.getGlobalWindVec && l.getVobFarClipZ;
     }},
    {"zCMorphMeshProto::S_SetAscImport (the morph meshes read their shapes through the models' ASCII import)",
     "the models (`zCModelImportASC::S_InstallLoaders`)",
     [] { return zCMorphMeshProto::S_GetAscImport() == &zCModelImportASC::LoadMorphAsc; }},
    {"zCFileQuakeBSP::S_SetAddLightFunc", "the vob system: static light vobs",
     [] { return Set(zCFileQuakeBSP::S_GetAddLightFunc()); }},
    // models
    {"zTVobModelHooks", "the models (`zCModel::S_InstallVobHooks`)",

     [] {
         const zTVobModelHooks& h = zCVob::S_GetModelHooks();
         return h.isModel && h.advanceAnis && h.searchNode && h.setVisible;
     }},
    {"zCCollObjectCharacter::zTModelLink", "the models (`zCModel::S_InstallVobHooks`)",

     [] { return Set(zCCollObjectCharacter::S_GetModelLink().getBBox3DFixed); }},
    {"zTMoverModelHooks", "the models (`zCModel::S_InstallMoverHooks`)",

     [] {
         const zTMoverModelHooks& h = zCMover::S_GetModelHooks();
         return h.isModel && h.startAni && h.startAniID && h.numAnis && h.isAniActive && h.reverseActiveAnis;
     }},
    {"zTModelEventLink (particle effects, sounds)", "the program: particle effects, the sound module",

     [] {
         const zTModelEventLink& l = zCModel::S_GetEventLink();
         return l.getEmitter && l.createEffect && l.startEffect && l.stopEffect &&
                l.playSound == &zSound_PlayModelEvent;
     }},
    // effects
    {"zTEffectHooks", "the particle effects and lens flares",

     [] {
         const zTEffectHooks& h = zCEffect::S_GetHooks();
         return h.pfxSetKeepAlive && h.pfxCreateParticles && h.pfxStopEmitterOutput && h.renderLensFlares;
     }},
    {"zTAIPlayerEffectLink", "the particle effects: emitters, quad marks, poly strips",

     [] {
         const zTAIPlayerEffectLink& l = zCAIPlayer::S_GetEffectLink();
         return l.hasEmitterPresets && l.createParticleFX && l.setEmitter && l.setEmitterShape &&
                l.setEmitterVisSize && l.createQuadMark && l.quadMarkSetTexture && l.quadMarkCreate &&
                l.createPolyStrip && l.polyStripSetup && l.polyStripSetAlpha && l.polyStripAddSegment &&
                l.outdoorFogColor;
     }},
    {"oTMusicZoneHooks", "the game session: the world timer's day or night, the hero's status",

     [] { return oCZoneMusic::S_GetHooks().isDay && oCZoneMusic::S_GetHooks().heroStatus; }},
    // the camera
    {"zTAICameraLinks.targetIsStanding (the camera AI's first-person eye asks the character control)",
     "the program: the target's human animation controller (`oCAniCtrl_Human::S_IsTargetStanding`)",
     [] { return Set(zCAICamera::S_GetLinks().targetIsStanding); }},
    {"zTCSCameraHooks (camera paths reach the hero and the cutscenes)",
     "the program: the hero, `oCNpc::player`; `InstallCutsceneHooks`: "
     "`zCCutscene::IsGlobalCutscene`, `zCEvMsgCutscene::IsCutsceneStopMessage`",
     [] {
         const zTCSCameraHooks& h = zCCSCamera::S_GetHooks();
         return Set(h.getPlayer) && Set(h.isGlobalCutscene) && Set(h.isCutsceneStopMessage);
     }},
    // the game shell
    {"oCGameLink (the shell reaches the session, the hero, the sound and music systems, the effect script, "
     "save games, the dialogue and the items)",
     "the program's `oCGameLinkImpl` (`app/oGameLinkImpl`), forwarding to `ogame` (`CreateSession` makes it and "
     "runs its `Init`), the hero `oCNpc::player`, `zsound`, `zmusic` and the music zones' autochange, "
     "`oCVisualFX`'s effect parser, the session's save games, the information manager, "
     "`oCItem::s_fGlobalItemZBiasScale`",
     [] {
         oCGameLink& link = oCGameLink::S_Get();
         return dynamic_cast<oCGameLinkImpl*>(&link) != nullptr && link.HasSession() && link.HasMusicSystem() &&
                oCVisualFX::fxParser != nullptr;
     }},
    {"oServices::Session() (the session service)",
     "the program (`InstallGameSessionHooks`): `oCGameSessionService` over `ogame`: its state, game world and "
     "its items, clock, level change, start position, status, log and map screens",
     [] { return dynamic_cast<oCGameSessionService*>(&oServices::Session()) != nullptr; }},
    {"oServices::Hero() (the hero service)",
     "the program (`InstallGameSessionHooks`): `oCGameHeroService` over `oCNpc::player` (the level-change "
     "trigger)",
     [] { return dynamic_cast<oCGameHeroService*>(&oServices::Hero()) != nullptr; }},
    {"oServices::Cutscenes()",
     "the program (`InstallCutsceneSystem`): `oCCutsceneProvider` (`game/cutscene/`), the world's cutscene player, "
     "the running cutscene context and the session's cutscene manager with its library and history pool",
     [] { return dynamic_cast<oCCutsceneProvider*>(&oServices::Cutscenes()) != nullptr; }},
    {"oServices::Routines() (the routine service)",
     "the program (`InstallWorldLifeHooks`): `oCGameRoutineService` over the routine manager `rtnMan`, the "
     "session's cutscene manager's `PoolClrFlags` for a routine's cutscene",
     [] { return dynamic_cast<oCGameRoutineService*>(&oServices::Routines()) != nullptr; }},
    {"oStartupHooks (the game's start-up modules reach the developer consoles and the effect editor)",
     "the program: the game's console groups (`oPelso_RegisterCommands`, `oVardel_RegisterCommands`), "
     "`HandleResultString` (the hidden modes of the text typed on the status screen), "
     "`oCVisualFX::RegisterEditCommand` (\"EDIT FX\" on zcon with `FxConsole_EvalFunc`)",
     [] {
         return oStartupHooks.registerPelsoCommands == &oPelso_RegisterCommands &&
                oStartupHooks.registerVardelCommands == &oVardel_RegisterCommands &&
                oStartupHooks.handleResultString == &HandleResultString &&
                oStartupHooks.registerEffectConsole == &oCVisualFX::RegisterEditCommand;
     }},
    // the game's object factory and what the game world, clock and focus reach
    {"oTObjectFactoryMakers (the shell's object factory makes the game's classes)",
     "the game session (`oInstallObjectFactoryMakers`: world, character, item), the program "
     "(`InstallCutsceneSystem`: `oCCSManager`; `InstallWorldLifeHooks`: `oCWaypoint`, `oCWay`)",
     [] {
         const oTObjectFactoryMakers& m = oCObjectFactory::S_GetMakers();
         return m.createWorld && m.createNpc && m.createItem && m.createCSManager && m.createWaypoint &&
                m.createWay;
     }},
    // the window layer's pump, exit and network window reach the socket layer
    {"winNetHooks (the window layer's pump, exit and network window reach the socket layer)",
     "the program: the socket layer's `netAcceptPendingConnections` on every pass of the pump, `netExit` in "
     "`libExit` (the layer is never started: both return at once), `netWindowProc`, the procedure of the "
     "\"DDWinSock\" window",
     [] {
         return winNetHooks.acceptPendingConnections == &netAcceptPendingConnections &&
                winNetHooks.exit == &netExit && winNetHooks.windowProc == &netWindowProc;
     }},
    {"zCObjectFactory::s_createNetVobControl",
     "the program: the network library's `zCNetVobControl::CreateForVob` (only network event managers ask)",
     [] { return zCObjectFactory::s_createNetVobControl == &zCNetVobControl::CreateForVob; }},
    // the game objects and the built-ins
    {"oTGameHooks.defineExternals", "the program: `oDefineExternals_Moxi`, before the scripts load",
     [] { return oCGame::S_GetHooks().defineExternals == &oDefineExternals_Moxi; }},
    {"oServices::Characters() (the game objects' focus highlight and debug line, the vob AIs' characters)",
     "the program (`InstallGameObjectHooks`): `oCCharacterProvider` (`game/npc/`): the hero's focus and "
     "`oCNpcFocus`'s highlight rules, `oCMobInter::GetDebugLine`, armour, perceptions, player and monster, hit "
     "chance, the arrow's damage message, the save's excluded character, slots",
     [] { return dynamic_cast<oCCharacterProvider*>(&oServices::Characters()) != nullptr; }},
    {"oTSpellHooks.createNpc", "the program (`InstallMagicHooks`): the game world's `CreateVob` of a character",
     [] { return Set(oCSpell::S_GetHooks().createNpc); }},
    {"oTMagFrontierHooks (game world, world name, cutscene, test mode, print, video)",
     "the program (`InstallMagicHooks`): `ogame`'s game world, text view and test mode, the camera "
     "world's cutscene player, `gameMan`'s `PlayVideoEx`",
     [] {
         const oTMagFrontierHooks& h = oCMagFrontier::S_GetHooks();
         return Set(h.gameWorld) && Set(h.worldName) && Set(h.globalCutscenePlaying) && Set(h.testMode) &&
                Set(h.print) && Set(h.playVideoEx);
     }},
    // the visual effects made by name: the focus highlight's, the characters', the black screen
    {"oServices::Effects() (effects by name and on a damage's victim)",
     "the program (`InstallVisualEffectHooks`): `oCEffectProvider` (`game/npc/magic/`): `oCVisualFX::CreateAndPlay`, "
     "`CreateOnVictim`",
     [] { return dynamic_cast<oCEffectProvider*>(&oServices::Effects()) != nullptr; }},
    // the world's life
    {"oServices::Life() (the world-life service)",
     "the program (`InstallWorldLifeHooks`): `oCGameLifeService` over the session's guild table, spawn "
     "manager, trade manager, `misMan`, portal-room manager (or the outdoor sky's camera hint) and news "
     "manager",
     [] { return dynamic_cast<oCGameLifeService*>(&oServices::Life()) != nullptr; }},
    {"oServices::Dialogue()",
     "the program (`InstallDialogueHooks`): `oCDialogueProvider` (`game/session/`), the session's dialogue "
     "views and voice lines, the information manager",
     [] { return dynamic_cast<oCDialogueProvider*>(&oServices::Dialogue()) != nullptr; }},
    {"zCObjectFactory::s_createWay, s_createWaypoint", "the program (`InstallWorldLifeHooks`): `oCWay`, `oCWaypoint`",
     [] { return Set(zCObjectFactory::s_createWay) && Set(zCObjectFactory::s_createWaypoint); }},
};

// ---- the started program ----

// Set in the environment of a run of this test program that plays the earlier process of a test
// (its one test, named by the filter): that run writes what the later process reads.
constexpr const char* kEarlierProcess = "KORVAD_EARLIER_PROCESS";

// The program is started once per process, by the first test that runs (its name keeps the
// installation's copy apart from other processes').
class ProgramTest : public ::testing::Test {
protected:
    static inline CGameManager* manager = nullptr;
    static inline std::string root;
    static inline zSTRING savedCommandLine;

    void SetUp() override {
        if (manager) return;
        // a run of this test program as the earlier process of a test keeps a copy of its own
        root = testsupport::ScratchDir(std::getenv(kEarlierProcess) ? "program-earlier" : "program");
        testsupport::CopyInstallation(testsupport::Source("demo"), root);
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedCommandLine = sysCommandLine;
        // the offscreen display's one mode; the ordered shut-down instead of the process end
        // the menu's new game goes straight into the demo level
        sysCommandLine = "-zres:1024,768,32 -ZNOFASTEXIT -NOMENU -3D:DEMO_LEVEL.YRV -OUTDOOR";
        manager = zProgram_StartUp();
        ASSERT_NE(manager, nullptr);
    }
    static void TearDownTestSuite() {
        zProgram_ShutDown(manager);
        manager = nullptr;
        sysCommandLine = savedCommandLine;
        zFILE::FlushDirectoryCache();
    }
    // A new game in the second level, the world's simulation held (the test runs the frames it
    // needs); false without a hero.
    static bool EnterTheSecondLevel() {
        oCGameLink::S_Get().LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL2.YRV");
        if (!oCGameLink::S_Get().HasHero()) return false;
        ogame->enterWorldSimulation = 0;
        return true;
    }
    // The level a test played goes, with the hero and the camera: the next test starts from the
    // start screen.
    static void LeaveTheLevel() {
        ogame->GetGameWorld()->DisposeWorld();
        oCNpc::player = nullptr;
        ogame->CamInit(nullptr, nullptr);
    }
};

TEST_F(ProgramTest, EveryHookAndServiceIsInstalled) {
    ASSERT_NE(manager, nullptr);
    for (const HookRow& row : kHooks) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.installed()) << "the program does not install it";
    }
}

TEST_F(ProgramTest, CharactersAreRegisteredAndTheHeroReachesCameraPathsAndTheShell) {
    ASSERT_NE(manager, nullptr);
    zCClassDef* npcClass = zCClassDef::GetClassDef(zSTRING("oCNpc"));
    ASSERT_NE(npcClass, nullptr);
    EXPECT_EQ(npcClass->GetBaseClassName(), "oCVob");
    EXPECT_EQ(npcClass->GetScriptClassName(), "C_NPC");
    EXPECT_EQ(npcClass->GetArchiveVersion(), 7);

    oCGameLink& link = oCGameLink::S_Get();
    EXPECT_FALSE(link.HasHero());
    EXPECT_FALSE(link.IsHeroDead());
    EXPECT_EQ(zCCSCamera::S_GetHooks().getPlayer(), nullptr);
    auto* hero = dynamic_cast<oCNpc*>(npcClass->CreateNewInstance());
    ASSERT_NE(hero, nullptr);
    hero->attribute[NPC_ATR_HITPOINTS] = 10;
    oCNpc::player = hero;
    EXPECT_TRUE(link.HasHero());
    EXPECT_FALSE(link.IsHeroDead());
    EXPECT_EQ(zCCSCamera::S_GetHooks().getPlayer(), hero);
    hero->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_TRUE(link.IsHeroDead());
    hero->Release();
    EXPECT_EQ(oCNpc::player, nullptr) << "the hero's end clears it";
    EXPECT_FALSE(link.HasHero());
}

TEST_F(ProgramTest, TheStartUpBroughtUpTheRealSystems) {
    ASSERT_NE(manager, nullptr);
    // the visual classes, by their file extensions
    for (zCClassDef* cls : {&zCProgMeshProto::classDef, &zCModel::classDef, &zCMorphMesh::classDef,
                            &zCParticleFX::classDef, &zCDecal::classDef}) {
        bool found = false;
        for (zCVisual* v : zCVisual::s_visualClassList)
            found = found || (v && v->_GetClassDef() == cls);
        EXPECT_TRUE(found) << cls->GetClassName().ToStdString();
    }
    // vobs collide and cast their blob shadow; soft skins and progressive meshes draw
    EXPECT_NE(zCVob::s_poCollisionDetector, nullptr);
    EXPECT_NE(zCVob::s_shadowMesh, nullptr);
    EXPECT_NE(zCProgMeshProto::s_vertBufferNormal, nullptr);
    EXPECT_GT(zCParticleFX::s_emitterPresetList.GetNum(), 0);

    // the console's switches act on the classes' own
    struct Case {
        const char* command;
        int* value;
    } cases[] = {
        {"ZTOGGLE AMBIENTPFX", &zCParticleFX::s_bAmbientPFXEnabled},
        {"ZTOGGLE AMBIENTVOBS", &zCWorld::s_bAmbientVobsEnabled},
        {"ZTOGGLE ENVMAP", &zCWorld::s_bEnvMappingEnabled},
        {"ZTOGGLE RENDERORDER", &zCWorld::s_bAlternateRenderOrder},
        {"ZTOGGLE RENDERPORTALS", &zCBspTree::s_renderAllPortals},
        {"ZTOGGLE SHOWSPLINES", &zCCSCamera::draw},
    };
    for (const Case& c : cases) {
        const int before = *c.value;
        EXPECT_EQ(zcon.Evaluate(c.command), 1) << c.command;
        EXPECT_EQ(*c.value, before ? 0 : 1) << c.command;
        zcon.Evaluate(c.command);
        EXPECT_EQ(*c.value, before) << c.command;
    }
    // [ENGINE] zSkyRenderFirst (default 1): the sky is drawn first
    EXPECT_EQ(zCWorld::s_bAlternateRenderOrder, 0);
}

// ---- the demo level ----

// A progress bar that notes every value it shows, without drawing.
class RecBar : public zCViewProgressBar {
public:
    RecBar() : zCViewProgressBar(0, 0, 8191, 500) {}
    std::vector<int> shown;

protected:
    void HandleChange() override { shown.push_back(GetPercent()); }
};

struct Rgb {
    int r, g, b;
    int Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// The back buffer's pixel (black when it cannot be read).
Rgb Pixel(int x, int y) {
    zTRndSurfaceDesc d{};
    if (!zrenderer || zrenderer->Vid_Lock(d) != 1 || !d.bufferPtr) return {0, 0, 0};
    const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(d.bufferPtr) + std::size_t(y) * d.bytePitch + std::size_t(x) * 4);
    zrenderer->Vid_Unlock();
    auto channel = [p](std::uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return int((p >> shift) & 0xFF);
    };
    return {channel(d.redMask), channel(d.greenMask), channel(d.blueMask)};
}

TEST_F(ProgramTest, TheDemoLevelIsDrawnThroughTheSessionPlaysAndKeepsItsTimeOfDay) {
    ASSERT_NE(manager, nullptr);
    // the level compiled once, as the level tools do
    {
        zCWorld tool;
        ASSERT_EQ(tool.LoadWorld("SOURCE\\DEMO_LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE), 1);
        ASSERT_EQ(tool.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
        ASSERT_EQ(tool.SaveWorld("DEMO_LEVEL_C.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0), 1);
    }
    // entered as a new game enters a level, with the loading screen's bar
    auto* world = new zCWorld;
    RecBar bar;
    world->SetProgressBar(&bar);
    ASSERT_EQ(world->LoadWorld("DEMO_LEVEL_C.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL), 1);
    world->SetProgressBar(nullptr);
    ASSERT_EQ(world->compiled, 1);
    ASSERT_GE(bar.shown.size(), 3u);
    EXPECT_EQ(bar.shown.front(), 0);
    EXPECT_EQ(bar.shown.back(), 100);
    for (std::size_t i = 1; i < bar.shown.size(); ++i)
        EXPECT_GE(bar.shown[i], bar.shown[i - 1]) << "step " << i;
    auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(world->GetActiveSkyControler());
    ASSERT_NE(sky, nullptr) << "an outdoor level has the outdoor sky";
    EXPECT_NE(world->GetSkyControlerIndoor(), nullptr);

    // one frame through the session: a camera 1.5 m above the field looking along it at noon
    manager->InitScreen_Close();
    zCCamera cam;
    zCSession session;
    session.SetWorld(world);
    session.Init();
    auto* camVob = new zCVob;
    camVob->SetVobName("CAMERA");
    camVob->SetPositionWorld(zVEC3(0, 150, -1900));
    session.CamInit(camVob, &cam);
    sky->SetTime(0);
    zrenderer->BeginFrame();
    session.Render();
    zrenderer->EndFrame();
    const int w = screen->pixelWidth, h = screen->pixelHeight;
    const Rgb above = Pixel(w / 2, 2), below = Pixel(w / 2, h - 3);
    const zCOLOR bg = sky->GetBackgroundColor();
    const Rgb skyColor{bg.red, bg.green, bg.blue};
    EXPECT_GT(skyColor.r + skyColor.g + skyColor.b, 150) << "the noon sky is bright";
    // the sky's layers may cover its background above, so the top is bright sky, not level
    EXPECT_GT(above.r + above.g + above.b, 300) << "sky " << above.r << " " << above.g << " " << above.b;
    EXPECT_GT(above.Distance(below), 90) << "sky " << above.r << " " << above.g << " " << above.b;
    EXPECT_GT(below.Distance(skyColor), 90) << "level " << below.r << " " << below.g << " " << below.b;
    // the level read from its file keeps its polygons' queued corners from one frame to the next,
    // as a level compiled in memory does
    if (zrenderer->HasCapability(zRND_CAP_VERTEX_BUFFERS) && zCRenderManager::s_useRendererTNL) {
        zrenderer->BeginFrame();
        session.Render();
        zrenderer->EndFrame();
        const zCBspTree& tree = world->GetBspTree();
        const int frame = tree.renderFrameNumber - 1;
        int kept = 0;
        for (const auto& place : tree.queuedCorners.places)
            kept += place.stamp == frame ? 1 : 0;
        EXPECT_GT(kept, tree.numPolys / 10) << "of " << tree.numPolys;
    }

    // a crate dropped above the grass comes to rest on it
    auto* crate = new zCVob;
    crate->SetVobName("CRATE");
    crate->SetVisual("DEMO_CRATE.3DS");
    ASSERT_NE(crate->GetVisual(), nullptr);
    crate->SetPositionWorld(zVEC3(1500, 400, -1500));
    crate->SetCollDetStat(1);
    crate->SetCollDetDyn(1);
    world->AddVob(crate);
    crate->GetRigidBody(); // thrown, as the game throws what falls
    crate->SetPhysicsEnabled(1);
    crate->SetSleeping(0);
    auto frames = [world](int n) {
        for (int frame = 0; frame < n; ++frame) {
            ztimer.SetFrameTime(20);
            world->MoveVobs();
        }
    };
    frames(150);
    const float rest = crate->GetBBox3DWorld().mins.y;
    EXPECT_GE(rest, 0.0f);
    EXPECT_LT(rest, 5.0f);
    frames(10);
    EXPECT_NEAR(crate->GetBBox3DWorld().mins.y, rest, 0.01f) << "at rest";
    crate->Release();

    // the time of day goes into the save game and comes back with it
    sky->SetTime(0.3f);
    ASSERT_EQ(world->SaveWorld("DEMO_STATE.YRV", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0), 1);
    {
        zCWorld back;
        ASSERT_EQ(back.LoadWorld("DEMO_LEVEL_C.YRV", zCWorld::zWLD_LOAD_GAME_SAVED_STAT), 1);
        ASSERT_EQ(back.LoadWorld("DEMO_STATE.YRV", zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE), 1);
        ASSERT_NE(back.GetActiveSkyControler(), nullptr);
        EXPECT_FLOAT_EQ(back.GetActiveSkyControler()->GetTime(), 0.3f);
        zCVob* again = back.SearchVobByName("CRATE");
        ASSERT_NE(again, nullptr);
        EXPECT_NEAR(again->GetBBox3DWorld().mins.y, rest, 0.01f);
    }
    session.Done();
    camVob->Release();
}

TEST_F(ProgramTest, AnimationEventsStartAndStopParticleEffectsOnTheirNodes) {
    ASSERT_NE(manager, nullptr);
    zCModelPrototype* proto = zCModelPrototype::Load("WALKER.MDS");
    ASSERT_NE(proto, nullptr);
    auto* model = new zCModel(proto); // takes the load's reference
    zCModelAni* idle = model->GetAniFromAniName("S_IDLE");
    ASSERT_NE(idle, nullptr);
    // the idle's events: a fire on the head at frame 0 (handle 5, attached), stopped at frame 4
    zCModelAniEvent* savedEvents = idle->aniEvents;
    const int savedNum = idle->numAniEvents;
    zCModelAniEvent events[2];
    events[0].aniEventType = zMDL_EVENT_PFX;
    events[0].resourceName = "DEMO_FIRE";
    events[0].string[0] = "BIP01 HEAD";
    events[0].value1 = 5;
    events[0].value2 = 1;
    events[1].aniEventType = zMDL_EVENT_PFX_STOP;
    events[1].frameNr = 4;
    events[1].value1 = 5;
    idle->aniEvents = events;
    idle->numAniEvents = 2;

    auto* world = new zCWorld;
    auto* walker = new zCVob;
    walker->SetVisual(model);
    world->AddVob(walker);
    model->StartAni("S_IDLE");
    ztimer.SetFrameTime(10);
    model->AdvanceAnis();
    ASSERT_EQ(model->startedVobFXList.GetNum(), 1);
    ASSERT_EQ(model->attachedVobList.GetNum(), 1);
    zCVob* fxVob = model->startedVobFXList[0].vob;
    auto* fx = dynamic_cast<zCParticleFX*>(fxVob->GetVisual());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetEmitter(), zCParticleFX::SearchParticleEmitter("DEMO_FIRE"));
    EXPECT_EQ(model->attachedVobList[0].mnode, model->SearchNode("BIP01 HEAD"));
    EXPECT_EQ(fxVob->GetHomeWorld(), world);
    EXPECT_EQ(fxVob->vobTreeNode->GetParent(), walker->vobTreeNode) << "attached below its host";
    EXPECT_EQ(fxVob->dontWriteIntoArchive, 1);
    fxVob->AddRef();
    for (int i = 0; i < 10 && model->startedVobFXList.GetNum() > 0; ++i) {
        ztimer.SetFrameTime(100);
        model->AdvanceAnis();
    }
    EXPECT_EQ(model->startedVobFXList.GetNum(), 0);
    EXPECT_EQ(model->attachedVobList.GetNum(), 0);
    EXPECT_EQ(fx->outputStopped, 1) << "the effect ends once its particles are gone";
    fxVob->Release();

    model->StopAni(idle);
    idle->aniEvents = savedEvents;
    idle->numAniEvents = savedNum;
    world->RemoveVob(walker);
    walker->Release();
    delete world;
    model->Release(); // and the prototype with it
}

TEST_F(ProgramTest, TheBatchConversionCompilesTheDemosMeshesAndModels) {
    ASSERT_NE(manager, nullptr);
    manager->Tool_ConvertData();
    const CGameManager::zTConvertCounts& n = manager->GetConvertCounts();
    // every model script and morph mesh the demo ships
    int scripts = 0, morphs = 0;
    for (const auto& e : fs::directory_iterator(fs::path(root) / "data/anims")) {
        const std::string ext = e.path().extension().string();
        scripts += ext == ".MDS";
        morphs += ext == ".MMS";
    }
    ASSERT_GT(scripts, 0);
    EXPECT_EQ(n.models, scripts);
    EXPECT_EQ(n.morphMeshes, morphs);
    EXPECT_GE(n.meshes, 6) << "every 3D Studio mesh outside the levels";
    for (const char* compiled :
         {"data/meshes/_compiled/DEMO_CRATE.MRM", "data/meshes/_compiled/DEMO_LEVEL.MRM",
          "data/anims/_compiled/WALKER.MSB", "data/anims/_compiled/HUMANS.MSB",
          "data/anims/_compiled/HUM_BODY_NAKED0.mdm", "data/anims/_compiled/HUM_BODY_COAT0.mdm"})
        EXPECT_TRUE(fs::exists(fs::path(root) / compiled)) << compiled;
}

TEST_F(ProgramTest, TheMenusSoundThroughTheSoundSystem) {
    ASSERT_NE(manager, nullptr);
    // the demo's sound script: its configuration and the menus' sounds
    EXPECT_EQ(zCActiveSnd::maxChannels, 32);
    ASSERT_NE(zCMenu::browseSnd, nullptr);
    ASSERT_NE(zCMenu::selectSnd, nullptr);
    ASSERT_NE(zCMenu::escSnd, nullptr);
    // a selection moving in the main menu plays the browse wave
    zCMenu* main = zCMenu::Create("MENU_MAIN");
    ASSERT_NE(main, nullptr);
    soundlib::ClearRecords();
    soundlib::SetRecording(true);
    main->HandleEvent(0xD0); // down
    soundlib::SetRecording(false);
    main->Release();
    const std::vector<std::string> records = soundlib::Records();
    soundlib::ClearRecords();
    const std::string browse = std::to_string(fs::file_size(fs::path(root) / "data/sound/MENU_BROWSE.WAV"));
    auto has = [&](const std::string& prefix, const std::string& part) {
        for (const std::string& r : records)
            if (r.rfind(prefix, 0) == 0 && r.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("AIL_set_sample_file", " " + browse + " ")) << "the browse wave";
    EXPECT_TRUE(has("AIL_start_sample", ""));
}

TEST_F(ProgramTest, TheGamesFactoryMakesGameWorldsAndCharacters) {
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(zfactory, nullptr);
    ASSERT_EQ(zfactory->_GetClassDef(), &oCObjectFactory::classDef);
    // an engine request for a world: the game world, with the barrier outdoors and the engine
    // world's indoor sky
    zCWorld* world = zfactory->CreateWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->_GetClassDef(), &oCWorld::classDef);
    EXPECT_NE(dynamic_cast<oCSkyControler_Barrier*>(world->GetSkyControlerOutdoor()), nullptr);
    EXPECT_NE(dynamic_cast<zCSkyControler_Indoor*>(world->GetSkyControlerIndoor()), nullptr);
    zCSkyControler* skies[] = {world->GetSkyControlerIndoor(), world->GetSkyControlerOutdoor()};
    for (zCSkyControler* sky : skies)
        sky->AddRef();
    world->Release();
    for (zCSkyControler* sky : skies) {
        EXPECT_EQ(sky->GetRefCtr(), 1) << "the world let its sky go once";
        sky->Release();
    }
    oCNpc* npc = static_cast<oCObjectFactory*>(zfactory)->CreateNpc(-1);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->_GetClassDef(), &oCNpc::classDef);
    npc->Release();

    // the options' focus highlight reached the focus modes at start-up, and so do changes
    EXPECT_EQ(oCNpcFocus::s_iHightlightMeleeFocus, zoptions->ReadInt("GAME", "highlightMeleeFocus", 0));
    const int melee = oCNpcFocus::s_iHightlightMeleeFocus, interact = oCNpcFocus::s_bHighlightInteractFocus;
    oCGameLink::S_Get().SetFocusHighlight(3, 1);
    EXPECT_EQ(oCNpcFocus::s_iHightlightMeleeFocus, 3);
    EXPECT_EQ(oCNpcFocus::s_bHighlightInteractFocus, 1);
    oCGameLink::S_Get().SetFocusHighlight(melee, interact);
}

// A keyboard that holds one logical key.
struct tHeldKey : zCInput {
    unsigned short held = 0;
    float GetState(unsigned short key) override { return key == held ? 1.0f : 0.0f; }
    void ProcessInputEvents() override {}
};

TEST_F(ProgramTest, TheFirstPersonEyeStaysAtTheHeadWhileTheHeroStands) {
    ASSERT_NE(manager, nullptr);
    const zTAICameraLinks links = zCAICamera::S_GetLinks();
    ASSERT_NE(links.targetIsStanding, nullptr);
    // a hero on the demo's human model in a world of its own, with the camera behind it
    auto world = std::make_unique<zCWorld>();
    auto* hero = new oCNpc;
    hero->attribute[NPC_ATR_HITPOINTS] = 10;
    hero->SetVisual(zSTRING("HUMANS.MDS"));
    auto* model = dynamic_cast<zCModel*>(hero->GetVisual());
    ASSERT_NE(model, nullptr) << "the demo's human model";
    world->AddVob(hero);
    hero->InitHumanAI();
    oCNpc::player = hero;
    oCAniCtrl_Human* controller = hero->GetAnictrl();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(links.targetIsStanding(hero), 1) << "its stand plays";
    auto* camVob = new zCVob;
    camVob->SetPositionWorld(zVEC3(0, 200, -300));
    world->AddVob(camVob);
    zCAICamera* cam = zCAICamera::Create();
    cam->SetVob(camVob);
    cam->SetTarget(hero);
    cam->curMode = "CAMMODFIRSTPERSON";
    zCMovementTracker* tracker = cam->moveTracker;
    tracker->Update();
    tracker->frameTime = 1; // the eye goes there in one frame

    zCInput* savedInput = zinput;
    tHeldKey forward;
    forward.held = 3; // keyUp
    zinput = &forward;
    cam->AI_FirstPerson();
    const zVEC3 still = zCPathSearch::GetReport()->endPos;
    EXPECT_LT((still - (tracker->headPos + zVEC3(0, 10, 0))).Length(), 1.0f) << "the eye at the head";

    // walking off: the eye leads the head
    controller->_Forward();
    ztimer.frameTimeFloat = 40;
    for (int i = 0; i < 10; ++i)
        model->AdvanceAnis();
    EXPECT_EQ(links.targetIsStanding(hero), 0);
    cam->AI_FirstPerson();
    const zVEC3 lead = zCPathSearch::GetReport()->endPos - still;
    EXPECT_NEAR(lead * hero->GetAtVectorWorld(), 28, 1.0f);
    zinput = savedInput;

    cam->Release();
    world->RemoveVob(camVob);
    camVob->Release();
    oCNpc::player = nullptr;
    world->RemoveVob(hero);
    hero->Release();
}

TEST_F(ProgramTest, TheCharacterMessagesAreRegisteredAndTheLinkAnswersForTheHero) {
    ASSERT_NE(manager, nullptr);
    for (const char* name :
         {"oCNpcMessage", "oCMsgMovement", "oCMsgWeapon", "oCMsgAttack", "oCMsgUseItem", "oCMsgState",
          "oCMsgManipulate", "oCMsgConversation", "oCMsgMagic", "oCMsgDamage", "zCEvMsgCutscene"}) {
        zCClassDef* def = zCClassDef::GetClassDef(name);
        ASSERT_NE(def, nullptr) << name;
        EXPECT_TRUE(zCObject::CheckInheritance(&zCEventMessage::classDef, def)) << name;
        EXPECT_FALSE(def->IsAbstract()) << name;
    }

    // a hero of the test's own, in a world
    oCGameLink& link = oCGameLink::S_Get();
    auto* hero = new oCNpc;
    hero->SetAsPlayer();
    zCWorld* world = new zCWorld;
    world->AddVob(hero);
    hero->SetBodyState(BS_LIE);
    hero->SetBodyStateModifier(BS_MOD_TRANSFORMED);
    const int state = link.GetHeroBodyState();
    EXPECT_EQ(state & 0x7F, BS_LIE);
    EXPECT_EQ(state & 0x3F80, static_cast<int>(BS_MOD_TRANSFORMED));
    EXPECT_FALSE(link.HeroHasEventManager());
    zCEventManager* em = hero->GetEM();
    EXPECT_TRUE(link.HeroHasEventManager());
    link.SendHeroCallScript(42);
    ASSERT_EQ(em->GetNumMessages(), 1);
    zCEventMessage* msg = em->GetEventMessage(0);
    ASSERT_EQ(msg->_GetClassDef(), &oCMsgManipulate::classDef);
    EXPECT_EQ(msg->GetSubType(), oCMsgManipulate::EV_CALLSCRIPT);
    EXPECT_EQ(static_cast<oCMsgManipulate*>(msg)->targetState, 42);
    world->RemoveVob(hero);
    oCNpc::player = nullptr;
    hero->Release();
    world->Release();
}

// The program's link locks a fixture hero's movement and answers the talking queries from the
// partners StartTalkingWith makes; the installed hooks sense, talk and collect the hero's focus.
TEST_F(ProgramTest, TheCutsceneClassesAreRegisteredAndACutscenesStopEndsTheDemosCameraPath) {
    ASSERT_NE(manager, nullptr);
    struct Row {
        const char* name;
        const char* base;
        int version;
    } rows[] = {{"zCCSBlockBase", "zCObject", 0},  {"zCCSAtomicBlock", "zCCSBlockBase", 0},
                {"zCCSBlock", "zCCSBlockBase", 0}, {"zCCSSyncBlock", "zCCSBlock", 0},
                {"zCCSRole", "zCObject", 3},       {"zCCutscene", "zCCSBlock", 3},
                {"zCCSProps", "zCObject", 3},      {"oCCSProps", "zCCSProps", 1},
                {"zCCSPoolItem", "zCObject", 0},   {"zCEvMsgCutscene", "zCEventMessage", 0},
                {"zCCSCutsceneContext", "zCCutscene", 1}, {"zCCSLib", "zCObject", 0},
                {"zCCSManager", "zCObject", 1},    {"oCCSManager", "zCCSManager", 0},
                {"zCCSPlayer", "zCObject", 1},     {"oCCSPlayer", "zCCSPlayer", 0},
                {"oCCSTrigger", "zCTrigger", 0}};
    for (const Row& r : rows) {
        zCClassDef* def = zCClassDef::GetClassDef(r.name);
        ASSERT_NE(def, nullptr) << r.name;
        EXPECT_EQ(def->GetBaseClassName(), r.base) << r.name;
        EXPECT_EQ(def->GetArchiveVersion(), r.version) << r.name;
        EXPECT_EQ(def->IsAbstract(), std::string(r.name) == "zCCSBlockBase") << r.name;
    }

    // the demo level's camera path, playing before the active camera
    const std::string file = testsupport::ReadFileBytes(root + "/data/worlds/DEMO_CAMPATH.ZEN");
    zCArchiveStreamMemory stream(file.data(), file.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(arc, nullptr);
    std::vector<zCObject*> objects;
    while (zCObject* o = arc->ReadObject(nullptr))
        objects.push_back(o);
    arc->Close();
    arc->Release();
    ASSERT_EQ(objects.size(), 2u);
    auto* path = dynamic_cast<zCCSCamera*>(objects[1]);
    ASSERT_NE(path, nullptr);
    auto* world = new zCWorld;
    world->AddVob(path);
    zCCamera* savedCam = zCCamera::activeCam;
    zCCamera cam;
    auto* camVob = new zCVob;
    camVob->SetPositionWorld(zVEC3(0, 150, -1900));
    cam.connectedVob = camVob;
    zCCamera::activeCam = &cam;
    const zVEC3 before = camVob->GetPositionWorld();
    auto play = [&] {
        path->GetEM()->OnMessage(new zCCSCamera_EventMsg(EV_CAM_PLAY), nullptr);
        zCEventManager::DoFrameActivity();
        for (int frame = 0; frame < 20; ++frame) {
            ztimer.frameTimeFloat = 100;
            path->OnTick();
        }
        ASSERT_TRUE(path->started);
        ASSERT_GT((camVob->GetPositionWorld() - before).Length(), 100.0f) << "the path moves the camera";
    };
    auto send = [&](zCEvMsgCutscene::TCutsceneSubType sub) {
        path->GetEM()->OnMessage(new zCEvMsgCutscene(sub), nullptr);
        zCEventManager::DoFrameActivity();
    };

    play();
    send(zCEvMsgCutscene::EV_CS_RESUME);
    EXPECT_TRUE(path->started) << "only a stop or an interrupt ends it";
    send(zCEvMsgCutscene::EV_CS_STOP);
    EXPECT_FALSE(path->started) << "the cutscene's stop ends the path";
    EXPECT_GT((camVob->GetPositionWorld() - before).Length(), 100.0f) << "an ambient path leaves the camera";

    // filmed for a global cutscene, the path gives the camera back where it was
    auto* cutscene = new zCCutscene;
    cutscene->properties->globalCutscene = 1;
    camVob->SetPositionWorld(before);
    play();
    path->GetEM()->SetCutscene(cutscene);
    send(zCEvMsgCutscene::EV_CS_INTERRUPT);
    EXPECT_FALSE(path->started) << "an interrupt ends it as well";
    EXPECT_LT((camVob->GetPositionWorld() - before).Length(), 0.01f);
    path->GetEM()->SetCutscene(nullptr);
    EXPECT_EQ(cutscene->GetRefCtr(), 1);
    cutscene->Release();

    zCCamera::activeCam = savedCam;
    zCCSCamera::S_ResetCamState();
    camVob->Release();
    world->RemoveVob(path);
    for (zCObject* o : objects)
        o->Release();
    world->Release();
}

// After a new game the hero is the active player's vob; a cutscene context read from a cutscene
// file of the copy's cutscene directory binds the demo's Aldo as its main role, plays his step
// to its end on his own event manager and lets him go; the copy's output-unit library holds every
// line the demo scripts name, each with its sound, and its binary form, written beside it, reads
// back as the same library.
TEST_F(ProgramTest, TheHeroIsTheActivePlayerAndACutsceneContextPlaysAldoFromTheDemosFiles) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->IsActive(), 1);
    EXPECT_EQ(active->GetPlayerVob(), hero);
    const int heroRefs = hero->GetRefCtr();
    active->SetPlayerVob(nullptr);
    EXPECT_EQ(hero->GetRefCtr(), heroRefs - 1) << "the record holds the hero";
    active->SetPlayerVob(hero);

    // Aldo beside the hero, and a cutscene of one step for him: wait 0.3 s
    auto* aldo = new oCNpc;
    aldo->InitByScript(parser.GetIndex(zSTRING("FARMER_ALDO")), 0);
    zVEC3 at = hero->GetPositionWorld() + zVEC3(200, 0, 0);
    aldo->Enable(at);
    ASSERT_EQ(aldo->GetHomeWorld(), ogame->GetWorld());
    {
        auto* cs = new zCCutscene;
        cs->NewRole("FARMER_ALDO");
        auto* step = new zCCSSyncBlock;
        auto* wait = new zCCSAtomicBlock;
        wait->SetCommand(new oCMsgState(oCMsgState::EV_WAIT, 300.0f));
        step->InsertBlock(wait, 0);
        cs->InsertBlock(step, 0);
        const std::string bytes = arcfix::WriteToMemory(cs, zARC_MODE_ASCII);
        cs->Release();
        testsupport::WriteFileBytes(root + "/data/scripts/content/cutscene/ALDO_WAITS.CS", bytes);
        zFILE::FlushDirectoryCache();
    }
    auto* ctx = new zCCSCutsceneContext(zSTRING("ALDO_WAITS.CS"));
    ASSERT_EQ(ctx->IsLoaded(), 1);
    auto* player = new zCCSPlayer;
    ctx->SetOwnerPlayer(player);
    ctx->SetStage(aldo);
    ASSERT_EQ(ctx->AddMainRole(aldo), 1);
    zCEventManager* em = aldo->GetEM();
    const float savedTotal = ztimer.totalTimeFloat, savedFrame = ztimer.frameTimeFloat;
    ASSERT_EQ(ctx->Play(aldo->GetPositionWorld()), 1);
    zSTRING result;
    EXPECT_EQ(ctx->GetLastPlayResult(result), zCCSCutsceneContext::CS_PLAY_STARTPLAY);
    EXPECT_EQ(em->GetCutscene(), ctx);
    EXPECT_TRUE(em->GetCutsceneMode()) << "his event manager is in cutscene mode";
    int frames = 0;
    for (; frames < 50 && !ctx->IsFinished(); ++frames) {
        ztimer.frameTimeFloat = 100;
        ztimer.totalTimeFloat += 100;
        zCEventManager::DoFrameActivity();
        ctx->Play(aldo->GetPositionWorld());
    }
    EXPECT_TRUE(ctx->IsFinished()) << "the step ran out after " << frames << " frames";
    EXPECT_GE(frames, 3) << "not before its 0.3 s";
    EXPECT_EQ(ctx->GetLastPlayResult(result), zCCSCutsceneContext::CS_PLAY_STOP);
    EXPECT_EQ(em->GetCutscene(), nullptr) << "he is let go";
    EXPECT_FALSE(em->GetCutsceneMode());
    EXPECT_EQ(ctx->mainRoleVob, nullptr);
    ztimer.totalTimeFloat = savedTotal;
    ztimer.frameTimeFloat = savedFrame;
    ctx->Release();
    player->Release();

    // the demo's output-unit library: the lines the scripts name, Aldo's and voice 3's
    const std::string dir = root + "/data/scripts/content/cutscene/";
    auto binFile = [&]() -> std::string {
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            for (char& c : n)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (n == "OU.BIN") return e.path().string();
        }
        return std::string();
    };
    if (!binFile().empty()) fs::remove(binFile());
    zFILE::FlushDirectoryCache();
    std::set<std::string> tokens = {"DIA_ALDO_HELLO_15_00", "DIA_ALDO_HELLO_03_01", "SVM_3_GREETINGS",
                                    "SVM_3_SMALLTALK01", "SVM_3_HELP", "SVM_3_GOODBYE"};
    for (const auto& e : fs::recursive_directory_iterator(root + "/data/scripts")) {
        if (!e.is_regular_file() || e.path().extension() != ".d") continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // every quoted DIA_ or SVM_ name
        for (std::size_t q = text.find('"'); q != std::string::npos; q = text.find('"', q + 1)) {
            std::size_t end = q + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            const std::string name = text.substr(q + 1, end - q - 1);
            if (end == text.size() || text[end] != '"' || name.size() < 5) continue;
            if (name.rfind("DIA_", 0) != 0 && name.rfind("SVM_", 0) != 0) continue;
            tokens.insert(name);
            q = end;
        }
    }
    auto* lib = new zCCSManager;
    lib->LibForceToLoad();
    ASSERT_EQ(lib->LibIsLoaded(), 1);
    ASSERT_GT(lib->GetLibrary()->GetNum(), 0) << "ou.csl was read";
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token);
        const int unit = lib->LibValidateOU(zSTRING(token.c_str()));
        ASSERT_GE(unit, 0);
        zCCSBlock* block = lib->LibGet(unit);
        ASSERT_NE(block, nullptr);
        auto* atomic = dynamic_cast<zCCSAtomicBlock*>(block->GetChild(0));
        ASSERT_NE(atomic, nullptr);
        auto* line = dynamic_cast<oCMsgConversation*>(atomic->GetCommand());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetSubType(), oCMsgConversation::EV_PLAYANISOUND);
        EXPECT_FALSE(line->text.IsEmpty()) << "a subtitle";
        EXPECT_EQ(line->name.ToStdString(), token + ".WAV");
        EXPECT_TRUE(fs::exists(root + "/data/sound/" + token + ".WAV")) << "its sound";
    }
    const std::string bin = binFile();
    ASSERT_FALSE(bin.empty()) << "ou.bin is written beside ou.csl";
    EXPECT_NE(testsupport::ReadFileBytes(bin).find("BIN_SAFE"), std::string::npos);
    auto* again = new zCCSManager;
    again->LibLoad(zCCSManager::zLIB_BINARY);
    ASSERT_EQ(again->GetLibrary()->GetNum(), lib->GetLibrary()->GetNum());
    for (int i = 0; i < lib->GetLibrary()->GetNum(); ++i)
        EXPECT_EQ(arcfix::WriteToMemory(again->LibGet(i), zARC_MODE_ASCII),
                  arcfix::WriteToMemory(lib->LibGet(i), zARC_MODE_ASCII))
            << i;
    again->Release();
    lib->Release();

    LeaveTheLevel();
    aldo->Release();
}

// A new game's session holds the game's cutscene manager with the demo's library loaded at once
// ("ou.bin" written beside "ou.csl"), the level's player is the game's, and the level's start-up
// has Aldo start the opening scene: it binds him as its main role and waits for the trigger
// north of the start point; triggered, it binds the hero as the player and its camera path and
// plays as a global cutscene that the game link reports and cancels; its history entry refuses
// it from then on.
TEST_F(ProgramTest, ANewGameStartsTheOpeningSceneOnAldoAndTheLinkCancelsIt) {
    ASSERT_NE(manager, nullptr);
    const std::string dir = root + "/data/scripts/content/cutscene/";
    zFILE::FlushDirectoryCache();
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    auto* man = dynamic_cast<oCCSManager*>(ogame->GetCutsceneManager());
    ASSERT_NE(man, nullptr) << "the game's manager";
    EXPECT_EQ(man->LibIsLoaded(), 1);
    bool bin = false;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        for (char& c : n)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        bin = bin || n == "OU.BIN";
    }
    EXPECT_TRUE(bin) << "the library was loaded with the session; its binary lies beside it";
    EXPECT_EQ(man->GetNumOfShortCom(), 24);
    auto* player = dynamic_cast<oCCSPlayer*>(ogame->GetWorld()->GetCutscenePlayer());
    ASSERT_NE(player, nullptr) << "the world's player is the game's";
    EXPECT_EQ(player->GetOwnerManager(), man);
    EXPECT_TRUE(link.HasCutscenePlayer());

    // the level's start-up inserted Aldo at his field; his work's first step queues the scene,
    // which starts with him as main role
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr) << "Aldo stands in the level";
    EXPECT_EQ(aldo->GetHomeWorld(), ogame->GetWorld());
    zCWaypoint* field = ogame->GetWorld()->GetWayNet()->GetWaypoint(zSTRING("WP_ALDO_FIELD"));
    ASSERT_NE(field, nullptr);
    EXPECT_LT((aldo->GetPositionWorld() - field->GetPositionWorld()).Length(), 200.0f) << "at his field";
    for (int i = 0; i < 5 && !player->GetStartedCutscene(aldo); ++i) {
        aldo->state.DoAIState();
        zCEventManager::DoFrameActivity();
    }
    zCCSCutsceneContext* scene = player->GetStartedCutscene(zSTRING("DEMO_INTRO.CS"));
    ASSERT_NE(scene, nullptr) << "the opening scene runs";
    // his work is the day's entry of his routine; it lets the hero talk to him and greets him
    EXPECT_EQ(aldo->state.GetRoutineName(), "RTN_START_1");
    EXPECT_EQ(aldo->state.GetLastRoutineState(), parser.GetIndex(zSTRING("ZS_FARMERWORK")));
    EXPECT_EQ(aldo->GetPerceptionFunc(19), parser.GetIndex(zSTRING("B_ASSESSTALK")));
    EXPECT_EQ(aldo->GetPerceptionFunc(1), parser.GetIndex(zSTRING("ZS_GREETPLAYER")));
    EXPECT_EQ(scene->mainRoleVob, aldo);
    EXPECT_TRUE(scene->properties->globalCutscene);
    // the villagers stand out of the hero's sight: his focus at the start point is what lies
    // ahead of him to take
    oCNpc::player->CollectFocusVob(1);
    EXPECT_NE(dynamic_cast<oCItem*>(oCNpc::player->GetFocusVob()), nullptr)
        << (oCNpc::player->GetFocusVob() ? oCNpc::player->GetFocusVob()->GetVobName().ToChar() : "nothing");
    EXPECT_FALSE(link.IsGlobalCutscenePlaying()) << "it waits for its trigger";
    zSTRING name("DEMO_INTRO.CS");
    EXPECT_EQ(man->PoolAllowedToStart(name), 1);
    auto pass = [&] {
        player->timeSinceProcess = zCCSPlayer::kProcessInterval;
        player->Process();
    };
    pass();
    EXPECT_FALSE(link.IsGlobalCutscenePlaying());
    auto* trigger = dynamic_cast<oCCSTrigger*>(ogame->GetWorld()->SearchVobByName("DEMO_INTRO_TRIGGER"));
    ASSERT_NE(trigger, nullptr) << "the cutscene trigger north of the start point";
    trigger->TriggerTarget(oCNpc::player);
    pass();
    EXPECT_TRUE(link.IsGlobalCutscenePlaying());
    EXPECT_NE(scene->roleVobList.Search(oCNpc::player), -1) << "the hero is bound as the player";
    EXPECT_EQ(man->PoolHasFlags(name, zCCSPoolItem::zCS_POOL_STARTED), 1);
    EXPECT_EQ(man->PoolNumPlayed(name), 1);
    EXPECT_NE(ogame->GetWorld()->SearchVobByName("DEMO_CAMPATH"), nullptr) << "its camera path joined the level";
    EXPECT_TRUE(link.TryToCancelGlobalCutscene());
    EXPECT_FALSE(link.IsGlobalCutscenePlaying());
    EXPECT_EQ(player->GetStartedCutscene(zSTRING("DEMO_INTRO.CS")), nullptr);
    EXPECT_EQ(man->PoolAllowedToStart(name), 0) << "it plays once in a game";
    zSTRING again("DEMO_INTRO");
    EXPECT_EQ(player->StartCutscene(again, aldo), nullptr);

    LeaveTheLevel();
}

TEST_F(ProgramTest, ANewGameGivesAldoHisGoodsAndTheTradeManagerHisReaction) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCTradeManager* trade = ogame->GetTradeManager();
    ASSERT_NE(trade, nullptr) << "made with the session";
    EXPECT_EQ(trade->GetNumModules(), 1) << "the demo's one reaction";
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr);
    auto index = [](const char* name) { return parser.GetIndex(zSTRING(name)); };
    // his instance laid out his goods when the start-up inserted him
    EXPECT_EQ(aldo->inventory.GetAmount(index("ITLSTORCH")), 1);
    EXPECT_EQ(aldo->inventory.GetAmount(index("ITKE_LOCKPICK")), 1);
    EXPECT_EQ(aldo->inventory.GetAmount(index("ITFO_APPLE")), 3);
    // food handed to him finds his reaction, which puts up two gold pieces
    oCItem* apple = aldo->IsInInv(index("ITFO_APPLE"), 1);
    ASSERT_NE(apple, nullptr);
    oCItemReactModule* module = trade->GetModule(oCNpc::player, aldo, apple);
    ASSERT_NE(module, nullptr);
    int instance = -1, amount = 0;
    module->GetOfferedInstance(instance, amount);
    EXPECT_EQ(instance, index("ITMI_GOLD"));
    EXPECT_EQ(amount, 2);
    EXPECT_EQ(trade->GetModule(oCNpc::player, aldo, aldo->IsInInv(index("ITLSTORCH"), 1)), nullptr)
        << "a torch is no food";
    EXPECT_EQ(oServices::Life().GetTradeModule(oCNpc::player, aldo, apple), module)
        << "the characters reach the same module";
    for (const char* name : {"SELF", "OTHER", "ITEM"}) parser.SetInstance(zSTRING(name), nullptr);

    LeaveTheLevel();
}

// The trade screen tells prices: each of Aldo's goods carries its value in the last row of its
// information panel, and a purchase refused for lack of gold is told on the screen.
TEST_F(ProgramTest, AldosGoodsShowTheirPricesAndARefusedPurchaseIsTold) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr);
    for (const char* name : {"ITLSTORCH", "ITKE_LOCKPICK", "ITFO_APPLE"}) {
        SCOPED_TRACE(name);
        oCItem* item = aldo->IsInInv(parser.GetIndex(zSTRING(name)), 1);
        ASSERT_NE(item, nullptr);
        EXPECT_GT(item->GetValue(), 0);
        EXPECT_EQ(item->GetCount(5), item->GetValue())
            << "the panel draws the value only where the row counts";
        EXPECT_FALSE(item->GetText(5).IsEmpty());
    }

    zCView* shown = ogame->GetDialogView(oCGame::GAME_VIEW_SCREEN);
    ASSERT_NE(shown, nullptr);
    auto texts = [&] {
        std::string all;
        for (zCList<zCViewText>* n = shown->textList.GetNextInList(); n; n = n->GetNextInList())
            all += n->GetData()->text.ToStdString() + "\n";
        return all;
    };
    const std::string before = texts();
    parser.CallFunc(zSTRING("PLAYER_TRADE_NOT_ENOUGH_GOLD"));
    EXPECT_NE(texts(), before);
    EXPECT_NE(texts().find("gold"), std::string::npos) << texts();

    LeaveTheLevel();
}

// A new game: the level's set-up gives Aldo the hut; the hero placed on its floor stands in its
// sector, his frame takes the room, and Aldo's work state finds him in it and warns him.
TEST_F(ProgramTest, ANewGameGivesAldoTheHutAndFindsTheHeroInIt) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCPortalRoomManager* rooms = ogame->GetPortalRoomManager();
    ASSERT_NE(rooms, nullptr) << "made by the session's start-up";
    const int hut = rooms->GetPortalRoomIndex("HUT");
    ASSERT_GE(hut, 0) << "the level's set-up assigned the hut";
    EXPECT_EQ(rooms->GetPortal(hut)->ownerNpc, "FARMER_ALDO");
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr);
    EXPECT_EQ(rooms->GetPortal(hut)->GetOwnerNpc(), aldo);
    EXPECT_TRUE(oServices::Life().HintTargetInPortalRoom());

    oCNpc* hero = oCNpc::player;
    EXPECT_EQ(rooms->IsPlayerInMyRoom(aldo), 0) << "the hero starts outdoors";
    // placed there through the hut's wall
    const int stat = hero->GetCollDetStat(), dyn = hero->GetCollDetDyn();
    hero->SetCollDet(0);
    hero->SetPositionWorld(zVEC3(-1050, 93, 37));
    hero->SetCollDetStat(stat);
    hero->SetCollDetDyn(dyn);
    hero->CalcGroundPoly();
    ASSERT_NE(hero->GetSectorNameVobIsIn(), nullptr);
    EXPECT_STREQ(hero->GetSectorNameVobIsIn(), "HUT");
    hero->ProcessNpc();
    EXPECT_EQ(rooms->GetCurPlayerPortalRoomOwner(), aldo) << "the hero's frame took the room";
    EXPECT_EQ(rooms->IsPlayerInMyRoom(aldo), 1) << "what \"Npc_IsPlayerInMyRoom\" answers for Aldo";
    zCPar_Symbol* warns = parser.GetSymbol(zSTRING("ALDOWARNSHERO"));
    ASSERT_NE(warns, nullptr);
    int warned = 0;
    for (int i = 0; i < 5 && !warned; ++i) {
        aldo->state.DoAIState();
        // his opening scene waits for its trigger: it goes, and his work goes on
        if (zCEventManager* em = aldo->GetEM(1)) em->KillMessages();
        warns->GetValue(warned, 0);
    }
    EXPECT_EQ(warned, 1) << "his work state found the hero in his hut";
    zCView* v0 = ogame->GetDialogView(0);
    ASSERT_NE(v0, nullptr);
    bool shown = false;
    for (zCList<zCViewText>* n = v0->textList.GetNextInList(); n; n = n->GetNextInList())
        shown = shown || n->GetData()->text == "Aldo: Get out of my hut!";
    EXPECT_TRUE(shown) << "and warned him on the screen";

    LeaveTheLevel();
}

TEST_F(ProgramTest, TheLinkLocksTheHerosMovementAndAnswersTheTalkingQueries) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    auto* hero = new oCNpc;
    hero->SetAsPlayer();
    auto* partner = new oCNpc;
    zCWorld* world = new zCWorld;
    world->AddVob(hero);
    world->AddVob(partner);
    partner->SetPositionWorld(zVEC3(0, 0, 200));

    link.SetHeroMovLock(1);
    EXPECT_EQ(hero->IsMovLock(), 1);
    link.SetHeroMovLock(0);
    EXPECT_EQ(hero->IsMovLock(), 0);

    EXPECT_FALSE(link.IsHeroTalking());
    hero->StartTalkingWith(partner);
    EXPECT_TRUE(link.IsHeroTalking());
    EXPECT_EQ(partner->GetTalkingWith(), hero);
    EXPECT_FALSE(link.IsPartnerInTalkState()) << "the partner runs no state";
    partner->StopTalkingWith();
    EXPECT_FALSE(link.IsHeroTalking()) << "stopping on either side ends it for both";

    // the hero's frame collects his focus through his controller: the partner in front
    partner->attribute[NPC_ATR_HITPOINTS] = 10;
    partner->sensesRange = 1000;
    auto* heroAI = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
    ASSERT_NE(heroAI, nullptr);
    heroAI->CheckFocusVob(1);
    EXPECT_EQ(hero->GetFocusNpc(), oCNpcFocus::focus ? partner : nullptr);
    partner->senses = 4;
    EXPECT_EQ(partner->CanSense(hero), 1) << "by smell within the range";

    hero->ClearFocusVob();
    hero->SetEnemy(nullptr);
    hero->ClearVobList();
    world->RemoveVob(hero);
    world->RemoveVob(partner);
    oCNpc::player = nullptr;
    hero->Release();
    partner->Release();
    world->Release();
}

// The installed link answers the menus' checks from the characters: the game mode of the steal
// and plunder screens and the open inventory of a hero of the test's own.
TEST_F(ProgramTest, TheLinkAnswersTheGameModeAndTheHerosOpenInventory) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    auto* hero = new oCNpc;
    hero->SetAsPlayer();
    EXPECT_FALSE(link.IsHeroInventoryOpen());
    hero->inventory.Open(4096, 0, 0);
    EXPECT_TRUE(link.IsHeroInventoryOpen());
    for (const int mode : {1, 2, 0}) {
        oCNpc::game_mode = mode;
        EXPECT_EQ(link.GetNpcGameMode(), mode);
    }
    hero->inventory.Close();
    EXPECT_FALSE(link.IsHeroInventoryOpen());
    oCNpc::player = nullptr;
    hero->Release();
}

// The hero on the demo's human model draws its fake sword and puts it back: the draw and sheathe
// animations' tags, as the model's advance collects them, move the sword between its holster and
// the hand and play the metal draw sounds through the sound system; a torch is lit and dropped.
TEST_F(ProgramTest, TheDemoHerosDrawAnimationMovesItsSwordFromTheHolsterToTheHand) {
    ASSERT_NE(manager, nullptr);
    auto world = std::make_unique<zCWorld>();
    auto* hero = new oCNpc;
    hero->attribute[NPC_ATR_HITPOINTS] = 10;
    hero->SetVisual(zSTRING("HUMANS.MDS"));
    auto* model = dynamic_cast<zCModel*>(hero->GetVisual());
    ASSERT_NE(model, nullptr);
    world->AddVob(hero);
    hero->SetAsPlayer();
    ASSERT_NE(hero->GetAnictrl(), nullptr);
    zsound->SetListener(hero);

    // a fake one-handed sword of metal, put into the inventory
    auto* sword = new oCItem;
    sword->instanceIndex = 1; // an inventory takes only items of an instance
    sword->mainflag = ITM_CAT_NF;
    sword->flags = ITM_CAT_NF | 0x4000;
    sword->SetSoundMaterial(SND_MAT_METAL);
    oCItem* kept = hero->PutInInv(sword);
    sword->Release();
    ASSERT_EQ(kept, sword);
    hero->EquipWeapon(sword);
    ASSERT_EQ(hero->GetSlotItem(zSTRING(NPC_NODE_SWORD)), sword);

    soundlib::ClearRecords();
    soundlib::SetRecording(true);
    auto play = [&](const char* ani) {
        ASSERT_NE(model->GetAniFromAniName(zSTRING(ani)), nullptr) << ani;
        model->StartAni(zSTRING(ani), 0);
        ztimer.frameTimeFloat = 40;
        for (int i = 0; i < 20; ++i) {
            model->AdvanceAnis();
            hero->DoDoAniEvents();
        }
    };
    play("T_MOVE_2_1HMOVE");
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_1HS);
    EXPECT_EQ(hero->GetRightHand(), sword) << "drawn";
    EXPECT_EQ(hero->IsSlotFree(zSTRING(NPC_NODE_SWORD)), 1);
    play("T_1HMOVE_2_MOVE");
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
    EXPECT_EQ(hero->GetSlotItem(zSTRING(NPC_NODE_SWORD)), sword) << "sheathed";
    EXPECT_EQ(hero->GetRightHand(), nullptr);
    soundlib::SetRecording(false);
    const std::vector<std::string> records = soundlib::Records();
    soundlib::ClearRecords();
    auto played = [&](const char* file) {
        const std::string size =
            " " + std::to_string(fs::file_size(fs::path(root) / "data/sound" / file)) + " ";
        for (const std::string& r : records)
            if ((r.rfind("AIL_set_3D_sample_file", 0) == 0 || r.rfind("AIL_set_sample_file", 0) == 0) &&
                (r + " ").find(size) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(played("DRAWSOUND_ME.WAV"));
    EXPECT_TRUE(played("UNDRAWSOUND_ME.WAV"));
    EXPECT_FALSE(played("DRAWSOUND_WO.WAV")) << "the sword is of metal";

    // a torch lit into the left hand and dropped into the world
    auto* torch = new oCItem;
    torch->instanceIndex = 2;
    torch->flags = ITM_FLAG_TORCH;
    hero->PutInInv(torch);
    torch->Release();
    // the running session, but its game world makes every item a burning torch
    struct BurningTorches : oCGameSessionService {
        oCItem* CreateItem(int) override {
            auto* burning = new oCItem;
            burning->flags = ITM_FLAG_TORCH;
            burning->SetObjectName(NPC_BURNTORCH_INSTANCE);
            return burning;
        }
    } torches;
    oCSessionService* const installedSession = &oServices::Session();
    oServices::SetSession(&torches);
    EXPECT_EQ(hero->UseItem(torch), 1);
    oCVob* lit = hero->GetLeftHand();
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->GetObjectName(), NPC_BURNTORCH_INSTANCE);
    EXPECT_EQ(hero->IsInInv(torch, 1), nullptr) << "the unlit piece is used";
    lit->AddRef();
    hero->DropAllInHand();
    EXPECT_EQ(hero->GetLeftHand(), nullptr);
    EXPECT_EQ(lit->GetHomeWorld(), world.get()) << "lies in the world";
    world->RemoveVob(lit);
    lit->Release();
    oServices::SetSession(installedSession);

    zsound->SetListener(nullptr);
    oCNpc::player = nullptr;
    world->RemoveVob(hero);
    hero->Release();
}

TEST_F(ProgramTest, EveryKindOfInteractiveObjectIsRegisteredAndReadBackAsItself) {
    ASSERT_NE(manager, nullptr);
    struct Row {
        const char* name;
        const char* base;
        int version;
        bool abstract;
    } const rows[] = {
        {"oCMOB", "oCVob", 2, false},           {"oCMobMsg", "zCEventMessage", 0, false},
        {"oCMobInter", "oCMOB", 3, false},      {"oCMobLockable", "oCMobInter", 0, true},
        {"oCMobContainer", "oCMobLockable", 1, false}, {"oCMobDoor", "oCMobLockable", 1, false},
        {"oCMobBed", "oCMobInter", 0, false},   {"oCMobSwitch", "oCMobInter", 0, false},
        {"oCMobWheel", "oCMobInter", 0, false}, {"oCMobLadder", "oCMobInter", 0, false},
        {"oCMobFire", "oCMobInter", 2, false},  {"oCMobItemSlot", "oCMobInter", 0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        zCClassDef* def = zCClassDef::GetClassDef(zSTRING(r.name));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseClassName(), r.base);
        EXPECT_EQ(def->GetArchiveVersion(), r.version);
        EXPECT_EQ(def->IsAbstract(), r.abstract);
        // oCMobMsg is a message, not a vob of a level file
        if (r.abstract || !zCObject::CheckInheritance(&zCVob::classDef, def)) continue;
        // a level file's object comes back as its own class
        zCObject* made = def->CreateNewInstance();
        ASSERT_NE(made, nullptr);
        const std::string data = arcfix::WriteToMemory(made, zARC_MODE_ASCII);
        made->Release();
        zCObject* back = arcfix::ReadFromMemory(data);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->_GetClassDef(), def);
        back->Release();
    }
}

TEST_F(ProgramTest, TheHumanAIIsRegisteredAndTheSubtitleSwitchesReachTheCharacters) {
    ASSERT_NE(manager, nullptr);
    struct Row {
        const char* name;
        const char* base;
    } rows[] = {
        {"oCAIHuman", "oCAniCtrl_Human"}, {"oCAIHuman_Stand", "zCAIBase"}, {"oCAICamera", "zCAIBase"}};
    for (const Row& r : rows) {
        zCClassDef* def = zCClassDef::GetClassDef(zSTRING(r.name));
        ASSERT_NE(def, nullptr) << r.name;
        EXPECT_EQ(def->GetBaseClassName(), r.base) << r.name;
        zCObject* made = def->CreateNewInstance();
        ASSERT_NE(made, nullptr) << r.name;
        EXPECT_EQ(made->_GetClassDef(), def);
        made->Release();
    }
    // a character's own AI is the human AI
    auto* npc = new oCNpc;
    npc->InitHumanAI();
    EXPECT_NE(dynamic_cast<oCAIHuman*>(npc->GetAI()), nullptr);
    npc->Release();

    // the options' four switches, as CGameManager::ApplySomeSettings hands them on
    oCGameLink& link = oCGameLink::S_Get();
    const int saved[4] = {oCNpc::isEnabledTalkBox, oCNpc::isEnabledTalkBoxPlayer,
                          oCNpc::isEnabledTalkBoxAmbient, oCNpc::isEnabledTalkBoxNoise};
    link.SetTalkBoxes(0, 1, 0, 1);
    EXPECT_EQ(oCNpc::isEnabledTalkBox, 0);
    EXPECT_EQ(oCNpc::isEnabledTalkBoxPlayer, 1);
    EXPECT_EQ(oCNpc::isEnabledTalkBoxAmbient, 0);
    EXPECT_EQ(oCNpc::isEnabledTalkBoxNoise, 1);
    link.SetTalkBoxes(1, 0, 1, 0);
    EXPECT_EQ(oCNpc::isEnabledTalkBox, 1);
    EXPECT_EQ(oCNpc::isEnabledTalkBoxPlayer, 0);
    EXPECT_EQ(oCNpc::isEnabledTalkBoxAmbient, 1);
    EXPECT_EQ(oCNpc::isEnabledTalkBoxNoise, 0);
    link.SetTalkBoxes(saved[0], saved[1], saved[2], saved[3]);
    const int blood = oCNpc::modeBlood;
    link.SetBloodMode(3);
    EXPECT_EQ(oCNpc::modeBlood, 3);
    oCNpc::modeBlood = blood;
}

TEST_F(ProgramTest, TheOptionsBloodDetailReachesTheCharactersClampedWhenTheSettingsApply) {
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(oCGameLink::S_Get().HasSession()) << "the settings reach the characters in a session";
    const int saved = oCNpc::modeBlood;
    const zSTRING before = zoptions->ReadString("GAME", "bloodDetail", "");
    const struct {
        const char* option;
        int mode;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"7", 3}, {"-2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        zoptions->WriteString("GAME", "bloodDetail", c.option);
        manager->ApplySomeSettings();
        EXPECT_EQ(oCNpc::modeBlood, c.mode);
    }
    zoptions->WriteString("GAME", "bloodDetail", before);
    manager->ApplySomeSettings();
    oCNpc::modeBlood = saved;
}

// The fight's messages are the characters' own: their entries are filled without the program.
TEST_F(ProgramTest, TheFightsMessagesHaveTheirHandlers) {
    const oTNpcMessageHandlers& h = oNpcMessageHandlers;
    for (int sub = oCMsgWeapon::EV_DRAWWEAPON; sub <= oCMsgWeapon::EV_EQUIPARMOR; ++sub)
        EXPECT_TRUE(Handles(h.weapon[sub])) << "weapon " << sub;
    for (int sub : {oCMsgAttack::EV_ATTACKFORWARD, oCMsgAttack::EV_ATTACKLEFT, oCMsgAttack::EV_ATTACKRIGHT,
                    oCMsgAttack::EV_ATTACKRUN, oCMsgAttack::EV_ATTACKFINISH, oCMsgAttack::EV_PARADE,
                    oCMsgAttack::EV_DEFEND, oCMsgAttack::EV_ATTACKBOW, oCMsgAttack::EV_ATTACKMAGIC,
                    oCMsgAttack::EV_AIMAT, oCMsgAttack::EV_SHOOTAT})
        EXPECT_TRUE(Handles(h.attack[sub])) << "attack " << sub;
    EXPECT_TRUE(Handles(h.damage[oCMsgDamage::EV_DAMAGE_ONCE]));
    EXPECT_TRUE(Handles(h.damage[oCMsgDamage::EV_DAMAGE_PER_FRAME]));
}

TEST_F(ProgramTest, TheDamageRoadRunsBehindEveryCharactersOnDamage) {
    ASSERT_NE(manager, nullptr);
    // an old-style hit by a trigger reaches the road: its hit points go, its regeneration restarts
    auto* victim = new oCNpc;
    victim->attribute[NPC_ATR_HITPOINTS] = victim->attribute[NPC_ATR_HITPOINTSMAX] = 30;
    victim->attribute[NPC_ATR_REGENERATEHP] = 2;
    victim->OnDamage(nullptr, nullptr, 12.0f, oEDamageType_Blunt, zVEC3(0, 0, 0));
    EXPECT_EQ(victim->GetAttribute(NPC_ATR_HITPOINTS), 18);
    EXPECT_FLOAT_EQ(victim->hpHealTimer, 2000.0f);
    // and a one-time damage message through the installed handler
    oCNpc::oSDamageDescriptor desc;
    desc.damageTypes = oEDamageType_Edge;
    desc.totalDamage = 8;
    oCMsgDamage msg(oCMsgDamage::EV_DAMAGE_ONCE, desc);
    EXPECT_EQ(oNpcMessageHandlers.damage[oCMsgDamage::EV_DAMAGE_ONCE](victim, &msg), 1);
    EXPECT_EQ(victim->GetAttribute(NPC_ATR_HITPOINTS), 10);
    victim->Release();
}

// A step of a load: a value the progress bar took (percent of the whole load) or the phase the
// loading code announced before it.
struct tProgressStep {
    enum { VALUE, WORLD_FILE, WORLD_FILE_DONE, ENTER_WORLD } kind;
    int percent = -1;
};

// Follows the progress bar through the log while it lives: the bar logs each value it takes.
class tProgressLog {
public:
    explicit tProgressLog(std::vector<tProgressStep>& steps)
        : level(zerr.GetFilterLevel()), authors(zerr.GetFilterAuthors()), targets(zerr.GetTarget()) {
        zerr.SetFilterLevel(9);
        zerr.SetFilterAuthors(authors + "BU");
        zerr.SetTarget(0);
        zerr.SetLineListener([&steps](const zSTRING& line) {
            const std::string l = line.ToStdString();
            if (const auto at = l.find("---------- ");
                at != std::string::npos && l.find("% ---", at) != std::string::npos)
                steps.push_back({tProgressStep::VALUE, std::atoi(l.c_str() + at + 11)});
            else if (l.find("Loading startup-data: ") != std::string::npos)
                steps.push_back({tProgressStep::WORLD_FILE});
            else if (l.find("Loading startup-data \"") != std::string::npos)
                steps.push_back({tProgressStep::WORLD_FILE_DONE});
            else if (l.find("(oCGame::EnterWorld)") != std::string::npos)
                steps.push_back({tProgressStep::ENTER_WORLD});
        });
    }
    ~tProgressLog() {
        zerr.SetLineListener(nullptr);
        zerr.SetTarget(targets);
        zerr.SetFilterAuthors(authors);
        zerr.SetFilterLevel(level);
    }

private:
    int level;
    zSTRING authors;
    unsigned int targets;
};

// A new game's load: the world file in 0-75 of the start-up data in 15-97 of the level in 0-92,
// then the start-up scripts up to the level's end (92), then entering the world in 92-100.
void ExpectProgressRisesThroughTheLoadingRanges(const std::vector<tProgressStep>& steps) {
    struct tPhase {
        const char* name;
        int min, max;
    };
    const tPhase phases[] = {{"before the world file", 0, 11},
                             {"the world file", 13, 70},
                             {"the start-up scripts", 71, 92},
                             {"entering the world", 92, 100}};
    int phase = 0, last = -1, inWorldFile = 0, marks = 0;
    for (const tProgressStep& s : steps) {
        if (s.kind != tProgressStep::VALUE) {
            ++marks;
            EXPECT_EQ(int(s.kind), phase + 1) << "the loading steps in order";
            phase = int(s.kind);
            continue;
        }
        const tPhase& p = phases[phase];
        EXPECT_GE(s.percent, last) << "the bar never falls back, in " << p.name;
        EXPECT_GE(s.percent, p.min) << p.name;
        EXPECT_LE(s.percent, p.max) << p.name;
        if (phase == 1 && s.percent > p.min && s.percent < p.max) ++inWorldFile;
        last = s.percent;
    }
    EXPECT_EQ(marks, 3);
    EXPECT_GT(inWorldFile, 0) << "the world's load advances the bar";
    EXPECT_EQ(last, 100) << "entering the world fills the bar";
}

// A keyboard with the program's bindings that hands out queued keys (ESCAPE when they ran out
// for long, so that a menu waiting for more ends the test).
struct tFedKeys : zCInput {
    std::vector<unsigned short> keys;
    size_t next = 0;
    int idle = 0;
    unsigned short GetKey(int, int) override {
        if (next < keys.size()) return keys[next++];
        return ++idle > 2000 ? 1 : 0;
    }
    void ClearKeyBuffer() override {}
    void ProcessInputEvents() override {}
};

// What the status and log screens' menus saw of the running program, frame by frame.
std::vector<std::string> g_screenFrames;
int g_mapScreens = 0;
std::string g_shownName;

TEST_F(ProgramTest, TheGameKeyOptionsReachTheSessionAndItsReceiverOpensTheScreens) {
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ogame, nullptr);
    // the options' game keys, through the shell's start-up module and the installed link
    EXPECT_EQ(oCGame::s_bUsePotionKeys, oGame_s_bUsePotionKeys);
    EXPECT_EQ(oCGame::s_bUseQuickSave, oGame_s_bUseQuickSave);
    const int potions = zoptions->ReadBool("GAME", "usePotionKeys", 1);
    const int quick = zoptions->ReadBool("GAME", "useQuickSaveKeys", 0);
    for (int flip : {1, 0}) {
        zoptions->WriteBool("GAME", "usePotionKeys", flip ? !potions : potions);
        zoptions->WriteBool("GAME", "useQuickSaveKeys", flip ? !quick : quick);
        oVardel_StartUp();
        EXPECT_EQ(oCGame::s_bUsePotionKeys, flip ? !potions : potions);
        EXPECT_EQ(oCGame::s_bUseQuickSave, flip ? !quick : quick);
        EXPECT_EQ(oGame_s_bUsePotionKeys, oCGame::s_bUsePotionKeys);
        EXPECT_EQ(oGame_s_bUseQuickSave, oCGame::s_bUseQuickSave);
    }

    // the demo's hero, made from its script instance into the session's world; the keys as
    // [KEYS] binds them
    oCWorld* world = ogame->GetGameWorld();
    ASSERT_NE(world, nullptr);
    auto* hero = dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, zSTRING("PC_HERO")));
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->GetName().IsEmpty());
    world->AddVob(hero);
    hero->InitHumanAI();
    oCNpc* savedPlayer = oCNpc::player;
    oCNpc::player = hero;
    zCInput* savedInput = zinput;
    tFedKeys fed;
    fed.BindKeys(0);
    zinput = &fed;
    auto first = [&](unsigned short logical) {
        zCArray<unsigned short> keys;
        fed.GetBinding(logical, keys);
        return keys.IsEmpty() ? 0 : keys[0];
    };
    void (*savedFrame)() = zCMenu::FrameCallback;
    // the running session, counting its map screens
    struct CountedMaps : oCGameSessionService {
        void ShowMap(oCNpc* npc) override {
            ++g_mapScreens;
            oCGameSessionService::ShowMap(npc);
        }
    } maps;
    oCSessionService* const installedSession = &oServices::Session();
    oServices::SetSession(&maps);
    const struct {
        unsigned short logical;
        const char* menu;
    } cases[] = {{GAME_SCREEN_STATUS, "MENU_STATUS paused"}, {GAME_SCREEN_LOG, "MENU_LOG paused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        const unsigned short key = first(c.logical);
        EXPECT_NE(key, 0);
        g_screenFrames.clear();
        // the shell's menu callbacks drop the frame callback when a menu is left
        zCMenu::FrameCallback = [] {
            zCMenu* m = zCMenu::GetActive();
            g_screenFrames.push_back((m ? m->GetName().ToStdString() : "-") +
                                     (ogame->IsPaused() ? " paused" : ""));
            // the status screen shows the hero's own sheet
            if (m && m->GetName() == "MENU_STATUS")
                if (zCMenuItem* name = zCMenuItem::GetByName("MENU_ITEM_PLAYERNAME")) {
                    g_shownName = name->GetText(0).ToStdString();
                    name->Release();
                }
        };
        fed.keys = {1}; // escape closes the screen
        fed.next = 0;
        EXPECT_EQ(zCInputCallback::DoEvents(key), 1) << "the session's receiver takes it";
        EXPECT_FALSE(g_screenFrames.empty()) << "the screen's menu ran";
        for (const std::string& f : g_screenFrames)
            EXPECT_EQ(f, c.menu);
        EXPECT_FALSE(ogame->IsPaused()) << "the game goes on afterwards";
    }
    EXPECT_LT(fed.idle, 2000) << "each screen closed on its key";
    EXPECT_EQ(g_shownName, hero->GetName().ToStdString());
    EXPECT_EQ(zCInputCallback::DoEvents(first(GAME_SCREEN_MAP)), 1);
    EXPECT_EQ(g_mapScreens, 1) << "the map key opened the map screen";

    oServices::SetSession(installedSession);
    zCMenu::FrameCallback = savedFrame;
    zinput = savedInput;
    oCNpc::player = savedPlayer;
    world->RemoveVob(hero);
    hero->Release();
}

// The inventory key through the session's receiver opens the demo hero's inventory with the
// items the game world made by instance; the session frame's container pass draws it over the
// right half at two resolutions, and the key closes it again.
TEST_F(ProgramTest, TheInventoryKeyOpensTheHerosInventoryAndTheFrameDrawsItOverTheRightHalf) {
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ogame, nullptr);
    // the options' camera distance for the items, through the start-up module and the link
    const float savedScale = oCItem::s_fGlobalItemZBiasScale;
    zoptions->WriteReal("ENGINE", "zInventoryItemsDistanceScale", 1.7f);
    oVardel_StartUp();
    EXPECT_FLOAT_EQ(oCItem::s_fGlobalItemZBiasScale, 1.7f);
    zoptions->WriteReal("ENGINE", "zInventoryItemsDistanceScale", savedScale);
    oVardel_StartUp();

    oCWorld* world = ogame->GetGameWorld();
    ASSERT_NE(world, nullptr);
    auto* hero = dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, zSTRING("PC_HERO")));
    ASSERT_NE(hero, nullptr);
    world->AddVob(hero);
    hero->InitHumanAI();
    hero->SetBodyState(BS_STAND); // standing, as the human AI's first frame leaves him
    oCNpc* savedPlayer = oCNpc::player;
    oCNpc::player = hero;
    zCInput* savedInput = zinput;
    struct Restore {
        std::function<void()> f;
        ~Restore() { f(); }
    } restore{[&] {
        // the fed input below is gone by now: closing must not reach it
        zinput = savedInput;
        hero->CloseInventory();
        oCNpc::player = savedPlayer;
        world->RemoveVob(hero);
        hero->Release();
    }};
    // the game world makes the items by instance: a stack of gold and a torch
    oCItem* gold = oServices::Session().CreateItem(parser.GetIndex(zSTRING("ITMI_GOLD")));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->GetInstanceName(), "ITMI_GOLD");
    gold->amount = 25;
    hero->PutInInv(gold);
    gold->Release();
    oCItem* torch = oServices::Session().CreateItem(parser.GetIndex(zSTRING("ITLSTORCH")));
    ASSERT_NE(torch, nullptr);
    hero->PutInInv(torch);
    torch->Release();
    EXPECT_EQ(hero->inventory.GetAmount(parser.GetIndex(zSTRING("ITMI_GOLD"))), 25);

    tFedKeys fed;
    fed.BindKeys(0);
    zinput = &fed;
    zCArray<unsigned short> bound;
    fed.GetBinding(GAME_INVENTORY, bound);
    ASSERT_FALSE(bound.IsEmpty());
    const unsigned short key = bound[0];
    ztimer.SetFrameTime(40);
    EXPECT_EQ(zCInputCallback::DoEvents(key), 1) << "the session's receiver takes it";
    ASSERT_EQ(hero->inventory.IsOpen(), 1) << "the inventory key opened the hero's inventory";
    EXPECT_EQ(hero->inventory.IsActive(), 1);

    // drawn as the session frame draws the screen's views and then the containers
    manager->InitScreen_Close();
    const int savedW = screen->pixelWidth, savedH = screen->pixelHeight;
    for (const auto& mode : {std::pair<int, int>{800, 600}, std::pair<int, int>{1024, 768}}) {
        SCOPED_TRACE(mode.first);
        zCView::SetMode(mode.first, mode.second, 32, nullptr);
        auto draw = [&](bool containers) {
            zrenderer->BeginFrame();
            zCOLOR black(0, 0, 0, 255);
            zrenderer->Vid_Clear(black, 3);
            screen->DrawItems();
            if (containers) {
                oCItemContainer::Container_PrepareDraw();
                oCItemContainer::Container_Draw();
            }
            zrenderer->EndFrame();
        };
        draw(true);
        const int w = screen->pixelWidth, h = screen->pixelHeight;
        EXPECT_EQ(w, mode.first);
        int lit = 0, litLeft = 0;
        // above the status bars of the lower corners
        for (int y = h / 8; y < h * 3 / 4; y += h / 24)
            for (int x = 8; x < w; x += w / 32) {
                const Rgb p = Pixel(x, y);
                const bool on = p.r + p.g + p.b > 30;
                if (on && x > w / 2) ++lit;
                // the selected item's info panel lies across the middle at the bottom
                if (on && x < w / 2 - 8 && y < h / 2) ++litLeft;
            }
        EXPECT_GT(lit, 20) << "the inventory's grid lies over the right half";
        EXPECT_EQ(litLeft, 0) << "the left half stays free above the info panel";
        EXPECT_EQ(hero->inventory.GetName(), "Gold: 25") << "the hero's title is his money";
        draw(false);
        EXPECT_EQ(Pixel(w * 3 / 4, h / 2).Distance(Rgb{0, 0, 0}), 0) << "nothing without the containers' pass";
    }
    zCView::SetMode(savedW, savedH, 32, nullptr);

    // the key again closes it, as the container's own keys take it first
    EXPECT_EQ(zCInputCallback::DoEvents(key), 1);
    EXPECT_EQ(hero->inventory.IsOpen(), 0);
}

// Runs last: the new game leaves the hero in the demo level.
TEST_F(ProgramTest, TheGameManagerPlaysTheDemoVideoToItsEnd) {
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> lines;
    const int level = zerr.GetFilterLevel();
    const zSTRING authors = zerr.GetFilterAuthors();
    zerr.SetFilterLevel(10);
    zerr.SetFilterAuthors("B");
    zerr.SetLineListener([&lines](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    EXPECT_EQ(manager->PlayVideo("logo1.bik"), 1);
    EXPECT_EQ(manager->PlayVideo("nosuchvideo.bik"), 0);
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(level);
    zerr.SetFilterAuthors(authors);
    EXPECT_EQ(testsupport::CountContaining(lines, "Frames played: 24"), 1);
    EXPECT_EQ(testsupport::CountContaining(lines, "Pixelformat: "), 1);
    // the music is given back after the video
    EXPECT_EQ(zCMusicSystem::IsDisabled(), 0);
}

TEST_F(ProgramTest, TheGameManagerSavesSlotOneAndLoadsItBackThroughTheSession) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(link.HasSession());
    ASSERT_NE(dynamic_cast<oCGameLinkImpl*>(&link), nullptr);
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    const zVEC3 saved = hero->GetPositionWorld();
    ogame->SetTime(2, 14, 30);
    hero->attribute[NPC_ATR_HITPOINTS] = 7;
    const int npcs = ogame->GetGameWorld()->GetNpcList().GetNumInList();
    // the quest log and Aldo's mission, in play with the hero's status
    oCLogManager& log = oCLogManager::GetLogManager();
    ASSERT_EQ(log.GetNumInList(), 0) << "a new game starts with an empty log";
    ASSERT_EQ(misMan.GetNum(), 0) << "and no mission in play";
    auto* topic = new oCLogTopic("Aldo's Tools", zELogSection_Missions);
    topic->m_enuStatus = zELogTopicStatus_Running;
    topic->AddEntry("first");
    topic->AddEntry("second");
    log.Insert(topic);
    log.Insert(new oCLogTopic("A note", zELogSection_Notes));
    const int mission = parser.GetIndex(zSTRING("MIS_ALDO_TOOLS"));
    misMan.OfferThisMission(nullptr, hero, mission);
    misMan.SetStatus(hero, mission, 3);
    manager->Write_Savegame(1);
    const std::string slot = root + "/saves/savegame1/";
    EXPECT_EQ(testsupport::ReadFileBytes(slot + "savehdr.sav"), "DEMO_LEVEL.YRV\n");
    for (const char* file : {"DEMO_LEVEL.sav", "savedat.sav", "saveinfo.sav"})
        EXPECT_TRUE(std::filesystem::exists(slot + file)) << file;
    EXPECT_FALSE(std::filesystem::exists(root + "/saves/savegame1.tmp~")) << "the aside copy is gone";

    // the game goes on and changes; loading brings the saved state back
    hero->SetPositionWorld(saved + zVEC3(300, 0, 0));
    hero->attribute[NPC_ATR_HITPOINTS] = 50;
    ogame->SetTime(3, 20, 0);
    log.GetTopic("Aldo's Tools")->AddEntry("third");
    log.Insert(new oCLogTopic("Later", zELogSection_Notes));
    misMan.SetStatus(hero, mission, 6);
    manager->Read_Savegame(1);
    EXPECT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    ASSERT_TRUE(link.HasHero());
    hero = oCNpc::player;
    EXPECT_EQ(hero->GetHomeWorld(), ogame->GetWorld());
    EXPECT_EQ(hero->attribute[NPC_ATR_HITPOINTS], 7);
    EXPECT_NEAR(hero->GetPositionWorld().x, saved.x, 1);
    EXPECT_NEAR(hero->GetPositionWorld().z, saved.z, 1);
    EXPECT_EQ(ogame->GetGameWorld()->GetNpcList().GetNumInList(), npcs) << "no second hero, nobody lost";
    // his instance ran again for the saved Aldo, whose goods came back once, not twice
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr);
    EXPECT_EQ(aldo->inventory.GetAmount(parser.GetIndex(zSTRING("ITFO_APPLE"))), 3);
    EXPECT_EQ(aldo->inventory.GetAmount(parser.GetIndex(zSTRING("ITLSTORCH"))), 1);
    int day = -1, hour = -1, minute = -1;
    link.GetSessionTime(day, hour, minute);
    EXPECT_EQ(day, 2);
    EXPECT_EQ(hour, 14);
    EXPECT_EQ(minute, 30);
    EXPECT_TRUE(manager->IsGameRunning());
    ASSERT_EQ(log.GetNumInList(), 2) << "the log as saved, not added to";
    EXPECT_EQ(log.Get(0)->m_strDescription.ToStdString(), "A note");
    const oCLogTopic* back = log.GetTopic("Aldo's Tools");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_enuStatus, zELogTopicStatus_Running);
    EXPECT_EQ(back->m_lstEntries.GetNumInList(), 2);
    ASSERT_EQ(misMan.GetNum(), 1);
    EXPECT_EQ(misMan.GetStatus(oCNpc::player, mission), 3);
    EXPECT_EQ(misMan[0]->pd.name.ToStdString(), "Aldo's Tools") << "laid over its script instance again";

    // a slot without a save is refused, the game goes on
    manager->lastSavegameProblem.Clear();
    zSTRING problem;
    EXPECT_EQ(link.CheckSavegame(2, problem), 0);
    EXPECT_TRUE(link.HasHero());

    // the session's last test starts from the start screen again
    LeaveTheLevel();
    EXPECT_EQ(link.GetSessionCamera(), nullptr);
}

// A hero saved while he swims at the surface of the demo's pool or dives under it comes back from
// the save in the water as he was, not standing on the pool's floor.
TEST_F(ProgramTest, AHeroSavedSwimmingOrDivingInThePoolLoadsSwimmingOrDiving) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    using A = oCAniCtrl_Human;
    const struct {
        const char* what;
        int slot;
        float y;
        int walkMode, actionMode, bodyState, state;
    } cases[] = {
        {"swimming at the surface", 6, -60, A::ANI_WALKMODE_SWIM, A::ANI_ACTION_SWIM, BS_SWIM, A::zMOVE_SWIM},
        {"diving under it", 7, -200, A::ANI_WALKMODE_DIVE, A::ANI_ACTION_DIVE, BS_DIVE, A::zMOVE_DIVE},
    };
    const float poolFloor = -400, kPoolSurface = -30;
    const float savedFrame = ztimer.frameTimeFloat;
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            ztimer.SetFrameTime(20);
            ogame->GetWorld()->DoFrameActivity();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
        ASSERT_TRUE(link.HasHero());
        oCNpc* hero = oCNpc::player;
        oCAniCtrl_Human* ctrl = hero->GetAnictrl();
        ASSERT_NE(ctrl, nullptr);
        // in the middle of the pool, in the state the water check gives him there
        hero->SetCollDetStat(0);
        hero->SetCollDetDyn(0);
        hero->SetPositionWorld(zVEC3(1750, c.y, 0));
        hero->SetCollDetStat(1);
        hero->SetCollDetDyn(1);
        ctrl->SetWalkMode(c.walkMode);
        ctrl->SetActionMode(c.actionMode);
        ctrl->nextState = c.state;
        const auto loop = [&c](oCAniCtrl_Human* a) {
            return c.actionMode == A::ANI_ACTION_SWIM ? a->s_swim : a->s_dive;
        };
        ctrl->StartAni(loop(ctrl));
        if (c.actionMode == A::ANI_ACTION_DIVE) hero->SetPhysicsEnabled(0);
        frames(25);
        const float y = hero->GetPositionWorld().y;
        ASSERT_EQ(ctrl->GetActionMode(), c.actionMode) << "he stays in the water before the save";
        ASSERT_GT(hero->GetBBox3DWorld().mins.y, poolFloor + 50) << "above the floor";
        manager->Write_Savegame(c.slot);
        manager->Read_Savegame(c.slot);
        EXPECT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
        hero = oCNpc::player;
        ASSERT_NE(hero, nullptr);
        ctrl = hero->GetAnictrl();
        ASSERT_NE(ctrl, nullptr);
        for (int step : {1, 50}) {
            frames(step);
            SCOPED_TRACE(step == 1 ? "the first frame" : "later");
            EXPECT_EQ(ctrl->GetActionMode(), c.actionMode);
            EXPECT_EQ(ctrl->walkMode, c.walkMode) << "the air bar shows only while he dives";
            EXPECT_EQ(hero->GetBodyState(), c.bodyState);
            EXPECT_EQ(int(ctrl->state), c.state) << "the movement in the water, not on the ground";
            EXPECT_TRUE(ctrl->IsActive(loop(ctrl))) << "its animation plays";
            EXPECT_NEAR(hero->GetPositionWorld().y, y, 15) << "where he was, not on the pool's floor";
        }
        // the camera above the surface shows no under-water tint (nor one below it the open air's)
        zCVob* cam = ogame->GetCameraVob();
        zCSkyControler* sky = ogame->GetWorld()->GetActiveSkyControler();
        ASSERT_NE(cam, nullptr);
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->GetUnderwaterFX() != 0, cam->GetPositionWorld().y < kPoolSurface)
            << "camera at " << cam->GetPositionWorld().y;
    }
    ztimer.frameTimeFloat = savedFrame;
    LeaveTheLevel();
}

// A save killed at any of its file operations (the disk as it stood just before it) or failing at
// it (a full disk, an I/O error, a read-only folder) leaves the slot its old save or its new one,
// whole and with the header of its own state; a failed save tells the player why, and a fresh
// start finds nothing of the unfinished write.
TEST_F(ProgramTest, ASaveKilledOrFailingAtAnyFileOperationLeavesTheSlotOldOrNewWhole) {
    namespace fs = std::filesystem;
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    const auto savedNow = oCSavegameInfo::s_now;
    oCSavegameInfo::s_now = [] { return zDATE::FromTime(1700000000); };
    const std::string saves = root + "/saves", slot = saves + "/savegame4";
    using Files = std::map<std::string, std::string>;
    const auto files = [](const std::string& dir) {
        Files out;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            out[it->path().filename().string()] = testsupport::ReadFileBytes(it->path().string());
        return out;
    };
    // what a fresh start of the program finds: the slot's header as listed, and stray names
    const auto freshStart = [&](std::vector<std::string>& strays) {
        zFILE::FlushDirectoryCache();
        oCSavegameManager fresh;
        fresh.Init();
        for (fs::recursive_directory_iterator it(saves), end; it != end; ++it) {
            const std::string name = it->path().filename().string();
            if (name.find(".tmp~") != std::string::npos || name.find(".old~") != std::string::npos)
                strays.push_back(it->path().string());
        }
        return fresh.GetSavegame(4)->timeDay;
    };
    // a level visited before, whose state the current-game directory holds for every save
    testsupport::WriteFileBytes(saves + "/current/VISITED.sav", "the state of a level left earlier");
    zFILE::FlushDirectoryCache();
    ogame->SetTime(2, 14, 30);
    manager->Write_Savegame(4);
    ASSERT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    const Files old = files(slot);
    for (const char* name :
         {"savehdr.sav", "DEMO_LEVEL.sav", "savedat.sav", "saveinfo.sav", "thumb.sav", "VISITED.sav"})
        ASSERT_EQ(old.count(name), 1u) << name;
    const std::string pristine = testsupport::ScratchDir("program-saves-pristine");
    fs::remove_all(pristine);
    fs::copy(saves, pristine, fs::copy_options::recursive);
    const auto restore = [&] {
        fs::remove_all(saves);
        fs::copy(pristine, saves, fs::copy_options::recursive);
        zFILE::FlushDirectoryCache();
    };
    ogame->SetTime(5, 8, 15);

    // the kills: the save folder as it stands before each operation of the next save
    struct Step {
        zTDiskOp op;
        std::string path;
        int nth; // the operation's how-manieth on the path
        std::string snapshot;
    };
    std::vector<Step> steps;
    std::map<std::pair<int, std::string>, int> seen;
    const std::string snapshots = testsupport::ScratchDir("program-save-kills");
    fs::remove_all(snapshots);
    fs::create_directories(snapshots);
    zDiskTestFault = [&](zTDiskOp op, const std::string& path) {
        if (path.rfind(saves, 0) != 0) return 0;
        const int nth = seen[{static_cast<int>(op), path}]++;
        if (op == zTDiskOp::Write && nth > 0) return 0; // a file's first write stands for the rest
        Step step{op, path, nth, snapshots + "/" + std::to_string(steps.size())};
        fs::copy(saves, step.snapshot, fs::copy_options::recursive);
        steps.push_back(step);
        return 0;
    };
    manager->Write_Savegame(4);
    zDiskTestFault = nullptr;
    ASSERT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    const Files fresh = files(slot);
    ASSERT_NE(fresh, old);
    ASSERT_EQ(fresh.size(), old.size());
    ASSERT_GT(steps.size(), 10u) << "the copies, writes, syncs and renames of a save";
    for (const Step& s : steps) {
        SCOPED_TRACE("killed before operation " + std::to_string(static_cast<int>(s.op)) + " on " + s.path);
        fs::remove_all(saves);
        fs::copy(s.snapshot, saves, fs::copy_options::recursive);
        std::vector<std::string> strays;
        const int day = freshStart(strays);
        const Files now = files(slot);
        EXPECT_TRUE(now == old || now == fresh) << "a slot of neither save";
        EXPECT_EQ(day, now == fresh ? 5 : 2) << "the header is its own state's";
        EXPECT_TRUE(strays.empty()) << strays.front();
    }
    fs::remove_all(snapshots);

    // the failures: each operation in turn fails with one of the causes a player meets
    struct Cause {
        int error;
        const char* shown;
    } causes[] = {
        {ENOSPC, "the disk is full"}, {EIO, "I/O error"}, {EROFS, "read-only"}, {EACCES, "read-only"}};
    int failed = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Cause& cause = causes[k % std::size(causes)];
        SCOPED_TRACE("operation " + std::to_string(static_cast<int>(steps[k].op)) + " on " + steps[k].path +
                     " fails: " + cause.shown);
        restore();
        manager->lastSavegameProblem.Clear();
        int calls = 0;
        zDiskTestFault = [&](zTDiskOp op, const std::string& path) {
            return op == steps[k].op && path == steps[k].path && calls++ == steps[k].nth ? cause.error : 0;
        };
        manager->Write_Savegame(4);
        zDiskTestFault = nullptr;
        EXPECT_GT(calls, steps[k].nth) << "the save reached the operation";
        const Files now = files(slot);
        const std::string problem = manager->lastSavegameProblem.ToStdString();
        if (now == old) {
            ++failed;
            EXPECT_NE(problem.find("Saving failed"), std::string::npos) << problem;
            EXPECT_NE(problem.find(cause.shown), std::string::npos) << problem;
            EXPECT_EQ(problem.find("U: GAME"), std::string::npos) << problem;
        } else {
            // failing after the commit (the folder's sync, the old save's removal) costs nothing
            EXPECT_EQ(now.size(), fresh.size());
            EXPECT_TRUE(problem.empty()) << problem;
        }
        std::vector<std::string> strays;
        EXPECT_EQ(freshStart(strays), now == old ? 2 : 5);
        EXPECT_TRUE(strays.empty()) << strays.front();
    }
    EXPECT_GT(failed, 10);
    restore();
    fs::remove_all(pristine);
    fs::remove(saves + "/current/VISITED.sav");
    zFILE::FlushDirectoryCache();
    oCSavegameInfo::s_now = savedNow;
    manager->lastSavegameProblem.Clear();
    LeaveTheLevel();
}

// The hero stands on the level's floor: the level is compiled and drawn from its tree, a polygon
// lies below his feet, close.
::testing::AssertionResult OnTheFloor(oCNpc* hero) {
    zCWorld* world = hero ? hero->GetHomeWorld() : nullptr;
    if (!world) return ::testing::AssertionFailure() << "no hero in a world";
    const zCMesh* level = world->GetBspTree().GetMesh();
    if (!world->compiled || !level || level->numPoly <= 0)
        return ::testing::AssertionFailure() << "the level has no compiled geometry";
    const zTBBox3D& box = hero->GetBBox3DWorld();
    const zVEC3 centre = (box.mins + box.maxs) * 0.5f;
    if (!world->TraceRayNearestHit(centre, zVEC3(0, -500, 0), hero, zRAYFLAG_NO_VOBS) ||
        !world->traceRayReport.hitPoly)
        return ::testing::AssertionFailure() << "nothing below him at " << centre.y;
    const float gap = box.mins.y - world->traceRayReport.hitPoint.y;
    if (gap < -5 || gap > 30)
        return ::testing::AssertionFailure() << "his feet are " << gap << " above the floor";
    return ::testing::AssertionSuccess();
}

// The heading of a pose in degrees, about the vertical axis.
float Heading(const zVEC3& at) {
    return std::atan2(at.x, at.z) * 180.0f / 3.14159265f;
}

// A script's integer variable, or -1 without one.
int ScriptInt(const char* name) {
    int v = -1;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v, 0);
    return v;
}

TEST_F(ProgramTest, ASlotOfAnEarlierProcessPutsTheHeroOnTheFloorWhereHeWasSaved) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    const std::string earlier = (std::filesystem::path(root).parent_path() / "program-earlier").string();
    if (std::getenv(kEarlierProcess)) {
        // the earlier process: a new game, the hero a few steps off his start and turned, in slot 1
        link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
        oCNpc* hero = oCNpc::player;
        ASSERT_NE(hero, nullptr);
        hero->SetCollDetStat(0);
        hero->SetCollDetDyn(0);
        hero->RotateWorldY(35);
        hero->SetOnFloor(hero->GetPositionWorld() + zVEC3(-400, 50, 300));
        hero->SetCollDetStat(1);
        hero->SetCollDetDyn(1);
        ASSERT_TRUE(OnTheFloor(hero));
        manager->Write_Savegame(1);
        const zVEC3 p = hero->GetPositionWorld(), at = hero->GetAtVectorWorld();
        testsupport::WriteFileBytes(root + "/pose.txt", std::to_string(p.x) + " " + std::to_string(p.y) +
                                                            " " + std::to_string(p.z) + " " +
                                                            std::to_string(Heading(at)));
        return;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    {
        win32::ChildProgram run;
        ASSERT_TRUE(run.Start(self, {"--gtest_filter=ProgramTest." + test}, root,
                              {std::string(kEarlierProcess) + "=1"}));
        ASSERT_EQ(run.Wait(240000), 0) << run.Output();
    }
    float x = 0, y = 0, z = 0, heading = 0;
    ASSERT_EQ(std::sscanf(testsupport::ReadFileBytes(earlier + "/pose.txt").c_str(), "%f %f %f %f", &x, &y,
                          &z, &heading),
              4);
    std::filesystem::copy(earlier + "/saves/savegame1", root + "/saves/savegame1",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    zFILE::FlushDirectoryCache();
    manager->GetSavegameManager()->Reinit();

    // this process has loaded no level yet: the static part comes from the level's file
    std::vector<std::string> lines;
    const int level = zerr.GetFilterLevel();
    zerr.SetFilterLevel(1);
    zerr.SetLineListener([&lines](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    manager->Read_Savegame(1);
    EXPECT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    oCNpc* hero = oCNpc::player;
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(OnTheFloor(hero));
    EXPECT_NEAR(hero->GetPositionWorld().x, x, 1);
    // set on the floor again: the standing model's box may differ a little from the saved one's
    EXPECT_NEAR(hero->GetPositionWorld().y, y, 5);
    EXPECT_NEAR(hero->GetPositionWorld().z, z, 1);
    EXPECT_NEAR(Heading(hero->GetAtVectorWorld()), heading, 0.5f);
    EXPECT_NE(ogame->GetWorld()->SearchVobByName("DEMO_LEVEL_TO2"), nullptr) << "the level's vobs are there";
    // no complaint about the slot, the level or the hero's place (the models' own notes aside)
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("Fault:"), std::string::npos) << line;
        if (line.find("Warn:") != std::string::npos && line.find("zModel") == std::string::npos)
            ADD_FAILURE() << line;
    }

    // a hero saved where he cannot stand comes back at the level's start point
    const struct {
        const char* what;
        zVEC3 at;
    } places[] = {{"below the world", zVEC3(0, -3000, 0)}, {"inside the tall ledge", zVEC3(1000, 90, -1650)}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        hero = oCNpc::player;
        ASSERT_NE(hero, nullptr);
        hero->SetCollDetStat(0);
        hero->SetCollDetDyn(0);
        hero->SetPositionWorld(place.at);
        manager->Write_Savegame(2);
        lines.clear();
        manager->Read_Savegame(2);
        hero = oCNpc::player;
        ASSERT_NE(hero, nullptr);
        EXPECT_TRUE(OnTheFloor(hero));
        EXPECT_NEAR(hero->GetPositionWorld().x, 0, 1) << "at the start point";
        EXPECT_NEAR(hero->GetPositionWorld().z, -1000, 1);
        EXPECT_EQ(testsupport::CountContaining(lines, "he starts at the level's start point"), 1);
    }

    // a slot of a level whose file is not compiled (the level's source in place of the shipped
    // compiled one): its level components are compiled as a new game compiles them
    const std::string worldFile = root + "/data/worlds/DEMO_LEVEL.YRV";
    const std::string shipped = testsupport::ReadFileBytes(worldFile);
    std::filesystem::copy_file(root + "/data/worlds/source/DEMO_LEVEL.YRV", worldFile,
                               std::filesystem::copy_options::overwrite_existing);
    zFILE::FlushDirectoryCache();
    ogame->GetGameWorld()->DisposeWorld();
    manager->Read_Savegame(1);
    hero = oCNpc::player;
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(OnTheFloor(hero)) << "the level compiled from its components";
    EXPECT_NEAR(hero->GetPositionWorld().x, x, 1);
    EXPECT_NEAR(hero->GetPositionWorld().z, z, 1);
    testsupport::WriteFileBytes(worldFile, shipped);
    zFILE::FlushDirectoryCache();

    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(level);

    LeaveTheLevel();
}

TEST_F(ProgramTest, ALevelChangeKeepsEachLevelsStateAndRunsTheLevelFunctionsAsOften) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(link.HasSession());
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    // something of the first level's state that its file does not have
    auto* marker = new zCVob;
    marker->SetVobName("LEFT_BEHIND");
    ogame->GetWorld()->AddVob(marker);
    marker->Release();

    // two requests before the frame: only the second one counts
    ogame->TriggerChangeLevel("NOWHERE.YRV", "");
    ogame->TriggerChangeLevel("DEMO_LEVEL2.YRV", "DEMO_LEVEL2_WEST");
    ogame->enterWorldSimulation = 0;
    link.RenderSession();
    EXPECT_EQ(ogame->changeLevelPending, 0);
    EXPECT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL2");
    ASSERT_EQ(oCNpc::player, hero) << "the same hero goes along";
    EXPECT_EQ(hero->GetHomeWorld(), ogame->GetWorld());
    EXPECT_NEAR(hero->GetPositionWorld().x, -1200, 1);
    EXPECT_NEAR(hero->GetPositionWorld().z, 0, 1);
    EXPECT_TRUE(OnTheFloor(hero));
    EXPECT_EQ(ScriptInt("LEVEL2STARTUPS"), 1);
    EXPECT_EQ(ScriptInt("LEVEL2INITS"), 2) << "a first visit runs the set-up twice";
    EXPECT_EQ(ScriptInt("LEVEL2READY"), 1);
    EXPECT_EQ(ogame->GetWorld()->SearchVobByName("LEFT_BEHIND"), nullptr);
    const std::string current = root + "/saves/current/";
    const std::string first = testsupport::ReadFileBytes(current + "DEMO_LEVEL.sav");
    ASSERT_FALSE(first.empty()) << "the first level's state is kept in current";
    EXPECT_EQ(first.find("PC_HERO"), std::string::npos) << "the hero is never in a level's state";
    EXPECT_NE(first.find("LEFT_BEHIND"), std::string::npos);

    // back: the first level comes from its state, its set-up runs once, its start-up not at all
    const int order = ScriptInt("STARTUPORDER");
    ogame->TriggerChangeLevel("DEMO_LEVEL.YRV", "DEMO_LEVEL_START");
    ogame->enterWorldSimulation = 0;
    link.RenderSession();
    EXPECT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL");
    EXPECT_NE(ogame->GetWorld()->SearchVobByName("LEFT_BEHIND"), nullptr) << "the level as it was left";
    EXPECT_EQ(ScriptInt("STARTUPORDER"), order * 100 + 24) << "INIT_GLOBAL and INIT_DEMO_LEVEL once";
    EXPECT_NEAR(hero->GetPositionWorld().z, -1000, 1);
    EXPECT_TRUE(OnTheFloor(hero)) << "the level's static part came back with its state";
    EXPECT_EQ(oCNpc::player, hero);
    int heroes = 0;
    ogame->GetGameWorld()->GetNpcList().ForEach([&](oCNpc* npc) { heroes += npc == hero ? 1 : 0; });
    EXPECT_EQ(heroes, 1);
    const std::string second = testsupport::ReadFileBytes(current + "DEMO_LEVEL2.sav");
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(second.find("PC_HERO"), std::string::npos);

    // a visited level's start-up never runs again
    ogame->TriggerChangeLevel("DEMO_LEVEL2.YRV", "DEMO_LEVEL2_EAST");
    ogame->enterWorldSimulation = 0;
    link.RenderSession();
    EXPECT_EQ(ScriptInt("LEVEL2STARTUPS"), 1);
    EXPECT_EQ(ScriptInt("LEVEL2INITS"), 3);
    EXPECT_NEAR(hero->GetPositionWorld().x, 1200, 1);

    // a slot holds every visited level, and loading it brings the one played back
    manager->Write_Savegame(3);
    const std::string slot = root + "/saves/savegame3/";
    EXPECT_EQ(testsupport::ReadFileBytes(slot + "savehdr.sav"), "DEMO_LEVEL2.YRV\n");
    for (const char* file : {"DEMO_LEVEL.sav", "DEMO_LEVEL2.sav", "savedat.sav"})
        EXPECT_TRUE(std::filesystem::exists(slot + file)) << file;
    ogame->TriggerChangeLevel("DEMO_LEVEL.YRV", "");
    ogame->enterWorldSimulation = 0;
    link.RenderSession();
    EXPECT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL");
    manager->Read_Savegame(3);
    EXPECT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    EXPECT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL2");
    ASSERT_TRUE(link.HasHero());
    EXPECT_NEAR(oCNpc::player->GetPositionWorld().x, 1200, 1);
    EXPECT_TRUE(std::filesystem::exists(current + "DEMO_LEVEL.sav")) << "the other level came along";

    LeaveTheLevel();
}

// A level change onto a start vob where the hero cannot stand (no floor below it, past the level's
// edge; inside the level's solid geometry) puts him at the level's start point and says why.
TEST_F(ProgramTest, ALevelChangeOntoAStartVobWhereHeCannotStandEndsAtTheLevelsStartPoint) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    const struct {
        const char* vob;
        zVEC3 at;
    } starts[] = {{"START_PAST_THE_EDGE", zVEC3(30000, 100, 30000)},
                  {"START_IN_THE_LEDGE", zVEC3(1000, 90, -1650)}};
    // the first level keeps them in its state
    for (const auto& start : starts) {
        auto* vob = new zCVob;
        vob->SetVobName(start.vob);
        vob->SetPositionWorld(start.at);
        ogame->GetWorld()->AddVob(vob);
        vob->Release();
    }
    std::vector<std::string> lines;
    const int level = zerr.GetFilterLevel();
    zerr.SetFilterLevel(1);
    zerr.SetLineListener([&lines](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    for (const auto& start : starts) {
        SCOPED_TRACE(start.vob);
        ogame->TriggerChangeLevel("DEMO_LEVEL2.YRV", "DEMO_LEVEL2_WEST");
        ogame->enterWorldSimulation = 0;
        link.RenderSession();
        ASSERT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL2");
        EXPECT_NEAR(hero->GetPositionWorld().x, -1200, 1) << "a start vob he stands at keeps him";
        EXPECT_EQ(testsupport::CountContaining(lines, "he starts at the level's start point"), 0);
        lines.clear();
        ogame->TriggerChangeLevel("DEMO_LEVEL.YRV", start.vob);
        ogame->enterWorldSimulation = 0;
        link.RenderSession();
        ASSERT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL");
        ASSERT_EQ(oCNpc::player, hero);
        EXPECT_TRUE(OnTheFloor(hero));
        EXPECT_NEAR(hero->GetPositionWorld().x, 0, 1) << "at the start point";
        EXPECT_NEAR(hero->GetPositionWorld().z, -1000, 1);
        EXPECT_EQ(testsupport::CountContaining(lines, std::string("the start vob ") + start.vob +
                                                          " has no floor below it or lies inside the level: "
                                                          "he starts at the level's start point"),
                  1);
        lines.clear();
    }
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(level);

    LeaveTheLevel();
}

// A level change, either way, and a load by the quick-load key leave the loading screen alone on
// the frame the settling frames present: no status bar over its picture.
TEST_F(ProgramTest, TheLoadingScreenStandsAloneAfterALevelChangeAndALoad) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    ASSERT_NE(ogame->hpBar, nullptr);
    ogame->SetShowPlayerStatus(1);
    const auto barOnScreen = [] {
        for (zCView* c = screen->children.GetFirst(); c; c = c->next)
            if (c == ogame->hpBar) return true;
        return false;
    };
    // the back buffer along the middle of the health bar's place
    const auto alongTheBar = [] {
        int bx = 0, by = 0, bw = 0, bh = 0;
        ogame->hpBar->GetPos(bx, by);
        ogame->hpBar->GetSize(bw, bh);
        const int x0 = screen->nax(bx), x1 = screen->nax(bx + bw), y = screen->nay(by + bh / 2);
        std::vector<Rgb> row;
        for (int x = x0 + 2; x < x1 - 2; x += 8)
            row.push_back(Pixel(x, y));
        return row;
    };
    // the loading screen's picture drawn alone
    const auto pictureAlone = [&](const char* file) {
        ogame->SetShowPlayerStatus(0);
        zCView picture(0, 0, 8192, 8192);
        screen->InsertItem(&picture);
        zSTRING name = zoptions->GetDirString(DIR_TEX_DESKTOP) + file;
        name.Upper();
        picture.InsertBack(name);
        zrenderer->BeginFrame();
        screen->DrawItems();
        zrenderer->EndFrame();
        const std::vector<Rgb> row = alongTheBar();
        screen->RemoveItem(&picture);
        ogame->SetShowPlayerStatus(1);
        return row;
    };
    // a full frame in the first level shows the bar
    ogame->enterWorldSimulation = 0;
    link.RenderSession();
    ASSERT_TRUE(barOnScreen());

    const auto change = [&link](const char* world, const char* vob) {
        ogame->TriggerChangeLevel(world, vob);
        ogame->enterWorldSimulation = 0;
        link.RenderSession();
    };
    const struct {
        const char* what;
        std::function<void()> before, load;
        const char* picture;
        const char* level;
    } loads[] = {
        {"into the second level", nullptr,
         [] { ogame->TriggerChangeLevel("DEMO_LEVEL2.YRV", "DEMO_LEVEL2_WEST"); }, "loading_DEMO_LEVEL2.tga",
         "DEMO_LEVEL2"},
        {"back into the first level", nullptr,
         [] { ogame->TriggerChangeLevel("DEMO_LEVEL.YRV", "DEMO_LEVEL_START"); }, "loading_DEMO_LEVEL.tga",
         "DEMO_LEVEL"},
        // saved in the second level, loaded in the first as the quick-load key does
        {"a saved game",
         [&] {
             change("DEMO_LEVEL2.YRV", "DEMO_LEVEL2_WEST");
             manager->Write_Savegame(5);
             change("DEMO_LEVEL.YRV", "DEMO_LEVEL_START");
         },
         [] { manager->Read_Savegame(5); }, "loading.tga", "DEMO_LEVEL2"},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.what);
        if (l.before) l.before();
        // the request comes in a full frame of the level played, the bar shown
        ogame->enterWorldSimulation = 0;
        link.RenderSession();
        ASSERT_TRUE(barOnScreen());
        l.load();
        link.RenderSession();
        ASSERT_EQ(link.GetSessionWorldName(), l.level);
        ASSERT_EQ(ogame->enterWorldSimulation, 1);
        // a settling frame presents the picture left in the back buffer unchanged
        link.RenderSession();
        EXPECT_FALSE(barOnScreen()) << "the bar is off the screen until the new level is drawn";
        const std::vector<Rgb> shown = alongTheBar();
        const std::vector<Rgb> alone = pictureAlone(l.picture);
        ASSERT_EQ(shown.size(), alone.size());
        ASSERT_FALSE(shown.empty());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_LT(shown[i].Distance(alone[i]), 24)
                << "sample " << i << ": " << shown[i].r << " " << shown[i].g << " " << shown[i].b
                << " where the picture has " << alone[i].r << " " << alone[i].g << " " << alone[i].b;
    }

    LeaveTheLevel();
}

namespace {
// The barn bed's place for its users on the room's side (the other is against the north wall);
// false when the bed has no places.
bool BedPlaceOnTheRoomsSide(oCMobBed* bed, zVEC3& place) {
    bed->ScanIdealPositions();
    if (!bed->optimalPosList || !bed->optimalPosList->next) return false;
    place = bed->optimalPosList->next->data->trafo.GetTranslation();
    for (auto* c = bed->optimalPosList->next; c; c = c->next)
        if (c->data->trafo.GetTranslation().z < place.z) place = c->data->trafo.GetTranslation();
    return true;
}

// Up to n session frames of 40 ms until done says so; whether it did.
bool SessionFramesUntil(oCGameLink& link, int n, const std::function<bool()>& done) {
    for (int i = 0; i < n && !done(); ++i) {
        ztimer.SetFrameTime(40);
        link.RenderSession();
    }
    return done();
}
} // namespace

// The program's input handed to a test's keys for the scope's time.
struct tInputSwap {
    zCInput* saved;
    explicit tInputSwap(zCInput* keys) : saved(zinput) { zinput = keys; }
    ~tInputSwap() { zinput = saved; }
};

// Keys held and bound for the program's input: the frame reads them as the player's.
struct tMobKeys : tFedKeys {
    std::set<unsigned short> held;
    float GetState(unsigned short key) override { return held.count(key) ? 1.0f : 0.0f; }
    int GetToggled(unsigned short key) override { return held.count(key) ? 1 : 0; }
};

// A new game in the second level: the barn's objects are their classes; the hero opens the door
// with Aldo's key, opens the chest and takes its gold, pulls the lever (the shutter moves), climbs
// the ladder and lights the fire, all through his stand actions and the session's frames; a save
// and a load keep every object's state.
TEST_F(ProgramTest, InTheSecondLevelTheHeroUsesTheBarnsObjectsAndASaveKeepsTheirStates) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(link.HasSession());
    ASSERT_TRUE(EnterTheSecondLevel());
    oCNpc* hero = oCNpc::player;
    oCWorld* world = ogame->GetGameWorld();
    struct Row {
        const char* name;
        zCClassDef* cls;
    } const rows[] = {{"BARN_DOOR", &oCMobDoor::classDef},     {"BARN_CHEST", &oCMobContainer::classDef},
                      {"BARN_FIRE", &oCMobFire::classDef},     {"BARN_LADDER", &oCMobLadder::classDef},
                      {"LOFT_CHEST", &oCMobContainer::classDef}, {"BARN_BED", &oCMobBed::classDef},
                      {"BARN_LEVER", &oCMobSwitch::classDef}};
    for (const Row& r : rows) {
        zCVob* vob = world->SearchVobByName(r.name);
        ASSERT_NE(vob, nullptr) << r.name;
        EXPECT_EQ(vob->_GetClassDef(), r.cls) << r.name;
    }
    auto find = [&](const char* name) { return dynamic_cast<oCMobInter*>(ogame->GetGameWorld()->SearchVobByName(name)); };
    auto* human = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
    ASSERT_NE(human, nullptr);
    tMobKeys keys;
    keys.BindKeys(0);
    tInputSwap swap(&keys);
    auto frames = [&](int n, const std::function<bool()>& done) { return SessionFramesUntil(link, n, done); };
    // the hero at the object's place nearest to where he comes from, facing it, starts its use
    // as the action key would
    auto use = [&](oCMobInter* mob, const zVEC3& from) {
        mob->ScanIdealPositions();
        if (!mob->optimalPosList) return false;
        const TMobOptPos* best = nullptr;
        for (auto* c = mob->optimalPosList->next; c; c = c->next)
            if (!best || (c->data->trafo.GetTranslation() - from).Length() <
                             (best->trafo.GetTranslation() - from).Length())
                best = c->data;
        if (!best) return false;
        hero->SetPositionWorld(best->trafo.GetTranslation() + zVEC3(0, 100, 0));
        hero->SetOnFloor(hero->GetPositionWorld());
        hero->SetHeadingYWorld(static_cast<zCVob*>(mob));
        frames(10, [] { return false; });
        hero->SetFocusVob(mob);
        const int r = human->StandActions();
        return r == 1 && hero->GetInteractMob() == mob;
    };
    auto left = [&] { return hero->GetInteractMob() == nullptr; };

    // the door: locked; Aldo's key opens it at the first frame of use
    auto* door = dynamic_cast<oCMobDoor*>(find("BARN_DOOR"));
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsLocked());
    oCItem* key = oServices::Session().CreateItem(parser.GetIndex(zSTRING("ITKE_SHED")));
    ASSERT_NE(key, nullptr);
    hero->PutInInv(key);
    key->Release();
    // he walks up to it (it stops him), its name in focus, and presses the action key
    hero->SetPositionWorld(zVEC3(200, 100, 0));
    hero->SetOnFloor(hero->GetPositionWorld());
    hero->SetHeadingYWorld(static_cast<zCVob*>(door));
    keys.held = {GAME_UP};
    frames(100, [] { return false; });
    keys.held.clear();
    frames(5, [] { return false; });
    EXPECT_LT(hero->GetPositionWorld().x, 500) << "the shut door stops him";
    frames(10, [] { return false; });
    EXPECT_EQ(hero->GetFocusVob(), door) << "standing against it, he has it in focus";
    keys.held = {GAME_ACTION};
    EXPECT_TRUE(frames(5, [&] { return hero->GetInteractMob() == door; }));
    keys.held.clear();
    EXPECT_EQ(door->GetScemeName(), zSTRING("DOOR_FRONT")) << "he stands outside";
    EXPECT_TRUE(frames(200, [&] { return door->GetState() == 1 && left(); }));
    EXPECT_FALSE(door->IsLocked());
    // open, it lets him walk on through the doorway into the barn
    keys.held = {GAME_UP};
    EXPECT_TRUE(frames(150, [&] { return hero->GetPositionWorld().x > 650; })) << "through the open door";
    keys.held.clear();

    // the chest by the door: its screen beside the hero's inventory; the action key takes the
    // rune and the gold, Escape shuts it
    auto* chest = dynamic_cast<oCMobContainer*>(find("BARN_CHEST"));
    ASSERT_NE(chest, nullptr);
    const int goldIndex = parser.GetIndex(zSTRING("ITMI_GOLD"));
    const int inChest = chest->IsIn(goldIndex);
    EXPECT_EQ(inChest, 5) << "the level's start-up filled it (Mob_CreateItems)";
    EXPECT_TRUE(chest->contains.IsEmpty()) << "the level file holds no contents of its own";
    const int carried = hero->inventory.GetAmount(goldIndex);
    ASSERT_TRUE(use(chest, zVEC3(600, 0, -90)));
    ASSERT_TRUE(frames(200, [&] { return chest->items != nullptr; })) << "the chest opened";
    EXPECT_EQ(chest->items->GetName(), zSTRING("Chest"));
    EXPECT_TRUE(hero->inventory.IsOpen());
    zCArray<unsigned short> bound;
    keys.GetBinding(GAME_ACTION, bound);
    ASSERT_FALSE(bound.IsEmpty());
    // the rune lies first, the gold after it
    const int runeIndex = parser.GetIndex(zSTRING("ITRU_FIREBOLT"));
    EXPECT_EQ(zCInputCallback::DoEvents(bound[0]), 1);
    EXPECT_EQ(hero->inventory.GetAmount(runeIndex), 1) << "the rune taken";
    EXPECT_EQ(zCInputCallback::DoEvents(bound[0]), 1);
    EXPECT_GT(hero->inventory.GetAmount(goldIndex), carried) << "gold taken";
    EXPECT_LT(chest->IsIn(goldIndex), inChest);
    bound.EmptyList();
    keys.GetBinding(GAME_END, bound);
    ASSERT_FALSE(bound.IsEmpty());
    keys.held = {GAME_END};
    EXPECT_EQ(zCInputCallback::DoEvents(bound[0]), 1);
    keys.held.clear();
    EXPECT_TRUE(frames(200, [&] { return chest->GetState() == 0 && left(); })) << "shut and left";
    EXPECT_EQ(chest->items, nullptr);
    EXPECT_FALSE(hero->inventory.IsOpen());
    const int leftInChest = chest->IsIn(goldIndex);

    // the lever moves the shutter
    oCMobInter* lever = find("BARN_LEVER");
    zCVob* shutter = world->SearchVobByName("BARN_SHUTTER");
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(shutter, nullptr);
    const zVEC3 shut = shutter->GetPositionWorld();
    ASSERT_TRUE(use(lever, zVEC3(1000, 0, -300)));
    EXPECT_TRUE(frames(200, [&] { return lever->GetState() == 1 && left(); }));
    frames(100, [&] { return (shutter->GetPositionWorld() - shut).Length() > 100; });
    EXPECT_GT((shutter->GetPositionWorld() - shut).Length(), 100) << "the shutter went up";

    // the ladder, climbed with the forward key from its foot to the loft
    oCMobInter* ladder = find("BARN_LADDER");
    ASSERT_NE(ladder, nullptr);
    ASSERT_TRUE(use(ladder, zVEC3(1100, 0, 0)));
    EXPECT_EQ(ladder->GetState(), 0) << "entered at its foot";
    EXPECT_EQ(ladder->GetStateNum(), 4);
    keys.held = {GAME_UP};
    EXPECT_TRUE(frames(400, [&] { return ladder->GetState() == 4 || left(); }));
    EXPECT_EQ(ladder->GetState(), 4) << "at the top";
    frames(200, left);
    keys.held.clear();
    EXPECT_TRUE(left());
    EXPECT_GT(hero->GetPositionWorld().y, 150) << "up on the loft";

    // the fire place, lit by the level's start-up: its use takes the hero up at the lit fire and
    // puts it out, the next lights it again; he stands up after each
    auto* fire = dynamic_cast<oCMobFire*>(find("BARN_FIRE"));
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->GetState(), 1);
    ASSERT_TRUE(use(fire, zVEC3(600, 0, -300)));
    EXPECT_TRUE(frames(200, [&] { return fire->GetState() == 0 && left(); })) << "put out";
    EXPECT_EQ(fire->fireVobtree, nullptr);
    ASSERT_TRUE(use(fire, zVEC3(600, 0, -300)));
    EXPECT_TRUE(frames(200, [&] { return fire->GetState() == 1 && left(); })) << "lit again";
    ASSERT_NE(fire->fireVobtree, nullptr) << "the fire's vob tree burns";
    EXPECT_EQ(fire->fireVobtree->GetHomeWorld(), world);

    // saved and loaded: the door open and unlocked, the chest with its gold taken, the lever up,
    // the fire burning again
    manager->Write_Savegame(1);
    const std::string saved = testsupport::ReadFileBytes(root + "/saves/savegame1/DEMO_LEVEL2.sav");
    EXPECT_EQ(saved.find("FIRE_FLAMES"), std::string::npos) << "the burning tree is not in the save";
    EXPECT_NE(fire->fireVobtree, nullptr) << "and burns on after the save";
    manager->Read_Savegame(1);
    EXPECT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    ASSERT_TRUE(link.HasHero());
    world = ogame->GetGameWorld();
    door = dynamic_cast<oCMobDoor*>(find("BARN_DOOR"));
    chest = dynamic_cast<oCMobContainer*>(find("BARN_CHEST"));
    lever = find("BARN_LEVER");
    fire = dynamic_cast<oCMobFire*>(find("BARN_FIRE"));
    ASSERT_TRUE(door && chest && lever && fire);
    EXPECT_FALSE(door->IsLocked());
    EXPECT_EQ(door->GetState(), 1);
    EXPECT_EQ(chest->IsIn(goldIndex), leftInChest);
    EXPECT_EQ(lever->GetState(), 1);
    EXPECT_EQ(fire->GetState(), 1);
    ASSERT_NE(fire->fireVobtree, nullptr);
    EXPECT_EQ(fire->fireVobtree->GetHomeWorld(), world);

    LeaveTheLevel();
}

// The barn's solid objects stop a character's sight (the rays that pass only what can be seen
// through; the ladder lets them through between its rungs): the shut door hides the crawler on
// the loft from the hero before the barn, where the way through the doorway would show it.
TEST_F(ProgramTest, TheBarnsObjectsStopSightSoTheShutDoorHidesTheLoftsCrawler) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(EnterTheSecondLevel());
    SessionFramesUntil(link, 10, [] { return false; });
    zCWorld* world = ogame->GetWorld();
    constexpr int kSight = zRAYFLAG_IGNORE_TRANSP | zRAYFLAG_NO_CHARACTERS;
    const zVEC3 middle(900, 0, 0);
    for (const char* name :
         {"BARN_DOOR", "BARN_CHEST", "BARN_FIRE", "LOFT_CHEST", "BARN_BED", "BARN_LEVER"}) {
        SCOPED_TRACE(name);
        zCVob* mob = world->SearchVobByName(zSTRING(name));
        ASSERT_NE(mob, nullptr);
        // level with its middle, from 150 towards the barn's middle
        const zVEC3 centre = mob->GetBBox3DWorld().GetCenter();
        zVEC3 away = middle - centre;
        away.y = 0;
        const zVEC3 start = centre + away * (150 / away.Length());
        ASSERT_TRUE(world->TraceRayNearestHit(start, centre - start, static_cast<zCVob*>(nullptr), kSight));
        EXPECT_EQ(world->traceRayReport.hitVob, mob);
    }
    oCNpc* hero = oCNpc::player;
    auto* crawler = dynamic_cast<oCNpc*>(world->SearchVobByName("CRAWLER_LOFT"));
    ASSERT_NE(crawler, nullptr);
    auto* door = dynamic_cast<oCMobDoor*>(world->SearchVobByName("BARN_DOOR"));
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetState(), 0) << "shut";
    hero->SetPositionWorld(zVEC3(0, 100, -250));
    hero->SetOnFloor(hero->GetPositionWorld());
    hero->SetHeadingYWorld(static_cast<zCVob*>(crawler));
    hero->CollectFocusVob(1);
    EXPECT_NE(hero->GetFocusVob(), crawler);
    // the doorway without the door shows it
    door->SetShowVisual(0);
    hero->CollectFocusVob(1);
    EXPECT_EQ(hero->GetFocusVob(), crawler);
    door->SetShowVisual(1);
    LeaveTheLevel();
}

// A character saved standing on the barn's bed, the hero or another, is loaded at one of the bed's
// places for its users, on the barn's floor, not on top of it.
TEST_F(ProgramTest, ACharacterSavedStandingOnTheBedLoadsAtItsPlaceBeside) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(EnterTheSecondLevel());
    SessionFramesUntil(link, 20, [] { return false; });
    auto* bed = dynamic_cast<oCMobBed*>(ogame->GetGameWorld()->SearchVobByName("BARN_BED"));
    ASSERT_NE(bed, nullptr);
    const zTBBox3D top = bed->GetBBox3DWorld();
    const zVEC3 centre = (top.mins + top.maxs) * 0.5f;
    auto* crawler = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("CRAWLER_LOFT"));
    ASSERT_NE(crawler, nullptr);
    // the hero at the bed's edge by its place on the room's side (a place out of his reach is
    // not taken), the other in its middle
    zVEC3 place;
    ASSERT_TRUE(BedPlaceOnTheRoomsSide(bed, place));
    const zVEC3 edge(std::clamp(place.x, top.mins.x + 15, top.maxs.x - 15), 0,
                     std::clamp(place.z, top.mins.z + 15, top.maxs.z - 15));
    for (oCNpc* npc : {oCNpc::player, crawler}) {
        const zVEC3 on = npc == crawler ? centre : edge;
        const float feet = npc->GetPositionWorld().y - npc->GetBBox3DWorld().mins.y;
        npc->SetCollDetStat(0);
        npc->SetCollDetDyn(0);
        npc->SetPositionWorld(zVEC3(on.x, top.maxs.y + feet + 2, on.z));
        zVEC3 floor = npc->GetPositionWorld() + zVEC3(0, 100, 0);
        zCVob* below = nullptr;
        ASSERT_TRUE(npc->GetFloorPositionWithVob(floor, below));
        ASSERT_EQ(below, bed) << "standing on the bed";
    }
    manager->Write_Savegame(3);
    manager->Read_Savegame(3);
    ASSERT_TRUE(manager->lastSavegameProblem.IsEmpty()) << manager->lastSavegameProblem.ToStdString();
    ASSERT_TRUE(link.HasHero());
    bed = dynamic_cast<oCMobBed*>(ogame->GetGameWorld()->SearchVobByName("BARN_BED"));
    ASSERT_NE(bed, nullptr);
    bed->ScanIdealPositions();
    ASSERT_NE(bed->optimalPosList, nullptr);
    crawler = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("CRAWLER_LOFT"));
    ASSERT_NE(crawler, nullptr);
    for (oCNpc* npc : {oCNpc::player, crawler}) {
        SCOPED_TRACE(npc->GetObjectName().ToStdString());
        const zVEC3 at = npc->GetPositionWorld();
        EXPECT_FALSE(top.mins.x <= at.x && at.x <= top.maxs.x && top.mins.z <= at.z && at.z <= top.maxs.z)
            << "off the bed: " << at.x << ", " << at.z;
        float nearest = 1e9f;
        for (auto* c = bed->optimalPosList->next; c; c = c->next) {
            zVEC3 d = c->data->trafo.GetTranslation() - npc->GetPositionWorld();
            d.y = 0;
            nearest = std::min(nearest, d.Length());
        }
        // the second steps aside from the first where they share the place
        EXPECT_LE(nearest, 150.0f) << "at or beside a place of the bed's users";
    }
    LeaveTheLevel();
}

// The barn's bed, used with the action key: the hero sits down on it and lies down (its state 1),
// the scripts sleep him until the morning, he gets up and stands before it, the bed goes back to
// its rest, and it takes him again for the next night.
TEST_F(ProgramTest, TheBarnsBedLaysTheHeroDownAndTakesHimAgainForTheNextNight) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(link.HasSession());
    ASSERT_TRUE(EnterTheSecondLevel());
    oCNpc* hero = oCNpc::player;
    auto* bed = dynamic_cast<oCMobBed*>(ogame->GetGameWorld()->SearchVobByName("BARN_BED"));
    ASSERT_NE(bed, nullptr);
    zCModel* model = hero->GetModel();
    ASSERT_NE(model, nullptr);
    tMobKeys keys;
    keys.BindKeys(0);
    tInputSwap swap(&keys);
    auto frames = [&](int n, const std::function<bool()>& done) { return SessionFramesUntil(link, n, done); };
    frames(20, [] { return false; }); // the level's arrival puts him at its start
    zVEC3 place;
    ASSERT_TRUE(BedPlaceOnTheRoomsSide(bed, place));
    const int nights = ScriptInt("BEDSLEEPS");
    for (int night = 1; night <= 2; ++night) {
        SCOPED_TRACE(night);
        // before its place, facing it, its name in focus; put there past the barn's walls
        hero->SetCollDetStat(0);
        hero->SetCollDetDyn(0);
        hero->SetPositionWorld(place + zVEC3(0, 100, 0));
        hero->SetCollDetStat(1);
        hero->SetCollDetDyn(1);
        hero->SetOnFloor(hero->GetPositionWorld());
        hero->SetHeadingYWorld(static_cast<zCVob*>(bed));
        keys.held.clear();
        frames(10, [] { return false; });
        hero->SetFocusVob(bed);
        keys.held = {GAME_ACTION};
        ASSERT_TRUE(frames(5, [&] { return hero->GetInteractMob() == bed; })) << "the action key put him on the bed";
        keys.held.clear();
        // the moves his model plays on the way, and how low his head comes below its height
        // standing
        auto head = [&] { return hero->GetTrafoModelNodeToWorld(zSTRING("BIP01 HEAD")).GetTranslation().y; };
        const float standing = head();
        float lowest = standing;
        std::set<std::string> moves;
        EXPECT_TRUE(frames(200, [&] {
            for (int i = 0; i < model->numActiveAnis; ++i)
                if (const zCModelAni* a = model->aniChannels[i]->protoAni) moves.insert(a->GetAniName().ToStdString());
            lowest = std::min(lowest, head());
            return hero->GetInteractMob() == nullptr;
        })) << "he left it";
        EXPECT_LT(lowest, standing - 80) << "his head down on the bed: he lay";
        const std::string side = bed->GetScemeName().ToStdString();
        EXPECT_TRUE(moves.count("T_" + side + "_S0_2_S1")) << "he lay down";
        EXPECT_TRUE(moves.count("T_" + side + "_S1_2_STAND")) << "and got up";
        EXPECT_EQ(ScriptInt("BEDSLEEPS"), nights + night) << "after a night";
        EXPECT_TRUE(hero->GetAnictrl()->IsStanding());
        EXPECT_EQ(hero->GetBodyStateName().ToStdString(), "BS_STAND") << "he stands, not lies, once off the bed";
        EXPECT_TRUE(frames(100, [&] { return bed->IsInState(nullptr, 0); })) << "the bed at rest for the next";
        EXPECT_EQ(hero->GetBodyStateName().ToStdString(), "BS_STAND") << "and goes on standing";
    }

    LeaveTheLevel();
}

// Items dropped in the first level from the hero's inventory, as a player sees them come to rest:
// each lands on its up axis, on the ground below it; the long ones (the sword, the unlit torch)
// lie there rather than stand on their ends.
TEST_F(ProgramTest, DroppedItemsComeToRestLyingOnTheGround) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    ogame->enterWorldSimulation = 0;
    oCNpc* hero = oCNpc::player;
    auto frames = [&](int n, const std::function<bool()>& done) { return SessionFramesUntil(link, n, done); };
    frames(20, [] { return false; });
    const struct {
        const char* instance;
        bool longOne;
    } cases[] = {{"ITMW_SWORD", true}, {"ITLSTORCH", true}, {"ITFO_APPLE", false}, {"ITKE_SHED", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        oCItem* item = hero->PutInInv(zSTRING(c.instance), 1);
        ASSERT_NE(item, nullptr);
        item->AddRef();
        ASSERT_TRUE(hero->DoDropVob(item));
        EXPECT_TRUE(frames(300, [&] { return !item->GetPhysicsEnabled(); })) << "at rest";
        EXPECT_NEAR(item->GetUpVectorWorld().y, 1, 1e-3);
        const zTBBox3D box = item->GetBBox3DWorld();
        const float height = box.maxs.y - box.mins.y;
        const float length = std::max(box.maxs.x - box.mins.x, box.maxs.z - box.mins.z);
        if (c.longOne) {
            EXPECT_LT(height, 0.3f * length) << "lying, " << height << " high, " << length << " long";
        }
        ASSERT_TRUE(ogame->GetGameWorld()->TraceRayNearestHit(box.GetCenter(), zVEC3(0, -1000, 0), item, 0x20));
        EXPECT_NEAR(box.mins.y, ogame->GetGameWorld()->traceRayReport.hitPoint.y, 10) << "on the ground";
        item->Release();
    }

    LeaveTheLevel();
}

// Keys as the keyboard gives them: a held key reads toggled only in the frame it went down.
struct tPressedKeys : tMobKeys {
    std::set<unsigned short> reported;
    void Press(unsigned short key) {
        held = {key};
        reported.clear();
    }
    int GetToggled(unsigned short key) override {
        return held.count(key) && reported.insert(key).second ? 1 : 0;
    }
};

// In the second level the hero is refused the barn's objects: too far from the door, below the
// loft's chest (out of its side), at the door without its key. Each refusal the scripts count
// is told on the screen in one line of its own below the middle, which the held action key does
// not repeat, which takes the place of the one before and which goes after a few seconds.
TEST_F(ProgramTest, ARefusedUseOfTheBarnsObjectsIsToldOnTheScreenOncePerPress) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(EnterTheSecondLevel());
    oCNpc* hero = oCNpc::player;
    zCWorld* world = ogame->GetWorld();
    zCView* shown = ogame->GetDialogView(oCGame::GAME_VIEW_SCREEN);
    ASSERT_NE(shown, nullptr);
    tPressedKeys keys;
    keys.BindKeys(0);
    tInputSwap swap(&keys);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ztimer.SetFrameTime(40);
            link.RenderSession();
        }
    };
    const std::set<std::string> told = {"Too far away.",        "Not from this side.",
                                        "You need the key.",    "You need the key or a lockpick.",
                                        "You need a lockpick.", "It cannot be opened."};
    auto lines = [&] {
        std::vector<const zCViewText*> out;
        for (zCList<zCViewText>* n = shown->textList.GetNextInList(); n; n = n->GetNextInList())
            if (told.count(n->GetData()->text.ToStdString())) out.push_back(n->GetData());
        return out;
    };
    const struct {
        const char* mob;
        zVEC3 at;
        const char* text;
        int why;
    } cases[] = {
        {"BARN_DOOR", zVEC3(200, 100, 0), "Too far away.", 3},
        {"BARN_DOOR", zVEC3(200, 100, 0), "Too far away.", 3},
        {"LOFT_CHEST", zVEC3(1010, 100, 330), "Not from this side.", 4},
        {"BARN_DOOR", zVEC3(400, 100, 0), "You need the key or a lockpick.", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* mob = dynamic_cast<oCMobInter*>(world->SearchVobByName(c.mob));
        ASSERT_NE(mob, nullptr);
        hero->SetPositionWorld(c.at);
        hero->SetOnFloor(hero->GetPositionWorld());
        hero->SetHeadingYWorld(static_cast<zCVob*>(mob));
        keys.held.clear();
        frames(5);
        const int before = ScriptInt("MOBREFUSALS");
        hero->SetFocusVob(mob);
        keys.Press(GAME_ACTION);
        frames(25); // a second with the key held
        keys.held.clear();
        frames(2);
        EXPECT_EQ(hero->GetInteractMob(), nullptr);
        EXPECT_EQ(ScriptInt("MOBREFUSALS"), before + 1) << "one refusal to a press";
        EXPECT_EQ(ScriptInt("LASTMOBREFUSAL"), c.why);
        const auto now = lines();
        ASSERT_EQ(now.size(), 1u) << "one line, the one before gone";
        EXPECT_EQ(now[0]->text.ToStdString(), c.text);
        ASSERT_NE(now[0]->textFont, nullptr);
        EXPECT_LT(now[0]->textFont->GetFontX(now[0]->text), 800 / 2) << "it fits the screen at 800 x 600";
        EXPECT_GT(now[0]->posY, 4096) << "below the middle, clear of the names in focus above the objects";
        EXPECT_EQ(now[0]->timed, 1);
    }
    frames(80);
    EXPECT_TRUE(lines().empty()) << "gone after a few seconds";

    LeaveTheLevel();
}

// A new game in the second level: the hero who bought the lockpick and left the key lying picks
// the barn door's lock by the turns Aldo tells (left, right, right, left) with the turn keys at
// the door; each right turn and a wrong one are told in the line below the hero, the wrong one
// starts the combination again. Then the sneak key takes him from running to sneaking and back.
TEST_F(ProgramTest, TheHeroPicksTheBarnDoorByItsCombinationAndSneaks) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(EnterTheSecondLevel());
    oCNpc* hero = oCNpc::player;
    auto* human = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
    ASSERT_NE(human, nullptr);
    auto* door = dynamic_cast<oCMobDoor*>(ogame->GetGameWorld()->SearchVobByName("BARN_DOOR"));
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->IsLocked());
    zCView* shown = ogame->GetDialogView(oCGame::GAME_VIEW_SCREEN);
    ASSERT_NE(shown, nullptr);
    const int pickIndex = parser.GetIndex(zSTRING("ITKE_LOCKPICK"));
    oCItem* pick = oServices::Session().CreateItem(pickIndex);
    ASSERT_NE(pick, nullptr);
    hero->PutInInv(pick);
    pick->Release();
    ASSERT_FALSE(hero->IsInInv(zSTRING("ITKE_SHED"), 1));
    tPressedKeys keys;
    keys.BindKeys(0);
    tInputSwap swap(&keys);
    auto frames = [&](int n, const std::function<bool()>& done) { return SessionFramesUntil(link, n, done); };
    auto none = [] { return false; };
    auto line = [&] {
        std::string last;
        for (zCList<zCViewText>* n = shown->textList.GetNextInList(); n; n = n->GetNextInList())
            if (n->GetData()->posY > 4096) last = n->GetData()->text.ToStdString();
        return last;
    };

    // up to the door and the action key: with the pick he may use it, and stands at it
    hero->SetPositionWorld(zVEC3(400, 100, 0));
    hero->SetOnFloor(hero->GetPositionWorld());
    hero->SetHeadingYWorld(static_cast<zCVob*>(door));
    frames(10, none);
    hero->SetFocusVob(door);
    keys.Press(GAME_ACTION);
    ASSERT_TRUE(frames(25, [&] { return hero->GetInteractMob() == door; })) << "not refused: " << line();
    keys.held.clear();
    ASSERT_TRUE(frames(100, [&] { return door->IsInState(hero, 0) != 0; })) << "at the door";
    frames(10, none);

    // one turn: pressed for a few frames, let go; the lock answers in the line below the hero
    auto turn = [&](unsigned short key) {
        keys.Press(key);
        frames(3, none);
        keys.held.clear();
        frames(10, [&] { return door->GetState() == 1; });
    };
    // a wrong first turn (a hand steady enough that the pick surely holds)
    const int dexterity = hero->GetAttribute(NPC_ATR_DEXTERITY);
    hero->SetAttribute(NPC_ATR_DEXTERITY, 100);
    turn(GAME_RIGHT);
    EXPECT_EQ(line(), "The pick slips: the lock is back at the start.");
    EXPECT_TRUE(door->IsLocked());
    hero->SetAttribute(NPC_ATR_DEXTERITY, dexterity);
    // then the combination from its start
    for (unsigned short key : {GAME_LEFT, GAME_RIGHT, GAME_RIGHT}) {
        turn(key);
        EXPECT_EQ(line(), "The lock clicks.");
        EXPECT_TRUE(door->IsLocked());
    }
    turn(GAME_LEFT);
    EXPECT_FALSE(door->IsLocked()) << "the last turn opens the lock";
    EXPECT_TRUE(frames(200, [&] { return door->GetState() == 1 && hero->GetInteractMob() == nullptr; }));
    EXPECT_EQ(hero->inventory.GetAmount(pickIndex), 1) << "no wrong turn broke the pick";

    // the sneak key: from running to sneaking, he sneaks forward, and back to running
    frames(20, none);
    ASSERT_EQ(human->walkMode, oCAniCtrl_Human::ANI_WALKMODE_RUN);
    keys.Press(GAME_SNEAK);
    EXPECT_TRUE(frames(25, [&] { return human->walkMode == oCAniCtrl_Human::ANI_WALKMODE_SNEAK; }));
    keys.held.clear();
    frames(10, none);
    const zVEC3 from = hero->GetPositionWorld();
    keys.held = {GAME_UP};
    frames(50, none);
    keys.held.clear();
    EXPECT_EQ(human->walkMode, oCAniCtrl_Human::ANI_WALKMODE_SNEAK);
    EXPECT_GT((hero->GetPositionWorld() - from).Length(), 30) << "sneaking on";
    frames(10, none);
    keys.Press(GAME_SNEAK);
    EXPECT_TRUE(frames(25, [&] { return human->walkMode == oCAniCtrl_Human::ANI_WALKMODE_RUN; }));
    keys.held.clear();

    LeaveTheLevel();
}

TEST_F(ProgramTest, TheGameObjectsAreRegisteredAndTheDemoScriptsBindEveryBuiltIn) {
    ASSERT_NE(manager, nullptr);
    const struct {
        const char* name;
        const char* base;
        const char* scriptClass;
    } classes[] = {{"oCItem", "oCVob", "C_ITEM"},        {"oCTriggerChangeLevel", "zCTrigger", ""},
                   {"oCTriggerScript", "zCTrigger", ""}, {"oCObjectGenerator", "zCVob", ""},
                   {"oCDummyVobGenerator", "zCVob", ""}, {"oCTouchDamage", "zCTouchDamage", ""}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        zCClassDef* def = zCClassDef::GetClassDef(zSTRING(c.name));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseClassName(), c.base);
        EXPECT_EQ(def->GetScriptClassName(), c.scriptClass);
        zCObject* made = def->CreateNewInstance();
        ASSERT_NE(made, nullptr);
        made->Release();
    }
    // the session loaded the demo's scripts with every registered built-in bound
    for (int i = 0; i < oGetNumRegisteredExternals(); ++i) {
        zSTRING name = oGetRegisteredExternal(i);
        name.Upper();
        zCPar_Symbol* sym = parser.GetSymbol(name);
        ASSERT_NE(sym, nullptr) << name.ToStdString();
        EXPECT_TRUE(sym->HasFlag(zPAR_FLAG_EXTERNAL) && sym->GetNativeFunc()) << name.ToStdString();
    }
    EXPECT_EQ(oCText::TXT_ATR_HP, parser.GetIndex(zSTRING("TXT_ATR_HP")));
    EXPECT_GT(oCText::TXT_ATR_HP, 0);
    // the demo's items bind to their instances
    for (const char* instance : {"ITMI_GOLD", "ITMW_SWORD", "ITFO_APPLE", "ITKE_SHED", "ITKE_LOCKPICK",
                                 "ITLSTORCH", "ITLSTORCHBURNING"}) {
        auto* item = new oCItem(zSTRING(instance), 1);
        EXPECT_EQ(item->GetInstanceName(), instance);
        EXPECT_FALSE(item->GetName().IsEmpty()) << instance;
        item->Release();
    }
}

TEST_F(ProgramTest, InTestModeF2OpensTheGameConsoleWhichAnswersThroughTheSession) {
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ogame, nullptr);
    oCWorld* world = ogame->GetGameWorld();
    ASSERT_NE(world, nullptr);
    auto* hero = dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, zSTRING("PC_HERO")));
    ASSERT_NE(hero, nullptr);
    world->AddVob(hero);
    oCNpc* savedPlayer = oCNpc::player;
    oCNpc::player = hero;
    const int savedTestMode = ogame->testMode;
    Game_ToggleTestMode(1);
    const bool wasShown = zcon.IsVisible();
    int before = 0;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        ++before;

    // F2 through the session's key receiver, as the keyboard sends it
    EXPECT_EQ(zCInputCallback::DoEvents(dinput7::DIK_F2), 1);
    EXPECT_EQ(game_con, 1);
    EXPECT_EQ(zcon.IsVisible(), wasShown ? 0 : 1);
    std::vector<std::string> names;
    bool inGame = false;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next) {
        inGame = inGame || e->name == "INSERT";
        if (inGame) names.push_back(e->name.ToStdString());
    }
    int after = 0;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        ++after;
    EXPECT_EQ(after, before + 75) << "the game's commands, registered once";
    ASSERT_EQ(names.size(), 75u);
    EXPECT_EQ(names.front(), "INSERT");
    EXPECT_EQ(names[1], "GOTO WAYPOINT");
    EXPECT_EQ(names.back(), "VERSION");
    // "version" through the console's evaluation functions reaches the game's
    zcon.Evaluate("version");
    EXPECT_EQ(zcon.GetLastResult(), zSTRING("Version number is: ") + APP_VERSION);
    // the damage road's trace switch
    zcon.Evaluate("DEBUG DAMAGE 1");
    EXPECT_EQ(oCNpc::isEnabledDamageDebug, 1);
    zcon.Evaluate("DEBUG DAMAGE 0");
    EXPECT_EQ(oCNpc::isEnabledDamageDebug, 0);

    if (!wasShown) zcon.Hide();
    Game_ToggleTestMode(savedTestMode);
    oCNpc::player = savedPlayer;
    world->RemoveVob(hero);
    hero->Release();
}

TEST_F(ProgramTest, TheConsoleReachesTheRealParticleControlAndTheEffectEditor) {
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ogame, nullptr);
    oCWorld* world = ogame->GetGameWorld();
    ASSERT_NE(world, nullptr);
    auto* hero = dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, zSTRING("PC_HERO")));
    ASSERT_NE(hero, nullptr);
    world->AddVob(hero);
    oCNpc* savedPlayer = oCNpc::player;
    oCNpc::player = hero;
    const int savedTestMode = ogame->testMode;
    Game_ToggleTestMode(1);
    if (!zcon.IsVisible()) { EXPECT_EQ(zCInputCallback::DoEvents(dinput7::DIK_F2), 1); }
    EXPECT_TRUE(zcon.IsVisible());

    zcon.Evaluate("EDIT PARTICLEFX DEMO_FOCUS_GLOW");
    ASSERT_NE(pfxc, nullptr);
    EXPECT_EQ(typeid(*pfxc), typeid(oCParticleControl)) << "the real control";
    ASSERT_NE(pfxc->GetEditConsole(), nullptr);
    EXPECT_NE(pfxc->GetEditConsole()->id.ToStdString().find("DEMO_FOCUS_GLOW"), std::string::npos);
    zcon.Evaluate("START PARTICLEFX DEMO_FOCUS_GLOW");
    zCArray<zCVob*> found;
    world->SearchVobListByName(zSTRING("PARTICLE_TEST_VOB"), found);
    ASSERT_EQ(found.GetNum(), 1);
    zCVob* testVob = found[0];
    testVob->AddRef();
    Game_CloseParticleConsole();

    zcon.Evaluate("EDIT FX SPELLFX_FIREBOLT");
    ASSERT_NE(oCVisualFX::actFX, nullptr);
    EXPECT_EQ(oCVisualFX::actFX->GetName(), "SPELLFX_FIREBOLT");
    EXPECT_EQ(oCVisualFX::actFX->GetOrigin(), hero) << "started from the hero";
    ASSERT_NE(oCVisualFX::GetFxConsole(), nullptr);
    EXPECT_NE(oCVisualFX::GetFxConsole()->id.ToStdString().find("SPELLFX_FIREBOLT"), std::string::npos);
    EXPECT_FALSE(zcon.IsVisible());

    oCVisualFX::ResetEditor();
    testVob->RemoveVobFromWorld();
    testVob->Release();
    Game_ToggleTestMode(savedTestMode);
    oCNpc::player = savedPlayer;
    world->RemoveVob(hero);
    hero->Release();
}

TEST_F(ProgramTest, TheVobAIsAreRegisteredAndAnArrowsHitSoundsThroughTheSoundSystem) {
    ASSERT_NE(manager, nullptr);
    // the six AIs of thrown, dropped and shot objects, and a save game naming one loads
    const struct {
        const char* name;
        const char* base;
        bool abstract;
    } classes[] = {{"oCAISound", "zCAIBase", true},
                   {"oCAIVobMove", "oCAISound", false},
                   {"oCAIVobMoveTorch", "oCAIVobMove", false},
                   {"oCAIArrowBase", "oCAISound", false},
                   {"oCAIArrow", "oCAIArrowBase", false},
                   {"oCAIDrop", "oCAISound", false}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        zCClassDef* def = zCClassDef::GetClassDef(zSTRING(c.name));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseClassName(), c.base);
        zCObject* made = def->CreateNewInstance();
        EXPECT_EQ(made == nullptr, c.abstract);
        if (!made) continue;
        const std::string data = arcfix::WriteToMemory(made, zARC_MODE_ASCII, 1);
        made->Release();
        zCObject* back = arcfix::ReadFromMemory(data);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->_GetClassDef(), def);
        back->Release();
    }
    // the aim, shoot and spell messages, the vob AIs' character side and the hero's magic keys
    using A = oCMsgAttack;
    using M = oCMsgMagic;
    for (int sub : {A::EV_AIMAT, A::EV_SHOOTAT, A::EV_STOPAIM})
        EXPECT_NE(oNpcMessageHandlers.attack[sub], &oNpcUnhandled<A>) << sub;
    for (int sub : {M::EV_CASTSPELL, M::EV_READY, M::EV_UNREADY})
        EXPECT_NE(oNpcMessageHandlers.magic[sub], &oNpcUnhandled<M>) << sub;
    EXPECT_NE(dynamic_cast<oCCharacterProvider*>(&oServices::Characters()), nullptr);

    // an arrow striking the level plays its hit sound through the installed sound manager, on
    // the sound library's system the engine's start-up made
    ASSERT_NE(zsndMan, nullptr);
    ASSERT_NE(dynamic_cast<zCSndSys_MSS*>(zsound), nullptr);
    zCWorld* world = zfactory->CreateWorld();
    auto* arrow = new oCItem;
    arrow->SetSoundMaterial(SND_MAT_METAL);
    arrow->SetPositionWorld(zVEC3(0, 100, 0));
    world->AddVob(arrow);
    zsound->SetListener(arrow);
    auto* ai = new oCAIArrow;
    arrow->SetAI(ai);
    ai->Release();
    ai->SetupAIVob(arrow, nullptr, nullptr);
    zCCollObjectProjectile flying;
    flying.SetClientVob(arrow);
    auto* stone = new zCMaterial;
    stone->matGroup = zMAT_GROUP_STONE;
    zCPolygon floor;
    floor.SetMaterial(stone);
    zCCollObjectLevelPolys level;
    level.m_aoPolyList.InsertEnd(&floor);
    zCCollisionReport report;
    report.object0 = &flying;
    report.object1 = &level;
    soundlib::ClearRecords();
    soundlib::SetRecording(true);
    arrow->GetAI()->ReportCollisionToAI(report);
    soundlib::SetRecording(false);
    const std::vector<std::string> records = soundlib::Records();
    soundlib::ClearRecords();
    // a metal item on stone: the pair's own sound
    const std::string size =
        " " + std::to_string(fs::file_size(fs::path(root) / "data/sound/DRAWSOUND_ME.WAV")) + " ";
    bool played = false;
    for (const std::string& r : records)
        played = played ||
                 (r.rfind("AIL_set_3D_sample_file", 0) == 0 && (r + " ").find(size) != std::string::npos);
    EXPECT_TRUE(played) << "the item-on-level hit sound";
    EXPECT_FLOAT_EQ(ai->timeLeft, 1.0f) << "the arrow counts its hit";
    zsound->SetListener(nullptr);
    arrow->SetAI(nullptr);
    world->RemoveVob(arrow);
    arrow->Release();
    stone->Release();
    world->Release();
}

// The demo level's music zones choose the themes of "system\music.src": the farm greets the hero,
// follows the time of day and the hero's status, and the default zone plays beyond the farm.
TEST_F(ProgramTest, TheDemoLevelsMusicZonesAskTheMusicSystemForTheirThemes) {
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(dynamic_cast<zCMusicSys_DirectMusic*>(zmusic), nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(link.HasSession());
    static int threat = 0;
    threat = 0;
    // the hero's status as the steps give it; the day comes from the session's clock
    const oTMusicZoneHooks installed = oCZoneMusic::S_GetHooks();
    oTMusicZoneHooks zones = installed;
    zones.heroStatus = [] { return threat; };
    oCZoneMusic::S_SetHooks(zones);
    zmusic->Stop();
    dmusic::ClearRecords();
    dmusic::SetRecording(true);

    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    // the program's own status reaches the session and the hero's human AI: no enemy near
    EXPECT_EQ(installed.heroStatus(), 0) << "the hero in the farm's calm";
    ogame->enterWorldSimulationTime = 2500; // past the settling frames
    auto theme = [] { return zmusic->GetActiveTheme() ? zmusic->GetActiveTheme()->name.ToStdString() : "-"; };
    // frames until the music plays the theme (at most 20)
    auto frames = [&](const std::string& wanted) {
        for (int i = 0; i < 20 && theme() != wanted; ++i)
            link.RenderSession();
        return theme();
    };
    EXPECT_EQ(frames("FARM_DAY_ENT"), "FARM_DAY_ENT") << "the farm greets the hero the first time by day";
    ASSERT_NE(oCZoneMusic::s_musiczone, nullptr);
    EXPECT_EQ(oCZoneMusic::s_musiczone->GetObjectName(), "MZ_DEMO_FARM");
    ASSERT_NE(zCWorldZones::SearchZoneDefaultByClass(ogame->GetWorld(), &oCZoneMusicDefault::classDef),
              nullptr);

    struct Step {
        const char* what;
        int hour, status;
        bool toStairTop; // the hero (and the camera behind him) beyond the farm's zone
        const char *theme, *segment;
    };
    const Step steps[] = {
        {"threatened by day", 12, 1, false, "FARM_DAY_THR", "FARM_THREAT"},
        {"calm again", 12, 0, false, "FARM_DAY_STD", "FARM_DAY"},
        {"at night", 23, 0, false, "FARM_NGT_STD", "FARM_NIGHT"},
        {"on the stair's platform", 23, 0, true, "DEFAULT_NGT_STD", "DEFAULT"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        dmusic::ClearRecords();
        ogame->SetTime(0, step.hour, 0);
        threat = step.status;
        if (step.toStairTop) {
            hero->SetPositionWorld(zVEC3(-1750, 700, -950));
            // the camera follows at its own pace, which differs with the machine's speed: put it
            // behind him at once
            if (zCCamera::activeCam && zCCamera::activeCam->connectedVob)
                zCCamera::activeCam->connectedVob->SetPositionWorld(zVEC3(-1750, 850, -1200));
        }
        EXPECT_EQ(frames(step.theme), step.theme);
        bool asked = false;
        for (const std::string& r : dmusic::Records())
            asked = asked || (r.find(step.segment) != std::string::npos &&
                              (r.find("AutoTransition") != std::string::npos ||
                               r.find("PlaySegment") != std::string::npos));
        EXPECT_TRUE(asked) << "the music library was asked for " << step.segment;
    }
    ASSERT_NE(oCZoneMusic::s_musiczone, nullptr);
    EXPECT_EQ(oCZoneMusic::s_musiczone->GetObjectName(), "MZ_DEMO_DEFAULT");

    dmusic::SetRecording(false);
    dmusic::ClearRecords();
    oCZoneMusic::S_SetHooks(installed);
    zmusic->Stop();
    // the session's last test starts from the start screen again
    LeaveTheLevel();
}

// The demo level's waynet, as the game loads it, leads the hero up the stair onto its platform
// and across the gap between the two platforms.
TEST_F(ProgramTest, TheDemoRouteLeadsUpTheStairAndOverTheGap) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    zCWayNet* net = ogame->GetWorld()->GetWayNet();
    ASSERT_NE(net, nullptr);
    const struct {
        const char *from, *to, *route;
    } cases[] = {
        {"WP_ROUTE_HUTDOOR", "WP_ROUTE_STAIRTOP",
         "WP_ROUTE_HUTDOOR - WP_ROUTE_SOUTHWEST - WP_ROUTE_STAIRSOUTH - WP_ROUTE_STAIRFOOT - "
         "WP_ROUTE_STAIRTOP"},
        {"WP_ROUTE_FIELD", "WP_ROUTE_GAPFAR",
         "WP_ROUTE_FIELD - WP_ROUTE_YARD - WP_ROUTE_EAST - WP_ROUTE_GAPSTEPS - WP_ROUTE_GAPNEAR - "
         "WP_ROUTE_GAPFAR"},
        {"WP_ROUTE_STAIRTOP", "WP_ROUTE_GAPFAR",
         "WP_ROUTE_STAIRTOP - WP_ROUTE_STAIRFOOT - WP_ROUTE_STAIRSOUTH - WP_ROUTE_SOUTHWEST - WP_ROUTE_FIELD "
         "- "
         "WP_ROUTE_YARD - WP_ROUTE_EAST - WP_ROUTE_GAPSTEPS - WP_ROUTE_GAPNEAR - WP_ROUTE_GAPFAR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::unique_ptr<zCRoute> route(net->FindRoute(zSTRING(c.from), zSTRING(c.to), oCNpc::player));
        ASSERT_NE(route, nullptr) << "the hero may use every way of it";
        EXPECT_EQ(route->GetDesc(), c.route);
    }
    // the stair's way climbs the platform's height, the gap's stays on the platforms' tops
    zCWaypoint* top = net->GetWaypoint(zSTRING("WP_ROUTE_STAIRTOP"));
    zCWaypoint* foot = net->GetWaypoint(zSTRING("WP_ROUTE_STAIRFOOT"));
    zCWaypoint* near = net->GetWaypoint(zSTRING("WP_ROUTE_GAPNEAR"));
    zCWaypoint* far = net->GetWaypoint(zSTRING("WP_ROUTE_GAPFAR"));
    ASSERT_TRUE(top && foot && near && far);
    EXPECT_NE(top->HasWay(foot), nullptr);
    EXPECT_NE(near->HasWay(far), nullptr);
    EXPECT_NEAR(top->GetPositionWorld().y - foot->GetPositionWorld().y, 600, 1);
    EXPECT_NEAR(near->GetPositionWorld().y, far->GetPositionWorld().y, 1);

    LeaveTheLevel();
}

TEST_F(ProgramTest, TheDemoFieldIsWalledAllRound) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    zCWorld* world = ogame->GetWorld();
    for (const zVEC3& dir : {zVEC3(0, 0, -1000), zVEC3(0, 0, 1000), zVEC3(-1000, 0, 0), zVEC3(1000, 0, 0)}) {
        SCOPED_TRACE(dir.GetString().ToStdString());
        // the north wall beside its gate
        const zVEC3 from = zVEC3(dir.z > 0 ? -500.0f : 0.0f, 100, 0) + dir * 1.5f;
        ASSERT_TRUE(world->TraceRayNearestHit(from, dir, nullptr, zRAYFLAG_NO_VOBS));
        ASSERT_NE(world->traceRayReport.hitPoly, nullptr);
        EXPECT_EQ(world->traceRayReport.hitPoly->GetMaterial()->GetName().ToStdString(), "DEMO_FIELDWALL");
        EXPECT_NEAR((world->traceRayReport.hitPoint - from).Length(), 500, 0.01f);
    }
    LeaveTheLevel();
}

TEST_F(ProgramTest, ANewGameFightsByTheDemosTablesAndTheOptionsControlScheme) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_TRUE(link.HasSession());
    // the options' scheme reaches the session's static through the settings
    const int saved = zoptions->ReadBool("GAME", "useKorvad1Controls", 1);
    for (int scheme : {saved ? 0 : 1, saved}) {
        zoptions->WriteBool("GAME", "useKorvad1Controls", scheme);
        manager->ApplySomeSettings();
        EXPECT_EQ(oCNpc::s_bUseOldControls, scheme);
    }
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    EXPECT_EQ(oCNpc::s_bUseOldControls, saved);
    // the statics loaded the demo's fight script once: the humans' tactic and the crawler's, their
    // blocks by situation
    ASSERT_EQ(oCNpc::fightAITable.GetNum(), 2);
    const oCNpc::oSFightAI& human = *oCNpc::fightAITable[0];
    EXPECT_EQ(human.blocks[oFA_MY_W_FOCUS].count, 6);
    EXPECT_EQ(human.blocks[oFA_MY_W_FOCUS].moves[0], oFA_MOVE_ATTACK);
    EXPECT_EQ(human.blocks[oFA_ENEMY_PREHIT].moves[0], oFA_MOVE_PARADE);
    EXPECT_EQ(human.blocks[oFA_MY_G_FK_NOFOCUS2].moves[0], oFA_MOVE_TURN) << "shares situation 12's instance";
    EXPECT_EQ(human.blocks[oFA_MY_FK_NOFOCUS_MAG].count, 1);
    const oCNpc::oSFightAI& crawler = *oCNpc::fightAITable[1];
    EXPECT_EQ(crawler.blocks[oFA_MY_W_COMBO].moves[0], oFA_MOVE_WAIT) << "the crawler bites once, then waits";
    EXPECT_EQ(crawler.blocks[oFA_MY_W_FOCUS].count, 5);
    // the demo's fighter fights by it
    zCPar_Symbol* fighter = parser.GetSymbol(zSTRING("WATCH_BRANDT"));
    ASSERT_NE(fighter, nullptr);
    auto* npc = new oCNpc;
    npc->InitByScript(parser.GetIndex(zSTRING("WATCH_BRANDT")), 0);
    EXPECT_EQ(npc->fightTactic, 0);
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_FIST);
    npc->Release();
    LeaveTheLevel();
}

// The border guard asks for the game world once a frame: the test counts the asks.
int g_frontierChecks = 0;
zCWorld* (*g_installedGameWorld)() = nullptr;

// The magic key, newly pressed once.
struct tToggledKey : zCInput {
    int toggled = 0;
    int KeyToggled(int key) override {
        if (key != toggled) return 0;
        toggled = 0;
        return 1;
    }
    void ProcessInputEvents() override {}
};

// The demo's fire-bolt rune given to the hero, equipped and drawn by the magic key through the
// session's receiver and frames; his spell book (null when any step failed).
oCMag_Book* DrawTheFireBoltRune(oCGameLink& link, oCNpc* hero) {
    oCItem* rune = oServices::Session().CreateItem(parser.GetIndex(zSTRING("ITRU_FIREBOLT")));
    if (!rune) return nullptr;
    hero->PutInInv(rune);
    hero->Equip(rune);
    rune->Release();
    oCMag_Book* book = hero->GetSpellBook();
    if (!book) return nullptr;
    zCInput* savedInput = zinput;
    tToggledKey key;
    key.toggled = dinput7::DIK_3;
    zinput = &key;
    const int taken = zCInputCallback::DoEvents(dinput7::DIK_3);
    // frames of a set length: the draw takes its time whatever the machine's frames last
    SessionFramesUntil(link, 200, [&] { return hero->GetWeaponMode() == NPC_WEAPON_MAG && book->showHandSymbol; });
    zinput = savedInput;
    return taken == 1 && hero->GetWeaponMode() == NPC_WEAPON_MAG ? book : nullptr;
}

// A burning torch in the hero's hand puts the demo's torch overlay on his model (the arm raised
// in the stand and the run), and putting it away takes it off again.
TEST_F(ProgramTest, ABurningTorchInTheHandRaisesTheHerosArm) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    zCModel* model = hero->GetModel();
    ASSERT_NE(model, nullptr);
    hero->SetTorchAni(1, 1);
    EXPECT_EQ(model->HasAppliedModelProtoOverlay(zSTRING("HUMANS_TORCH.MDS")), 1) << "the overlay was found";
    hero->SetTorchAni(0, 1);
    EXPECT_EQ(model->HasAppliedModelProtoOverlay(zSTRING("HUMANS_TORCH.MDS")), 0);
    LeaveTheLevel();
}

// With the rune drawn the forward key runs the hero on, his spell ready (the magic stand's own run
// steps), as it does with fists or the sword.
TEST_F(ProgramTest, WithTheRuneDrawnTheForwardKeyRunsTheHero) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    ogame->enterWorldSimulationTime = 2500; // past the settling frames
    ASSERT_NE(DrawTheFireBoltRune(link, hero), nullptr);
    zCInput* savedInput = zinput;
    tMobKeys keys;
    keys.held = {GAME_UP};
    zinput = &keys;
    const zVEC3 from = hero->GetPositionWorld();
    zCModel* model = hero->GetModel();
    const int step = model->GetAniIDFromAniName(zSTRING("S_MAGRUNL"));
    ASSERT_NE(step, -1);
    bool stepped = false;
    const bool ran = SessionFramesUntil(link, 2000, [&] {
        stepped = stepped || model->IsAniActive(model->GetAniFromAniID(step));
        return stepped && (hero->GetPositionWorld() - from).Length() > 100;
    });
    zinput = savedInput;
    EXPECT_TRUE(ran) << "he ran a metre";
    EXPECT_TRUE(stepped) << "in the magic stand's run";
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_MAG) << "the spell still ready";
    LeaveTheLevel();
}

// A new game's hero given a rune: equipping it puts its spell into his book on key 1, the magic
// key through the session's receiver draws the magic and the book shows the rune's symbol at his
// hand; the session's frame runs the border check.
TEST_F(ProgramTest, ANewGamesHeroDrawsTheMagicOfHisRuneAndTheFrameChecksTheBorder) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    ogame->enterWorldSimulationTime = 2500; // past the settling frames
    oTMagFrontierHooks frontier = oCMagFrontier::S_GetHooks();
    g_installedGameWorld = frontier.gameWorld;
    g_frontierChecks = 0;
    frontier.gameWorld = [] {
        ++g_frontierChecks;
        return g_installedGameWorld();
    };
    oCMagFrontier::S_SetHooks(frontier);

    auto* rune = new oCItem;
    rune->mainflag = ITM_CAT_RUNE;
    rune->flags = ITM_CAT_RUNE;
    rune->spell = 6;
    hero->PutInInv(rune);
    hero->Equip(rune);
    oCMag_Book* book = hero->GetSpellBook();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetNoOfSpells(), 1);
    EXPECT_EQ(book->GetKeyByItem(rune), 1);
    EXPECT_EQ(book->GetSpell(0)->GetObjectName(), zSTRING("FIREBOLT"));

    zCInput* savedInput = zinput;
    tToggledKey key;
    key.toggled = dinput7::DIK_3;
    zinput = &key;
    EXPECT_EQ(zCInputCallback::DoEvents(dinput7::DIK_3), 1) << "the session's receiver takes the magic key";
    SessionFramesUntil(link, 200, [&] { return hero->GetWeaponMode() == NPC_WEAPON_MAG && book->showHandSymbol; });
    zinput = savedInput;
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_MAG);
    EXPECT_EQ(book->showHandSymbol, 1) << "the rune's symbol at the hand";
    oCSpell* spell = book->GetSelectedSpell();
    ASSERT_NE(spell, nullptr);
    ASSERT_NE(spell->GetVob(), nullptr);
    EXPECT_EQ(spell->GetVob()->GetHomeWorld(), hero->GetHomeWorld());
    EXPECT_GT(g_frontierChecks, 0) << "the frame checked the border";

    frontier.gameWorld = g_installedGameWorld;
    oCMagFrontier::S_SetHooks(frontier);
    rune->Release();
    LeaveTheLevel();
}

// The gate's level change with the rune drawn puts the spell away first (the book closed, its
// spell made anew off the hand), and the dialogue infos are bound to their instances again after it;
// a new game stops what the old one still played.
TEST_F(ProgramTest, ALevelChangePutsTheDrawnRuneAwayAndANewGameStopsTheOldSounds) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    ogame->enterWorldSimulationTime = 2500; // past the settling frames
    oCMag_Book* book = DrawTheFireBoltRune(link, hero);
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->showHandSymbol, 1);
    SessionFramesUntil(link, 25, [] { return false; }); // the draw's move ends
    oCSpell* drawn = book->GetSelectedSpell();
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->GetVob(), nullptr);
    ASSERT_EQ(drawn->GetVob()->GetHomeWorld(), hero->GetHomeWorld()) << "the spell at the hand";

    auto* gate = dynamic_cast<oCTriggerChangeLevel*>(ogame->GetWorld()->SearchVobByName("DEMO_LEVEL_TO2"));
    ASSERT_NE(gate, nullptr);
    gate->TriggerTarget(hero);
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
    EXPECT_EQ(book->showHandSymbol, 0) << "the hand symbol gone";
    ASSERT_EQ(book->GetNoOfSpells(), 1) << "the rune's spell stays in the book";
    oCSpell* kept = book->GetSpell(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(!kept->GetVob() || !kept->GetVob()->GetHomeWorld()) << "no spell left at the hand";
    ogame->enterWorldSimulation = 0;
    link.RenderSession();
    ASSERT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL2");
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
    zCPar_Symbol* info = parser.GetSymbol("DIA_ALDO_HELLO");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->GetInstanceAdr(), nullptr) << "the info's instance bound again after the change";

    // a loop still playing when a new game starts ends with the old game
    zCSoundFX* loop = zsound->LoadSoundFX("MENU_BROWSE");
    ASSERT_NE(loop, nullptr);
    loop->SetLooping(1);
    const zTSoundHandle playing = zsound->PlaySound(loop, 0);
    ASSERT_EQ(zsound->IsSoundActive(playing), 1);
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    EXPECT_EQ(zsound->IsSoundActive(playing), 0);
    loop->Release();
    LeaveTheLevel();
}

// A new game in the second level: its start-up lights the barn's fire (the small fire, with its
// glow beside the flames) and puts the fire-bolt rune in the chest by the door, which equipped
// gives the hero's spell book the fire bolt; the bed's state function sleeps the hero until eight
// the next morning, or the same morning before eight, and leaves the clock alone for anyone else.
TEST_F(ProgramTest, TheBarnsFireBurnsItsChestHoldsTheRuneAndItsBedSleepsUntilMorning) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL2.YRV");
    ASSERT_TRUE(link.HasHero());
    zCWorld* world = ogame->GetWorld();
    auto* fire = dynamic_cast<oCMobFire*>(world->SearchVobByName("BARN_FIRE"));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetState(), 1) << "lit by the level's start-up";
    ASSERT_NE(fire->fireVobtree, nullptr);
    EXPECT_EQ(fire->fireVobtreeName, zSTRING("FIRETREE_SMALL.YRV")) << "no fire name: the small fire";
    auto* glow = dynamic_cast<zCVobLight*>(world->SearchVobByName("FIRE_LIGHT"));
    ASSERT_NE(glow, nullptr) << "the fire's light came with its tree";
    EXPECT_LT((glow->GetPositionWorld() - fire->GetPositionWorld()).Length(), 100.0f) << "at the fire place";
    auto* chest = dynamic_cast<oCMobContainer*>(world->SearchVobByName("BARN_CHEST"));
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->IsIn(parser.GetIndex(zSTRING("ITRU_FIREBOLT"))), 1);
    // the rune equipped puts the fire bolt into the hero's spell book
    oCItem* rune = oServices::Session().CreateItem(parser.GetIndex(zSTRING("ITRU_FIREBOLT")));
    ASSERT_NE(rune, nullptr);
    EXPECT_EQ(rune->mainflag, ITM_CAT_RUNE);
    oCNpc::player->PutInInv(rune);
    oCNpc::player->Equip(rune);
    oCMag_Book* book = oCNpc::player->GetSpellBook();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetNoOfSpells(), 1);
    EXPECT_EQ(book->GetSpell(0)->GetObjectName(), zSTRING("FIREBOLT"));
    // cast at the loft's crawler the bolt flies as a projectile (on past its target, colliding on
    // the way) and is aimed within the crawler's shell, not over it at its skeleton's root
    auto* crawler = dynamic_cast<oCNpc*>(world->SearchVobByName("CRAWLER_LOFT"));
    ASSERT_NE(crawler, nullptr);
    ASSERT_NE(crawler->GetModel(), nullptr);
    oCSpell* spell = book->GetSpell(0);
    spell->Setup(oCNpc::player, crawler, 0);
    oCVisualFX* bolt = spell->GetVisualFX();
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->GetIsProjectile(), 1);
    oCVisualFX* aimed = oCVisualFX::CreateAndPlay("SPELLFX_FIREBOLT", oCNpc::player, crawler, 1, 25.0f, 0, 1);
    ASSERT_NE(aimed, nullptr);
    ASSERT_NE(aimed->targetNode, nullptr);
    const zVEC3 aim = crawler->GetTrafoModelNodeToWorld(aimed->targetNode).GetTranslation();
    const zTBBox3D shell = crawler->GetBBox3DWorld();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shell.mins[i] <= aim[i] && aim[i] <= shell.maxs[i])
            << "axis " << i << ": " << aim[i] << " outside " << shell.mins[i] << " .. " << shell.maxs[i];
    aimed->Stop(1);
    aimed->Release();
    rune->Release();
    auto* bed = dynamic_cast<oCMobBed*>(world->SearchVobByName("BARN_BED"));
    ASSERT_NE(bed, nullptr);
    struct Case {
        int day, hour, minute;
        oCNpc* sleeper;
        int wakeDay, wakeHour, wakeMinute;
    } const cases[] = {
        {0, 10, 49, oCNpc::player, 1, 8, 0},
        {0, 22, 30, oCNpc::player, 1, 8, 0},
        {1, 3, 15, oCNpc::player, 1, 8, 0},
        {2, 23, 0, nullptr, 2, 23, 0},
    };
    for (const Case& c : cases) {
        ogame->SetTime(c.day, c.hour, c.minute);
        bed->CallOnStateFunc(c.sleeper, 1);
        int day = -1, hour = -1, minute = -1;
        ogame->GetTime(day, hour, minute);
        EXPECT_EQ(day, c.wakeDay) << c.day << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(hour, c.wakeHour) << c.day << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(minute, c.wakeMinute) << c.day << " " << c.hour << ":" << c.minute;
    }
    for (const char* name : {"SELF", "OTHER", "ITEM"}) parser.SetInstance(zSTRING(name), nullptr);

    LeaveTheLevel();
}

namespace {
// The instance names of the choices npc offers the hero, in the list's order.
std::vector<std::string> ChoiceNames(oCInfoManager& infos, oCNpc* hero, oCNpc* npc) {
    std::vector<std::string> out;
    for (int i = 0; i < infos.GetInfoCountUnimportant(hero, npc); ++i)
        out.push_back(parser.GetSymbol(infos.GetInfoUnimportant(hero, npc, i)->GetInstance())->name.ToStdString());
    return out;
}
} // namespace

// Aldo's errand turned down with "Not now." is offered again ("The barn will not move."): a
// player who first says no can still take it on; once taken on it leaves his list.
TEST_F(ProgramTest, AldosErrandTurnedDownIsOfferedAgainUntilTakenOn) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr);
    oCInfoManager* infos = ogame->GetInfoManager();
    ASSERT_NE(infos, nullptr);
    auto choices = [&] { return ChoiceNames(*infos, hero, aldo); };
    const std::vector<std::string> all{"DIA_ALDO_FIELD", "DIA_ALDO_TRADE", "DIA_ALDO_TOOLS", "DIA_ALDO_BYE"};
    ASSERT_EQ(choices(), all);
    oCInfo* errand = infos->GetInformation(parser.GetIndex(zSTRING("DIA_ALDO_TOOLS")));
    ASSERT_NE(errand, nullptr);
    // chosen as the dialogue chooses it (told), then answered by one of its two choices
    auto ask = [&](const char* answer) {
        errand->Info();
        parser.SetInstance(zSTRING("SELF"), aldo);
        parser.SetInstance(zSTRING("OTHER"), hero);
        parser.CallFunc(parser.GetIndex(zSTRING(answer)));
    };
    ask("DIA_ALDO_TOOLS_NO");
    EXPECT_EQ(choices(), all) << "turned down, the errand is still to be had";
    EXPECT_EQ(oCLogManager::GetLogManager().GetTopic("Aldo's Tools"), nullptr);
    ask("DIA_ALDO_TOOLS_YES");
    EXPECT_EQ(choices(), (std::vector<std::string>{"DIA_ALDO_FIELD", "DIA_ALDO_TRADE", "DIA_ALDO_BYE"}))
        << "taken on, it is not offered again";
    EXPECT_NE(oCLogManager::GetLogManager().GetTopic("Aldo's Tools"), nullptr);

    parser.GetSymbol(zSTRING("ALDOTOOLSPROMISED"))->SetValue(0, 0);
    errand->told = 0;
    for (const char* name : {"SELF", "OTHER"}) parser.SetInstance(zSTRING(name), nullptr);
    if (zCEventManager* em = aldo->GetEM(1)) em->KillMessages();
    if (zCEventManager* em = hero->GetEM(1)) em->KillMessages();
    LeaveTheLevel();
}

// Aldo killed comes back at his field two game hours later, his dialogue as it was: the errand
// can still be taken on and finished.
TEST_F(ProgramTest, AldoKilledComesBackAtHisFieldWithHisErrand) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    oCWorld* world = ogame->GetGameWorld();
    auto* aldo = dynamic_cast<oCNpc*>(world->SearchVobByName("FARMER_ALDO"));
    ASSERT_NE(aldo, nullptr);
    EXPECT_EQ(aldo->respawn, 1);
    oCSpawnManager* spawn = ogame->GetSpawnManager();
    ASSERT_NE(spawn, nullptr);
    testsupport::LogCapture log;
    zerr.SetFilterLevel(5);
    aldo->DoDie(hero);
    EXPECT_EQ(log.Count("U: NPC: Respawning NPC FARMER_ALDO in 2 gamehours."), 1);
    oCNpc* back = nullptr;
    for (int i = 0; i < spawn->GetNumNodes(); ++i)
        if (spawn->GetNode(i)->npc->GetInstanceName() == "FARMER_ALDO") back = spawn->GetNode(i)->npc;
    ASSERT_NE(back, nullptr) << "he waits to come back";
    spawn->SpawnImmediately(1);
    ASSERT_EQ(back->GetHomeWorld(), world) << "he is back";
    EXPECT_GT(back->GetAttribute(NPC_ATR_HITPOINTS), 0);
    zCWaypoint* field = world->GetWayNet()->GetWaypoint(zSTRING("WP_ALDO_FIELD"));
    ASSERT_NE(field, nullptr);
    EXPECT_LT((back->GetPositionWorld() - field->GetPositionWorld()).Length(), 200.0f) << "at his field";
    EXPECT_EQ(back->respawn, 1) << "and comes back again";
    oCInfoManager* infos = ogame->GetInfoManager();
    ASSERT_NE(infos, nullptr);
    EXPECT_EQ(ChoiceNames(*infos, hero, back),
              (std::vector<std::string>{"DIA_ALDO_FIELD", "DIA_ALDO_TRADE", "DIA_ALDO_TOOLS", "DIA_ALDO_BYE"}));

    LeaveTheLevel();
}

// Aldo's errand is news: taking it on leaves it in Aldo's memory to be spread, and spreading it
// gives it to Bran as gossip. Bran's dialogue speaks of the errand while it runs and of the tools
// once they are back.
TEST_F(ProgramTest, AldosErrandReachesBranWhoSpeaksOfItOnceTheToolsAreBack) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    auto* aldo = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("FARMER_ALDO"));
    auto* bran = dynamic_cast<oCNpc*>(ogame->GetWorld()->SearchVobByName("SHEPHERD_BRAN"));
    ASSERT_NE(aldo, nullptr);
    ASSERT_NE(bran, nullptr);
    oCInfoManager* infos = ogame->GetInfoManager();
    ASSERT_NE(infos, nullptr);
    auto choices = [&] { return ChoiceNames(*infos, hero, bran); };
    EXPECT_EQ(choices(), (std::vector<std::string>{"DIA_BRAN_HELLO", "DIA_BRAN_BYE"})) << "he has heard nothing";

    const int errand = parser.GetIndex(zSTRING("NEWS_ALDO_ERRAND"));
    ASSERT_GE(errand, 0);
    int id = 0;
    parser.GetSymbol(errand)->GetValue(id, 0);
    parser.SetInstance(zSTRING("SELF"), aldo);
    parser.SetInstance(zSTRING("OTHER"), hero);
    parser.CallFunc(parser.GetIndex(zSTRING("DIA_ALDO_TOOLS_YES")));
    ASSERT_EQ(aldo->knownNews.SearchNews(id, hero, aldo), 1) << "Aldo keeps the news of his errand";
    oCNews* news = aldo->knownNews.GetNewsByNumber(1);
    EXPECT_GT(news->GetSpreadTime(), 0) << "to be spread";
    EXPECT_FALSE(news->IsGossip());
    ogame->GetNewsManager()->SpreadNews(news);
    ASSERT_EQ(bran->knownNews.SearchNews(id, hero, aldo), 1) << "the news reached Bran";
    EXPECT_TRUE(bran->knownNews.GetNewsByNumber(1)->IsGossip()) << "heard, not seen: he does not spread it again";
    EXPECT_EQ(choices(), (std::vector<std::string>{"DIA_BRAN_HELLO", "DIA_BRAN_ERRAND", "DIA_BRAN_BYE"}));

    parser.GetSymbol(zSTRING("ALDOTOOLSRETURNED"))->SetValue(1, 0);
    EXPECT_EQ(choices(), (std::vector<std::string>{"DIA_BRAN_HELLO", "DIA_BRAN_TOOLS", "DIA_BRAN_BYE"}))
        << "the tools are back";
    parser.GetSymbol(zSTRING("ALDOTOOLSRETURNED"))->SetValue(0, 0);
    for (const char* name : {"SELF", "OTHER", "ITEM", "VICTIM"}) parser.SetInstance(zSTRING(name), nullptr);

    LeaveTheLevel();
}

// A new game whose world file is not there enters nothing: no hero alone in an empty world and
// no camera, so the game manager's loop shows its menu again.
TEST_F(ProgramTest, ANewGameWhoseWorldFileIsMissingLeavesNoGameToPlay) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "NOSUCH\\NOSUCH.YRV");
    EXPECT_FALSE(manager->IsGameRunning());
    EXPECT_EQ(link.GetSessionCamera(), nullptr);
    EXPECT_FALSE(link.HasHero());
    EXPECT_EQ(ogame->loadScreen, nullptr) << "the load screen closed";
}

// The visual-effect script: the start-up module made its parser through the game link (both
// start-ups, the engine's and the session's, ran it) holding the demo's effects and keys; a
// further start loads it again into the same parser, and the shut-down releases it.
// The program's registry knows the effect classes: the spells and the object factory make them
// by name.
TEST_F(ProgramTest, TheVisualEffectClassesAreRegistered) {
    ASSERT_NE(manager, nullptr);
    struct Row {
        const char* name;
        const char* base;
        int version;
        bool shared;
    } rows[] = {{"oCVisualFX", "zCEffect", 1, true},
                {"oCVisualFXAI", "zCAIBase", 0, false},
                {"oCVisFX_MultiTarget", "oCVisualFX", 0, false}};
    for (const Row& r : rows) {
        zCClassDef* def = zCClassDef::GetClassDef(r.name);
        ASSERT_NE(def, nullptr) << r.name;
        EXPECT_EQ(def->GetBaseClassName(), r.base) << r.name;
        EXPECT_EQ(def->GetArchiveVersion(), r.version) << r.name;
        EXPECT_EQ(def->IsShared(), r.shared) << r.name;
        EXPECT_FALSE(def->IsAbstract()) << r.name;
    }
}

TEST_F(ProgramTest, TheEffectScriptIsTheDemosLoadedOnceAndReleasedAtShutDown) {
    ASSERT_NE(manager, nullptr);
    zCParser* parser = oCVisualFX::fxParser;
    ASSERT_NE(parser, nullptr);
    for (const char* name : {"CFX_BASE", "C_PARTICLEFXEMITKEY", "FOCUS_HIGHLIGHT", "BLACK_SCREEN", "VOB_BURN",
                             "SPELLFX_FIREBOLT", "SPELLFX_FIREBOLT_KEY_CAST", "SPELLFX_FIREBOLT_COLLIDE"})
        EXPECT_GE(parser->GetIndex(name), 0) << name;
    const int symbols = parser->GetSymbolTable().GetNumInList();
    oVardel_StartUp();
    EXPECT_EQ(oCVisualFX::fxParser, parser) << "made again, not twice over";
    EXPECT_EQ(parser->GetSymbolTable().GetNumInList(), symbols);

    auto* bolt = new oCVisualFX;
    bolt->SetByScript("SPELLFX_FIREBOLT");
    EXPECT_EQ(bolt->fxName, "SPELLFX_FIREBOLT");
    std::vector<std::string> keys;
    for (oCEmitterKey* key : bolt->emitterKeys)
        keys.push_back(key->keyName.ToStdString());
    EXPECT_EQ(keys, (std::vector<std::string>{"SPELLFX_FIREBOLT_KEY_OPEN", "SPELLFX_FIREBOLT_KEY_INIT",
                                              "SPELLFX_FIREBOLT_KEY_CAST", "SPELLFX_FIREBOLT_KEY_COLLIDE"}));
    EXPECT_NE(bolt->light, nullptr) << "the demo's light preset";
    ASSERT_EQ(bolt->sharedTrjChildren.GetNum(), 1);
    EXPECT_EQ(bolt->sharedTrjChildren[0]->fxName, "SPELLFX_FIREBOLT_SPARKS");
    EXPECT_EQ(bolt->EMCOLLDYNFX, "SPELLFX_FIREBOLT_COLLIDE");
    bolt->Release();

    oVardel_ShutDown();
    EXPECT_EQ(oCVisualFX::fxParser, nullptr);
    // back for the rest of the run
    oVardel_StartUp();
    EXPECT_NE(oCVisualFX::fxParser, nullptr);
}

// After a video the link plays the black screen on the hero: a real effect in the game world at
// him, ticked by the world and deleted by its own AI once its life and fade are over.
TEST_F(ProgramTest, TheBlackScreenAfterAVideoPlaysOnTheHeroAndIsDeletedAfterItsLife) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    zCWorld* world = ogame->GetGameWorld();
    link.PlayBlackScreenOnHero();
    zCArray<zCVob*> found;
    world->SearchVobListByName(zSTRING("BLACK_SCREEN VOB"), found);
    ASSERT_EQ(found.GetNum(), 1);
    auto* fx = dynamic_cast<oCVisualFX*>(found[0]);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetOrigin(), oCNpc::player);
    EXPECT_EQ(fx->GetState(), 4) << "cast";
    EXPECT_NE(fx->screenFXVob, nullptr) << "a screen blend";
    fx->AddRef();
    // frames of 100 ms: three seconds of life, two of fade, then the effect's AI lets it go
    int frames = 0;
    float aged = -1;
    for (; frames < 100 && fx->GetHomeWorld(); ++frames) {
        ztimer.frameTimeFloat = 100;
        ztimer.frameTime = 100;
        ztimer.frameTimeFloatSecs = 0.1f;
        ztimer.totalTimeFloat += 100;
        world->DoFrameActivity();
        if (frames == 0) aged = fx->lifeAge;
    }
    EXPECT_GT(aged, 0) << "the world ticks it";
    EXPECT_EQ(fx->GetHomeWorld(), nullptr) << "deleted by its AI";
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 53);
    // this test's reference and, until its next refresh, the hero's list of the vobs near him
    EXPECT_EQ(fx->GetRefCtr(), 1 + (oCNpc::player->vobList.IsInList(fx) ? 1 : 0));
    fx->Release();
    world->DisposeWorld();
    oCNpc::player = nullptr;
    ogame->CamInit(nullptr, nullptr);
}

// A new game in the second level: the start-up brings the crawler onto the loft in its guard state; it notices the hero when he comes up,
// rears up at him for a few seconds, then fights him by the fight AI ("AI_Attack" each frame): it turns to him, closes in and bites;
// badly hurt, it runs ("AI_Flee"), and cornered after a few seconds it fights again.
TEST_F(ProgramTest, TheLoftsCrawlerFightsTheHeroWhoComesNearAndRunsWhenBadlyHurt) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL2.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    oCWorld* world = ogame->GetGameWorld();
    auto frames = [&](int n, const std::function<bool()>& done) { return SessionFramesUntil(link, n, done); };
    oCNpc* crawler = nullptr;
    auto inserted = [&] {
        crawler = dynamic_cast<oCNpc*>(world->SearchVobByName(zSTRING("CRAWLER_LOFT")));
        return crawler && crawler->GetHomeWorld() == world;
    };
    // the spawn manager brings the crawler in; then the hero comes up the ladder to the loft
    ASSERT_TRUE(frames(100, inserted));
    ogame->enterWorldSimulationTime = 2500; // past the settling frames
    frames(10, [] { return false; });
    EXPECT_EQ(crawler->enemy, nullptr) << "the hero below is out of its reach";
    hero->SetCollDetStat(0);
    hero->SetCollDetDyn(0);
    hero->SetOnFloor(zVEC3(1100, 350, 180));
    hero->SetCollDetStat(1);
    hero->SetCollDetDyn(1);
    EXPECT_GT(hero->GetPositionWorld().y, 250) << "on the loft";
    EXPECT_LT((crawler->GetPositionWorld() - zVEC3(1240, 255, 300)).Length(), 150) << "beside the loft's chest";
    EXPECT_GT(crawler->GetPositionWorld().y, 200) << "on the loft";
    EXPECT_TRUE(crawler->state.IsInState(parser.GetIndex(zSTRING("ZS_CRAWLERGUARD"))));
    ASSERT_NE(dynamic_cast<zCModel*>(crawler->GetVisual()), nullptr);
    EXPECT_GE(crawler->GetModel()->GetAniIDFromAniName(zSTRING("S_FISTATTACK")), 0) << "the humans' moves";

    EXPECT_TRUE(frames(150, [&] { return crawler->enemy == hero; })) << "it notices the hero near";
    EXPECT_EQ(crawler->GetWeaponMode(), NPC_WEAPON_FIST) << "its mandibles are always ready";
    EXPECT_FALSE(frames(50, [&] { return ScriptInt("CRAWLERFIGHTSTEPS") > 0; })) << "it rears up first";
    EXPECT_TRUE(frames(100, [&] { return ScriptInt("CRAWLERFIGHTSTEPS") > 0; }));
    EXPECT_EQ(ScriptInt("CRAWLERFLEESTEPS"), 0);

    // it turns to him, closes in and bites; badly hurt, it runs
    const int heroHp = hero->attribute[NPC_ATR_HITPOINTS];
    EXPECT_TRUE(frames(250, [&] { return hero->attribute[NPC_ATR_HITPOINTS] < heroHp; })) << "its bite hurts";
    crawler->attribute[NPC_ATR_HITPOINTS] = 10;
    EXPECT_TRUE(frames(150, [&] { return ScriptInt("CRAWLERFLEESTEPS") > 0; })) << "badly hurt, it runs";
    EXPECT_TRUE(frames(150, [&] { return crawler->fleeStarted || crawler->fleeWaypoint; }));
    const int fought = ScriptInt("CRAWLERFIGHTSTEPS");
    EXPECT_TRUE(frames(200, [&] { return ScriptInt("CRAWLERFIGHTSTEPS") > fought; })) << "cornered, it fights again";
    crawler->SetEnemy(nullptr);
    hero->SetEnemy(nullptr);
}

// Back at Aldo with his tools after promising to fetch them: "Here are your tools" is offered;
// telling it hands the tools over, pays the hero and closes the quest log's topic as done.
TEST_F(ProgramTest, AldoTakesHisToolsPaysAndTheTopicClosesAsDone) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    zCArray<zCVob*> found;
    for (int i = 0; i < 100 && found.IsEmpty(); ++i) {
        ztimer.SetFrameTime(40);
        link.RenderSession();
        ogame->GetGameWorld()->SearchVobListByName(zSTRING("FARMER_ALDO"), found);
    }
    ASSERT_FALSE(found.IsEmpty());
    auto* aldo = dynamic_cast<oCNpc*>(found[0]);
    ASSERT_NE(aldo, nullptr);
    const int tools = parser.GetIndex(zSTRING("ITMI_ALDOSTOOLS"));
    const int gold = parser.GetIndex(zSTRING("ITMI_GOLD"));
    parser.SetInstance(zSTRING("SELF"), aldo);
    parser.SetInstance(zSTRING("OTHER"), hero);
    auto condition = [] { return *static_cast<int*>(parser.CallFunc(zSTRING("DIA_ALDO_TOOLSBACK_CONDITION"))); };
    // the errand taken on: the topic opens
    parser.CallFunc(zSTRING("DIA_ALDO_TOOLS_YES"));
    const oCLogTopic* topic = oCLogManager::GetLogManager().GetTopic("Aldo's Tools");
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->m_enuStatus, zELogTopicStatus_Running);
    EXPECT_EQ(condition(), 0) << "not without the tools";
    oCItem* item = oServices::Session().CreateItem(tools);
    ASSERT_NE(item, nullptr);
    hero->PutInInv(item);
    item->Release();
    EXPECT_EQ(condition(), 1);
    const int carried = hero->inventory.GetAmount(gold);
    parser.CallFunc(zSTRING("DIA_ALDO_TOOLSBACK_INFO"));
    EXPECT_EQ(hero->inventory.GetAmount(tools), 0);
    EXPECT_EQ(aldo->inventory.GetAmount(tools), 1);
    EXPECT_EQ(hero->inventory.GetAmount(gold), carried + 20) << "his pay";
    EXPECT_EQ(topic->m_enuStatus, zELogTopicStatus_Success);
    EXPECT_EQ(condition(), 0) << "the tools handed over";
    for (const char* name : {"SELF", "OTHER"}) parser.SetInstance(zSTRING(name), nullptr);
    if (zCEventManager* em = aldo->GetEM(1)) em->KillMessages();
    if (zCEventManager* em = hero->GetEM(1)) em->KillMessages();
}

// The focus highlight: the demo's glow played on
// the character in focus until the hero's weapon or focus goes, started by the hero's own frame.
TEST_F(ProgramTest, TheFocusHighlightPlaysTheDemosGlowOnTheCharacterInFocus) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    zCWorld* world = ogame->GetGameWorld();
    zCArray<zCVob*> found;
    world->SearchVobListByName(zSTRING("WATCH_BRANDT"), found);
    ASSERT_EQ(found.GetNum(), 1);
    auto* brandt = dynamic_cast<oCNpc*>(found[0]);
    ASSERT_NE(brandt, nullptr);
    const int option = oCNpcFocus::s_iHightlightMeleeFocus;
    oCNpcFocus::s_iHightlightMeleeFocus = 1;
    oCNpcFocus::StartHighlightningFX(brandt);
    oCVisualFX* glow = oCNpcFocus::highLightFX;
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->fxName, "FOCUS_HIGHLIGHT");
    EXPECT_EQ(glow->GetOrigin(), brandt);
    EXPECT_EQ(glow->GetHomeWorld(), world);
    EXPECT_NE(dynamic_cast<zCParticleFX*>(glow->GetVisual()), nullptr) << "the demo's glow";
    EXPECT_EQ(oCNpcFocus::isHighLighted, 1);
    oCNpcFocus::StartHighlightningFX(brandt);
    EXPECT_EQ(oCNpcFocus::highLightFX, glow) << "the same character keeps his effect";
    oCNpcFocus::StopHighlightningFX();
    EXPECT_EQ(oCNpcFocus::highLightFX, nullptr);
    EXPECT_EQ(oCNpcFocus::isHighLighted, 0);

    // the hero's own frame starts it: a sword drawn, the fighter in focus in front of him, the
    // option on and the new controls (with the old ones the action key must be held); with the
    // fists, the option off or the weapon put away there is none
    oCNpc* hero = oCNpc::player;
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->humanAI, nullptr);
    brandt->SetPositionWorld(hero->GetPositionWorld() + hero->GetAtVectorWorld() * 200.0f);
    const int oldControls = oCNpc::s_bUseOldControls;
    struct Case {
        int weaponMode, option, oldControls;
        bool glow;
    };
    const Case cases[] = {{NPC_WEAPON_1HS, 1, 0, true},  {NPC_WEAPON_FIST, 1, 0, false},
                          {NPC_WEAPON_1HS, 0, 0, false}, {NPC_WEAPON_1HS, 1, 1, false},
                          {NPC_WEAPON_2HS, 1, 0, true},  {NPC_WEAPON_NONE, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon mode " << c.weaponMode << ", option " << c.option
                                        << ", old controls " << c.oldControls);
        oCNpcFocus::s_iHightlightMeleeFocus = c.option;
        oCNpc::s_bUseOldControls = c.oldControls;
        // a mode changes only through none
        hero->SetWeaponMode2(NPC_WEAPON_NONE);
        hero->SetWeaponMode2(c.weaponMode);
        hero->SetFocusVob(brandt);
        int deleted = 0;
        hero->humanAI->DoAI(hero, deleted);
        ASSERT_EQ(hero->GetWeaponMode(), c.weaponMode);
        if (!c.glow) {
            EXPECT_EQ(oCNpcFocus::highLightFX, nullptr);
            continue;
        }
        ASSERT_NE(oCNpcFocus::highLightFX, nullptr);
        EXPECT_EQ(oCNpcFocus::highLightFX->fxName, "FOCUS_HIGHLIGHT");
        EXPECT_EQ(oCNpcFocus::highLightFX->GetOrigin(), brandt);
        EXPECT_EQ(oCNpcFocus::highLightFX->GetHomeWorld(), world);
    }
    oCNpc::s_bUseOldControls = oldControls;

    oCNpcFocus::s_iHightlightMeleeFocus = option;
    world->DisposeWorld();
    oCNpc::player = nullptr;
    ogame->CamInit(nullptr, nullptr);
}

TEST_F(ProgramTest, ZTheSessionIsTheProgramsAndTheMenusNewGameEntersTheDemoLevel) {
    ASSERT_NE(manager, nullptr);
    oCGameLink& link = oCGameLink::S_Get();
    // the game manager's start made the session and ran its Init
    ASSERT_TRUE(link.HasSession());
    ASSERT_NE(ogame, nullptr);
    EXPECT_EQ(link.GetSessionWorld(), ogame->GetWorld());
    ASSERT_NE(ogame->GetGameWorld(), nullptr);
    EXPECT_NE(ogame->GetWorldTimer(), nullptr);
    EXPECT_EQ(zCView::stdoutput, ogame->GetTextView());
    for (oCViewStatusBar* bar : {ogame->hpBar, ogame->swimBar, ogame->manaBar, ogame->focusBar})
        EXPECT_NE(bar, nullptr);
    EXPECT_GT(parser.GetIndex(zSTRING("STARTUP_GLOBAL")), 0) << "the demo's game scripts";
    EXPECT_FLOAT_EQ(zCView::s_fViewTimePerChar, 80.0f) << "VIEW_TIME_PER_CHAR";
    EXPECT_EQ(link.GetSessionCamera(), nullptr) << "no world entered yet";

    // the shell's settings reach the session's statics
    const int oldControls = oCNpc::s_bUseOldControls;
    const float reverb = oCNpc::s_fUseSpeechReverb;
    link.SetUseOldControls(oldControls ? 0 : 1);
    link.SetSpeechReverb(0.25f);
    EXPECT_EQ(oCNpc::s_bUseOldControls, oldControls ? 0 : 1);
    EXPECT_FLOAT_EQ(oCNpc::s_fUseSpeechReverb, 0.25f);
    link.SetUseOldControls(oldControls);
    link.SetSpeechReverb(reverb);

    // the menu's new game: the demo level with the hero at its start point, the start time;
    // the load screen's bar is followed through the log, beside the marks of the loading steps
    std::vector<tProgressStep> steps;
    {
        tProgressLog progress(steps);
        manager->Menu(0);
        // as the main loop does when the menu phase ends
        struct tMenuPhase : CGameManager {
            using CGameManager::InitScreen_Close;
        };
        (manager->*(&tMenuPhase::InitScreen_Close))();
    }
    ExpectProgressRisesThroughTheLoadingRanges(steps);
    ASSERT_TRUE(link.HasHero());
    oCNpc* hero = oCNpc::player;
    EXPECT_EQ(hero->GetHomeWorld(), ogame->GetWorld());
    EXPECT_EQ(link.GetSessionWorldName(), "DEMO_LEVEL");
    const zVEC3 at = hero->GetPositionWorld();
    EXPECT_NEAR(at.x, 0, 1);
    EXPECT_NEAR(at.z, -1000, 1);
    EXPECT_NEAR(hero->GetBBox3DWorld().mins.y, 4, 2) << "set down on the grass";
    zCPar_Symbol* order = parser.GetSymbol(zSTRING("STARTUPORDER"));
    ASSERT_NE(order, nullptr);
    int ran = 0;
    order->GetValue(ran, 0);
    EXPECT_EQ(ran, 1324) << "each start-up function once, in order";
    int day = -1, hour = -1, minute = -1;
    link.GetSessionTime(day, hour, minute);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(hour, 8);
    EXPECT_EQ(minute, 0);
    ASSERT_NE(link.GetSessionCamera(), nullptr);
    EXPECT_TRUE(manager->IsGameRunning());
    EXPECT_EQ(ogame->loadScreen, nullptr) << "entering closed the load screen";

    // after the settling frames a full frame shows the level and the health bar
    ASSERT_EQ(ogame->enterWorldSimulation, 1);
    ogame->enterWorldSimulationTime = 2500;
    link.RenderSession();
    EXPECT_EQ(ogame->enterWorldSimulation, 0);
    for (int i = 0; i < 3; ++i)
        link.RenderSession();
    // the camera took the hero at once: behind it, facing the way it faces, at its best range
    const zVEC3 eye = ogame->GetCameraVob()->GetPositionWorld();
    const zVEC3 ahead = hero->GetAtVectorWorld();
    const zVEC3 toHero = hero->GetPositionWorld() - eye;
    EXPECT_GT(toHero * ahead, 200) << "behind the hero";
    EXPECT_GT(eye.y, hero->GetPositionWorld().y) << "above its feet";
    EXPECT_NEAR(toHero.Length(), 300, 30) << "the ordinary mode's best range";
    int sx = 0, sy = 0, sw = 0, sh = 0;
    screen->GetViewport(sx, sy, sw, sh);
    zTRndSurfaceDesc d{};
    ASSERT_EQ(zrenderer->Vid_Lock(d), 1);
    ASSERT_NE(d.bufferPtr, nullptr);
    auto pixel = [&](int x, int y) {
        return *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(d.bufferPtr) +
                                                       std::size_t(y) * d.bytePitch + std::size_t(x) * 4);
    };
    auto channel = [](std::uint32_t p, std::uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return int((p >> shift) & 0xFF);
    };
    // the level and its sky fill the frame: lit, not one clear colour
    std::set<std::uint32_t> shades;
    int lit = 0, samples = 0;
    for (int y = 0; y < sh * 3 / 4; y += 10)
        for (int x = 0; x < sw; x += 10, ++samples) {
            const std::uint32_t p = pixel(x, y) & 0xFFFFFFu;
            shades.insert(p);
            if (channel(p, d.redMask) + channel(p, d.greenMask) + channel(p, d.blueMask) > 60) ++lit;
        }
    EXPECT_GT(lit, samples * 3 / 4);
    EXPECT_GT(shades.size(), 2u);
    // sky and hills at the top, the grass and the path the hero stands on below the horizon
    const auto grass = [&](std::uint32_t p) {
        const int r = channel(p, d.redMask), g = channel(p, d.greenMask), b = channel(p, d.blueMask);
        return g > r + 20 && g > b + 20;
    };
    const auto ground = [&](std::uint32_t p) {
        const int r = channel(p, d.redMask), g = channel(p, d.greenMask), b = channel(p, d.blueMask);
        return grass(p) || (r >= g && r > b + 25 && g > b + 10);
    };
    int top = 0, topGrass = 0, low = 0, lowGrass = 0;
    for (int x = 0; x < sw; x += 8) {
        for (int y = 0; y < sh / 8; y += 4, ++top)
            topGrass += grass(pixel(x, y));
        for (int y = sh / 2; y < sh * 3 / 4; y += 4, ++low)
            lowGrass += ground(pixel(x, y));
    }
    EXPECT_LT(topGrass, top / 10) << "no grass in the sky";
    EXPECT_GT(lowGrass, low * 9 / 10) << "grass and path below the horizon";
    // the health bar at the bottom left is red
    int hpX = 0, hpY = 0, hpW = 0, hpH = 0;
    ogame->hpBar->GetViewport(hpX, hpY, hpW, hpH);
    const std::uint32_t health = pixel(hpX + hpW / 2, hpY + hpH / 2);
    zrenderer->Vid_Unlock();
    EXPECT_GT(channel(health, d.redMask), channel(health, d.greenMask) + 40);

    // the session's frame hands a held forward key to the hero's walk cycle: he walks ahead
    {
        zCInput* savedInput = zinput;
        tHeldKey forward;
        forward.held = GAME_UP;
        zinput = &forward;
        const zVEC3 from = hero->GetPositionWorld();
        const zVEC3 facing = hero->GetAtVectorWorld();
        // frames of a fixed length: the distance must not hang on how fast this machine draws them
        for (int i = 0; i < 40; ++i) {
            ztimer.SetFrameTime(25);
            link.RenderSession();
        }
        zinput = savedInput;
        EXPECT_GT((hero->GetPositionWorld() - from) * facing, 20) << "the hero walked the way he faces";
        ASSERT_NE(hero->GetAnictrl(), nullptr);
        EXPECT_EQ(hero->GetAnictrl()->IsWalking() || hero->GetAnictrl()->IsRunning(), true);
    }
}

// Last: it ends the session.
TEST_F(ProgramTest, TheNetworkLayerStaysDormantAndAllOwnsTheActivePlayerUntilTheSessionEnds) {
    ASSERT_NE(manager, nullptr);
    // the pump and the exit pass through the layer that was never started
    sysEvent();
    ASSERT_NE(winNetHooks.acceptPendingConnections, nullptr);
    winNetHooks.acceptPendingConnections();
    winNetHooks.exit();
    EXPECT_EQ(netGetProtocolSupported(zNET_ADDR_IP), 0);
    EXPECT_EQ(netGetPacketHandle(zNET_ADDR_IP), nullptr);
    EXPECT_EQ(winNetHooks.windowProc(nullptr, zNET_WINMSG_HOSTADDR, 0, 0), 0);

    oCGameLink& link = oCGameLink::S_Get();
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    ASSERT_TRUE(link.HasHero());
    zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetPlayerVob(), oCNpc::player);
    zCPlayerGroup& all = zCPlayerGroup::allPlayerGroup;
    EXPECT_EQ(all.IsMember(active), 1);
    EXPECT_EQ(all.GetNumPlayers(), 1);
    ASSERT_NE(ogame->GetGameInfo(), nullptr);
    EXPECT_EQ(ogame->GetGameInfo()->GetNumPlayers(), 1);
    // no network core or manager, and only plain event managers
    EXPECT_EQ(znet, nullptr) << "the single-player game makes no network core";
    EXPECT_EQ(znetman, nullptr);
    ASSERT_NE(ogame->GetWorld(), nullptr);
    int managers = 0;
    ogame->GetWorld()->GetGlobalVobTree().ForEachNode([&](zCTree<zCVob>* n) {
        zCEventManager* em = n->GetData() ? n->GetData()->GetEM(1) : nullptr;
        if (!em) return;
        ++managers;
        EXPECT_EQ(em->_GetClassDef(), &zCEventManager::classDef) << n->GetData()->GetObjectName().ToStdString();
        EXPECT_EQ(em->GetNetVobControl(1), nullptr);
    });
    EXPECT_GT(managers, 0);
    // the session's game record holds the players of "all" and packs through the engine's record
    oCGameInfo* info = ogame->GetGameInfo();
    EXPECT_EQ(info->GetPlayerByID(active->GetID()), active);
    info->SetName("demo");
    zCBuffer packed;
    info->PackToBuffer(packed, zGAMEINFO_NAME | zGAMEINFO_PLAYERS);
    const std::uint8_t head[] = {0x03, 'd', 'e', 'm', 'o', 0x00, 0x01, 0x00};
    ASSERT_GT(packed.GetSize(), sizeof head);
    EXPECT_EQ(std::memcmp(packed.GetBuffer(), head, sizeof head), 0) << "flags, name, one player";
    // the program's factory makes vob controls for the network event managers
    ASSERT_NE(zfactory, nullptr);
    zCNetVobControl* control = zfactory->CreateNetVobControl(oCNpc::player);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetHostVob(), oCNpc::player);
    control->Release();
    for (const char* name : {"zCNetManager", "zCNetVobControl", "zCNetEventManager"})
        EXPECT_NE(zCClassDef::GetClassDef(name), nullptr) << name;
    // a second new game keeps the one active player
    link.LoadGame(SAVEGAME_SLOT_NEW, "DEMO_LEVEL.YRV");
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), active);
    EXPECT_EQ(all.GetNumPlayers(), 1);
    // the session's end takes the game world and with it every player
    oCGameLink::S_Get().DestroySession();
    EXPECT_EQ(all.GetNumPlayers(), 0);
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
    oCGameLink::S_Get().CreateSession();
}

} // namespace
