// Characters in save games and level files, their per-frame timers, and the player-class table.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zTimer.h"
#include "engine/world/zWorld.h"

#include <functional>
#include <memory>

namespace {

using npctest::NpcTest;

// The tests write a character into an archive, read it back as a second object and compare the
// two; further tests drive its timers frame by frame and check class and species lookups.
// RoundTrip() and ThroughText() both end in ReadBack(), the first with the bytes as written, the
// second after the save game's text has been edited. A saveGame argument of 1 stores the whole
// state and 0 stores a level file, whose remaining values come from the script. Tests that set the
// static oCNpc::player or the global ztimer must put them back, because both outlast a single
// test.
struct NpcArchive : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts();
    }
    // The character in the buffer as a new object.
    oCNpc* ReadBack(zCBuffer& buffer) {
        // The callers have just filled the buffer by writing, so reading has to be sent back to
        // the start.
        buffer.SetPos(0);
        zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        // The result is null when nothing was read and also when the object is of another class;
        // the tests of refused characters rely on that null.
        auto* back = dynamic_cast<oCNpc*>(r->ReadObject("npc"));
        // The reader works on the caller's local buffer, so it is closed and released before that
        // buffer goes out of scope.
        r->Close();
        r->Release();
        // A refused character is not listed, so npcs gets no null entry from here.
        if (back) npcs.push_back(back);
        return back;
    }
    // The character written into an archive of that mode and read back as a new object.
    oCNpc* RoundTrip(oCNpc* npc, zTArchiveMode mode, int saveGame) {
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, saveGame);
        w->WriteObject("npc", npc);
        w->Close();
        zCBuffer buffer;
        // The bytes are taken over before w is released, since they are reached through the
        // writer.
        buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
        w->Release();
        return ReadBack(buffer);
    }
    // The character as a text save game, edited, and read back as a new object.
    oCNpc* ThroughText(oCNpc* npc, const std::function<void(std::string&)>& edit, std::string* written = nullptr) {
        // Text mode lets the edit find an entry by its name, type and value, such as
        // "numInvSlots=int:" and a number.
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1);
        w->WriteObject("npc", npc);
        w->Close();
        zSTRING text;
        w->GetBufferString(text);
        w->Release();
        std::string bytes = text.ToStdString();
        // Taken before the edit, so the caller sees what the writer produced and not the changed
        // text.
        if (written) *written = bytes;
        edit(bytes);
        zCBuffer buffer;
        // The size comes from the edited string, so an edit may lengthen or shorten the text.
        buffer.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return ReadBack(buffer);
    }
};

TEST_F(NpcArchive, ASaveGameKeepsTheWholeStateInBothBinaryModes) {
    // The text mode goes through the same checks as the two binary ones.
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE, zARC_MODE_ASCII}) {
        SCOPED_TRACE(mode);
        // A new character for each mode, so that overlays, talents and slots from the last pass do
        // not pile up.
        oCNpc* npc = New("NPC_PLAIN");
        npc->modelScale = zVEC3(1.1f, 0.9f, 1.0f);
        npc->modelFatness = 0.5f;
        npc->activeOverlays.InsertEnd("HUMANS_A.MDS");
        npc->activeOverlays.InsertEnd("HUMANS_B.MDS");
        npc->activeOverlays.InsertEnd("HUMANS_TORCH.MDS");
        npc->flags = 2;
        npc->SetTrueGuild(7);
        npc->level = 4;
        npc->xp = 1234;
        npc->lp = 3;
        // This also adds an overlay to the list filled above: A, B, TORCH, 1HST1. Written
        // backwards without the torch, it comes back as 1HST1, B, A.
        npc->SetTalentSkill(NPC_TAL_1H, 1);
        npc->SetTalentValue(NPC_TAL_1H, 17);
        npc->fightMode = NPC_WEAPON_FIST;
        npc->madTime = 9;
        // Each attribute gets its own value, so two entries read in the wrong order would show.
        for (int i = 0; i < NPC_ATR_MAX; ++i)
            npc->attribute[i] = 10 + i;
        npc->hitChance[3] = 55;
        npc->mission[4] = -2;
        // The values run from -7 to 68993, which covers a negative number and numbers that do not
        // fit in 16 bits.
        for (int i = 0; i < 70; ++i)
            npc->scriptVars[i] = i * 1000 - 7;
        npc->scriptWp = "WP_FIELD";
        npc->attitude = 1;
        npc->tmpAttitude = 3;
        npc->spells = -1;
        npc->protection[2] = -1; // immune
        npc->respawn = 1;
        npc->respawnTime = 600;
        npc->spellMana = 12;
        // One slot is added by hand, so the comparison by name at the end covers more than the
        // slots the character already had.
        npc->CreateInvSlot("ZS_EXTRA");

        oCNpc* back = RoundTrip(npc, mode, 1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetInstanceName(), "NPC_PLAIN");
        EXPECT_EQ(back->GetVobName(), "NPC_PLAIN") << "the binding names the vob";
        EXPECT_EQ(back->modelScale, npc->modelScale);
        EXPECT_FLOAT_EQ(back->modelFatness, 0.5f);
        // written from the last applied to the first, read in that order; no torch overlay (the
        // one-handed talent's overlay came last)
        ASSERT_EQ(back->activeOverlays.GetNum(), 3);
        EXPECT_EQ(back->activeOverlays[0], "HUMANS_1HST1.MDS");
        EXPECT_EQ(back->activeOverlays[1], "HUMANS_B.MDS");
        EXPECT_EQ(back->activeOverlays[2], "HUMANS_A.MDS");
        EXPECT_EQ(back->flags, 2);
        EXPECT_EQ(back->GetTrueGuild(), 7);
        EXPECT_EQ(back->level, 4);
        EXPECT_EQ(back->xp, 1234);
        EXPECT_EQ(back->lp, 3);
        EXPECT_EQ(back->GetTalentSkill(NPC_TAL_1H), 1);
        EXPECT_EQ(back->GetTalentValue(NPC_TAL_1H), 17);
        EXPECT_EQ(back->fightMode, NPC_WEAPON_FIST);
        EXPECT_EQ(back->madTime, 9);
        for (int i = 0; i < NPC_ATR_MAX; ++i)
            EXPECT_EQ(back->attribute[i], 10 + i) << i;
        EXPECT_EQ(back->hitChance[3], 55);
        EXPECT_EQ(back->mission[4], -2);
        for (int i = 0; i < 70; ++i)
            EXPECT_EQ(back->scriptVars[i], i * 1000 - 7) << i;
        EXPECT_EQ(back->scriptWp, "WP_FIELD");
        EXPECT_EQ(back->attitude, 1);
        EXPECT_EQ(back->tmpAttitude, 3);
        EXPECT_EQ(back->spells, -1);
        EXPECT_EQ(back->protection[2], -1);
        EXPECT_EQ(back->respawn, 1u);
        EXPECT_EQ(back->respawnTime, 600);
        EXPECT_EQ(back->spellMana, 12);
        // the slots come back by name, in order
        ASSERT_EQ(back->invSlots.GetNum(), npc->invSlots.GetNum());
        for (int i = 0; i < npc->invSlots.GetNum(); ++i)
            EXPECT_EQ(back->invSlots[i]->name, npc->invSlots[i]->name) << i;
    }
}

TEST_F(NpcArchive, ALevelFileKeepsOnlyTheInstanceAndTheScriptGivesTheRest) {
    oCNpc* npc = New("NPC_IMMORTAL");
    // Hit points and level are set away from what the script gives, 50 and 0, so a value that
    // slipped into the level file would be noticed.
    npc->attribute[NPC_ATR_HITPOINTS] = 3;
    npc->level = 9;
    oCNpc* back = RoundTrip(npc, zARC_MODE_BINARY_SAFE, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetInstanceName(), "NPC_IMMORTAL");
    EXPECT_EQ(back->attribute[NPC_ATR_HITPOINTS], 50) << "from the script";
    EXPECT_EQ(back->level, 0);
}

TEST_F(NpcArchive, AnIllegalTalentSkillAndAnUnknownInstanceAreReportedAndReadingGoesOn) {
    oCNpc* npc = New("NPC_PLAIN");
    // The 150 goes straight into the talent object, not through the character's own
    // SetTalentSkill(). The argument 1 has the talent made if the character lacks it. On reading,
    // 150 is replaced by 1 and reported, and the level stored for the character still arrives.
    npc->GetTalent(NPC_TAL_2H, 1)->SetTalentSkill(150);
    npc->level = 6;
    oCNpc* back = RoundTrip(npc, zARC_MODE_BINARY_SAFE, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTalentSkill(NPC_TAL_2H), 1);
    EXPECT_EQ(Count("has an illegal talent skill for index: " + std::to_string(NPC_TAL_2H)), 1);
    EXPECT_EQ(back->level, 6);

    // With no instance index and a vob name that no script knows, neither way of binding the
    // character is left. The object is the one from above, so its level is still 6.
    npc->instanceIndex = -1;
    npc->SetVobName("NOBODY");
    oCNpc* unbound = RoundTrip(npc, zARC_MODE_BINARY_SAFE, 1);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->instanceIndex, -1);
    EXPECT_EQ(Count("U: NPC:Load:Instance not found : Vobname :NOBODY"), 1);
    EXPECT_EQ(unbound->level, 6) << "the save game's entries are still read";
}

// A count of inventory slots beyond what the save holds is damage: the character is refused at
// once, with no slot made for it (the slots would be read again and again from the start).
TEST_F(NpcArchive, ASlotCountBeyondTheArchiveRefusesTheCharacter) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->CreateInvSlot(zSTRING("ZS_RIGHTHAND"));
    const int slots = npc->invSlots.GetNum();
    ASSERT_GT(slots, 0);
    // The unedited text must read back first; only then does the null below come from the changed
    // count.
    EXPECT_NE(ThroughText(npc, [](std::string&) {}), nullptr);
    oCNpc* back = ThroughText(npc, [&](std::string& t) {
        const std::string entry = "numInvSlots=int:" + std::to_string(slots);
        const std::size_t at = t.find(entry);
        // A failed ASSERT leaves just this lambda. The text would then be read unedited, and the
        // check for null below would fail as well.
        ASSERT_NE(at, std::string::npos);
        // The number still fits in a signed 32-bit int, whose top is 2147483647, so it is read as
        // a large positive count and not as a negative one.
        t.replace(at, entry.size(), "numInvSlots=int:2000000000");
    });
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(Count("the count of inventory slots 2000000000 is more than the archive holds"), 1);
    // one that fits the archive but passes its slots reads no slot twice (the search by name
    // would find the first slot's entries again)
    oCNpc* more = ThroughText(npc, [&](std::string& t) {
        const std::string entry = "numInvSlots=int:" + std::to_string(slots);
        // Two more slots are claimed than were written. Ending up with the true number shows that
        // the reader stopped at the last real slot.
        t.replace(t.find(entry), entry.size(), "numInvSlots=int:" + std::to_string(slots + 2));
    });
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->invSlots.GetNum(), slots);
}

TEST_F(NpcArchive, AnUnknownInstanceIsWrittenBackAsReadAndNeverBecomesAnother) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->level = 4;
    // a save game whose character names an instance these scripts lack; its vob name is that
    // of an instance they have
    oCNpc* unbound = ThroughText(npc, [](std::string& t) {
        // The search includes the entry's name, so the vob name, which is also NPC_PLAIN, stays as
        // it is.
        const std::string entry = "npcInstance=string:NPC_PLAIN";
        const std::size_t at = t.find(entry);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, entry.size(), "npcInstance=string:NPC_GONE");
    });
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->instanceIndex, -1);
    EXPECT_EQ(unbound->GetVobName(), "NPC_PLAIN");
    EXPECT_EQ(Count("Scriptinstance:NPC_GONE"), 1);
    std::string written;
    // The unbound character is saved a second time, now without an edit, to see which name the
    // writer puts down when instanceIndex is -1. The name that was read has to survive, or one
    // load and save with these scripts would tie the character to NPC_PLAIN for good.
    oCNpc* again = ThroughText(unbound, [](std::string&) {}, &written);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(written.find("npcInstance=string:NPC_GONE"), std::string::npos);
    EXPECT_EQ(written.find("npcInstance=string:NPC_PLAIN"), std::string::npos);
    EXPECT_EQ(Count("U: NPC:Save:Instance not found : NPC_GONE"), 1);
    EXPECT_EQ(again->instanceIndex, -1) << "not bound to the instance its vob name finds";
    EXPECT_EQ(again->level, 4);
}

TEST_F(NpcArchive, TheHerosEnemyIsNeverStoredAndDuringALevelChangeNobodyRefersToTheHero) {
    oCNpc* hero = New("NPC_PLAIN");
    oCNpc* guard = New("NPC_IMMORTAL");
    // Whether a character counts as the hero depends on this static pointer, so it is set before
    // anything is written.
    oCNpc::player = hero;
    hero->attribute[NPC_ATR_HITPOINTS] = 10;
    hero->SetEnemy(guard);
    guard->SetEnemy(hero);
    EXPECT_EQ(hero->enemy, guard);
    // Writing changes the hero himself: his enemy is cleared in the live object too, not just left
    // out of the archive.
    oCNpc* back = RoundTrip(hero, zARC_MODE_BINARY_SAFE, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->enemy, nullptr);
    EXPECT_EQ(hero->enemy, nullptr) << "cleared before writing";

    // The guard still has the hero as his enemy, since the first trip cleared the hero's side
    // only. The pointer is set for this one trip, so that the reference is dropped and reported.
    oCNpc::dontArchiveThisNpc = hero;
    oCNpc* guardBack = RoundTrip(guard, zARC_MODE_BINARY_SAFE, 1);
    oCNpc::dontArchiveThisNpc = nullptr;
    ASSERT_NE(guardBack, nullptr);
    EXPECT_EQ(guardBack->enemy, nullptr);
    EXPECT_EQ(Count("refers to the player during levelchange"), 1);
    oCNpc::player = nullptr;
}

// ---- the per-frame timers ----

struct NpcTimers : NpcArchive {
    // This sets the length of a frame but lets no time pass. Each later call of Regenerate() or
    // ProcessNpc() uses up that length again until it is changed.
    void Frame(float ms) { ztimer.frameTimeFloat = ms; }
    void TearDown() override {
        ztimer.frameTimeFloat = 1.0f;
        NpcArchive::TearDown();
    }
};

TEST_F(NpcTimers, RegenerationFollowsTheIntervalsOfAttributesSixAndSeven) {
    struct Case {
        int hp, hpMax, mana, manaMax, hpEvery, manaEvery;
        int hpAfter, manaAfter; // after frames of 600 ms, 600 ms and 900 ms
    } cases[] = {
        {10, 20, 5, 8, 1, 2, 12, 6}, // a point each second, mana every two
        {10, 20, 5, 8, 0, 2, 10, 6}, // no interval: no hit points
        {10, 20, 5, 8, 1, 0, 12, 5}, // no mana interval
        {20, 20, 8, 8, 1, 1, 20, 8}, // full
        {0, 20, 5, 8, 1, 1, 0, 5},   // the dead regenerate nothing
    };
    for (const Case& c : cases) {
        // A new character for each case, so no time left over from the last one counts towards an
        // interval.
        oCNpc* npc = New("NPC_PLAIN");
        npc->attribute[NPC_ATR_HITPOINTS] = c.hp;
        npc->attribute[NPC_ATR_HITPOINTSMAX] = c.hpMax;
        npc->attribute[NPC_ATR_MANA] = c.mana;
        npc->attribute[NPC_ATR_MANAMAX] = c.manaMax;
        npc->attribute[NPC_ATR_REGENERATEHP] = c.hpEvery;
        npc->attribute[NPC_ATR_REGENERATEMANA] = c.manaEvery;
        // The frames add up to 2100 ms. With an interval of 1 the first point comes at 1200 ms,
        // and the 200 ms left over count on: 200 + 900 = 1100 gives the second, so 10 becomes 12.
        // Were the rest dropped, it would be 11. With an interval of 2, mana rises once, at 2100
        // ms.
        for (float ms : {600.0f, 600.0f, 900.0f}) {
            Frame(ms);
            npc->Regenerate();
        }
        SCOPED_TRACE(std::to_string(c.hp) + " every " + std::to_string(c.hpEvery));
        EXPECT_EQ(npc->attribute[NPC_ATR_HITPOINTS], c.hpAfter);
        EXPECT_EQ(npc->attribute[NPC_ATR_MANA], c.manaAfter);
    }
}

TEST_F(NpcTimers, BurningTicksEveryTwoSecondsUntilItStopsAndRunsForTheDeadToo) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    npc->fireDamage = 2;
    npc->fireDamageTimer = 100;
    // 150 ms pass the 100 that were left, so one tick is due. The timer starts again at the full
    // 2000, not at 1950: unlike regeneration, burning does not carry the overshoot over.
    Frame(150);
    npc->Regenerate();
    EXPECT_EQ(npc->fireDamage, 1);
    EXPECT_FLOAT_EQ(npc->fireDamageTimer, 2000);
    Frame(1999);
    npc->Regenerate();
    EXPECT_EQ(npc->fireDamage, 1);
    // 1 ms was left after the frame of 1999. This tick brings fireDamage to 0, and the timer then
    // stays at 0 instead of starting again.
    Frame(2);
    npc->Regenerate();
    EXPECT_EQ(npc->fireDamage, 0);
    EXPECT_FLOAT_EQ(npc->fireDamageTimer, 0);
}

TEST_F(NpcTimers, AirComesBackAtDoubleSpeedAndAnUnlimitedDiverKeepsHisCounter) {
    oCNpc* npc = New("NPC_PLAIN");
    // The times are given in seconds and kept in milliseconds, and the counter starts full.
    npc->SetSwimDiveTime(10, 2);
    float swim = 0, dive = 0, counter = 0;
    npc->GetSwimDiveTime(swim, dive, counter);
    EXPECT_FLOAT_EQ(swim, 10000);
    EXPECT_FLOAT_EQ(dive, 2000);
    EXPECT_FLOAT_EQ(counter, 2000);
    // not diving (no controller): the counter fills up at twice the frame time, to the limit
    npc->diveCounter = 500;
    // 500 + 2 * 300 = 1100. The next frame would give 1100 + 2 * 1000 = 3100 and is cut to the
    // limit of 2000.
    Frame(300);
    npc->ProcessNpc();
    EXPECT_FLOAT_EQ(npc->diveCounter, 1100);
    Frame(1000);
    npc->ProcessNpc();
    EXPECT_FLOAT_EQ(npc->diveCounter, 2000);
    // The frame is still 1000 ms long, so a limited diver would gain air here; the counter staying
    // at 5 shows that it is left alone.
    npc->SetSwimDiveTime(10, -1000);
    npc->diveCounter = 5;
    npc->ProcessNpc();
    EXPECT_FLOAT_EQ(npc->diveCounter, 5) << "unlimited";
    // the talk timer runs down with the frames
    npc->canTalkTimer = 1500;
    npc->ProcessNpc();
    EXPECT_FLOAT_EQ(npc->canTalkTimer, 500);
}

TEST_F(NpcTimers, TimedOverlaysExpireOnePerFrameFrontFirst) {
    oCNpc* npc = New("NPC_PLAIN");
    for (const char* name : {"FRONT", "BACK"}) {
        auto* o = new oCNpc::oCNpcTimedOverlay;
        o->mdsOverlayName = name;
        o->timer = 100;
        npc->timedOverlays.InsertLast(o);
    }
    // The frame is long enough for both overlays, yet only the front one runs. BACK starts to lose
    // time once it has moved to the front, so overlays in the list last one after another and not
    // side by side.
    Frame(200);
    npc->ProcessNpc();
    ASSERT_EQ(npc->timedOverlays.GetNumInList(), 1);
    // The first entry is reached through GetNextInList(), as the list's head carries none itself.
    EXPECT_EQ(npc->timedOverlays.GetNextInList()->GetData()->mdsOverlayName, "BACK");
    EXPECT_FLOAT_EQ(npc->timedOverlays.GetNextInList()->GetData()->timer, 100) << "kept its time";
    npc->ProcessNpc();
    EXPECT_EQ(npc->timedOverlays.GetNumInList(), 0);
}

TEST_F(NpcTimers, AVoiceThatEndedMakesRoomForTheLastAndNoSoundSystemEndsThemAll) {
    oCNpc* npc = New("NPC_PLAIN");
    for (int h : {4, 5, 6})
        npc->voiceHandles.InsertEnd(h);
    EXPECT_EQ(npc->IsVoiceActive(), 1);
    // without a sound system nothing plays: every call drops one
    EXPECT_EQ(npc->UpdateNextVoice(), 1);
    ASSERT_EQ(npc->voiceHandles.GetNum(), 2);
    EXPECT_EQ(npc->voiceHandles[0], 6) << "the last moved into the gap";
    npc->StopAllVoices();
    EXPECT_EQ(npc->IsVoiceActive(), 0);
    EXPECT_EQ(npc->voiceCursor, 0);
}

// ---- the player-class table and the species ----

TEST_F(NpcArchive, PlayerClassInstancesAndSpeciesByTrueGuild) {
    // The lookup tells upper from lower case, and 0 is the answer for a name that is not in the
    // table. The other way round, an unknown number gives an empty name.
    EXPECT_EQ(oCNpc::GetIDByInstance("PC_MAGE"), 4);
    EXPECT_EQ(oCNpc::GetIDByInstance("pc_mage"), 0) << "exact";
    EXPECT_EQ(oCNpc::GetInstanceByID(9), "");
    EXPECT_EQ(oCNpc::GetInstanceByID(1), "PC_HERO");
    struct Case {
        int guild, human, orc, monster;
    } cases[] = {{0, 1, 0, 0},  {16, 1, 0, 0}, {17, 0, 0, 1}, {40, 0, 0, 0}, {41, 0, 0, 0},
                 {47, 0, 0, 0}, {48, 0, 0, 1}, {54, 0, 1, 0}, {-3, 1, 0, 0}};
    oCNpc* npc = New("NPC_PLAIN");
    // The cases sit at the edges: 16 is still human and 17 already a monster, while 40, 41 and 47
    // are none of the three. "Not human" therefore does not mean orc or monster. A negative guild
    // counts as human.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guild);
        npc->SetTrueGuild(c.guild);
        EXPECT_EQ(npc->IsHuman(), c.human);
        EXPECT_EQ(npc->IsOrc(), c.orc);
        EXPECT_EQ(npc->IsMonster(), c.monster);
    }
}

} // namespace

namespace {

TEST_F(NpcArchive, TheCharactersEntriesInABinaryLevelStateMatchTheGoldenBytes) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->modelScale = zVEC3(1.5f, 1, 1);
    npc->modelFatness = 0.25f;
    // With no overlays, no names stand between numOverlays and flags, which keeps the offsets
    // below fixed.
    npc->activeOverlays.EmptyList();
    npc->flags = 2;
    npc->guild = 5;
    npc->SetTrueGuild(5);
    npc->level = 3;
    npc->xp = 100;
    npc->xpnl = 500;
    npc->lp = 2;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 1);
    w->WriteObject("npc", npc);
    w->Close();
    // Built with an explicit length, because the binary data contains zero bytes.
    const std::string bytes(reinterpret_cast<const char*>(w->GetBuffer()->GetBuffer()),
                            w->GetBuffer()->GetSize());
    w->Release();
    // the vob part names the vob after the instance; "npcInstance" follows it
    const std::string name = std::string("\x09\x00\x00\x00", 4) + "NPC_PLAIN";
    const std::size_t vobName = bytes.find(name);
    ASSERT_NE(vobName, std::string::npos);
    // The search starts one byte further on, or it would find the vob name again.
    const std::size_t instance = bytes.find(name, vobName + 1);
    ASSERT_NE(instance, std::string::npos);
    // The numbers are stored lowest byte first: 500 is 0x1f4 and gives f4 01 00 00, and 1.5f is
    // 0x3fc00000 and gives 00 00 c0 3f. A change in the order or width of these entries breaks the
    // match.
    const unsigned char golden[] = {
        0x00, 0x00, 0xc0, 0x3f, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x80, 0x3f, // modelScale
        0x00, 0x00, 0x80, 0x3e,                                                 // modelFatness
        0x00, 0x00, 0x00, 0x00,                                                 // numOverlays
        0x02, 0x00, 0x00, 0x00,                                                 // flags
        0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,                         // guild, guildTrue
        0x03, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,                         // level, xp
        0xf4, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,                         // xpnl, lp
        0x16, 0x00, 0x00, 0x00,                                                 // numTalents
    };
    const std::string expected(reinterpret_cast<const char*>(golden), sizeof(golden));
    // Only the bytes up to numTalents are compared; what follows may change without failing this
    // test.
    EXPECT_EQ(bytes.substr(instance + name.size(), expected.size()), expected);
}

} // namespace

namespace {

TEST_F(NpcArchive, DisablingTakesACharacterOutButTheHeroOnlyForgetsWhatHePerceived) {
    zCWorld world;
    oCNpc* hero = New("NPC_PLAIN");
    oCNpc* other = New("NPC_IMMORTAL");
    world.AddVob(hero);
    world.AddVob(other);
    oCNpc::player = hero;
    // The reference is taken by hand before the insert and stands for the list entry that
    // Disable() later drops.
    other->AddRef();
    hero->vobList.InsertEnd(other);
    hero->AddRef();
    other->vobList.InsertEnd(hero);
    // Both characters get the same call; oCNpc::player alone decides that the hero keeps his place
    // in the world.
    hero->Disable();
    EXPECT_EQ(hero->vobList.GetNum(), 0);
    EXPECT_EQ(hero->GetHomeWorld(), &world) << "the hero stays";
    other->Disable();
    EXPECT_EQ(other->vobList.GetNum(), 0);
    EXPECT_EQ(other->GetHomeWorld(), nullptr);
    EXPECT_EQ(other->GetSleepingMode(), zVOB_SLEEPING);
    oCNpc::player = nullptr;
    // The hero is still in the world, which is a local and ends with this test, so he is taken out
    // first. The other character left it in Disable().
    world.RemoveVob(hero);
}

} // namespace
