// Characters: attribute changes and their bounds, protections and damages by index, type and
// mode, attitudes with their clamping and the anger timer, guild tests, talents and their
// faults, the use conditions of items with their script calls, and creating items.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zTimer.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"

#include <climits>

namespace {

using namespace npctest;

// The demo's guilds.
constexpr int kWatch = 1, kFarmer = 2, kHunter = 3;

struct NpcAttributes : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts();
    }
    int ScriptInt(const char* name) { return parser.GetInt(parser.GetIndex(zSTRING(name)), 0); }
};

TEST_F(NpcAttributes, ChangeAttributeKeepsTheBoundsGodmodeAndImmortality) {
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    oCNpc* immortal = New("NPC_IMMORTAL");
    oCNpc* plain = New("NPC_PLAIN");
    struct Case {
        oCNpc* npc;
        int godmode;
        int index, start, delta, expected;
    };
    const Case cases[] = {
        {plain, 0, NPC_ATR_MANA, 90, 50, 100},      // cut to maximum mana
        {plain, 0, NPC_ATR_HITPOINTS, 90, 50, 100}, // cut to maximum hit points
        {plain, 0, NPC_ATR_STRENGTH, 20, -500, 0},  // never below 0
        {plain, 0, NPC_ATR_STRENGTH, 20, 500, 520}, // no upper bound
        {plain, 0, NPC_ATR_STRENGTH, 20, INT_MAX, INT_MAX}, // a sum past the int range stays at its top
        {plain, 0, NPC_ATR_STRENGTH, -20, INT_MIN, 0},
        {plain, 0, NPC_ATR_MANAMAX, INT_MAX, INT_MAX, INT_MAX},
        {plain, 1, NPC_ATR_HITPOINTS, 50, -10, 40}, // godmode is the hero's
        {hero, 1, NPC_ATR_HITPOINTS, 30, -10, 30},
        {hero, 1, NPC_ATR_HITPOINTS, 30, 5, 35},
        {hero, 0, NPC_ATR_HITPOINTS, 30, -10, 20},
        {immortal, 0, NPC_ATR_HITPOINTS, 50, -10, 50},
        {immortal, 0, NPC_ATR_HITPOINTS, 50, -999, 0},
        {immortal, 0, NPC_ATR_HITPOINTS, 50, 10, 50}, // only -999 reaches an immortal's hit points
        {immortal, 0, NPC_ATR_MANA, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npc->GetName().ToStdString() + " index " + std::to_string(c.index) + " by " +
                     std::to_string(c.delta));
        oCNpc::godmode = c.godmode;
        c.npc->attribute[NPC_ATR_HITPOINTSMAX] = 100;
        c.npc->attribute[NPC_ATR_MANAMAX] = 100;
        c.npc->attribute[c.index] = c.start;
        c.npc->ChangeAttribute(c.index, c.delta);
        EXPECT_EQ(c.npc->GetAttribute(c.index), c.expected);
    }
    oCNpc::godmode = 0;
    // indices outside the attributes are refused
    plain->ChangeAttribute(NPC_ATR_MAX, 5);
    plain->SetAttribute(-1, 5);
    EXPECT_EQ(plain->GetAttribute(NPC_ATR_MAX), 0);
}

TEST_F(NpcAttributes, ProtectionsAndDamagesByIndexTypeAndMode) {
    oCNpc* npc = New("NPC_PLAIN");
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        npc->SetProtectionByIndex(i, 10 + i);
    const int damages[oEDamageIndex_MAX] = {1, 2, 3, 4, 5, 6, 7, 8};
    npc->SetDamages(damages);
    npc->SetDamages(nullptr);
    struct Case {
        int bits, protByType, protByMode, dmgByType, dmgByMode;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1 << oEDamageIndex_Blunt | 1 << oEDamageIndex_Edge, 11, 23, 2, 5}, // the lowest set bit, the sum
        {1 << oEDamageIndex_Fall, 17, 17, 8, 8},
        {0x1FF, 10, 108, 1, 36}, // bits above 7 count nothing
        {0x100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(npc->GetProtectionByType(c.bits), c.protByType);
        EXPECT_EQ(npc->GetProtectionByMode(c.bits), c.protByMode);
        EXPECT_EQ(npc->GetDamageByType(c.bits), c.dmgByType);
        EXPECT_EQ(npc->GetDamageByMode(c.bits), c.dmgByMode);
    }
    EXPECT_EQ(npc->GetFullProtection(), 108);
    EXPECT_EQ(npc->GetFullDamage(), 36);
    EXPECT_EQ(npc->GetDamageByIndex(oEDamageIndex_Point), 7);
    EXPECT_EQ(npc->GetProtectionByIndex(oEDamageIndex_MAX), 0);
}

TEST_F(NpcAttributes, AttitudesToTheHeroAndByGuild) {
    FakeSession& s = FakeSession::Get();
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    oCNpc* npc = New("NPC_PLAIN");
    oCNpc* farmer = New("FARMER_ALDO");
    EXPECT_EQ(npc->GetAttitude(nullptr), NPC_ATT_NEUTRAL);
    EXPECT_EQ(npc->GetAttitude(farmer), NPC_ATT_NEUTRAL) << "no guild table";

    struct Case {
        int value, stored, csEnabled;
    };
    const Case cases[] = {{7, 4, 1}, {-2, 0, 1}, {0, 0, 0}, {3, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        npc->SetAttitude(c.value);
        EXPECT_EQ(npc->attitude, c.stored);
        EXPECT_EQ(static_cast<int>(npc->csEnabled), c.csEnabled);
        npc->SetTmpAttitude(c.value);
        EXPECT_EQ(npc->tmpAttitude, c.stored);
    }
    npc->SetAttitude(NPC_ATT_FRIENDLY);
    npc->SetTmpAttitude(NPC_ATT_ANGRY);
    EXPECT_EQ(npc->GetAttitude(hero), NPC_ATT_ANGRY) << "the temporary one while it differs";
    EXPECT_EQ(npc->GetPermAttitude(hero), NPC_ATT_FRIENDLY);
    EXPECT_TRUE(npc->IsAngry(hero));

    // the anger passes after NPC_ANGRY_TIME (30 s in the demo)
    ztimer.frameTimeFloat = 10000;
    npc->CheckAngryTime();
    EXPECT_EQ(npc->attTimer, 20000);
    npc->CheckAngryTime();
    EXPECT_EQ(npc->tmpAttitude, NPC_ATT_ANGRY);
    npc->CheckAngryTime();
    EXPECT_EQ(npc->tmpAttitude, NPC_ATT_FRIENDLY);
    EXPECT_EQ(npc->attTimer, 0);
    npc->CheckAngryTime();
    EXPECT_EQ(npc->attTimer, 0) << "nothing runs while both agree";
    ztimer.frameTimeFloat = 0;

    // other characters by the guild table: true guild to the other's shown guild
    s.guildTable = true;
    s.attitudes[{kWatch, kFarmer}] = NPC_ATT_HOSTILE;
    s.attitudes[{kWatch, kHunter}] = NPC_ATT_FRIENDLY;
    EXPECT_TRUE(npc->IsHostile(farmer));
    EXPECT_EQ(npc->GetPermAttitude(farmer), NPC_ATT_HOSTILE);
    farmer->SetGuild(kHunter);
    EXPECT_TRUE(farmer->IsDisguised());
    EXPECT_TRUE(npc->IsFriendly(farmer));
    EXPECT_TRUE(npc->IsGuildFriendly(kHunter));
    EXPECT_EQ(npc->GetGuildAttitude(kFarmer), NPC_ATT_HOSTILE);
    EXPECT_EQ(farmer->GetAttitude(npc), NPC_ATT_NEUTRAL) << "the farmer's true guild has no entry";
}

TEST_F(NpcAttributes, HasFlagTakesTheMaskedFlagsAsASignedValue) {
    oCNpc* npc = New("NPC_IMMORTAL");
    EXPECT_TRUE(npc->HasFlag(NPC_FLAG_IMMORTAL));
    EXPECT_FALSE(npc->HasFlag(1));
    npc->flags = static_cast<int>(0x80000002u);
    EXPECT_FALSE(npc->HasFlag(static_cast<int>(0x80000000u)));
    EXPECT_FALSE(npc->HasFlag(static_cast<int>(0x80000002u))) << "any mask reaching the sign bit";
    EXPECT_TRUE(npc->HasFlag(NPC_FLAG_IMMORTAL));
}

TEST_F(NpcAttributes, TalentsAreMadeOnDemandAndBadIndicesAreFaults) {
    oCNpc* npc = New("NPC_PLAIN");
    EXPECT_EQ(npc->GetTalentSkill(5), 0) << "never had talent 5";
    EXPECT_EQ(npc->GetTalentValue(5), 0);
    EXPECT_EQ(npc->GetTalent(5, 0), nullptr);
    npc->SetTalentValue(5, 40);
    ASSERT_NE(npc->GetTalent(5, 0), nullptr);
    EXPECT_EQ(npc->GetTalent(5, 0)->GetTalentNr(), 5);
    EXPECT_EQ(npc->GetTalentValue(5), 40);
    EXPECT_EQ(npc->GetTalentSkill(5), 0);
    npc->SetTalentSkill(NPC_TAL_MAGE, 3);
    EXPECT_TRUE(npc->HasTalent(NPC_TAL_MAGE, 3));
    EXPECT_FALSE(npc->HasTalent(NPC_TAL_MAGE, 4));

    struct Case {
        int index;
        const char* fault;
    };
    const Case cases[] = {{22, "U: NPC: TalentList overrun"},
                          {23, "U: NPC: TalentIndex invalid"},
                          {-1, "U: NPC: TalentIndex invalid"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        lines.clear();
        EXPECT_EQ(npc->GetTalentSkill(c.index), -1);
        EXPECT_EQ(npc->GetTalentValue(c.index), -1);
        EXPECT_EQ(npc->GetTalent(c.index, 1), nullptr);
        npc->SetTalentSkill(c.index, 2);
        npc->SetTalentValue(c.index, 2);
        EXPECT_EQ(Count(c.fault), 5);
    }
    EXPECT_EQ(npc->talents.GetNum(), NPC_TAL_MAX) << "setters change nothing";

    // the registry's talent and its archive entries
    zCObject* made = zCClassDef::GetClassDef(zSTRING("oCNpcTalent"))->CreateNewInstance();
    auto* t = dynamic_cast<oCNpcTalent*>(made);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTalentNr(), 0);
    EXPECT_EQ(t->GetTalentSkill(), 0);
    EXPECT_EQ(t->GetTalentValue(), -1);
    EXPECT_EQ(oCNpcTalent::GetStaticClassDef()->GetArchiveVersion(), 1);
    t->Release();
}

// An item with its use conditions.
oCItem* Item(int magCircle, int atr = 0, int value = 0, int flags = ITM_FLAG_ACTIVE) {
    auto* item = new oCItem;
    item->magCircle = magCircle;
    item->condAtr[1] = atr;
    item->condValue[1] = value;
    item->flags = flags;
    return item;
}

TEST_F(NpcAttributes, UseConditionsTellTheScriptsWhyNot) {
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    oCNpc* npc = New("NPC_PLAIN");
    hero->SetTalentSkill(NPC_TAL_MAGE, 1);
    struct Case {
        oCNpc* npc;
        int magCircle, atr, value;
        int usable, cannotCast, cannotUse;
    };
    // the hero has strength 10; the scripts record only the hero's refusals
    const Case cases[] = {
        {hero, 1, NPC_ATR_STRENGTH, 10, 1, 0, 0},
        {hero, 2, NPC_ATR_STRENGTH, 10, 0, 2, 0},
        {hero, 0, NPC_ATR_STRENGTH, 11, 0, 0, NPC_ATR_STRENGTH},
        {hero, 0, 0, 99, 1, 0, 0},  // index 0: no condition
        {hero, 0, -3, 99, 1, 0, 0}, // below 0: none either
        {hero, 0, 12, 99, 1, 0, 0}, // beyond the attributes: none
        {npc, 0, NPC_ATR_STRENGTH, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.magCircle) + " " + std::to_string(c.atr) + " " +
                     std::to_string(c.value));
        parser.GetSymbol(zSTRING("LASTCANNOTCASTLEVEL"))->SetValue(0, 0);
        parser.GetSymbol(zSTRING("LASTCANNOTUSEATR"))->SetValue(0, 0);
        oCItem* item = Item(c.magCircle, c.atr, c.value);
        EXPECT_EQ(c.npc->CanUse(item), c.usable);
        EXPECT_EQ(ScriptInt("LASTCANNOTCASTLEVEL"), c.cannotCast);
        EXPECT_EQ(ScriptInt("LASTCANNOTUSEATR"), c.cannotUse);
        item->Release();
    }
    EXPECT_EQ(hero->CanUse(nullptr), 0);
}

TEST_F(NpcAttributes, CheckAllCanUseTakesOffUntilAPassTakesNothing) {
    oCNpc* npc = New("FARMER_ALDO"); // strength 25, the ring's 5 among it
    // in a world, where its event manager queues what it is told
    zCWorld* world = new zCWorld;
    world->AddVob(npc);
    // taking off the ring lowers strength: the sword that needed it, passed over already, goes in
    // the next pass
    oCItem* ring = Item(0, NPC_ATR_DEXTERITY, 20);
    ring->changeAtr[0] = NPC_ATR_STRENGTH;
    ring->changeValue[0] = 5;
    oCItem* sword = Item(0, NPC_ATR_STRENGTH, 22);
    oCItem* spare = Item(0, NPC_ATR_STRENGTH, 99, 0); // not equipped: stays
    npc->inventory.Insert(spare);
    // slots go from the last to the first: the sword's before the ring's
    npc->GetInvSlot(zSTRING(NPC_NODE_SWORD))->SetVob(sword);
    npc->GetInvSlot(zSTRING(NPC_NODE_LEFTHAND))->SetVob(ring);
    npc->CheckAllCanUse();
    EXPECT_FALSE(ring->HasFlag(ITM_FLAG_ACTIVE));
    EXPECT_FALSE(sword->HasFlag(ITM_FLAG_ACTIVE));
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_STRENGTH), 20);
    // each item taken off says so once, as a standard-voice line
    std::vector<std::string> said;
    for (int i = 0; i < npc->GetEM()->GetNumMessages(); ++i)
        if (auto* m = dynamic_cast<oCMsgConversation*>(npc->GetEM()->GetEventMessage(i)))
            if (m->GetSubType() == oCMsgConversation::EV_OUTPUTSVM) said.push_back(m->name.ToStdString());
    EXPECT_EQ(said, (std::vector<std::string>{"$SC_CANTUSEITEM", "$SC_CANTUSEITEM"}));
    for (oCItem* i : {ring, sword, spare})
        i->Release();
    world->RemoveVob(npc);
    world->Release();
}

TEST_F(NpcAttributes, CreateItemsStacksOrPutsInOneByOne) {
    FakeSession& s = FakeSession::Get();
    s.itemTemplates[100].flags = ITM_FLAG_MULTI;
    s.itemTemplates[101].flags = 0;
    oCNpc* npc = New("NPC_PLAIN");
    npc->CreateItems(100, 12);
    ASSERT_EQ(npc->inventory.GetNumListed(), 1);
    EXPECT_EQ(npc->inventory.GetList().Get(0)->amount, 12);
    npc->CreateItems(101, 3);
    EXPECT_EQ(npc->inventory.GetNumListed(), 4);
    EXPECT_EQ(s.itemsCreated, 4);
    npc->inventory.GetList().ForEach(
        [](oCItem* i) { EXPECT_EQ(i->GetRefCtr(), 1) << "the inventory's reference only"; });
    npc->CreateItems(999, 2);
    EXPECT_EQ(npc->inventory.GetNumListed(), 4) << "no such instance";
    // an amount by the billion: one stack of it, or a thousand made one by one
    oCNpc* rich = New("NPC_PLAIN");
    rich->CreateItems(100, INT_MAX);
    ASSERT_EQ(rich->inventory.GetNumListed(), 1);
    EXPECT_EQ(rich->inventory.GetList().Get(0)->amount, INT_MAX);
    s.itemsCreated = 0;
    rich->CreateItems(101, INT_MAX);
    EXPECT_EQ(s.itemsCreated, 1000);
    EXPECT_EQ(rich->inventory.GetNumListed(), 1001);
}

} // namespace
