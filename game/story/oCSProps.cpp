/*
 * Turns away a vob whose cutscene state flags have bit 0 set; no vob at all passes.
 */
#include "game/story/oCSProps.h"

#include "engine/world/zVob.h"

zCLASS_DEFINITION(oCCSProps, zCCSProps, 0, 1);

int oCCSProps::AcceptRole(zCCSRole* role, zCVob* vob) {
    return CheckRole(role, vob);
}

int oCCSProps::CheckRole(zCCSRole*, zCVob* vob) {
    checkRoleResult = 0;
    if (!vob) return 1;
    return (vob->GetCSStateFlags() & 1) ? 0 : 1;
}
