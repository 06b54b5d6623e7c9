#pragma once
// CMov_Movement: flies one vob by keyboard. Held keys accelerate it along its own axes and turn
// it about the world's up axis, with velocities that ease in and out; further keys turn it
// directly. A tool class: nothing in the engine creates it. Main thread only (reads the global
// input and timer).

#include <cstdint>

class zCVob;

class CMov_Movement {
public:
    // Holds no reference: the vob must outlive the integrator (or be replaced first).
    explicit CMov_Movement(zCVob* vob);
    // Each shared speed becomes trunc(speed + d), at least 20.
    static void IncreaseSpeed(double d);
    // One step: reads the keys, eases the velocities by the time since the last step and moves
    // the vob inside its own movement bracket (a character is turned but not moved).
    void Movement();

    std::uint32_t lastTime = 0;
    std::uint32_t curTime = 0;
    double stepTicks = 0; // elapsed time of the step in units of 64 ms
    zCVob* vob = nullptr;
    double accSide = 0, accUp = 0, accForward = 0;
    double accTurn = 0;
    double velSide = 0, velUp = 0, velForward = 0;
    double velTurn = 0;

    // Shared by all instances.
    static double speedForward;
    static double speedSide;
    static double speedUp;
};
