// The character target, waypoint and helper built-ins through the interpreter on characters in a
// game session's world: enemies and the OTHER binding, the look-at target, true guild and
// acquaintance, the detected interactive object, the nearest waypoints and the turn to one,
// equipment and inventory items as instances (ITEM bound), and the helpers; with the invalid
// values and the warnings of bad arguments.

#include "tests/game/externals/npc_builtins_fixture.h"

#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPool.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oMobInter.h"

using npcbuiltins::NpcBuiltinsTest;

namespace {

// The names a, b, noNpc, thing and text come from the fixture's script, to which this text is
// added. Built-ins that return an instance are tested by storing it in a script variable, whose
// binding the C++ side can then inspect. Where several answers share an int, each has its own
// decimal digit, with the first question in the highest place.
const char* const kScript = R"(
func int GetTarget() { return Npc_GetTarget(a); };
func int GetTargetOfNobody() { return Npc_GetTarget(noNpc); };
func int GetNext() { return Npc_GetNextTarget(a); };
func int GetNextOfNobody() { return Npc_GetNextTarget(noNpc); };
func int NextAvailable() { return Npc_IsNextTargetAvailable(a); };
func void TargetB() { Npc_SetTarget(a, b); };
func void TargetNobody() { Npc_SetTarget(a, noNpc); };
var C_NPC seen;
func int LooksAt() { seen = Npc_GetLookAtTarget(a); return Hlp_IsValidNpc(seen); };
func int Stronger() { return Npc_AreWeStronger(a, b) * 10 + Npc_AreWeStronger(noNpc, b); };
var int guildSet;
func int TrueGuild() { guildSet = Npc_SetTrueGuild(a, 7) * 10 + Npc_SetTrueGuild(noNpc, 7); return Npc_GetTrueGuild(a); };
func int Knows() { return Npc_KnowsPlayer(a, b); };
func void Meet() { Npc_SetKnowsPlayer(a, b); };
func void DetectedMob() { text = Npc_GetDetectedMob(a); };
func int OwnedBy() { return Npc_IsDetectedMobOwnedByNpc(a, b) * 10 + Npc_IsDetectedMobOwnedByGuild(a, 4); };
func int MobState(var string scheme) { return Wld_GetMobState(a, scheme); };
func int MobStateOfDoor() { return MobState("DOOR"); };
func int MobStateOfChest() { return MobState("CHEST"); };
func int MobStateOfNobody() { return Wld_GetMobState(noNpc, "DOOR"); };
func void ClearQueue() { Npc_ClearAIQueue(a); };
func void Align() { AI_AlignToWP(a); };
func void NearestWP() { text = Npc_GetNearestWP(a); };
func void NextWP() { text = Npc_GetNextWP(a); };
func void NearestOfNobody() { text = Npc_GetNearestWP(noNpc); };
func int Equipment() {
    var int found;
    thing = Npc_GetEquippedMeleeWeapon(a); found = Hlp_IsValidItem(thing);
    thing = Npc_GetEquippedArmor(a); found = found * 10 + Hlp_IsValidItem(thing);
    thing = Npc_GetReadiedWeapon(a); found = found * 10 + Hlp_IsValidItem(thing);
    thing = Npc_GetEquippedRangedWeapon(a); found = found * 10 + Hlp_IsValidItem(thing);
    return found;
};
func int InvBread() { return Npc_GetInvItem(a, ItFo_Bread); };
func int InvAxe() { return Npc_GetInvItem(a, ItMw_Axe); };
func int InvOfNobody() { return Npc_GetInvItem(noNpc, ItFo_Bread); };
func int Slot(var int category, var int position) { return Npc_GetInvItemBySlot(a, category, position); };
func int StrCmp(var string x, var string y) { return Hlp_StrCmp(x, y); };
func int Played(var string name) { return Hlp_CutscenePlayed(name); };
var C_NPC found;
func int GetNpc(var int instance) { found = Hlp_GetNpc(instance); return Hlp_IsValidNpc(found); };
func int Valid() {
    return Hlp_IsValidNpc(a) * 1000 + Hlp_IsValidNpc(thing) * 100 + Hlp_IsValidItem(thing) * 10 + Hlp_IsValidItem(noNpc);
};
)";

// A cutscene manager the test fills its pool of.
struct PoolManager : zCCSManager {
    using zCCSManager::PoolInsertItem;
};

// Adds a way to place waypoints to the fixture, and replaces its script by the one above.
struct TargetBuiltins : NpcBuiltinsTest {
    void SetUp() override {
        // ItemTest::SetUp is called directly, past the nearer base class, so that Start runs once
        // and with this script.
        ItemTest::SetUp();
        Start(kScript);
    }
    // The point is complete, with position, name and direction, before it enters the net of the
    // fixture's world. The default direction is the x axis; tests of the alignment pass their own.
    zCWaypoint* Waypoint(const char* name, const zVEC3& at, const zVEC3& dir = zVEC3(1, 0, 0)) {
        auto* wp = new zCWaypoint;
        wp->Init(at);
        wp->SetName(zSTRING(name));
        wp->direction = dir;
        world->GetWayNet()->InsertWaypoint(wp);
        return wp;
    }
};

TEST_F(TargetBuiltins, TargetsBindOtherAndAnInvalidTargetClearsTheEnemy) {
    // A third character serves as a marker in OTHER: neither the enemy nor empty, he shows whether
    // a call changed the binding.
    oCNpc* c = Placed("FIX_HERO", zVEC3(0, 0, 600));
    parser.SetInstance(zSTRING("OTHER"), c);
    EXPECT_EQ(CallInt("GETTARGET"), 0);
    EXPECT_EQ(Bound("OTHER"), nullptr) << "no enemy: OTHER bound to nothing";

    Call("TARGETB");
    EXPECT_EQ(a->enemy, b);
    EXPECT_EQ(CallInt("GETTARGET"), 1);
    EXPECT_EQ(Bound("OTHER"), b);
    EXPECT_EQ(CallInt("NEXTAVAILABLE"), 1);
    // The marker is bound again, since OTHER already holds b and an unchanged binding would look
    // like success.
    parser.SetInstance(zSTRING("OTHER"), c);
    EXPECT_EQ(CallInt("GETNEXT"), 1);
    EXPECT_EQ(Bound("OTHER"), b);

    // an invalid character: GetTarget leaves OTHER, GetNextTarget binds it to nothing
    parser.SetInstance(zSTRING("OTHER"), c);
    EXPECT_EQ(CallInt("GETTARGETOFNOBODY"), 0);
    EXPECT_EQ(Bound("OTHER"), c);
    EXPECT_EQ(CallInt("GETNEXTOFNOBODY"), 0);
    EXPECT_EQ(Bound("OTHER"), nullptr);
    EXPECT_EQ(Count("C: SCRIPT: Npc_GetTarget(): illegal param: \"NONPC\" is NULL."), 1);
    EXPECT_EQ(Count("C: SCRIPT: Npc_GetNextTarget(): illegal param: \"NONPC\" is NULL."), 1);

    // An invalid target is not ignored: the enemy set by TARGETB is cleared and a warning names
    // the character.
    Call("TARGETNOBODY");
    EXPECT_EQ(a->enemy, nullptr);
    EXPECT_EQ(Count("C: skript: Npc_SetTarget(): target is not valid. self is:FIX_SELF"), 1);
    EXPECT_EQ(CallInt("NEXTAVAILABLE"), 0) << "nobody hostile around";
}

TEST_F(TargetBuiltins, TheLookAtTargetIsGivenOnlyWhenItIsACharacter) {
    EXPECT_EQ(CallInt("LOOKSAT"), 0) << "no animation controller yet";
    // Creates the animation controller that keeps the look-at target. Without it the built-in has
    // nothing to ask and gives no character.
    a->InitHumanAI();
    ASSERT_NE(a->GetAnictrl(), nullptr);
    a->GetAnictrl()->SetLookAtTarget(b);
    EXPECT_EQ(CallInt("LOOKSAT"), 1);
    EXPECT_EQ(Bound("SEEN"), b);
    auto* bread = new oCItem(Index("ITFO_BREAD"), 1);
    // The controller accepts an item as a target, but the built-in returns characters only, so
    // SEEN is bound to nothing again.
    a->GetAnictrl()->SetLookAtTarget(bread);
    EXPECT_EQ(CallInt("LOOKSAT"), 0) << "an item is not given";
    EXPECT_EQ(Bound("SEEN"), nullptr);
    // The controller must drop the item before the test releases it.
    a->GetAnictrl()->StopLookAtTarget();
    bread->Release();
}

TEST_F(TargetBuiltins, GuildAcquaintanceAndStrengthTakeTheirArgumentsInOrder) {
    // The tens hold the answer for a and b, the units the one for the invalid character: 1 * 10 +
    // 0.
    EXPECT_EQ(CallInt("STRONGER"), 10) << "nobody around takes sides; an invalid one gives 0";
    EXPECT_EQ(CallInt("TRUEGUILD"), 7);
    // Starts at -1, a value the script cannot produce, so a failed read would not pass for a
    // result.
    int set = -1;
    parser.GetSymbol(zSTRING("GUILDSET"))->GetValue(set, 0);
    EXPECT_EQ(set, 10) << "1 for a guild set, 0 for an invalid character";
    EXPECT_EQ(Count("U:NPC: SetTrueGuild failed."), 1);

    EXPECT_EQ(CallInt("KNOWS"), 0);
    Call("MEET");
    EXPECT_EQ(CallInt("KNOWS"), 1);
    // Acquaintance is one-sided: a now knows the player, and b's own mark is untouched.
    EXPECT_EQ(b->KnowsPlayer(), 0) << "the first argument is the one who knows";
}

TEST_F(TargetBuiltins, TheDetectedObjectIsTheOneInUseElseTheOneTheTracerHit) {
    auto* bench = new oCMobInter;
    bench->sceme = "BENCH_1";
    // The owner is b's instance and the guild is 4, the two values that OwnedBy asks for, so a
    // match on both gives 11.
    bench->SetOwner(Index("FIX_OTHER"), 4);
    auto* door = new oCMobInter;
    door->sceme = "DOOR";
    door->state = 1;
    EXPECT_EQ(CallString("DETECTEDMOB"), "");
    EXPECT_EQ(CallInt("OWNEDBY"), 0);

    a->rbt.obstacleVob = bench;
    // The name stops before the underscore: BENCH_1 is reported as BENCH.
    EXPECT_EQ(CallString("DETECTEDMOB"), "BENCH");
    EXPECT_EQ(CallInt("OWNEDBY"), 11);
    a->rbt.obstacleVob = b;
    EXPECT_EQ(CallString("DETECTEDMOB"), "") << "a character the tracer hit is no object";

    // The door has no owner, unlike the bench, so the 0 from OWNEDBY also shows which object was
    // asked.
    a->interactMob = door;
    EXPECT_EQ(CallString("DETECTEDMOB"), "DOOR");
    EXPECT_EQ(CallInt("OWNEDBY"), 0);
    // The state 1 is the door's, although the script asks for a CHEST.
    EXPECT_EQ(CallInt("MOBSTATEOFCHEST"), 1) << "the object in use, whatever scheme is asked";
    EXPECT_EQ(CallInt("MOBSTATEOFDOOR"), 1);
    // Both pointers are cleared before the objects are released below, and the search for a door
    // then finds none and gives -1.
    a->interactMob = nullptr;
    a->rbt.obstacleVob = nullptr;
    EXPECT_EQ(CallInt("MOBSTATEOFDOOR"), -1) << "no door around";
    EXPECT_EQ(CallInt("MOBSTATEOFNOBODY"), -1);
    bench->Release();
    door->Release();
}

TEST_F(TargetBuiltins, WaypointsAreNamedAndAlignedToWithinTheCharactersWorld) {
    EXPECT_EQ(CallString("NEARESTWP"), "") << "a net without waypoints";
    Call("ALIGN");
    // Without a waypoint there is no direction to turn to, so no message is queued.
    EXPECT_TRUE(Queue(a).empty());

    Waypoint("WP_NEAR", zVEC3(100, 0, 0), zVEC3(0, 0, 1));
    Waypoint("WP_FAR", zVEC3(-400, 0, 0));
    EXPECT_EQ(CallString("NEARESTWP"), "WP_NEAR");
    // The next waypoint is the second nearest one, here at 400 units against 100.
    EXPECT_EQ(CallString("NEXTWP"), "WP_FAR");
    EXPECT_EQ(CallString("NEARESTOFNOBODY"), "");
    a->SetPositionWorld(zVEC3(10, 0, 20));
    Call("ALIGN");
    // The target is a point 200 units from the character along the waypoint's direction, not the
    // waypoint itself: from 10,0,20 along 0,0,1 that is 10,0,220.
    EXPECT_EQ(Queue(a), (std::vector<std::string>{"EV_TURNTOPOS pos 10,0,220"}));

    Call("CLEARQUEUE");
    EXPECT_TRUE(Queue(a).empty());
    // The net belongs to the world, so a character taken out of it has no waypoint, although both
    // points still exist.
    world->RemoveVob(a);
    EXPECT_EQ(CallString("NEARESTWP"), "") << "in no world";
}

TEST_F(TargetBuiltins, EquipmentAndInventoryItemsComeAsInstancesAndBindItem) {
    EXPECT_EQ(CallInt("EQUIPMENT"), 0);
    oCItem* axe = Give(a, "ITMW_AXE");
    oCItem* coat = Give(a, "ITAR_FIXTURE");
    ASSERT_NE(axe, nullptr);
    ASSERT_NE(coat, nullptr);
    a->Equip(axe);
    a->Equip(coat);
    // The digits stand for melee weapon, armour, readied weapon and ranged weapon, in that order.
    EXPECT_EQ(CallInt("EQUIPMENT"), 1100) << "melee weapon and armour, nothing in hand or ranged";

    // ITEM gets a known item first, so that the empty binding after the failed search is a change
    // made by the built-in.
    parser.SetInstance(zSTRING("ITEM"), coat);
    EXPECT_EQ(CallInt("INVBREAD"), 0);
    EXPECT_EQ(Bound("ITEM"), nullptr) << "not carried: ITEM bound to nothing";
    oCItem* bread = Give(a, "ITFO_BREAD", 4);
    EXPECT_EQ(CallInt("INVBREAD"), 1);
    EXPECT_EQ(Bound("ITEM"), bread);
    EXPECT_EQ(CallInt("INVAXE"), 1);
    EXPECT_EQ(Bound("ITEM"), axe);
    TakeLines();
    EXPECT_EQ(CallInt("INVOFNOBODY"), 0);
    EXPECT_EQ(Count("C: SCRIPT:"), 0) << "an invalid character is not reported";

    // the position counts through the whole inventory, whatever the category
    oCItem* first = a->GetItem(0, 0);
    ASSERT_NE(first, nullptr);
    for (int category : {0, 3, 8}) {
        SCOPED_TRACE(category);
        // The result is the amount in the slot and not a yes or no. Categories 0, 3 and 8 must all
        // lead to the same first item.
        EXPECT_EQ(CallInt("SLOT", category, 0), first->amount);
        EXPECT_EQ(Bound("ITEM"), first);
    }
    // Position 50 lies beyond the few items carried: the amount is 0 and ITEM is unbound.
    EXPECT_EQ(CallInt("SLOT", 1, 50), 0);
    EXPECT_EQ(Bound("ITEM"), nullptr);
}

TEST_F(TargetBuiltins, TheHelpers) {
    // Case is ignored, but length counts: abc and abcd differ, and two empty texts are equal.
    const struct {
        const char* x;
        const char* y;
        int equal;
    } texts[] = {{"Abc", "aBC", 1}, {"abc", "abcd", 0}, {"", "", 1}, {"abc", "abd", 0}};
    for (const auto& t : texts)
        EXPECT_EQ(CallInt("STRCMP", zSTRING(t.x), zSTRING(t.y)), t.equal) << t.x << " / " << t.y;

    EXPECT_EQ(CallInt("PLAYED", zSTRING("INTRO")), 0) << "no cutscene manager";
    auto* cutscenes = new PoolManager;
    auto* entry = new zCCSPoolItem;
    // The pool item is itself a string that holds the cutscene's name, hence the cast to assign
    // it.
    static_cast<zSTRING&>(*entry) = "INTRO.CS";
    entry->totalPlayed = 2;
    cutscenes->PoolInsertItem(entry);
    game->SetCutsceneManager(cutscenes);
    // The name is matched without regard to case and with the ending .CS added, so intro finds
    // INTRO.CS. The result is the play count 2, not just 1.
    EXPECT_EQ(CallInt("PLAYED", zSTRING("intro")), 2);
    EXPECT_EQ(CallInt("PLAYED", zSTRING("OUTRO")), 0) << "never played";

    parser.SetInstance(zSTRING("THING"), nullptr);
    EXPECT_EQ(CallInt("VALID"), 1000);
    auto* bread = new oCItem(Index("ITFO_BREAD"), 1);
    parser.SetInstance(zSTRING("THING"), bread);
    // Read by digits: a is a character, the bread is not a character, the bread is an item, and
    // noNpc is not an item.
    EXPECT_EQ(CallInt("VALID"), 1010);
    EXPECT_EQ(Count("C: SCRIPT:"), 0) << "the validity tests never warn";
    parser.SetInstance(zSTRING("THING"), nullptr);
    bread->Release();

    // a bound instance, a character that only bears the name, nothing at all
    parser.SetInstance(zSTRING("FIX_SELF"), a);
    EXPECT_EQ(CallInt("GETNPC", Index("FIX_SELF")), 1);
    EXPECT_EQ(Bound("FOUND"), a);
    oCNpc* hero = Placed("FIX_HERO", zVEC3(0, 0, 900));
    // The binding is taken away, so the character can now be found only through the world.
    parser.SetInstance(zSTRING("FIX_HERO"), nullptr);
    EXPECT_EQ(hero->GetVobName(), "FIX_HERO");
    EXPECT_EQ(CallInt("GETNPC", Index("FIX_HERO")), 1) << "found in the world by its name";
    EXPECT_EQ(Bound("FOUND"), hero);
    world->RemoveVob(hero);
    EXPECT_EQ(CallInt("GETNPC", Index("FIX_HERO")), 0);
    // A number without any symbol ends in 0 as well, the same as a character who has left the
    // world.
    EXPECT_EQ(CallInt("GETNPC", 999999), 0);
}

} // namespace
