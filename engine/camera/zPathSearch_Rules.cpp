// The evasion rules: which sphere sweeps the sequence tries, in which order, for each way the
// player moved.

#include "engine/camera/zPathSearch.h"

int zCPathSearch::FindEvasionSequence(zCArray<zSEvasionSearchDesc>&) {
    return 0;
}
int zCPathSearch::FES_IdealCone(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_PlayerInvisible_Rotated(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_PlayerInvisible_Moved_BW(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_PlayerInvisible_Moved_FW(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_PlayerInvisible_Moved(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_PlayerInvisible_Standing(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_PlayerTargetInvisible(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_CamHitWall(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
int zCPathSearch::FES_NoEvasionFound(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}
