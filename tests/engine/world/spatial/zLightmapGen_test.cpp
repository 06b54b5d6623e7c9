// The lightmap generator: lightmap extents, patch grids, direct patch light with attenuation,
// cones and shadows, the texture with its smoothing and filling, surfaces and the driver's
// modes and regions, form factors and the radiosity pass, and the threaded rays against the
// single-thread run.

#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"

#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/world/spatial/static_light_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

using lighttest::tLevel;

namespace {

// The texels of a texture as red, green, blue bytes, row by row.
std::vector<std::uint8_t> Texels(zCTexture* tex, int& w, int& h) {
    // Works on a generic converter's copy, so the texture under test keeps its own format while
    // the copy is turned into RGB 888. The size is read from the copy first and handed back
    // through w and h. Failed copies or conversions are reported as test failures but do not stop
    // the function.
    zCTexConGeneric conv;
    EXPECT_TRUE(zCTextureExchange::CopyContents(tex, &conv));
    zCTextureInfo info = conv.GetTextureInfo();
    w = info.sizeX;
    h = info.sizeY;
    info.texFormat = zRND_TEX_FORMAT_RGB_888;
    EXPECT_TRUE(conv.ConvertTextureFormat(info));
    // Three bytes per texel with no padding, so callers index a texel as (y x w + x) x 3.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
    conv.Lock(zTEX_LOCK_READ);
    void* buf = nullptr;
    int pitch = 0;
    conv.GetTextureBuffer(0, buf, pitch);
    // Rows are copied one by one because the pitch of the locked buffer may be larger than w x 3;
    // a single copy of the whole block would then shift every row after the first.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * w * 3], static_cast<char*>(buf) + y * pitch,
                    static_cast<std::size_t>(w) * 3);
    conv.Unlock();
    return out;
}

// The generator keeps its patch size, light list and counters in static state that outlives a
// test. The fixture therefore sets them before each test and clears the light list and thread
// count after it.
class LightmapGen : public ::testing::Test {
protected:
    tFakeRenderer renderer;
    void SetUp() override {
        // The expected patch counts, texture sizes and light values below are worked out for
        // patches of 25 units. The size has to be set again for every test because the driver's
        // modes change it and leave it changed.
        zLightmapGen::SetPatchSize(25);
        zLightmapGen::StaticLights().EmptyList();
        zLightmapGen::ResetCounters();
    }
    void TearDown() override {
        // A test's level is a local of the test body and is gone by now, so light pointers still
        // in the list must not reach the next test.
        zLightmapGen::StaticLights().EmptyList();
        // A count of 0 returns from a fixed number of threads to the use of all of them.
        zStaticLightJobs::SetNumThreads(0);
    }
    // A lit 4 x 4 patch map (no patches yet) over one floor quad of 100 x 100 at the origin.
    static zCPatchMap* FloorMap(tLevel& level, zCPolygon*& floor) {
        floor = level.Quad(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 0, 100), zVEC3(0, 0, 100));
        level.mesh->CalcNormals();
        auto* map = new zCPatchMap;
        map->xdim = map->ydim = 4;
        map->surface.InsertEnd(floor);
        map->lit = 1;
        map->lightmapOrigin = zVEC3(0, 0, 0);
        map->lightmapRight = zVEC3(100, 0, 0);
        map->lightmapUp = zVEC3(0, 0, 100);
        return map;
    }
    static zCArray<zCPolygon*> Surface(std::initializer_list<zCPolygon*> polys) {
        zCArray<zCPolygon*> s;
        for (zCPolygon* p : polys)
            s.InsertEnd(p);
        return s;
    }
    // The patch nearest to the point.
    static zCPatch* PatchAt(zCPatchMap* map, const zVEC3& at) {
        zCPatch* best = nullptr;
        for (zCPatch* p : map->patchList)
            if (!best || (p->position - at).Length2() < (best->position - at).Length2()) best = p;
        return best;
    }
    // Runs the whole driver and not a single step of it. The mode is a plain int so that test
    // tables can list numbers; a null region relights the whole level.
    static void Mode(tLevel& level, int mode, zTBBox3D* region = nullptr) {
        const auto m = static_cast<zCWorld::zTStaticWorldLightMode>(mode);
        level.world->GenerateLightmaps(m, region);
    }
};

// The four corners of a quad, whether its extents are accepted, its size in patches (dimU, dimV)
// and its size in texels after rounding (texU, texV).
struct tExtentCase {
    const char* what;
    zVEC3 a, b, c, d;
    int ok, dimU, dimV, texU, texV;
};

TEST_F(LightmapGen, SurfaceExtentsRoundToPowersOfTwoWithinTheAspectLimit) {
    // At 25 units a patch the wall is 600 / 25 = 24 by 300 / 25 = 12 patches, rounded up to 32 x
    // 16. The strip is 12 x 1, which gives 16 texels one way and at least 16 / 8 = 2 the other.
    // The last quad needs 6425 / 25 = 257 patches, one over the limit of 256, so it is refused.
    const tExtentCase cases[] = {
        {"room wall 600 x 300", zVEC3(0, 0, 0), zVEC3(0, 300, 0), zVEC3(600, 300, 0), zVEC3(600, 0, 0), 1, 24,
         12, 32, 16},
        {"strip 300 x 25: 16 x 2 by the aspect limit", zVEC3(0, 0, 0), zVEC3(300, 0, 0), zVEC3(300, 0, 25),
         zVEC3(0, 0, 25), 1, 12, 1, 16, 2},
        {"257 patches along", zVEC3(0, 0, 0), zVEC3(6425, 0, 0), zVEC3(6425, 0, 25), zVEC3(0, 0, 25), 0, 256,
         1, 256, 32},
    };
    for (const tExtentCase& c : cases) {
        tLevel level;
        zCPolygon* p = level.Quad(c.a, c.b, c.c, c.d);
        level.mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT);
        zCArray<zCPolygon*> surface = Surface({p});
        zTBBox2D box;
        int dims[2] = {0, 0};
        // The outputs are checked for the refused quad as well: its patch count is cut to 256 and
        // its box still gets the 8 to 1 limit, 256 / 8 = 32.
        EXPECT_EQ(level.world->GetSurfaceLightmapBBox2D(surface, box, dims), c.ok) << c.what;
        EXPECT_EQ(dims[0], c.dimU) << c.what;
        EXPECT_EQ(dims[1], c.dimV) << c.what;
        // The box is grown to the texture's size, not left at the surface's: the 600 unit wall
        // gets a box 32 x 25 = 800 units wide.
        EXPECT_FLOAT_EQ((box.maxs.x - box.mins.x) / 25, static_cast<float>(c.texU)) << c.what;
        EXPECT_FLOAT_EQ((box.maxs.y - box.mins.y) / 25, static_cast<float>(c.texV)) << c.what;
        if (!c.ok) continue;
        zCPatchMap* map = level.world->GeneratePatchMapFromSurface(surface);
        EXPECT_EQ(map->xdim, c.texU) << c.what;
        EXPECT_EQ(map->ydim, c.texV) << c.what;
        // Only squares covered by the surface hold a patch. The wall has 24 x 12 = 288 patches in
        // a grid of 32 x 16 = 512 texels.
        EXPECT_EQ(map->patchList.GetNum(), c.dimU * c.dimV) << c.what;
        for (zCPatch* patch : map->patchList) {
            // The texels added by the rounding lie at the high end of each axis, so patch
            // coordinates stay below the unrounded counts.
            EXPECT_LT(patch->x, c.dimU);
            EXPECT_LT(patch->y, c.dimV);
            EXPECT_FLOAT_EQ(patch->area, 625);
            // The product of two unit vectors is 1 only when they point the same way, so a patch
            // facing the back of the polygon would fail here.
            EXPECT_NEAR(patch->normal * p->GetPlane().normal, 1, 1e-5);
            EXPECT_NEAR(p->GetPlane().GetDistanceToPlane(patch->position), 0, 1e-3);
        }
        // Scales the vector's own direction to the expected length, so only the length is tested,
        // whichever way the axis runs. For the wall it is 25 x 32 = 800.
        EXPECT_TRUE(map->lightmapRight.IsEqualEps(
            (map->lightmapRight * (1.0f / map->lightmapRight.Length())) * (25.0f * c.texU)));
        delete map;
    }
}

TEST_F(LightmapGen, PatchesLieOnlyWhereTheSurfaceIsAndTakeTheMaterialColour) {
    tLevel level;
    // a triangle: the grid squares beyond its long edge get no patch
    zCPolygon* tri =
        level.mesh->AddPoly(level.mesh->AddVertex(zVEC3(0, 0, 0)), level.mesh->AddVertex(zVEC3(100, 0, 0)),
                            level.mesh->AddVertex(zVEC3(0, 0, 100)));
    tri->SetMaterial(level.material);
    // The patches are to lie on the upper side, so the triangle is turned over if its corner order
    // made it face down. This comes before the vertex normals are computed, since they depend on
    // the facing.
    if (tri->GetPlane().normal.y < 0) tri->Flip();
    level.mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT);
    level.material->color = zCOLOR(255, 51, 0, 255);
    zCArray<zCPolygon*> surface = Surface({tri});
    zCPatchMap* map = level.world->GeneratePatchMapFromSurface(surface);
    // 16 squares: 10 within the triangle or reached through a corner ray
    EXPECT_LT(map->patchList.GetNum(), 16);
    // Of the 4 x 4 squares, 3 + 2 + 1 = 6 have their centre inside the triangle. Another 4 have it
    // exactly on the long edge, where x + z = 100, which makes 10.
    EXPECT_GE(map->patchList.GetNum(), 10);
    // Colour bytes become fractions of 255: 255 gives 1, 51 gives 0.2 and 0 gives 0.
    EXPECT_TRUE(map->patchList[0]->reflectance.IsEqualEps(zVEC3(1, 0.2f, 0)));
    delete map;
}

// One patch, named by its centre, and the light it should hold on the scale of 0 to 255.
struct tPatchLightCase {
    const char* what;
    zVEC3 patch;
    float expected; // per channel, white light
};

TEST_F(LightmapGen, DirectLightAttenuatesWithTheSquaredDistanceAndTheAngle) {
    tLevel level;
    zCPolygon* floor = level.Quad(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 0, 100), zVEC3(0, 0, 100));
    level.Compile();
    zCVobLight* light = level.Light(zVEC3(12.5f, 50, 12.5f), 100);
    // LightPatchMap takes its lights from the static list. The driver would fill that list, but it
    // is not run here, so the light is put in by hand.
    zLightmapGen::StaticLights().InsertEnd(light);
    zCArray<zCPolygon*> surface = Surface({floor});
    zCPatchMap* map = level.world->GeneratePatchMapFromSurface(surface);
    level.world->LightPatchMap(map);
    // a = 1 - (dist / range)^2, intensity = a x cos
    const tPatchLightCase cases[] = {
        {"below the light: 0.75", zVEC3(12.5f, 0, 12.5f), 191.25f},
        {"one patch aside: 0.6875 x 0.8944", zVEC3(37.5f, 0, 12.5f), 156.80f},
        {"beyond the range", zVEC3(87.5f, 0, 87.5f), 0},
    };
    for (const tPatchLightCase& c : cases) {
        zCPatch* p = PatchAt(map, c.patch);
        // PatchAt returns the nearest patch however far off it is, so this makes sure the patch is
        // the one the expected value was worked out for.
        ASSERT_TRUE(p->position.IsEqualEps(c.patch)) << c.what;
        EXPECT_NEAR(p->radiosity.x, c.expected, 0.01) << c.what;
        EXPECT_NEAR(p->radiosity.z, c.expected, 0.01) << c.what;
        // Direct light is also entered as unshot light, the amount that the radiosity pass later
        // hands on to other patches.
        EXPECT_NEAR(p->unshot.y, c.expected, 0.01) << c.what;
    }
    EXPECT_EQ(map->lit, 1);
    delete map;
}

TEST_F(LightmapGen, APatchAtExactlyTheRangeIsLitWithNothing) {
    tLevel level;
    zCPolygon* floor = level.Quad(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 0, 100), zVEC3(0, 0, 100));
    level.Compile();
    // The light is 100 above the nearest patch with a range of 100, so a = 1 - 1 = 0 there, and
    // every other patch is farther away.
    zLightmapGen::StaticLights().InsertEnd(level.Light(zVEC3(12.5f, 100, 12.5f), 100));
    zCArray<zCPolygon*> surface = Surface({floor});
    zCPatchMap* map = level.world->GeneratePatchMapFromSurface(surface);
    level.world->LightPatchMap(map);
    // The map counts as lit although no patch received any light, because a patch exactly at the
    // range is still within reach. A surface out of reach of all lights gets no lightmap at all.
    EXPECT_EQ(map->lit, 1);
    for (zCPatch* p : map->patchList)
        EXPECT_EQ(p->radiosity.Length2(), 0);
    // the surface gets its (black) lightmap
    level.world->GenerateLightmapFromPatchMap(map);
    ASSERT_NE(floor->GetLightmap(), nullptr);
    int w = 0, h = 0;
    for (std::uint8_t b : Texels(floor->GetLightmap()->Texture(), w, h))
        EXPECT_EQ(b, 0);
    delete map;
}

TEST_F(LightmapGen, SpotConeAndOccludersKeepLightFromPatches) {
    tLevel level;
    zCPolygon* floor = level.Quad(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 0, 100), zVEC3(0, 0, 100));
    // a plate at height 30 between the light and the patch at (87.5, 87.5)
    level.Quad(zVEC3(60, 30, 60), zVEC3(100, 30, 60), zVEC3(100, 30, 100), zVEC3(60, 30, 100));
    level.Compile();
    zCVobLight* spot = level.Light(zVEC3(50, 50, 50), 200, zCOLOR(255, 255, 255, 255), zVOBLIGHT_TYPE_SPOT);
    spot->lightData.spotConeAngle = 90; // cos(0.5 x 3.14159): about 0
    // With a full cone of 90 the limit is the plane through the light across its heading, so
    // everything with x above 50 is inside the cone and everything below it is outside.
    spot->SetHeadingAtWorld(zVEC3(1, 0, 0));
    zLightmapGen::StaticLights().InsertEnd(spot);
    zCArray<zCPolygon*> surface = Surface({floor});
    zCPatchMap* map = level.world->GeneratePatchMapFromSurface(surface);
    level.world->LightPatchMap(map);
    EXPECT_GT(PatchAt(map, zVEC3(62.5f, 0, 37.5f))->radiosity.x, 0); // ahead of the light
    EXPECT_EQ(PatchAt(map, zVEC3(37.5f, 0, 37.5f))->radiosity.x, 0); // behind its axis
    // The line from the light at height 50 to this patch passes height 30 at (65, 65), inside the
    // plate, which covers 60 to 100 on both axes. For the patch at (87.5, 12.5) it passes at (65,
    // 35) and misses the plate.
    EXPECT_EQ(PatchAt(map, zVEC3(87.5f, 0, 87.5f))->radiosity.x, 0); // under the plate
    EXPECT_GT(PatchAt(map, zVEC3(87.5f, 0, 12.5f))->radiosity.x, 0); // beside it
    delete map;
}

TEST_F(LightmapGen, TextureScalesBrightPatchesAndFillsEmptyTexelsFromNeighbours) {
    tLevel level;
    zCPolygon* floor = nullptr;
    zCPatchMap* map = FloorMap(level, floor);
    zCPatch* patch = map->NewPatch();
    patch->x = patch->y = 1;
    // The brightest channel is above 255, so the whole colour is scaled by 255 / 300 = 0.85. This
    // keeps the ratio between the channels, where cutting each one off at 255 would change the
    // hue.
    patch->radiosity = zVEC3(300, 150, 0);
    map->patchList.InsertEnd(patch);
    level.world->GenerateLightmapFromPatchMap(map);
    // The scaling is written back to the patch itself, not only to the texture.
    EXPECT_TRUE(patch->radiosity.IsEqualEps(zVEC3(255, 127.5f, 0)));
    ASSERT_NE(floor->GetLightmap(), nullptr);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> t = Texels(floor->GetLightmap()->Texture(), w, h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 4);
    auto red = [&](int x, int y) { return t[(static_cast<std::size_t>(y) * 4 + x) * 3]; };
    auto green = [&](int x, int y) { return t[(static_cast<std::size_t>(y) * 4 + x) * 3 + 1]; };
    // the isolated texel and its eight neighbours carry its colour (RGB 565), the rest is black
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The patch sits at (1, 1), so it and its eight neighbours cover columns and rows 0 to
            // 2.
            const bool near = x <= 2 && y <= 2;
            // The tolerances follow the 565 format: 5 bits of red step by about 8, 6 bits of green
            // by about 4.
            EXPECT_NEAR(red(x, y), near ? 255 : 0, 8) << x << "," << y;
            EXPECT_NEAR(green(x, y), near ? 128 : 0, 4) << x << "," << y;
        }
    // Exactly 1 can be expected only because SetUp reset the counters.
    EXPECT_EQ(zLightmapGen::GetNumLightmaps(), 1);
    EXPECT_GT(zLightmapGen::GetNumTexelBytes(), 0);
    EXPECT_EQ(floor->GetLightmap()->Texture()->GetCacheOutLock(), 1);
    delete map;
}

TEST_F(LightmapGen, SmoothingBlursOnlyAcrossLightEdges) {
    tLevel level;
    zCPolygon* floor = nullptr;
    zCPatchMap* map = FloorMap(level, floor);
    // left half 200, right half 40 (a luminance edge of 160); within each half no edge
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            zCPatch* p = map->NewPatch();
            p->x = static_cast<std::int16_t>(x);
            p->y = static_cast<std::int16_t>(y);
            const float v = x < 2 ? 200.0f : 40.0f;
            p->radiosity = zVEC3(v, v, v);
            map->patchList.InsertEnd(p);
        }
    level.world->GenerateLightmapFromPatchMap(map);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> t = Texels(floor->GetLightmap()->Texture(), w, h);
    // Reads green, the channel with the finest steps in RGB 565. Row 1 is used because it has a
    // row above and below it.
    auto grey = [&](int x) { return static_cast<int>(t[(4 + x) * 3 + 1]); }; // row 1
    // column 0: its neighbourhood holds 200 only; column 1: (1 + 2 + 1) x 200 + ... weighted
    EXPECT_NEAR(grey(0), 200, 3);
    // The weights are 1 2 1, 2 4 2, 1 2 1, with a sum of 16. Around column 1, columns 0 and 1
    // weigh 4 + 8 = 12 at 200 and column 2 weighs 4 at 40: (2400 + 160) / 16 = 160.
    EXPECT_NEAR(grey(1), (200 * 12 + 40 * 4) / 16, 3); // 160
    EXPECT_NEAR(grey(2), (200 * 4 + 40 * 12) / 16, 3); // 80
    EXPECT_NEAR(grey(3), 40, 3);
    delete map;
}

TEST_F(LightmapGen, CoplanarNeighboursShareOneLightmapPerSurface) {
    tLevel level;
    // The order in which polygons are added fixes their indices below: 0 to 3 are these four
    // tiles, 4 the wall, 5 the far tile and 6 the quad without a lightmap.
    level.Floor(0, 0, 2, 100);
    // a wall standing on the floor's edge, and a tile in the dark far away
    level.Quad(zVEC3(200, 0, 200), zVEC3(200, 0, 0), zVEC3(200, 200, 0), zVEC3(200, 200, 200));
    level.Floor(5000, 5000, 1, 100);
    auto* noLm = new zCMaterial;
    noLm->noLightmap = 1;
    // This quad touches the floor, lies in its plane and is within reach of the lamp, so only the
    // flag of its material can keep it from getting a lightmap.
    level.Quad(zVEC3(-100, 0, 0), zVEC3(0, 0, 0), zVEC3(0, 0, 100), zVEC3(-100, 0, 100), noLm);
    noLm->Release();
    level.Compile();
    level.Light(zVEC3(100, 150, 100), 600);
    Mode(level, 3);
    zCMesh* m = level.mesh;
    ASSERT_NE(m->SharePoly(0)->GetLightmap(), nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m->SharePoly(i)->GetLightmap(), m->SharePoly(0)->GetLightmap()) << i;
    ASSERT_NE(m->SharePoly(4)->GetLightmap(), nullptr);
    EXPECT_NE(m->SharePoly(4)->GetLightmap(), m->SharePoly(0)->GetLightmap());
    EXPECT_EQ(m->SharePoly(5)->GetLightmap(), nullptr); // no light reaches it
    EXPECT_EQ(m->SharePoly(6)->GetLightmap(), nullptr); // noLightmap
    // One for the four floor tiles together and one for the wall.
    EXPECT_EQ(zLightmapGen::GetNumLightmaps(), 2);
    EXPECT_EQ(zLightmapGen::GetNumLightmapsRejected(), 0);
    EXPECT_EQ(m->hasLightmaps, 1);
    EXPECT_EQ(level.world->levelLightmapped, 1);
    EXPECT_EQ(level.world->GetBspTree().lightmapped, 1);
    // The driver collects the lights itself and empties the list when it is done, so no pointers
    // to the level's lights stay behind.
    EXPECT_EQ(zLightmapGen::StaticLights().GetNum(), 0);
}

TEST_F(LightmapGen, ModesChooseThePatchSizeAndARegionKeepsLightmapsOutsideIt) {
    const struct {
        int mode;
        float patchSize;
    } modes[] = {{1, 62.5f}, {2, 50}, {3, 25}, {7, 25}};
    for (const auto& c : modes) {
        tLevel level;
        level.Floor(0, 0, 1, 100);
        level.Compile();
        level.Light(zVEC3(50, 100, 50), 300);
        Mode(level, c.mode);
        // The size chosen by the mode stays set after the run, which is how it can be read here.
        EXPECT_FLOAT_EQ(zLightmapGen::GetPatchSize(), c.patchSize) << c.mode;
    }

    tLevel level;
    level.Floor(0, 0, 1, 100);
    level.Floor(1000, 0, 1, 100);
    level.Compile();
    level.Light(zVEC3(50, 100, 50), 300);
    level.Light(zVEC3(1050, 100, 50), 300);
    Mode(level, 3);
    zCLightMap* first = level.mesh->SharePoly(0)->GetLightmap();
    zCLightMap* second = level.mesh->SharePoly(1)->GetLightmap();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The extra reference keeps the first lightmap alive after the polygon drops it. Without it a
    // new lightmap could be given the same address, and the pointer comparisons below would prove
    // nothing.
    first->AddRef();
    zTBBox3D region;
    // Spans x from 900 to 1200, which takes in the tile at 1000 and leaves out the one at 0.
    region.mins = zVEC3(900, -10, -100);
    region.maxs = zVEC3(1200, 10, 200);
    Mode(level, 3, &region);
    EXPECT_EQ(level.mesh->SharePoly(0)->GetLightmap(), first);
    EXPECT_NE(level.mesh->SharePoly(1)->GetLightmap(), nullptr);
    // The driver counts each run afresh, and only the tile inside the region was lit again.
    EXPECT_EQ(zLightmapGen::GetNumLightmaps(), 1);
    Mode(level, 3);
    EXPECT_NE(level.mesh->SharePoly(0)->GetLightmap(), first);
    first->Release();
}

TEST_F(LightmapGen, UncompiledWorldGetsNoLightmaps) {
    tLevel level;
    level.Floor(0, 0, 1, 100);
    level.Compile();
    // Cleared after a normal compile, so the tree and the lamp are in place and the flag alone
    // stops the driver.
    level.world->compiled = 0;
    level.Light(zVEC3(50, 100, 50), 300);
    Mode(level, 3);
    EXPECT_EQ(level.mesh->SharePoly(0)->GetLightmap(), nullptr);
}

TEST_F(LightmapGen, ShootingPassesOnReflectedUnshotLight) {
    zCPatch sender, target;
    sender.unshot = zVEC3(100, 100, 100);
    sender.reflectance = zVEC3(0.5f, 1, 1);
    zCTransfer t;
    t.patch = &target;
    // Form factors are fixed-point shares of 65536, so 32768 stands for one half.
    t.formFactor = 32768;
    sender.transfers.InsertEnd(t);
    // The sender's reflectance is applied, not the target's. For red: 100 x 0.5 x 0.5 x 0.45 =
    // 11.25.
    sender.DoTransfers();
    // unshot x reflectance x 0.5 x 0.45
    EXPECT_TRUE(target.radiosity.IsEqualEps(zVEC3(11.25f, 22.5f, 22.5f)));
    // The target gains the same amount as unshot light, so it can pass it on in its turn. The
    // sender's unshot light is set to zero, or the next transfer would send it again.
    EXPECT_TRUE(target.unshot.IsEqualEps(zVEC3(11.25f, 22.5f, 22.5f)));
    EXPECT_EQ(sender.unshot.Length2(), 0);
}

TEST_F(LightmapGen, FormFactorsOfOneSenderAddUpToAWholeThatFitsItsField) {
    tLevel level;
    // one patch on the floor, one on the ceiling facing it, 100 apart
    level.Quad(zVEC3(0, 0, 0), zVEC3(25, 0, 0), zVEC3(25, 0, 25), zVEC3(0, 0, 25));
    level.Quad(zVEC3(0, 100, 0), zVEC3(0, 100, 25), zVEC3(25, 100, 25), zVEC3(25, 100, 0));
    level.Compile();
    level.Light(zVEC3(12.5f, 50, 12.5f), 300);
    // The steps of the radiosity run are called one at a time so that the transfers can be looked
    // at before they are used. Lights must be collected before the surfaces are lit, and the patch
    // maps must exist before transfers link their patches.
    zLightmapGen::CollectStaticLights(&level.world->GetGlobalVobTree(), zLightmapGen::StaticLights());
    level.world->GenerateSurfaces(0, nullptr);
    zCArray<zCPatchMap*>& maps = zLightmapGen::RadiosityList();
    ASSERT_EQ(maps.GetNum(), 2);
    level.world->MakeTransfers();
    for (zCPatchMap* map : maps) {
        // Each quad is 25 x 25, exactly one patch, so each patch has the other as its only target
        // and gives it the full share.
        ASSERT_EQ(map->patchList.GetNum(), 1);
        const zCArray<zCTransfer>& t = map->patchList[0]->transfers;
        ASSERT_EQ(t.GetNum(), 1);
        EXPECT_EQ(t[0].formFactor, 65535); // the whole share, not 65536 wrapped to 0
    }
    // Outside the driver the maps in the list belong to the test. The list is static, so it is
    // cleared as well, or it would keep pointers to deleted maps.
    for (zCPatchMap* map : maps)
        delete map;
    maps.DeleteList();
}

TEST_F(LightmapGen, RadiosityOnItsOwnStartsFromTheDirectLightAndBrightensFacingSurfaces) {
    // the floor lit by a spot looking down, the ceiling only by the floor's light
    auto run = [](tLevel& level, bool radiosity) {
        level.Floor(0, 0, 2, 100);
        level.Quad(zVEC3(0, 200, 0), zVEC3(0, 200, 200), zVEC3(200, 200, 200), zVEC3(200, 200, 0));
        level.Quad(zVEC3(0, 0, 0), zVEC3(0, 0, 200), zVEC3(0, 200, 200), zVEC3(0, 200, 0)); // wall x = 0
        level.Compile();
        zCVobLight* l = level.Light(zVEC3(100, 100, 100), 400);
        l->lightData.lightType = zVOBLIGHT_TYPE_SPOT;
        l->lightData.spotConeAngle = 80;
        l->SetHeadingAtWorld(zVEC3(0, -1, 0));
        if (radiosity)
            level.world->GenerateLightmapsRadiosity(nullptr);
        else
            Mode(level, 3);
    };
    // Sums all colour bytes of the texture. A polygon without a lightmap gives -1, which keeps it
    // apart from one whose lightmap is black and sums to 0.
    auto brightness = [](zCPolygon* p) {
        int w = 0, h = 0, sum = 0;
        if (!p->GetLightmap()) return -1;
        for (std::uint8_t b : Texels(p->GetLightmap()->Texture(), w, h))
            sum += b;
        return sum;
    };
    tLevel direct, bounced;
    run(direct, false);
    run(bounced, true);
    EXPECT_GT(zLightmapGen::GetNumLightmaps(), 0);
    // the floor keeps its direct light
    ASSERT_GT(brightness(direct.mesh->SharePoly(0)), 0);
    // Bounced light is only added to the direct light, so the floor may get brighter but not
    // darker.
    EXPECT_GE(brightness(bounced.mesh->SharePoly(0)), brightness(direct.mesh->SharePoly(0)));
    EXPECT_EQ(bounced.mesh->hasLightmaps, 1);
    EXPECT_EQ(zLightmapGen::RadiosityList().GetNum(), 0);
}

// Runs the same work with 1 and with 8 threads and requires equal bytes, floats and factors,
// without tolerance. The first block compares textures and their mapping through the driver, the
// second the form factors of the transfers.
TEST_F(LightmapGen, ThreadedLightmapsAndTransfersEqualTheSingleThreadRun) {
    struct tRun {
        std::vector<std::uint8_t> texels;
        std::vector<float> mapping;
        std::vector<int> factors;
    } runs[2];
    const int threads[2] = {1, 8};
    for (int r = 0; r < 2; ++r) {
        zStaticLightJobs::SetNumThreads(threads[r]);
        {
            tLevel level;
            lighttest::BuildCourtyard(level);
            const zCWorld::zTStaticWorldLightMode mode = zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_LOW_QUAL;
            level.world->GenerateStaticWorldLighting(mode, nullptr);
            // Polygons of one surface share a texture, so its texels are stored once, while the
            // mapping is stored for each polygon. The set only filters repeats; the order comes
            // from the polygon index, so differing addresses in the two runs do not matter.
            std::set<zCTexture*> seen;
            for (int i = 0; i < level.mesh->numPoly; ++i) {
                zCLightMap* lm = level.mesh->SharePoly(i)->GetLightmap();
                if (!lm) continue;
                for (const zVEC3& v : {lm->lightmapOrigin, lm->lightmapUVRight, lm->lightmapUVUp})
                    runs[r].mapping.insert(runs[r].mapping.end(), {v.x, v.y, v.z});
                if (!seen.insert(lm->Texture()).second) continue;
                int w = 0, h = 0;
                const std::vector<std::uint8_t> t = Texels(lm->Texture(), w, h);
                runs[r].texels.insert(runs[r].texels.end(), t.begin(), t.end());
            }
        }
        {
            tLevel level;
            lighttest::BuildCourtyard(level);
            // Set explicitly because the driver run above has left its own size behind.
            zLightmapGen::SetPatchSize(50);
            zLightmapGen::CollectStaticLights(&level.world->GetGlobalVobTree(), zLightmapGen::StaticLights());
            level.world->GenerateSurfaces(0, nullptr);
            level.world->MakeTransfers();
            zCArray<zCPatchMap*>& maps = zLightmapGen::RadiosityList();
            for (zCPatchMap* map : maps) {
                for (zCPatch* p : map->patchList)
                    for (const zCTransfer& t : p->transfers)
                        runs[r].factors.push_back(t.formFactor);
                delete map;
            }
            maps.DeleteList();
            // The lights go with the level at the end of this block, so the list is emptied while
            // they still exist.
            zLightmapGen::StaticLights().EmptyList();
        }
    }
    // Two empty results would be equal too, so both kinds must hold data before the comparison
    // means anything.
    ASSERT_FALSE(runs[0].texels.empty());
    ASSERT_FALSE(runs[0].factors.empty());
    EXPECT_EQ(runs[0].texels, runs[1].texels);
    EXPECT_EQ(runs[0].mapping, runs[1].mapping);
    EXPECT_EQ(runs[0].factors, runs[1].factors);
}

// A wide level: floor tiles of 250 at four heights (each a surface of its own) and a grid of
// blocks, lit by lamps of every reach spread over it and beyond its edges; with farReach one
// more lamp reaches the whole level.
void BuildWideLevel(tLevel& level, bool farReach) {
    // The tiles cover -2000 to 2000 on both axes. Their heights are 3 x (i % 2 + 2 x (k % 2)),
    // that is 0, 3, 6 or 9, so tiles that share an edge differ by 3 or 6 and are never coplanar.
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k)
            level.Floor(-2000 + 250.0f * i, -2000 + 250.0f * k, 1, 250,
                        3.0f * static_cast<float>(i % 2 + 2 * (k % 2)));
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            const zVEC3 lo(-1800 + 650.0f * i, 0, -1800 + 650.0f * k);
            level.Block(lo, lo + zVEC3(120, 80 + 30.0f * static_cast<float>((i + k) % 4), 90));
        }
    level.Compile(zBSP_MODE_INDOOR, 8);
    // A small generator with a fixed seed, so each call builds the same lamps and the recorded
    // digests can be compared. The unsigned arithmetic wraps by definition, and the low 8 bits are
    // dropped because they repeat after few steps.
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    for (int n = 0; n < 48; ++n) {
        // Positions run from -2600 to 2599, up to 600 beyond the tiles, and heights from 20 to
        // 299. The reach below is 60 to 1459, so some lamps touch a few tiles and others many.
        const zVEC3 at(static_cast<float>(next(5200) - 2600), static_cast<float>(20 + next(280)),
                       static_cast<float>(next(5200) - 2600));
        const auto c = [&] { return static_cast<std::uint8_t>(80 + next(176)); };
        level.Light(at, static_cast<float>(60 + next(1400)), zCOLOR(c(), c(), c(), 255));
    }
    // Added after the 48 random lamps, so these are the same in both variants.
    if (farReach) level.Light(zVEC3(0, 4000, 0), 1000000, zCOLOR(40, 40, 60, 255));
}

// Lamps scattered over a wide level light it exactly as they always have, bit for bit, on one
// thread and on all (each lamp reaches only the surfaces near it; one may reach them all).
TEST_F(LightmapGen, LampsSpreadOverAWideLevelLightItTheSameBitForBit) {
    // The digests are recorded results. A change that only reorders the floating-point sums can
    // alter them, which is why they also guard the way lamps are sorted out by reach.
    const struct {
        bool farReach;
        std::uint64_t digest;
    } cases[] = {{false, 7210114159611620765ull}, {true, 12165632855986450811ull}};
    for (const auto& c : cases)
        for (const int threads : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "far reach " << c.farReach << ", threads " << threads);
            zStaticLightJobs::SetNumThreads(threads);
            tLevel level;
            BuildWideLevel(level, c.farReach);
            level.world->GenerateStaticWorldLighting(zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_LOW_QUAL,
                                                     nullptr);
            // Makes sure the digest covers a level that really was lit in many separate surfaces.
            EXPECT_GT(zLightmapGen::GetNumLightmaps(), 100);
            EXPECT_EQ(lighttest::LightDigest(level.mesh), c.digest);
        }
}

// A static vob between a lamp and the floor keeps the lamp's light from the patches in its
// shadow; a vob that may move casts none.
TEST_F(LightmapGen, AStaticVobShadesThePatchesBehindItAndAMovableOneDoesNot) {
    for (const bool isStatic : {true, false}) {
        SCOPED_TRACE(isStatic);
        tLevel level;
        zCPolygon* floor = level.Quad(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 0, 100), zVEC3(0, 0, 100));
        level.Compile();
        // a closed box of 40 x 10 x 40 at height 100 above the floor's far corner
        zCMesh* box = lighttest::ClosedBoxMesh(zVEC3(58, 100, 58), zVEC3(98, 110, 98));
        auto* vob = new zCVob;
        vob->SetVisual(box);
        vob->SetStaticVob(isStatic ? 1 : 0);
        level.world->AddVob(vob);
        level.vobs.push_back(vob);
        box->Release();
        // The line from this lamp to the patch at (87.5, 87.5) crosses the box's heights 110 to
        // 100 at about 74 to 75 on both axes, inside its 58 to 98. The line to the patch at (12.5,
        // 12.5) leads away from the box, so that patch is lit in both rounds.
        zCVobLight* lamp = level.Light(zVEC3(50, 300, 50), 500);
        zLightmapGen::StaticLights().InsertEnd(lamp);
        zCArray<zCPolygon*> surface = Surface({floor});
        zCPatchMap* map = level.world->GeneratePatchMapFromSurface(surface);
        level.world->LightPatchMap(map);
        const float shaded = PatchAt(map, zVEC3(87.5f, 0, 87.5f))->radiosity.x;
        EXPECT_GT(PatchAt(map, zVEC3(12.5f, 0, 12.5f))->radiosity.x, 0);
        if (isStatic)
            EXPECT_EQ(shaded, 0);
        else
            EXPECT_GT(shaded, 0);
        delete map;
        zLightmapGen::StaticLights().EmptyList(); // the lamp goes with this round's level
    }
}

} // namespace
