// The fight code's model getter.

#include "game/npc/combat/oFightAI.h"

#include "engine/model/zModelInstance.h"
#include "game/npc/oNpc.h"

// npc must not be null. The visual is fetched again after AvoidShrink, as the earlier cast found
// no model.
zCModel* oFightModelOf(oCNpc* npc) {
    auto* model = dynamic_cast<zCModel*>(npc->GetVisual());
    if (!model) {
        npc->AvoidShrink(1000);
        model = dynamic_cast<zCModel*>(npc->GetVisual());
    }
    return model;
}
