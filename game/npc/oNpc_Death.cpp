// Unconsciousness, death and fading away: a beaten character falls wounded or dies, a dead one
// may fade out of the world, one flagged for respawning is replaced after its time; also the
// teleport to a waypoint or vob and what cutscenes ask of a character.

#include "game/npc/oNpc.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"


namespace {

// Game milliseconds per game hour.
constexpr float kMsPerGameHour = 250000;
constexpr float kFadeTime = 5000;

// CheckUnconscious takes any of these as a sign that the character is already falling, lying or
// stirring.
const char* const kWoundedAnis[] = {"T_STAND_2_WOUNDED", "T_STAND_2_WOUNDEDB", "S_WOUNDED",
                                    "S_WOUNDEDB",        "T_WOUNDED_2_DEAD",   "T_WOUNDEDB_2_DEADB",
                                    "T_WOUNDED_TRY",     "T_WOUNDEDB_TRY"};

// The hero's open activities end: the inventory closes and the movement lock goes.
void EndPlayerActivities(oCNpc* npc) {
    if (!npc->IsSelfPlayer()) return;
    npc->inventory.Deactivate();
    npc->SetMovLock(0);
}

// The fall goes through the character's own event manager as a high-priority message instead of
// being started on the model directly.
void PlayFall(oCNpc* npc, const char* ani) {
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_PLAYANI_NOOVERLAY, zSTRING(ani));
    msg->SetHighPriority(1);
    npc->GetEM()->OnMessage(msg, npc);
}

void SetCameraMode(const zSTRING& mode) {
    if (zCAICamera* cam = zCAICamera::GetCurrent()) cam->SetMode(mode, zCArray<zCVob*>());
}

// The entries and their count are cleared together, so percActive does not refer to emptied
// entries.
void ClearPerceptionTable(oCNpc* npc) {
    for (oCNpc::oTPercEntry& e : npc->percList)
        e = oCNpc::oTPercEntry{0, 0};
    npc->percActive = 0;
}

} // namespace

// ---- unconsciousness -------------------------------------------------------------------------------

void oCNpc::DropUnconscious(float azimuth, oCNpc* attacker) {
    // A second blow changes nothing: no new state, no new fall and no further perception.
    if (IsUnconscious()) return;
    EndPlayerActivities(this);
    StopFaceAni(zSTRING(NPC_TALK_ANI));
    DropAllInHand();
    SetWeaponMode(NPC_WEAPON_NONE);
    // One point is left, so the character counts as beaten and not dead; DoDie sets 0. Here and
    // there the overlays are checked only after the new value is in place.
    attribute[NPC_ATR_HITPOINTS] = 1;
    CheckModelOverlays();
    SetBodyState(BS_UNCONSCIOUS);

    // OTHER must name the attacker before the state starts, so that its script can refer to them.
    parser.SetInstance(zSTRING("OTHER"), attacker);
    state.StartAIState(-4, 0, 0, 0, 0);

    // hit from behind: forwards onto the face
    const int a = static_cast<int>(azimuth);
    // An azimuth of 120 or -120 plays T_STAND_2_WOUNDED, one of -45 plays T_STAND_2_WOUNDEDB. The
    // cut to whole degrees puts 90.9 with the second.
    PlayFall(this, (a < 0 ? -a : a) > 90 ? "T_STAND_2_WOUNDED" : "T_STAND_2_WOUNDEDB");
    if (attacker) CreatePassivePerception(7, attacker, this);

    if (IsSelfPlayer()) {
        SetCameraMode(CamModNormal);
        oCNpcFocus::SetFocusMode(0);
        inventory.Deactivate();
    }
}

void oCNpc::CheckUnconscious() {
    zCModel* model = GetModel();
    if (!model) return;
    for (const char* name : kWoundedAnis)
        if (model->IsAniActive(model->GetAniFromAniName(zSTRING(name)))) return;
    // None of the animations is active, so something has interrupted the lying pose; the fall is
    // played again to restore it.
    PlayFall(this, "T_STAND_2_WOUNDEDB");
}

void oCNpc::CompleteHeal() {
    attribute[NPC_ATR_HITPOINTS] = attribute[NPC_ATR_HITPOINTSMAX];
    attribute[NPC_ATR_MANA] = attribute[NPC_ATR_MANAMAX];
}

// ---- death ---------------------------------------------------------------------------------------

void oCNpc::DoDie(oCNpc* killer) {
    // a shrunk character gets its model and controller back first
    if (!mdsName.IsEmpty()) GetModel();

    EndPlayerActivities(this);
    Interrupt(0, 1);
    // The visual is tested because a character can die without one, and there is then no face to
    // stop.
    if (GetVisual()) StopFaceAni(zSTRING(NPC_TALK_ANI));
    if (anictrl) anictrl->surfaceAlignMode = 1;
    if (IsSelfPlayer()) {
        SetCameraMode(CamModDeath);
        ClearFocusVob();
    }
    DropAllInHand();
    // Monsters keep their weapon mode.
    if (!IsMonster()) SetWeaponMode(NPC_WEAPON_NONE);
    StopBurn();
    if (anictrl) anictrl->StopTurnAnis();
    SetBodyState(BS_DEAD);
    ClearPerceptionTable(this);

    // A character already in state -3 does not start it again. OTHER names the killer only during
    // the start and then gets its former value back, so a script that caused the death finds its
    // own OTHER unchanged.
    if (!state.IsInState(-3)) {
        zCPar_Symbol* other = parser.GetSymbol(zSTRING("OTHER"));
        void* remembered = other ? other->GetInstanceAdr() : nullptr;
        parser.SetInstance(zSTRING("OTHER"), killer);
        state.StartAIState(-3, 0, 0, 0, 0);
        parser.SetInstance(zSTRING("OTHER"), remembered);
    }
    SetPhysicsEnabled(1);
    if (killer) CreatePassivePerception(6, killer, this);

    if (respawn) {
        zERR_MESSAGE(5, 0,
                     "U: NPC: Respawning NPC " + GetInstanceName() + " in " + zSTRING(respawnTime) +
                         " gamehours.");
        // The delay is given in game hours: a respawnTime of 2 becomes 500000 ms. The copy
        // inherits the flag and the time, so it will be replaced in turn.
        if (oCNpc* copy = oServices::Life().SpawnNpc(GetInstance(), spawnPoint,
                                                     static_cast<float>(respawnTime) * kMsPerGameHour)) {
                copy->respawn = 1;
                copy->respawnTime = respawnTime;
                copy->spawnReinsert = 0;
            }
        // Cleared so that a further DoDie on this body does not order a second replacement.
        respawn = 0;
    }
    attribute[NPC_ATR_HITPOINTS] = 0;
    CheckModelOverlays();
}

// ---- fading away ---------------------------------------------------------------------------------

void oCNpc::StartFadeAway() {
    SetCollDetDyn(0);
    // The character is woken, with collision against moving vobs already off, before the countdown
    // that FadeAway works through.
    SetSleeping(0);
    ClearPerceptionTable(this);
    ClearFocusVob();
    ClearVobList();
    state.StartAIState(-5, 0, 0, 0, 0);
    fadeAwayTime = kFadeTime;
}

int oCNpc::FadeAway() {
    fadeAwayTime -= ztimer.GetFrameTimeF();
    // The opacity follows the time left: with 1250 of 5000 ms remaining it is 0.25. The result is
    // 0 while fading and 1 once the character is gone.
    if (fadeAwayTime > 0) {
        useVisualAlpha = 1;
        visualAlpha = fadeAwayTime / kFadeTime;
        return 0;
    }
    visualAlpha = 0;
    // The world is asked to remove the vob only when the session could not disable it.
    if (!oServices::Session().DisableVob(this))
        if (zCWorld* world = GetHomeWorld()) world->RemoveVob(this);
    // This comes last: nothing of the object is touched after it.
    oServices::Life().DeleteNpc(this);
    return 1;
}

// ---- teleport, movement lock, cutscenes -------------------------------------------------------------

int oCNpc::BeamTo(const zSTRING& target) {
    zCWorld* world = GetHomeWorld();
    // A character outside any world is looked up in the session's world.
    if (!world) world = oServices::Session().GetWorld();
    zVEC3 pos, dir;
    bool found = false;
    if (world && world->GetWayNet())
        if (zCWaypoint* wp = world->GetWayNet()->GetWaypoint(target)) {
            pos = wp->GetPositionWorld();
            dir = wp->direction;
            found = true;
        }
    // A waypoint takes precedence over a vob of the same name.
    if (!found && world)
        if (zCVob* vob = world->SearchVobByName(target)) {
            pos = vob->GetPositionWorld();
            dir = vob->GetAtVectorWorld();
            found = true;
        }
    if (!found) {
        zERR_WARNING("U: NPC: Way- or Freepoint not found :" + target);
        return 0;
    }
    // Collision is off during the move, so obstacles on the way or at the goal do not interfere.
    // An unknown target has already returned above, with collision untouched.
    SetCollDetStat(0);
    SetCollDetDyn(0);
    // Only the horizontal part of the direction is used, which keeps the character upright: (0.6,
    // 0.8, 0) becomes (1, 0, 0). A direction straight up has no length left, so the old heading
    // stays and nothing of zero length is normalised.
    dir.y = 0;
    SetPositionWorld(pos);
    if (dir.Length2() > 0) SetHeadingAtWorld(dir.Normalize());
    SetCollDetStat(1);
    SetCollDetDyn(1);
    Enable(pos);
    // The player's camera drops its old targets and is reset, so it starts afresh at the new
    // place.
    if (IsSelfPlayer())
        if (zCAICamera* cam = zCAICamera::GetCurrent()) {
            cam->ClearTargetList();
            cam->SetTarget(player);
            cam->ReceiveMsg(zCAMMSG_RESET);
            cam->SetMode(CamModNormal, zCArray<zCVob*>());
        }
    oServices::Life().SpawnImmediately();
    return 1;
}

int oCNpc::GetCutsceneDistance() {
    // Measured from the camera's target when there is one, else from the player; with neither, 0.
    if (zCAICamera* cam = zCAICamera::GetCurrent(); cam && cam->GetTarget())
        return static_cast<int>(GetDistanceToVobApprox(*cam->GetTarget()));
    if (player) return static_cast<int>(GetDistanceToVobApprox(*player));
    return 0;
}

int oCNpc::GetCSStateFlags() {
    // 0 needs both a valid condition and csEnabled; in other cases the result is 1.
    if (!IsConditionValid()) return 1;
    return csEnabled ? 0 : 1;
}
