#pragma once
// zCRigidBody: the point-mass physics of one vob (gravity, a sliding mode for slopes, forces,
// impulses and the bounce off static geometry). Positions in cm, velocities in cm/s, time in
// seconds. Rotational state is kept but never integrated. One per vob, owned by it; main
// thread only.

#include "engine/math/zAlgebra.h"

#include <cstdint>

class zCArchiver;

enum zTRigidBodyMode { zPHY_RBMODE_FLY = 0, zPHY_RBMODE_SLIDE = 1 };

class zCRigidBody {
public:
    // Gravity along -y in cm/s^2.
    static constexpr float s_gravity = 981.0f;

    // Mass 10, the inertia of a 50 cm cube, gravity on, free mode.
    zCRigidBody();

    // One semi-implicit Euler step of dt seconds; empties the force accumulator.
    void Integrate(float dt);
    // One step of the global timer's frame time; nothing for a frame time of 0 or less.
    void RunSimulation();
    void ComputeForceTorque(float) {}

    // velocity = v, momentum to match, force emptied.
    void SetVelocity(const zVEC3& v);
    const zVEC3& GetVelocity() const { return velocity; }
    // Sets the mode bit from the lowest bit of mode (does not touch slideDir or slideAngle).
    void SetMode(const zTRigidBodyMode& mode) { this->mode = static_cast<int>(mode) & 1; }
    void SetMode(int m) { mode = m & 1; }
    int GetMode() const { return mode; }
    int GetIsSliding() const { return mode == zPHY_RBMODE_SLIDE; }
    float GetSlideAngle() const { return slideAngle; }
    const zVEC3& GetSlideDir() const { return slideDir; }
    // Enters sliding on a surface of that normal; returns 1.
    int SetSliding(const zVEC3& normal);
    // Whether a hit on a surface of that normal should become sliding rather than a bounce.
    int ShouldSlide(const zVEC3& normal) const;

    void SetPositionCM(const zVEC3& p) { position = p; }
    const zVEC3& GetPositionCM() const { return position; }
    void SetGravityEnabled(int on) { gravOn = on ? 1 : 0; }
    int GetGravityEnabled() const { return gravOn; }
    void SetGravityScale(float s) { gravScale = s; }
    float GetGravityScale() const { return gravScale; }

    // No torque arises: the point is ignored.
    void ApplyForceCM(const zVEC3& f) { force += f; }
    void ApplyForce(const zVEC3& f, const zVEC3&) { force += f; }
    void ApplyImpulseCM(const zVEC3& j);
    void ApplyImpulse(const zVEC3& j, const zVEC3&) { ApplyImpulseCM(j); }
    zVEC3 GetPointVelocity(const zVEC3& p) const { return velocity + (angVelocity ^ (p - position)); }

    // Bounce off immovable geometry with the restitution (0 dead, 1 elastic); the point is ignored.
    void CollisionImpulseStatic(const zVEC3& normal, const zVEC3& point, float restitution);
    // Mirrors the direction about the normal, keeping restitution x the speed; the next step
    // then skips gravity once.
    void CollisionImpulseCenterStatic(const zVEC3& normal, float restitution);
    // Exchange along the normal with another body; the point is ignored.
    void CollisionImpulse(const zVEC3& normal, const zVEC3& point, float restitution, zCRigidBody* other);

    void StopRotation();
    void StopTranslation();
    // Both, and back to free mode.
    void StopTransRot();
    void SetInertiaTensorBlock(float x, float y, float z);
    static zMAT3 Star(const zVEC3& v);

    // Save-game entries "vel", "mode", "gravOn", "gravScale", "slideDir".
    void Archive(zCArchiver& arc) const;
    void Unarchive(zCArchiver& arc);

    // The momentum that goes with the velocity v.
    zVEC3 MomentumOf(const zVEC3& v) const;

    float mass = 10;
    float invMass = 0.1f;
    zMAT3 inertiaBody;
    zMAT3 inertiaBodyInv;
    zVEC3 position;
    zMAT3 orientation = zMAT3::s_identity;
    zVEC3 momentum;
    zVEC3 angMomentum;
    zMAT3 inertiaWorldInv;
    zVEC3 velocity;
    zVEC3 angVelocity;
    zVEC3 force;
    zVEC3 torque;
    float gravScale = 1.0f;
    zVEC3 slideDir;       // downhill, not normalised
    float slideAngle = 0; // degrees
    std::uint8_t gravOn : 1 = 1;
    std::uint8_t justCollided : 1 = 0;
    std::uint8_t mode : 1 = zPHY_RBMODE_FLY;
};
