// How a body reacts to a direct hit: a stumble (or a short flinch where a stumble may not break
// off what the character does), a throw back by barrier or fly damage, the pained face and the
// dying animation. The attacker's direction is kept in the descriptor for the fall of an
// unconscious victim.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <cmath>

// OnDamage_Anim starts the throw back through this pointer instead of calling the AI directly, so
// the step can be replaced. By default it just forwards to the human AI.
void (*oCNpc::s_startFlyDamage)(oCAIHuman*, float, zVEC3&) = [](oCAIHuman* ai, float strength, zVEC3& dir) {
    ai->StartFlyDamage(strength, dir);
};

namespace {

using Desc = oCNpc::oSDamageDescriptor;

// A queued weapon change or finishing move keeps the victim from stumbling.
bool WeaponBusy(oCNpc* npc) {
    // Without an event manager there is no queue to look through, and the victim counts as not
    // busy.
    zCEventManager* em = npc->GetEM(1);
    if (!em) return false;
    for (int i = 0; i < em->GetNumMessages(); ++i) {
        zCEventMessage* m = em->GetEventMessage(i);
        // The comparison takes in the weapon subtypes up to and including EV_FORCEREMOVEWEAPON, so
        // it depends on their order in the enum. A subtype inserted before that one would also
        // block the stumble.
        if (auto* w = dynamic_cast<oCMsgWeapon*>(m);
            w && w->GetSubType() <= oCMsgWeapon::EV_FORCEREMOVEWEAPON)
            return true;
        if (auto* a = dynamic_cast<oCMsgAttack*>(m); a && a->GetSubType() == oCMsgAttack::EV_ATTACKFINISH)
            return true;
    }
    return false;
}

} // namespace

// Works through the reactions in a fixed order. Stumble and throw back exclude each other, while
// the face and the dying animation are decided on their own afterwards. Without a human AI, an
// animation controller or a model nothing is played at all.
void oCNpc::OnDamage_Anim(oSDamageDescriptor& d) {
    static const char* const F = "OnDamage_Anim()";
    DamageTrace(F, "", "", zSTRING());
    auto* ai = dynamic_cast<oCAIHuman*>(GetAI());
    zCModel* model = GetModel();
    if (!ai || !anictrl || !model) {
        DamageTrace(F, "", "",
                    !ai ? "Npc has no valid HumanAI!"
                        : (!anictrl ? "Npc has no valid Ani-Controler!" : "Npc has no valid Model!"));
        return;
    }
    const bool barrier = d.damageTypes & oEDamageType_Barrier;
    const bool fall = d.damageTypes & oEDamageType_Fall;
    // Each part is cut to a whole number before adding: 0.6 barrier and 0.7 fly damage give 0 + 0
    // = 0 and throw nobody.
    const int flyStrength = static_cast<int>(d.effectiveDamageByType[oEDamageIndex_Barrier]) +
                            static_cast<int>(d.effectiveDamageByType[oEDamageIndex_Fly]);
    // The damage type alone is not enough, there must also be strength left in
    // effectiveDamageByType.
    const bool thrown = (barrier || (d.damageTypes & oEDamageType_Fly)) && flyStrength > 0;

    DamageTrace(F, "Fall", "", zSTRING());
    // Fall damage leaves here, so it brings no stumble, no throw, no pained face and no dying
    // animation from this method.
    if (fall) {
        DamageTrace(F, "Fall", "Returning", zSTRING());
        return;
    }
    DamageTrace(F, "Reset Bow", "", zSTRING());
    if (GetWeaponMode() == NPC_WEAPON_BOW) DamageTrace(F, "Reset Bow", "Victim is in bow mode", zSTRING());

    // Only an attacking character updates the angles, measured to the attacking object if there is
    // one. Without such an attacker the descriptor keeps the azimuth it came with, and fromFront
    // below is judged by that.
    if (d.attackerNpc) GetAngles(d.attackerVob ? d.attackerVob : d.attackerNpc, d.azimuth, d.elevation);
    DamageTrace(F, "Fire", "", zSTRING());
    // Exactly 90 degrees to either side still counts as the front; -120 is a hit from behind.
    const bool fromFront = std::fabs(d.azimuth) <= 90.0f;

    // the stumble
    DamageTrace(F, "Stumble", "", zSTRING());
    // The fraction is dropped, so 1.9 points become 1 and fail the "damage > 1" test below: a
    // stumble needs at least 2.
    const int damage = static_cast<int>(d.realDamage);
    bool mayStumble = !WeaponBusy(this);
    // With the controller's weapon mode at 1 the queue found by WeaponBusy no longer matters.
    if (anictrl->weaponMode == 1) mayStumble = true;
    bool casting = false;
    // Only a spell in the very act of being cast protects from the stumble; a selected spell in
    // another state does not.
    if (GetWeaponMode() == NPC_WEAPON_MAG && spellBook)
        if (oCSpell* spell = spellBook->GetSelectedSpell())
            casting = spell->GetSpellStatus() == oCSpell::SPL_STATUS_CAST;
    // A thrown victim must not stumble, because the throw back sits in the else branch further
    // down and would be skipped.
    bool stumble = damage > 1 && mayStumble && !casting && !inventory.IsOpen() && !thrown &&
                   !(d.stateFlags & (Desc::kStateDead | Desc::kStateUnconscious));
    // The player's own attack goes on when he is hit during a pre-hit or a combo. Other characters
    // have no such protection.
    if (stumble && IsAPlayer()) {
        if (ai->IsInPreHit() || ai->IsInCombo()) stumble = false;
    }
    if (stumble) {
        DamageTrace(F, "Stumble", "Damage causes stumble", zSTRING());
        const int mode = GetWeaponMode();
        const bool armedPlayer = IsAPlayer() && mode >= NPC_WEAPON_FIST && mode <= NPC_WEAPON_MAG;
        const bool held = !IsAPlayer() && bsInterruptableOverride != 0;
        oCMsgConversation* msg = nullptr;
        // Only here is the current action broken off. An armed player, a character with the
        // override set or one in a body state that can't be interrupted keeps acting and gets the
        // short T_GOTHIT instead.
        if (!armedPlayer && !held && IsBodyStateInterruptable()) {
            // The queue must be emptied before the new message is sent at the end of this branch,
            // otherwise the stumble would be thrown out with the rest.
            ClearEM();
            Interrupt(0, 0);
            SetBodyState(BS_STUMBLE);
            zSTRING prefix = GetInterruptPrefix();
            if (d.fxHit) {
                zCPar_Symbol* letters = parser.GetSymbol(zSTRING("SPELLFXANILETTERS"));
                if (!letters) {
                    if (zerr.GetFilterLevel() >= 5)
                        zERR_MESSAGE(5, 0,
                                     "R: NPC: OnDamage_Anim() -> NPC = \"" + GetName(0) +
                                         "\" : SpellAni not found!");
                } else {
                    // The script array is indexed by the spell type and gives the letters for the
                    // animation name. If the model has no stumble of that name, the usual
                    // interrupt prefix is taken again.
                    letters->GetValue(prefix, d.fxHit->GetSpellType());
                    if (!model->GetAniFromAniID(model->GetAniIDFromAniName("T_" + prefix + "STUMBLE")))
                        prefix = GetInterruptPrefix();
                }
            }
            // A hit from the front adds a "B" to the name: azimuth 30 ends in "STUMBLEB", azimuth
            // 120 in "STUMBLE". The dying animations T_DEADB and T_DEAD follow the same rule.
            msg = new oCMsgConversation(oCMsgConversation::EV_PLAYANI_NOOVERLAY,
                                        "T_" + prefix + "STUMBLE" + (fromFront ? "B" : ""));
        } else {
            msg = new oCMsgConversation(oCMsgConversation::EV_PLAYANI, zSTRING("T_GOTHIT"));
        }
        msg->SetHighPriority(1);
        GetEM()->OnMessage(msg, this);
        DamageTrace(F, "Stumble", "Stumble Message sent", msg->name);
    } else {
        // the throw back
        DamageTrace(F, "Fly", "", zSTRING());
        // This branch is also reached by hits too weak for a stumble, so thrown is tested again. A
        // victim in water or already lying down stays where it is.
        if (thrown && anictrl->GetWaterLevel() == 0 && GetBodyState() != BS_LIE) {
            DamageTrace(F, "Fly", "Damage causes fly", zSTRING());
            zVEC3 dir;
            if (barrier) {
                // For barrier damage the descriptor carries the direction ready-made, and it is
                // used as it stands.
                dir = d.auxLocation;
                DamageTrace(F, "Fly", "Using direction", zSTRING());
            } else {
                // The attacking object comes before the hitting one. With neither, a point 100
                // units in front of the victim serves as origin, so the victim flies backwards.
                zVEC3 origin;
                if (d.attackerVob)
                    origin = d.attackerVob->GetPositionWorld();
                else if (d.hitVob)
                    origin = d.hitVob->GetPositionWorld();
                else
                    origin = GetPositionWorld() + GetAtVectorWorld() * 100.0f;
                // Victim minus origin points away from the hit; the length is then brought to
                // about 1, as the force is passed separately as flyStrength.
                dir = GetPositionWorld() - origin;
                dir.NormalizeApprox();
                DamageTrace(F, "Fly", "Using location", zSTRING());
            }
            flyDamage = 1;
            DamageTrace(F, "Fly", "Starting Fly Animation", zSTRING());
            DamageTrace(F, "Fly", "Vector [X]", zSTRING(dir.x));
            DamageTrace(F, "Fly", "Vector [Y]", zSTRING(dir.y));
            DamageTrace(F, "Fly", "Vector [Z]", zSTRING(dir.z));
            s_startFlyDamage(ai, static_cast<float>(flyStrength), dir);
        }
    }

    // the pained face
    DamageTrace(F, "Facial Animation", "", zSTRING());
    // The face animation depends on the sound system being there, and the dead and unconscious
    // keep a still face.
    if (zsound && !(d.stateFlags & (Desc::kStateDead | Desc::kStateUnconscious))) {
        StartFaceAni(zSTRING(NPC_TALK_ANI), 1.0f, -2.0f);
        DamageTrace(F, "Facial Animation", "Started", zSTRING());
    }

    // dying
    DamageTrace(F, "Death", "", zSTRING());
    if (d.stateFlags & Desc::kStateDead) {
        // The action mode decides before the direction does: a victim that swims or dives drowns,
        // whichever side the hit came from.
        const int action = anictrl->GetActionMode();
        const zSTRING name =
            action == oCAniCtrl_Human::ANI_ACTION_SWIM || action == oCAniCtrl_Human::ANI_ACTION_DIVE
                ? zSTRING("T_DIVE_2_DROWNED")
                : zSTRING(fromFront ? "T_DEADB" : "T_DEAD");
        // The dying animation starts directly on the model, unlike the stumble, which waits its
        // turn as a message.
        model->StartAni(name, 0);
        DamageTrace(F, "Death", "Started: ", name);
    }
}
