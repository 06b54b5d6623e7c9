// Movement brackets, transform operations, child vobs, and the refusals of brackets while a
// vob's EndMovement runs.
#include "tests/engine/world/world_support.h"

#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zCollisionObjectChar.h"

#include <cmath>

using namespace worldtest;

namespace {

using MoveTest = WorldFixture;

// Compares each component with a tolerance, for results of rotations that rounding keeps from
// being exact.
void ExpectVec(const zVEC3& a, const zVEC3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Moves inside a bracket are gathered and cost one collision step at its end. A Move outside opens
// and closes a bracket of its own, so three of them raise the count from 1 to 4.
TEST_F(MoveTest, OneCollisionStepPerBracket) {
    RecVob* v = AddBox("V", zVEC3());
    detector->detections = 0;
    v->BeginMovement();
    for (int i = 0; i < 3; ++i)
        v->Move(1, 0, 0);
    EXPECT_EQ(v->GetPositionWorld(), zVEC3()) << "pending until the bracket closes";
    v->EndMovement();
    EXPECT_EQ(detector->detections, 1);
    EXPECT_EQ(v->GetPositionWorld(), zVEC3(3, 0, 0));
    for (int i = 0; i < 3; ++i)
        v->Move(1, 0, 0);
    EXPECT_EQ(detector->detections, 4);
    EXPECT_EQ(v->GetPositionWorld(), zVEC3(6, 0, 0));
    EXPECT_EQ(v->GetCollisionObject(), nullptr) << "a discardable collision object lives for one bracket";
}

// A turn by nothing must return before it opens a bracket, or it would cost a collision step. The
// quarter turn that follows shows the counter works, and takes the at axis from z to x.
TEST_F(MoveTest, ZeroAngleRotationOpensNoBracket) {
    RecVob* v = AddBox("V", zVEC3());
    detector->detections = 0;
    v->RotateWorld(zVEC3(0, 1, 0), 0);
    v->RotateLocalY(0);
    EXPECT_EQ(detector->detections, 0);
    v->RotateWorldY(90);
    EXPECT_EQ(detector->detections, 1);
    ExpectVec(v->GetAtVectorWorld(), zVEC3(1, 0, 0));
}

// The bracket still has to be closed after the reset; closing it then finds nothing to do.
TEST_F(MoveTest, ResetToOldMovementStateDropsTheBracketsChanges) {
    RecVob* v = AddBox("V", zVEC3());
    detector->detections = 0;
    v->BeginMovement();
    v->Move(5, 0, 0);
    v->ResetToOldMovementState();
    v->EndMovement();
    EXPECT_EQ(v->GetPositionWorld(), zVEC3());
    EXPECT_EQ(detector->detections, 0) << "no mark left: no collision step";
}

TEST_F(MoveTest, OutsideAWorldBoxAndChildrenFollowWithoutCollisions) {
    RecVob* parent = AddBox("P", zVEC3(), 10, false);
    RecVob* child = AddBox("C", zVEC3(0, 20, 0), 5, false);
    // A tree of two vobs outside any world.
    parent->vobTreeNode = new zCTree<zCVob>;
    // Links the nodes by hand, as no world does it here. CreateTrafoLocal comes after both
    // positions and the link are set, since it fixes the child's offset of (0, 20, 0) that the
    // parent's move must keep.
    parent->vobTreeNode->SetData(parent);
    child->vobTreeNode = parent->vobTreeNode->AddChild(child);
    child->CreateTrafoLocal();
    detector->detections = 0;
    parent->SetPositionWorld(zVEC3(100, 0, 0));
    EXPECT_EQ(detector->detections, 0);
    // The parent's half size of 10 round x = 100 gives 90. The child's 5 round (100, 20, 0) gives
    // (95, 15, -5), so its box has to follow as well.
    EXPECT_EQ(parent->GetBBox3DWorld().mins, zVEC3(90, -10, -10));
    EXPECT_EQ(child->GetPositionWorld(), zVEC3(100, 20, 0));
    EXPECT_EQ(child->GetBBox3DWorld().mins, zVEC3(95, 15, -5));
    // The child's node is detached and deleted before the parent's, and each pointer is cleared so
    // that no vob keeps a deleted node.
    child->vobTreeNode->RemoveSubtree();
    delete child->vobTreeNode;
    child->vobTreeNode = nullptr;
    delete parent->vobTreeNode;
    parent->vobTreeNode = nullptr;
}

TEST_F(MoveTest, ChildKeepsItsOffsetAndOnlyOwnMovesChangeTheLocalTransform) {
    RecVob* parent = AddBox("P", zVEC3(), 10);
    auto* child = new RecVob(&events, "C");
    child->SetPositionWorld(zVEC3(0, 0, 50));
    world->AddVobAsChild(child, parent);
    vobs.push_back(child);
    ASSERT_NE(child->GetTrafoLocal(), nullptr);
    const zMAT4 local = *child->GetTrafoLocal();

    parent->SetPositionWorld(zVEC3(100, 0, 0));
    parent->RotateWorldY(90);
    // The parent's move takes the child to (100, 0, 50); the quarter turn swings the offset of 50
    // from z to x, giving (150, 0, 0).
    ExpectVec(child->GetPositionWorld(), zVEC3(150, 0, 0));
    EXPECT_TRUE(*child->GetTrafoLocal() == local) << "moved by its parent: local transform unchanged";

    child->Move(0, 10, 0);
    float x, y, z;
    child->GetPositionLocal(x, y, z);
    // The child's own move does change its local transform: 10 up in the world is also 10 up in
    // the parent's frame, which is turned only about y.
    ExpectVec(zVEC3(x, y, z), zVEC3(0, 10, 50));
}

// Each operation starts from a new box at the origin looking along z. A case lists the position
// and at axis it must end with; the heading case with a height of 100 must stay level.
TEST_F(MoveTest, TransformOperations) {
    struct Case {
        const char* what;
        void (*op)(zCVob*);
        zVEC3 pos, at;
    } cases[] = {
        {"Move", [](zCVob* v) { v->Move(1, 2, 3); }, {1, 2, 3}, {0, 0, 1}},
        {"MoveLocal turned",
         [](zCVob* v) {
             v->RotateWorldY(90);
             v->MoveLocal(0, 0, 10);
         },
         {10, 0, 0},
         {1, 0, 0}},
        {"SetPositionWorld", [](zCVob* v) { v->SetPositionWorld(zVEC3(5, 6, 7)); }, {5, 6, 7}, {0, 0, 1}},
        {"SetHeadingWorld", [](zCVob* v) { v->SetHeadingWorld(zVEC3(-100, 0, 0)); }, {0, 0, 0}, {-1, 0, 0}},
        {"SetHeadingYWorld", [](zCVob* v) { v->SetHeadingYWorld(zVEC3(100, 100, 0)); }, {0, 0, 0}, {1, 0, 0}},
        {"ResetRotationsWorld",
         [](zCVob* v) {
             v->RotateWorldX(30);
             v->ResetRotationsWorld();
         },
         {0, 0, 0},
         {0, 0, 1}},
        {"RotateLocalX", [](zCVob* v) { v->RotateLocalX(-90); }, {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecVob* v = AddBox("V", zVEC3());
        c.op(v);
        ExpectVec(v->GetPositionWorld(), c.pos);
        ExpectVec(v->GetAtVectorWorld(), c.at);
        // Holds for every operation: the rotation part must keep unit axes at right angles.
        EXPECT_TRUE(v->GetTrafoObjToWorld().IsUpper3x3Orthonormal());
        // Clears the origin, so the next case's box does not start inside this one.
        world->RemoveVob(v);
    }
}

// Looking straight up, the usual up axis is parallel to the heading and cannot complete a frame.
// The code must fall back to another, here x.
TEST_F(MoveTest, HeadingStraightUpGivesAValidFrame) {
    RecVob* v = AddBox("V", zVEC3());
    v->SetHeadingAtWorld(zVEC3(0, 1, 0));
    ExpectVec(v->GetAtVectorWorld(), zVEC3(0, 1, 0));
    ExpectVec(v->GetUpVectorWorld(), zVEC3(1, 0, 0));
    EXPECT_TRUE(v->GetTrafoObjToWorld().IsUpper3x3Orthonormal());
    const zMAT4 before = v->GetTrafoObjToWorld();
    v->ResetXZRotationsWorld(); // at axis vertical: unchanged
    EXPECT_TRUE(v->GetTrafoObjToWorld() == before);
    detector->detections = 0;
    v->SetHeadingAtWorld(zVEC3(0, 0, 0)); // no frame: nothing
    EXPECT_TRUE(v->GetTrafoObjToWorld() == before);
}

TEST_F(MoveTest, BoxesSetWithoutAVisual) {
    auto* v = new zCVob;
    v->SetPositionWorld(zVEC3(10, 0, 0));
    v->RotateWorldY(45);
    zTBBox3D box;
    box.mins = zVEC3(-1, -1, -1);
    box.maxs = zVEC3(1, 1, 1);
    v->SetBBox3DLocal(box);
    // The vob is turned by 45 degrees, yet the box is only shifted to x = 10 and keeps its half
    // size of 1; turned corners would have widened it to about 1.41.
    EXPECT_EQ(v->GetBBox3DWorld().mins, zVEC3(9, -1, -1));
    EXPECT_EQ(v->GetBBox3DWorld().maxs, zVEC3(11, 1, 1));
    EXPECT_EQ(v->GetBBox3DLocal().mins, zVEC3(-1, -1, -1));
    auto* vis = new tstBoxVisual;
    v->SetVisual(vis);
    const zTBBox3D withVisual = v->GetBBox3DWorld();
    v->SetBBox3DWorld(box); // the visual decides the box
    EXPECT_EQ(v->GetBBox3DWorld().mins, withVisual.mins);
    vis->Release();
    v->Release();
}

// A touch handler that tries to move the vob whose step is running.
class Meddler : public RecVob {
public:
    using RecVob::RecVob;
    // Records the touch first, then calls into the target while its collision step is still
    // running. Without a target it is a plain recorder.
    void OnTouch(zCVob* other) override {
        RecVob::OnTouch(other);
        if (target) {
            target->Move(0, 500, 0);
            target->EndMovement();
        }
    }
    zCVob* target = nullptr;
};

// The box travels from z = -200 into the trigger round the origin, which calls back during the
// step.
TEST_F(MoveTest, BracketsRefusedDuringEndMovement) {
    LogCapture log;
    auto* trigger = new Meddler(&events, "T");
    trigger->SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
    zTBBox3D box;
    box.mins = zVEC3(-50, -50, -50);
    box.maxs = zVEC3(50, 50, 50);
    trigger->SetBBox3DLocal(box);
    trigger->SetCollDet(1);
    world->AddVob(trigger);
    vobs.push_back(trigger);
    RecVob* v = AddBox("A", zVEC3(0, 0, -200));
    trigger->target = v;
    v->Move(0, 0, 200);
    // Inside the collision step the bracket is still open: the Move joins it silently, the
    // EndMovement is refused.
    EXPECT_EQ(log.Count("D: VOB: illegal call of vob::EndMovement() from a collision notification callback"),
              1);
    EXPECT_EQ(log.Count("D: VOB: illegal call of vob::BeginMovement()"), 0);
    // Both flags must be cleared again after the refused call, or the vob could not be moved any
    // more.
    EXPECT_FALSE(v->IsInMovement());
    EXPECT_FALSE(v->inEndMovement);
}

// Here the step that runs is the child's, inside its parent's EndMovement. The callback's Move on
// the parent needs a new bracket, so this time BeginMovement is refused, where the test above saw
// EndMovement refused.
TEST_F(MoveTest, ChildMovedByItsParentRefusesItsParentsBracket) {
    LogCapture log;
    auto* trigger = new Meddler(&events, "T");
    trigger->SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
    zTBBox3D box;
    box.mins = zVEC3(-50, -50, -50);
    box.maxs = zVEC3(50, 50, 50);
    trigger->SetBBox3DLocal(box);
    trigger->SetCollDet(1);
    world->AddVob(trigger);
    vobs.push_back(trigger);
    RecVob* parent = AddBox("P", zVEC3(0, 0, -300));
    // Without collision the parent cannot touch the trigger itself, so the callback can come only
    // from the child, carried from z = -200 to 0.
    parent->SetCollDet(0);
    auto* child = new RecVob(&events, "C");
    child->SetCollisionClass(&tstCollSolid::s_oCollObjClass);
    child->SetPositionWorld(zVEC3(0, 0, -200));
    child->SetBBox3DLocal(box);
    child->SetCollDet(1);
    world->AddVobAsChild(child, parent);
    vobs.push_back(child);
    trigger->target = parent;
    parent->Move(0, 0, 200); // carries the child into the trigger
    EXPECT_TRUE(child->GetTouchList().IsInList(trigger));
    EXPECT_EQ(
        log.Count("D: VOB: illegal call of vob::BeginMovement() from a collision notification callback"), 1);
    EXPECT_EQ(log.Count("D: VOB: illegal call of vob::EndMovement() from a collision notification callback"),
              0);
    ExpectVec(parent->GetPositionWorld(), zVEC3(0, 0, -100)); // the refused move changed nothing
}

// The box volume decides for meshes: 100 x 100 x 19.99 is 199900 and gives a point, while 200000
// already gives the complex class. A visual that is no mesh leaves the class undefined.
TEST_F(MoveTest, DefaultCollisionClassFromTheVisualsClass) {
    struct Case {
        float height; // of a 100 x 100 mesh box
        bool mesh;
        const zCCollisionObjectDef* expected;
    } cases[] = {
        {19.99f, true, &zCCollObjectPoint::s_oCollObjClass},
        {20, true, &zCCollObjectComplex::s_oCollObjClass}, // exactly 200000
        {20, false, &zCCollObjectUndef::s_oCollObjClass},  // a class derived from no mesh class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        RecVob* v = AddBox("V", zVEC3());
        zCVisual* vis = nullptr;
        if (c.mesh) {
            auto* mesh = new zCMesh;
            mesh->bbox3D.mins = zVEC3(0, 0, 0);
            mesh->bbox3D.maxs = zVEC3(100, c.height, 100);
            vis = mesh;
        } else {
            vis = new tstBoxVisual;
        }
        v->SetVisual(vis);
        EXPECT_EQ(v->GetCollisionClass(), c.expected);
        // Drops the test's own reference; the vob goes with RemoveVob afterwards.
        vis->Release();
        world->RemoveVob(v);
    }
}

TEST_F(MoveTest, CharactersKeepTheirCollisionClass) {
    class Character : public RecVob {
    public:
        using RecVob::RecVob;
        zTVobCharClass GetCharacterClass() override { return zVOB_CHAR_CLASS_PC; }
    };
    auto* npc = new Character(&events, "PC");
    // Set before the visual, because SetVisual is the call that would otherwise pick a class from
    // the mesh.
    npc->SetCollisionClass(&zCCollObjectCharacter::s_oCollObjClass);
    auto* mesh = new zCMesh;
    mesh->bbox3D.maxs = zVEC3(10, 10, 10);
    npc->SetVisual(mesh);
    EXPECT_EQ(npc->GetCollisionClass(), &zCCollObjectCharacter::s_oCollObjClass);
    mesh->Release();
    npc->Release();
}

} // namespace
