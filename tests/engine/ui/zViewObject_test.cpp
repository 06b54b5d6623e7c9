// View objects: pixel layout from virtual units (positions before sizes), the child list with its
// references and order, conversions, clipping and lines, and the registered classes.
#include "engine/ui/zViewObject.h"
#include "tests/engine/ui/zViewObject_fixture.h"

#include <gtest/gtest.h>

namespace {

using votest::ViewObjectTest;

// A new object (one reference, for the test) that the test releases.
struct Obj {
    zCViewObject* p = new zCViewObject;
    // Releases instead of deleting, because a parent may still hold the object. Locals are
    // destroyed in reverse order, so in "Obj root, child" the child's test reference goes first
    // and the root then drops the last one.
    ~Obj() { p->Release(); }
    zCViewObject* operator->() { return p; }
    zCViewObject& operator*() { return *p; }
};

using VO = ViewObjectTest;

TEST_F(VO, RootTakesDisplaySizeAndChildLaysOutInside) {
    Obj root, child;
    // 8192 virtual units span the whole parent, or the display for an object without one. Half of
    // that, 4096, gives 320 of 640 pixels.
    root->SetVirtualSize({8192, 8192});
    root->AddChild(child.p);
    child->SetVirtualPosition({4096, 4096});
    child->SetVirtualSize({4096, 4096});
    EXPECT_EQ(root->PixelSize, zCPosition(640, 480));
    EXPECT_EQ(child->PixelPosition, zCPosition(320, 240));
    EXPECT_EQ(child->PixelSize, zCPosition(320, 240));
    int x, y, w, h;
    child->GetViewport(x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{320, 240, 320, 240}));
}

TEST_F(VO, VirtualSizeLowerBoundOnlyForTheObjectSet) {
    Obj root, child;
    root->AddChild(child.p);
    // Written straight to the field, so no layout runs until the root is resized. The child then
    // gets 1 * 100 / 8192 = 0 pixels.
    child->VirtualSize = {100, 100};
    root->SetVirtualSize({0, -5});
    EXPECT_EQ(root->VirtualSize, zCPosition(1, 1));
    EXPECT_EQ(root->PixelSize, zCPosition(1, 1));  // 640 * 1 / 8192 = 0 -> 1
    EXPECT_EQ(child->PixelSize, zCPosition(0, 0)); // children get no lower bound
}

TEST_F(VO, RootPositionNeverMovesChildren) {
    Obj root, child;
    root->SetVirtualSize({8192, 8192});
    root->AddChild(child.p);
    child->SetVirtualPosition({1024, 1024});
    // The child stays at 1024 * 640 / 8192 = 80 and 1024 * 480 / 8192 = 60, whether the root is
    // moved in virtual units or in pixels.
    root->SetVirtualPosition({4096, 4096});
    EXPECT_EQ(child->PixelPosition, zCPosition(80, 60));
    root->SetPixelPosition({100, 50});
    EXPECT_EQ(root->PixelPosition, zCPosition(100, 50));
    EXPECT_EQ(child->PixelPosition, zCPosition(80, 60));
}

TEST_F(VO, PixelPositionSetChildrenFollowVirtualChain) {
    Obj root, mid, leaf;
    root->SetVirtualSize({8192, 8192});
    root->AddChild(mid.p);
    mid->SetVirtualSize({4096, 4096});
    mid->AddChild(leaf.p);
    leaf->SetVirtualPosition({2048, 2048});
    mid->SetPixelPosition({100, 50}); // its VirtualPosition stays (0, 0)
    // Computed from mid's size of 320 x 240 and its unchanged virtual position: 2048 / 8192 is a
    // quarter, so (80, 60). The pixel offset (100, 50) does not reach the leaf.
    EXPECT_EQ(leaf->PixelPosition, zCPosition(80, 60));
}

TEST_F(VO, PixelSizeKeepsProportionOfParent) {
    Obj root, child;
    root->SetVirtualSize({8192, 8192});
    root->AddChild(child.p);
    child->SetPixelSize({320, 120});
    // The virtual size is derived back from the pixels: 320 * 8192 / 640 = 4096 and 120 * 8192 /
    // 480 = 2048. This stored share is what lets the child shrink with its parent below.
    EXPECT_EQ(child->VirtualSize, zCPosition(4096, 2048));
    root->SetVirtualSize({4096, 4096}); // 320 x 240
    EXPECT_EQ(child->PixelSize, zCPosition(160, 60));
}

// Positions are propagated before sizes: a grandchild's position uses its parent's old size.
TEST_F(VO, GrandchildPositionUsesParentSizeBeforeUpdate) {
    Obj root, mid, leaf;
    root->SetVirtualSize({8192, 8192});
    root->AddChild(mid.p);
    mid->SetVirtualSize({4096, 4096}); // 320 x 240
    mid->AddChild(leaf.p);
    leaf->SetVirtualPosition({4096, 4096});
    EXPECT_EQ(leaf->PixelPosition, zCPosition(160, 120));
    root->SetVirtualSize({4096, 4096}); // root 320 x 240, mid becomes 160 x 120
    EXPECT_EQ(mid->PixelSize, zCPosition(160, 120));
    EXPECT_EQ(leaf->PixelPosition, zCPosition(160, 120)); // from mid's size before the update
    // The position itself does not change; the call matters for the pass it sends down the tree,
    // which now uses mid's 160 x 120.
    mid->SetVirtualPosition({0, 0});                      // a later position pass catches up
    EXPECT_EQ(leaf->PixelPosition, zCPosition(80, 60));
}

TEST_F(VO, ChildrenKeepOrderAndReferences) {
    Obj root, v1, v2, v3;
    // Two children share an ID on purpose: GetChild(7) has to return v3, the one added later.
    v2->ID = 7;
    v3->ID = 7;
    root->AddChild(v1.p);
    root->AddChild(*v2);
    root->AddChild(v3.p);
    // A null child is ignored and leaves no entry in the list.
    root->AddChild(nullptr);
    EXPECT_EQ(Kids(*root), (std::vector<zCViewObject*>{v1.p, v2.p, v3.p}));
    EXPECT_EQ(root->GetChild(7), v3.p);
    EXPECT_EQ(root->GetChild(8), nullptr);
    // One reference belongs to the test and one to the tree.
    EXPECT_EQ(v1->GetRefCtr(), 2);
    EXPECT_EQ(v2->ViewParent, root.p);
    // Removal drops the tree's reference and clears the parent pointer. The test's own reference
    // keeps v2 alive for the checks that follow.
    root->RemoveChild(v2.p);
    EXPECT_EQ(v2->GetRefCtr(), 1);
    EXPECT_EQ(v2->ViewParent, nullptr);
    root->RemoveAllChildren();
    EXPECT_TRUE(Kids(*root).empty());
    EXPECT_EQ(v1->GetRefCtr(), 1);
    EXPECT_EQ(v3->ViewParent, nullptr);
}

TEST_F(VO, AddChildrenAppendsInReverse) {
    Obj root, v1, v2, v3;
    zCListSort<zCViewObject> list;
    list.InsertSort(v1.p);
    list.InsertSort(v2.p);
    list.InsertSort(v3.p);
    root->AddChildren(list);
    // Inserted as v1, v2, v3, the objects arrive as v3, v2, v1. Child order also decides which
    // view covers which when drawn, so the reversal matters to callers.
    EXPECT_EQ(Kids(*root), (std::vector<zCViewObject*>{v3.p, v2.p, v1.p}));
}

TEST_F(VO, TreeOwnsChildrenOnceCreatorReleases) {
    // Plain pointers instead of Obj, because the test has to give up its references before
    // counting the living objects.
    auto* root = new zCViewObject;
    auto* child = new zCViewObject;
    root->AddChild(child);
    child->Release(); // the tree holds it now
    EXPECT_EQ(zCViewObject::classDef.GetNumLivingObjects(), livingViews + 2);
    // The root held the last reference to the child, so both objects go and the count returns to
    // its value from SetUp.
    root->Release();
    EXPECT_EQ(zCViewObject::classDef.GetNumLivingObjects(), livingViews);
}

TEST_F(VO, ConversionsAnswerZeroOnEmptyExtent) {
    Obj v;
    // A new object has no pixel extent yet, and the conversion to virtual units would divide by
    // it.
    EXPECT_EQ(v->anx(100), 0);
    EXPECT_EQ(v->any(100), 0);
    v->SetPixelSize({320, 240});
    // 160 * 8192 / 320 = 4096. The way back multiplies by the extent instead: 2048 * 320 / 8192 =
    // 80.
    EXPECT_EQ(v->anx(160), 4096);
    EXPECT_EQ(v->any(60), 2048);
    EXPECT_EQ(v->nax(2048), 80);
    EXPECT_EQ(v->nay(-4096), -120); // truncates toward zero
}

TEST_F(VO, ClipLineCases) {
    struct Case {
        int x0, y0, x1, y1;
        int visible;
        int ex0, ey0, ex1, ey1;
    };
    // In a 20 x 20 object the last pixel is 19, so a line leaving at the bottom or right ends at
    // 19, not 20.
    const Case cases[] = {
        {-10, 5, 10, 5, 1, 0, 5, 10, 5},   // enters from the left
        {-10, 5, -2, 8, 0, -10, 5, -2, 8}, // wholly left: unchanged
        {5, -10, 5, 30, 1, 5, 0, 5, 19},   // crosses top and bottom
        {2, 3, 12, 14, 1, 2, 3, 12, 14},   // inside
        {-5, -5, 25, 25, 1, 0, 0, 19, 19}, // corner to corner
        {25, 5, 30, 6, 0, 25, 5, 30, 6},   // wholly right
    };
    Obj v;
    v->SetPixelSize({20, 20});
    for (const Case& c : cases) {
        // ClipLine writes the clipped ends back through its arguments, so it works on copies of
        // the constant case.
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(v->ClipLine(x0, y0, x1, y1), c.visible) << c.x0 << "," << c.y0;
        // Checked for rejected lines too: their coordinates must come back as they went in.
        EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{c.ex0, c.ey0, c.ex1, c.ey1}))
            << c.x0 << "," << c.y0;
    }
}

TEST_F(VO, LineInScreenUnitsClippedToTheObject) {
    MakeScreen(640, 480);
    // Set again after MakeScreen, so that the lines are recorded in prec whatever renderer was
    // left in place.
    zrenderer = &prec;
    Obj v;
    v->SetPixelSize({100, 100});
    v->Line(0, 4096, 8192, 4096, GFX_RED); // (0, 240) .. (640, 240): below the object
    EXPECT_TRUE(prec.lines.empty());
    // Coordinates are in units of the screen, not of the object: 1024 * 480 / 8192 = 60 lies
    // inside the 100 pixels. The x range 0 to 640 is cut to 0 to 99.
    v->Line(0, 1024, 8192, 1024, GFX_RED); // y 60
    ASSERT_EQ(prec.lines.size(), 1u);
    EXPECT_EQ(prec.lines[0].x0, 0);
    EXPECT_EQ(prec.lines[0].x1, 99);
    EXPECT_EQ(prec.lines[0].y0, 60);
}

TEST(ViewObjectClasses, RegisteredWithBases) {
    // Each class is paired with its direct base, so a class registered under a more distant
    // ancestor fails.
    const std::pair<const zCClassDef*, const char*> table[] = {
        {zCViewObject::GetStaticClassDef(), "zCObject"},
        {zCViewDraw::GetStaticClassDef(), "zCViewObject"},
        {zCViewFX::GetStaticClassDef(), "zCViewDraw"},
        {zCViewPrint::GetStaticClassDef(), "zCViewFX"},
        {zCViewDialog::GetStaticClassDef(), "zCViewPrint"},
        {zCViewDialogChoice::GetStaticClassDef(), "zCViewDialog"},
    };
    for (const auto& [def, base] : table) {
        ASSERT_NE(def->GetBaseClassDef(), nullptr) << def->GetClassName().ToStdString();
        EXPECT_EQ(def->GetBaseClassDef()->GetClassName(), base);
        // Creates the object through its class definition alone. Asking the object for its
        // definition shows that the factory built this very class and not a base.
        zCObject* o = def->CreateNewInstance();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->_GetClassDef(), def);
        o->Release();
    }
}

} // namespace
