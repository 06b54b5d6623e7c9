// The waypoint network's classes: waypoint vobs and spots, waypoints, ways, and the network's
// lookups, editing, properties, waypoint vobs and duplicate-name checks.

#include "engine/world/zWaynet.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zWorld.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

// Keeps a graph of named waypoints joined by ways. The network holds one reference per waypoint in
// wplist, sorted by name for the binary search, and owns the ways in waylist; each way is also
// entered in the lists of its two ends, so ways have to be removed through the network. A waypoint
// can be tied to a vob, which then supplies its name and, on request, its position. Edits that
// change the graph end in Changed(). Heights, water depths and chasms are measured with rays into
// the world.
zCLASS_DEFINITION(zCWayNet, zCObject, 0, 0);
zCLASS_DEFINITION(zCWaypoint, zCObject, 0, 0);
zCLASS_DEFINITION(zCVobWaypoint, zCVob, 0, 0);
zCLASS_DEFINITION(zCVobSpot, zCVob, 0, 0);
zCLASS_DEFINITION(zCVobStartpoint, zCVob, 0, 0);

namespace {
constexpr int kRayFlagsFloor = 0x821;
// Differs from the floor flags by bit 0x200. CalcProperties uses it to find a surface that may be
// water, then the floor flags to look below it.
constexpr int kRayFlagsWater = 0xa21;
// The vector carries the reach as well as the direction: ground more than 1000 units below is not
// found.
const zVEC3 kDown(0, -1000, 0);
const zVEC3 kUp(0, 1000, 0);

zCWaypoint* CreateDefaultWaypoint() {
    return new zCWaypoint;
}
zCWay* CreateDefaultWay() {
    return new zCWay;
}

// The factory's waypoint (the game's class when it installed one).
zCWaypoint* FactoryWaypoint() {
    if (!zCObjectFactory::s_createWaypoint) zCObjectFactory::s_createWaypoint = &CreateDefaultWaypoint;
    zCWaypoint* wp = zfactory ? zfactory->CreateWaypoint() : nullptr;
    return wp ? wp : new zCWaypoint;
}


// Compares unsigned bytes, and a name that is the start of another comes first: WP_1 before WP_10.
// Sorting and searching both have to use this order, or the binary search misses entries.
int ByteCompare(const zSTRING& a, const zSTRING& b) {
    const int n = a.Length() < b.Length() ? a.Length() : b.Length();
    const auto* pa = reinterpret_cast<const unsigned char*>(a.ToChar());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.ToChar());
    for (int i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    if (a.Length() == b.Length()) return 0;
    return a.Length() < b.Length() ? -1 : 1;
}
} // namespace

// Follows the same pattern as FactoryWaypoint and never returns null. The way is not linked to
// anything until Init.
zCWay* NewFactoryWay() {
    if (!zCObjectFactory::s_createWay) zCObjectFactory::s_createWay = &CreateDefaultWay;
    zCWay* way = zfactory ? zfactory->CreateWay() : nullptr;
    return way ? way : new zCWay;
}

// Makes the helper of the unnamed namespace callable from other source files.
zCWaypoint* NewFactoryWaypoint() {
    return FactoryWaypoint();
}

// ---- vobs -------------------------------------------------------------------------------

zCVobWaypoint::zCVobWaypoint() {
    type = zVOB_TYPE_WAYPOINT;
}

zCVobStartpoint::zCVobStartpoint() {
    type = zVOB_TYPE_STARTPOINT;
}

// The end is an absolute time: marked at 1000 for 5000, the spot is held until 6000. No reference
// is taken on the vob.
void zCVobSpot::MarkAsUsed(float duration, zCVob* vob) {
    occupant = vob;
    occupiedUntil = ztimer.GetTotalTimeF() + duration;
}

// Another vob's reservation blocks the spot until it runs out. After that the occupant still keeps
// it while it is near; once it has left, the reservation is dropped. Other vobs in the box do not
// block the spot.
int zCVobSpot::IsAvailable(zCVob* vob) {
    if (occupant && occupant != vob && ztimer.GetTotalTimeF() < occupiedUntil) return 0;
    zCWorld* w = GetHomeWorld();
    if (!w) return 0;
    const zVEC3 p = GetPositionWorld();
    const zTBBox3D box = zTBBox3D::Around(p, zVEC3(50, 100, 50));
    zCArray<zCVob*> found;
    w->GetBspTree().CollectVobsInBBox3D(found, box);
    // The stored occupant is only compared with the vobs found, not dereferenced, as nothing keeps
    // it alive.
    if (occupant && found.IsInList(occupant)) return occupant == vob ? 1 : 0;
    occupant = nullptr;
    return 1;
}

// ---- waypoint ---------------------------------------------------------------------------

zCWaypoint::~zCWaypoint() {
    if (wpvob) wpvob->Release();
    wpvob = nullptr;
    wayList.DeleteList();
}

// Makes a waypoint without a vob, facing along x.
void zCWaypoint::Init(const zVEC3& pos) {
    position = pos;
    direction = zVEC3(1, 0, 0);
    SetWaypointVob(nullptr);
}

// With null only the vob is dropped; name, position and direction keep their values.
void zCWaypoint::Init(zCVobWaypoint* vob) {
    SetWaypointVob(vob);
    if (!vob) return;
    name = vob->GetVobName();
    name.Upper();
    position = vob->GetPositionWorld();
    direction = vob->GetAtVectorWorld();
}

// The position is a copy, so a vob that was moved does not count in the network until this runs.
void zCWaypoint::UpdatePositionWorld() {
    if (!wpvob) return;
    position = wpvob->GetPositionWorld();
    direction = wpvob->GetAtVectorWorld();
}

// The vob has to be renamed too, because GetName prefers its name and would otherwise bring the
// old one back.
void zCWaypoint::SetName(const zSTRING& n) {
    name = n;
    name.Upper();
    if (wpvob) wpvob->SetVobName(n);
}

// Refreshes the stored name from the vob on each call, which is why it is not const. The reference
// points at the member and shows later changes.
const zSTRING& zCWaypoint::GetName() {
    if (wpvob) name = wpvob->GetVobName();
    return name;
}

void zCWaypoint::SetWaypointVob(zCVobWaypoint* vob) {
    if (vob == wpvob) return;
    // Takes the new reference before the old one is given back. The caller keeps its own
    // reference.
    if (vob) vob->AddRef();
    if (wpvob) wpvob->Release();
    wpvob = vob;
}

// Compares the far end of each way, so a way is found whichever end it was created from. Null
// means the two are not directly linked.
zCWay* zCWaypoint::HasWay(const zCWaypoint* other) const {
    for (zCList<zCWay>* c = wayList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData()->GetGoalWaypoint(this) == other) return c->GetData();
    return nullptr;
}

// Puts the waypoint 50 units above the hit: floor at 200 gives y = 250. With nothing within reach
// it stays where it is.
void zCWaypoint::CorrectHeight(zCWorld* world) {
    if (!world) return;
    if (!world->TraceRayNearestHit(position, kDown, wpvob, kRayFlagsFloor)) return;
    const zTTraceRayReport& r = world->traceRayReport;
    if (!r.hitPoly && !r.hitVob) return;
    position = r.hitPoint + zVEC3(0, 50, 0);
    // The vob moves along, or the next UpdatePositionWorld would undo the correction.
    if (wpvob) wpvob->SetPositionWorld(position);
}

// Looks down for water below the waypoint, then up for a surface above it. On dry ground
// waterDepth stays 0.
void zCWaypoint::CalcProperties(zCWorld* world) {
    waterDepth = 0;
    if (!world) return;
    float h0 = 0;
    if (world->TraceRayNearestHit(position, kDown, wpvob, kRayFlagsWater) && world->traceRayReport.hitPoly) {
        // Copied because the next trace overwrites the world's report. The depth is the difference
        // of the two hits: surface at 100 and floor at -50 give 150.
        const zTTraceRayReport hit = world->traceRayReport;
        h0 = position.y - hit.hitPoint.y;
        const zCMaterial* mat = hit.hitPoly->GetMaterial();
        if (mat && mat->GetMatGroup() == zMAT_GROUP_WATER &&
            world->TraceRayNearestHit(hit.hitPoint, kDown, wpvob, kRayFlagsFloor)) {
            if (world->traceRayReport.hitPoly)
                waterDepth = static_cast<int>(hit.hitPoint.y - world->traceRayReport.hitPoint.y);
            else
                zERR_WARNING("U: WAY: Incorrect Waterdepth at WP " + GetName());
        }
    }
    if (world->TraceRayNearestHit(position, kUp, wpvob, kRayFlagsWater) && world->traceRayReport.hitPoly) {
        const zCMaterial* mat = world->traceRayReport.hitPoly->GetMaterial();
        if (mat && mat->GetMatGroup() == zMAT_GROUP_WATER) {
            // Adds the height above the ground to the distance up to the surface. With the floor
            // at 0, the waypoint at 20 and the surface at 300 this is 280 + 20 = 300.
            waterDepth = static_cast<int>(world->traceRayReport.hitPoint.y - position.y + h0);
            underWater = 1;
        }
    }
}

// ---- way --------------------------------------------------------------------------------

zCWay::~zCWay() {
    left = right = nullptr;
}

// Enters the way in the lists of both ends, so calling it twice would enter it twice. The cost is
// the sum of the axis distances at this moment.
void zCWay::Init(zCWaypoint* a, zCWaypoint* b) {
    left = a;
    right = b;
    usedCtr = 0;
    chasm = 0;
    jump = 0;
    if (a) a->InsertWay(this);
    if (b) b->InsertWay(this);
    if (a && b)
        cost = zWaynetCost::Abs(a->position.z - b->position.z) + zWaynetCost::Abs(a->position.y - b->position.y) +
               zWaynetCost::Abs(a->position.x - b->position.x);
}

// Both ends must be set.
float zCWay::GetLength() const {
    return (left->position - right->position).LengthApprox();
}

// Counts only the horizontal distance and takes 80 percent of it.
float zCWay::GetJumpDistance() const {
    return zVEC3(left->position.x - right->position.x, 0, left->position.z - right->position.z)
               .LengthApprox() *
           0.8f;
}

// The start must be one end of the way. Half of GetLength gives the middle; d is not limited, so a
// larger value goes past the other end. A way of length 0 returns the start instead of dividing by
// it.
zVEC3 zCWay::GetDistancePos(float d, const zCWaypoint* from) const {
    const zCWaypoint* other = GetGoalWaypoint(from);
    const float len = GetLength();
    if (!(len > 0)) return from->position;
    return from->position + (other->position - from->position) * (d / len);
}

// Without ground in reach it returns the point 1000 units below, so a hole reads as a deep drop in
// CalcProperties.
zVEC3 zCWay::GetFloor(zCWorld* world, const zVEC3& p) {
    if (world && world->TraceRayNearestHit(p, kDown, nullptr, 0x20) && world->traceRayReport.hitPoly)
        return world->traceRayReport.hitPoint;
    return p - zVEC3(0, 1000, 0);
}

// Samples the floor every 20 units from the higher end to the lower one and adds up the height
// changes of each half separately. A way of 400 gives 20 samples, 10 per half.
void zCWay::CalcProperties(zCWorld* world) {
    if (!left || !right) return;
    zCWaypoint* hi = left->position.y >= right->position.y ? left : right;
    zCWaypoint* lo = GetGoalWaypoint(hi);
    zVEC3 a = hi->position;
    const zVEC3 d = lo->position - a;
    const float len = d.Length();
    if (!(len > 0)) return;
    const int n = static_cast<int>(len * 0.05f);
    const zVEC3 step = d * (20.0f / len);
    float suma = 0, sumb = 0;
    zVEC3 prev = GetFloor(world, a);
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        a += step;
        const zVEC3 f = GetFloor(world, a);
        const float dy = f.y - prev.y;
        if (i < n / 2)
            suma += dy;
        else
            sumb += dy;
        prev = f;
    }
    // A net fall of more than 200 in the first half makes a chasm. It counts as a jump if the
    // second half rises by more than half of that: for -300, more than 150.
    if (suma < -200) {
        chasm = suma;
        jump = suma * -0.5f < sumb ? 1 : 0;
    }
}

void zCWay::Draw(zCCamera* camera) {
    // The debug line needs a renderer and a screen; without a camera there is nothing to do.
    if (!camera || !left || !right) return;
}

// ---- network: lookups -------------------------------------------------------------------

zCWayNet::~zCWayNet() {
    ClearWaynet();
}

// Ways go before waypoints, since removing a way still touches both ends. The loop takes the head
// again each time because the removal unlinks it. Last, the network's reference on each waypoint
// is given back.
void zCWayNet::ClearWaynet() {
    openList.DeleteList();
    while (zCList<zCWay>* c = waylist.GetNextInList())
        RemoveAndDeleteWay(c->GetData());
    for (zCWaypoint* wp : wplist)
        wp->Release();
    wplist.EmptyList();
    Changed();
}

// Equal names give 1 and never 0, so a new waypoint is placed behind those with the same name.
int zCWayNet::SortWpList(zCWaypoint* a, zCWaypoint* b) {
    return ByteCompare(a->GetName(), b->GetName()) < 0 ? -1 : 1;
}

int zCWayNet::SortOpenList(zCWaypoint* a, zCWaypoint* b) {
    return a->score < b->score ? -1 : 1;
}

// Compares the coordinates exactly, without tolerance.
zCWaypoint* zCWayNet::HasWaypoint(float x, float y, float z) const {
    for (zCWaypoint* wp : wplist)
        if (wp->position.x == x && wp->position.y == y && wp->position.z == z) return wp;
    return nullptr;
}

int zCWayNet::HasWaypoint(const zCWaypoint* wp) const {
    return wp && wplist.IsInList(const_cast<zCWaypoint*>(wp)) ? 1 : 0;
}

// Binary search over wplist, which must be sorted by name. The comparison is by bytes, so n needs
// the same case as the stored name. Among duplicates any one of them may be returned.
zCWaypoint* zCWayNet::GetWaypoint(const zSTRING& n) const {
    if (wplist.GetNum() == 0) return nullptr;
    int lo = 0, hi = wplist.GetNum() - 1;
    for (;;) {
        const int mid = (lo + hi) / 2;
        zCWaypoint* wp = wplist[mid];
        const int c = ByteCompare(n, wp->GetName());
        // The range can end with hi one below lo. For lo = 0 and hi = -1 the division rounds to 0,
        // so the index stays valid.
        if (hi <= lo) return c == 0 ? wp : nullptr;
        if (c == 0) return wp;
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
}

// Matches the pointer and not the name. A null vob finds the first waypoint without one.
zCWaypoint* zCWayNet::SearchWaypoint(const zCVobWaypoint* vob) const {
    for (zCWaypoint* wp : wplist)
        if (wp->wpvob == vob) return wp;
    return nullptr;
}

// Uses the sum of the axis distances, and the first of several equally near waypoints wins. An
// empty network gives null.
zCWaypoint* zCWayNet::GetNearestWaypoint(const zVEC3& p) const {
    zCWaypoint* best = nullptr;
    float bestD = FLT_MAX;
    for (zCWaypoint* wp : wplist) {
        const zVEC3& q = wp->position;
        const float d = std::fabs(q.z - p.z) + std::fabs(q.y - p.y) + std::fabs(q.x - p.x);
        if (d < bestD) {
            bestD = d;
            best = wp;
        }
    }
    return best;
}

// Distances are cut to whole numbers. A new best pushes the old one to second place: for 50, 30,
// 40 the best is 30 and the second ends as 40. With fewer than two waypoints the result is null.
zCWaypoint* zCWayNet::GetSecNearestWaypoint(const zVEC3& p) const {
    zCWaypoint *best = nullptr, *second = nullptr;
    unsigned bestD = UINT_MAX, secondD = UINT_MAX;
    for (zCWaypoint* wp : wplist) {
        const zVEC3& q = wp->position;
        const unsigned d =
            static_cast<unsigned>(zWaynetCost::Abs(q.y - p.y) + zWaynetCost::Abs(q.x - p.x) + zWaynetCost::Abs(q.z - p.z));
        if (d < bestD) {
            second = best;
            secondD = bestD;
            best = wp;
            bestD = d;
        } else if (d < secondD) {
            second = wp;
            secondD = d;
        }
    }
    return second;
}

// Each entry is a newly allocated copy of a position that the caller has to free. Both limits are
// inclusive.
void zCWayNet::GetWPList(zCList<zVEC3>& out, const zVEC3& pos, float minDist, float maxDist) const {
    for (zCWaypoint* wp : wplist) {
        const float d = (wp->position - pos).LengthApprox();
        if (d >= minDist && d <= maxDist) out.Insert(new zVEC3(wp->position));
    }
}

// ---- network: editing -------------------------------------------------------------------

void zCWayNet::InsertWaypoint(zCWaypoint* wp) {
    if (!wp || wplist.IsInList(wp)) return;
    int i = 0;
    while (i < wplist.GetNum() && SortWpList(wp, wplist[i]) >= 0)
        ++i;
    wplist.InsertAtPos(wp, i);
    Changed();
}

// Returns the waypoint already at exactly this position, if there is one. A new one passes its
// creation reference to the list, so the caller must not release the result.
zCWaypoint* zCWayNet::InsertWaypoint(float x, float y, float z) {
    if (zCWaypoint* wp = HasWaypoint(x, y, z)) return wp;
    zCWaypoint* wp = FactoryWaypoint();
    wp->Init(x, y, z);
    InsertWaypoint(wp);
    return wp;
}

// Puts b between a and c: a direct way from a to c is replaced by a to b and b to c. The three
// must be different.
void zCWayNet::InsertWaypoint(zCWaypoint* a, zCWaypoint* b, zCWaypoint* c) {
    if (!a || !b || !c || a == b || b == c || a == c) return;
    // The list's reference is its own; a caller's waypoint inserted here gets one added.
    for (zCWaypoint* wp : {a, b, c})
        if (!HasWaypoint(wp)) {
            wp->AddRef();
            InsertWaypoint(wp);
        }
    if (zCWay* ac = a->HasWay(c)) RemoveAndDeleteWay(ac);
    if (!a->HasWay(b)) NewWay(a, b);
    CreateWay(b, c);
}

// The way is taken out of both ends and the network's list before it is deleted, so no list keeps
// a dangling pointer.
void zCWayNet::RemoveAndDeleteWay(zCWay* way) {
    if (!way) return;
    if (way->left) way->left->RemoveWay(way);
    if (way->right) way->right->RemoveWay(way);
    waylist.Remove(way);
    delete way;
    Changed();
}

// Does not check for an existing way or for null ends; CreateWay does that.
zCWay* zCWayNet::NewWay(zCWaypoint* a, zCWaypoint* b) {
    zCWay* way = NewFactoryWay();
    way->Init(a, b);
    waylist.Insert(way);
    Changed();
    return way;
}

// The ways go first because they point at the waypoint. The vob leaves the world before its
// reference is dropped, and Release comes last since it may free the waypoint.
void zCWayNet::DeleteWaypoint(zCWaypoint* wp) {
    if (!wp || !wplist.IsInList(wp)) return;
    while (zCList<zCWay>* c = wp->wayList.GetNextInList())
        RemoveAndDeleteWay(c->GetData());
    // RemoveOrder closes the gap without reordering, which keeps the list sorted for the search.
    wplist.RemoveOrder(wp);
    openList.Remove(wp);
    if (zCVobWaypoint* vob = wp->wpvob) {
        if (zCWorld* w = vob->GetHomeWorld()) w->RemoveVob(vob);
        wp->SetWaypointVob(nullptr);
    }
    wp->parent = nullptr;
    Changed();
    wp->Release();
}

// Ends not yet in the network are added with a reference of their own. An existing way between the
// two is kept, so repeated calls do no harm.
void zCWayNet::CreateWay(zCWaypoint* a, zCWaypoint* b) {
    if (!a || !b || a == b) return;
    for (zCWaypoint* wp : {a, b})
        if (!HasWaypoint(wp)) {
            wp->AddRef();
            InsertWaypoint(wp);
        }
    if (a->HasWay(b)) return;
    NewWay(a, b);
}

// Without a way between the two nothing happens.
void zCWayNet::DeleteWay(zCWaypoint* a, zCWaypoint* b) {
    if (!a) return;
    RemoveAndDeleteWay(a->HasWay(b));
}

// Links a to the neighbours of b, leaving the ways of b in place. The ends are gathered first, so
// the walk is finished before CreateWay alters any list.
void zCWayNet::AddWays(zCWaypoint* a, zCWaypoint* b) {
    if (!a || !b || a == b) return;
    zCArray<zCWaypoint*> ends;
    for (zCList<zCWay>* c = b->wayList.GetNextInList(); c; c = c->GetNextInList())
        ends.InsertEnd(c->GetData()->GetGoalWaypoint(b));
    for (zCWaypoint* f : ends)
        if (f != a) CreateWay(a, f);
}

// ---- network: properties ----------------------------------------------------------------

void zCWayNet::CorrectHeight() {
    for (zCWaypoint* wp : wplist)
        wp->CorrectHeight(world);
    Changed();
}

void zCWayNet::CalcProperties(zCWorld* w) {
    for (zCWaypoint* wp : wplist)
        wp->CalcProperties(w);
    for (zCList<zCWay>* c = waylist.GetNextInList(); c; c = c->GetNextInList())
        c->GetData()->CalcProperties(w);
}

void zCWayNet::Draw(zCCamera* camera) {
    if (!camera) return;
    camera->Activate();
    for (zCList<zCWay>* c = waylist.GetNextInList(); c; c = c->GetNextInList())
        c->GetData()->Draw(camera);
}

// ---- network: waypoint vobs -------------------------------------------------------------

void zCWayNet::CreateVobDependencies(zCWorld* w) {
    zERR_MESSAGE(5, zERR_BEGIN, "U: WAYNET: Creating VobDependencies");
    if (w) {
        for (zCWaypoint* wp : wplist) {
            if (wp->wpvob) continue;
            auto* vob = new zCVobWaypoint;
            wp->wpvob = vob; // the creation reference
            vob->SetVobName(wp->name);
            vob->SetPositionWorld(wp->position);
            w->AddVob(vob);
            vob->SetHeadingAtWorld(wp->direction);
        }
    }
    zERR_MESSAGE(5, zERR_END, "");
}

// Takes positions and directions over from the vobs, for instance after they were moved.
void zCWayNet::UpdateVobDependencies() {
    zERR_MESSAGE(5, zERR_BEGIN, "U: WAYNET: Updating VobDependencies...");
    for (zCWaypoint* wp : wplist)
        wp->UpdatePositionWorld();
    Changed();
    zERR_MESSAGE(5, zERR_END, "");
}

// Saves the name before the vob goes, as the vob supplied it until now. The position is not read
// back, so the value last copied from the vob stays.
void zCWayNet::ClearVobDependencies() {
    zERR_MESSAGE(5, zERR_BEGIN, "U: WAYNET: Clearing VobDependencies...");
    for (zCWaypoint* wp : wplist) {
        zCVobWaypoint* vob = wp->wpvob;
        if (!vob) continue;
        wp->name = vob->GetVobName();
        if (zCWorld* w = vob->GetHomeWorld()) w->RemoveVob(vob);
        wp->SetWaypointVob(nullptr);
    }
    zERR_MESSAGE(5, zERR_END, "");
}

// Gathers the vobs first, because RemoveVob changes the tree being walked. The cast relies on the
// type that the zCVobWaypoint constructor sets.
void zCWayNet::RemoveUnusedWPVobs() {
    if (!world) return;
    zCArray<zCVob*> vobs;
    world->GetGlobalVobTree().ForEachNode([&](zCTree<zCVob>* n) {
        if (n->GetData() && n->GetData()->GetVobType() == zVOB_TYPE_WAYPOINT) vobs.InsertEnd(n->GetData());
    });
    for (zCVob* v : vobs)
        if (!SearchWaypoint(static_cast<zCVobWaypoint*>(v))) world->RemoveVob(v);
}

// ---- network: duplicate names -----------------------------------------------------------

zSTRING zCWayNet::CheckConsistency(int fault) {
    zERR_MESSAGE(5, zERR_BEGIN, "U: WAYNET: Checking consistency ...");
    zSTRING result;
    bool found = false;
    for (int i = 0; i < wplist.GetNum(); ++i)
        for (int j = i + 1; j < wplist.GetNum(); ++j) {
            const zSTRING& a = wplist[i]->GetName();
            if (a == wplist[j]->GetName()) {
                zERR_WARNING("U: WAYNET: Two Waypoints with same name detected : " + a);
                if (found) result += ", ";
                result += a;
                found = true;
            }
        }
    if (found) {
        if (fault)
            zERR_FAULT("U: WAYNET: Waynet consistency check failed. Check Logwyn-Messages.");
        else
            zERR_MESSAGE(5, 0, "U: WAYNET: Waynet consistency check failed. Check Logwyn-Messages.");
    } else {
        zERR_MESSAGE(5, 0, "U: WAYNET: Consistency check ok.");
    }
    zERR_MESSAGE(5, zERR_END, "");
    return result;
}

// Keeps the first waypoint of each name, passes it the ways of the others and deletes those. Three
// of one name are reported twice, once per deletion.
zSTRING zCWayNet::MergeWaypoints() {
    zSTRING result;
    bool found = false;
    for (int i = 0; i < wplist.GetNum(); ++i) {
        for (int j = i + 1; j < wplist.GetNum();) {
            zCWaypoint* a = wplist[i];
            zCWaypoint* b = wplist[j];
            if (a->GetName() != b->GetName()) {
                ++j;
                continue;
            }
            zERR_WARNING("U: WAYNET: Two Waypoints with same name detected. Merging them : " + a->GetName());
            if (found) result += ", ";
            result += a->GetName();
            found = true;
            zCArray<zCWaypoint*> ends;
            for (zCList<zCWay>* c = b->wayList.GetNextInList(); c; c = c->GetNextInList())
                ends.InsertEnd(c->GetData()->GetGoalWaypoint(b));
            // If b was linked to a itself, a is among the ends; CreateWay ignores equal ends, so
            // no way leads from a to itself.
            for (zCWaypoint* f : ends)
                CreateWay(a, f);
            DeleteWaypoint(b); // the list closes up: j now names the next one
        }
    }
    return result;
}
