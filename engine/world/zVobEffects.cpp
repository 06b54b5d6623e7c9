/*
 * Implements vobs that react to triggers or to contact with other vobs. Trigger events start a
 * camera tremor, a particle effect or an animation, while touch events lead to damage messages or
 * to an animation with sound. Particle and lens flare work goes through one shared hook table
 * whose entries may be null, so each call is guarded. The touch vobs take their state from
 * touchList: contact starts a timer or wakes the vob, and later timer or tick calls go on until
 * the list is empty. Archive and Unarchive pair up by key names, and derived state such as flags,
 * cached sounds and resolved definitions is rebuilt after reading.
 */
#include "engine/world/zVobEffects.h"

#include "engine/base/zArchiver.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zEventMan.h"

#include <cmath>
#include <string>

zCLASS_DEFINITION_ABSTRACT(zCEffect, zCVob, 0, 0);
zCLASS_DEFINITION(zCEarthquake, zCEffect, 0, 0);
zCLASS_DEFINITION(zCPFXControler, zCEffect, 0, 0);
zCLASS_DEFINITION(zCVobAnimate, zCEffect, 0, 0);
zCLASS_DEFINITION(zCVobLensFlare, zCEffect, 0, 1);
zCLASS_DEFINITION(zCVobStair, zCVob, 0, 0);
zCLASS_DEFINITION(zCTouchDamage, zCEffect, 0, 1);
zCLASS_DEFINITION(zCTouchAnimate, zCEffect, 0, 0);
zCLASS_DEFINITION(zCTouchAnimateSound, zCTouchAnimate, 0, 0);

zTEffectHooks zCEffect::s_hooks;

namespace {

// Returns null for a missing visual or one of another class. The class check must come before the
// static_cast, which verifies nothing itself.
zCVisualAnimate* AsAnimated(zCVisual* v) {
    if (!v || !zCObject::CheckInheritance(&zCVisualAnimate::classDef, v->_GetClassDef())) return nullptr;
    return static_cast<zCVisualAnimate*>(v);
}

// Takes the box by value, so scaling never alters the vob's own bounding box.
zTBBox3D Scaled(zTBBox3D box, float factor) {
    box.Scale(factor);
    return box;
}

// Estimates a vector's length without a square root. The swaps bring the largest component into a,
// and the result is 15/16 of it plus 3/8 of the sum of the other two. For (300, 400, 0) that is
// 400 - 25 + 75 + 37.5 = 487.5, against an exact 500.
float LengthApprox(const zVEC3& d) {
    float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
    if (b > a) std::swap(a, b);
    if (c > a) std::swap(a, c);
    const float s = b + c;
    return a - a * 0.0625f + s * 0.25f + s * 0.125f;
}

// Shared setup of the touch vobs: dynamic collision detection stays on under a pass-through
// collision class, static detection is off, and rays ignore the vob.
void SetPassThrough(zCVob* vob) {
    vob->SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(1);
    vob->SetShowVisual(1);
    vob->traceRayIgnored = 1;
}

} // namespace

bool zIsParticleFX(const zCVisual* visual) {
    if (!visual) return false;
    // The class is looked up by its name, so this code needs no definition of it; while no such
    // class is registered, no visual counts as a particle effect.
    const zCClassDef* pfx = zCClassDef::GetClassDef("zCParticleFX");
    return pfx && zCObject::CheckInheritance(pfx, visual->_GetClassDef());
}

// ---- zCEarthquake -----------------------------------------------------------------------

zCEarthquake::zCEarthquake() {
    SetCollDetStat(0);
    SetCollDetDyn(0);
    SetShowVisual(0);
    SetStaticVob(1);
    traceRayIgnored = 1;
}

void zCEarthquake::OnTrigger(zCVob*, zCVob*) {
    if (zCCamera::activeCam)
        zCCamera::activeCam->AddTremor(GetPositionWorld(), radiusSquare, timeMSec, amplitude);
}

void zCEarthquake::OnUntrigger(zCVob* other, zCVob* instigator) {
    OnTrigger(other, instigator);
}

void zCEarthquake::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteGroupBegin("Earthquake");
    // The archive holds a plain radius, while memory holds its square: the default 40000 is
    // written as 200 and squared again on reading. Time likewise goes from 5000 ms to 5 s and
    // back.
    arc.WriteFloat("radius", std::sqrt(radiusSquare));
    arc.WriteFloat("timeSec", timeMSec * 0.001f);
    arc.WriteVec3("amplitudeCM", amplitude);
    arc.WriteGroupEnd("Earthquake");
}

void zCEarthquake::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    float radius = std::sqrt(radiusSquare);
    arc.ReadFloat("radius", radius);
    radiusSquare = radius * radius;
    float sec = timeMSec * 0.001f;
    arc.ReadFloat("timeSec", sec);
    timeMSec = sec * 1000.0f;
    arc.ReadVec3("amplitudeCM", amplitude);
}

// ---- zCPFXControler ---------------------------------------------------------------------

zCVisual* zCPFXControler::GetPFX() {
    if (zIsParticleFX(GetVisual())) return GetVisual();
    SetVisual(pfxName);
    // Checked again because the load by name may have left no visual, or one that is not a
    // particle effect.
    return zIsParticleFX(GetVisual()) ? GetVisual() : nullptr;
}

void zCPFXControler::OnTrigger(zCVob*, zCVob*) {
    zCVisual* pfx = GetPFX();
    if (!pfx) return;
    const zTEffectHooks& h = S_GetHooks();
    // The flag is the inverse of killVobWhenDone: with killVobWhenDone at 0, the effect is kept
    // alive after it finishes and can be triggered again. It is set before any particles are
    // created.
    if (h.pfxSetKeepAlive) h.pfxSetKeepAlive(pfx, !killVobWhenDone);
    if (h.pfxRestoreEmitterOutput) h.pfxRestoreEmitterOutput(pfx);
    if (h.pfxCreateParticles) h.pfxCreateParticles(pfx);
}

void zCPFXControler::OnUntrigger(zCVob*, zCVob*) {
    // Tests the current visual instead of calling GetPFX, so an untrigger never loads an effect
    // merely to stop it.
    if (!zIsParticleFX(GetVisual())) return;
    if (S_GetHooks().pfxStopEmitterOutput) S_GetHooks().pfxStopEmitterOutput(GetVisual());
}

void zCPFXControler::PostLoad() {
    if (pfxStartOn) OnTrigger(nullptr, nullptr);
}

void zCPFXControler::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteString("pfxName", pfxName);
    arc.WriteBool("killVobWhenDone", killVobWhenDone);
    arc.WriteBool("pfxStartOn", pfxStartOn);
}

void zCPFXControler::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("pfxName", pfxName);
    arc.ReadBool("killVobWhenDone", killVobWhenDone);
    arc.ReadBool("pfxStartOn", pfxStartOn);
    // Loading a saved game clears the start flag, so PostLoad does not start the effect there;
    // only a fresh level load does.
    if (arc.InSaveGame()) pfxStartOn = 0;
    // An empty name stays empty: ".PFX" alone names no effect.
    if (!pfxName.IsEmpty() && !pfxName.Contains(".PFX")) pfxName += ".PFX";
}

// ---- zCVobAnimate -----------------------------------------------------------------------

zCVobAnimate::zCVobAnimate() {
    SetCollDetStat(0);
    SetCollDetDyn(0);
    traceRayIgnored = 1;
}

void zCVobAnimate::StartAni() {
    // Set even when there is no animated visual yet, so that SetVisual can start the animation
    // once one arrives.
    isRunning = 1;
    if (zCVisualAnimate* ani = AsAnimated(GetVisual()))
        if (const zSTRING* name = ani->GetAnyAnimation()) {
            // The name is reached through a pointer obtained from the visual; a copy keeps the
            // argument independent of whatever StartAnimation does to that visual.
            const zSTRING copy(*name);
            ani->StartAnimation(copy);
        }
}

void zCVobAnimate::SetVisual(zCVisual* v) {
    zCVob::SetVisual(v);
    if (startOn || isRunning) StartAni();
}

void zCVobAnimate::OnTrigger(zCVob*, zCVob*) {
    StartAni();
}

void zCVobAnimate::OnUntrigger(zCVob*, zCVob*) {
    StopAni();
}

void zCVobAnimate::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteBool("startOn", startOn);
    if (arc.InSaveGame()) arc.WriteBool("isRunning", isRunning);
}

void zCVobAnimate::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    // Cleared first, so outside a saved game only startOn decides whether the animation starts.
    isRunning = 0;
    arc.ReadBool("startOn", startOn);
    const int saveGame = arc.InSaveGame();
    if (saveGame) arc.ReadBool("isRunning", isRunning);
    if (startOn || (saveGame && isRunning)) StartAni();
}

// ---- zCVobLensFlare ---------------------------------------------------------------------

zCVobLensFlare::zCVobLensFlare() {
    SetCollDetStat(0);
    SetCollDetDyn(0);
    traceRayIgnored = 1;
}

void zCVobLensFlare::SetLensFlareFXByName(const zSTRING& name) {
    // Reset before the lookup, so an empty or unknown name leaves no flare instead of the previous
    // one.
    lensflareFX = nullptr;
    if (name.IsEmpty()) return;
    // definitions are entered under their upper-case names
    zSTRING upper(name);
    upper.Upper();
    const zCClassDef* cls = zCClassDef::GetClassDef("zCLensFlareFX");
    if (cls) lensflareFX = cls->SearchHashTable(upper);
}

int zCVobLensFlare::Render(zTRenderContext& ctx) {
    const int result = zCVob::Render(ctx);
    if (lensflareFX && S_GetHooks().renderLensFlares) S_GetHooks().renderLensFlares(lensflareFX, this);
    return result;
}

void zCVobLensFlare::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    // The definition is stored by name, with an empty string for none; Unarchive resolves it again
    // through SetLensFlareFXByName.
    arc.WriteString("lensflareFX", lensflareFX ? lensflareFX->GetObjectName() : zSTRING());
}

void zCVobLensFlare::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    zSTRING name;
    arc.ReadString("lensflareFX", name);
    SetLensFlareFXByName(name);
    SetShowVisual(1);
}

// ---- zCTouchDamage ----------------------------------------------------------------------

zCTouchDamage::zCTouchDamage() {
    SetVobProperties();
}

void zCTouchDamage::SetVobProperties() {
    SetPassThrough(this);
}

void zCTouchDamage::SetVisual(zCVisual* v) {
    zCVob::SetVisual(v);
    SetVobProperties();
}

const char* zCTouchDamage::GetDamageTypeArcEnum(unsigned long index) {
    return index == 0 ? "damageTypeDefault" : nullptr;
}

void zCTouchDamage::FireDamageMessage(zCVob* vob) {
    // The hit position is the midpoint between the two vobs: x positions 0 and 100 give 50. A vob
    // without an event manager receives no damage.
    const zVEC3 hit = (GetPositionWorld() + vob->GetPositionWorld()) * 0.5f;
    if (zCEventManager* em = vob->GetEM()) em->OnDamage(this, this, damage, damageType, hit);
}

// The two modes scale different boxes. CT_BOX scales this vob's box and tests it against the
// toucher's; CT_POINT scales the toucher's box and looks for this vob's position in it, or for one
// of its particles.
int zCTouchDamage::TestCollType(zCVob* vob) {
    if (!vob) return 0;
    switch (damageCollType) {
    case CT_BOX:
        return Scaled(GetBBox3DWorld(), damageVolDownScale).IsIntersecting(vob->GetBBox3DWorld());
    case CT_POINT: {
        const zTBBox3D vol = Scaled(vob->GetBBox3DWorld(), damageVolDownScale);
        if (zIsParticleFX(GetVisual())) {
            zCArray<zVEC3> particles;
            if (S_GetHooks().pfxGetParticlePositions)
                S_GetHooks().pfxGetParticlePositions(GetVisual(), particles);
            for (const zVEC3& p : particles)
                if (vol.IsTrivIn(p)) return 1;
            // A particle effect with no particle inside the box does not hit; its vob position is
            // not tried instead.
            return 0;
        }
        return vol.IsTrivIn(GetPositionWorld());
    }
    default:
        return 0;
    }
}

void zCTouchDamage::ProcessToucher(zCVob* vob) {
    if (TestCollType(vob)) FireDamageMessage(vob);
}

void zCTouchDamage::OnTouch(zCVob* other) {
    if (!other) return;
    ProcessToucher(other);
    // The delay is in seconds and the timer in milliseconds, so 0.5 becomes 500. A timer already
    // running is left alone: a second toucher is hurt at once, then shares the existing rhythm
    // without pushing it back.
    if (damageRepeatDelaySec > 0 && !IsOnTimer()) SetOnTimer(damageRepeatDelaySec * 1000.0f);
}

void zCTouchDamage::OnTimer() {
    if (touchList.IsEmpty()) {
        SetSleeping(1);
        return;
    }
    // A damaged toucher may leave (or die) meanwhile: walk a held copy.
    zCArray<zCVob*> touchers;
    for (zCVob* v : touchList) {
        // The extra reference keeps each toucher valid until the whole pass is over, even if
        // damage to one vob removes another.
        v->AddRef();
        touchers.InsertEnd(v);
    }
    for (zCVob* v : touchers)
        ProcessToucher(v);
    for (zCVob* v : touchers)
        v->Release();
    // Each call schedules the next one, so the repetition ends when the delay is no longer
    // positive or the touch list is found empty.
    if (damageRepeatDelaySec > 0) SetOnTimer(damageRepeatDelaySec * 1000.0f);
}

void zCTouchDamage::OnUntouch(zCVob*) {
    if (touchList.IsEmpty()) SetSleeping(1);
}

void zCTouchDamage::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteGroupBegin("TouchDamage");
    arc.WriteFloat("damage", damage);
    arc.WriteGroupBegin("DamageType");
    // Bits are written under their names, from index 0 up to the first null name, and Unarchive
    // walks the same sequence. An override of GetDamageTypeArcEnum must therefore leave no gaps.
    for (unsigned long i = 0; i < 32; ++i) {
        const char* name = GetDamageTypeArcEnum(i);
        if (!name) break;
        arc.WriteBool(name, (damageType >> i) & 1);
    }
    arc.WriteGroupEnd("DamageType");
    arc.WriteFloat("damageRepeatDelaySec", damageRepeatDelaySec);
    arc.WriteFloat("damageVolDownScale", damageVolDownScale);
    arc.WriteEnum("damageCollType", "NONE;BOX;POINT", damageCollType);
    arc.WriteGroupEnd("TouchDamage");
}

void zCTouchDamage::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadFloat("damage", damage);
    int types = 0;
    unsigned long i = 0;
    for (; i < 32; ++i) {
        const char* name = GetDamageTypeArcEnum(i);
        if (!name) break;
        int on = 0;
        arc.ReadBool(name, on);
        if (on) types |= 1 << i;
    }
    // When the first index already has no name, nothing could be read and the type falls back to
    // 1. Otherwise the bits read are used, even if all are off and the result is 0.
    damageType = i == 0 ? 1 : types;
    arc.ReadFloat("damageRepeatDelaySec", damageRepeatDelaySec);
    arc.ReadFloat("damageVolDownScale", damageVolDownScale);
    arc.ReadEnum("damageCollType", damageCollType);
    SetVobProperties();
}

// ---- zCTouchAnimate ---------------------------------------------------------------------

zCTouchAnimate::zCTouchAnimate() {
    SetVobProperties();
}

zCTouchAnimate::~zCTouchAnimate() {
    ReleaseSound();
}

void zCTouchAnimate::SetVobProperties() {
    SetPassThrough(this);
}

// Clears the pointer after giving up the reference, so repeated calls are harmless and the next
// StartAni loads the sound anew.
void zCTouchAnimate::ReleaseSound() {
    if (touchSound) touchSound->Release();
    touchSound = nullptr;
}

void zCTouchAnimate::SetVisual(zCVisual* v) {
    zCVob::SetVisual(v);
    // Applied again after the base call, so the pass-through setup holds whatever a change of
    // visual does to the flags.
    SetVobProperties();
}

zSTRING zCTouchAnimate::GetSoundName() {
    if (!GetVisual()) return zSTRING();
    std::string name = GetVisual()->GetVisualName().ToStdString();
    const std::size_t slash = name.find_last_of("/\\:");
    // The folder goes first, so a dot in a folder name is not taken for an extension:
    // "a.b/door.3ds" becomes "door.3ds" and then "door".
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return zSTRING(name.c_str());
}

int zCTouchAnimate::IsTouching(zCVob* vob) {
    // Only the inner half-size box counts, so a vob that merely grazes the outer bounds starts
    // nothing.
    return Scaled(GetBBox3DWorld(), 0.5f).IsIntersecting(vob->GetBBox3DWorld());
}

void zCTouchAnimate::StartAni() {
    zCVisualAnimate* ani = AsAnimated(GetVisual());
    if (!ani) return;
    if (const zSTRING* name = ani->GetAnyAnimation()) {
        const zSTRING copy(*name);
        ani->StartAnimation(copy);
    }
    if (!zsound) return;
    if (!touchSound) {
        const zSTRING name = GetSoundName();
        touchSound = zsound->LoadSoundFX(name);
        // The second attempt covers names without an extension: "door" is tried as it stands, then
        // as "door.wav". A sound found is kept for later plays; a failed load is tried again at
        // the next start.
        if (!touchSound) touchSound = zsound->LoadSoundFX(name + ".wav");
    }
    if (touchSound) zsound->PlaySound3D(touchSound, this, 1, nullptr);
}

void zCTouchAnimate::StopAni() {
    zCVisualAnimate* ani = AsAnimated(GetVisual());
    if (!ani) return;
    if (const zSTRING* name = ani->GetAnyAnimation()) ani->StopAnimation(zSTRING(*name));
}

int zCTouchAnimate::IsAniActive() {
    zCVisualAnimate* ani = AsAnimated(GetVisual());
    if (!ani) return 0;
    const zSTRING* name = ani->GetAnyAnimation();
    return name && ani->IsAnimationActive(zSTRING(*name));
}

void zCTouchAnimate::OnTouch(zCVob* other) {
    if (!other) return;
    if (GetSleeping()) {
        zCCamera* cam = zCCamera::activeCam;
        // A sleeping vob ignores touches far from the camera's vob. Along a single axis the
        // estimate is 15/16 of the distance, so the cutoff there lies at 1600 units. Without a
        // camera or connected vob, the touch wakes it.
        if (cam && cam->connectedVob &&
            LengthApprox(cam->connectedVob->GetPositionWorld() - GetPositionWorld()) > 1500.0f)
            return;
    }
    SetSleeping(0);
}

void zCTouchAnimate::OnUntouch(zCVob*) {
    if (touchList.IsEmpty()) SetSleeping(1);
}

void zCTouchAnimate::OnTick() {
    // A running animation is left to finish, so it is neither restarted nor put to sleep halfway.
    if (IsAniActive()) return;
    if (touchList.IsEmpty()) {
        SetSleeping(1);
        return;
    }
    bool keepAwake = false;
    for (zCVob* v : touchList) {
        const zVEC3 vel = v->GetVelocity();
        // Compares the squared speed and so needs no root: (3, 1, 0) gives 10 and is too slow, (3,
        // 2, 0) gives 13 and passes. Resting contact thus does not replay the animation.
        if (vel.x * vel.x + vel.y * vel.y + vel.z * vel.z > 10.0f && IsTouching(v)) {
            StartAni();
            return;
        }
        // A toucher that is awake or under physics may still move in, so the vob stays awake for
        // it; if none is, it sleeps until another touch.
        if (v->GetPhysicsEnabled() || !v->GetSleeping()) keepAwake = true;
    }
    if (!keepAwake) SetSleeping(1);
}

void zCTouchAnimate::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
}

void zCTouchAnimate::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    ReleaseSound();
    SetVobProperties();
}

void zCTouchAnimateSound::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteString("sfxTouch", sfxTouch);
}

void zCTouchAnimateSound::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("sfxTouch", sfxTouch);
    // Drops any cached sound after the new name is read, so the next start loads the one named by
    // sfxTouch.
    ReleaseSound();
    SetVobProperties();
}
