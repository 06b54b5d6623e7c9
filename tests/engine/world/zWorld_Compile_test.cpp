// World compilation: the demo level from its 3D Studio mesh to a compiled, saved and reloaded
// tree; the call order per mode in the log; refused levels that leave the world uncompiled; the
// vob merge; the status printouts.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zWorld.h"
#include "tests/engine/world/spatial/builder_support.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The compile tests put a level mesh into a zCWorld, run CompileWorld on it and judge the outcome
// from two sides: the tree the world then holds, and the lines logged on the way. The fixture's
// listener gathers those lines in log, which Line and InOrder search; the tests clear it just
// before the call they examine, so that older lines cannot satisfy a check. SetUp points
// process-wide state (file root, zoptions, active camera, error output) at a scratch directory and
// at members of the fixture, and TearDown must undo this before the fixture dies. DescribeTree
// turns a tree into text free of addresses, so that trees of different worlds can be compared.
struct WorldCompileTest : ::testing::Test, testsupport::ScratchTree {
    std::vector<std::string> log;
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCCamera* savedCam = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("worldcompile");
        std::filesystem::create_directories(root + "/WORLDS");
        std::filesystem::create_directories(root + "/MESHES");
        zFILE::SetRootDirectory(zSTRING(root));
        // Taken before Options runs, because Options overwrites zoptions with the fixture's own
        // object.
        savedOptions = zoptions;
        Options("");
        savedCam = zCCamera::activeCam;
        zCCamera::activeCam = nullptr;
        zCMesh::S_RegisterStandardImporters();
        zCVisual::InitVisualSystem();
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The listener captures the fixture, so it must not outlive it; TearDown clears it for
        // that reason.
        zerr.SetLineListener([this](const zSTRING& l) { log.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zCVisual::CleanupVisualSystem();
        // The importer keeps the materials it made for later files.
        zCFile3DS::S_ReleaseKeptMaterials();
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zCCamera::activeCam = savedCam;
        // zoptions points at a member of this fixture until here; left that way it would dangle
        // once the test object is destroyed.
        zoptions = savedOptions;
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
    }
    // Sets the directories again after each Init, so a test can call it a second time with
    // switches of its own, as the merge test does before it compiles.
    void Options(const char* cmd) {
        options.Init(cmd, false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        zoptions = &options;
    }
    // Call it once per test: copy_file reports an error when the target already exists. Tests that
    // build their mesh in code do not need it.
    void CopyDemo() {
        for (const char* mesh : {"DEMO_LEVEL.3DS", "DEMO_LEVEL_WALL.3DS"})
            std::filesystem::copy_file(testsupport::Source(std::string("demo/data/meshes/") + mesh),
                                       root + "/MESHES/" + mesh);
        std::filesystem::copy_file(testsupport::Source("demo/data/worlds/source/DEMO_LEVEL.YRV"),
                                   root + "/WORLDS/DEMO_LEVEL.YRV");
    }
    // Index of the first log line containing part at or after from; -1 when none.
    int Line(const std::string& part, int from = 0) const {
        for (int i = from; i < static_cast<int>(log.size()); ++i)
            if (log[static_cast<std::size_t>(i)].find(part) != std::string::npos) return i;
        return -1;
    }
    // The given parts appear in this order.
    bool InOrder(std::initializer_list<const char*> parts) const {
        int at = 0;
        for (const char* p : parts) {
            at = Line(p, at);
            if (at < 0) return false;
            ++at;
        }
        return true;
    }
};

// The tree as text: every element in pre-order with its plane or its polygons (by centre and
// material), and the sectors with their leafs and portals.
std::string DescribeTree(zCBspTree& tree) {
    std::ostringstream out;
    // A polygon is named by centre and material because its address differs from world to world.
    // Two polygons that share both look alike here.
    auto poly = [](const zCPolygon* p) {
        return p->GetCenter().GetString().ToStdString() +
               (p->GetMaterial() ? p->GetMaterial()->GetName().ToStdString() : "");
    };
    for (int i = 0; i < tree.numNodes; ++i) {
        const zCBspNode& n = tree.nodes[i];
        // The distance is streamed with the default six significant digits, so a smaller
        // difference between two trees does not show.
        out << "N" << n.plane.normal.GetString().ToStdString() << n.plane.distance << " "
            << n.bbox3D.mins.GetString().ToStdString() << n.bbox3D.maxs.GetString().ToStdString() << " "
            << n.numLeafs << "/" << n.numPolys << "\n";
    }
    for (int i = 0; i < tree.numLeafs; ++i) {
        const zCBspLeaf& l = tree.leafs[i];
        out << "L" << l.bbox3D.mins.GetString().ToStdString() << l.bbox3D.maxs.GetString().ToStdString();
        std::vector<std::string> polys;
        for (int k = 0; k < l.numPolys; ++k)
            polys.push_back(poly(l.polyList[k]));
        // Sorting makes the text independent of the polygon order within a leaf. Sectors, their
        // leafs and their portals are not sorted, so a change in their order does show.
        std::sort(polys.begin(), polys.end());
        for (const std::string& p : polys)
            out << " " << p;
        out << "\n";
    }
    for (zCBspSector* s : tree.sectorList) {
        out << "S " << s->sectorName.ToStdString() << " leafs";
        // A leaf is written as its index in tree.leafs, found by pointer subtraction: the fourth
        // leaf prints as 3. This holds only while the sector's nodes are leafs of this tree's own
        // array.
        for (zCBspBase* b : s->sectorNodes)
            out << " " << (static_cast<zCBspLeaf*>(b) - tree.leafs);
        out << " portals";
        for (zCPolygon* p : s->sectorPortals)
            out << " " << poly(p);
        out << "\n";
    }
    return out.str();
}

TEST_F(WorldCompileTest, TheDemoLevelCompilesSavesAndReloadsToTheSameTree) {
    CopyDemo();
    zCWorld w;
    // Loaded without a tree, so the world starts uncompiled and CompileWorld has real work to do.
    ASSERT_TRUE(w.LoadWorld("DEMO_LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
    EXPECT_EQ(w.compiled, 0);
    zCVob* compo = w.SearchVobByName("DEMO_LEVEL");
    ASSERT_NE(compo, nullptr);
    ASSERT_NE(compo->GetVisual(), nullptr) << "the level mesh was imported";
    log.clear();
    ASSERT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
    EXPECT_EQ(w.compiled, 1);
    EXPECT_EQ(w.compiledQuick, 0);
    EXPECT_TRUE(InOrder({"*** STARTING BSP-TREE COMPILING ***", "BspMode: OUTDOOR", "Building Sector-BSP...",
                         "Creating BSP Sectors: 2", "Building real BSP...", "Num GhostOccluder: 0",
                         "Building RENDER-BSP from CONSTR-BSP", "vobs removed: 0 , polys added: 0",
                         "*** FINISHED BSP-TREE COMPILING ***"}));
    EXPECT_EQ(compo->GetShowVisual(), 0) << "the compiled tree draws the level now";

    zCBspTree& tree = w.GetBspTree();
    EXPECT_EQ(tree.bspTreeMode, zBSP_MODE_OUTDOOR);
    EXPECT_GT(tree.numLeafs, 8);
    ASSERT_EQ(tree.sectorList.GetNum(), 2);
    for (const char* name : {"HUT", "TOWER"}) {
        zCBspSector* s = tree.GetBspSectorByName(zSTRING(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->sectorPortals.GetNum(), 1) << name;
        EXPECT_GT(s->sectorNodes.GetNum(), 0) << name;
    }
    // The grass faces up: a ray from above meets it in the open.
    ASSERT_TRUE(w.TraceRayNearestHit(zVEC3(0, 500, -1500), zVEC3(0, -1000, 0), nullptr, zRAYFLAG_NO_VOBS));
    EXPECT_NEAR(w.traceRayReport.hitPoint.y, 0, 0.01f);
    ASSERT_NE(w.traceRayReport.hitPoly, nullptr);
    EXPECT_EQ(w.traceRayReport.hitPoly->GetMaterial()->GetName().ToStdString(), "DEMO_GRASS");
    // The wall around the field stops a walk off any edge (the north one beside its gate).
    for (const zVEC3& dir : {zVEC3(0, 0, -1000), zVEC3(0, 0, 1000), zVEC3(-1000, 0, 0), zVEC3(1000, 0, 0)}) {
        // Each ray starts 1500 out from the middle, 500 short of the wall. For the direction (0,
        // 0, -1000) it starts at z -1500 and must hit at z -2000. Only the ray towards positive z
        // is moved to x -500, which keeps it clear of the gate.
        const zVEC3 from = zVEC3(dir.z > 0 ? -500.0f : 0.0f, 100, 0) + dir * 1.5f;
        ASSERT_TRUE(w.TraceRayNearestHit(from, dir, nullptr, zRAYFLAG_NO_VOBS)) << dir.GetString().ToStdString();
        EXPECT_NEAR((w.traceRayReport.hitPoint - from).Length(), 500, 0.01f);
        ASSERT_NE(w.traceRayReport.hitPoly, nullptr);
        EXPECT_EQ(w.traceRayReport.hitPoly->GetMaterial()->GetName().ToStdString(), "DEMO_FIELDWALL");
    }
    // Inside the hut the floor is a sector polygon.
    ASSERT_TRUE(w.TraceRayNearestHit(zVEC3(-1050, 200, 37), zVEC3(0, -500, 0), nullptr,
                                     zRAYFLAG_NO_VOBS | zRAYFLAG_NEAREST_POLY));
    ASSERT_NE(w.traceRayReport.hitPoly, nullptr);
    EXPECT_EQ(w.traceRayReport.hitPoly->GetMaterial()->GetName().ToStdString(), "S:HUT_DEMO_HUTFLOOR");
    // a vob standing there is in the hut's sector; one on the grass is in none
    for (auto [at, sector] : {std::pair{zVEC3(-1050, 60, 37), "HUT"}, std::pair{zVEC3(0, 60, -1500), ""}}) {
        auto* vob = new zCVob;
        vob->SetPositionWorld(at);
        w.AddVob(vob);
        vob->CalcGroundPoly();
        // A null name is read as an empty one, so either answer counts as being in no sector.
        const char* name = vob->GetSectorNameVobIsIn();
        EXPECT_EQ(std::string(name ? name : ""), sector);
        // The test keeps its own reference until the vob has left the world, so the pointer stays
        // valid through RemoveVob.
        w.RemoveVob(vob);
        vob->Release();
    }

    // Described before saving, so that both reloaded trees are measured against what the compiler
    // built.
    const std::string built = DescribeTree(tree);
    ASSERT_TRUE(w.SaveWorld("DEMO_LEVEL_COMPILED.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    zCWorld back;
    ASSERT_TRUE(back.LoadWorld("DEMO_LEVEL_COMPILED.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    EXPECT_EQ(back.compiled, 1);
    EXPECT_EQ(DescribeTree(back.GetBspTree()), built);
    EXPECT_EQ(back.GetBspTree().bspTreeMode, zBSP_MODE_OUTDOOR);
    // saved again from what was read, and once more: the same bytes each time (the level mesh's
    // features stay as they were shared, its polygons in the order they were stored)
    const std::string first = Read("WORLDS/DEMO_LEVEL_COMPILED.YRV");
    ASSERT_TRUE(back.SaveWorld("DEMO_LEVEL_AGAIN.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    zCWorld third;
    ASSERT_TRUE(third.LoadWorld("DEMO_LEVEL_AGAIN.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    ASSERT_TRUE(third.SaveWorld("DEMO_LEVEL_THIRD.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    // a read puts each child first, so the level's two vobs swap places at every read: the
    // bytes come back after two reads
    // the headers carry the time of saving, which may tick between the saves
    auto undated = [](std::string s) {
        for (std::size_t at = s.find("\ndate "); at != std::string::npos; at = s.find("\ndate ", at + 1)) {
            const std::size_t end = s.find('\n', at + 1);
            if (end == std::string::npos) break;
            // Erases from the d of date through the line's own newline and keeps the newline
            // before it. In "a\ndate 1\nb" at is 1 and end is 8, so seven characters go from index
            // 2 and "a\nb" remains.
            s.erase(at + 1, end - at);
        }
        return s;
    };
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole world files.
    EXPECT_TRUE(undated(Read("WORLDS/DEMO_LEVEL_THIRD.YRV")) == undated(first));
    // After a single read the two vobs are swapped, so only the length can be compared with the
    // first file.
    EXPECT_EQ(Read("WORLDS/DEMO_LEVEL_AGAIN.YRV").size(), first.size());
    EXPECT_EQ(DescribeTree(third.GetBspTree()), built);

    // Compiling a compiled world again still returns 1; only the log line tells this case from a
    // fresh compilation.
    EXPECT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
    EXPECT_GE(Line("World already compiled !"), 0);
}

TEST_F(WorldCompileTest, IndoorCompilationTwinsPortalsAndMakesRooms) {
    auto* mesh = new zCMesh;
    mesh->SetObjectName("ROOMS.3DS");
    // A hut on open ground: its doorway portal parts the room from the outside.
    buildtest::Hut hut = buildtest::MakeHut(mesh, 0, 0, "P:DOOR");
    (void)hut;
    zCWorld w;
    auto* compo = new zCVobLevelCompo;
    compo->SetVobName("ROOMS");
    w.AddVob(compo);
    compo->SetVisual(mesh);
    // The world and the component hold references of their own by now, so the test gives up the
    // ones it got from new.
    compo->Release();
    mesh->Release();
    log.clear();
    // The 1 asks for the level component to be removed after compiling, the 0 after it for a full
    // rather than a quick compilation.
    ASSERT_EQ(w.CompileWorld(zBSP_MODE_INDOOR, 0.5f, 1, 0, nullptr), 1);
    EXPECT_TRUE(
        InOrder({"BspMode: INDOOR", "numIndoorPortals: 1", "Start BuildTree...", "Building RENDER-BSP",
                 "Autoportalizing indoor BSP..", "numIndoorSectors: 2", "FINISHED BSP-TREE COMPILING"}));
    EXPECT_EQ(w.GetBspTree().sectorList.GetNum(), 2) << "the room and the outside";
    // The log counts one doorway portal, but the tree lists two polygons: the portal and its twin,
    // for the two rooms it parts.
    EXPECT_EQ(w.GetBspTree().portalPolys.GetNum(), 2);
    EXPECT_EQ(w.SearchVobByName("ROOMS"), nullptr) << "removed with the remove flag";
}

TEST_F(WorldCompileTest, AQuickCompilationSkipsPortalsAndSectors) {
    auto* mesh = new zCMesh;
    buildtest::MakeHut(mesh, 0, 0, "P:HUT_OUT");
    zCWorld w;
    auto* compo = new zCVobLevelCompo;
    w.AddVob(compo);
    compo->SetVisual(mesh);
    compo->Release();
    mesh->Release();
    log.clear();
    ASSERT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 1, nullptr), 1);
    EXPECT_EQ(w.compiledQuick, 1);
    // The mesh does contain a portal polygon, so the missing log line and the empty sector list
    // show that the step was skipped.
    EXPECT_EQ(Line("Building Sector-BSP..."), -1);
    EXPECT_EQ(w.GetBspTree().sectorList.GetNum(), 0);
    EXPECT_GE(Line("Building real BSP..."), 0);
}

TEST_F(WorldCompileTest, IllegalSectorPortalsFailTheCompileAndLeaveTheWorldAsItWas) {
    auto* mesh = new zCMesh;
    // This portal name is the one thing that makes the level illegal; the log reports it as HUT,
    // without the underscore.
    buildtest::MakeHut(mesh, 0, 0, "P:_HUT");
    zCWorld w;
    auto* compo = new zCVobLevelCompo;
    compo->SetVobName("LEVEL");
    w.AddVob(compo);
    compo->SetVisual(mesh);
    compo->Release();
    mesh->Release();
    auto* prop = new zCVob;
    prop->SetVobName("PROP");
    w.AddVob(prop);
    prop->Release();
    log.clear();
    // The remove flag is set on purpose: a failed compilation must keep the component even when
    // its removal was asked for.
    EXPECT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 1, 0, nullptr), 0);
    EXPECT_GE(Line("Illegal Sector Portals: HUT"), 0);
    EXPECT_EQ(w.compiled, 0);
    EXPECT_EQ(w.GetBspTree().sectorList.GetNum(), 0);
    ASSERT_NE(w.SearchVobByName("LEVEL"), nullptr) << "the component stays";
    // A successful compilation turns the component's visual off because the tree draws the level.
    // Here there is no such tree, so it has to stay visible.
    EXPECT_EQ(w.SearchVobByName("LEVEL")->GetShowVisual(), 1);
    EXPECT_GT(w.SearchVobByName("PROP")->leafList.GetNum(), 0) << "vobs are back in the empty tree";
    // The closing line is logged after a failure too, so it does not prove success; the return
    // value does.
    EXPECT_GE(Line("FINISHED BSP-TREE COMPILING"), 0);
}

// A progressive mesh of a box of 50 in the material PROPMAT.
zCProgMeshProto* BoxProp() {
    auto* mesh = new zCMesh;
    // Half the edge length: the corners run from -25 to 25 on each axis, which puts the origin at
    // the centre of the box.
    const float h = 25;
    buildtest::Poly(mesh, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, "PROPMAT");
    buildtest::Poly(mesh, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, "PROPMAT");
    buildtest::Poly(mesh, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, "PROPMAT");
    buildtest::Poly(mesh, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, "PROPMAT");
    buildtest::Poly(mesh, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, "PROPMAT");
    buildtest::Poly(mesh, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, "PROPMAT");
    mesh->CalcBBox3D(1);
    auto* proto = new zCProgMeshProto;
    const int ok = zCProgMeshProto::BuildProgMeshProto(mesh, proto, nullptr, 0);
    // Released whether or not the build succeeded. On success the caller owns the returned
    // prototype's reference, on failure the half-made prototype is released and null comes back.
    mesh->Release();
    if (!ok) {
        proto->Release();
        return nullptr;
    }
    return proto;
}

TEST_F(WorldCompileTest, MergingMeltsSmallStaticPropsIntoTheLevel) {
    // Must come before CompileWorld, since SetUp has installed options without this switch.
    Options("-MERGEVOBSWITHLEVEL");
    auto* mesh = new zCMesh;
    buildtest::Floor(mesh, -2000, 2000, -2000, 2000, 0, "GROUND");
    zCWorld w;
    auto* compo = new zCVobLevelCompo;
    w.AddVob(compo);
    compo->SetVisual(mesh);
    compo->Release();
    mesh->Release();
    zCProgMeshProto* proto = BoxProp();
    ASSERT_NE(proto, nullptr);
    zCMesh* propMesh = proto->GetMesh(0);
    // Read from the prototype's own mesh instead of being assumed from the six quads in BoxProp,
    // as the merge is counted in these polygons.
    const int propPolys = propMesh->numPoly;
    propMesh->Release();
    ASSERT_GT(propPolys, 0);
    auto addProp = [&](const char* name, zCVob* v, bool isStatic, zCVob* parent) {
        v->SetVobName(name);
        v->SetStaticVob(isStatic);
        v->SetVisual(proto);
        // With a half height of 25, a centre at y 25 sets the bottom of the box exactly on the
        // floor at 0.
        v->SetPositionWorld(zVEC3(100, 25, 100));
        if (parent)
            w.AddVobAsChild(v, parent);
        else
            w.AddVob(v);
        // The returned pointer is only borrowed from the world. After the compilation the crate is
        // gone, so crate must not be used any more; the checks below look the vobs up by name.
        v->Release();
        return v;
    };
    // CRATE alone meets the conditions for melting. MOVING differs by not being static, COMPO_PROP
    // by being a subclass of zCVob, and ON_CRATE shows what happens to the child of a vob that
    // disappears.
    zCVob* crate = addProp("CRATE", new zCVob, true, nullptr);
    addProp("ON_CRATE", new zCVob, false, crate);
    addProp("MOVING", new zCVob, false, nullptr);
    addProp("COMPO_PROP", new zCVobLevelCompo, true, nullptr);
    proto->Release();
    log.clear();
    ASSERT_EQ(w.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
    EXPECT_EQ(w.SearchVobByName("CRATE"), nullptr) << "melted into the level";
    zCVob* child = w.SearchVobByName("ON_CRATE");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->vobTreeNode->GetParent(), &w.GetGlobalVobTree()) << "its child moved up";
    EXPECT_NE(w.SearchVobByName("MOVING"), nullptr) << "not static";
    EXPECT_NE(w.SearchVobByName("COMPO_PROP"), nullptr) << "a subclass";
    EXPECT_GE(Line("vobs removed: 1 , polys added: " + std::to_string(propPolys)), 0);
    // The melted polygons use a copy of PROPMAT under a prefixed name, so the collision setting
    // checked below belongs to the copy.
    zCMaterial* copy = zCMaterial::SearchName("VOB_PROPMAT");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->noCollDet, 1) << "the crate did not collide dynamically";
    int withCopy = 0;
    zCMesh* level = w.GetBspTree().GetMesh();
    for (int i = 0; i < level->numPoly; ++i)
        withCopy += level->SharePoly(i)->GetMaterial() == copy;
    // All four props share one prototype, so a second melted prop would double this count.
    EXPECT_EQ(withCopy, propPolys);
}

TEST_F(WorldCompileTest, StatusOfAnEmptyUncompiledWorld) {
    zCWorld w;
    // The first world of a run takes its far-clip scale from the options.
    w.SetVobFarClipZScalability(1.5f);
    log.clear();
    w.PrintStatus();
    EXPECT_GE(Line("D: *** World-Status ****"), 0);
    EXPECT_GE(Line("D: - Num Vobs        : 0"), 0);
    EXPECT_GE(Line("D: - Num activeVobs  : 0"), 0);
    // This value depends on the scale of 1.5 set above; without that call it would follow the
    // options.
    EXPECT_GE(Line("D: - vobFarClipZ     : 7500"), 0);
    EXPECT_GE(Line("D: uncompiled world"), 0);
    EXPECT_EQ(Line("D: - Mode"), -1);
    // The count is exact, so a line added to or dropped from the printout of an uncompiled world
    // fails here.
    EXPECT_EQ(log.size(), 15u);

    auto* a = new zCVob;
    a->SetVobName("A");
    w.AddVob(a);
    auto* b = new zCVob;
    b->SetVobName("B");
    w.AddVobAsChild(b, a);
    a->Release();
    b->Release();
    log.clear();
    w.PrintGlobalVobTree();
    EXPECT_TRUE(InOrder({"D: ****** ZoneList ********", "D: ****** VobTree ********"}));
    // Line takes the first log line with that capital letter anywhere in it, so a heading
    // containing an A or a B would be found in place of the vob.
    const int la = Line("A"), lb = Line("B");
    ASSERT_GE(la, 0);
    ASSERT_GT(lb, la);
    // The depth shows as indentation: the child's line must have at least four spaces before its
    // dash.
    EXPECT_EQ(log[static_cast<std::size_t>(lb)].find("    - ") != std::string::npos, true)
        << "two levels deep";
    log.clear();
    w.PrintActiveVobs();
    EXPECT_GE(Line("D: *** World: ActiveVobList"), 0);
}

} // namespace
