// The character's sound materials by weapon, animation and armour, the state-call log line and
// the lines of the state display.
#include "game/services/oSessionService.h"
#include "tests/game/npc/npc_fixture.h"

namespace {

using namespace npctest;

// The instances are empty because only their names and symbol indices matter; the materials are
// set on the session's templates.
const char* const kScripts = R"(
instance ITMW_SWORD (C_ITEM) {};
instance ITRW_BOW (C_ITEM) {};
instance ITAR_COAT (C_ITEM) {};
)";

struct NpcStateDebug : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        // The scripts must be compiled before the templates are touched, since Tpl looks its key
        // up in the parser by name.
        CompileScripts(kScripts);
        FakeSession::Get().game = true;
        Tpl("ITMW_SWORD").material = SND_MAT_METAL;
        Tpl("ITRW_BOW").material = SND_MAT_WOOD;
        Tpl("ITAR_COAT").material = SND_MAT_LEATHER;
    }
    static int Idx(const char* name) { return parser.GetIndex(zSTRING(name)); }
    static oCItem& Tpl(const char* name) { return FakeSession::Get().itemTemplates[Idx(name)]; }
    // The caller owns the returned item and has to release it, after taking it out of any slot.
    static oCItem* Make(const char* name) { return oServices::Session().CreateItem(Idx(name)); }
};

TEST_F(NpcStateDebug, AttacksSoundByWeaponOrByTheAnimationsName) {
    oCNpc* npc = New("NPC_PLAIN");
    struct Case {
        const char* ani;
        int medium, material;
    };
    // FIST is decided before JAW, as T_FIST_JAW gives 0 and not 1. T_KICK contains none of the
    // known words and falls back to 0.
    const std::vector<Case> bare = {{"T_FISTATTACKMOVE", 0, 0},
                                    {"T_JAWBITE", 0, 1},
                                    {"T_FIST_JAW", 0, 0},
                                    {"T_TAILHIT", 0, 2},
                                    {"T_KICK", 0, 0}};
    for (const Case& c : bare) {
        // Starting from -1, which no row expects, shows that the call wrote both values.
        int medium = -1, material = -1;
        zSTRING ani(c.ani);
        npc->GetSoundMaterial_MA(medium, material, ani);
        EXPECT_EQ(medium, c.medium) << c.ani;
        EXPECT_EQ(material, c.material) << c.ani;
    }
    // a monster strikes with material 1 whatever the animation
    npc->SetTrueGuild(30);
    ASSERT_TRUE(npc->IsMonster());
    int medium = -1, material = -1;
    zSTRING fist("T_FISTATTACK");
    // The same kind of fist animation gave 0 for a human above, so the 1 here can only come from
    // the monster guild.
    npc->GetSoundMaterial_MA(medium, material, fist);
    EXPECT_EQ(material, 1);
    // The guild is put back so that the weapon checks below run on a human again.
    npc->SetTrueGuild(1);

    // weapons in the hand of their mode: the right hand for swords, the left for bows
    oCItem* sword = Make("ITMW_SWORD");
    oCItem* bow = Make("ITRW_BOW");
    // Both hands are filled at once with different materials, so the reported material tells which
    // hand the fight mode picked.
    npc->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), sword, 0);
    npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), bow, 0);
    // Fist mode ignores the held weapons and reports 0 and 0. The crossbow reads the right hand
    // like the sword, while magic reads the left like the bow.
    const std::vector<std::tuple<int, int, int>> modes = {{NPC_WEAPON_FIST, 0, 0},
                                                          {NPC_WEAPON_1HS, 1, SND_MAT_METAL},
                                                          {NPC_WEAPON_CBOW, 1, SND_MAT_METAL},
                                                          {NPC_WEAPON_BOW, 1, SND_MAT_WOOD},
                                                          {NPC_WEAPON_MAG, 1, SND_MAT_WOOD}};
    for (auto [mode, m, mat] : modes) {
        npc->fightMode = mode;
        npc->GetSoundMaterial_MA(medium, material, fist);
        EXPECT_EQ(medium, m) << mode;
        EXPECT_EQ(material, mat) << mode;
    }
    // The slots are emptied before the test gives up its own references to the items.
    npc->RemoveFromSlot(zSTRING(NPC_NODE_RIGHTHAND), 0);
    npc->RemoveFromSlot(zSTRING(NPC_NODE_LEFTHAND), 0);
    sword->Release();
    bow->Release();
}

TEST_F(NpcStateDebug, TargetsSoundByTheirArmourOrAsFlesh) {
    oCNpc* npc = New("NPC_PLAIN");
    int medium = -1, material = -1;
    // With nothing on the torso the target counts as flesh, material 3. Once the coat is in the
    // torso slot its leather replaces that value.
    npc->GetSoundMaterial_AM(medium, material, 10);
    EXPECT_EQ(medium, 0);
    EXPECT_EQ(material, 3);
    oCItem* coat = Make("ITAR_COAT");
    npc->PutInSlot(zSTRING(NPC_NODE_TORSO), coat, 0);
    npc->GetSoundMaterial_MH_HM(medium, material);
    EXPECT_EQ(medium, 0);
    EXPECT_EQ(material, SND_MAT_LEATHER);
    npc->RemoveFromSlot(zSTRING(NPC_NODE_TORSO), 0);
    coat->Release();
}

TEST_F(NpcStateDebug, StateCallsAreLoggedOnlyForDebuggedCharacters) {
    oCNpc* npc = New("NPC_PLAIN");
    // Creating the character may log lines of its own, so the log is emptied before counting.
    lines.clear();
    npc->PrintStateCallDebug("ZS_TALK", -99, 0);
    EXPECT_EQ(Count("Call ZS_TALK"), 0);
    npc->showStateDebug = 1;
    const int known = parser.GetIndex(zSTRING("NPC_PLAIN"));
    // -99 is accepted as a special value while -1 is not. The index of NPC_PLAIN passes although
    // it names a character, and 1 << 30 lies far beyond the symbol table.
    const std::vector<std::pair<int, const char*>> cases = {
        {-99, "success."},
        {known, "success."},
        {0, "failure : Script function not found."},
        {-1, "failure : Script function not found."},
        {1 << 30, "failure : Script function not found."}};
    for (auto [index, result] : cases) {
        lines.clear();
        npc->PrintStateCallDebug("ZS_TALK", index, 7);
        EXPECT_EQ(Count(std::string("U: NPC: Plain:Call ZS_TALK...") + result), 1) << index;
    }
}

TEST_F(NpcStateDebug, TheStateBlockShowsDetectionBodyStateAndAttitudes) {
    oCNpc* npc = New("NPC_PLAIN");
    zSTRING walk, detect, right[5];
    // without a hero: not detected, at 0 cm, neutral
    npc->bodyState = 0x80 | 0x8000;
    npc->GetStateLines(walk, detect, right);
    EXPECT_NE(detect.Search("P.detect : no"), -1) << detect.ToChar();
    EXPECT_NE(detect.Search("(H)   D:0 cm"), -1) << detect.ToChar();
    EXPECT_EQ(right[0], "NpcName : Plain");
    EXPECT_EQ(right[1], "TempAttitude : neutral");
    EXPECT_EQ(right[4], "TrueGuild : Watch");
    // Search gives the position of the text or -1, so 0 demands that the line begins with it.
    EXPECT_EQ(walk.Search("Walk : "), 0);

    struct Case {
        std::uint32_t bodyState;
        const char* letters;
    };
    // The brackets in the search text pin the whole group, so an extra letter fails. 0x18000 is
    // 0x8000 and 0x10000 together and shows both letters, but 0x1000 hides the F of 0x10000: the
    // result is T alone.
    const std::vector<Case> mods = {{0x8000, "(I)"},         {0x10000, "(F)"},          {0x18000, "(IF)"},
                                    {0x100 | 0x400, "(DB)"}, {0x1000 | 0x10000, "(T)"}, {0, "()"}};
    for (const Case& c : mods) {
        npc->bodyState = c.bodyState;
        npc->GetStateLines(walk, detect, right);
        EXPECT_NE(detect.Search(c.letters), -1) << c.bodyState << " " << detect.ToChar();
    }

    // the hero seen by the character, 300 cm away; the hero never detects itself
    oCNpc* hero = New("NPC_PLAIN");
    oCNpc::player = hero;
    hero->SetPositionWorld(zVEC3(300, 0, 0));
    // An entry in the list owns a reference. Inserting by hand therefore needs the matching
    // AddRef.
    npc->vobList.Insert(hero);
    hero->AddRef();
    // The two attitudes differ on purpose, so a mix-up of the temporary and the permanent line
    // would show.
    npc->attitude = NPC_ATT_FRIENDLY;
    npc->tmpAttitude = NPC_ATT_ANGRY;
    npc->GetStateLines(walk, detect, right);
    EXPECT_NE(detect.Search("P.detect : yes"), -1) << detect.ToChar();
    EXPECT_NE(detect.Search("D:300 cm"), -1) << detect.ToChar();
    EXPECT_EQ(right[1], "TempAttitude : angry");
    EXPECT_EQ(right[2], "PermAttitude : friendly");
    hero->vobList.Insert(hero);
    hero->AddRef();
    hero->GetStateLines(walk, detect, right);
    EXPECT_NE(detect.Search("P.detect : no"), -1) << detect.ToChar();
    // a character never lists itself: the reference it would hold on itself keeps it alive
    hero->vobList.Remove(hero);
    // This gives back the reference added for the hero's entry in its own list.
    hero->Release();
    // The player pointer is static and would outlast this test, so it is cleared before the
    // fixture goes down.
    oCNpc::player = nullptr;
}

} // namespace
