// A* route search over the waypoint network and the routes it hands out. Costs are integer
// Manhattan distances; a search marks waypoints and ways with the network's route counter
// instead of clearing lists.

#include "engine/world/zWaynet.h"

#include <cstdlib>

// ---- search -----------------------------------------------------------------------------

int zCWayNet::EstimateCost(const zCWaypoint* a, const zCWaypoint* b) {
    // Each axis difference is cut to an int before summing, so a distance of 10.9, 0 and 3.2
    // counts as 13. The three bounded parts add up to at most three quarters of INT_MAX, which is
    // why plain additions are enough here.
    return zWaynetCost::Abs(a->position.x - b->position.x) + zWaynetCost::Abs(a->position.z - b->position.z) +
           zWaynetCost::Abs(a->position.y - b->position.y);
}

void zCWayNet::InsertInOpen(zCWaypoint* wp) {
    openList.SetCompare(&SortOpenList);
    openList.InsertSort(wp);
    wp->curList = 1;
    // IsInOpen and IsInClosed trust curList only when this stamp equals the network's counter, so
    // both fields have to be set together.
    wp->routeCtr = routeCtr;
}

void zCWayNet::InsertInClosed(zCWaypoint* wp) {
    wp->curList = 2;
    wp->routeCtr = routeCtr;
}

int zCWayNet::AStar(zCWaypoint* start, zCWaypoint* goal, const zCVob* vob) {
    // Outdates the list marks of waypoints and the usedCtr of ways left by earlier searches, so
    // nothing has to be reset across the network.
    ++routeCtr;
    start->curCost = 0;
    start->estCost = start->score = EstimateCost(start, goal);
    start->parent = nullptr;
    openList.DeleteList();
    InsertInOpen(start);
    while (zCWaypoint* cur = openList.Get(0)) {
        openList.Remove(cur);
        // The goal is tested when it leaves the open list, not when first reached, so until then a
        // cheaper way may still replace its parent.
        if (cur == goal) {
            openList.DeleteList();
            return 1;
        }
        for (zCList<zCWay>* c = cur->wayList.GetNextInList(); c; c = c->GetNextInList()) {
            zCWay* w = c->GetData();
            // A way is followed once per search, which also stops the search from going straight
            // back along the way it came by.
            if (w->usedCtr == routeCtr) continue;
            zCWaypoint* n = w->GetGoalWaypoint(cur);
            // Asked before the way is marked: a refused way stays unmarked and can still be tried
            // from its other end. A null vob skips both questions, and the start itself is never
            // asked.
            if (vob && (!n->CanBeUsed(vob) || !w->CanBeUsed(vob))) continue;
            w->usedCtr = routeCtr;
            const int cost = zWaynetCost::Add(cur->curCost, w->cost);
            // curCost may be left over from an older search, so it counts only if the waypoint is
            // in a list of this one. On a tie the earlier parent stays: known cost 120 against 80
            // + 40 changes nothing.
            if (n->curCost <= cost && IsInAnyList(n)) continue;
            n->parent = w;
            n->curCost = cost;
            n->estCost = EstimateCost(n, goal);
            n->score = zWaynetCost::Add(n->estCost, cost);
            if (IsInClosed(n))
                RemoveFromClosed(n);
            else if (!IsInOpen(n))
                InsertInOpen(n);
        }
        InsertInClosed(cur);
    }
    return 0;
}

zCRoute* zCWayNet::CreateRoute(zCWaypoint* goal) {
    auto* route = new zCRoute;
    route->net = this;
    // Keeps the network alive as long as the route; the route's destructor gives this reference
    // back.
    AddRef();
    route->netStamp = changeStamp;
    zCWaypoint* w = goal;
    // Each waypoint reached once: parent links of one search form a tree.
    int guard = wplist.GetNum() + 1;
    // Walks back from the goal, and inserting in front turns the order round: for A-B-C the way
    // B-C goes in first, then A-B ahead of it. The start is recognised by its null parent, and a
    // start that is also the goal yields a route without ways.
    while (w && guard-- > 0) {
        if (!w->parent) {
            route->startWp = route->targetWp = w;
            break;
        }
        route->wayList.Insert(w->parent);
        w = w->parent->GetGoalWaypoint(w);
    }
    return route;
}

zCRoute* zCWayNet::FindRoute(zCWaypoint* start, zCWaypoint* goal, const zCVob* vob) {
    // A null end has no route (the search would follow it).
    if (!start || !goal || !HasWaypoint(start) || !HasWaypoint(goal)) return nullptr;
    return AStar(start, goal, vob) ? CreateRoute(goal) : nullptr;
}

zCRoute* zCWayNet::FindRoute(const zVEC3& from, const zVEC3& to, const zCVob* vob) {
    zCWaypoint* start = GetNearestWaypoint(from);
    if (!start) return nullptr;
    return FindRoute(start, GetNearestWaypoint(to), vob);
}

zCRoute* zCWayNet::FindRoute(const zVEC3& from, zCWaypoint* goal, const zCVob* vob) {
    // A null start from an empty network is turned away by the overload called here.
    return FindRoute(GetNearestWaypoint(from), goal, vob);
}

zCRoute* zCWayNet::FindRoute(const zVEC3& from, const zSTRING& goalName, const zCVob* vob) {
    zCWaypoint* start = GetNearestWaypoint(from);
    if (!start) return nullptr;
    return FindRoute(start, GetWaypoint(goalName), vob);
}

zCRoute* zCWayNet::FindRoute(const zSTRING& startName, const zSTRING& goalName, const zCVob* vob) {
    zCWaypoint* start = GetWaypoint(startName);
    zCWaypoint* goal = GetWaypoint(goalName);
    if (!start || !goal) return nullptr;
    start->parent = nullptr;
    goal->parent = nullptr;
    return FindRoute(start, goal, vob);
}

// ---- route ------------------------------------------------------------------------------

zCRoute::~zCRoute() {
    // Frees the list's own nodes only; the ways belong to the network.
    wayList.DeleteList();
    startWp = targetWp = nullptr;
    currentWay = nullptr;
    wayCursor = nullptr;
    // Comes last because it may drop the final reference to the network. A route not made by
    // CreateRoute has no network to release.
    if (net) const_cast<zCWayNet*>(net)->Release();
}

int zCRoute::IsValid() const {
    // A route without a network has nothing to outlive and counts as valid.
    return !net || net->GetChangeStamp() == netStamp ? 1 : 0;
}

int zCRoute::GetNumberOfWaypoints() const {
    return IsValid() ? wayList.GetNumInList() + 1 : 0;
}

int zCRoute::IsEmpty() const {
    return !IsValid() || wayList.GetNextInList() == nullptr ? 1 : 0;
}

int zCRoute::IsLastTarget() const {
    if (!IsValid()) return 1;
    // A null cursor, as before the first GetNextWP, also answers 1.
    return !wayCursor || !wayCursor->GetNextInList() ? 1 : 0;
}

zCWaypoint* zCRoute::GetNextWP() {
    if (!IsValid()) return nullptr;
    if (!wayCursor) {
        if (!wayList.GetNextInList()) {
            zCWaypoint* s = startWp;
            targetWp = startWp;
            // A route without ways hands out its single waypoint once; with startWp cleared the
            // next call returns null.
            startWp = nullptr;
            return s;
        }
        wayCursor = wayList.GetNextInList();
    } else {
        wayCursor = wayCursor->GetNextInList();
    }
    if (!wayCursor) return nullptr;
    currentWay = wayCursor->GetData();
    // Ways have no direction, so the new target is the end that is not the old target. From A, way
    // (B, A) gives B, then way (B, C) gives C.
    targetWp = currentWay->left != targetWp ? currentWay->left : currentWay->right;
    return targetWp;
}

zSTRING zCRoute::GetDesc() {
    if (!IsValid() || !startWp) return zSTRING();
    zSTRING s = startWp->GetName();
    zCWaypoint* w = startWp;
    for (zCList<zCWay>* c = wayList.GetNextInList(); c; c = c->GetNextInList()) {
        currentWay = c->GetData();
        w = currentWay->GetGoalWaypoint(w);
        s += " - ";
        s += w->GetName();
    }
    return s;
}

zSTRING zCRoute::GetRemainingDesc() {
    if (!IsValid() || !targetWp) return zSTRING();
    zSTRING s = targetWp->GetName();
    // startWp is null once GetNextWP has handed out the waypoint of a route without ways.
    zCWaypoint* w = startWp ? startWp : targetWp;
    for (zCList<zCWay>* c = wayList.GetNextInList(); c; c = c->GetNextInList()) {
        currentWay = c->GetData();
        w = currentWay->GetGoalWaypoint(w);
        s += " - ";
        s += w->GetName();
    }
    return s;
}

int zCRoute::GetInterpolatedPosition(float rate, int minutes, zVEC3& out) {
    if (!IsValid()) return 0;
    if (!wayList.GetNextInList() && startWp) {
        out = startWp->position;
        return 1;
    }
    float d = rate * 100000.0f * 0.016666668f * static_cast<float>(minutes);
    zCWaypoint* w = startWp;
    for (zCList<zCWay>* c = wayList.GetNextInList(); c && w; c = c->GetNextInList()) {
        currentWay = c->GetData();
        const float len = (currentWay->left->position - currentWay->right->position).LengthApprox();
        d -= len;
        zCWaypoint* b = currentWay->GetGoalWaypoint(w);
        if (d <= 0) {
            // d is now zero or negative, the distance left over on this way. With 250 to walk over
            // ways of 100 and 200, d goes to 150, then -50, so the point lies 150 along the second
            // way.
            const float walked = len + d;
            const float g = currentWay->GetLength();
            // Ends at the same position give length 0, and the test avoids dividing by it.
            out = g > 0 ? w->position + (b->position - w->position) / g * walked : w->position;
            return 1;
        }
        w = b;
    }
    if (!w) return 0;
    // The distance exceeds the whole route, so the walker stands at the goal.
    out = w->position;
    return 1;
}
