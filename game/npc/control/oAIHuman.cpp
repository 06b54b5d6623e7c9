// The human AI: the character's frame in its order for the hero, the other characters and the
// dead, the face's blinking, the hero's control step, the frame's repairs and the ignore list;
// the standing AI and the free-flight camera.

#include "game/npc/control/oAIHuman.h"

#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/model/zModelInstance.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/npc/oFocus.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oLifeService.h"

#include <algorithm>

// Runs a character's frame between the movement controller's Begin and End, then handles look-at,
// roll, spells and bleeding. In between, the hero goes through Moving, or through KeepMeleeTarget
// while his message queue is busy; other characters go through DoSimpleAI and perception. A dead
// character takes a short path that leaves early. The overlays and the instance count are shared
// by the human AIs, so the last destructor lets the overlays go. The two smaller AIs stand apart
// from this and only place or move the vob handed to them.
zCLASS_DEFINITION(oCAIHuman, oCAniCtrl_Human, 0, 0);
zCLASS_DEFINITION(oCAIHuman_Stand, zCAIBase, 0, 0);
zCLASS_DEFINITION(oCAICamera, zCAIBase, 0, 0);

// the camera's own names are set again by every constructor (another library's strings may not
// be made yet while these are)
zSTRING oCAIHuman::Cam_Normal("CAMMODNORMAL");
zSTRING oCAIHuman::Cam_Run("CAMMODRUN");
zSTRING oCAIHuman::Cam_Fight("CAMMODNORMAL");
zCModelPrototype* oCAIHuman::s_sprintOverlay = nullptr;
zCModelPrototype* oCAIHuman::s_swimOverlay = nullptr;
int oCAIHuman::s_numInstances = 0;

namespace {

// The engine's class tree is asked before the cast, so a focused item or object gives null and not
// a wrongly typed pointer.
oCNpc* FocusNpc(oCNpc* npc) {
    zCVob* vob = npc->GetFocusVob();
    return vob && zCObject::CheckInheritance(&oCNpc::classDef, vob->_GetClassDef()) ? static_cast<oCNpc*>(vob)
                                                                                    : nullptr;
}

// Null without a model, without a head node, or when the head's visual is no morph mesh; callers
// must test the result.
zCMorphMesh* HeadMorphMesh(zCModel* model) {
    zCModelNodeInst* head = model ? model->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD)) : nullptr;
    return head ? dynamic_cast<zCMorphMesh*>(head->nodeVisual) : nullptr;
}

zSTRING PositionText(const zVEC3& p) {
    return "pos: X: " + zSTRING(p.x) + ", Y: " + zSTRING(p.y) + ", Z:" + zSTRING(p.z);
}

// The class of arrows stuck in a vob, once the projectiles are built.
bool IsArrowAI(zCAIBase* ai) {
    // The lookup runs once, at the first call, and its result is kept, so the class must be
    // registered by then for arrows to be recognised.
    static const zCClassDef* arrow = zCClassDef::GetClassDef(zSTRING("oCAIArrowBase"));
    return ai && arrow && zCObject::CheckInheritance(arrow, ai->_GetClassDef());
}

int UseOldControls() {
    return oCNpc::s_bUseOldControls;
}

} // namespace

// ---- life ------------------------------------------------------------------------------------

oCAIHuman::oCAIHuman() {
    autoRollEnabled = 1;
    autoRollTarget = 0;
    autoRollSpeed = 0.006f;
    autoRollMaxAngle = 15;
    Cam_Normal = CamModNormal;
    Cam_Fight = CamModNormal;
    Cam_Run = CamModRun;
    ++s_numInstances;
}

oCAIHuman::~oCAIHuman() {
    zCModel* m = GetModel();
    // An overlay comes off only where this character's own flag says it is on, and before the
    // shared prototype may be released below.
    if (sprintMode && m && s_sprintOverlay) m->RemoveModelProtoOverlay(s_sprintOverlay);
    if (crawlMode && m && s_swimOverlay) m->RemoveModelProtoOverlay(s_swimOverlay);
    sprintMode = crawlMode = 0;
    aiCam = nullptr;
    ignoreVobList.DeleteList();
    // At zero both shared prototypes give up their reference and the pointers become null, so a
    // human AI made later finds null and not a dangling pointer.
    if (--s_numInstances <= 0) {
        s_numInstances = 0;
        for (zCModelPrototype** p : {&s_sprintOverlay, &s_swimOverlay}) {
            if (*p) (*p)->Release();
            *p = nullptr;
        }
    }
}

void oCAIHuman::Init(oCNpc* npc) {
    if (!npc) return;
    oCAniCtrl_Human::Init(npc);
    ResetAutoRoll();
}

// ---- the ignore list ---------------------------------------------------------------------------

int oCAIHuman::CanThisCollideWith(zCVob* vob) {
    return ignoreVobList.IsInList(vob) ? 0 : 1;
}

void oCAIHuman::AddIgnoreCD(zCVob* vob) {
    ignoreVobList.Insert(vob);
}

void oCAIHuman::SubIgnoreCD(zCVob* vob) {
    ignoreVobList.Remove(vob);
}

// ---- the frame ---------------------------------------------------------------------------------

void oCAIHuman::CheckEyeBlink() {
    oCNpc* npc = aiNpc;
    auto* m = dynamic_cast<zCModel*>(npc->GetVisual());
    if (!m) return;
    const bool awake = npc->IsConditionValid() && npc->GetBodyState() != BS_LIE;
    // Work is done only when the state changes. Without this test the random blink would be
    // registered again on every frame.
    if (awake == static_cast<bool>(eyeBlinkActive)) return;
    zCMorphMesh* face = HeadMorphMesh(m);
    // The flag is still unchanged here, so a character whose head has no morph mesh yet is tried
    // again on the next frame.
    if (!face) return;
    zCMorphMeshAni* blink = face->SearchAni(zSTRING("R_EYESBLINK"));
    if (awake) {
        face->AddRandAni(blink, 0.15f, 0.1f, 3.8f, 1.0f, 0.2f);
        eyeBlinkActive = 1;
    } else {
        face->RemoveRandAni(blink);
        eyeBlinkActive = 0;
    }
}

void oCAIHuman::DoAI(zCVob*, int& vobDeleted) {
    // Cleared first, so that each early return below reports the vob as not deleted.
    vobDeleted = 0;
    oCNpc* npc = aiNpc;
    if (!npc) return;
    npc->AvoidShrink(1000);
    if (GetRefCtr() <= 0) {
        ASSERT_FAIL("GetRefCtr() > 0", __FILE__, __LINE__);
        return;
    }
    if (showAI) {
        npc->ShowState(0, 1600);
        if (zCEventManager* em = npc->GetEM(1)) em->ShowList(0, 2100);
        if (zCModel* m = GetModel()) {
            m->PrintStatus(0, 6000);
            m->ShowAniList(6200);
        }
    }
    const bool hero = npc->IsSelfPlayer() != 0;
    // Comes before the death branch, because a dead hero needs his camera mode chosen too.
    if (hero) ChangeCamModeBySituation();

    if (IsDead()) {
        // one movement-controller frame, aligned to the ground
        const int align = surfaceAlign;
        // Forced for this one frame only; the old value is put back after End.
        surfaceAlign = 1;
        Begin(npc);
        End();
        surfaceAlign = align;
        if (hero && npc->inventory.IsActive()) npc->inventory.Deactivate();
        // The answer is not needed here, since nothing touches the character afterwards.
        oServices::Life().CheckRemoveNpc(npc);
        return;
    }

    CheckEyeBlink();
    lastTurnAmount = 0;
    npc->CheckAngryTime();
    CorrectAniStates();
    // Begin here and End further down hang on the same switch, which keeps them paired. The steps
    // between them run inside the controller's frame.
    if (oCNpc::ai_baseEnabled) Begin(npc);
    if (hero && npc->inventory.IsOpen()) {
        StopTurnAnis();
        // The lock test makes this run once and not on every frame of an open inventory. The lock
        // set here is also what sends Moving into _Stand.
        if (!npc->inventory.IsPassive() && !npc->IsMovLock()) {
            npc->SetMovLock(1);
            npc->inventory.Activate();
        }
    }
    if (actionMode != ANI_ACTION_CHOOSEWEAPON) CheckWaterLevel();
    CheckSpecialStates();
    npc->state.DoAIState();

    if (hero) {
        const int wm = npc->GetWeaponMode();
        oCNpc* focus = FocusNpc(npc);
        const bool actionHeld = zinput && zinput->GetState(GAME_ACTION) != 0;
        // With the old controls the action key must be held as well; with the others, a weapon
        // mode from DAG to MAG and a focused character are enough, provided highlighting is
        // switched on and the hero is neither unconscious nor dead. If one condition fails, the
        // effect is stopped in that same frame.
        const bool highlight = wm >= NPC_WEAPON_DAG && wm <= NPC_WEAPON_MAG && !npc->IsUnconscious() &&
                               !npc->IsDead() && (actionHeld || !UseOldControls()) && focus &&
                               oCNpcFocus::s_iHightlightMeleeFocus != 0;
        if (highlight)
            oCNpcFocus::StartHighlightningFX(focus);
        else
            oCNpcFocus::StopHighlightningFX();
    }

    // Death is asked again because the steps since the first test, the AI state step among them,
    // can change the character's condition.
    if (!npc->IsDead() && !oCNpc::ai_disabled) {
        DoHackSpecials();
        if (hero) {
            npc->CheckSpecialSituations();
            zCEventManager* em = npc->GetEM(1);
            // No event manager counts as an empty queue. While messages are pending they have
            // control of the hero, so the movement keys are not evaluated and only his melee
            // target is looked after.
            if (!em || em->IsEmpty(1))
                Moving();
            else
                KeepMeleeTarget();
            // back to the normal camera once a dialogue is over
            if (oCNpc::S_DialogCamPending()) npc->DeactivateDialogCam();
        } else {
            DoSimpleAI();
            zCEventManager* em = npc->GetEM(1);
            // Perception rests while the character's event manager is in cutscene mode; without an
            // event manager it runs.
            if (!em || !em->GetCutsceneMode()) npc->PerceptionCheck();
        }
    }
    if (oCNpc::ai_baseEnabled) End();

    LookAtTarget();
    DoAutoRoll();
    npc->DoSpellBook();
    npc->UpdateSlots();

    // below half of its maximum a character bleeds, fully at 0; without a maximum it does not
    const float hp = static_cast<float>(npc->GetAttribute(NPC_ATR_HITPOINTS));
    const float hpMax = static_cast<float>(npc->GetAttribute(NPC_ATR_HITPOINTSMAX));
    // With a maximum of 100, 80 hit points give 1 - 80 / 50 = -0.6, raised to 0; 25 give 1 - 0.5 =
    // 0.5, and 0 gives 1. The test of hpMax also keeps the division away from zero.
    bloodFlow = oCNpc::modeBlood == 3 && hpMax > 0 ? std::max(0.0f, 1.0f - hp / (0.5f * hpMax)) : 0.0f;

    npc->ProcessNpc();
    if (hero) CheckActiveSpells();
    // Held back until the end: if the life service removes the character first, the frame stops
    // with vobDeleted still 0 and this value is dropped.
    const int remove = npc->DoActiveSpells();
    if (oServices::Life().CheckRemoveNpc(npc)) return;
    npc->TouchMovement();
    vobDeleted = remove;
}

void oCAIHuman::KeepMeleeTarget() {
    oCNpc* npc = aiNpc;
    const int wm = npc->GetWeaponMode();
    // Weapon modes outside DAG to 2HS have no combo target to keep here.
    if (wm < NPC_WEAPON_DAG || wm > NPC_WEAPON_2HS) return;
    oCNpc* enemy = npc->enemy;
    // A missing or downed enemy is replaced through a collecting focus check. The combo then gets
    // whatever enemy is set afterwards, which can still be none.
    if (!enemy || enemy->IsUnconscious() || enemy->IsDead()) {
        CheckFocusVob(1);
        SetComboHitTarget(npc->enemy);
    }
    // The mouse must actually be in use: with the newer controls but an idle mouse, the hero keeps
    // the focus he has.
    const bool newControls = !UseOldControls() && zinput && !zinput->GetMouseIdle();
    const bool inCombo = IsInCombo() != 0;
    const bool inHit = inCombo || IsInPostHit() || IsInPreHit();
    auto focusAndTurn = [&] {
        CheckFocusVob(0);
        npc->TurnToEnemy();
    };
    // Covers the phases just before and after a hit as well as the combo itself, so the target can
    // follow the mouse throughout the blow.
    if (newControls && inHit) focusAndTurn();
    // Defending follows the focus under both kinds of controls. In a combo with the old controls
    // the hero only turns to the enemy he already has.
    if (IsDefending()) {
        focusAndTurn();
    } else if (inCombo) {
        if (newControls) {
            CheckFocusVob(0);
            SetComboHitTarget(npc->enemy);
        }
        npc->TurnToEnemy();
    }
}

int oCAIHuman::DoSimpleAI() {
    oCNpc* npc = aiNpc;
    CheckJump();
    // The fall and hang states are tried in turn and the first match returns, so only one
    // getting-up animation starts per frame and the body state is left alone on that frame.
    if (IsStateAniActive(s_fallenb)) {
        StartAni(t_fallenb_2_stand, _s_walk);
        SetCDStat(1);
        return 1;
    }
    if (IsStateAniActive(s_fallen)) {
        StartAni(t_fallen_2_stand, _s_walk);
        SetCDStat(1);
        return 1;
    }
    if (IsStateAniActive(s_hang)) {
        StartAni(t_hang_2_stand, _s_walk);
        return 1;
    }
    // The action mode decides first, so that a character resting in the water is marked as
    // swimming or diving and not as standing on land.
    if (npc && IsStanding())
        npc->SetBodyState(actionMode == ANI_ACTION_SWIM   ? BS_SWIM
                          : actionMode == ANI_ACTION_DIVE ? BS_DIVE
                                                          : BS_STAND);
    return 0;
}

void oCAIHuman::Moving() {
    oCNpc* npc = aiNpc;
    // Focus and item interaction come before the locks below, so both are still served on frames
    // in which the hero may not move.
    CheckFocusVob(0);
    CheckItemInteraction();
    zCAICamera* current = zCAICamera::GetCurrent();
    const bool cameraLets = !current || current->playerMovable;
    zCWorld* world = npc->GetHomeWorld();
    const bool globalScene = world && oServices::Cutscenes().PlayingGlobalCutscene(world);
    // One of these is enough to make him stand. Having no current camera counts as permission to
    // move, as cameraLets is then true.
    if (npc->IsMovLock() || globalScene || npc->state.CanPlayerUseAIState() || !cameraLets) {
        _Stand();
        return;
    }
    if (IsSliding()) return;
    if (!aiCam) aiCam = zCAICamera::GetCurrent();
    // Set earlier in the same frame by ChangeCamModeBySituation; while the hero looks around, his
    // keys steer the view and not his legs.
    if (lookActive) return;
    // The order is a priority: an object in use takes the frame before the special states, and
    // both come before the ordinary movement keys.
    if (CheckMobInteraction()) return;
    if (PC_CheckSpecialStates()) return;
    switch (actionMode) {
    case ANI_ACTION_DIVE:
        PC_Diving();
        break;
    case ANI_ACTION_CHOOSEWEAPON:
        WeaponChoose();
        break;
    default:
        _WalkCycle();
        break;
    }
}

void oCAIHuman::DoHackSpecials() {
    oCNpc* npc = aiNpc;
    if (!npc) return;
    zCModel* m = dynamic_cast<zCModel*>(npc->GetVisual());
    if (npc->IsSelfPlayer()) {
        if (zCTree<zCVob>* node = npc->vobTreeNode) {
            for (zCTree<zCVob>* child = node->GetFirstChild(); child;) {
                // Fetched before the child can be removed, because the removal takes its node out
                // of the tree being walked.
                zCTree<zCVob>* next = child->GetNextChild();
                zCVob* vob = child->GetData();
                if (vob &&
                    (IsArrowAI(vob->GetAI()) || (vob->GetObjectName() == "TORCH_BURN" && !npc->HasTorch()))) {
                    // Marked before the removal, so that the vob is kept out of an archive even if
                    // something still holds it.
                    vob->dontWriteIntoArchive = 1;
                    vob->RemoveVobSubtreeFromWorld();
                }
                child = next;
            }
        }
        if (m && m->CorrectAniFreezer())
            zERR_WARNING("C: corrected ani freezer for player! " + PositionText(npc->GetPositionWorld()));
        if (IsStateAniActive(s_falldn) && !npc->GetPhysicsEnabled()) npc->SetPhysicsEnabled(1);
        return;
    }
    zCWorld* world = npc->GetHomeWorld();
    // Other characters are repaired only when the world's frame counter is a multiple of 5, such
    // as frames 0, 5 and 10; the hero's repairs above run on each call.
    if (!world || world->masterFrameCtr % 5 != 0) return;
    if (m && m->CorrectAniFreezer())
        zERR_WARNING("C: corrected ani freezer for npc: " + npc->GetName(0) + ", " +
                     PositionText(npc->GetPositionWorld()));
}

// ---- the standing AI and the free camera -------------------------------------------------------

void oCAIHuman_Stand::DoAI(zCVob* vob, int& vobDeleted) {
    vobDeleted = 0;
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!world) return;
    const zVEC3 at = vob->GetPositionWorld();
    world->TraceRayNearestHit(at, zVEC3(0, -1000, 0), vob, 0x20);
    // This refers to the world's own report, which another trace would overwrite, so it is read
    // before anything else is traced.
    const zTTraceRayReport& hit = world->traceRayReport;
    // Without a polygon below, the vob keeps its position and its physics setting.
    if (!hit.hitPoly) return;
    // The distance from origin to box bottom, plus 4. With the origin at 100 and the bottom at 10
    // the lift is 94; over a floor at height 0 the origin goes to 94 and the bottom ends at 4.
    const float lift = at.y - vob->GetBBox3DWorld().mins.y + 4;
    vob->SetPositionWorld(zVEC3(hit.hitPoint.x, hit.hitPoint.y + lift, hit.hitPoint.z));
    vob->SetPhysicsEnabled(0);
}

void oCAICamera::DoAI(zCVob* vob, int& vobDeleted) {
    vobDeleted = 0;
    if (!vob || !zinput) return;
    // Milliseconds become seconds, so speed does not depend on the frame rate. A frame of 16 ms
    // gives a move of 5.6 and a turn of 2.4, or 22.4 and 4.8 with Shift.
    float t = ztimer.GetFrameTimeF() * 0.001f;
    // With a frame time of 0 the camera could not move at all; 0.02 s takes its place, which gives
    // a move of 7 and a turn of 3.
    if (ztimer.GetFrameTimeF() == 0) t = 0.02f;
    float move = 350 * t, turn = 150 * t;
    if (zinput->KeyPressed(dinput7::DIK_LSHIFT) || zinput->KeyPressed(dinput7::DIK_RSHIFT)) {
        move *= 4;
        turn *= 2;
    }
    float forward = 0, sideways = 0, up = 0, yaw = 0, pitch = 0;
    if (zinput->KeyPressed(dinput7::DIK_UP))
        forward = move;
    else if (zinput->KeyPressed(dinput7::DIK_DOWN))
        forward = -move;
    const bool alt = zinput->KeyPressed(dinput7::DIK_LMENU) != 0;
    if (zinput->KeyPressed(dinput7::DIK_LEFT)) {
        if (alt)
            sideways = -move;
        else
            yaw = -turn;
    }
    // A separate test and not an else, so with both arrows held the right one overwrites the left.
    if (zinput->KeyPressed(dinput7::DIK_RIGHT)) {
        if (alt)
            sideways = move;
        else
            yaw = turn;
    }
    if (zinput->KeyPressed(dinput7::DIK_A))
        up = move;
    else if (zinput->KeyPressed(dinput7::DIK_Y))
        up = -move;
    if (zinput->KeyPressed(dinput7::DIK_PRIOR))
        pitch = -turn;
    else if (zinput->KeyPressed(dinput7::DIK_NEXT))
        pitch = turn;
    // Yaw turns about the world's upright axis and pitch about the camera's own side axis, which
    // keeps the horizon level. The move comes last and so follows the new heading in the same
    // frame.
    vob->RotateWorld(zVEC3(0, 1, 0), yaw);
    vob->RotateLocal(zVEC3(1, 0, 0), pitch);
    vob->MoveLocal(sideways, up, forward);
}
