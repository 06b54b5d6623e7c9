// The guild attitude table filled from the demo's GIL_ATTITUDES and from short arrays, its range
// and save form; news: identical news, gossip, the player as witness, eviction past 200, the
// search, the spread through the scripts, and a memory saved and loaded in its order.

#include "tests/game/items/item_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zTimer.h"
#include "game/npc/oNews.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oLifeServices.h"
#include "game/session/life/oNewsManager.h"
#include "tests/support/oSessionServiceDouble.h"

using itemtest::ItemTest;

namespace {

// SHORT_ATTITUDES holds 99 ones and a closing 0, so a test can tell the last element from its
// neighbours. The two functions stand in for the scripts' side of the spread: the test sets the
// answer through spreadType, and heard counts the calls while heardId keeps the id of the last
// one.
const char* const kScripts = R"(
const int SHORT_ATTITUDES[100] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 };
var int spreadType;
var int heard;
var int heardId;
func int C_CANNEWSBESPREAD() { return spreadType; };
func void B_SPREADANDMEMORIZE(var int news, var int source) { heard += 1; heardId = news; };
instance WIT_NPC (C_NPC) {};
instance VIC_NPC (C_NPC) {};
)";

// The scripts are compiled before any character is made, because Npc looks its name up in the
// parser's symbols.
struct Life : ItemTest {
    oCGame* game = nullptr;
    std::vector<oCNpc*> npcs;
    void SetUp() override {
        ItemTest::SetUp();
        Compile(kScripts);
        game = new oCGame;
        game->SetWorld(new oCWorld);
        game->WorldInit();
    }
    // The references kept in npcs are given back while the game and its world still exist; the
    // player pointer is cleared so that no later test sees a character of this one.
    void TearDown() override {
        for (oCNpc* n : npcs) n->Release();
        oCNpc::player = nullptr;
        delete game;
        ItemTest::TearDown();
    }
    // Only WIT_NPC and VIC_NPC are instances in kScripts, so a test that saves news has to use
    // those names.
    oCNpc* Npc(const char* name, int guild) {
        auto* n = new oCNpc;
        n->SetVobName(name);
        n->SetAttribute(NPC_ATR_HITPOINTS, 10);
        n->trueGuild = static_cast<std::int8_t>(guild);
        n->instanceIndex = parser.GetIndex(zSTRING(name)); // saved news names it by its instance
        game->GetGameWorld()->AddVob(n);
        npcs.push_back(n);
        return n;
    }
    // Reads the parser's present value, so expectations follow the demo's table instead of copying
    // its numbers, and a plain variable such as HEARD is read with index 0. The symbol must exist,
    // since the pointer is not checked.
    int Element(const char* array, int i) {
        int v = 0;
        parser.GetSymbol(zSTRING(array))->GetValue(v, i);
        return v;
    }
};

} // namespace

TEST_F(Life, TheGuildTableTakesTheScriptArrayRowByRowAndAnswersTwoOutsideIt) {
    oCGuilds guilds;
    // The script array has 16 entries a row: (2, 5) is element 37 and (5, 2) is element 82, so the
    // pair would show swapped rows and columns wherever the two values differ. 61 is the last
    // guild number the table knows.
    const struct {
        int a, b, expected;
    } rows[] = {
        {2, 5, Element("GIL_ATTITUDES", 2 * 16 + 5)},
        {5, 2, Element("GIL_ATTITUDES", 5 * 16 + 2)},
        {2, 0, Element("GIL_ATTITUDES", 2 * 16 + 0)},
        {16, 3, 3},  // beyond the script's rows: the start value
        {61, 61, 3},
        {62, 0, 2},  // outside the table
        {-1, 0, 2},
    };
    for (const auto& r : rows) EXPECT_EQ(guilds.GetAttitude(r.a, r.b), r.expected) << r.a << "/" << r.b;
    EXPECT_EQ(Count("U:GIL:Unknown Guild 62:0"), 1);
    guilds.SetAttitude(0, 62, 1);
    guilds.SetAttitude(3, 4, 0);
    EXPECT_EQ(guilds.GetAttitude(3, 4), 0);
    // Guild 3 towards 4 lies at 4 * 62 + 3 = 251, so the first guild is the column here, whereas
    // in the script array it is the row.
    EXPECT_EQ(guilds.guildTable[4 * 62 + 3], 0) << "guild a towards b at b * 62 + a";
}

TEST_F(Life, AShortArrayWarnsAndFillsOnlyWhatItHolds) {
    oCGuilds guilds;
    guilds.InitGuildTable("SHORT_ATTITUDES");
    EXPECT_EQ(Count("U:GUILDS:Guild-attitude-table size mismatch : Size has to be 256"), 1);
    // 5 * 16 + 15 = 95 is still inside the 100 elements. Row 6 starts at 96 and ends early at
    // element 99, which is column 3.
    EXPECT_EQ(guilds.GetAttitude(5, 15), 1) << "row 5 is read";
    EXPECT_EQ(guilds.GetAttitude(6, 3), 0) << "the last element: row 6, column 3";
    EXPECT_EQ(guilds.GetAttitude(6, 4), Element("GIL_ATTITUDES", 6 * 16 + 4)) << "the rest keeps its values";
    guilds.InitGuildTable("NO_SUCH_TABLE");
    EXPECT_EQ(Count("U:GUILDS:Guild-Attitudes not found :NO_SUCH_TABLE"), 1);
}

TEST_F(Life, TheTableIsSavedWholeAndComesBackWithItsChanges) {
    oCGuilds guilds;
    // Guilds 20 and 30 lie outside the script's 16 by 16 block, so filling the table again cannot
    // hide whether the change was loaded.
    guilds.SetAttitude(20, 30, 0);
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    guilds.SaveGuildTable(*w);
    w->Close();
    // The bytes are copied out before the writer is released, as they are read from the writer's
    // own buffer.
    zCBuffer buffer;
    buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
    w->Release();
    oCGuilds back;
    // Writing left the position at the end; reading has to start at the front.
    buffer.SetPos(0);
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    back.LoadGuildTable(*r);
    r->Close();
    r->Release();
    EXPECT_EQ(back.GetAttitude(20, 30), 0);
    back.InitGuildTable("GIL_ATTITUDES");
    EXPECT_EQ(back.GetAttitude(20, 30), 0) << "entries beyond the script's rows stay";
}

TEST_F(Life, IdenticalNewsIsStoredOnceAndGossipStopsItsSpread) {
    oCNewsManager news;
    oCNpc* witness = Npc("WITNESS", 2);
    oCNpc* thief = Npc("THIEF", 1);
    oCNpc* victim = Npc("VICTIM", 2);
    parser.GetSymbol(zSTRING("SPREADTYPE"))->SetValue(1);
    news.CreateNews(7, 0, witness, thief, victim, 0);
    ASSERT_EQ(witness->knownNews.GetNumNews(), 1);
    // News are numbered from 1, the newest first. The pointer is used again below, so the later
    // calls must change this entry in place and not replace it.
    oCNews* item = witness->knownNews.GetNewsByNumber(1);
    EXPECT_FLOAT_EQ(item->GetSpreadTime(), 60000) << "spread a minute later";
    news.CreateNews(7, 0, witness, thief, victim, 0);
    EXPECT_EQ(witness->knownNews.GetNumNews(), 1);
    EXPECT_FLOAT_EQ(item->GetSpreadTime(), 60000) << "as a witness again: nothing changes";
    news.CreateNews(7, 1, witness, thief, victim, 0);
    EXPECT_EQ(item->IsGossip(), 1);
    EXPECT_FLOAT_EQ(item->GetSpreadTime(), 0) << "gossip is never spread";
    oCNpc::player = witness;
    news.CreateNews(8, 0, witness, thief, victim, 0);
    EXPECT_EQ(witness->knownNews.GetNumNews(), 1) << "the player keeps no news";
    oCNpc::player = nullptr;
    // Null leaves a character open in the search. The victim named as the second argument finds
    // nothing, though the same news does have that victim.
    EXPECT_EQ(witness->knownNews.SearchNews(7, nullptr, nullptr), 1);
    EXPECT_EQ(witness->knownNews.SearchNews(7, victim, nullptr), 0);
}

TEST_F(Life, TheTwoHundredAndFirstNewsEvictsTheOldestOfTheFirstTwoHundred) {
    oCNewsMemory memory;
    // After the loop number n holds id 202 - n: number 1 is 201 and number 200 is 2.
    for (int id = 1; id <= 201; ++id) memory.Insert(new oCNews(id, 1, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(memory.GetNumNews(), 200);
    EXPECT_EQ(memory.GetNewsByNumber(1)->GetID(), 201);
    EXPECT_EQ(memory.GetNewsByNumber(200)->GetID(), 2) << "news 1 went";
    EXPECT_EQ(memory.DeleteNewsByNumber(201), 0);
    EXPECT_EQ(memory.DeleteNewsByNumber(1), 1);
    EXPECT_EQ(memory.GetNewsByNumber(1)->GetID(), 200);
}

TEST_F(Life, DueNewsReachesTheFriendsOfTheVictimOnce) {
    oCNewsManager* news = game->GetNewsManager();
    if (!news) {
        game->newsManager = new oCNewsManager;
        news = game->newsManager;
    }
    oCGuilds* guilds = new oCGuilds;
    game->guilds = guilds;
    // Only guild 2 is friendly towards itself; its attitude to the stranger's guild 3 and the
    // thief's guild 1 is 0.
    guilds->SetAttitude(2, 2, 3);
    guilds->SetAttitude(2, 3, 0);
    guilds->SetAttitude(2, 1, 0);
    oCNpc* witness = Npc("WITNESS", 2);
    oCNpc* thief = Npc("THIEF", 1);
    oCNpc* victim = Npc("VICTIM", 2);
    oCNpc* friendOf = Npc("FRIEND", 2);
    oCNpc* stranger = Npc("STRANGER", 3);
    (void)friendOf, (void)stranger;
    // the news manager spreads the news; the characters' guild friendship asks the session's table
    oCGameLifeService life;
    oServices::SetLife(&life);
    parser.GetSymbol(zSTRING("SPREADTYPE"))->SetValue(1);
    news->CreateNews(9, 0, witness, thief, victim, 0);
    const float savedFrame = ztimer.frameTimeFloat;
    // The waiting time of 60000 runs down by the frame time with each check: 30000 remain after
    // the first and none after the second, which spreads the news. The third check shows that it
    // is not spread again.
    ztimer.frameTimeFloat = 30000;
    witness->knownNews.CheckSpreadNews();
    EXPECT_EQ(Element("HEARD", 0), 0) << "half a minute: not yet";
    witness->knownNews.CheckSpreadNews();
    witness->knownNews.CheckSpreadNews();
    ztimer.frameTimeFloat = savedFrame;
    // the victim and its friend hear it; the witness, the thief and the stranger do not
    EXPECT_EQ(Element("HEARD", 0), 2);
    EXPECT_EQ(Element("HEARDID", 0), 9);
    // The service is a local of this test, so the slot must be emptied before it goes out of
    // scope.
    oServices::SetLife(nullptr);
}

TEST_F(Life, AMemoryComesBackInTheOrderItWasSaved) {
    oCNpc* witness = Npc("WIT_NPC", 2);
    oCNpc* victim = Npc("VIC_NPC", 2);
    // Id 1 goes in last and so stands first. Loading that simply inserted the entries in the order
    // read would turn the list round and give 3, 2, 1.
    for (int id : {3, 2, 1}) witness->knownNews.Insert(new oCNews(id, 0, witness, nullptr, victim, 0));
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    witness->knownNews.Archive(*w);
    w->Close();
    zCBuffer buffer;
    buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
    w->Release();
    oCNewsMemory back;
    buffer.SetPos(0);
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    back.Unarchive(*r);
    r->Close();
    r->Release();
    ASSERT_EQ(back.GetNumNews(), 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(back.GetNewsByNumber(n)->GetID(), n) << "the newest stays first";
    int id = 0, gossip = 0;
    oCNpc *wit = nullptr, *off = nullptr, *vic = nullptr;
    oCSessionServiceDouble session;
    session.getWorld = []() -> zCWorld* { return ogame->GetWorld(); };
    // The characters are looked up in the world the session service hands out, so the double is
    // needed just for this call.
    session.Install();
    back.GetNewsByNumber(1)->GetNewsData(id, gossip, wit, off, vic);
    session.Remove();
    EXPECT_EQ(vic, victim) << "found again by name in the game world";
    EXPECT_EQ(wit, witness);
    EXPECT_EQ(off, nullptr) << "no offender was saved";
}
