// Characters: the "C_NPC" block over the character, the constructor's defaults, binding to a
// script instance, the human AI, clean-up and destruction, names and the slots' reference rule.
#include "tests/game/npc/npc_fixture.h"

#include "game/npc/control/oCollObjectCharacter.h"
#include "game/npc/oNpc_Stats.h"
#include "engine/net/zPlayerInfo.h"

#include <cstddef>
#include <functional>

namespace {

using namespace npctest;

struct NpcInit : NpcTest {
    // The scripts are compiled anew for each test, so a test may reset the parser or change script
    // variables without touching the next.
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts();
    }
};

// Byte position of a native member inside the script block.
std::ptrdiff_t At(oCNpc& n, const void* member) {
    // The position counts from id, the first field of the block, so the result has a meaning only
    // for members that lie inside it.
    return static_cast<const char*>(member) - reinterpret_cast<const char*>(&n.id);
}

TEST_F(NpcInit, TheScriptClassLiesOverTheCharacterAtClassOffset288) {
    zCPar_Symbol* cls = parser.GetSymbol(zSTRING("C_NPC"));
    ASSERT_NE(cls, nullptr);
    // The sum is 125 * 4 + 8 * 20 = 660 bytes, with 20 bytes for a string. The strings are the
    // five names, the script text, the spawn point and the script waypoint.
    EXPECT_EQ(cls->GetOffset(), 660) << "125 ints and 8 strings";
    EXPECT_EQ(cls->GetClassOffset(), 288);
    EXPECT_EQ(parser.CheckClassSize(zSTRING("C_NPC"), oCNpc::kScriptBlockSize), 1);

    auto* npc = New(nullptr);
    struct Member {
        const char* name;
        const void* native;
        // The number of array elements, 1 for a plain field. An array of the wrong length would
        // shift all fields after it.
        int ele;
    };
    oCNpc& n = *npc;
    const Member members[] = {
        {"ID", &n.id, 1},
        {"NAME", n.name, 5},
        {"SCRIPTTEXT", &n.scriptText, 1},
        {"NPCTYPE", &n.npcType, 1},
        {"FLAGS", &n.flags, 1},
        {"ATTRIBUTE", n.attribute, 8},
        {"HITCHANCE", n.hitChance, 5},
        {"PROTECTION", n.protection, 8},
        {"DAMAGE", n.damage, 8},
        {"DAMAGETYPE", &n.damageType, 1},
        {"GUILD", &n.guild, 1},
        {"LEVEL", &n.level, 1},
        {"MISSION", n.mission, 5},
        {"FIGHTTACTIC", &n.fightTactic, 1},
        {"FIGHTMODE", &n.fightMode, 1},
        {"VOICE", &n.voice, 1},
        {"VOICEPITCH", &n.voicePitch, 1},
        {"RESERVEVALUE", &n.reserveValue, 1},
        {"DAILYROUTINE", &n.dailyRoutine, 1},
        {"STARTAISTATE", &n.startAIState, 1},
        {"SPAWNPOINT", &n.spawnPoint, 1},
        {"RESPAWNTIME", &n.respawnTime, 1},
        {"SENSES", &n.senses, 1},
        {"SENSESRANGE", &n.sensesRange, 1},
        {"SCRIPTVARS", n.scriptVars, 70},
        {"SCRIPTWP", &n.scriptWp, 1},
        {"XP", &n.xp, 1},
        {"XPNL", &n.xpnl, 1},
        {"LP", &n.lp, 1},
        {"BSINTERRUPTABLEOVERRIDE", &n.bsInterruptableOverride, 1},
        {"NOHEALTHBAR", &n.noHealthBar, 1},
    };
    EXPECT_EQ(cls->GetEle(), 31);
    for (const Member& m : members) {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING("C_NPC.") + m.name);
        ASSERT_NE(sym, nullptr) << m.name;
        // Script offsets include the class offset. ID is at 288 + 0, NAME follows at 292, and
        // after five strings of 20 bytes SCRIPTTEXT is at 392. A native field added, removed or
        // moved inside the block breaks this match, and scripts would then write into the wrong
        // field.
        EXPECT_EQ(sym->GetOffset(), 288 + At(n, m.native)) << m.name;
        EXPECT_EQ(sym->GetEle(), m.ele) << m.name;
    }
    // The last field has to end exactly where the block ends: for 660 bytes it starts at 656 and
    // takes 4.
    EXPECT_EQ(At(n, &n.noHealthBar) + 4, oCNpc::kScriptBlockSize);

    // what an instance writes arrives in the native fields
    npc->InitByScript(parser.GetIndex(zSTRING("NPC_WRITER")), 0);
    EXPECT_EQ(n.id, 7);
    EXPECT_EQ(n.name[4], "name4");
    EXPECT_EQ(n.scriptText, "text");
    // The instance writes rising values, 11 to 21 for these fields in their order. For arrays the
    // last element is read, which shows that the whole length is reached.
    const int ints[] = {n.npcType,    n.flags, n.attribute[7], n.hitChance[4], n.protection[7], n.damage[7],
                        n.damageType, n.guild, n.level,        n.mission[4],   n.fightTactic};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ints[i], 11 + i) << i;
    EXPECT_EQ(n.fightMode, 3);
    EXPECT_EQ(n.voice, 23);
    EXPECT_EQ(n.voicePitch, 24);
    EXPECT_EQ(n.reserveValue, 25);
    // A script function is stored as its symbol index, so the expected value is looked up by name
    // instead of being written as a number.
    EXPECT_EQ(n.dailyRoutine, parser.GetIndex(zSTRING("RTN_WRITER")));
    EXPECT_EQ(n.startAIState, parser.GetIndex(zSTRING("ZS_WRITER")));
    EXPECT_EQ(n.spawnPoint, "spawn");
    EXPECT_EQ(n.respawnTime, 28);
    EXPECT_EQ(n.senses, 29);
    EXPECT_EQ(n.sensesRange, 30);
    EXPECT_EQ(n.scriptVars[69], 31);
    EXPECT_EQ(n.scriptWp, "wp");
    EXPECT_EQ(n.xp, 33);
    EXPECT_EQ(n.xpnl, 34);
    EXPECT_EQ(n.lp, 35);
    EXPECT_EQ(n.bsInterruptableOverride, 36);
    EXPECT_EQ(n.noHealthBar, 37);
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcInit, ANewCharacterHasTheDesignsDefaults) {
    const int living = oCNpc::GetStaticClassDef()->GetNumLivingObjects();
    // The character is made through the class registry by name, as code that knows only the class
    // name would do it, so this covers the registration as well as the constructor.
    zCObject* made = zCClassDef::GetClassDef(zSTRING("oCNpc"))->CreateNewInstance();
    auto* npc = dynamic_cast<oCNpc*>(made);
    ASSERT_NE(npc, nullptr);
    // The fixture's list takes over the new character's reference; without this the test would
    // leak it.
    npcs.push_back(npc);
    EXPECT_EQ(oCNpc::GetStaticClassDef()->GetNumLivingObjects(), living + 1);
    EXPECT_EQ(oCNpc::GetStaticClassDef()->GetBaseClassName(), "oCVob");
    EXPECT_EQ(oCNpc::GetStaticClassDef()->GetArchiveVersion(), 7);
    EXPECT_EQ(oCNpc::GetStaticClassDef()->GetScriptClassName(), "C_NPC");

    // BS_STAND with the flags of its script constant, no modifiers
    EXPECT_EQ(npc->GetBodyState(), BS_STAND);
    // The raw field holds the state together with its flags, while GetBodyState returns the state
    // alone. Standing adds no bits of its own, so only the two flags are left here.
    EXPECT_EQ(npc->bodyState, BS_FLAG_INTERRUPTABLE | BS_FLAG_FREEHANDS);
    EXPECT_EQ(npc->csEnabled, 1u);
    EXPECT_EQ(npc->spawnReinsert, 1u);
    // Combining the fields with a bitwise or makes one check for all of them: a single set bit
    // would make the result non-zero.
    EXPECT_EQ(npc->showStateDebug | npc->showNews | npc->isSummoned | npc->respawn | npc->moveLock |
                  npc->mad | npc->wounded,
              0u);
    EXPECT_EQ(npc->bodyTexVarNr, 0);
    EXPECT_EQ(npc->fightMode, 0);
    EXPECT_EQ(npc->attitude, NPC_ATT_NEUTRAL);
    EXPECT_EQ(npc->tmpAttitude, NPC_ATT_NEUTRAL);
    EXPECT_EQ(npc->instanceIndex, -1);
    EXPECT_EQ(npc->interactItemCurrentState, -1);
    EXPECT_EQ(npc->fightAni, -1);
    EXPECT_EQ(npc->modelScale, zVEC3(1, 1, 1));
    EXPECT_EQ(npc->modelFatness, 0);
    EXPECT_EQ(npc->fallDownHeight, 500);
    EXPECT_EQ(npc->damageMultiplier, 1.0f);
    EXPECT_EQ(npc->canTalkTimer, 1.0f);
    EXPECT_EQ(npc->percActiveDelta, 5000);
    EXPECT_EQ(npc->percActive, 0);
    for (const oCNpc::oTPercEntry& p : npc->percList)
        EXPECT_TRUE(p.percType == 0 && p.percFunc == -1);
    // The array has its full length from the start, but its entries are null. Code that reads a
    // talent by its index has to expect a null entry.
    EXPECT_EQ(npc->talents.GetNum(), NPC_TAL_MAX);
    for (oCNpcTalent* t : npc->talents)
        EXPECT_EQ(t, nullptr);
    const char* slots[] = {"ZS_RIGHTHAND", "ZS_LEFTHAND", "ZS_SWORD",  "ZS_LONGSWORD",
                           "ZS_BOW",       "ZS_CROSSBOW", "ZS_HELMET", "ZS_TORSO"};
    ASSERT_EQ(npc->invSlots.GetNum(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(npc->invSlots[i]->name, slots[i]);
        EXPECT_EQ(npc->invSlots[i]->vob, nullptr);
        EXPECT_EQ(npc->invSlots[i]->inInv, 0);
    }
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_REGENERATEHP), 600000);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_REGENERATEMANA), 600000);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 0);
    // the damage defaults
    EXPECT_EQ(npc->damageType, 2);
    EXPECT_EQ(npc->bloodDistance, 1000);
    EXPECT_EQ(npc->bloodAmount, 500);
    EXPECT_EQ(npc->bloodEmitter, "PFX_BLOOD");
    EXPECT_EQ(npc->bloodTexture, "ZBLOODSPLAT2.TGA");
    // a character vob colliding as a character
    EXPECT_EQ(npc->GetVobType(), zVOB_TYPE_NSC);
    // The addresses are compared: the collision class is a shared static object and not a copy for
    // each character.
    EXPECT_EQ(npc->GetCollisionClass(), &oCCollObjectCharacter::s_oCollObjClass);
    EXPECT_EQ(npc->GetCollDetStat(), 1);
    EXPECT_EQ(npc->GetCollDetDyn(), 1);
    EXPECT_EQ(npc->GetCharacterClass(), zVOB_CHAR_CLASS_NPC);
    oCNpc::player = npc;
    EXPECT_EQ(npc->GetCharacterClass(), zVOB_CHAR_CLASS_PC);
    // The player pointer is static and would outlast this test, so it is put back to null.
    oCNpc::player = nullptr;
    // the body states' flags come from the scripts
    EXPECT_EQ(oCNpc::bodyStateList[11], 11 | (1 << 16));
    EXPECT_EQ(oCNpc::NPC_ANGRY_TIME, 30000.0f);
}

TEST_F(NpcInit, BindingDerivesTheNativeStateFromTheInstance) {
    FakeSession& s = FakeSession::Get();
    // The hero has to exist before the other characters are bound, because their attitudes are
    // taken from the guild table towards the player's guild.
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    EXPECT_EQ(hero->GetName(), "Hero");
    EXPECT_EQ(hero->GetInstance(), parser.GetIndex(zSTRING("PC_HERO")));
    EXPECT_EQ(hero->id, hero->GetInstance());
    EXPECT_EQ(hero->GetInstanceName(), "PC_HERO");
    EXPECT_EQ(hero->GetVobName(), "PC_HERO");
    EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTSMAX), 40);
    EXPECT_EQ(hero->GetProtectionByIndex(oEDamageIndex_Edge), 5);
    EXPECT_EQ(hero->xpnl, 500);
    EXPECT_EQ(hero->spells, 1) << "mana 10 gives a spell book";
    ASSERT_NE(hero->GetSpellBook(), nullptr);
    EXPECT_EQ(hero->GetSpellBook()->GetOwner(), hero);
    EXPECT_EQ(s.inserted.back(), hero);
    EXPECT_TRUE(Logged("U: NPC: NPC - Instance : PC_HERO"));

    // The first three fields are the input: the instance, whether a guild table exists and the
    // attitude it gives towards the hero. The rest is what binding is expected to leave in the
    // character.
    struct Case {
        const char* instance;
        bool table;
        int guildAttitude;
        int attitude, tmpAttitude, csEnabled;
        int damageType, reserveValue, fightMode;
        bool spellBook;
    };
    // Without a table the default attitude 2 remains. A value of 5 becomes 4 and -1 becomes 0, in
    // both attitude fields. An attitude of 0 straight from the table also clears csEnabled,
    // whereas a -1 clamped to 0 leaves it at 1, so that switch follows the value from before the
    // clamping.
    const Case cases[] = {
        // no guild table: neutral stays
        {"NPC_PLAIN", false, 0, 2, 2, 1, 2, 10, 0, false},
        {"NPC_PLAIN", true, 3, 3, 3, 1, 2, 10, 0, false},
        {"NPC_PLAIN", true, 0, 0, 0, 0, 2, 10, 0, false},
        // outside 0 to 4: both fields are clamped
        {"NPC_PLAIN", true, 5, 4, 4, 1, 2, 10, 0, false},
        {"NPC_PLAIN", true, -1, 0, 0, 1, 2, 10, 0, false},
        {"NPC_MAGE", true, 1, 1, 1, 1, 4, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " " + std::to_string(c.guildAttitude));
        s.guildTable = c.table;
        s.attitudes.clear();
        const int guild = c.instance == std::string("NPC_MAGE") ? 3 : 1;
        // The key is the character's own guild and then the hero's, which is 0. The guild numbers
        // chosen above have to agree with those that the instances set in the script.
        s.attitudes[{guild, 0}] = c.guildAttitude;
        oCNpc* npc = New(c.instance);
        EXPECT_EQ(npc->GetTrueGuild(), guild);
        EXPECT_EQ(npc->attitude, c.attitude);
        EXPECT_EQ(npc->tmpAttitude, c.tmpAttitude);
        EXPECT_EQ(static_cast<int>(npc->csEnabled), c.csEnabled);
        EXPECT_EQ(npc->damageType, c.damageType);
        EXPECT_EQ(npc->reserveValue, c.reserveValue);
        EXPECT_EQ(npc->fightMode, c.fightMode);
        EXPECT_EQ(npc->GetSpellBook() != nullptr, c.spellBook);
        EXPECT_EQ(npc->spells, c.spellBook ? 1 : 0);
        // The timer's start value is not fixed, so the test checks only that it lies from 0 up to
        // but not including 3000.
        EXPECT_GE(npc->detectionTimer, 0);
        EXPECT_LT(npc->detectionTimer, 3000);
    }
}

TEST_F(NpcInit, RebindingZeroesTheBlockKeepsTheBookAndASaveGameKeepsItsValues) {
    FakeSession& s = FakeSession::Get();
    s.guildTable = true;
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    s.attitudes[{3, 0}] = 3;
    oCNpc* npc = New("NPC_MAGE");
    oCMag_Book* book = npc->GetSpellBook();
    ASSERT_NE(book, nullptr);
    // These changes separate two groups. Attitude and true guild lie outside the script block,
    // while the fight mode and the script variables are part of it.
    npc->attitude = 1, npc->trueGuild = 7, npc->fightMode = 4, npc->scriptVars[3] = 99;
    // a save game binds after restoring attitudes, true guild and weapon mode
    npc->InitByScript(npc->GetInstance(), 1);
    EXPECT_EQ(npc->GetSpellBook(), book) << "the book is reused";
    EXPECT_EQ(npc->attitude, 1);
    EXPECT_EQ(npc->GetTrueGuild(), 7);
    EXPECT_EQ(npc->fightMode, 9) << "the script's value comes back, unchecked";
    EXPECT_EQ(npc->scriptVars[3], 0) << "the block is zeroed first";
    // The same instance bound without the save-game mark derives both values again: the guild 3
    // from the script and the attitude 3 from the table.
    npc->InitByScript(npc->GetInstance(), 0);
    EXPECT_EQ(npc->attitude, 3);
    EXPECT_EQ(npc->GetTrueGuild(), 3);
}

TEST_F(NpcInit, FistModeAndARightHandWeaponGoThroughTheWeaponModeCode) {
    oCNpc* farmer = New("FARMER_ALDO");
    EXPECT_EQ(farmer->GetWeaponMode(), NPC_WEAPON_FIST);
    // The character is made unbound so that the sword can be put into the hand first; the binding
    // then finds it there and takes the weapon mode from it.
    oCNpc* npc = New(nullptr);
    auto* sword = new oCItem;
    sword->instanceIndex = 1;
    sword->mainflag = ITM_CAT_NF;
    sword->flags = ITM_CAT_NF | 0x4000; // one-handed
    npc->GetInvSlot(zSTRING(NPC_NODE_RIGHTHAND))->SetVob(sword);
    npc->InitByScript(parser.GetIndex(zSTRING("NPC_PLAIN")), 0);
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_1HS);
    EXPECT_TRUE(sword->HasFlag(ITM_FLAG_ACTIVE));
    // This gives up the test's own reference. The slot holds another one, so the sword lives on in
    // the hand.
    sword->Release();
}

TEST_F(NpcInit, AnInstanceOfAnotherClassLeavesTheCharacterUnbound) {
    // The instance exists but belongs to another class. Binding then logs a line and stops before
    // it changes the character: the instance index stays -1, the name stays empty and nothing is
    // put into the world.
    oCNpc* npc = New("ITFX_NOTANNPC");
    // the line names the instance: a save or a script may hold many characters
    EXPECT_TRUE(Logged("U: NPC: Instance is not a npc. Dat/Tre-Files are not compatible ! (ITFX_NOTANNPC)"));
    EXPECT_EQ(fatals, 0);
    EXPECT_EQ(npc->GetInstance(), -1);
    EXPECT_TRUE(npc->GetName().IsEmpty());
    EXPECT_TRUE(FakeSession::Get().inserted.empty());
}

TEST_F(NpcInit, NamesAndGuildNames) {
    oCNpc* farmer = New("FARMER_ALDO");
    EXPECT_EQ(farmer->GetName(3), "Aldo");
    EXPECT_EQ(farmer->GetGuildName(), "Farmer");
    // the player statistics read a character through their interface
    farmer->SetTalentSkill(NPC_TAL_ACROBAT, 1);
    farmer->xp = 1600, farmer->lp = 3;
    // The statistics object is built after the fields are set, and it has to report the same
    // values as the character.
    const oCNpcStats stats(farmer);
    EXPECT_EQ(stats.GetLevel(), 2);
    EXPECT_EQ(stats.GetExperience(), 1600u);
    EXPECT_EQ(stats.GetLearnPoints(), 3u);
    EXPECT_EQ(stats.GetGuildName(), "Farmer");
    EXPECT_EQ(stats.GetAttribute(NPC_ATR_STRENGTH), 25);
    EXPECT_EQ(stats.GetTalentSkill(NPC_TAL_ACROBAT), 1);
    // A guild number beyond the table of names gives an empty name, not an error.
    farmer->SetGuild(99);
    EXPECT_TRUE(farmer->GetGuildName().IsEmpty());
    // The reset removes the symbol that holds the guild names, so the lookup answers with its
    // message. It comes last because nothing after it could use the scripts.
    parser.Reset();
    EXPECT_EQ(farmer->GetGuildName(), "Error : Missing guild-names !");
}

TEST_F(NpcInit, TheHumanAIIsMadeOnceAndIsTheControllerAndTheVobsAI) {
    oCNpc* npc = New("NPC_PLAIN");
    EXPECT_EQ(npc->GetAnictrl(), nullptr);
    // The static switch is set so that the test can see InitHumanAI turn it back to 0.
    oCNpc::ai_disabled = 1;
    npc->InitHumanAI();
    EXPECT_EQ(oCNpc::ai_disabled, 0);
    ASSERT_NE(npc->GetAnictrl(), nullptr);
    EXPECT_EQ(npc->GetAnictrl(), npc->humanAI);
    EXPECT_EQ(npc->GetAI(), npc->humanAI);
    EXPECT_EQ(npc->humanAI->aiNpc, npc);
    EXPECT_EQ(npc->humanAI->GetRefCtr(), 2) << "the character's and the vob's";
    oCAIHuman* ai = npc->humanAI;
    // A second call has to return early; a new AI would leave the first one's references and the
    // vob's AI pointing at different objects.
    npc->InitHumanAI();
    EXPECT_EQ(npc->humanAI, ai);
    // Both references go, the character's and the vob's, so all three ways of reaching the AI give
    // null afterwards.
    npc->DeleteHumanAI();
    EXPECT_EQ(npc->GetAnictrl(), nullptr);
    EXPECT_EQ(npc->humanAI, nullptr);
    EXPECT_EQ(npc->GetAI(), nullptr);
}

// A vob that counts its deletion.
class tCountedVob : public oCVob {
public:
    explicit tCountedVob(int* deleted) : m_deleted(deleted) {}
    ~tCountedVob() override { ++*m_deleted; }
    // Points to a counter in the test, which has to outlive the vob, because the destructor writes
    // to it.
    int* m_deleted;
};

TEST_F(NpcInit, DeletingTheHeroLeavesNoReferenceAndNoScriptVariablePointingAtIt) {
    oCNpc* enemy = New("NPC_PLAIN");
    // SetEnemy turns down a character without hit points, so the enemy gets some before it is used
    // below.
    enemy->attribute[NPC_ATR_HITPOINTS] = 10;
    oCNpc* hero = New("PC_HERO");
    // The fixture would otherwise release the hero again at the end, after this test has already
    // dropped the last reference.
    Forget(hero);
    hero->SetAsPlayer();
    parser.SetInstance(zSTRING("OTHER"), hero);
    zCPar_Symbol* self = parser.GetSymbol(zSTRING("SELF"));
    ASSERT_EQ(self->GetInstanceAdr(), hero);
    ASSERT_EQ(parser.GetSymbol(zSTRING("PC_HERO"))->GetInstanceAdr(), hero);

    int deleted = 0;
    auto* sword = new tCountedVob(&deleted);
    hero->GetInvSlot(zSTRING(NPC_NODE_SWORD))->SetVob(sword);
    EXPECT_EQ(sword->GetRefCtr(), 2);
    // Now the slot holds the sword's one remaining reference, so the sword can be deleted only if
    // the hero's destruction empties its slots.
    sword->Release();
    hero->SetEnemy(enemy);
    EXPECT_EQ(enemy->GetRefCtr(), 2);
    hero->SetTalentSkill(NPC_TAL_1H, 1);
    hero->InitHumanAI();
    auto* focus = new tCountedVob(&deleted);
    hero->focusVob = focus;
    hero->vobList.InsertEnd(focus);
    // The vob has two holders, the focus pointer and the list of perceived vobs. The first takes
    // the reference from its creation, and this call adds the one for the list. The destructor has
    // to give back both, or the count of deletions below stays at 1.
    focus->AddRef();

    // A result of 0 means that this was the last reference: neither the AI nor the enemy, the slot
    // or the script variables kept the hero alive.
    EXPECT_EQ(hero->Release(), 0);
    EXPECT_EQ(oCNpc::player, nullptr);
    EXPECT_EQ(deleted, 2) << "the slot's vob and the focus, also perceived";
    EXPECT_EQ(enemy->GetRefCtr(), 1);
    // The script variables hold plain addresses without a reference, so the destructor has to
    // clear them; a script that used one later would otherwise reach a deleted character.
    for (const char* var : {"SELF", "OTHER", "HERO", "PC_HERO"})
        EXPECT_EQ(parser.GetSymbol(zSTRING(var))->GetInstanceAdr(), nullptr) << var;
    EXPECT_TRUE(Logged("U: NPC: Deleting NPC PC_HERO"));
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcInit, TheNewPlayerCharacterBecomesTheActivePlayersVob) {
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    EXPECT_EQ(hero->GetRefCtr(), 1) << "no active player: nothing holds the hero";
    {
        // The active player holds one reference on its character. It lives only inside this block,
        // and its end takes the hero's count back from 2 to 1.
        zCPlayerInfo player;
        player.SetActive();
        hero->SetAsPlayer();
        EXPECT_EQ(player.GetPlayerVob(), hero);
        EXPECT_EQ(hero->GetRefCtr(), 2);
        oCNpc* other = New("NPC_PLAIN");
        other->SetAsPlayer();
        EXPECT_EQ(player.GetPlayerVob(), other);
        // Changing the player gives back the reference on the former one, so the hero is left with
        // the fixture's own.
        EXPECT_EQ(hero->GetRefCtr(), 1);
        hero->SetAsPlayer();
        EXPECT_EQ(other->GetRefCtr(), 1);
    }
    EXPECT_EQ(hero->GetRefCtr(), 1);
}

TEST_F(NpcInit, CleanUpLetsGoOfWhatTheCharacterHoldsAndKeepsItUsable) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->InitHumanAI();
    int deleted = 0;
    // The field takes over the reference from the creation, so the clean-up has to release it for
    // the count to reach 1.
    npc->fireVob = new tCountedVob(&deleted);
    npc->bsInterruptableOverride = 1;
    npc->bodyState |= BS_FLAG_ANIMSG_RUNNING;
    npc->lastFightAction = 4;
    auto* spell = new oCSpell;
    npc->activeSpells.Insert(spell);
    // This timer is static and shared by all characters; cleaning up a single one sets it back to
    // 1000.
    oCNpc::threatThrottleTimer = 5;
    npc->CleanUp();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(npc->fireVob, nullptr);
    EXPECT_EQ(npc->GetAnictrl(), nullptr);
    EXPECT_EQ(npc->GetAI(), nullptr);
    EXPECT_EQ(npc->activeSpells.GetNumInList(), 0);
    EXPECT_EQ(npc->bsInterruptableOverride, 0);
    EXPECT_FALSE(npc->IsAniMessageRunning());
    EXPECT_EQ(npc->lastFightAction, 0);
    EXPECT_EQ(oCNpc::threatThrottleTimer, 1000.0f);
    EXPECT_EQ(FakeSession::Get().routinesRemoved.back(), npc);
}

TEST_F(NpcInit, ASlotHoldsOneReferenceOrOneOnTheVobsSubtree) {
    oCNpc* npc = New(nullptr);
    TNpcSlot* slot = npc->GetInvSlot(zSTRING(NPC_NODE_LEFTHAND));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(npc->GetInvSlot(zSTRING("zs_lefthand")), nullptr) << "names compare exactly";
    int deleted = 0;
    auto* torch = new tCountedVob(&deleted);
    slot->SetVob(torch);
    // One reference belongs to the test and one to the slot. Putting the same vob in again changes
    // nothing, so repeated calls do not let the count grow.
    EXPECT_EQ(torch->GetRefCtr(), 2);
    EXPECT_EQ(slot->treeReferenced, 0u);
    EXPECT_EQ(FakeSession::Get().inserted.back(), torch);
    slot->SetVob(torch);
    EXPECT_EQ(torch->GetRefCtr(), 2) << "the same vob again";
    EXPECT_EQ(npc->GetInvSlot(torch), slot);
    slot->ClearVob();
    EXPECT_EQ(torch->GetRefCtr(), 1);
    EXPECT_EQ(slot->vob, nullptr);

    // a vob in a tree: its subtree's counts carry the slot's reference
    auto* child = new tCountedVob(&deleted);
    // The tree is built by hand from two local nodes, with the torch as the parent and the child
    // below it. The vobs' own node pointers tell the slot that the torch is part of a tree.
    zCTree<zCVob> parentNode, childNode;
    parentNode.SetData(torch);
    parentNode.AddChild(&childNode);
    childNode.SetData(child);
    torch->vobTreeNode = &parentNode;
    child->vobTreeNode = &childNode;
    slot->SetVob(torch);
    // The flag records how the reference was taken. ClearVob needs it to give back the same kind:
    // one on each vob of the subtree, or one on the vob alone.
    EXPECT_EQ(slot->treeReferenced, 1u);
    EXPECT_EQ(torch->GetRefCtr(), 2);
    EXPECT_EQ(child->GetRefCtr(), 2);
    slot->ClearVob();
    EXPECT_EQ(torch->GetRefCtr(), 1);
    EXPECT_EQ(child->GetRefCtr(), 1);
    // The nodes are local variables, so they are taken apart and the vobs' pointers to them
    // cleared before the vobs are released. Their destructors then cannot follow a node pointer
    // into the dismantled tree.
    childNode.RemoveSubtree();
    torch->vobTreeNode = child->vobTreeNode = nullptr;
    torch->Release();
    child->Release();
    EXPECT_EQ(deleted, 2);
}

} // namespace
