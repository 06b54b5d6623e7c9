// Characters: the virtual operations whose behaviour belongs to the character's later work
// (persistence, damage, death, enabling and disabling, sound materials, the rest of the
// per-frame step). Until each is built it keeps the base's
// behaviour or does nothing; the species tests, the script-instance glue and becoming the hero
// are here.

#include "game/npc/oNpc.h"
#include "game/npc/oFocus.h"

#include "engine/script/zParser.h"

void oCNpc::Archive(zCArchiver& arc) {
    oCVob::Archive(arc);
}

void oCNpc::Unarchive(zCArchiver& arc) {
    oCVob::Unarchive(arc);
}

void oCNpc::OnDamage(zCVob* other, zCVob* instigator, float dmg, int type, const zVEC3& hitLocation) {
    oCVob::OnDamage(other, instigator, dmg, type, hitLocation);
}

int oCNpc::GetCSStateFlags() {
    return 0;
}

void oCNpc::ThisVobAddedToWorld(zCWorld* world) {
    oCVob::ThisVobAddedToWorld(world);
}

void oCNpc::ThisVobRemovedFromWorld(zCWorld* world) {
    oCVob::ThisVobRemovedFromWorld(world);
}

void oCNpc::GetSoundMaterial_AM(int&, int&, int) {}

void oCNpc::DoDie(oCNpc*) {}

void oCNpc::OnDamage(oSDamageDescriptor&) {}

void oCNpc::Disable() {}

void oCNpc::Enable(zVEC3&) {}

void oCNpc::GetSoundMaterial_MA(int&, int&, zSTRING&) {}

void oCNpc::GetSoundMaterial_MH_HM(int&, int&) {}

void oCNpc::SetAsPlayer() {
    auto dropPerception = [](oCNpc* npc) {
        for (zCVob* v : npc->vobList)
            v->Release();
        npc->vobList.EmptyList();
        if (npc->focusVob) npc->focusVob->Release();
        npc->focusVob = nullptr;
    };
    if (player) dropPerception(player);
    dropPerception(this);
    player = this;
    parser.SetInstance(zSTRING("HERO"), this);
    if (!anictrl) InitHumanAI();
    // the hero's focus modes, once
    if (!oCNpcFocus::focus) oCNpcFocus::InitFocusModes();
}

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

void oCNpc::ProcessNpc() {
    ProcessTimedOverlays();
}
