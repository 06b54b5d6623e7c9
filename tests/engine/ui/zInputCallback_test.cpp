// The key receiver list: order, raising, and a walk that survives receivers changing the list.
#include <gtest/gtest.h>

#include "engine/ui/zInputCallback.h"
#include "tests/engine/ui/zinput_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Registers recording receivers in the list that all zCInputCallback objects share, sends keys
// through DoEvents or GetInput, and compares the names in g_asked with the expected order. SetUp
// empties that record, and tests that send several keys clear it in between. As the list is static
// and outlives each test, every test has to take its receivers out again, which TearDown checks.
std::vector<std::string> g_asked;

struct Receiver final : zCInputCallback {
    explicit Receiver(std::string n) : name(std::move(n)) {}
    int HandleEvent(int key) override {
        g_asked.push_back(name);
        lastKey = key;
        // A set onEvent replaces consume altogether. A nonzero result consumes the key and ends
        // the walk.
        return onEvent ? onEvent() : consume;
    }
    std::string name;
    int consume = 0;
    int lastKey = 0;
    std::function<int()> onEvent;
};

// A device that hands out queued keys and counts its polls.
struct FeedInput : inputtest::BareInput {
    std::vector<unsigned short> keys;
    int polls = 0;
    int lastRepeat = -1, lastDelayFirst = -1;
    unsigned short GetKey(int repeat, int delayFirst) override {
        lastRepeat = repeat;
        lastDelayFirst = delayFirst;
        // Zero stands for no key, so an empty queue looks like an idle keyboard.
        if (keys.empty()) return 0;
        unsigned short k = keys.front();
        keys.erase(keys.begin());
        return k;
    }
    void ProcessInputEvents() override { ++polls; }
};

struct Receivers : ::testing::Test {
    Receiver r1{"R1"}, r2{"R2"}, r3{"R3"};
    void SetUp() override { g_asked.clear(); }
    // Runs before the fixture's members are destroyed, so a receiver left enabled fails here even
    // though its destructor would remove it later.
    void TearDown() override { EXPECT_EQ(zCInputCallback::inputList.GetNumInList(), 0); }
    // Each newly enabled receiver goes to the front, so the asking order becomes R3, R2, R1.
    void EnableAll() {
        r1.SetEnableHandleEvent(1);
        r2.SetEnableHandleEvent(1);
        r3.SetEnableHandleEvent(1);
    }
    static std::vector<std::string> Order() {
        std::vector<std::string> names;
        // Starts at next because inputList itself is only the head and carries no receiver.
        for (auto* n = zCInputCallback::inputList.next; n; n = n->next)
            names.push_back(static_cast<Receiver*>(n->data)->name);
        return names;
    }
    // Disabling an unregistered receiver does nothing, so this works whichever of the three are
    // still enabled.
    void DisableAll() {
        for (Receiver* r : {&r1, &r2, &r3})
            r->SetEnableHandleEvent(0);
    }
};

using Names = std::vector<std::string>;

TEST_F(Receivers, TheLastEnabledIsAskedFirstUntilOneConsumes) {
    EXPECT_EQ(r1.GetEnableHandleEvent(), 0);
    EnableAll();
    EXPECT_EQ(zCInputCallback::DoEvents(7), 0);
    EXPECT_EQ(g_asked, (Names{"R3", "R2", "R1"}));
    g_asked.clear();
    r2.consume = 1;
    EXPECT_EQ(zCInputCallback::DoEvents(0x1E), 1);
    EXPECT_EQ(g_asked, (Names{"R3", "R2"}));
    EXPECT_EQ(r2.lastKey, 0x1E);
    DisableAll();
}

TEST_F(Receivers, EnablingAgainKeepsThePlaceRaisingMovesToTheFront) {
    EnableAll();
    r2.SetEnableHandleEvent(1);
    EXPECT_EQ(Order(), (Names{"R3", "R2", "R1"}));
    r2.SetHandleEventTop();
    EXPECT_EQ(Order(), (Names{"R2", "R3", "R1"}));
    r1.SetEnableHandleEvent(0);
    EXPECT_EQ(r1.GetEnableHandleEvent(), 0);
    r1.SetEnableHandleEvent(0); // not registered: nothing
    r1.SetHandleEventTop();     // an unregistered receiver joins at the front
    EXPECT_EQ(Order(), (Names{"R1", "R2", "R3"}));
    DisableAll();
}

TEST_F(Receivers, DestroyingARegisteredReceiverRemovesIt) {
    EnableAll();
    {
        // Never disabled by hand: the end of the block destroys it, and the destructor has to
        // unlink it.
        Receiver temp("T");
        temp.SetEnableHandleEvent(1);
        EXPECT_EQ(Order().front(), "T");
    }
    EXPECT_EQ(Order(), (Names{"R3", "R2", "R1"}));
    DisableAll();
}

TEST_F(Receivers, ReceiversChangingTheListDuringTheWalk) {
    struct Case {
        const char* what;
        std::function<void(Receivers&)> arrange; // sets r3's action; r3 is asked first
        Names asked;
        Names orderAfter;
    };
    const Case cases[] = {
        {"disables itself",
         [](Receivers& t) {
             // R3 leaves the list while it is being asked, and the walk must still find its way to
             // R2.
             t.r3.onEvent = [&t] {
                 t.r3.SetEnableHandleEvent(0);
                 return 0;
             };
         },
         {"R3", "R2", "R1"},
         {"R2", "R1"}},
        {"raises itself",
         [](Receivers& t) {
             // R3 is at the front already; raising it must not get it asked a second time for the
             // same key.
             t.r3.onEvent = [&t] {
                 t.r3.SetHandleEventTop();
                 return 0;
             };
         },
         {"R3", "R2", "R1"},
         {"R3", "R2", "R1"}},
        {"disables the next",
         [](Receivers& t) {
             t.r3.onEvent = [&t] {
                 t.r2.SetEnableHandleEvent(0);
                 return 0;
             };
         },
         {"R3", "R1"},
         {"R3", "R1"}},
        {"raises a later one",
         [](Receivers& t) {
             // R1 moves to a place the walk has passed, yet it still gets this key, in its old
             // turn after R2.
             t.r3.onEvent = [&t] {
                 t.r1.SetHandleEventTop();
                 return 0;
             };
         },
         {"R3", "R2", "R1"},
         {"R1", "R3", "R2"}},
        {"re-enables the next after removing it",
         [](Receivers& t) {
             // Removal and return put R2 at the front, but since it was waiting when the walk
             // began it is asked once, where it stood before.
             t.r3.onEvent = [&t] {
                 t.r2.SetEnableHandleEvent(0);
                 t.r2.SetEnableHandleEvent(1);
                 return 0;
             };
         },
         {"R3", "R2", "R1"},
         {"R2", "R3", "R1"}},
    };
    for (const Case& c : cases) {
        EnableAll();
        g_asked.clear();
        c.arrange(*this);
        EXPECT_EQ(zCInputCallback::DoEvents(1), 0) << c.what;
        EXPECT_EQ(g_asked, c.asked) << c.what;
        EXPECT_EQ(Order(), c.orderAfter) << c.what;
        r3.onEvent = nullptr;
        // Emptying the list lets the next EnableAll build the same R3, R2, R1 order, whatever this
        // case left behind.
        DisableAll();
    }
}

TEST_F(Receivers, AReceiverEnabledDuringTheWalkWaitsForTheNextKey) {
    Receiver late("L");
    r2.SetEnableHandleEvent(1);
    r2.onEvent = [&late] {
        // Joins at the front, which the walk has passed. Unlike a receiver that is removed and
        // enabled again, it was not in the list when the walk began.
        late.SetEnableHandleEvent(1);
        return 0;
    };
    zCInputCallback::DoEvents(1);
    EXPECT_EQ(g_asked, (Names{"R2"}));
    r2.onEvent = nullptr;
    g_asked.clear();
    zCInputCallback::DoEvents(2);
    EXPECT_EQ(g_asked, (Names{"L", "R2"}));
    r2.SetEnableHandleEvent(0);
    late.SetEnableHandleEvent(0);
}

// The sanitizer build catches any read of a node or receiver after it is gone.
TEST_F(Receivers, AReceiverDestroyedDuringTheWalkIsNeverTouched) {
    // On the heap so that a callback can delete it. Enabled between r1 and r2, it is next in line
    // when R2 is asked.
    auto* doomed = new Receiver("D");
    r1.SetEnableHandleEvent(1);
    doomed->SetEnableHandleEvent(1);
    r2.SetEnableHandleEvent(1);
    r2.onEvent = [&doomed] {
        delete doomed; // the walk's next receiver
        doomed = nullptr;
        return 0;
    };
    EXPECT_EQ(zCInputCallback::DoEvents(3), 0);
    EXPECT_EQ(g_asked, (Names{"R2", "R1"}));
    r2.onEvent = nullptr;
    // The second key shows that the links around the deleted receiver were left intact.
    g_asked.clear();
    EXPECT_EQ(zCInputCallback::DoEvents(3), 0);
    EXPECT_EQ(g_asked, (Names{"R2", "R1"}));
    r1.SetEnableHandleEvent(0);
    r2.SetEnableHandleEvent(0);
}

TEST_F(Receivers, NestedWalksKeepTheirOwnPlace) {
    EnableAll();
    int depth = 0;
    r2.onEvent = [&depth, this] {
        // Only the outer call starts another walk; the inner one finds depth at 1 and returns,
        // which ends the recursion.
        if (depth++ == 0) {
            r1.SetEnableHandleEvent(0); // parked while both walks run
            zCInputCallback::DoEvents(9);
        }
        return 0;
    };
    zCInputCallback::DoEvents(8);
    // The outer walk asks R3 and R2, the inner one R3 and R2 again. R1 was disabled before either
    // reached it, so neither asks it.
    EXPECT_EQ(g_asked, (Names{"R3", "R2", "R3", "R2"}));
    r2.onEvent = nullptr;
    DisableAll();
}

TEST_F(Receivers, GetInputOffersOneKeyPerPassAndAlwaysPolls) {
    FeedInput device;
    // The global device has to be put back before the local one goes out of scope, or zinput would
    // be left dangling.
    zCInput* saved = zinput;
    zinput = &device;
    r1.SetEnableHandleEvent(1);
    r1.consume = 1;
    device.keys = {0x1C, 0x1E};
    zCInputCallback::GetInput();
    EXPECT_EQ(device.lastRepeat, 1);
    EXPECT_EQ(device.lastDelayFirst, 1);
    EXPECT_EQ(g_asked, (Names{"R1"}));
    // The second queued key stays in the device until the next pass, although the first was
    // consumed.
    EXPECT_EQ(r1.lastKey, 0x1C);
    EXPECT_EQ(device.polls, 1);
    zCInputCallback::GetInput();
    zCInputCallback::GetInput(); // no key: nobody is asked, the device still polls
    EXPECT_EQ(g_asked, (Names{"R1", "R1"}));
    EXPECT_EQ(r1.lastKey, 0x1E);
    EXPECT_EQ(device.polls, 3);
    zinput = saved;
    r1.SetEnableHandleEvent(0);
}

} // namespace
