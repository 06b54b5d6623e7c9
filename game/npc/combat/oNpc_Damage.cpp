// The damage road: every harm a character takes runs through one sequence of stages that read
// the descriptor and write their results into it. Direct hits run every stage; a
// damage-over-time tick only the hit, condition and events stages (and the effects' end on its
// last tick). With the damage trace on, every stage writes its steps as "R: DAM: " lines.

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

namespace {

using Desc = oCNpc::oSDamageDescriptor;

// The minimum-damage constants, read on the first hit of the run (-2: not read yet).
int s_minimalSymbol = -2;
// Both values stay 0 if the scripts lack them: then there is no minimum and a missed blow does
// nothing. A percent of 10 gives a factor of 0.1.
int s_minimalDamage = 0;
int s_minimalPercent = 0;
float s_minimalFactor = 0;

void ReadMinimalDamage() {
    // The looked-up index replaces -2, so the scripts are asked once and later hits use the stored
    // values until S_ResetDamageConstants is called.
    if (s_minimalSymbol != -2) return;
    s_minimalSymbol = parser.GetIndex(zSTRING("NPC_MINIMAL_DAMAGE"));
    s_minimalDamage = s_minimalPercent = 0;
    if (zCPar_Symbol* sym = parser.GetSymbol(s_minimalSymbol)) sym->GetValue(s_minimalDamage);
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("NPC_MINIMAL_PERCENT"))) sym->GetValue(s_minimalPercent);
    s_minimalFactor = static_cast<float>(s_minimalPercent) / 100.0f;
}

zSTRING Num(float v) {
    return zSTRING(v);
}

// Null gives false, so a missing attacker is not semi-human; code that means a monster must also
// check that there is an attacker.
bool IsSemiHuman(oCNpc* npc) {
    return npc && (npc->IsHuman() || npc->IsOrc() || npc->IsGoblin() || npc->IsSkeleton());
}

// The player is in a dialogue: an info-processing conversation message is queued on the victim.
bool InDialogue(oCNpc* victim) {
    zCEventManager* em = victim->GetEM(1);
    if (!em) return false;
    // The whole queue is searched, because the conversation message need not be the active one.
    for (int i = em->GetNumMessages() - 1; i >= 0; --i) {
        auto* conv = dynamic_cast<oCMsgConversation*>(em->GetEventMessage(i));
        if (conv && (conv->GetSubType() == oCMsgConversation::EV_PROCESSINFOS ||
                     conv->GetSubType() == oCMsgConversation::EV_STOPPROCESSINFOS))
            return true;
    }
    return false;
}

} // namespace

// ---- the trace ------------------------------------------------------------------------------

void oCNpc::EnableDamageDebugOutput(int on) {
    isEnabledDamageDebug = on;
}

void oCNpc::NotifyDamageToSpy(zSTRING& line) {
    // A second gate after the trace switch: even with the trace on, nothing is written below
    // filter level 6.
    if (zerr.GetFilterLevel() < 6) return;
    zERR_MESSAGE(6, 0, "R: DAM: " + line);
}

void oCNpc::DamageTrace(const char* function, const char* stage, const char* detail, const zSTRING& value) {
    // Callers build their strings before this test, so trace calls inside loops cost time even
    // with the trace off.
    if (!isEnabledDamageDebug) return;
    zSTRING fn(function), st(stage), de(detail), va(value);
    zSTRING line = fn.Align(zSTR_LEFT, 30) + " -> " + st.Align(zSTR_LEFT, 30) + " -> " +
                   de.Align(zSTR_LEFT, 40) + ": " + va.Align(zSTR_LEFT, 40);
    NotifyDamageToSpy(line);
}

void oCNpc::S_ResetDamageConstants() {
    // Makes the next hit read the constants again; without this, values changed by newly loaded
    // scripts would go unnoticed.
    s_minimalSymbol = -2;
}

// ---- the road -------------------------------------------------------------------------------

void oCNpc::DoDamageRoad(oSDamageDescriptor& d) {
    DamageTrace("OnDamage()", "Descriptor Version", "", zSTRING());
    // A direct hit is marked once. A tick is first marked finished, and the next step takes that
    // back while it still has time left and its effect is not over: duration 2000 with a running
    // effect or none clears the mark, duration 0 keeps it.
    const bool once = !(d.validFields & Desc::kFieldDamageOverTime);
    d.stateFlags &= ~(Desc::kStateOnce | Desc::kStateFinished);
    d.stateFlags |= once ? Desc::kStateOnce : Desc::kStateFinished;
    if ((d.stateFlags & Desc::kStateFinished) &&
        !(d.duration <= 0 || (d.visualFX && d.visualFX->IsFinished())))
        d.stateFlags &= ~Desc::kStateFinished;

    // If the condition is not valid all stages are skipped, yet a finished tick still ends its
    // effects below.
    if (IsConditionValid()) {
        if ((IsSelfPlayer() || (d.attackerNpc && d.attackerNpc->IsSelfPlayer())) && InDialogue(this)) {
            // no harm between the player and anyone while he talks
            d.stateFlags |= Desc::kStateFinished;
            return;
        }
        // The order matters: the hit stage takes the hit points, the condition stage reads them to
        // set the dead or unconscious flag, and the later stages act on that flag.
        OnDamage_Hit(d);
        OnDamage_Condition(d);
        if (once) {
            OnDamage_Anim(d);
            OnDamage_Effects_Start(d);
            OnDamage_Script(d);
            OnDamage_State(d);
        }
        // Falling and dying come after the script stage, so the victim's AI has dealt with the hit
        // before DropUnconscious or DoDie runs.
        OnDamage_Events(d);
        if (once) OnDamage_Sound(d);
    }
    if (d.stateFlags & Desc::kStateFinished) OnDamage_Effects_End(d);
}

// ---- hit ------------------------------------------------------------------------------------

void oCNpc::OnDamage_Hit(oSDamageDescriptor& d) {
    static const char* const F = "OnDamage_Hit()";
    ReadMinimalDamage();
    DamageTrace(F, "Victim : ", "", GetName());
    DamageTrace(F, "Init", "", zSTRING());
    oCNpc* attacker = d.attackerNpc;

    // 1. the roll: only a character's melee hit without an effect; monsters always hit
    bool hit = true;
    // Without an attacker, with weapon modes above NPC_WEAPON_2HS, with an effect or from a
    // monster, hit stays true and no dice are rolled.
    if (attacker && attacker->GetWeaponMode() <= NPC_WEAPON_2HS && !d.visualFX && !attacker->IsMonster()) {
        DamageTrace(F, "getting Hitchance", "Attacker is an NPC", zSTRING());
        const int mode = attacker->GetWeaponMode();
        if (mode == NPC_WEAPON_1HS || mode == NPC_WEAPON_2HS) {
            const int chance = attacker->GetHitChance(mode == NPC_WEAPON_1HS ? NPC_TAL_1H : NPC_TAL_2H);
            // The roll runs from 1 to 100: with a chance of 30, a 30 hits and a 31 misses; 0 never
            // hits and 100 always does.
            const int roll = zRand() % 100 + 1;
            hit = roll <= chance;
            DamageTrace(F, "Damagechance", "Rolling dice",
                        "( " + zSTRING(roll) + " / " + zSTRING(chance) + " % )");
        } else {
            // The other melee modes have no talent to roll against and count as a miss, so step 10
            // cuts their damage.
            hit = false;
            DamageTrace(F, "Damagechance", "First weapon- or invalid weapon Mode!", zSTRING());
        }
        if (hit) DamageTrace(F, "Damagechance success", "Hit !!!", zSTRING());
    }

    // 2. the multiplier
    if (d.damageMultiplier != 1.0f) {
        DamageTrace(F, "Multiplier", "Applying to Serepate Damages", Num(d.damageMultiplier));
        for (int i = 0; i < oEDamageIndex_MAX; ++i) {
            // Each type is cut to a whole number, 5 times 1.5 becoming 7, while the total keeps
            // its fraction. The total matters only if step 3 finds no damage per type.
            d.damage[i] = static_cast<std::uint32_t>(static_cast<float>(d.damage[i]) * d.damageMultiplier);
            DamageTrace(F, "Multiplier", ("Damage[ " + zSTRING(i) + " ]").ToChar(), zSTRING(d.damage[i]));
        }
        d.totalDamage *= d.damageMultiplier;
        DamageTrace(F, "Multiplier", "Applying to Total Damages", Num(d.totalDamage));
    }

    // 3. a total without damages per type is spread over the types
    const bool semiHuman = IsSemiHuman(attacker);
    // Only types named in damageTypes count; a value left in any other slot does not prevent the
    // split.
    std::uint32_t sum = 0;
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        if (d.damageTypes & (1u << i)) sum += d.damage[i];
    DamageTrace(F, "Split", "Checking Seperate Damage", zSTRING(sum));
    if (sum == 0) {
        DamageTrace(F, "Split", "No Seperate Damage", zSTRING());
        if (attacker && !semiHuman) {
            DamageTrace(F, "Split", "Attacker is a Monster", zSTRING());
            if (d.fxHit) DamageTrace(F, "Split", "Monster is casting a spell", zSTRING());
            // Strength stands in only for a monster's plain blow that brought no damage at all; a
            // spell or a given total is left as it is.
            if (!d.fxHit && d.totalDamage == 0) {
                d.totalDamage = static_cast<float>(attacker->GetAttribute(NPC_ATR_STRENGTH));
                DamageTrace(F, "Split", "Using Monster's Strength", Num(d.totalDamage));
            }
        }
        // The split works on whole points, and the total is read back from the same variable after
        // the call.
        int total = static_cast<int>(d.totalDamage);
        ApplyDamages(d.damageTypes, d.damage, total);
        d.totalDamage = static_cast<float>(total);
        DamageTrace(F, "Split", "Splitting Damage Per Type", zSTRING());
        DamageTrace(F, "Split", "Total Damage", Num(d.totalDamage));
    }

    // 4. a fighter's own damage values
    if (semiHuman) {
        DamageTrace(F, "Damage Boni", "Attacker is an NPC", zSTRING());
        for (int i = 0; i < oEDamageIndex_MAX; ++i) {
            // Added for all types, also those the hit does not have; step 6 skips these, so they
            // do no harm.
            d.damage[i] += static_cast<std::uint32_t>(attacker->GetDamageByIndex(i));
            DamageTrace(F, "Damage Boni", ("Damage[ " + zSTRING(i) + " ]").ToChar(), zSTRING(d.damage[i]));
        }
    }

    // 5. strength feeds blunt and edge, dexterity point
    if (semiHuman) {
        if (d.fxHit) {
            DamageTrace(F, "Attribute Boni", "Attacker is a spell-caster", "No attribute boni added");
        } else {
            DamageTrace(F, "Attribute Boni", "Attacker is at least semi-human (fights with weapon)",
                        zSTRING());
            const std::uint32_t primary = oEDamageType_Blunt | oEDamageType_Edge | oEDamageType_Point;
            // Without this a semi-human monster whose hit names none of the three types would get
            // nothing from its strength.
            if (!(d.damageTypes & primary) && attacker->IsMonster()) {
                d.damageTypes |= oEDamageType_Edge;
                DamageTrace(F, "Attribute Boni", "Assuming Edge Damage (No primary damage contained) !",
                            zSTRING());
            }
            const bool blunt = d.damageTypes & oEDamageType_Blunt, edge = d.damageTypes & oEDamageType_Edge,
                       point = d.damageTypes & oEDamageType_Point;
            // The attributes are shared among the primary types present. With edge and point,
            // strength 60 and dexterity 45, n is 2: edge gains 30 and point 22, as the division
            // drops the rest. The test for n > 0 also prevents a division by zero.
            const int n = int(blunt) + int(edge) + int(point);
            if (n > 0) {
                const int str = attacker->GetAttribute(NPC_ATR_STRENGTH) / n;
                const int dex = attacker->GetAttribute(NPC_ATR_DEXTERITY) / n;
                if (blunt) {
                    d.damage[oEDamageIndex_Blunt] += static_cast<std::uint32_t>(str);
                    DamageTrace(F, "Attribute Boni", "Blunt Damage", zSTRING(d.damage[oEDamageIndex_Blunt]));
                }
                if (edge) {
                    d.damage[oEDamageIndex_Edge] += static_cast<std::uint32_t>(str);
                    DamageTrace(F, "Attribute Boni", "Edge  Damage", zSTRING(d.damage[oEDamageIndex_Edge]));
                }
                if (point) {
                    d.damage[oEDamageIndex_Point] += static_cast<std::uint32_t>(dex);
                    DamageTrace(F, "Attribute Boni", "Point Damage", zSTRING(d.damage[oEDamageIndex_Point]));
                }
            }
        }
    }

    // 6. protections; a negative one before any positive one makes the hit immune
    int total = 0;
    // The index order decides: protections -1 then 20 make the hit immune, 20 then -1 do not, and
    // the -1 then merely adds one point of damage. Types the hit lacks are not looked at.
    bool noPositiveYet = true, immune = false;
    for (int i = 0; i < oEDamageIndex_MAX; ++i) {
        d.effectiveDamageByType[i] = 0;
        if (!(d.damageTypes & (1u << i))) continue;
        const int p = GetProtectionByIndex(i);
        if (p > 0) noPositiveYet = false;
        if (p < 0 && noPositiveYet) immune = true;
        // Each type is limited to 0 on its own, so surplus protection against one does not help
        // against another: blunt 10 against 30 and edge 25 against 5 give 0 and 20, a total of 20.
        // The cast to int comes first, since the unsigned value could not go below zero.
        int eff = static_cast<int>(d.damage[i]) - p;
        if (eff < 0) eff = 0;
        d.effectiveDamageByType[i] = static_cast<std::uint32_t>(eff);
        total += eff;
        DamageTrace(F, "Protection", ("EffectiveDamage[ " + zSTRING(i) + " ]").ToChar(), zSTRING(eff));
    }
    d.totalDamage = static_cast<float>(total);
    DamageTrace(F, "Protection", "Total Damage", Num(d.totalDamage));

    // 7. immortal or immune: nothing
    const bool immortal = HasFlag(NPC_FLAG_IMMORTAL);
    DamageTrace(F, "Immortal", "Checking", zSTRING());
    if (immortal || immune) {
        if (immortal) DamageTrace(F, "Immortal", "Vitcim is immortal !", zSTRING());
        d.totalDamage = 0;
        DamageTrace(F, "Immortal", "Total Damage", Num(d.totalDamage));
    }

    // 8. the result
    d.effectiveDamage = d.totalDamage;
    // points is the whole number taken from the hit points; the descriptor's float fields carry
    // the result on to the later stages.
    int points = static_cast<int>(d.effectiveDamage);
    if (points < 0) points = 0, d.effectiveDamage = 0;
    d.realDamage = d.effectiveDamage;
    DamageTrace(F, "Update", "Effective Damage", Num(d.effectiveDamage));

    // 9. the barrier takes a swimmer's whole life
    if ((d.damageTypes & oEDamageType_Barrier) && anictrl && anictrl->GetWaterLevel() > 1) {
        DamageTrace("OnDamage_Condition()", "Death", "Barrier does damage", zSTRING());
        DamageTrace("OnDamage_Condition()", "Death", "Victim is being hit by barrier whilst swimming/diving",
                    zSTRING());
        // Replaces the computed damage with all hit points left, whatever the protections gave.
        // Immortal and immune victims are still spared by the test in step 10.
        points = GetAttribute(NPC_ATR_HITPOINTS);
    }

    // 10. a miss still does a part; every hit without an effect at least the minimum
    if (!hit) points = static_cast<int>(static_cast<float>(points) * s_minimalFactor);
    if (!d.visualFX && !d.fxHit && points < s_minimalDamage) {
        points = s_minimalDamage;
        d.realDamage = static_cast<float>(s_minimalDamage);
    }
    DamageTrace(F, "Update", "Real Damage", Num(d.realDamage));
    // Asked again because the minimum above may have lifted an immortal or immune victim's 0 to a
    // positive number.
    if (!immortal && !immune) ChangeAttribute(NPC_ATR_HITPOINTS, -points);

    // 11. regeneration starts over
    hpHealTimer = static_cast<float>(GetAttribute(NPC_ATR_REGENERATEHP)) * 1000.0f;
    manaHealTimer = static_cast<float>(GetAttribute(NPC_ATR_REGENERATEMANA)) * 1000.0f;
    DamageTrace(F, "Regeneration", "Resetting Values", zSTRING());
}

// ---- unconscious or dead --------------------------------------------------------------------

void oCNpc::OnDamage_Condition(oSDamageDescriptor& d) {
    static const char* const F = "OnDamage_Condition()";
    if (!anictrl) {
        DamageTrace(F, "", "No valid Ani-Controler!", zSTRING());
        return;
    }
    oCNpc* attacker = d.attackerNpc;
    const bool blunt = d.damageTypes & oEDamageType_Blunt;
    // A monster's edge damage does not count as a weapon that can knock out.
    const bool edge = (d.damageTypes & oEDamageType_Edge) && (!attacker || !attacker->IsMonster());
    // Clears the result of an earlier pass, since the same descriptor may come through again for a
    // further tick.
    d.stateFlags &= ~(Desc::kStateDead | Desc::kStateUnconscious);

    // A victim without hit points counts as knocked down only after blunt damage, edge damage by a
    // human or with allowUnconscious. A human's hit with point damage alone leaves this false, and
    // the victim dies below.
    bool down = IsDead();
    if (attacker) down = down && (blunt || d.allowUnconscious || (attacker->IsHuman() && edge));

    // asked on every hit by a character, not only when it knocks down
    int answer = IsHuman();
    if (attacker) {
        parser.SetInstance(zSTRING("SELF"), this);
        parser.SetInstance(zSTRING("OTHER"), attacker);
        const int func = parser.GetIndex(zSTRING("C_DROPUNCONSCIOUS"));
        if (func >= 0)
            if (void* result = parser.CallFunc(func)) answer = *static_cast<int*>(result);
    }

    // Exactly one hit point left also knocks the victim down. In water nobody becomes unconscious,
    // so a victim without hit points dies there instead.
    if ((down || GetAttribute(NPC_ATR_HITPOINTS) == 1) && attacker && !IsInWater() && answer) {
        d.stateFlags |= Desc::kStateUnconscious;
        DamageTrace(F, "Unconsciousness", "Victim becomes unconscious", zSTRING());
        if (IsSelfPlayer()) CloseInventory();
    }
    // Dead is set only without unconscious, so the two flags exclude each other and the events
    // stage carries out one at most.
    if (!(d.stateFlags & Desc::kStateUnconscious) && IsDead()) {
        d.stateFlags |= Desc::kStateDead;
        DamageTrace("OnDa1mage_Condition()", "Death", "Victim will die", zSTRING());
    }
}

// ---- the victim's AI ------------------------------------------------------------------------

void oCNpc::OnDamage_Script(oSDamageDescriptor& d) {
    static const char* const F = "OnDamage_Script()";
    const int mode = GetWeaponMode();
    // A player with fists, weapon or magic ready keeps his running actions; anyone else is
    // interrupted. This comes before the assessment, so it cannot cut off the reaction that
    // starts.
    if (!(IsAPlayer() && mode >= NPC_WEAPON_FIST && mode <= NPC_WEAPON_MAG)) {
        DamageTrace(F, "Interrupting", "", zSTRING());
        Interrupt(1, 0);
    }
    // The dead no longer react; one who falls unconscious still does.
    if (!(d.stateFlags & Desc::kStateDead)) {
        DamageTrace(F, "Assessions", "Assess Damage", zSTRING(static_cast<int>(d.effectiveDamage)));
        AssessDamage_S(d.attackerNpc, static_cast<int>(d.effectiveDamage));
    }
}

void oCNpc::OnDamage_State(oSDamageDescriptor& d) {
    // A missing controller counts as dry land.
    const bool dry = !anictrl || anictrl->GetWaterLevel() <= 0;
    // Fire must do at least 2 points after protection: 1 does not set the victim alight. One
    // already burning is not set alight again.
    if (d.effectiveDamageByType[oEDamageIndex_Fire] > 1 && (d.damageTypes & oEDamageType_Fire) &&
        !HasBodyStateModifier(BS_MOD_BURNING) && dry)
        ModifyBodyState(BS_MOD_BURNING, 0);
}

void oCNpc::OnDamage_Events(oSDamageDescriptor& d) {
    static const char* const F = "OnDamage_Events()";
    zCModel* model = GetModel();
    // Without a model the character neither falls nor dies in this stage, and a spell is not
    // stopped.
    if (!model) {
        DamageTrace("OnDamage_Effects_End()", "", "No valid Model!", zSTRING());
        return;
    }
    if (d.stateFlags & Desc::kStateUnconscious) {
        DamageTrace(F, "Unconsciouseness", "Dropping unconscious", zSTRING());
        DropUnconscious(d.azimuth, d.attackerNpc);
    }
    if (d.stateFlags & Desc::kStateDead) {
        DamageTrace(F, "Death", "Dieing", zSTRING());
        if (!d.attackerNpc)
            DamageTrace(F, "Death", "ATTENTION: Attacker is invalid! No XPs will be given!", zSTRING());
        // The burning animation is ended before the death begins, so that it does not play on over
        // the body.
        if (zCModelAni* fire = model->GetAniFromAniName(zSTRING("S_FIRE_VICTIM"))) model->StopAni(fire);
        DoDie(d.attackerNpc);
    }
    // Only characters other than players lose their spell, and only from 1 point of real damage
    // on, which includes a blow raised to the minimum.
    if (spellBook && d.realDamage >= 1.0f && !IsAPlayer() && bsInterruptableOverride == 0)
        spellBook->StopSelectedSpell();
}

// ---- installation ---------------------------------------------------------------------------

void oCNpc::InstallDamageHandlers() {
    // The two sub-types have separate handlers, one for direct hits and one for repeated damage.
    // The functions stored capture nothing; the character is passed in with each message.
    oNpcMessageHandlers.damage[oCMsgDamage::EV_DAMAGE_ONCE] = [](oCNpc* npc, oCMsgDamage* msg) {
        return npc->EV_DamageOnce(msg);
    };
    oNpcMessageHandlers.damage[oCMsgDamage::EV_DAMAGE_PER_FRAME] = [](oCNpc* npc, oCMsgDamage* msg) {
        return npc->EV_DamagePerFrame(msg);
    };
}
