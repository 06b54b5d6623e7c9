// The game's cutscene properties: a vob whose cutscene state flags say it cannot act (a
// character switched off for cutscenes, or dead) neither takes a role nor keeps one.
#include "engine/cutscene/zCSRole.h"
#include "engine/world/zVob.h"
#include "game/npc/oNpc.h"
#include "game/story/oCSProps.h"

#include <gtest/gtest.h>

namespace {

// A vob reporting the flags it is given.
class tstFlagVob : public zCVob {
public:
    explicit tstFlagVob(int f) : flags(f) {}
    // The one thing the role check asks of this vob, so each case can set any combination of bits.
    int GetCSStateFlags() override { return flags; }
    int flags;
};

TEST(GameCutsceneProps, IsRegisteredBelowTheEnginesProperties) {
    zCClassDef* def = zCClassDef::GetClassDef("oCCSProps");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetBaseClassName(), "zCCSProps");
    EXPECT_EQ(def->GetArchiveVersion(), 1);
    EXPECT_EQ(def->GetClassFlags(), 0u);
    // Made through the class definition, as when only the class name is known; the cast shows that
    // the factory gives the game's class and not its base.
    zCObject* made = def->CreateNewInstance();
    ASSERT_NE(dynamic_cast<oCCSProps*>(made), nullptr);
    made->Release();
}

TEST(GameCutsceneProps, BitZeroOfTheCutsceneStateFlagsKeepsAVobOutOfRoles) {
    struct Case {
        const char* what;
        int flags;
        // 6 is binary 110, with bit 0 clear, and is accepted; 7 is 111 and is refused. The other
        // bits have no say.
        int accepted;
    } cases[] = {
        {"no flags", 0, 1}, {"bit 0", 1, 0}, {"other bits only", 6, 1}, {"bit 0 among others", 7, 0}};
    oCCSProps props;
    zCCSRole role("GUARD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* vob = new tstFlagVob(c.flags);
        // A stale value, so that the 0 expected below can only come from the check itself.
        props.checkRoleResult = 5;
        EXPECT_EQ(props.CheckRole(&role, vob), c.accepted);
        EXPECT_EQ(props.CheckRoleResult(), 0) << "cleared by every check";
        // Called through the engine's type, to show that the game's rule is reached by code that
        // knows only zCCSProps.
        zCCSProps& engineSide = props;
        EXPECT_EQ(engineSide.AcceptRole(&role, vob), c.accepted) << "the role search asks the same";
        vob->Release();
    }
    EXPECT_EQ(props.CheckRole(&role, nullptr), 1) << "no vob";
    // Without a vob the role is accepted too, but the result left behind is 2 and not 0.
    EXPECT_EQ(props.GetCheckRoleResult(), 2);
    auto* plain = new zCVob;
    EXPECT_EQ(props.CheckRole(&role, plain), 1) << "a plain vob reports no flags";
    plain->Release();
}

TEST(GameCutsceneProps, ACharacterTakesARoleWhileItCanActForCutscenes) {
    struct Case {
        const char* what;
        int enabled, hp, accepted;
    } cases[] = {{"enabled and alive", 1, 10, 1}, {"switched off", 0, 10, 0}, {"dead", 1, 0, 0}};
    oCCSProps props;
    zCCSRole role("ALDO");
    // One character serves all cases; each sets both the switch and the hit points, so nothing
    // carries over from the case before.
    auto* npc = new oCNpc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc->SetCSEnabled(c.enabled);
        npc->attribute[NPC_ATR_HITPOINTS] = c.hp;
        EXPECT_EQ(props.AcceptRole(&role, npc), c.accepted);
    }
    npc->Release();
}

} // namespace
