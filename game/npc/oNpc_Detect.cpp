// Detection, sight and search: what a character can see or sense, whether a line is free, and
// the searches of its perceived vobs and of the world around it.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Trace flags of the sight ray and of the lines of sight.
constexpr int kSightTraceFlags = 0x120;
constexpr int kLineTraceFlags = 0x900;
// The same bits as kLineTraceFlags plus 0x1, so a change to the common part has to be made in
// both.
constexpr int kLineTraceFlagsWP = 0x901;

using oNpcCast::AsItem;
using oNpcCast::AsNpc;

// half runs from the centre to each face: 500 around the origin gives a cube from -500 to 500 on
// each axis. Its corners lie about 866 away, so a search with this box can return vobs farther off
// than half.
zTBBox3D BoxAround(const zVEC3& at, float half) {
    zTBBox3D box;
    box.mins = zVEC3(at.x - half, at.y - half, at.z - half);
    box.maxs = zVEC3(at.x + half, at.y + half, at.z + half);
    return box;
}

// A character in a valid condition for the searches that want fit ones.
bool IsFit(oCNpc* npc) {
    if (npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0) return false;
    if (npc->state.IsInState(-4) || npc->state.IsInState(-5)) return false;
    // The walk starts behind the head node. An entry without a spell gets id -1 and so matches
    // none of the excluded ids.
    for (zCList<oCSpell>* c = npc->activeSpells.GetNextInList(); c; c = c->GetNextInList()) {
        const int id = c->GetData() ? c->GetData()->GetSpellID() : -1;
        // GetComrades excludes the same three spell ids and the same two states; a change here has
        // to be carried over there.
        if (id == 33 || id == 39 || id == 37) return false;
    }
    return true;
}

} // namespace

// ---- sight ---------------------------------------------------------------------------------------

int oCNpc::CanSee(zCVob* vob, int ignoreAngles) {
    if (!vob) return 0;
    // A character at a mob of a BARREL scheme in state 1 counts as hidden. The test comes before
    // distance and angles, so ignoreAngles does not reveal it.
    if (oCNpc* npc = AsNpc(vob)) {
        oCMobInter* mob = npc->GetInteractMob();
        if (mob && mob->GetScemeName().Contains("BARREL") && mob->GetState() == 1) return 0;
    }
    const zVEC3 from = GetPositionWorld();
    const zVEC3 d = vob->GetPositionWorld() - from;
    if (GetDistanceToVobApprox(*vob) > static_cast<float>(sensesRange)) return 0;

    if (zCWorld* world = GetHomeWorld()) {
        // from the top of the box, ending as high above the vob's position
        const zVEC3 start(from.x, GetBBox3DWorld().maxs.y, from.z);
        // Both ends of the line are ignored, otherwise the ray would hit the looking character or
        // the vob itself and nothing could be seen. Without a home world there is no ray, and
        // distance and angles alone decide.
        zCArray<zCVob*> ignore;
        ignore.InsertEnd(this);
        ignore.InsertEnd(vob);
        if (world->TraceRayFirstHit(start, d, &ignore, kSightTraceFlags)) return 0;
    }
    if (ignoreAngles) return 1;
    float azimuth = 0, elevation = 0;
    GetAngles(vob, azimuth, elevation);
    // The casts cut off the fraction, so 90.9 degrees becomes 90 and still passes, while 91 fails.
    // The field of view is thus the half space in front, up and down as well as to the sides.
    const int a = static_cast<int>(azimuth), e = static_cast<int>(elevation);
    return std::abs(a) <= 90 && std::abs(e) <= 90 ? 1 : 0;
}

namespace {

// Returns 1 for a free line and also when the character is in no world, as there is nothing to
// trace against. With a target 1000 away the ray ends at 950, so an obstacle in the last 50 units
// goes unnoticed.
int FreeLine(oCNpc* npc, const zVEC3& start, const zVEC3& target, zCVob* ignoreVob, int flags) {
    zCWorld* world = npc->GetHomeWorld();
    if (!world) return 1;
    zCArray<zCVob*> ignore;
    ignore.InsertEnd(npc);
    if (ignoreVob) ignore.InsertEnd(ignoreVob);
    // 95 % of the way, so that the target's own surface is not hit
    return world->TraceRayFirstHit(start, (target - start) * 0.95f, &ignore, flags) ? 0 : 1;
}

} // namespace

int oCNpc::FreeLineOfSight(const zVEC3& target, zCVob* ignore) {
    return FreeLine(this, GetPositionWorld(), target, ignore, kLineTraceFlags);
}

// The start is raised by 100 above the character's position, while the target is taken as given.
int oCNpc::FreeLineOfSight_WP(const zVEC3& target, zCVob* ignore) {
    return FreeLine(this, GetPositionWorld() + zVEC3(0, 100, 0), target, ignore, kLineTraceFlagsWP);
}

// Aims at the centre of the vob's box and puts the vob on the ignore list, so its own body cannot
// block the line.
int oCNpc::FreeLineOfSight(zCVob* vob) {
    if (!vob) return 0;
    return FreeLineOfSight(vob->GetBBox3DWorld().GetCenter(), vob);
}

int oCNpc::CanSense(zCVob* vob) {
    if (!vob || vob == this) return 0;
    if (oCItem* item = AsItem(vob); item && item->HasFlag(ITM_FLAG_NFOCUS)) return 0;
    // Smell is asked before sight and answers by distance alone: a character with both senses
    // notices a vob behind a wall or behind its back. CanSee is reached just by those without
    // smell.
    if (HasSenseSmell()) return GetDistanceToVobApprox(*vob) <= static_cast<float>(sensesRange) ? 1 : 0;
    if (HasSenseSee()) return CanSee(vob, 0);
    return 0;
}

int oCNpc::IsNear(oCNpc* other) {
    if (!other) return 0;
    // Compares squares to save the root: 250000 is 500 squared. At exactly 500 the answer is 0.
    return (other->GetPositionWorld() - GetPositionWorld()).Length2() < 250000 ? 1 : 0;
}

// ---- the perceived vobs --------------------------------------------------------------------------

oCItem* oCNpc::DetectItem(int flags, int) {
    // The hero gets no answer from any search of the perceived vobs; ForceVobDetection likewise
    // refuses to add to his list.
    if (IsSelfPlayer()) return nullptr;
    oCItem* best = nullptr;
    float bestDist2 = 0;
    for (zCVob* vob : vobList) {
        oCItem* item = AsItem(vob);
        if (!item || !item->HasFlag(flags) || item->HasFlag(ITM_FLAG_NFOCUS)) continue;
        const float d2 = GetDistanceToVob2(*item);
        // The strict comparison keeps the earlier entry of the list when two are equally far. No
        // reference is added for the caller.
        if (!best || d2 < bestDist2) best = item, bestDist2 = d2;
    }
    return best;
}

oCNpc* oCNpc::DetectPlayer() {
    if (IsSelfPlayer()) return nullptr;
    for (zCVob* vob : vobList)
        if (oCNpc* npc = AsNpc(vob); npc && npc->IsAPlayer()) return npc;
    return nullptr;
}

int oCNpc::HasVobDetected(zCVob* vob) {
    if (IsSelfPlayer() || !vob) return 0;
    return vobList.IsInList(vob) ? 1 : 0;
}

void oCNpc::ForceVobDetection(zCVob* vob) {
    // One reference belongs to each list entry, and ReleaseVobList drops one per entry. The
    // IsInList test keeps a vob from being entered twice here.
    if (!vob || IsSelfPlayer() || vobList.IsInList(vob)) return;
    vob->AddRef();
    vobList.InsertEnd(vob);
}

namespace {

// The shared search; useAttitude adds the attitude filter.
oCNpc* FindIn(oCNpc* self, int instance, int guild, int aiState, int nearest, int ignorePlayer, int onlyFit,
              bool useAttitude, int attitude) {
    if (self->IsSelfPlayer()) return nullptr;
    oCNpc* best = nullptr;
    float bestDist2 = 0;
    for (zCVob* vob : self->vobList) {
        oCNpc* npc = AsNpc(vob);
        if (!npc) continue;
        // A negative instance, guild or aiState switches its filter off; 0 is a real value and
        // filters. FindNpc(-1, 0, -1, 1) therefore gives the nearest perceived character whose
        // true guild is 0.
        if (instance >= 0 && npc->GetInstance() != instance) continue;
        if (guild >= 0 && npc->GetTrueGuild() != guild) continue;
        if (aiState >= 0 && !npc->state.IsInState(aiState)) continue;
        if (ignorePlayer && npc == oCNpc::player) continue;
        if (onlyFit && !IsFit(npc)) continue;
        // The attitude asked for is the one the candidate has towards the searcher, not the other
        // way round.
        if (useAttitude && npc->GetAttitude(self) != attitude) continue;
        // Without nearest the first match in list order is returned and no distance is worked out.
        if (!nearest) return npc;
        const float d2 = self->GetDistanceToVob2(*npc);
        if (!best || d2 < bestDist2) best = npc, bestDist2 = d2;
    }
    return best;
}

} // namespace

oCNpc* oCNpc::FindNpc(int instance, int guild, int aiState, int nearest) {
    return FindIn(this, instance, guild, aiState, nearest, 0, 0, false, 0);
}

oCNpc* oCNpc::FindNpcEx(int instance, int guild, int aiState, int nearest, int ignorePlayer, int onlyFit) {
    return FindIn(this, instance, guild, aiState, nearest, ignorePlayer, onlyFit, false, 0);
}

oCNpc* oCNpc::FindNpcExAtt(int instance, int guild, int aiState, int nearest, int ignorePlayer, int onlyFit,
                           int attitude) {
    return FindIn(this, instance, guild, aiState, nearest, ignorePlayer, onlyFit, true, attitude);
}

// ---- searches of the world around the character ---------------------------------------------------

namespace {

// The vobs of the world's spatial tree touching the box of that half-size around the character.
void CollectAround(oCNpc* npc, float half, zCArray<zCVob*>& out) {
    zCWorld* world = npc->GetHomeWorld();
    if (!world) return;
    world->GetBspTree().CollectVobsInBBox3D(out, BoxAround(npc->GetPositionWorld(), half));
}

} // namespace

oCMobInter* oCNpc::FindMobInter(const zSTRING& scheme) {
    zCArray<zCVob*> found;
    CollectAround(this, 500, found);
    oCMobInter* best = nullptr;
    float bestDist2 = 0;
    for (zCVob* vob : found) {
        auto* mob = dynamic_cast<oCMobInter*>(vob);
        // The scheme is matched as a part of the mob's scheme name, so a short text can fit
        // several kinds of mob.
        if (!mob || !mob->GetScemeName().Contains(scheme.ToChar())) continue;
        // The trace is the last of the filters, so mobs that fail the scheme or interaction test
        // cost no ray.
        if (!mob->CanInteractWith(this) || !FreeLineOfSight(mob)) continue;
        const float d2 = GetDistanceToVob2(*mob);
        if (!best || d2 < bestDist2) best = mob, bestDist2 = d2;
    }
    return best;
}

zCVobSpot* oCNpc::FindSpot(const zSTRING& name, int sortByDistance, float range) {
    zCArray<zCVob*> found;
    CollectAround(this, range, found);
    std::vector<zCVobSpot*> spots;
    // The class check is what makes the static_cast below valid; vobs of other classes are left
    // out.
    for (zCVob* vob : found)
        if (vob && zCObject::CheckInheritance(&zCVobSpot::classDef, vob->_GetClassDef()))
            spots.push_back(static_cast<zCVobSpot*>(vob));
    // Sorting first lets the loop below stop at the first usable spot, which is then the nearest
    // one. Spots at equal distance keep the order of the collection.
    if (sortByDistance)
        std::stable_sort(spots.begin(), spots.end(), [this](zCVobSpot* a, zCVobSpot* b) {
            return GetDistanceToVob2(*a) < GetDistanceToVob2(*b);
        });
    for (zCVobSpot* spot : spots) {
        if (!spot->GetObjectName().Contains(name.ToChar())) continue;
        // In an unsorted search the spot this character already occupies is passed over, so it
        // gets a different one. A sorted search leaves that decision to IsAvailable.
        if (!sortByDistance && spot->occupant == this) continue;
        if (!spot->IsAvailable(this) || !FreeLineOfSight(spot)) continue;
        return spot;
    }
    return nullptr;
}

int oCNpc::GetComrades() {
    zCArray<zCVob*> found;
    // The perception range serves as half the box size, not as a radius.
    CollectAround(this, percRange[2], found);
    int count = 0;
    for (zCVob* vob : found) {
        oCNpc* npc = AsNpc(vob);
        if (!npc || npc == this || npc->GetAttribute(NPC_ATR_HITPOINTS) < 1) continue;
        if (npc->state.IsInState(-4) || npc->state.IsInState(-5)) continue;
        if (npc->IsSpellActive(33) || npc->IsSpellActive(39) || npc->IsSpellActive(37)) continue;
        // The other's shown guild is compared with this character's true guild. Someone wearing a
        // disguise (see AddItemEffects) is thus counted by what he appears to be, while one's own
        // disguise changes nothing.
        if (npc->guild == trueGuild) ++count;
    }
    return count;
}

int oCNpc::AreWeStronger(oCNpc* enemy) {
    if (!enemy || !GetHomeWorld()) return 1;
    zCArray<zCVob*> found;
    CollectAround(this, 1000, found);
    int ours = 0, theirs = 0;
    for (zCVob* vob : found) {
        oCNpc* q = AsNpc(vob);
        if (!q) continue;
        // A character adds its level when the two attitudes are opposed, hostile on one side and
        // friendly on the other. Anyone neutral towards either side adds nothing.
        const int mine = GetAttitude(q), its = enemy->GetAttitude(q);
        if (mine == NPC_ATT_HOSTILE && its == NPC_ATT_FRIENDLY) theirs += q->level;
        if (mine == NPC_ATT_FRIENDLY && its == NPC_ATT_HOSTILE) ours += q->level;
    }
    return theirs >= 2 * ours ? 1 : 0;
}

oCNpc* oCNpc::IsEnemyBehindFriend(oCNpc* enemy) {
    if (!enemy) return nullptr;
    zCArray<zCVob*> found;
    CollectAround(this, percRange[19], found);
    for (zCVob* vob : found) {
        oCNpc* q = AsNpc(vob);
        if (!q || enemy->GetAttitude(q) != NPC_ATT_FRIENDLY) continue;
        // The hero qualifies at once, because his list is not kept like that of the others. Any
        // other friend of the enemy qualifies if it does not have this character among its
        // perceived vobs.
        if (q == player || !q->vobList.IsInList(this)) return q;
    }
    return nullptr;
}

int oCNpc::InMobInteraction(const zSTRING& scheme, int mobState) {
    oCMobInter* mob = interactMob;
    return mob && mob->GetScemeName().Contains(scheme.ToChar()) && mob->GetState() == mobState ? 1 : 0;
}

int oCNpc::CheckForOwner(zCVob* vob) {
    if (AsItem(vob)) {
        // ITEM is bound before the perception goes out, so that a script run by it finds this item
        // there.
        parser.SetInstance(zSTRING("ITEM"), vob);
        CreatePassivePerception(17, this, nullptr);
    }
    return 0;
}

void oCNpc::DetectWitnesses(oCNpc* culprit, int) {
    zCArray<zCVob*> found;
    CollectAround(this, 2000, found);
    const zVEC3 centre = GetBBox3DWorld().GetCenter();
    for (zCVob* vob : found) {
        oCNpc* q = AsNpc(vob);
        if (!q || q == culprit || q == this || q->GetAttribute(NPC_ATR_HITPOINTS) <= 0) continue;
        // The line runs from the candidate to the centre of this character's box; passing this as
        // the ignored vob keeps its body from blocking the view.
        if (!q->FreeLineOfSight(centre, this)) continue;
        // a witness is only reported: no reaction is bound to it
        zERR_MESSAGE(5, 0,
                     "U: NPC: " + q->GetInstanceName() + " Witness failure : Script function not found.");
    }
}
