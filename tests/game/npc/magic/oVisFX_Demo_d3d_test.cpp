// Headless on the demo: the demo's fire bolt, cast by the hero at a villager, flies in a small
// level under the collision detector, hits the villager once and sends one damage message that
// reaches the damage road with the bolt as its hit effect; the villager burns. The bolt is drawn
// on the Direct3D renderer from beside it on chosen frames and read back. A follower whose path
// runs into a wall is pulled back before it.
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Caches.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/engine/world/spatial/collision_support.h"
#include "tests/engine/world/vob_camera_d3d_fixture.h"
#include "tests/game/npc/npc_fixture.h"
#include "tests/support/oSessionServiceDouble.h"
#include "tests/support/oEffectServiceDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

std::string Demo(const std::string& rel) {
    return testsupport::ReadFileBytes(testsupport::Source("demo/data/" + rel));
}

zCWorld* s_world = nullptr;

// What reached the damage road: the victim, the hit effect, the spell and the fire damage.
struct tHit {
    oCNpc* victim;
    oCVisualFX* fxHit;
    int spell;
    std::uint32_t types;
    float total;
};
std::vector<tHit> s_hits;
// A character that notes every hit before its damage road runs.
class tRecordingNpc : public oCNpc {
public:
    void OnDamage(oSDamageDescriptor& d) override {
        s_hits.push_back({this, d.fxHit, d.spellId, d.damageTypes, d.totalDamage});
        oCNpc::OnDamage(d);
    }
};

// The fire bolt's spell number: a projectile spell.
constexpr int kFireBolt = 19;

class VfxDemoTest : public rndtest::VobCameraSceneD3DTest {
protected:
    std::string root;
    zCWorld* world = nullptr;
    oCSessionServiceDouble session;
    std::vector<oCNpc*> npcs;
    zTVobModelHooks savedModelHooks;
    zCCollisionDetector* savedDetector = nullptr;
    std::unique_ptr<zCCollisionDetector> detector;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCMaterial*> materials;
    float savedFrame = 0, savedSecs = 0, savedTotal = 0;
    bool savedConvert = false;
    int parsingBefore = 0;
    testsupport::oCEffectServiceDouble effects;

    void SetUp() override {
        VobCameraSceneD3DTest::SetUp();
        namespace fs = std::filesystem;
        root = testsupport::ScratchDir("vfx_demo_d3d");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        npctest::SetDemoDirectories(*zoptions, root);
        // the demo's particle and effect scripts and the particles' textures
        fs::copy(testsupport::Source("demo/data/scripts/system"), root + "/SCRIPTS/SYSTEM",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // the effect editor's instance file, which the effect source list names
        fs::copy(testsupport::Source("demo/data/scripts/config"), root + "/SCRIPTS/CONFIG",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const auto& e : fs::directory_iterator(testsupport::Source("demo/data/textures")))
            if (e.path().filename().string().rfind("DEMO_PFX_", 0) == 0)
                fs::copy_file(e.path(), root + "/TEXTURES/" + e.path().filename().string(),
                              fs::copy_options::overwrite_existing);
        zFILE::FlushDirectoryCache();
        npctest::FakeSession::Install();
        oCNpc::player = nullptr;
        npctest::CompileDemoScripts(root, Demo("scripts/content/ai/damage.d") +
                                              Demo("scripts/content/ai/gil_values.d") +
                                              Demo("scripts/content/ai/magic.d"));
        // the progressive meshes' vertex buffers need the device
        OpenWithCamera();
        npctest::CopyDemoModels(root, true);
        savedConvert = zCTexture::s_autoConvertData;
        zCTexture::s_autoConvertData = true;
        zCTexture::s_globalLoadTextures = true;
        savedModelHooks = zCVob::S_GetModelHooks();
        zCModel::S_InstallVobHooks();
        savedDetector = zCVob::s_poCollisionDetector;
        detector = std::make_unique<zCCollisionDetector>();
        zCCollObjectBase::S_RegisterCollisionTestFuncs(detector.get());
        zCVob::s_poCollisionDetector = detector.get();
        oCCollObjectCharacter::S_RegisterCollisionTestFuncs();

        // what the program installs for the characters' messages and the damage
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::InstallAIMessageHandlers();
        oCNpc::InstallMovementHandlers();
        oCNpc::InstallWeaponHandlers();
        oCNpc::InstallDamageHandlers();
        oCNpc::S_ResetDamageConstants();
        s_hits.clear();
        // the effects the damage road starts are the real ones
        effects.createOnVictim = [](const zSTRING& name, zCVob* victim, zCVob* inflictor, int level, float damage,
                                    int types, int spell) {
            return oCVisualFX::CreateOnVictim(name, victim, inflictor, level, damage, types, spell);
        };

        parsingBefore = zCParser::enableParsing;
        zCParser::enableParsing = 1;
        zCParticleFX::InitParticleFX();
        oCVisualFX::InitParser();

        world = new zCWorld;
        s_world = world;
        session.getWorld = []() -> zCWorld* { return s_world; };
        session.Install();

        savedFrame = ztimer.frameTimeFloat, savedSecs = ztimer.frameTimeFloatSecs;
        savedTotal = ztimer.totalTimeFloat;
        zSRand(7);
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : lines)
                std::printf("log: %s\n", l.c_str());
        oCNpc::player = nullptr;
        oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
        for (oCNpc* n : npcs) {
            if (zCEventManager* em = n->GetEM(1)) em->KillMessages();
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->DeleteHumanAI();
            n->Release();
        }
        npcs.clear();
        world->Release();
        s_world = nullptr;
        polys.clear();
        verts.clear();
        for (zCMaterial* m : materials)
            m->Release();
        oCVisualFX::ExitParser();
        zCParticleFX::CleanupParticleFX();
        zCParser::enableParsing = parsingBefore;
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        ztimer.frameTimeFloat = savedFrame, ztimer.frameTimeFloatSecs = savedSecs;
        ztimer.totalTimeFloat = savedTotal;
        zCVob::s_poCollisionDetector = savedDetector;
        oNpcCaches::ShrinkCache().ClearCache();
        oNpcCaches::ReleaseKeptPrototypes();
        parser.Reset();
        zCParser::enableParsing = 0;
        npctest::ReleaseDemoModels();
        session.Remove();
        zCTexture::s_autoConvertData = savedConvert;
        zvertexBufferMan.UnlockOpenVertexBuffers();
        zCVob::S_SetModelHooks(savedModelHooks);
        VobCameraSceneD3DTest::TearDown();
    }

    // ---- the level: a stone floor at height 0 and a wall across the way at z ----
    zCMaterial* Material(const char* group) {
        auto* m = new zCMaterial;
        m->SetMatGroupByString(zSTRING(group));
        materials.push_back(m);
        return m;
    }
    void Level(float wallZ) {
        colltest::AddFloorAndWall(*world, verts, polys, wallZ, Material("STONE"), Material("WOOD"));
    }
    // A demo character standing on the floor at (x, z), facing +z, in the world.
    oCNpc* Stand(const char* instance, float x, float z) {
        auto* npc = new tRecordingNpc;
        npcs.push_back(npc);
        npc->InitByScript(parser.GetIndex(zSTRING(instance)), 0);
        npctest::GiveDemoLook(npc, "PC_HERO");
        npc->SetPositionWorld(zVEC3(x, 0, z));
        const float lift = -npc->GetBBox3DWorld().mins.y;
        npc->SetPositionWorld(zVEC3(x, lift + 1, z));
        npc->SetCollDet(1);
        world->AddVob(npc);
        npc->InitHumanAI();
        npc->SetSleeping(0);
        return npc;
    }

    // ---- frames ----
    void Frame(int ms = 40) {
        ztimer.frameTimeFloat = float(ms);
        ztimer.frameTime = float(ms);
        ztimer.frameTimeFloatSecs = float(ms) / 1000;
        ztimer.totalTimeFloat += float(ms);
        world->DoFrameActivity();
    }
    template <class F> bool Until(F done, int max = 100) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // The effect drawn alone, the camera 250 to its left looking at it; the brightest pixel of
    // the screen's middle half (some 125 units about the effect) and one in a corner.
    struct Shot {
        rndtest::Rgb centre, aside;
    };
    Shot Draw(oCVisualFX* fx) {
        const zVEC3 p = fx->GetPositionWorld();
        camVob->SetPositionWorld(p + zVEC3(-250, 0, 0));
        camVob->SetHeadingAtWorld(zVEC3(1, 0, 0));
        BeginDepthFrame();
        cam->Activate();
        zTRenderContext ctx;
        ctx.cam = cam.get();
        ctx.world = world;
        ctx.clipFlags = -1;
        if (zCVisual* visual = fx->GetVisual()) {
            ctx.vob = fx;
            visual->Render(ctx);
        }
        zrenderMan.Flush();
        rnd->FlushPolys();
        rnd->EndFrame();
        const int w = rnd->screenWidth, h = rnd->screenHeight;
        const std::vector<rndtest::Rgb> all = Snapshot();
        rndtest::Rgb best{0, 0, 0};
        for (int y = h / 4; y < h - h / 4; ++y)
            for (int x = w / 4; x < w - w / 4; ++x) {
                const rndtest::Rgb c = all[size_t(y) * size_t(w) + size_t(x)];
                if (Sum(c) > Sum(best)) best = c;
            }
        return {best, all[size_t(h - 4) * size_t(w) + size_t(4)]};
    }
    static int Sum(rndtest::Rgb c) { return c.r + c.g + c.b; }
};

TEST_F(VfxDemoTest, TheFireBoltFliesAtTheVillagerHitsHimOnceAndBurnsHim) {
    Level(2500);
    oCNpc* hero = Stand("PC_HERO", 0, 0);
    oCNpc* villager = Stand("FARMER_ALDO", 0, 800);
    villager->ForceRotation(180);
    for (int i = 0; i < 3; ++i)
        Frame();
    const int hp = villager->attribute[NPC_ATR_HITPOINTS];

    // as a spell plays its effect: made, given the spell's values, opened in the hand and cast
    // (drawn at 250 frames a second: an effect's first particles come within a few frames)
    Frame(4);
    auto* bolt = new oCVisualFX;
    bolt->SetByScript("SPELLFX_FIREBOLT");
    bolt->SetSpellType(kFireBolt);
    bolt->SetDamage(12);
    bolt->SetDamageType(oEDamageType_Fire);
    bolt->Init(hero, villager, hero);
    ASSERT_EQ(bolt->GetHomeWorld(), world);
    // held a while before the cast, drawn as the game draws it (particles live as they are drawn):
    // the sparks trail the flame in the hand all along
    ASSERT_EQ(bolt->sharedTrjChildren.GetNum(), 1);
    oCVisualFX* sparks = bolt->sharedTrjChildren[0];
    for (int i = 0; i < 300; ++i) {
        Frame(4);
        Draw(sparks);
    }
    EXPECT_EQ(testsupport::CountContaining(lines, "Visual died before spell was casted"), 0);
    EXPECT_EQ(testsupport::CountContaining(lines, "magic-pfx could not be started"), 0);
    EXPECT_FALSE(sparks->fxFlags & oCVisualFX::kFlagEnded);
    const Shot inHand = Draw(bolt);
    EXPECT_GT(Sum(inHand.centre), 60)
        << "the flame in the hand: " << inHand.centre.r << " " << inHand.centre.g << " " << inHand.centre.b;
    EXPECT_GT(inHand.centre.r, inHand.centre.b) << "it burns red and yellow";
    bolt->Cast(1);
    EXPECT_EQ(bolt->GetCollisionClass(), &zCCollObjectProjectile::s_oCollObjClass);
    EXPECT_TRUE(bolt->GetCollDetDyn()) << "the cast key switches collisions on";

    // in flight: it leaves the hand towards the villager, drawn on the frames after the cast
    const float startZ = bolt->GetPositionWorld().z;
    // filmed on every frame, as the game draws it
    Shot flying{};
    for (int i = 0; i < 4; ++i) {
        Frame();
        flying = Draw(bolt);
    }
    EXPECT_GT(bolt->GetPositionWorld().z, startZ + 50) << "it flies";
    EXPECT_GT(Sum(flying.centre), 60);
    EXPECT_GT(flying.centre.r, flying.centre.b);
    EXPECT_LT(Sum(flying.aside), 30) << "nothing far from the flame";

    ASSERT_TRUE(Until([&] { return !s_hits.empty(); }, 60)) << "the bolt's damage reached the villager";
    EXPECT_EQ(bolt->GetState(), 6) << "it collided";
    EXPECT_LT(bolt->GetPositionWorld().z, 800) << "before it passed him";
    for (int i = 0; i < 40; ++i)
        Frame();
    // one damage message, the bolt's hit; the burn it lit ticks on by itself
    EXPECT_EQ(testsupport::CountContaining(lines, "[oCMsgDamage:EV_DAMAGE_ONCE(Job)]---> oCNpc:FARMER_ALDO"),
              1);
    const tHit& hit = s_hits[0];
    EXPECT_EQ(hit.victim, villager);
    EXPECT_EQ(hit.fxHit, bolt);
    EXPECT_EQ(hit.spell, kFireBolt);
    EXPECT_EQ(hit.types, static_cast<std::uint32_t>(oEDamageType_Fire));
    EXPECT_FLOAT_EQ(hit.total, 12);
    EXPECT_LT(villager->attribute[NPC_ATR_HITPOINTS], hp);
    zCArray<zCVob*> burns;
    world->SearchVobListByName(zSTRING("VOB_BURN VOB"), burns);
    ASSERT_EQ(burns.GetNum(), 1) << "the villager burns, by the damage";
    EXPECT_EQ(static_cast<oCVisualFX*>(burns[0])->GetOrigin(), villager);
    zCVob* impact = world->SearchVobByName(zSTRING("SPELLFX_FIREBOLT_COLLIDE VOB"));
    EXPECT_NE(impact, nullptr) << "sparks where it struck";
    EXPECT_TRUE(sparks->fxFlags & oCVisualFX::kFlagEnded) << "the trailing sparks end with the bolt";
    bolt->Release();
}

TEST_F(VfxDemoTest, AFollowerIsPulledBackBeforeAWall) {
    Level(500);
    oCNpc* hero = Stand("PC_HERO", 0, 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    const zVEC3 from = hero->GetPositionWorld();
    // the world's render counter lets the ray look on two frames of three, or never
    for (bool rays : {true, false}) {
        SCOPED_TRACE(rays ? "with the ray" : "without it");
        auto* fx = new oCVisualFX;
        fx->SetByScript("SPELLFX_FIREBOLT_SPARKS");
        fx->trjMode = zTRJ_TARGET | zTRJ_LINE | zTRJ_FOLLOW;
        fx->EMTRJEASESPEED = 1500;
        fx->Init(hero, from + zVEC3(0, 0, 1500));
        fx->Cast(1);
        world->renderFrameCtr = 0;
        for (int i = 0; i < 40; ++i) {
            world->renderFrameCtr += rays ? 1 : 3;
            Frame();
        }
        // the samples that met the wall lie at 60 per cent of the way from the start to it
        int pulledBack = 0;
        for (const zVEC3& sample : fx->followSamples)
            pulledBack += std::fabs(sample.z - (from.z + 0.6f * (500 - from.z))) < 1 ? 1 : 0;
        if (rays) {
            EXPECT_GT(pulledBack, 0);
            EXPECT_LT(fx->GetPositionWorld().z, 1000) << "held back before the wall, not at the path's end";
        } else {
            EXPECT_EQ(pulledBack, 0);
            EXPECT_NEAR(fx->GetPositionWorld().z, from.z + 1500, 5) << "through the wall to the path's end";
        }
        fx->Kill();
    }
}

} // namespace
