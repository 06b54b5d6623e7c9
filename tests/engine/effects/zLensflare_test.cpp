// Lens flares: "lensflare.yrv" written and read in ASCII and BINARY with the stored sizes, bad
// records and files, the flare mix, and drawing for a light vob in a small world (range,
// intensity, occlusion and fades) and at a screen position.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zArchiver.h"
#include "engine/base/zoption.h"
#include "engine/effects/zLensflare.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/sky_support.h"

namespace {

using FX = zCLensFlareFX;

// What one drawn sprite was: its material, the material's alpha then, and its screen centre.
struct Sprite {
    // Serves as the sprite's identity: tests compare it with a record's material to find out which
    // record was drawn.
    zCMaterial* material;
    // Copied at the moment of drawing, because a flare's material gets its former alpha back after
    // the draw.
    int alpha;
    float x, y;
};

// Keeps what the flares leave on the screen. The sprite centre is the mean of the clipped corners'
// screen positions, so it matches the flare's position only while the sprite is not cut by the
// screen edge.
class SpriteRenderer : public skytest::RecRenderer {
public:
    void DrawPoly(zCPolygon* p) override {
        RecRenderer::DrawPoly(p);
        float x = 0, y = 0;
        for (int i = 0; i < p->numClipVert; ++i) {
            const zCVertexTransform* t = zCVertexTransform::Of(*p->clipVert[i]);
            x += t->vertScrX, y += t->vertScrY;
        }
        // A polygon clipped away completely has no corners. Dividing by 1 then records it at (0,
        // 0) and avoids a division by zero.
        const float n = p->numClipVert > 0 ? float(p->numClipVert) : 1.0f;
        sprites.push_back({p->GetMaterial(), p->GetMaterial()->color.alpha, x / n, y / n});
    }
    // The state is remembered so that a test can see whether the fog was put back after drawing.
    void SetFog(int on) override { fog = on; }
    int GetFog() const override { return fog; }
    std::vector<Sprite> sprites;
    int fog = 0;
};

// A record as the tests build it, sizes in the stored form.
struct RecordSpec {
    // An empty name leaves the record's material without a texture.
    const char* tex;
    int type;
    // The value as the file has it, which Make turns into the size held in memory.
    float storedSize;
    float alpha, rangeMin, rangeMax, posScale, fadeScale;
};

// Base of the lens flare tests: it builds definitions in memory, writes them as a script and reads
// them back. It also counts the living definitions around each test, so a test must release what
// it made before this TearDown runs.
class LensFlareTest : public skytest::SkyTest {
protected:
    SpriteRenderer sprites;
    skytest::VobCamLink camLink;

    void SetUp() override {
        SkyTest::SetUp();
        // Replaces the renderer that the sky fixture has just installed, so this must come after
        // the base SetUp.
        zrenderer = &sprites;
        zCCameraLink::S_SetActive(&camLink);
        zoptions->SetDirString(DIR_PRESETS, "\\PRESETS\\");
        std::filesystem::create_directories(root + "/PRESETS");
        for (const char* t : {"CORONA.TGA", "GLOW.TGA", "RING.TGA"})
            Write(std::string("TEXTURES/") + t, Tga24(8, 8, [](int, int) {
                      return std::array<int, 3>{200, 200, 200};
                  }));
        cam->vpXCenter = 320, cam->vpYCenter = 240;
        cam->vpXMax = 639, cam->vpYMax = 479;
        // The two angles give the same scale on both axes: 320 / tan(45) = 320 and 240 /
        // tan(36.87) = 320. A point at x and depth z therefore lands at 320 + 320 * x / z, which
        // the position checks rely on.
        cam->SetFOV(90, 73.74f);
        // The starting count that TearDown compares with.
        living = FX::classDef.GetNumLivingObjects();
    }
    void TearDown() override {
        // The loaded definitions are dropped before the count, so what remains above the starting
        // number was leaked by a test or by the loader.
        FX::ReleaseLensFlareScript();
        EXPECT_EQ(FX::classDef.GetNumLivingObjects(), living) << "definitions left alive";
        // The link is a member of this fixture, so the global pointer to it is cleared before it
        // goes.
        zCCameraLink::S_SetActive(nullptr);
        SkyTest::TearDown();
    }

    // A definition from stored-form records, as the file would give it (one reference).
    static FX* Make(const char* name, const std::vector<RecordSpec>& recs, float fade = 0) {
        auto* fx = new FX;
        fx->SetObjectName(name);
        for (const RecordSpec& s : recs) {
            FX::zTVobLightLensFlare r;
            r.type = s.type;
            // A glow keeps its size times 100. The other types store the inverse of the depth they
            // are drawn at: a stored 2 becomes 250 / 2 = 125, nearer and so larger on the screen
            // than a stored 0.5 at depth 500. A stored 0 is not allowed for them here.
            r.size = s.type == FX::FT_GLOW ? s.storedSize * 100 : 250 / s.storedSize;
            r.alpha = s.alpha, r.rangeMin = s.rangeMin, r.rangeMax = s.rangeMax;
            r.posScale = s.posScale, r.fadeScale = s.fadeScale;
            r.material = new zCMaterial;
            if (*s.tex) r.material->SetTexture(zSTRING(s.tex));
            // resident from the start: a texture still loading skips its record for a frame
            if (zCTexture* t = r.material->GetTexture()) t->CacheIn(-1);
            r.material->color = zCOLOR(255, 255, 255, std::uint8_t(s.alpha));
            // The order of the records is kept, so flareList[i] belongs to recs[i] in the tests.
            fx->flareList.InsertEnd(r);
        }
        fx->fadeScale = fade;
        // The mix is derived from the record types, so it is worked out after the last record is
        // in.
        fx->UpdateFlareMix();
        return fx;
    }
    // "lensflare.yrv" with the definitions in the mode; the caller's references stay.
    void WriteScript(const std::vector<zCObject*>& defs, zTArchiveMode mode) {
        // The archive is opened by its bare name, so the current directory has to be the presets
        // directory first.
        zoptions->ChangeDir(DIR_PRESETS);
        zCArchiver* arc = zarcFactory.CreateArchiverWrite("lensflare.yrv", mode, 0);
        ASSERT_NE(arc, nullptr);
        arc->WriteChunkStart("LensFlareScript", 0);
        for (zCObject* o : defs)
            arc->WriteObject(o);
        arc->WriteChunkEnd();
        // The file is complete only once the archive is closed, and the tests read its text right
        // after this helper.
        ASSERT_EQ(arc->Close(), 1);
        arc->Release();
    }
    std::string ScriptText() { return Read("PRESETS/lensflare.yrv"); }
    // The text without the header's date line.
    std::string Undated() {
        std::string t = ScriptText();
        // The search starts at the line break before the word, so it cannot hit the same letters
        // inside a line. The erased part ends before the next break, which stays in place. Two
        // files written at different times can then be compared byte for byte, and a text without
        // such a line is returned as it is.
        const std::size_t at = t.find("\ndate ");
        if (at != std::string::npos) t.erase(at, t.find('\n', at + 1) - at);
        return t;
    }
    int living = 0;
};

// One corona, one glow and two flares, the last without a texture. Tests address the records by
// index, so the order matters. Having a glow beside other types makes the mix 1.
const std::vector<RecordSpec> kSun = {
    {"CORONA.TGA", FX::FT_CORONA, 1.0f, 120, 0, 8000, 0, 0.25f},
    {"GLOW.TGA", FX::FT_GLOW, 0.5f, 90, 100, 6000, 0, 0},
    {"RING.TGA", FX::FT_FLARE, 2.0f, 200, 0, 0, 0.5f, 0},
    {"", FX::FT_FLARE, 0.5f, 60, 0, 0, 1.5f, 0},
};

// ---- the file ----

class LensFlareFileTest : public LensFlareTest, public ::testing::WithParamInterface<zTArchiveMode> {};

// Goes the whole way round: definitions made in memory, written, loaded, written by the loader's
// own writer and loaded again. The first half checks the conversion of the sizes, the second that
// converting back loses nothing.
TEST_P(LensFlareFileTest, ReadsAndWritesTheStoredSizes) {
    FX* made = Make("ZSun_Flare", kSun, 0.75f);
    FX* other = Make("TORCH", {{"GLOW.TGA", FX::FT_GLOW, 0.3f, 255, 0, 900, 0, 0}});
    WriteScript({made, other}, GetParam());
    // Both are released before the load, so the definitions found later must come from the file.
    made->Release();
    other->Release();
    const std::string written = Undated();
    // Only the ASCII form can be searched as text. The glow's size of 50 has to appear as the
    // stored 0.5.
    if (GetParam() == zARC_MODE_ASCII) {
        EXPECT_NE(written.find("size=float:0.5"), std::string::npos);
        EXPECT_NE(written.find("numFlares=int:4"), std::string::npos);
    }

    FX::LoadLensFlareScript();
    EXPECT_TRUE(Logged("D: Loading lensflare-script 'lensflare.yrv' (2 fx)."));
    ASSERT_NE(FX::s_coronaMesh, nullptr);
    ASSERT_NE(FX::s_glowMesh, nullptr);
    ASSERT_NE(FX::s_lensFlareMesh, nullptr);
    // The search ignores case. The definition was made as "ZSun_Flare", is looked up in small
    // letters, and reports its name in capitals.
    FX* sun = FX::S_Search("zsun_flare");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->GetObjectName(), zSTRING("ZSUN_FLARE"));
    ASSERT_EQ(sun->flareList.GetNum(), 4);
    EXPECT_EQ(sun->flareMix, 1);
    EXPECT_FLOAT_EQ(sun->fadeScale, 0.75f);
    struct Expect {
        int type;
        float size;
        std::uint8_t alpha;
        bool textured;
    };
    // a stored corona size of 1 is drawn at depth 250; glows keep size x 100
    const Expect want[] = {{FX::FT_CORONA, 250, 120, true},
                           {FX::FT_GLOW, 50, 90, true},
                           {FX::FT_FLARE, 125, 200, true},
                           {FX::FT_FLARE, 500, 60, false}};
    for (int i = 0; i < 4; ++i) {
        const FX::zTVobLightLensFlare& r = sun->flareList[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.type, want[i].type);
        EXPECT_FLOAT_EQ(r.size, want[i].size);
        ASSERT_NE(r.material, nullptr);
        EXPECT_EQ(r.material->alphaFunc, zRND_ALPHA_FUNC_ADD);
        EXPECT_EQ(r.material->color, zCOLOR(255, 255, 255, want[i].alpha));
        EXPECT_EQ(r.material->GetTexture() != nullptr, want[i].textured);
    }
    EXPECT_FLOAT_EQ(sun->flareList[0].fadeScale, 0.25f);
    EXPECT_FLOAT_EQ(sun->flareList[1].rangeMin, 100);
    EXPECT_FLOAT_EQ(sun->flareList[2].posScale, 0.5f);
    ASSERT_NE(FX::S_Search("TORCH"), nullptr);
    // TORCH consists of one glow, which makes its mix 0.
    EXPECT_EQ(FX::S_Search("TORCH")->flareMix, 0);

    // written back by the loader's own writer, the file holds the same entries
    ASSERT_EQ(FX::SaveLensFlareScript(GetParam() != zARC_MODE_ASCII), 1);
    // Apart from the date the two files must be identical, so the writer has to turn 125 back into
    // exactly 2 and 50 into 0.5.
    EXPECT_EQ(Undated(), written);
    FX::LoadLensFlareScript();
    ASSERT_NE(FX::S_Search("ZSUN_FLARE"), nullptr);
    EXPECT_FLOAT_EQ(FX::S_Search("ZSUN_FLARE")->flareList[2].size, 125);
}

INSTANTIATE_TEST_SUITE_P(Modes, LensFlareFileTest, ::testing::Values(zARC_MODE_ASCII, zARC_MODE_BINARY),
                         [](const auto& info) { return info.param == zARC_MODE_ASCII ? "Ascii" : "Binary"; });

// The mix is 0 for glows alone, 1 for glows together with other types and 2 without a glow. A
// definition with no records falls under the last rule and also gets 2.
TEST_F(LensFlareTest, FlareMixFollowsTheTypes) {
    struct Case {
        std::vector<int> types;
        int mix;
    } cases[] = {{{FX::FT_GLOW, FX::FT_GLOW}, 0},
                 {{FX::FT_GLOW, FX::FT_CORONA}, 1},
                 {{FX::FT_FLARE, FX::FT_GLOW}, 1},
                 {{FX::FT_CORONA, FX::FT_FLARE}, 2},
                 {{}, 2}};
    for (const Case& c : cases) {
        // Each case uses the same name, so the earlier definition is removed before the next one
        // is made.
        FX::ReleaseLensFlareScript();
        std::vector<RecordSpec> recs;
        for (int t : c.types)
            recs.push_back({"", t, 1, 0, 0, 0, 0, 0});
        FX* fx = Make("MIX", recs);
        WriteScript({fx}, zARC_MODE_ASCII);
        // The in-memory definition already has its mix from Make. It is released here so that the
        // search below finds the loaded one, whose mix the loader worked out.
        fx->Release();
        FX::LoadLensFlareScript();
        ASSERT_NE(FX::S_Search("MIX"), nullptr);
        EXPECT_EQ(FX::S_Search("MIX")->flareMix, c.mix) << c.types.size();
    }
}

TEST_F(LensFlareTest, TheDemoDefinitionsLoad) {
    Write("PRESETS/lensflare.yrv",
          testsupport::ReadFileBytes(std::string(KORVAD_SOURCE_DIR) + "/demo/data/presets/lensflare.yrv"));
    FX::LoadLensFlareScript();
    EXPECT_TRUE(Logged("D: Loading lensflare-script 'lensflare.yrv' (3 fx)."));
    EXPECT_FALSE(Logged("D: ARC")) << "read without complaint";
    // The expected mixes say that the torch is glow only, the lamp has glows and other types, and
    // the sun has no glow.
    struct Case {
        const char* name;
        int records, mix;
    } cases[] = {{"ZSUN_FLARE", 6, 2}, {"TORCH_GLOW", 1, 0}, {"LAMP_FLARE", 4, 1}};
    for (const Case& c : cases) {
        FX* fx = FX::S_Search(c.name);
        ASSERT_NE(fx, nullptr) << c.name;
        EXPECT_EQ(fx->flareList.GetNum(), c.records) << c.name;
        EXPECT_EQ(fx->flareMix, c.mix) << c.name;
    }
    // A stored corona or flare size of 1.2 gives a depth of 250 / 1.2, about 208.3. The torch's
    // glow is stored as 0.6 and kept as 60.
    EXPECT_FLOAT_EQ(FX::S_Search("ZSUN_FLARE")->flareList[0].size, 250 / 1.2f);
    EXPECT_FLOAT_EQ(FX::S_Search("TORCH_GLOW")->flareList[0].size, 60);
}

// A definition is loaded first so that there is something to lose. The second load, without a
// file, must still drop it, keep the meshes ready and write nothing to the log about it.
TEST_F(LensFlareTest, MissingFileLeavesMeshesAndNoDefinitions) {
    FX* fx = Make("OLD", kSun);
    WriteScript({fx}, zARC_MODE_ASCII);
    fx->Release();
    FX::LoadLensFlareScript();
    ASSERT_NE(FX::S_Search("OLD"), nullptr);
    std::filesystem::remove(root + "/PRESETS/lensflare.yrv");
    // The file was removed behind the file layer's back, so its cached directory listing has to be
    // dropped or it could still report the file.
    zFILE::FlushDirectoryCache();
    // The first load logged the file's name, which would spoil the check at the end.
    lines.clear();
    FX::LoadLensFlareScript();
    EXPECT_EQ(FX::S_Search("OLD"), nullptr) << "the earlier definitions are released";
    EXPECT_NE(FX::s_lensFlareMesh, nullptr);
    EXPECT_FALSE(Logged("lensflare"));
}

// Damaged files: records with a bad type or size are left out, a count larger than the records
// stops at the end of the object, other objects are refused, and nothing is written past them.
TEST_F(LensFlareTest, BadRecordsAndObjectsAreLeftOut) {
    // The two flares have different sizes, 2 and 4, so that each can be damaged by its own text
    // replacement below.
    FX* fx = Make("BAD", {{"CORONA.TGA", FX::FT_CORONA, 1, 100, 0, 1000, 0, 0},
                          {"GLOW.TGA", FX::FT_GLOW, 1, 100, 0, 1000, 0, 0},
                          {"RING.TGA", FX::FT_FLARE, 2, 100, 0, 0, 0, 0},
                          {"RING.TGA", FX::FT_FLARE, 4, 100, 0, 0, 0, 0}});
    // An object of another class is written ahead of the definition. The loader has to refuse it
    // and still go on to the next one.
    auto* stranger = new zCMaterial("STRANGER");
    WriteScript({stranger, fx}, zARC_MODE_ASCII);
    fx->Release();
    stranger->Release();
    std::string text = ScriptText();
    // Changes the first match only, and fails if there is none, so a changed file format cannot
    // silently leave the text undamaged.
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // The largest int: the reader may neither reserve space for that many records nor loop that
    // far, but must stop after the four that exist.
    replace("numFlares=int:4", "numFlares=int:2147483647");
    // This hits the glow, as the record that survives is the corona at depth 250.
    replace("type=enum:1", "type=enum:7");
    replace("size=float:2", "size=float:0");  // a flare at depth 250 / 0
    replace("size=float:4", "size=float:-1"); // a flare behind the camera
    Write("PRESETS/lensflare.yrv", text);
    // Taken before the load, so that the comparison below also finds materials left over from the
    // refused records and the refused object.
    const int materials = zCMaterial::classDef.GetNumLivingObjects();
    FX::LoadLensFlareScript();
    FX* bad = FX::S_Search("BAD");
    ASSERT_NE(bad, nullptr);
    ASSERT_EQ(bad->flareList.GetNum(), 1);
    EXPECT_FLOAT_EQ(bad->flareList[0].size, 250);
    EXPECT_EQ(CountLogged("has a bad type or size, left out"), 3);
    EXPECT_TRUE(Logged("the archive ends after 4 of 2147483647 records"));
    EXPECT_TRUE(Logged("an object of class 'zCMaterial' is no lens flare, left out"));
    EXPECT_EQ(FX::classDef.GetNumLivingObjects(), living + 1);
    EXPECT_EQ(zCMaterial::classDef.GetNumLivingObjects(), materials + 1) << "only the good record's";
}

// The binary file is cut at a quarter, at half and 5 bytes before its end. Whether the definition
// is still found is left open. It must not have more than its four records, and TearDown checks
// that a half-read one was not leaked.
TEST_F(LensFlareTest, TruncatedFilesNeverCrash) {
    FX* fx = Make("CUT", kSun);
    WriteScript({fx}, zARC_MODE_BINARY);
    fx->Release();
    const std::string full = ScriptText();
    for (std::size_t n : {full.size() / 4, full.size() / 2, full.size() - 5}) {
        Write("PRESETS/lensflare.yrv", full.substr(0, n));
        FX::LoadLensFlareScript();
        if (FX* cut = FX::S_Search("CUT")) {
            EXPECT_LE(cut->flareList.GetNum(), 4);
        }
    }
}

// ---- drawing for a vob ----

class LensFlareDrawTest : public LensFlareTest {
protected:
    // The world holds the camera's vob and a plain vob 1000 in front of it that stands for the
    // light. The world is needed because flares ask it whether something hides the light.
    void SetUp() override {
        LensFlareTest::SetUp();
        world = std::make_unique<zCWorld>();
        world->AddVob(camVob);
        light = new zCVob;
        light->SetPositionWorld(zVEC3(0, 0, 1000));
        world->AddVob(light);
        FX::ReleaseLensFlareScript();
        FX::LoadLensFlareScript(); // the meshes (no file)
        cam->Activate();
    }
    void TearDown() override {
        // The vobs leave the world before it is destroyed. The camera's vob is only removed here,
        // since the base fixture releases it.
        world->RemoveVob(light);
        light->Release();
        world->RemoveVob(camVob);
        // The wall polygons are members and die later, so the world never holds pointers to
        // polygons that are gone.
        world.reset();
        // These references have to go before the base TearDown counts the living definitions.
        for (FX* fx : made)
            fx->Release();
        LensFlareTest::TearDown();
    }
    FX* Def(const std::vector<RecordSpec>& recs, float fade = 0) {
        // The running number gives each definition in a test its own name, and the list keeps the
        // reference until TearDown.
        made.push_back(Make(("DEF" + std::to_string(made.size())).c_str(), recs, fade));
        return made.back();
    }
    // A wall across the view at depth z.
    void Wall(float z) {
        // The corners are 500 to each side of the view axis. They are held by pointer, so the
        // addresses given to the polygon stay valid when more walls make the lists grow.
        verts.push_back(std::make_unique<zCVertex>(zVEC3(-500, -500, z)));
        verts.push_back(std::make_unique<zCVertex>(zVEC3(500, -500, z)));
        verts.push_back(std::make_unique<zCVertex>(zVEC3(500, 500, z)));
        verts.push_back(std::make_unique<zCVertex>(zVEC3(-500, 500, z)));
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(4);
        for (int i = 0; i < 4; ++i)
            p->SetVertex(i, verts[verts.size() - 4 + i].get());
        // The normal is worked out from the corners, so they must be set first.
        p->CalcNormal();
        world->GetBspTree().AddPoly(p);
    }
    void NoWalls() {
        // The tree refers to the polygons without owning them, so it is emptied before they are
        // destroyed.
        world->GetBspTree().DisposeTree();
        polys.clear();
    }
    std::vector<Sprite> Frame(FX* fx) {
        // The recordings are cleared first, so the result holds the sprites of this one draw.
        sprites.sprites.clear();
        fx->RenderLensFlares(light);
        return sprites.sprites;
    }
    std::unique_ptr<zCWorld> world;
    zCVob* light = nullptr;
    std::vector<FX*> made;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
};

TEST_F(LensFlareDrawTest, DepthLimitsAndIntensityOverTheRange) {
    // The record's fade starts at 1, so the corona is at full strength in its first frame and the
    // alpha depends on the distance alone.
    FX* fx = Def({{"CORONA.TGA", FX::FT_CORONA, 1.0f, 100, 0, 4000, 0, 1.0f}});
    struct Case {
        float z;
        int drawn;
        int alpha; // corona: round(sin(z / 4000 pi) x 2 x 100) x fade 1
    } cases[] = {{0, 0, 0},      {-10, 0, 0},  {1000, 1, 141}, {2000, 1, 200},
                 {3000, 1, 141}, {4000, 0, 0}, {5000, 0, 0}}; // the world's vob range is 5000
    for (const Case& c : cases) {
        light->SetPositionWorld(zVEC3(0, 0, c.z));
        const std::vector<Sprite> s = Frame(fx);
        ASSERT_EQ(int(s.size()), c.drawn) << c.z;
        if (c.drawn) {
            EXPECT_EQ(s[0].alpha, c.alpha) << c.z;
            EXPECT_NEAR(s[0].x, 320, 0.5f);
            EXPECT_NEAR(s[0].y, 240, 0.5f);
        }
    }
    // capped at 255 once alpha exceeds 127.5
    fx->flareList[0].alpha = 200;
    // The middle of the range would give sin(pi / 2) x 2 x 200 = 400, which is held at 255.
    light->SetPositionWorld(zVEC3(0, 0, 2000));
    ASSERT_EQ(Frame(fx).size(), 1u);
    EXPECT_EQ(sprites.sprites[0].alpha, 255);
    // and nothing beyond the world's vob range
    world->vobFarClipZ = 1500;
    // The light is still at 2000, inside the record's own range of 4000, so it is the world's
    // limit of 1500 that hides it.
    EXPECT_TRUE(Frame(fx).empty());
}

TEST_F(LensFlareDrawTest, FadesInWhileSeenAndOutBehindAWall) {
    ztimer.frameTimeFloat = 50; // 0.25 per frame
    FX* fx = Def({{"CORONA.TGA", FX::FT_CORONA, 1.0f, 100, 0, 4000, 0, 0},
                  {"GLOW.TGA", FX::FT_GLOW, 1.0f, 100, 0, 4000, 0, 0},
                  {"RING.TGA", FX::FT_FLARE, 1.0f, 200, 0, 0, 1.0f, 0}});
    light->SetPositionWorld(zVEC3(100, 0, 2000));
    // intensity 200 at the middle of the range; the flare's material alpha 200; a hidden corona
    // is passed over and keeps its fade
    struct Step {
        int wall;
        int corona, glow, flare; // drawn alpha, -1 not drawn
    } steps[] = {{0, 50, 50, 50}, {0, 100, 100, 100}, {0, 150, 150, 150}, {1, -1, 100, 100},
                 {1, -1, 50, 50}, {1, -1, 0, 0},      {1, -1, -1, -1},    {0, 200, 50, 50}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        // A wall is standing exactly when polys is not empty, so it is built or taken down only
        // when the step changes.
        if (st.wall && polys.empty()) Wall(1000);
        if (!st.wall && !polys.empty()) NoWalls();
        const std::vector<Sprite> s = Frame(fx);
        // Looks a sprite up by its record's material, because a skipped record shifts the
        // positions of the later sprites. -1 stands for not drawn, which differs from drawn with
        // alpha 0.
        auto find = [&](int k) {
            for (const Sprite& p : s)
                if (p.material == fx->flareList[k].material) return p.alpha;
            return -1;
        };
        EXPECT_EQ(find(0), st.corona) << i;
        EXPECT_EQ(find(1), st.glow) << i;
        EXPECT_EQ(find(2), st.flare) << i;
    }
    EXPECT_EQ(fx->flareList[2].material->color.alpha, 200) << "the flare's alpha is restored";
}

TEST_F(LensFlareDrawTest, WithoutGlowsAnOccludedLightDrawsNothing) {
    // The wall stands halfway to the light at 1000.
    Wall(500);
    // Both fades start at 1, so a gradual fade-out would still draw something. Nothing may appear
    // even in the first hidden frame.
    FX* coronaOnly = Def({{"CORONA.TGA", FX::FT_CORONA, 1.0f, 100, 0, 4000, 0, 1},
                          {"RING.TGA", FX::FT_FLARE, 1.0f, 200, 0, 0, 0.5f, 0}},
                         1.0f);
    EXPECT_TRUE(Frame(coronaOnly).empty());
    EXPECT_FLOAT_EQ(coronaOnly->fadeScale, 1.0f) << "not even faded";
    // a glow-only definition never asks the world and fades in behind the wall
    FX* glowOnly = Def({{"GLOW.TGA", FX::FT_GLOW, 1.0f, 100, 0, 4000, 0, 0}});
    // Twice the frame time of the fade test gives twice the step: 0.5 after one frame.
    ztimer.frameTimeFloat = 100;
    EXPECT_EQ(Frame(glowOnly).size(), 1u);
    EXPECT_FLOAT_EQ(glowOnly->flareList[0].fadeScale, 0.5f);
    // the light off the screen counts as hidden
    NoWalls();
    // At x 5000 and depth 1000 the light lands at 320 + 5 x 320 = 1920, far right of the screen.
    // The wall is gone, so the position alone hides it.
    light->SetPositionWorld(zVEC3(5000, 0, 1000));
    EXPECT_TRUE(Frame(coronaOnly).empty());
}

TEST_F(LensFlareDrawTest, GlowTakesTheLightColourAndFlaresSpreadToTheCentre) {
    auto* lamp = new zCVobLight;
    lamp->lightData.color = zCOLOR(255, 128, 0, 255);
    lamp->SetPositionWorld(zVEC3(500, 0, 1000));
    world->AddVob(lamp);
    // A stored glow size of 0.2 becomes 20, which the check on the glow mesh's corner expects.
    // Fades of 1 show the three records in the first frame.
    FX* fx = Def({{"GLOW.TGA", FX::FT_GLOW, 0.2f, 100, 0, 4000, 0, 1},
                  {"RING.TGA", FX::FT_FLARE, 1.0f, 100, 0, 0, 0.5f, 0},
                  {"RING.TGA", FX::FT_FLARE, 1.0f, 100, 0, 0, 2.0f, 0}},
                 1.0f);
    sprites.fog = 1;
    sprites.sprites.clear();
    fx->RenderLensFlares(lamp);
    EXPECT_EQ(sprites.fog, 1) << "fog back on";
    ASSERT_EQ(sprites.sprites.size(), 3u);
    // the light at 500 / 1000 x 320 + 320 = 480
    EXPECT_NEAR(sprites.sprites[0].x, 480, 1);
    // posScale moves a flare from the light through the screen centre: 480 + 0.5 x (320 - 480) =
    // 400. With 2.0 it lands as far beyond the centre as the light is before it, at 160.
    EXPECT_NEAR(sprites.sprites[1].x, 400, 1);
    EXPECT_NEAR(sprites.sprites[2].x, 160, 1);
    EXPECT_FLOAT_EQ(FX::s_glowMesh->ShareVert(1)->position.x, 20);
    world->RemoveVob(lamp);
    lamp->Release();
}

TEST_F(LensFlareDrawTest, AtAScreenPositionEveryRecordIsAFlare) {
    // The corona and the glow have a fade of 0 and a range of 10, which would keep them dark for a
    // vob. At a screen position neither counts. The third record has no texture and is passed
    // over, so two sprites are expected.
    FX* fx = Def({{"CORONA.TGA", FX::FT_CORONA, 1.0f, 100, 0, 10, 0, 0},
                  {"GLOW.TGA", FX::FT_GLOW, 1.0f, 100, 0, 10, 1.0f, 0},
                  {"", FX::FT_FLARE, 1.0f, 100, 0, 0, 1.0f, 0}});
    fx->SetAlpha(77);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fx->flareList[i].material->color.alpha, 77);
    // The last pixel, (639, 479), still counts as on the screen. One step further on either axis,
    // or a negative position, draws nothing.
    struct Case {
        zVEC2 pos;
        int drawn;
    } cases[] = {{{100, 100}, 2}, {{0, 0}, 2},    {{639, 479}, 2},
                 {{640, 100}, 0}, {{-1, 100}, 0}, {{100, 480}, 0}};
    for (const Case& c : cases) {
        sprites.sprites.clear();
        fx->RenderLensFlares(c.pos);
        ASSERT_EQ(int(sprites.sprites.size()), c.drawn) << c.pos.x << "," << c.pos.y;
    }
    sprites.sprites.clear();
    fx->RenderLensFlares(zVEC2(100, 100));
    EXPECT_NEAR(sprites.sprites[0].x, 100, 1) << "posScale 0 at the light";
    EXPECT_NEAR(sprites.sprites[1].x, 320, 1) << "posScale 1 at the centre";
    // The alpha given to SetAlpha arrives unchanged, without the intensity over the range or a
    // fade.
    EXPECT_EQ(sprites.sprites[1].alpha, 77);
}

TEST_F(LensFlareDrawTest, TheLensFlareVobDrawsItsDefinition) {
    FX* fx = Def({{"GLOW.TGA", FX::FT_GLOW, 1.0f, 100, 0, 4000, 0, 1}});
    auto* vob = new zCVobLensFlare;
    // The name is given in small letters to show that the vob's lookup ignores case. The
    // definition was never in a script file, so the search also finds ones made in memory.
    vob->SetLensFlareFXByName(zSTRING(fx->GetObjectName()).Lower());
    EXPECT_EQ(vob->lensflareFX, fx);
    vob->SetPositionWorld(zVEC3(0, 0, 1500));
    world->AddVob(vob);
    sprites.sprites.clear();
    zTRenderContext ctx;
    ctx.cam = cam.get();
    vob->Render(ctx);
    EXPECT_EQ(sprites.sprites.size(), 1u);
    // The vob leaves the world and is released before TearDown releases the definition it refers
    // to.
    world->RemoveVob(vob);
    vob->Release();
}

} // namespace
