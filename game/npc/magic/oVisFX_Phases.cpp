// The effect's participants (origin, target, inflictor) with their forwarding to the children,
// and its phases: open, the three initialisations, invest levels, cast, stop, collide, the end,
// kill and reset; the invest effects; placing the effect into a world; showing its visual; and
// the queries of its end.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"

using namespace oVisFXInternal;

namespace {

// Stores v in slot with one reference (none on the effect itself).
void Hold(zCVob*& slot, zCVob* v, const zCVob* self) {
    // The old reference is dropped before the new one is taken, so callers rule out an unchanged
    // vob first. A counted reference to itself would keep the effect alive for good.
    if (slot && slot != self) slot->Release();
    slot = v;
    if (v && v != self) v->AddRef();
}

zCModel* ModelOf(zCVob* vob) {
    return vob ? dynamic_cast<zCModel*>(vob->GetVisual()) : nullptr;
}

// The call on every child, those on trajectories of their own first; the lists may change
// under the calls, so each child is held while it is called.
template <class F> void ForEachChild(oCVisualFX& fx, F f) {
    // The calls run over a copy of both lists, so a child that adds or removes effects cannot
    // upset the loop. Null entries and the effect itself are left out.
    zCArray<oCVisualFX*> children;
    for (zCArray<oCVisualFX*>* list : {&fx.ownTrjChildren, &fx.sharedTrjChildren})
        for (oCVisualFX* child : *list)
            if (child && child != &fx) {
                child->AddRef();
                children.InsertEnd(child);
            }
    for (oCVisualFX* child : children) {
        f(*child);
        child->Release();
    }
}

// The call on each child of the list from the front, again from the first whenever a call
// changed the list's length (a child may leave it); a list that keeps changing is cut off.
template <class F> void WalkRestarting(oCVisualFX& fx, zCArray<oCVisualFX*>& list, F f) {
    // Three children allow 28 calls, enough for several restarts.
    int budget = 4 * list.GetNum() + 16;
    for (int i = 0; i < list.GetNum() && budget > 0; ++i, --budget) {
        oCVisualFX* child = list[i];
        if (!child || child == &fx) continue;
        const int before = list.GetNum();
        // The child may leave the list and lose its last other reference during the call.
        child->AddRef();
        f(*child);
        child->Release();
        // The loop's increment turns -1 into 0. Children already called can be called again, which
        // Stop ignores once a child is past the cast state.
        if (list.GetNum() != before) i = -1;
    }
}

} // namespace

// ---- participants -------------------------------------------------------------------------------

void oCVisualFX::SetOrigin(zCVob* v) {
    if (v == origin) return;
    Hold(origin, v, this);
    // a node belongs to the model of the origin it was found on
    originNode = nullptr;
    // The origin's model is sped up against the slowed game: a text of 0.5 at a motion factor of
    // 0.25 gives a time scale of 2. A factor of 0 would divide by zero and is skipped.
    if ((fxFlags & kFlagSlowTime) && ztimer.GetMotionFactor() != 0)
        if (zCModel* model = ModelOf(v)) model->timeScale = USERTEXT[1].ToFloat() / ztimer.GetMotionFactor();
    // The path starts at the origin, so it is computed anew before the children hear of the
    // change.
    CalcTrajectory(0);
    ForEachChild(*this, [v](oCVisualFX& child) { child.SetOrigin(v); });
}

void oCVisualFX::SetInflictor(zCVob* v) {
    if (v == inflictor) return;
    Hold(inflictor, v, this);
    ForEachChild(*this, [v](oCVisualFX& child) { child.SetInflictor(v); });
}

void oCVisualFX::SetTarget(zCVob* v) {
    if (v == target) return;
    // The box drawn around the old target is switched off while its reference is still held.
    if (target && showTarget) target->SetDrawBBox3D(0);
    Hold(target, v, nullptr);
    targetNode = nullptr;
    if (v) {
        // Set only for a real vob. Clearing the target leaves targetPos as it was, which Init with
        // a position relies on.
        targetPos = v->GetPositionWorld();
        zCModel* model = ModelOf(v);
        if (model && !EMTRJENDNODE.IsEmpty()) targetNode = model->SearchNode(Upper(EMTRJENDNODE));
    }
    CalcTrajectory(0);
    ForEachChild(*this, [v](oCVisualFX& child) { child.SetTarget(v); });
}

void oCVisualFX::SetTarget(const zVEC3& pos) {
    targetPos = pos;
    // A fixed position replaces a target vob, which would otherwise override it in a missile's
    // movement.
    Hold(target, nullptr, nullptr);
    targetNode = nullptr;
    CalcTrajectory(0);
    ForEachChild(*this, [&pos](oCVisualFX& child) { child.SetTarget(pos); });
}

// ---- keys, sound and invest effects -------------------------------------------------------------

void oCVisualFX::SelectKey(const zSTRING& word) {
    // Without such a key the effect goes on with the current one, so a script need not define a
    // key for each phase.
    const int index = FindKey(word);
    if (index < 0) return;
    // Set here as well because UpdateFXByEmitterKey returns early for the key already active.
    lastSetKey = emitterKeys[index];
    UpdateFXByEmitterKey(emitterKeys[index]);
}

void oCVisualFX::StartSound() {
    if (!sound || !zsound) return;
    zCSoundSystem::zTSound3DParams params;
    params.SetDefaults();
    params.ambient = SFXAMBIENT;
    // The handle is kept so that Reset can stop the sound.
    soundHandle = zsound->PlaySound3D(sound, this, 7, &params);
}

// Starts the two invest effects, each once, guarded by its own flag. InvestNext and SetLevel call
// it at each level, so the one at the target still starts later if there was no target at first.
void oCVisualFX::InitInvestFX() {
    if (chargeFXOrigin && !(fxFlags & kFlagOriginInvestInit)) {
        fxFlags |= kFlagOriginInvestInit;
        // Damage and spell type go in before Init, which already uses the spell type for placing
        // and for telling the NPC.
        chargeFXOrigin->SetDamage(damage);
        chargeFXOrigin->SetDamageType(damageType);
        chargeFXOrigin->SetSpellType(spellType);
        chargeFXOrigin->Init(origin, target, inflictor);
    }
    // at the target, aimed back at the caster
    if (chargeFXTarget && target && !(fxFlags & kFlagTargetInvestInit)) {
        fxFlags |= kFlagTargetInvestInit;
        chargeFXTarget->SetDamage(damage);
        chargeFXTarget->SetDamageType(damageType);
        chargeFXTarget->SetSpellType(spellType);
        chargeFXTarget->Init(target, origin, origin);
    }
}

void oCVisualFX::StopInvestFX() {
    // Runs once, and not before the invest state. Cast calls it before it sets its own state, so a
    // cast straight from Init (state 2) leaves these effects for Stop, which arrives in state 4.
    if ((fxFlags & kFlagInvestStopped) || fxState < 3) return;
    fxFlags |= kFlagInvestStopped;
    for (oCVisualFX** charge : {&chargeFXOrigin, &chargeFXTarget}) {
        if (!*charge) continue;
        (*charge)->Stop(1);
        (*charge)->Release();
        *charge = nullptr;
    }
}

void oCVisualFX::EndSlowTime() {
    // Undoes both halves together: the game's motion factor and the time scale SetOrigin gave the
    // origin's model.
    ztimer.SetMotionFactor(1.0f);
    if (zCModel* model = ModelOf(origin)) model->timeScale = 1.0f;
}

// ---- placing ------------------------------------------------------------------------------------

bool oCVisualFX::InitEffect() {
    // Wakes the effect and, on the first call, puts it into a world and sets up its visual, light
    // and collision. Later calls return early by the flag until Reset clears it. False means there
    // was no world to join.
    if (GetSleeping()) SetSleeping(0);
    if (fxFlags & kFlagPlaced) return true;
    // refused once: it stays out of every world
    if (fxFlags & kFlagKilled) return false;
    if (!GetHomeWorld()) {
        // The world is looked for at the origin, then the parent, the root and at last the
        // camera's vob. The pose comes from the same source and is set before the effect is added.
        zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
        if (origin && origin->GetHomeWorld()) {
            if (dynamic_cast<zCDecal*>(GetVisual()))
                SetTrafoObjToWorld(PoseFacingCamera(GetTrafoObjToWorld()));
            else
                SetTrafoObjToWorld(originNode ? origin->GetTrafoModelNodeToWorld(originNode)
                                              : origin->GetTrafoObjToWorld());
            origin->GetHomeWorld()->AddVob(this);
        } else if (parent && parent->GetHomeWorld()) {
            SetTrafoObjToWorld(parent->GetTrafoObjToWorld());
            parent->GetHomeWorld()->AddVob(this);
        } else if (root && root->GetHomeWorld()) {
            SetTrafoObjToWorld(root->GetTrafoObjToWorld());
            root->GetHomeWorld()->AddVob(this);
        } else if (camVob && camVob->GetHomeWorld()) {
            zERR_WARNING("C: oCVisualFX :: InitEffect(): vob not in world!");
            // With only the camera to go by, the effect appears 300 units in front of it.
            SetPositionWorld(camVob->GetPositionWorld() + camVob->GetAtVectorWorld() * 300.0f);
            camVob->GetHomeWorld()->AddVob(this);
        } else {
            // nowhere to show it: the effect is finished, not the game
            zERR_WARNING("C: oVisFX(oCVisualFX::Open): vob not in world");
            // Both flags make IsFinished return 1, so nobody waits for an effect that was not
            // shown.
            fxFlags |= kFlagEnded | kFlagKilled;
            return false;
        }
    }
    SetVobName(fxName + " Vob");
    SetSleepingMode(zVOB_AWAKE);
    SetPhysicsEnabled(0);
    SetVisualByString(VISNAME);
    // As a child of the effect the light moves along with it. One that is already in a world stays
    // as it is.
    if (light && !light->GetHomeWorld()) {
        light->SetPositionWorld(GetPositionWorld());
        GetHomeWorld()->AddVobAsChild(light, this);
    }
    fxFlags |= kFlagPlaced;
    // Spell types listed here make the effect a projectile; others keep the setting they had.
    switch (spellType) {
    case 2:
    case 6:
    case 19:
    case 20:
    case 23:
    case 26:
    case 30:
    case 33:
    case 34:
    case 36:
    case 43:
        SetIsProjectile(1);
        break;
    case 38:
        // Type 38 is a projectile unless its visual's name contains "_SPREAD".
        if (!VISNAME.Contains("_SPREAD")) SetIsProjectile(1);
        break;
    default:
        break;
    }
    SetCollisionEnabled(EMCHECKCOLLISION);
    const int pending = GetPendingRequest();
    // Cleared before it is carried out, because the calls below may store a request of their own.
    // Init also recognises by the cleared slot that a request was met.
    SetPendingRequest(kPendingNone);
    if (pending == kPendingInvestNext)
        InvestNext();
    else if (pending != kPendingNone)
        SetLevel(pending);
    const float motion = ztimer.GetMotionFactor();
    // Total time is divided by the motion factor: 100 at a factor of 0.5 gives 200. A factor of 0
    // falls back to the undivided time.
    startTime = motion != 0 ? ztimer.GetTotalTimeF() / motion : ztimer.GetTotalTimeF();
    return true;
}

void oCVisualFX::SetShowVisual(int show) {
    // An earthquake, a screen effect or a field-of-view morph counts as shown too, so showing such
    // an effect again does not create it twice.
    const bool shown = GetVisual() || earthquakeVob || screenFXVob || (fxFlags & kFlagFovMorph);
    if (show && !shown) {
        lastVisual = nullptr;
        SetVisualByString(VISNAME);
    } else if (!show && GetVisual()) {
        zCVob::SetVisual(static_cast<zCVisual*>(nullptr));
        lastVisual = nullptr;
    }
    ForEachChild(*this, [show](oCVisualFX& child) { child.SetShowVisual(show); });
    if (show)
        fxFlags |= kFlagShown;
    else
        fxFlags &= ~kFlagShown;
}

// ---- the end of an effect -----------------------------------------------------------------------

int oCVisualFX::IsFinished() {
    if (fxFlags & (kFlagEnded | kFlagKilled)) return 1;
    zCVisual* visual = GetVisual();
    // Without a visual the effect is finished only if the script names none and no auxiliary vob
    // is at work. One whose named visual is merely hidden is not finished.
    if (!visual) return VISNAME.IsEmpty() && !earthquakeVob && !screenFXVob ? 1 : 0;
    if (auto* pfx = dynamic_cast<zCParticleFX*>(visual)) return pfx->CalcIsDead();
    return visual->GetVisualDied();
}

int oCVisualFX::IsLooping() {
    if (IsFinished()) return 0;
    if (auto* pfx = dynamic_cast<zCParticleFX*>(GetVisual()); pfx && pfx->outputStopped) return 0;
    // A lifetime of -1 marks an effect without an end. A finished effect, or one whose particle
    // output was stopped, no longer counts as looping.
    return EMFXLIFETIME == -1.0f ? 1 : 0;
}

// The effect and its children on trajectories of their own must all be killed. Children sharing
// its trajectory are not asked.
int oCVisualFX::CanBeDeleted() {
    if (!(fxFlags & kFlagKilled)) return 0;
    for (oCVisualFX* child : ownTrjChildren)
        if (child && !(child->fxFlags & kFlagKilled)) return 0;
    return 1;
}

// ---- phases -------------------------------------------------------------------------------------

void oCVisualFX::Open() {
    // Only a fresh or reset effect opens, so a second call does nothing.
    if (fxState >= 1) return;
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell open: " + VISNAME + " ,ptr: " + Address(this));
    InitEffect();
    SelectKey("OPEN");
    ForEachChild(*this, [](oCVisualFX& child) { child.Open(); });
    fxState = 1;
}

void oCVisualFX::Init(zCVob* org, zCVob* trg, zCVob* inf) {
    // Allowed up to the invest state and ignored from the cast on. A repeated call, in state 2 or
    // 3, changes the participants but keeps the key, the level and the state.
    if (fxState >= 4) return;
    const bool again = fxState == 2 || fxState == 3;
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: Spell init with vob as target " + VISNAME);
    // The old target's invest effect is stopped and replaced. The next invest level starts the new
    // one.
    if (again && chargeFXTarget) {
        chargeFXTarget->Stop(1);
        chargeFXTarget->Release();
        chargeFXTarget = nullptr;
        // made again for the new target, and initialised on it
        fxFlags &= ~kFlagTargetInvestInit;
        CreateInvestFX();
    }
    SetOrigin(org);
    SetTarget(trg);
    // Without an inflictor the origin answers for the effect.
    SetInflictor(inf ? inf : org);
    // The nodes are looked up after the setters, since SetOrigin clears originNode when the origin
    // changes. The trajectory is computed again further down with the nodes known.
    if (zCModel* model = ModelOf(origin); model && !EMTRJSTARTNODE.IsEmpty())
        originNode = model->SearchNode(Upper(EMTRJSTARTNODE));
    if (zCModel* model = ModelOf(target); model && !EMTRJENDNODE.IsEmpty()) {
        targetNode = model->SearchNode(Upper(EMTRJENDNODE));
        if (showTarget) target->SetDrawBBox3D(1);
    }

    const bool pending = GetPendingRequest() != kPendingNone;
    InitEffect();
    // SetLevel(3) before the effect has a world only stores 3; InitEffect then carries it out and
    // clears the slot. This remembers that, so that the level is not set back to 0 below.
    const bool carriedOut = pending && GetPendingRequest() == kPendingNone && GetHomeWorld();

    if (!origin) {
        zERR_WARNING("C: oCVisualFX::Init() origin vob is NULL");
        // The place vob gives the effect an origin to work from. SetOrigin takes a reference of
        // its own, so the one from MakePlaceVob is released.
        zCVob* place = MakePlaceVob(GetTrafoObjToWorld());
        if (zCWorld* world = GetHomeWorld()) world->AddVob(place);
        SetOrigin(place);
        place->Release();
    }

    if (!again) {
        SelectKey("INIT");
        // While the start delay has not passed, the sound is not started here.
        if (age >= EMFXSTARTDELAY) StartSound();
        // a level asked for before the effect was placed stays
        if (!carriedOut) SetLevelBits(0);
        fxState = 2;
    }

    // With a shared trajectory the effect begins at its parent's pose, otherwise at the start of
    // its own path.
    if ((fxFlags & kFlagSharedTrj) && parent) {
        SetTrafoObjToWorld(parent->GetTrafoObjToWorld());
    } else if (!(fxFlags & kFlagSharedTrj)) {
        CalcTrajectory(0);
        // a spline of a single key has no curve: the key itself
        if ((trajectory.mode & zTRJ_SPLINE) && !trajectory.spline && trajectory.GetNumKeys() > 0)
            SetTrafoObjToWorld(trajectory.GetKey(0));
        else if (trajectory.GetNumKeys() > 0)
            SetTrafoObjToWorld(trajectory.Interpolate(0));
    }

    // An NPC as origin is told of the magic unless it is the inflictor too. An inflictor that is
    // no NPC is passed as null.
    if (auto* npc = dynamic_cast<oCNpc*>(origin); npc && SENDSASSESSMAGIC) {
        oCNpc* caster = dynamic_cast<oCNpc*>(inflictor);
        if (caster != npc) npc->AssessMagic_S(caster, spellType);
    }
    AdjustShapeToOrigin();
    // The children get the arguments as given, so with a null inflictor each falls back to the
    // origin itself.
    ForEachChild(*this, [org, trg, inf](oCVisualFX& child) { child.Init(org, trg, inf); });
}

void oCVisualFX::Init(zCVob* org, const zVEC3& pos) {
    if (fxState > 2) return;
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell init with position as target " + VISNAME);
    // The order matters: with the target cleared first, SetTarget(nullptr) inside the Init below
    // finds nothing to change and the position set here survives.
    SetTarget(static_cast<zCVob*>(nullptr));
    targetPos = pos;
    Init(org, nullptr, org);
}

// Compares the lists entry by entry, so another order counts as a new list. Returns 1 when the new
// list was taken and 0 when it is the same, as two empty ones are.
int oCVisualFX::TakeTrjVobs(const zCArray<zCVob*>& vobs) {
    bool same = vobs.GetNum() == trjVobs.GetNum();
    for (int i = 0; same && i < vobs.GetNum(); ++i)
        same = vobs[i] == trjVobs[i];
    if (same) return 0;
    // New vobs are referenced before the old ones are released, so a vob in both lists is not
    // destroyed in between.
    for (zCVob* vob : vobs)
        if (vob) vob->AddRef();
    for (zCVob* vob : trjVobs)
        if (vob) vob->Release();
    trjVobs = vobs;
    return 1;
}

void oCVisualFX::Init(const zCArray<zCVob*>& vobs) {
    if (fxFlags & kFlagPlaced) return;
    if (!TakeTrjVobs(vobs)) return;
    zCVob* first = vobs.GetNum() > 0 ? vobs[0] : nullptr;
    SetOrigin(first);
    // Only the first two vobs take part, as origin and target; further ones are merely held.
    Init(first, vobs.GetNum() > 1 ? vobs[1] : nullptr, nullptr);
}

void oCVisualFX::InvestNext() {
    if (fxState > 3) return;
    if (!GetHomeWorld()) {
        // There is one slot, so a later request replaces this one. InitEffect carries it out once
        // a world is found.
        SetPendingRequest(kPendingInvestNext);
        return;
    }
    // Levels stop at 20. A call at 20 still restarts keyTime and passes the phase on.
    SetLevelBits(GetLevelBits() + 1 > 20 ? 20 : GetLevelBits() + 1);
    keyTime = 0;
    const int level = GetLevelBits();
    if (LogsPhases())
        zERR_MESSAGE(10, 0, "C: VIS: Spell invest next level:" + zSTRING(level) + " : " + VISNAME);
    // Comes before the calls on the invest effects, which must be initialised before they take a
    // level.
    InitInvestFX();
    if (chargeFXTarget) chargeFXTarget->InvestNext();
    if (chargeFXOrigin) chargeFXOrigin->InvestNext();
    SelectKey("INVEST_" + zSTRING(level));
    ForEachChild(*this, [](oCVisualFX& child) { child.InvestNext(); });
    fxState = 3;
}

void oCVisualFX::SetLevel(int level) {
    if (level == 0 || fxState > 3) return;
    // 25 becomes 20. A negative level becomes 0 and is ignored like 0 itself.
    const int clamped = level > 20 ? 20 : level < 0 ? 0 : level;
    if (clamped == 0) return;
    if (!GetHomeWorld()) {
        SetPendingRequest(clamped);
        return;
    }
    SetLevelBits(clamped);
    // The size blend of the new level's key starts from its beginning.
    keyTime = 0;
    if (LogsPhases())
        zERR_MESSAGE(10, 0, "C: VIS: Spell invest next level:" + zSTRING(clamped) + " : " + VISNAME);
    InitInvestFX();
    // Invest effects and children get the level as asked for and limit it themselves.
    if (chargeFXTarget) chargeFXTarget->SetLevel(level);
    if (chargeFXOrigin) chargeFXOrigin->SetLevel(level);
    SelectKey("INVEST_" + zSTRING(clamped));
    ForEachChild(*this, [level](oCVisualFX& child) { child.SetLevel(level); });
    fxState = 3;
}

void oCVisualFX::Cast(int) {
    if (fxState > 3) return;
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell cast " + VISNAME + " ,ptr: " + Address(this));
    InitEffect();
    SelectKey("CAST");
    ForEachChild(*this, [](oCVisualFX& child) { child.Cast(1); });
    // The blend towards the cast size starts at the size now reached. This is repeated here
    // because without a CAST key, UpdateFXByEmitterKey does not do it.
    visScaleFrom = visScaleTo;
    keyTime = 0;
    // The cast goal builds on the size reached and not on the base size: 20 with a key scale of
    // 1.5 grows to 30.
    if (lastSetKey) visScaleCastTo = visScaleTo * lastSetKey->KEYVISSIZESCALE;
    // While the start delay runs, the earthquake and the screen blend are not triggered here.
    if (age >= EMFXSTARTDELAY) {
        if (earthquakeVob) earthquakeVob->OnTrigger(nullptr, nullptr);
        StartScreenBlend(0);
    }
    StopInvestFX();
    fxState = 4;
}

void oCVisualFX::Stop(int arg) {
    if (fxState > 4) return;
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell stop: " + VISNAME + " ,ptr: " + Address(this));
    // Children or the removal from the world may drop the last other reference, so the effect
    // holds itself until the end.
    AddRef();
    // The children stop first, through the restarting walk because a stopped child may leave the
    // list.
    WalkRestarting(*this, sharedTrjChildren, [arg](oCVisualFX& child) { child.Stop(arg); });
    WalkRestarting(*this, ownTrjChildren, [arg](oCVisualFX& child) { child.Stop(arg); });
    SelectKey("STOP");
    StopInvestFX();
    // Set before EndEffect, so a Stop arriving during it returns at once.
    fxState = 5;
    EndEffect(1);
    Release();
}

// No state test here: a collision ends the effect in whichever phase it is. Only children on the
// shared trajectory collide with it; those on their own keep going.
void oCVisualFX::Collide(int arg) {
    AddRef();
    WalkRestarting(*this, sharedTrjChildren, [arg](oCVisualFX& child) { child.Collide(arg); });
    SelectKey("COLLIDE");
    fxState = 6;
    EndEffect(arg);
    Release();
}

// With 0 only the visual is hidden and the effect is not marked as ended. Otherwise a sleeping
// effect leaves the world at once, and an awake one gets the flag that makes IsFinished return 1.
void oCVisualFX::EndEffect(int arg) {
    if (fxFlags & kFlagSlowTime) EndSlowTime();
    SetCollDetStat(0);
    SetCollDetDyn(0);
    if (!arg) {
        SetShowVisual(0);
    } else if (GetSleeping()) {
        RemoveVobFromWorld();
    } else {
        fxFlags |= kFlagEnded;
    }
}

// Uses up one reference of the caller, who must not touch the effect afterwards unless holding
// another.
void oCVisualFX::Kill() {
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell kill: " + VISNAME + " ,ptr: " + Address(this));
    AddRef();
    // each child lets go of the list's reference itself
    for (zCArray<oCVisualFX*>* list : {&sharedTrjChildren, &ownTrjChildren}) {
        // The list is copied and emptied first, so a dying child does not find itself in it and
        // its reference is not released twice.
        const zCArray<oCVisualFX*> children = *list;
        list->DeleteList();
        for (oCVisualFX* child : children) {
            if (!child || child == this) continue;
            // A child can live on through references held elsewhere, and would then point at a
            // destroyed parent or root.
            child->parent = nullptr;
            if (child->root == this) child->root = nullptr;
            child->Kill();
        }
    }
    for (oCVisualFX** charge : {&chargeFXOrigin, &chargeFXTarget}) {
        oCVisualFX* fx = *charge;
        *charge = nullptr;
        // Kill uses up the reference the member held, so no Release follows.
        if (fx) fx->Kill();
    }
    // Must come before CheckDeletion, since CanBeDeleted refuses an effect without this flag.
    fxFlags |= kFlagKilled;
    CheckDeletion();
    RemoveVobFromWorld();
    Release();
    // the caller's reference
    Release();
}

// Takes the effect back to state 0 so that it can be opened again. With the placed flag gone, the
// next InitEffect sets up visual, light and collision anew.
void oCVisualFX::Reset() {
    if (LogsPhases()) zERR_MESSAGE(10, 0, "C: VIS: Spell reset: " + VISNAME);
    fxFlags &= ~kFlagPlaced;
    if (light) light->RemoveVobFromWorld();
    if (sound && soundHandle && zsound) zsound->StopSound(soundHandle);
    if (chargeFXOrigin) chargeFXOrigin->Reset();
    if (chargeFXTarget) chargeFXTarget->Reset();
    // Clearing the participants releases their references and passes the change on to the
    // children, before these are reset themselves.
    SetTarget(static_cast<zCVob*>(nullptr));
    SetOrigin(nullptr);
    SetInflictor(nullptr);
    ForEachChild(*this, [](oCVisualFX& child) { child.Reset(); });
    fadeTime = damageTimer = easeFraction = reaimTimer = keyTime = lifeAge = 0;
    fxState = 0;
    // The invest effects may be initialised again in the next run, with its new participants.
    fxFlags &= ~(kFlagOriginInvestInit | kFlagTargetInvestInit);
    // A level stored for the old run must not be carried out in the next one.
    SetPendingRequest(kPendingNone);
}
