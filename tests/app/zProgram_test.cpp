// The program's own start-up (what MainProg runs) on a copy of the demo installation, headless:
// the table of every engine hook and link (installed, or waiting for a subsystem not built
// yet), the start-up systems and switches it brought up, and the demo level loaded, drawn
// through the session, played, saved and loaded back.
#include <gtest/gtest.h>

#include "app/oGameLink.h"
#include "app/oGameLinkImpl.h"
#include "app/oGameManager.h"
#include "app/oGameStartup.h"
#include "app/oObjectFactory.h"
#include "app/zEngine.h"
#include "app/zEngine_Sound.h"
#include "app/zProgram.h"
#include "app/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/effects/oBarrier.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFileQBSP.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelInstance.h"
#include "engine/render/z3d.h"
#include "engine/render/zCamera.h"
#include "engine/render/zRenderLightContainer.h"
#include "engine/render/zRenderManager.h"
#include "engine/render/zRenderer.h"
#include "engine/spatial/zAIPlayer.h"
#include "engine/spatial/zBspTree.h"
#include "engine/sound/zSndMSS.h"
#include "engine/spatial/zCollisionObjectChar.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"
#include "game/control/oAIHuman.h"
#include "game/control/oAniCtrl_Human.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_AIHooks.h"
#include "game/npc/oNpc_Messages.h"
#include "game/npc/oNpcMessage.h"
#include "platform/soundlib/soundlib_record.h"
#include "game/session/oGame.h"
#include "game/session/oSessionParts.h"
#include "game/session/oWorld.h"
#include "tests/support/testsupport.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

namespace fs = std::filesystem;

// ---- the table of hooks ----

// The subsystems a hook may still wait for.
const char* const kUnbuilt[] = {"sound manager",
                                "music",
                                "video",
                                "game session",
                                "hero",
                                "cutscenes",
                                "consoles",
                                "dialogue",
                                "character control",
                                "fight AI",
                                "world simulation",
                                "interactive objects",
                                "visual effects",
                                "character processing"};

struct HookRow {
    const char* name;
    bool (*installed)();
    // Null: the program installs it. Else the unbuilt subsystem that will: the hook must still
    // be empty, so that the row is changed when it fills.
    const char* waitsFor = nullptr;
};

template <class F> bool Set(F* f) {
    return f != nullptr;
}

const HookRow kHooks[] = {
    // the engine's start-up and shut-down
    {"zengineHooks.startSound", [] { return zengineHooks.startSound == &zSound_StartUp; }},
    {"zengineHooks.shutDownSound", [] { return zengineHooks.shutDownSound == &zSound_ShutDown; }},
    {"zengineHooks.setSoundVolume", [] { return zengineHooks.setSoundVolume == &zSound_SetVolume; }},
    {"zengineHooks.clearMusic", [] { return Set(zengineHooks.clearMusic); }, "music"},
    {"zengineHooks.setMusicVolume", [] { return Set(zengineHooks.setMusicVolume); }, "music"},
    {"zengineHooks.registerEngineCommands", [] { return Set(zengineHooks.registerEngineCommands); },
     "consoles"},
    {"zengineHooks.initVisualSystem", [] { return Set(zengineHooks.initVisualSystem); }},
    {"zengineHooks.initVobSystem", [] { return Set(zengineHooks.initVobSystem); }},
    {"zengineHooks.loadLensFlareScript", [] { return Set(zengineHooks.loadLensFlareScript); }},
    {"zengineHooks.loadLightPresets", [] { return Set(zengineHooks.loadLightPresets); }},
    {"zengineHooks.createDecalMeshes", [] { return Set(zengineHooks.createDecalMeshes); }},
    {"zengineHooks.initParticleFX", [] { return Set(zengineHooks.initParticleFX); }},
    {"zengineHooks.initProgMeshProto", [] { return Set(zengineHooks.initProgMeshProto); }},
    {"zengineHooks.cleanupProgMeshProto", [] { return Set(zengineHooks.cleanupProgMeshProto); }},
    {"zengineHooks.cleanupParticleFX", [] { return Set(zengineHooks.cleanupParticleFX); }},
    {"zengineHooks.cleanupDecals", [] { return Set(zengineHooks.cleanupDecals); }},
    {"zengineHooks.cleanupVobLight", [] { return Set(zengineHooks.cleanupVobLight); }},
    {"zengineHooks.releaseLensFlareScript", [] { return Set(zengineHooks.releaseLensFlareScript); }},
    {"zengineHooks.cleanupVobSystem", [] { return Set(zengineHooks.cleanupVobSystem); }},
    {"zengineHooks.cleanupVisualSystem", [] { return Set(zengineHooks.cleanupVisualSystem); }},
    {"zengineHooks.menuShutdown", [] { return Set(zengineHooks.menuShutdown); }},
    {"zengineHooks.cameraAIGlobalCleanUp", [] { return Set(zengineHooks.cameraAIGlobalCleanUp); }},
    {"zengineHooks.timeDemo", [] { return Set(zengineHooks.timeDemo); }},
    // the console's switches are the classes' own
    {"zengineHooks.ambientPFXEnabled",
     [] { return zengineHooks.ambientPFXEnabled == &zCParticleFX::s_bAmbientPFXEnabled; }},
    {"zengineHooks.ambientVobsEnabled",
     [] { return zengineHooks.ambientVobsEnabled == &zCWorld::s_bAmbientVobsEnabled; }},
    {"zengineHooks.envMappingEnabled",
     [] { return zengineHooks.envMappingEnabled == &zCWorld::s_bEnvMappingEnabled; }},
    {"zengineHooks.alternateRenderOrder",
     [] { return zengineHooks.alternateRenderOrder == &zCWorld::s_bAlternateRenderOrder; }},
    {"zengineHooks.renderAllPortals",
     [] { return zengineHooks.renderAllPortals == &zCBspTree::s_renderAllPortals; }},
    {"zengineHooks.cameraSplinesDrawn", [] { return zengineHooks.cameraSplinesDrawn == &zCCSCamera::draw; }},
    {"zCView::s_inputHooks", [] { return zCView::s_inputHooks.getKey && zCView::s_inputHooks.pump; }},
    // the session
    {"zTSessionHooks.createViewport", [] { return Set(zCSession::S_GetHooks().createViewport); }},
    {"zTSessionHooks.deleteViewport", [] { return Set(zCSession::S_GetHooks().deleteViewport); }},
    {"zTSessionHooks.consoleSetWorld", [] { return Set(zCSession::S_GetHooks().consoleSetWorld); }},
    {"zTSessionHooks.pumpMessages", [] { return Set(zCSession::S_GetHooks().pumpMessages); }},
    {"zTSessionHooks.drawScreen", [] { return Set(zCSession::S_GetHooks().drawScreen); }},
    {"zTSessionHooks.createCameraAI", [] { return Set(zCSession::S_GetHooks().createCameraAI); }},
    {"zTSessionHooks.cameraAISetVob", [] { return Set(zCSession::S_GetHooks().cameraAISetVob); }},
    {"zTSessionHooks.createCSManager", [] { return Set(zCSession::S_GetHooks().createCSManager); },
     "cutscenes"},
    {"zTSessionHooks.csLibForceToLoad", [] { return Set(zCSession::S_GetHooks().csLibForceToLoad); },
     "cutscenes"},
    // the world, its skies and views
    {"zCWorld::s_createSkyControlers", [] { return Set(zCWorld::s_createSkyControlers); }},
    {"zTWorldViewLink (progress bar)", [] { return Set(zCWorld::S_GetViewLink().setPercent); }},
    {"zTWorldViewLink (debug print)", [] { return Set(zCWorld::S_GetViewLink().print); }},
    {"zCWorld::s_numParticlePresets", [] { return Set(zCWorld::s_numParticlePresets); }},
    {"zTEventManagerScreenLink", [] { return Set(zCEventManager::s_screenLink.print); }},
    {"zCCameraLink", [] { return zCCameraLink::S_GetInstalled() != nullptr; }},
    {"zCLineCacheLink", [] { return zCLineCacheLink::S_GetInstalled() != nullptr; }},
    {"zCRenderLightVobLink", [] { return zCRenderLightVobLink::S_GetActive() != nullptr; }},
    {"zCRenderWorldLink", [] { return zCRenderWorldLink::S_GetInstalled() != nullptr; }},
    {"zCTextureRendererLink", [] { return zCTextureRendererLink::S_GetActive() != nullptr; }},
    {"zCPolyMaterialLink", [] { return zCPolygon::S_GetMaterialLink() != nullptr; }},
    // meshes
    {"zCMesh::zTMeshWorldLink",
     [] {
         const zCMesh::zTMeshWorldLink& l = zCMesh::S_GetWorldLink();
         return l.daylightColor && l.vobOnIndoorGround && l.vobFullAlpha;
     }},
    {"zTProgMeshWorldLink",
     [] {
         const zTProgMeshWorldLink& l = zCProgMeshProto::S_GetWorldLink();
         return l.getGlobalWindVec && l.getVobFarClipZ;
     }},
    {"zCProgMeshProto::S_SetBuilder", [] { return Set(zCProgMeshProto::S_GetBuilder()); }},
    {"zCMorphMeshLink", [] { return zCMorphMeshLink::S_GetActive() != nullptr; }},
    {"zCFileQuakeBSP::S_SetAddLightFunc", [] { return Set(zCFileQuakeBSP::S_GetAddLightFunc()); }},
    // models
    {"zTVobModelHooks",
     [] {
         const zTVobModelHooks& h = zCVob::S_GetModelHooks();
         return h.isModel && h.advanceAnis && h.searchNode && h.setVisible;
     }},
    {"zCCollObjectCharacter::zTModelLink",
     [] { return Set(zCCollObjectCharacter::S_GetModelLink().getBBox3DFixed); }},
    {"zTMoverModelHooks",
     [] {
         const zTMoverModelHooks& h = zCMover::S_GetModelHooks();
         return h.isModel && h.startAni && h.startAniID && h.numAnis && h.isAniActive && h.reverseActiveAnis;
     }},
    {"zTModelEventLink (particle effects, morph animations)",
     [] {
         const zTModelEventLink& l = zCModel::S_GetEventLink();
         return l.getEmitter && l.createEffect && l.startEffect && l.stopEffect && l.startMorphAni;
     }},
    {"zTModelEventLink.playSound", [] { return Set(zCModel::S_GetEventLink().playSound); }},
    // effects
    {"zTEffectHooks",
     [] {
         const zTEffectHooks& h = zCEffect::S_GetHooks();
         return h.pfxSetKeepAlive && h.pfxCreateParticles && h.pfxStopEmitterOutput && h.renderLensFlares;
     }},
    {"zTAIPlayerEffectLink",
     [] {
         const zTAIPlayerEffectLink& l = zCAIPlayer::S_GetEffectLink();
         return l.hasEmitterPresets && l.createParticleFX && l.setEmitter && l.setEmitterShape &&
                l.setEmitterVisSize && l.createQuadMark && l.quadMarkSetTexture && l.quadMarkCreate &&
                l.createPolyStrip && l.polyStripSetup && l.polyStripSetAlpha && l.polyStripAddSegment &&
                l.outdoorFogColor;
     }},
    {"zCSkyUnderwaterPFXLink", [] { return zCSkyUnderwaterPFXLink::S_GetInstalled() != nullptr; }},
    {"zCSkySoundLink", [] { return zCSkySoundLink::S_GetInstalled() != nullptr; }},
    // the sound system and the sound manager
    {"zsound (the sound library's system)", [] { return dynamic_cast<zCSndSys_MSS*>(zsound) != nullptr; }},
    {"zsndMan", [] { return zsndMan != nullptr; }, "sound manager"},
    // the camera
    {"zTAICameraLinks",
     [] {
         const zTAICameraLinks& l = zCAICamera::S_GetLinks();
         return l.aiNormal && l.lineOfSight && l.updateWayPoint;
     }},
    {"zTAICameraLinks.targetIsStanding", [] { return Set(zCAICamera::S_GetLinks().targetIsStanding); }},
    {"zTCSCameraHooks (camera AI)", [] { return Set(zCCSCamera::S_GetHooks().cameraAIExists); }},
    {"zTCSCameraHooks.getPlayer", [] { return Set(zCCSCamera::S_GetHooks().getPlayer); }},
    {"zTCSCameraHooks (cutscenes)", [] { return Set(zCCSCamera::S_GetHooks().isGlobalCutscene); },
     "cutscenes"},
    {"zCPathSearch::s_drawClipLine", [] { return Set(zCPathSearch::s_drawClipLine); }},
    // the game shell
    {"oCGameLink", [] { return oCGameLink::S_Get().HasSession(); }, "game session"},
    {"oCGameLink (the hero, StopAllSounds, PlaySound2D)",
     [] { return dynamic_cast<oCGameLinkImpl*>(&oCGameLink::S_Get()) != nullptr; }},
    // the characters' messages
    {"oNpcMessageHandlers (movement, weapons, items, states, conversation)",
     [] { return Set(oNpcMessageHandlers.movement[oCMsgMovement::EV_GOTOPOS]); }, "character control"},
    {"oNpcMessageHandlers (a cutscene's actors)", [] { return Set(oNpcMessageHandlers.standUp); },
     "character control"},
    // the character AI
    {"oNpcMessageHandlers (states, conversation)",
     [] {
         const oTNpcMessageHandlers& h = oNpcMessageHandlers;
         return Set(h.state[oCMsgState::EV_STARTSTATE]) && Set(h.state[oCMsgState::EV_WAIT]) &&
                Set(h.conversation[oCMsgConversation::EV_PLAYANISOUND]) &&
                Set(h.conversation[oCMsgConversation::EV_PROCESSINFOS]);
     }},
    {"oNpcAIHooks.stopAllVoices", [] { return Set(oNpcAIHooks.stopAllVoices); }},
    {"oNpcAIHooks.canSense", [] { return Set(oNpcAIHooks.canSense); }, "character control"},
    {"oNpcSceneHooks.getCameraAI", [] { return Set(oNpcSceneHooks.getCameraAI); }},
    {"oNpcSceneHooks.getTextView", [] { return Set(oNpcSceneHooks.getTextView); }, "game session"},
    {"oNpcSceneHooks (output units)", [] { return Set(oNpcSceneHooks.startOutputUnit); }, "cutscenes"},
    {"oNpcSceneHooks (the information manager)", [] { return Set(oNpcSceneHooks.infoUpdate); }, "dialogue"},
    {"oTNpcRoutineHooks", [] { return Set(oCNpc_States::S_GetRoutineHooks().insert); }, "game session"},
    {"oTAIHumanHooks (the hero's control)", [] { return Set(oCAIHuman::S_GetHooks().walkCycle); }, "hero"},
    {"oNpcGameHooks (the session's clock)", [] { return Set(oNpcGameHooks.getTime); }, "game session"},
    {"oNpcGameHooks (cutscenes)", [] { return Set(oNpcGameHooks.isCutsceneContext); }, "cutscenes"},
    {"oNpcGameHooks (fight AI)", [] { return Set(oNpcGameHooks.initFightAI); }, "fight AI"},
    {"oTNpcMessageLinks.soundPlayingTimeMSEC",
     [] { return Set(oCNpcMessage::S_GetLinks().soundPlayingTimeMSEC); }},
    {"oTNpcMessageLinks.infoManagerHasFinished",
     [] { return Set(oCNpcMessage::S_GetLinks().infoManagerHasFinished); }, "dialogue"},
    {"oStartupHooks", [] { return Set(oStartupHooks.registerPelsoCommands); }, "consoles"},
    // the game's object factory and what the game world, clock and focus reach
    {"oTObjectFactoryMakers (world, character, item)",
     [] {
         const oTObjectFactoryMakers& m = oCObjectFactory::S_GetMakers();
         return m.createWorld && m.createNpc && m.createItem;
     }},
    {"oTObjectFactoryMakers.createCSManager",
     [] { return Set(oCObjectFactory::S_GetMakers().createCSManager); }, "cutscenes"},
    {"oTObjectFactoryMakers (waypoint, way)",
     [] {
         return Set(oCObjectFactory::S_GetMakers().createWaypoint) ||
                Set(oCObjectFactory::S_GetMakers().createWay);
     },
     "world simulation"},
    {"oCRtnManager::s_checkRoutines", [] { return Set(oCRtnManager::s_checkRoutines); }, "world simulation"},
    {"oCMobInter::s_setAllMobsToState, s_triggerAllMobsToTmpState",
     [] { return Set(oCMobInter::s_setAllMobsToState) || Set(oCMobInter::s_triggerAllMobsToTmpState); },
     "interactive objects"},
    {"oCVisualFX::s_createAndPlay", [] { return Set(oCVisualFX::s_createAndPlay); }, "visual effects"},
    {"oTGameHooks.refreshNpc", [] { return Set(oCGame::S_GetHooks().refreshNpc); }, "character processing"},
};

// ---- the started program ----

// Copies the demo installation without what a run leaves in it.
void CopyInstallation(const fs::path& from, const fs::path& to) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
        const fs::path rel = fs::relative(e.path(), from);
        const std::string first = rel.begin()->string();
        bool skip = first == "system" || first == "saves";
        for (const fs::path& part : rel) {
            const std::string p = part.string();
            if (p == "_compiled" || p == "_COMPILED" || p == "_work") skip = true;
        }
        if (skip) continue;
        if (e.is_directory())
            fs::create_directories(to / rel);
        else
            fs::copy_file(e.path(), to / rel, fs::copy_options::overwrite_existing);
    }
}

// The program is started once per process, by the first test that runs (its name keeps the
// installation's copy apart from other processes').
class ProgramTest : public ::testing::Test {
protected:
    static inline CGameManager* manager = nullptr;
    static inline std::string root;
    static inline zSTRING savedCommandLine;

    void SetUp() override {
        if (manager) return;
        root = testsupport::ScratchDir("program");
        CopyInstallation(testsupport::Source("demo"), root);
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedCommandLine = sysCommandLine;
        // a small offscreen window; the ordered shut-down instead of the process end
        sysCommandLine = "-zres:320,240,32 -ZNOFASTEXIT";
        manager = zProgram_StartUp();
        ASSERT_NE(manager, nullptr);
    }
    static void TearDownTestSuite() {
        zProgram_ShutDown(manager);
        manager = nullptr;
        sysCommandLine = savedCommandLine;
        zFILE::FlushDirectoryCache();
    }
};

TEST_F(ProgramTest, EveryHookIsInstalledOrWaitsForAnUnbuiltSubsystem) {
    ASSERT_NE(manager, nullptr);
    for (const HookRow& row : kHooks) {
        SCOPED_TRACE(row.name);
        if (!row.waitsFor) {
            EXPECT_TRUE(row.installed()) << "the program does not install it";
            continue;
        }
        EXPECT_FALSE(row.installed()) << "it is filled now: the row should say so";
        bool known = false;
        for (const char* s : kUnbuilt)
            known = known || std::string(s) == row.waitsFor;
        EXPECT_TRUE(known) << row.waitsFor << " is not a subsystem that is still to be built";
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

} // namespace
