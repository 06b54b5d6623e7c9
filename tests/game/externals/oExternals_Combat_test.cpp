// The combat, magic, mob, question and help built-ins through the interpreter on fixture
// characters: the messages they queue (fields checked on the queues), the once-only defence, the
// chests filled and counted by vob name in the session's world, refusing to talk, the random
// numbers, and the warnings of missing characters and objects.

#include "tests/game/session/dialogue_fixture.h"

#include "game/shell/oObjectFactory.h"
#include "engine/base/zRandom.h"
#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNpc_Messages.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/session/life/oMission.h"

#include <array>
#include <climits>
#include <string>

using dialoguetest::DialogueTest;

namespace {

// The tests call these functions by their upper-case symbol names and read results from return
// values or from script variables such as used, offers and successes. Functions that pass victim
// exercise the missing character, because SetUp binds that name to null. React, OnTime and Nobody
// keep a number in a local across the built-in calls, so a built-in that takes or leaves the wrong
// number of stack values would spoil the returned sum: OnTime gives 4 + 0 * 10 = 4.
const char* const kScript = R"(
var C_NPC a;
var C_NPC b;
instance IT_COIN (C_ITEM) { mainflag = ITEM_KAT_NONE; flags = ITEM_MULTI; value = 1; };
instance IT_CUP (C_ITEM) { mainflag = ITEM_KAT_NONE; };
instance IT_FIRERUNE (C_ITEM) { mainflag = ITEM_KAT_RUNE; spell = 4; };
func void OnYes() {};
func void OnNo() {};
func void Moves() {
    AI_Standup(a); AI_StandupQuick(a); AI_Dodge(a); AI_StopAim(a); AI_UnreadySpell(a);
    AI_ReadySpell(a, 7, 25); AI_AimAt(a, b); AI_ShootAt(a, victim);
};
func void Defend() { AI_Defend(a); AI_Defend(a); };
func void Questions() { AI_Ask(a, OnYes, OnNo); AI_AskText(a, OnYes, OnNo, "Sure", "Never"); AI_WaitForQuestion(a, OnNo); };
var int used;
func void Mobs() { used = 5; used = AI_UseMob(a, "BENCH", 2); AI_TakeMob(a, "BARREL"); AI_DropMob(a); };
func int NobodyUses() { used = 5; used = AI_UseMob(victim, "BENCH", 2); AI_TakeMob(victim, "BARREL"); return used; };
func void Fill(var string mob, var int inst, var int n) { Mob_CreateItems(mob, inst, n); };
func int Has(var string mob, var int inst) { return Mob_HasItems(mob, inst); };
func int Refuses() { return Npc_RefuseTalk(a); };
func void Refuse(var int s) { Npc_SetRefuseTalk(a, s); };
func int Random(var int n) { return Hlp_Random(n); };
func int IdOfA() { return Hlp_GetInstanceID(a); };
func int IdOfNobody() { return Hlp_GetInstanceID(victim); };
func int IsItem(var int inst) { return Hlp_IsItem(item, inst); };
func int HasSpell(var int s) { return Npc_HasSpell(a, s); };
func void Book() { Npc_CreateSpell(a, 9); };
func int Available(var string s) { return Wld_IsMobAvailable(victim, s); };
var int offers;
var int succeeds;
var int successes;
func int MisTest_May() { return 1; };
func void MisTest_Offer() { offers += 1; Mis_SetStatus(MIS_TEST, 1); };
func int MisTest_Succeeds() { return succeeds; };
func void MisTest_Success() { successes += 1; };
instance MIS_TEST (C_MISSION) {
    name = "Test"; offerConditions = MisTest_May; offer = MisTest_Offer;
    successConditions = MisTest_Succeeds; success = MisTest_Success;
};
func int MisAvailable(var int status) { return Npc_CheckAvailableMission(a, status, 0); };
func int OthersAvailable() { return Npc_CheckAvailableMission(b, 0, 0); };
func int MisOffer() { return Npc_CheckOfferMission(a, 0); };
func int Running() { return Npc_CheckRunningMission(a, 0); };
func int TestStatus() { return Mis_GetStatus(MIS_TEST); };
func int StatusOf(var int m) { return Mis_GetStatus(m); };
func void SetTestStatus(var int s) { Mis_SetStatus(MIS_TEST, s); };
func int TestOnTime() { return Mis_OnTime(MIS_TEST); };
func int OnTime() { var int x; x = 4; return x + Mis_OnTime(12) * 10; };
func int React() { var int x; x = 7; AI_CombatReactToDamage(victim); AI_CombatReactToDamage(a); return x; };
func int Nobody() {
    var int x; x = 3;
    AI_Standup(victim); AI_Defend(victim); AI_StopAim(victim); AI_AimAt(victim, a); AI_Ask(victim, OnYes, OnNo);
    return x + Npc_RefuseTalk(victim) + Npc_HasSpell(victim, 1) + Hlp_IsItem(victim, IT_CUP);
};
)";

// Binds the two fixture characters to the script's a and b and builds a game session with a world,
// which the mob built-ins need to look up objects by name. SetUp replaces the global object
// factory, so TearDown has to put it back even when a test fails.
struct CombatBuiltins : DialogueTest {
    oCNpc* a = nullptr;
    oCNpc* b = nullptr;
    // The global factory found at the start of the test; TearDown restores it.
    zCObjectFactory* savedFactory = nullptr;
    oCGame* game = nullptr;
    // The same world that is handed to game through SetWorld. It is kept here for placing mobs,
    // and TearDown deletes the game without touching this pointer.
    oCWorld* gameWorld = nullptr;

    // The order matters: the base fixture comes first, Cast has to run before talker and silent
    // are read and before the names A and B can be bound, and the factory has to be swapped before
    // it is asked for a world.
    void SetUp() override {
        DialogueTest::SetUp();
        Cast(kScript, false);
        a = talker;
        b = silent;
        parser.SetInstance(zSTRING("A"), a);
        parser.SetInstance(zSTRING("B"), b);
        // A null VICTIM is the missing character of the warning tests.
        parser.SetInstance(zSTRING("VICTIM"), nullptr);
        // the session whose world the mob built-ins search
        oInstallObjectFactoryMakers();
        savedFactory = zfactory;
        // The cast of CreateWorld's result to oCWorld succeeds only if the installed factory makes
        // the game's own world class, hence this factory in place of whatever was there.
        zfactory = new oCObjectFactory;
        game = new oCGame;
        gameWorld = dynamic_cast<oCWorld*>(zfactory->CreateWorld());
        // A fatal failure here skips the rest of SetUp and the test body, but googletest still
        // runs TearDown, which then deletes a game that was given no world.
        ASSERT_NE(gameWorld, nullptr);
        game->SetWorld(gameWorld);
    }
    // Undoes SetUp in reverse. The script names are unbound first, so the parser holds no pointer
    // to the characters when the base fixture cleans up, and the game goes while the factory it
    // was built with is still installed.
    void TearDown() override {
        parser.SetInstance(zSTRING("A"), nullptr);
        parser.SetInstance(zSTRING("B"), nullptr);
        delete game;
        zfactory->Release();
        zfactory = savedFactory;
        DialogueTest::TearDown();
    }
    // The parser hands back a pointer to the result; it is read at once and returned by value, so
    // a later script call cannot change a number already fetched.
    template <class... A> int CallInt(const char* fn, const A&... args) {
        return *static_cast<int*>(parser.CallFunc(zSTRING(fn), args...));
    }
    void Call(const char* fn) { parser.CallFunc(zSTRING(fn)); }
    // Gives null when message i is of another class, so the tests check the pointer before reading
    // fields. The index is not checked here; tests assert the queue's length first.
    template <class M> M* At(oCNpc* npc, int i) { return dynamic_cast<M*>(npc->GetEM(1)->GetEventMessage(i)); }
    // A character without an event manager counts as having no messages, so a test can ask before
    // anything was queued.
    static int Queued(oCNpc* npc) {
        zCEventManager* em = npc->GetEM(1);
        return em ? em->GetNumMessages() : 0;
    }
    // A named object of the class in the session's world.
    template <class T> T* Placed(const char* name) {
        auto* mob = new T;
        mob->SetVobName(zSTRING(name));
        gameWorld->AddVob(mob);
        // Drops the reference from new; the world holds its own from AddVob, which keeps the
        // returned pointer usable for as long as the mob stays in the world.
        mob->Release();
        return mob;
    }
};

// What the magic handlers were handed: sub-type, spell, mana.
std::vector<std::array<int, 3>> s_magic;

// The script makes eight calls: two are magic and go to the handlers, the other six remain on the
// queue of a.
TEST_F(CombatBuiltins, FightAndMagicMovesAreQueuedWithTheirFields) {
    // magic messages go first: the handlers see them at once
    const oTNpcMessageHandlers saved = oNpcMessageHandlers;
    // The list lives at file level because the handler lambda captures nothing, so it has to be
    // emptied by hand before use.
    s_magic.clear();
    for (int sub : {oCMsgMagic::EV_READY, oCMsgMagic::EV_UNREADY})
        oNpcMessageHandlers.magic[sub] = [](oCNpc*, oCMsgMagic* m) {
            s_magic.push_back({m->GetSubType(), m->activeSpell, m->manaInvested});
            return 1;
        };
    Call("MOVES");
    // Restored before the first check, so a fatal assertion below cannot leave the test handlers
    // installed for later tests.
    oNpcMessageHandlers = saved;
    // The handlers ran in script order, unready before ready. Only the ready message carries the
    // arguments 7 and 25; the unready one has zeros.
    EXPECT_EQ(s_magic, (std::vector<std::array<int, 3>>{{oCMsgMagic::EV_UNREADY, 0, 0}, {oCMsgMagic::EV_READY, 7, 25}}));
    ASSERT_EQ(Queued(a), 6);
    // the aim is an overlay and goes before the jobs; the jobs keep their order
    const std::vector<int> order = {oCMsgAttack::EV_AIMAT, oCMsgMovement::EV_STANDUP, oCMsgMovement::EV_STANDUP,
                                    oCMsgMovement::EV_DODGE, oCMsgAttack::EV_STOPAIM, oCMsgAttack::EV_SHOOTAT};
    // The two stand-ups share one sub-type, so this loop cannot tell them apart; their targetMode
    // below does.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a->GetEM(1)->GetEventMessage(i)->GetSubType(), order[i]) << i;
    const int modes[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The aim occupies slot 0, so the three movement messages sit at 1 to 3.
        auto* mv = At<oCMsgMovement>(a, i + 1);
        ASSERT_NE(mv, nullptr) << i;
        EXPECT_EQ(mv->targetMode, modes[i]) << "stand-up normal, quick, dodge";
    }
    auto* stop = At<oCMsgAttack>(a, 4);
    ASSERT_NE(stop, nullptr);
    // Stopping the aim and starting it use the same message class but different field values: 0
    // and 1 here, -1 and 0 for the aim below.
    EXPECT_EQ(stop->hitAni, 0);
    EXPECT_EQ(stop->combo, 1);
    auto* aim = At<oCMsgAttack>(a, 0);
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->target, b);
    EXPECT_EQ(aim->hitAni, -1);
    EXPECT_EQ(aim->combo, 0);
    EXPECT_FLOAT_EQ(aim->aimTime, 0.0f);
    auto* shoot = At<oCMsgAttack>(a, 5);
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(shoot->target, nullptr) << "queued without a target: the handler takes the enemy";
    // The missing target is reported, yet the shot is still queued, as the sixth message shows.
    EXPECT_EQ(Count("AI_ShootAt(): illegal param: \"VICTIM\" is NULL."), 1);
    // Being the target of the aim puts nothing on b's own queue.
    EXPECT_TRUE(Queue(b).empty());
}

// The script calls AI_Defend twice in a row. The second call finds the first message still pending
// and adds nothing, so the count is 1 and not 2.
TEST_F(CombatBuiltins, DefendIsQueuedOnceUntilTheFirstIsHandled) {
    Call("DEFEND");
    ASSERT_EQ(Queued(a), 1);
    auto* defend = At<oCMsgAttack>(a, 0);
    EXPECT_EQ(defend->GetSubType(), oCMsgAttack::EV_DEFEND);
    EXPECT_EQ(defend->hitAni, 0);
    EXPECT_EQ(defend->combo, 1);
    // Emptying the queue ends the block: the next run queues one defence again. A once-only flag
    // kept outside the queue would give 0 here.
    a->GetEM(1)->KillMessages();
    Call("DEFEND");
    EXPECT_EQ(Queued(a), 1);
}

// Covers three forms: AI_Ask without labels, which falls back to the default ones, AI_AskText with
// its own, and AI_WaitForQuestion, which takes a single function.
TEST_F(CombatBuiltins, QuestionsCarryTheirFunctionsLabelsAndTime) {
    Call("QUESTIONS");
    ASSERT_EQ(Queued(a), 3);
    struct Want {
        int sub, yes, no;
        const char *yesText, *noText;
    };
    // Functions travel in the messages as parser symbol indices, so the expected values are looked
    // up by name.
    const int yes = Index("ONYES"), no = Index("ONNO");
    // In the last row the one function given, OnNo, fills both paramA and paramB, and the labels
    // stay empty.
    const Want want[] = {{oCMsgConversation::EV_ASK, yes, no, "Ja", "Nein"},
                         {oCMsgConversation::EV_ASK, yes, no, "Sure", "Never"},
                         {oCMsgConversation::EV_WAITFORQUESTION, no, no, "", ""}};
    for (int i = 0; i < 3; ++i) {
        auto* q = At<oCMsgConversation>(a, i);
        ASSERT_NE(q, nullptr) << i;
        EXPECT_EQ(q->GetSubType(), want[i].sub) << i;
        EXPECT_EQ(q->paramA, want[i].yes) << i;
        EXPECT_EQ(q->paramB, want[i].no) << i;
        EXPECT_EQ(q->text, want[i].yesText) << i;
        EXPECT_EQ(q->name, want[i].noText) << i;
        EXPECT_FLOAT_EQ(q->timer, 20000.0f) << i;
    }
}

// The script sets used to 5 before the call, so the final 0 must come from AI_UseMob and not from
// the variable's initial value.
TEST_F(CombatBuiltins, MobMessagesComeFromNoObjectAndUseMobGivesZero) {
    Call("MOBS");
    ASSERT_EQ(Queued(a), 3);
    struct Want {
        int sub;
        const char* scheme;
        int state;
    };
    const Want want[] = {{oCMsgManipulate::EV_USEMOB, "BENCH", 2},
                         {oCMsgManipulate::EV_TAKEMOB, "BARREL", 0},
                         {oCMsgManipulate::EV_DROPMOB, "", 0}};
    for (int i = 0; i < 3; ++i) {
        // Take and drop have no state argument and carry 0; drop has no scheme name either.
        auto* m = At<oCMsgManipulate>(a, i);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->GetSubType(), want[i].sub) << i;
        EXPECT_EQ(m->schemeName, want[i].scheme) << i;
        EXPECT_EQ(m->targetState, want[i].state) << i;
    }
    // Starts at -1 so that a read which stored nothing would not pass for the expected 0.
    int used = -1;
    parser.GetSymbol(zSTRING("USED"))->GetValue(used, 0);
    EXPECT_EQ(used, 0);
    // The script gives the null character to both AI_UseMob and AI_TakeMob. Each logs its own
    // scheme name, while the AI_MobInteract text is expected just once.
    EXPECT_EQ(CallInt("NOBODYUSES"), 0) << "0 also after the warning";
    EXPECT_EQ(Count("C: SCRIPT: AI_MobInteract(): illegal param: \"VICTIM\" is NULL."), 1);
    EXPECT_EQ(Count("C: SCRIPT: ... mobSchemeName: BENCH"), 1);
    EXPECT_EQ(Count("C: SCRIPT: ... mobSchemeName: BARREL"), 1);
    EXPECT_EQ(Count("last parser func-name: NOBODYUSES"), 2) << "only the built-ins' own lines name the caller";
}

// Coins carry ITEM_MULTI and cups do not, which decides whether an amount becomes one list entry
// or several. The same name serves filling and counting.
TEST_F(CombatBuiltins, ChestsAreFilledByInstanceAndCountedByName) {
    auto* chest = Placed<oCMobContainer>("CHEST_DOOR");
    Placed<oCMobDoor>("BARN_DOOR");
    const zSTRING name("CHEST_DOOR");
    const int coin = Index("IT_COIN"), cup = Index("IT_CUP");
    parser.CallFunc(zSTRING("FILL"), name, coin, 5);
    EXPECT_EQ(chest->containList.GetNumInList(), 1) << "a stack holds the whole amount";
    EXPECT_EQ(chest->containList.GetFirstNode()->data->amount, 5);
    parser.CallFunc(zSTRING("FILL"), name, cup, 3);
    // One coin stack plus three single cups makes four entries.
    EXPECT_EQ(chest->containList.GetNumInList(), 4) << "one item each";
    // An amount of 0 leaves the list as it was.
    parser.CallFunc(zSTRING("FILL"), name, cup, 0);
    EXPECT_EQ(chest->containList.GetNumInList(), 4);
    // The count adds up amounts and not entries: one coin entry gives 5, three cup entries give 3.
    EXPECT_EQ(CallInt("HAS", name, coin), 5);
    EXPECT_EQ(CallInt("HAS", name, cup), 3);
    EXPECT_EQ(CallInt("HAS", zSTRING("BARN_DOOR"), coin), 0);
    EXPECT_EQ(Count("Mob_HasItems"), 0) << "a door holds nothing, without a warning";
    for (int i = 0; i < chest->containList.GetNumInList(); ++i)
        EXPECT_EQ(chest->containList.Get(i)->GetHomeWorld(), nullptr) << "in the chest, not the world";
}

// Separates the failures: no object of that name, an object that is no container, a symbol that is
// no item, and an index outside the symbol table.
TEST_F(CombatBuiltins, MissingChestsAndInstancesAreReported) {
    Placed<oCMobContainer>("CHEST_DOOR");
    Placed<oCMobDoor>("BARN_DOOR");
    const int coin = Index("IT_COIN");
    // The amount is 4 but the warning comes once, because the search for the chest fails before
    // any item is made.
    parser.CallFunc(zSTRING("FILL"), zSTRING("NO_CHEST"), coin, 4);
    EXPECT_EQ(Count("C: SCRIPT: Mob_CreateItems() : No Mob found with specified Vobname : NO_CHEST"), 1);
    parser.CallFunc(zSTRING("FILL"), zSTRING("BARN_DOOR"), coin, 1);
    EXPECT_EQ(Count("No Mob found with specified Vobname : BARN_DOOR"), 1) << "a door is no container";
    // ONYES is a real symbol but a function, so the warning can print its name; the index 999999
    // further down has no name to print.
    parser.CallFunc(zSTRING("FILL"), zSTRING("CHEST_DOOR"), Index("ONYES"), 3);
    EXPECT_EQ(Count("C: SCRIPT: Mob_CreateItems() : No instance found, mobName: CHEST_DOOR, instance-name:ONYES"), 3)
        << "once per count";
    parser.CallFunc(zSTRING("FILL"), zSTRING("CHEST_DOOR"), 999999, 2);
    EXPECT_EQ(Count("No instance found, mobName: CHEST_DOOR, illegal instance"), 2);
    // One line for the missing chest, one for the door, three for ONYES and two for 999999 make
    // seven. It has to be checked before the large amounts below, which log more.
    EXPECT_EQ(Count("last parser func-name: FILL"), 7);
    // an amount by the million: a kind that stacks is one item, one made one by one or a failing
    // one stops at a thousand
    const struct {
        // The expected list length of the chest, and how many times the failing instance is
        // reported.
        int instance, amount, items, failed;
    } large[] = {{coin, INT_MAX, 1, 0}, {Index("IT_CUP"), 1000000, 1000, 0}, {999999, INT_MAX, 0, 1000}};
    for (const auto& c : large) {
        SCOPED_TRACE(c.amount);
        // The row's position gives each case its own chest, LARGE_CHEST_0 to LARGE_CHEST_2, so
        // entries and warnings of one case do not count for another.
        const std::string name = "LARGE_CHEST_" + std::to_string(&c - large);
        auto* chest = Placed<oCMobContainer>(name.c_str());
        parser.CallFunc(zSTRING("FILL"), zSTRING(name.c_str()), c.instance, c.amount);
        EXPECT_EQ(chest->containList.GetNumInList(), c.items);
        EXPECT_EQ(Count("No instance found, mobName: " + name), c.failed);
    }
    // The cups and the failing instance are cut short and reported; the coin stack takes INT_MAX
    // without a warning.
    EXPECT_EQ(Count("C: SCRIPT: Mob_CreateItems(): illegal param: amount "), 2);
    // Asking a missing chest yields 0 as an empty one does, and only the warning tells them apart.
    EXPECT_EQ(CallInt("HAS", zSTRING("NO_CHEST"), coin), 0);
    EXPECT_EQ(Count("C: SCRIPT: Mob_HasItems() : No Mob found with specified Vobname : NO_CHEST"), 1);
}

TEST_F(CombatBuiltins, RefusingToTalkLastsItsSeconds) {
    CallInt("REFUSE", 0);
    EXPECT_EQ(CallInt("REFUSES"), 0);
    parser.CallFunc(zSTRING("REFUSE"), 5);
    EXPECT_EQ(CallInt("REFUSES"), 1);
    // Lowers the timer directly in place of letting time pass. Five seconds are 5000 in the timer:
    // taking 4999 leaves 1, which still refuses, and taking the last 1 leaves 0, which does not.
    a->canTalkTimer -= 4999;
    EXPECT_EQ(CallInt("REFUSES"), 1);
    a->canTalkTimer -= 1;
    EXPECT_EQ(CallInt("REFUSES"), 0);
}

TEST_F(CombatBuiltins, RandomNumbersStayBelowTheBound) {
    // A fixed seed makes the 200 rounds the same on every run.
    zSRand(11);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(CallInt("RANDOM", 1), 0);
        EXPECT_EQ(CallInt("RANDOM", 0), 0) << "a bound of 0 gives 0";
        // A negative bound works by its size: -4 gives 0 to 3, like 4.
        const int r = CallInt("RANDOM", -4);
        EXPECT_TRUE(r >= 0 && r <= 3) << r;
        const int s = CallInt("RANDOM", 6);
        EXPECT_TRUE(s >= 0 && s <= 5) << s;
    }
    // the engine's sequence: the same seed, the same numbers
    zSRand(3);
    const int first = CallInt("RANDOM", 1000);
    // Seeding again right before the draw matters, since each call moves the sequence on.
    zSRand(3);
    EXPECT_EQ(CallInt("RANDOM", 1000), first);
}

TEST_F(CombatBuiltins, HelpQueriesNameInstances) {
    // The answer is the instance the character was made from, FIX_TALKER, and not the index of the
    // variable a.
    EXPECT_EQ(CallInt("IDOFA"), Index("FIX_TALKER"));
    // No character gives -1, which cannot be mistaken for a symbol index.
    EXPECT_EQ(CallInt("IDOFNOBODY"), -1);
    auto* cup = new oCItem(Index("IT_CUP"), 1);
    parser.SetInstance(zSTRING("ITEM"), cup);
    EXPECT_EQ(CallInt("ISITEM", Index("IT_CUP")), 1);
    EXPECT_EQ(CallInt("ISITEM", Index("IT_COIN")), 0);
    // Unbound before the item is released below, so the script is left with no pointer to it. The
    // next query then takes the null path and logs the one warning.
    parser.SetInstance(zSTRING("ITEM"), nullptr);
    EXPECT_EQ(CallInt("ISITEM", Index("IT_CUP")), 0);
    EXPECT_EQ(Count("Hlp_IsItem(): illegal param: \"ITEM\" is NULL."), 1);
    cup->Release();
}

// The rune instance has spell = 4, so carrying it answers for 4 and not for 5.
TEST_F(CombatBuiltins, SpellsAreTheRunesCarriedAndTheBookIsMadeOnce) {
    EXPECT_EQ(CallInt("HASSPELL", 4), 0);
    auto* rune = new oCItem(Index("IT_FIRERUNE"), 1);
    a->PutInInv(rune);
    // The inventory keeps the rune; this gives up only the test's own reference.
    rune->Release();
    EXPECT_EQ(CallInt("HASSPELL", 4), 1);
    EXPECT_EQ(CallInt("HASSPELL", 5), 0);
    // The query above was answered from the inventory, with no spell book made for it.
    EXPECT_EQ(a->GetSpellBook(), nullptr);
    Call("BOOK");
    oCMag_Book* book = a->GetSpellBook();
    EXPECT_NE(book, nullptr);
    Call("BOOK");
    // The same pointer shows that the second call kept the book and did not replace it.
    EXPECT_EQ(a->GetSpellBook(), book);
}

TEST_F(CombatBuiltins, MissionsAreCheckedOfferedRunAndSetForTheHero) {
    // The mission manager is global, so it is emptied first to keep missions of other tests out.
    misMan.ClearMissions();
    // Only a gets a mission; b has none in that slot, which causes the illegal mission warning
    // near the end.
    a->mission[0] = Index("MIS_TEST");
    // Reads a script integer by symbol name, to see how often the mission's functions ran.
    auto var = [&](const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v, 0);
        return v;
    };
    EXPECT_EQ(CallInt("MISAVAILABLE", 0), 1) << "new and offerable";
    EXPECT_EQ(CallInt("MISAVAILABLE", 1), 0);
    EXPECT_EQ(CallInt("RUNNING"), 0) << "not offered yet";
    // Runs MisTest_Offer, which counts itself and sets the status to 1. That change makes the
    // second offer fail and moves the mission from status 0 to status 1 in the queries.
    EXPECT_EQ(CallInt("MISOFFER"), 1);
    EXPECT_EQ(var("OFFERS"), 1);
    EXPECT_EQ(CallInt("MISOFFER"), 0) << "offered once";
    EXPECT_EQ(CallInt("TESTSTATUS"), 1) << "the offer's script took it on";
    EXPECT_EQ(CallInt("MISAVAILABLE", 1), 1);
    EXPECT_EQ(CallInt("RUNNING"), 0) << "nothing decided yet";
    // Turns the result of MisTest_Succeeds to true, so the next running check calls
    // MisTest_Success once.
    parser.GetSymbol(zSTRING("SUCCEEDS"))->SetValue(1, 0);
    EXPECT_EQ(CallInt("RUNNING"), 1);
    EXPECT_EQ(var("SUCCESSES"), 1);
    parser.CallFunc(zSTRING("SETTESTSTATUS"), 3);
    EXPECT_EQ(CallInt("TESTSTATUS"), 3);
    EXPECT_EQ(CallInt("TESTONTIME"), 1) << "no time limit";
    // Checked before the unknown number is asked for, while no lookup has failed yet.
    EXPECT_EQ(Count("Mis_GetStatus() failed"), 0);

    EXPECT_EQ(CallInt("STATUSOF", 12345), -1);
    EXPECT_EQ(Count("C: SCRIPT: Mis_GetStatus() failed for nr: 12345"), 1);
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: STATUSOF"), 1);
    EXPECT_EQ(CallInt("OTHERSAVAILABLE"), 0);
    EXPECT_EQ(Count("C: SCRIPT: Npc_CheckAvailableMission(): illegal mission: nsc-name: Silent"), 1);
    misMan.ClearMissions();
    // With the missions cleared, the same question that gave 1 above gives 0.
    EXPECT_EQ(CallInt("TESTONTIME"), 0) << "not in play";
}

// The numbers returned are the locals the script set beforehand, so they show that each built-in
// took its arguments and pushed just its result.
TEST_F(CombatBuiltins, CallsWithoutACharacterQueueNothingAndKeepTheStack) {
    // The script calls it for victim and for a; neither logs anything, so a missing character goes
    // unreported here.
    EXPECT_EQ(CallInt("REACT"), 7) << "the argument taken, nothing else";
    EXPECT_EQ(Count("AI_CombatReactToDamage"), 0);
    EXPECT_EQ(CallInt("ONTIME"), 4) << "the argument taken, 0 given";
    // The local 3 plus three queries that each answer 0.
    EXPECT_EQ(CallInt("NOBODY"), 3);
    EXPECT_EQ(Queued(a), 0) << "the aim without a self goes nowhere";
    // These are the names as the log prints them, which can differ from the script's: the call to
    // Npc_RefuseTalk reports itself as Npc_CanTalk.
    for (const char* name : {"AI_StandUp", "AI_Defenc", "AI_StopAim", "AI_Ask", "Npc_CanTalk", "Npc_HasSpell"})
        EXPECT_EQ(Count(std::string(name) + "(): illegal param: \"VICTIM\" is NULL."), 1) << name;
    EXPECT_EQ(Count("Hlp_IsItem(): illegal param: \"VICTIM\" is NULL."), 1);
    EXPECT_EQ(CallInt("AVAILABLE", zSTRING("bench")), 0);
    EXPECT_EQ(Count("C: SCRIPT: ... mobName: BENCH"), 1) << "the scheme in upper case";
}

} // namespace
