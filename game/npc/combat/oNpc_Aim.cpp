// Aiming a bow or crossbow at a target, the shot with its reload, and the end of aiming.

#include "engine/model/zModelInstance.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

// The float nearest 1/90: -45..45 degrees become 0..1 of the aim blend.
constexpr float kAimScale = 0.011111111f;

// A null pointer counts as not alive, so callers need no test of their own.
bool Alive(const oCNpc* npc) {
    return npc && npc->attribute[NPC_ATR_HITPOINTS] >= 1;
}

} // namespace

// Each output pointer may be null and is then skipped. The result is 1 in every case, so callers
// must judge by the outputs.
int oCNpc::InitAim(oCMsgAttack* msg, oCNpc** target, int* ranged, int* munition, int deleteDuplicates) {
    if (target) {
        // The message's target comes first and the enemy stands in when it is no character. A dead
        // target becomes null without falling back to the enemy.
        auto* aimed = dynamic_cast<oCNpc*>(msg ? msg->target : nullptr);
        *target = aimed ? aimed : enemy;
        if (*target && !Alive(*target)) *target = nullptr;
    }
    const int mode = GetWeaponMode();
    if (ranged) *ranged = mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_CBOW ? 1 : 0;
    if (munition) {
        oCItem* weapon = nullptr;
        // The munition is judged by the weapon in hand: right for modes 2 to 4 and the crossbow,
        // left for bow and magic. Other modes ask with a null weapon.
        if (mode >= 2 && mode <= 4) weapon = GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
        if (mode == NPC_WEAPON_CBOW) weapon = GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
        if (mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_MAG)
            weapon = GetSlotItem(zSTRING(NPC_NODE_LEFTHAND));
        *munition = IsMunitionAvailable(weapon) ? 1 : 0;
    }
    if (deleteDuplicates && msg) {
        zCEventManager* em = GetEM();
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            auto* other = dynamic_cast<oCMsgAttack*>(em->GetEventMessage(i));
            // Doubled orders of the same kind are deleted, but msg itself is spared because it is
            // the one being handled.
            if (other && other != msg && other->GetSubType() == msg->GetSubType()) other->Delete();
        }
    }
    return 1;
}

// Returns 1 only once toAni is playing. Until then it starts the linking animation and returns 0,
// so callers ask again on later calls. fromAni merely selects the link and is not checked against
// what plays.
int oCNpc::TransitionAim(int fromAni, int toAni) {
    oCAniCtrl_Human* ac = GetAnictrl();
    if (!ac) return 0;
    if (toAni != -1 && ac->IsActive(toAni)) return 1;
    if (fromAni == ac->_s_walk && toAni == ac->_s_aim)
        ac->StartAni(ac->_t_walk_2_aim);
    else if (fromAni == ac->_s_aim && toAni == ac->_s_shoot)
        ac->StartAni(ac->_s_attack);
    else if (fromAni == ac->_s_shoot && toAni == ac->_s_aim)
        ac->StartAni(ac->_t_reload);
    return 0;
}

int oCNpc::InterpolateAim(oCNpc* target) {
    if (!target) return 0;
    const bool inMovement = IsInMovement();
    if (inMovement) EndMovement();
    target->AssessThreat_S(this);
    float azimuth = 0, elevation = 0;
    GetAngles(target, azimuth, elevation);
    const float x = azimuth * kAimScale + 0.5f;
    const float y = 1.0f - (elevation * kAimScale + 0.5f);
    // Unlike the hero's own aiming this does not clamp: 30 degrees gives about 0.83 and is
    // blended, 60 gives about 1.17 and makes the character turn first.
    if (x >= 0 && x <= 1 && y >= 0 && y <= 1) {
        // EV_ShootAt reads this flag and lets no arrow go while it is 0.
        aimOnTarget = 1;
        if (inMovement) BeginMovement();
        if (oCAniCtrl_Human* ac = GetAnictrl()) ac->InterpolateCombineAni(x, y, ac->_s_aim);
        return 1;
    }
    aimOnTarget = 0;
    Turn(target->GetPositionWorld());
    return 0;
}

// Tells whether a live aim order was waiting; orders already deleted do not count. EV_ShootAt uses
// the answer to decide on aiming again.
int oCNpc::FinalizeAim(int removeWeapon, int standUp) {
    int found = 0;
    zCEventManager* em = GetEM();
    for (int i = 0; i < em->GetNumMessages(); ++i) {
        auto* msg = dynamic_cast<oCMsgAttack*>(em->GetEventMessage(i));
        if (!msg || msg->GetSubType() != oCMsgAttack::EV_AIMAT || msg->IsDeleted()) continue;
        msg->Delete();
        found = 1;
    }
    if (removeWeapon) {
        auto* remove = new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0);
        remove->SetHighPriority(1);
        em->OnMessage(remove, this);
    }
    if (standUp) StandUp(0, 1);
    return found;
}

int oCNpc::EV_StopAim(oCMsgAttack*) {
    FinalizeAim(0, 1);
    return 1;
}

// Returns 1 when aiming is over and 0 to go on; while it aims at a living target it keeps
// returning 0.
int oCNpc::EV_AimAt(oCMsgAttack* msg) {
    oCNpc* target = nullptr;
    int ranged = 0, munition = 0;
    InitAim(msg, &target, &ranged, &munition, 1);
    if (!target) {
        FinalizeAim(0, 1);
        return 1;
    }
    if (!ranged) return 0;
    if (!munition) {
        FinalizeAim(1, 1);
        return 1;
    }
    oCAniCtrl_Human* ac = GetAnictrl();
    // The pose is blended only after the aim state is reached, since InterpolateAim works on that
    // very animation.
    if (ac && TransitionAim(ac->_s_walk, ac->_s_aim)) {
        ac->StopTurnAnis();
        InterpolateAim(target);
    }
    return 0;
}

// Spreads one shot over several calls: aim, release, shoot stance, reload. The members shotFired,
// shootStanceReached and reaimAfterShot carry the progress between them.
int oCNpc::EV_ShootAt(oCMsgAttack* msg) {
    oCAniCtrl_Human* ac = GetAnictrl();
    if (!ac) return 1;
    if (!shotFired) {
        oCNpc* target = nullptr;
        InitAim(msg, &target, nullptr, nullptr, 0);
        // nothing alive left to shoot at: the shot ends instead of waiting for the queue's end
        if (!target && !Alive(enemy)) {
            reaimAfterShot = 0;
            shootStanceReached = 0;
            FinalizeAim(0, 1);
            return 1;
        }
        reaimAfterShot = FinalizeAim(0, 0);
        if (!aimOnTarget) {
            EV_AimAt(msg);
            return 0;
        }
        DoShootArrow(1);
        // Keeps the following calls from releasing a second arrow for the same order.
        shotFired = 1;
    }
    // Kept in a member because the reload leaves the shoot stance again, and a fresh test would
    // then fail.
    if (!shootStanceReached) shootStanceReached = TransitionAim(ac->_s_aim, ac->_s_shoot);
    if (!shotFired || !shootStanceReached) return 0;
    DoDoAniEvents();
    // Starts the reload and holds the order open until the aim state is back.
    if (!TransitionAim(ac->_s_shoot, ac->_s_aim)) return 0;
    shotFired = 0;
    shootStanceReached = 0;
    if (reaimAfterShot) {
        // The aim order removed before the shot is queued anew for the same target, so the
        // character stays in his stance instead of standing up.
        GetEM()->OnMessage(new oCMsgAttack(oCMsgAttack::EV_AIMAT, msg->target, 0), msg->target);
        reaimAfterShot = 0;
        return 1;
    }
    StandUp(0, 1);
    return 1;
}
