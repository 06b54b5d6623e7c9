// The human animation controller's answers about the body (from the animations that play),
// the dying driver, turning on the spot, the automatic roll, the wall test and the push-apart
// of fighters that stand too close.

#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/npc/oNpc.h"

#include <cmath>

namespace {

constexpr int kBsDead = 23;
constexpr int kZsDead = -3;
const zVEC3 kUp(0, 1, 0);

// NPC_COLLISION_CORRECTION_SCALER, read on first use; below 0 until then.
float s_fightPositionScaler = -1;

} // namespace

// ---- queries -----------------------------------------------------------------------------------

int oCAniCtrl_Human::IsStateAniActive(zCModelAni* ani) const {
    // The answer is about the whole state layer, not just one animation. The first channel on
    // kLayerState that plays something with another ID gives 0, even if the wanted animation plays
    // there too, so two different state animations at once make this query 0 for both. An empty
    // layer gives 0 as well. Channels on other layers are passed over.
    if (!model || !ani) return 0;
    int onLayer = 0;
    for (int i = 0; i < model->numActiveAnis; ++i) {
        const zCModelAni* a = model->aniChannels[i]->protoAni;
        if (!a || a->layer != kLayerState) continue;
        if (a->GetAniID() != ani->GetAniID()) return 0;
        ++onLayer;
    }
    return onLayer > 0 ? 1 : 0;
}

int oCAniCtrl_Human::IsStateAniActive(int aniID) const {
    return IsStateAniActive(GetAni(aniID));
}

// More than a query: a stand left in the walk family while walkMode is run gets the current stand
// started over it, so calling this can change what plays. Without a model the character counts as
// standing.
int oCAniCtrl_Human::IsStanding() {
    if (!model) return 1;
    const int m = aiNpc ? aiNpc->GetWeaponMode() : 0;
    // the walk's stand left over from walking becomes the run's stand
    if (walkMode == ANI_WALKMODE_RUN && IsStateAniActive(s_walk[m])) StartAni(_s_walk);
    // The stand on land must have the state layer to itself, while the swimming and diving stands
    // need only be playing.
    return IsStateAniActive(_s_walk) || IsActive(s_swim) || IsActive(s_dive) ? 1 : 0;
}

// A target that is no character, or a character without a controller, counts as not standing. For
// the others the call may start an animation on the target, as IsStanding does.
int oCAniCtrl_Human::S_IsTargetStanding(zCVob* target) {
    auto* npc = dynamic_cast<oCNpc*>(target);
    oCAniCtrl_Human* controller = npc ? npc->GetAnictrl() : nullptr;
    return controller ? controller->IsStanding() : 0;
}

int oCAniCtrl_Human::IsJumpStanding() const {
    return IsActive(s_jumpstand);
}

// The slots asked here belong to the current walk mode, so after SetWalkMode(ANI_WALKMODE_RUN)
// this is true for the run's steps too. IsRunning reads the run tables directly and does not
// depend on walkMode.
int oCAniCtrl_Human::IsWalking() const {
    if (!model) return 1;
    return IsActive(_s_walkl) || IsActive(_s_walkr) || IsActive(_t_walk_2_walkl) ? 1 : 0;
}

int oCAniCtrl_Human::IsWalkingBackward() const {
    if (!model) return 0;
    return IsActive(_s_walkbl) || IsActive(_s_walkbr) || IsActive(_t_walk_2_walkbl) ? 1 : 0;
}

int oCAniCtrl_Human::IsRunning() const {
    if (!model) return 1;
    const int m = aiNpc ? aiNpc->GetWeaponMode() : 0;
    for (int id : {s_runl[m], s_runr[m], t_run_2_runl[m], t_runl_2_run[m], t_runl_2_runr[m], t_runr_2_runl[m],
                   t_runr_2_run[m]})
        if (IsActive(id)) return 1;
    return 0;
}

int oCAniCtrl_Human::IsFallen() const {
    return IsStateAniActive(s_fallen) || IsStateAniActive(s_fallenb) ? 1 : 0;
}

int oCAniCtrl_Human::IsAiming() const {
    if (!model) return 0;
    return IsActive(_s_aim) || IsActive(_t_walk_2_aim) ? 1 : 0;
}

int oCAniCtrl_Human::IsDefending() const {
    return IsStateAniActive(_t_defend);
}

// The first matching channel wins if several animations share the layer. A null result means that
// the layer is empty or that there is no model; CorrectAniStates takes it as the sign that a stand
// has to be found.
zCModelAni* oCAniCtrl_Human::GetLayerAni(int layer) const {
    if (!model) return nullptr;
    for (int i = 0; i < model->numActiveAnis; ++i) {
        zCModelAni* a = model->aniChannels[i]->protoAni;
        if (a && a->layer == layer) return a;
    }
    return nullptr;
}

// Found is reported as -1, so test the result against 0 and not against 1. The name is ignored.
int oCAniCtrl_Human::CheckLayerAni(int layer, const zSTRING&) const {
    return GetLayerAni(layer) ? -1 : 0;
}

int oCAniCtrl_Human::GetStopTurnVobSign() {
    if (!stopTurnVob || !aiNpc) return 0;
    float azimuth = 0, elevation = 0;
    aiNpc->GetAngles(stopTurnVob, azimuth, elevation);
    return azimuth > 0 ? 1 : azimuth < 0 ? -1 : 0;
}

// ---- dying -------------------------------------------------------------------------------------

int oCAniCtrl_Human::IsDead() {
    // Besides answering, each call moves the dying one step on: it picks the fall that fits the
    // current pose, or turns the lying body into a corpse. It gives 0 for the living and also for
    // a dead character whose fall is still under way.
    if (!aiNpc || !aiNpc->IsDead()) return 0;
    // Fetched again because the StartAni calls below use this pointer directly.
    model = aiNpc->GetModel();
    // This branch runs on every call while the body lies. Once s_dead or s_deadb plays, no
    // animation is started any more, so the pose is not restarted. A character that dies in s_jump
    // goes straight to s_dead.
    if (IsActive(s_fallen) || IsActive(s_fallenb) || IsActive(s_dead) || IsActive(s_deadb) ||
        IsActive(s_jump)) {
        // the body lies: a corpse from now on
        aiNpc->SetCollDetDyn(0);
        aiNpc->SetCollDetStat(1);
        aiNpc->SetBodyState(kBsDead);
        aiNpc->GetEM()->Clear();
        surfaceAlign = 1;
        if (IsActive(s_fallen) || IsActive(s_jump))
            StartAni(s_dead);
        else if (IsActive(s_fallenb))
            StartAni(s_deadb);
        return 1;
    }
    if (IsActive(t_dive_2_drowned) || IsActive(s_drowned)) {
        // a drowned body stays under water
        nextState = zMOVE_DIVE;
        // The state test keeps DoDie from being repeated on each later call for the same drowned
        // body.
        if (!aiNpc->IsAIState(kZsDead)) aiNpc->DoDie(nullptr);
        return 1;
    }
    // The fall started at the end of this method is still playing. Without this exit the code
    // below could call DoDie a second time.
    if (IsActive(AniID("T_DEADB")) || IsActive(AniID("T_DEAD"))) return 0;
    // Poses that cannot go into T_DEADB directly. Hanging and wounded ones get their own
    // transition; in others nothing is started, and a later call looks again.
    if (!IsStanding() && !IsStateAniActive(s_jumpstand) && !IsActive(_s_walkl) && !IsActive(_s_walkr) &&
        !IsActive(_t_walk_2_walkl)) {
        if (IsActive(s_hang)) {
            // Ten units against the facing direction, moved before physics is switched on and the
            // fall begins.
            const zVEC3 back = aiNpc->GetAtVectorWorld() * -10;
            aiNpc->Move(back.x, back.y, back.z);
            aiNpc->SetPhysicsEnabled(1);
            model->StartAni(zSTRING("T_HANG_2_FALLDN"), 0);
        } else if (IsActive(AniID("S_WOUNDED"))) {
            model->StartAni(zSTRING("T_WOUNDED_2_DEAD"), 0);
        } else if (IsActive(AniID("S_WOUNDEDB"))) {
            model->StartAni(zSTRING("T_WOUNDEDB_2_DEADB"), 0);
        }
        return 0;
    }
    aiNpc->DoDie(nullptr);
    StartAni(AniID("T_DEADB"));
    surfaceAlign = 1;
    return 1;
}

// ---- turning -----------------------------------------------------------------------------------

void oCAniCtrl_Human::StopTurnAnis() {
    if (model) model->FadeOutAnisLayerRange(kLayerTurn, kLayerTurn);
}

float oCAniCtrl_Human::Turn(float direction, int playAnis) {
    // The wish is stored with its sign turned and limited to -1..1: direction 0.4 gives -0.4,
    // direction 3 gives -1. It is stored before the early returns, so DoAutoRoll sees it even when
    // the turn itself is refused.
    lastTurnAmount = -direction < -1 ? -1 : -direction > 1 ? 1 : -direction;
    if (!aiNpc) return 0;
    if (IsActive(s_fallen) || IsActive(s_fallenb)) return 0;
    if (IsActive(AniID("S_WOUNDED")) || IsActive(AniID("S_WOUNDEDB"))) return 0;
    // IsDead also drives the dying, so a try to turn can start the fall of a dead character.
    if (IsDead()) return 0;
    if (playAnis && model) {
        int turnAni = -1;
        if (IsActive(_s_walk))
            turnAni = direction >= 0 ? _t_turnr : _t_turnl;
        else if (IsActive(s_dive))
            turnAni = direction >= 0 ? t_diveturnr : t_diveturnl;
        else if (IsActive(s_swim))
            turnAni = direction >= 0 ? t_swimturnr : t_swimturnl;
        else
            StopTurnAnis();
        if (zCModelAni* ani = GetAni(turnAni)) {
            model->StartAni(ani, 0);
            // such an animation turns the character by itself
            if (ani->flags & zMDL_ANIFLAG_ROTATE) return 0;
        }
    }
    if (!ANI_ENABLE_TURN) return 0;
    // The speed is in degrees per millisecond. With direction 1, speed 0.1, a frame of 20 ms and
    // motion factor 1 the turn is 2 degrees, about 0.67 during a jump's take-off and 1 during a
    // side attack. A motion factor of 0.5 doubles the amount for the same frame time.
    float amount = direction * aiNpc->GetTurnSpeed() * (ztimer.frameTimeFloat / ztimer.GetMotionFactor());
    if (IsActive(_t_runl_2_jump) || IsActive(_t_runr_2_jump) || IsActive(t_stand_2_jump))
        amount *= 0.33333334f;
    if (IsActive(_t_attackl) || IsActive(_t_attackr)) amount *= 0.5f;
    aiNpc->RotateWorld(kUp, amount);
    return amount;
}

// Turns by the full angle at once: frame time, turn speed and ANI_ENABLE_TURN play no part, unlike
// in Turn.
void oCAniCtrl_Human::TurnDegrees(float degrees, int playAnis) {
    if (playAnis) {
        if (IsActive(_s_walk)) model->StartAni(GetAni(degrees < 0 ? _t_turnl : _t_turnr), 0);
    } else {
        StopTurnAnis();
    }
    if (aiNpc) aiNpc->RotateWorld(kUp, degrees);
}

void oCAniCtrl_Human::DoAutoRoll() {
    // Swimming clears a roll that is still wanted, diving follows the last turn, and on land the
    // roll needs run mode with _s_walkl playing. lastTurnAmount comes from Turn, so Turn has to
    // run first for a fresh value.
    if (actionMode == ANI_ACTION_SWIM) {
        if (autoRollTarget != 0) ResetAutoRoll();
    } else if (actionMode == ANI_ACTION_DIVE) {
        autoRollTarget = lastTurnAmount;
    } else {
        autoRollTarget = walkMode == ANI_WALKMODE_RUN && IsActive(_s_walkl) ? lastTurnAmount : 0;
    }
}

// ---- walls and fighters ------------------------------------------------------------------------

int oCAniCtrl_Human::WallInFront(float distance) {
    if (!aiNpc || !world) return 0;
    zVEC3 ray = aiNpc->GetAtVectorWorld() * distance;
    // Tilts the ray along the slope. With distance 100 and a slideAngle of about 0.52 radians (30
    // degrees) the end is raised by 50 units, so a rising floor is less likely to be taken for a
    // wall.
    ray.y += distance * std::sin(slideAngle);
    return world->TraceRayNearestHit(position, ray, aiNpc, 2) ? 1 : 0;
}

void oCAniCtrl_Human::S_ResetFightPositionScaler() {
    s_fightPositionScaler = -1;
}

void oCAniCtrl_Human::CorrectFightPosition() {
    if (!aiNpc) return;
    if (s_fightPositionScaler < 0) {
        // The default goes in before the lookup, so a missing symbol or one that is not a float
        // leaves 0.75 and is not searched for again until S_ResetFightPositionScaler.
        s_fightPositionScaler = 0.75f;
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING("NPC_COLLISION_CORRECTION_SCALER"));
        if (sym && sym->GetType() == zPAR_TYPE_FLOAT) sym->GetValue(s_fightPositionScaler);
    }
    const int guild = aiNpc->GetGuild();
    // These two guilds use half the fight range whatever the script says.
    const float factor = guild == 47 || guild == 45 ? 0.5f : s_fightPositionScaler;
    zCVob* opponent = aiNpc->IsAPlayer() ? aiNpc->GetFocusVob() : static_cast<zCVob*>(aiNpc->enemy);
    if (!opponent) return;
    const float d = aiNpc->GetDistanceToVobApprox(*opponent);
    // With a fight range of 200 and factor 0.75, r is 150: the push begins below 150 units, and
    // below 120 (r * 0.8) the opponent is blocked for this character as well.
    const float r = float(aiNpc->GetFightRange()) * factor;
    if (!(d < r)) return;
    zVEC3 away = aiNpc->GetPositionWorld() - opponent->GetPositionWorld();
    away.NormalizeSafe();
    // The push is 0.025 units per millisecond, so 0.5 units in a frame of 20 ms. It parts the two
    // over several frames instead of in one jump.
    away *= 0.025f * ztimer.frameTimeFloat;
    aiNpc->Move(away.x, away.y, away.z);
    // the next ten tests between the two keep the character from coming nearer
    if (auto* theirs = dynamic_cast<oCCollObjectCharacter*>(opponent->GetCollisionObject()))
        theirs->SetBlockedVob(aiNpc, 10);
    if (r * 0.8f > d)
        if (auto* mine = dynamic_cast<oCCollObjectCharacter*>(aiNpc->GetCollisionObject()))
            mine->SetBlockedVob(opponent, 10);
}
