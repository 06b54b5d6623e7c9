// The human animation controller's walk modes: run, walk and sneak with their transitions and
// the always-walk switch, and the per-frame water check between dry ground, wading and swimming.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/control/oAniCtrl_Tables.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

using namespace oAniCtrlTables;

// Body states by dry walk mode, and of swimming and diving.
constexpr int kBodyStateOfWalkMode[3] = {3 /* BS_RUN */, 1 /* BS_WALK */, 2 /* BS_SNEAK */};
constexpr int kBsSwim = 5, kBsDive = 7;
// The talent that allows sneaking.
constexpr int kTalentSneak = 8;

const char* const kWalkWords[3] = {"RUN", "WALK", "SNEAK"};

// Held down, the always-walk key toggles only once.
int s_alwaysWalkReleased = 1;

// A high-priority message takes the weapon or torch away; one is enough while it waits.
void ForceRemoveWeapon(oCNpc* npc) {
    // CheckWaterLevel comes here on each check in deep water while a weapon or torch is still out.
    // Without this search, every such check would add one more message. A message already marked
    // as deleted does not count as waiting.
    zCEventManager* em = npc->GetEM();
    for (int i = 0; i < em->GetNumMessages(); ++i) {
        auto* queued = dynamic_cast<oCMsgWeapon*>(em->GetEventMessage(i));
        if (queued && queued->GetSubType() == oCMsgWeapon::EV_FORCEREMOVEWEAPON && !queued->IsDeleted())
            return;
    }
    auto* msg = new oCMsgWeapon(oCMsgWeapon::EV_FORCEREMOVEWEAPON, 0, 0);
    msg->SetHighPriority(1);
    em->OnMessage(msg, npc);
}

} // namespace

// Fills the current slots and sets the mode, but starts no animation; that is left to the caller.
// The IDs are copied for the present weapon mode, so the same walk mode has to be set again after
// a weapon change.
void oCAniCtrl_Human::SetWalkMode(int mode) {
    const int m = aiNpc ? aiNpc->GetWeaponMode() : 0;
    switch (mode) {
    case ANI_WALKMODE_RUN:
    case ANI_WALKMODE_WALK:
    case ANI_WALKMODE_SNEAK:
        for (int k = 0; k < kFamilySize; ++k)
            this->*kCurrentWalk[k] = (this->*kFamilies[mode][k])[m];
        if (mode == ANI_WALKMODE_RUN) {
            _t_jumpb = t_jumpb[m];
            _t_runl_2_jump = t_runl_2_jump[m];
            _t_runr_2_jump = t_runr_2_jump[m];
            _t_jump_2_runl = t_jump_2_runl[m];
        } else {
            // Walk and sneak have no jump backward. The run's take-off slots keep their last
            // values.
            _t_jumpb = -1;
        }
        SetInterruptFollowAni(_s_walk);
        // lastWalkMode is written for the dry modes only. The water modes leave it alone, which
        // lets CheckWaterLevel return to the mode used before the water.
        walkMode = lastWalkMode = mode;
        if (aiNpc) {
            aiNpc->SetBodyState(kBodyStateOfWalkMode[mode]);
            if (aiNpc->IsSelfPlayer()) aiNpc->SetWalkStopChasm(mode == ANI_WALKMODE_RUN ? 0 : 1);
        }
        return;
    case ANI_WALKMODE_WATER:
        // The stand is the walk's own for the weapon mode, while the wading steps below have one
        // ID for all weapon modes.
        _s_walk = s_walk[m];
        for (int k = 1; k < kFamilySize; ++k)
            if (kWading[k]) this->*kCurrentWalk[k] = this->*kWading[k];
        _t_jumpb = -1;
        _t_turnl = AniID("T_WALKWTURNL");
        _t_turnr = AniID("T_WALKWTURNR");
        _t_strafel = AniID("T_WALKWSTRAFEL");
        _t_strafer = AniID("T_WALKWSTRAFER");
        SetInterruptFollowAni(_s_walk);
        walkMode = ANI_WALKMODE_WATER;
        return;
    case ANI_WALKMODE_SWIM:
    case ANI_WALKMODE_DIVE:
        walkMode = mode;
        // no item aiming until the animations are looked up again
        t_stand_2_iaim = -1;
        if (aiNpc) aiNpc->SetBodyState(mode == ANI_WALKMODE_SWIM ? kBsSwim : kBsDive);
        return;
    default:
        return;
    }
}

zSTRING oCAniCtrl_Human::GetWalkModeString() const {
    return walkMode >= ANI_WALKMODE_RUN && walkMode <= ANI_WALKMODE_SNEAK ? zSTRING(kWalkWords[walkMode])
                                                                          : zSTRING();
}

// The switch may be on in any controller, but it takes effect only while its character is the
// player.
int oCAniCtrl_Human::IsAlwaysWalk() {
    return alwaysWalk && aiNpc && aiNpc->IsAPlayer() ? 1 : 0;
}

// Builds the name from weapon word and walk words, such as "T_" w "RUN_2_" w "WALK" from the stand
// and "T_" w "RUNL_2_" w "WALKL" from the left step. Other poses, the right step among them, give
// -1, so a change of mode has to wait for one of these two.
int oCAniCtrl_Human::ToggleTransitionTo(int target) const {
    const int from = walkMode;
    if (from == target || from < ANI_WALKMODE_RUN || from > ANI_WALKMODE_SNEAK) return -1;
    const zSTRING w = GetWeaponString(aiNpc ? aiNpc->GetWeaponMode() : 0);
    const zSTRING a = w + kWalkWords[from], b = w + kWalkWords[target];
    if (IsStateAniActive(_s_walk)) return AniID("T_" + a + "_2_" + b);
    if (IsStateAniActive(_s_walkl)) return AniID("T_" + a + "L_2_" + b + "L");
    return -1;
}

// Stores the transition and the target that ToggleWalkMode uses, so call it just before that and
// go on only if it succeeds. When refused early, toggleTransitionAni is -1 but nextWalkMode still
// holds an older target.
int oCAniCtrl_Human::CanToggleWalkModeTo(int target) {
    toggleTransitionAni = -1;
    if (target < ANI_WALKMODE_RUN || target > ANI_WALKMODE_SNEAK) return 0;
    if (target == ANI_WALKMODE_RUN && IsAlwaysWalk()) return 0;
    if (target == ANI_WALKMODE_SNEAK && !(aiNpc && aiNpc->HasTalent(kTalentSneak, 1))) return 0;
    toggleTransitionAni = ToggleTransitionTo(target);
    nextWalkMode = target;
    return IsUsable(toggleTransitionAni);
}

int oCAniCtrl_Human::CanToggleWalkMode() {
    toggleTransitionAni = -1;
    int target = -1;
    if (walkMode == ANI_WALKMODE_RUN) {
        // Run leads to sneak with the talent and to walk without it; from either of them the way
        // leads back to run.
        target = aiNpc && aiNpc->HasTalent(kTalentSneak, 1) ? ANI_WALKMODE_SNEAK : ANI_WALKMODE_WALK;
    } else if (walkMode == ANI_WALKMODE_WALK || walkMode == ANI_WALKMODE_SNEAK) {
        if (IsAlwaysWalk()) return 0;
        target = ANI_WALKMODE_RUN;
    } else {
        return 0;
    }
    toggleTransitionAni = ToggleTransitionTo(target);
    nextWalkMode = target;
    return IsUsable(toggleTransitionAni);
}

// Takes its transition and target from the last CanToggleWalkMode or CanToggleWalkModeTo; it
// checks nothing itself.
void oCAniCtrl_Human::ToggleWalkMode(int nextAniID) {
    if (model) model->FadeOutAnisLayerRange(kLayerTurn, kLayerTurn);
    StartAni(toggleTransitionAni, nextAniID);
    SetWalkMode(nextWalkMode);
}

// Reacts to the press, not to the holding: calls with 1, 1, 1, 0, 1 toggle at the first and the
// last. The released flag is shared by all controllers, while alwaysWalk belongs to this one.
void oCAniCtrl_Human::SetAlwaysWalk(int pressed) {
    if (!pressed) {
        s_alwaysWalkReleased = 1;
        return;
    }
    if (!s_alwaysWalkReleased) return;
    alwaysWalk = !alwaysWalk;
    s_alwaysWalkReleased = 0;
    zCView::PrintDebug(alwaysWalk ? zSTRING("<Always walk on.>\n") : zSTRING("<Always walk off.>\n"));
}

// Fades out stands that belong to another weapon mode, with mode 2 left alone, then looks for a
// stand if nothing plays on the state layer.
void oCAniCtrl_Human::CorrectAniStates() {
    if (!model) return;
    const int current = aiNpc ? aiNpc->GetWeaponMode() : 0;
    for (int i = 0; i < 8; ++i) {
        if (i == current || i == 2) continue;
        for (int id : {s_walk[i], s_run[i], s_sneak[i]})
            if (IsActive(id)) model->FadeOutAni(GetAni(id));
    }
    if (!GetLayerAni(kLayerState)) SearchStandAni(0);
}

// Level 1 means wading and level 2 swimming; anything else is treated as dry. The result is 0 on
// every path, so the outcome has to be read from actionMode, walkMode and nextState.
int oCAniCtrl_Human::CheckWaterLevel() {
    if (!aiNpc || aiNpc->IsDead()) return 0;
    const int level = GetWaterLevel();
    // An unconscious character dies in water of any depth, wading depth included.
    if (aiNpc->IsUnconscious()) {
        if (level > 0) aiNpc->DoDie(nullptr);
        return 0;
    }
    if (level == 1) {
        if (actionMode == ANI_ACTION_WADE) {
            // Usually nothing is left to do here. If the walk mode was set to another one while
            // wading, the wading slots and the stand are put back.
            if (walkMode == ANI_WALKMODE_WATER) return 0;
            SetWalkMode(ANI_WALKMODE_WATER);
            StartAni(_s_walk);
        } else if (actionMode == ANI_ACTION_SWIM) {
            // back on the feet
            SetWalkMode(ANI_WALKMODE_WATER);
            SetActionMode(ANI_ACTION_WADE);
            if (IsActive(s_swimf))
                StartAni(t_swimf_2_walkwl);
            else if (IsActive(s_swimb) || IsActive(t_swim_2_swimb))
                StartAni(t_swimb_2_walkwbl);
            else
                StartAni(_s_walk);
            const zVEC3 at = aiNpc->GetAtVectorWorld() * 10;
            aiNpc->Move(at.x, at.y, at.z);
        } else if (actionMode != ANI_ACTION_DIVE) {
            // into the water
            const zSTRING w = GetWalkModeString();
            // Names are built from the dry mode, such as T_RUNL_2_WALKWL for a left step at a run.
            // This must come before SetWalkMode below, which overwrites walkMode and the slots
            // compared here. If no name fits or is found, the stand is started instead, unless the
            // model is flying.
            int transition = -1;
            if (model && model->IsStateActive(GetAni(_s_walk)))
                transition = AniID("T_" + w + "_2_WALK");
            else if (model && model->IsStateActive(GetAni(_s_walkl)))
                transition = AniID("T_" + w + "L_2_WALKWL");
            else if (model && model->IsStateActive(GetAni(_s_walkbl)))
                transition = AniID("T_" + w + "L_2_WALKWBL");
            SetActionMode(ANI_ACTION_WADE);
            SetWalkMode(ANI_WALKMODE_WATER);
            if (transition != -1)
                StartAni(transition);
            else if (model && !model->isFlying)
                StartAni(_s_walk);
        }
        return 0;
    }
    if (level == 2) {
        if ((aiNpc->GetWeaponMode() != 0 || aiNpc->HasTorch()) && !aiNpc->IsMonster()) {
            // the weapon goes first; swimming starts on a later frame
            ForceRemoveWeapon(aiNpc);
            return 0;
        }
        // Swimming begins from wading only; in another action mode this depth changes nothing
        // here. The slots still hold the wading steps, which decide between swimming forward,
        // backward and on the spot.
        if (actionMode == ANI_ACTION_WADE) {
            if (IsActive(_s_walkl))
                model->StartAni(zSTRING("S_SWIMF"), 0);
            else if (IsActive(_s_walkbl))
                model->StartAni(zSTRING("S_SWIMB"), 0);
            else
                StartAni(s_swim);
            nextState = zMOVE_SWIM;
            SetActionMode(ANI_ACTION_SWIM);
        }
        return 0;
    }
    if (actionMode == ANI_ACTION_WADE) {
        // out of the water, back to the last dry walk mode
        toggleTransitionAni = -1;
        nextWalkMode = lastWalkMode;
        const char* name = "T_WALK_2_RUN";
        // A pointer to the slot, not its ID, because SetWalkMode refills the slots before it is
        // read. Leaving the water on the left step with sneak as the last dry mode plays
        // T_WALKWL_2_RUNL and then s_sneakl of the weapon mode.
        int oCAniCtrl_Human::*follow = &oCAniCtrl_Human::_s_walk;
        // Standing keeps the defaults set above.
        if (IsActive(_s_walk)) {
        } else if (IsActive(_s_walkl)) {
            name = "T_WALKWL_2_RUNL", follow = &oCAniCtrl_Human::_s_walkl;
        } else if (IsActive(_s_walkbl)) {
            name = "T_WALKWBL_2_WALKBL", follow = &oCAniCtrl_Human::_s_walkbl;
        }
        const int transition = AniID(zSTRING(name));
        if (transition == -1) {
            zERR_WARNING(zSTRING("U: NPC: Transition ") + name + " not found." + aiNpc->GetInstanceName());
            return 0;
        }
        model->FadeOutAnisLayerRange(kLayerTurn, kLayerTurn);
        // In the air the character stays in wading mode, and a later check tries again.
        if (model->isFlying) return 0;
        SetWalkMode(nextWalkMode);
        const int next = this->*follow != -1 ? this->*follow : _s_walk;
        StartAni(transition, next);
        SetActionMode(ANI_ACTION_NORMAL);
    } else if (actionMode == ANI_ACTION_SWIM || actionMode == ANI_ACTION_DIVE) {
        StartAni(_s_walk);
        SetActionMode(ANI_ACTION_NORMAL);
    }
    return 0;
}
