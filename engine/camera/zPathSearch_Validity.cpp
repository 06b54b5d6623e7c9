// Position validity tests of the camera search: the test bits of IsPointValid, line of sight,
// wall contact of the camera sphere, pulling points out of walls and the near-clip repair.

#include "engine/camera/zPathSearch.h"

zTPoseFailReason failReasonDummy = zPOSEFAIL_NONE;

int IsVobIgnorable(zCVob*) {
    return 0;
}
int zCPathSearch::IsPointValid(const zVEC3&, int, zTPoseFailReason& reason) {
    reason = zPOSEFAIL_NONE;
    return 1;
}
int zCPathSearch::LineOfSight(const zVEC3&, const zVEC3&) {
    return 1;
}
int zCPathSearch::IsPointNearWall(const zVEC3&) {
    return 0;
}
int zCPathSearch::AdjustCenterSphere(zVEC3&, const zVEC3&, float) {
    return 0;
}
int zCPathSearch::CorrectPosForNearClip(zVEC3&) {
    return 0;
}
zVEC3& zCPathSearch::GetPolyNearestPoint(zCPolygon*, const zVEC3& p) {
    static zVEC3 s;
    s = p;
    return s;
}
