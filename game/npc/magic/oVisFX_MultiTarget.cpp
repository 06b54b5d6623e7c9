// The multi-target effect: its sub-effects per target, made from the list it is started on, and
// the phases handed to them before the effect itself.
#include "game/npc/magic/oVisFX_MultiTarget.h"
#include "game/npc/magic/oVisFX_Internal.h"

zCLASS_DEFINITION(oCVisFX_MultiTarget, oCVisualFX, 0, 0);

using namespace oVisFXInternal;

namespace {

// Hands each sub-effect its last phase and drops the list's reference. An entry leaves the list
// before it is called, so whatever the call sets off no longer finds it there; going backwards
// keeps the remaining indices valid.
void StopAndRelease(zCArray<oCVisualFX*>& subFX, int cast) {
    for (int i = subFX.GetNum() - 1; i >= 0; --i) {
        oCVisualFX* sub = subFX[i];
        subFX.RemoveOrderIndex(i);
        if (!sub) continue;
        if (cast)
            sub->Cast(1);
        else
            sub->Stop(1);
        sub->Release();
    }
}

} // namespace

oCVisFX_MultiTarget::oCVisFX_MultiTarget() {
    dontWriteIntoArchive = 1;
}

oCVisFX_MultiTarget::~oCVisFX_MultiTarget() {
    for (int i = trjVobs.GetNum() - 1; i >= 0; --i)
        if (trjVobs[i]) trjVobs[i]->Release();
    trjVobs.DeleteList();
    StopAndRelease(subFX, 0);
}

void oCVisFX_MultiTarget::Init(const zCArray<zCVob*>& vobs) {
    if (!TakeTrjVobs(vobs)) return;
    StopAndRelease(subFX, 0);

    if (vobs.GetNum() == 0) {
        // An empty list still starts the effect itself: the base Init creates a place vob as its
        // origin.
        oCVisualFX::Init(nullptr, nullptr, nullptr);
        return;
    }
    // the effect itself plays at the caster; each target gets its own sub-effect
    oCVisualFX::Init(vobs[0], nullptr, nullptr);
    // Read after the base Init, which may carry out a level asked for before the effect was in a
    // world.
    const int level = GetLevel();
    const zSTRING sub = fxName + "_SUB";
    const zSTRING byLevel = sub + "_L" + zSTRING(level);
    for (int i = 1; i < vobs.GetNum(); ++i) {
        auto* fx = new oCVisualFX;
        // Each sub-effect is its own root and parent, so it takes no phases through the base
        // class's child lists, only through subFX.
        fx->root = fx->parent = fx;
        // For an effect FX at level 2 this tries FX_SUB_L2 and falls back to FX_SUB.
        fx->SetByScript(InstanceOf(byLevel, kEffectClass) >= 0 ? byLevel : sub);
        fx->Init(vobs[0], vobs[i], nullptr);
        if (level != 0) fx->SetLevel(level);
        // The list takes over the reference from new, which StopAndRelease later gives back.
        subFX.InsertEnd(fx);
    }
}

void oCVisFX_MultiTarget::Open() {
    for (oCVisualFX* sub : subFX)
        if (sub) sub->Open();
    oCVisualFX::Open();
}

void oCVisFX_MultiTarget::InvestNext() {
    for (oCVisualFX* sub : subFX)
        if (sub) sub->InvestNext();
    oCVisualFX::InvestNext();
}

void oCVisFX_MultiTarget::SetLevel(int level) {
    for (oCVisualFX* sub : subFX)
        if (sub) sub->SetLevel(level);
    oCVisualFX::SetLevel(level);
}

void oCVisFX_MultiTarget::Cast(int) {
    // The list is empty afterwards, so later phases and IsFinished concern the effect itself
    // alone.
    StopAndRelease(subFX, 1);
    oCVisualFX::Cast(1);
}

void oCVisFX_MultiTarget::Stop(int) {
    StopAndRelease(subFX, 0);
    oCVisualFX::Stop(1);
}

// One unfinished sub-effect still in the list is enough to keep the whole effect unfinished.
int oCVisFX_MultiTarget::IsFinished() {
    for (oCVisualFX* sub : subFX)
        if (sub && !sub->IsFinished()) return 0;
    return oCVisualFX::IsFinished();
}

void oCVisFX_MultiTarget::SetByScript(const zSTRING& name) {
    oCVisualFX::SetByScript(name);
}

void oCVisFX_MultiTarget::Reset() {
    for (oCVisualFX* sub : subFX)
        if (sub) sub->Reset();
    oCVisualFX::Reset();
}

void oCVisFX_MultiTarget::SetDamage(float d) {
    for (oCVisualFX* sub : subFX)
        if (sub) sub->SetDamage(d);
    oCVisualFX::SetDamage(d);
}

void oCVisFX_MultiTarget::SetDamageType(int t) {
    for (oCVisualFX* sub : subFX)
        if (sub) sub->SetDamageType(t);
    oCVisualFX::SetDamageType(t);
}
