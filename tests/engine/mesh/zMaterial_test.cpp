/*
 * Checks zCMaterial against a fake renderer: names and groups, copying, texture references,
 * archiving, texture animation and scrolling. Archive tests write a material with ArchiveOf() and
 * load the bytes with ReadBack(), which gives a new object to compare. Names are shared state, as
 * a living material blocks its name, so a test that wants the name back must destroy the first
 * material before reading. The animation and scrolling tests drive the global timer and frame
 * counter by hand, which makes each step predictable.
 */
#include "tests/engine/mesh/mesh_support.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zTimer.h"

namespace {

struct MaterialTest : MeshTest {
    // A member of the fixture, so it exists before SetUp() runs and still exists in TearDown().
    tFakeRenderer renderer;

    // The material's archive in the mode, and a reader over it.
    std::string ArchiveOf(zCMaterial* m, zTArchiveMode mode) {
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, 1);
        w->WriteObject("mat", m);
        // The archive is finished before its buffer is fetched, and the bytes are copied into a
        // string that outlives the archiver.
        w->Close();
        zSTRING b;
        w->GetBufferString(b);
        w->Release();
        return b.ToStdString();
    }
    zCMaterial* ReadBack(const std::string& bytes) {
        // Declared before the reader and released after it, because the reader works on this
        // stream. The bytes must stay alive for the whole call too.
        zCArchiveStreamMemory mem(bytes.data(), bytes.size());
        zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        zCObject* o = r->ReadObject("mat");
        r->Close();
        r->Release();
        // The cast isn't checked at run time: the archive must hold a zCMaterial under "mat". The
        // caller takes over the reference.
        return static_cast<zCMaterial*>(o);
    }
};

TEST_F(MaterialTest, PortalNamesAndMaterialGroups) {
    const struct {
        const char* name;
        int portal;
    } names[] = {{"P:ABC", 1}, {"PI:X", 1}, {"PN:Y", 1}, {"p:low", 1}, {"P", 0},
                 {"PX:", 0},   {"PN", 0},   {"XP:A", 0}, {"", 0}};
    for (const auto& c : names) {
        zCMaterial m(c.name);
        EXPECT_EQ(m.IsPortalMaterial(), c.portal) << c.name;
    }

    zCMaterial m;
    const struct {
        const char* text;
        zTMat_Group group;
    } groups[] = {{"METAL", zMAT_GROUP_METAL}, {"STONE", zMAT_GROUP_STONE}, {"WOOD", zMAT_GROUP_WOOD},
                  {"EARTH", zMAT_GROUP_EARTH}, {"WATER", zMAT_GROUP_WATER}, {"SNOW", zMAT_GROUP_SNOW},
                  {"metal", zMAT_GROUP_UNDEF}, {"UNDEF", zMAT_GROUP_UNDEF}, {"", zMAT_GROUP_UNDEF}};
    for (const auto& g : groups) {
        m.SetMatGroupByString(g.text);
        EXPECT_EQ(m.GetMatGroup(), g.group) << g.text;
    }
    EXPECT_EQ(zCMaterial::GetMatGroupString(zMAT_GROUP_WATER), "WATER");
    // Values on both sides of the group table fall back to "UNDEF" instead of indexing it.
    EXPECT_EQ(zCMaterial::GetMatGroupString(static_cast<zTMat_Group>(9)), "UNDEF");
    EXPECT_EQ(zCMaterial::GetMatGroupString(static_cast<zTMat_Group>(-1)), "UNDEF");
}

TEST_F(MaterialTest, DefaultsCopiesAndSharedNames) {
    // The default is read at construction. It's set to 1 again before the checks, so the 0 found
    // in a, and later in its copy, must come from a's own construction.
    zCMaterial::s_matUsageDefault = 0;
    tRef<zCMaterial> a(new zCMaterial("stone_wall"));
    zCMaterial::s_matUsageDefault = 1;
    EXPECT_EQ(a->GetName(), "STONE_WALL");
    EXPECT_EQ(zCMaterial::SearchName("Stone_Wall"), a.get());
    EXPECT_EQ(a->matUsage, 0);
    EXPECT_EQ(a->color, zCOLOR(150, 150, 150, 255));
    EXPECT_EQ(a->alphaFunc, 1);
    EXPECT_EQ(a->smooth, 1);
    EXPECT_EQ(a->smoothAngle, 60.0f);
    EXPECT_EQ(a->waveSpeed, 2);
    EXPECT_EQ(a->texAniCtrl.frameCtr, 0xFFFFFFFFu);
    EXPECT_EQ(a->defaultMapping.x, 2.34375f);
    EXPECT_FLOAT_EQ(a->diffuseFactor, 0.9f);

    // The constructor can't refuse, so a duplicate name leaves a usable but unnamed material and a
    // log message.
    tRef<zCMaterial> dup(new zCMaterial("STONE_WALL"));
    EXPECT_EQ(dup->GetName(), "") << "a living material keeps its name";
    EXPECT_TRUE(Logged("failed: object with that name already exists! STONE_WALL"));

    a->SetTexture("ROCK.TGA");
    a->color = zCOLOR(1, 2, 3, 4);
    a->smoothAngle = 12;
    a->waveMode = 5;
    a->noCollDet = 1;
    a->texAniMapDir = zVEC2(0.5f, 0.25f);
    a->texAniCtrl.aniFPS = 3; // animation state is not copied
    a->texScale = zVEC2(7, 7);
    tTestTex* rock = tFakeRenderer::T(a->GetTexture());
    ASSERT_NE(rock, nullptr);
    // Taken as the base count, so that the checks below see just the references added by copying.
    const int refs = rock->GetRefCtr();
    {
        // Copying takes a reference of its own on the texture but not the name, which must stay
        // unique while the source lives.
        zCMaterial copy(*a);
        EXPECT_EQ(copy.GetName(), "");
        EXPECT_EQ(copy.GetTexture(), a->GetTexture());
        EXPECT_EQ(rock->GetRefCtr(), refs + 1);
        EXPECT_EQ(copy.color, zCOLOR(1, 2, 3, 4));
        EXPECT_EQ(copy.smoothAngle, 12);
        EXPECT_EQ(copy.waveMode, 5);
        EXPECT_EQ(copy.noCollDet, 1);
        EXPECT_EQ(copy.texAniMapDir.x, 0.5f);
        EXPECT_EQ(copy.matUsage, 0);
        EXPECT_EQ(copy.texAniCtrl.aniFPS, 0);
        EXPECT_EQ(copy.texScale.x, 1) << "texScale keeps its default";
        *dup = copy;
        EXPECT_EQ(dup->GetName(), "");
    }
    // copy is gone by now, so the one extra reference belongs to dup and disappears with it.
    EXPECT_EQ(rock->GetRefCtr(), refs + 1) << "the assigned material holds the texture";
    dup.reset();
    EXPECT_EQ(rock->GetRefCtr(), refs);
}

TEST_F(MaterialTest, TexturesAndDetailTexturesHoldOneReferenceEach) {
    // The fake renderer pairs this texture name with a detail texture and a detail scale, which
    // SetTexture() then takes over.
    tFakeRenderer::s_presets.push_back({"GRASS.TGA", "GRASS_DETAIL.TGA", 4.0f});
    tRef<zCMaterial> m(new zCMaterial);
    m->SetTexture("grass.tga");
    ASSERT_NE(m->GetTexture(), nullptr);
    tTestTex* grass = tFakeRenderer::T(m->GetTexture());
    EXPECT_EQ(grass->GetObjectName(), "GRASS.TGA");
    EXPECT_EQ(grass->GetRefCtr(), 1);
    ASSERT_NE(m->GetDetailTexture(), nullptr) << "the preset's detail texture";
    tTestTex* detail = tFakeRenderer::T(m->GetDetailTexture());
    EXPECT_EQ(detail->GetObjectName(), "GRASS_DETAIL.TGA");
    EXPECT_EQ(m->detailObjectScale, 4.0f);
    // Creation count before the repeated call; an equal count afterwards shows that the texture
    // wasn't built again.
    const int created = renderer.created;
    m->SetTexture("GRASS.TGA");
    EXPECT_EQ(m->GetTexture(), grass) << "the same name changes nothing";
    EXPECT_EQ(grass->GetRefCtr(), 1);
    EXPECT_EQ(renderer.created, created);

    // The test's own reference keeps the texture alive, so its count can still be read after the
    // material drops it: 2 becomes 1.
    detail->AddRef();
    m->SetDetailObjectVisual("");
    EXPECT_EQ(m->GetDetailTexture(), nullptr);
    EXPECT_EQ(detail->GetRefCtr(), 1) << "the material let it go";
    detail->Release();

    m->SetDetailObjectVisual("moss.tga");
    m->SetTexture("STONE.TGA"); // no preset: the detail object name is used
    ASSERT_NE(m->GetDetailTexture(), nullptr);
    EXPECT_EQ(m->GetDetailTexture()->GetObjectName(), "MOSS.TGA");
    // The visual name is kept as typed, while the texture made from it has its name in upper case.
    EXPECT_EQ(m->GetDetailObjectVisual(), "moss.tga");

    zCTexture* stone = m->GetTexture();
    // Held by the test across the next calls, where the count goes 2, 1, 2, 1. SetTexture() with a
    // pointer adds a reference and doesn't take over the caller's.
    stone->AddRef();
    m->SetTexture(static_cast<zCTexture*>(nullptr));
    EXPECT_EQ(m->GetTexture(), nullptr);
    EXPECT_EQ(stone->GetRefCtr(), 1);
    m->SetTexture(stone);
    EXPECT_EQ(stone->GetRefCtr(), 2);
    m->RemoveTexture();
    EXPECT_EQ(stone->GetRefCtr(), 1);
    stone->Release();

    // with texture loading switched off ("ZNOTEX") materials go without
    zCTexture::s_globalLoadTextures = false;
    zCMaterial bare;
    bare.SetTexture("GRASS.TGA");
    EXPECT_EQ(bare.GetTexture(), nullptr);
    // The switch is static and would leave later tests without textures.
    zCTexture::s_globalLoadTextures = true;
}

TEST_F(MaterialTest, ArchiveKeepsEveryEntryInOrder) {
    tTestTex* tex = tFakeRenderer::Make("WALL.TGA", 128, 64, zCOLOR(11, 22, 33, 44));
    tRef<zCMaterial> m(new zCMaterial("ARC_MAT"));
    m->SetTexture(tex);
    tex->Release(); // the material holds it
    m->matGroup = zMAT_GROUP_WOOD;
    m->color = zCOLOR(1, 2, 3, 200);
    m->smoothAngle = 33.5f;
    m->texAniCtrl.aniFPS = 0.025f;
    m->texAniMapMode = 1;
    m->texAniMapDir = zVEC2(0.001f, -0.002f);
    m->noCollDet = 1;
    m->noLightmap = 1;
    m->lodDontCollapse = 1;
    m->SetDetailObjectVisual("WALL_DETAIL.TGA");
    m->detailObjectScale = 3;
    m->forceOccluder = 1;
    m->environmentalMapping = 1;
    m->environmentalMappingStrength = 0.5f;
    m->waveMode = 7;
    m->waveSpeed = 3;
    m->waveMaxAmplitude = 12;
    m->waveGridSize = 250;
    m->ignoreSunLight = 1;
    m->alphaFunc = 3;
    m->defaultMapping = zVEC2(1.5f, 2.5f);

    // Writing also changes the material: it loads the texture to read its description and takes
    // over average colour and pixel size. The binary archive written later therefore stores the
    // same values.
    const std::string text = ArchiveOf(m.get(), zARC_MODE_ASCII);
    EXPECT_EQ(m->color, zCOLOR(11, 22, 33, 200)) << "the texture's average colour, the material's alpha";
    EXPECT_EQ(m->texScale.x, 128) << "an unset scale became the pixel size";
    EXPECT_EQ(tex->GetCacheState(), zRES_CACHED_OUT) << "a texture not loaded before is cached out again";
    EXPECT_EQ(tex->loads, 1) << "loaded to read its description";
    const char* order[] = {"name=",
                           "matGroup=enum:3",
                           "color=color:11 22 33 200",
                           "smoothAngle=float:33.5",
                           "texture=string:WALL.TGA",
                           "texScale=string:128 64",
                           "texAniFPS=float:25",
                           "texAniMapMode=enum:1",
                           "texAniMapDir=string:0.00100000005 -0.00200000009",
                           "noCollDet=bool:1",
                           "noLightmap=bool:1",
                           "lodDontCollapse=bool:1",
                           "detailObject=string:WALL_DETAIL.TGA",
                           "detailObjectScale=float:3",
                           "forceOccluder=bool:1",
                           "environmentalMapping=bool:1",
                           "environmentalMappingStrength=float:0.5",
                           "waveMode=enum:7",
                           "waveSpeed=enum:3",
                           "waveMaxAmplitude=float:12",
                           "waveGridSize=float:250",
                           "ignoreSunLight=bool:1",
                           "alphaFunc=enum:3",
                           "{Internals}",
                           "defaultMapping=raw:0000c03f00002040",
                           "{}"};
    std::size_t at = 0;
    for (const char* entry : order) {
        // Each search starts at the previous hit, so an entry that is present but out of order
        // isn't found.
        const std::size_t found = text.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << "\n" << text;
        at = found;
    }

    const std::string bin = ArchiveOf(m.get(), zARC_MODE_BINARY);
    // Its texture reference goes as well, and the test gave up its own earlier, so tex isn't used
    // from here on.
    m.reset(); // frees the name
    tRef<zCMaterial> back(ReadBack(bin));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "ARC_MAT");
    EXPECT_EQ(back->matGroup, zMAT_GROUP_WOOD);
    EXPECT_EQ(back->color, zCOLOR(11, 22, 33, 200));
    EXPECT_EQ(back->smoothAngle, 33.5f);
    // No entry in the text archive carries this flag; the next test shows it at 0 for an angle of
    // 0.
    EXPECT_EQ(back->smooth, 1);
    ASSERT_NE(back->GetTexture(), nullptr);
    EXPECT_EQ(back->GetTexture()->GetObjectName(), "WALL.TGA");
    EXPECT_EQ(back->GetTexture()->GetRefCtr(), 1);
    EXPECT_EQ(back->texScale.x, 128);
    EXPECT_EQ(back->texScale.y, 64);
    EXPECT_FLOAT_EQ(back->texAniCtrl.aniFPS, 0.025f);
    EXPECT_EQ(back->texAniMapMode, 1);
    EXPECT_EQ(back->texAniMapDir.y, -0.002f);
    // The sum is 4 when each of the four flags is 1.
    EXPECT_EQ(back->noCollDet + back->noLightmap + back->lodDontCollapse + back->forceOccluder, 4);
    EXPECT_EQ(back->GetDetailObjectVisual(), "WALL_DETAIL.TGA");
    ASSERT_NE(back->GetDetailTexture(), nullptr);
    EXPECT_EQ(back->GetDetailTexture()->GetObjectName(), "WALL_DETAIL.TGA");
    EXPECT_EQ(back->detailObjectScale, 3);
    EXPECT_EQ(back->environmentalMapping, 1);
    EXPECT_EQ(back->environmentalMappingStrength, 0.5f);
    EXPECT_EQ(back->waveMode, 7);
    EXPECT_EQ(back->waveSpeed, 3);
    EXPECT_EQ(back->waveMaxAmplitude, 12);
    EXPECT_EQ(back->waveGridSize, 250);
    EXPECT_EQ(back->ignoreSunLight, 1);
    EXPECT_EQ(back->alphaFunc, 3);
    EXPECT_EQ(back->defaultMapping.y, 2.5f);
}

TEST_F(MaterialTest, UnarchiveMendsWhatTheEngineCannotShow) {
    const struct {
        // Each row lists the values written and then the values wanted after reading. The first
        // row writes blend function 4 with alpha 255 and wants 2, with one warning.
        const char* what;
        int alphaFunc, alpha, waveMode;
        float detailScale, smoothAngle;
        int wantAlphaFunc, wantWaveMode;
        float wantDetailScale;
        int wantSmooth, warnings;
    } cases[] = {
        {"subtractive blending", 4, 255, 0, 1, 60, 2, 0, 1, 1, 1},
        {"translucent colour without blending", 1, 128, 0, 1, 60, 2, 0, 1, 1, 0},
        {"translucent colour with additive blending", 3, 128, 0, 1, 60, 3, 0, 1, 1, 0},
        {"wave mode out of range", 1, 255, 9, 1, 60, 1, 0, 1, 1, 0},
        {"negative detail scale", 1, 255, 2, -2, 60, 1, 2, 1, 1, 0},
        {"no smoothing angle", 1, 255, 0, 1, 0, 1, 0, 1, 0, 0},
        {"blend function beyond the renderer's", 40, 255, 0, 1, 60, 1, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        log.clear();
        std::string bin;
        {
            // Must die before ReadBack(), or the name would still be taken and the warning, which
            // quotes it, wouldn't contain FIXUP.
            tRef<zCMaterial> m(new zCMaterial("FIXUP"));
            m->alphaFunc = static_cast<std::uint8_t>(c.alphaFunc);
            m->color.alpha = static_cast<std::uint8_t>(c.alpha);
            m->waveMode = c.waveMode;
            m->detailObjectScale = c.detailScale;
            m->smoothAngle = c.smoothAngle;
            bin = ArchiveOf(m.get(), zARC_MODE_BINARY);
        }
        tRef<zCMaterial> back(ReadBack(bin));
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_EQ(back->alphaFunc, c.wantAlphaFunc) << c.what;
        EXPECT_EQ(back->waveMode, c.wantWaveMode) << c.what;
        EXPECT_EQ(back->detailObjectScale, c.wantDetailScale) << c.what;
        EXPECT_EQ(back->smooth, c.wantSmooth) << c.what;
        EXPECT_EQ(
            CountLogged("C: zCMaterial::Unarchive(): material with nameFIXUPhas subtractive alpha, which is "
                        "not supported, setting to normal blend mode"),
            c.warnings)
            << c.what;
    }
}

TEST_F(MaterialTest, UnarchivingANameThatLivesLeavesTheMaterialUnnamed) {
    tRef<zCMaterial> living(new zCMaterial("TAKEN"));
    const std::string bin = ArchiveOf(living.get(), zARC_MODE_BINARY);
    // The first material is kept alive on purpose. Reading still succeeds, and just the name is
    // lost.
    tRef<zCMaterial> back(ReadBack(bin));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "");
    EXPECT_EQ(zCMaterial::SearchName("TAKEN"), living.get());
    EXPECT_TRUE(Logged("SetObjectName() on shared object class 'zCMaterial' failed"));
}

TEST_F(MaterialTest, TextureAnimationStepsOncePerRenderedFrame) {
    tTestTex* tex = tFakeRenderer::Make("ANI.TGA");
    tex->isAnimated = true;
    tex->numAniFrames[0] = 4;
    tRef<zCMaterial> m(new zCMaterial);
    m->SetTexture(tex);
    tex->Release();
    // Frames per millisecond, so with the frame time of 250 below, one rendered frame advances the
    // animation by 2.5 frames.
    m->texAniCtrl.aniFPS = 0.01f;
    const float savedFrame = ztimer.frameTimeFloat;
    ztimer.frameTimeFloat = 250;

    // not loaded: requested, frame 0
    ++zCTexAniCtrl::masterFrameCtr;
    EXPECT_EQ(m->GetAniTexture(), tex);
    EXPECT_EQ(tex->loads, 1) << "the frames were requested";
    EXPECT_EQ(tex->GetActAniFrame(0), 0);
    ASSERT_EQ(tex->GetCacheState(), zRES_CACHED_IN);

    const struct {
        int oneShot;
        std::vector<int> frames;
    } cases[] = {{0, {2, 1, 3, 2}}, {1, {2, 3, 3, 3}}}; // 2.5, 5 - 4, 3.5, 6 - 4
    for (const auto& c : cases) {
        m->texAniCtrl.actFrame = 0;
        m->texAniCtrl.oneShotAni = c.oneShot;
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            ++zCTexAniCtrl::masterFrameCtr;
            m->GetAniTexture();
            // The repeated call must not advance again; otherwise the first looping entry would be
            // 5 - 4 = 1 instead of 2.
            m->GetAniTexture(); // a second polygon in the same frame
            seen.push_back(tex->GetActAniFrame(0));
        }
        EXPECT_EQ(seen, c.frames) << "one-shot " << c.oneShot;
    }

    // The step is 2.5e32, where taking away 4 no longer changes a float, so wrapping by repeated
    // subtraction would never end.
    m->texAniCtrl.aniFPS = 1e30f; // a rate from a damaged file must not hang the frame
    m->texAniCtrl.oneShotAni = 0;
    ++zCTexAniCtrl::masterFrameCtr;
    m->GetAniTexture();
    EXPECT_GE(tex->GetActAniFrame(0), 0);
    EXPECT_LE(tex->GetActAniFrame(0), 3);
    ztimer.frameTimeFloat = savedFrame;
}

TEST_F(MaterialTest, TextureScrollingOnPolygons) {
    // The square is 100 units wide and its u runs from 0 to 1, so one unit of u covers 100 world
    // units.
    zCVertex a(zVEC3(0, 0, 0)), b(zVEC3(100, 0, 0)), c(zVEC3(100, 0, 100)), d(zVEC3(0, 0, 100));
    zCPolygon poly;
    poly.SetVertices(&a, &b, &c, &d);
    const zVEC2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        poly.SetMapping(i, uv[i]);
    zCMaterial m;
    m.texAniMapDir = zVEC2(0.001f, 0);
    EXPECT_EQ(m.GetTexAniVector(&poly), zVEC3()) << "mode NONE";
    m.texAniMapMode = 1;
    const zVEC3 vel = m.GetTexAniVector(&poly);
    // 0.001 u per millisecond times 100 units per u is 0.1. The sign is negative because growing
    // coordinates move the picture the other way.
    EXPECT_NEAR(vel.x, -0.1f, 1e-6f);
    EXPECT_NEAR(vel.y, 0, 1e-6f);
    EXPECT_NEAR(vel.z, 0, 1e-6f);

    const float savedTotal = ztimer.totalTimeFloat;
    ztimer.totalTimeFloat = 1250;
    m.texAniMapDir = zVEC2(0.001f, 0.002f);
    m.ApplyTexAniMapping(&poly);
    // The offset is 0.001 * 1250 = 1.25, and corner 1 started at u = 1. Whole turns are dropped so
    // that the coordinates stay small.
    EXPECT_NEAR(poly.feature[1]->texu, 1.25f, 1e-5f) << "only the fraction of 1.25 is added";
    EXPECT_NEAR(poly.feature[1]->texv, 0.5f, 1e-5f) << "2.5: fraction 0.5";
    ztimer.totalTimeFloat = savedTotal;

    for (int i = 0; i < 4; ++i)
        poly.SetMapping(i, zVEC2(static_cast<float>(i), static_cast<float>(i))); // collinear in uv
    EXPECT_EQ(m.GetTexAniVector(&poly), zVEC3());
    poly.SetVertex(1, &a); // P1 - P0 is zero for every i
    poly.SetVertex(2, &a);
    poly.SetVertex(3, &a);
    EXPECT_EQ(m.GetTexAniVector(&poly), zVEC3());
}

} // namespace
