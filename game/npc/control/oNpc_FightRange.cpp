// A character's melee reach: the base range of its guild plus the range of the weapon it holds
// (or its fist range), measured horizontally to the near face of the other vob's box; and the
// combat queries the fight AI, the hit test and the player's fight control ask.

#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"

#include <cmath>

namespace {

oCNpc* AsNpc(zCVob* vob) {
    return vob && zCObject::CheckInheritance(&oCNpc::classDef, vob->_GetClassDef()) ? static_cast<oCNpc*>(vob)
                                                                                    : nullptr;
}

float Horizontal(const zVEC3& d) {
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// The horizontal distance from the character to the near face of the vob's box; the box of the
// two guilds that stand wide is halved in width and depth when asked.
float DistanceToBox(oCNpc* self, zCVob* vob, bool shrinkWide) {
    const zVEC3 own = self->GetPositionWorld();
    const zVEC3 target = vob->GetPositionWorld();
    const zVEC3 d = target - own;
    float dist = Horizontal(d);
    zTBBox3D box = vob->GetBBox3DWorld();
    if (shrinkWide)
        if (oCNpc* npc = AsNpc(vob); npc && (npc->GetGuild() == 47 || npc->GetGuild() == 45))
            box.Scale(zVEC3(0.5f, 1, 0.5f));
    // from behind the character through the vob: the first point on the box is its near face
    zVEC3 hit;
    if (box.TraceRay(own - d * 2.0f, d * 4.0f, hit)) dist -= Horizontal(hit - target);
    return dist;
}

} // namespace

int oCNpc::GetFightRangeDynamic() {
    oCItem* weapon = GetWeapon();
    return weapon ? weapon->range : fightRangeFist;
}

int oCNpc::GetFightRange() {
    return fightRangeBase + GetFightRangeDynamic();
}

int oCNpc::IsInFightRange(zCVob* vob, float& dist) {
    if (!vob) return 0;
    dist = DistanceToBox(this, vob, true);
    if (!IsSameHeight(vob)) return 0;
    return float(GetFightRange()) >= dist ? 1 : 0;
}

int oCNpc::IsInDoubleFightRange(zCVob* vob, float& dist) {
    if (!vob) return 0;
    dist = DistanceToBox(this, vob, false);
    return float(fightRangeBase + 2 * GetFightRangeDynamic()) >= dist ? 1 : 0;
}

int oCNpc::IsNpcBetweenMeAndTarget(zCVob* vob) {
    zCWorld* world = GetHomeWorld();
    if (!vob || !world) return 0;
    zCArray<zCVob*> ignore;
    ignore.InsertEnd(this);
    ignore.InsertEnd(vob);
    const zVEC3 own = GetPositionWorld();
    if (!world->TraceRayNearestHit(own, vob->GetPositionWorld() - own, &ignore, 5)) return 0;
    oCNpc* between = AsNpc(world->traceRayReport.hitVob);
    if (!between) return 0;
    return between->GetBBox3DWorld().GetSphere3D().IsIntersecting(GetBBox3DWorld().GetSphere3D());
}

int oCNpc::HasRangedWeaponAndAmmo() {
    inventory.UnpackCategory();
    const auto fits = [this](oCItem* item) {
        return item && CanUse(item) && item->HasFlag(ITM_CAT_FF) && IsMunitionAvailable(item);
    };
    for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i)
        if (fits(inventory.GetItem(i))) return 1;
    return fits(GetWeapon()) ? 1 : 0;
}

int oCNpc::CanDrawWeapon() {
    oCAniCtrl_Human* c = GetAnictrl();
    if (!c) return 0;
    if (c->IsStanding() || c->IsWalking() || GetInteractMob()) return 1;
    const int mode = GetWeaponMode();
    return mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_CBOW ? 1 : 0;
}
