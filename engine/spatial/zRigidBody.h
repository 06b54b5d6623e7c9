#pragma once
// zCRigidBody: the motion state of a physics-driven vob (position, velocity in cm/s, a
// sliding mode with the slope it started on). One per vob, owned by it. Main thread only.
// This is the narrow form the vob uses; the full integrator builds on it.

#include "engine/math/zAlgebra.h"

enum zTRigidBodyMode { zPHY_RBMODE_FLY = 0, zPHY_RBMODE_SLIDE = 1 };

class zCRigidBody {
public:
    // Gravity along -y in cm/s^2.
    static constexpr float s_gravity = 981.0f;

    zCRigidBody() = default;
    virtual ~zCRigidBody() = default;

    // Integrates one frame of dt seconds under gravity and the applied force; nothing when
    // dt is not positive.
    virtual void RunSimulation(float dt);
    // Zeroes all linear and angular motion.
    void StopTransRot();
    void SetMode(int mode) { this->mode = mode; }
    int GetMode() const { return mode; }
    // Sliding on a slope (mode 1).
    int GetIsSliding() const { return mode == zPHY_RBMODE_SLIDE; }
    // Starts sliding on a slope of the given angle (degrees).
    void StartSliding(float slopeDegrees) {
        mode = zPHY_RBMODE_SLIDE;
        slideAngle = slopeDegrees;
    }
    float GetSlideAngle() const { return slideAngle; }

    void SetPositionCM(const zVEC3& p) { position = p; }
    const zVEC3& GetPositionCM() const { return position; }
    void SetVelocity(const zVEC3& v) { velocity = v; }
    const zVEC3& GetVelocity() const { return velocity; }
    void ApplyForceCM(const zVEC3& f) { force += f; }
    void SetGravityEnabled(int on) { gravityOn = on != 0; }

    zVEC3 position;
    zVEC3 velocity;        // cm/s
    zVEC3 angularVelocity; // rad/s
    zVEC3 force;           // accumulated, per unit mass; cleared by each step
    int mode = zPHY_RBMODE_FLY;
    float slideAngle = 0; // degrees
    bool gravityOn = true;
};
