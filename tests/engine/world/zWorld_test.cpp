// The world's vob tree: membership and its invariants, detached subtrees and their return,
// the name hash, searches, disposal and the frame pass.

#include "tests/engine/world/world_support.h"

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/world/zVobLight.h"
#include "tests/engine/world/zone_support.h"

#include <string>
#include <vector>

using namespace worldtest;

namespace {

// These tests read reference counts as proof of ownership. The fixture's vobs list holds one
// reference for the test and the tree holds another, so 2 means linked in the world and 1 means
// that only the test still holds the vob.
class WorldTreeTest : public WorldFixture {
protected:
    // A vob held by the test (one reference) and added under parent (the root with null).
    RecVob* Add(const char* name, RecVob* parent = nullptr) {
        // The false leaves the box outside the world, so the branch below makes the one and only
        // insertion; a second one would be refused.
        RecVob* v = AddBox(name, zVEC3(), 10, false);
        if (parent)
            world->AddVobAsChild(v, parent);
        else
            world->AddVob(v);
        return v;
    }
    // Lists the direct children in link order without descending, so a comparison with a whole
    // vector checks membership and order at once.
    static std::vector<zCVob*> Children(zCTree<zCVob>* node) {
        std::vector<zCVob*> out;
        for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
            out.push_back(c->GetData());
        return out;
    }
};

// Covers the refusals of the two add calls. A refused add returns null and must leave reference
// count, vob count and home world as they were.
TEST_F(WorldTreeTest, AddingTwiceIsRefusedAndChildrenRunNewestFirst) {
    RecVob* p = Add("P");
    EXPECT_EQ(p->GetRefCtr(), 2) << "the test's and the tree's";
    EXPECT_EQ(world->AddVob(p), nullptr);
    EXPECT_EQ(p->GetRefCtr(), 2);
    EXPECT_EQ(world->GetNumVobs(), 1);
    // The cast picks the overload that takes a tree node; a bare nullptr would fit the vob
    // overload just as well.
    EXPECT_EQ(world->AddVobAsChild(p, static_cast<zCTree<zCVob>*>(nullptr)), nullptr);
    RecVob* a = Add("A", p);
    RecVob* b = Add("B", p);
    RecVob* c = Add("C", p);
    // Each new child is linked in front of its siblings: A, then B A, then C B A.
    EXPECT_EQ(Children(p->vobTreeNode), (std::vector<zCVob*>{c, b, a}));
    EXPECT_EQ(world->GetNumVobs(), 4);
    EXPECT_EQ(world->SearchVob(b), b);
    // A start node limits the search to its own subtree. B is a sibling of A, so it is not found
    // from there although the world holds it.
    EXPECT_EQ(world->SearchVob(b, a->vobTreeNode), nullptr);
    // A parent from another world is refused.
    zCWorld other;
    // The stranger is in no world yet, so the refusal can only come from the parent, which belongs
    // to the fixture's world and not to the other one.
    RecVob* stranger = AddBox("S", zVEC3(), 10, false);
    EXPECT_EQ(other.AddVobAsChild(stranger, p), nullptr);
    EXPECT_EQ(stranger->GetHomeWorld(), nullptr);
}

// Removing a single vob, unlike removing a subtree, keeps its descendants in the world: P > M >
// (A, B) becomes P > (A, B).
TEST_F(WorldTreeTest, RemovingOneVobHandsItsChildrenToItsParent) {
    RecVob* p = Add("P");
    RecVob* m = Add("M", p);
    RecVob* a = Add("A", m);
    RecVob* b = Add("B", m);
    // A is woken first so that the test can tell whether being handed to a new parent drops it
    // from the active list.
    a->SetSleeping(0);
    ASSERT_TRUE(world->GetActiveVobList().IsInList(a));
    world->RemoveVob(m);
    EXPECT_EQ(m->GetHomeWorld(), nullptr);
    EXPECT_EQ(m->vobTreeNode, nullptr);
    // The tree gave up its reference and the test's own remains, which is why M can still be
    // inspected here.
    EXPECT_EQ(m->GetRefCtr(), 1);
    EXPECT_EQ(a->vobTreeNode->GetParent(), p->vobTreeNode);
    EXPECT_EQ(b->vobTreeNode->GetParent(), p->vobTreeNode);
    EXPECT_EQ(a->GetHomeWorld(), world.get());
    EXPECT_TRUE(world->GetActiveVobList().IsInList(a)) << "awake children stay awake";
    EXPECT_EQ(world->GetNumVobs(), 3);
    EXPECT_EQ(world->SearchVobByName("M"), nullptr);
}

// A removed subtree loses its world, its leaf entries and the tree's references, but keeps its
// parent and child links. Adding the top again is therefore enough to bring back all four vobs.
TEST_F(WorldTreeTest, DetachedSubtreeComesBackWholeWithTheSameReferences) {
    RecVob* p = Add("P");
    RecVob* a = Add("A", p);
    RecVob* b = Add("B", a);
    RecVob* c = Add("C", p);
    c->SetSleeping(0);
    // Taken while the vobs are in the world, so the counts include the tree's references; the
    // return must neither lose one nor take one twice.
    const int before[] = {p->GetRefCtr(), a->GetRefCtr(), b->GetRefCtr(), c->GetRefCtr()};
    world->RemoveVobSubtree(p);
    for (RecVob* v : {p, a, b, c}) {
        EXPECT_EQ(v->GetHomeWorld(), nullptr);
        EXPECT_EQ(v->GetRefCtr(), 1) << v->GetVobName().ToChar();
        EXPECT_EQ(v->leafList.GetNum(), 0);
    }
    EXPECT_EQ(world->GetNumVobs(), 0);
    EXPECT_EQ(world->SearchVobByName("B"), nullptr);
    EXPECT_FALSE(world->GetActiveVobList().IsInList(c));
    EXPECT_EQ(c->GetSleepingMode(), zVOB_SLEEPING) << "leaving the world puts a vob to sleep";
    // Still linked as a detached tree.
    ASSERT_NE(p->vobTreeNode, nullptr);
    EXPECT_EQ(p->vobTreeNode->GetParent(), nullptr);
    EXPECT_EQ(Children(p->vobTreeNode), (std::vector<zCVob*>{c, a}));
    EXPECT_EQ(b->vobTreeNode->GetParent(), a->vobTreeNode);

    // Only the top is passed in; A, B and C come back through the links that survived the removal.
    ASSERT_NE(world->AddVob(p), nullptr);
    const int after[] = {p->GetRefCtr(), a->GetRefCtr(), b->GetRefCtr(), c->GetRefCtr()};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(world->GetNumVobs(), 4);
    EXPECT_EQ(world->SearchVobByName("B"), b);
    EXPECT_EQ(b->GetHomeWorld(), world.get());
    EXPECT_GT(b->leafList.GetNum(), 0) << "entered in the spatial tree again";
    EXPECT_EQ(Children(p->vobTreeNode), (std::vector<zCVob*>{c, a}));
}

TEST_F(WorldTreeTest, ReleasingAVobOfADetachedSubtreeKeepsItsHeldDescendantsReachable) {
    RecVob* p = Add("P");
    RecVob* m = Add("M", p);
    RecVob* g = Add("G", m);
    // Only the tree holds M: it goes with the removal; G is held by the test.
    vobs.erase(std::find(vobs.begin(), vobs.end(), m));
    m->Release();
    LogCapture log;
    // The tree's reference to M was the last one, so M dies inside this call and must not be
    // touched afterwards. G survives on the test's reference and needs a new place to hang.
    world->RemoveVobSubtree(p);
    EXPECT_EQ(log.Count("zCVobs leaking"), 0);
    ASSERT_NE(g->vobTreeNode, nullptr);
    EXPECT_EQ(g->vobTreeNode->GetParent(), p->vobTreeNode) << "moved up to the next living ancestor";
    world->AddVob(p);
    EXPECT_EQ(g->GetHomeWorld(), world.get());
    // P and G remain; M is gone.
    EXPECT_EQ(world->GetNumVobs(), 2);
    EXPECT_EQ(g->GetParentVob(), p);

    // The top itself unheld: its held child becomes a detached root of its own.
    RecVob* top = Add("T");
    RecVob* kid = Add("K", top);
    vobs.erase(std::find(vobs.begin(), vobs.end(), top));
    top->Release();
    // The same with the top itself: no living ancestor is left for K, so it ends up without a
    // parent and can be added on its own.
    world->RemoveVobSubtree(top);
    ASSERT_NE(kid->vobTreeNode, nullptr);
    EXPECT_EQ(kid->vobTreeNode->GetParent(), nullptr);
    EXPECT_NE(world->AddVob(kid), nullptr);
    EXPECT_EQ(kid->GetHomeWorld(), world.get());
}

TEST_F(WorldTreeTest, MovingSubtreesKeepsWorldPositions) {
    RecVob* p = AddBox("P", zVEC3(100, 0, 0));
    RecVob* q = AddBox("Q", zVEC3(-100, 0, 0));
    RecVob* c = AddBox("C", zVEC3(120, 0, 0), 10, false);
    world->AddVobAsChild(c, p);
    // C stands 20 beside P and 220 beside Q. The move has to change its offset to the parent so
    // that the world position stays at 120.
    world->MoveVobSubtreeTo(c, q);
    EXPECT_EQ(c->GetParentVob(), q);
    EXPECT_EQ(c->GetPositionWorld(), zVEC3(120, 0, 0));
    // Q is C's parent by now, so this move would close a cycle in the tree.
    world->MoveVobSubtreeTo(q, c); // into its own subtree: refused
    EXPECT_EQ(q->GetParentVob(), nullptr);
    world->MoveVobSubtreeToWorldSpace(c);
    EXPECT_EQ(c->GetParentVob(), nullptr);
    EXPECT_EQ(c->vobTreeNode->GetParent(), &world->GetGlobalVobTree());
    EXPECT_EQ(world->GetGlobalVobTree().GetFirstChild(), c->vobTreeNode) << "linked in first";
}

TEST_F(WorldTreeTest, NameHashFindsEveryVobOfAName) {
    RecVob* a = Add("TWIN");
    RecVob* b = Add("TWIN");
    zCArray<zCVob*> found;
    world->SearchVobListByName("TWIN", found);
    EXPECT_EQ(found.GetNum(), 2);
    // The name hash has an order of its own: the older A comes first here, while the tree puts the
    // newest child first.
    EXPECT_EQ(world->SearchVobByName("TWIN"), a) << "first in bucket order";
    EXPECT_EQ(world->SearchVobByName("twin"), nullptr) << "names are compared byte for byte";
    EXPECT_EQ(world->SearchVobByName(""), nullptr);
    // Renaming a vob inside the world has to move its hash entry too, or it would still be found
    // under the old name and not under the new one.
    b->SetVobName("OTHER");
    EXPECT_EQ(world->SearchVobByName("OTHER"), b);
    found.EmptyList();
    world->SearchVobListByName("TWIN", found);
    ASSERT_EQ(found.GetNum(), 1);
    EXPECT_EQ(found[0], a);
    // vobs carry no identifier: 1 is the first vob depth first, any other number none
    EXPECT_EQ(world->SearchVobByID(1), world->GetGlobalVobTree().GetFirstChild()->GetData());
    EXPECT_EQ(world->SearchVobByID(1, b->vobTreeNode), b);
    // Guards the next check: with a reference number of 1, the search would return the first vob
    // and prove nothing.
    EXPECT_NE(b->GetVobRefID(), 1u);
    EXPECT_EQ(world->SearchVobByID(b->GetVobRefID()), nullptr);
    EXPECT_EQ(world->SearchVobByID(0), nullptr);
    EXPECT_EQ(world->SearchVobByID(2), nullptr);
}

TEST_F(WorldTreeTest, ClassSearchesAndTraversalWalkTheTree) {
    RecVob* p = Add("P");
    // Made by hand and not entered in the vobs list, so the test must release its own reference at
    // the end.
    auto* light = new zCVobLight;
    world->AddVobAsChild(light, p);
    RecVob* c = Add("C", p);
    zCArray<zCVob*> exact, derived;
    // The exact search leaves out P and C, whose class is not the light's; the base class search
    // below takes in all three.
    world->SearchVobListByClass(zCVobLight::GetStaticClassDef(), exact);
    world->SearchVobListByBaseClass(zCVob::GetStaticClassDef(), derived);
    ASSERT_EQ(exact.GetNum(), 1);
    EXPECT_EQ(exact[0], light);
    EXPECT_EQ(derived.GetNum(), 3);
    EXPECT_EQ(derived[0], p) << "parent before children";

    // Records the visiting order. The user pointer arrives untyped, so the caller must pass a
    // vector of exactly this type.
    struct Order : zCVobCallback {
        void HandleVob(zCVob* v, void* user) override {
            static_cast<std::vector<zCVob*>*>(user)->push_back(v);
        }
    } order;
    std::vector<zCVob*> seen;
    world->TraverseVobTree(order, &seen);
    EXPECT_EQ(seen, (std::vector<zCVob*>{c, light, p})) << "post-order, children newest first";
    light->Release();
}

TEST_F(WorldTreeTest, DisposingEmptiesTheWorldAndKeepsItUsable) {
    // A world that never held a vob must survive disposal as well.
    zCWorld empty;
    empty.DisposeWorld();
    EXPECT_EQ(empty.GetNumVobs(), 0);
    RecVob* p = Add("P");
    RecVob* c = Add("C", p);
    world->DisposeWorld();
    EXPECT_EQ(world->GetNumVobs(), 0);
    EXPECT_EQ(p->GetHomeWorld(), nullptr);
    EXPECT_EQ(c->GetHomeWorld(), nullptr);
    EXPECT_EQ(p->GetRefCtr(), 1);
    EXPECT_EQ(world->GetGlobalVobTree().GetFirstChild(), nullptr);
    EXPECT_EQ(world->freshWorld, 1);
    // P can be added again because disposal cleared its home world; otherwise it would be refused
    // as already present. C does not come back with it, so the count is 1.
    EXPECT_NE(world->AddVob(p), nullptr);
    EXPECT_EQ(world->GetNumVobs(), 1);
}

TEST_F(WorldTreeTest, StaticWorldDisposalResortsVobsIntoTheEmptyTree) {
    AddLevelQuad(zVEC3(-1000, 0, 1000), zVEC3(-1000, 0, -1000), zVEC3(1000, 0, -1000), zVEC3(1000, 0, 1000));
    AddLevelQuad(zVEC3(2000, 0, 3000), zVEC3(2000, 0, 2000), zVEC3(3000, 0, 2000), zVEC3(3000, 0, 3000));
    RecVob* v = AddBox("V", zVEC3(0, 50, 0));
    // Set by hand, as no compile runs here, so that the reset to 0 further down shows.
    world->compiled = 1;
    ASSERT_FALSE(world->GetBspTree().IsEmpty());
    world->DisposeStaticWorld();
    EXPECT_TRUE(world->GetBspTree().IsEmpty());
    EXPECT_EQ(world->compiled, 0);
    // The vob stays in the world and is sorted anew. With the level gone there is only the root to
    // hold it, so it has exactly one leaf entry.
    ASSERT_EQ(v->leafList.GetNum(), 1);
    EXPECT_EQ(v->leafList[0], world->GetBspTree().GetRoot());
}

// Removes another vob during its own frame step.
class RemoverVob : public RecVob {
public:
    using RecVob::RecVob;
    // The base call comes first so that the remover's own tick is recorded. The victim is cleared
    // after use because a removed vob has no home world, and a second tick would call through
    // null.
    void OnTick() override {
        RecVob::OnTick();
        if (victim) victim->GetHomeWorld()->RemoveVob(victim);
        victim = nullptr;
    }
    zCVob* victim = nullptr;
};

TEST_F(WorldTreeTest, AVobRemovedDuringTheFrameMissesItsStep) {
    auto* remover = new RemoverVob(&events, "R");
    world->AddVob(remover);
    vobs.push_back(remover);
    RecVob* victim = Add("V");
    // The remover has to be stepped before the victim for the removal to matter, so it is added
    // and woken first.
    remover->SetSleeping(0);
    victim->SetSleeping(0);
    remover->victim = victim;
    world->DoFrameActivity();
    EXPECT_EQ(std::count(events.begin(), events.end(), "R:tick"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "V:tick"), 0);
    EXPECT_EQ(victim->GetHomeWorld(), nullptr);
}

} // namespace

namespace {

// A sky with a daylight table and a wind of its own.
struct WindySky : RecSky {
    // Puts the intensity in the red channel alone, so a colour from this sky cannot be mistaken
    // for the grey used without a sky.
    zCOLOR GetDaylightColorFromIntensity(int i) override { return zCOLOR(std::uint8_t(i), 0, 0, 255); }
    int GetGlobalWindVec(zVEC3& out, zTAnimationMode) override {
        out = zVEC3(1, 0, 2);
        return 1;
    }
};

// Checks the links through which mesh and render code ask the world for settings, sky colours,
// ground state, wind and far clipping, and that uninstalling takes them away again.
TEST_F(WorldTreeTest, TheMeshesAndTheRenderManagerReadTheWorldAndItsSky) {
    zCWorld::S_InstallRenderLinks(1);
    ASSERT_NE(zCRenderWorldLink::S_GetInstalled(), nullptr);
    zCRenderWorldLink& render = zCRenderWorldLink::S_Get();
    // Both switches are static and outlive this test, so their values are kept and put back after
    // the loop.
    const int env = zCWorld::s_bEnvMappingEnabled, fade = zCWorld::s_bFadeOutFarVerts;
    for (int on : {0, 1}) {
        zCWorld::s_bEnvMappingEnabled = on;
        zCWorld::s_bFadeOutFarVerts = on;
        EXPECT_EQ(render.GetEnvMappingEnabled(), on);
        EXPECT_EQ(render.GetFadeOutFarVerts(), on);
    }
    zCWorld::s_bEnvMappingEnabled = env, zCWorld::s_bFadeOutFarVerts = fade;
    EXPECT_EQ(render.GetSkyBackgroundColor().GetDWord(), zCOLOR(0, 0, 0, 255).GetDWord()) << "no sky: black";
    auto* sky = new WindySky;
    sky->bgDef = zCOLOR(10, 20, 30, 255);
    zCSkyControler::s_activeSkyControler = sky;
    EXPECT_EQ(render.GetSkyBackgroundColor().GetDWord(), sky->bgDef.GetDWord());

    // daylight from the world's own sky, grey without one
    const zCMesh::zTMeshWorldLink& mesh = zCMesh::S_GetWorldLink();
    EXPECT_EQ(mesh.daylightColor(world.get(), 200).GetDWord(), zCOLOR(200, 200, 200, 255).GetDWord());
    world->SetSkyControlerIndoor(sky);
    EXPECT_EQ(mesh.daylightColor(world.get(), 200).GetDWord(), zCOLOR(200, 0, 0, 255).GetDWord());
    zCPolygon* floor = AddLevelQuad(zVEC3(-100, 0, 100), zVEC3(100, 0, 100), zVEC3(100, 0, -100), zVEC3(-100, 0, -100));
    RecVob* crate = AddBox("CRATE", zVEC3(0, 20, 0));
    // The ground polygon is assigned directly, so only its sector flag decides between outdoor and
    // indoor in the two checks below.
    crate->groundPoly = floor;
    EXPECT_EQ(mesh.vobOnIndoorGround(crate), 0);
    floor->flags.sectorPoly = 1;
    EXPECT_EQ(mesh.vobOnIndoorGround(crate), 1);
    EXPECT_EQ(mesh.vobFullAlpha(crate), 0);
    crate->isInWater = 1;
    EXPECT_EQ(mesh.vobFullAlpha(crate), 1);
    crate->isInWater = 0;
    crate->groundPoly = nullptr;

    // the wind of the active sky, the far clipping of the vob's world
    const zTProgMeshWorldLink& pm = zCProgMeshProto::S_GetWorldLink();
    zVEC3 wind;
    EXPECT_EQ(pm.getGlobalWindVec(wind, 1), 1);
    EXPECT_EQ(wind, zVEC3(1, 0, 2));
    world->SetVobFarClipZScalability(2);
    EXPECT_FLOAT_EQ(pm.getVobFarClipZ(world.get()), 10000.0f);
    // The active sky is a static pointer and must not stay set after the test. Without it the wind
    // query reports 0.
    zCSkyControler::s_activeSkyControler = nullptr;
    EXPECT_EQ(pm.getGlobalWindVec(wind, 1), 0);
    world->SetSkyControlerIndoor(nullptr);

    // Has to come last: it nulls the function pointers that the checks above call through.
    zCWorld::S_InstallRenderLinks(0);
    EXPECT_EQ(zCRenderWorldLink::S_GetInstalled(), nullptr);
    EXPECT_EQ(zCMesh::S_GetWorldLink().daylightColor, nullptr);
    EXPECT_EQ(zCProgMeshProto::S_GetWorldLink().getVobFarClipZ, nullptr);
}

} // namespace
