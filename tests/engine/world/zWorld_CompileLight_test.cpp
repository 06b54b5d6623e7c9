// The demo level compiled and statically lit: the sun on open ground and in the buildings'
// shade, the lamps' lightmaps on the rooms, and the lit tree saved and reloaded with its light.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "bench/support/demo_level.h"
#include "tests/engine/world/spatial/static_light_support.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct WorldCompileLightTest : ::testing::Test, testsupport::ScratchTree {
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCCamera* savedCam = nullptr;
    lighttest::tLightmapTextures* textures = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("worldcompilelight");
        lighttest::CopyDemoLevel(root);
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        zoptions = &options;
        savedCam = zCCamera::activeCam;
        zCCamera::activeCam = nullptr;
        zCMesh::S_RegisterStandardImporters();
        zCVisual::InitVisualSystem();
        zerr.SetFilterLevel(-1);
        textures = new lighttest::tLightmapTextures;
    }
    void TearDown() override {
        zStaticLightJobs::SetNumThreads(0);
        zCVisual::CleanupVisualSystem();
        zCFile3DS::S_ReleaseKeptMaterials();
        delete textures;
        zCCamera::activeCam = savedCam;
        zoptions = savedOptions;
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
    }
};

// The level mesh's corners at the position (level polygons only, portals left out).
std::vector<zCOLOR> ColorsAt(zCMesh* mesh, const zVEC3& at) {
    std::vector<zCOLOR> out;
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->SharePoly(i);
        if (!p->feature || p->flags.portalType) continue;
        for (int k = 0; k < p->GetNumPolyVert(); ++k)
            if ((p->vertex[k]->position - at).Length2() < 1e-2f) out.push_back(p->feature[k]->lightStat);
    }
    return out;
}
int Grey(const zCOLOR& c) {
    return c.red + c.green + c.blue;
}
// The brightest and the darkest corner at the position (-1 when none is there).
int Brightest(zCMesh* mesh, const zVEC3& at) {
    int best = -1;
    for (const zCOLOR& c : ColorsAt(mesh, at))
        best = std::max(best, Grey(c));
    return best;
}
int Darkest(zCMesh* mesh, const zVEC3& at) {
    int best = -1;
    for (const zCOLOR& c : ColorsAt(mesh, at))
        best = best < 0 ? Grey(c) : std::min(best, Grey(c));
    return best;
}

// Every level polygon by centre and material with its corner colours and whether it has a
// lightmap, sorted: the light of the level as text.
std::string DescribeLight(zCMesh* mesh) {
    std::vector<std::string> polys;
    for (int i = 0; i < mesh->numPoly; ++i) {
        const zCPolygon* p = mesh->SharePoly(i);
        std::ostringstream o;
        o << p->GetCenter().GetString().ToStdString()
          << (p->GetMaterial() ? p->GetMaterial()->GetName().ToStdString() : "") << " lm"
          << (p->GetLightmap() ? 1 : 0);
        if (p->feature)
            for (int k = 0; k < p->GetNumPolyVert(); ++k)
                o << " " << p->feature[k]->lightStat.GetDWord();
        polys.push_back(o.str());
    }
    std::sort(polys.begin(), polys.end());
    std::string out;
    for (const std::string& s : polys)
        out += s + "\n";
    return out;
}

struct tLightCase {
    const char* what;
    zCWorld::zTStaticWorldLightMode mode;
};

TEST_F(WorldCompileLightTest, TheCompiledDemoLevelIsLitBySunAndLampsAndKeepsItsLightThroughSaving) {
    const tLightCase cases[] = {
        {"vertex light", zCWorld::zWLD_LIGHT_VERTLIGHT_ONLY},
        {"vertex light and lightmaps", zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_MID_QUAL},
    };
    for (const tLightCase& c : cases) {
        SCOPED_TRACE(c.what);
        zCWorld w;
        ASSERT_TRUE(w.LoadWorld("DEMO_LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
        ASSERT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
        const std::vector<zCVobLight*> lamps = lighttest::AddDemoLevelLamps(w);
        w.GenerateStaticWorldLighting(c.mode, nullptr);
        zCMesh* mesh = w.GetBspTree().GetMesh();
        ASSERT_NE(mesh, nullptr);

        // no level corner is left black
        int unlit = 0, lightmapped = 0, roomLightmapped = 0;
        for (int i = 0; i < mesh->numPoly; ++i) {
            zCPolygon* p = mesh->SharePoly(i);
            if (p->flags.portalType) continue;
            ASSERT_NE(p->feature, nullptr);
            for (int k = 0; k < p->GetNumPolyVert(); ++k)
                if (Grey(p->feature[k]->lightStat) == 0) ++unlit;
            if (p->GetLightmap()) {
                ++lightmapped;
                if (p->flags.sectorPoly) ++roomLightmapped;
            }
        }
        EXPECT_EQ(unlit, 0);

        // the sun: open grass is brighter than grass under a building and than the floors inside
        const int open = Darkest(mesh, zVEC3(0, 0, -1500));
        ASSERT_GT(open, 0) << "a grass corner in the open";
        for (const zVEC3& shade :
             {zVEC3(-1000, 0, 0), zVEC3(1000, 0, 1000), zVEC3(-700, 1, 300), zVEC3(1300, 1, 1200)}) {
            const int inShade = Brightest(mesh, shade);
            ASSERT_GE(inShade, 0) << shade.GetString().ToStdString();
            EXPECT_GT(open, inShade + 150) << shade.GetString().ToStdString();
        }

        if (c.mode == zCWorld::zWLD_LIGHT_VERTLIGHT_ONLY) {
            EXPECT_EQ(lightmapped, 0);
            EXPECT_EQ(mesh->hasLightmaps, 0);
        } else {
            EXPECT_GT(zLightmapGen::GetNumLightmaps(), 0);
            EXPECT_EQ(mesh->hasLightmaps, 1);
            EXPECT_EQ(w.GetBspTree().lightmapped, 1);
            EXPECT_GT(roomLightmapped, 8) << "the lamps light the rooms";
        }

        const std::string lit = DescribeLight(mesh);
        ASSERT_TRUE(w.SaveWorld("DEMO_LEVEL_LIT.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
        zCWorld back;
        ASSERT_TRUE(back.LoadWorld("DEMO_LEVEL_LIT.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
        ASSERT_NE(back.GetBspTree().GetMesh(), nullptr);
        EXPECT_EQ(DescribeLight(back.GetBspTree().GetMesh()), lit);
        EXPECT_EQ(back.GetBspTree().GetMesh()->hasLightmaps, mesh->hasLightmaps);

        for (zCVobLight* l : lamps) {
            w.RemoveVob(l);
            l->Release();
        }
    }
}

// The lit demo level (sun, the buildings' lamps and lightmaps of the finest patches) and the lit
// courtyard stay exactly what they were, bit for bit, on one thread and on all.
TEST_F(WorldCompileLightTest, TheLitLevelsStayTheSameBitForBit) {
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        zStaticLightJobs::SetNumThreads(threads);
        {
            zCWorld w;
            ASSERT_TRUE(w.LoadWorld("DEMO_LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
            ASSERT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
            const std::vector<zCVobLight*> lamps = lighttest::AddDemoLevelLamps(w);
            w.GenerateStaticWorldLighting(zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL, nullptr);
            EXPECT_EQ(lighttest::LightDigest(w.GetBspTree().GetMesh()), 17264037937918102264ull);
            for (zCVobLight* l : lamps) {
                w.RemoveVob(l);
                l->Release();
            }
        }
        lighttest::tLevel yard;
        lighttest::BuildCourtyard(yard);
        yard.world->GenerateStaticWorldLighting(zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL, nullptr);
        EXPECT_EQ(lighttest::LightDigest(yard.mesh), 15595034720896465000ull);
    }
}

// Three by three copies of the demo level (some 20,000 polygons, a lamp in each building):
// enough surfaces that the lightmaps fill several pages. Lit the same bit for bit on one thread
// and on all.
TEST_F(WorldCompileLightTest, ATiledLevelStaysTheSameBitForBit) {
    // the level is made in a directory of this test's own
    const char* savedTmp = std::getenv("TMPDIR");
    const std::string keptTmp = savedTmp ? savedTmp : "";
    setenv("TMPDIR", root.c_str(), 1);
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        zStaticLightJobs::SetNumThreads(threads);
        korvad_bench::DemoLevel level(3);
        ASSERT_TRUE(level.ok);
        const std::vector<zCVobLight*> lamps =
            lighttest::AddDemoLevelLamps(level.world, 3, korvad_bench::DemoLevel::kCell);
        level.world.GenerateStaticWorldLighting(zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL, nullptr);
        EXPECT_GT(zLightmapGen::GetNumLightmaps(), 100);
        EXPECT_EQ(lighttest::LightDigest(level.world.GetBspTree().GetMesh()), 14429862816147951297ull);
        for (zCVobLight* l : lamps) {
            level.world.RemoveVob(l);
            l->Release();
        }
    }
    if (savedTmp)
        setenv("TMPDIR", keptTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
