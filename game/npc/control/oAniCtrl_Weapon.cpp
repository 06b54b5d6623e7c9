// Changing weapons in two animated phases: drawing (from the empty-handed stand into the hold
// pose of the new mode, then into its stand), choosing another weapon in the hold pose, and
// removing (into the hold pose of the armed mode, then back to the empty-handed stand). Each
// phase keeps the weapon-change record and reports whether its goal pose is reached; a missing
// transition is reported as reached, so that the calling message never waits for ever.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

int ModeIndex(int mode) {
    return mode >= 0 && mode < NPC_WEAPON_MAX ? mode : 0;
}

// The spell book opens or closes through the character's own queue.
void SendMagic(oCNpc* npc, oCMsgMagic::TConversationSubType sub, int mode, int flag) {
    auto* msg = new oCMsgMagic(sub, mode, flag);
    npc->GetEM()->OnMessage(msg, npc);
}

} // namespace

int oCAniCtrl_Human::DrawWeapon1(int targetMode, int useFist, int showMagicCircle) {
    if (!model || !aiNpc) return 1;
    if (IsActive(_s_walk) || aiNpc->GetTrueGuild() == 33) {
        const int mode = aiNpc->GetNextWeaponMode(targetMode > 0 ? targetMode - 1 : 0, 1, useFist);
        const zSTRING name = "T_RUN_2_" + GetWeaponString(mode);
        const int ani = AniID(name);
        if (aiNpc->GetWeaponMode() == NPC_WEAPON_NONE && mode >= NPC_WEAPON_MAG)
            SendMagic(aiNpc, oCMsgMagic::EV_OPEN, mode, showMagicCircle);
        if (ani < 0) {
            zERR_WARNING("C: draw weapon ani " + name + " not found!");
            return 1;
        }
        model->StartAni(ani, 0);
        SetActionMode(ANI_ACTION_CHOOSEWEAPON);
        weaponMode = 2;
        wmodeLast = 0;
        wmodeSelect = mode;
        changeWeapon = 1;
    }
    return IsActive(s_weapon[ModeIndex(wmodeSelect)]);
}

int oCAniCtrl_Human::ChooseNextWeapon2(int direction) {
    if (!model || !aiNpc) return 1;
    if (!IsActive(s_weapon[ModeIndex(wmodeSelect)])) return 0;
    const int old = wmodeSelect;
    const int mode = aiNpc->GetNextWeaponMode(old, direction, 0);
    const zSTRING name = "T_" + GetWeaponString(old) + "_2_" + GetWeaponString(mode);
    const int ani = AniID(name);
    if (ani < 0) {
        zERR_WARNING("U: ANI: Weaponchoose-Ani not found : " + name);
        return 1;
    }
    model->StartAni(ani, 0);
    changeWeapon = 1;
    weaponMode = 2;
    wmodeLast = old;
    wmodeSelect = mode;
    if (mode >= NPC_WEAPON_MAG) SendMagic(aiNpc, oCMsgMagic::EV_OPEN, mode, 1);
    if (old >= NPC_WEAPON_MAG) SendMagic(aiNpc, oCMsgMagic::EV_CLOSE, old, 1);
    return 1;
}

int oCAniCtrl_Human::DrawWeapon2() {
    if (!model || !aiNpc) return 1;
    if (IsStateAniActive(s_weapon[ModeIndex(wmodeSelect)])) {
        const zSTRING w = GetWeaponString(wmodeSelect);
        const zSTRING name = "T_" + w + "_2_" + w + "RUN";
        const int ani = AniID(name);
        if (ani < 0) {
            zERR_WARNING("C: draw weapon2 ani " + name + " not found!");
            return 1;
        }
        // the transition ends in the stand of the walk mode, whatever its own follow-up is
        const int follow = AniID("S_" + w + GetWalkModeString());
        model->StartAni(ani, 0);
        if (IsActive(ani)) SetNextAni(ani, follow);
        SetActionMode(ANI_ACTION_NORMAL);
        weaponMode = 3;
        wmodeLast = wmodeSelect;
    }
    return IsStateAniActive(_s_walk);
}

int oCAniCtrl_Human::RemoveWeapon1() {
    if (!model || !aiNpc) return 1;
    if (IsActive(_s_walk)) {
        const int mode = aiNpc->GetWeaponMode();
        const zSTRING w = GetWeaponString(mode);
        const zSTRING name = "T_" + w + "RUN_2_" + w;
        const int ani = AniID(name);
        if (ani < 0) {
            zERR_WARNING("C: draw weapon2 ani " + name + " not found!");
            return 1;
        }
        model->StartAni(ani, 0);
        changeWeapon = 0;
        weaponMode = 2;
        SetActionMode(ANI_ACTION_CHOOSEWEAPON);
        wmodeLast = mode;
    }
    return IsActive(s_weapon[ModeIndex(wmodeLast)]);
}

int oCAniCtrl_Human::RemoveWeapon2() {
    if (!model || !aiNpc) return 1;
    if (IsStateAniActive(s_weapon[ModeIndex(wmodeLast)])) {
        const int transition = AniID("T_" + GetWeaponString(wmodeLast) + "_2_RUN");
        const int stand = AniID("S_" + GetWalkModeString());
        changeWeapon = 0;
        if (transition >= 0)
            StartAni(transition, stand);
        else
            StartAni(stand);
        weaponMode = 1;
        SetActionMode(ANI_ACTION_NORMAL);
        wmodeSelect = 0;
    }
    return IsStateAniActive(_s_walk);
}
