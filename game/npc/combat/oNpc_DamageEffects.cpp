// What a hit shows: blood (trail particles and a decal by the options' blood detail), burning
// and the descriptor's visual effect with its damage-over-time message, the end of that effect,
// and the victim's pain or death cry by voice and variation.

#include "engine/base/zRandom.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oNpc_DamageMessages.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oEffectService.h"

#include <cfloat>

namespace {

using Desc = oCNpc::oSDamageDescriptor;

// A script integer constant, read on every use; def when it is missing.
int ReadConstant(const char* name, int def) {
    int v = def;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v);
    return v;
}

} // namespace

// The references are kept in the message's own pointers rather than looked up again in its
// descriptor, so the destructor releases exactly what was taken here even if the descriptor
// changes while the message runs.
oCMsgDamageHeld::oCMsgDamageHeld(TDamageSubType sub, const oCNpc::oSDamageDescriptor& desc)
    : oCMsgDamage(sub, desc), heldNpc(desc.attackerNpc), heldVob(desc.attackerVob) {
    // Clearing the second pointer makes the destructor's null test skip it too, which keeps one
    // AddRef matched by one Release.
    if (heldVob == heldNpc) heldVob = nullptr;
    if (heldNpc) heldNpc->AddRef();
    if (heldVob) heldVob->AddRef();
}

oCMsgDamageHeld::~oCMsgDamageHeld() {
    if (heldNpc) heldNpc->Release();
    if (heldVob) heldVob->Release();
}

// The order of the stages matters: blood reads the hit's original damage, burning then rewrites
// the descriptor into a fire burn, and the effect stage works from whatever the descriptor holds
// by then.
void oCNpc::OnDamage_Effects_Start(oSDamageDescriptor& d) {
    static const char* const F = "OnDamage_Effects_Start()";
    // the world's inserts may not run inside the victim's own movement
    const bool moving = IsInMovement();
    // Every way out after this point has to call BeginMovement again when moving was set, as the
    // early return below does.
    if (moving) EndMovement();
    if (!anictrl) {
        DamageTrace(F, "", "No valid Ani-Controler!", zSTRING());
        if (moving) BeginMovement();
        return;
    }
    const bool inWater = anictrl->GetWaterLevel() > 0;
    const bool fire = d.damageTypes & oEDamageType_Fire;
    const bool burning = HasBodyStateModifier(BS_MOD_BURNING);
    // This is read before the burn stage changes the descriptor. The burn test needs more than 1
    // after the cast to int, so at least 2 points of fire damage.
    const int fireDamage = static_cast<int>(d.effectiveDamageByType[oEDamageIndex_Fire]);
    const int damage = static_cast<int>(d.effectiveDamage);

    // blood
    if (!HasFlag(NPC_FLAG_IMMORTAL) && !inWater && d.effectiveDamage > 0 &&
        !(d.weaponModes & Desc::kModeFist) && !(d.attackerNpc && d.attackerNpc->IsMonster()) &&
        bloodEnabled) {
        if (modeBlood >= 1) {
            auto* pfx = new zCParticleFX;
            auto* vob = new zCVob;
            vob->SetPositionWorld(d.hitLocation);
            vob->SetVisual(pfx);
            vob->SetCollDetStat(0);
            vob->SetCollDetDyn(0);
            // The vob joins the world with its visual and collision flags already set, and the
            // emitter starts only afterwards. The two Release calls below give up this function's
            // own references.
            if (zCWorld* world = GetHomeWorld()) world->AddVob(vob);
            pfx->SetAndStartEmitter(bloodEmitter, 0);
            pfx->Release();
            vob->Release();
            DamageTrace(F, "Blood", "Trail Emitter", bloodEmitter);
        } else {
            DamageTrace(F, "Blood", "Blood particles disabled", zSTRING());
        }
        // The detail levels add up: 1 gives the trail alone, 2 or more gives the trail and the
        // decal.
        if (modeBlood >= 2) {
            const zVEC3 pos = GetPositionWorld();
            zVEC3 dir;
            if (d.attackerNpc && d.attackerNpc != this) {
                // Pointing from the attacker to the victim sends the blood onward past the victim:
                // with the attacker at x = 0 and the victim at x = 200 it flies towards larger x.
                dir = pos - d.attackerNpc->GetPositionWorld();
                dir.NormalizeApprox();
            } else {
                // no other attacker: the decal goes out behind the victim
                dir = -GetAtVectorWorld();
            }
            dir *= static_cast<float>(bloodDistance);
            // With a maximum of 100, a divisor of 100 and bloodAmount 50, a hit of 150 is capped
            // to 100 and gives size 50. The spread is then 5, so a random 0 to 4 is added and the
            // decal ends between 50 and 54.
            const int damageMax = ReadConstant("BLOOD_DAMAGE_MAX", 0);
            int divisor = ReadConstant("BLOOD_SIZE_DIVISOR", 1);
            if (divisor == 0) divisor = 1;
            int capped = damage;
            if (capped >= damageMax) capped = damageMax;
            float size = static_cast<float>(bloodAmount * capped) / static_cast<float>(divisor);
            const int spread = static_cast<int>(size * 0.1f);
            // A size below 10 gives a spread of 0, and the test keeps the modulo from dividing by
            // zero.
            if (spread > 0) size += static_cast<float>(zRand() % spread);
            anictrl->AddBlood(pos, dir, size, bloodFlow, &bloodTexture);
            DamageTrace(F, "Blood", "Decal Size", zSTRING(size));
        } else {
            DamageTrace(F, "Blood", "Blood decals disabled", zSTRING());
        }
    }

    // burning: the hit becomes a burn over time
    if (fireDamage > 1 && fire && !burning && !inWater) {
        // Setting the name replaces any effect the descriptor brought along and makes the effect
        // stage below run for the burn.
        d.fxName = "VOB_BURN";
        const int t = ReadConstant("NPC_BURN_TICKS_PER_DAMAGE_POINT", 1000);
        const int p = ReadConstant("NPC_BURN_DAMAGE_POINTS_PER_INTERVALL", 10);
        // Only fire remains, and OnDamage_Effects_End tests that same bit to clear the burning
        // modifier.
        d.damageTypes = oEDamageType_Fire;
        // With the fallback constants, 20 points of fire damage give a duration of 20000, an
        // interval of 1000 and 10 points per interval.
        d.duration = static_cast<float>(t * fireDamage);
        d.interval = static_cast<float>(t);
        d.damagePerInterval = static_cast<float>(p);
        // The hit's amounts by type must not come back with each tick; EV_DamagePerFrame sets the
        // total from damagePerInterval on its first run.
        for (std::uint32_t& v : d.damage)
            v = 0;
        DamageTrace(F, "Burn", "Duration", zSTRING(d.duration));
    }

    // the descriptor's effect and its damage over time
    if (!d.fxName.IsEmpty()) {
        zCEventManager* em = GetEM();
        oCMsgDamage* running = nullptr;
        for (int i = 0; i < em->GetNumMessages() && !running; ++i) {
            auto* m = dynamic_cast<oCMsgDamage*>(em->GetEventMessage(i));
            if (m && m->GetSubType() == oCMsgDamage::EV_DAMAGE_PER_FRAME && m->damage_descriptor.duration > 0)
                running = m;
        }
        // Neither branch removes the old message. Its handler can return 1 only at a tick that
        // leaves the finished flag set, so it may stay queued for a while; a duration of 0 already
        // keeps the search above from choosing it again.
        if (running) {
            oCVisualFX* old = running->damage_descriptor.visualFX;
            if (old && old->GetName() == d.fxName) {
                old->SetSendsAssessMagic(0);
                old->Stop(1);
                running->damage_descriptor.stateFlags |= Desc::kStateFinished;
            } else {
                running->damage_descriptor.duration = 0;
            }
        }
        oCVisualFX* fx = oServices::Effects().CreateOnVictim(d.fxName, this, d.attackerVob, d.spellLevel,
                                                             d.totalDamage, static_cast<int>(d.damageTypes), d.spellId);
        d.SetVisualFX(fx);
        Desc copy(d);
        bool queue = true;
        if (d.duration == 0) {
            // no damage of its own: the message lives as long as the effect
            copy = Desc();
            // Subtracting a frame time from FLT_MAX leaves the float unchanged, so this duration
            // never counts down. The interval still sends the otherwise empty descriptor through
            // OnDamage every 1000 units of game time.
            copy.duration = FLT_MAX;
            copy.interval = 1000;
            copy.SetVisualFX(fx);
            // without an effect it would never end
            queue = fx != nullptr;
        }
        if (queue) {
            auto* msg = new oCMsgDamageHeld(oCMsgDamage::EV_DAMAGE_PER_FRAME, copy);
            msg->SetHighPriority(1);
            em->OnMessage(msg, this);
        }
        if (fx) {
            fx->Cast(1);
            // This drops the local reference, which had to last until after Cast.
            fx->Release();
        }
    }
    if (moving) BeginMovement();
}

void oCNpc::OnDamage_Effects_End(oSDamageDescriptor& d) {
    if (!GetModel()) {
        DamageTrace("OnDamage_Effects_End()", "", "No valid Model!", zSTRING());
        return;
    }
    // Each pointer is cleared once it is let go, so a second call with the same descriptor does
    // not release it twice.
    if (d.particleEmitter) {
        d.particleEmitter->StopEmitterOutput();
        d.particleEmitter->Release();
        d.particleEmitter = nullptr;
    }
    if (d.visualObject) {
        d.visualObject->Release();
        d.visualObject = nullptr;
    }
    if (d.visualFX) {
        d.visualFX->Stop(1);
        d.SetVisualFX(nullptr);
    }
    if (d.damageTypes & oEDamageType_Fire) ModifyBodyState(0, BS_MOD_BURNING);
}

void oCNpc::OnDamage_Effects(oSDamageDescriptor& d) {
    // The end has to come first: with both flags set, the reverse order would stop the effect that
    // had just been started.
    if (d.stateFlags & Desc::kStateFinished) OnDamage_Effects_End(d);
    if (d.stateFlags & Desc::kStateOnce) OnDamage_Effects_Start(d);
}

void oCNpc::OnDamage_Sound(oSDamageDescriptor& d) {
    if (!zsound) return;
    // at least one variant: no modulo by zero
    int variants = ReadConstant("NPC_VOICE_VARIATION_MAX", 5);
    if (variants < 1) variants = 1;
    // With voice 3 and five variants, v runs from 0 to 4: 0 plays SVM_3_AARGH and 2 plays
    // SVM_3_AARGH_2. A death cry is SVM_3_DEAD whatever was drawn.
    const int v = zRand() % variants;
    const bool dead = d.stateFlags & Desc::kStateDead;
    zSTRING name = "SVM_" + zSTRING(voice) + (dead ? "_DEAD" : "_AARGH");
    if (!dead && v != 0) name += "_" + zSTRING(v);
    zCSoundFX* sfx = zsound->LoadSoundFX(name);
    if (!sfx) return;
    zCSoundSystem::zTSound3DParams params;
    params.SetDefaults();
    params.pitchOffset = static_cast<float>(voicePitch);
    // The handle is stored with the character so that the running cry can still be reached after
    // this method returns.
    voiceHandles.InsertEnd(zsound->PlaySound3D(sfx, this, 2, &params));
    sfx->Release();
}
