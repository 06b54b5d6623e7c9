// The game's cutscene manager, player and trigger: the manager's command list names the messages
// it makes and it makes the game's players and properties; a cutscene trigger hands its target
// name to the cutscene player of its world and does nothing without one.
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/world/zSession.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/cutscene/oCSManager.h"
#include "game/cutscene/oCSPlayer.h"
#include "game/story/oCSProps.h"
#include "game/cutscene/oCSTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row is checked in both directions: the index must give the entry text and the message
// class, and the message made must report the same text for its sub-type. Row 4, for example,
// reads "EV_GOTOFP", makes an oCMsgMovement with sub-type 14, and that message names 14 as
// "EV_GOTOFP" again. Inserting or moving a command shifts the later indices in both lookups, so
// the table has to follow.
TEST(GameCutsceneManager, ItsCommandListAndMessageTableMatchEntryByEntry) {
    // index, entry, the class made (null: none) and its sub-type
    const struct {
        int index;
        const char* entry;
        const char* made;
        // Numbered per message class, not across the list: sub-type 1 appears under conversation,
        // screen effect and camera messages alike. It is not compared for separator rows.
        int subType;
    } table[] = {
        {0, "TRIGGER", "zCEventCore", 0},
        {1, "SEPARATOR", nullptr, 0},
        {2, "EV_GOTOVOB", "oCMsgMovement", 2},
        {3, "EV_GOROUTE", "oCMsgMovement", 3},
        {4, "EV_GOTOFP", "oCMsgMovement", 14},
        {5, "EV_TURNTOVOB", "oCMsgMovement", 6},
        {6, "EV_SETWALKMODE", "oCMsgMovement", 9},
        {7, "SEPARATOR", nullptr, 0},
        {8, "EV_PLAYANISOUND", "oCMsgConversation", 0},
        {9, "EV_PLAYANI", "oCMsgConversation", 1},
        {10, "EV_PLAYSOUND", "oCMsgConversation", 2},
        {11, "EV_LOOKAT", "oCMsgConversation", 3},
        {12, "SEPARATOR", nullptr, 0},
        {13, "EV_USEMOB", "oCMsgManipulate", 4},
        {14, "EV_USEITEM", "oCMsgManipulate", 5},
        {15, "SEPARATOR", nullptr, 0},
        {16, "BLEND_FADE_IN", "zCEventScreenFX", 0},
        {17, "BLEND_FADE_OUT", "zCEventScreenFX", 1},
        {18, "SEPARATOR", nullptr, 0},
        {19, "EV_CAM_SETPOSREFERENCE", "zCCSCamera_EventMsgActivate", 1},
        {20, "EV_CAM_SETTARGETREFERENCE", "zCCSCamera_EventMsgActivate", 2},
        {21, "SEPARATOR", nullptr, 0},
        {22, "EV_CAM_PLAY", "zCCSCamera_EventMsg", 1},
        {23, "EV_CAM_STOP", "zCCSCamera_EventMsg", 4},
    };
    auto* man = new oCCSManager;
    // Checked fatally before the loop, so that the rows below only ask for indices 0 to 23.
    ASSERT_EQ(man->GetNumOfShortCom(), 24);
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.index) + " " + row.entry);
        EXPECT_EQ(man->GetShortCom(row.index).ToStdString(), row.entry);
        zCEventMessage* msg = man->CreateMessage(row.index);
        // Separators take up an index of their own, which is why EV_GOTOVOB is 2 and not 1. They
        // have no message to inspect or release, so the row ends here.
        if (!row.made) {
            EXPECT_EQ(msg, nullptr) << "a separator makes no message";
            continue;
        }
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->_GetClassDef()->GetClassName().ToStdString(), row.made);
        EXPECT_EQ(msg->GetSubType(), row.subType);
        EXPECT_EQ(msg->MD_GetSubTypeString(msg->GetSubType()).ToStdString(), row.entry)
            << "the entry is the name its message reports";
        // The caller owns the message CreateMessage returns and gives up its reference once the
        // row is checked.
        msg->Release();
    }
    EXPECT_EQ(std::string(zMENU_SEPARATOR), "SEPARATOR");
    // The two nearest indices outside the list: with 24 entries the last valid one is 23.
    EXPECT_EQ(man->CreateMessage(-1), nullptr);
    EXPECT_EQ(man->CreateMessage(24), nullptr);

    zCEventMessage* ou = man->CreateOuMessage();
    auto* conv = dynamic_cast<oCMsgConversation*>(ou);
    ASSERT_NE(conv, nullptr) << "a spoken line is a conversation message";
    EXPECT_EQ(conv->GetSubType(), oCMsgConversation::EV_PLAYANISOUND);
    ou->Release();

    zCCSProps* props = man->CreateProperties();
    EXPECT_NE(dynamic_cast<oCCSProps*>(props), nullptr);
    props->Release();

    zCWorld world;
    zCCSPlayer* player = man->CreateCutscenePlayer(&world);
    EXPECT_NE(dynamic_cast<oCCSPlayer*>(player), nullptr) << "the game's player";
    EXPECT_EQ(player->GetOwnerManager(), man);
    EXPECT_EQ(man->GetNumOfPlayers(), 1);
    // The reset comes before the release so that the count can be seen falling from 1 to 0 while
    // the test still holds the player.
    player->ResetCutscenePlayer();
    EXPECT_EQ(man->GetNumOfPlayers(), 0) << "reset, it leaves the manager's list";
    player->Release();
    man->Release();
}

TEST(GameCutsceneManager, TheGameClassesAreRegisteredBelowTheEngines) {
    for (auto [name, base] : {std::pair{"oCCSManager", "zCCSManager"}, std::pair{"oCCSPlayer", "zCCSPlayer"},
                              std::pair{"oCCSTrigger", "zCTrigger"}}) {
        SCOPED_TRACE(name);
        // The lookup goes by the name as text, so this also covers creation by class name, without
        // the C++ type being mentioned.
        zCClassDef* def = zCClassDef::GetClassDef(name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseClassName(), base);
        zCObject* made = def->CreateNewInstance();
        ASSERT_NE(made, nullptr);
        // The same definition object is expected, not merely an equal name: an instance reporting
        // its base's definition would fail here.
        EXPECT_EQ(made->_GetClassDef(), def);
        made->Release();
    }
}

// A player that records the triggers it is told of.
class tSpyPlayer : public zCCSPlayer {
public:
    void OnCSTrigger(zSTRING& name, zCVob* vob) override { calls.push_back("on " + name.ToStdString() + Who(vob)); }
    void OnCSUntrigger(zSTRING& name, zCVob* vob) override {
        calls.push_back("off " + name.ToStdString() + Who(vob));
    }
    // The leading space lets the result be appended directly to the name, giving "on DEMO_INTRO.CS
    // by PC_HERO", or "by none" for a null vob.
    static std::string Who(zCVob* vob) { return vob ? " by " + vob->GetObjectName().ToStdString() : " by none"; }
    std::vector<std::string> calls;
};

// A session with a cutscene manager, so that its world asks the link for a player.
class tSession : public zCSession {
public:
    tSession() { cutsceneManager = new oCCSManager; }
    ~tSession() override {
        cutsceneManager->Release();
        // The base destructor runs after this body, so the member is cleared to keep it from
        // seeing the released manager.
        cutsceneManager = nullptr;
    }
};

TEST(GameCutsceneTrigger, HandsItsTargetNameToTheWorldsPlayer) {
    // The link is shared by all worlds, so the previous one is kept and put back at the end for
    // later tests.
    const zTWorldCutsceneLink saved = zCWorld::S_GetCutsceneLink();
    tSpyPlayer* spy = nullptr;
    zTWorldCutsceneLink link;
    // A lambda without captures can still reach a static, which is how the factory hands the new
    // player back to the local spy. It is assigned separately, so each run points it at its own
    // local.
    static tSpyPlayer** made;
    made = &spy;
    link.createPlayer = [](zCObject*, zCWorld*) -> zCObject* {
        *made = new tSpyPlayer;
        (*made)->AddRef(); // the test's
        return *made;
    };
    zCWorld::S_SetCutsceneLink(link);

    auto* trigger = new oCCSTrigger;
    trigger->SetObjectName("DEMO_INTRO_TRIGGER");
    trigger->SetTriggerTarget("DEMO_INTRO.CS");
    auto* hero = new zCVob;
    hero->SetObjectName("PC_HERO");
    trigger->TriggerTarget(hero); // no world: nothing

    {
        zCWorld world;
        world.AddVob(trigger);
        trigger->TriggerTarget(hero); // a world without player: nothing
        tSession session;
        // The player is made during this call: spy is null until now, so the two earlier
        // TriggerTarget calls cannot have left anything in its record.
        world.SetOwnerSession(&session);
        ASSERT_NE(spy, nullptr);
        EXPECT_EQ(world.GetCutscenePlayer(), spy);
        trigger->TriggerTarget(hero);
        trigger->UntriggerTarget(nullptr);
        EXPECT_EQ(spy->calls, (std::vector<std::string>{"on DEMO_INTRO.CS by PC_HERO", "off DEMO_INTRO.CS by none"}));
        // Locals are destroyed in reverse order, the session before the world, so the world is
        // detached first and keeps no pointer to a dead session.
        world.SetOwnerSession(nullptr);
        // The trigger leaves the world here but lives on through the test's own reference,
        // released below.
        world.DisposeVobs();
    }
    zCWorld::S_SetCutsceneLink(saved);
    // Gives back the reference added in createPlayer, which kept the recorded calls readable
    // independently of the world's hold on the player.
    spy->Release();
    trigger->Release();
    hero->Release();
}

} // namespace
