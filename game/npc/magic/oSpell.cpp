// A spell: its script values, aim, investing, cast and stop, the effects over time of the spells
// that outlive their cast and the transformations; and the target types.
#include "game/npc/magic/oSpell.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/items/oVob.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_MultiTarget.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcParts.h"

#include <cmath>
#include <cstdint>

zCLASS_DEFINITION(oCSpell, zCObject, 0, 0);

// CastSpecificSpell makes the new body of a transformation through createNpc in here.
oTSpellHooks oCSpell::s_hooks;

namespace {

// The guilds the third guild bit accepts.
bool InThirdGuildSet(int guild) {
    switch (guild) {
    case 20:
    case 21:
    case 31:
    case 32:
    case 34:
    case 37:
        return true;
    default:
        return false;
    }
}

} // namespace

// A mask of exactly 1 accepts everything, even null. Otherwise the bits are alternatives and one
// match is enough: mask 10 (2 + 8) takes an item, or a living character of a guild above 54. Dead
// characters fail every mask but 1.
int oCSpell::IsTargetTypeValid(zCVob* vob, int mask) {
    if (mask == 1) return 1;
    if (!vob) return 0;
    if ((mask & 2) && dynamic_cast<oCItem*>(vob)) return 1;
    auto* npc = dynamic_cast<oCNpc*>(vob);
    if (!npc || npc->IsDead()) return 0;
    if (mask & 4) return 1;
    // Guilds 16 to 54 outside the six listed in InThirdGuildSet match none of the three guild
    // bits; only bit 4 or the mask 1 lets them through.
    const int guild = npc->GetTrueGuild();
    if ((mask & 8) && guild > 54) return 1;
    if ((mask & 16) && guild < 16) return 1;
    if ((mask & 32) && InThirdGuildSet(guild)) return 1;
    return 0;
}

namespace {

void Log(const char* text, int level = 8) {
    if (zerr.GetFilterLevel() >= level) zERR_MESSAGE(level, 0, text);
}

// Element id of a global script string array, or null when there is none.
bool ScriptString(const char* array, int id, zSTRING& out) {
    // On failure out is left untouched, so GetName returns an empty name for an id outside the
    // array.
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING(array));
    if (!sym || id < 0 || id >= sym->GetEle()) return false;
    sym->GetValue(out, id);
    return true;
}

// Calls the script function with one int; false when it does not exist.
bool CallInt(const char* name, int arg, int& result) {
    // Index 0 counts as not found, and a symbol of that name that is no function is refused before
    // the call. A call that returns null leaves result alone, which is why callers fill it with
    // the current status first.
    const int func = parser.GetIndex(zSTRING(name));
    zCPar_Symbol* sym = func >= 1 ? parser.GetSymbol(func) : nullptr;
    if (!sym || sym->GetType() != zPAR_TYPE_FUNC) return false;
    if (void* r = parser.CallFunc(func, arg)) result = *static_cast<int*>(r);
    return true;
}

} // namespace

oCSpell::oCSpell() {
    InitValues(0);
}

oCSpell::oCSpell(int id) {
    InitValues(id);
}

oCSpell::~oCSpell() {
    // The member is cleared before Kill, so nothing reached from there finds the dying effect
    // through this spell. Caster and target are plain pointers and only cleared;
    // casterBeforeTransform holds a reference that has to be given back.
    if (effect) {
        oCVisualFX* fx = effect;
        effect = nullptr;
        fx->Kill();
    }
    caster = target = nullptr;
    casterNpc = targetNpc = nullptr;
    if (casterBeforeTransform) {
        casterBeforeTransform->Release();
        casterBeforeTransform = nullptr;
    }
}

// Meant for a freshly constructed spell: effect and casterBeforeTransform are overwritten without
// a release, so running it on a spell in use would lose their references.
void oCSpell::InitValues(int id) {
    keyNumber = kNoKey;
    effect = nullptr;
    caster = target = nullptr;
    casterNpc = targetNpc = nullptr;
    casterBeforeTransform = nullptr;
    investTime = 0;
    manaInvested = 0;
    level = 0;
    spellStatus = SPL_STATUS_CANINVEST;
    spellID = id;
    spellInfo = 0;
    enabled = 0;
    isSetUp = 0;
    canBeDeleted = 1;
    energyAttribute = 2;
    // The category is carried over the reset of the script values; the instance read by
    // InitByScript is then applied on top of it.
    const std::int32_t category = script.category;
    script = oTSpellScript();
    script.category = category;
    InitByScript(GetSpellInstanceName(id));
    keyNumber = kNoKey;
}

zSTRING oCSpell::GetSpellInstanceName(int id) {
    zSTRING name;
    // A script without the array gives "default", while an id outside an existing array gives an
    // empty name.
    if (!parser.GetSymbol(zSTRING("spellFXInstanceNames"))) return zSTRING("default");
    ScriptString("spellFXInstanceNames", id, name);
    return name;
}

void oCSpell::InitByScript(const zSTRING& name) {
    Log("C: SPL: InitByScript");
    const zSTRING instance = "SPELL_" + name;
    // an instance of another class leaves the spell's defaults
    if (!parser.CreateInstance(instance, &script, "C_SPELL"))
        zERR_WARNING("U: SPL: Spell-Instance " + name + " not found.");
    // The name has to be set before CreateEffect, which builds the effect's instance name from it:
    // a spell named X reads its values from SPELL_X and its effect from SPELLFX_X. A missing spell
    // instance only warns, and the effect is still made.
    SetObjectName(name);
    CreateEffect();
    SetEnabled(1);
    investTime = 0;
    manaInvested = 0;
    level = 0;
}

oCVisualFX* oCSpell::CreateEffect() {
    Log("C: SPL: CreateEffect");
    // The old pointer is overwritten without a release, so the spell must hold no effect when this
    // is called. The multiTarget choice also binds Setup, which gives this kind of effect a list
    // instead of a single target.
    effect = script.multiTarget ? new oCVisFX_MultiTarget : new oCVisualFX;
    effect->SetSpellTargetTypes(script.targetTypeMask);
    effect->SetDamage(static_cast<float>(script.effectDamage));
    effect->SetDamageType(script.effectDamageType);
    effect->SetSpellType(spellID);
    effect->SetByScript("SPELLFX_" + GetObjectName());
    return effect;
}

void oCSpell::SetEnabled(int on) {
    Log("C: SPL: SetEnabled");
    enabled = on;
    if (effect) effect->SetShowVisual(on);
}

zCVob* oCSpell::GetVob() {
    return effect;
}

zSTRING oCSpell::GetName() {
    zSTRING name;
    ScriptString("TXT_SPELLS", spellID, name);
    return name;
}

void oCSpell::SetInvestedMana(int n) {
    manaInvested = n;
    // With both at zero the next Invest counts as the first one again and asks the script at once.
    if (n == 0) investTime = 0;
}

void oCSpell::StopTargetEffects(zCVob*) {
    Log("C: SPL: StopTargetEffects");
}

// ---- aiming ---------------------------------------------------------------------------------

void oCSpell::InitEffect(zCVob* origin, zCVob* aim) {
    if (effect) effect->Init(origin, aim, nullptr);
}

void oCSpell::BuildTargetList(zCArray<zCVob*>& list) {
    // The caster comes first, then the aimed target if it is valid, then other characters nearby.
    // Setup counts on this order of filling: fewer than two entries means that nobody besides the
    // caster was found.
    list.InsertEnd(caster);
    if (target && IsValidTarget(target)) list.InsertEnd(target);
    zCWorld* world = caster ? caster->GetHomeWorld() : nullptr;
    if (!world || !caster) return;
    const zVEC3 c = caster->GetPositionWorld();
    const float r = static_cast<float>(script.targetRangeCm);
    // The box is only a coarse filter, and IsValidTarget cuts it down to the true range. With a
    // range of 1000, a character offset by 900 on two axes lies inside the box but about 1273
    // away, so it is dropped.
    const zTBBox3D box = zTBBox3D::Around(c, zVEC3(r, r, r));
    zCArray<zCVob*> found;
    world->GetBspTree().CollectVobsInBBox3D(found, box);
    for (int i = 0; i < found.GetNum(); ++i) {
        zCVob* v = found[i];
        if (v == target || v == caster || !dynamic_cast<oCNpc*>(v)) continue;
        if (IsValidTarget(v)) list.InsertEnd(v);
    }
}

void oCSpell::Setup(zCVob* newCaster, zCVob* newTarget, int force) {
    Log("C: SPL: Setup");
    if (!effect) return;
    if (spellStatus == SPL_STATUS_CAST && !force) return;
    // A thing that is neither a character nor dynamically colliding counts as no target at all.
    if (newTarget && !dynamic_cast<oCNpc*>(newTarget) && !newTarget->GetCollDetDyn()) newTarget = nullptr;
    // Aiming again at the same target changes nothing. A null target does not stop here, so it is
    // evaluated on each call.
    if (isSetUp && target == newTarget && newTarget) return;
    if (target) {
        // Once investment time has built up, the old target is locked unless the script allows
        // changing it.
        if (!script.retargetWhileInvesting && investTime > 0) return;
        StopTargetEffects(target);
    }
    target = newTarget;
    targetNpc = dynamic_cast<oCNpc*>(newTarget);
    caster = newCaster;
    casterNpc = dynamic_cast<oCNpc*>(newCaster);

    bool ok = true;
    zCArray<zCVob*> list;
    // Spells 0 and 18 exclude each other and themselves: while either is active on the caster,
    // neither can be set up.
    if ((spellID == 0 || spellID == 18) && casterNpc &&
        (casterNpc->IsSpellActive(18) || casterNpc->IsSpellActive(0)))
        ok = false;
    const int mode = script.targetMode;
    if (ok) {
        // Mode 0 has no target and 1 is the caster; 2 demands a valid target, 4 goes on without
        // one and 5 falls back to the caster. Modes 3, 6 and 7 collect a list: 3 fails when it
        // holds only the caster, 6 accepts that, and 7 enters the caster a second time so that the
        // list has two entries.
        switch (mode) {
        case 0: InitEffect(caster, nullptr); break;
        case 1: InitEffect(caster, caster); break;
        case 2:
            if (IsValidTarget(target))
                InitEffect(caster, target);
            else
                ok = false;
            break;
        case 4: InitEffect(caster, IsValidTarget(target) ? target : nullptr); break;
        case 5: InitEffect(caster, IsValidTarget(target) ? target : caster); break;
        case 3:
        case 6:
        case 7: {
            zCWorld* world = caster ? caster->GetHomeWorld() : nullptr;
            if (isSetUp && world && world->masterFrameCtr % 4 == 0) return;
            BuildTargetList(list);
            if (mode == 3 && list.GetNum() < 2) {
                ok = false;
                break;
            }
            if (mode == 7 && list.GetNum() < 2) list.InsertEnd(caster);
            if (script.multiTarget) {
                effect->Init(list);
            } else {
                // A single effect starts without a target and gets the list as the candidates it
                // may collide with.
                InitEffect(caster, nullptr);
                effect->SetCollisionCandidates(list);
            }
            break;
        }
        default: break;
        }
    }
    if (ok) {
        spellStatus = SPL_STATUS_CANINVEST;
        isSetUp = 1;
        return;
    }
    spellStatus = SPL_STATUS_DONTINVEST;
    target = nullptr;
    targetNpc = nullptr;
    // A refused spell still gets its effect initialised without an aimed target, unless an earlier
    // Setup had succeeded. For a multi-target effect the list may be empty here, as in mode 2.
    if (!isSetUp) {
        if (script.multiTarget)
            effect->Init(list);
        else
            InitEffect(casterNpc, nullptr);
    }
    isSetUp = 0;
}

int oCSpell::IsValidTarget(zCVob* vob) {
    // A spell on the caster skips the angle, range and sight tests.
    if (script.targetMode == 1) return vob && vob == casterNpc ? 1 : 0;
    if (!vob) return 0;
    if (zerr.GetFilterLevel() >= 9) zERR_MESSAGE(9, 0, "C: SPL: IsValidTarget: " + vob->GetObjectName());
    if (!casterNpc) return 0;
    float azi = 0, elev = 0;
    casterNpc->GetAngles(vob, azi, elev);
    if (std::fabs(azi) > static_cast<float>(script.targetMaxAzimuth) ||
        std::fabs(elev) > static_cast<float>(script.targetMaxElevation))
        return 0;
    // In 64 bits: a script range above 46340 squares past an int.
    const std::int64_t range = script.targetRangeCm;
    const zVEC3 d = vob->GetPositionWorld() - casterNpc->GetPositionWorld();
    const double dist2 = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                         static_cast<double>(d.z) * d.z;
    // The range itself is excluded: with 500, a target at exactly 500 gives 250000 < 250000 and is
    // refused. The negated comparison also refuses a distance that is not a number.
    if (!(dist2 < static_cast<double>(range * range))) return 0;
    if (!casterNpc->FreeLineOfSight(vob)) return 0;
    return IsTargetTypeValid(vob, script.targetTypeMask);
}

// ---- investing ------------------------------------------------------------------------------

void oCSpell::CallScriptInvestedMana() {
    Log("C: SPL: CallScriptInvestedMana");
    // The script function reads caster and target from these globals, so they are set before the
    // call. A target that is no character arrives as a null OTHER.
    parser.SetInstance(zSTRING("SELF"), casterNpc);
    parser.SetInstance(zSTRING("OTHER"), targetNpc);
    int result = spellStatus;
    if (!CallInt("SPELL_PROCESSMANA", manaInvested, result)) {
        zERR_FAULT("C: Skript Func SPELL_PROCESSMANA unknown!");
        return;
    }
    spellStatus = result;
}

int oCSpell::Invest() {
    Log("C: SPL: Invest");
    if (!effect) return 0;
    if (casterNpc && casterNpc->GetAttribute(energyAttribute) > 0) {
        // The first step adds a whole interval, so the script is asked at once. Later steps
        // collect frame time: with an interval of 500 and frames of 100, every fifth call gets
        // past the test below. A frame of 1200 still makes one step and leaves 700 for the next
        // call.
        if (manaInvested == 0) {
            investTime += script.manaIntervalMs;
            casterNpc->CreatePassivePerception(29, nullptr, nullptr);
        } else {
            investTime += ztimer.GetFrameTimeF();
        }
        if (investTime < script.manaIntervalMs) return 0;
        investTime -= script.manaIntervalMs;
        if (spellStatus != SPL_STATUS_CANINVEST) return 0;
        CallScriptInvestedMana();
        const int status = spellStatus;
        if (status == SPL_STATUS_CANINVEST || status == SPL_STATUS_CAST || status == SPL_STATUS_NEXTLEVEL) {
            // The first point is free. A step answered with CAST or NEXTLEVEL also raises the
            // count but takes no energy here.
            if (manaInvested != 0 && status == SPL_STATUS_CANINVEST) casterNpc->ChangeAttribute(energyAttribute, -1);
            ++manaInvested;
        } else if (status & SPL_STATUS_FORCEINVEST) {
            // The status carries the amount: SPL_STATUS_FORCEINVEST + 20 sets the investment to 20
            // and takes 20 from the caster in one go, after which investing may continue.
            manaInvested = status - SPL_STATUS_FORCEINVEST;
            casterNpc->ChangeAttribute(energyAttribute, -manaInvested);
            spellStatus = SPL_STATUS_CANINVEST;
        }
        // NEXTLEVEL is used up here, so callers see CANINVEST, a raised level and an effect that
        // has moved on.
        if (spellStatus == SPL_STATUS_NEXTLEVEL) {
            spellStatus = SPL_STATUS_CANINVEST;
            ++level;
            effect->InvestNext();
        }
        return 1;
    }
    // A caster out of energy with something invested is handled as if the key had been released:
    // the script decides between cast and stop.
    if (manaInvested > 0) {
        SetReleaseStatus();
        return 1;
    }
    return 0;
}

void oCSpell::SetReleaseStatus() {
    Log("C: SPL: CallScript ProcessMana_Release");
    parser.SetInstance(zSTRING("SELF"), casterNpc);
    parser.SetInstance(zSTRING("OTHER"), targetNpc);
    int result = spellStatus;
    if (CallInt("SPELL_PROCESSMANA_RELEASE", manaInvested, result))
        spellStatus = result;
    else
        zERR_FAULT("C: Skript Func SPELL_PROCESSMANA_RELEASE unknown!");
    // Only CAST and STOP can follow a release. If the script function is missing, the old status
    // is still in place, so CANINVEST ends as STOP too.
    if (spellStatus != SPL_STATUS_CAST && spellStatus != SPL_STATUS_STOP) {
        zERR_WARNING("C: oCSpell :: SetReleaseStatus(): cant set status to other than STOP or CAST after Action "
                     "Key has been released");
        spellStatus = SPL_STATUS_STOP;
    }
}

// ---- cast, stop, kill -----------------------------------------------------------------------

int oCSpell::Cast() {
    Log("C: SPL: Cast");
    StopTargetEffects(target);
    // Nothing invested means no cast. This also covers the -1 that Stop leaves behind.
    if (manaInvested <= 0) {
        spellStatus = SPL_STATUS_CANINVEST;
        investTime = 0;
        return 0;
    }
    if (effect) {
        effect->Cast(1);
        // Spells 0 and 18 keep their effect after the cast, and DoTimedEffect releases it when it
        // has finished. The others give up their reference now.
        if (spellID != 0 && spellID != 18) {
            effect->Release();
            effect = nullptr;
        }
    }
    if (spellStatus == SPL_STATUS_CAST) CastSpecificSpell();
    return 1;
}

int oCSpell::Stop() {
    Log("C: SPL: Stop");
    investTime = 0;
    // Being -1 and not 0, this keeps Invest from taking its immediate first step until
    // SetInvestedMana(0) starts afresh.
    manaInvested = -1;
    level = 0;
    spellStatus = SPL_STATUS_CANINVEST;
    StopTargetEffects(target);
    if (effect) {
        effect->Stop(1);
        effect->Release();
        effect = nullptr;
    }
    return keyNumber;
}

int oCSpell::Kill() {
    // The key is read first because Release may destroy this spell; no member may be touched after
    // it.
    const int key = keyNumber;
    Log("C: SPL: Kill");
    StopTargetEffects(target);
    if (effect) {
        oCVisualFX* fx = effect;
        effect = nullptr;
        fx->Kill();
    }
    Release();
    return key;
}

void oCSpell::Open() {
    Log("C: SPL: Open");
    if (effect) effect->Open();
}

void oCSpell::Close() {
    Log("C: SPL: Close");
    if (!effect) return;
    // Unlike Stop, this keeps status, level and invested mana. Without an effect, Setup and Invest
    // do nothing from here on.
    effect->Stop(1);
    effect->Release();
    effect = nullptr;
}

void oCSpell::Reset() {
    Log("C: SPL: Reset");
    if (effect && effect->GetState() < 2) effect->Reset();
}

// ---- spells that outlive their cast ---------------------------------------------------------

void oCSpell::DoTimedEffect() {
    if (spellID != 0 && spellID != 18) return;
    // canBeDeleted was cleared when the spell was entered as active; setting it again tells the
    // holder that the spell is over.
    if (effect && effect->CanBeDeleted()) {
        effect->Release();
        effect = nullptr;
        canBeDeleted = 1;
    }
}

void oCSpell::PlayNoPlaceFX(const zVEC3& pos) {
    if (oCVisualFX* fx = oCVisualFX::CreateAndPlay(zSTRING("TRANSFORM_NOPLACEFX"), pos, nullptr, 1, 0.0f, 0, 0))
        fx->Release();
}

int oCSpell::CastSpecificSpell() {
    if (!casterNpc) return 1;
    Log("C: SPL: CastSpecificSpell");
    // Entered in the caster's active spells, the spell must stay alive beyond the cast, hence the
    // cleared flag.
    if (spellID == 0 || spellID == 18) {
        casterNpc->InsertActiveSpell(this);
        canBeDeleted = 0;
        return 0;
    }
    if (!IsTransformation() || spellInfo < 0) return 1;

    oCNpc* old = casterNpc;
    // A caster without an instance or a character that cannot be made is refused: the caster
    // stays as it was instead of vanishing into a half-made body.
    if (old->GetInstanceName().IsEmpty()) {
        zERR_FAULT("oCSpell :: CastSpecificSpell(): (Transform) could not insert npc. given instance is invalid");
        return 1;
    }
    oCNpc* npc = s_hooks.createNpc(spellInfo);
    zCWorld* world = old->GetHomeWorld();
    if (!npc || !world) {
        zERR_FAULT("oCSpell :: CastSpecificSpell(): (Transform) could not insert npc. given instance is invalid");
        if (npc) npc->Release();
        return 1;
    }
    // Both are read before the old body is disabled; the new body starts from this transform, and
    // oldPos serves the way back.
    const zMAT4 trafo = old->GetTrafoObjToWorld();
    zVEC3 oldPos = old->GetPositionWorld();
    if (casterBeforeTransform) casterBeforeTransform->Release();
    casterBeforeTransform = old;
    old->AddRef(); // the reference casterBeforeTransform holds

    casterNpc = npc;
    npc->SetAsPlayer();
    old->Disable();
    old->AddRef();
    old->CloseSpellBook(1);
    old->SetWeaponMode2(0);
    if (oCAniCtrl_Human* ai = old->GetAnictrl()) ai->SearchStandAni(0);

    npc->SetTrafoObjToWorld(trafo);
    // The new body enters the world exactly where the caster stands, so collision stays off until
    // a free place has been searched for.
    npc->SetCollDetStat(0);
    npc->SetCollDetDyn(0);
    world->AddVob(npc);
    zVEC3 place = oldPos;
    if (npc->SearchNpcPosition(place)) {
        old->CopyTransformSpellInvariantValuesTo(npc);
        npc->SetCollDetStat(1);
        npc->SetCollDetDyn(1);
        npc->Enable(place);
        if (oCAniCtrl_Human* ai = npc->GetAnictrl()) ai->SearchStandAni(0);
        npc->Release();
        npc->InsertActiveSpell(this);
        npc->SetBodyStateModifier(0x1000);
        canBeDeleted = 0;
        // EndTimedEffect finds the assumed shape through targetNpc, so the pointer must keep
        // naming this body while the transformation lasts.
        targetNpc = npc;
        npc->AssessFakeGuild_S();
        return 0;
    }
    // There is no room for the new body: it leaves the world, the player role goes back to the old
    // one, and that is enabled again at the position it had.
    PlayNoPlaceFX(oldPos);
    npc->SetCollDetStat(1);
    npc->SetCollDetDyn(1);
    world->RemoveVob(npc);
    old->SetAsPlayer();
    npc->Disable();
    npc->Release();
    casterNpc = nullptr;
    old->Release();
    casterBeforeTransform->Release();
    casterBeforeTransform = nullptr;
    old->Enable(oldPos);
    old->SetSleeping(0);
    canBeDeleted = 0;
    return 0;
}

void oCSpell::EndTimedEffect() {
    Log("C: SPL: EndTimedEffect");
    // Set first and taken back below when the old body finds no place, so that the spell stays and
    // the return can be tried again. For spells that are no transformation this flag is all that
    // changes.
    canBeDeleted = 1;
    if (!IsTransformation() || !casterBeforeTransform || !targetNpc) return;
    oCNpc* old = casterBeforeTransform;
    oCNpc* shape = targetNpc;
    zCWorld* world = shape->GetHomeWorld();
    if (!world) return;
    // The old body returns where the shape is now, not where the spell was cast.
    old->SetTrafoObjToWorld(shape->GetTrafoObjToWorld());
    old->SetCollDetStat(0);
    old->SetCollDetDyn(0);
    world->AddVob(old);
    zVEC3 place = shape->GetPositionWorld();
    if (!old->SearchNpcPosition(place)) {
        PlayNoPlaceFX(shape->GetPositionWorld());
        old->SetCollDetStat(1);
        old->SetCollDetDyn(1);
        old->Disable();
        canBeDeleted = 0;
        return;
    }
    old->Enable(place);
    // Only the heading is taken from the shape; the X and Z rotations are cleared afterwards, so
    // the body stands upright even if the shape was tilted.
    old->ResetRotationsWorld();
    old->SetHeadingAtWorld(shape->GetAtVectorWorld());
    old->ResetXZRotationsWorld();
    old->SetCollDetStat(1);
    old->SetCollDetDyn(1);
    if (!shape->IsInMovement()) world->RemoveVob(shape);
    if (casterNpc) casterNpc->CopyTransformSpellInvariantValuesTo(old);
    if (oCAniCtrl_Human* ai = old->GetAnictrl()) ai->SearchStandAni(0);
    old->SetAsPlayer();
    oCVisualFX* fx = CreateEffect();
    // CreateEffect also stored the new effect in the member. It is cleared because this effect
    // belongs to the return alone and is released below, right after its cast.
    effect = nullptr;
    fx->Init(old, nullptr, nullptr);
    fx->SetSpellTargetTypes(script.targetTypeMask);
    fx->Cast(1);
    fx->Release();
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_PLAYANI_NOOVERLAY, zSTRING("T_TRFSHOOT_2_STAND"));
    msg->SetHighPriority(1);
    old->GetEM()->OnMessage(msg, old);
    old->CreatePassivePerception(30, old, nullptr);
}
