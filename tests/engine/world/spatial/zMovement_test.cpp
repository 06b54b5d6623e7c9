// The keyboard movement integrator: the shared speeds' floor, the easing of the velocities
// without keys, and the movement of the vob by them.

#include "engine/base/zTimer.h"
#include "engine/world/spatial/zMovement.h"
#include "engine/ui/zinput.h"
#include "engine/world/zVob.h"

#include <gtest/gtest.h>

namespace {

struct MovementTest : ::testing::Test {
    zCInput* savedInput = nullptr;
    double speeds[3] = {};
    void SetUp() override {
        savedInput = zinput;
        zinput = nullptr; // no key is held
        speeds[0] = CMov_Movement::speedForward;
        speeds[1] = CMov_Movement::speedSide;
        speeds[2] = CMov_Movement::speedUp;
    }
    void TearDown() override {
        zinput = savedInput;
        CMov_Movement::speedForward = speeds[0];
        CMov_Movement::speedSide = speeds[1];
        CMov_Movement::speedUp = speeds[2];
    }
};

TEST_F(MovementTest, SpeedsChangeByWholeStepsAndStayAtTwentyOrMore) {
    CMov_Movement::IncreaseSpeed(30.7);
    EXPECT_EQ(CMov_Movement::speedForward, 280);
    EXPECT_EQ(CMov_Movement::speedSide, 250);
    CMov_Movement::IncreaseSpeed(-1000);
    EXPECT_EQ(CMov_Movement::speedForward, 20);
    EXPECT_EQ(CMov_Movement::speedSide, 20);
    EXPECT_EQ(CMov_Movement::speedUp, 20);
}

TEST_F(MovementTest, WithoutKeysTheVelocitiesDecayAndMoveTheVob) {
    auto* vob = new zCVob;
    CMov_Movement mov(vob);
    EXPECT_EQ(mov.velForward, 0);
    mov.velForward = 100;
    mov.velSide = -40;
    mov.velTurn = 2;
    // Let some time pass so that the step has a length.
    const std::uint32_t start = sysGetTime();
    while (sysGetTime() - start < 3) {
    }
    mov.Movement();
    const double t = mov.stepTicks;
    ASSERT_GT(t, 0);
    EXPECT_DOUBLE_EQ(mov.velForward, 100 - 0.2 * t * 100);
    EXPECT_DOUBLE_EQ(mov.velSide, -40 + 0.2 * t * 40);
    EXPECT_DOUBLE_EQ(mov.velTurn, 2 - t * 2 * 0.3);
    EXPECT_EQ(mov.lastTime, mov.curTime);
    // Moved along its own axes by the eased velocities (the turn comes after the move).
    EXPECT_NEAR(vob->GetPositionWorld().z, mov.velForward, 1e-3);
    EXPECT_NEAR(vob->GetPositionWorld().x, mov.velSide, 1e-3);

    CMov_Movement none(nullptr);
    none.Movement(); // nothing to move
    EXPECT_EQ(none.stepTicks, 0);
    vob->Release();
}

} // namespace
