// The damage descriptor: spreading a total over the types of a hit, copies and the references of
// the effects, and the blood texture a character reports.
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpcMessage.h"

#include "tests/game/npc/npc_fixture.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using testsupport::LogCapture;
using Damages = std::array<std::uint32_t, oEDamageIndex_MAX>;

// Checks ApplyDamages on plain arrays, then follows the reference counts of the effects a
// descriptor holds through setting, copying, assigning, releasing and passing to a message, and
// last the text a character returns for its blood texture. The test keeps one reference of its own
// to each effect, so a count of 1 means that no descriptor holds it any more.
TEST(DamageDescriptor, ApplyDamagesGivesEachEmptyTypeOfTheMaskAnEqualShare) {
    struct Case {
        const char* what;
        // Bit i selects entry i of the array: 0x46 is bits 1, 2 and 6.
        std::uint32_t types;
        Damages before;
        int total;
        Damages after;
        int faults;
    } cases[] = {
        {"fire alone", 0x08, {}, 10, {0, 0, 0, 10, 0, 0, 0, 0}, 0},
        {"three primaries, truncated", 0x46, {}, 10, {0, 3, 3, 0, 0, 0, 3, 0}, 0},
        {"a half rounds up", 0x06, {}, 5, {0, 3, 3, 0, 0, 0, 0, 0}, 0},
        {"a set type keeps its value", 0x06, {0, 7, 0, 0, 0, 0, 0, 0}, 10, {0, 7, 5, 0, 0, 0, 0, 0}, 0},
        {"types outside the mask are not touched",
         0x01,
         {0, 4, 0, 0, 0, 0, 0, 9},
         6,
         {6, 4, 0, 0, 0, 0, 0, 9},
         0},
        {"all eight", 0xFF, {}, 16, {2, 2, 2, 2, 2, 2, 2, 2}, 0},
        {"bits above the eighth do not count", 0x180, {}, 9, {0, 0, 0, 0, 0, 0, 0, 9}, 0},
        {"no type at all: nothing, no message", 0, {}, 10, {}, 0},
        {"only a bit above the eighth: a fault",
         0x100,
         {1, 0, 0, 0, 0, 0, 0, 0},
         10,
         {1, 0, 0, 0, 0, 0, 0, 0},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Damages d = c.before;
        int total = c.total;
        // The share is the total over the number of types in the mask, filled ones included: 10
        // over 0x06 gives entry 2 a 5, though entry 1 keeps its 7 and the sum becomes 12. Shares
        // round to the nearest, 10 / 3 to 3 and 5 / 2 to 3. With 0x180 only bit 7 counts, so entry
        // 7 gets the whole 9.
        ApplyDamages(c.types, d.data(), total);
        EXPECT_EQ(d, c.after);
        EXPECT_EQ(total, c.total) << "the total is only read";
        EXPECT_EQ(log.Count("U: Dam: Invalid damage-type."), c.faults);
        EXPECT_EQ(log.Count("Fault:"), c.faults);
    }
}

// Gives back one reference instead of deleting, since a descriptor may still hold the object.
struct Released {
    void operator()(zCObject* o) const { o->Release(); }
};

TEST(DamageDescriptor, CopiesHoldTheEffectsAndGiveThemBack) {
    std::unique_ptr<oCVisualFX, Released> fx(new oCVisualFX), hit(new oCVisualFX), other(new oCVisualFX);
    {
        oCNpc::oSDamageDescriptor d;
        EXPECT_EQ(d.damageMultiplier, 1.0f);
        EXPECT_EQ(d.totalDamage, 0);
        EXPECT_EQ(d.fxName, "");
        d.SetVisualFX(fx.get());
        d.SetFXHit(hit.get());
        EXPECT_EQ(fx->GetRefCtr(), 2);
        d.SetVisualFX(fx.get());
        EXPECT_EQ(fx->GetRefCtr(), 2) << "the effect already held: no count changes";
        d.fxName = "VOB_BURN";
        d.totalDamage = 20;
        {
            oCNpc::oSDamageDescriptor copy(d);
            EXPECT_EQ(fx->GetRefCtr(), 3);
            EXPECT_EQ(hit->GetRefCtr(), 3);
            EXPECT_EQ(copy.fxName, "VOB_BURN");
            EXPECT_EQ(copy.totalDamage, 20);
            copy.fxName = "OTHER";
            EXPECT_EQ(d.fxName, "VOB_BURN") << "the copy owns its text";

            oCNpc::oSDamageDescriptor assigned;
            assigned.SetVisualFX(other.get());
            assigned = copy;
            EXPECT_EQ(other->GetRefCtr(), 1) << "the old effect was given back";
            // The test, d, copy and assigned hold one reference each.
            EXPECT_EQ(fx->GetRefCtr(), 4);
            assigned = assigned;
            EXPECT_EQ(fx->GetRefCtr(), 4) << "assigning to itself keeps the count";
            EXPECT_EQ(assigned.visualFX, fx.get());
        }
        EXPECT_EQ(fx->GetRefCtr(), 2) << "destroying the copies brought the counts back";
        EXPECT_EQ(hit->GetRefCtr(), 2);

        d.Release();
        EXPECT_EQ(d.visualFX, nullptr);
        EXPECT_EQ(d.fxHit, nullptr);
        EXPECT_EQ(d.totalDamage, 20) << "the rest stays";
        EXPECT_EQ(fx->GetRefCtr(), 1);
        // With both pointers already null, setting null and releasing again must not lower a
        // count; hit is checked for that after the scope ends.
        d.SetFXHit(nullptr);
        d.Release();
    }
    EXPECT_EQ(hit->GetRefCtr(), 1);

    // a damage message holds its own copy and gives it up when it dies
    oCNpc::oSDamageDescriptor d;
    // d is declared after the unique_ptrs, so it dies first and gives its reference back while fx
    // still exists.
    d.SetVisualFX(fx.get());
    auto* msg = new oCMsgDamage(oCMsgDamage::EV_DAMAGE_PER_FRAME, d);
    // Held by the test, d and the message's copy; the Release below ends the message and its copy
    // with it.
    EXPECT_EQ(fx->GetRefCtr(), 3);
    msg->Release();
    EXPECT_EQ(fx->GetRefCtr(), 2);
}

using namespace npctest;
using NpcBlood = NpcTest;

TEST_F(NpcBlood, TheBloodTextureIsACopyOfTheCharactersOwn) {
    oCNpc* npc = New(nullptr);
    EXPECT_EQ(npc->GetBloodTexture(), "ZBLOODSPLAT2.TGA");
    zSTRING copy = npc->GetBloodTexture();
    copy = "CHANGED";
    // Reads the member itself to show that the changed text isn't shared with the character.
    EXPECT_EQ(npc->bloodTexture, "ZBLOODSPLAT2.TGA");
}

} // namespace
