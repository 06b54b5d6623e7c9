#pragma once
// Calls of the movement helpers through oCNpc's move-helper hooks, each answering as a program
// without player control when its entry is null. Main thread only.

#include "game/npc/oNpc.h"

namespace oNpcMoveLink {

// One frame's turn toward pos; the absolute angle that remained (0 without the helper).
inline float Turn(oCNpc* npc, const zVEC3& pos) {
    const oTNpcMoveHelperHooks& h = oCNpc::S_GetMoveHelperHooks();
    return h.turn ? h.turn(npc, pos) : 0.0f;
}
inline void StandUp(oCNpc* npc, int keepWalking, int withTransition) {
    const oTNpcMoveHelperHooks& h = oCNpc::S_GetMoveHelperHooks();
    if (h.standUp) h.standUp(npc, keepWalking, withTransition);
}
inline int JumpForward(oCAniCtrl_Human* ai) {
    const oTNpcMoveHelperHooks& h = oCNpc::S_GetMoveHelperHooks();
    return ai && h.jumpForward ? h.jumpForward(ai) : 0;
}

} // namespace oNpcMoveLink
