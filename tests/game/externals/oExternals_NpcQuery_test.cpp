// The character query, inventory and attitude built-ins through the interpreter on fixture
// characters and items: each with an invalid character gives its invalid value and keeps the data
// stack; states, fight modes, spells, talents, attitudes and attributes read and set; items given,
// removed, cleared, equipped and held in the hand; the trade offer and the item reactions.

#include "tests/game/session/dialogue_fixture.h"
#include "tests/game/npc/npc_fixture.h"

#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/items/oTradeManager.h"
#include "game/npc/oNpcInventory.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "tests/support/oLifeServiceDouble.h"
#include "tests/support/oSessionServiceDouble.h"

#include <cstdio>

using dialoguetest::DialogueTest;

namespace {

// Script side of the tests. The Q_ functions pass noNpc or noItem, which are never bound, and void
// built-ins are followed by a plain return of 1000. Functions that join several answers give each
// its own decimal digit, so one int shows them all: Owned returns 11 when both the character and
// the guild own the item. The names a, b, other and item are bound from the C++ side, so a
// function that uses them depends on the binding made before the call.
const char* const kScript = R"(
var C_NPC a;
var C_NPC b;
var C_NPC noNpc;
var C_ITEM noItem;
instance It_Coin (C_ITEM) { mainflag = ITEM_KAT_NONE; flags = ITEM_MULTI; value = 1; };
instance It_Bolt (C_ITEM) { mainflag = ITEM_KAT_NONE; };
instance It_Sword (C_ITEM) { mainflag = ITEM_KAT_NF; flags = ITEM_SWD; ownerGuild = 3; ownerNpc = FIX_SILENT; };
instance It_Letter (C_ITEM) { mainflag = ITEM_KAT_DOCS; flags = 1 << 12; }; // a mission item
func void ZS_Rest() {};
func void ZS_Work() {};

// every built-in with an invalid character or item: its value, on top of 1000
func int Q_IsInState() { return 1000 + Npc_IsInState(noNpc, ZS_Rest); };
func int Q_WasInState() { return 1000 + Npc_WasInState(noNpc, ZS_Rest); };
func int Q_IsInRoutine() { return 1000 + Npc_IsInRoutine(noNpc, ZS_Rest); };
func int Q_SetNpcsToState() { AI_SetNpcsToState(noNpc, ZS_Rest, 500); return 1000; };
func int Q_PerceiveAll() { Npc_PerceiveAll(noNpc); return 1000; };
func int Q_GetActiveSpell() { return 1000 + Npc_GetActiveSpell(noNpc); };
func int Q_GetActiveSpellCat() { return 1000 + Npc_GetActiveSpellCat(noNpc); };
func int Q_GetActiveSpellLevel() { return 1000 + Npc_GetActiveSpellLevel(noNpc); };
func int Q_SetActiveSpellInfo() { return 1000 + Npc_SetActiveSpellInfo(noNpc, 4); };
func int Q_LearnSpell() { Npc_LearnSpell(noNpc, 2); return 1000; };
func int Q_IsInFightMode() { return 1000 + Npc_IsInFightMode(noNpc, 0); };
func int Q_IsAiming() { return 1000 + Npc_IsAiming(a, noNpc); };
func int Q_HasRangedWeaponWithAmmo() { return 1000 + Npc_HasRangedWeaponWithAmmo(noNpc); };
func int Q_HasEquippedWeapon() { return 1000 + Npc_HasEquippedWeapon(noNpc); };
func int Q_HasEquippedMeleeWeapon() { return 1000 + Npc_HasEquippedMeleeWeapon(noNpc); };
func int Q_HasEquippedRangedWeapon() { return 1000 + Npc_HasEquippedRangedWeapon(noNpc); };
func int Q_HasEquippedArmor() { return 1000 + Npc_HasEquippedArmor(noNpc); };
func int Q_HasReadiedWeapon() { return 1000 + Npc_HasReadiedWeapon(noNpc); };
func int Q_HasReadiedMeleeWeapon() { return 1000 + Npc_HasReadiedMeleeWeapon(noNpc); };
func int Q_HasReadiedRangedWeapon() { return 1000 + Npc_HasReadiedRangedWeapon(noNpc); };
func int Q_SetToFistMode() { Npc_SetToFistMode(noNpc); return 1000; };
func int Q_SetToFightMode() { Npc_SetToFightMode(noNpc, It_Sword); return 1000; };
func int Q_IsWayBlocked() { return 1000 + Npc_IsWayBlocked(noNpc); };
func int Q_GetTalentSkill() { return 1000 + Npc_GetTalentSkill(noNpc, 1); };
func int Q_GetTalentValue() { return 1000 + Npc_GetTalentValue(noNpc, 1); };
func int Q_SetTalentSkill() { Npc_SetTalentSkill(noNpc, 1, 2); return 1000; };
func int Q_SetTalentValue() { Npc_SetTalentValue(noNpc, 1, 2); return 1000; };
func int Q_IsDead() { return 1000 + Npc_IsDead(noNpc); };
func int Q_ChangeAttribute() { Npc_ChangeAttribute(noNpc, 0, 5); return 1000; };
func int Q_SetAttitude() { Npc_SetAttitude(noNpc, 1); return 1000; };
func int Q_SetTempAttitude() { Npc_SetTempAttitude(noNpc, 1); return 1000; };
func int Q_GetAttitude() { return 1000 + Npc_GetAttitude(noNpc, a); };
func int Q_GetPermAttitude() { return 1000 + Npc_GetPermAttitude(a, noNpc); };
func int Q_GetGuildAttitude() { return 1000 + Npc_GetGuildAttitude(noNpc, a); };
func int Q_HasDetectedNpc() { return 1000 + Npc_HasDetectedNpc(a, noNpc); };
func int Q_HasItems() { return 1000 + Npc_HasItems(noNpc, It_Coin); };
func int Q_GiveItem() { Npc_GiveItem(noNpc, It_Coin, a); return 1000; };
func int Q_CreateInvItem() { CreateInvItem(noNpc, It_Coin); return 1000; };
func int Q_CreateInvItems() { CreateInvItems(noNpc, It_Coin, 3); return 1000; };
func int Q_RemoveInvItem() { return 1000 + Npc_RemoveInvItem(noNpc, It_Coin); };
func int Q_RemoveInvItems() { return 1000 + Npc_RemoveInvItems(noNpc, It_Coin, 2); };
func int Q_ClearInventory() { Npc_ClearInventory(noNpc); return 1000; };
func int Q_EquipItem() { EquipItem(noNpc, It_Sword); return 1000; };
func int Q_StartItemReactModules() { return 1000 + Npc_StartItemReactModules(a, b, noItem); };
func int Q_HasOffered() { return 1000 + Npc_HasOffered(noNpc, a, It_Coin); };
func int Q_OwnedByNpc() { return 1000 + Npc_OwnedByNpc(noItem, a); };
func int Q_OwnedByGuild() { return 1000 + Npc_OwnedByGuild(noItem, 3); };
func int Q_PlayAni() { Npc_PlayAni(noNpc, "T_STAND"); return 1000; };
func int Q_TalConfigure() { Tal_Configure(1, 2); return 1000; };

func int InState(var int which) {
    if (which == 0) { return Npc_IsInState(a, ZS_Rest); };
    if (which == 1) { return Npc_IsInState(a, ZS_Work); };
    if (which == 2) { return Npc_WasInState(a, ZS_Work); };
    if (which == 3) { return Npc_WasInState(a, ZS_Rest); };
    if (which == 4) { return Npc_IsInRoutine(a, ZS_Rest); };
    return -99;
};
func void ToState() { AI_SetNpcsToState(a, ZS_Work, 700); };
func int FightMode(var int mode) { return Npc_IsInFightMode(a, mode); };
func int Spell() { return Npc_GetActiveSpell(a) * 100 + Npc_GetActiveSpellCat(a) * 10 + Npc_GetActiveSpellLevel(a); };
func int TalentSkill(var int t) { return Npc_GetTalentSkill(a, t); };
func int TalentValue(var int t) { return Npc_GetTalentValue(a, t); };
func void SetTalent() { Npc_SetTalentValue(a, 1, 35); Npc_SetTalentSkill(a, 1, 0); };
func void Attitudes() { Npc_SetAttitude(a, 1); Npc_SetTempAttitude(a, 3); };
func void BadAttitude() { Npc_SetAttitude(a, 9); };
func int AttitudeToHero() { return Npc_GetAttitude(a, other) * 10 + Npc_GetPermAttitude(a, other); };
func int Dead(var int hp) { Npc_ChangeAttribute(a, ATR_HITPOINTS, hp); return Npc_IsDead(a); };
func int Has(var int instance) { return Npc_HasItems(a, instance); };
func void GiveCoin() { Npc_GiveItem(a, It_Coin, b); };
func void GiveBound() { Npc_GiveItem(a, item, b); };
func int Remove(var int n) { return Npc_RemoveInvItems(a, It_Bolt, n); };
func int RemoveCoins(var int n) { return Npc_RemoveInvItems(a, It_Coin, n); };
func int RemoveOne() { return Npc_RemoveInvItem(a, It_Coin); };
func void Clear() { Npc_ClearInventory(a); };
func void Equip() { EquipItem(a, It_Sword); };
func void EquipNothing() { EquipItem(a, 987654); };
func void Fist() { Npc_SetToFistMode(a); };
func void Fight(var int instance) { Npc_SetToFightMode(a, instance); };
func int Readied() { return Npc_HasReadiedWeapon(a) * 10 + Npc_HasReadiedMeleeWeapon(a); };
func int Offered(var int instance) { return Npc_HasOffered(a, other, instance); };
func int OfferedByB() { return Npc_HasOffered(a, b, It_Coin); };
func int Owned() { return Npc_OwnedByNpc(item, b) * 10 + Npc_OwnedByGuild(item, 3); };
func int React() { return Npc_StartItemReactModules(other, a, item); };
func void PlayAni() { Npc_PlayAni(a, "S_RUN"); };

var int reacted;
func int React_Coins() { reacted += 1; return 1; };
instance React_A (C_ITEMREACT) { reactNpc = FIX_TALKER; acceptInstance = It_Coin; offerInstance = It_Bolt; offerAmount = 1; reactionFunc = React_Coins; };
)";

// Binds two characters of the dialogue fixture to the script's A and B and the hero to OTHER, and
// calls script functions by name. The a and b pointers are borrowed from the fixture, so they are
// valid between SetUp and TearDown.
struct NpcQuery : DialogueTest {
    oCNpc* a = nullptr; // the talker, A in the script
    oCNpc* b = nullptr; // the silent one, B in the script
    oCSessionServiceDouble session;

    // The order matters: the base SetUp provides talker, silent and hero, and Cast adds the script
    // whose symbols A and B the SetInstance calls need.
    void SetUp() override {
        DialogueTest::SetUp();
        Cast(kScript, false);
        a = talker;
        b = silent;
        parser.SetInstance(zSTRING("A"), a);
        parser.SetInstance(zSTRING("B"), b);
        parser.SetInstance(zSTRING("OTHER"), hero);
        // items of the fixture's instances, bound by their scripts
        session.createItem = [](int instance) -> oCItem* {
            zCPar_Symbol* sym = parser.GetSymbol(instance);
            // Two cases give no item: a number without a symbol, such as 987654, and a symbol of
            // another kind, such as the function ZS_REST. The tests use both to provoke the
            // could-not-be-created warnings.
            if (!sym || !parser.MatchClass(instance, zSTRING("C_ITEM"))) return nullptr;
            return new oCItem(instance, 1);
        };
        session.Install();
    }
    void TearDown() override {
        // The collected log lines are printed only after a failure, so a passing run stays quiet.
        if (HasFailure())
            for (const std::string& l : lines) std::printf("log: %s\n", l.c_str());
        session.Remove();
        // The symbols are unbound before the base teardown, so the parser keeps no pointer to
        // characters or items that are about to go.
        for (const char* name : {"A", "B", "ITEM"}) parser.SetInstance(zSTRING(name), nullptr);
        DialogueTest::TearDown();
    }
    // CallFunc returns the address of the result, which is read at once, before another call can
    // change it. The name is put in upper case first, so tests may write it as the script does.
    int CallInt(const char* fn) {
        zSTRING name(fn);
        name.Upper();
        return *static_cast<int*>(parser.CallFunc(name));
    }
    int CallInt(const char* fn, int arg) {
        zSTRING name(fn);
        name.Upper();
        return *static_cast<int*>(parser.CallFunc(name, arg));
    }
    // Goes through CallInt and drops the value, which has no meaning for a script function
    // declared void.
    void Call(const char* fn) { CallInt(fn); }
    void Call(const char* fn, int arg) { CallInt(fn, arg); }
    // Puts items of the instance into a's inventory.
    oCItem* Give(oCNpc* npc, const char* instance, int amount) {
        // Callers get what PutInInv returns, since that is the item the inventory holds. Release
        // then gives up the test's own reference, so the local item must not be used afterwards.
        auto* item = new oCItem(Index(instance), amount);
        oCItem* in = npc->PutInInv(item);
        item->Release();
        return in;
    }
    // Counts pieces and not inventory entries: one stack of 12 coins gives 12.
    int Amount(oCNpc* npc, const char* instance) { return npc->inventory.GetAmount(Index(instance)); }
};

TEST_F(NpcQuery, EveryBuiltInGivesItsInvalidValueForAnInvalidArgumentAndKeepsTheStack) {
    // This local hides the fixture's member of the same name. The service double in that member
    // stays installed and still creates the items.
    oCGame session; // creating items needs a session: the refusal is the argument's
    // One row for each built-in under test. The base of 1000 separates a real invalid value from a
    // result that was never added: 1000 means the built-in gave 0, 1001 that it gave 1.
    const struct {
        const char* fn;
        int result;          // 1000 and the invalid value
        const char* warning; // the name the argument warning carries
    } cases[] = {
        {"Q_IsInState", 1000, "Npc_IsInState"},
        {"Q_WasInState", 1000, "Npc_WasInState"},
        {"Q_IsInRoutine", 1000, "Npc_IsInRoutine"},
        {"Q_SetNpcsToState", 1000, "AI_SetNpcsToState"},
        {"Q_PerceiveAll", 1000, "Npc_PerceiveAll"},
        {"Q_GetActiveSpell", 1000, "Npc_GetActiveSpell"},
        {"Q_GetActiveSpellCat", 1000, "Npc_GetActiveSpellCat"},
        {"Q_GetActiveSpellLevel", 1000, "Npc_GetActiveSpellLevel"},
        {"Q_SetActiveSpellInfo", 1000, "Npc_SetActiveSpellInfo"},
        {"Q_LearnSpell", 1000, "Npc_LearnSpell"},
        {"Q_IsInFightMode", 1000, "Npc_IsInFightMode"},
        {"Q_IsAiming", 1000, "Npc_IsAiming"},
        {"Q_HasRangedWeaponWithAmmo", 1000, "Npc_HasRangedWeaponWithAmmo"},
        {"Q_HasEquippedWeapon", 1000, "Npc_HasEquippedWeapon"},
        {"Q_HasEquippedMeleeWeapon", 1000, "Npc_HasEquippedMeleeWeapon"},
        {"Q_HasEquippedRangedWeapon", 1000, "Npc_HasEquippedRangedWeapon"},
        {"Q_HasEquippedArmor", 1000, "Npc_HasEquippedArmor"},
        {"Q_HasReadiedWeapon", 1000, "Npc_HasReadiedWeapon"},
        {"Q_HasReadiedMeleeWeapon", 1000, "Npc_HasReadiedMeleeWeapon"},
        {"Q_HasReadiedRangedWeapon", 1000, "Npc_HasReadiedRangedWeapon"},
        {"Q_SetToFistMode", 1000, "Npc_SetToFistMode"},
        {"Q_SetToFightMode", 1000, "Npc_SetToFightMode"},
        {"Q_IsWayBlocked", 1000, "Npc_IsWayBlocked"},
        {"Q_GetTalentSkill", 1000, "Npc_GetTalentSkill"},
        {"Q_GetTalentValue", 1000, "Npc_GetTalentValue"},
        {"Q_SetTalentSkill", 1000, "Npc_SetTalentSkill"},
        {"Q_SetTalentValue", 1000, "Npc_SetTalentValue"},
        {"Q_IsDead", 1001, "Npc_IsDead"}, // an invalid character counts as dead
        {"Q_ChangeAttribute", 1000, "Npc_ChangeAttribute"},
        {"Q_SetAttitude", 1000, "Npc_SetAttitude"},
        {"Q_SetTempAttitude", 1000, "Npc_SetTempAttitude"},
        {"Q_GetAttitude", 1000, "Npc_GetAttitude"},
        {"Q_GetPermAttitude", 1000, "Npc_GetPermAttitude"},
        {"Q_GetGuildAttitude", 1000, "Npc_GetGuildAttitude"},
        {"Q_HasDetectedNpc", 1000, "Npc_HasDetectedNpc"},
        {"Q_HasItems", 1000, "Npc_HasItems"},
        {"Q_GiveItem", 1000, "Npc_GiveItem"},
        {"Q_CreateInvItem", 1000, "Npc_CreateInvItem"},
        {"Q_CreateInvItems", 1000, "Npc_CreateInvItems"},
        {"Q_RemoveInvItem", 1000, "Npc_RemoveInvItem"},
        {"Q_RemoveInvItems", 1000, "Npc_RemoveInvItems"},
        {"Q_ClearInventory", 1000, "Npc_ClearInventory"},
        {"Q_EquipItem", 1000, "EquipItem"},
        {"Q_StartItemReactModules", 1000, "Npc_StartItemReactModules"},
        {"Q_HasOffered", 1000, "Npc_HasOffered"},
        {"Q_OwnedByNpc", 1000, "Npc_OwnedByNpc"},
        {"Q_OwnedByGuild", 1000, "Npc_OwnedByGuild"},
        {"Q_PlayAni", 1000, "Npc_PlayAni"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so that the counts of 1 below belong to this call alone.
        lines.clear();
        EXPECT_EQ(CallInt(c.fn), c.result) << c.fn;
        // An early exit that left an argument unread, or pushed a result too many, would show here
        // as a depth other than 0.
        EXPECT_EQ(parser.GetDataStack().GetDepth(), 0) << c.fn << ": every argument taken, nothing left";
        // The reported name is not always the script name: CreateInvItem and CreateInvItems are
        // reported with an Npc_ prefix, EquipItem without one. That is why the table has a column
        // for it.
        const std::string warning = std::string(c.warning) + "(): illegal param: ";
        EXPECT_EQ(Count(warning), 1) << c.fn;
        // The argument warning comes with a line naming the script function that was running, in
        // upper case, so Q_IsDead is looked for as Q_ISDEAD.
        EXPECT_EQ(Count("last parser func-name: " + zSTRING(c.fn).Upper().ToStdString()), 1) << c.fn;
    }
    lines.clear();
    // Kept out of the table because it takes no character: there is nothing invalid to report, and
    // the log must stay empty.
    EXPECT_EQ(CallInt("Q_TalConfigure"), 1000) << "takes its two ints and nothing else";
    EXPECT_EQ(parser.GetDataStack().GetDepth(), 0);
    EXPECT_TRUE(lines.empty());
    // Q_GiveItem names a as the receiver, so a careless transfer from the invalid giver would show
    // up as a coin here.
    EXPECT_EQ(a->inventory.GetAmount(Index("IT_COIN")), 0) << "nothing given to the valid one";
    // A character may have no event manager yet, which counts as an empty queue too.
    EXPECT_TRUE(!a->GetEM(1) || a->GetEM(1)->GetNumMessages() == 0) << "nothing queued";
}

TEST_F(NpcQuery, StatesFightModesAndSpellsAreReadFromTheCharacter) {
    // The state is written straight into the fields and nothing runs. ZS_REST becomes the current
    // state and ZS_WORK the last one, so the two questions about each function must get opposite
    // answers.
    a->state.curState.index = Index("ZS_REST");
    a->state.curState.valid = 1;
    a->state.curState.prgIndex = 0;
    a->state.lastAIState = Index("ZS_WORK");
    EXPECT_EQ(CallInt("InState", 0), 1);
    EXPECT_EQ(CallInt("InState", 1), 0);
    EXPECT_EQ(CallInt("InState", 2), 1) << "the last state";
    EXPECT_EQ(CallInt("InState", 3), 0);
    // Being in ZS_REST is not enough for the routine question, which stays 0 although InState 0
    // gave 1.
    EXPECT_EQ(CallInt("InState", 4), 0) << "no routine entry";

    Call("ToState");
    zCEventManager* em = a->GetEM(1);
    ASSERT_EQ(em->GetNumMessages(), 1) << "queued, not carried out";
    auto* msg = dynamic_cast<oCMsgState*>(em->GetEventMessage(0));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), oCMsgState::EV_SETNPCSTOSTATE);
    EXPECT_EQ(msg->function, Index("ZS_WORK"));
    // The message has no radius field of its own in use here: the 700 passed by the script travels
    // in minute.
    EXPECT_EQ(msg->minute, 700) << "the radius";
    // The queued message is dropped so that it is never carried out during the rest of the test.
    em->KillMessages();

    // Asked modes stand for groups of weapon modes. In these rows 2 accepts 2, 3 and 4, and 5
    // accepts 5 and 6, while 0, 1 and 7 accept themselves. Asking for 3 or 6 gives 0 even when the
    // character is in exactly that mode, and so does -1.
    const struct {
        int weaponMode;
        int asked;
        int result;
    } modes[] = {
        {0, 0, 1}, {1, 0, 0}, {1, 1, 1}, {2, 2, 1}, {3, 2, 1}, {4, 2, 1}, {3, 3, 0},
        {5, 5, 1}, {6, 5, 1}, {6, 6, 0}, {7, 7, 1}, {4, 7, 0}, {0, -1, 0},
    };
    for (const auto& m : modes) {
        // The field is set directly, so no weapon is drawn and the rows do not influence one
        // another.
        a->fightMode = m.weaponMode;
        EXPECT_EQ(CallInt("FightMode", m.asked), m.result) << m.weaponMode << " asked " << m.asked;
    }
    a->fightMode = 1;
    // All three built-ins answer -1 in mode 1, and Spell weighs them by 100, 10 and 1, which makes
    // -111.
    EXPECT_EQ(CallInt("Spell"), -100 - 10 - 1) << "no spell outside magic mode";
    a->fightMode = 0;
}

TEST_F(NpcQuery, TalentsAttitudesAndAttributesAreReadAndSet) {
    // The script sets the value 35 first and the skill 0 second, so reading 35 back also shows
    // that setting the skill leaves the value alone.
    Call("SetTalent");
    EXPECT_EQ(CallInt("TalentValue", 1), 35);
    EXPECT_EQ(CallInt("TalentSkill", 1), 0);
    lines.clear();
    // 23 lies outside the talent range: the result is -1, which cannot be mistaken for the skill 0
    // read above, and one warning is logged.
    EXPECT_EQ(CallInt("TalentSkill", 23), -1);
    EXPECT_EQ(Count("U: NPC: TalentIndex invalid"), 1);

    Call("Attitudes");
    EXPECT_EQ(a->GetPermAttitude(hero), 1);
    // The script sets 1 as the permanent and 3 as the temporary attitude. AttitudeToHero puts the
    // effective one in the tens and the permanent one in the units: 3 * 10 + 1 = 31.
    EXPECT_EQ(CallInt("AttitudeToHero"), 31) << "the temporary one while it differs";
    Call("BadAttitude");
    // The script asked for 9, which is cut to the upper bound.
    EXPECT_EQ(a->GetPermAttitude(hero), 4) << "held within 0 to 4";

    const int hp = a->GetAttribute(NPC_ATR_HITPOINTS);
    // The maximum is lowered or raised to the present hit points, so that any gain has to be cut
    // off.
    a->SetAttribute(NPC_ATR_HITPOINTSMAX, hp);
    // The expected answer follows hp, so the check holds even if the fixture's character starts
    // with no hit points: adding 10 then changes nothing and he counts as dead.
    EXPECT_EQ(CallInt("Dead", 10), hp <= 0 ? 1 : 0);
    EXPECT_EQ(a->GetAttribute(NPC_ATR_HITPOINTS), hp) << "kept at the maximum";
    // The change is chosen to overshoot: with 40 hit points it is -90, which would lead to -50 but
    // ends at 0.
    EXPECT_EQ(CallInt("Dead", -hp - 50), 1);
    EXPECT_EQ(a->GetAttribute(NPC_ATR_HITPOINTS), 0) << "not below 0";
}

TEST_F(NpcQuery, ItemsAreCountedGivenAndRemoved) {
    // Moving items goes through the game session, so one must exist while this test runs. It hides
    // the fixture's member of the same name.
    oCGame session;
    Give(a, "IT_COIN", 12);
    // The result is the number of pieces, not a yes or no.
    EXPECT_EQ(CallInt("Has", Index("IT_COIN")), 12);
    // One call moves a single coin out of the stack: 12 becomes 11 for a, and b gets 1.
    Call("GiveCoin");
    EXPECT_EQ(Amount(a, "IT_COIN"), 11);
    EXPECT_EQ(Amount(b, "IT_COIN"), 1);

    // the symbol ITEM stands for the instance of the item bound to it
    auto* bound = new oCItem(Index("IT_BOLT"), 1);
    // The bolt in the inventory is another object than the bound one. The two share the instance,
    // and that is all the built-in goes by.
    Give(a, "IT_BOLT", 1);
    parser.SetInstance(zSTRING("ITEM"), bound);
    Call("GiveBound");
    EXPECT_EQ(Amount(a, "IT_BOLT"), 0);
    EXPECT_EQ(Amount(b, "IT_BOLT"), 1);
    // Unbound before the release, so that the symbol never points to a freed item.
    parser.SetInstance(zSTRING("ITEM"), nullptr);
    bound->Release();

    // pieces that do not stack go one by one, as many as there are
    for (int i = 0; i < 3; ++i) Give(a, "IT_BOLT", 1);
    ASSERT_EQ(Amount(a, "IT_BOLT"), 3);
    // The answer is 1 for something removed, not a count: 5 are asked for, 3 are there, 3 go and
    // the result is still 1.
    EXPECT_EQ(CallInt("Remove", 5), 1);
    EXPECT_EQ(Amount(a, "IT_BOLT"), 0);
    EXPECT_EQ(CallInt("Remove", 1), 0) << "none left";
    // The stack holds 11 coins after the gift above, so taking 4 leaves 7.
    EXPECT_EQ(CallInt("RemoveCoins", 4), 1);
    EXPECT_EQ(Amount(a, "IT_COIN"), 7) << "a stack in one step";
    // Asking for 20 of the remaining 7 is no refusal: all 7 go and the result is 1.
    EXPECT_EQ(CallInt("RemoveCoins", 20), 1);
    EXPECT_EQ(Amount(a, "IT_COIN"), 0) << "more than the stack holds: piece by piece until none";
    // With no coin left the single removal gives 0, and the next lines show it taking exactly one
    // from a stack of 2.
    EXPECT_EQ(CallInt("RemoveOne"), 0);
    Give(a, "IT_COIN", 2);
    EXPECT_EQ(CallInt("RemoveOne"), 1);
    EXPECT_EQ(Amount(a, "IT_COIN"), 1);
}

// Covers what Npc_ClearInventory spares, then the cases in which EquipItem makes nothing.
TEST_F(NpcQuery, ClearingKeepsMissionAndEquippedItems) {
    oCGame session;
    Give(a, "IT_COIN", 30);
    Give(a, "IT_BOLT", 1);
    Give(a, "IT_BOLT", 1);
    Give(a, "IT_LETTER", 1);
    // Equip creates the sword through the service double, puts it into the inventory and equips
    // it, so no Give is needed before it.
    Call("Equip");
    ASSERT_EQ(Amount(a, "IT_SWORD"), 1);
    oCItem* sword = a->IsInInv(Index("IT_SWORD"), 1);
    ASSERT_NE(sword, nullptr);
    // This flag bit on the item is what marks it as equipped, and it must be set before Clear for
    // the last check on the sword to mean anything.
    EXPECT_TRUE(sword->HasFlag(0x40000000)) << "equipped";
    Call("Clear");
    EXPECT_EQ(Amount(a, "IT_COIN"), 0);
    EXPECT_EQ(Amount(a, "IT_BOLT"), 0);
    // The letter is spared because of bit 12 in its script flags. Coins and bolts carry no such
    // bit and go.
    EXPECT_EQ(Amount(a, "IT_LETTER"), 1) << "a mission item";
    EXPECT_EQ(Amount(a, "IT_SWORD"), 1) << "an equipped item";

    lines.clear();
    Call("EquipNothing");
    // A number without a symbol has no name to print, so the message shows [UNKNOWN] in its place.
    EXPECT_EQ(Count("EquipItem(): item could not be created. illegal item: [UNKNOWN]"), 1);
    // Set on the local game session. Equip succeeded earlier with the same instance, so the count
    // staying at 1 comes from this mark alone.
    session.inLoadWorld = 1;
    Call("Equip");
    EXPECT_EQ(Amount(a, "IT_SWORD"), 1) << "nothing made while a world file is read";
}

// Follows the right hand through both built-ins: Fight fills it when it is empty, Fist empties it,
// and a refused item leaves the mode as it was.
TEST_F(NpcQuery, AWeaponIsPutIntoAnEmptyHandAndTakenOutForTheFist) {
    oCGame session;
    Call("Fight", Index("IT_SWORD"));
    // The hand is a named slot on the character. The item in it is the one that must also be
    // counted in the inventory.
    oCItem* held = a->GetSlotItem(zSTRING("ZS_RIGHTHAND"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetInstance(), Index("IT_SWORD"));
    EXPECT_EQ(Amount(a, "IT_SWORD"), 1) << "in the inventory too";
    // The sword is a one-handed weapon by its flags, but the mode does not depend on that.
    EXPECT_EQ(a->GetWeaponMode(), 3) << "whatever the weapon";

    Call("Fight", Index("IT_BOLT"));
    EXPECT_EQ(a->GetSlotItem(zSTRING("ZS_RIGHTHAND")), held) << "a full hand changes nothing";
    // With the hand full no bolt is created at all, so none appears in the inventory either.
    EXPECT_EQ(Amount(a, "IT_BOLT"), 0);

    Call("Fist");
    EXPECT_EQ(a->GetWeaponMode(), 1);
    EXPECT_EQ(a->GetSlotItem(zSTRING("ZS_RIGHTHAND")), nullptr);
    // Fist does not put the sword away: it leaves the slot and the inventory together.
    EXPECT_EQ(Amount(a, "IT_SWORD"), 0) << "the held item is gone";

    lines.clear();
    Call("Fight", 987654);
    EXPECT_EQ(Count("Npc_SetToFightMode(): item could not be created for fight mode. illegal item: [UNKNOWN]"), 1);
    // ZS_REST is a real symbol but a function, so no item comes of it. Unlike 987654 it has a
    // name, and the warning prints it.
    Call("Fight", Index("ZS_REST"));
    EXPECT_EQ(Count("Npc_SetToFightMode(): item could not be created for fight mode. illegal item: ZS_REST"), 1);
    // Still the fist mode from before: a weapon that could not be made must not switch the
    // character to mode 3.
    EXPECT_EQ(a->GetWeaponMode(), 1);
}

TEST_F(NpcQuery, TheTradeOfferOwnershipAndItemReactions) {
    // the hero offers coins to a
    oCItem* coins = Give(hero, "IT_COIN", 5);
    // The coins have to be in the hero's inventory before they can be offered. The offer is
    // directed at a, with all 5 pieces.
    hero->OpenTradeContainer(coins, a, 5);
    // Offered asks about OTHER, which SetUp bound to the hero.
    EXPECT_EQ(CallInt("Offered", Index("IT_COIN")), 1);
    EXPECT_EQ(CallInt("Offered", Index("IT_BOLT")), 0);
    // Here b stands in the place of the one who offers. He has made no offer, and the hero's must
    // not be taken for his.
    EXPECT_EQ(CallInt("OfferedByB"), 0) << "only the player's offer counts";

    auto* sword = new oCItem(Index("IT_SWORD"), 1);
    parser.SetInstance(zSTRING("ITEM"), sword);
    // The sword's script names FIX_SILENT, who is b, and guild 3 as its owners, so both digits are
    // 1.
    EXPECT_EQ(CallInt("Owned"), 11);
    parser.SetInstance(zSTRING("ITEM"), nullptr);
    sword->Release();

    // a's module takes the coins: the reaction runs on a's side of the hero's exchange
    oCTradeManager trade(&parser);
    // The hook below captures nothing, so it reaches the local trade manager through this static
    // pointer.
    static oCTradeManager* s_trade = nullptr;
    s_trade = &trade;
    oCLifeServiceDouble life;
    life.getTradeModule = [](oCNpc* partner, oCNpc* reactor, oCItem* item) {
        return s_trade->GetModule(partner, reactor, item);
    };
    life.Install();
    // ITEM must be the offered item itself, because React hands it on as the object of the
    // exchange.
    parser.SetInstance(zSTRING("ITEM"), hero->GetTradeItem());
    // React passes the hero as the partner and a as the one who reacts. React_A fits: it belongs
    // to a's instance FIX_TALKER and accepts It_Coin.
    EXPECT_EQ(CallInt("React"), 1);
    int reacted = 0;
    // The script's counter is read through its symbol. It goes up by one in each run of the
    // reaction function, so 1 means that it ran once.
    parser.GetSymbol(zSTRING("REACTED"))->GetValue(reacted, 0);
    EXPECT_EQ(reacted, 1);
    EXPECT_EQ(Amount(a, "IT_COIN"), 5) << "the exchange went on";
    // After the exchange the hero has nothing on offer any more, so the next case needs an item of
    // its own.
    EXPECT_EQ(hero->GetTradeItem(), nullptr);

    parser.SetInstance(zSTRING("ITEM"), Give(hero, "IT_BOLT", 1));
    EXPECT_EQ(CallInt("React"), 0) << "no module takes a bolt";
    // The hook is removed while trade still exists, since s_trade would otherwise point to a
    // manager that is gone.
    life.Remove();
    parser.SetInstance(zSTRING("ITEM"), nullptr);
}

TEST_F(NpcQuery, AnAnimationStartsOnTheModelAtOnce) {
    zCTexture::s_globalLoadTextures = false; // the model's look is not asked for
    // The directories and model files have to be in place before SetVisual, which loads the model
    // from them.
    npctest::SetDemoDirectories(*zoptions, root);
    npctest::CopyDemoModels(root);
    a->mdsName = "HUMANS.MDS";
    a->SetVisual(zSTRING("HUMANS.MDS"));
    zCModel* model = a->GetModel();
    ASSERT_NE(model, nullptr);
    zCModelAni* run = model->GetAniFromAniName(zSTRING("S_RUN"));
    ASSERT_NE(run, nullptr);
    // Checked beforehand, or an animation already running would make the later check pass without
    // the built-in.
    EXPECT_FALSE(model->IsAniActive(run));
    Call("PlayAni");
    EXPECT_TRUE(model->IsAniActive(run));
    // Unlike AI_SetNpcsToState, which leaves a message in the queue, this built-in acts on the
    // model directly.
    EXPECT_TRUE(!a->GetEM(1) || a->GetEM(1)->GetNumMessages() == 0) << "no message queued";
    // The character lets go of its model first, and the caches and prototypes are released after
    // that, when he no longer uses them.
    a->SetVisual(static_cast<zCVisual*>(nullptr));
    oNpcCaches::ShrinkCache().ClearCache();
    oNpcCaches::ReleaseKeptPrototypes();
    npctest::ReleaseDemoModels();
}

} // namespace
