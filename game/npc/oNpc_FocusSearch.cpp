// Focus search: the periodic choice of the vob a character's actions refer to, by the current
// focus mode's ranges, angle windows and priorities, with the hero's target lock, the switch to
// the left and right, the fall-back to unconscious characters in melee and the plain
// nearest-vob searches.

#include "game/npc/oNpc.h"
#include "game/npc/oFocus.h"

#include "engine/base/zTimer.h"
#include "engine/world/zWorld.h"

#include <cmath>

namespace {

// Both ray tests, the early one in CollectFocusVob and the one in FocusCheck, share this flag set,
// so the same kinds of obstacle stop them.
constexpr int kTraceFlags = 0x900;
constexpr float kTargetLockRange2 = 4000000; // 20 m

using oNpcCast::AsItem;
using oNpcCast::AsNpc;

// The class check has to come before the static_cast, which checks nothing itself. A null vob or
// one of another class gives null.
oCVob* AsOVob(zCVob* vob) {
    return vob && zCObject::CheckInheritance(&oCVob::classDef, vob->_GetClassDef()) ? static_cast<oCVob*>(vob)
                                                                                    : nullptr;
}

// Relies on the order of the weapon mode constants from DAG to 2HS. FIST is outside;
// CollectFocusVob names it separately where fists count too.
bool IsMelee(int mode) {
    return mode >= NPC_WEAPON_DAG && mode <= NPC_WEAPON_2HS;
}

// The larger of half the box's x and z extents.
float HorizontalRadius(zCVob* vob) {
    const zTBBox3D& b = vob->GetBBox3DWorld();
    return std::fmax((b.maxs.x - b.mins.x) * 0.5f, (b.maxs.z - b.mins.z) * 0.5f);
}

// Squared horizontal distance to the point, less the squared radius, floored at 0.
float RangeValue(const zVEC3& from, const zVEC3& to, float radius) {
    // Height is left out. The squares are subtracted, so the result is not the squared gap to the
    // edge: dx 300, dz 400 and radius 100 give 250000 - 10000 = 240000, while the gap squared
    // would be 160000. A point within the radius gives 0.
    const float dx = to.x - from.x, dz = to.z - from.z;
    return std::fmax(0.0f, dx * dx + dz * dz - radius * radius);
}

// Of equal priority the candidate must be strictly nearer to straight ahead (whole degrees).
bool NearerAhead(const oCNpcFocus& focus, int kind, int bestKind, float azi, float bestAzi) {
    // A differing priority passes in either direction; the searches drop lower priorities
    // beforehand with HasLowerPriority, unless a mob's override applies. At equal priority, 10.9
    // against 10.2 degrees compares as 10 against 10, so the earlier candidate stays.
    if (focus.GetPriority(kind) != focus.GetPriority(bestKind)) return true;
    return std::abs(static_cast<int>(azi)) < std::abs(static_cast<int>(bestAzi));
}

// The centre of the box, raised by a quarter of its height unless the guild stands low.
zVEC3 RaisedCentre(zCVob* vob, bool raise) {
    // For a box from 0 to 200 the centre is 100 and the raised point 150, three quarters of the
    // height.
    const zTBBox3D& b = vob->GetBBox3DWorld();
    zVEC3 c = b.GetCenter();
    if (raise) c.y += (b.maxs.y - b.mins.y) * 0.25f;
    return c;
}

bool LowGuild(oCNpc* npc) {
    return npc && (npc->guild == 45 || npc->guild == 47);
}

// The score of the melee choices: distance over reach and the side of the azimuth.
float MeleeScore(float distance, float reach, float azimuth, float aziLimit) {
    // Lower is better. A distance of one reach weighs 8, and the azimuth term keeps its sign: at
    // distance 150, reach 150 and limit 60, azimuth -30 scores 7 and 30 scores 9. The reach must
    // not be 0, which reachOf in CollectFocusVob ensures.
    const float n = azimuth == 0 ? 1 : (aziLimit != 0 ? azimuth / aziLimit : 0);
    return distance / reach * 8 + 2 * n;
}

} // namespace

// ---- the focus -----------------------------------------------------------------------------------

void oCNpc::SetFocusVob(zCVob* vob) {
    // The early return protects ownership: if the focus held the last reference, releasing the
    // same vob before taking it again would delete it. Null is allowed and leaves no focus.
    if (vob == focusVob) return;
    if (focusVob) focusVob->Release();
    focusVob = vob;
    if (focusVob) focusVob->AddRef();
}

void oCNpc::ClearFocusVob() {
    SetFocusVob(nullptr);
}

oCNpc* oCNpc::GetFocusNpc() {
    return AsNpc(focusVob);
}

// ---- the two focus tests -------------------------------------------------------------------------

int oCNpc::FocusCheckBBox(zCVob* vob, int kind, int bestKind, float bestAzi, float& outAzi) {
    // After one range check, two points on the box's vertical axis are tried, and the first to
    // pass angle, rank and line of sight is enough. outAzi is written before those tests, so
    // callers may use it only when 1 is returned.
    const oCNpcFocus* focus = oCNpcFocus::focus;
    if (!vob || !focus) return 0;
    const zTBBox3D& b = vob->GetBBox3DWorld();
    const zVEC3 centre = b.GetCenter();
    if (!focus->IsInRange(kind, RangeValue(GetPositionWorld(), centre, HorizontalRadius(vob)))) return 0;
    // For a box from 0 to 300 the two heights are 180 and 290.
    const zVEC3 points[2] = {zVEC3(centre.x, b.mins.y + 180, centre.z),
                             zVEC3(centre.x, b.maxs.y - 10, centre.z)};
    for (const zVEC3& p : points) {
        float azi = 0, elev = 0;
        GetAngles(p, azi, elev);
        outAzi = azi;
        if (!focus->IsInAngle(kind, azi, elev)) continue;
        if (!NearerAhead(*focus, kind, bestKind, azi, bestAzi)) continue;
        if (FreeLineOfSight(p, nullptr)) return 1;
    }
    return 0;
}

int oCNpc::FocusCheck(zCVob* vob, int kind, int bestKind, float bestAzi, float& outAzi) {
    const oCNpcFocus* focus = oCNpcFocus::focus;
    if (!vob || !focus) return 0;
    // Unlike the box variant, this measures the range to the vob's position, not to the centre of
    // its box.
    if (!focus->IsInRange(kind,
                          RangeValue(GetPositionWorld(), vob->GetPositionWorld(), HorizontalRadius(vob))))
        return 0;
    // A dead character that a search passes in as TYPE_MOB is aimed at the raised point, whatever
    // its guild.
    const bool lowTarget = kind == oCNpcFocus::TYPE_NPC && LowGuild(AsNpc(vob));
    const zVEC3 aim = RaisedCentre(vob, !lowTarget);
    float azi = 0, elev = 0;
    GetAngles(aim, azi, elev);
    outAzi = azi;
    if (!focus->IsInAngle(kind, azi, elev)) return 0;
    if (!NearerAhead(*focus, kind, bestKind, azi, bestAzi)) return 0;
    zCWorld* world = GetHomeWorld();
    // Without a world there is nothing to trace against, and the vob counts as visible.
    if (!world) return 1;
    const zVEC3 eye = RaisedCentre(this, !LowGuild(this));
    // The ray runs from inside this character's box to inside the target's, so both must be
    // ignored or they would block it themselves. It also ends at 95 percent of the way, so a
    // surface right at the aim point does not count.
    zCArray<zCVob*> ignore;
    ignore.InsertEnd(this);
    ignore.InsertEnd(vob);
    return world->TraceRayFirstHit(eye, (aim - eye) * 0.95f, &ignore, kTraceFlags) ? 0 : 1;
}

// ---- the collection ------------------------------------------------------------------------------

void oCNpc::CollectFocusVob(int force) {
    oCNpcFocus* focus = oCNpcFocus::focus;
    const int modeAtStart = GetWeaponMode();
    const float interval = IsMelee(modeAtStart) ? 100.0f : 250.0f;

    // The lock is tested before the timer and before force: while it holds, even a forced call
    // leaves focus and enemy alone. It ends when the focus is gone, is a character without hit
    // points or is more than 20 m away.
    if (s_bTargetLocked) {
        oCNpc* lockedNpc = AsNpc(focusVob);
        const bool keep = focusVob && !(lockedNpc && lockedNpc->GetAttribute(NPC_ATR_HITPOINTS) <= 0) &&
                          GetDistanceToVob2(*focusVob) <= kTargetLockRange2;
        if (keep) return;
        s_bTargetLocked = 0;
    }
    // The interval is subtracted instead of setting the timer to 0, so the surplus counts for the
    // next round: starting at 0 with frames of 30 in melee, the timer goes 30, 60, 90, 120, and
    // the fifth call searches and leaves 20.
    if (!force) {
        if (interval > focusCollectTimer) {
            focusCollectTimer += ztimer.GetFrameTimeF();
            return;
        }
        focusCollectTimer -= interval;
    }
    // Nothing has been cleared yet, so without a focus mode the old focus and enemy stay.
    if (!focus) return;

    ClearFocusVob();
    SetEnemy(nullptr);
    for (zCVob* v : vobList)
        v->Release();
    vobList.EmptyList();
    CreateVobList(focus->GetMaxRange());

    int bestKind = 0;
    // 181 lies beyond the azimuths from -180 to 180, so the first candidate passes the comparison
    // whatever its direction.
    float bestAzi = 181;
    zCArray<oCNpc*> unconscious;
    const bool ranged = modeAtStart >= NPC_WEAPON_BOW && modeAtStart <= NPC_WEAPON_MAG;
    zCWorld* world = GetHomeWorld();

    for (int i = 0; i < vobList.GetNum(); ++i) {
        zCVob* vob = vobList[i];
        oCVob* ovob = AsOVob(vob);
        if (!ovob) continue;
        const bool bboxTest = ovob->DoFocusCheckBBox() != 0;
        // Vobs tested by box skip this trace, since FocusCheckBBox tests the line of sight to its
        // own points.
        if (!bboxTest && world) {
            const zVEC3 start = RaisedCentre(this, true);
            const zVEC3 aim = RaisedCentre(vob, true);
            if (world->TraceRayFirstHit(start, (aim - start) * 0.95f, vob, kTraceFlags)) continue;
        }
        int kind = vob->GetVobType();
        bool overrideValid = false;
        if (kind == oCNpcFocus::TYPE_NPC) {
            oCNpc* npc = AsNpc(vob);
            if (!npc) continue;
            if (IsMelee(modeAtStart)) {
                // In melee the unconscious are set aside and considered after the loop, provided
                // nothing else took the focus.
                if (npc->IsUnconscious()) {
                    unconscious.InsertEnd(npc);
                    continue;
                }
                if (npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0) continue;
            } else if (npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0) {
                // Outside melee a dead character can still be chosen, but by the ranges, angles
                // and priority of a mob.
                kind = oCNpcFocus::TYPE_MOB;
            }
        } else if (kind == oCNpcFocus::TYPE_ITEM) {
            oCItem* item = AsItem(vob);
            if (!item || HasInHand(item) || item->HasFlag(ITM_FLAG_NFOCUS)) continue;
        } else if (kind == oCNpcFocus::TYPE_MOB) {
            auto* mob = dynamic_cast<oCMOB*>(vob);
            if (!mob || mob->isDestroyed) continue;
            // The override skips the validity and priority test below, but not the range and angle
            // tests of the focus check.
            overrideValid = ranged && mob->focusOverride;
        }
        if (!overrideValid && (!focus->IsValid(kind) || focus->HasLowerPriority(kind, bestKind))) continue;
        // In magic mode the selected spell must accept the vob too; without a spell book or a
        // selected spell nothing gets the focus.
        if (modeAtStart == NPC_WEAPON_MAG) {
            oCSpell* spell = spellBook ? spellBook->GetSelectedSpell() : nullptr;
            if (!spell || !spell->IsValidTarget(vob)) continue;
        }
        float azi = 0;
        const int ok = bboxTest ? FocusCheckBBox(vob, kind, bestKind, bestAzi, azi)
                                : FocusCheck(vob, kind, bestKind, bestAzi, azi);
        if (!ok) continue;
        // The focus moves on with each accepted candidate, so the last one accepted wins. bestKind
        // and bestAzi must follow it, because later candidates are measured against them.
        SetFocusVob(vob);
        bestKind = kind;
        bestAzi = azi;
        SetEnemy(AsNpc(vob));
    }

    // The reach becomes a divisor in MeleeScore, so a value of 0 or less is replaced by 1.
    auto reachOf = [this](oCItem* weapon) {
        float reach = weapon ? static_cast<float>(weapon->range) : static_cast<float>(GetFightRange());
        return reach <= 0 ? 1.0f : reach;
    };

    // The list is filled in melee modes alone. Of equal scores the first one found stays.
    if (!focusVob && unconscious.GetNum() > 0) {
        oCItem* weapon = IsMelee(modeAtStart) ? GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND)) : nullptr;
        const float reach = reachOf(weapon);
        oCNpc* best = nullptr;
        float bestScore = 0;
        for (oCNpc* u : unconscious) {
            const float d = (u->GetPositionWorld() - GetPositionWorld()).Length();
            float azi = 0, elev = 0;
            GetAngles(u, azi, elev);
            const float score = MeleeScore(d, reach, azi, focus->GetAzi());
            if (!best || score < bestScore) best = u, bestScore = score;
        }
        SetFocusVob(best);
        SetEnemy(best);
    }

    // With a weapon in hand, the nearest valid vob is set against the loop's choice. Fists yield
    // no weapon here, so the loop's choice then stands.
    if (modeAtStart >= NPC_WEAPON_FIST && modeAtStart <= NPC_WEAPON_2HS && focusVob) {
        zCVob* first = focusVob;
        // GetNearestValidVob can clear the focus and release the list, so first, and the
        // remembered enemy below, need references of their own to outlive it.
        first->AddRef();
        oCItem* weapon =
            GetWeaponMode() <= NPC_WEAPON_FIST ? nullptr : GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
        if (weapon) {
            oCNpc* remembered = enemy;
            if (remembered) remembered->AddRef();
            GetNearestValidVob(focus->GetMaxRange());
            // The nearest search can end without an enemy, for example on a mob; the enemy from
            // before is then put back.
            if (remembered && !enemy) SetEnemy(remembered);
            if (!focusVob) {
                SetFocusVob(first);
                if (oCNpc* f = AsNpc(first)) SetEnemy(f);
            } else if (focusVob != first) {
                const float reach = reachOf(weapon);
                float aziF = 0, aziN = 0, elev = 0;
                GetAngles(first, aziF, elev);
                GetAngles(focusVob, aziN, elev);
                const float scoreF = MeleeScore(GetDistanceToVob(*first), reach, aziF, focus->GetAzi());
                const float scoreN = MeleeScore(GetDistanceToVob(*focusVob), reach, aziN, focus->GetAzi());
                // A tie goes to the nearest vob. With reach 150 and limit 60, a first choice at
                // distance 300 and azimuth 30 scores 17, the nearest at 225 and -30 scores 11, so
                // the nearest stays.
                if (scoreF < scoreN) {
                    SetFocusVob(first);
                    if (AsNpc(first) && remembered) SetEnemy(remembered);
                }
            }
            if (remembered) remembered->Release();
        }
        first->Release();
    }
}

// ---- switching left and right --------------------------------------------------------------------

void oCNpc::ToggleFocusVob(int left) {
    // The old focus is not cleared at the start, so it stays when no candidate on the asked side
    // passes.
    oCNpcFocus* focus = oCNpcFocus::focus;
    if (!focus) return;
    float refAzi = 0;
    if (focusVob) {
        int kind = focusVob->GetVobType();
        float azi = 0;
        // Kind 0 and azimuth 181 mean that there is no rival yet. If the present focus fails the
        // test, refAzi stays 0 and the sides are judged from straight ahead.
        if (FocusCheckBBox(focusVob, kind, 0, 181, azi)) {
            float elev = 0;
            GetAngles(focusVob, refAzi, elev);
        }
    }
    for (zCVob* v : vobList)
        v->Release();
    vobList.EmptyList();
    CreateVobList(focus->GetMaxRange());

    int bestKind = 0;
    float bestAzi = 181, bestDelta = 360;
    const int mode = GetWeaponMode();
    for (int i = 0; i < vobList.GetNum(); ++i) {
        zCVob* vob = vobList[i];
        if (vob == this || HasInHand(vob)) continue;
        if (!FreeLineOfSight(vob)) continue;
        int kind = vob->GetVobType();
        if (kind != oCNpcFocus::TYPE_MOB && kind != oCNpcFocus::TYPE_ITEM && kind != oCNpcFocus::TYPE_NPC)
            continue;
        if (oCItem* item = AsItem(vob); item && item->HasFlag(ITM_FLAG_NFOCUS)) continue;
        if (oCNpc* npc = AsNpc(vob); npc && npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0)
            kind = oCNpcFocus::TYPE_MOB;
        bool overrideValid = false;
        // Just the two bow modes honour the override here, while CollectFocusVob extends it up to
        // MAG.
        if (mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_CBOW)
            if (auto* mob = dynamic_cast<oCMOB*>(vob)) overrideValid = mob->focusOverride;
        if (!overrideValid && (!focus->IsValid(kind) || focus->HasLowerPriority(kind, bestKind))) continue;
        oCVob* ovob = AsOVob(vob);
        float azi = 0;
        const int ok = ovob && ovob->DoFocusCheckBBox() ? FocusCheckBBox(vob, kind, bestKind, bestAzi, azi)
                                                        : FocusCheck(vob, kind, bestKind, bestAzi, azi);
        if (!ok) continue;
        // With the reference at 10 degrees, a vob at 4 gives -6 and counts as left, one at 25
        // gives 15 and counts as right. A difference of 0 is refused both ways.
        const float delta = azi - refAzi;
        if (left ? delta >= 0 : delta <= 0) continue;
        if (std::fabs(delta) >= bestDelta) continue;
        SetFocusVob(vob);
        bestKind = kind;
        bestAzi = azi;
        bestDelta = std::fabs(delta);
        // When an item or a mob takes the focus, the enemy stays as it was.
        if (oCNpc* npc = AsNpc(vob)) SetEnemy(npc);
    }
}

// ---- nearest vobs --------------------------------------------------------------------------------

namespace {

void NearestVob(oCNpc* self, float range, bool valid) {
    // The timer is the one CollectFocusVob uses. At 0 or below, the call adds the frame time and
    // leaves list, focus and enemy untouched.
    if (self->focusCollectTimer <= 0) {
        self->focusCollectTimer += ztimer.GetFrameTimeF();
        return;
    }
    for (zCVob* v : self->vobList)
        v->Release();
    self->vobList.EmptyList();
    self->CreateVobList(self->vobList, range);
    self->SetEnemy(nullptr);
    self->ClearFocusVob();

    const oCNpcFocus* focus = oCNpcFocus::focus;
    // Starting with the squared range makes it the outer limit as well. A vob exactly as far away
    // as the best so far replaces it.
    float best2 = range * range;
    const int mode = self->GetWeaponMode();
    for (int i = 0; i < self->vobList.GetNum(); ++i) {
        zCVob* vob = self->vobList[i];
        if (vob == self) continue;
        if (oCItem* item = AsItem(vob); item && item->HasFlag(ITM_FLAG_NFOCUS)) continue;
        oCNpc* npc = AsNpc(vob);
        if (valid) {
            int kind = vob->GetVobType();
            if (npc && npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0) kind = oCNpcFocus::TYPE_MOB;
            // The valid search finds nothing without a focus mode, whereas the plain one then
            // merely loses its azimuth limit below.
            if (!focus || !focus->IsValid(kind)) continue;
        }
        if (!AsOVob(vob)) continue;
        const float d2 = self->GetDistanceToVob2(*vob);
        if (d2 > best2) continue;
        if (valid && IsMelee(mode) && npc &&
            (npc->IsUnconscious() || npc->GetAttribute(NPC_ATR_HITPOINTS) <= 0))
            continue;
        if (!self->FreeLineOfSight(vob)) continue;
        if (focus && focus->GetAzi() < self->GetAngle(vob)) continue;
        self->SetFocusVob(vob);
        best2 = d2;
        if (npc && vob->GetVobType() == oCNpcFocus::TYPE_NPC && npc->GetAttribute(NPC_ATR_HITPOINTS) > 0)
            self->SetEnemy(npc);
    }
    // Self has to go before the references are taken, so that the Release calls of the next round
    // match the entries.
    const int me = self->vobList.Search(self);
    if (me >= 0) self->vobList.RemoveIndex(me);
    for (zCVob* v : self->vobList)
        v->AddRef();
}

} // namespace

void oCNpc::GetNearestValidVob(float range) {
    NearestVob(this, range, true);
}

void oCNpc::GetNearestVob(float range) {
    NearestVob(this, range, false);
}

namespace {

// Looks at other characters within twice the fight range and leaves out the one in focus, so the
// result is a different opponent or null.
oCNpc* NearestFightNpc(oCNpc* self, bool left) {
    zCArray<zCVob*> around;
    self->CreateVobList(around, static_cast<float>(self->GetFightRange() * 2));
    oCNpc* focused = self->GetFocusNpc();
    oCNpc* best = nullptr;
    // The start value is the far end of the side. On the left the largest angle wins, so -30 beats
    // -80; on the right the smallest wins, so 30 beats 80.
    float bestAzi = left ? -360.0f : 360.0f;
    for (zCVob* vob : around) {
        oCNpc* npc = AsNpc(vob);
        if (!npc || npc == self || npc == focused) continue;
        float a = 0, elev = 0;
        self->GetAngles(npc, a, elev);
        if (left) {
            if (a > 0) a = -180 - a;
            if (a < -360 || a > 0 || a <= bestAzi) continue;
        } else {
            if (a < 0) a = 180 - a;
            if (a < 0 || a > 360 || a >= bestAzi) continue;
        }
        best = npc;
        bestAzi = a;
    }
    return best;
}

} // namespace

oCNpc* oCNpc::GetNearestFightNpcLeft() {
    return NearestFightNpc(this, true);
}

oCNpc* oCNpc::GetNearestFightNpcRight() {
    return NearestFightNpc(this, false);
}

int oCNpc::IsInFightFocus(zCVob* vob) {
    if (!vob) return 0;
    float azi = 0, elev = 0;
    GetAngles(vob, azi, elev);
    // Angles are cut to whole degrees, so 29.9 still passes and 30 does not. The distance limit is
    // 3000 squared, 30 m.
    const int a = static_cast<int>(azi), e = static_cast<int>(elev);
    return std::abs(a) < 30 && std::abs(e) < 50 && GetDistanceToVob2(*vob) < 9000000 ? 1 : 0;
}

int oCNpc::IsSameHeight(zCVob* vob) {
    if (!vob) return 0;
    const zTBBox3D& other = vob->GetBBox3DWorld();
    const zTBBox3D& own = GetBBox3DWorld();
    // A quarter of the other vob's height is the margin in both cases. With the other's box from 0
    // to 200 and this character standing higher, own feet at 150 still count as the same height,
    // at 151 no longer.
    const float q = (other.maxs.y - other.mins.y) * 0.25f;
    if (GetPositionWorld().y > vob->GetPositionWorld().y) return other.maxs.y - q >= own.mins.y ? 1 : 0;
    return own.maxs.y - q >= other.mins.y ? 1 : 0;
}
