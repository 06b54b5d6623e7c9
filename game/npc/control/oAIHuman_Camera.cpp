// The hero's camera mode by situation (first person, looking around and back, death, objects,
// water, climbing, falling, the inventory and the weapon modes) and the perceptions his own
// movement makes: suspicious sneaking, footsteps and the use of an interactive object.

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/model/zModelInstance.h"
#include "engine/ui/zinput.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oNpc.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"

// Chooses the hero's camera mode for the frame and sends out the perceptions his behaviour causes.
// The choice settles dialogue, first person and looking around first, each with its own early
// return, and only then derives a mode from the situation. resumeFirstPerson and lookActive carry
// decisions over to later frames, and lookActive also holds back the hero's movement. The
// perceptions add frame time to program-wide timers and fire when one is full.
float oCAIHuman::s_observeSuspectTimer = 0;
float oCAIHuman::s_assessUseMobTimer = 0;
float oCAIHuman::s_footStepTimer = 0;
int oCAIHuman::s_dontSwitchToThirdPerson = -1;

namespace {

constexpr int kPercObserveSuspect = 25;

bool Held(int key) {
    return zinput && zinput->GetState(static_cast<unsigned short>(key)) != 0;
}

bool Once(int key) {
    return zinput && zinput->GetToggled(static_cast<unsigned short>(key)) != 0;
}

void SetMode(zCAICamera* cam, const zSTRING& mode) {
    cam->SetMode(mode, zCArray<zCVob*>());
}

// Closes the character's open movement phase around a perception and opens it again.
template <class F> void OutsideMovement(oCNpc* npc, F&& f) {
    // Remembered so that a phase which was not open is not begun here by mistake.
    const bool open = npc->IsInMovement() != 0;
    if (open) npc->EndMovement();
    f();
    if (open) npc->BeginMovement();
}

} // namespace

void oCAIHuman::ChangeCamModeBySituation() {
    oCNpc* npc = aiNpc;
    zCAICamera* cam = zCAICamera::GetCurrent();
    if (!cam) {
        zERR_WARNING("C: no camera ai present");
        return;
    }
    if (ztimer.GetFrameTimeF() == 0 || !npc) return;
    if (cam->GetMode() == CamModDialog) {
        // A dialogue keeps its own camera; the flag brings the hero back to first person once it
        // is over and the situation allows it.
        if (cam->GetPreviousMode() == CamModFirstPerson) resumeFirstPerson = 1;
        return;
    }
    cam->SetHintTargetInPortalRoom(oServices::Life().HintTargetInPortalRoom() ? 1 : 0);
    // Read on the first frame that gets here and then kept as 0 or 1, so a later change of the
    // option has no effect during the run.
    if (s_dontSwitchToThirdPerson < 0)
        s_dontSwitchToThirdPerson =
            zoptions && zoptions->ReadBool(zSTRING("ENGINE"), zSTRING("zDontSwitchToThirdPerson"), 0) ? 1 : 0;
    const bool dead = IsDead() != 0;
    // With the option on, the situation is not examined and first person is allowed even when
    // swimming or armed.
    bool allowed = s_dontSwitchToThirdPerson != 0;
    if (!allowed) {
        const int bs = npc->GetBodyState();
        allowed = (npc->GetWeaponMode() == NPC_WEAPON_NONE || npc->IsMonster()) && !npc->GetInteractMob() &&
                  !npc->HasTorch() && !dead && !npc->IsUnconscious() && !(Held(GAME_LOOK) && Held(GAME_UP)) &&
                  bs != BS_SWIM && bs != BS_DIVE;
    }
    bool toSituation = false;
    if (cam->GetMode() == CamModFirstPerson) {
        resumeFirstPerson = 0;
        // Pressing the key leaves first person for good, as resumeFirstPerson stays 0. Without a
        // press the hero stays in it while that is allowed. If the situation forbids it, for
        // instance when he starts to swim, the flag becomes 1 and the branch below restores the
        // view later.
        if (!(Once(GAME_LOOK_FP) && Held(GAME_LOOK_FP))) {
            resumeFirstPerson = allowed ? 0 : 1;
            if (allowed) return;
        }
        // Skips the entry test further down, so the key press that left first person cannot enter
        // it again in the same frame.
        toSituation = true;
    } else if (resumeFirstPerson && allowed) {
        resumeFirstPerson = 0;
        lookActive = 0;
        SetMode(cam, CamModFirstPerson);
        return;
    }
    if (Held(GAME_LOOK)) {
        if (IsStanding()) {
            StopTurnAnis();
            SetMode(cam, CamModLook);
            model->SetRandAnisEnabled(0);
            // The middle, 0.5 and 0.5, is straight ahead. Left gives x 0 and right 1, up gives y 0
            // and down 1; of two opposite keys the later test wins, so right beats left and up
            // beats down.
            float x = 0.5f, y = 0.5f;
            if (Held(GAME_LEFT)) x = 0;
            if (Held(GAME_RIGHT)) x = 1;
            if (Held(GAME_DOWN)) y = 1;
            if (Held(GAME_UP)) y = 0;
            SetLookAtTarget(x, y);
            lookActive = 1;
            return;
        }
        // The look-back mode is set once; after that lookActive leaves it alone until the key is
        // released.
        if (lookActive) return;
        SetMode(cam, CamModLookBack);
        lookActive = 1;
        return;
    }
    if (lookActive) {
        StopLookAtTarget();
        lookActive = 0;
    }
    if (!toSituation) {
        const bool busy = !oServices::Session().GameExists() || oServices::Session().IsBusy();
        if (!busy && Once(GAME_LOOK_FP) && allowed && cam->GetMode() != CamModFirstPerson) {
            SetMode(cam, CamModFirstPerson);
            return;
        }
    }
    zSTRING mode;
    oCMobInter* usedMob = npc->GetInteractMob();
    const zSTRING scheme = usedMob ? usedMob->GetScemeName() : zSTRING();
    const int wm = npc->GetWeaponMode();
    // The first match wins, so the order is a ranking: a hero who dies in the water gets the death
    // camera, and an armed swimmer the swimming one.
    if (dead || npc->IsUnconscious()) {
        mode = CamModDeath;
    } else if (usedMob && !Held(GAME_WEAPON)) {
        const zSTRING mob = "CAMMODMOB" + scheme;
        // A scheme called BED asks for CAMMODMOBBED; if the camera does not know that mode, or the
        // scheme is empty, the default for objects is used.
        mode = !scheme.IsEmpty() && cam->IsModeAvailable(mob) ? mob : zSTRING("CAMMODMOBDEFAULT");
    } else if (npc->GetBodyState() == BS_DIVE) {
        mode = CamModDive;
    } else if (GetWaterLevel() > 1) {
        mode = CamModSwim;
    } else if (IsActive(s_hang)) {
        mode = CamModClimb;
    } else if (IsActive(s_fall) || IsActive(s_fallb)) {
        mode = CamModFall;
    } else if (npc->inventory.IsOpen()) {
        mode = CamModInventory;
    } else if (wm == NPC_WEAPON_MAG) {
        mode = CamModMagic;
    } else if (wm == NPC_WEAPON_BOW || wm == NPC_WEAPON_CBOW) {
        mode = CamModRanged;
    } else if (wm >= NPC_WEAPON_FIST && wm <= NPC_WEAPON_2HS) {
        mode = CamModMelee;
    } else {
        mode = CamModNormal;
    }
    SetMode(cam, mode);
}

void oCAIHuman::InitCamModes(int weaponMode) {
    oCNpc* npc = aiNpc;
    if (npc) npc->AvoidShrink(1000);
    if (weaponMode == -1) weaponMode = npc ? npc->GetWeaponMode() : 0;
    Cam_Run = CamModRun;
    // Weapon mode 0 sets only the normal camera and leaves Cam_Fight at its last value.
    if (weaponMode == 0) {
        Cam_Normal = CamModNormal;
    } else if (weaponMode >= 7) {
        Cam_Normal = CamModMagic;
        Cam_Fight = CamModMelee;
    } else {
        Cam_Normal = CamModNormal;
        Cam_Fight = CamModMelee;
    }
}

// ---- perceptions -------------------------------------------------------------------------------

void oCAIHuman::ResetObserveSuspectCounter() {
    // Filled up and not cleared, so the next sneaking step reports at once and does not wait three
    // seconds.
    s_observeSuspectTimer = 3000;
}

void oCAIHuman::ResetAssessUseMobCounter() {
    s_assessUseMobTimer = 3000;
}

void oCAIHuman::CreateObserveSuspect(int) {
    oCNpc* npc = aiNpc;
    if (!npc || walkMode != ANI_WALKMODE_SNEAK || IsStanding()) return;
    s_observeSuspectTimer += ztimer.GetFrameTimeF();
    if (s_observeSuspectTimer < 3000) return;
    // The remainder is kept so the rhythm does not drift: 3016 ms fires and leaves 16 for the next
    // round.
    s_observeSuspectTimer -= 3000;
    OutsideMovement(npc, [npc] { npc->CreatePassivePerception(kPercObserveSuspect, npc, nullptr); });
}

void oCAIHuman::CreateFootStepSound(int reset) {
    oCNpc* npc = aiNpc;
    if (!npc || walkMode == ANI_WALKMODE_SNEAK || !IsWalking()) return;
    // The tests above come first, so the timer is cleared only while the hero walks without
    // sneaking.
    if (reset) {
        s_footStepTimer = 0;
        return;
    }
    s_footStepTimer += ztimer.GetFrameTimeF();
    if (s_footStepTimer < 1000) return;
    s_footStepTimer -= 1000;
    OutsideMovement(npc, [npc] { oCNpc::AssessQuietSound_S(npc, npc->GetPositionWorld()); });
}

void oCAIHuman::CreateAssessUseMob() {
    oCNpc* npc = aiNpc;
    oCMobInter* mob = npc ? npc->GetInteractMob() : nullptr;
    if (!mob) return;
    s_assessUseMobTimer += ztimer.GetFrameTimeF();
    if (s_assessUseMobTimer < 3000) return;
    s_assessUseMobTimer -= 3000;
    OutsideMovement(npc, [npc, mob] { npc->AssessUseMob_S(mob); });
}
