// The game's waypoints and ways.

#include "game/npc/oWay.h"

#include "engine/base/zError.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/services/oSessionService.h"

#include <cmath>
#include <cstdlib>

// Anything that is not a character passes, as does dry ground. Under water, being able to dive or
// to swim is enough; at other water points only swimming counts.
int oCWaypoint::CanBeUsed(const zCVob* vob) {
    const auto* npc = dynamic_cast<const oCNpc*>(vob);
    if (!npc) return 1;
    if (waterDepth <= 0) return 1;
    if (underWater && npc->CanDive()) return 1;
    return npc->CanSwim();
}

oCWay::~oCWay() {
    if (ladder) ladder->Release();
    if (door) door->Release();
}

// Searches the box spanned by the two points, then tests each ladder and door in it more closely.
// Without both points or a world, only the base's set-up is done.
void oCWay::Init(zCWaypoint* a, zCWaypoint* b) {
    zCWay::Init(a, b);
    if (!a || !b) return;
    zCWorld* world = oServices::Session().GetWorld();
    if (!world) return;
    const zVEC3 pa = a->GetPositionWorld(), pb = b->GetPositionWorld();
    zTBBox3D box;
    box.Init();
    box.AddPoint(pa);
    box.AddPoint(pb);
    zCArray<zCVob*> vobs;
    world->GetBspTree().CollectVobsInBBox3D(vobs, box);
    for (int i = 0; i < vobs.GetNumInList(); ++i) {
        zCVob* vob = vobs[i];
        if (auto* l = dynamic_cast<oCMobLadder*>(vob)) {
            const zVEC3& low = pa.y < pb.y ? pa : pb;
            const zVEC3& high = pa.y < pb.y ? pb : pa;
            zTTraceRayReport report;
            if (!l->TraceRay(low, high - low, 4, report)) continue;
            const zTBBox3D lb = l->GetBBox3DWorld();
            const float middle = (lb.mins.y + lb.maxs.y) * 0.5f;
            // The ladder's middle must lie between the two heights: a ladder from 100 to 500 has
            // its middle at 300, so points at 120 and 480 fit, but 320 and 480 do not.
            if (low.y < middle && middle < high.y) {
                // The last matching ladder wins, and the earlier one's reference is given back
                // first.
                if (ladder) {
                    zERR_WARNING("U:WAY:Found multiple ladders on path " + a->GetName() + "/" + b->GetName());
                    ladder->Release();
                }
                ladder = l;
                ladder->AddRef();
            } else {
                zERR_WARNING("U:WAY: Ladder highpoint error (" + left->GetName() + "/" + right->GetName());
            }
        } else if (auto* d = dynamic_cast<oCMobDoor*>(vob)) {
            const zVEC3 dp = d->GetPositionWorld();
            // Heights are left out; the fixed 1 keeps the vector from having zero length when the
            // door stands exactly at the first point.
            zVEC3 toDoor(dp.x - pa.x, 1.0f, dp.z - pa.z);
            zVEC3 along(pb.x - pa.x, 1.0f, pb.z - pa.z);
            toDoor.Normalize();
            along.Normalize();
            float dot = along * toDoor;
            // Rounding can push the product just past 1, where acos has no result.
            dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
            const int angle = static_cast<int>(std::acos(dot) * 57.295776f);
            // The door must lie less than 10 degrees off the way, seen from a. On a way along x, a
            // door 500 ahead and 50 aside is at about 5 degrees and fits; 100 aside gives 11 and
            // does not.
            if (std::abs(angle) < 10) {
                if (door) door->Release();
                door = d;
                door->AddRef();
            }
        }
    }
}

int oCWay::CanBeUsed(const zCVob* vob) {
    const auto* c = dynamic_cast<const oCNpc*>(vob);
    if (!c) return 1;
    auto* npc = const_cast<oCNpc*>(c);
    // A ladder decides alone: jump and chasm are not looked at.
    if (ladder) return npc->IsMonster() ? 0 : 1;
    if (CanJump()) {
        if (GetJumpDistance() <= npc->GetJumpRange()) return 1;
        // When the jump is too far, the character may still drop in and climb out, so the depth
        // must suit both. A chasm of 300 with a fall height of 500 and a climb range of 200 is
        // refused.
        return GetChasm() <= npc->GetFallDownHeight() && GetChasm() <= npc->GetClimbRange() ? 1 : 0;
    }
    if (GetChasm() <= 0) return 1;
    return GetChasm() <= npc->GetFallDownHeight() ? 1 : 0;
}

int oCWay::IsObjectOnWay(const zCVob* vob) {
    if (!vob) return 0;
    return (ladder && vob == static_cast<const zCVob*>(ladder)) || (door && vob == static_cast<const zCVob*>(door)) ? 1 : 0;
}
