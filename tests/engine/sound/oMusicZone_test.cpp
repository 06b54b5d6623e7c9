// Music zones over a recording music system: theme names by zone, time and status with the
// entrance themes, the candidates by priority and nearness, inner and outer twins, the
// fall-backs of a fight, variants, changes of time and status, the music controller and the
// zone's archive entries.
#include "engine/base/zArchiver.h"
#include "engine/sound/oMusicZone.h"
#include "engine/sound/base/zMusic.h"
#include "tests/engine/world/zone_support.h"

#include <set>

namespace {

using namespace worldtest;

// Knows the names it is given; notes each theme asked for with its manipulate value.
struct FakeMusic : zCMusicSystem {
    std::set<std::string> known;
    std::vector<std::string> played;
    std::string active;
    int stops = 0;
    zCMusicTheme theme;
    int IsAvailable(const zSTRING& n) override { return known.count(n.ToStdString()) ? 1 : 0; }
    void PlayThemeByScript(const zSTRING& n, int manipulate, int* done) override {
        played.push_back(n.ToStdString() + ":" + std::to_string(manipulate));
        active = n.ToStdString();
        if (done) *done = 1;
    }
    zCMusicTheme* GetActiveTheme() override {
        theme.name = zSTRING(active);
        return active.empty() ? nullptr : &theme;
    }
    void Stop() override {
        ++stops;
        active.clear();
    }
    void DoMusicUpdate() override {}
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(played);
        return out;
    }
};

int g_day = 1, g_status = 0;

struct MusicZones : ZoneFixture {
    FakeMusic music;
    void SetUp() override {
        ZoneFixture::SetUp();
        zmusic = &music;
        g_day = 1, g_status = 0;
        oCZoneMusic::S_SetHooks({[] { return g_day; }, [] { return g_status; }});
        oCZoneMusic::ResetStatics();
        zCZoneMusic::SetAutochange(1);
    }
    void TearDown() override {
        oCZoneMusic::ResetStatics();
        oCZoneMusic::S_SetHooks({});
        zCZoneMusic::SetAutochange(1);
        zmusic = nullptr;
        ZoneFixture::TearDown();
    }
    void Know(std::initializer_list<const char*> names) {
        for (const char* n : names)
            music.known.insert(n);
    }
    oCZoneMusic* Zone(const char* name, const zVEC3& c, const zVEC3& h, int priority = 1) {
        auto* z = AddZone<oCZoneMusic>(c, h, name);
        z->SetPriority(priority);
        return z;
    }
};

TEST_F(MusicZones, ThemeNamesFollowTheZoneTheTimeAndTheStatus) {
    Know({"CAMP_DAY_ENT"});
    auto* zone = Zone("AA_BB_CAMP", zVEC3(0, 0, 0), zVEC3(100, 100, 100));
    struct Case {
        int day, status;
        const char* theme;
    };
    const std::vector<Case> cases = {
        {1, 0, "CAMP_DAY_ENT"}, // the first time by day: the entrance theme
        {1, 0, "CAMP_DAY_STD"}, {1, 1, "CAMP_DAY_THR"},
        {1, 2, "CAMP_DAY_FGT"}, {0, 0, "CAMP_NGT_STD"}, // no night entrance theme: marked done all the same
        {0, 0, "CAMP_NGT_STD"}, {0, 2, "CAMP_NGT_FGT"}};
    oCZoneMusic::s_musiczone = zone;
    for (const Case& c : cases) {
        oCZoneMusic::s_daytime = c.day;
        oCZoneMusic::s_herostatus = c.status;
        EXPECT_EQ(oCZoneMusic::GetNewTheme(), c.theme) << c.day << c.status;
    }
    EXPECT_TRUE(zone->IsDayEntranceDone());
    EXPECT_TRUE(zone->IsNightEntranceDone());
    // fewer prefixes lose as many as they have
    const std::vector<std::pair<const char*, const char*>> names = {
        {"CAMP", "CAMP_DAY_STD"}, {"MZ_CAMP", "CAMP_DAY_STD"}, {"A_B_C_CAMP", "C_CAMP_DAY_STD"}};
    oCZoneMusic::s_daytime = 1;
    oCZoneMusic::s_herostatus = 0;
    for (auto [name, theme] : names) {
        auto* z = Zone(name, zVEC3(0, 0, 0), zVEC3(1, 1, 1));
        z->SetDayEntranceDone(1);
        oCZoneMusic::s_musiczone = z;
        EXPECT_EQ(oCZoneMusic::GetNewTheme(), theme) << name;
    }
    oCZoneMusic::s_musiczone = nullptr;
    EXPECT_EQ(oCZoneMusic::GetNewTheme(), "NO_MUSIC_ZONE_ACTIVE");
}

TEST_F(MusicZones, TheHigherPriorityWinsThenTheRelativelyNearerZone) {
    auto* def = AddZone<oCZoneMusicDefault>(zVEC3(), zVEC3(), "MZ_DEF_WORLD");
    auto* wide = Zone("MZ_A_WIDE", zVEC3(0, 0, 0), zVEC3(1000, 1000, 1000));
    auto* near = Zone("MZ_A_NEAR", zVEC3(400, 400, 0), zVEC3(300, 300, 300));
    auto* round = Zone("MZ_A_ROUND", zVEC3(0, 0, 0), zVEC3(500, 500, 500));
    round->SetEllipsoid(1);
    zCZoneList list;
    for (zCZone* z : {static_cast<zCZone*>(wide), static_cast<zCZone*>(near), static_cast<zCZone*>(round)})
        list.InsertEnd(z);
    zCArray<oCZoneMusic*> out;

    // the camera in the corner of the round zone's box, outside its ellipsoid
    CamAt(zVEC3(480, 480, 0));
    oCZoneMusic::BuildTempZoneList(list, world.get(), out);
    ASSERT_EQ(out.GetNum(), 3);
    EXPECT_EQ(out[0], near); // relatively nearer of equal priority
    EXPECT_EQ(out[1], wide);
    EXPECT_EQ(out[2], def); // the default last

    round->SetPriority(5);
    CamAt(zVEC3(100, 0, 0));
    oCZoneMusic::BuildTempZoneList(list, world.get(), out);
    ASSERT_EQ(out.GetNum(), 4);
    EXPECT_EQ(out[0], round); // priority first
    wide->SetEnabled(0);
    oCZoneMusic::BuildTempZoneList(list, world.get(), out);
    EXPECT_EQ(out.GetNum(), 3) << "a disabled zone is no candidate";
}

// A level's zones go with its world: the next level's zone, even at the same address, is a zone
// change and plays its theme.
TEST_F(MusicZones, AZoneThatIsGoneIsNeitherTheCurrentNorThePreviousOne) {
    Know({"CAMP_DAY_STD", "FARM_DAY_STD"});
    auto* farm = Zone("MZ_A_FARM", zVEC3(0, 0, 0), zVEC3(500, 500, 500));
    CamAt(zVEC3(0, 0, 0));
    Frame();
    auto* camp = Zone("MZ_A_CAMP", zVEC3(0, 0, 0), zVEC3(300, 300, 300), 2);
    Frame();
    ASSERT_EQ(oCZoneMusic::s_musiczone, camp);
    ASSERT_EQ(oCZoneMusic::s_oldmusiczone, farm);
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"FARM_DAY_STD:1", "CAMP_DAY_STD:1"}));
    for (oCZoneMusic* z : {farm, camp}) {
        world->RemoveVob(z);
        std::erase(vobs, static_cast<zCVob*>(z));
        z->Release();
    }
    EXPECT_EQ(oCZoneMusic::s_musiczone, nullptr);
    EXPECT_EQ(oCZoneMusic::s_oldmusiczone, nullptr);
    Zone("MZ_A_CAMP", zVEC3(0, 0, 0), zVEC3(300, 300, 300));
    music.active.clear();
    Frame();
    EXPECT_EQ(music.Take(), std::vector<std::string>{"CAMP_DAY_STD:1"});
}

TEST_F(MusicZones, InnerZonesHandOverToTheirOuterTwinsAndBack) {
    auto* inner = Zone("MZ_HUT_I_ROOM", zVEC3(0, 0, 0), zVEC3(500, 500, 500));
    auto* outer = Zone("MZ_HUT_O_ROOM", zVEC3(0, 0, 0), zVEC3(800, 800, 800));
    inner->SetEllipsoid(1);
    outer->SetEllipsoid(1);
    outer->SetEnabled(0);
    zCZoneList present, none;
    present.InsertEnd(inner);
    CamAt(zVEC3(0, 0, 0));
    oCZoneMusic::SwitchInAndOutZones(present, none);
    EXPECT_FALSE(inner->IsEnabled());
    EXPECT_TRUE(outer->IsEnabled());
    // the camera leaves the outer twin's ellipsoid: the inner zone is back
    zCZoneList outerList;
    outerList.InsertEnd(outer);
    CamAt(zVEC3(790, 790, 0));
    oCZoneMusic::SwitchInAndOutZones(outerList, none);
    EXPECT_TRUE(inner->IsEnabled());
    EXPECT_FALSE(outer->IsEnabled());
    // and leaving the outer zone's box does the same
    inner->SetEnabled(0), outer->SetEnabled(1);
    oCZoneMusic::SwitchInAndOutZones(none, outerList);
    EXPECT_TRUE(inner->IsEnabled());
}

TEST_F(MusicZones, AFightFallsBackToThreatThenCalmAndKeepsARunningFightTheme) {
    Know({"CAMP_DAY_STD", "CAMP_DAY_THR", "FIELD_DAY_STD", "FIELD_DAY_FGT"});
    AddZone<oCZoneMusic>(zVEC3(0, 0, 0), zVEC3(300, 300, 300), "MZ_A_CAMP")->SetDayEntranceDone(1);
    AddZone<oCZoneMusic>(zVEC3(2000, 0, 0), zVEC3(300, 300, 300), "MZ_A_FIELD")->SetDayEntranceDone(1);
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"CAMP_DAY_STD:1"}));
    Frame();
    EXPECT_TRUE(music.Take().empty()) << "nothing changes while the zone stays";

    // a fight in the field: its fight theme by the status change
    CamAt(zVEC3(2000, 0, 0));
    g_status = 2;
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"FIELD_DAY_FGT:0"}));
    // into the camp while fighting: the running fight theme stays
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_TRUE(music.Take().empty());
    // with calm music running, the camp's threat theme stands in for its missing fight theme
    music.active = "CAMP_DAY_STD";
    CamAt(zVEC3(2000, 0, 0));
    Frame();
    music.Take();
    music.active = "FIELD_DAY_STD";
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"CAMP_DAY_THR:1"}));
    // a threat with no threat theme: the calm one, unchecked
    music.known.erase("CAMP_DAY_THR");
    music.known.erase("FIELD_DAY_FGT");
    g_status = 1;
    CamAt(zVEC3(2000, 0, 0));
    Frame();
    music.Take();
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"CAMP_DAY_STD:1"}));
}

TEST_F(MusicZones, TimeAndStatusChangesUseTheirTransitionsAndVariantsArePicked) {
    Know({"FARM_NGT_STD_A0", "FARM_NGT_STD_A1", "FARM_DAY_STD", "FARM_DAY_THR"});
    AddZone<oCZoneMusic>(zVEC3(0, 0, 0), zVEC3(300, 300, 300), "MZ_A_FARM")->SetDayEntranceDone(1);
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"FARM_DAY_STD:1"}));
    g_status = 1;
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"FARM_DAY_THR:0"}));
    g_status = 0;
    g_day = 0;
    std::set<std::string> picked;
    for (int i = 0; i < 40; ++i) {
        g_day = i % 2 == 0 ? 0 : 1;
        Frame();
        for (const std::string& p : music.Take())
            if (p.find("NGT") != std::string::npos) picked.insert(p);
    }
    // night has no plain theme: one of its two variants, without a transition
    EXPECT_EQ(picked, (std::set<std::string>{"FARM_NGT_STD_A0:2", "FARM_NGT_STD_A1:2"}));
}

TEST_F(MusicZones, TheControllerHoldsItsThemeUntilItGivesTheMusicBack) {
    Know({"CAMP_DAY_STD", "FIELD_DAY_STD", "BOSS"});
    AddZone<oCZoneMusic>(zVEC3(0, 0, 0), zVEC3(300, 300, 300), "MZ_A_CAMP")->SetDayEntranceDone(1);
    AddZone<oCZoneMusic>(zVEC3(2000, 0, 0), zVEC3(300, 300, 300), "MZ_A_FIELD")->SetDayEntranceDone(1);
    auto* controller = new zCMusicControler;
    world->AddVob(controller);
    CamAt(zVEC3(0, 0, 0));
    Frame();
    music.Take();
    zCEventMusicControler start(zCEventMusicControler::EVENT_START_SPECIAL_SGT, "BOSS");
    controller->OnMessage(&start, nullptr);
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"BOSS:0"}));
    CamAt(zVEC3(2000, 0, 0));
    Frame();
    CamAt(zVEC3(0, 0, 0));
    Frame();
    EXPECT_TRUE(music.Take().empty()) << "the special theme keeps playing across zones";
    zCEventMusicControler stop(zCEventMusicControler::EVENT_STOP_SPECIAL_SGT, "");
    controller->OnMessage(&stop, nullptr);
    Frame();
    EXPECT_EQ(music.Take(), (std::vector<std::string>{"CAMP_DAY_STD:1"}));
    EXPECT_EQ(start.MD_GetSubTypeString(1), "STOP_SPECIAL_SGT");
    EXPECT_EQ(start.MD_GetSubTypeString(2), "");

    // removed where no zone applies: the zones rule again and the music stops
    controller->OnMessage(&start, nullptr);
    CamAt(zVEC3(9000, 0, 0));
    Frame();
    world->RemoveVob(controller);
    controller->Release();
    EXPECT_EQ(zCZoneMusic::s_autochange, 1);
    EXPECT_GE(music.stops, 1);
}

TEST_F(MusicZones, LevelFilesHoldTheDesignAndSaveGamesTheRunningState) {
    auto* zone = Zone("MZ_A_CAMP", zVEC3(0, 0, 0), zVEC3(100, 100, 100), 3);
    zone->enabled = 1;
    zone->SetEnabled(0);
    zone->SetEllipsoid(1);
    zone->SetDayEntranceDone(1);
    for (bool saveGame : {false, true}) {
        zCArchiver* w =
            zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, saveGame ? 1 : 0, zARC_FLAG_WRITE_BRIEF_HEADER);
        w->WriteObject(zone);
        w->Close();
        zSTRING text;
        w->GetBufferString(text);
        w->Release();
        EXPECT_EQ(text.Search("local_enabled") >= 0, saveGame);
        EXPECT_GE(text.Search("priority=int:3"), 0);
        const std::string bytes = text.ToStdString();
        zCArchiveStreamMemory mem(bytes.data(), bytes.size());
        zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
        ASSERT_NE(r, nullptr);
        auto* back = dynamic_cast<oCZoneMusic*>(r->ReadObject(nullptr));
        r->Close();
        r->Release();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPriority(), 3);
        EXPECT_TRUE(back->IsEllipsoid());
        EXPECT_EQ(back->IsEnabled(), saveGame ? 0 : 1) << "a level file starts enabled as designed";
        EXPECT_EQ(back->IsDayEntranceDone(), saveGame ? 1 : 0);
        back->Release();
    }
}

} // namespace
