// The routine characters' way boxes: one box per character around the waypoints of its routine,
// in a list sorted by the box's low x, and the sweep along it that finds the boxes overlapping a
// query box (over a grid of the boxes, side by side in memory, cell by cell).

#include "game/session/life/oRtnManager.h"

#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

#include <algorithm>
#include <cmath>

int oCRtnManager::Sort_WayBoxX(TRtn_WayBox* a, TRtn_WayBox* b) {
    return a->bbox.mins.x <= b->bbox.mins.x ? -1 : 1;
}

void oCRtnManager::CreateWayBoxes(oCNpc* npc) {
    if (!npc || !npc->state.hasRoutine) return;
    // one box per character: a routine built again replaces the old box
    RemoveWayBoxes(npc);
    auto* box = new TRtn_WayBox;
    box->bbox.Init();
    box->npc = npc;
    zCWayNet* net = world ? world->GetWayNet() : nullptr;
    for (std::size_t i = 0; i < rtnList.size() && net; ++i) {
        oCRtnEntry* e = rtnList[i].entry;
        if (rtnList[i].npc != npc || e->hour1 < 0 || e->hour1 > 24) continue;
        zCWaypoint* wp = net->GetWaypoint(e->GetWaypoint());
        if (!wp) continue;
        const zVEC3& p = wp->GetPositionWorld();
        for (int i = 0; i < 3; ++i) {
            if (p[i] < box->bbox.mins[i]) box->bbox.mins[i] = p[i];
            if (p[i] > box->bbox.maxs[i]) box->bbox.maxs[i] = p[i];
        }
    }
    wayBoxListX.InsertSort(box);
    wayBoxGridStale = true;
}

void oCRtnManager::RemoveWayBoxes(oCNpc* npc) {
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next) {
        TRtn_WayBox* box = c->data;
        if (box->npc != npc) continue;
        wayBoxListX.Remove(box);
        delete box;
        wayBoxGridStale = true;
        return;
    }
}

void oCRtnManager::InitWayBoxes() {
    oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr;
    if (!w) return;
    w->GetNpcList().ForEach([this](oCNpc* npc) {
        if (!(npc->IsDead() && npc->IsAPlayer())) CreateWayBoxes(npc);
    });
}

int oCRtnManager::WayBoxCell(float at, int axis) const {
    const int cells = axis == 0 ? wayBoxCellsX : wayBoxCellsZ;
    // clamped as a float first: a query may reach far past the grid; past the clamps the value
    // is positive, so the conversion's truncation is its floor
    const float c = (at - wayBoxOrigin[axis]) / wayBoxCellSize;
    if (!(c >= 1)) return 0;
    return c >= float(cells - 1) ? cells - 1 : int(c);
}

void oCRtnManager::MakeWayBoxGrid() {
    constexpr int kMostCells = 256; // along an axis
    wayBoxCells.clear();
    wayBoxCellStart.assign(kWayBoxParts + 1, 0);
    wayBoxCellsX = wayBoxCellsZ = 1;
    wayBoxGridStale = false;
    // the boxes a query can meet: a box without waypoints has its low corner above its high one
    std::vector<const TRtn_WayBox*> boxes;
    float lo[2] = {0, 0}, hi[2] = {0, 0}, widest = 0;
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next) {
        const zTBBox3D& b = c->data->bbox;
        if (!(b.mins.x <= b.maxs.x && b.mins.y <= b.maxs.y && b.mins.z <= b.maxs.z)) continue;
        const float x0 = b.mins.x, z0 = b.mins.z, x1 = b.maxs.x, z1 = b.maxs.z;
        if (boxes.empty()) {
            lo[0] = x0, lo[1] = z0, hi[0] = x1, hi[1] = z1;
        } else {
            lo[0] = std::min(lo[0], x0), lo[1] = std::min(lo[1], z0);
            hi[0] = std::max(hi[0], x1), hi[1] = std::max(hi[1], z1);
        }
        widest = std::max({widest, x1 - x0, z1 - z0});
        boxes.push_back(c->data);
    }
    if (boxes.empty()) return;
    // cells twice as wide as the widest box, so that a box touches at most four
    const float extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    wayBoxCellSize = std::max({2 * widest, extent / kMostCells, 1.0f});
    if (!std::isfinite(wayBoxCellSize)) wayBoxCellSize = std::max(widest, 1.0f);
    wayBoxOrigin[0] = lo[0], wayBoxOrigin[1] = lo[1];
    auto cellsAlong = [&](int axis) {
        const float n = std::floor((hi[axis] - lo[axis]) / wayBoxCellSize) + 1;
        return n >= kMostCells ? kMostCells : std::max(1, int(n));
    };
    wayBoxCellsX = cellsAlong(0);
    wayBoxCellsZ = cellsAlong(1);
    const std::size_t cells = std::size_t(wayBoxCellsX) * std::size_t(wayBoxCellsZ);
    wayBoxCellStart.assign(cells * kWayBoxParts + 1, 0);
    // the part of a cell's list by where the box begins: in the cell, to the left of it, below it,
    // or both
    auto each = [&](const TRtn_WayBox* b, auto&& put) {
        const int x0 = WayBoxCell(b->bbox.mins.x, 0), x1 = WayBoxCell(b->bbox.maxs.x, 0);
        const int z0 = WayBoxCell(b->bbox.mins.z, 1), z1 = WayBoxCell(b->bbox.maxs.z, 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                put((std::size_t(z) * wayBoxCellsX + x) * kWayBoxParts + (x > x0 ? 1 : 0) + (z > z0 ? 2 : 0));
    };
    for (const TRtn_WayBox* b : boxes)
        each(b, [&](std::size_t part) { ++wayBoxCellStart[part + 1]; });
    for (std::size_t i = 0; i + 1 < wayBoxCellStart.size(); ++i)
        wayBoxCellStart[i + 1] += wayBoxCellStart[i];
    wayBoxCells.resize(std::size_t(wayBoxCellStart.back()));
    std::vector<int> fill(wayBoxCellStart.begin(), wayBoxCellStart.end() - 1);
    for (const TRtn_WayBox* b : boxes) {
        const zTBBox3D& bb = b->bbox;
        each(b, [&](std::size_t part) {
            wayBoxCells[std::size_t(fill[part]++)] = {
                {bb.mins.x, bb.mins.y, bb.mins.z}, {bb.maxs.x, bb.maxs.y, bb.maxs.z}, b->npc};
        });
    }
}

int oCRtnManager::CollidesWithWayBox(const zTBBox3D& query, zCList<oCNpc>& found) {
    if (wayBoxGridStale) MakeWayBoxGrid();
    const int qx0 = WayBoxCell(query.mins.x, 0), qx1 = WayBoxCell(query.maxs.x, 0);
    const int qz0 = WayBoxCell(query.mins.z, 1), qz1 = WayBoxCell(query.maxs.z, 1);
    // one box per character: a list empty at the start takes each character once without a search
    const bool fresh = found.GetNextInList() == nullptr;
    const TWayBoxCell* const cells = wayBoxCells.data();
    auto take = [&, x0 = query.mins.x, y0 = query.mins.y, z0 = query.mins.z, x1 = query.maxs.x,
                 y1 = query.maxs.y, z1 = query.maxs.z](int from, int to) {
        for (const TWayBoxCell *b = cells + from, *end = cells + to; b != end; ++b) {
            // all six at once: which one fails is hard to guess, their cost is not
            const bool overlaps = !(b->maxs[0] < x0) & !(b->mins[0] > x1) & !(b->maxs[1] < y0) &
                                  !(b->mins[1] > y1) & !(b->maxs[2] < z0) & !(b->mins[2] > z1);
            if (!overlaps) continue;
            if (fresh || !found.IsInList(b->npc)) found.Insert(b->npc);
        }
    };
    // a box touching several of the query's cells is taken in the first of them only: the cell
    // where the box's cells and the query's begin to overlap, so a cell past the query's first
    // row and column takes only the boxes that begin in it
    for (int z = qz0; z <= qz1; ++z)
        for (int x = qx0; x <= qx1; ++x) {
            const int* part = wayBoxCellStart.data() + (std::size_t(z) * wayBoxCellsX + x) * kWayBoxParts;
            take(part[0], part[1]);
            if (x == qx0) take(part[1], part[2]);
            if (z == qz0) take(part[2], part[3]);
            if (x == qx0 && z == qz0) take(part[3], part[4]);
        }
    return found.GetNextInList() ? 1 : 0;
}

void oCRtnManager::DrawWayBoxes() {
    const zCOLOR blue(0, 0, 255, 255);
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next)
        c->data->bbox.Draw(blue);
}
