/*
 * Moves a body by its momentum: forces are gathered between steps, and Integrate turns them into
 * momentum, velocity and position, then clears them. Velocity is derived from momentum at each
 * step, so whatever changes one here updates the other as well. Collisions change the momentum
 * directly and mostly set justCollided, which replaces gravity for the next step, while SetSliding
 * switches gravity to the pull along a slope until the mode is changed.
 */
#include "engine/world/spatial/zRigidBody.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zTimer.h"

#include <cmath>

namespace {
// acos in degrees, with arguments beyond +-1 clamped (rounding can push a unit y past 1).
float AcosDeg(float c) {
    float r;
    if (c > 1)
        r = 0;
    else if (c < -1)
        r = 3.14159265f;
    else
        r = std::acos(c);
    return r * 57.295776f;
}
} // namespace

zVEC3 zCRigidBody::MomentumOf(const zVEC3& v) const {
    // An immovable body (invMass 0) keeps a finite momentum.
    return invMass != 0 ? v * (1.0f / invMass) : v * mass;
}

zCRigidBody::zCRigidBody() {
    SetInertiaTensorBlock(50, 50, 50);
}

// The inertia of a solid box, mass / 12 times the sums of squared sides. It uses the mass of the
// moment, so a later change of mass needs another call; a cube of side 50 gives mass x 416.7 on
// each axis.
void zCRigidBody::SetInertiaTensorBlock(float x, float y, float z) {
    const float k = mass * 0.083333336f;
    inertiaBody = zMAT3(zVEC3(k * (y * y + z * z), 0, 0), zVEC3(0, k * (x * x + z * z), 0),
                        zVEC3(0, 0, k * (x * x + y * y)));
    inertiaBodyInv = inertiaBody.Inverse();
}

// The skew-symmetric matrix of v: with the three vectors read as columns, its product with w is
// the cross product of v and w.
zMAT3 zCRigidBody::Star(const zVEC3& v) {
    return zMAT3(zVEC3(0, v.z, -v.y), zVEC3(-v.z, 0, v.x), zVEC3(v.y, -v.x, 0));
}

void zCRigidBody::Integrate(float dt) {
    if (justCollided) {
        justCollided = 0;
        force.y += 1.0f;
    } else if (gravOn && mode == zPHY_RBMODE_SLIDE) {
        // Sliding is damped in proportion to speed, and gravity acts only through its part along
        // slideDir, so the body is not pressed into the slope.
        force -= velocity * mass;
        const zVEC3 g(0, -s_gravity * gravScale * mass, 0);
        force += slideDir * (slideDir * g);
    } else if (gravOn) {
        force.y += -s_gravity * gravScale * mass;
    }
    // The order matters: position uses the velocity just computed, which is steadier than stepping
    // with the old one.
    momentum += force * dt;
    velocity = momentum * invMass;
    position += velocity * dt;
    force = zVEC3();
    torque = zVEC3();
}

void zCRigidBody::RunSimulation() {
    const float dt = ztimer.GetFrameTimeF() * 0.001f;
    if (dt > 0) Integrate(dt);
}

void zCRigidBody::SetVelocity(const zVEC3& v) {
    // Force gathered so far is dropped, so the next step starts from exactly this velocity apart
    // from gravity.
    force = zVEC3();
    velocity = v;
    momentum = MomentumOf(v);
}

void zCRigidBody::ApplyImpulseCM(const zVEC3& j) {
    momentum += j;
    velocity = momentum * invMass;
}

int zCRigidBody::SetSliding(const zVEC3& normal) {
    slideAngle = AcosDeg(normal.y);
    // For a unit normal the double cross product is minus the part of the velocity along the
    // surface, so the sign gives that part back and the motion into the slope is lost.
    velocity = -((velocity ^ normal) ^ normal);
    velocity.y += 5.0f;
    force = zVEC3();
    momentum = MomentumOf(velocity);
    // Points down the slope: normal (0.6, 0.8, 0) gives (0.48, -0.36, 0). On a flat floor it is
    // zero, and so is the pull in Integrate.
    slideDir = (zVEC3(0, 1, 0) ^ normal) ^ normal;
    if (slideDir.y > 0) slideDir = -slideDir;
    mode = zPHY_RBMODE_SLIDE;
    return 1;
}

int zCRigidBody::ShouldSlide(const zVEC3& normal) const {
    const float slope = AcosDeg(normal.y);
    const float speed = velocity.Length();
    if (speed == 0) return 0;
    // 0 is a head-on hit and 90 a graze. A straight fall onto a 45 degree slope gives 45 and may
    // slide, while one onto a flat floor gives 0 and does not. Speeds of 700 and more never slide.
    const float incidence = AcosDeg((-velocity / speed) * normal);
    return slope < 70 && incidence > 40 && incidence < 110 && velocity.Length2() < 490000.0f ? 1 : 0;
}

void zCRigidBody::CollisionImpulseStatic(const zVEC3& normal, const zVEC3&, float restitution) {
    const float vn = velocity * normal;
    // Only a body moving into the surface is pushed; one resting or leaving is left alone.
    if (!(vn < -0.001f)) return;
    const float d = invMass != 0 ? invMass : 0.00001f;
    // With mass 2, normal speed -10 and restitution 0.5 the impulse is 30: momentum goes from -20
    // to 10, and the speed becomes 5.
    const float j = -(1 + restitution) * vn / d;
    momentum += normal * j;
    velocity = momentum * invMass;
    justCollided = 1;
}

void zCRigidBody::CollisionImpulseCenterStatic(const zVEC3& normal, float restitution) {
    const float s = velocity.Length();
    if (s > 0) {
        const zVEC3 d = -velocity / s;
        // Mirrors the whole velocity, so restitution slows the motion along the surface too: (3,
        // -4, 0) on a floor with 0.5 becomes (1.5, 2, 0).
        const zVEC3 r = (normal * 2) * (d * normal) - d;
        velocity = r * (s * restitution);
        force = zVEC3();
        momentum = MomentumOf(velocity);
    }
    justCollided = 1;
}

void zCRigidBody::CollisionImpulse(const zVEC3& normal, const zVEC3&, float restitution, zCRigidBody* other) {
    if (!other) return;
    const float vrel = (velocity - other->velocity) * normal;
    if (!(vrel < -0.001f)) return;
    const float sum = invMass + other->invMass;
    if (sum == 0) return; // two immovable bodies exchange nothing
    // Both bodies get the same impulse with opposite signs, so their total momentum is kept. Equal
    // masses of 1 closing at 4 with restitution 1 exchange an impulse of 4.
    const float j = -(1 + restitution) * vrel / sum;
    momentum += normal * j;
    velocity = momentum * invMass;
    other->momentum -= normal * j;
    other->velocity = other->momentum * other->invMass;
}

void zCRigidBody::StopRotation() {
    torque = angMomentum = angVelocity = zVEC3();
}

void zCRigidBody::StopTranslation() {
    force = momentum = velocity = zVEC3();
}

void zCRigidBody::StopTransRot() {
    StopRotation();
    StopTranslation();
    // StopTranslation alone keeps the mode, so a sliding body would go on sliding.
    mode = zPHY_RBMODE_FLY;
}

void zCRigidBody::Archive(zCArchiver& arc) const {
    arc.WriteVec3("vel", velocity);
    arc.WriteByte("mode", static_cast<std::uint8_t>(mode));
    arc.WriteBool("gravOn", gravOn);
    arc.WriteFloat("gravScale", gravScale);
    arc.WriteVec3("slideDir", slideDir);
}

void zCRigidBody::Unarchive(zCArchiver& arc) {
    zVEC3 v = velocity;
    arc.ReadVec3("vel", v);
    // Momentum is not archived; it is rebuilt here from the velocity and the body's present mass.
    SetVelocity(v);
    std::uint8_t m = mode;
    arc.ReadByte("mode", m);
    mode = m & 1;
    int g = gravOn;
    arc.ReadBool("gravOn", g);
    gravOn = g & 1;
    arc.ReadFloat("gravScale", gravScale);
    arc.ReadVec3("slideDir", slideDir);
}
