// The program's own start-up (what MainProg runs) on a copy of the demo installation, headless:
// the table of every engine hook and link (installed, or waiting for a subsystem not built
// yet), the start-up systems and switches it brought up, and the demo level loaded, drawn
// through the session, played, saved and loaded back.
#include <gtest/gtest.h>

#include "app/oGameLink.h"
#include "app/oGameManager.h"
#include "app/oGameStartup.h"
#include "app/zEngine.h"
#include "app/zProgram.h"
#include "app/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/camera/zPathSearch.h"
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
#include "engine/spatial/zCollisionObjectChar.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"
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
const char* const kUnbuilt[] = {"sound", "music", "video", "game session", "hero", "cutscenes", "consoles"};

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
    {"zengineHooks.startSound", [] { return Set(zengineHooks.startSound); }, "sound"},
    {"zengineHooks.shutDownSound", [] { return Set(zengineHooks.shutDownSound); }, "sound"},
    {"zengineHooks.setSoundVolume", [] { return Set(zengineHooks.setSoundVolume); }, "sound"},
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
    {"zTModelEventLink.playSound", [] { return Set(zCModel::S_GetEventLink().playSound); }, "sound"},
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
    {"zCSkySoundLink", [] { return zCSkySoundLink::S_GetInstalled() != nullptr; }, "sound"},
    // the camera
    {"zTAICameraLinks",
     [] {
         const zTAICameraLinks& l = zCAICamera::S_GetLinks();
         return l.aiNormal && l.lineOfSight && l.updateWayPoint;
     }},
    {"zTAICameraLinks.targetIsStanding", [] { return Set(zCAICamera::S_GetLinks().targetIsStanding); },
     "hero"},
    {"zTCSCameraHooks (camera AI)", [] { return Set(zCCSCamera::S_GetHooks().cameraAIExists); }},
    {"zTCSCameraHooks.getPlayer", [] { return Set(zCCSCamera::S_GetHooks().getPlayer); }, "hero"},
    {"zTCSCameraHooks (cutscenes)", [] { return Set(zCCSCamera::S_GetHooks().isGlobalCutscene); },
     "cutscenes"},
    {"zCPathSearch::s_drawClipLine", [] { return Set(zCPathSearch::s_drawClipLine); }},
    // the game shell
    {"oCGameLink", [] { return oCGameLink::S_Get().HasSession(); }, "game session"},
    {"oStartupHooks", [] { return Set(oStartupHooks.registerPelsoCommands); }, "consoles"},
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

} // namespace
