// The character's message dispatcher, with spies in its handler table: routing by class and
// sub-type, what is marked deleted, unknown classes, the message-AI switch and throttle, the
// sub-types carried out at once, cutscene start and stop for an actor, and a thrown mob's touch.
#include "tests/game/npc/npc_fixture.h"

#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc_Messages.h"

#include <string>
#include <vector>

namespace {

using namespace npctest;

// What the spies saw, as "class:sub-type", and what they answer.
struct Spy {
    // The handler tables hold plain function pointers, which cannot carry state, so the spies
    // write to this one static list. It outlives a test: SetUp empties it, and a test that
    // compares several dispatches clears it in between.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // What each spy returns to the dispatcher: 1 means the job is finished, 0 means it wants to be
    // called again. It is handed out by reference so that a test can assign to it.
    static int& Result() {
        static int result = 1;
        return result;
    }
};

// Declared without a general definition, so a spy for a message class that has no specialisation
// below fails to link. The strings must match the tags in kRules, because the expected calls are
// built from those.
template <class M> const char* Tag();
template <> const char* Tag<oCMsgDamage>() {
    return "damage";
}
template <> const char* Tag<oCMsgMovement>() {
    return "movement";
}
template <> const char* Tag<oCMsgAttack>() {
    return "attack";
}
template <> const char* Tag<oCMsgConversation>() {
    return "conversation";
}
template <> const char* Tag<oCMsgWeapon>() {
    return "weapon";
}
template <> const char* Tag<oCMsgManipulate>() {
    return "manipulate";
}
template <> const char* Tag<oCMsgUseItem>() {
    return "useItem";
}
template <> const char* Tag<oCMsgState>() {
    return "state";
}
template <> const char* Tag<oCMsgMagic>() {
    return "magic";
}

// One instance per message class, with the exact signature of that class's table entries. The call
// is logged before the answer is given, so a job that is kept shows up as well.
template <class M> int SpyHandler(oCNpc*, M* msg) {
    Spy::Calls().push_back(std::string(Tag<M>()) + ":" + std::to_string(msg->GetSubType()));
    return Spy::Result();
}

// Both M and N are deduced from the array passed in, so a table that grows is still filled to its
// end and no entry stays null.
template <class M, int N> void FillSpies(int (*(&table)[N])(oCNpc*, M*)) {
    for (auto& entry : table)
        entry = &SpyHandler<M>;
}

// A character whose operations report what the dispatcher asked of them.
class SpyNpc : public oCNpc {
public:
    void CloseInventory() override { Spy::Calls().push_back("closeInventory " + GetName(0).ToStdString()); }
    // Standing up is expected with the arguments 0 and 1, which give the plain entry. With other
    // values the entry ends in "(other)", so a comparison with the plain text fails.
    void StandUp(int keepWalking, int withTransition) override {
        Spy::Calls().push_back("standUp " + GetName(0).ToStdString() +
                               (keepWalking == 0 && withTransition == 1 ? "" : " (other)"));
    }
    void StopRunningOU() override { Spy::Calls().push_back("stopRunningOU " + GetName(0).ToStdString()); }
    // Only records the call and does not go on to the base class, so the actor stays outside the
    // world. That is why a second cutscene start asks for it again.
    void Enable(zVEC3& pos) override {
        ++enabled;
        enabledAt = pos;
    }
    // Keeps the arguments and leaves out the base class, so a hit costs no hit points here. The
    // using line below keeps the base class's other overloads visible, which this override would
    // otherwise hide.
    void OnDamage(zCVob* other, zCVob* instigator, float damage, int type, const zVEC3& hit) override {
        damages.push_back({other, instigator, damage, type, hit});
    }
    using oCNpc::OnDamage;
    // The pointers are borrowed without a reference, so an entry may be read only while the test
    // still holds the objects.
    struct Damage {
        zCVob* other;
        zCVob* instigator;
        float damage;
        int type;
        zVEC3 hit;
    };
    int enabled = 0;
    zVEC3 enabledAt;
    std::vector<Damage> damages;
};

// A controller that counts the stopped turns.
class SpyAI : public oCAIHuman {
public:
    // Logs no name, since a controller is not asked whose it is; the place of the entry among the
    // named ones shows the order.
    void StopTurnAnis() override { Spy::Calls().push_back("stopTurnAnis"); }
};

class SpyBook : public oCMag_Book {
public:
    // The character is kept only to ask about its movement frame. It is not passed to the base
    // class, so the owner a test reads later does not come from this constructor.
    explicit SpyBook(oCNpc* npc) : npc(npc) {}
    // Notes whether the character's movement frame was open at the moment of the call, which could
    // not be told afterwards because the dispatcher opens the frame again.
    void Open(int remove) override {
        log.push_back("open " + std::to_string(remove) + (npc->IsInMovement() ? " in movement" : ""));
    }
    void Close(int remove) override { log.push_back("close " + std::to_string(remove)); }
    void Left() override { log.push_back("left"); }
    void Right() override { log.push_back("right"); }
    void SetFrontSpell(int key) override { log.push_back("front " + std::to_string(key)); }
    void StartInvestEffect(zCVob*, int level, int mana, int param) override {
        log.push_back("invest " + std::to_string(level) + " " + std::to_string(mana) + " " +
                      std::to_string(param));
    }
    // Only the x coordinate is logged, cut to a whole number, so a target of (12, 0, 0) reads
    // "cast 12".
    void StartCastEffect(zCVob*, const zVEC3& pos) override {
        log.push_back("cast " + std::to_string(static_cast<int>(pos.x)));
    }
    oCNpc* npc;
    std::vector<std::string> log;
};

struct NpcDispatch : NpcTest {
    // Made anew for each test and released in TearDown. A test that adds a character takes it out
    // again before it ends.
    zCWorld* world = nullptr;
    // The factory in force before the test. It is a static of oCNpc, so without putting it back
    // later tests would get SpyAI controllers too.
    oCAIHuman* (*savedCreate)() = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        // The script function leaves two traces: how often it ran, and the hit points of SELF at
        // that time, which show whom SELF was bound to. ZS_CsTest is an empty state that can be
        // started and recognised by its index.
        CompileScripts("var int csPercCalls;\n"
                       "var int csPercSelfHp;\n"
                       "func void B_SetCutscenePerceptions() {\n"
                       "    csPercCalls += 1;\n"
                       "    csPercSelfHp = self.attribute[ATR_HITPOINTS];\n"
                       "};\n"
                       "func void ZS_CsTest() {};\n");
        Spy::Calls().clear();
        Spy::Result() = 1;
        oTNpcMessageHandlers& h = oNpcMessageHandlers;
        // Starts from an empty table, so nothing registered elsewhere remains in an entry that the
        // spies do not cover.
        h = oTNpcMessageHandlers{};
        FillSpies(h.damage);
        FillSpies(h.movement);
        FillSpies(h.attack);
        FillSpies(h.conversation);
        FillSpies(h.weapon);
        FillSpies(h.manipulate);
        FillSpies(h.useItem);
        FillSpies(h.state);
        FillSpies(h.magic);
        savedCreate = oCNpc::s_createHumanAI;
        // The lambda captures nothing and so converts to the plain function pointer the factory
        // needs. It is set before a test makes its first character, so controllers made through
        // the factory are spies.
        oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new SpyAI; };
        world = new zCWorld;
    }
    // Undoes SetUp in roughly reverse order, with the base fixture last. The handler table, the
    // factory and the AI switch are global and would otherwise carry over into the next test.
    void TearDown() override {
        world->Release();
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::s_createHumanAI = savedCreate;
        oCNpc::SetNpcAIDisabled(0);
        NpcTest::TearDown();
    }
    // The character is entered in the fixture's npcs list, and the tests below never release it
    // themselves. The instance name is looked up in the scripts, so it must exist there.
    SpyNpc* Actor(const char* instance = "NPC_PLAIN") {
        auto* npc = new SpyNpc;
        npcs.push_back(npc);
        npc->InitByScript(parser.GetIndex(zSTRING(instance)), 0);
        return npc;
    }
    // Dispatches one message straight to the handler, as the event manager would; whether it
    // came out marked deleted.
    static bool Dispatch(oCNpc* npc, zCEventMessage* msg) {
        npc->OnMessage(msg, nullptr);
        // Has to be read before the Release below, which gives up the reference from creating the
        // message and may destroy it.
        const bool deleted = msg->IsDeleted() != 0;
        msg->Release();
        return deleted;
    }
};

// What each sub-type of a class does, one letter per sub-type, then the one beyond the table:
// I handler, deleted when it finished; F handler, deleted; L handler, left; f carried out by the
// dispatcher, deleted; l carried out by the dispatcher, left.
struct ClassRule {
    const char* cls;
    const char* tag;
    // The position of a letter is the sub-type, so the length of the string is also the number of
    // sub-types tried.
    const char* rules;
};
// For damage, "IIf" means that 0 and 1 go to the handler and are deleted only if it returns 1,
// while 2 lies beyond the table and is deleted without a call. For state, "LIffff" leaves sub-type
// 0 in the queue even when its handler returns 1.
const ClassRule kRules[] = {
    {"oCMsgDamage", "damage", "IIf"},
    {"oCMsgMovement", "movement", "IIIIIIIIIIIIIIIIfIf"},
    {"oCMsgAttack", "attack", "IIIIIIIIFIIIf"},
    {"oCMsgConversation", "conversation", "IIIIIIFIIIIFIIIfIFIIIIFFf"},
    {"oCMsgWeapon", "weapon", "IIIIIIIIFFFFFFf"},
    {"oCMsgManipulate", "manipulate", "IIIIIIIFIIIIFFFIFFf"},
    {"oCMsgUseItem", "useItem", "If"},
    {"oCMsgState", "state", "LIffff"},
    {"oCMsgMagic", "magic", "llllllllIFIl"},
};

TEST_F(NpcDispatch, EveryClassAndSubTypeReachesItsEntryAndIsDeletedByItsRule) {
    SpyNpc* npc = Actor();
    for (const ClassRule& c : kRules) {
        const std::string rules = c.rules;
        for (int sub = 0; sub < static_cast<int>(rules.size()); ++sub) {
            const char rule = rules[sub];
            // Both answers are needed to tell the rules apart: with 0 only F among the handler
            // rules deletes, with 1 only L does not.
            for (int result : {0, 1}) {
                SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(sub) + " result " +
                             std::to_string(result));
                Spy::Calls().clear();
                Spy::Result() = result;
                // Creating the message by class name gives it its real run-time class, which the
                // dispatcher goes by, and lets one loop cover every row.
                auto* msg = static_cast<zCEventMessage*>(zCClassDef::GetClassDef(c.cls)->CreateNewInstance());
                msg->SetSubType(static_cast<std::uint16_t>(sub));
                // A second reference keeps the message alive through Dispatch, which releases the
                // first. The count is 2 here and must be 1 afterwards; a reference kept by the
                // dispatcher would leave it at 2.
                msg->AddRef();
                const int refs = msg->GetRefCtr();
                const bool deleted = Dispatch(npc, msg);
                EXPECT_EQ(msg->GetRefCtr(), refs - 1) << "the dispatcher's own reference is given back";
                msg->Release();
                const bool handler = rule == 'I' || rule == 'F' || rule == 'L';
                const std::vector<std::string> expect =
                    handler ? std::vector<std::string>{std::string(c.tag) + ":" + std::to_string(sub)}
                            : std::vector<std::string>{};
                // Compares the whole list, so a second call or a call into another class's table
                // fails as well as a missing one.
                EXPECT_EQ(Spy::Calls(), expect);
                const bool want = rule == 'F' || rule == 'f' || (rule == 'I' && result == 1);
                EXPECT_EQ(deleted, want) << "rule " << rule;
            }
        }
    }
}

TEST_F(NpcDispatch, ABeamIsCarriedOutByTheDispatcherAndFinished) {
    SpyNpc* npc = Actor();
    world->AddVob(npc);
    auto* wp = new zCWaypoint;
    wp->Init(zVEC3(500, 0, -200));
    wp->SetName(zSTRING("WP_BEAM"));
    // The waypoint is handed over to the way net, and the test does not release it.
    world->GetWayNet()->InsertWaypoint(wp);
    Spy::Calls().clear();
    EXPECT_TRUE(Dispatch(npc, new oCMsgMovement(oCMsgMovement::EV_BEAMTO, zSTRING("WP_BEAM"))));
    EXPECT_TRUE(Spy::Calls().empty()) << "no movement handler is asked";
    EXPECT_NEAR(npc->GetPositionWorld().x, 500, 1e-3f);
    EXPECT_NEAR(npc->GetPositionWorld().z, -200, 1e-3f);
    EXPECT_TRUE(Dispatch(npc, new oCMsgMovement(oCMsgMovement::EV_BEAMTO, zSTRING("WP_GONE"))))
        << "an unknown name is finished too";
    // Still the place of the first beam: an unknown waypoint finishes the message without moving
    // the character.
    EXPECT_NEAR(npc->GetPositionWorld().x, 500, 1e-3f);
    world->RemoveVob(npc);
}

TEST_F(NpcDispatch, AFinishedConversationIsReportedBeforeItIsMarked) {
    SpyNpc* npc = Actor();
    // The field lines is the number of report lines expected in the log. Finishing alone does not
    // bring one: EV_PLAYANI is reported with result 1 but not with 0, and EV_CUTSCENE and
    // EV_PLAYANI_FACE are not reported even with 1. A sub-type beyond the table is reported
    // although no handler ran.
    struct Case {
        int sub;
        int result;
        int lines;
    } cases[] = {
        {oCMsgConversation::EV_PLAYANI, 1, 1},      {oCMsgConversation::EV_PLAYANI, 0, 0},
        {oCMsgConversation::EV_CUTSCENE, 1, 0},     {oCMsgConversation::EV_PLAYANI_FACE, 1, 0},
        {oCMsgConversation::EV_CONV_MAX + 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        // This is the fixture's captured log, not the field of the case. Without clearing it the
        // counts would add up from case to case.
        lines.clear();
        Spy::Result() = c.result;
        Dispatch(npc, new oCMsgConversation(static_cast<oCMsgConversation::TConversationSubType>(c.sub)));
        EXPECT_EQ(Count("U: Mark Conversationmessage for deletion"), c.lines);
    }
}

TEST_F(NpcDispatch, AMissingHandlerCountsAsFinishedAndUnknownClassesAreLeftAlone) {
    SpyNpc* npc = Actor();
    // Replaces the spies from SetUp with null entries, so the dispatcher has to cope with a known
    // class whose handler is missing.
    oNpcMessageHandlers = oTNpcMessageHandlers{};
    EXPECT_TRUE(Dispatch(npc, new oCMsgMovement(oCMsgMovement::EV_GOTOPOS, zVEC3(1, 0, 0))));
    EXPECT_TRUE(Dispatch(npc, new oCMsgState(oCMsgState::EV_STARTSTATE, 5)))
        << "a job nothing handles yet must not block its queue";
    EXPECT_FALSE(Dispatch(npc, new oCMsgMagic(static_cast<oCMsgMagic::TConversationSubType>(11))))
        << "magic beyond its table is left to the event manager";

    // a class the dispatcher does not know: no handler, no mark
    auto* bare = new oCNpcMessage(0);
    // Called directly rather than through Dispatch, which would release the message before its
    // mark and reference count could be read.
    npc->OnMessage(bare, nullptr);
    EXPECT_EQ(bare->deleted, 0u);
    EXPECT_EQ(bare->GetRefCtr(), 1);
    bare->Release();
    // A plain event that is not a message at all. The handler receives these too and must neither
    // treat them as messages nor change their reference count.
    auto* core = new zCEventCore(zEVENT_TRIGGER);
    npc->OnMessage(core, nullptr);
    EXPECT_EQ(core->GetRefCtr(), 1);
    core->Release();
    EXPECT_TRUE(Spy::Calls().empty());
}

// A message class derived from a known one goes where its base goes.
class oCMsgMovementVariant : public oCMsgMovement {
    zCLASS_DECLARATION(oCMsgMovementVariant)
public:
    oCMsgMovementVariant() = default;
};
// Gives the variant a class definition of its own, so a dispatcher that compared only the exact
// class would not recognise it.
zCLASS_DEFINITION(oCMsgMovementVariant, oCMsgMovement, 0, 0);

TEST_F(NpcDispatch, TheClassIsFoundUpTheBaseChain) {
    SpyNpc* npc = Actor();
    auto* msg = new oCMsgMovementVariant;
    msg->SetSubType(oCMsgMovement::EV_JUMP);
    EXPECT_TRUE(Dispatch(npc, msg));
    // EV_JUMP has the value 8, and the entry carries the tag of the base class because the
    // movement table was used.
    EXPECT_EQ(Spy::Calls(), std::vector<std::string>{"movement:8"});
}

TEST_F(NpcDispatch, AStrayControllerIsMadeBeforeTheHandlerRuns) {
    SpyNpc* npc = Actor();
    // Takes away the controller the character got when it was set up; the check below makes sure
    // the test really starts without one.
    npc->DeleteHumanAI();
    ASSERT_EQ(npc->GetAnictrl(), nullptr);
    EXPECT_TRUE(Dispatch(npc, new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 1, 0)));
    ASSERT_NE(npc->GetAnictrl(), nullptr);
    EXPECT_EQ(static_cast<oCAniCtrl_Human*>(npc->humanAI), npc->GetAnictrl())
        << "the human AI is the controller";
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcDispatch, TheMessageAIsSwitchAndThrottleDeleteEveryMessageUnhandled) {
    SpyNpc* npc = Actor();
    // A skip value of 0 lets messages through and a negative one blocks them however far the timer
    // is. With a positive one the timer must be past it: at skip 100, a timer of 100 still blocks
    // and 150 passes.
    struct Case {
        const char* what;
        float skip, timer;
        bool handled;
    } cases[] = {
        {"running", 0, 0, true},
        {"switched off", -1, 1000, false},
        {"throttled, timer below", 100, 50, false},
        {"throttled, timer at the skip value", 100, 100, false},
        {"throttled, timer past it", 100, 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spy::Calls().clear();
        // With this answer the handler would keep the job, so a deletion can only come from the
        // switch or the throttle.
        Spy::Result() = 0;
        oCNpc::ai_messagesSkip = c.skip;
        oCNpc::ai_messagesSkipTimer = c.timer;
        // a job whose handler would keep it
        const bool deleted = Dispatch(npc, new oCMsgMovement(oCMsgMovement::EV_GOTOPOS, zVEC3(5, 0, 0)));
        EXPECT_EQ(Spy::Calls().size(), c.handled ? 1u : 0u);
        EXPECT_EQ(deleted, !c.handled);
    }
}

TEST_F(NpcDispatch, AJobRunsEveryFrameUntilItsHandlerFinishesIt) {
    SpyNpc* npc = Actor();
    world->AddVob(npc);
    Spy::Result() = 0;
    zCEventManager* em = npc->GetEM();
    em->OnMessage(new oCMsgMovement(oCMsgMovement::EV_TURN, 90.0f), nullptr);
    // Three passes with the answer 0 give three calls, and the message stays in the queue.
    for (int frame = 0; frame < 3; ++frame)
        em->ProcessMessageList();
    EXPECT_EQ(Spy::Calls().size(), 3u);
    EXPECT_EQ(em->GetNumMessages(), 1);
    Spy::Result() = 1;
    // Two passes with the answer 1: the handler is called once more, making four, and the second
    // pass finds no job left to call it for.
    em->ProcessMessageList();
    em->ProcessMessageList();
    EXPECT_EQ(Spy::Calls().size(), 4u) << "finished: marked deleted and taken out";
    EXPECT_EQ(em->GetNumMessages(), 0);
    world->RemoveVob(npc);
}

TEST_F(NpcDispatch, SubTypesCarriedOutAtOnce) {
    SpyNpc* npc = Actor();
    // the time of day, on the session's clock
    static int set[3] = {-1, -1, -1};
    oCSessionServiceDouble& session = FakeSession::Session();
    session.getTime = [](int& d, int& h, int& m) {
        d = 4, h = 10, m = 15;
        return true;
    };
    session.setTime = [](int d, int h, int m) { set[0] = d, set[1] = h, set[2] = m; };
    // The message carries only hour 22 and minute 45. The day 4 expected below is the one the
    // session's clock reports, so setting the time must not change the day.
    auto* time = new oCMsgState(oCMsgState::EV_SETTIME, 22);
    time->minute = 45;
    EXPECT_TRUE(Dispatch(npc, time));
    EXPECT_EQ(set[0], 4);
    EXPECT_EQ(set[1], 22);
    EXPECT_EQ(set[2], 45);

    // the face animation: started on the head, finished
    EXPECT_TRUE(
        Dispatch(npc, new oCMsgConversation(oCMsgConversation::EV_PLAYANI_FACE, zSTRING("S_FRIENDLY"))));
    EXPECT_TRUE(Spy::Calls().empty());

    // the spell book's entries, nothing without a book
    EXPECT_FALSE(Dispatch(npc, new oCMsgMagic(oCMsgMagic::EV_OPEN, 0, 1)));
    auto* book = new SpyBook(npc);
    // The old book is deleted first, since overwriting the pointer would lose it; deleting a null
    // pointer does nothing.
    delete npc->spellBook;
    npc->spellBook = book;
    // Opens a movement frame on purpose. If the dispatcher did not close it around the call, the
    // log would read "open 1 in movement".
    npc->BeginMovement();
    // Builds a magic message, lets the caller set the fields its sub-type reads, and checks that
    // it comes back unmarked.
    auto magic = [&](oCMsgMagic::TConversationSubType sub, auto setup) {
        auto* m = new oCMsgMagic(sub, 2, 1);
        setup(*m);
        EXPECT_FALSE(Dispatch(npc, m)) << "left for the event manager";
    };
    magic(oCMsgMagic::EV_OPEN, [](oCMsgMagic&) {});
    EXPECT_TRUE(npc->IsInMovement()) << "the movement frame is open again";
    npc->EndMovement();
    magic(oCMsgMagic::EV_OPEN, [](oCMsgMagic&) {});
    magic(oCMsgMagic::EV_CLOSE, [](oCMsgMagic&) {});
    // The sign of level chooses the direction: -1 turns left and 0 turns right. In both cases the
    // front spell is set before the book turns.
    magic(oCMsgMagic::EV_MOVE, [](oCMsgMagic& m) { m.level = -1, m.activeSpell = 3; });
    magic(oCMsgMagic::EV_MOVE, [](oCMsgMagic& m) { m.level = 0, m.activeSpell = 4; });
    magic(oCMsgMagic::EV_INVEST, [](oCMsgMagic& m) { m.level = 2, m.manaInvested = 7, m.investParam = 9; });
    magic(oCMsgMagic::EV_CAST, [](oCMsgMagic& m) { m.targetPos = zVEC3(12, 0, 0); });
    // This sub-type and the next add nothing to the book's log, so "front 5" follows directly on
    // "cast 12".
    magic(oCMsgMagic::EV_SETLEVEL, [](oCMsgMagic&) {});
    magic(oCMsgMagic::EV_SHOWSYMBOL, [](oCMsgMagic&) {});
    magic(oCMsgMagic::EV_SETFRONTSPELL, [](oCMsgMagic& m) { m.activeSpell = 5; });
    EXPECT_EQ(book->log, (std::vector<std::string>{"open 1", "open 1", "close 1", "front 3", "left",
                                                   "front 4", "right", "invest 2 7 9", "cast 12", "front 5"}))
        << "the book opens outside the movement frame";
    EXPECT_EQ(book->GetOwner(), npc);
    EXPECT_TRUE(Spy::Calls().empty());
}

TEST_F(NpcDispatch, SetNpcsToStateStartsTheStateOnTheLivingAroundButNotOnTheSender) {
    SpyNpc* sender = Actor();
    SpyNpc* near = Actor();
    SpyNpc* dead = Actor();
    SpyNpc* far = Actor();
    for (SpyNpc* n : {sender, near, far})
        n->attribute[NPC_ATR_HITPOINTS] = 10;
    // With the sender at the origin and a reach of 500, 300 is inside and 2000 outside. The dead
    // one also stands 300 away, so only its hit points can exclude it.
    near->SetPositionWorld(zVEC3(300, 0, 0));
    dead->SetPositionWorld(zVEC3(0, 0, 300));
    dead->attribute[NPC_ATR_HITPOINTS] = 0;
    far->SetPositionWorld(zVEC3(2000, 0, 0));
    for (oCNpc* n : {static_cast<oCNpc*>(sender), static_cast<oCNpc*>(near), static_cast<oCNpc*>(dead),
                     static_cast<oCNpc*>(far)})
        world->AddVob(n);
    const int function = parser.GetIndex(zSTRING("ZS_CSTEST"));
    auto* msg = new oCMsgState(oCMsgState::EV_SETNPCSTOSTATE, function);
    // For this sub-type the minute field carries the radius, not a time.
    msg->minute = 500;
    EXPECT_TRUE(Dispatch(sender, msg));
    EXPECT_TRUE(near->state.IsInState(function));
    EXPECT_FALSE(sender->state.IsInState(function)) << "never the sender";
    EXPECT_FALSE(dead->state.IsInState(function)) << "nor the dead";
    EXPECT_FALSE(far->state.IsInState(function)) << "nor those out of reach";
    EXPECT_TRUE(Spy::Calls().empty());
    for (oCNpc* n : {static_cast<oCNpc*>(sender), static_cast<oCNpc*>(near), static_cast<oCNpc*>(dead),
                     static_cast<oCNpc*>(far)})
        world->RemoveVob(n);
}

// ---- cutscenes -------------------------------------------------------------------------------

int ScriptInt(const char* name) {
    int v = -1;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v, 0);
    return v;
}

// The caller gets the creating reference and passes it on to Dispatch, which releases it. The name
// is given in lower case but appears in the log in capitals.
zCEvMsgCutscene* Cutscene(zCEvMsgCutscene::TCutsceneSubType sub, int outputUnit, int global, int mainRole) {
    auto* msg = new zCEvMsgCutscene(sub);
    msg->SetCutsceneName(zSTRING("cs_market"));
    msg->isOutputUnit = outputUnit;
    msg->isGlobalCutscene = global;
    msg->isMainRole = mainRole;
    return msg;
}

TEST_F(NpcDispatch, ACutsceneStartPutsTheActorInTheWorldAndGivesItTheCutscenePerceptions) {
    SpyNpc* actor = Actor("FARMER_ALDO");
    actor->attribute[NPC_ATR_HITPOINTS] = 33;
    // a state that runs (its start empties the perceptions)
    const int csTest = parser.GetIndex(zSTRING("ZS_CSTEST"));
    actor->state.StartAIState(csTest, 0, 0, 0, 0);
    actor->state.DoAIState();
    // Filled only after the state has started, because its start would empty the entry again. The
    // values, like the old state 9 below, are markers that show whether a message touched them.
    actor->percList[3] = {5, 77};
    actor->percActive = 1;
    actor->oldScriptState = 9;
    zCVob* focus = new zCVob;
    // The pointer is assigned directly, so its reference is counted by hand. With the creator's
    // and the one for the vob list that makes three, and only the creator's may be left once both
    // places are emptied.
    actor->focusVob = focus;
    focus->AddRef();
    actor->vobList.InsertEnd(focus);
    focus->AddRef();
    ASSERT_EQ(focus->GetRefCtr(), 3);

    // an output unit: into the world, nothing more
    EXPECT_TRUE(Dispatch(actor, Cutscene(zCEvMsgCutscene::EV_CS_STARTPLAY, 1, 0, 0)));
    EXPECT_EQ(actor->enabled, 1);
    EXPECT_EQ(actor->oldScriptState, 9);
    EXPECT_EQ(actor->percActive, 1);
    EXPECT_EQ(actor->focusVob, focus);
    EXPECT_EQ(actor->vobList.GetNum(), 1);
    EXPECT_EQ(ScriptInt("CSPERCCALLS"), 0);
    EXPECT_TRUE(Logged("U: NPC: \"Aldo\" received message EV_CS_STARTPLAY from Cutscene \"CS_MARKET\""));
    EXPECT_TRUE(Logged("U: NPC: Aldo inserted into world for cutscene \"CS_MARKET\""));

    // a cutscene of its own: the old state is kept, the perceptions and lists emptied, and the
    // script sets the cutscene perceptions with SELF bound to the actor
    actor->attribute[NPC_ATR_HITPOINTS] = 33;
    EXPECT_TRUE(Dispatch(actor, Cutscene(zCEvMsgCutscene::EV_CS_STARTPLAY, 0, 0, 0)));
    EXPECT_EQ(actor->oldScriptState, csTest);
    EXPECT_EQ(actor->percActive, 0);
    EXPECT_EQ(actor->percList[3].percType, 0);
    EXPECT_EQ(actor->focusVob, nullptr);
    EXPECT_EQ(actor->vobList.GetNum(), 0);
    EXPECT_EQ(focus->GetRefCtr(), 1) << "both references given back";
    EXPECT_EQ(ScriptInt("CSPERCCALLS"), 1);
    EXPECT_EQ(ScriptInt("CSPERCSELFHP"), 33);
    focus->Release();

    // a global one leaves the script out; in a world nothing is inserted
    world->AddVob(actor);
    // The script counter stays at 1 because the cutscene is global, and the insert counter stays
    // at 2 because the actor is already in the world.
    EXPECT_TRUE(Dispatch(actor, Cutscene(zCEvMsgCutscene::EV_CS_RESUME, 0, 1, 0)));
    EXPECT_EQ(ScriptInt("CSPERCCALLS"), 1);
    EXPECT_EQ(actor->enabled, 2);
    EXPECT_TRUE(Spy::Calls().empty()) << "no hero, no main role: nobody stands up";
    world->RemoveVob(actor);
}

TEST_F(NpcDispatch, TheMainRoleOfAGlobalCutsceneStopsTheHero) {
    SpyNpc* hero = Actor("PC_HERO");
    hero->SetAsPlayer();
    SpyNpc* actor = Actor("FARMER_ALDO");
    // The second half of the test depends on this: the actor must be alive here for its death to
    // make the difference later.
    ASSERT_GT(actor->attribute[NPC_ATR_HITPOINTS], 0);
    world->AddVob(actor);
    EXPECT_TRUE(Dispatch(actor, Cutscene(zCEvMsgCutscene::EV_CS_STARTPLAY, 0, 1, 1)));
    const std::string heroName = hero->GetName(0).ToStdString();
    // The order counts: inventory closed, turn stopped, then standing up. The two named entries
    // carry the hero's name, although the message went to the actor.
    EXPECT_EQ(Spy::Calls(), (std::vector<std::string>{"closeInventory " + heroName, "stopTurnAnis",
                                                      "standUp " + heroName}));
    // an actor that cannot act does not stop the hero
    Spy::Calls().clear();
    actor->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_TRUE(Dispatch(actor, Cutscene(zCEvMsgCutscene::EV_CS_STARTPLAY, 0, 1, 1)));
    EXPECT_TRUE(Spy::Calls().empty());
    world->RemoveVob(actor);
}

TEST_F(NpcDispatch, ACutsceneStopStandsTheActorUpOrEndsItsSpokenLine) {
    SpyNpc* actor = Actor("FARMER_ALDO");
    const std::string name = actor->GetName(0).ToStdString();
    // For an output unit the spoken line is ended even with 0 hit points, while standing up needs
    // a living actor: a stop without an output unit at 0 hit points calls nothing.
    struct Case {
        zCEvMsgCutscene::TCutsceneSubType sub;
        int outputUnit;
        int hp;
        std::vector<std::string> calls;
    } cases[] = {
        {zCEvMsgCutscene::EV_CS_STOP, 0, 10, {"standUp " + name}},
        {zCEvMsgCutscene::EV_CS_INTERRUPT, 0, 10, {"standUp " + name}},
        {zCEvMsgCutscene::EV_CS_STOP, 1, 10, {"stopRunningOU " + name}},
        {zCEvMsgCutscene::EV_CS_INTERRUPT, 1, 0, {"stopRunningOU " + name}},
        {zCEvMsgCutscene::EV_CS_STOP, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sub) + " ou " + std::to_string(c.outputUnit) + " hp " +
                     std::to_string(c.hp));
        Spy::Calls().clear();
        actor->attribute[NPC_ATR_HITPOINTS] = c.hp;
        EXPECT_TRUE(Dispatch(actor, Cutscene(c.sub, c.outputUnit, 0, 0)));
        EXPECT_EQ(Spy::Calls(), c.calls);
    }
    auto* beyond = Cutscene(zCEvMsgCutscene::EV_CS_STOP, 0, 0, 0);
    beyond->SetSubType(7);
    EXPECT_TRUE(Dispatch(actor, beyond)) << "any other sub-type: finished";
}

// ---- touch -----------------------------------------------------------------------------------

TEST_F(NpcDispatch, OnlyAThrownMobInFlightHurtsTheCharacter) {
    SpyNpc* npc = Actor();
    SpyNpc* thrower = Actor();
    npc->SetPositionWorld(zVEC3(10, 20, 30));
    auto* mob = new oCMOB;
    mob->damage = 25;
    auto* ai = new oCAIVobMove;
    ai->owner = thrower;
    // The owner was assigned directly, so the reference the AI gives back later has to be added by
    // hand.
    thrower->AddRef(); // the AI holds its owner
    mob->SetAI(ai);

    mob->GetRigidBody()->SetVelocity(zVEC3(100, 0, 0)); // squared speed 10000: at rest
    npc->OnTouch(mob);
    EXPECT_TRUE(npc->damages.empty());

    // The squared speed is now 100 * 100 + 1 * 1 = 10001, just above the limit, so the pair of
    // calls pins the comparison to strictly greater.
    mob->GetRigidBody()->SetVelocity(zVEC3(100, 1, 0));
    npc->OnTouch(mob);
    ASSERT_EQ(npc->damages.size(), 1u);
    EXPECT_EQ(npc->damages[0].other, mob);
    EXPECT_EQ(npc->damages[0].instigator, thrower);
    EXPECT_EQ(npc->damages[0].damage, 25.0f);
    EXPECT_EQ(npc->damages[0].type, 4) << "edge";
    EXPECT_EQ(npc->damages[0].hit, zVEC3(10, 20, 30));
    // The character that was hit is entered in the ignore list of the mob's AI, once for the one
    // hit.
    ASSERT_EQ(ai->ignoreVobList.GetNum(), 1);
    EXPECT_EQ(ai->ignoreVobList[0], npc);

    // a mob without the thrown object's AI, and a vob that is no mob
    auto* still = new oCMOB;
    // Fast enough at a squared speed of 250000, so only the missing AI can be the reason that no
    // damage follows.
    still->GetRigidBody()->SetVelocity(zVEC3(500, 0, 0));
    npc->OnTouch(still);
    auto* box = new zCVob;
    box->SetAI(new oCAIVobMove);
    // The box holds its own reference after SetAI, so the one from creating the AI is given back
    // at once.
    box->GetAI()->Release();
    box->GetRigidBody()->SetVelocity(zVEC3(500, 0, 0));
    npc->OnTouch(box);
    EXPECT_EQ(npc->damages.size(), 1u);

    // Drops the test's own reference after the last use of ai. The mob's is then the one left, and
    // clearing it below frees the AI while the characters it refers to still exist.
    ai->Release();
    mob->SetAI(nullptr); // gives up the ignored character
    mob->Release();
    still->Release();
    box->Release();
}

} // namespace
