#include "app/oGameLinkImpl.h"

#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"

bool oCGameLinkImpl::HasHero() {
    return oCNpc::player != nullptr;
}

bool oCGameLinkImpl::IsHeroDead() {
    return oCNpc::player && oCNpc::player->GetAttribute(NPC_ATR_HITPOINTS) <= 0;
}

void oCGameLinkImpl::SetFocusHighlight(int melee, int interact) {
    oCNpcFocus::s_iHightlightMeleeFocus = melee;
    oCNpcFocus::s_bHighlightInteractFocus = interact ? 1 : 0;
}

void oCGameLinkImpl::S_Install() {
    static oCGameLinkImpl link;
    oCGameLink::S_SetActive(&link);
}
