// Cutscene properties: the defaults, the distance and range checks at their limits, the role
// checks, the archive (the name in save games only) and the debug lines.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/cutscene/zCCSProps.h"

using namespace cstest;

namespace {

TEST(CutsceneProps, ANewObjectHasTheDefaults) {
    zCCSProps p;
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.csLoop, 0);
    EXPECT_EQ(p.globalCutscene, 0);
    // The distance and range defaults, 500 and 2000, appear again as text in the expected debug
    // lines further down; changing them here means changing them there.
    EXPECT_FLOAT_EQ(p.distance, 500.0f);
    EXPECT_EQ(p.hasToBeTriggerd, 0);
    EXPECT_FLOAT_EQ(p.range, 2000.0f);
    EXPECT_EQ(p.playToEnd, 0);
    EXPECT_EQ(p.numLockedBlocks, 0);
    EXPECT_EQ(p.StageName, "");
    EXPECT_EQ(p.scriptFuncOnStop, "");
    EXPECT_EQ(p.runBehaviour, zCCSProps::RUN_ALWAYS);
    EXPECT_EQ(p.runBehaviourValue, 0);
}

// Both checks include the limit itself: 500 against 500 passes and 500.5 fails. A limit of -1
// switches the check off, whereas 0 is a real limit that lets only 0 through.
TEST(CutsceneProps, DistanceAndRangeAcceptWhatLiesWithinTheirLimit) {
    struct Case {
        const char* what;
        float limit;
        int playToEnd;
        float dist;
        int distanceOk;
        int rangeOk;
    } cases[] = {
        {"inside", 500, 0, 499.5f, 1, 1},
        {"exactly at the limit", 500, 0, 500, 1, 1},
        {"beyond", 500, 0, 500.5f, 0, 0},
        {"no limit", -1, 0, 1e30f, 1, 1},
        {"a limit of 0 takes exactly 0", 0, 0, 0, 1, 1},
        {"a limit of 0 refuses a little more", 0, 0, 0.01f, 0, 0},
        {"playing to the end ignores the camera distance", 10, 1, 1e6f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCCSProps p;
        // Both fields get the same limit, so where the two answers differ the cause can only be
        // playToEnd. That happens in the last row: 1e6 against 10 passes the distance check and
        // fails the range check.
        p.distance = p.range = c.limit;
        p.playToEnd = c.playToEnd;
        EXPECT_EQ(p.CheckDistance(c.dist), c.distanceOk);
        EXPECT_EQ(p.CheckRange(c.dist), c.rangeOk);
    }
}

TEST(CutsceneProps, TheEnginesPropertiesAcceptEveryVobAndReasonAnInterrupt) {
    zCCSProps p;
    zCCSRole role("X");
    auto* vob = new zCVob;
    EXPECT_EQ(p.CheckRole(&role, vob), 1);
    EXPECT_EQ(p.AcceptRole(&role, vob), 1);
    // A role without an object is accepted as well, so acceptance here says nothing about whether
    // the role is filled.
    EXPECT_EQ(p.AcceptRole(&role, nullptr), 1);
    // The code is 2 although every check before it accepted; it does not reflect the outcome of
    // those calls.
    EXPECT_EQ(p.GetCheckRoleResult(), 2);
    vob->Release();
}

// Every field gets a value that differs from its default, so an entry lost on the way would come
// back as the default and fail the comparison.
TEST(CutsceneProps, TheNameIsArchivedInSaveGamesOnly) {
    auto* p = new zCCSProps;
    p->name = "INTRO.CS";
    p->csLoop = 1;
    p->globalCutscene = 1;
    p->distance = -1;
    p->hasToBeTriggerd = 1;
    p->range = 750.25f;
    p->playToEnd = 1;
    p->numLockedBlocks = 2;
    p->StageName = "CAMP";
    p->scriptFuncOnStop = "ON_INTRO_END";
    p->runBehaviour = zCCSProps::RUN_PERDAY;
    p->runBehaviourValue = 3;
    for (zTArchiveMode mode : kAllModes)
        for (int saveGame : {0, 1}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + (saveGame ? " save game" : ""));
            auto* back = dynamic_cast<zCCSProps*>(RoundTrip(p, mode, saveGame));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->name, saveGame ? "INTRO.CS" : "");
            EXPECT_EQ(back->csLoop, 1);
            EXPECT_EQ(back->globalCutscene, 1);
            EXPECT_FLOAT_EQ(back->distance, -1);
            EXPECT_EQ(back->hasToBeTriggerd, 1);
            EXPECT_FLOAT_EQ(back->range, 750.25f);
            // It was set to 1 above, yet it comes back as the default 0 in save games too, unlike
            // the name.
            EXPECT_EQ(back->playToEnd, 0) << "run-time state";
            EXPECT_EQ(back->numLockedBlocks, 2);
            EXPECT_EQ(back->StageName, "CAMP");
            EXPECT_EQ(back->scriptFuncOnStop, "ON_INTRO_END");
            EXPECT_EQ(back->runBehaviour, zCCSProps::RUN_PERDAY);
            EXPECT_EQ(back->runBehaviourValue, 3);
            back->Release();
        }
    // the entries in their order, and the choices a property view shows
    std::string text;
    // The save game form is used because it alone contains the name, which the list below expects
    // as its first entry.
    zCObject* back = RoundTrip(p, zARC_MODE_ASCII, 1, &text);
    back->Release();
    const char* order[] = {"name=string:INTRO.CS",
                           "globalCutscene=bool:1",
                           "csLoop=bool:1",
                           "hasToBeTriggerd=bool:1",
                           "distance=float:-1",
                           "range=float:750.25",
                           "numLockedBlocks=int:2",
                           "runBehaviour=enum:3",
                           "runBehaviourValue=int:3",
                           "StageName=string:CAMP",
                           "scriptFuncOnStop=string:ON_INTRO_END"};
    std::size_t at = 0;
    for (const char* entry : order) {
        const std::size_t found = text.find(entry, at);
        EXPECT_NE(found, std::string::npos) << entry;
        // A missing entry leaves the search position where it was, so one failure is reported by
        // itself and the entries after it are still checked. With npos as the start, every later
        // search would fail too.
        at = found == std::string::npos ? at : found;
    }
    // This replaces the text with the property form, written without the save game flag. The
    // choices are counted from 0, so the closing 3 selects RUN_PERDAY, the value set above.
    RoundTrip(p, zARC_MODE_ASCII_PROPS, 0, &text)->Release();
    EXPECT_NE(text.find("runBehaviour=enum;RUN_ALWAYS;RUN_TIMES;RUN_PERHOUR;RUN_PERDAY:3"),
              std::string::npos);

    // reading a cutscene file's properties leaves a name given before
    zCArchiveStreamMemory stream(text.data(), text.size());
    // The text in the stream has no name entry, since it was not written as a save game. Reading
    // into an object that already has a name must then leave that name alone, while StageName
    // shows that the rest was really read.
    auto* named = new zCCSProps;
    named->name = "KEPT.CS";
    zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(in, nullptr);
    // Passing the object makes the archiver fill it in place instead of creating a new one, which
    // is what lets the earlier name survive.
    in->ReadObject(named);
    in->Close();
    in->Release();
    EXPECT_EQ(named->name, "KEPT.CS");
    EXPECT_EQ(named->StageName, "CAMP");
    named->Release();
    p->Release();
}

// Rows with several lines describe the complete output in its order; rows with one line only look
// at the last line, the run behaviour. The negative answers for global and loop appear at level 5,
// the positive ones at level 1, and a cutscene that needs no trigger gets no line about it.
TEST(CutsceneProps, TheDebugLinesSayWhatKindOfCutsceneItIs) {
    struct Case {
        const char* what;
        int global, loop, triggered, behaviour, value;
        std::vector<std::string> lines;
    } cases[] = {
        {"an ambient cutscene at level 5",
         0,
         0,
         0,
         zCCSProps::RUN_ALWAYS,
         0,
         {"Info:  5 B: CS: - is an ambient cutscene.", "Info:  5 B: CS: - doesn't loop.",
          "Info:  1 B: CS: - distance: 500", "Info:  1 B: CS: - range: 2000",
          "Info:  1 B: CS: - runBehaviour: RUN_ALWAYS"}},
        {"a global looping triggered cutscene",
         1,
         1,
         1,
         zCCSProps::RUN_TIMES,
         2,
         {"Info:  1 B: CS: - is a global cutscene.", "Info:  1 B: CS: - loops.",
          "Info:  1 B: CS: - has to be triggered.", "Info:  1 B: CS: - distance: 500",
          "Info:  1 B: CS: - range: 2000", "Info:  1 B: CS: - runBehaviour: 2 times"}},
        {"per hour",
         0,
         0,
         0,
         zCCSProps::RUN_PERHOUR,
         4,
         {"Info:  1 B: CS: - runBehaviour: 4 times per hour"}},
        {"per day", 0, 0, 0, zCCSProps::RUN_PERDAY, 1, {"Info:  1 B: CS: - runBehaviour: 1 times per day"}},
        {"an unknown behaviour", 0, 0, 0, 7, 1, {"Info:  1 B: CS: - runBehaviour: unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCCSProps p;
        p.globalCutscene = c.global;
        p.csLoop = c.loop;
        p.hasToBeTriggerd = c.triggered;
        p.runBehaviour = c.behaviour;
        p.runBehaviourValue = c.value;
        p.name = "SECRET";
        p.StageName = "STAGE";
        LogCapture cap;
        // The default-like first row expects lines of level 5, so the filter has to be opened
        // beyond that.
        zerr.SetFilterLevel(10);
        p.PrintDebugInfo();
        std::vector<std::string> lines;
        // Whatever follows " .... " is cut off before comparing. A line without that mark is kept
        // whole, because substr with npos as its length takes everything.
        for (const std::string& l : cap.lines)
            lines.push_back(l.substr(0, l.find(" .... ")));
        if (c.lines.size() == 1) {
            EXPECT_EQ(lines.back(), c.lines[0]);
        } else {
            EXPECT_EQ(lines, c.lines);
        }
        // The search runs over the captured lines as they were, so the tail that was cut off for
        // the comparison is covered too.
        for (const std::string& l : cap.lines)
            EXPECT_EQ(l.find("SECRET"), std::string::npos) << "the name is not printed";
    }
}

} // namespace
