#pragma once
// The waypoint network of a world: named waypoints joined by undirected ways, with editing,
// drop-to-floor, water and chasm properties (zWaynet.cpp), A* route search and routes
// (zWaynet_Route.cpp) and its archive in the current and the old format (zWaynet_Archive.cpp).
// Invariants: a way is in the network's way list and in the way lists of both its ends; at most
// one way joins two waypoints and none joins a waypoint to itself; the waypoint list is sorted by
// name (renaming does not re-sort). Every route search raises the network's route counter, and a
// route remembers the counter of the network's last change, so a route never outlives an edit.
// Main thread only; one search at a time per network.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/world/zVob.h"

#include <climits>
#include <cmath>
#include <cstdint>

class zCArchiver;
class zCCamera;
class zCWay;
class zCWayNet;

// Integer way costs from coordinates that may come from a file: each part bounded so that a sum
// of three stays an int, and sums saturating, so a far or broken position never overflows.
namespace zWaynetCost {
inline int Abs(float d) {
    constexpr float kMax = static_cast<float>(INT_MAX / 4);
    const float a = std::fabs(d);
    if (!(a < kMax)) return std::isnan(a) ? 0 : INT_MAX / 4;
    return static_cast<int>(a);
}
inline int Add(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
}
} // namespace zWaynetCost
class zCWorld;

// The vob that stands for a waypoint while the network is edited (vob type 7).
class zCVobWaypoint : public zCVob {
    zCLASS_DECLARATION(zCVobWaypoint)
public:
    zCVobWaypoint();
};

// Where the player starts (vob type 6).
class zCVobStartpoint : public zCVob {
    zCLASS_DECLARATION(zCVobStartpoint)
public:
    zCVobStartpoint();
};

// A free point that one character at a time may hold for a while.
class zCVobSpot : public zCVob {
    zCLASS_DECLARATION(zCVobSpot)
public:
    zCVobSpot() = default;

    // The vob holds the spot for duration ms of the global timer (no reference kept).
    void MarkAsUsed(float duration, zCVob* vob);
    // 0 while another occupant's time runs or it still stands within 50 x 100 x 50 of the spot;
    // 0 outside a world; else 1 (a departed occupant is forgotten).
    int IsAvailable(zCVob* vob);

    float occupiedUntil = 0;
    zCVob* occupant = nullptr;
};

class zCWaypoint : public zCObject {
    zCLASS_DECLARATION(zCWaypoint)
public:
    zCWaypoint() = default;
    ~zCWaypoint() override;

    void Init(const zVEC3& pos);
    void Init(float x, float y, float z) { Init(zVEC3(x, y, z)); }
    // Name (upper case), position and at-axis from the vob, which gets a reference.
    void Init(zCVobWaypoint* vob);
    // Whether the vob may use the waypoint; the engine's accepts every vob.
    virtual int CanBeUsed(const zCVob* vob) { return vob ? 1 : 1; }

    zVEC3& GetPositionWorld() { return position; }
    void UpdatePositionWorld();
    // Stores n upper case; a linked vob takes the name n.
    void SetName(const zSTRING& n);
    // The name, first refreshed from a linked vob.
    const zSTRING& GetName();
    zCVobWaypoint* GetVob() const { return wpvob; }
    // Releases the old vob, references the new one.
    void SetWaypointVob(zCVobWaypoint* vob);

    zCWay* HasWay(const zCWaypoint* other) const;
    int GetNumberOfWays() const { return wayList.GetNumInList(); }
    zCList<zCWay>& GetWayList() { return wayList; }
    void InsertWay(zCWay* way) { wayList.Insert(way); }
    void RemoveWay(zCWay* way) { wayList.Remove(way); }

    // Water depth and under-water flag from rays down and up through the world.
    void CalcProperties(zCWorld* world);
    // Drops the waypoint (and its vob) onto the floor below it (50 above the hit).
    void CorrectHeight(zCWorld* world);
    void Draw() {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // route search state (valid while routeCtr equals the network's)
    int routeCtr = 0;
    int curCost = 0;
    int estCost = 0;
    int score = 0;
    int curList = 0; // 0 none, 1 open, 2 closed
    zCWay* parent = nullptr;

    int waterDepth = 0;
    int underWater = 0;
    zVEC3 position{0, 0, 0};
    zVEC3 direction{1, 0, 0};
    zSTRING name;
    zCVobWaypoint* wpvob = nullptr;
    zCList<zCWay> wayList; // newest first; not owned
};

// An undirected way between two waypoints; owned by the network.
class zCWay {
public:
    zCWay() = default;
    zCWay(zCWaypoint* a, zCWaypoint* b) { Init(a, b); }
    // Only clears the ends: the network unlinks a way before it deletes it.
    virtual ~zCWay();
    zCWay(const zCWay&) = delete;
    zCWay& operator=(const zCWay&) = delete;

    // Ends, enters both ends' way lists (in front), clears the chasm data, computes the cost.
    virtual void Init(zCWaypoint* a, zCWaypoint* b);
    // Finds chasms along the way from the higher end.
    virtual void CalcProperties(zCWorld* world);
    // The chasm's depth (0 or positive).
    virtual float GetChasm() { return -chasm; }
    virtual int CanJump() { return jump; }
    virtual int CanBeUsed(const zCVob*) { return 1; }
    virtual int IsObjectOnWay(const zCVob*) { return 0; }

    zCWaypoint* GetGoalWaypoint(const zCWaypoint* from) const { return from == left ? right : left; }
    // Approximate lengths (15/16 of the largest component plus 3/8 of the others).
    float GetLength() const;
    float GetJumpDistance() const;
    // The point d along the way from the end from.
    zVEC3 GetDistancePos(float d, const zCWaypoint* from) const;
    // The floor below p (p - 1000 up when none).
    static zVEC3 GetFloor(zCWorld* world, const zVEC3& p);
    void Draw(zCCamera* camera);

    int cost = 0;
    int usedCtr = 0;
    float chasm = 0;
    int jump = 0;
    zCWaypoint* left = nullptr;
    zCWaypoint* right = nullptr;
};

// One route found by the network: its ways from the start to the goal and a cursor. Owned by
// the caller; the waypoints and ways stay the network's, and the route holds a reference to the
// network. After any change of the network the route answers as an empty, finished route
// (IsValid 0) instead of touching freed ways.
class zCRoute {
public:
    zCRoute() = default;
    virtual ~zCRoute();
    zCRoute(const zCRoute&) = delete;
    zCRoute& operator=(const zCRoute&) = delete;

    void SetStart(zCWaypoint* wp) { startWp = targetWp = wp; }
    // Advances to the next way; the waypoint to head for, null past the end.
    zCWaypoint* GetNextWP();
    zCWaypoint* GetTargetWP() const { return IsValid() ? targetWp : nullptr; }
    zCWay* GetCurrentWay() const { return IsValid() ? currentWay : nullptr; }
    int GetNumberOfWaypoints() const;
    int IsEmpty() const;
    int IsLastTarget() const;
    zSTRING GetDesc();
    // targetWp's name, then every way's far end as in GetDesc.
    zSTRING GetRemainingDesc();
    // The position after walking rate * 100000 / 60 per minute along the route; 1 when out
    // was set.
    int GetInterpolatedPosition(float rate, int minutes, zVEC3& out);
    // Whether the network is unchanged since the route was made.
    int IsValid() const;

    zCList<zCWay> wayList;
    zCWaypoint* startWp = nullptr;
    zCWaypoint* targetWp = nullptr;
    zCWay* currentWay = nullptr;
    zCList<zCWay>* wayCursor = nullptr;

private:
    friend class zCWayNet;
    const zCWayNet* net = nullptr;
    std::uint32_t netStamp = 0;
};

class zCWayNet : public zCObject {
    zCLASS_DECLARATION(zCWayNet)
public:
    zCWayNet() = default;
    explicit zCWayNet(zCWorld* world) : world(world) {}
    // Releases every waypoint and deletes every way.
    ~zCWayNet() override;

    // ---- lookups ----
    // The first waypoint in list order at exactly that position, or null.
    zCWaypoint* HasWaypoint(float x, float y, float z) const;
    zCWaypoint* HasWaypoint(const zVEC3& p) const { return HasWaypoint(p.x, p.y, p.z); }
    int HasWaypoint(const zCWaypoint* wp) const;
    // Exactly that (upper-case) name, by halving the sorted list; null when none.
    zCWaypoint* GetWaypoint(const zSTRING& name) const;
    zCWaypoint* SearchWaypoint(const zCVobWaypoint* vob) const;
    // The smallest summed axis distance (first in list order on ties); null when empty.
    zCWaypoint* GetNearestWaypoint(const zVEC3& p) const;
    // The second nearest by truncated axis distance; null with fewer than two waypoints.
    zCWaypoint* GetSecNearestWaypoint(const zVEC3& p) const;
    // Copies of the positions within minDist .. maxDist (approximate length), put in front;
    // the caller owns them.
    void GetWPList(zCList<zVEC3>& out, const zVEC3& pos, float minDist, float maxDist) const;
    int GetNumWaypoints() const { return wplist.GetNum(); }
    zCWaypoint* GetWaypointAt(int i) const { return wplist[i]; }
    const zCArray<zCWaypoint*>& GetWPList() const { return wplist; }
    zCList<zCWay>& GetWayList() { return waylist; }
    int GetNumWays() const { return waylist.GetNumInList(); }

    // ---- editing (keeps the invariants; see the file head) ----
    // Takes over the caller's reference unless the waypoint is in the list already.
    void InsertWaypoint(zCWaypoint* wp);
    // The waypoint at exactly that position, else a new one from the factory.
    zCWaypoint* InsertWaypoint(float x, float y, float z);
    // Puts b between a and c (nothing when two of them are the same waypoint).
    void InsertWaypoint(zCWaypoint* a, zCWaypoint* b, zCWaypoint* c);
    void DeleteWaypoint(zCWaypoint* wp);
    void CreateWay(zCWaypoint* a, zCWaypoint* b);
    void DeleteWay(zCWaypoint* a, zCWaypoint* b);
    // a gets b's connections (b keeps them).
    void AddWays(zCWaypoint* a, zCWaypoint* b);
    // Waypoints and ways go (a reading archive adds to what is there).
    void ClearWaynet();

    void CorrectHeight();
    void CalcProperties(zCWorld* world);
    void Draw(zCCamera* camera);

    // ---- waypoint vobs ----
    void UpdateVobDependencies();
    void ClearVobDependencies();
    void CreateVobDependencies(zCWorld* world);
    void RemoveUnusedWPVobs();

    // ---- duplicate names; the names found, ", " between ----
    zSTRING MergeWaypoints();
    zSTRING CheckConsistency(int fault);

    // ---- routes (zWaynet_Route.cpp); a new route for the caller or null ----
    zCRoute* FindRoute(const zVEC3& from, const zVEC3& to, const zCVob* vob);
    zCRoute* FindRoute(const zVEC3& from, zCWaypoint* goal, const zCVob* vob);
    zCRoute* FindRoute(const zVEC3& from, const zSTRING& goalName, const zCVob* vob);
    // Null when either end is null.
    zCRoute* FindRoute(zCWaypoint* start, zCWaypoint* goal, const zCVob* vob);
    zCRoute* FindRoute(const zSTRING& startName, const zSTRING& goalName, const zCVob* vob);

    // ---- archive (zWaynet_Archive.cpp) ----
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void ArchiveOldFormat(zCArchiver& arc);
    void UnarchiveOldFormat(zCArchiver& arc);

    // Raised by every change of waypoints or ways; routes compare it.
    std::uint32_t GetChangeStamp() const { return changeStamp; }
    zCWorld* GetWorld() const { return world; }

    static int SortWpList(zCWaypoint* a, zCWaypoint* b);
    static int SortOpenList(zCWaypoint* a, zCWaypoint* b);
    static int EstimateCost(const zCWaypoint* a, const zCWaypoint* b);

    int routeCtr = 0;

private:
    int AStar(zCWaypoint* start, zCWaypoint* goal, const zCVob* vob);
    void InsertInOpen(zCWaypoint* wp);
    void InsertInClosed(zCWaypoint* wp);
    void RemoveFromClosed(zCWaypoint* wp) { wp->curList = 0; }
    int IsInOpen(const zCWaypoint* wp) const { return wp->routeCtr == routeCtr && wp->curList == 1; }
    int IsInClosed(const zCWaypoint* wp) const { return wp->routeCtr == routeCtr && wp->curList == 2; }
    int IsInAnyList(const zCWaypoint* wp) const { return IsInOpen(wp) || IsInClosed(wp); }
    zCRoute* CreateRoute(zCWaypoint* goal);
    // Unlinks the way from both ends and the way list and deletes it.
    void RemoveAndDeleteWay(zCWay* way);
    void Changed() { ++changeStamp; }
    // The way from the factory, initialised and put in front of the way list.
    zCWay* NewWay(zCWaypoint* a, zCWaypoint* b);
    // Finds or makes (from a world waypoint vob) the waypoint of an old-format name.
    zCWaypoint* OldFormatWaypoint(const zSTRING& name);

    zCWorld* world = nullptr;
    zCArray<zCWaypoint*> wplist; // sorted by name; one reference each
    zCList<zCWay> waylist;       // newest first; owned
    zCListSort<zCWaypoint> openList;
    std::uint32_t changeStamp = 1;
};
