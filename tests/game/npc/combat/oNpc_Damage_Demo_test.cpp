// Headless on the demo: the hero's melee blows bring the standing farmer down to unconsciousness,
// with the demo's damage constants and "C_DropUnconscious", the demo humans' stumbles, the blood
// of the farmer's guild and voice 3's cries on the sound library's recording; every voice of the
// demo's characters has its cries.

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/sound/zSndMSS.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "platform/soundlib/soundlib_record.h"
#include "tests/game/npc/npc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using Desc = oCNpc::oSDamageDescriptor;

std::string Demo(const std::string& rel) {
    return testsupport::ReadFileBytes(testsupport::Source("demo/data/" + rel));
}

struct DemoDamageTest : npctest::NpcTest {
    zCWorld* world = nullptr;
    zCSndSys_MSS* sys = nullptr;
    zCSoundSystem* savedSound = nullptr;
    soundlib::FakeDevice fake;
    float savedFrame = 0;
    int savedBlood = 0;
    oCNpc* hero = nullptr;
    oCNpc* farmer = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        // the demo's damage constants with the guild values and the program states (with the fight
        // state's times, which the unconscious state reads)
        CompileScripts(Demo("scripts/content/ai/damage.d") + Demo("scripts/content/ai/gil_values.d") +
                       Demo("scripts/content/ai/zs_attack.d") + Demo("scripts/content/ai/zs_program.d"));
        CopyModels();
        // the demo's cries through the sound system on the sound library's fake device
        zoptions->SetDirString(DIR_SOUND, "\\SOUND\\");
        testsupport::ScratchTree tree{root};
        tree.Write("SCRIPTS/SYSTEM/SFX/SFXCLASS.D", Demo("scripts/system/sfx/sfxclass.d"));
        tree.Write("SCRIPTS/SYSTEM/SFX/SFX.D", Demo("scripts/system/sfx/sfx.d"));
        tree.Write("SCRIPTS/SYSTEM/SFX.SRC", "SFX\\SFXCLASS.D\nSFX\\SFX.D\n");
        for (const char* w : {"DEFAULT.WAV", "SVM_3_AARGH.WAV", "SVM_3_AARGH_1.WAV", "SVM_3_AARGH_2.WAV",
                              "SVM_3_AARGH_3.WAV", "SVM_3_DEAD.WAV"})
            tree.Write(std::string("SOUND/") + w, Demo(std::string("sound/") + w));
        zFILE::FlushDirectoryCache();
        soundlib::ResetPreferences();
        soundlib::SetFakeDevice(&fake);
        savedSound = zsound;
        sys = new zCSndSys_MSS;
        zsound = sys;

        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::InstallAIMessageHandlers();
        oCNpc::InstallDamageHandlers();
        oCNpc::S_ResetDamageConstants();
        savedBlood = oCNpc::modeBlood;
        oCNpc::modeBlood = 2;
        savedFrame = ztimer.frameTimeFloat;
        zSRand(3);

        world = new zCWorld;
        hero = NewHuman("PC_HERO");
        farmer = NewHuman("FARMER_ALDO", "FARMER_ALDO");
        for (oCNpc* n : {hero, farmer}) {
            world->AddVob(n);
            n->InitHumanAI();
            n->SetSleeping(0);
        }
        // face to face, a sword's length apart
        hero->SetPositionWorld(zVEC3(0, 0, 0));
        farmer->SetPositionWorld(zVEC3(0, 0, 120));
        farmer->ForceRotation(180);
        sys->SetListener(hero);
        oCNpc::player = hero;
    }
    void TearDown() override {
        oCNpc::player = nullptr;
        soundlib::SetRecording(false);
        soundlib::ClearRecords();
        for (oCNpc* n : {hero, farmer}) {
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->DeleteHumanAI();
        }
        world->Release();
        zsound = savedSound;
        delete sys;
        soundlib::SetFakeDevice(nullptr);
        soundlib::ResetPreferences();
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::isEnabledDamageDebug = 0;
        oCNpc::modeBlood = savedBlood;
        ztimer.frameTimeFloat = savedFrame;
        NpcTest::TearDown();
    }

    // Frames of the farmer: his messages, his model and his simple AI (no level under him: no
    // movement).
    void Frames(int n, float ms = 40) {
        for (int i = 0; i < n; ++i) {
            ztimer.frameTimeFloat = ms;
            ztimer.frameTime = static_cast<std::uint32_t>(ms);
            if (zCEventManager* em = farmer->GetEM(1)) em->ProcessMessageList();
            farmer->GetModel()->AdvanceAnis();
            // the simple AI puts the body state back to standing once the stumble is over
            if (auto* ai = dynamic_cast<oCAIHuman*>(farmer->GetAI())) ai->DoSimpleAI();
        }
    }
    bool Plays(oCNpc* npc, const char* ani) {
        zCModel* m = npc->GetModel();
        return m->IsAniActive(m->GetAniFromAniName(zSTRING(ani)));
    }

    // One blow of the hero's drawn sword on the farmer, as a melee hit builds it.
    void Blow() {
        Desc d;
        d.validFields = 0x38F;
        d.attackerVob = d.attackerNpc = hero;
        d.hitVob = hero;
        d.weaponModes = Desc::kModeMelee;
        d.damageTypes = oEDamageType_Edge;
        d.damage[oEDamageIndex_Edge] = 10;
        d.hitLocation = farmer->GetPositionWorld() + zVEC3(0, 100, 0);
        farmer->OnDamage(d);
    }
};

TEST_F(DemoDamageTest, TheHerosBlowsBringTheStandingFarmerDownWithStumblesBloodAndCries) {
    hero->fightMode = NPC_WEAPON_1HS;
    hero->hitChance[NPC_TAL_1H] = 100;
    ASSERT_EQ(farmer->GetAttribute(NPC_ATR_HITPOINTS), 60);
    ASSERT_TRUE(farmer->bloodEnabled) << "the guild's blood";
    // he stands unarmed
    farmer->SetWeaponMode(NPC_WEAPON_NONE);
    farmer->GetAnictrl()->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_RUN);
    farmer->GetAnictrl()->SearchStandAni(1);
    Frames(5);
    ASSERT_TRUE(farmer->GetAnictrl()->IsStanding());
    ASSERT_TRUE(farmer->IsBodyStateInterruptable());
    oCNpc::isEnabledDamageDebug = 1;
    soundlib::ClearRecords();
    soundlib::SetRecording(true);

    // two blows of 10 + 10 strength: he stumbles back from each and keeps his feet
    for (int blow = 1; blow <= 2; ++blow) {
        SCOPED_TRACE(blow);
        Blow();
        EXPECT_EQ(farmer->GetAttribute(NPC_ATR_HITPOINTS), 60 - 20 * blow);
        EXPECT_EQ(farmer->GetBodyState(), BS_STUMBLE);
        Frames(2);
        EXPECT_TRUE(Plays(farmer, "T_STUMBLEB")) << "hit from the front";
        Frames(40);
        EXPECT_FALSE(Plays(farmer, "T_STUMBLEB"));
        EXPECT_TRUE(farmer->GetAnictrl()->IsStanding());
        EXPECT_EQ(farmer->GetBodyState(), BS_STAND) << "back on his feet";
    }
    // the third takes him to the ground, unconscious: no stumble
    Blow();
    EXPECT_EQ(farmer->GetAttribute(NPC_ATR_HITPOINTS), 1);
    EXPECT_TRUE(farmer->IsUnconscious());
    EXPECT_EQ(farmer->GetBodyState(), BS_UNCONSCIOUS);
    int asked = 0;
    parser.GetSymbol(zSTRING("DROPUNCONSCIOUSASKED"))->GetValue(asked);
    EXPECT_EQ(asked, 3) << "the script was asked on every blow";

    // blood: a trail and a decal for each blow
    int trails = 0, decals = 0;
    for (const std::string& l : lines) {
        trails += l.find("R: DAM: ") != std::string::npos && l.find("Trail Emitter") != std::string::npos;
        decals += l.find("R: DAM: ") != std::string::npos && l.find("Decal Size") != std::string::npos;
    }
    EXPECT_EQ(trails, 3);
    EXPECT_EQ(decals, 3);

    // three pain cries of voice 3 reached the sound library, each one of the pain waves
    std::set<std::size_t> pain;
    for (const char* w : {"SVM_3_AARGH.WAV", "SVM_3_AARGH_1.WAV", "SVM_3_AARGH_2.WAV", "SVM_3_AARGH_3.WAV"})
        pain.insert(Demo(std::string("sound/") + w).size());
    int cries = 0;
    for (const std::string& r : soundlib::Records()) {
        if (r.rfind("AIL_set_3D_sample_file ", 0) != 0) continue;
        const std::size_t bytes = std::strtoul(r.c_str() + r.rfind(' ') + 1, nullptr, 10);
        EXPECT_TRUE(pain.count(bytes)) << r;
        ++cries;
    }
    EXPECT_EQ(cries, 3);
    EXPECT_EQ(farmer->voiceHandles.GetNum(), 1)
        << "dropping stops his earlier sounds; the third cry comes after";
}

// Each voice a demo character speaks with cries out when hurt and when killed: the sound script
// defines its pain and death cries, and their waves are there.
TEST(DemoCries, EveryVoiceOfTheDemosCharactersHasItsPainAndDeathCries) {
    auto upper = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        return t;
    };
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    };
    // "voice = N;" in the characters' instances
    std::set<int> voices;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::Source("demo/data/scripts/content/npc")))
        for (const std::string& l : lines(testsupport::ReadFileBytes(e.path().string()))) {
            const std::size_t at = l.find_first_not_of(" \t");
            if (at == std::string::npos || l.compare(at, 5, "voice") != 0) continue;
            const std::size_t eq = l.find('=', at);
            if (eq != std::string::npos) voices.insert(std::atoi(l.c_str() + eq + 1));
        }
    ASSERT_GE(voices.size(), 4u);
    // one line a sound: instance NAME (C_SFX_DEF) { file = "wave"; ... }
    std::map<std::string, std::string> files; // in capitals
    for (const std::string& l : lines(Demo("scripts/system/sfx/sfx.d"))) {
        if (l.rfind("instance ", 0) != 0 || l.find("(C_SFX_DEF)") == std::string::npos) continue;
        const std::size_t file = l.find("file = \"");
        if (file == std::string::npos) continue;
        const std::size_t from = file + 8, to = l.find('"', from);
        files[upper(l.substr(9, l.find_first_of(" (", 9) - 9))] = upper(l.substr(from, to - from));
    }
    for (int v : voices)
        for (const std::string cry : {"AARGH", "DEAD"}) {
            const std::string name = "SVM_" + std::to_string(v) + "_" + cry;
            SCOPED_TRACE(name);
            ASSERT_TRUE(files.count(name)) << "no such sound";
            EXPECT_TRUE(std::filesystem::exists(testsupport::Source("demo/data/sound/" + files[name])));
        }
}

} // namespace
