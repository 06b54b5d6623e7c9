// World files: round trips in every encoding with the compiled level, the vob tree and the
// waypoint network; the chunks each save mode writes; load modes and level components; the
// camera vob; merges; post-load order; and failed loads that leave the world as it was.

#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "tests/engine/world/spatial/level_support.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records, at its post-load call, how many vobs the world held.
class tstPostLoadVob : public zCVob {
    // The class macros register the vob under its own class name, so a world file that holds one
    // can create a tstPostLoadVob again, and not a plain zCVob, when it is read.
    zCLASS_DECLARATION(tstPostLoadVob)
public:
    // Records before the base call, so the count is that of the moment the loader reached this
    // vob. An entry reads name, colon, number of vobs, such as "THIRD:3"; -1 stands for a vob that
    // has no home world at that point.
    void PostLoad() override {
        s_seen.push_back(GetVobName().ToStdString() + ":" +
                         std::to_string(GetHomeWorld() ? GetHomeWorld()->GetNumVobs() : -1));
        zCVob::PostLoad();
    }
    // Shared by all instances, since the loader creates the vobs and a test has no hold on them
    // beforehand. It outlives a single test, which is why SetUp empties it.
    static std::vector<std::string> s_seen;
};
zCLASS_DEFINITION(tstPostLoadVob, zCVob, 0, 0);
std::vector<std::string> tstPostLoadVob::s_seen;

// The vob tree as text: name(children sorted by name), so that child order does not count.
std::string Describe(zCTree<zCVob>* node) {
    std::vector<std::string> kids;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        kids.push_back(Describe(c));
    // Each child's text is complete, grandchildren included, before the sort, so two trees with
    // the same nesting give the same string whatever order their lists are in.
    std::sort(kids.begin(), kids.end());
    // The root node of a world carries no vob and adds an empty name. A whole tree therefore
    // starts with a bracket, as in "(A(B))", and a world without vobs gives "".
    std::string s = node->GetData() ? node->GetData()->GetVobName().ToStdString() : "";
    if (!kids.empty()) {
        s += "(";
        for (std::size_t i = 0; i < kids.size(); ++i)
            s += (i ? "," : "") + kids[i];
        s += ")";
    }
    return s;
}

// Gives each test a scratch directory as the engine's file root, with its own options and no
// active camera. The globals it swaps are put back in TearDown, so a test must not leave a world
// of its own alive past its body.
struct WorldFileTest : ::testing::Test, testsupport::ScratchTree {
    std::vector<std::string> log;
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCCamera* savedCam = nullptr;

    // The steps depend on each other: the scratch root must exist before the engine is pointed at
    // it, and the old options pointer must be saved before the global is replaced.
    void SetUp() override {
        root = testsupport::ScratchDir("worldfile");
        std::filesystem::create_directories(root + "/WORLDS");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        std::filesystem::create_directories(root + "/MESHES");
        zoptions = &options;
        savedCam = zCCamera::activeCam;
        // An active camera's connected vob is moved and left out by a save, so a camera left over
        // from elsewhere would change what these tests write.
        zCCamera::activeCam = nullptr;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The listener captures this fixture, so it has to be taken off again in TearDown; a line
        // logged after the fixture is gone would write into a dead vector.
        zerr.SetLineListener([this](const zSTRING& l) { log.push_back(l.ToStdString()); });
        tstPostLoadVob::s_seen.clear();
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zCCamera::activeCam = savedCam;
        zoptions = savedOptions;
        // The root goes back to the process's working directory, not to a remembered value.
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
    }
    // Matches a part of a line, so tests depend on a few words of a message and not on its full
    // form.
    bool Logged(const std::string& part) const { return testsupport::CountContaining(log, part) > 0; }
    std::string File(const char* name) const { return Read(std::string("WORLDS/") + name); }

    // Adds a vob, or the given one if v is set, under parent or at the top level. The position is
    // set before the vob enters the world, so a compiled tree can sort it into leafs at the right
    // place.
    static zCVob* Vob(zCWorld& w, const char* name, zCVob* parent = nullptr, zCVob* v = nullptr) {
        if (!v) v = new zCVob;
        v->SetVobName(name);
        v->SetPositionWorld(zVEC3(10, 20, 30));
        if (parent)
            w.AddVobAsChild(v, parent);
        else
            w.AddVob(v);
        // Drops the reference held since new; the world's own keeps the vob alive. The returned
        // pointer is thus borrowed and valid as long as the vob stays in its world, and callers
        // must not release it.
        v->Release();
        return v;
    }
    // A compiled floor, vobs A(B, C(D)) and X (kept out of archives) with child Y, and three
    // waypoints with two ways.
    static void Populate(zCWorld& w) {
        zCMesh* mesh = leveltest::MakeFloorMesh(4);
        // The level is built before the vobs are added, so that they enter a tree that already has
        // its leafs. The later saves still need the mesh, although the local reference is released
        // right after this.
        leveltest::BuildLevel(w.GetBspTree(), mesh);
        mesh->Release();
        // The flag is set by hand because the tree is built directly here, not through the world.
        w.compiled = 1;
        zCVob* a = Vob(w, "A");
        Vob(w, "B", a);
        // The inner call returns C, which becomes the parent of D, so the tree is A(B,C(D)).
        Vob(w, "D", Vob(w, "C", a));
        zCVob* x = Vob(w, "X");
        // Only X carries the flag. Y has none of its own and shows that a vob left out of the
        // archive takes its children with it.
        x->dontWriteIntoArchive = 1;
        Vob(w, "Y", x);
        zCWayNet* net = w.GetWayNet();
        zCWaypoint* p = net->InsertWaypoint(0, 50, 0);
        p->SetName("WP_START");
        zCWaypoint* q = net->InsertWaypoint(100, 50, 0);
        q->SetName("WP_MID");
        zCWaypoint* r = net->InsertWaypoint(100, 50, 100);
        r->SetName("WP_END");
        net->CreateWay(p, q);
        net->CreateWay(q, r);
        // A fourth waypoint that no way touches. It must be saved too, though it can't be reached
        // by following ways, hence the counts of four waypoints and two ways in the tests.
        net->InsertWaypoint(-100, 50, -100)->SetName("WP_LONELY");
    }
};

// The binary value goes straight to SaveWorld as its third argument, and the name becomes the
// suffix of the test's name.
struct Encoding {
    const char* name;
    int binary;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one WorldFileTest already has.
class WorldFileEncodingTest : public WorldFileTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(WorldFileEncodingTest, LevelRoundTripsWithTreeVobsAndWaynet) {
    zCWorld w;
    Populate(w);
    // Taken before the save, so the later check on it proves that X and Y really were in the
    // source world and that their absence after loading comes from the file.
    const std::string before = Describe(&w.GetGlobalVobTree());
    ASSERT_TRUE(w.SaveWorld("LEVEL.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, GetParam().binary, 0));

    zCWorld back;
    ASSERT_TRUE(back.LoadWorld("LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    // The level name is the file name without its extension.
    EXPECT_EQ(back.GetLevelName(), "LEVEL");
    EXPECT_EQ(back.compiled, 1);
    EXPECT_EQ(back.GetBspTree().numNodes, w.GetBspTree().numNodes);
    EXPECT_EQ(back.GetBspTree().numLeafs, w.GetBspTree().numLeafs);
    ASSERT_NE(back.GetBspTree().GetMesh(), nullptr);
    EXPECT_EQ(Describe(&back.GetGlobalVobTree()), "(A(B,C(D)))") << "X and Y stay out";
    EXPECT_EQ(before, "(A(B,C(D)),X(Y))");
    zCVob* d = back.SearchVobByName("D");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetPositionWorld().z, 30);
    // Vobs were entered in the loaded tree's leafs.
    EXPECT_GT(d->leafList.GetNum(), 0);
    // Children are read newest first, so every child list comes back reversed.
    zCTree<zCVob>* a = back.SearchVobByName("A")->vobTreeNode;
    // Populate added B before C, so the source list runs C, B. Reading C first and then B, with
    // each new child going to the front, leaves B first.
    EXPECT_EQ(a->GetFirstChild()->GetData()->GetVobName(), "B");

    zCWayNet* net = back.GetWayNet();
    EXPECT_EQ(net->GetNumWaypoints(), 4);
    EXPECT_EQ(net->GetNumWays(), 2);
    zCWaypoint* mid = net->GetWaypoint("WP_MID");
    ASSERT_NE(mid, nullptr);
    // WP_MID is an end of both ways, so a count of two shows that the ways were joined to the
    // waypoints again and not merely counted in the network.
    EXPECT_EQ(mid->GetNumberOfWays(), 2);
    EXPECT_EQ(mid->position.x, 100);

    // Loads into a world that is already full. If the old content stayed, the counts would be
    // eight waypoints and eight vobs.
    ASSERT_TRUE(back.LoadWorld("LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    EXPECT_EQ(back.GetWayNet()->GetNumWaypoints(), 4) << "a second load replaces the network";
    EXPECT_EQ(back.GetNumVobs(), 4);

    // Saved again and read again, the level is the same.
    ASSERT_TRUE(back.SaveWorld("AGAIN.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    // The second file is written from a loaded world, so this catches anything that a load fails
    // to restore but a save needs. It is binary in both cases, so the ASCII case also converts
    // between encodings.
    zCWorld again;
    ASSERT_TRUE(again.LoadWorld("AGAIN.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    EXPECT_EQ(Describe(&again.GetGlobalVobTree()), "(A(B,C(D)))");
    EXPECT_EQ(again.GetBspTree().numNodes, w.GetBspTree().numNodes);
    EXPECT_EQ(again.GetWayNet()->GetNumWays(), 2);
}

// The lambda's result ends up in the test name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WorldFileEncodingTest,
                         ::testing::Values(Encoding{"ASCII", 0}, Encoding{"BIN_SAFE", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldFileTest, GameStateIsBinaryWithoutTheCompiledLevel) {
    zCWorld w;
    Populate(w);
    ASSERT_TRUE(w.SaveWorld("STATE.SAV", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0));
    const std::string bytes = File("STATE.SAV");
    // Chunk names stand as plain text in the binary file too, so a search through the raw bytes is
    // enough.
    EXPECT_EQ(bytes.find("MeshAndBsp"), std::string::npos);

    // The static part from the level file, then the saved state over it.
    ASSERT_TRUE(w.SaveWorld("LEVEL.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 0, 0));
    zCWorld back;
    // Two loads into one world rebuild a saved game, and the order matters: this one brings the
    // compiled level alone, the next one the vobs and the network. The state file has no compiled
    // level to offer, so the second load must leave the first one's in place.
    ASSERT_TRUE(back.LoadWorld("LEVEL.YRV", zCWorld::zWLD_LOAD_GAME_SAVED_STAT));
    EXPECT_EQ(back.compiled, 1);
    EXPECT_EQ(back.GetNumVobs(), 0) << "mode 2 skips the vob tree";
    EXPECT_EQ(back.GetWayNet()->GetNumWaypoints(), 0);
    ASSERT_TRUE(back.LoadWorld("STATE.SAV", zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE));
    EXPECT_EQ(back.compiled, 1) << "the static level stays";
    EXPECT_EQ(Describe(&back.GetGlobalVobTree()), "(A(B,C(D)))");
    EXPECT_EQ(back.GetWayNet()->GetNumWays(), 2);
}

TEST_F(WorldFileTest, SaveModesWriteTheirChunks) {
    zCWorld w;
    Populate(w);
    // Written as ASCII, so that chunk headers can be searched for as text.
    ASSERT_TRUE(w.SaveWorld("TREE.YRV", zCWorld::zWLD_SAVE_TREE_ONLY, 0, 0));
    const std::string tree = File("TREE.YRV");
    EXPECT_NE(tree.find("[MeshAndBsp % 0]"), std::string::npos);
    EXPECT_NE(tree.find("[EndMarker % 0]"), std::string::npos);
    EXPECT_EQ(tree.find("VobTree"), std::string::npos);
    EXPECT_EQ(tree.find("WayNet"), std::string::npos);

    ASSERT_TRUE(w.SaveWorld("NOTREE.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0));
    const std::string text = File("NOTREE.YRV");
    EXPECT_EQ(text.find("MeshAndBsp"), std::string::npos);
    // The counts run in pre-order: the root's, then one per vob written.
    EXPECT_NE(text.find("childs0=int:1"), std::string::npos);
    // Index 0 is the root with one child, A, since X is not counted. Index 1 is A with two, B and
    // C. Together with B, C and D that makes five counts, 0 to 4, so a childs5 would mean that X
    // or Y got in.
    EXPECT_NE(text.find("childs1=int:2"), std::string::npos);
    EXPECT_NE(text.find("childs4=int:0"), std::string::npos);
    EXPECT_EQ(text.find("childs5="), std::string::npos) << "X and Y are neither written nor counted";

    // A world without vobs writes no VobTree chunk, even in a mode that asks for one, and a load
    // must accept the file without it.
    zCWorld empty;
    ASSERT_TRUE(empty.SaveWorld("EMPTY.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 0, 0));
    EXPECT_EQ(File("EMPTY.YRV").find("VobTree"), std::string::npos);
    zCWorld back;
    ASSERT_TRUE(back.LoadWorld("EMPTY.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    EXPECT_EQ(back.GetNumVobs(), 0);
}

// The world as "RAW.YRV", uncompiled, then compiled (a floor of two tiles) as "COMPILED.YRV".
void SaveRawAndCompiled(zCWorld& w, int binary) {
    // This save has to come before the level is built, or both files would hold a compiled level.
    // ASSERT_TRUE returns from this helper alone, which is why it is void; the calling test runs
    // on and fails at its own loads.
    ASSERT_TRUE(w.SaveWorld("RAW.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, binary, 0));
    zCMesh* mesh = leveltest::MakeFloorMesh(2);
    leveltest::BuildLevel(w.GetBspTree(), mesh);
    mesh->Release();
    w.compiled = 1;
    ASSERT_TRUE(w.SaveWorld("COMPILED.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, binary, 0));
}

TEST_F(WorldFileTest, LevelComponentsAreDroppedByGamesAndHiddenByTools) {
    zCWorld w;
    // A level component with a plain child: whatever removes or hides the component must not do
    // the same to CHAIR.
    auto* compo = new zCVobLevelCompo;
    Vob(w, "LEVEL", nullptr, compo);
    Vob(w, "CHAIR", compo);
    SaveRawAndCompiled(w, 0);

    zCWorld game;
    ASSERT_TRUE(game.LoadWorld("COMPILED.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL));
    // The static mode holds the mode that the last load really used. Here it equals the one asked
    // for; for the uncompiled file below it does not.
    EXPECT_EQ(zCWorld::s_worldLoadMode, zCWorld::zWLD_LOAD_GAME_NEWLEVEL);
    EXPECT_EQ(game.compiled, 1);
    EXPECT_EQ(Describe(&game.GetGlobalVobTree()), "(CHAIR)") << "the component goes, its child moves up";

    // Without a compiled level the game load turns into the uncompiled tool mode, whose
    // components carry the level.
    ASSERT_TRUE(game.LoadWorld("RAW.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL));
    EXPECT_EQ(zCWorld::s_worldLoadMode, zCWorld::zWLD_LOAD_TOOL_NO_TREE);
    EXPECT_EQ(game.compiled, 0);
    EXPECT_EQ(Describe(&game.GetGlobalVobTree()), "(LEVEL(CHAIR))");
    EXPECT_EQ(game.SearchVobByName("LEVEL")->GetShowVisual(), 0);

    zCWorld tool;
    ASSERT_TRUE(tool.LoadWorld("COMPILED.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    EXPECT_EQ(Describe(&tool.GetGlobalVobTree()), "(LEVEL(CHAIR))");
    // Tools keep the component in the tree but switch its visual off, since the compiled level
    // already shows that geometry. CHAIR below it stays visible.
    EXPECT_EQ(tool.SearchVobByName("LEVEL")->GetShowVisual(), 0);
    EXPECT_EQ(tool.SearchVobByName("CHAIR")->GetShowVisual(), 1);
}

TEST_F(WorldFileTest, ASavedGamesStaticPartOfAnUncompiledLevelIsItsLevelComponents) {
    // the level's own components, one of them below a plain vob, with plain vobs below them
    zCWorld w;
    auto* level = new zCVobLevelCompo;
    Vob(w, "LEVEL", nullptr, level);
    Vob(w, "CHAIR", level);
    zCVob* props = Vob(w, "PROPS");
    // A component below a plain vob, so that a search among the top-level vobs alone would miss
    // it.
    Vob(w, "HUT", props, new zCVobLevelCompo);
    Vob(w, "LAMP");
    SaveRawAndCompiled(w, 1);

    zCWorld saved;
    ASSERT_TRUE(saved.LoadWorld("COMPILED.YRV", zCWorld::zWLD_LOAD_GAME_SAVED_STAT));
    EXPECT_EQ(saved.compiled, 1);
    EXPECT_EQ(saved.GetNumVobs(), 0) << "a compiled level's tree is the saved state's to bring";
    // uncompiled: the components alone, for the game to compile as for a new game
    ASSERT_TRUE(saved.LoadWorld("RAW.YRV", zCWorld::zWLD_LOAD_GAME_SAVED_STAT));
    EXPECT_EQ(saved.compiled, 0);
    // PROPS, CHAIR and LAMP are plain vobs and go. HUT loses its parent that way and moves to the
    // top, next to LEVEL.
    EXPECT_EQ(Describe(&saved.GetGlobalVobTree()), "(HUT,LEVEL)");
    // Shown, unlike in the tool modes, because this load keeps the components as the level's
    // geometry.
    EXPECT_EQ(saved.SearchVobByName("LEVEL")->GetShowVisual(), 1);
    EXPECT_TRUE(Logged("the level is not compiled"));
    // the saved state over it disposes of them
    ASSERT_TRUE(w.SaveWorld("STATE.SAV", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0));
    ASSERT_TRUE(saved.LoadWorld("STATE.SAV", zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE));
    // Neither component is left. CHAIR was below LEVEL and now stands at the top, while PROPS has
    // lost its child HUT.
    EXPECT_EQ(Describe(&saved.GetGlobalVobTree()), "(CHAIR,LAMP,PROPS)");
}

TEST_F(WorldFileTest, LevelMeshesAreExportedInsideTheMeshDirectory) {
    zCWorld w;
    // The second name climbs two directories: from MESHES to the scratch root and from there to
    // its parent, which is where the check on ESCAPE.3DS further down looks.
    for (const char* meshName : {"COURT.3DS", "..\\..\\ESCAPE.3DS"}) {
        auto* compo = new zCVobLevelCompo;
        zCMesh* mesh = leveltest::MakeFloorMesh(1);
        mesh->meshName = meshName;
        // The qualified call runs zCVob's own SetVisual, whatever zCVobLevelCompo does in its
        // place.
        compo->zCVob::SetVisual(mesh);
        mesh->Release();
        Vob(w, meshName, nullptr, compo);
    }
    // The last argument turns the mesh export on.
    ASSERT_TRUE(w.SaveWorld("EXPORT.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 1));
    EXPECT_FALSE(Read("MESHES/COURT.3DS").empty());
    EXPECT_FALSE(Read("MESHES/ESCAPE.3DS").empty()) << "the name's directories are dropped";
    EXPECT_FALSE(std::filesystem::exists(root + "/../ESCAPE.3DS"));
    ASSERT_TRUE(w.SaveWorld("PLAIN.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0));
}

TEST_F(WorldFileTest, CameraVobIsNeverSavedAndComesBackAtTheTop) {
    zCWorld w;
    zCVob* parent = Vob(w, "PARENT");
    zCVob* cam = Vob(w, "CAMERA", parent);
    zCCamera camera;
    // A save finds the camera vob through the active camera, not by its name or class, so both the
    // connection and the global are needed.
    camera.connectedVob = cam;
    zCCamera::activeCam = &camera;
    ASSERT_TRUE(w.SaveWorld("CAM.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0));
    EXPECT_EQ(File("CAM.YRV").find("CAMERA"), std::string::npos);
    EXPECT_EQ(cam->GetHomeWorld(), &w);
    // The save takes the camera vob out of the tree while it writes. Afterwards it is back in the
    // world, but below the root and no longer below PARENT.
    EXPECT_EQ(cam->vobTreeNode->GetParent(), &w.GetGlobalVobTree());
    // The camera is a local and is destroyed before the world, so the global must not point to it
    // any longer.
    zCCamera::activeCam = nullptr;
}

TEST_F(WorldFileTest, PostLoadRunsAfterTheWholeTreeInReadingOrder) {
    zCWorld w;
    zCVob* a = Vob(w, "FIRST", nullptr, new tstPostLoadVob);
    Vob(w, "SECOND", a, new tstPostLoadVob);
    Vob(w, "THIRD", nullptr, new tstPostLoadVob);
    ASSERT_TRUE(w.SaveWorld("POST.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 1, 0));
    zCWorld back;
    ASSERT_TRUE(back.LoadWorld("POST.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
    ASSERT_EQ(tstPostLoadVob::s_seen.size(), 3u);
    // A count of 3 at the first call proves that the calls start after the last vob was added;
    // calling each vob as it was read would give 1 here.
    EXPECT_EQ(tstPostLoadVob::s_seen[0], "THIRD:3") << "newest top-level vob first, all three present";
    EXPECT_EQ(tstPostLoadVob::s_seen[1], "FIRST:3");
    // SECOND is the child of FIRST and follows it, so a parent's PostLoad runs before its child's.
    EXPECT_EQ(tstPostLoadVob::s_seen[2], "SECOND:3");
}

TEST_F(WorldFileTest, MergingASubtreeTwiceMakesTwoCopies) {
    zCWorld w;
    zCVob* group = Vob(w, "GROUP");
    Vob(w, "PART", group);
    // Without a vob there is no subtree to write, so the call fails.
    EXPECT_FALSE(w.SaveVobSubtree("GROUP.YRV", nullptr, 0, 0));
    ASSERT_TRUE(w.SaveVobSubtree("GROUP.YRV", group, 0, 0));
    EXPECT_EQ(File("GROUP.YRV").find("WayNet"), std::string::npos);

    zCWorld target;
    zCVob* host = Vob(target, "HOST");
    zCVob* first = target.MergeVobSubtree("GROUP.YRV", host, zCWorld::zWLD_MERGE_AS_CHILD);
    // Without a host the merged vob goes to the top level, so the same file gives one copy below
    // HOST and one beside it.
    zCVob* second = target.MergeVobSubtree("GROUP.YRV", nullptr, zCWorld::zWLD_MERGE_AS_CHILD);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetVobName(), "GROUP");
    EXPECT_EQ(Describe(&target.GetGlobalVobTree()), "(GROUP(PART),HOST(GROUP(PART)))");
    // A merge adds vobs but doesn't make the file the world's level, so the name stays empty.
    EXPECT_EQ(target.GetLevelName(), "");

    zCVob* into = Vob(target, "INTO");
    // In this mode the host stands in for the file's top vob: it keeps its own name, INTO,
    // receives GROUP's child PART, and is what the call returns. No second GROUP appears.
    EXPECT_EQ(target.MergeVobSubtree("GROUP.YRV", into, zCWorld::zWLD_MERGE_INTO_VOB), into);
    EXPECT_EQ(Describe(&target.GetGlobalVobTree()), "(GROUP(PART),HOST(GROUP(PART)),INTO(PART))");
    // This mode needs a host, so null gives null and, unlike the child mode, does not fall back to
    // the top level.
    EXPECT_EQ(target.MergeVobSubtree("GROUP.YRV", nullptr, zCWorld::zWLD_MERGE_INTO_VOB), nullptr);

    zCWorld other;
    EXPECT_FALSE(other.SaveVobSubtree("X.YRV", group, 0, 0)) << "a vob of another world";
}

TEST_F(WorldFileTest, FailedLoadLeavesTheWorldAsItWas) {
    zCWorld w;
    Populate(w);
    ASSERT_TRUE(w.SaveWorld("GOOD.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 0, 0));
    zCWorld back;
    ASSERT_TRUE(back.LoadWorld("GOOD.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    // Taken from the loaded world, not from the source, since X and Y are missing here.
    const std::string tree = Describe(&back.GetGlobalVobTree());
    const int nodes = back.GetBspTree().numNodes;

    std::string text = File("GOOD.YRV");
    Write("WORLDS/CUT.YRV", text.substr(0, text.size() / 2));
    Write("WORLDS/JUNK.YRV", "not a world at all\n");
    // one flipped byte in the world object's class name, in the text and in a binary file
    ASSERT_TRUE(w.SaveWorld("GOOD_BIN.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    for (const char* name : {"GOOD.YRV", "GOOD_BIN.YRV"}) {
        std::string flipped = File(name);
        const std::size_t at = flipped.find("zCWorld");
        ASSERT_NE(at, std::string::npos) << name;
        // Index 6 is the last letter of "zCWorld", so the class name becomes "zCWorle", which is
        // no known class. The length stays the same, and with it all offsets in the file.
        flipped[at + 6] = 'e';
        Write(std::string("WORLDS/FLIPPED_") + name, flipped);
    }
    for (const char* name :
         {"MISSING.YRV", "CUT.YRV", "JUNK.YRV", "FLIPPED_GOOD.YRV", "FLIPPED_GOOD_BIN.YRV"}) {
        // The same world goes through all five failures, so damage done by one of them would also
        // show in the checks after the next.
        EXPECT_FALSE(back.LoadWorld(name, zCWorld::zWLD_LOAD_GAME_NEWLEVEL)) << name;
        EXPECT_EQ(Describe(&back.GetGlobalVobTree()), tree) << name;
        EXPECT_EQ(back.GetBspTree().numNodes, nodes) << name;
        EXPECT_EQ(back.compiled, 1) << name;
        EXPECT_EQ(back.GetLevelName(), "GOOD") << name;
    }
}

// A file that is there but damaged says why in the loader's own words (the new game tells the
// player so); a missing or empty file, and a load that worked, leave no problem.
TEST_F(WorldFileTest, ADamagedFileTellsWhyAMissingOrEmptyOneDoesNot) {
    zCWorld w;
    Populate(w);
    ASSERT_TRUE(w.SaveWorld("GOOD_BIN.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    const std::string good = File("GOOD_BIN.YRV");
    Write("WORLDS/EMPTY.YRV", "");
    Write("WORLDS/CUT.YRV", good.substr(0, good.size() / 2));
    std::string head = good;
    // Changes the third byte, inside the header text. An XOR with a value other than zero is
    // certain to change it.
    head[2] ^= 0x5A;
    Write("WORLDS/HEAD.YRV", head);
    std::string cls = good;
    cls[cls.find("zCWorld") + 6] = 'e';
    Write("WORLDS/CLASS.YRV", cls);
    struct Case {
        const char* file;
        const char* problem; // a part of it; null for none
    } cases[] = {
        {"MISSING.YRV", nullptr},
        {"EMPTY.YRV", nullptr},
        {"CUT.YRV", "the world file CUT.YRV is damaged: BIN_SAFE archive refused: truncated"},
        {"HEAD.YRV", "the world file HEAD.YRV is damaged: not an archive: no \"Yorvan Archive\" header"},
        {"CLASS.YRV", "the world file holds no world; the world stays as it was: CLASS.YRV"},
        {"GOOD_BIN.YRV", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        zCWorld fresh;
        // a problem of an earlier load goes with the next one
        fresh.LoadWorld("CUT.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL);
        // Makes sure that there is an old problem to clear; otherwise the null cases would pass
        // without showing anything.
        ASSERT_FALSE(fresh.GetLoadProblem().IsEmpty());
        // GOOD_BIN.YRV is the one file here that may load. The five others fail, even those that
        // report no problem.
        EXPECT_EQ(fresh.LoadWorld(c.file, zCWorld::zWLD_LOAD_GAME_NEWLEVEL) != 0,
                  std::string(c.file) == "GOOD_BIN.YRV");
        const std::string problem = fresh.GetLoadProblem().ToStdString();
        if (!c.problem)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // a world holding what a load replaces reads the file apart first
    EXPECT_FALSE(w.LoadWorld("CUT.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL));
    EXPECT_EQ(w.GetLoadProblem(),
              "the world file could not be read whole; the world stays as it was: CUT.YRV");
}

// What a running world holds, for comparing it before and after a load.
std::string Held(zCWorld& w) {
    std::string s = Describe(&w.GetGlobalVobTree());
    s += " compiled " + std::to_string(w.compiled) + " nodes " + std::to_string(w.GetBspTree().numNodes);
    s += " level " + w.GetLevelName().ToStdString();
    // The names go in list order without sorting, so a network that was rebuilt in another order
    // would count as changed. The vob tree's child order, in contrast, doesn't.
    for (zCWaypoint* wp : w.GetWayNet()->GetWPList())
        s += " " + wp->GetName().ToStdString();
    s += " ways " + std::to_string(w.GetWayNet()->GetNumWays());
    return s;
}

TEST_F(WorldFileTest, EveryCutAndFlipLoadsWholeOrLeavesTheWorldAsItWas) {
    // a small level: two vobs and a network of two waypoints, no compiled part
    zCWorld source;
    Vob(source, "B", Vob(source, "A"));
    zCWayNet* net = source.GetWayNet();
    zCWaypoint* p = net->InsertWaypoint(0, 50, 0);
    p->SetName("WP_P");
    zCWaypoint* q = net->InsertWaypoint(100, 50, 0);
    q->SetName("WP_Q");
    net->CreateWay(p, q);
    ASSERT_TRUE(source.SaveWorld("TEXT.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0));
    ASSERT_TRUE(source.SaveWorld("SAFE.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 1, 0));
    ASSERT_TRUE(source.SaveWorld("STATE.SAV", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0));
    // the running worlds: one with a compiled level, vobs and a network, and an empty one
    const auto running = [](zCWorld& w, bool empty) {
        // An empty world has nothing that a load could replace, and so goes the other way through
        // the loader.
        if (empty) return;
        zCMesh* mesh = leveltest::MakeFloorMesh(1);
        leveltest::BuildLevel(w.GetBspTree(), mesh);
        mesh->Release();
        w.compiled = 1;
        // These names don't occur in the source level, so mixed content would be seen at once.
        Vob(w, "KEPT_CHILD", Vob(w, "KEPT"));
        w.GetWayNet()->InsertWaypoint(0, 50, 0)->SetName("WP_KEPT");
    };
    struct Case {
        const char* file;
        zCWorld::zTWorldLoadMode mode;
    };
    const Case cases[] = {{"TEXT.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE},
                          {"SAFE.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL},
                          {"STATE.SAV", zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE}};
    int refused = 0, whole = 0;
    for (const bool empty : {false, true})
        for (const Case& c : cases) {
            const std::string good = File(c.file);
            auto w = std::make_unique<zCWorld>();
            running(*w, empty);
            // Computed once per case: each replacement world is filled by the same calls and must
            // give the same text.
            const std::string before = Held(*w);
            for (std::size_t at = 0; at < good.size(); ++at)
                for (const bool cut : {true, false}) {
                    // Every position gives two files: one that ends before the byte at this index,
                    // which for 0 is an empty file, and one of full length with this byte changed.
                    std::string bytes = cut ? good.substr(0, at) : good;
                    // Inverts all eight bits, so the byte is sure to differ: 0x41 becomes 0xBE.
                    if (!cut) bytes[at] = static_cast<char>(~bytes[at]);
                    Write("WORLDS/DAMAGED.YRV", bytes);
                    if (w->LoadWorld("DAMAGED.YRV", c.mode)) {
                        ++whole;
                        // The load replaced the content, so the next damaged file needs a new
                        // world to start from. After a refusal the same world is used again.
                        w = std::make_unique<zCWorld>();
                        running(*w, empty);
                        continue;
                    }
                    ++refused;
                    ASSERT_EQ(Held(*w), before) << c.file << (cut ? " cut at " : " flipped at ") << at
                                                << (empty ? " into an empty world" : "");
                }
        }
    // Both results must occur. A loader that refused everything, or one that accepted everything,
    // would otherwise get through the loop without a failed check.
    EXPECT_GT(refused, 0);
    EXPECT_GT(whole, 0);
}

TEST_F(WorldFileTest, DamagedCompiledLevelLoadsTheVobsUncompiled) {
    zCWorld w;
    Populate(w);
    ASSERT_TRUE(w.SaveWorld("LEVEL.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0));
    std::string bytes = File("LEVEL.YRV");
    // The tree chunk's node count, pointed far past its chunk.
    const std::size_t tree = bytes.find(std::string("\x40\xC0", 2));
    ASSERT_NE(tree, std::string::npos);
    // The count starts six bytes after the match, and three more reach its highest byte in
    // little-endian order. With 0x70 there it is at least 0x70000000, about 1.88 billion, and
    // still positive as a signed 32-bit number.
    bytes[tree + 6 + 3] = 0x70;
    Write("WORLDS/BAD.YRV", bytes);
    zCWorld back;
    // Damage in the compiled part alone doesn't fail the load. The vobs are still read, and the
    // world falls back to the uncompiled tool mode, as it does for a file that has no compiled
    // level.
    EXPECT_TRUE(back.LoadWorld("BAD.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL));
    EXPECT_EQ(back.compiled, 0);
    EXPECT_EQ(zCWorld::s_worldLoadMode, zCWorld::zWLD_LOAD_TOOL_NO_TREE);
    EXPECT_EQ(Describe(&back.GetGlobalVobTree()), "(A(B,C(D)))");
    EXPECT_TRUE(Logged("damaged"));
}

// Vob names with positions, and the network's ways as sorted name pairs.
std::string Contents(zCWorld& w) {
    std::vector<std::string> items;
    w.GetGlobalVobTree().ForEachNode([&](zCTree<zCVob>* n) {
        // The root node has no vob and is passed over.
        if (zCVob* v = n->GetData()) {
            const zVEC3 p = v->GetPositionWorld();
            items.push_back(v->GetVobName().ToStdString() + "@" + std::to_string(p.x) + "," +
                            std::to_string(p.y) + "," + std::to_string(p.z) + ":" +
                            std::to_string(v->GetVobType()));
        }
    });
    // Height is left out for waypoints: x and z are compared, y is not.
    for (zCWaypoint* wp : w.GetWayNet()->GetWPList())
        items.push_back("wp " + wp->GetName().ToStdString() + "@" + std::to_string(wp->position.x) + "," +
                        std::to_string(wp->position.z));
    // The list's head is an anchor without data, so the walk starts at the element after it.
    for (zCList<zCWay>* c = w.GetWayNet()->GetWayList().GetNextInList(); c; c = c->GetNextInList()) {
        std::string l = c->GetData()->left->GetName().ToStdString(),
                    r = c->GetData()->right->GetName().ToStdString();
        // A way has no direction, and its left and right may come back swapped. Putting the
        // smaller name first gives "way WP_END-WP_MID" in both cases.
        items.push_back("way " + std::min(l, r) + "-" + std::max(l, r));
    }
    // Sorted, so that the order in which a file was read doesn't count.
    std::sort(items.begin(), items.end());
    std::string s;
    for (const std::string& i : items)
        s += i + "\n";
    return s;
}

TEST_F(WorldFileTest, HandWrittenDemoWorldSavesInBinaryAndReloadsTheSame) {
    // The engine's root is the scratch directory, so the demo world must be copied there before
    // LoadWorld can find it.
    Write("WORLDS/DEMO.YRV", testsupport::ReadFileBytes(testsupport::Source("demo/data/worlds/DEMO.YRV")));
    zCWorld w;
    ASSERT_TRUE(w.LoadWorld("DEMO.YRV", zCWorld::zWLD_LOAD_TOOL_WITH_TREE));
    EXPECT_EQ(Describe(&w.GetGlobalVobTree()),
              "(DEMO_FIRE,DEMO_GATE(DEMO_GUARD_LEFT,DEMO_GUARD_RIGHT),DEMO_SIGN,DEMO_START,"
              "DEMO_WELL(DEMO_BUCKET))");
    EXPECT_EQ(w.SearchVobByName("DEMO_START")->GetVobType(), zVOB_TYPE_STARTPOINT);
    EXPECT_EQ(w.GetWayNet()->GetNumWaypoints(), 5);
    EXPECT_EQ(w.GetWayNet()->GetNumWays(), 3);
    zCRoute* route = w.GetWayNet()->FindRoute("WP_DEMO_WELL", "WP_DEMO_GATE", nullptr);
    ASSERT_NE(route, nullptr);
    // The route uses three ways, which is all the network has, so the fifth waypoint is on none of
    // them.
    EXPECT_EQ(route->GetDesc(), "WP_DEMO_WELL - WP_DEMO_START - WP_DEMO_YARD - WP_DEMO_GATE");
    // FindRoute hands the route over to its caller.
    delete route;
    const std::string contents = Contents(w);

    ASSERT_TRUE(w.SaveWorld("DEMO_STATE.SAV", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0));
    EXPECT_NE(File("DEMO_STATE.SAV").find("BINARY"), std::string::npos);
    ASSERT_TRUE(w.SaveWorld("DEMO_BIN.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 1, 0));
    for (const char* name : {"DEMO_STATE.SAV", "DEMO_BIN.YRV"}) {
        zCWorld back;
        ASSERT_TRUE(back.LoadWorld(name, zCWorld::zWLD_LOAD_TOOL_NO_TREE)) << name;
        EXPECT_EQ(Contents(back), contents) << name;
        // Contents lists the vobs without their parents, so the nesting needs this second
        // comparison.
        EXPECT_EQ(Describe(&back.GetGlobalVobTree()), Describe(&w.GetGlobalVobTree())) << name;
    }
}

// The steps of the progress bar, as the view link hears them.
std::vector<std::string> g_barSteps;

// A progress bar that notes the world's steps on it, without drawing.
class StepBar : public zCViewProgressBar {
public:
    StepBar() : zCViewProgressBar(0, 0, 8191, 500) {}
    // The text argument is dropped; a percentage is noted as a bare number, which tells it apart
    // from the range and reset entries.
    void SetPercent(int percent, const zSTRING&) override { g_barSteps.push_back(std::to_string(percent)); }
    void SetRange(int min, int max) override {
        g_barSteps.push_back("range " + std::to_string(min) + " " + std::to_string(max));
    }
    void ResetRange() override { g_barSteps.push_back("reset"); }
};

TEST_F(WorldFileTest, TheSkyGoesIntoSaveGamesOnlyAndTheBarFollowsLoadsAndSaves) {
    zCWorld w;
    Populate(w);
    ASSERT_TRUE(w.SaveWorld("STATE.SAV", zCWorld::zWLD_SAVE_GAME_STATE, 0, 0));
    EXPECT_NE(File("STATE.SAV").find("[SkyCtrl % 0]"), std::string::npos);
    ASSERT_TRUE(w.SaveWorld("LEVEL.YRV", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 0, 0));
    EXPECT_EQ(File("LEVEL.YRV").find("SkyCtrl"), std::string::npos) << "a level file keeps no weather";

    StepBar stepBar;
    zCViewProgressBar* bar = &stepBar;
    g_barSteps.clear();
    w.SetProgressBar(bar);
    ASSERT_TRUE(w.SaveWorld("BAR.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0));
    // The bar was declared after the world and is destroyed first, so the world must let go of it
    // here.
    w.SetProgressBar(nullptr);
    // The range is narrowed to 10 to 80 for the inner part of the work, whose own steps come
    // between "range" and "reset". The last 100 then counts on the full bar again.
    EXPECT_EQ(g_barSteps, (std::vector<std::string>{"0", "range 10 80", "0", "reset", "100"}));

    g_barSteps.clear();
    zCWorld back;
    back.SetProgressBar(bar);
    ASSERT_TRUE(back.LoadWorld("BAR.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
    // An assert, since the lines below index into the vector. The step at index 2, inside the
    // narrowed range, is left unchecked for a load.
    ASSERT_EQ(g_barSteps.size(), 5u);
    EXPECT_EQ(g_barSteps[0], "0");
    EXPECT_EQ(g_barSteps[1], "range 10 80");
    EXPECT_EQ(g_barSteps[3], "reset");
    EXPECT_EQ(g_barSteps[4], "100");
    back.SetProgressBar(nullptr);
}

} // namespace
