// The routine characters' way boxes: one box per character around the waypoints of its routine,
// in a list sorted by the box's low x, and the sweep along it that finds the boxes overlapping a
// query box.

#include "game/session/life/oRtnManager.h"

#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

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
    for (TNode* c = rtnList.GetFirstNode(); c && net; c = c->next) {
        oCRtnEntry* e = c->data;
        if (e->npc != npc || e->hour1 < 0 || e->hour1 > 24) continue;
        zCWaypoint* wp = net->GetWaypoint(e->GetWaypoint());
        if (!wp) continue;
        const zVEC3& p = wp->GetPositionWorld();
        for (int i = 0; i < 3; ++i) {
            if (p[i] < box->bbox.mins[i]) box->bbox.mins[i] = p[i];
            if (p[i] > box->bbox.maxs[i]) box->bbox.maxs[i] = p[i];
        }
    }
    wayBoxListX.InsertSort(box);
}

void oCRtnManager::RemoveWayBoxes(oCNpc* npc) {
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next) {
        TRtn_WayBox* box = c->data;
        if (box->npc != npc) continue;
        wayBoxListX.Remove(box);
        delete box;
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

int oCRtnManager::CollidesWithWayBox(const zTBBox3D& query, zCList<oCNpc>& found) {
    // the X list is sorted by the boxes' low x: its walk ends at the first box that starts past
    // the query, and each box it meets is tested on the other two axes at once (walking the Y
    // and Z lists as well would visit most boxes twice more)
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next) {
        TRtn_WayBox* b = c->data;
        if (b->bbox.mins.x > query.maxs.x) break;
        if (b->bbox.maxs.x < query.mins.x) continue;
        if (b->bbox.maxs.y < query.mins.y || b->bbox.mins.y > query.maxs.y) continue;
        if (b->bbox.maxs.z < query.mins.z || b->bbox.mins.z > query.maxs.z) continue;
        if (!found.IsInList(b->npc)) found.Insert(b->npc);
    }
    return found.GetNextInList() ? 1 : 0;
}

void oCRtnManager::DrawWayBoxes() {
    const zCOLOR blue(0, 0, 255, 255);
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next) c->data->bbox.Draw(blue);
}
