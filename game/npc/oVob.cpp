/*
 * Places a vob on the ground below a point, using a downward ray that ignores the vob itself.
 * SetOnFloor works on a copy of the position and moves the vob only when GetFloorPosition reports
 * a hit.
 */
#include "game/npc/oVob.h"

#include "engine/world/zWorld.h"

bool oCVob::GetFloorPosition(zVEC3& pos) {
    zCWorld* world = GetHomeWorld();
    if (!world) return false;
    const float height = GetPositionWorld().y - GetBBox3DWorld().mins.y;
    if (!world->TraceRayFirstHit(pos, zVEC3(0, -1000, 0), this,
                                 zRAYFLAG_DYNCOLL_VOBS_ONLY | zRAYFLAG_NEAREST_POLY))
        return false;
    const zTTraceRayReport& report = world->traceRayReport;
    if (!report.hitPoly && !report.hitVob) return false;
    // With the origin 90 above the box's bottom and a hit at y 200, the new y is 294.
    pos = zVEC3(report.hitPoint.x, report.hitPoint.y + height + 4, report.hitPoint.z);
    return true;
}

void oCVob::SetOnFloor(const zVEC3& pos) {
    zVEC3 floor = pos;
    if (GetFloorPosition(floor)) SetPositionWorld(floor);
}
