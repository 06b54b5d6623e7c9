// The keyboard movement integrator.

#include "engine/world/spatial/zMovement.h"

#include "engine/base/zTimer.h"
#include "engine/ui/zinput.h"
#include "engine/world/zVob.h"

#include <cmath>

double CMov_Movement::speedForward = 250;
double CMov_Movement::speedSide = 220;
double CMov_Movement::speedUp = 220;

namespace {

// Scan codes of the keys read.
enum : int {
    kKeyLBracket = 0x1A,
    kKeyRBracket = 0x1B,
    kKeyA = 0x1E,
    kKeyLShift = 0x2A,
    kKeyZ = 0x2C,
    kKeyRShift = 0x36,
    kKeyNum8 = 0x48,
    kKeyNum4 = 0x4B,
    kKeyNum6 = 0x4D,
    kKeyNum1 = 0x4F,
    kKeyNum2 = 0x50,
    kKeyNum3 = 0x51,
    kKeyHome = 0xC7,
    kKeyUp = 0xC8,
    kKeyPrior = 0xC9,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyEnd = 0xCF,
    kKeyDown = 0xD0,
    kKeyNext = 0xD1,
    kKeyInsert = 0xD2,
    kKeyDelete = 0xD3
};

// Without an input object every key reads as not held.
bool Held(int key) {
    return zinput && zinput->KeyPressed(key);
}

// The floor of 20 can wipe out the difference between speeds: five steps of -50 bring both 250 and
// 220 down to 20, and the next +50 makes both 70.
double Raised(double speed, double d) {
    const double v = std::trunc(speed + d);
    return v < 20 ? 20 : v;
}

} // namespace

CMov_Movement::CMov_Movement(zCVob* v) : vob(v) {
    // The first step then measures its time from construction and not from zero, which would give
    // one huge step.
    lastTime = sysGetTime();
}

void CMov_Movement::IncreaseSpeed(double d) {
    speedForward = Raised(speedForward, d);
    speedSide = Raised(speedSide, d);
    speedUp = Raised(speedUp, d);
}

void CMov_Movement::Movement() {
    if (!vob) return;
    vob->BeginMovement();
    // Accelerations are rebuilt from the keys at each step, so a released key stops pushing at
    // once and opposite keys cancel out.
    accSide = accUp = accForward = accTurn = 0;
    if (Held(kKeyNum8) || Held(kKeyUp)) accForward += speedForward;
    if (Held(kKeyNum2) || Held(kKeyDown)) accForward -= speedForward;
    if (Held(kKeyNum3)) accSide += speedSide;
    if (Held(kKeyNum1)) accSide -= speedSide;
    if (Held(kKeyA)) accUp += speedUp;
    if (Held(kKeyZ)) accUp -= speedUp;
    if (Held(kKeyNum4) || Held(kKeyLeft)) accTurn -= 2;
    if (Held(kKeyNum6) || Held(kKeyRight)) accTurn += 2;

    // A frame time of 20 gives an angle of 2 for each held turn key.
    const float a = static_cast<float>(ztimer.GetFrameTimeF() * 0.1);
    // In each row the first key turns by the negative angle and the second by the positive one;
    // holding both turns back and forth to no effect.
    struct {
        int minus, plus;
        zVEC3 axis;
    } const turns[3] = {{kKeyInsert, kKeyDelete, zVEC3(0, 1, 0)},
                        {kKeyHome, kKeyEnd, zVEC3(1, 0, 0)},
                        {kKeyPrior, kKeyNext, zVEC3(0, 0, 1)}};
    const bool world = Held(kKeyLShift);
    for (const auto& t : turns) {
        for (int k = 0; k < 2; ++k) {
            if (!Held(k == 0 ? t.minus : t.plus)) continue;
            const float angle = k == 0 ? -a : a;
            if (world)
                vob->RotateWorld(t.axis, angle);
            else
                vob->RotateLocal(t.axis, angle);
        }
    }
    // Runs once a step while the key is down, so a held bracket keeps changing the speeds by 50.
    // The accelerations above are already set, so the change counts from the next step.
    if (!Held(kKeyRShift)) {
        if (Held(kKeyRBracket)) IncreaseSpeed(50);
        if (Held(kKeyLBracket)) IncreaseSpeed(-50);
    }
    // A character's velocities are still eased below, but they are not applied to it; only the
    // direct turn keys above rotate it.
    const bool character = vob->GetVisual() && vob->GetCharacterClass() >= 1;

    const std::uint32_t now = sysGetTime();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    const std::uint32_t elapsed = now - lastTime;
    lastTime = curTime = now;
    stepTicks = static_cast<double>(elapsed) * 0.015625;
    const double k = 0.2 * stepTicks;
    // The drag term makes each velocity settle where it equals the push, at acceleration / 12: 250
    // settles near 20.8. Turning has its own drag and settles at 2 / 0.3, about 6.7.
    velSide += accSide / 60 * stepTicks - k * velSide;
    velUp += accUp / 60 * stepTicks - k * velUp;
    velForward += accForward / 60 * stepTicks - k * velForward;
    velTurn += stepTicks * accTurn - stepTicks * velTurn * 0.3;
    if (!character) {
        vob->MoveLocal(static_cast<float>(velSide), static_cast<float>(velUp),
                       static_cast<float>(velForward));
        vob->RotateWorld(zVEC3(0, 1, 0), static_cast<float>(velTurn * stepTicks));
    }
    vob->EndMovement();
}
