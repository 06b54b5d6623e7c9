// The search strategies (sphere, shoulder, panic), their scores and the cache of evaluated
// sphere coordinates.

#include "engine/camera/zPathSearch.h"

zCSphereCoordsCache::zCSphereCoordsCache() = default;
zCSphereCoordsCache::~zCSphereCoordsCache() {
    DeleteList();
}
int zCSphereCoordsCache::GetSphereCoordLazy(const float&, const float&, const float&,
                                            zSPathSearchState_Internal*& entry) {
    entry = nullptr;
    return 0;
}
int zCSphereCoordsCache::GetBestScoredSearch(float&, float&, float&, zSPathSearchState_Internal*&) {
    return 0;
}
void zCSphereCoordsCache::DeleteList() {}
int zCSphereCoordsCache::GetNumEntries() const {
    return 0;
}

int zCPathSearch::SphereSearch(const zSEvasionSearchDesc&) {
    return 0;
}
int zCPathSearch::ShoulderSearch(const zSEvasionSearchDesc&) {
    return 0;
}
int zCPathSearch::PanicSearch(const zSEvasionSearchDesc&) {
    return 1;
}
void zCPathSearch::CalcStateScores(zSPathSearchState&) {}
zTPathLerpMode zCPathSearch::GetBestLerpMode(const zSPathSearchState&) {
    return zPATHLERP_NONE;
}
zTPathLerpMode zCPathSearch::GetBestLerpMode(const zVEC3&, const zVEC3&) {
    return zPATHLERP_NONE;
}
zVEC3 zCPathSearch::DoSlerpRotQuat(const zCQuat&, const zCQuat&, const float&, const float&) {
    return {};
}
