// Melee hits: an attack is one animation whose tags say which limbs strike, at which frame each
// step of a combo lands and ends, in which frames the next step may be chained and when a parade
// holds. The controller reads the tags when the attack starts, advances the combo every frame,
// tests the striking limbs against the target and the level, and hands the blow to the damage
// road unless the target parades.

#include "engine/base/zError.h"
#include "engine/effects/zParticle.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The step readers take comboInfo by reference to an array of exactly this length, so this
// constant and the size of that member must change together or the calls stop compiling.
constexpr int kMaxSteps = 10;
const zSTRING kRightHand("ZS_RIGHTHAND");

// Null passes through as null. The class check comes before the static_cast because targets and
// contacts arrive as plain vobs, which may be doors or chests as well as characters.
oCNpc* AsNpc(zCVob* vob) {
    return vob && zCObject::CheckInheritance(&oCNpc::classDef, vob->_GetClassDef()) ? static_cast<oCNpc*>(vob)
                                                                                    : nullptr;
}

// The words of a tag's values, in order: a value may hold several blank-separated words.
std::vector<zSTRING> TagWords(const zCModelAniEvent& ev) {
    std::vector<zSTRING> words;
    const zSTRING blank(" ");
    for (const zSTRING& value : ev.string)
        for (unsigned n = 1;; ++n) {
            // PickWord counts from 1 and gives an empty word past the last one, which ends this
            // value and moves on to the next.
            zSTRING w = value.PickWord(n, blank, blank);
            if (w.IsEmpty()) break;
            words.push_back(w);
        }
    return words;
}

// Integers until the first one of 0 or less, at most kMaxSteps (stride: values per step).
int ReadFrames(const std::vector<zSTRING>& words, int stride,
               int* (*field)(oCAniCtrl_Human::oTComboInfo&, int),
               oCAniCtrl_Human::oTComboInfo (&steps)[kMaxSteps]) {
    // With stride 2 the words "5 12 20 30" fill step 0 with 5 and 12 and step 1 with 20 and 30,
    // and 2 is returned. Only the first value of a step can end the list; a missing second value,
    // as in "5 12 20", is stored as 0. atol gives 0 for a word that is no number, so such a word
    // in first place also ends the list. Steps past the returned count are left untouched.
    int n = 0;
    for (; n < kMaxSteps && std::size_t(n * stride) < words.size(); ++n) {
        const long first = std::atol(words[n * stride].ToChar());
        if (first <= 0) break;
        for (int k = 0; k < stride; ++k) {
            const std::size_t at = std::size_t(n * stride + k);
            *field(steps[n], k) = at < words.size() ? int(std::atol(words[at].ToChar())) : 0;
        }
    }
    return n;
}

// The world position of a node of the character's model (the character's own position without it).
zVEC3 NodePositionWorld(oCNpc* npc, const zSTRING& node) {
    zCModel* model = npc->GetModel();
    zCModelNodeInst* n = model ? model->SearchNode(node) : nullptr;
    if (!n) return npc->GetPositionWorld();
    // The product applies right to left: node space to model space first, then model to world.
    return (npc->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(n)).GetTranslation();
}

// The sound material a struck level material group sounds like.
int LevelSoundMaterial(const zCMaterial* mat) {
    // A contact without a material sounds like metal, while a group not listed below, such as 2,
    // sounds like stone.
    if (!mat) return SND_MAT_METAL;
    switch (mat->GetMatGroup()) {
    case 1:
        return SND_MAT_METAL;
    case 3:
        return SND_MAT_WOOD;
    case 4:
        return SND_MAT_CLAY;
    case 5:
        return SND_MAT_GLAS;
    case 6:
        return SND_MAT_LEATHER;
    default:
        return SND_MAT_STONE;
    }
}

} // namespace

// ---- starting and reading the attack -------------------------------------------------------------

void oCAniCtrl_Human::StartHitCombo(int aniID, zCVob* target) {
    // The step state is reset before the animation starts, because StartAttackAni reads the tags
    // at once and these may set the parade frames cleared here. Resetting them afterwards would
    // wipe what was just read.
    hitTarget = target;
    comboNr = 0;
    lastHitAniFrame = 0;
    paradeBeginFrame = paradeEndFrame = 0;
    hitAniID = aniID;
    // endCombo starts at 1, so the attack stops after the current step unless HitCombo accepts an
    // input inside the window and clears it.
    canEnableNextCombo = endCombo = comboCanHit = canDoCollisionFX = 1;
    hitPosUsed = hitGraphical = 0;
    StartAttackAni(aniID);
}

// Shared start of both kinds of attack. The check for a playing animation has to come before
// StartAni, after which the animation could be active in either case and the tags would not be
// read for a new attack.
void oCAniCtrl_Human::StartAttackAni(int aniID) {
    if (!model) return;
    // a playing animation is not started again and its tags do not fire again: what they gave
    // still holds
    const bool playing = model->GetActiveAni(aniID) != nullptr;
    model->StartAni(aniID, 0);
    // the tags of the new animation reach the model's event list only when it advances
    model->AdvanceAnis();
    if (!playing) GetFightLimbs();
}

// Starts an attack without a chosen target or combo: whatever vob a limb meets in fight range is
// struck. The optional vob is one the character turns past; its side is remembered so that
// HitGraphical can notice when it changes.
void oCAniCtrl_Human::StartHitGraphical(int aniID, zCVob* vob) {
    canEnableNextCombo = endCombo = comboCanHit = hitPosUsed = 0;
    hitGraphical = 1;
    comboNr = 0;
    hitAniID = aniID;
    hitTarget = nullptr;
    lastHitAniFrame = 0;
    paradeBeginFrame = paradeEndFrame = 0;
    stopTurnVob = vob;
    stopTurnVobSign = 0;
    if (vob && aiNpc) {
        float azi = 0, elev = 0;
        aiNpc->GetAngles(vob, azi, elev);
        // The side is 1 for a positive angle, -1 for a negative one and 0 when the vob lies
        // straight ahead or none was given.
        stopTurnVobSign = azi > 0 ? 1 : azi < 0 ? -1 : 0;
    }
    StartAttackAni(aniID);
}

// Rebuilds limbs and step data from the tags fired in the current frame, so it must run right
// after the animation was advanced. Each frame tag fills its own fields of comboInfo, hence the
// order of the tags does not matter.
void oCAniCtrl_Human::GetFightLimbs() {
    for (zCModelNodeInst*& limb : hitLimbs)
        limb = nullptr;
    // an attack without tags keeps no step data of the previous one
    comboMax = 0;
    for (oTComboInfo& step : comboInfo)
        step = oTComboInfo();
    if (!model) return;
    const zCArray<zCModelAniEvent*> events = model->aniEventsThisFrame;
    bool limbFound = false;
    for (zCModelAniEvent* ev : events) {
        if (!ev || ev->aniEventType != zMDL_EVENT_TAG) continue;
        const zSTRING& tag = ev->tagString;
        const std::vector<zSTRING> words = TagWords(*ev);
        if (tag == "DEF_HIT_LIMB") {
            // Word i goes to slot i, at most four. A name the model does not know leaves its slot
            // null, and the loops over hitLimbs skip it.
            for (std::size_t i = 0; i < 4 && i < words.size(); ++i)
                if ((hitLimbs[i] = model->SearchNode(words[i]))) limbFound = true;
        } else if (tag == "DEF_OPT_FRAME") {
            // The number of optimal frames alone decides how many steps the combo has; the end
            // frames and windows do not change comboMax.
            comboMax = ReadFrames(
                words, 1, [](oTComboInfo& s, int) { return &s.hitOptFrame; }, comboInfo);
            if (comboMax == 0) zERR_WARNING("U: ANI: No optimal Frames found.");
        } else if (tag == "DEF_HIT_END") {
            if (ReadFrames(
                    words, 1, [](oTComboInfo& s, int) { return &s.hitEndFrame; }, comboInfo) == 0)
                zERR_WARNING("U: ANI: No EndFrames found.");
        } else if (tag == "DEF_WINDOW") {
            // Windows come in pairs, first and last frame of each step, which is why they are read
            // with a stride of 2.
            const auto window = [](oTComboInfo& s, int k) {
                return k == 0 ? &s.comboStartFrame : &s.comboEndFrame;
            };
            if (ReadFrames(words, 2, window, comboInfo) == 0)
                zERR_WARNING("U: ANI: No Combo-Window-Frames found.");
        } else if (tag == "DEF_PAR_FRAME") {
            paradeBeginFrame = words.size() > 0 ? float(std::atol(words[0].ToChar())) : 0;
            paradeEndFrame = words.size() > 1 ? float(std::atol(words[1].ToChar())) : 0;
        } else if (tag == "DEF_DIR") {
            const zSTRING letters = words.empty() ? zSTRING() : words[0];
            // Letter i belongs to step i; letters past the tenth are ignored.
            for (int i = 0; i < kMaxSteps && i < letters.Length(); ++i)
                comboInfo[i].comboDir = static_cast<unsigned char>(letters[std::size_t(i)]);
        } else if (tag == "DEF_DAM_MULTIPLY") {
            if (aiNpc && !words.empty()) aiNpc->SetDamageMultiplier(float(std::atof(words[0].ToChar())));
        }
    }
    // One limb found in the attack's own tags is enough to keep the model's defaults out; the two
    // sources are not mixed once a limb is known.
    if (limbFound || model->modelProtoList.GetNum() == 0) return;
    // the model's own default limbs; a node it lacks ends the list
    for (zCModelAniEvent* ev : model->modelProtoList[0]->modelEvents) {
        if (!ev || ev->aniEventType != zMDL_EVENT_TAG || ev->tagString != "DEF_HIT_LIMB") continue;
        const std::vector<zSTRING> words = TagWords(*ev);
        for (std::size_t i = 0; i < 4 && i < words.size(); ++i)
            if (!(hitLimbs[i] = model->SearchNode(words[i]))) return;
    }
}

// ---- the combo ---------------------------------------------------------------------------------

int oCAniCtrl_Human::HitCombo(int input) {
    // Meant to be called every frame of the attack. Returns 1 while a chained step is still
    // waiting to begin and 0 in other cases, also after a parade, so 0 does not by itself mean
    // that the animation is over.
    ShowWeaponTrail();
    CorrectFightPosition();
    zCModelAniActive* a = model && hitAniID >= 0 ? model->GetActiveAni(hitAniID) : nullptr;
    if (!a || !aiNpc) return 0;
    int f = static_cast<int>(a->actFrame);
    // comboNr indexes comboInfo below, so a value outside the array falls back to the first step.
    if (comboNr < 0 || comboNr >= kMaxSteps) comboNr = 0;
    const oTComboInfo& step = comboInfo[comboNr];
    // An early input is spent too: pressing before the window opens forfeits the chain for this
    // step.
    if (input && canEnableNextCombo) {
        // one input per step; only one inside the window chains the next step
        canEnableNextCombo = 0;
        if (step.comboStartFrame <= f && f <= step.comboEndFrame) {
            endCombo = 0;
            // The rest of the window is skipped. With a window of 10 to 20 and an input at frame
            // 12, the animation jumps to 19 and lastHitAniFrame becomes 19; f is still 12, so the
            // test further down sees a frame below the last one and advances the step in this same
            // call. An input at 19 is not below it and waits for the step's end frame.
            a->SetActFrame(float(step.comboEndFrame - 1));
            lastHitAniFrame = float(step.comboEndFrame - 1);
        }
    }
    if (comboCanHit) {
        if (f < step.hitOptFrame) {
            // Before the optimal frame the limbs are tested just to record where they touch the
            // target. The blow itself does not depend on that contact.
            CheckHitTarget();
        } else {
            // Cleared before the range tests, so a step gets one attempt at its blow and a miss is
            // not retried on later frames.
            comboCanHit = 0;
            float dist = 0;
            // The target has to be in range, in focus and at the same height at this moment,
            // wherever it stood when the attack began.
            if (hitTarget && aiNpc->IsInFightRange(hitTarget, dist) && aiNpc->IsInFightFocus(hitTarget) &&
                aiNpc->IsSameHeight(hitTarget)) {
                oCNpc* victim = AsNpc(hitTarget);
                oCAniCtrl_Human* defender = victim ? victim->GetAnictrl() : nullptr;
                // Fly damage cannot be parried: any amount of it skips the parade test and the
                // blow lands.
                if (aiNpc->GetDamageByType(oEDamageType_Fly) == 0 && defender && defender->CanParade(aiNpc)) {
                    StartParadeEffects(victim);
                    // Leaves without updating lastHitAniFrame or ending the step. Since
                    // comboCanHit is already 0, the next call goes past the blow and carries on
                    // with the step.
                    return 0;
                }
                CreateHit(hitTarget);
            }
        }
    }
    // A step is over at its end frame, or when the frame number has dropped, as it seems to do
    // after the jump of a chained input.
    if (f >= step.hitEndFrame || float(f) < lastHitAniFrame) {
        if (endCombo) {
            // The test is > 0, so a name that begins with MOVE does not count, one that holds it
            // further on does. A player who still gives input is not put back into the walk state.
            if (a->protoAni && a->protoAni->GetAniName().Search("MOVE") > 0)
                StartAni(_s_walkl);
            else if (!aiNpc->IsSelfPlayer() || !input)
                StartAni(_s_walk);
            f = 0;
        } else {
            // The chained step begins with its rights restored: one input, one blow and one spark
            // effect against the level.
            canEnableNextCombo = endCombo = comboCanHit = canDoCollisionFX = 1;
            hitPosUsed = 0;
            // an attack without steps (comboMax 0) stays at step 0
            if (++comboNr >= comboMax) {
                comboNr = 0;
                // The wrapped combo compares frames from 0 again; keeping the old f would make the
                // first low frame look like another step change.
                f = 0;
            }
        }
    }
    lastHitAniFrame = float(f);
    return endCombo ? 0 : 1;
}

// Returns 1 when the turn was stopped in front of the vob or a limb struck something, otherwise 0.
int oCAniCtrl_Human::HitGraphical() {
    ShowWeaponTrail();
    CorrectFightPosition();
    zCModelAniActive* a = model && hitAniID >= 0 ? model->GetActiveAni(hitAniID) : nullptr;
    if (!a || !aiNpc) return 0;
    if (stopTurnVob) {
        float azi = 0, elev = 0;
        aiNpc->GetAngles(stopTurnVob, azi, elev);
        // Angles of 90 degrees or more are left out, so the jump from 170 to -170 behind the back
        // does not stop the turn. A start at 40 followed by -5 does, because the sign changes in
        // the front half.
        if (std::abs(static_cast<int>(azi)) < 90) {
            const int sign = azi > 0 ? 1 : azi < 0 ? -1 : 0;
            if (sign != stopTurnVobSign) {
                // the vob crossed the character's front: stop there, facing it
                model->StopAni(a);
                StartAni(_s_walk);
                aiNpc->SetHeadingYWorld(stopTurnVob);
                return 1;
            }
            stopTurnVobSign = sign;
        }
    }
    // The limbs are not tested during the first 30 percent of the animation. CheckHitTarget deals
    // the blow itself in this mode.
    return model->GetProgressPercent(hitAniID) >= 0.3f && CheckHitTarget() ? 1 : 0;
}

// Works in two ways. A graphical attack strikes the first vob touched within fight range; a combo
// attack just notes contact point and limb when the vob is hitTarget, and HitCombo strikes later.
// Of each limb only the first contact is looked at.
zCVob* oCAniCtrl_Human::CheckHitTarget() {
    if (!aiNpc) return nullptr;
    for (zCModelNodeInst* limb : hitLimbs) {
        if (!limb) continue;
        zCList<zTModelLimbColl> contacts;
        zCModel::CheckModelLimbCollision(aiNpc, limb, 1, contacts);
        zTModelLimbColl* first = contacts.Get(0);
        zCVob* v = first ? first->collVob : nullptr;
        if (first) hitPosition = first->contactPos;
        // The vob and the contact point are copied out beforehand, because the contact data is
        // gone after this call.
        contacts.DeleteListDatas();
        if (!v) continue;
        if (hitGraphical) {
            float dist = 0;
            if (!aiNpc->IsInFightRange(v, dist)) continue;
            hitPosUsed = 1;
            CreateHit(v);
            return v;
        }
        if (v == hitTarget) {
            hitPosUsed = 1;
            hitLimbName = limb->protoNode ? limb->protoNode->GetName() : zSTRING();
            return v;
        }
    }
    return nullptr;
}

// Sends one blow down one of two roads: a character receives the filled descriptor, any other vob
// gets a single amount through its event manager. Sound and the report to listeners follow on
// both.
void oCAniCtrl_Human::CreateHit(zCVob* target) {
    if (!target || !aiNpc) return;
    oCNpc* victim = AsNpc(target);
    // a character the AI controls strikes no one but its enemy
    if (victim && !aiNpc->IsAPlayer() && victim != aiNpc->enemy) return;
    aiNpc->SetBodyState(BS_HIT);

    oCNpc::oSDamageDescriptor desc;
    desc.validFields = 0x38F;
    desc.attackerVob = aiNpc;
    desc.attackerNpc = aiNpc;
    oCItem* weapon = aiNpc->GetWeapon();
    desc.hitVob = weapon;
    desc.weapon = weapon;
    const int mode = aiNpc->GetWeaponMode();
    using D = oCNpc::oSDamageDescriptor;
    // The melee test is a range, so it relies on the weapon modes from dagger to two-handed being
    // consecutive.
    desc.weaponModes = mode == NPC_WEAPON_FIST                             ? D::kModeFist
                       : mode >= NPC_WEAPON_DAG && mode <= NPC_WEAPON_2HS  ? D::kModeMelee
                       : mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_CBOW ? D::kModeRanged
                       : mode == NPC_WEAPON_MAG                            ? D::kModeMagic
                                                                           : 0u;
    desc.damageMultiplier = aiNpc->GetDamageMultiplier();
    // Without a weapon in hand, total, single damages and damage types all come from the character
    // itself.
    desc.totalDamage = float(weapon ? weapon->GetFullDamage() : aiNpc->GetFullDamage());
    int damages[oEDamageIndex_MAX] = {};
    if (weapon)
        weapon->GetDamages(damages);
    else
        for (int i = 0; i < oEDamageIndex_MAX; ++i)
            damages[i] = aiNpc->GetDamageByIndex(i);
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        desc.damage[i] = static_cast<std::uint32_t>(damages[i]);
    desc.damageTypes = static_cast<std::uint32_t>(weapon ? weapon->GetDamageTypes() : aiNpc->damageType);
    // The contact point counts only if a limb really touched the target; otherwise the blow is
    // placed at the target's own position.
    desc.hitLocation = hitPosUsed ? hitPosition : target->GetPositionWorld();

    if (victim) {
        victim->OnDamage(desc);
    } else {
        // The attribute is added after the multiplier. A melee blow of 20 with multiplier 1.5 and
        // strength 10 gives 20 * 1.5 + 10 = 40. Magic adds no attribute.
        float amount = desc.totalDamage * desc.damageMultiplier;
        if (desc.weaponModes & (D::kModeFist | D::kModeMelee))
            amount += float(aiNpc->GetAttribute(NPC_ATR_STRENGTH));
        else if (desc.weaponModes & D::kModeRanged)
            amount += float(aiNpc->GetAttribute(NPC_ATR_DEXTERITY));
        target->GetEM()->OnDamage(weapon, aiNpc, amount, int(desc.weaponModes), desc.hitLocation);
    }

    // A target that is no oCVob has no sound material to ask for and makes no attack sound, but
    // the fight is still reported below.
    if (auto* struck = dynamic_cast<oCVob*>(target)) {
        int attackerMedium = 0, attackerMaterial = 0, targetMedium = 0, targetMaterial = 0;
        aiNpc->GetSoundMaterial_MA(attackerMedium, attackerMaterial, hitLimbName);
        struck->GetSoundMaterial_AM(targetMedium, targetMaterial, int(desc.totalDamage));
        if (zsndMan)
            zsndMan->StartAttackSound(target, attackerMedium, targetMedium, attackerMaterial, targetMaterial);
    }
    oCNpc::AssessFightSound_S(aiNpc, aiNpc->GetPositionWorld(), target);
}

// The animation is stopped while its id is still known. With the id at -1 HitCombo and
// HitGraphical return 0, and the phase queries answer as if no attack were running: IsInPostHit
// gives 1, the other two 0.
void oCAniCtrl_Human::HitInterrupt() {
    canEnableNextCombo = comboCanHit = hitPosUsed = hitGraphical = canDoCollisionFX = 0;
    endCombo = 1;
    lastHitAniFrame = 0;
    if (model && hitAniID >= 0) model->StopAni(hitAniID);
    hitAniID = -1;
}

// ---- phases of the step ------------------------------------------------------------------------

int oCAniCtrl_Human::IsInPreHit() const {
    // The three queries split a step by its window. For a window of 5 to 12, frame 4 is before the
    // hit, 5 to 12 are the combo phase and 13 is after it. A graphical attack has no phase before
    // the hit.
    zCModelAniActive* a = model && hitAniID >= 0 ? model->GetActiveAni(hitAniID) : nullptr;
    if (!a || hitGraphical) return 0;
    const int n = comboNr >= 0 && comboNr < kMaxSteps ? comboNr : 0;
    return static_cast<int>(a->actFrame) < comboInfo[n].comboStartFrame ? 1 : 0;
}

int oCAniCtrl_Human::IsInCombo() const {
    zCModelAniActive* a = model && hitAniID >= 0 ? model->GetActiveAni(hitAniID) : nullptr;
    if (!a) return 0;
    const int n = comboNr >= 0 && comboNr < kMaxSteps ? comboNr : 0;
    const int f = static_cast<int>(a->actFrame);
    return comboInfo[n].comboStartFrame <= f && f <= comboInfo[n].comboEndFrame ? 1 : 0;
}

// No running attack counts as after the hit. So do the frames of a graphical attack ahead of the
// window, which IsInPreHit refuses.
int oCAniCtrl_Human::IsInPostHit() const {
    zCModelAniActive* a = model && hitAniID >= 0 ? model->GetActiveAni(hitAniID) : nullptr;
    if (!a) return 1;
    const int n = comboNr >= 0 && comboNr < kMaxSteps ? comboNr : 0;
    const int f = static_cast<int>(a->actFrame);
    if (f > comboInfo[n].comboEndFrame) return 1;
    return hitGraphical && f < comboInfo[n].comboStartFrame ? 1 : 0;
}

zSTRING oCAniCtrl_Human::GetHitDirection() const {
    // the parade animations are named for direction "0" whatever letter the step carries
    return zSTRING("0");
}

// ---- the level, parades, sparks and the trail --------------------------------------------------

int oCAniCtrl_Human::CheckMeleeWeaponHitsLevel(oCItem* weapon) {
    // Sparks and sound come at most once per step: canDoCollisionFX is cleared at the end and set
    // again when HitCombo begins the next step. Since IsInPreHit is required, graphical attacks
    // make no such effect.
    if (!aiNpc || !canDoCollisionFX || !IsInPreHit()) return 0;
    zCWorld* world = aiNpc->GetHomeWorld();
    if (!world || (world->worldFlags & 2)) return 0;
    zTModelLimbColl* contact = nullptr;
    zCList<zTModelLimbColl> contacts;
    for (zCModelNodeInst* limb : hitLimbs) {
        if (!limb) continue;
        zCModel::CheckModelLimbCollisionLevel(aiNpc, limb, 1, contacts);
        if ((contact = contacts.Get(0))) break;
    }
    if (!contact) return 0;
    // The material has to be read before the list data is deleted, as contact points into that
    // data.
    const int levelMaterial = LevelSoundMaterial(contact->collMaterial);
    contacts.DeleteListDatas();

    const zVEC3 hand = NodePositionWorld(aiNpc, kRightHand);
    const bool moving = aiNpc->IsInMovement() != 0;
    // Movement is closed around the spark effect and reopened only if it was open, which keeps the
    // begin and end calls paired.
    if (moving) aiNpc->EndMovement();
    DoSparks(hand, "CPFX_IAI_" + SndMaterialName[levelMaterial]);
    if (moving) aiNpc->BeginMovement();

    int medium = zCSoundManager::zSND_MAN_MEDIUM_ITEM, material = 0;
    if (weapon)
        material = weapon->GetSoundMaterial();
    else
        aiNpc->GetSoundMaterial_MA(medium, material, hitLimbName);
    if (zsndMan)
        zsndMan->StartHitSound(aiNpc, medium, zCSoundManager::zSND_MAN_MEDIUM_LEVEL, material, levelMaterial,
                               nullptr);
    canDoCollisionFX = 0;
    return 1;
}

// Gives the first active animation with PARADE in its name past the first character, or null if
// none runs.
zCModelAniActive* oCAniCtrl_Human::IsParadeRunning() const {
    if (!model) return nullptr;
    for (int i = 0; i < model->numActiveAnis; ++i) {
        zCModelAniActive* a = model->aniChannels[i];
        if (a && a->protoAni && a->protoAni->GetAniName().Search("PARADE") > 0) return a;
    }
    return nullptr;
}

// Asked of the defender's controller, so aiNpc is the one who parries. A parade must be running
// and the attacker must stand in the front half; the angle is truncated, so 90.7 still passes.
int oCAniCtrl_Human::CanParade(oCNpc* attacker) {
    if (!attacker || !aiNpc) return 0;
    zCModelAniActive* parade = IsParadeRunning();
    if (!parade) return 0;
    float azi = 0, elev = 0;
    aiNpc->GetAngles(attacker->GetPositionWorld(), azi, elev);
    if (std::abs(static_cast<int>(azi)) > 90) return 0;
    const bool jump = parade->protoAni->GetAniName().Search("JUMP") >= 0;
    // a human does not parry a beast's claws with a plain parade
    const bool beastFists =
        aiNpc->IsHuman() && !attacker->IsHuman() && !jump && attacker->GetWeaponMode() == NPC_WEAPON_FIST;
    const int mode = aiNpc->GetWeaponMode();
    // A jump parade needs a one-handed or two-handed weapon, but in return it also works against a
    // beast's fists.
    return !beastFists && (!jump || mode == NPC_WEAPON_1HS || mode == NPC_WEAPON_2HS) ? 1 : 0;
}

// HitCombo calls this on the attacker's controller with the defender as other. Sound is played for
// each parade, sparks only when both hold something other than fists.
void oCAniCtrl_Human::StartParadeEffects(oCNpc* other) {
    if (!aiNpc || !other) return;
    int ownMedium = 0, ownMaterial = 0, otherMedium = 0, otherMaterial = 0;
    zSTRING fist("FIST");
    aiNpc->GetSoundMaterial_MA(ownMedium, ownMaterial, fist);
    other->GetSoundMaterial_MA(otherMedium, otherMaterial, fist);
    if (aiNpc->GetWeaponMode() != NPC_WEAPON_FIST && other->GetWeaponMode() != NPC_WEAPON_FIST) {
        const auto name = [](int m) { return m >= 0 && m < oSND_MAT_COUNT ? SndMaterialName[m] : zSTRING(); };
        zSTRING a = name(ownMaterial), b = name(otherMaterial);
        // Sorting the two names gives one emitter per pair whichever side struck: materials named
        // B and A, or A and B, both lead to CPFX_IAI_A_B.
        if (b < a) std::swap(a, b);
        DoSparks(NodePositionWorld(aiNpc, kRightHand), a == b ? "CPFX_IAI_" + a : "CPFX_IAI_" + a + "_" + b);
    }
    if (zsndMan) zsndMan->StartAttackSound(aiNpc, ownMedium, otherMedium, ownMaterial, otherMaterial);
}

void oCAniCtrl_Human::DoSparks(const zVEC3& position, const zSTRING& emitter) {
    zCWorld* world = aiNpc ? aiNpc->GetHomeWorld() : nullptr;
    if (!world) return;
    auto* fx = new zCParticleFX;
    auto* carrier = new zCVob;
    // The carrier exists just to hold the effect at a place, so its collision is switched off
    // before it enters the world and it cannot block anyone.
    carrier->SetCollDetStat(0);
    carrier->SetCollDetDyn(0);
    carrier->SetPositionWorld(position);
    carrier->SetVisual(fx);
    // the effect takes its carrier out of the world when it ends
    fx->keepWhenDone = 0;
    world->AddVob(carrier);
    fx->SetAndStartEmitter(emitter, 0);
    // The references from new are given up last, after the final use of both pointers here.
    fx->Release();
    carrier->Release();
}

// Adds one segment per call, so the trail grows as long as the attack functions run every frame.
// Weapons outside the range from dagger to two-handed and an empty right hand add nothing.
void oCAniCtrl_Human::ShowWeaponTrail() {
    if (!aiNpc || !model) return;
    const int mode = aiNpc->GetWeaponMode();
    if (mode < NPC_WEAPON_DAG || mode > NPC_WEAPON_2HS) return;
    zCModelNodeInst* node = model->SearchNode(kRightHand);
    zCOBBox3D* box = node && node->nodeVisual ? node->nodeVisual->GetOBBox3D() : nullptr;
    if (!box) return;
    const zMAT4 toWorld = aiNpc->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(node);
    // The segment follows the box's first axis and is not centred. With a unit axis and extent.x
    // of 50 it reaches 40 one way and 55 the other.
    const zVEC3 along = box->axis[0] * box->extent.x;
    AddWeaponTrailSegment(toWorld * (box->center + along * 0.8f), toWorld * (box->center - along * 1.1f));
}

int oCAniCtrl_Human::CheckLimbHit(const zSTRING& nodeName, zCList<zCModelNodeInst>& nodes) {
    // The search starts behind the list's head element, whose own data is not compared. An empty
    // list gives 0.
    for (zCList<zCModelNodeInst>* c = nodes.next; c; c = c->next)
        if (c->data && c->data->protoNode && c->data->protoNode->GetName() == nodeName) return 1;
    return 0;
}
