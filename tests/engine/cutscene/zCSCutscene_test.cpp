// The cutscene: its registrations, editing (a new cutscene, steps, roles), the copies of role
// lists and role objects, the stage merged from its vob tree file, the flattening into blocks,
// the archive with its refusals, and what the camera paths ask of it.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/world/zWorld.h"
#include "tests/support/testsupport.h"

#include <filesystem>

using namespace cstest;

namespace {

// A cutscene on a stage of the test's choice.
class tstStagedCutscene : public zCCutscene {
public:
    // The base class answers null for a cutscene that does not run, and LoadStage then gives up.
    // Supplying a stage here lets the tests reach the merging without playing anything.
    zCVob* GetStage() override { return stage; }
    zCVob* stage = nullptr;
};

// A manager whose properties say where they came from.
class tstManager : public zCCSManager {
public:
    // The base class makes the properties and this adds a mark to them. Finding the mark later
    // proves that NewCS asked the manager instead of keeping the properties the cutscene was built
    // with.
    zCCSProps* CreateProperties() override {
        zCCSProps* p = zCCSManager::CreateProperties();
        p->scriptFuncOnStop = "FROM_MANAGER";
        return p;
    }
};

// The caller owns the single reference. Tests that put the vob straight into roleVobList hand that
// reference to the cutscene, and add another if they go on using the vob themselves.
zCVob* NamedVob(const char* name) {
    auto* v = new zCVob;
    v->SetVobName(name);
    return v;
}

// The names come in list order, so the place of a name in the result is its role number.
std::vector<std::string> RoleNames(zCCutscene& cs) {
    std::vector<std::string> out;
    for (zCCSRole* r : cs.roleList)
        out.push_back(r->GetRoleName().ToStdString());
    return out;
}

TEST(CutsceneClasses, AreRegisteredWithTheirBasesAndVersions) {
    struct Row {
        const char* name;
        const char* base;
        int version;
        bool abstract;
    } rows[] = {
        {"zCCSBlockBase", "zCObject", 0, true},   {"zCCSAtomicBlock", "zCCSBlockBase", 0, false},
        {"zCCSBlock", "zCCSBlockBase", 0, false}, {"zCCSSyncBlock", "zCCSBlock", 0, false},
        {"zCCSRole", "zCObject", 3, false},       {"zCCutscene", "zCCSBlock", 3, false},
        {"zCCSProps", "zCObject", 3, false},      {"zCCSPoolItem", "zCObject", 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        zCClassDef* def = zCClassDef::GetClassDef(r.name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseClassName(), r.base);
        EXPECT_EQ(def->GetArchiveVersion(), r.version);
        EXPECT_EQ(def->IsAbstract(), r.abstract);
        EXPECT_EQ(def->GetClassFlags(), 0u);
        // An abstract class has no instance to make, so the rest of the row is skipped for it.
        if (r.abstract) continue;
        zCObject* made = def->CreateNewInstance();
        ASSERT_NE(made, nullptr);
        // The instance must report the very definition that created it, which ties the registered
        // name to the right class.
        EXPECT_EQ(made->_GetClassDef(), def);
        made->Release();
    }
}

// ---- editing ----------------------------------------------------------------------------------

TEST(Cutscene, ANewCutsceneHasAMainRoleAnEmptyStepAndTheManagersProperties) {
    // The capture has to exist before the cutscene does, or the message from the constructor would
    // be missed.
    LogCapture cap;
    zerr.SetFilterLevel(8);
    auto* cs = new zCCutscene;
    EXPECT_EQ(cap.Count("B: CS: Cutscene constructed."), 1);
    ASSERT_NE(cs->properties, nullptr) << "a new cutscene has properties of its own";
    EXPECT_EQ(cs->checkResult, zCCutscene::CS_CHECK_NONE);
    EXPECT_EQ(cs->IsCutscene(), 1);
    EXPECT_EQ(cs->GetStage(), nullptr);
    EXPECT_EQ(cs->GetCommand(), nullptr);
    // Declared on the stack after the cutscene was made; NewCS takes a pointer to it and asks it
    // for the properties.
    tstManager manager;
    cs->NewCS(&manager);
    EXPECT_EQ(RoleNames(*cs), std::vector<std::string>{"_MAINROLE"});
    EXPECT_EQ(cs->roleList[0]->roleType, zCCSRole::CSRrequired);
    EXPECT_EQ(cs->roleList[0]->mustBeAlive, 0);
    EXPECT_EQ(cs->roleList[0]->GetRoleVob(), nullptr);
    ASSERT_EQ(cs->GetNumOfChilds(), 1);
    auto* step = dynamic_cast<zCCSSyncBlock*>(cs->GetChild(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetNumOfChilds(), 0);
    ASSERT_NE(cs->properties, nullptr);
    EXPECT_EQ(cs->properties->scriptFuncOnStop, "FROM_MANAGER");
    EXPECT_TRUE(cs->roleVobList.IsEmpty());
    // This gives up the last reference, so clearing and destruction happen here. The count of one
    // for "cleared" also shows that NewCS did not write that message earlier.
    cs->Release();
    EXPECT_EQ(cap.Count("B: CS: Cutscene cleared."), 1);
    EXPECT_EQ(cap.Count("B: CS: Cutscene destructed."), 1);
}

// NewBlock returns the index at which the child ended up, which may differ from the one asked for.
// The list grows as first; first, second; new, first, second; then a step at 3 and a null child at
// 4.
TEST(Cutscene, NewStepsGoWhereAskedAndOtherKindsAppendAnEmptyChild) {
    zCCutscene cs;
    EXPECT_EQ(cs.NewBlock(zCS_BLOCK_SYNC, 0), 0);
    zCCSBlockBase* first = cs.GetChild(0);
    EXPECT_EQ(cs.NewBlock(zCS_BLOCK_SYNC, 1), 1) << "at the end";
    zCCSBlockBase* second = cs.GetChild(1);
    EXPECT_EQ(cs.NewBlock(zCS_BLOCK_SYNC, 0), 0);
    EXPECT_NE(cs.GetChild(0), first) << "the new step comes first";
    EXPECT_EQ(cs.GetChild(1), first);
    EXPECT_EQ(cs.GetChild(2), second);
    EXPECT_EQ(cs.NewBlock(zCS_BLOCK_SYNC, 7), 3) << "an index past the end appends";
    // The kind decides here: anything but a sync block ignores the index, so asking for 0 still
    // gives 4, the end of the list.
    EXPECT_EQ(cs.NewBlock(0, 0), 4);
    EXPECT_EQ(cs.GetChild(4), nullptr) << "an empty child";
    EXPECT_EQ(cs.GetNumOfChilds(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(dynamic_cast<zCCSSyncBlock*>(cs.GetChild(i)), nullptr) << i;
}

// Role numbers are positions in the role list, and the steps store them with their children.
// Deleting role 1 therefore has to touch the steps too: its children go, and number 2 becomes 1.
TEST(Cutscene, DeletingARoleDropsItsChildrenAndRenumbersTheLaterRoles) {
    zCCutscene cs;
    for (const char* r : {"A", "B", "C"})
        cs.NewRole(r);
    cs.NewBlock(zCS_BLOCK_SYNC, 0);
    cs.NewBlock(zCS_BLOCK_SYNC, 1);
    auto* s1 = static_cast<zCCSSyncBlock*>(cs.GetChild(0));
    auto* s2 = static_cast<zCCSSyncBlock*>(cs.GetChild(1));
    zCCSAtomicBlock* forB = Atomic("B", 1);
    // The second reference keeps the block alive after the step drops it, so that its count can be
    // read.
    forB->AddRef();
    s1->InsertBlock(forB, 1);
    s1->InsertBlock(Atomic("A", 1), 0);
    s1->InsertBlock(Atomic("C", 1), 2);
    // The children of the first step now stand at 0 for B, 0.5 for A and 1.0 for C. Once B is
    // gone, A must start at 0 and C at 0.5, so both move forward by the gap that B left.
    s1->children[1].position = 0.5f;
    s1->children[2].position = 1.0f;
    // Two children of the deleted role stand side by side. A loop that advanced its index after
    // each removal would step over the second one.
    s2->InsertBlock(Atomic("B", 1), 1);
    s2->InsertBlock(Atomic("B", 1), 1);
    s2->children[1].position = 0.5f;

    // With three roles the valid numbers are 0 to 2, so these two calls try the nearest values
    // outside on either side.
    cs.DeleteRole(3);
    cs.DeleteRole(-1);
    EXPECT_EQ(RoleNames(cs).size(), 3u) << "a number naming no role does nothing";
    cs.DeleteRole(1);
    EXPECT_EQ(RoleNames(cs), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(forB->GetRefCtr(), 1) << "the step let the child go";
    forB->Release();
    ASSERT_EQ(s1->GetNumOfChilds(), 2);
    EXPECT_EQ(s1->GetRoleNumOfChild(0), 0);
    EXPECT_EQ(s1->GetRoleNumOfChild(1), 1) << "role C is now number 1";
    EXPECT_FLOAT_EQ(s1->GetChildPos(0)->position, 0.0f) << "corrected: the first child starts at 0";
    EXPECT_FLOAT_EQ(s1->GetChildPos(1)->position, 0.5f);
    EXPECT_EQ(s2->GetNumOfChilds(), 0) << "both children of role B went";
}

// The copy gets its own role entries and its own copies of their objects, so that a running
// cutscene can change them without touching the source. The lists of bound objects and event
// managers start empty but are already as long as the role list.
TEST(Cutscene, ARoleListIsCopiedForARunningCutscene) {
    zCCutscene source;
    source.NewRole("HERO");
    source.NewRole("TORCHBEARER");
    source.roleList[1]->mustBeAlive = 1;
    source.roleList[1]->roleType = zCCSRole::CSRdelayable;
    zCVob* torch = NamedVob("TORCH");
    torch->SetPositionWorld(zVEC3(5, 6, 7));
    source.roleList[1]->SetRoleVob(torch);

    zCCutscene copy;
    // The second role shows up in the copy as TORCH, the name of its object, and not as
    // TORCHBEARER.
    copy.SetRoleListForDebugging(source.roleList);
    EXPECT_EQ(RoleNames(copy), (std::vector<std::string>{"HERO", "TORCH"}));
    ASSERT_EQ(copy.roleVobList.GetNum(), 2);
    ASSERT_EQ(copy.roleEMList.GetNum(), 2);
    EXPECT_EQ(copy.roleVobList[0], nullptr);
    EXPECT_EQ(copy.roleVobList[1], nullptr);
    EXPECT_EQ(copy.roleEMList[1], nullptr);
    EXPECT_NE(copy.roleList[1], source.roleList[1]);
    EXPECT_EQ(copy.roleList[1]->mustBeAlive, 1);
    EXPECT_EQ(copy.roleList[1]->roleType, zCCSRole::CSRdelayable);
    zCVob* own = copy.roleList[1]->GetRoleVob();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, torch) << "a copy of the object";
    EXPECT_EQ(own->GetVobName(), "TORCH");
    EXPECT_EQ(own->GetPositionWorld(), zVEC3(5, 6, 7));
    EXPECT_EQ(own->GetRefCtr(), 1) << "held by the new role only";
    // The two references are the test's and the source role's. Copying the object must not add a
    // third.
    EXPECT_EQ(torch->GetRefCtr(), 2) << "the source's count is unchanged";
    EXPECT_EQ(source.roleList[1]->GetRefCtr(), 1);
    torch->Release();
}

// Role A has a bound object, B an object of its own and C none. This covers the three cases in
// saving: written with its object, left out, and written with an empty entry.
TEST(Cutscene, RoleObjectsTravelThroughABufferForTheRolesWithoutAnObjectOfTheirOwn) {
    zCCutscene cs;
    cs.NewRole("A");
    cs.NewRole("B");
    cs.NewRole("C");
    zCVob* own = NamedVob("OWN");
    cs.roleList[1]->SetRoleVob(own);
    own->Release();
    zCVob* a = NamedVob("GUARD");
    a->SetPositionWorld(zVEC3(1, 0, 0));
    // The list takes over the reference from NamedVob without adding one, which is why the Release
    // further down drops the list's reference.
    cs.roleVobList.InsertEnd(a);
    cs.roleVobList.InsertEnd(nullptr);
    cs.roleVobList.InsertEnd(nullptr);
    cs.roleEMList.SetNum(3);

    zCBuffer buffer;
    cs.SaveRolesVobs(buffer);
    // The text is built from pointer and size, so it does not depend on a terminating zero in the
    // buffer.
    const std::string text(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetSize());
    EXPECT_NE(text.find("saveGame 1"), std::string::npos);
    EXPECT_NE(text.find("roleName0=string:A"), std::string::npos);
    EXPECT_EQ(text.find("roleName1"), std::string::npos) << "a role with its own object is left out";
    EXPECT_NE(text.find("roleName2=string:C"), std::string::npos);

    a->Release();
    // Another object is put in the slot so that finding GUARD afterwards proves the buffer was
    // read. Restoring has to replace this one.
    cs.roleVobList[0] = NamedVob("OTHER");
    // Saving left the position at the end, and reading has to begin at the start.
    buffer.SetPosBegin();
    cs.RestoreRoleVobs(buffer);
    ASSERT_NE(cs.roleVobList[0], nullptr);
    EXPECT_EQ(cs.roleVobList[0]->GetVobName(), "GUARD");
    EXPECT_EQ(cs.roleVobList[0]->GetPositionWorld(), zVEC3(1, 0, 0));
    // The restored vob is a new one, held by the list alone.
    EXPECT_EQ(cs.roleVobList[0]->GetRefCtr(), 1);
    EXPECT_EQ(cs.roleVobList[2], nullptr);
}

TEST(Cutscene, EventManagersAreLookedUpWithoutMakingNewOnes) {
    zCCutscene cs;
    zCVob* withEM = NamedVob("WITH");
    zCVob* without = NamedVob("WITHOUT");
    // Called without an argument, GetEM makes the manager if there is none. With 1 it just looks,
    // which is how the check below can tell that SolveEventManager made none for the other vob.
    zCEventManager* em = withEM->GetEM();
    cs.roleVobList.InsertEnd(without);
    cs.roleVobList.InsertEnd(withEM);
    cs.roleVobList.InsertEnd(nullptr);
    cs.roleEMList.SetNum(2); // the third object is a stage object: no manager entry
    cs.NewRole("WITHOUT");
    cs.NewRole("WITH");
    EXPECT_EQ(cs.SolveEventManager(0), nullptr);
    EXPECT_EQ(without->GetEM(1), nullptr) << "none was made";
    // The manager is found through the vob and also stored in roleEMList, as the next line checks;
    // until then that entry held nothing.
    EXPECT_EQ(cs.SolveEventManager(1), em);
    EXPECT_EQ(cs.roleEMList[1], em);
    EXPECT_EQ(cs.SolveEventManager(2), nullptr);
    EXPECT_EQ(cs.SolveEventManager(3), nullptr);
    // Indexes without a manager entry give null instead of reading outside the list. That covers
    // 2, which exists in the object list alone, as well as 3 and -1.
    EXPECT_EQ(cs.SolveEventManager(-1), nullptr);
    EXPECT_TRUE(cs.IsMember(withEM));
    zCVob* outsider = NamedVob("ELSE");
    EXPECT_FALSE(cs.IsMember(outsider));
    outsider->Release();
    // A role counts as used once its event manager names a cutscene. A manager alone is not
    // enough: WITH has one, and the answer is still null.
    EXPECT_EQ(cs.FirstRoleUsed(), nullptr);
    auto* other = new zCCutscene;
    em->SetCutscene(other);
    EXPECT_EQ(cs.FirstRoleUsed(), withEM);
    em->SetCutscene(nullptr);
    other->Release();
}

// The cutscene keeps its own reference to the player: 2 is the test's and the cutscene's. Setting
// another player must release the old one, and destroying the cutscene must release the last.
TEST(Cutscene, TheOwnerPlayerIsCounted) {
    auto* player = new zCCSPlayer;
    auto* other = new zCCSPlayer;
    auto* cs = new zCCutscene;
    cs->SetOwnerPlayer(player);
    EXPECT_EQ(player->GetRefCtr(), 2);
    cs->SetOwnerPlayer(other);
    EXPECT_EQ(player->GetRefCtr(), 1);
    EXPECT_EQ(other->GetRefCtr(), 2);
    cs->Release();
    EXPECT_EQ(other->GetRefCtr(), 1);
    player->Release();
    other->Release();
}

// ---- the stage --------------------------------------------------------------------------------

struct StageTest : ::testing::Test, testsupport::ScratchTree {
    zCOption options;
    // The global zoptions as it was before the test, kept so that TearDown can put it back.
    zCOption* savedOptions = nullptr;

    // LoadStage looks up its file through the file root and the global options. Both are pointed
    // at a scratch directory, with VOBTREES below the world directory, so that a stage saved by a
    // test is found again under the same relative path.
    void SetUp() override {
        root = testsupport::ScratchDir("csstage");
        std::filesystem::create_directories(root + "/WORLDS/VOBTREES");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        zoptions = &options;
    }
    // The options object is a member and dies with the fixture, so the global pointer must not go
    // on naming it.
    void TearDown() override { zoptions = savedOptions; }
    // After the Release the world holds the one reference, and the pointer returned is borrowed.
    // With a parent the vob joins below it, otherwise at the top of the tree.
    static zCVob* Vob(zCWorld& w, const char* name, zCVob* parent = nullptr) {
        zCVob* v = NamedVob(name);
        if (parent)
            w.AddVobAsChild(v, parent);
        else
            w.AddVob(v);
        v->Release();
        return v;
    }
};

TEST_F(StageTest, TheStagesVobTreeIsMergedAndItsObjectsJoinTheRoleObjectsDepthFirstUnseen) {
    {
        // The tree is built in a world of its own that ends with this block, so what the cutscene
        // finds later can have come from the saved file alone.
        zCWorld tool;
        zCVob* set = Vob(tool, "SET");
        zCVob* left = Vob(tool, "LEFT", set);
        Vob(tool, "LEFT_INNER", left);
        Vob(tool, "RIGHT", set);
        ASSERT_TRUE(tool.SaveVobSubtree("VOBTREES\\CAMP.yrv", set, 0, 0));
    }
    zCWorld world;
    zCVob* stage = Vob(world, "STAGE");
    tstStagedCutscene cs;
    cs.stage = stage;
    // An object already in the list must stay first. The merged objects follow it, hence the i + 1
    // in the loop below.
    zCVob* bound = NamedVob("BOUND");
    cs.roleVobList.InsertEnd(bound);
    cs.roleEMList.InsertEnd(nullptr);
    // The name is bare: LoadStage must add the VOBTREES directory and the extension under which
    // the tree was saved above.
    cs.properties->StageName = "CAMP";

    zCVob* merged = cs.LoadStage();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetVobName(), "SET");
    EXPECT_EQ(merged->GetHomeWorld(), &world);
    EXPECT_EQ(merged->vobTreeNode->GetParent(), &world.GetGlobalVobTree()) << "no parent object";
    // the merged objects in tree order, an object before its children
    std::vector<zCVob*> expect;
    // The expected order is read from the merged tree itself, so the test does not rely on whether
    // LEFT or RIGHT comes first among the children of SET.
    merged->vobTreeNode->ForEachNode([&](zCTree<zCVob>* n) { expect.push_back(n->GetData()); });
    ASSERT_EQ(expect.size(), 4u);
    ASSERT_EQ(cs.roleVobList.GetNum(), 5);
    EXPECT_EQ(cs.roleVobList[0], bound);
    // The object list now has 5 entries and the manager list still 1. Code that walks both must
    // not assume equal lengths.
    EXPECT_EQ(cs.roleEMList.GetNum(), 1) << "stage objects get no event manager entry";
    for (int i = 0; i < 4; ++i) {
        zCVob* v = cs.roleVobList[i + 1];
        EXPECT_EQ(v, expect[i]) << i;
        EXPECT_EQ(v->GetShowVisual(), 0) << v->GetVobName().ToStdString();
        EXPECT_EQ(v->GetRefCtr(), 2) << "the world's and the cutscene's";
    }
    zCVob* inner = world.SearchVobByName("LEFT_INNER");
    ASSERT_NE(inner, nullptr);
    // A second look at the order, by name this time: the child LEFT_INNER must come after its
    // parent LEFT.
    const int at = cs.roleVobList.Search(inner);
    EXPECT_GT(at, cs.roleVobList.Search(world.SearchVobByName("LEFT")));
}

// Each case takes away one thing that LoadStage needs. A failed load must return null and also
// leave the object list empty.
TEST_F(StageTest, WithoutAStageNameStageObjectOrFileThereIsNoStage) {
    zCWorld world;
    zCVob* stage = Vob(world, "STAGE");
    struct Case {
        const char* what;
        const char* stageName;
        bool withStage;
        bool inWorld;
        bool withProps;
    } cases[] = {
        {"an empty stage name", "", true, true, true},      {"no stage object", "CAMP", false, true, true},
        {"a stage in no world", "CAMP", true, false, true}, {"no vob tree file", "MISSING", true, true, true},
        {"no properties", "CAMP", true, true, false},
    };
    // This vob is not added to a world, so it can serve as a stage that has nowhere to merge the
    // tree into.
    zCVob* lonely = NamedVob("LONELY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tstStagedCutscene cs;
        cs.stage = c.withStage ? (c.inWorld ? stage : lonely) : nullptr;
        cs.properties->StageName = c.stageName;
        // Releasing before the pointer is cleared keeps the count right. LoadStage has to notice
        // the null and not read the stage name through it.
        if (!c.withProps) {
            cs.properties->Release();
            cs.properties = nullptr;
        }
        EXPECT_EQ(cs.LoadStage(), nullptr);
        EXPECT_TRUE(cs.roleVobList.IsEmpty());
    }
    lonely->Release();
    zCCutscene plain;
    plain.properties->StageName = "CAMP";
    EXPECT_EQ(plain.LoadStage(), nullptr) << "a cutscene that does not run has no stage";
    // One world serves all the cases, and STAGE is still alone in it, so no failed load left a vob
    // behind.
    EXPECT_EQ(world.GetNumVobs(), 1);
}

// ---- flattening -----------------------------------------------------------------------------

TEST(Cutscene, TheFlatteningListsEachBlockBeforeItsChildrenAndYieldsTheCommandsInOrder) {
    zCCutscene cs;
    cs.NewBlock(zCS_BLOCK_SYNC, 0);
    cs.NewBlock(zCS_BLOCK_SYNC, 1);
    auto* s1 = cs.GetChild(0);
    auto* s2 = cs.GetChild(1);
    zCCSAtomicBlock* a1 = Atomic("A1", 1);
    zCCSAtomicBlock* a2 = Atomic("A2", 1);
    zCCSAtomicBlock* a3 = Atomic("A3", 1);
    s1->InsertBlock(a1, 0);
    s1->InsertBlock(a2, 0);
    s2->InsertBlock(a3, 0);
    auto* empty = new zCCSAtomicBlock; // a block without a command yields nothing
    s2->InsertBlock(empty, 0);

    // Seven blocks are expected: the cutscene itself, the first step with A1 and A2, and the
    // second step with A3 and the empty block. The position holds the finished list together with
    // the index of the next entry.
    zTCSBlockPosition pos = cs.GetFirstBlockPosition();
    const std::vector<zCCSBlockBase*> order{&cs, s1, a1, a2, s2, a3, empty};
    ASSERT_EQ(pos.numBlocks, static_cast<int>(order.size()));
    EXPECT_EQ(pos.nextIndex, 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(pos.blockList[static_cast<int>(i)], order[i]) << i;
    EXPECT_EQ(cs.GetNextMessage(pos), a1->command);
    EXPECT_EQ(cs.GetNextMessage(pos), a2->command);
    EXPECT_EQ(cs.GetNextMessage(pos), a3->command);
    // The empty block is the last entry and is passed over, so the end is reached here. Asking
    // once more after the end must give null again.
    EXPECT_EQ(cs.GetNextMessage(pos), nullptr);
    EXPECT_EQ(cs.GetNextMessage(pos), nullptr);

    // A fresh position is needed because fetching the messages has used up the first. Unlike
    // GetNextMessage, this walk also yields the blocks without a command.
    zTCSBlockPosition blocks = cs.GetFirstBlockPosition();
    for (zCCSBlockBase* b : order)
        EXPECT_EQ(cs.GetNextBlock(blocks), b);
    EXPECT_EQ(cs.GetNextBlock(blocks), nullptr);

    // another cutscene's blocks after these; the position starts over
    zCCutscene more;
    more.NewBlock(zCS_BLOCK_SYNC, 0);
    // The position has just been read to its end. The other cutscene and its one step are
    // appended, 7 + 2 = 9, and nextIndex goes back to 0, so the walk would begin again at the
    // first block.
    cs.SerializeCutscene(&more, blocks);
    EXPECT_EQ(blocks.nextIndex, 0);
    EXPECT_EQ(blocks.numBlocks, static_cast<int>(order.size()) + 2);
    EXPECT_EQ(blocks.blockList[static_cast<int>(order.size())], &more);
    // a null child ends a block's children
    cs.NewBlock(0, 0);
    cs.NewBlock(zCS_BLOCK_SYNC, 9);
    // The null child has index 2 and the new step index 3. The count stays at 7 because the walk
    // stops at the null, so the step behind it is not listed.
    EXPECT_EQ(cs.GetFirstBlockPosition().numBlocks, static_cast<int>(order.size()));
}

// ---- archive ------------------------------------------------------------------------------------

TEST(Cutscene, ACutsceneRoundTripsWithItsRolesRoleObjectsAndMainRole) {
    auto* cs = new zCCutscene;
    cs->SetRoleName("OPENING");
    cs->NewRole("GUARD");
    cs->NewRole("HERO");
    cs->NewBlock(zCS_BLOCK_SYNC, 0);
    // The child belongs to role 1, HERO, so the round trip also shows that a step keeps the role
    // number of its child.
    cs->GetChild(0)->InsertBlock(Atomic("HERO", 2), 1);
    zCVob* guard = NamedVob("GUARD");
    cs->roleVobList.InsertEnd(guard);
    cs->roleVobList.InsertEnd(nullptr);
    cs->roleEMList.InsertEnd(guard->GetEM());
    cs->roleEMList.InsertEnd(nullptr);
    // Each pointer in the cutscene needs its own reference: the first went to roleVobList and this
    // one is for mainRoleVob. With the one added for the test, the count is 3.
    guard->AddRef();
    cs->mainRoleVob = guard;
    guard->AddRef(); // the test's own
    cs->properties->name = "OPENING.CS";
    cs->properties->globalCutscene = 1;

    // Each mode is tried with and without the save game flag, because what is written depends on
    // that flag, as the name of the properties shows below.
    for (zTArchiveMode mode : kAllModes)
        for (int saveGame : {0, 1}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + (saveGame ? " save game" : ""));
            std::string text;
            auto* back = dynamic_cast<zCCutscene*>(RoundTrip(cs, mode, saveGame, &text));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetRoleName(), "OPENING");
            EXPECT_EQ(RoleNames(*back), (std::vector<std::string>{"GUARD", "HERO"}));
            ASSERT_EQ(back->roleVobList.GetNum(), 2);
            ASSERT_NE(back->roleVobList[0], nullptr);
            EXPECT_EQ(back->roleVobList[0]->GetVobName(), "GUARD");
            EXPECT_EQ(back->roleVobList[1], nullptr);
            ASSERT_EQ(back->roleEMList.GetNum(), 2);
            EXPECT_EQ(back->roleEMList[0], nullptr) << "looked up again when it plays";
            EXPECT_EQ(back->roleEMList[1], nullptr);
            EXPECT_EQ(back->mainRoleVob, back->roleVobList[0]) << "one object, written once";
            ASSERT_NE(back->properties, nullptr);
            EXPECT_EQ(back->properties->globalCutscene, 1);
            // the properties' name comes with save games only, and names the cutscene
            EXPECT_EQ(back->GetObjectName(), saveGame ? "OPENING.CS" : "");
            ASSERT_EQ(back->GetNumOfChilds(), 1);
            // Role number 1 again means HERO, since the roles come back in the same order.
            EXPECT_EQ(back->GetChild(0)->GetRoleNumOfChild(0), 1);
            back->Release();
            // The entries can be looked for as plain text in the ASCII mode alone. The null object
            // and the arrow after mainRoleVob show that the empty slot is kept, and that the main
            // role is written as a reference to an object already in the archive.
            if (mode == zARC_MODE_ASCII && !saveGame) {
                for (const char* entry :
                     {"blockName=string:OPENING", "[% zCCSProps 3 ", "numOfRoles=int:2", "[% zCCSRole 3 ",
                      "numOfRoleVobs=int:2", "[% zCVob ", "[% null]", "[mainRoleVob -> "})
                    EXPECT_NE(text.find(entry), std::string::npos) << entry;
            }
        }
    // Must release both the list's reference and the main role's, which leaves the test with the
    // one it added.
    cs->Release();
    EXPECT_EQ(guard->GetRefCtr(), 1) << "the cutscene let its objects go";
    guard->Release();
}

TEST(Cutscene, ACutsceneArchiveWithCountsClassesOrRolesThatDoNotAddUpIsRefused) {
    // A complete archive written by hand, kept as small as the reader allows. It has to be read
    // without complaint first, or a refusal further down would prove nothing about the changed
    // part. The main role points back at object 5, the vob in the first slot.
    const std::string good = AsciiHeader() +
                             "[% zCCutscene 3 0]\n"
                             "blockName=string:\n"
                             "numOfBlocks=int:1\n"
                             "subBlock0=float:0\n"
                             "[% zCCSSyncBlock 0 1]\nblockName=string:\nnumOfBlocks=int:0\nnumOfAss=int:1\n"
                             "roleAss0=int:1\n[]\n"
                             "[% zCCSProps 3 2]\n[]\n"
                             "numOfRoles=int:2\n"
                             "[% zCCSRole 3 3]\nroleName=string:a\n[integratedVob null]\n[]\n"
                             "[% zCCSRole 3 4]\nroleName=string:b\n[integratedVob null]\n[]\n"
                             "numOfRoleVobs=int:2\n"
                             "[% zCVob 5 5]\n[]\n"
                             "[% null]\n"
                             "[mainRoleVob -> 5]\n"
                             "[]\n";
    // Each entry gives a title, a piece of the good text, what replaces it, and the message
    // expected in the refusal. The first text must match the template exactly, so a change to the
    // template has to be repeated here.
    const std::vector<tSpoil> spoils = {
        {"a negative count of roles", "numOfRoles=int:2", "numOfRoles=int:-2", "numOfRoles -2 is negative"},
        {"more roles than the archive holds", "numOfRoles=int:2", "numOfRoles=int:40000",
         "numOfRoles 40000 is more than the archive holds"},
        {"a missing role", "[% zCCSRole 3 4]\nroleName=string:b\n[integratedVob null]\n[]\n", "",
         "role 1 is missing or no role"},
        {"a role that is no role", "[% zCCSRole 3 4]\nroleName=string:b\n[integratedVob null]\n[]\n",
         "[% zCCSProps 3 4]\n[]\n", "role 1 is missing or no role"},
        {"a step for a role the cutscene lacks", "roleAss0=int:1", "roleAss0=int:2",
         "step 0 plays for role 2, which it lacks"},
        {"a negative count of role objects", "numOfRoleVobs=int:2", "numOfRoleVobs=int:-1",
         "numOfRoleVobs -1 is negative"},
        {"more role objects than the archive holds", "numOfRoleVobs=int:2", "numOfRoleVobs=int:1000000",
         "numOfRoleVobs 1000000 is more than the archive holds"},
        {"a role object that is no vob", "[% zCVob 5 5]\n[]\n", "[% zCCSProps 3 5]\n[]\n",
         "role object 0 is a zCCSProps"},
        {"properties that are no properties", "[% zCCSProps 3 2]\n[]\n", "[% zCVob 5 2]\n[]\n",
         "its properties are a zCVob"},
        {"a main role object that is no vob", "[mainRoleVob -> 5]\n", "[mainRoleVob zCCSProps 3 9]\n[]\n",
         "its main role object is a zCCSProps"},
    };
    int ok = 0;
    auto* fine = dynamic_cast<zCCutscene*>(ReadText(good, ok));
    ASSERT_NE(fine, nullptr) << "the template reads";
    EXPECT_EQ(ok, 1);
    // The names are written as a and b in the archive and come back in upper case.
    EXPECT_EQ(RoleNames(*fine), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(fine->mainRoleVob, fine->roleVobList[0]);
    fine->Release();
    // With two roles, the numbers 0 and 1 are valid. The step that plays for role 2 therefore
    // tests the first number out of range.
    ExpectEachSpoilRefused(good, spoils);
}

TEST(Cutscene, ReadingIntoACutsceneClearsWhatItHeld) {
    auto* source = new zCCutscene;
    source->NewRole("ONLY");
    std::string text;
    // The round trip is made for the text it leaves behind; the copy itself is not needed and is
    // released at once.
    zCObject* copy = RoundTrip(source, zARC_MODE_ASCII, 0, &text);
    ASSERT_NE(copy, nullptr);
    copy->Release();
    auto* target = new zCCutscene;
    target->NewRole("OLD");
    zCVob* held = NamedVob("HELD");
    // The list takes the first reference to HELD. The one added below is the test's, so that the
    // vob outlives the clearing and its count can be read.
    target->roleVobList.InsertEnd(held);
    target->roleEMList.InsertEnd(nullptr);
    held->AddRef();
    // The stream reads from the memory of text, which therefore has to stay unchanged until the
    // archive is closed.
    zCArchiveStreamMemory stream(text.data(), text.size());
    zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(in, nullptr);
    // Reads into the existing object instead of creating one, so the old role and the old object
    // are still there when reading begins.
    in->ReadObject(target);
    EXPECT_EQ(in->Close(), 1);
    in->Release();
    EXPECT_EQ(RoleNames(*target), std::vector<std::string>{"ONLY"});
    EXPECT_TRUE(target->roleVobList.IsEmpty());
    // The reference of the list was released, not merely dropped with the entry.
    EXPECT_EQ(held->GetRefCtr(), 1);
    held->Release();
    target->Release();
    source->Release();
}

// ---- what camera paths ask ----------------------------------------------------------------------

TEST(Cutscene, CameraPathsLearnWhetherACutsceneIsGlobalAndWhichMessagesStopThem) {
    // The three differ in one point: ambient keeps the default flag, global has it set, and bare
    // loses its properties. The answer must be 0 for missing properties and for a null cutscene
    // alike.
    zCCutscene ambient, global, bare;
    global.properties->globalCutscene = 1;
    bare.properties->Release();
    bare.properties = nullptr;
    EXPECT_EQ(zCCutscene::IsGlobalCutscene(&global), 1);
    EXPECT_EQ(zCCutscene::IsGlobalCutscene(&ambient), 0);
    EXPECT_EQ(zCCutscene::IsGlobalCutscene(&bare), 0);
    EXPECT_EQ(zCCutscene::IsGlobalCutscene(nullptr), 0);

    // stops is the expected answer: stopping and interrupting end a camera path, while starting
    // and resuming do not.
    struct Case {
        int subType;
        int stops;
    } cases[] = {{zCEvMsgCutscene::EV_CS_STARTPLAY, 0},
                 {zCEvMsgCutscene::EV_CS_STOP, 1},
                 {zCEvMsgCutscene::EV_CS_INTERRUPT, 1},
                 {zCEvMsgCutscene::EV_CS_RESUME, 0}};
    for (const Case& c : cases) {
        auto* msg = new zCEvMsgCutscene(static_cast<zCEvMsgCutscene::TCutsceneSubType>(c.subType));
        EXPECT_EQ(zCEvMsgCutscene::IsCutsceneStopMessage(msg), c.stops) << c.subType;
        msg->Release();
    }
    // another class with the sub-type of a stop is no stop
    auto* other = new tstCmd("", 0, TBFix, zCEvMsgCutscene::EV_CS_STOP);
    EXPECT_EQ(zCEvMsgCutscene::IsCutsceneStopMessage(other), 0);
    other->Release();
    EXPECT_EQ(zCEvMsgCutscene::IsCutsceneStopMessage(nullptr), 0);
}

} // namespace
