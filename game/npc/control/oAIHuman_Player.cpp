// The hero's movement control: the walk cycle's chain of handlers (action, special move,
// weapon, slow, sneak, strafe, turning), then forward, back or the stand; diving; the special
// states that hold him (jump landing, hanging, lying, wounded); the sprint and slow-swim
// overlays; Caps Lock as the slow key.

#include "engine/base/zoption.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "platform/win32/keyboard.h"

#include <algorithm>
#include <cmath>

namespace {

// Set when the special-move key started a dive or a jump during the current press.
int s_diveRequestLatch = 0;
// Used as it stands until PC_Turnings reads the option, and also passed to that read as the
// default value.
float s_mouseRotationScale = 5.0f;
bool s_mouseScaleRead = false;
// Human guilds get the shared overlays.
constexpr int kLastHumanGuild = 16;

float State(int key) {
    return zinput ? zinput->GetState(static_cast<unsigned short>(key)) : 0.0f;
}

bool Held(int key) {
    return State(key) != 0;
}

// Held reports that a key is down, while this reports its toggle. Actions that should not repeat
// while a key is held, such as sneaking, use this one.
bool Once(int key) {
    return zinput && zinput->GetToggled(static_cast<unsigned short>(key)) != 0;
}

// The class check has to come before the cast, since the focus can also be an item or another
// object. Those give null.
oCNpc* FocusNpc(oCNpc* npc) {
    zCVob* vob = npc->GetFocusVob();
    return vob && zCObject::CheckInheritance(&oCNpc::classDef, vob->_GetClassDef()) ? static_cast<oCNpc*>(vob)
                                                                                    : nullptr;
}

// The shared overlay, loaded on first use over the model's base prototype.
zCModelPrototype* Overlay(zCModelPrototype*& slot, const char* file, zCModel* model) {
    // The slot is shared, so the overlay is built over the base prototype of the first model that
    // asks for it. If loading gives null the slot stays empty and the next call tries again.
    if (!slot && model && model->modelProtoList.GetNum() > 0)
        slot = zCModelPrototype::Load(zSTRING(file), model->modelProtoList[0]);
    return slot;
}

// Takes over the message. Without an event manager nobody else would free it, so it is released
// here, and callers must not touch it after the call.
void Queue(oCNpc* npc, zCEventMessage* msg) {
    if (zCEventManager* em = npc->GetEM(0))
        em->OnMessage(msg, npc);
    else
        msg->Release();
}

} // namespace

// ---- Caps Lock ---------------------------------------------------------------------------------

int CapsLock() {
    return win32::CapsLockOn() ? 1 : 0;
}

// The platform call only flips the lock, so it is made only when the present state differs from
// the wanted one. Any non-zero argument counts as on.
void SetCapsLock(int on) {
    if (CapsLock() != (on ? 1 : 0)) win32::SwitchCapsLock();
}

void ToggleCapsLock() {
    SetCapsLock(CapsLock() ? 0 : 1);
}

// ---- small queries -----------------------------------------------------------------------------

int oCAIHuman::Pressed(int key) {
    // The key's value is cut to a whole number, so 0.5 gives 0 here while Held would report true.
    return static_cast<int>(State(key));
}

int oCAIHuman::Toggled(int key) {
    return Once(key) ? 1 : 0;
}

// ---- the walk cycle ------------------------------------------------------------------------------

void oCAIHuman::_WalkCycle() {
    oCNpc* npc = aiNpc;
    if (!npc || !model) return;
    if (walkMode == ANI_WALKMODE_RUN) npc->SetWalkStopChasm(0);
    // The order is the priority. The first handler that returns non-zero ends the chain, and those
    // after it are not even called in this frame. A handler may also change something and still
    // return 0, as PC_SlowMove does in mid-walk, and then movement goes on as usual.
    const bool finished =
        PC_ActionMove(Pressed(GAME_ACTION)) ||
        PC_SpecialMove(Held(GAME_SMOVE) || (actionMode == ANI_ACTION_SWIM && Held(GAME_ACTION))) ||
        PC_WeaponMove(Held(GAME_WEAPON)) || PC_SlowMove(Held(GAME_SLOW)) || PC_Sneak(Once(GAME_SNEAK)) ||
        PC_Strafe(Held(GAME_STRAFELEFT) || Held(GAME_STRAFERIGHT));
    if (!finished) {
        PC_Turnings(0);
        if (Held(GAME_UP)) {
            wasMoving = 1;
            PC_GoForward();
            // While the special-move key is down the camera mode is left alone.
            if (!Held(GAME_SMOVE)) SetCamMode(CamModRun, 0);
        } else if (Held(GAME_DOWN)) {
            wasMoving = 1;
            PC_GoBackward();
        } else {
            // wasMoving marks the first standing frame after a movement, so ObserveIntruder_S runs
            // once per stop and not in each idle frame. A sneaking hero skips it.
            if (wasMoving && IsStanding()) {
                wasMoving = 0;
                if (walkMode != ANI_WALKMODE_SNEAK) npc->ObserveIntruder_S();
            }
            // Standing ends both overlays. These calls run in each idle frame and cost little,
            // because both methods return at once when the mode is already off.
            SetCrawlMode(0);
            SetSprintMode(0);
            _Stand();
            SetCamMode(CamModNormal, 0);
            // The hero looks at a ledge he could climb only while nothing is in focus, so the
            // ledge does not draw his gaze away from a focused object.
            if (!jumpSpecial && !FocusNpc(npc) && !npc->GetFocusVob() && npc->IsSelfPlayer()) {
                zVEC3 ledge;
                if (DetectClimbUpLedge(ledge, 1) && CanJumpLedge() >= 3) {
                    SetLookAtTarget(ledge);
                    LookAtTarget();
                }
            }
        }
    }
    // PC_SpecialMove only sets the flag and ends the chain. The jump itself is made here, outside
    // the finished test, or it would be skipped.
    if (jumpSpecial) {
        PC_JumpForward();
        wasMoving = 1;
    }
    if (walkMode == ANI_WALKMODE_SNEAK && !IsStanding()) CreateObserveSuspect(0);
    CreateFootStepSound(0);
}

// Hands the frame to the handler for the current weapon mode. A non-zero result ends the walk
// cycle's chain, so neither turning nor walking follows.
int oCAIHuman::PC_ActionMove(int actionHeld) {
    oCNpc* npc = aiNpc;
    if (npc->IsSelfPlayer() && model->isFlying) return 0;
    const int wm = npc->GetWeaponMode();
    if (wm == NPC_WEAPON_NONE) {
        if (!IsStanding()) return 0;
        // a character in focus that asks the hero something takes his answer: the action key
        // yes, the end key no; out of its talk range the question only loses its highlight
        if (oCNpc* asker = FocusNpc(npc); asker && asker->IsWaitingForAnswer()) {
            if (oCNpc::IsInPerceptionRange(19, npc, asker)) {
                // Waiting for an answer but not free to talk: the frame is used up, so the keys do
                // nothing else here.
                if (!asker->CanBeTalkedTo()) return 1;
                // 1 is yes, -1 is no and 0 is undecided. With both keys down the action key wins.
                const int answer = actionHeld ? 1 : Held(GAME_END) ? -1 : 0;
                return asker->SetCurrentAnswer(answer, actionHeld, npc);
            }
            asker->SetCurrentAnswer(0, 0, npc);
            return asker->SetCurrentAnswer(0, 1, npc);
        }
        // The toggle is asked for as well as the hold, so that keeping the key down does not start
        // StandActions again in each frame.
        if (actionHeld && Once(GAME_ACTION)) return StandActions();
        return 0;
    }
    // Relies on the order of the weapon modes: everything above NONE up to 2HS is melee. Bow and
    // crossbow are tested by name, and whatever remains is magic.
    if (wm <= NPC_WEAPON_2HS) return FightMelee();
    if (wm == NPC_WEAPON_BOW || wm == NPC_WEAPON_CBOW) return BowMode(actionHeld);
    return MagicMode();
}

// In water this starts a dive, on land it asks for a jump. The latch allows one dive per press: a
// hero who comes up again with the key still down, or who jumps into water with it down, does not
// dive until he has let go.
int oCAIHuman::PC_SpecialMove(int held) {
    if (aiNpc->IsSelfPlayer() && model->isFlying) return 0;
    if (!held) {
        s_diveRequestLatch = 0;
        return 0;
    }
    if (actionMode == ANI_ACTION_SWIM) {
        if (!s_diveRequestLatch) {
            StartAni(t_swim_2_dive);
            SetWalkMode(ANI_WALKMODE_DIVE);
            SetActionMode(ANI_ACTION_DIVE);
        }
        s_diveRequestLatch = 1;
        return 1;
    }
    s_diveRequestLatch = 1;
    // A jump can start only from these two loops. In any other state the result is 0 and the chain
    // goes on.
    jumpSpecial = IsActive(_s_walkl) || IsActive(_s_walk) ? 1 : 0;
    return jumpSpecial;
}

int oCAIHuman::PC_WeaponMove(int held) {
    oCNpc* npc = aiNpc;
    if (!held || npc->GetCarryVob() || actionMode == ANI_ACTION_SWIM || actionMode == ANI_ACTION_DIVE ||
        (npc->IsSelfPlayer() && model->isFlying))
        return 0;
    // A monster gets the warning animation in place of a weapon, and only while it stands.
    if (npc->IsMonster()) {
        if (!IsStanding()) return 0;
        StartAni(t_warn);
        return 1;
    }
    const bool armed = npc->GetWeaponMode() != NPC_WEAPON_NONE;
    if (IsStanding()) {
        // The standing hero draws or puts away the weapon mode used last. On the move, further
        // down, different messages are sent, and drawing first has to find a mode that is
        // available.
        Queue(npc, new oCMsgWeapon(armed ? oCMsgWeapon::EV_REMOVEWEAPON1 : oCMsgWeapon::EV_DRAWWEAPON1,
                                   wmodeLast, 0));
        return 1;
    }
    if (!IsWalking()) return 0;
    if (armed) {
        Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0));
        return 1;
    }
    // The search is given the number one below the mode used last. A result of 0 or less means
    // there is nothing to draw, and the key is passed on.
    const int next = npc->GetNextWeaponMode(wmodeLast - 1, 1, 0);
    if (next <= 0) return 0;
    Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, next, 0));
    return 1;
}

// Brings the walk mode in line with the slow key or Caps Lock. A change in mid-walk returns 0, so
// the step goes on in the same frame. A change between run and walk while standing returns 1 and
// ends the cycle.
int oCAIHuman::PC_SlowMove(int held) {
    if (aiNpc->IsSelfPlayer() && model->isFlying) return 0;
    const bool caps = CapsLock() != 0;
    const bool slow = held || caps;
    // The key takes over from the lock. slow was worked out before this, so he stays slow while
    // the key is held and goes back to running once it is released.
    if (held && caps) SetCapsLock(0);
    const bool swimming = IsStateAniActive(s_swim) || IsActive(s_swimf);
    const bool walking = IsWalking() != 0, standing = IsStanding() != 0;
    if (slow) {
        // In water slow means the swim overlay. It is switched on only during the swim animations,
        // and 0 is returned so that swimming goes on.
        if (actionMode == ANI_ACTION_SWIM && !crawlMode) {
            if (swimming) SetCrawlMode(1);
            return 0;
        }
        if (walking && walkMode == ANI_WALKMODE_RUN && CanToggleWalkModeTo(ANI_WALKMODE_WALK)) {
            ToggleWalkMode(-1);
            return 0;
        }
        if (walking && walkMode == ANI_WALKMODE_SNEAK && CanToggleWalkModeTo(ANI_WALKMODE_RUN)) {
            ToggleWalkMode(-1);
            return 0;
        }
        if (standing && walkMode == ANI_WALKMODE_SNEAK && CanToggleWalkModeTo(ANI_WALKMODE_WALK)) {
            ToggleWalkMode(-1);
            return 0;
        }
        // A sprinting hero is not slowed from the stand. _WalkCycle ends the sprint first, when he
        // stops.
        if (standing && !sprintMode && walkMode == ANI_WALKMODE_RUN &&
            CanToggleWalkModeTo(ANI_WALKMODE_WALK)) {
            ToggleWalkMode(-1);
            return 1;
        }
        return 0;
    }
    if (actionMode == ANI_ACTION_SWIM && crawlMode) {
        if (swimming) SetCrawlMode(0);
        return 0;
    }
    if (walking && walkMode == ANI_WALKMODE_WALK && CanToggleWalkModeTo(ANI_WALKMODE_RUN)) {
        ToggleWalkMode(-1);
        return 0;
    }
    if (standing && walkMode == ANI_WALKMODE_WALK && CanToggleWalkModeTo(ANI_WALKMODE_RUN)) {
        ToggleWalkMode(-1);
        return 1;
    }
    if (!Held(GAME_UP) && crawlMode && swimming) SetCrawlMode(0);
    return 0;
}

int oCAIHuman::PC_Sneak(int pressed) {
    if ((aiNpc->IsSelfPlayer() && model->isFlying) || !pressed) return 0;
    // Caps Lock has to go off, or PC_SlowMove would take him out of sneaking in the next cycle.
    if (CapsLock()) SetCapsLock(0);
    // -1 stands for the modes that have no sneaking, such as swimming and diving. For these the
    // key does nothing.
    int target = -1;
    if (walkMode == ANI_WALKMODE_SNEAK)
        target = ANI_WALKMODE_RUN;
    else if (walkMode == ANI_WALKMODE_RUN || walkMode == ANI_WALKMODE_WALK)
        target = ANI_WALKMODE_SNEAK;
    if (target < 0 || !CanToggleWalkModeTo(target)) return 0;
    ToggleWalkMode(-1);
    if (target == ANI_WALKMODE_SNEAK) ResetObserveSuspectCounter();
    return 1;
}

// The argument is not used, because the side has to be read from the keys anyway. With both keys
// down left wins.
int oCAIHuman::PC_Strafe(int) {
    oCNpc* npc = aiNpc;
    if (actionMode == ANI_ACTION_SWIM) return 0;
    // With a weapon drawn and the action key held, the strafe keys are left alone here.
    if (npc->IsSelfPlayer() &&
        (model->isFlying || (Held(GAME_ACTION) && npc->GetWeaponMode() != NPC_WEAPON_NONE)))
        return 0;
    int ani = -1;
    if (Held(GAME_STRAFELEFT))
        ani = _t_strafel;
    else if (Held(GAME_STRAFERIGHT))
        ani = _t_strafer;
    else
        return 0;
    // The character in focus goes along with the message. With no character in focus this is null.
    auto* msg = new oCMsgMovement(oCMsgMovement::EV_STRAFE, static_cast<zCVob*>(FocusNpc(npc)));
    msg->ani = ani;
    Queue(npc, msg);
    return 1;
}

// Turns by key or mouse. The action key normally stops turning; PC_Diving passes force because
// that key also swims forward there.
void oCAIHuman::PC_Turnings(int force) {
    if (ztimer.GetFrameTimeF() == 0) return;
    if (!s_mouseScaleRead) {
        // Marked as read even when there are no options yet, so the default then holds for the
        // rest of the run.
        s_mouseScaleRead = true;
        if (zoptions)
            s_mouseRotationScale =
                zoptions->ReadReal(zSTRING("ENGINE"), zSTRING("zMouseRotationScale"), s_mouseRotationScale);
    }
    aiNpc->AvoidShrink(1000);
    if (Held(GAME_ACTION) && !force) {
        StopTurnAnis();
        return;
    }
    float x = 0, y = 0, z = 0;
    if (zinput) zinput->GetMousePos(x, y, z);
    // At the default scale a mouse step of 3 becomes 15 and turns by 1.5. A step of 30 becomes
    // 150, is cut to 100 and turns by 10, which is the most one call can give.
    x = std::clamp(x * s_mouseRotationScale, -100.0f, 100.0f);
    // An armed character turns twice as fast with the keys. The mouse turn is not changed by this.
    const float s = aiNpc->GetWeaponMode() == NPC_WEAPON_NONE ? 1.0f : 2.0f;
    if (Held(GAME_LEFT)) {
        Turn(-s, 1);
        return;
    }
    if (Held(GAME_RIGHT)) {
        Turn(s, 1);
        return;
    }
    // Small mouse turns, up to 10 after scaling, pass 0 as the second argument, larger ones 1. The
    // keys always pass 1.
    if (x == 0)
        StopTurnAnis();
    else
        Turn(0.1f * x, std::fabs(x) > 10 ? 1 : 0);
}

void oCAIHuman::PC_Diving() {
    SetCamMode(CamModDive, 0);
    if (Held(GAME_SMOVE) || Held(GAME_ACTION)) {
        wallSliding = 1;
        _Forward();
    } else {
        _Stand();
    }
    const float motion = ztimer.GetMotionFactor();
    // Dividing by the motion factor takes it back out of the frame time, so pitching keeps its
    // pace in slow motion: 20 at a factor of 0.5 counts as 40. A factor of 0 or less is replaced
    // by 1 to avoid a division by zero.
    const float t = ztimer.GetFrameTimeF() / (motion > 0 ? motion : 1);
    float x = 0, y = 0, z = 0;
    if (zinput) zinput->GetMousePos(x, y, z);
    // Keys go before the mouse. For a time of 20 a key turns by 2, while the mouse, cut to 10
    // either way, reaches 0.1 * 10 * 20 * 0.15 = 3 at most.
    if (Held(GAME_UP)) {
        const float a = 0.1f * t;
        DiveRotateX(a);
    } else if (Held(GAME_DOWN)) {
        const float a = -0.1f * t;
        DiveRotateX(a);
    } else if (y != 0) {
        const float a = -0.1f * std::clamp(y, -10.0f, 10.0f) * t * 0.15f;
        DiveRotateX(a);
    }
    PC_Turnings(1);
}

// Returns 1 while a state holds the hero, that is hanging or lying. A jump and the wounded states
// return 0, although they are handled here too.
int oCAIHuman::PC_CheckSpecialStates() {
    oCNpc* npc = aiNpc;
    if (!model || !vob) return 0;
    if (IsActive(s_jump)) {
        const auto* coll = dynamic_cast<const zCCollObjectCharacter*>(vob->GetCollisionObject());
        // Without a character collision object the water counts as endlessly far below and the
        // floor as level with the feet, so the jump lands at once.
        const float waterY = coll ? coll->GetSpatialState().waterY : -FLT_MAX;
        const float floorY = coll ? coll->GetSpatialState().floorY : feetY;
        if (GetWaterLevel() == 2 && feetY <= waterY) {
            StartPhysicsWithVel();
            model->StartAni(zSTRING("T_JUMP_2_FALLDN"));
        } else if (feetY - floorY <= 0) {
            // He runs on after landing only with Up held, the special-move key free and run mode
            // set. Otherwise he lands into the stand.
            const bool run = Held(GAME_UP) && !Held(GAME_SMOVE) && walkMode == ANI_WALKMODE_RUN;
            LandAndStartAni(GetAni(run ? _t_jump_2_runl : t_jump_2_stand));
        } else if (!npc->GetPhysicsEnabled()) {
            // Physics takes over from the animation once, with the speed reached so far. Without
            // that speed he would stop in mid-air and drop straight down.
            npc->SetPhysicsEnabled(1);
            npc->GetRigidBody()->SetVelocity(velocity);
        }
        return 0;
    }
    if (IsActive(s_hang)) {
        SetCamMode(CamModClimb, 0);
        // Climbing up is the default: only Down keeps him from it.
        if (!Held(GAME_DOWN)) {
            StartAni(t_hang_2_stand, _s_walk);
            return 1;
        }
        // Down together with the special-move key keeps him hanging, and Down alone lets him drop.
        if (Held(GAME_SMOVE)) return 1;
        npc->SetPhysicsEnabled(1);
        // He is moved 10 units back from the wall, and the ledge is forgotten below. With the
        // ledge still set, the hand code in CheckSpecialStates would go on working with it.
        const zVEC3 back = npc->GetAtVectorWorld() * -10;
        npc->Move(back.x, back.y, back.z);
        model->StartAni(zSTRING("T_HANG_2_FALLDN"));
        ClearFoundLedge();
        npc->ResetXZRotationsWorld();
        return 1;
    }
    for (auto [lying, getUp] :
         {std::pair{s_fallen, "T_FALLEN_2_STAND"}, std::pair{s_fallenb, "T_FALLENB_2_STAND"}}) {
        if (!IsStateAniActive(lying)) continue;
        npc->SetTorchAni(0, 1);
        if (Held(GAME_UP)) {
            model->StartAni(zSTRING(getUp));
            // Both kinds of collision detection are switched on again as he gets up.
            npc->SetCollDetStat(1);
            npc->SetCollDetDyn(1);
        }
        return 1;
    }
    for (auto [wounded, getUp] :
         {std::pair{"S_WOUNDEDB", "T_WOUNDEDB_2_STAND"}, std::pair{"S_WOUNDED", "T_WOUNDED_2_STAND"}}) {
        if (!model->IsAnimationActive(zSTRING(wounded))) continue;
        if (Held(GAME_UP)) model->StartAni(zSTRING(getUp));
        return 0;
    }
    // Reached only when none of the states above is active, so the general checks do not act on a
    // jump, a hang or a fallen hero in the same call.
    CheckSpecialStates();
    return 0;
}

// ---- the shared overlays -----------------------------------------------------------------------

void oCAIHuman::SetSprintMode(int on) {
    oCNpc* npc = aiNpc;
    // Asking for the mode that is already set does nothing, which lets _WalkCycle call this in
    // each idle frame. Guilds above 16 have no use for the human overlay.
    if (!npc || !model || npc->GetTrueGuild() > kLastHumanGuild || (sprintMode != 0) == (on != 0)) return;
    zCModelPrototype* overlay = Overlay(s_sprintOverlay, "HUMANS_SPRINT.MDS", model);
    if (!overlay) return;
    // Read before the overlay changes, since the animations are replaced below and the question
    // could no longer be answered.
    const bool walked = IsWalking() != 0;
    if (on) {
        model->ApplyModelProtoOverlay(overlay);
        sprintMode = 1;
        // Has to follow the overlay change and come before StartAni, so that the ids used below
        // belong to the new animations.
        InitAnimations();
        if (walked) StartAni(_s_walkl);
        SetNextAni(_t_walk_2_walkl, _s_walkl);
    } else {
        model->RemoveModelProtoOverlay(overlay);
        sprintMode = 0;
        InitAnimations();
        // In deep water he goes back to the swim loop, because the walk loops below would not fit
        // there.
        if (GetWaterLevel() == 2) {
            StartAni(s_swim);
            return;
        }
        StartAni(walked ? _s_walkl : _s_walk);
        SetNextAni(_t_walkl_2_walk, _s_walk);
    }
}

// Works like SetSprintMode with the swim overlay, but also sets the walk and action modes again
// after InitAnimations.
void oCAIHuman::SetCrawlMode(int on) {
    oCNpc* npc = aiNpc;
    if (!npc || !model || npc->GetTrueGuild() > kLastHumanGuild || (crawlMode != 0) == (on != 0)) return;
    zCModelPrototype* overlay = Overlay(s_swimOverlay, "HUMANS_SWIM.MDS", model);
    if (!overlay) return;
    const bool forward = IsActive(s_swimf) != 0;
    if (on) {
        model->ApplyModelProtoOverlay(overlay);
        crawlMode = 1;
        InitAnimations();
        StartAni(forward ? s_swimf : s_swim);
        SetWalkMode(ANI_WALKMODE_SWIM);
        SetActionMode(ANI_ACTION_SWIM);
    } else {
        // Saved before InitAnimations, so the test below goes by the mode he was in when the call
        // came. If he has left the water, the overlay goes without a swim animation being started.
        const int mode = actionMode;
        model->RemoveModelProtoOverlay(overlay);
        crawlMode = 0;
        InitAnimations();
        if (mode == ANI_ACTION_SWIM) {
            SetWalkMode(ANI_WALKMODE_SWIM);
            SetActionMode(ANI_ACTION_SWIM);
            StartAni(forward ? s_swimf : s_swim);
        }
    }
}
