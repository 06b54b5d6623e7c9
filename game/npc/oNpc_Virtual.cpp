// Characters: the virtual operations whose behaviour belongs to the character's later work
// (damage, death, sound materials). Until each is built it keeps the base's behaviour or does
// nothing; the species tests are here.

#include "game/npc/oNpc.h"
#include "game/npc/oFocus.h"

#include "engine/script/zParser.h"

void oCNpc::OnDamage(zCVob* other, zCVob* instigator, float dmg, int type, const zVEC3& hitLocation) {
    oCVob::OnDamage(other, instigator, dmg, type, hitLocation);
}

void oCNpc::OnDamage(oSDamageDescriptor&) {}

int oCNpc::IsHuman() {
    return trueGuild <= 16 ? 1 : 0;
}

int oCNpc::IsGoblin() {
    return trueGuild >= 19 && trueGuild <= 21 ? 1 : 0;
}

int oCNpc::IsSkeleton() {
    return trueGuild == 31 || trueGuild == 32 ? 1 : 0;
}

int oCNpc::IsOrc() {
    return trueGuild >= 54 ? 1 : 0;
}

int oCNpc::IsMonster() {
    return !IsHuman() && !IsOrc() && trueGuild != 40 && trueGuild != 41 && trueGuild != 47 ? 1 : 0;
}
