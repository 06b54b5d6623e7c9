// The collision step of a closing movement bracket: collecting the neighbours, letting the
// collision objects answer, the bump, touch, untouch and touch-level events, the touch lists,
// and the collision queries that move nothing.
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"

#include <cstring>
#include <memory>
#include <vector>

// The objects and their vobs that one step tests against; the step holds a reference on each vob.
struct zTCollisionContext {
    zCArray<zCCollisionObject*> objects;
    zCArray<zCVob*> vobs;
    // Empties the lists only. The references taken on the vobs are given back by
    // CleanupCollisionContext, which has to run before the context is cleared or reused.
    void Clear() {
        objects.EmptyList();
        vobs.EmptyList();
    }
};

namespace {
// One level object, made on first use, stands for the level's polygons.
// CollectCollisionContext_Static empties and refills its list at each query.
zCCollObjectLevelPolys* LevelPolyObject() {
    static std::unique_ptr<zCCollObjectLevelPolys> s_level(new zCCollObjectLevelPolys);
    return s_level.get();
}

// Working lists reused from step to step (no allocation per move). A step can run inside
// another (an event handler moving a vob), so each nesting level has its own set.
template <class T> class zTScratchLease {
public:
    // The outermost step takes pool[0], a step nested in it pool[1], and so on; the pool grows
    // only when a new depth is reached. Growing moves the unique_ptrs and not the items behind
    // them, so the item of an outer lease stays valid.
    zTScratchLease() {
        if (depth == static_cast<int>(pool.size())) pool.push_back(std::make_unique<T>());
        item = pool[depth++].get();
        item->Clear();
    }
    // Gives back the topmost place, whichever lease ends, so leases must end in the reverse order
    // of their making, as local variables do. A copy would count depth down twice.
    ~zTScratchLease() { --depth; }
    zTScratchLease(const zTScratchLease&) = delete;
    zTScratchLease& operator=(const zTScratchLease&) = delete;
    T* operator->() const { return item; }
    T& operator*() const { return *item; }

private:
    static inline std::vector<std::unique_ptr<T>> pool;
    static inline int depth = 0;
    T* item;
};

// touched gathers the vobs for UpdateTouchList. reports points into kept once KeepReports has run,
// so kept must not grow or be cleared while reports is still being read.
struct zTStepScratch {
    zCArray<zCVob*> touched;
    zCArray<zCCollisionReport*> reports;
    std::vector<zCCollisionReport> kept;
    void Clear() {
        touched.EmptyList();
        reports.EmptyList();
        kept.clear();
    }
};

// Reports live in the detector's pool until the next detection, which an event handler may
// start: the step works on copies.
void KeepReports(zCArray<zCCollisionReport*>& reports, std::vector<zCCollisionReport>& store) {
    store.clear();
    for (zCCollisionReport* r : reports)
        store.push_back(*r);
    // the store holds them all now: its places no longer move
    for (int i = 0; i < reports.GetNum(); ++i)
        reports[i] = &store[static_cast<std::size_t>(i)];
}
} // namespace

// Adds each neighbour that may collide to ctx, with a reference on its vob. With withLevel the
// same walk also fills keptLevelPolys, from which CollectCollisionContext_Static then takes its
// polygons for the same box.
void zCVob::CollectCollisionContext_Vobs(const zTBBox3D& box, zTCollisionContext& ctx, bool withLevel) {
    if (!collDetDyn || !homeWorld || !s_poCollisionDetector) return;
    // kept with the vob: nothing below changes the tree's vobs (or its level)
    zCBspTree& tree = homeWorld->GetBspTree();
    const zCArray<zCVob*>& found =
        withLevel ? tree.CollectVobsAndPolysInBBox3DKept(box, this, keptNearVobs, keptLevelPolys)
                  : tree.CollectVobsInBBox3DKept(box, this, keptNearVobs);
    for (zCVob* v : found) {
        if (!v->collDetDyn || v == this) continue;
        if (!s_poCollisionDetector->CanCollide(collisionObjectClass, v->collisionObjectClass)) continue;
        // Both vobs, and the AI of each where there is one, must agree: a single refusal drops the
        // pair.
        if (!CanThisCollideWith(v) || !v->CanThisCollideWith(this)) continue;
        if (ai && !ai->CanThisCollideWith(v)) continue;
        if (v->ai && !v->ai->CanThisCollideWith(this)) continue;
        // Collision objects are made on demand here; CleanupCollisionContext lets them go again
        // after the step.
        v->CreateCollisionObject();
        if (!v->collisionObject) continue;
        // A neighbour inside its own bracket has a pending move in its collision object, which a
        // reset would lose.
        if (!v->IsInMovement()) v->ResetCollisionObjectState();
        ctx.objects.InsertEnd(v->collisionObject);
        ctx.vobs.InsertEnd(v);
        // Keeps the neighbour alive while event handlers run; the matching Release is in
        // CleanupCollisionContext.
        v->AddRef();
    }
}

// Needs homeWorld and collisionObject to be set; CollectCollisionContext checks both before the
// call.
void zCVob::CollectCollisionContext_Static(const zTBBox3D& box, zTCollisionContext& ctx) {
    zCCollObjectLevelPolys* level = LevelPolyObject();
    level->m_aoPolyList.EmptyList();
    // kept with the vob: nothing below changes the level
    const zCArray<zCPolygon*>& found = homeWorld->GetBspTree().CollectPolysInBBox3DKept(box, this, keptLevelPolys);
    zCPolygon* const* polys = found.GetArray();
    const int count = found.GetNum();
    if (count == 0) return;
    const bool rotated = collisionObject->HasRotated() != 0;
    // Points from the new position back to the old one, against the move.
    const zVEC3 d = collisionObject->trafoOld.GetTranslation() - collisionObject->trafoNew.GetTranslation();
    for (int i = 0; i < count; ++i) {
        zCPolygon* p = polys[i];
        // Without rotation only polygons facing the move can be hit. Falling from y 100 to 90
        // gives d = (0, 10, 0): a floor with normal (0, 1, 0) yields 10 and stays, a ceiling with
        // normal (0, -1, 0) yields -10 and is skipped. A turning vob can swing a corner into a
        // polygon from either side, so the test is left out then.
        if (!rotated && d * p->GetPlane().normal <= 0) continue;
        if (!p->CheckBBoxPolyIntersection(box)) continue;
        if (const zCMaterial* m = p->GetMaterial())
            if (m->GetMatGroup() == zMAT_GROUP_WATER || m->noCollDet) continue;
        level->m_aoPolyList.InsertEnd(p);
    }
    // An empty level object is not handed on, so the detector has nothing to test there.
    if (!level->m_aoPolyList.IsEmpty()) ctx.objects.InsertEnd(level);
}

// Queries with one box around the whole move: the object's local box at the old and at the new
// transform, joined. A box from -10 to 10 moved along x from 0 to 50 gives -10 to 60. What stands
// between the two ends is found too.
void zCVob::CollectCollisionContext(zTCollisionContext& ctx) {
    if (!collisionObject) return;
    zTBBox3D local;
    collisionObject->GetLargestBBox3DLocal(local);
    const zMAT4& from = collisionObject->trafoOld;
    const zMAT4& to = collisionObject->trafoNew;
    zTBBox3D box;
    if (std::memcmp(&local.mins, &local.maxs, sizeof(zVEC3)) == 0) {
        // a point's sweep costs less than reading what was kept of it (it moves most steps)
        box = local.Transform(from);
        box.CalcGreaterBBox3D(local.Transform(to));
    } else {
        zTKeptSweep& kept = keptSweep;
        static_assert(sizeof(kept.from) == 3 * sizeof(zVEC4));
        // Compared bit for bit, local box and both transforms, so a standing vob reuses the box.
        // The 12 floats are the top three rows of four; a change in any of them brings a
        // recompute.
        if (!kept.valid || !local.IsSameBits(kept.local) ||
            std::memcmp(kept.from, &from.v[0], sizeof(kept.from)) != 0 ||
            std::memcmp(kept.to, &to.v[0], sizeof(kept.to)) != 0) {
            kept.box = local.Transform(from);
            kept.box.CalcGreaterBBox3D(local.Transform(to));
            kept.local = local;
            std::memcpy(kept.from, &from.v[0], sizeof(kept.from));
            std::memcpy(kept.to, &to.v[0], sizeof(kept.to));
            kept.valid = true;
        }
        box = kept.box;
    }
    ctx.objects.EmptyList();
    const bool withLevel =
        collDetStat && homeWorld && s_poCollisionDetector &&
        s_poCollisionDetector->CanCollide(collisionObjectClass, &zCCollObjectLevelPolys::s_oCollObjClass);
    // The vob query comes first because its walk can fetch the polygons too. With collDetDyn off
    // it returns at once, and the static query then does its own collecting.
    CollectCollisionContext_Vobs(box, ctx, withLevel);
    if (withLevel) CollectCollisionContext_Static(box, ctx);
}

void zCVob::CleanupCollisionContext(zTCollisionContext& ctx) {
    for (zCVob* v : ctx.vobs) {
        // Must come before the Release, which may be the last one and delete the vob. A neighbour
        // in its own bracket keeps its collision object, as its move still needs it.
        if (!v->IsInMovement()) v->DestroyCollisionObject(0);
        v->Release();
    }
    ctx.vobs.EmptyList();
    ctx.objects.EmptyList();
}

// Runs detection and response for at most three passes. Contacts where either side suppresses the
// response count only as touches; the others go to ExecuteCollisionResponse, which decides whether
// another pass is needed.
void zCVob::CheckAndResolveCollisions() {
    if (!collDetStat && !collDetDyn) {
        // A character set down without collisions would keep the floor of where it stood and hang
        // in the air there: it measures floor, water and ceiling anew at its next step.
        if (zCCollObjectCharacter* ch = collisionObject ? collisionObject->AsCharacter() : nullptr)
            if (ch->HasTranslated()) ch->MarkSpatialStateAsUninited(0);
        return;
    }
    zCCollisionObject* c = collisionObject;
    if (!c || !s_poCollisionDetector) return;
    zTScratchLease<zTStepScratch> scratch;
    zCArray<zCVob*>& touched = scratch->touched;
    zCArray<zCCollisionReport*>& reports = scratch->reports;
    std::vector<zCCollisionReport>& kept = scratch->kept;
    zTScratchLease<zTCollisionContext> context;
    zTCollisionContext& ctx = *context;
    int repeat = 0;
    int pass = 0;
    do {
        // Three passes did not settle the move, so it is dropped: the object stays at trafoOld,
        // which may already have been advanced by a pass that met only touches.
        if (pass == 3) {
            c->trafoNew = c->trafoOld;
            break;
        }
        reports.EmptyList();
        repeat = 0;
        // The neighbours are gathered once. Later passes use the same list, less the objects taken
        // out below.
        if (pass == 0) CollectCollisionContext(ctx);
        s_poCollisionDetector->DetectCollisions(c, ctx.objects, reports);
        if (reports.IsEmpty()) break;
        KeepReports(reports, kept);
        float t = 0;
        // The index advances only past reports that stay; after a removal another report stands at
        // i.
        for (int i = 0; i < reports.GetNum();) {
            zCCollisionReport* r = reports[i];
            zCCollisionObject* other = r->object1;
            if (!other || !(other->SuppressCollisionResponse() || c->SuppressCollisionResponse())) {
                ++i;
                continue;
            }
            t = r->timeStamp;
            // A vob met twice in one step still touches once.
            if (zCVob* v = other->GetClientVob())
                if (!touched.IsInList(v)) touched.InsertEnd(v);
            NotifyCollisionPair(r, reports, 1);
            // Taken out so that the next pass does not report the same touch again. ctx.vobs keeps
            // the vob, so its reference is still released at the end.
            const int at = ctx.objects.Search(other);
            if (at >= 0) ctx.objects.RemoveIndex(at);
            reports.RemoveIndex(i);
        }
        if (!reports.IsEmpty()) {
            ExecuteCollisionResponse(reports, repeat);
        } else if (!ctx.objects.IsEmpty()) {
            // Nothing solid was hit, but other objects remain that may lie further along. The next
            // pass starts from the transform at the time of the last touch handled, with the end
            // of the move unchanged. With no objects left the loop ends and the move stands.
            repeat = 1;
            zMAT4 start = c->trafoOld;
            c->CalcIntermediateTrafo(t, start);
            c->trafoOld = start;
        }
        ++pass;
    } while (repeat);
    // Runs before the cleanup, whose references keep the newly touched vobs alive during the
    // events. It also runs when nothing was touched, so that vobs left behind get their untouch.
    UpdateTouchList(touched);
    CleanupCollisionContext(ctx);
}

void zCVob::ExecuteCollisionResponse(const zCArray<zCCollisionReport*>& list, int& repeat) {
    repeat = 0;
    if (list.IsEmpty()) return;
    // The moving object answers the whole list at once, and only its answer sets repeat; the other
    // side's goes into a scratch value.
    if (zCCollisionObject* moving = list[0]->object0) moving->CollisionResponse(list, repeat);
    for (zCCollisionReport* r : list) {
        zCVob* a = r->object0 ? r->object0->GetClientVob() : nullptr;
        zCVob* b = r->object1 ? r->object1->GetClientVob() : nullptr;
        if (a && b) {
            zCVob* other = a == this ? b : a;
            int scratch = 0;
            if (other->collisionObject) other->collisionObject->CollisionResponse(list, scratch);
        }
        NotifyCollisionPair(r, list, 0);
    }
    trafoFromParent = 0;
}

// With noBump 0 a contact is a bump: touch and untouch are sent to both sides at once, and no
// touch list changes. With noBump 1 these events are left to UpdateTouchList, which sends them
// when a touch starts or ends. The AIs get the report in both cases.
void zCVob::NotifyCollisionPair(zCCollisionReport* report, const zCArray<zCCollisionReport*>& list,
                                int noBump) {
    zCVob* a = report->object0 ? report->object0->GetClientVob() : nullptr;
    zCVob* b = report->object1 ? report->object1->GetClientVob() : nullptr;
    if (a && report->object1 &&
        report->object1->GetCollObjClass() == &zCCollObjectLevelPolys::s_oCollObjClass)
        a->GetEM()->OnTouchLevel();
    if (a && b) {
        zCVob* other = a == this ? b : a;
        int scratch = 0;
        if (other->collisionObject) other->collisionObject->CollisionResponse(list, scratch);
        if (!noBump) {
            a->GetEM()->OnTouch(b);
            b->GetEM()->OnTouch(a);
            b->GetEM()->OnUntouch(a);
            a->GetEM()->OnUntouch(b);
        }
    }
    if (a && a->ai) a->ai->ReportCollisionToAI(*report);
    if (b && b->ai) b->ai->ReportCollisionToAI(*report);
}

// Compares the old touch list with the new one and keeps both sides in step: if A lists B, B lists
// A. With old {A, B} and new {B, C}, B is struck out, A remains as gone and C is newly touched.
// newList must hold no vob twice, since the second entry would count as a new touch.
void zCVob::UpdateTouchList(const zCArray<zCVob*>& newList) {
    if (touchList.IsEmpty() && newList.IsEmpty()) return;
    zCArray<zCVob*> newlyTouched;
    for (zCVob* v : newList) {
        const int at = touchList.Search(v);
        if (at >= 0) {
            touchList.RemoveIndex(at);
        } else {
            v->touchList.InsertEnd(this);
            newlyTouched.InsertEnd(v);
        }
    }
    zCArray<zCVob*> gone(touchList);
    for (zCVob* e : gone)
        e->touchList.Remove(this);
    // All lists are brought up to date before the first event, so a handler already sees the new
    // state.
    touchList = newList;
    for (zCVob* v : newlyTouched) {
        GetEM()->OnTouch(v);
        v->GetEM()->OnTouch(this);
    }
    for (zCVob* e : gone) {
        GetEM()->OnUntouch(e);
        e->GetEM()->OnUntouch(this);
    }
}

// Only asks: no events, no response and no change of the touch lists. It tests the move between
// the collision object's trafoOld and trafoNew, and contacts with objects that suppress the
// response do not count.
int zCVob::IsColliding() {
    if (!collDetStat && !collDetDyn) return 0;
    if (!collisionObject || !s_poCollisionDetector) return 0;
    zTCollisionContext ctx;
    CollectCollisionContext(ctx);
    zCArray<zCCollisionReport*> reports;
    s_poCollisionDetector->DetectCollisions(collisionObject, ctx.objects, reports);
    int result = 0;
    for (zCCollisionReport* r : reports)
        if (r->object1 && !r->object1->SuppressCollisionResponse()) result = 1;
    CleanupCollisionContext(ctx);
    return result;
}

int zCVob::DetectCollision(zMAT4* trafo) {
    const int physics = physicsEnabled;
    const zTVobSleepingMode mode = GetSleepingMode();
    // A given trafo is tried as an awake vob with physics on and its body's motion stopped;
    // physics flag and sleep mode are put back at the end.
    if (trafo) {
        SetPhysicsEnabled(1);
        if (!staticVob) GetRigidBody()->StopTransRot();
        SetSleepingMode(zVOB_AWAKE);
    }
    // Only a bracket opened here is closed here: the caller's pending move stays its own.
    const bool opened = BeginOwnMovement();
    if (trafo && collisionObject) {
        collisionObject->trafoNew = *trafo;
        MarkMoved(1, 1);
    }
    const int result = IsColliding();
    // Takes the trial transform back before the bracket closes, so that closing does not carry out
    // the move.
    if (trafo) ResetToOldMovementState();
    EndOwnMovement(opened);
    if (trafo) {
        SetPhysicsEnabled(physics);
        SetSleepingMode(mode);
    }
    return result;
}

// ---- automatic linking to movers ----------------------------------------------------------

namespace {

// Gives null for a null vob, for one that is no zCMover or derived from it, and for a mover with
// autoLinkEnabled off. The class check has to precede the cast.
zCMover* AsAutoLinkMover(zCVob* vob) {
    if (!vob || !zCObject::CheckInheritance(&zCMover::classDef, vob->_GetClassDef())) return nullptr;
    auto* mover = static_cast<zCMover*>(vob);
    return mover->autoLinkEnabled ? mover : nullptr;
}

// Characters without physics and other vobs with physics, dynamic and not static.
bool IsAutoLinkCandidate(zCVob* vob) {
    if (!vob || vob->GetStaticVob() || !vob->GetCollDetDyn()) return false;
    const bool character = vob->GetCharacterClass() != zVOB_CHAR_CLASS_NONE;
    return character ? !vob->GetPhysicsEnabled() : vob->GetPhysicsEnabled() != 0;
}

// Starts at the top of the box, so the rays below pass through the vob's own height first and
// their length must allow for it.
zVEC3 RayStart(zCVob* vob) {
    zVEC3 start = vob->GetPositionWorld();
    start.y = vob->GetBBox3DWorld().maxs.y;
    return start;
}

float BoxHeight(zCVob* vob) {
    return vob->GetBBox3DWorld().maxs.y - vob->GetBBox3DWorld().mins.y;
}

// The vob below start along ray: the mover's own test when a mover is given and hit, else the
// world's nearest dynamic vob.
zCVob* VobBelow(zCVob* vob, zCVob* mover, const zVEC3& start, const zVEC3& ray) {
    if (mover) {
        zTTraceRayReport report;
        if (mover->TraceRay(start, ray, 0, report)) return mover;
    }
    zCWorld* world = vob->GetHomeWorld();
    if (!world || !world->TraceRayNearestHit(start, ray, vob, zRAYFLAG_DYNCOLL_VOBS_ONLY | zRAYFLAG_NO_LEVEL))
        return nullptr;
    // The hit is read from the world's shared report straight after the trace, before another
    // trace can overwrite it.
    return world->traceRayReport.hitVob;
}

// Zero while a relink of that kind runs: moving the vob in the tree may lead back here, and the
// nested check then returns at once.
int s_linkGuard = 1;
int s_unlinkGuard = 1;

// Relinks the vob in the tree (the world keeps its world pose), with collisions off meanwhile.
void Relink(zCVob* vob, zCVob* newParent) {
    // With both flags off, a bracket closed during the relink resolves no collisions. The caller's
    // values are put back afterwards.
    const int stat = vob->GetCollDetStat(), dyn = vob->GetCollDetDyn();
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    if (newParent)
        vob->GetHomeWorld()->MoveVobSubtreeTo(vob, newParent);
    else
        vob->GetHomeWorld()->MoveVobSubtreeToWorldSpace(vob);
    vob->SetCollDetDyn(dyn);
    vob->SetCollDetStat(stat);
}

} // namespace

zCVob* zCVob::GetAutoLinkParent(zCVob* vob) {
    return vob ? AsAutoLinkMover(vob->GetParentVob()) : nullptr;
}

// Only answers and links nothing. A vob that already has a parent gets 0, and the ray is long
// enough to find a mover far below.
int zCVob::CanAutoLinkWith(zCVob* vob, zCVob* mover) {
    if (!IsAutoLinkCandidate(vob) || vob->HasParentVob()) return 0;
    const zVEC3 start = RayStart(vob), ray(0, -100000.0f, 0);
    if (mover) {
        zTTraceRayReport report;
        return mover->TraceRay(start, ray, 0, report) ? 1 : 0;
    }
    zCWorld* world = vob->GetHomeWorld();
    if (!world || !world->TraceRayNearestHit(start, ray, vob, zRAYFLAG_DYNCOLL_VOBS_ONLY | zRAYFLAG_NO_LEVEL))
        return 0;
    return AsAutoLinkMover(world->traceRayReport.hitVob) ? 1 : 0;
}

void zCVob::CheckAutoLink(zCVob* vob, zCVob* mover) {
    if (!s_linkGuard || !IsAutoLinkCandidate(vob) || vob->HasParentVob() || !vob->GetHomeWorld()) return;
    // The ray is three box heights long from the top of the box: for a box from y 0 to 180 it is
    // 540 long and ends at -360, two heights below the feet.
    zCMover* below =
        AsAutoLinkMover(VobBelow(vob, mover, RayStart(vob), zVEC3(0, -3.0f * BoxHeight(vob), 0)));
    // Relink works through the vob's own world, so the mover must be in the same one.
    if (!below || below == vob || below->GetHomeWorld() != vob->GetHomeWorld()) return;
    s_linkGuard = 0;
    Relink(vob, below);
    // The vob is now carried by its parent, so its own motion is stopped and physics switched off.
    // Characters reach this point without physics.
    if (!vob->GetStaticVob() && vob->GetPhysicsEnabled()) {
        vob->GetRigidBody()->StopTransRot();
        vob->SetPhysicsEnabled(0);
    }
    s_linkGuard = 1;
}

void zCVob::CheckAutoUnlink(zCVob* vob) {
    if (!s_unlinkGuard || !IsAutoLinkCandidate(vob) || !vob->GetHomeWorld()) return;
    zCVob* mover = GetAutoLinkParent(vob);
    if (!mover) return;
    zTTraceRayReport report;
    // Stays linked while the mover is within half a box height below the feet: with a box from y 0
    // to 180 the ray is 270 long and ends at -90. Only the parent mover is tested, not other vobs.
    if (mover->TraceRay(RayStart(vob), zVEC3(0, -1.5f * BoxHeight(vob), 0), 0, report)) return;
    s_unlinkGuard = 0;
    Relink(vob, nullptr);
    s_unlinkGuard = 1;
}
