#pragma once
// oCVisFX_MultiTarget: a visual effect started on a list of vobs (the caster first, then the
// targets) that plays itself and one sub-effect per target, each a plain effect flying from the
// caster to its target, named by its own instance + "_SUB" (+ "_L" + level when the script has
// that variant). Every phase reaches the sub-effects first; a cast or a stop hands them over to
// run on by themselves. Never archived (it writes nothing at all). Main thread only.

#include "game/npc/magic/oVisFX.h"

class oCVisFX_MultiTarget : public oCVisualFX {
    zCLASS_DECLARATION(oCVisFX_MultiTarget)
public:
    oCVisFX_MultiTarget();
    // The followed vobs go, then every sub-effect is stopped and let go of.
    ~oCVisFX_MultiTarget() override;

    void Archive(zCArchiver&) override {}
    void Unarchive(zCArchiver&) override {}

    void Open() override;
    void InvestNext() override;
    void SetLevel(int level) override;
    void Cast(int arg) override;
    void Stop(int arg) override;
    void Play(float, const zMAT4*, const zMAT4*) override {}
    int IsFinished() override;
    void SetByScript(const zSTRING& name) override;
    void Reset() override;
    void SetDamage(float d) override;
    void SetDamageType(int t) override;
    // The list's origin (its first vob) on the effect itself, a sub-effect for each further vob;
    // the same list again changes nothing, a new one drops the old sub-effects.
    void Init(const zCArray<zCVob*>& vobs) override;
    using oCVisualFX::Init;

    zCArray<oCVisualFX*> subFX; // one reference each
};
