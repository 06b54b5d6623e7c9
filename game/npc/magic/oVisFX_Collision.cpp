// The effect's collisions: which vobs it may hit, the reports of the collision detection (the
// level: bounce, stop, a mark on the wall, a collision effect; a vob: at once, or queued while
// that vob is itself moving), the processing of a vob hit (collision effects, the script's
// answer, the damage message), the bounce with its counter and emergency stop, and the lists of
// candidates and of the vobs hit.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcParts.h"

#include <algorithm>

using namespace oVisFXInternal;

namespace {

// The counter is raised before the test and compared with ">", so twenty bounces pass and the
// twenty-first trips the limit.
constexpr int kMaxContinousColl = oCVisualFX::zVFX_MAX_CONTINOUS_COLL;

// The cast comes before the division; with two integers the quotient would lose its fraction.
float Rand01() {
    return static_cast<float>(zRand()) / static_cast<float>(zRAND_MAX);
}

// A script integer constant of the game's scripts; def when it is missing.
int ScriptConstant(const char* name, int def) {
    // GetValue writes into v only when the symbol exists, so def survives a script that lacks the
    // constant.
    int v = def;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v);
    return v;
}

// Keeps exactly one reference per entry: a vob already listed returns before AddRef, so one
// Release per entry balances the list.
void AddHeld(zCArray<zCVob*>& list, zCVob* vob) {
    if (list.IsInList(vob)) return;
    vob->AddRef();
    list.InsertEnd(vob);
}

} // namespace

// ---- candidates ---------------------------------------------------------------------------------

void oCVisualFX::SetCollisionCandidates(const zCArray<zCVob*>& vobs) {
    // The new vobs are referenced before the old ones are released. A vob in both lists could
    // otherwise lose its last reference in between. Null entries are allowed and skipped in both
    // loops.
    for (zCVob* vob : vobs)
        if (vob) vob->AddRef();
    for (zCVob* vob : collisionCandidates)
        if (vob) vob->Release();
    collisionCandidates = vobs;
}

// Copies bare pointers without adding references; a caller that keeps them beyond the life of this
// list must take its own.
void oCVisualFX::GetCollisionCandidates(zCArray<zCVob*>& out) {
    out = collisionCandidates;
}

// On 0 the caller's array is left untouched, not emptied, so the result must be tested before out
// is read.
int oCVisualFX::GetCollidedCandidates(zCArray<zCVob*>& out) {
    if (collidedCandidates.IsEmpty()) return 0;
    out = collidedCandidates;
    return 1;
}

// The filter runs from general refusals to special ones, and the first test that decides ends it.
// It changes nothing.
int oCVisualFX::CanThisCollideWith(zCVob* vob) {
    if (!EMCHECKCOLLISION || !vob || !vob->GetVisual() || vob == origin || vob == inflictor || vob == this)
        return 0;
    // Vobs get into this list in ProcessCollision under zVFX_COLL_CREATEONCE; from then on they
    // are passed through.
    if (onceHitVobs.IsInList(vob)) return 0;
    // A non-empty candidate list decides alone: target types, the arrow test, the bystander rule
    // and the children are not consulted after it.
    if (!collisionCandidates.IsEmpty()) return collisionCandidates.IsInList(vob) ? 1 : 0;
    if (!oCSpell::IsTargetTypeValid(vob, spellTargetTypes)) return 0;
    // the whole name: a quad mark's "_VFX_Quad" may be hit
    if (dynamic_cast<oCVisualFX*>(vob) || vob->GetObjectName() == "_VFX") return 0;
    // An item whose AI is oCAIArrow, such as a shot in flight, is not hit.
    if (auto* item = dynamic_cast<oCItem*>(vob); item && dynamic_cast<oCAIArrow*>(item->GetAI())) return 0;
    oCNpc* player = oCNpc::player;
    // With the player as inflictor no bystander is spared. Otherwise an effect aimed at one
    // character passes through other characters that are not monsters: aimed at the player, it
    // ignores a villager in the way but hits a wolf.
    if (inflictor && inflictor == player) {
        if (vob == player) return 0;
    } else if (auto* aimed = dynamic_cast<oCNpc*>(target)) {
        auto* npc = dynamic_cast<oCNpc*>(vob);
        if (npc && npc != aimed && !npc->IsMonster()) return 0;
    }
    // One colliding child can veto the hit for the whole effect. Children without EMCHECKCOLLISION
    // are left out because their own first test returns 0 and would block every hit.
    for (zCArray<oCVisualFX*>* list : {&sharedTrjChildren, &ownTrjChildren})
        for (oCVisualFX* child : *list)
            if (child && child != this && child->EMCHECKCOLLISION && !child->CanThisCollideWith(vob))
                return 0;
    return 1;
}

// ---- reports ------------------------------------------------------------------------------------

void oCVisualFX::ReportCollision(const zCCollisionReport& report) {
    if (!parent || !root) return;
    // Holds the effect while the hit is handled, since stopping or colliding may drop other
    // references. Each return below this line needs the matching Release.
    AddRef();
    // Only a warning: the collision is still handled in these early phases.
    if (fxState <= 3)
        zERR_WARNING(" C: oCVisualFX::ReportCollision(): collision before INVESTNEXT state (Name:" + VISNAME +
                     " )!!");
    // The parent handles the report first, except for a child directly under the root with its own
    // trajectory. The child then copies direction and bounce count and goes on with the report
    // itself, but with a shared trajectory its CollisionResponse does nothing, so the path is
    // bounced once.
    if (parent != this && (parent != root || (fxFlags & kFlagSharedTrj))) {
        parent->ReportCollision(report);
        moveDir = parent->moveDir;
        collisionCounter = parent->collisionCounter;
    }
    fxFlags |= kFlagCollided;

    // the other object is the one that is none of the effects' (a parent handles its child's)
    zCCollisionObject* own = GetCollisionObject();
    auto mine = [own](zCCollisionObject* o) {
        return o && (o == own || dynamic_cast<oCVisualFX*>(o->GetClientVob()) != nullptr);
    };
    // The normal must come from the same side as the other object: if object0 is ours, object1 and
    // normal1 are used, else object0 and normal0.
    const bool firstIsMine = mine(report.object0);
    zCCollisionObject* other = firstIsMine ? report.object1 : report.object0;
    const zVEC3 normal = firstIsMine ? report.normal1 : report.normal0;

    bool collide = false;
    if (other && other->GetCollObjClass() == &zCCollObjectLevelPolys::s_oCollObjClass) {
        zERR_MESSAGE(10, 0, "C: VIS: collision (level)" + VISNAME);
        const int align = EMCOLLSTATALIGN_S == "COLLISIONNORMAL" ? 1 : 0;
        // Bounce wins over collide: with both bits set the effect bounces and Collide is not
        // called.
        if (collStatFlags & zVFX_COLL_BOUNCE) {
            CollisionResponse(normal, align);
        } else if (collStatFlags & zVFX_COLL_COLLIDE) {
            ResetToOldMovementState();
            collide = true;
        }
        zCWorld* world = GetHomeWorld();
        if ((collStatFlags & zVFX_COLL_CREATEQUAD) && world) {
            auto* mark = new zCQuadMark;
            auto* material = new zCMaterial;
            material->SetTexture(USERTEXT[0]);
            material->alphaFunc =
                static_cast<std::uint8_t>(zCRenderer::AlphaBlendFuncStringToType(USERTEXT[2]));
            mark->alphaFadeSpeed = 0.015f;
            auto* markVob = new zCVob;
            // CanThisCollideWith compares the whole name with "_VFX", so this longer name does not
            // exclude the mark.
            markVob->SetVobName("_VFX_Quad");
            markVob->SetPositionWorld(GetPositionWorld());
            markVob->dontWriteIntoArchive = 1;
            world->AddVob(markVob);
            markVob->SetVisual(mark);
            zVEC3 d = origin ? GetPositionWorld() - origin->GetPositionWorld() : GetAtVectorWorld();
            d.NormalizeSafe();
            // The text holds width and height: "60 40" gives a mark of 60 by 40, while "60" alone
            // gives a height of 0. A third word is ignored.
            const zVEC3 size = oVisFX_ParseVector(USERTEXT[1]);
            // The start is moved back 10 units along d so that it lies in front of the surface
            // even when the effect already touches it.
            mark->CreateQuadMark(GetPositionWorld() - d * 10.0f, d * 100.0f, zVEC2(size.x, size.y), material,
                                 nullptr);
            material->Release();
            mark->Release();
            markVob->Release();
        }
        // CollisionResponse has already raised the counter, so a bouncing effect makes this effect
        // at its first bounce (counter 1) and no longer at the second (counter 2).
        if (collisionCounter < 2 && (collStatFlags & zVFX_COLL_CREATE) && !EMCOLLSTATFX.IsEmpty()) {
            if (!(collStatFlags & zVFX_COLL_BOUNCE)) ResetToOldMovementState();
            const zMAT4 pose = GetPoseOfHeading(GetPositionWorld(), align ? normal : GetAtVectorWorld());
            if (oCVisualFX* fx = CreateAndCastFX(EMCOLLSTATFX, pose)) {
                // A looping effect would never end by itself, so it is limited to 1000 seconds.
                if (fx->IsLooping()) {
                    zERR_WARNING("C: oCVisualFX::ReportCollision(), created (stat) collision fx " +
                                 EMCOLLSTATFX + " has infinite duration");
                    fx->SetDuration(1000);
                }
                fx->Release();
            }
        }
    } else if (zCVob* vob = other ? other->GetClientVob() : nullptr) {
        zSVisualFXColl coll;
        coll.vob = vob;
        coll.contactPoint = report.contactPoint;
        coll.normal = normal;
        // The hit waits for ProcessQueuedCollisions while the vob is in its own movement. The
        // queue holds a reference so the vob cannot vanish meanwhile, and whether the effect
        // collides is decided there.
        if (vob->IsInMovement()) {
            zERR_MESSAGE(10, 0, "C: VIS: queueing vob collision..." + VISNAME);
            vob->AddRef();
            queuedCollisions.InsertEnd(coll);
            Release();
            return;
        }
        collide = ProcessCollision(coll) != 0;
    }
    if (collide) Collide(1);
    Release();
}

int oCVisualFX::ProcessQueuedCollisions() {
    if (queuedCollisions.IsEmpty()) return 0;
    AddRef();
    // Works on a copy and empties the member first: a hit queued during processing lands in the
    // fresh list instead of changing the one being walked.
    const zCArray<zSVisualFXColl> queue = queuedCollisions;
    queuedCollisions.DeleteList();
    int collide = 0;
    for (zSVisualFXColl coll : queue) {
        if (ProcessCollision(coll)) collide = 1;
        if (coll.vob) coll.vob->Release();
    }
    // All queued vobs are processed before the effect collides, and several hits lead to a single
    // Collide.
    if (collide) Collide(1);
    Release();
    return collide;
}

// Returns 1 when the effect should collide; calling Collide is left to the caller, which may have
// more hits to process.
int oCVisualFX::ProcessCollision(zSVisualFXColl& coll) {
    zCVob* v = coll.vob;
    if (!v || v == origin) return 0;
    if (LogsPhases())
        zERR_MESSAGE(10, 0, "C: VIS: collision (vob) " + VISNAME + " with vob:" + v->GetObjectName());
    if (collDynFlags & zVFX_COLL_BOUNCE)
        CollisionResponse(coll.normal, EMCOLLDYNALIGN_S == "COLLISIONNORMAL" ? 1 : 0);
    AddHeld(collidedCandidates, v);
    // The vob's collision is off while effects are created on it, and its old settings come back
    // at the end. A return added in between would leave it without collision.
    const int stat = v->GetCollDetStat(), dyn = v->GetCollDetDyn();
    v->SetCollDetStat(0);
    v->SetCollDetDyn(0);
    if (collDynFlags & zVFX_COLL_CREATEONCE) AddHeld(onceHitVobs, v);

    if (oCVisualFX* fx = CreateAndPlay(EMCOLLDYNFX, v, origin, GetLevel(), damage, damageType, 0)) {
        fx->SetInflictor(inflictor);
        fx->Release();
    }

    // 1 is an ordinary hit. It stands when the target is no character, the script function is
    // missing or the call yields no result.
    int answer = 1;
    if (auto* aimed = dynamic_cast<oCNpc*>(target)) {
        parser.SetInstance(zSTRING("SELF"), aimed);
        parser.SetInstance(zSTRING("OTHER"), dynamic_cast<oCNpc*>(origin));
        const int func = parser.GetIndex(zSTRING("C_CANNPCCOLLIDEWITHSPELL"));
        zCPar_Symbol* sym = parser.GetSymbol(func);
        if (!sym || sym->GetType() != zPAR_TYPE_FUNC) {
            zERR_WARNING("C: Skript Func C_CANNPCCOLLIDEWITHSPELL unknown!");
        } else if (void* result = parser.CallFunc(func, spellType)) {
            answer = *static_cast<int*>(result);
        }
    }

    if (answer != 0) {
        const bool fire = (static_cast<std::uint32_t>(damageType) & oEDamageType_Fire) != 0;
        bool castOnVob = true;
        auto* npc = dynamic_cast<oCNpc*>(v);
        if (npc && npc->IsConditionValid()) {
            oCNpc::oSDamageDescriptor d;
            d.attackerVob = inflictor;
            d.attackerNpc = dynamic_cast<oCNpc*>(inflictor);
            d.hitVob = v;
            d.spellId = spellType;
            d.spellLevel = GetLevel();
            d.damageTypes = static_cast<std::uint32_t>(damageType);
            d.damageMultiplier = 1.0f;
            d.hitLocation = coll.contactPoint;
            // Bit 4 halves the damage and bit 8 doubles it; with both set, 4 wins. Level 0 counts
            // as 1. Damage 20 at level 3 with answer 5 gives 20 * 3 * 0.5 = 30.
            const float f = (answer & 4) ? 0.5f : (answer & 8) ? 2.0f : 1.0f;
            d.totalDamage = damage * static_cast<float>(std::max(1, GetLevel())) * f;
            d.allowUnconscious = (answer & 32) ? 1 : 0;
            if (answer & (1 | 16)) {
                // For fire the target effect is not named in the descriptor, because it is cast
                // directly further down.
                if (!fire) d.fxName = EMCOLLDYNTARGETFX;
                d.SetFXHit(this);
            }
            // With EMCHECKCOLLISION 2 a character is hit without a damage message; a fire effect
            // is still cast on it.
            if (EMCHECKCOLLISION != 2) {
                int total = static_cast<int>(d.totalDamage);
                ApplyDamages(d.damageTypes, d.damage, total);
                v->GetEM()->OnMessage(new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE, d), nullptr);
            }
            d.Release();
            castOnVob = fire && !EMCOLLDYNTARGETFX.IsEmpty();
        }
        if (castOnVob) {
            if (oCVisualFX* fx = CreateAndCastFX(EMCOLLDYNTARGETFX, v, origin)) {
                // A looping effect burns in proportion to the damage: the constant is in
                // milliseconds per point, so 20 damage at 1000 lasts 20 seconds.
                if (fx->IsLooping())
                    fx->SetDuration(
                        damage * static_cast<float>(ScriptConstant("NPC_BURN_TICKS_PER_DAMAGE_POINT", 1000)) *
                        0.001f);
                fx->Release();
            }
        }
    }
    v->SetCollDetStat(stat);
    v->SetCollDetDyn(dyn);
    return (collDynFlags & zVFX_COLL_COLLIDE) ? 1 : 0;
}

// ---- the bounce ---------------------------------------------------------------------------------

void oCVisualFX::CollisionResponse(const zVEC3& normal, int alignToNormal) {
    // On a shared trajectory the bounce belongs to the parent, so neither the counter nor the path
    // is touched here.
    if (fxFlags & kFlagSharedTrj) return;
    ++collisionCounter;
    ResetToOldMovementState();
    if (collisionCounter > kMaxContinousColl) {
        if (fxState >= 4) {
            zERR_WARNING("C: Emergency Stop: " + zSTRING(collisionCounter));
            Stop(1);
        } else {
            zERR_WARNING("C: collisionCtr > zVFX_MAX_CONTINOUS_COLL, reset! ");
            collisionCounter = 0;
        }
    }
    zVEC3 d = moveDir;
    // From the third bounce on, up to 0.1 is added per axis, so that an effect caught between the
    // same surfaces leaves its repeating path. Normalizing restores unit length.
    if (collisionCounter > 2) {
        d.y += Rand01() * 0.1f;
        d.x += Rand01() * 0.1f;
        d.z += Rand01() * 0.1f;
        d.NormalizeSafe();
    }
    // Must follow ResetToOldMovementState, since the path is rebuilt from the position before the
    // hit. The strip below reads the new keys.
    moveDir = trajectory.RecalcByColl(GetPositionWorld(), d, normal, alignToNormal);
    if (fxFlags & kFlagLightning)
        if (auto* strip = dynamic_cast<zCPolyStrip*>(GetVisual())) {
            strip->FreeResources();
            strip->AllocateResources(128);
            const zVEC3 u = GetUpVectorWorld();
            // Half the strip's width: level 2 with EMTRJEASESPEED 3 gives 6 units to either side
            // of each key, 12 in all.
            const float w = static_cast<float>(std::max(1, GetLevel())) * EMTRJEASESPEED;
            for (int i = 0; i < trajectory.GetNumKeys(); ++i) {
                const zVEC3 p = trajectory.GetKey(i).GetTranslation();
                strip->AddSegment(p + u * w, p - u * w);
            }
        }
}
