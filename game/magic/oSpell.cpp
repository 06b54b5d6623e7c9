// The spell's target types: the kinds of object a spell may be aimed at and its effect may hit.
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"

namespace {

// The guilds the third guild bit accepts.
bool InThirdGuildSet(int guild) {
    switch (guild) {
    case 20:
    case 21:
    case 31:
    case 32:
    case 34:
    case 37:
        return true;
    default:
        return false;
    }
}

} // namespace

int oCSpell::IsTargetTypeValid(zCVob* vob, int mask) {
    if (mask == 1) return 1;
    if (!vob) return 0;
    if ((mask & 2) && dynamic_cast<oCItem*>(vob)) return 1;
    auto* npc = dynamic_cast<oCNpc*>(vob);
    if (!npc || npc->IsDead()) return 0;
    if (mask & 4) return 1;
    const int guild = npc->GetTrueGuild();
    if ((mask & 8) && guild > 54) return 1;
    if ((mask & 16) && guild < 16) return 1;
    if ((mask & 32) && InThirdGuildSet(guild)) return 1;
    return 0;
}
