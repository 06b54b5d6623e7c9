#include "app/oGameLinkImpl.h"

#include "engine/sound/zSound.h"

#include "engine/world/zEventMan.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_AIHooks.h"
#include "game/npc/oNpcMessage.h"

bool oCGameLinkImpl::HasHero() {
    return oCNpc::player != nullptr;
}

bool oCGameLinkImpl::IsHeroDead() {
    return oCNpc::player && oCNpc::player->GetAttribute(NPC_ATR_HITPOINTS) <= 0;
}

int oCGameLinkImpl::GetHeroBodyState() {
    oCNpc* hero = oCNpc::player;
    if (!hero) return 0;
    // the modifiers tell the menu to stay small (controlled, transformed)
    return hero->GetFullBodyState() | static_cast<int>(hero->bodyState & 0x3F80u);
}

bool oCGameLinkImpl::HeroHasEventManager() {
    return oCNpc::player && oCNpc::player->GetEM(1) != nullptr;
}

void oCGameLinkImpl::SendHeroCallScript(int funcIndex) {
    oCNpc* hero = oCNpc::player;
    zCEventManager* em = hero ? hero->GetEM(1) : nullptr;
    if (!em) return;
    em->OnMessage(new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, funcIndex), hero);
}

void oCGameLinkImpl::SetBloodMode(int mode) {
    oCNpc::modeBlood = mode;
}

void oCGameLinkImpl::SetTalkBoxes(int all, int player, int ambient, int noise) {
    oCNpc::isEnabledTalkBox = all;
    oCNpc::isEnabledTalkBoxPlayer = player;
    oCNpc::isEnabledTalkBoxAmbient = ambient;
    oCNpc::isEnabledTalkBoxNoise = noise;
}

bool oCGameLinkImpl::IsHeroTalking() {
    return oCNpc::player && oCNpc::player->GetTalkingWith();
}

int oCGameLinkImpl::StopHeroDialogue() {
    oCNpc* hero = oCNpc::player;
    if (!hero) return 0;
    int stopped = 0;
    for (oCNpc* npc : {hero, hero->GetTalkingWith()}) {
        if (!npc) continue;
        zCWorld* world = npc->GetHomeWorld();
        if (world && oNpcSceneHooks.stopAllOutputUnits)
            stopped += oNpcSceneHooks.stopAllOutputUnits(world, npc);
        if (oNpcAIHooks.stopAllVoices) oNpcAIHooks.stopAllVoices(npc);
        npc->StopFaceAni(zSTRING(NPC_TALK_ANI));
    }
    return stopped;
}

void oCGameLinkImpl::StopAllSounds() {
    if (zsound) zsound->StopAllSounds();
}

void oCGameLinkImpl::PlaySound2D(const zSTRING& name) {
    if (!zsound || name.IsEmpty()) return;
    zCSoundFX* sfx = zsound->LoadSoundFX(name);
    if (!sfx) return;
    zsound->PlaySound(sfx, 0);
    sfx->Release();
}

void oCGameLinkImpl::SetFocusHighlight(int melee, int interact) {
    oCNpcFocus::s_iHightlightMeleeFocus = melee;
    oCNpcFocus::s_bHighlightInteractFocus = interact ? 1 : 0;
}

void oCGameLinkImpl::S_Install() {
    static oCGameLinkImpl link;
    oCGameLink::S_SetActive(&link);
}
