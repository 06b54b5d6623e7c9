// Enemies, burning and interruption: the choice of the one enemy a character fights, the hero's
// turn towards it, the fire effect on a burning character, and Interrupt, which breaks off all
// a character does before it is hit down, dies or is taken over by a script.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"

#include <cmath>

namespace {

// Takes the pointer by reference, so the member itself is nulled and cannot be released twice.
template <class T> void ReleaseRef(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

using oNpcCast::AsNpc;

// A vob named "Particle_Test_Vob" showing the emitter, a child of the character in its world;
// the world holds it, the caller gets one reference.
zCVob* AttachEffect(oCNpc* npc, const char* emitter, bool keep) {
    zCWorld* world = npc->GetHomeWorld();
    if (!world) return nullptr;
    auto* fx = new zCParticleFX;
    auto* vob = new zCVob;
    vob->SetVobName(zSTRING("Particle_Test_Vob"));
    vob->SetVisual(fx);
    fx->SetAndStartEmitter(zSTRING(emitter), 0);
    if (keep) fx->keepWhenDone = 1;
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetPositionWorld(npc->GetPositionWorld());
    world->AddVobAsChild(vob, npc);
    // Set again now that the vob is a child, so that it sits on the character whatever the
    // insertion did to its position.
    vob->SetPositionWorld(npc->GetPositionWorld());
    // The vob keeps the effect alive as its visual; this gives up the reference from new.
    fx->Release();
    return vob;
}

} // namespace

// ---- enemies ---------------------------------------------------------------------------------------

void oCNpc::SetEnemy(oCNpc* npc) {
    // Keeping a valid enemy untouched avoids a needless release and AddRef. Past this line the old
    // enemy is dropped in every case, so null, the character itself, or a dead or unfit one leaves
    // it with no enemy.
    if (npc && npc == enemy && npc->IsConditionValid()) return;
    ReleaseRef(enemy);
    if (npc == this) {
        zERR_MESSAGE(5, 0, "U: NPC: NPC attacks himself !");
        return;
    }
    if (npc && npc->attribute[NPC_ATR_HITPOINTS] > 0 && npc->IsConditionValid()) {
        enemy = npc;
        enemy->AddRef();
    }
}

oCNpc* oCNpc::GetNextEnemy() {
    // A valid enemy is kept even if a nearer one has turned up; the search runs after it is gone
    // or no longer fit.
    if (enemy && enemy->IsConditionValid()) return enemy;
    oCNpc* best = nullptr;
    float bestDist2 = 0;
    for (zCVob* vob : vobList) {
        oCNpc* npc = AsNpc(vob);
        if (!npc || npc == this) continue;
        if (npc->IsInGlobalCutscene()) continue;
        // Towards the hero the temporary attitude counts, towards the others the attitude to their
        // shown guild, so a disguise can make one hostile or spare him.
        const int att = npc->IsAPlayer() ? tmpAttitude : GetGuildAttitude(npc->guild);
        if (att != NPC_ATT_HOSTILE || !npc->IsConditionValid()) continue;
        const float d2 = GetDistanceToVob2(*npc);
        if (!best || d2 < bestDist2) best = npc, bestDist2 = d2;
    }
    SetEnemy(best);
    return best;
}

void oCNpc::TurnToEnemy() {
    if (IsSelfPlayer()) {
        if (!enemy) return;
        if (zCAICamera* cam = zCAICamera::GetCurrent(); cam && cam->GetMode() == CamModFirstPerson) return;
        // With the new controls the moving mouse steers the hero, so the automatic turn holds back
        // unless a target is locked.
        if (!s_bUseOldControls && zinput && !zinput->GetMouseIdle() && !s_bTargetLocked) return;
    }
    if (!enemy) return;
    float azi = 0, elev = 0;
    GetAngles(enemy, azi, elev);
    if (std::fabs(azi) <= 1) return;
    // step is the largest turn for this frame, scaled by frame time so that the speed does not
    // depend on the frame rate. With a step of 6, an angle of 40 turns by 6 and one of -3 by the
    // full -3. Within 1 degree nothing moves.
    const float step = GetTurnSpeed() * ztimer.GetFrameTimeF() * 4;
    RotateLocalY(std::fmax(-step, std::fmin(step, azi)));
}

// ---- burning ---------------------------------------------------------------------------------------

void oCNpc::Burn(int dmg, float) {
    if (dmg > 0 && !fireVob) fireVob = AttachEffect(this, "FIRE", true);
    // Fire damage can only be raised here: after 20, a call with 10 changes neither value nor
    // timer, while 30 replaces it and restarts the timer.
    if (dmg > fireDamage) {
        fireDamage = dmg;
        fireDamageTimer = 0;
    }
    SetBodyStateModifier(BS_MOD_BURNING);
}

void oCNpc::StopBurn() {
    if (fireVob && GetHomeWorld()) {
        // The smoke needs no owner: the world holds it, and without keep it is not marked to stay
        // when done. The reference is therefore dropped at once.
        if (zCVob* smoke = AttachEffect(this, "FIRE_SMOKE_ONCE", false)) smoke->Release();
        fireDamage = 0;
        fireDamageTimer = 0;
        // Taken out of the world while our reference still holds it, then released.
        if (zCWorld* world = fireVob->GetHomeWorld()) world->RemoveVob(fireVob);
        ReleaseRef(fireVob);
    }
    ClrBodyStateModifier(BS_MOD_BURNING);
}

// ---- interruption -----------------------------------------------------------------------------------

void oCNpc::Interrupt(int keepMobInModifierStates, int stopSpell) {
    if (!anictrl) return;
    // Action modes 5 and 6 survive an interruption; ClearEM is what ends them, by _Stand.
    if (anictrl->GetActionMode() != 5 && anictrl->GetActionMode() != 6) anictrl->SetActionMode(0);

    // For the hero a spell is touched just when stopSpell is set. Others lose theirs even without
    // it, unless bsInterruptableOverride is set.
    if (spellBook && (stopSpell || (!IsAPlayer() && !bsInterruptableOverride))) {
        oCSpell* spell = spellBook->GetSelectedSpell();
        oCVisualFX* fx = spell ? spell->GetVisualFX() : nullptr;
        if (fx && fx->GetState() == 3) spellBook->StopSelectedSpell();
        if (fightMode != NPC_WEAPON_MAG) spellBook->Close(1);
    }

    if (interactMob) {
        const bool noModifier = (bodyState & (BS_MOD_HIDDEN | BS_MOD_DRUNK | BS_MOD_NUTS | BS_MOD_BURNING |
                                              BS_MOD_CONTROLLED | BS_MOD_TRANSFORMED)) == 0;
        // With keepMobInModifierStates the mob is left only if none of these modifiers is set and
        // the body state is interruptable; a burning character, for one, stays at it.
        if (!keepMobInModifierStates || (noModifier && (bodyState & BS_FLAG_INTERRUPTABLE))) {
            // A local copy, so that the mob can still be named after InterruptInteraction even if
            // that call clears the member.
            oCMobInter* mob = interactMob;
            mob->InterruptInteraction(this);
            if (auto* ai = dynamic_cast<oCAIHuman*>(GetAI())) ai->SubIgnoreCD(mob);
            interactMob = nullptr;
            anictrl->SearchStandAni(0);
        }
    }
    if (interactItem) {
        SetInteractItem(nullptr);
        anictrl->SearchStandAni(0);
        interactItemCurrentState = -1;
    }
    if (GetVisual()) {
        if (zCModel* model = GetModel()) {
            // Starts at layer 2, so the animation on layer 1 goes on; Enable, by contrast, stops
            // from layer 1.
            model->StopAnisLayerRange(2, 1000);
            model->aniTransScale = zVEC3(1, 1, 1);
        }
    }
    StopFaceAni(zSTRING(NPC_TALK_ANI));
    StopTalkingWith();

    if (zsound)
        for (int handle : voiceHandles)
            zsound->StopSound(handle);
    // The pass begins at the first handle. The bound on the loop below, 9 calls for 4 handles,
    // ends it even if UpdateNextVoice does not report a finished pass.
    voiceCursor = 0;
    // until a pass over the list has ended (every call checks or drops one handle)
    for (int i = 0, n = 2 * voiceHandles.GetNum() + 1; i < n && !UpdateNextVoice(); ++i) {
    }

    // In this one state the container stays open, as the state deals with an item being given.
    if (state.curState.name != "ZS_ASSESSGIVENITEM") CloseTradeContainer();
    RbtReset();
    anictrl->ResetAutoRoll();
}

zSTRING oCNpc::GetInterruptPrefix() {
    return interactMob ? interactMob->GetScemeName() : zSTRING();
}

void oCNpc::ResetToHumanAI() {
    // Afterwards anictrl is the current AI if that is a human one, else null. Interrupt and
    // ClearEM both test for null. The member holds its own reference.
    if (anictrl == GetAI()) return;
    ReleaseRef(anictrl);
    if (auto* ai = dynamic_cast<oCAIHuman*>(GetAI())) {
        anictrl = ai;
        anictrl->AddRef();
    }
}

zVEC3 RotateVec(const zVEC3& start, const zVEC3& axis, float angle, float length) {
    const zMAT4 rot = Alg_Rotation3DN(axis, angle);
    // The result is a point at the given length from start, along the at vector of the rotation.
    // The direction depends on axis and angle alone; start just shifts it.
    return start + rot.GetAtVector() * length;
}
