// The human animation controller's head look and combined two-axis animations, its action
// mode, the three basic movement starts on land, swimming and diving, the spell transitions and
// the water and weapon-choose queries.

#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zVob.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Drives the character's animations from its current state: callers ask for a look direction, a
// movement or a spell phase, and the code starts whichever transition fits the animation now
// playing. Combined animations move a small step per call towards their target, so they need
// repeated calls. The movement starts branch on actionMode first, and SetActionMode keeps body
// state, surface alignment and wall sliding in line with it. Spell transitions use the ids that
// SetAnimations looked up and report whether the wanted state has been reached.
constexpr int kBsStand = 0, kBsSwim = 5, kBsDive = 7;
constexpr int kBodyStateOfWalkMode[3] = {3 /* BS_RUN */, 1 /* BS_WALK */, 2 /* BS_SNEAK */};

float Clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

} // namespace

// ---- combined animations -----------------------------------------------------------------------

float oCAniCtrl_Human::CombineAniLerp(float current, float target, float time, float duration) {
    // duration is the time for a full sweep of 1.0, not for the distance left. With a step of 0.1,
    // going from 0.5 to 0.75 gives 0.6, 0.7 and then exactly 0.75. Landing exactly on the target
    // matters because InterpolateCombineAni compares for equality.
    const float step = time / duration;
    return current < target ? std::min(current + step, target) : std::max(current - step, target);
}

int oCAniCtrl_Human::InterpolateCombineAni(float x, float y, int aniID) {
    zCModelAni* ani = GetAni(aniID);
    // what the model cannot play stands where it is wanted: nothing to wait for
    if (!ani) return 1;
    // An inactive animation counts as centred, so a request for the centre returns 1 without
    // starting anything.
    float cx = 0.5f, cy = 0.5f;
    if (model->IsAniActive(ani)) model->GetCombineAniXY(aniID, cx, cy);
    if (cx == x && cy == y) return 1;
    const float t = ztimer.frameTimeFloat, d = float(INTERPOLATE_MAX_TIME);
    cx = CombineAniLerp(cx, x, t, d);
    cy = CombineAniLerp(cy, y, t, d);
    // The animation is started before its coordinates are set, since it may not be active yet.
    model->StartAni(ani, 0);
    model->SetCombineAniXY(aniID, cx, cy);
    // The centre is the neutral pose, so the animation is faded out there instead of being held.
    // The call that arrives still returns 0; a later call with the same target returns 1.
    if (cx == 0.5f && cy == 0.5f) model->FadeOutAni(ani);
    return 0;
}

void oCAniCtrl_Human::StartCombineAni(const zVEC3& point, int aniID, float verticalRange,
                                      float horizontalRange) {
    if (!aiNpc) return;
    float a = 0, e = 0;
    aiNpc->GetAngles(point, a, e);
    // An angle of 0 maps to 0.5, and half the range already reaches the edge. With a range of 180,
    // 45 degrees gives 0.75, and 100 gives 1.06, which is clamped to 1. Beyond the range the axis
    // goes back to the centre instead of staying at the edge.
    float x = std::abs(int(a)) <= horizontalRange ? a / horizontalRange + 0.5f : 0.5f;
    // The vertical axis is inverted: with a range of 120, an elevation of 30 gives 1 - 0.75 =
    // 0.25.
    float y = std::abs(int(e)) <= verticalRange ? 1 - (e / verticalRange + 0.5f) : 0.5f;
    InterpolateCombineAni(Clamp01(x), Clamp01(y), aniID);
}

void oCAniCtrl_Human::StartCombineAni(zCVob* vob, int aniID, float verticalRange, float horizontalRange) {
    if (vob) StartCombineAni(vob->GetPositionWorld(), aniID, verticalRange, horizontalRange);
}

void oCAniCtrl_Human::StopCombineAni(int aniID) {
    if (zCModelAni* ani = GetAni(aniID)) model->FadeOutAni(ani);
}

// ---- the head ----------------------------------------------------------------------------------

void oCAniCtrl_Human::LookAtTarget() {
    // Moves one step towards the stored coordinates and does not read lookTargetVob, so repeated
    // calls are needed to finish a turn of the head.
    InterpolateCombineAni(lookAtX, lookAtY, t_look);
}

void oCAniCtrl_Human::SetLookAtTarget(float x, float y) {
    lookAtX = x, lookAtY = y;
    // Coordinates replace any vob target, so the reference held on it is given up.
    if (lookTargetVob) lookTargetVob->Release();
    lookTargetVob = nullptr;
}

void oCAniCtrl_Human::LookAtPoint(const zVEC3& point) {
    float a = 0, e = 0;
    // Without an NPC both angles stay 0, which looks straight ahead.
    if (aiNpc) aiNpc->GetAngles(point, a, e);
    if (std::abs(int(a)) >= 90) {
        // too far to the side: straight ahead
        lookAtX = lookAtY = 0.5f;
        return;
    }
    // Sideways, 45 degrees gives 0.75. Vertically, the axis is inverted and saturates at 60
    // degrees either way, so an elevation of 30 gives 0.25.
    lookAtX = Clamp01(a / 180 + 0.5f);
    lookAtY = Clamp01(1 - (e / 120 + 0.5f));
}

void oCAniCtrl_Human::SetLookAtTarget(const zVEC3& point) {
    LookAtPoint(point);
    if (lookTargetVob) lookTargetVob->Release();
    lookTargetVob = nullptr;
}

void oCAniCtrl_Human::SetLookAtTarget(zCVob* vob) {
    // The old target is dropped before the null test, so passing null clears the target but leaves
    // the look coordinates as they were.
    if (lookTargetVob) lookTargetVob->Release();
    lookTargetVob = nullptr;
    if (!vob) return;
    const zTBBox3D& box = vob->GetBBox3DWorld();
    // Aims at the middle of the top face of the bounding box rather than at the vob's origin.
    LookAtPoint(zVEC3((box.mins.x + box.maxs.x) * 0.5f, box.maxs.y, (box.mins.z + box.maxs.z) * 0.5f));
    lookTargetVob = vob;
    // The controller owns one reference while lookTargetVob is set; each path that replaces or
    // clears the pointer releases it.
    vob->AddRef();
}

void oCAniCtrl_Human::StopLookAtTarget() {
    lookAtX = lookAtY = 0.5f;
    if (lookTargetVob) lookTargetVob->Release();
    lookTargetVob = nullptr;
    // The target and coordinates are reset even without a model; only the fading needs one.
    if (!model) return;
    for (const char* name : {"T_QLOOK", "S_TLOOK"})
        if (zCModelAni* ani = GetAni(AniID(zSTRING(name)))) model->FadeOutAni(ani);
}

// ---- action mode and movement ------------------------------------------------------------------

void oCAniCtrl_Human::SetActionMode(int mode) {
    actionMode = mode;
    if (mode == ANI_ACTION_SWIM || mode == ANI_ACTION_DIVE) {
        if (aiNpc) {
            aiNpc->SetBodyState(mode == ANI_ACTION_SWIM ? kBsSwim : kBsDive);
            aiNpc->ResetXZRotationsWorld();
        }
        // Surface alignment is off in water. Swimming leaves wallSliding as it was, while diving
        // turns it on.
        surfaceAlign = 0;
        if (mode == ANI_ACTION_DIVE) wallSliding = 1;
    } else {
        wallSliding = 0;
        // Only the low two bits of the configured mode are kept, so 6 would become 2.
        surfaceAlign = static_cast<std::uint8_t>(surfaceAlignMode & 3);
    }
}

int oCAniCtrl_Human::WaterAboveFeet() const {
    const auto* coll = vob ? dynamic_cast<const zCCollObjectCharacter*>(vob->GetCollisionObject()) : nullptr;
    // Water exactly at foot height does not count, and neither does a vob without a character
    // collision object.
    return coll && coll->GetSpatialState().waterY > feetY ? 1 : 0;
}

int oCAniCtrl_Human::GetWaterLevel() {
    // The stored level counts only while the water still stands above the feet; any level other
    // than 1 or 2 is reported as 0.
    return (waterLevel == 1 || waterLevel == 2) && WaterAboveFeet() ? waterLevel : 0;
}

int oCAniCtrl_Human::IsInWater() {
    return GetWaterLevel() != 0 ? 1 : 0;
}

int oCAniCtrl_Human::GetFootPos() const {
    if (IsActive(_s_walkl)) {
        const float p = model->GetProgressPercent(_s_walkl);
        // With a weapon drawn the cycle is split into two halves, so the answer is always 1 or 2.
        // Unarmed, there are gaps: progress 0.9 gives 1, 0.5 gives 2 and 0.25 gives 0, meaning no
        // foot is ready.
        if (aiNpc && aiNpc->GetWeaponMode() != 0) return p > 0.75f || p < 0.25f ? 1 : 2;
        return p > 0.85f || p < 0.15f ? 1 : p > 0.35f && p < 0.65f ? 2 : 0;
    }
    if (IsActive(_s_walkbl)) {
        const float p = model->GetProgressPercent(_s_walkbl);
        // Running backward uses narrower windows, whether or not a weapon is drawn.
        return p > 0.9f || p < 0.1f ? 1 : p > 0.4f && p < 0.6f ? 2 : 0;
    }
    return 0;
}

void oCAniCtrl_Human::_Stand() {
    if (!model) return;
    auto body = [this](int bs) {
        if (aiNpc) aiNpc->SetBodyState(bs);
    };
    if (actionMode == ANI_ACTION_DIVE) {
        nextState = zMOVE_DIVE;
        body(kBsDive);
        if (IsActive(s_divef)) StartAni(t_divef_2_dive);
    } else if (actionMode == ANI_ACTION_SWIM) {
        nextState = zMOVE_SWIM;
        body(kBsSwim);
        if (IsActive(s_swimf))
            StartAni(t_swimf_2_swim);
        else if (IsActive(s_swimb))
            StartAni(t_swimb_2_swim);
    } else {
        // On land a drawn weapon stops at once by going straight to _s_walk, while unarmed stops
        // wait for a foot.
        const int armed = aiNpc && aiNpc->GetWeaponMode() != 0;
        if (IsActive(_s_walkl)) {
            if (armed) {
                StartAni(_s_walk);
            } else {
                // stop on the foot in front
                const int foot = GetFootPos();
                // For foot 0 nothing is started and the run cycle plays on, so a later call has to
                // catch a foot window. The body state changes to standing regardless.
                if (foot == 1)
                    StartAni(_t_walkl_2_walk, _s_walk);
                else if (foot == 2)
                    StartAni(_t_walkr_2_walk, _s_walk);
            }
            body(kBsStand);
        } else if (IsActive(_t_walk_2_walkl)) {
            // Unarmed, the start into the run is left to play on and the body state stays
            // unchanged.
            if (armed) {
                StartAni(_s_walk);
                body(kBsStand);
            }
        } else if (IsActive(_s_walkbl)) {
            const int foot = GetFootPos();
            if (foot == 1)
                StartAni(_t_walkbl_2_walk, _s_walk);
            else if (foot == 2)
                StartAni(_t_walkbr_2_walk, _s_walk);
            body(kBsStand);
        } else if (IsActive(_s_aim)) {
            StartAni(_t_aim_2_walk, _s_walk);
            body(kBsStand);
        } else if (IsStateAniActive(_s_walk)) {
            // Already standing: collision is switched back on and any stored fall damage is
            // cleared.
            if (aiNpc) {
                aiNpc->SetCollDetStat(1);
                aiNpc->SetCollDetDyn(1);
                aiNpc->flyDamage = 0;
            }
            body(kBsStand);
        }
    }
    if (!(IsStateAniActive(s_jumpup) && IsStateAniActive(s_hang))) wallSliding = 0;
}

void oCAniCtrl_Human::_Forward() {
    if (!model) return;
    if (actionMode == ANI_ACTION_DIVE) {
        nextState = zMOVE_DIVE;
        if (aiNpc) aiNpc->SetBodyState(kBsDive);
        const auto* coll = dynamic_cast<const zCCollObjectCharacter*>(vob->GetCollisionObject());
        const bool headOut = coll && coll->GetSpatialState().waterY < headY;
        // A dive that has just begun from the surface still has the head above water, so
        // t_swim_2_dive is excluded; otherwise the character would be put back to swimming before
        // getting under.
        if (!IsActive(t_swim_2_dive) && headOut) {
            // the head is out of the water: swim at the surface
            StartAni(s_swim);
            if (aiNpc) aiNpc->ResetXZRotationsWorld();
            SetWalkMode(ANI_WALKMODE_SWIM);
            // Runs last, so its swim body state replaces the dive state set at the top of this
            // branch.
            SetActionMode(ANI_ACTION_SWIM);
        } else if (IsActive(s_dive)) {
            StartAni(t_dive_2_divef);
        }
    } else if (actionMode == ANI_ACTION_SWIM) {
        nextState = zMOVE_SWIM;
        if (aiNpc) aiNpc->SetBodyState(kBsSwim);
        // Coming from backward swimming, this call only returns to s_swim; a further call is
        // needed to start forward. Land movement below handles _s_walkbl in the same way.
        if (IsActive(s_swim))
            StartAni(t_swim_2_swimf);
        else if (IsActive(s_swimb))
            StartAni(t_swimb_2_swim);
    } else {
        if (IsActive(_s_walk)) {
            StartAni(_t_walk_2_walkl);
            if (aiNpc) aiNpc->SetCollDetStat(1), aiNpc->SetCollDetDyn(1);
        } else if (IsActive(_s_walkbl)) {
            StartAni(_t_walkbl_2_walk);
        }
        // The range test guards the table index. In flight the body state is left alone.
        if (!model->isFlying && aiNpc && walkMode >= 0 && walkMode <= 2)
            aiNpc->SetBodyState(kBodyStateOfWalkMode[walkMode]);
    }
    StopTurnAnis();
}

void oCAniCtrl_Human::_Backward() {
    if (!model) return;
    if (actionMode == ANI_ACTION_DIVE) {
        nextState = zMOVE_DIVE;
        if (aiNpc) aiNpc->SetBodyState(kBsDive);
        if (IsActive(s_divef)) StartAni(t_divef_2_dive);
    } else if (actionMode == ANI_ACTION_SWIM) {
        nextState = zMOVE_SWIM;
        if (aiNpc) aiNpc->SetBodyState(kBsSwim);
        if (IsActive(s_swim))
            StartAni(t_swim_2_swimb);
        else if (IsActive(s_swimf))
            StartAni(t_swimf_2_swim);
    } else if (IsActive(_s_walk)) {
        if (aiNpc) aiNpc->SetCollDetStat(1), aiNpc->SetCollDetDyn(1);
        // without a backward step the character jumps back
        const int m = aiNpc ? aiNpc->GetWeaponMode() : 0;
        StartAni(_t_walk_2_walkbl != -1 ? _t_walk_2_walkbl : t_jumpb[m]);
        if (!model->isFlying && aiNpc && walkMode >= 0 && walkMode <= 2)
            aiNpc->SetBodyState(kBodyStateOfWalkMode[walkMode]);
    } else if (IsActive(_s_walkl)) {
        // A forward run is braked first; the backward step can start only once _s_walk is active.
        _Stand();
    }
    StopTurnAnis();
}

// ---- spells ------------------------------------------------------------------------------------

void oCAniCtrl_Human::SetAnimations(int, const zSTRING& s) {
    // The ids are built from the spell's name part: "X" gives T_MAGRUN_2_XCAST, S_XCAST and
    // T_XCAST_2_XSHOOT. A spell without a cast entry falls back to T_MAGRUN_2_XSHOOT. Ids of -1
    // mark missing animations, which the transitions below test for.
    _t_magrun_2_cast = AniID("T_MAGRUN_2_" + s + "CAST");
    if (_t_magrun_2_cast == -1) _t_magrun_2_cast = AniID("T_MAGRUN_2_" + s + "SHOOT");
    _s_cast = AniID("S_" + s + "CAST");
    _t_cast_2_shoot = AniID("T_" + s + "CAST_2_" + s + "SHOOT");
    _t_cast_2_stand = AniID("T_" + s + "CAST_2_STAND");
    _s_magshoot = AniID("S_" + s + "SHOOT");
    _t_magshoot_2_stand = AniID("T_" + s + "SHOOT_2_STAND");
}

int oCAniCtrl_Human::TransitionToInvest() {
    if (IsActive(_s_walk)) {
        if (_t_magrun_2_cast != -1) StartAni(_t_magrun_2_cast);
    } else if (IsActive(_t_magshoot_2_stand)) {
        model->FadeOutAni(GetAni(_t_magshoot_2_stand));
    }
    // The result stays 0 while the transition is still playing, so the caller can ask again until
    // the cast state is active.
    return IsActive(_s_cast);
}

int oCAniCtrl_Human::TransitionToCast() {
    if (IsActive(_s_cast)) {
        // Plays the shot and queues _s_magshoot after it; the function reports 1 once that state
        // is active.
        if (_t_cast_2_shoot != -1) StartAni(_t_cast_2_shoot, _s_magshoot);
    } else if (IsActive(_s_magshoot) && _t_magshoot_2_stand != -1) {
        // The shoot state is already reached, so the way back to standing is queued behind it and
        // success is reported at once.
        SetNextAni(_s_magshoot, _t_magshoot_2_stand);
        return 1;
    } else if (IsActive(_t_magshoot_2_stand)) {
        SetNextAni(_t_magshoot_2_stand, _s_walk);
    }
    return IsActive(_s_magshoot);
}

int oCAniCtrl_Human::TransitionToStand() {
    if (IsActive(_s_magshoot)) {
        if (_t_magshoot_2_stand != -1)
            StartAni(_t_magshoot_2_stand, _s_walk);
        else
            model->StartAni(GetAni(_s_walk), 0);
    } else if (IsActive(_s_cast)) {
        // Without a transition of its own the cast state is cut straight to _s_walk, so the
        // character cannot get stuck in it.
        if (_t_cast_2_stand != -1)
            StartAni(_t_cast_2_stand, _s_walk);
        else
            StartAni(_s_walk);
    } else if (IsActive(_t_magrun_2_cast)) {
        // Breaks off a cast that is still starting up.
        StartAni(_s_walk);
    }
    return IsActive(_s_walk);
}

int oCAniCtrl_Human::IsInCastAni() const {
    // Counts only the two held states, not the transitions into or out of them.
    return IsActive(_s_magshoot) || IsActive(_s_cast) ? 1 : 0;
}

int oCAniCtrl_Human::IsInWeaponChoose() const {
    // Checks the choose state of each of the eight weapon slots.
    for (int m = 0; m < 8; ++m)
        if (IsActive(s_weapon[m])) return 1;
    return 0;
}
