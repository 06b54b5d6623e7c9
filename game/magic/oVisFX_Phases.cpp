// The effect's participants (origin, target, inflictor) with their forwarding to the children,
// the collision candidates, the queries of its end, and the phases as far as the effect's values
// need them: each phase keeps its guard and its state; what a phase starts (keys, sound, light,
// placing in the world) is the life cycle's.
#include "game/magic/oVisFX.h"

#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModelInstance.h"

namespace {

// Stores v in slot with one reference (none on the effect itself).
void Hold(zCVob*& slot, zCVob* v, const zCVob* self) {
    // The old reference goes before the new one is taken, so callers must first rule out that v is
    // already in the slot: its last reference could be lost here. Leaving out self keeps an effect
    // from holding itself alive.
    if (slot && slot != self) slot->Release();
    slot = v;
    if (v && v != self) v->AddRef();
}

zCModel* ModelOf(zCVob* vob) {
    return vob ? dynamic_cast<zCModel*>(vob->GetVisual()) : nullptr;
}

// Skipping the effect itself matters because the setters call themselves on each child; an effect
// listed among its own children would recurse without end.
template <class F> void ForEachChild(oCVisualFX& fx, F f) {
    for (oCVisualFX* child : fx.ownTrjChildren)
        if (child && child != &fx) f(*child);
    for (oCVisualFX* child : fx.sharedTrjChildren)
        if (child && child != &fx) f(*child);
}

} // namespace

// ---- participants -------------------------------------------------------------------------------

void oCVisualFX::SetOrigin(zCVob* v) {
    // Besides saving work, this test ends the forwarding when a child leads back here, since the
    // slot is filled before the children are told.
    if (v == origin) return;
    Hold(origin, v, this);
    // Dividing by the motion factor offsets the slowed time for this model: a USERTEXT[1] of 1 at
    // a factor of 0.5 gives a time scale of 2. A factor of 0 is left out as it cannot divide.
    if ((fxFlags & kFlagSlowTime) && ztimer.GetMotionFactor() != 0)
        if (zCModel* model = ModelOf(v)) model->timeScale = USERTEXT[1].ToFloat() / ztimer.GetMotionFactor();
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
    // The box must be switched off while the old target is still held; after Hold it may be gone.
    if (target && showTarget) target->SetDrawBBox3D(0);
    // With null as self, an effect that is its own target is counted like any other vob.
    Hold(target, v, nullptr);
    // a node belongs to the model of the target it was found on
    targetNode = nullptr;
    // A null target leaves targetPos as it was, which the Init with a position relies on.
    if (v) {
        targetPos = v->GetPositionWorld();
        zCModel* model = ModelOf(v);
        if (model && !EMTRJENDNODE.IsEmpty()) {
            zSTRING node = EMTRJENDNODE;
            node.Upper();
            targetNode = model->SearchNode(node);
        }
    }
    CalcTrajectory(0);
    ForEachChild(*this, [v](oCVisualFX& child) { child.SetTarget(v); });
}

// A bare position has no vob to hold and no node to follow, so both are dropped and targetPos
// alone describes the target.
void oCVisualFX::SetTarget(const zVEC3& pos) {
    targetPos = pos;
    Hold(target, nullptr, nullptr);
    targetNode = nullptr;
    CalcTrajectory(0);
    ForEachChild(*this, [&pos](oCVisualFX& child) { child.SetTarget(pos); });
}

// ---- collision candidates -----------------------------------------------------------------------

void oCVisualFX::SetCollisionCandidates(const zCArray<zCVob*>& vobs) {
    // New references come before the old ones go, so a vob in both lists never drops to zero in
    // between. Null entries stay in the list uncounted.
    for (zCVob* vob : vobs)
        if (vob) vob->AddRef();
    for (zCVob* vob : collisionCandidates)
        if (vob) vob->Release();
    collisionCandidates = vobs;
}

void oCVisualFX::GetCollisionCandidates(zCArray<zCVob*>& out) {
    out = collisionCandidates;
}

int oCVisualFX::GetCollidedCandidates(zCArray<zCVob*>& out) {
    // Without a collided candidate, out keeps its former content; callers must look at the result
    // first.
    if (collidedCandidates.IsEmpty()) return 0;
    out = collidedCandidates;
    return 1;
}

int oCVisualFX::CanThisCollideWith(zCVob* vob) {
    if (!EMCHECKCOLLISION || !vob || !vob->GetVisual() || vob == origin || vob == inflictor || vob == this)
        return 0;
    return 1;
}

// ---- the end of an effect -----------------------------------------------------------------------

int oCVisualFX::IsFinished() {
    if (fxFlags & (kFlagEnded | kFlagKilled)) return 1;
    zCVisual* visual = GetVisual();
    // A named visual that is not there yet does not count as finished; nor does an effect whose
    // earthquake or screen effect still exists.
    if (!visual) return VISNAME.IsEmpty() && !earthquakeVob && !screenFXVob ? 1 : 0;
    if (auto* pfx = dynamic_cast<zCParticleFX*>(visual)) return pfx->CalcIsDead();
    return visual->GetVisualDied();
}

int oCVisualFX::IsLooping() {
    if (IsFinished()) return 0;
    // A particle effect whose output has stopped is running out, so it no longer loops even with
    // the endless lifetime of -1.
    if (auto* pfx = dynamic_cast<zCParticleFX*>(GetVisual()); pfx && pfx->outputStopped) return 0;
    return EMFXLIFETIME == -1.0f ? 1 : 0;
}

int oCVisualFX::CanBeDeleted() {
    // Having ended is not enough: the effect and its own children must all be killed. Shared
    // children are not asked.
    if (!(fxFlags & kFlagKilled)) return 0;
    for (oCVisualFX* child : ownTrjChildren)
        if (child && !(child->fxFlags & kFlagKilled)) return 0;
    return 1;
}

// ---- phases -------------------------------------------------------------------------------------

void oCVisualFX::Open() {
    // fxState runs from 1 opened over 2 initialised, 3 invested, 4 cast and 5 stopped to 6
    // collided. The guards keep a late call from turning an effect back to an earlier phase.
    if (fxState < 1) fxState = 1;
}

void oCVisualFX::Init(zCVob* org, zCVob* trg, zCVob* inf) {
    if (fxState >= 4) return;
    SetOrigin(org);
    SetTarget(trg);
    SetInflictor(inf ? inf : org);
    if (fxState < 2) fxState = 2;
}

void oCVisualFX::Init(zCVob* org, const zVEC3& pos) {
    if (fxState > 2) return;
    // The order matters: with the vob target already null, the SetTarget inside the next Init
    // returns at once and pos survives in targetPos.
    SetTarget(static_cast<zCVob*>(nullptr));
    targetPos = pos;
    Init(org, nullptr, org);
}

void oCVisualFX::Init(const zCArray<zCVob*>& vobs) {
    if (fxFlags & kFlagPlaced) return;
    bool same = vobs.GetNum() == trjVobs.GetNum();
    for (int i = 0; same && i < vobs.GetNum(); ++i)
        same = vobs[i] == trjVobs[i];
    if (same) return;
    // As with the candidates, references are taken before they are given up, because the two lists
    // may share vobs.
    for (zCVob* vob : vobs)
        if (vob) vob->AddRef();
    for (zCVob* vob : trjVobs)
        if (vob) vob->Release();
    trjVobs = vobs;
    zCVob* first = vobs.GetNum() > 0 ? vobs[0] : nullptr;
    // Setting the origin here makes it follow the list even after the cast, when Init refuses. The
    // second entry becomes the target, and the null inflictor falls back to the first entry.
    SetOrigin(first);
    Init(first, vobs.GetNum() > 1 ? vobs[1] : nullptr, nullptr);
}

void oCVisualFX::InvestNext() {
    if (fxState > 3) return;
    // Without a world the step is only noted as a pending request, and level and phase stay
    // unchanged.
    if (!GetHomeWorld()) {
        SetPendingRequest(kPendingInvestNext);
        return;
    }
    // At level 20 the level stays, but the key time still starts again.
    SetLevelBits(GetLevelBits() + 1 > 20 ? 20 : GetLevelBits() + 1);
    keyTime = 0;
    fxState = 3;
}

void oCVisualFX::SetLevel(int level) {
    if (level == 0 || fxState > 3) return;
    // A level of 25 becomes 20 and -3 becomes 0, while a plain 0 was already turned away above.
    const int clamped = level > 20 ? 20 : level < 0 ? 0 : level;
    if (!GetHomeWorld()) {
        SetPendingRequest(clamped);
        return;
    }
    SetLevelBits(clamped);
    keyTime = 0;
    fxState = 3;
}

void oCVisualFX::Cast(int) {
    if (fxState > 3) return;
    fxState = 4;
}

void oCVisualFX::Stop(int) {
    if (fxState > 4) return;
    fxState = 5;
}

void oCVisualFX::Collide(int) {
    // Unlike the other phases this has no guard: a collision counts even after Stop, and then bars
    // Init, Cast and Stop until Reset.
    fxState = 6;
}

void oCVisualFX::Kill() {
    fxFlags |= kFlagKilled;
    // The flag is set first so that the effect already reads as finished during its removal.
    // Release comes last because it may destroy the object; no member may be touched after it.
    RemoveVobFromWorld();
    Release();
}

void oCVisualFX::Reset() {
    fxFlags &= ~(kFlagPlaced | kFlagOriginInvestInit | kFlagTargetInvestInit);
    SetPendingRequest(kPendingNone);
    // Clearing the participants gives their references back and passes the null on to the
    // children. State 0 at the end lets the phases begin again from Open.
    SetTarget(static_cast<zCVob*>(nullptr));
    SetOrigin(nullptr);
    SetInflictor(nullptr);
    fadeTime = damageTimer = easeFraction = reaimTimer = keyTime = lifeAge = 0;
    fxState = 0;
}

void oCVisualFX::ReportCollision(const zCCollisionReport&) {}

void oCVisualFX::CollisionResponse(const zVEC3&, int) {}

void oCVisualFX::OnTick() {
    zCEffect::OnTick();
}
