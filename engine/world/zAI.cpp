/*
 * Turns a vob's rigid-body state and its collision reports into calls on the sound system. The
 * flag slideSoundOn remembers between calls that a slide sound was started and slideSoundHandle
 * names it, so CheckSlideSound has to be called again and again to move or end it. Collision
 * sounds keep no state.
 */
#include "engine/world/zAI.h"

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"

zCLASS_DEFINITION_ABSTRACT(zCAIBase, zCObject, 0, 0);
zCLASS_DEFINITION_ABSTRACT(zCAIBaseSound, zCAIBase, 0, 0);

namespace {
int MatGroupOf(const zCPolygon* poly) {
    if (!poly || !poly->GetMaterial()) return 0;
    return poly->GetMaterial()->GetMatGroup();
}
} // namespace

void zCAIBaseSound::RemoveSlideSound() {
    if (!slideSoundOn) return;
    slideSoundOn = 0;
    if (zsound) zsound->StopSound(slideSoundHandle);
}

void zCAIBaseSound::CheckSlideSound(zCVob* host) {
    if (host && host->GetPhysicsEnabled() && host->rigidBody && host->rigidBody->GetIsSliding()) {
        if (!slideSoundOn) {
            slideSoundOn = 1;
            // The ground's material is read only here, at the start of a slide; later calls pass
            // just the handle.
            zCSoundEvents* sounds = zsndMan;
            slideSoundHandle = sounds ? sounds->StartSlideSound(host, MatGroupOf(host->GetGroundPoly())) : 0;
        } else if (zsound) {
            zsound->UpdateSound3D(slideSoundHandle);
        }
        return;
    }
    RemoveSlideSound();
}

void zCAIBaseSound::StartDefaultCollisionSound(zCVob* host, const zCCollisionReport& report) {
    zCCollisionObject* other =
        (report.object0 && report.object0->GetClientVob() == host) ? report.object1 : report.object0;
    zCSoundEvents* sounds = zsndMan;
    if (!sounds || !other) return;
    if (other->GetCollObjClass() == &zCCollObjectLevelPolys::s_oCollObjClass) {
        const auto* level = static_cast<const zCCollObjectLevelPolys*>(other);
        const zCPolygon* first = level->m_aoPolyList.IsEmpty() ? nullptr : level->m_aoPolyList[0];
        sounds->StartHitSound(host, 2, 3, 99, MatGroupOf(first), &report);
        return;
    }
    zCVob* otherVob = other->GetClientVob();
    if (!otherVob) return;
    // With an AI on both sides the vob at the lower address plays the sound; a partner without an
    // AI leaves it to the host.
    if (host < otherVob || !otherVob->GetAI()) sounds->StartHitSound(host, 1, 1, 99, 99, &report);
}
