// Queries on a model's pose: the ray test against node visuals, node collision between two
// models, attached vobs, and the per-model texture variants.
#include "tests/engine/model/model_instance_support.h"

#include "engine/math/zBVolume.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/render/zTexture.h"

namespace {

using namespace mdltest;

// Hit points and world positions come out of float transforms, so they are compared per axis with
// a strict bound; a NaN fails every such comparison and counts as not near.
bool Near(const zVEC3& a, const zVEC3& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// N2 at (1, 10, 0) and N3 at (0, 10, 2) in model space, each with a cube of half size 1.
struct NodeQueryTest : InstanceTest {
    void SetUp() override {
        InstanceTest::SetUp();
        for (const char* n : {"N2", "N3"}) {
            zCProgMeshProto* cube = Cube();
            cube->obbox3D.SetByBBox3D(cube->bbox3D);
            proto->SearchNode(n)->SetNodeVisualS(cube);
            cube->Release();
        }
        Make();
    }
};

TEST_F(NodeQueryTest, TheRayFindsTheNearestNodeOrTheFirstInListOrder) {
    EXPECT_EQ(model->CanTraceRay(), 1);
    struct Case {
        const char* what;
        int flags;
        zVEC3 hit, normal;
    };
    // straight down z from (0.5, 10, 10): N3's front face at z 3 comes first, N2's at z 1 later
    for (const Case c : {Case{"nearest", 0x80, zVEC3(0.5f, 10, 3), zVEC3(0, 0, 1)},
                         Case{"first in list order", 0x1000 | 0x80, zVEC3(0.5f, 10, 1), zVEC3(0, 0, 1)}}) {
        zTTraceRayReport report;
        // The vector (0, 0, -20) is the whole ray, not a unit direction: it runs from z 10 to z
        // -10. At x 0.5 it crosses both cubes, N2's (x 0 to 2, z -1 to 1) and N3's (x -1 to 1, z 1
        // to 3). With 0x1000 set, N2 wins by its place in the list although N3 is nearer.
        ASSERT_EQ(model->TraceRay(zVEC3(0.5f, 10, 10), zVEC3(0, 0, -20), c.flags, report), 1) << c.what;
        EXPECT_TRUE(Near(report.hitPoint, c.hit))
            << c.what << ": " << report.hitPoint.x << " " << report.hitPoint.y << " " << report.hitPoint.z;
        EXPECT_TRUE(Near(report.hitNormal, c.normal)) << c.what;
    }
    zTTraceRayReport miss;
    EXPECT_EQ(model->TraceRay(zVEC3(5, 10, 10), zVEC3(0, 0, -20), 0, miss), 0);

    // a soft-skinned model is never hit by the ray
    zCMeshSoftSkin* skin = Skin();
    model->meshSoftSkinList.InsertEnd(skin);
    zTTraceRayReport report;
    EXPECT_EQ(model->TraceRay(zVEC3(0.5f, 10, 10), zVEC3(0, 0, -20), 0, report), 0);
}

TEST_F(NodeQueryTest, NodeCollisionListsTheNodesTheOtherBoxTouches) {
    proto->AddRef();
    auto* other = new zCModel(proto);
    // the other model stands 1.5 units along x: its N2 box (x 1.5..3.5 here) meets only this
    // model's N2 box (x 0..2); its N1 has no visual
    const zMAT4 otherToThis = Alg_Translation3D(zVEC3(-1.5f, 0, 0)); // this model's space into other's
    struct Case {
        const char* node;
        std::vector<std::string> hits;
    };
    for (const Case& c : {Case{"N2", {"N2"}}, Case{"N1", {}}}) {
        zCList<zCModelNodeInst> hits;
        // The matrix takes points of this model into the other's space. This N2's x range 0 to 2
        // becomes -1.5 to 0.5 and overlaps the other N2's 0 to 2; this N3's -1 to 1 becomes -2.5
        // to -0.5 and misses it. The list variable itself is only a head, so results start at
        // hits.next.
        model->CheckNodeCollision(other, other->SearchNode(c.node), otherToThis, hits);
        std::vector<std::string> names;
        for (zCList<zCModelNodeInst>* l = hits.next; l; l = l->next)
            names.push_back(l->data->protoNode->nodeName.ToStdString());
        EXPECT_EQ(names, c.hits) << c.node << " (N1 has no visual)";
        // Only the links are freed: the node instances belong to the model. The limb queries
        // further down give an entry per hit to the caller, and those lists need DeleteListDatas.
        hits.DeleteList();
    }
    other->Release();
}

TEST_F(NodeQueryTest, AttachedVobsFollowTheirNodeUntilTheirVisualIsGone) {
    auto* sword = new zCVob;
    zCProgMeshProto* cube = Cube();
    sword->SetVisual(cube);
    cube->Release();
    auto* bare = new zCVob;
    model->AttachChildVobToNode(sword, model->SearchNode("N2"));
    model->AttachChildVobToNode(bare, model->SearchNode("N3"));
    model->AttachChildVobToNode(nullptr, model->SearchNode("N3"));
    // The null vob was ignored, and bare is listed although it has no visual: attaching does not
    // ask for one, UpdateAttachedVobs does.
    ASSERT_EQ(model->attachedVobList.GetNum(), 2);
    EXPECT_TRUE(Near(sword->GetPositionWorld(), zVEC3(1, 10, 0)));

    // trafo is relative to the parent node: the 10 in y comes from N1, so (5, 0, 0) here becomes
    // (5, 10, 0) in the world.
    model->SearchNode("N2")->trafo.SetTranslation(zVEC3(5, 0, 0));
    model->UpdateAttachedVobs();
    EXPECT_TRUE(Near(sword->GetPositionWorld(), zVEC3(5, 10, 0))) << "moved along with its node";
    ASSERT_EQ(model->attachedVobList.GetNum(), 1) << "the vob without a visual is detached";
    EXPECT_EQ(model->attachedVobList[0].vob, sword);
    model->RemoveChildVobFromNode(sword);
    EXPECT_TRUE(model->attachedVobList.IsEmpty());
    sword->Release();
    bare->Release();
}

// The level around the limb: polygons of the world's tree, owned here.
struct LimbLevelTest : NodeQueryTest {
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    zCMaterial* stone = nullptr;
    zCVob* attacker = nullptr;

    void SetUp() override {
        NodeQueryTest::SetUp();
        world = std::make_unique<zCWorld>();
        stone = new zCMaterial(zSTRING("STONE"));
        attacker = new zCVob;
        attacker->SetVisual(model);
        world->AddVob(attacker);
    }
    void TearDown() override {
        world->RemoveVob(attacker);
        attacker->Release();
        // The order matters: the tree was given plain pointers to the polygons, and these point to
        // the vertices and to stone, so each holder goes before what it points to.
        world.reset();
        polys.clear();
        verts.clear();
        stone->Release();
        NodeQueryTest::TearDown();
    }
    // A wall across x = x0 from y 0 to 20 and z -5 to 5.
    zCPolygon* Wall(float x0) {
        // Held by unique_ptr so that the addresses handed to the tree and to the polygons stay
        // valid when the vectors grow.
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* poly = polys.back().get();
        poly->AllocVerts(4);
        const zVEC3 corners[4] = {{x0, 0, -5}, {x0, 20, -5}, {x0, 20, 5}, {x0, 0, 5}};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(i, verts.back().get());
        }
        poly->CalcNormal();
        poly->SetMaterial(stone);
        world->GetBspTree().AddPoly(poly);
        return poly;
    }
    std::vector<zCMaterial*> Materials(int calcApproxPos, const char* node = "N2") {
        zCList<zTModelLimbColl> hits;
        zCModel::CheckModelLimbCollisionLevel(attacker, model->SearchNode(node), calcApproxPos, hits);
        std::vector<zCMaterial*> out;
        for (zCList<zTModelLimbColl>* l = hits.next; l; l = l->next) {
            // Hits that come from small static objects pass through here as well and must look
            // like level hits, with a material and no vob.
            EXPECT_EQ(l->data->collVob, nullptr);
            out.push_back(l->data->collMaterial);
        }
        hits.DeleteListDatas();
        return out;
    }
};

TEST_F(LimbLevelTest, ALimbFindsTheFirstLevelPolygonItTouches) {
    zCPolygon* far = Wall(6);
    (void)far;
    EXPECT_TRUE(Materials(0).empty()) << "the wall stands beyond the node's cube";
    zCPolygon* near = Wall(1.5f);
    EXPECT_EQ(Materials(0), std::vector<zCMaterial*>{stone});
    zCList<zTModelLimbColl> hits;
    zCModel::CheckModelLimbCollisionLevel(attacker, model->SearchNode("N2"), 1, hits);
    ASSERT_EQ(hits.GetNumInList(), 1);
    EXPECT_NEAR(hits.next->data->contactPos.x, 1.5f, 1e-3f) << "on the wall, inside the node box";
    hits.DeleteListDatas();

    // portals, polygons without collision and the vob's own ground are passed over
    near->flags.portalType = 1;
    EXPECT_TRUE(Materials(0).empty());
    near->flags.portalType = 0;
    attacker->groundPoly = near;
    EXPECT_TRUE(Materials(0).empty());
    attacker->groundPoly = nullptr;
    stone->noCollDet = 1;
    EXPECT_TRUE(Materials(0).empty());
    stone->noCollDet = 0;

    // a node without visual has a box of no extent: grown by 20, it reaches a wall 15 away
    Wall(15);
    // The walls at 1.5 and 6 are in reach too, and still one entry comes back: the query ends at
    // the first polygon it touches.
    EXPECT_EQ(Materials(0, "N1").size(), 1u);
}

TEST_F(LimbLevelTest, SmallStaticObjectsAreExaminedOnlyWithContactPoints) {
    zCProgMeshProto* cube = Cube();
    cube->obbox3D.SetByBBox3D(cube->bbox3D);
    auto* crate = new zCVob;
    crate->SetVisual(cube);
    crate->SetCollDetDyn(1);
    world->AddVob(crate);
    // Half size 1 around x 2.5 gives 1.5 to 3.5, which overlaps the limb's 0 to 2.
    crate->SetPositionWorld(zVEC3(2.5f, 10, 0));
    cube->Release();
    EXPECT_TRUE(Materials(0).empty()) << "without contact points only the level counts";
    const std::vector<zCMaterial*> got = Materials(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], cube->subMeshList[0].material);
    cube->subMeshList[0].material->noCollDet = 1;
    EXPECT_TRUE(Materials(1).empty()) << "its only material lets limbs through";
    cube->subMeshList[0].material->noCollDet = 0;
    world->RemoveVob(crate);
    crate->Release();
}

TEST_F(NodeQueryTest, ALimbFindsTheModelsAndVobsItTouches) {
    world = std::make_unique<zCWorld>();
    // Builds a vob that takes part in dynamic collision and moves it into position once it is in
    // the world. The caller owns the returned reference and must also take the vob out of the
    // world, as the loop at the end does.
    auto place = [&](zCVisual* visual, zVEC3 at) {
        auto* v = new zCVob;
        v->SetVisual(visual);
        v->SetCollDetDyn(1);
        world->AddVob(v);
        v->SetPositionWorld(at);
        return v;
    };
    zCVob* attacker = place(model, zVEC3(0, 0, 0));
    proto->AddRef();
    auto* victimModel = new zCModel(proto);
    // The node cubes end at y 11, so a box up to 12 takes them in. It is set before place() hands
    // the model to a vob.
    victimModel->bbox3D.maxs.y = 12; // the fixture's box stops below the nodes
    zCVob* victim = place(victimModel, zVEC3(1.5f, 0, 0));
    victimModel->Release();
    zCProgMeshProto* cube = Cube();
    cube->obbox3D.SetByBBox3D(cube->bbox3D);
    zCVob* crate = place(cube, zVEC3(2.5f, 10, 0.5f));
    zCVob* far = place(cube, zVEC3(40, 10, 0));
    cube->Release();

    zCList<zTModelLimbColl> hits;
    zCModel::CheckModelLimbCollision(attacker, model->SearchNode("N2"), 1, hits);
    std::vector<zCVob*> vobs;
    for (zCList<zTModelLimbColl>* l = hits.next; l; l = l->next)
        vobs.push_back(l->data->collVob);
    // One entry per touched vob: N2 and N3 of the victim both touch the limb, and they are
    // gathered in that entry's collNodes.
    EXPECT_EQ(std::count(vobs.begin(), vobs.end(), victim), 1);
    EXPECT_EQ(std::count(vobs.begin(), vobs.end(), crate), 1);
    EXPECT_EQ(std::count(vobs.begin(), vobs.end(), far), 0);
    EXPECT_EQ(std::count(vobs.begin(), vobs.end(), attacker), 0) << "the limb's own vob is left out";
    for (zCList<zTModelLimbColl>* l = hits.next; l; l = l->next)
        if (l->data->collVob == victim) {
            bool n2 = false; // its N3 touches the limb's box at a face as well
            for (zCList<zCModelNodeInst>* c = l->data->collNodes.next; c; c = c->next)
                n2 = n2 || c->data == victimModel->SearchNode("N2");
            EXPECT_TRUE(n2);
            EXPECT_GT(l->data->contactPos.x, 0.4f) << "between the two models";
        }
    hits.DeleteListDatas();
    zCList<zTModelLimbColl> none;
    zCModel::CheckModelLimbCollision(attacker, nullptr, 1, none);
    EXPECT_EQ(none.GetNumInList(), 0);
    for (zCVob* v : {attacker, victim, crate, far}) {
        world->RemoveVob(v);
        v->Release();
    }
}

struct TexVariantTest : InstanceTest {
    std::vector<zCMaterial*> mats;
    void TearDown() override {
        for (zCMaterial* m : mats)
            m->Release();
        InstanceTest::TearDown();
    }
    // A progressive mesh with one sub-mesh per texture name (several may share a texture).
    zCProgMeshProto* Mesh(std::vector<const char*> textures) {
        std::vector<zCMaterial*> list;
        for (const char* t : textures) {
            // A new material for each name, even a repeated one, so materials and textures can
            // differ in number: the head mesh below has three materials and two textures.
            auto* m = new zCMaterial;
            m->SetTexture(t);
            mats.push_back(m);
            list.push_back(m);
        }
        auto* pm = new zCProgMeshProto;
        pmtest::Fill(*pm, pmtest::CubePositions(), pmtest::CubePositions(), pmtest::CubeSubMeshes(list));
        return pm;
    }
};

TEST_F(TexVariantTest, ANodeKeepsItsOwnFramesPerTexture) {
    zCProgMeshProto* head = Mesh({"HUM_HEAD_V0.TGA", "HUM_TEETH.TGA", "HUM_HEAD_V0.TGA"});
    ASSERT_NE(mats[0]->GetTexture(), nullptr);
    proto->SearchNode("N2")->SetNodeVisualS(head);
    auto* helmet = new zCModelNode;
    helmet->nodeName = "ZS_HELMET";
    proto->AddNode(helmet, proto->SearchNode("N1"));
    proto->CalcNodeListChecksum();
    // Make() comes after the mesh is set, because building the model fills texAniState: it is read
    // below without another call.
    Make();
    proto->AddRef();
    auto* second = new zCModel(proto);

    zCModelTexAniState& state = model->SearchNode("N2")->texAniState;
    ASSERT_EQ(state.numNodeTex, 2) << "distinct textures in order of first use";
    EXPECT_EQ(state.nodeTexList[0], mats[0]->GetTexture());
    EXPECT_EQ(state.nodeTexList[1], mats[1]->GetTexture());

    const zSTRING part("HEAD");
    EXPECT_EQ(model->SetNodeMeshTexture("N2", 0, 3, &part), 1);
    // The first index is the channel, the second the place in nodeTexList: HEAD matches
    // HUM_HEAD_V0.TGA at place 0 but not HUM_TEETH.TGA at place 1, and a null part name takes in
    // both.
    EXPECT_EQ(state.actAniFrames[0][0], 3);
    EXPECT_EQ(state.actAniFrames[0][1], 0) << "the teeth do not match HEAD";
    EXPECT_EQ(model->SetNodeMeshTexture("N2", 1, 2, nullptr), 1);
    EXPECT_EQ(state.actAniFrames[1][0], 2);
    EXPECT_EQ(state.actAniFrames[1][1], 2);
    // So 1 means the node was found and has textures, not that a frame changed. ZS_HELMET exists
    // but has no mesh, and NONE does not exist; both give 0.
    EXPECT_EQ(model->SetNodeMeshTexture("N2", 2, 9, nullptr), 1) << "channel 2 changes nothing";
    EXPECT_EQ(model->SetNodeMeshTexture("ZS_HELMET", 0, 1, nullptr), 0);
    EXPECT_EQ(model->SetNodeMeshTexture("NONE", 0, 1, nullptr), 0);

    // the frames reach the shared texture only when the model writes them
    second->SearchNode("N2")->texAniState.UpdateTexList();
    EXPECT_EQ(mats[0]->GetTexture()->GetActAniFrame(1), 0);
    state.UpdateTexList();
    EXPECT_EQ(mats[0]->GetTexture()->GetActAniFrame(1), 2);
    second->Release();
    head->Release();
}

TEST_F(TexVariantTest, MoreThanFourTexturesAreRefusedWithoutEndingTheProgram) {
    zCProgMeshProto* pm = Mesh({"A.TGA", "B.TGA", "C.TGA", "D.TGA", "E.TGA"});
    zCModelTexAniState state;
    // The limit is four distinct textures. With five, nothing is counted as stored, not even the
    // first four: numNodeTex stays 0.
    EXPECT_EQ(state.BuildTexListFromProgMesh(pm), 0);
    EXPECT_EQ(state.numNodeTex, 0);
    EXPECT_TRUE(Logged("Too many textures in meshLib.. 5"));
    state.DeleteTexList();
    pm->Release();
}

} // namespace
