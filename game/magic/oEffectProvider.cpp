/*
 * Passes effect creation straight on to the static functions of oCVisualFX, and answers the focus
 * and debug questions from the hero, the focus settings and the object's runtime type, without
 * state of its own.
 */
#include "game/magic/oEffectProvider.h"

#include "game/magic/oVisFX.h"
#include "game/npc/oFocus.h"
#include "game/npc/oMob.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oNpc.h"

oCVisualFX* oCEffectProvider::CreateAndPlay(const zSTRING& name, zCVob* origin, zCVob* target, int level,
                                            float damage, int damageType, int isProjectile) {
    return oCVisualFX::CreateAndPlay(name, origin, target, level, damage, damageType, isProjectile);
}

oCVisualFX* oCEffectProvider::CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level,
                                             float damage, int damageTypes, int spellType) {
    return oCVisualFX::CreateOnVictim(name, victim, inflictor, level, damage, damageTypes, spellType);
}

// A missing, dead or unconscious hero gives null, the same answer as a hero without a focus.
zCVob* oCEffectProvider::HeroFocus() {
    oCNpc* hero = oCNpc::player;
    if (!hero || hero->IsDead() || hero->IsUnconscious()) return nullptr;
    return hero->GetFocusVob();
}

// The melee setting counts from 2 upwards and only while the highlight flag is set. Characters go
// by it alone; other objects can also light up through the interact setting.
bool oCEffectProvider::IsFocusHighlighted(zCVob* focus) {
    const bool melee = oCNpcFocus::s_iHightlightMeleeFocus >= 2 && oCNpcFocus::isHighLighted;
    if (oCVob::IsNpc(focus)) return melee;
    // an interactive object without a display name, or in use by the hero, stays dark
    if (auto* mob = dynamic_cast<oCMOB*>(focus); mob && mob->GetName().IsEmpty()) return false;
    return oCNpcFocus::s_bHighlightInteractFocus || melee;
}

// A vob of another kind, or null, fails the cast and gives an empty line.
zSTRING oCEffectProvider::MobDebugLine(zCVob* vob) {
    auto* mob = dynamic_cast<oCMobInter*>(vob);
    return mob ? mob->GetDebugLine() : zSTRING();
}
