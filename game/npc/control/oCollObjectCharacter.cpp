// The game's character collision object.

#include "game/npc/control/oCollObjectCharacter.h"

#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/zVob.h"
#include "game/npc/oNpc.h"

// Joins the class to its factory and to the definition of its base class. The address of this
// object is also the key under which the tests below are registered.
zCCollisionObjectDef oCCollObjectCharacter::s_oCollObjClass(0, &oCCollObjectCharacter::_CreateNewInstance,
                                                            &zCCollObjectCharacter::s_oCollObjClass);

namespace {

// Null when there is no client vob or it is no character; the callers then use their defaults.
oCNpc* OwnerNpc(const zCCollisionObject* coll) {
    return dynamic_cast<oCNpc*>(coll->GetClientVob());
}

} // namespace

zCCollisionObject* oCCollObjectCharacter::_CreateNewInstance() {
    return new oCCollObjectCharacter;
}

oCCollObjectCharacter::~oCCollObjectCharacter() = default;

zCConvexPrimitive* oCCollObjectCharacter::GetPrimitiveCC() const {
    // Called for its effect on the model, before the base class reads the primitive.
    if (oCNpc* npc = OwnerNpc(this)) npc->GetModel();
    return zCCollObjectCharacter::GetPrimitiveCC();
}

int oCCollObjectCharacter::IsDead() const {
    oCNpc* npc = OwnerNpc(this);
    return npc ? npc->IsDead() : 0;
}

int oCCollObjectCharacter::DontLetHimComeNearer(const zCVob* vob) const {
    // Another vob does not use up the count. After SetBlockedVob(vob, 10) ten queries about vob
    // give 1 and later ones 0. The pointer is compared, never followed.
    if (vob != blockedVob) return 0;
    return blockCount-- > 0 ? 1 : 0;
}

float oCCollObjectCharacter::TurnSpeed() const {
    oCNpc* npc = OwnerNpc(this);
    // Degrees to radians: 0.1 degrees per millisecond becomes about 0.00175.
    return npc ? npc->GetTurnSpeed() * 0.017453292f : 1.0f;
}

void oCCollObjectCharacter::S_RegisterCollisionTestFuncs() {
    // once per detector: one made again (the vob system restarted) has none of them
    zCCollisionDetector* detector = zCVob::s_poCollisionDetector;
    // The pair of this class with itself serves as the mark that registration was done. Without a
    // detector nothing is registered, so the call has to be repeated once one exists.
    if (!detector || detector->CanCollide(&s_oCollObjClass, &s_oCollObjClass)) return;
    detector->RegisterStaticIntersectionTest(&s_oCollObjClass, &s_oCollObjClass, &TestStatic_Char_Char);
    detector->RegisterDynamicIntersectionTest(&s_oCollObjClass, &zCCollObjectBoxPassThrough::s_oCollObjClass,
                                              &TestDynamic_XXX_BoxPassThrough);
    detector->RegisterDynamicIntersectionTest(&zCCollObjectProjectile::s_oCollObjClass, &s_oCollObjClass,
                                              &TestDynamic_Projectile_Char);
}
