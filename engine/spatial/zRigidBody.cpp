/*
 * Steps velocity first and position from the new velocity, then clears the force so it acts once.
 */
#include "engine/spatial/zRigidBody.h"

void zCRigidBody::RunSimulation(float dt) {
    if (!(dt > 0)) return;
    zVEC3 accel = force;
    if (gravityOn) accel.y -= s_gravity;
    velocity += accel * dt;
    position += velocity * dt;
    force = zVEC3();
}

void zCRigidBody::StopTransRot() {
    velocity = zVEC3();
    angularVelocity = zVEC3();
    force = zVEC3();
}
