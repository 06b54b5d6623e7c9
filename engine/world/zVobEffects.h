#pragma once
// Effect vobs: a level designer places them to start something when triggered: a camera shake
// (zCEarthquake), a particle effect (zCPFXControler), the animation of the vob's own visual
// (zCVobAnimate), a lens flare at the vob (zCVobLensFlare); zCVobStair only marks stair
// geometry. Touch vobs react to being touched: zCTouchDamage hurts its touchers, once and then
// repeatedly; zCTouchAnimate plays its visual's animation and a sound. Particle effects and
// lens flares belong to the effects subsystem, reached through zTEffectHooks. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/world/zVob.h"

class zCSoundFX;

// What effect vobs ask of particle effects and lens flares; installed by the effects
// subsystem, until then nothing is shown.
struct zTEffectHooks {
    // The keep-alive flag: a finished effect with it set does not report its visual as died.
    void (*pfxSetKeepAlive)(zCVisual* pfx, int on) = nullptr;
    void (*pfxRestoreEmitterOutput)(zCVisual* pfx) = nullptr;
    void (*pfxCreateParticles)(zCVisual* pfx) = nullptr;
    void (*pfxStopEmitterOutput)(zCVisual* pfx) = nullptr;
    // The world positions of the live particles.
    void (*pfxGetParticlePositions)(zCVisual* pfx, zCArray<zVEC3>& out) = nullptr;
    // A new particle effect (one reference for the caller); its emitter set from the preset of
    // that name (a copy of it with copy set) and started, false when there is no such preset;
    // the effect drawn only in under-water views.
    zCVisual* (*pfxCreate)() = nullptr;
    int (*pfxSetAndStartEmitter)(zCVisual* pfx, const zSTRING& preset, int copy) = nullptr;
    void (*pfxSetUnderwaterOnly)(zCVisual* pfx, int on) = nullptr;
    // Draws the definition's flares for a light source at the vob.
    void (*renderLensFlares)(zCObject* lensFlareFX, zCVob* vob) = nullptr;
};

// Whether the visual is a particle effect (class zCParticleFX or derived).
bool zIsParticleFX(const zCVisual* visual);

class zCEffect : public zCVob {
    zCLASS_DECLARATION(zCEffect)
public:
    zCEffect() = default;

    static void S_SetHooks(const zTEffectHooks& hooks) { s_hooks = hooks; }
    static const zTEffectHooks& S_GetHooks() { return s_hooks; }

private:
    static zTEffectHooks s_hooks;
};

// Shakes the active camera on every trigger and untrigger.
class zCEarthquake : public zCEffect {
    zCLASS_DECLARATION(zCEarthquake)
public:
    zCEarthquake();

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;

    float radiusSquare = 40000.0f; // cm^2
    float timeMSec = 5000.0f;
    zVEC3 amplitude = zVEC3(2, 30, 2);
};

// Starts its particle effect on a trigger and stops its emission on an untrigger.
class zCPFXControler : public zCEffect {
    zCLASS_DECLARATION(zCPFXControler)
public:
    zCPFXControler() = default;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void PostLoad() override;
    // The visual when it is a particle effect; otherwise the visual is loaded from pfxName.
    zCVisual* GetPFX();

    zSTRING pfxName;
    int killVobWhenDone = 1;
    int pfxStartOn = 1;
};

// Runs an animation of its own visual while triggered.
class zCVobAnimate : public zCEffect {
    zCLASS_DECLARATION(zCVobAnimate)
public:
    zCVobAnimate();

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void SetVisual(zCVisual* visual) override;
    using zCVob::SetVisual;

    int startOn = 1;
    int isRunning = 0;

private:
    void StartAni();
    void StopAni() { isRunning = 0; }
};

// Draws a lens flare at the vob.
class zCVobLensFlare : public zCEffect {
    zCLASS_DECLARATION(zCVobLensFlare)
public:
    zCVobLensFlare();

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int Render(zTRenderContext& ctx) override;
    // The definition of exactly that name (null when none); held without a reference.
    void SetLensFlareFXByName(const zSTRING& name);

    zCObject* lensflareFX = nullptr;
};

// Marks stair geometry for the character collision.
class zCVobStair : public zCVob {
    zCLASS_DECLARATION(zCVobStair)
public:
    zCVobStair() = default;
};

// Hurts what touches it: once on contact, then every damageRepeatDelaySec while touched.
class zCTouchDamage : public zCEffect {
    zCLASS_DECLARATION(zCTouchDamage)
public:
    zCTouchDamage();

    enum zTDamageCollType : int { CT_NONE = 0, CT_BOX = 1, CT_POINT = 2 };

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTouch(zCVob* other) override;
    void OnUntouch(zCVob* other) override;
    void OnTimer() override;
    void SetVisual(zCVisual* visual) override;
    using zCVob::SetVisual;
    // The archive name of damage type index; null after the last.
    virtual const char* GetDamageTypeArcEnum(unsigned long index);

    // Whether the vob lies in the damage volume.
    int TestCollType(zCVob* vob);

    float damage = 0;
    int damageType = 1;
    float damageRepeatDelaySec = 0;
    float damageVolDownScale = 1.0f;
    int damageCollType = CT_BOX;

private:
    void ProcessToucher(zCVob* vob);
    void FireDamageMessage(zCVob* vob);
    void SetVobProperties();
};

// Plays its visual's animation and a sound when something moves into it.
class zCTouchAnimate : public zCEffect {
    zCLASS_DECLARATION(zCTouchAnimate)
public:
    zCTouchAnimate();
    ~zCTouchAnimate() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTouch(zCVob* other) override;
    void OnUntouch(zCVob* other) override;
    void OnTick() override;
    void SetVisual(zCVisual* visual) override;
    using zCVob::SetVisual;
    // The visual's file name without folder and extension.
    virtual zSTRING GetSoundName();

    zCSoundFX* touchSound = nullptr; // one reference

protected:
    void SetVobProperties();
    void ReleaseSound();

private:
    int IsTouching(zCVob* vob);
    void StartAni();
    void StopAni();
    int IsAniActive();
};

// A touch animation with a sound chosen by name.
class zCTouchAnimateSound : public zCTouchAnimate {
    zCLASS_DECLARATION(zCTouchAnimateSound)
public:
    zCTouchAnimateSound() = default;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    zSTRING GetSoundName() override { return sfxTouch; }

    zSTRING sfxTouch;
};
