#pragma once
// The damage-over-time message the damage road's effects queue: an oCMsgDamage (it archives and
// dispatches as one) that holds a reference to its attacker while it runs, so that the hit
// stage of a later tick never reads a destroyed character. Main thread only.

#include "game/npc/oNpcMessage.h"

class oCMsgDamageHeld : public oCMsgDamage {
public:
    // Takes one reference of the descriptor's attacker character and of its attacker vob (once
    // when they are one).
    oCMsgDamageHeld(TDamageSubType sub, const oCNpc::oSDamageDescriptor& desc);
    ~oCMsgDamageHeld() override;

private:
    zCObject* heldNpc = nullptr;
    zCObject* heldVob = nullptr;
};
