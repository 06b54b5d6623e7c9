// Cutscene blocks: the time unit and the start and continuation calls of each window, the
// minimum time, role play on one or on each role's event manager, the binding and the state
// machine of atomic blocks, the editing operations and the archive entries with their refusals.
#include "tests/engine/cutscene/cutscene_support.h"

#include <cmath>

using namespace cstest;

namespace {

// Shared ground for the block tests. The log is written by the recording children, and owned holds
// one reference for each object a test created for itself. Children handed to InsertBlock must not
// go through Own: the block takes over their creation reference and releases it, so TearDown would
// release them a second time.
struct BlockTest : ::testing::Test {
    std::vector<std::string> log;
    std::vector<zCObject*> owned;

    void TearDown() override {
        for (zCObject* o : owned)
            o->Release();
    }
    template <class T> T* Own(T* o) {
        owned.push_back(o);
        return o;
    }
    SpyEM* Spy(const char* name) { return Own(new SpyEM(name)); }
    zCVob* Vob(const char* name) {
        auto* v = Own(new zCVob);
        v->SetVobName(name);
        return v;
    }
    // A plain block of recording children at the positions; child 0 lasts unit seconds.
    zCCSBlock* Recorded(float unit, std::initializer_list<float> positions) {
        auto* b = Own(new zCCSBlock);
        char name[] = "A";
        for (float p : positions) {
            // Emptiness is asked before the insert, so only the first child gets the given unit
            // and the others last 1 second. The first child's time is the one that scales all
            // positions.
            auto* c = new tstRecBlock(&log, name, b->children.IsEmpty() ? unit : 1.0f);
            b->InsertBlock(c, 0);
            // InsertBlock takes no position, so it is written afterwards into the last entry, the
            // child just added.
            b->children[b->children.GetNum() - 1].position = p;
            ++name[0];
        }
        return b;
    }
};

// ---- timing ---------------------------------------------------------------------------------

TEST_F(BlockTest, EachWindowStartsWhatFallsIntoItAndContinuesWhatStartedBefore) {
    // A child starts at its position times the first child's minimum time, so 0.5 of 2 seconds is
    // 1 s. It is started when from < start <= to and continued when start <= from. The window
    // 0.5-1 therefore starts B, and the next one, 1-1.5, continues it: adjoining windows start a
    // child exactly once. With a unit of 0 the position itself counts as seconds.
    struct Case {
        const char* what;
        float unit; // the first child's minimum time
        float from, to;
        std::vector<std::string> calls;
    } cases[] = {
        // children at 0, 0.5 and 1 of a 2-second unit: starts at 0 s, 1 s and 2 s
        {"a window before the second start", 2, 0.0f, 0.5f, {"A:cont 0-0.5@S"}},
        {"the second child starts exactly at to", 2, 0.5f, 1.0f, {"A:cont 0.5-1@S", "B:start@S"}},
        {"a start equal to from continues and does not start again",
         2,
         1.0f,
         1.5f,
         {"A:cont 1-1.5@S", "B:cont 1-1.5@S"}},
        {"two children start in one wide window",
         2,
         0.5f,
         2.0f,
         {"A:cont 0.5-2@S", "B:start@S", "C:start@S"}},
        {"a first child of no time: the positions are seconds",
         0,
         0.25f,
         0.5f,
         {"A:cont 0.25-0.5@S", "B:start@S"}},
        {"nothing starts before the window", 2, -1.0f, -0.5f, {}},
        {"a window opening below 0 starts the child at 0", 2, -1.0f, 0.0f, {"A:start@S"}},
    };
    SpyEM* em = Spy("S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorders of all rows write into the one log, so it has to be emptied before each
        // row.
        log.clear();
        zCCSBlock* b = Recorded(c.unit, {0.0f, 0.5f, 1.0f});
        b->Play(em, c.from, c.to);
        EXPECT_EQ(log, c.calls);
    }
}

// The call without a window is what starts the children at 0; a window opening at 0 would only
// continue them, as its lower end is excluded. It must therefore come before the windowed calls.
// The comparison is exact: the child at 1e-7 is left out.
TEST_F(BlockTest, PlayWithoutAWindowStartsTheChildrenAtExactlyZero) {
    zCCSBlock* b = Recorded(2, {0.0f, 0.0f, 0.5f, 1e-7f});
    b->Play(Spy("S"));
    EXPECT_EQ(log, (std::vector<std::string>{"A:start@S", "B:start@S"}));
}

// The result is the latest end among the children, each end being position times the first child's
// time plus the child's own time. For the third row this is 1.5 * 2 + 1 = 4; in the fourth the
// later child ends at 0.1 * 10 + 1 = 2, so the first child's 10 wins. With a first time of 0 the
// positions drop out and the longest child, 2, remains.
TEST_F(BlockTest, TheMinimumTimeScalesLaterChildrenByTheFirstChildsTime) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> children; // position, minimum time
        float expect;
    } cases[] = {
        {"no children", {}, 0.0f},
        {"one child", {{0, 3}}, 3.0f},
        {"a later child ends last", {{0, 2}, {1.5f, 1}}, 4.0f},
        {"the first child ends last", {{0, 10}, {0.1f, 1}}, 10.0f},
        {"a first child of no time ignores the positions", {{0, 0}, {5, 1}, {9, 2}}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* b = Own(new zCCSBlock);
        for (auto [pos, t] : c.children) {
            b->InsertBlock(new tstRecBlock(&log, "X", t), 0);
            b->children[b->children.GetNum() - 1].position = pos;
        }
        EXPECT_FLOAT_EQ(b->GetMinTime(), c.expect);
    }
}

// Without a child to wait for, the block counts as finished at once, even before it has been
// played, so an empty block cannot hold up whatever waits for it.
TEST_F(BlockTest, APlainBlockWithoutChildrenIsFinishedAndPlaysNothing) {
    auto* b = Own(new zCCSBlock);
    SpyEM* em = Spy("S");
    b->Play(em);
    b->Play(em, 0, 10);
    EXPECT_TRUE(b->IsFinished(em));
    EXPECT_FLOAT_EQ(b->GetMinTime(), 0.0f);
    EXPECT_TRUE(em->got.empty());
}

TEST_F(BlockTest, APlainBlockIsFinishedWhenEveryChildIsAskingInOrder) {
    zCCSBlock* b = Recorded(1, {0.0f, 0.5f, 1.0f});
    static_cast<tstRecBlock*>(b->GetChild(1))->finished = 0;
    SpyEM* em = Spy("S");
    EXPECT_FALSE(b->IsFinished(em));
    // The third child is not asked at all. A child's IsFinished can have effects, such as an
    // atomic block letting its copy go, so it matters that those after the first unfinished one
    // are left alone.
    EXPECT_EQ(log, (std::vector<std::string>{"A:finished?@S", "B:finished?@S"})) << "stops at the first";
}

// Both array forms of Play only warn, and IsFinished warns and answers yes. The empty log shows
// that the child is neither played nor asked.
TEST_F(BlockTest, ThePlainBlockRefusesTheArrayFormsWithAWarning) {
    zCCSBlock* b = Recorded(1, {0.0f});
    zCArray<zCEventManager*> ems;
    ems.InsertEnd(Spy("S"));
    LogCapture cap;
    b->Play(ems);
    b->Play(ems, 0, 1);
    EXPECT_TRUE(b->IsFinished(ems));
    EXPECT_EQ(cap.Count("zCCSBlock::Play(Array): not allowed!"), 2);
    EXPECT_EQ(cap.Count("zCCSBlock::IsFinished(Array): not allowed!"), 1);
    EXPECT_TRUE(log.empty());
}

// ---- role play --------------------------------------------------------------------------------

TEST_F(BlockTest, ASyncBlockPlaysEachChildOnItsRolesManager) {
    // The role number given with a child is the index into the array of managers. The first child
    // lasts 2 s and so sets the unit for the whole step, whichever role it belongs to.
    auto* step = Own(new zCCSSyncBlock);
    step->InsertBlock(Atomic("", 2), 1); // role 1, at 0
    step->InsertBlock(Atomic("", 1), 0); // role 0, at 0
    // With two managers, index 7 has no entry. The child must still end up finished, otherwise the
    // step would wait for it without end.
    step->InsertBlock(Atomic("", 1), 7); // a role without a manager
    step->InsertBlock(Atomic("", 1), 0); // role 0, later
    step->children[3].position = 0.5f;   // 1 s into the step (the unit is 2 s)
    SpyEM* a = Spy("A");
    SpyEM* b = Spy("B");
    zCArray<zCEventManager*> ems;
    ems.InsertEnd(a);
    ems.InsertEnd(b);

    step->Play(ems);
    ASSERT_EQ(a->got.size(), 1u);
    ASSERT_EQ(b->got.size(), 1u);
    // The 2 seconds identify the command: manager B received the child of role 1, not one of those
    // lasting 1 second.
    EXPECT_FLOAT_EQ(b->Cmd(0)->minTime, 2.0f);
    auto* lost = static_cast<zCCSAtomicBlock*>(step->GetChild(2));
    EXPECT_EQ(lost->state, zCCSAtomicBlock::zCS_ATOMIC_FINISHED) << "no manager: finished at once";
    EXPECT_FALSE(step->IsFinished(ems));

    // The later child is due at 0.5 * 2 = 1 s. This window ends at 0.5 s and brings nothing new;
    // the next one ends exactly at 1 s and starts it.
    step->Play(ems, 0.0f, 0.5f);
    EXPECT_EQ(a->got.size(), 1u);
    step->Play(ems, 0.5f, 1.0f);
    EXPECT_EQ(a->got.size(), 2u) << "the later child starts on role 0's manager";
    EXPECT_EQ(b->got.size(), 1u);

    a->DoneAll();
    EXPECT_FALSE(step->IsFinished(ems)) << "role 1 still runs";
    b->DoneAll();
    EXPECT_TRUE(step->IsFinished(ems));
}

// With a single manager in the array the role numbers 3, 5 and 0 no longer select anything, and
// even those beyond the array are played. The two children at 0 start first; the third is due at 1
// * 1 = 1 s and follows with the window.
TEST_F(BlockTest, ASyncBlockWithOneManagerPlaysEverythingOnIt) {
    auto* step = Own(new zCCSSyncBlock);
    step->InsertBlock(Atomic("", 1), 3);
    step->InsertBlock(Atomic("", 1), 5);
    step->InsertBlock(Atomic("", 1), 0);
    step->children[2].position = 1.0f;
    SpyEM* only = Spy("ONLY");
    zCArray<zCEventManager*> ems;
    ems.InsertEnd(only);
    step->Play(ems);
    EXPECT_EQ(only->got.size(), 2u);
    step->Play(ems, 0.0f, 1.0f);
    EXPECT_EQ(only->got.size(), 3u);
}

// ---- atomic blocks ------------------------------------------------------------------------------

TEST_F(BlockTest, AnAtomicBlockBindsTheRoleOrObjectItsCommandNames) {
    zCVob* hero = Vob("HERO");
    zCVob* chest = Vob("CHEST");
    // The command's name is compared with the role names and the object names, and the object at
    // the matching index is bound. Roles and objects are parallel lists, so a role name at an
    // index without an object gives nothing. State 0 is idle and ready to play, 2 is finished,
    // which lets a scene go on without the missing object. An empty entry among the objects is
    // passed over.
    struct Case {
        const char* what;
        const char* ref;
        std::vector<const char*> roles;
        std::vector<zCVob*> vobs;
        zCVob* expectVob;
        int expectState;
    } cases[] = {
        {"by role name, case-blind on the command's side", "hero", {"CHEST", "HERO"}, {chest, hero}, hero, 0},
        {"by object name", "CHEST", {"X", "Y"}, {nullptr, chest}, chest, 0},
        {"the first match wins", "HERO", {"HERO", "HERO"}, {chest, hero}, chest, 0},
        {"a role name beyond the objects does not count", "HERO", {"X", "HERO"}, {chest}, nullptr, 2},
        {"no match: finished", "NOBODY", {"HERO"}, {hero}, nullptr, 2},
        {"no role objects: finished", "HERO", {"HERO"}, {}, nullptr, 2},
        {"no name: the binding stays", "", {"HERO"}, {hero}, chest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCCSAtomicBlock* a = Own(Atomic(c.ref, 1));
        // Only the row without a name starts out bound, to show that an earlier binding is kept
        // when the command names nobody.
        a->roleVob = c.ref[0] ? nullptr : chest; // bound before
        // Starting from finished makes an expected 0 meaningful: the call itself has to set the
        // state back to idle.
        a->state = zCCSAtomicBlock::zCS_ATOMIC_FINISHED;
        zCArray<zCCSRole*> roles;
        for (const char* r : c.roles)
            roles.InsertEnd(Own(new zCCSRole(r)));
        zCArray<zCVob*> vobs;
        for (zCVob* v : c.vobs)
            vobs.InsertEnd(v);
        a->OrganizeRoles(vobs, roles);
        EXPECT_EQ(a->roleVob, c.expectVob);
        EXPECT_EQ(a->state, c.expectState);
    }
}

TEST_F(BlockTest, AnAtomicBlockWithoutCommandWarnsAndStaysIdle) {
    auto* a = Own(new zCCSAtomicBlock);
    // The state begins as running, so finding it idle shows that the reset happens even though
    // there is no command to bind.
    a->state = zCCSAtomicBlock::zCS_ATOMIC_RUNNING;
    LogCapture cap;
    a->OrganizeRoles(zCArray<zCVob*>(), zCArray<zCCSRole*>());
    EXPECT_EQ(cap.Count("B: CS: OrganizeRoles: command is NULL"), 1);
    EXPECT_EQ(a->state, zCCSAtomicBlock::zCS_ATOMIC_IDLE);
    SpyEM* em = Spy("S");
    a->Play(em);
    EXPECT_TRUE(em->got.empty());
    EXPECT_FLOAT_EQ(a->GetMinTime(), 0.0f);
}

TEST_F(BlockTest, AnAtomicBlockSendsACopyToItsObjectAndFinishesWhenTheCopyIsDone) {
    zCCSAtomicBlock* a = Own(Atomic("HERO", 1.5f));
    zCVob* hero = Vob("HERO");
    zCArray<zCVob*> vobs;
    vobs.InsertEnd(hero);
    // The list of roles is empty, so the binding can only come from the object's own name.
    zCArray<zCCSRole*> roles;
    a->OrganizeRoles(vobs, roles);
    SpyEM* em = Spy("S");
    EXPECT_FALSE(a->IsFinished(em)) << "idle";
    a->Play(em);
    ASSERT_EQ(em->got.size(), 1u);
    tstCmd* sent = em->Cmd(0);
    ASSERT_NE(sent, nullptr);
    // The command kept in the block is a template. Sending a copy leaves it unchanged, so the same
    // block can be played again with a new message.
    EXPECT_NE(static_cast<zCEventMessage*>(sent), a->command) << "a copy";
    EXPECT_EQ(sent->ref, "HERO");
    EXPECT_FLOAT_EQ(sent->minTime, 1.5f);
    EXPECT_EQ(sent->param, hero);
    EXPECT_EQ(a->runningCopy, sent);
    // The block holds its own reference beside the manager's, so it can still ask about the
    // message after the manager has dropped it.
    EXPECT_EQ(sent->GetRefCtr(), 2) << "the manager's and the block's";
    EXPECT_EQ(a->state, zCCSAtomicBlock::zCS_ATOMIC_RUNNING);

    a->Play(em);
    EXPECT_EQ(em->got.size(), 1u) << "a running block does not start again";
    EXPECT_FALSE(a->IsFinished(em));
    em->Done(sent);
    LogCapture cap;
    // The line about the finished message is filtered out at the usual level, so the filter is
    // opened before asking.
    zerr.SetFilterLevel(8);
    EXPECT_TRUE(a->IsFinished(em));
    EXPECT_EQ(cap.Count("B: CS: EVMsg EV_TST_A finished"), 1);
    EXPECT_EQ(a->runningCopy, nullptr);
    EXPECT_EQ(sent->GetRefCtr(), 1) << "the block let its copy go";
    // Asking again stays true without a running copy, because the state now answers. The message
    // count of 1 shows that the change to finished happens once.
    EXPECT_TRUE(a->IsFinished(em));
    EXPECT_EQ(cap.Count("finished"), 1) << "said once";
}

// The block waits only while its message is still in the manager's queue and has a time behaviour
// that is waited for. An assembled message lets it go on at once, and without a manager there is
// nobody to ask, so the answer is yes as well.
TEST_F(BlockTest, WhatHoldsAnAtomicBlockUp) {
    struct Case {
        const char* what;
        zTTimeBehavior tb;
        bool queued;
        bool withManager;
        bool finished;
    } cases[] = {
        {"a fixed-time message while queued", TBFix, true, true, false},
        {"an assembled message counts as done while queued", TBAssembled, true, true, true},
        {"a message out of the queue", TBFix, false, true, true},
        {"no manager to ask", TBFix, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCCSAtomicBlock* a = Own(Atomic("", 1, c.tb));
        SpyEM* em = Spy("S");
        a->Play(em);
        if (!c.queued) em->DoneAll();
        EXPECT_EQ(a->IsFinished(c.withManager ? em : nullptr) != 0, c.finished);
    }
}

// Without a manager nothing is sent and no copy is kept; the block goes straight to finished, so
// whoever waits for it is not held up.
TEST_F(BlockTest, AnAtomicBlockWithoutManagerOrWithAFinishedRunIsSkipped) {
    zCCSAtomicBlock* a = Own(Atomic("", 1));
    a->Play(nullptr);
    EXPECT_EQ(a->state, zCCSAtomicBlock::zCS_ATOMIC_FINISHED);
    EXPECT_EQ(a->runningCopy, nullptr);
    // the array forms: the first entry; an atomic block never asks an array
    zCCSAtomicBlock* b = Own(Atomic("", 1));
    SpyEM* first = Spy("F");
    zCArray<zCEventManager*> ems;
    ems.InsertEnd(first);
    ems.InsertEnd(Spy("G"));
    b->Play(ems, 5, 6);
    EXPECT_EQ(first->got.size(), 1u) << "the window is not used";
    // The message sent to the first manager has not been marked as done, yet the array form
    // answers yes. Whoever needs the real state has to ask with the single manager.
    EXPECT_TRUE(b->IsFinished(ems));
    zCCSAtomicBlock* c = Own(Atomic("", 1));
    // An empty array has no first entry and is treated like a missing manager.
    c->Play(zCArray<zCEventManager*>());
    EXPECT_EQ(c->state, zCCSAtomicBlock::zCS_ATOMIC_FINISHED);
}

// ---- editing --------------------------------------------------------------------------------

TEST_F(BlockTest, BlockCorrectionPutsTheEarliestChildFirstAtZero) {
    // Positions are fractions of the first child's time, so putting another child first changes
    // the unit of all of them. Each start is turned into seconds, moved so that the earliest is 0,
    // and divided by the new first child's time. In the second row A starts at 0.5 * 2 = 1 s and B
    // at 0.5 s; A then lies 0.5 s later, and 0.5 / 4 = 0.125. In the last row the old unit is 0,
    // so positions are seconds: 0.25 / 3 = 0.0833.
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> before; // position, minimum time
        std::vector<std::pair<float, const char*>> after;
    } cases[] = {
        {"same times", {{0.5f, 1}, {0.25f, 1}, {1.0f, 1}}, {{0.0f, "B"}, {0.25f, "A"}, {0.75f, "C"}}},
        // in units of 2 s: 1 s, 0.5 s, 2 s; re-expressed in units of 4 s
        {"the new focus child's unit",
         {{0.5f, 2}, {0.25f, 4}, {1.0f, 1}},
         {{0.0f, "B"}, {0.125f, "A"}, {0.375f, "C"}}},
        {"ties: the first", {{1, 1}, {0.5f, 1}, {0.5f, 1}}, {{0.0f, "B"}, {0.5f, "A"}, {0.0f, "C"}}},
        {"a focus child of no time", {{0.5f, 0}, {0.25f, 3}}, {{0.0f, "B"}, {0.0833333358f, "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* b = Own(new zCCSSyncBlock);
        char name[] = "A";
        // Role numbers begin at 10 and rise with the letters, so A, B and C carry 10, 11 and 12.
        // The expected number can then be worked out from the name wherever the child has moved.
        int role = 10;
        for (auto [pos, t] : c.before) {
            b->InsertBlock(new tstRecBlock(&log, name, t), role++);
            b->children[b->children.GetNum() - 1].position = pos;
            ++name[0];
        }
        b->BlockCorrection();
        ASSERT_EQ(b->GetNumOfChilds(), static_cast<int>(c.after.size()));
        for (int i = 0; i < b->GetNumOfChilds(); ++i) {
            auto* child = static_cast<tstRecBlock*>(b->GetChild(i));
            EXPECT_EQ(child->name, c.after[i].second) << i;
            EXPECT_NEAR(b->GetChildPos(i)->position, c.after[i].first, 1e-6f) << i;
            EXPECT_EQ(b->GetRoleNumOfChild(i), 10 + (child->name[0] - 'A')) << "the role numbers follow";
        }
    }
}

TEST_F(BlockTest, DeletingAChildReleasesItAndCorrectsTheRest) {
    auto* b = Own(new zCCSSyncBlock);
    for (int i = 0; i < 3; ++i)
        b->InsertBlock(new tstRecBlock(&log, i == 0 ? "A" : i == 1 ? "B" : "C", 1), i);
    b->children[0].position = 0.0f;
    b->children[1].position = 0.5f;
    b->children[2].position = 0.75f;
    zCCSBlockBase* first = b->GetChild(0);
    // The extra reference keeps the child alive past its removal, so that its count can still be
    // read. Creation and this call make 2, and the block gives up one.
    first->AddRef();
    b->DeleteChild(0);
    EXPECT_EQ(first->GetRefCtr(), 1) << "released by the block";
    first->Release();
    ASSERT_EQ(b->GetNumOfChilds(), 2);
    EXPECT_EQ(static_cast<tstRecBlock*>(b->GetChild(0))->name, "B");
    EXPECT_FLOAT_EQ(b->GetChildPos(0)->position, 0.0f);
    // With B first, everything moves forward by its 0.5: C goes from 0.75 to 0.25. The unit stays
    // 1 s because all children last equally long.
    EXPECT_FLOAT_EQ(b->GetChildPos(1)->position, 0.25f);
    EXPECT_EQ(b->GetRoleNumOfChild(0), 1);
    EXPECT_EQ(b->GetRoleNumOfChild(1), 2);
    // Only two children are left, so 2 is now one past the end.
    b->DeleteChild(2);
    b->DeleteChild(-1);
    EXPECT_EQ(b->GetNumOfChilds(), 2) << "an index naming no child does nothing";
    EXPECT_EQ(b->GetChild(2), nullptr);
    EXPECT_EQ(b->GetChildPos(-1), nullptr);
    EXPECT_EQ(b->GetRoleNumOfChild(5), -1);
}

TEST_F(BlockTest, ASyncBlockWhoseRoleListIsShorterNeverGoesOutOfRange) {
    auto* b = Own(new zCCSSyncBlock);
    for (int i = 0; i < 3; ++i)
        b->InsertBlock(new tstRecBlock(&log, "X", 1), i);
    // The higher index is removed first, since taking out 1 before 2 would leave no entry at 2.
    b->roleAss.RemoveOrderIndex(2);
    b->roleAss.RemoveOrderIndex(1); // as a file may give it: one role number for three children
    b->children[0].position = 1.0f;
    b->children[1].position = 0.5f;
    // Child 2 has no role number to move along with it. The list must neither be read past its end
    // nor grow to fit the children.
    b->BlockAsFocus(2);
    b->BlockCorrection();
    EXPECT_EQ(b->roleAss.GetNum(), 1);
    EXPECT_EQ(b->GetNumOfChilds(), 3);
    // an index beyond the role numbers but inside the children removes the child only
    b->DeleteChild(2);
    EXPECT_EQ(b->GetNumOfChilds(), 2);
    EXPECT_EQ(b->roleAss.GetNum(), 1);
    // A child without a role number answers -1, just as an index without a child does, so -1 alone
    // does not tell the two cases apart.
    EXPECT_EQ(b->GetRoleNumOfChild(1), -1);
    // beyond the children nothing happens to either
    b->DeleteChild(9);
    b->BlockAsFocus(9);
    EXPECT_EQ(b->GetNumOfChilds(), 2);
}

// NewBlock returns the index of the new child, and that is always the end here: the second call
// passes 3 and gets 1. The entry exists without a block in it, so GetChild may return null for a
// valid index. A plain block keeps no role numbers and answers -1 although 4 was passed.
TEST_F(BlockTest, NewAndInsertedChildrenGoToTheEndWithTheirRoles) {
    auto* plain = Own(new zCCSBlock);
    EXPECT_EQ(plain->NewBlock(-1, 5), 0);
    EXPECT_EQ(plain->NewBlock(3, 0), 1);
    EXPECT_EQ(plain->GetChild(0), nullptr) << "an empty child";
    zCCSAtomicBlock* a = Atomic("", 1);
    plain->InsertBlock(a, 4);
    EXPECT_EQ(plain->GetChild(2), a);
    EXPECT_EQ(plain->GetRoleNumOfChild(2), -1);

    auto* step = Own(new zCCSSyncBlock);
    EXPECT_EQ(step->NewBlock(0, 3), 0);
    step->InsertBlock(Atomic("", 1), 1);
    EXPECT_EQ(step->GetRoleNumOfChild(0), 3);
    EXPECT_EQ(step->GetRoleNumOfChild(1), 1);
    step->InsertBlock(Atomic("", 1), 4);
    // Role numbers above the given one move down by one, closing the gap a removed role leaves: 3,
    // 1, 4 become 2, 1, 3. The number equal to it is left as it is.
    step->AssignerCorrection(1);
    EXPECT_EQ(step->roleAss[0], 2);
    EXPECT_EQ(step->roleAss[1], 1);
    EXPECT_EQ(step->roleAss[2], 3);

    // the base class and the atomic block hold no children
    zCCSAtomicBlock* leaf = Own(Atomic("", 1));
    // The returned 0 does not mean that a first child was made; the count stays 0.
    EXPECT_EQ(leaf->NewBlock(0, 0), 0);
    EXPECT_EQ(leaf->GetNumOfChilds(), 0);
    EXPECT_EQ(leaf->GetChild(0), nullptr);
    EXPECT_EQ(leaf->GetRoleName(), "");
}

// ---- archive --------------------------------------------------------------------------------

TEST_F(BlockTest, BlocksRoundTripInEveryEncodingWithTheirEntryNames) {
    auto* step = Own(new zCCSSyncBlock);
    step->SetRoleName("STEP");
    step->InsertBlock(Atomic("HERO", 2), 1);
    auto* inner = new zCCSBlock;
    inner->SetRoleName("Inner");
    inner->InsertBlock(Atomic("CHEST", 0.5f), 0);
    step->InsertBlock(inner, 0);
    step->children[1].position = 0.75f;
    // The empty child still takes up a position and a role number, so both lists keep three
    // entries. In the ASCII text it appears as a null object.
    step->NewBlock(0, 2); // an empty child survives as one

    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(ModeName(mode));
        std::string text;
        zCObject* back = RoundTrip(step, mode, 0, &text);
        ASSERT_NE(back, nullptr);
        auto* s = dynamic_cast<zCCSSyncBlock*>(back);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetRoleName(), "STEP");
        ASSERT_EQ(s->GetNumOfChilds(), 3);
        EXPECT_FLOAT_EQ(s->GetChildPos(1)->position, 0.75f);
        EXPECT_EQ(s->GetChild(2), nullptr);
        ASSERT_EQ(s->roleAss.GetNum(), 3);
        EXPECT_EQ(s->roleAss[0], 1);
        EXPECT_EQ(s->roleAss[1], 0);
        EXPECT_EQ(s->roleAss[2], 2);
        auto* a = dynamic_cast<zCCSAtomicBlock*>(s->GetChild(0));
        ASSERT_NE(a, nullptr);
        auto* cmd = dynamic_cast<tstCmd*>(a->GetCommand());
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->ref, "HERO");
        auto* in = dynamic_cast<zCCSBlock*>(s->GetChild(1));
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->GetRoleName(), "Inner") << "block names keep their case";
        // The half second comes from the command inside the nested atomic block, so this one value
        // shows that both levels below were read.
        EXPECT_FLOAT_EQ(in->GetMinTime(), 0.5f);
        back->Release();
        if (mode == zARC_MODE_ASCII) {
            // Each entry is searched from the start of the text, so this checks presence only and
            // not the order.
            for (const char* entry :
                 {"blockName=string:STEP", "numOfBlocks=int:3", "subBlock0=float:0", "subBlock1=float:0.75",
                  "subBlock2=float:0", "[% null", "numOfAss=int:3", "roleAss0=int:1", "roleAss2=int:2",
                  "[% zCCSAtomicBlock 0 ", "[% zCCSSyncBlock 0 ", "[% zCCSBlock 0 "})
                EXPECT_NE(text.find(entry), std::string::npos) << entry;
        }
    }
}

TEST_F(BlockTest, AnArchiveWhoseBlocksDoNotAddUpIsRefused) {
    // a step with two atomic children as a template; each case spoils one thing
    const std::string good = AsciiHeader() + "[% zCCSSyncBlock 0 0]\n"
                                             "blockName=string:S\n"
                                             "numOfBlocks=int:2\n"
                                             "subBlock0=float:0\n"
                                             "[% zCCSAtomicBlock 0 1]\n"
                                             "[% tstCmd 0 2]\nsubType=enum:0\nref=string:A\n[]\n"
                                             "[]\n"
                                             "subBlock1=float:0.5\n"
                                             "[% zCCSAtomicBlock 0 3]\n[% null]\n[]\n"
                                             "numOfAss=int:2\n"
                                             "roleAss0=int:0\n"
                                             "roleAss1=int:1\n"
                                             "[]\n";
    // A row names the case, the piece of the template to replace, its replacement and the text
    // expected in the complaint. Counts are tried both below zero and far beyond what the archive
    // can hold, since the reader must refuse them before making room for the children. The
    // reference "-> 1" points back to the first child: accepted, the same block would have two
    // parents, each releasing it.
    const std::vector<tSpoil> spoils = {
        {"a negative count of children", "numOfBlocks=int:2", "numOfBlocks=int:-1", "numOfBlocks -1"},
        {"more children than the archive holds", "numOfBlocks=int:2", "numOfBlocks=int:2147483647",
         "numOfBlocks 2147483647 is more than the archive holds"},
        {"a child whose position is missing", "subBlock1=float:0.5\n", "", "the position of child 1"},
        {"a position that is no time", "subBlock1=float:0.5", "subBlock1=float:nan",
         "the position of child 1"},
        {"a negative position", "subBlock1=float:0.5", "subBlock1=float:-2", "the position of child 1"},
        {"a child that is no block", "[% zCCSAtomicBlock 0 3]\n[% null]\n[]\n", "[% zCVob 5 3]\n[]\n",
         "child 1 is a zCVob, no block"},
        {"a child read twice", "[% zCCSAtomicBlock 0 3]\n[% null]\n[]\n", "[% -> 1]\n",
         "child 1 is a block that has another parent"},
        {"a command that is no message", "[% tstCmd 0 2]\nsubType=enum:0\nref=string:A\n[]\n",
         "[% zCVob 5 2]\n[]\n", "an atomic block holds a zCVob in place of an event message"},
        {"a negative count of role numbers", "numOfAss=int:2", "numOfAss=int:-3", "numOfAss -3"},
        {"more role numbers than the archive holds", "numOfAss=int:2", "numOfAss=int:100000000",
         "numOfAss 100000000"},
        {"a negative role number", "roleAss1=int:1", "roleAss1=int:-1", "the role number of child 1"},
        {"a missing role number", "roleAss1=int:1\n", "", "the role number of child 1"},
    };
    int ok = 0;
    // The unspoiled template has to read first; otherwise a mistake in it would make every refusal
    // below pass for the wrong reason.
    zCObject* fine = ReadText(good, ok);
    ASSERT_NE(fine, nullptr) << "the template reads";
    EXPECT_EQ(ok, 1);
    fine->Release();
    ExpectEachSpoilRefused(good, spoils);
}

TEST_F(BlockTest, RefusalsHoldInTheBinaryEncodings) {
    auto* step = Own(new zCCSSyncBlock);
    step->SetRoleName("NB");
    step->InsertBlock(Atomic("A", 1), 0);
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        SCOPED_TRACE(ModeName(mode));
        // The writer stores the negative number without complaint, so the refusal comes from
        // reading it back.
        step->roleAss[0] = -4;
        int ok = 1;
        std::string bytes;
        zCObject* back = RoundTrip(step, mode, 0, &bytes, &ok);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(ok, 0);
        step->roleAss[0] = 0;
        // This second trip succeeds, and its bytes are the ones altered below.
        back = RoundTrip(step, mode, 0, &bytes, &ok);
        ASSERT_NE(back, nullptr);
        back->Release();
        // a count of children past the end of the archive: the block name "NB", then the count
        const std::string name("NB", 2);
        const std::size_t at = bytes.find(name);
        ASSERT_NE(at, std::string::npos);
        // The block name is the anchor, as its two letters can be found in the bytes. The count
        // follows directly in the plain binary form; in the other form three bytes come between
        // them.
        const std::size_t count = at + 2 + (mode == zARC_MODE_BINARY ? 0 : 3); // BIN_SAFE: type, name
        // The step has one child, so a 1 here confirms the offset before anything is overwritten.
        // If the layout changes, the test stops here instead of spoiling some other value.
        ASSERT_EQ(bytes[count], '\x01');
        // The count is stored with its lowest byte first, so the fourth byte is the highest.
        // Setting it to 0x40 turns 1 into 0x40000001, which is 1073741825, the number in the
        // expected message.
        bytes[count + 3] = '\x40';
        LogCapture cap;
        back = ReadText(bytes, ok);
        EXPECT_EQ(back, nullptr);
        if (back) back->Release();
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(cap.Count("numOfBlocks 1073741825 is more than the archive holds"), 1);
    }
}

} // namespace
