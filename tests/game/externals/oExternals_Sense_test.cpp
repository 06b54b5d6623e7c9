// The sense, distance, body-state, perception and news built-ins through the interpreter on
// characters placed in a game world: the limits of nearness and the approximations of the
// distances, the value given for a missing argument, sight with and without the field of view,
// the news a character remembers found, read and forgotten by number, and perceptions that start
// the receivers' functions while keeping the caller's SELF and OTHER.

#include "tests/game/externals/npc_builtins_fixture.h"

#include "engine/world/zWaynet.h"
#include "game/items/oItem.h"
#include "game/npc/oNews.h"

#include <climits>

using npcbuiltins::NpcBuiltinsTest;

namespace {

// Calls thin script wrappers, most around a single built-in, and compares their results with
// positions, states and news set up directly in C++. Inputs travel through script globals: With
// and CallWith write ARG, Bind sets the instance symbols, and results come back as a return value
// or through FOUND. The perception test works the other way round, as the built-in starts B_Heard,
// which leaves its count and the ids it saw in globals. Counts of log lines build up within a
// test, so the order of the calls matters where a warning is counted.
const char* const kScript = R"(
instance FIX_C (C_NPC) { name[0] = "C"; guild = 2; attribute[ATR_HITPOINTS] = 10; };
var C_ITEM it;
var C_NPC found;
var int heardSelf;
var int heardOther;
var int heard;
var int arg;
func int S_Near() { return Npc_IsNear(a, b); };
func int S_Dist() { return Npc_GetDistToNpc(a, b); };
func int S_Height() { return Npc_GetHeightToNpc(a, b); };
func int S_DistItem() { return Npc_GetDistToItem(a, it); };
func int S_DistPlayer() { return Npc_GetDistToPlayer(a); };
func int S_DistWP() { return Npc_GetDistToWP(a, "WP_FIELD"); };
func int S_DistNoWP() { return Npc_GetDistToWP(a, "WP_NOWHERE"); };
func int S_DistWPNobody() { return Npc_GetDistToWP(noNpc, "WP_FIELD"); };
func int S_Player() { return Npc_IsPlayer(a); };
func int S_See() { return Npc_CanSeeNpc(a, b) * 10 + Npc_CanSeeNpcFreeLOS(a, b); };
func int S_SeeItem() { return Npc_CanSeeItem(a, it); };
func int S_Body() { return Npc_GetBodyState(a); };
func int S_HasFlag() { return Npc_HasBodyFlag(a, arg); };
func int S_Comrades() { return Npc_GetComrades(a); };
func int S_HasNews() { return Npc_HasNews(a, arg, b, noNpc); };
func int S_HasNewsAny() { return Npc_HasNews(a, arg, noNpc, noNpc); };
func void S_Victim() { found = Npc_GetNewsVictim(a, arg); };
func void S_Offender() { found = Npc_GetNewsOffender(a, arg); };
func void S_Witness() { found = Npc_GetNewsWitness(a, arg); };
func int S_Gossip() { return Npc_IsNewsGossip(a, arg); };
func int S_Delete() { return Npc_DeleteNews(a, arg); };
func void S_VictimOfNobody() { found = Npc_GetNewsVictim(noNpc, 1); };
func void B_Heard() { heard += 1; heardSelf = self.id; heardOther = other.id; };
func void S_Single() { Npc_SendSinglePerc(a, b, arg); };
func void S_Passive() { Npc_SendPassivePerc(a, arg, b, a); };
func int S_Invalid() {
    return Npc_IsNear(a, noNpc) + Npc_IsPlayer(noNpc) + Npc_CanSeeNpc(noNpc, a) + Npc_CanSeeItem(a, noNpc)
         + Npc_GetBodyState(noNpc) + Npc_HasBodyFlag(noNpc, -1) + Npc_GetComrades(noNpc)
         + Npc_IsNewsGossip(noNpc, 1) + Npc_DeleteNews(noNpc, 1);
};
func int S_NoDistance() {
    if (Npc_GetDistToNpc(a, noNpc) != 2147483647) { return 1; };
    if (Npc_GetDistToNpc(noNpc, a) != 2147483647) { return 2; };
    if (Npc_GetHeightToNpc(a, noNpc) != 2147483647) { return 3; };
    if (Npc_GetDistToItem(a, noNpc) != 2147483647) { return 4; };
    if (Npc_GetDistToPlayer(noNpc) != 2147483647) { return 5; };
    return 0;
};
)";

struct SenseBuiltins : NpcBuiltinsTest {
    oCNpc* hero = nullptr;
    // Start comes before Placed because the hero is created by instance name from the compiled
    // script. The range of 2000 puts the 5000 of the sight test out of reach, and the hero's place
    // at z -2000 gives the player distance checked later.
    void SetUp() override {
        NpcBuiltinsTest::SetUp();
        Start(kScript);
        a->sensesRange = b->sensesRange = 2000;
        hero = Placed("FIX_HERO", zVEC3(0, 0, -2000));
        oCNpc::player = hero;
    }
    // Clears the symbols this fixture binds before the base tears down, so that they do not point
    // at objects that are gone.
    void TearDown() override {
        for (const char* name : {"IT", "FOUND"}) Bind(name, nullptr);
        NpcBuiltinsTest::TearDown();
    }
    // The object is passed untyped, so the caller must bind something that fits the symbol. Names
    // are given in upper case, as the parser stores them.
    static void Bind(const char* var, void* object) { parser.SetInstance(zSTRING(var), object); }
    // ARG must exist in the compiled script, as the symbol is used without a check. It keeps its
    // value after the call until the next write.
    int With(const char* fn, int value) {
        parser.GetSymbol(zSTRING("ARG"))->SetValue(value, 0);
        return CallInt(fn);
    }
    void CallWith(const char* fn, int value) {
        parser.GetSymbol(zSTRING("ARG"))->SetValue(value, 0);
        Call(fn);
    }
    // The cast from the untyped binding holds because the functions used here assign characters to
    // FOUND. For an unknown news number the expected result is null, which differs from the hero
    // bound beforehand.
    oCNpc* Found(const char* fn, int value) {
        Bind("FOUND", hero); // a stale binding must be replaced
        CallWith(fn, value);
        return static_cast<oCNpc*>(Bound("FOUND"));
    }
};

} // namespace

TEST_F(SenseBuiltins, NearnessAndDistancesKeepTheirLimitsAndApproximations) {
    // Nearness ends just below 500: 499 is near, 500 is not. The third case is 300 across and 400
    // down, so the distance is exactly 500 and the height comes back as 400, without its sign.
    const struct {
        zVEC3 b;
        int near, dist, height;
    } cases[] = {
        {{0, 0, 499}, 1, 499, 0},
        {{0, 0, 500}, 0, 500, 0},
        {{300, -400, 0}, 0, 500, 400},
        {{0, 0, 0}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        b->SetPositionWorld(c.b);
        EXPECT_EQ(CallInt("S_Near"), c.near) << c.b.x << "," << c.b.y << "," << c.b.z;
        EXPECT_EQ(CallInt("S_Dist"), c.dist) << c.b.z;
        EXPECT_EQ(CallInt("S_Height"), c.height) << c.b.y;
    }

    auto* wp = new zCWaypoint;
    wp->Init(zVEC3(300, 400, 0));
    wp->SetName(zSTRING("WP_FIELD"));
    world->GetWayNet()->InsertWaypoint(wp);
    // The approximation gives 375 + 112.5 = 487.5, cut to 487, where the true distance would be
    // 500. The distance between two characters above is not approximated in this way.
    EXPECT_EQ(CallInt("S_DistWP"), 487) << "15/16 of 400 and 3/8 of 300, truncated";
    // An unknown waypoint counts as endlessly far, so a script that tests for a distance below
    // some limit does not take it for reached.
    EXPECT_EQ(CallInt("S_DistNoWP"), INT_MAX);
    EXPECT_EQ(Count("C: SCRIPT: Npc_GetDistToWP(): Waypoint WP_NOWHERE not found."), 1);
    EXPECT_EQ(CallInt("S_DistWPNobody"), INT_MAX);
    EXPECT_EQ(Count("C: SCRIPT: ... wp-name: WP_FIELD"), 1);
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: S_DISTWPNOBODY"), 1);
    // The first check ties the built-in to the engine's own approximation, the second pins the
    // number, so a change in that approximation is noticed too.
    EXPECT_EQ(CallInt("S_DistPlayer"), static_cast<int>(a->GetDistanceToVobApprox(*hero)));
    EXPECT_EQ(CallInt("S_DistPlayer"), 1875) << "15/16 of 2000";

    auto* apple = new oCItem(Index("ITFO_BREAD"), 1);
    apple->SetPositionWorld(zVEC3(0, 0, 120));
    world->AddVob(apple);
    Bind("IT", apple);
    // Item distance is exact: the approximation used for the player would give 15/16 of 120, cut
    // to 112.
    EXPECT_EQ(CallInt("S_DistItem"), 120);
    EXPECT_EQ(CallInt("S_SeeItem"), 1);
    // IT is unbound while the item still exists, then the item leaves the world, and last the test
    // drops its own reference.
    Bind("IT", nullptr);
    world->RemoveVob(apple);
    apple->Release();

    // S_NoDistance returns the number of the first comparison that fails, 1 to 5, so a result
    // other than 0 tells which built-in to look at.
    EXPECT_EQ(CallInt("S_NoDistance"), 0) << "2147483647 for every missing argument";
}

TEST_F(SenseBuiltins, SightAsksTheFieldOfViewUnlessOnlyTheLineOfSightCounts) {
    // The two answers share one number: 11 means both see, 1 means 0 * 10 + 1, so sight fails but
    // the free line of sight holds, and 0 means neither.
    const struct {
        zVEC3 b;
        int see; // CanSeeNpc * 10 + CanSeeNpcFreeLOS
    } cases[] = {
        {{0, 0, 300}, 11},  // ahead
        {{0, 0, -300}, 1},  // behind: only the free line of sight
        {{0, 0, 5000}, 0},  // beyond the senses' range
    };
    for (const auto& c : cases) {
        b->SetPositionWorld(c.b);
        EXPECT_EQ(CallInt("S_See"), c.see) << c.b.z;
    }
    EXPECT_EQ(CallInt("S_Player"), 0);
    // The same script function now asks about the character that SetUp stored in oCNpc::player.
    Bind("A", hero);
    EXPECT_EQ(CallInt("S_Player"), 1);
}

TEST_F(SenseBuiltins, TheBodyStateKeepsItsFlagsAndTheHighBitMakesItNegative) {
    // sitting with free hands, and a bit of the seven (7 to 13) that the full state leaves out
    a->bodyState = 11u | (1u << 16) | (1u << 8);
    // Bit 8 is masked out, so 65536 + 11 = 65547 is left of the stored value.
    EXPECT_EQ(CallInt("S_Body"), 11 | (1 << 16));
    // A flag counts as present when its AND with the masked state is above 0. 11 is binary 1011
    // and lacks the bit of value 4, so 4 gives 0; 1 << 8 gives 0 although the bit is set in the
    // member, and an empty mask matches nothing.
    const struct {
        int bits, has;
    } flags[] = {{0, 0}, {1 << 16, 1}, {1 << 15, 0}, {1 << 8, 0}, {11, 1}, {4, 0}};
    for (const auto& f : flags) EXPECT_EQ(With("S_HasFlag", f.bits), f.has) << f.bits;
    a->bodyState |= 1u << 18;
    EXPECT_LT(CallInt("S_Body"), 0) << "bit 18 is carried into the sign";
    // State and mask both have the sign bit set, so their AND is negative and fails the test for
    // above 0, though they share bits. Bit 16 alone still gives a positive AND.
    EXPECT_EQ(With("S_HasFlag", -1 << 18), 0) << "a negative AND is not above 0";
    EXPECT_EQ(With("S_HasFlag", 1 << 16), 1);
}

TEST_F(SenseBuiltins, NewsAreFoundReadAndForgottenByTheirNumberNewestFirst) {
    oCNpc* c = Placed("FIX_C", zVEC3(0, 0, 800));
    // Each insert goes to the front, so the first one made ends up with the highest number. The
    // second constructor argument comes back as the gossip value, and the next three as witness,
    // offender and victim.
    a->knownNews.Insert(new oCNews(7, 0, a, b, c, 0));  // number 3
    a->knownNews.Insert(new oCNews(7, 1, b, hero, c, 0)); // number 2
    a->knownNews.Insert(new oCNews(9, 1, c, b, a, 0));  // number 1
    // Number 2 also has id 7 but the hero as offender, so the search goes on to number 3.
    EXPECT_EQ(With("S_HasNews", 7), 3) << "the news of id 7 with offender B";
    // Both counts are read before S_HasNewsAny runs, which passes noNpc as well and would raise
    // them.
    EXPECT_EQ(Count("Npc_HasNews(): illegal param: \"NONPC\" is NULL."), 1);
    EXPECT_EQ(Count("C: SCRIPT: ... newsID: 7"), 1) << "an invalid victim is reported and matches any";
    EXPECT_EQ(With("S_HasNewsAny", 7), 2) << "the newest of id 7";
    EXPECT_EQ(With("S_HasNewsAny", 8), 0);

    // Valid numbers run from 1 to the count, here 3. On either side of that, 0, -1 and 4 give no
    // character and a gossip value of 0.
    const struct {
        int number;
        oCNpc *witness, *offender, *victim;
        int gossip;
    } news[] = {
        {1, c, b, a, 1}, {2, b, hero, c, 1}, {3, a, b, c, 0}, {0, nullptr, nullptr, nullptr, 0},
        {4, nullptr, nullptr, nullptr, 0},   {-1, nullptr, nullptr, nullptr, 0},
    };
    for (const auto& n : news) {
        EXPECT_EQ(Found("S_Witness", n.number), n.witness) << n.number;
        EXPECT_EQ(Found("S_Offender", n.number), n.offender) << n.number;
        EXPECT_EQ(Found("S_Victim", n.number), n.victim) << n.number;
        EXPECT_EQ(With("S_Gossip", n.number), n.gossip) << n.number;
    }
    // With a null character the built-in must still assign, so FOUND turns from the hero to null
    // and does not keep its old value.
    Bind("FOUND", hero);
    Call("S_VictimOfNobody");
    EXPECT_EQ(Bound("FOUND"), nullptr);
    EXPECT_EQ(Count("C: SCRIPT: ... newsnumber: 1"), 1);

    EXPECT_EQ(With("S_Delete", 2), 1);
    EXPECT_EQ(a->knownNews.GetNumNews(), 2);
    // After number 2 is gone, the former 3 becomes 2 and no number 3 is left. That is also why the
    // search for id 7 now answers 2.
    EXPECT_EQ(With("S_Delete", 3), 0) << "the list moved up";
    EXPECT_EQ(With("S_HasNewsAny", 7), 2);
    EXPECT_EQ(With("S_Delete", 0), 0);
}

TEST_F(SenseBuiltins, PerceptionsStartTheReceiversFunctionAndKeepTheCallersBindings) {
    const int heardFn = Index("B_HEARD");
    const int type = 5;
    oCNpc* c = Placed("FIX_C", zVEC3(100, 0, 0));
    // SELF and OTHER are bound to a third character, neither sender nor receiver, so bindings left
    // over from the perception would be noticed.
    Bind("SELF", c);
    Bind("OTHER", c);
    auto var = [](const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v, 0);
        return v;
    };
    auto heard = [&] { return var("HEARD"); };

    CallWith("S_Single", type);
    EXPECT_EQ(heard(), 0) << "B has no function for the type";
    EXPECT_EQ(Bound("SELF"), c);
    EXPECT_EQ(Bound("OTHER"), c);

    // From here on B has B_Heard registered for this type, which is the one difference from the
    // silent call above.
    b->EnablePerception(type, heardFn);
    CallWith("S_Single", type);
    EXPECT_EQ(heard(), 1);
    // B_Heard stores self.id and other.id, and in these fixtures the id equals the symbol index of
    // the character's instance.
    EXPECT_EQ(var("HEARDSELF"), Index("FIX_OTHER")) << "the receiver";
    EXPECT_EQ(var("HEARDOTHER"), Index("FIX_SELF")) << "the sender";
    EXPECT_EQ(Bound("SELF"), c) << "the caller's SELF again";
    EXPECT_EQ(Bound("OTHER"), c);

    // around the sender: B reacts; the sender and the hero never do
    a->EnablePerception(type, heardFn);
    // The hero gets the function too and is moved from 2000 to 200, inside the range of 1000.
    // Neither a missing function nor distance can then explain why he stays silent.
    hero->EnablePerception(type, heardFn);
    hero->SetPositionWorld(zVEC3(0, 0, 200));
    oCNpc::SetPerceptionRange(type, 1000);
    // Reset because the single perception left the same value here, and the check below would pass
    // even if nothing were written.
    parser.GetSymbol(zSTRING("HEARDSELF"))->SetValue(0, 0);
    CallWith("S_Passive", type);
    // Just one more than before: a reaction by the sender or the hero would raise it further.
    EXPECT_EQ(heard(), 2);
    EXPECT_EQ(var("HEARDSELF"), Index("FIX_OTHER"));
    EXPECT_EQ(var("HEARDOTHER"), Index("FIX_SELF")) << "OTHER is the fourth argument";
    EXPECT_EQ(Bound("SELF"), c);
    EXPECT_EQ(Bound("OTHER"), c);
}

TEST_F(SenseBuiltins, InvalidCharactersGiveZero) {
    // The script adds up all results, so one wrong 1 shows in the sum. Npc_HasBodyFlag gets -1, a
    // mask with every bit set, so its 0 comes from the null character and not from an empty mask.
    EXPECT_EQ(CallInt("S_Invalid"), 0);
    for (const char* name : {"Npc_IsNear", "Npc_IsPlayer", "Npc_CanSeeNpc", "Npc_GetBodyState", "Npc_HasBodyFlag",
                             "Npc_GetComrades", "Npc_DeleteNews"})
        EXPECT_EQ(Count(std::string("C: SCRIPT: ") + name + "(): illegal param: \"NONPC\" is NULL."), 1) << name;
    EXPECT_EQ(Count("C: SCRIPT: Npc_CanSeeItem(): illegal param: \"NONPC\" is invalid"), 0)
        << "an unbound item is NULL, not invalid";
    // The character in this call is valid and the item is the null argument, so the warning names
    // the item's symbol.
    EXPECT_EQ(Count("C: SCRIPT: Npc_CanSeeItem(): illegal param: \"NONPC\" is NULL."), 1);
}
