// The history pool's entries: the run behaviours as a table of starts and stops, the flags,
// the archive with its upper-cased name and the debug lines.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/cutscene/zCCSPool.h"

using namespace cstest;

namespace {

// Each row is a script played on a fresh item, with one expected answer per step. The answers
// follow from comparing numPlayed with the limit. With RUN_TIMES and 3, the second start leaves 2
// of 3 used and the item is still allowed; the third makes it 3 and refuses. The refusal comes
// with the start itself, before the stop.
TEST(CutscenePoolItem, RunBehavioursAllowAndDeactivateByTheirCounts) {
    // every step: a counted start ("start"), the stop after it ("stop"), or a new period ("reset")
    struct Case {
        const char* what;
        zCCSProps::zTCSRunBehaviour behaviour;
        int value;
        std::vector<std::string> steps;
        std::vector<int> allowedAfter; // IsAllowedToPlay after each step
        // Only a RUN_TIMES row whose count is used up expects 1 here. The hourly and daily rows
        // end with 0 even though their limit was reached on the way, because a new period must be
        // able to open the item again.
        int deactivated;
    } cases[] = {
        {"always", zCCSProps::RUN_ALWAYS, 0, {"start", "stop", "start", "stop", "start"}, {1, 1, 1, 1, 1}, 0},
        {"once", zCCSProps::RUN_TIMES, 1, {"start", "stop"}, {0, 0}, 1},
        {"three times plays three times",
         zCCSProps::RUN_TIMES,
         3,
         {"start", "stop", "start", "stop", "start", "stop"},
         {1, 1, 1, 1, 0, 0},
         1},
        {"three times, two played",
         zCCSProps::RUN_TIMES,
         3,
         {"start", "stop", "start", "stop"},
         {1, 1, 1, 1},
         0},
        {"no run at all", zCCSProps::RUN_TIMES, 0, {}, {}, 0},
        {"twice per hour",
         zCCSProps::RUN_PERHOUR,
         2,
         {"start", "stop", "start", "stop", "reset", "start"},
         {1, 1, 0, 0, 1, 1},
         0},
        {"once per day", zCCSProps::RUN_PERDAY, 1, {"start", "stop", "reset"}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCCSPoolItem item;
        const int value = c.value;
        item.SetRunBehaviour(c.behaviour, value);
        // RUN_ALWAYS ignores its value, so 0 still allows a run. For the counted behaviours 0
        // means that not even the first run is allowed.
        EXPECT_EQ(item.IsAllowedToPlay(), c.behaviour == zCCSProps::RUN_ALWAYS || c.value > 0 ? 1 : 0)
            << "before any run";
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] == "start") {
                ++item.numPlayed;
                ++item.totalPlayed;
            } else if (c.steps[i] == "stop") {
                item.TestedDeactivation();
            } else {
                // A new period clears the period counter alone; totalPlayed goes on counting. In
                // the "twice per hour" row this takes numPlayed from 2 back to 0, and the next
                // start makes it 1 of 2, which is still allowed.
                item.numPlayed = 0;
            }
            EXPECT_EQ(item.IsAllowedToPlay(), c.allowedAfter[i]) << "after step " << i;
        }
        EXPECT_EQ(item.deactivated, c.deactivated);
        // No row uses -1, so the check below also proves that the call wrote the value through its
        // argument.
        int v = -1;
        EXPECT_EQ(item.GetRunBehaviour(v), c.behaviour);
        EXPECT_EQ(v, c.value);
    }
}

TEST(CutscenePoolItem, DeactivationIsForGoodAndInitClearsTheCounters) {
    zCCSPoolItem item;
    const int once = 1;
    item.SetRunBehaviour(zCCSProps::RUN_TIMES, once);
    item.numPlayed = 1;
    item.TestedDeactivation();
    EXPECT_EQ(item.deactivated, 1);
    const int more = 5;
    // Raising the limit to 5 makes the count 1 of 5, which would not deactivate a fresh item. The
    // mark set under the old limit stays all the same, and Init is what takes it away.
    item.SetRunBehaviour(zCCSProps::RUN_TIMES, more);
    item.TestedDeactivation();
    EXPECT_EQ(item.deactivated, 1) << "never cleared by a test";
    item.totalPlayed = 4;
    item.SetFlags(3);
    item.Init();
    EXPECT_EQ(item.deactivated, 0);
    EXPECT_EQ(item.numPlayed, 0);
    EXPECT_EQ(item.totalPlayed, 0);
    EXPECT_EQ(item.flags, 0);
    EXPECT_EQ(item.GetRunBehaviour(), zCCSProps::RUN_TIMES) << "the behaviour stays";
}

// A mask matches only when all its bits are set: flags 1 against mask 3 gives 0, since bit 2 is
// absent. Mask 0 asks for nothing and so matches even an item without flags.
TEST(CutscenePoolItem, FlagsAreSetClearedAndTestedAsMasks) {
    struct Case {
        int flags, mask, has;
    } cases[] = {{0, 0, 1}, {3, 3, 1}, {1, 3, 0}, {2, 3, 0}, {2, 2, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        zCCSPoolItem item;
        item.flags = c.flags;
        EXPECT_EQ(item.HasFlags(c.mask), c.has) << c.flags << " & " << c.mask;
    }
    zCCSPoolItem item;
    item.SetFlags(zCCSPoolItem::zCS_POOL_STARTED);
    item.SetFlags(zCCSPoolItem::zCS_POOL_RUNNING);
    EXPECT_EQ(item.flags, 3);
    // Going from 3 to 2 shows that the running flag is bit 1 and that clearing it leaves the
    // started bit alone.
    item.ClrFlags(zCCSPoolItem::zCS_POOL_RUNNING);
    EXPECT_EQ(item.flags, 2);
}

TEST(CutscenePoolItem, TheItemRoundTripsWithItsNameUpperCaseAndWithoutTheTotal) {
    auto* item = new zCCSPoolItem;
    // The name is the item's own zSTRING base, so the cast assigns the text without touching the
    // counters or flags.
    static_cast<zSTRING&>(*item) = "intro.cs";
    const int value = 4;
    item->SetRunBehaviour(zCCSProps::RUN_PERHOUR, value);
    item->numPlayed = 2;
    item->totalPlayed = 9;
    item->deactivated = 1;
    item->flags = 2;
    for (zTArchiveMode mode : kAllModes)
        for (int saveGame : {0, 1}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + (saveGame ? " save game" : ""));
            std::string text;
            auto* back = dynamic_cast<zCCSPoolItem*>(RoundTrip(item, mode, saveGame, &text));
            ASSERT_NE(back, nullptr);
            // The item was named in lower case, and the ASCII text checked below still holds
            // "intro.cs". The upper case therefore comes from reading, not from writing.
            EXPECT_EQ(static_cast<const zSTRING&>(*back), "INTRO.CS");
            EXPECT_EQ(back->GetRunBehaviour(), zCCSProps::RUN_PERHOUR);
            EXPECT_EQ(back->runBehaviourValue, 4);
            EXPECT_EQ(back->numPlayed, 2);
            EXPECT_EQ(back->totalPlayed, 0) << "not archived";
            EXPECT_EQ(back->deactivated, 1);
            EXPECT_EQ(back->flags, 2);
            back->Release();
            if (mode == zARC_MODE_ASCII) {
                // Each search begins where the last entry was found, so the entries must also
                // stand in this order.
                std::size_t at = 0;
                for (const char* entry :
                     {"itemName=string:intro.cs", "runBehaviour=enum:2", "runBehaviourValue=int:4",
                      "numPlayed=int:2", "deactivated=int:1", "flags=int:2"}) {
                    const std::size_t found = text.find(entry, at);
                    ASSERT_NE(found, std::string::npos) << entry;
                    at = found;
                }
            }
        }
    zCClassDef* def = zCClassDef::GetClassDef("zCCSPoolItem");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(item->_GetClassDef(), def);
    item->Release();
}

TEST(CutscenePoolItem, TheDebugLinesNameTheItemInABlock) {
    zCCSPoolItem item;
    static_cast<zSTRING&>(item) = "INTRO.CS";
    item.numPlayed = 3;
    LogCapture cap;
    zerr.SetFilterLevel(10);
    // The depth is compared with its value before the call rather than with 0, so the check holds
    // whatever blocks are already open.
    const int depth = zerr.GetBlockDepth();
    item.PrintDebugInfo();
    ASSERT_EQ(cap.lines.size(), 2u);
    EXPECT_NE(cap.lines[0].find("Info:  1 B: CS: Cutscene \"INTRO.CS\" in history-pool"), std::string::npos);
    EXPECT_NE(cap.lines[1].find("Info:  1 B:   CS: num of runs: 3"), std::string::npos) << "inside the block";
    EXPECT_EQ(zerr.GetBlockDepth(), depth) << "closed again";
    // The extra line comes between the heading and the number of runs, which is why it is looked
    // for at index 1 of three.
    item.deactivated = 1;
    cap.lines.clear();
    item.PrintDebugInfo();
    ASSERT_EQ(cap.lines.size(), 3u);
    EXPECT_NE(cap.lines[1].find("B:   CS: *** deactivated ***"), std::string::npos);
}

} // namespace
