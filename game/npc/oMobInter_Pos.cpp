// The places where characters stand while they use an object: the model's "ZS_POS" nodes, the
// search for a free one, and putting the character on it.

#include <cfloat>

#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oNpc.h"

// The head of the list carries no place; the data begins at its next node. Each place is deleted
// by hand before DeleteList, which would otherwise drop the last pointers to them. Claims held in
// the places go with them.
void oCMobInter::DeletePositions() {
    if (!optimalPosList) return;
    for (zCList<TMobOptPos>* c = optimalPosList->next; c; c = c->next) delete c->data;
    optimalPosList->DeleteList();
    delete optimalPosList;
    optimalPosList = nullptr;
}

void oCMobInter::ScanIdealPositions() {
    if (!GetHomeWorld()) return;
    const zVEC3 at = GetPositionWorld();
    // The places hold world matrices, so they are stale as soon as the object moves; an exact
    // comparison of the position decides that.
    const bool unmoved = at.x == startPos.x && at.y == startPos.y && at.z == startPos.z;
    // With a user on the object nothing is rebuilt, because that would delete the place the user
    // has claimed.
    if ((unmoved && optimalPosList && optimalPosList->GetNumInList() > 0) || userCount > 0) return;
    startPos = at;
    DeletePositions();
    npcsMax = 0;
    npcsNeeded = 0;
    if (zCModel* model = GetModel(); model && model->modelProtoList.GetNum() > 0) {
        optimalPosList = new zCList<TMobOptPos>;
        zCModelPrototype* proto = model->modelProtoList[0];
        for (int i = 0; i < proto->nodeList.GetNum(); ++i) {
            zCModelNode* node = proto->nodeList[i];
            if (!node) continue;
            const zSTRING& name = node->GetName();
            if (name.Search("ZS_POS") < 0) continue;
            auto* pos = new TMobOptPos;
            pos->trafo = GetTrafoModelNodeToWorld(name);
            pos->distance = name.Search("DIST") >= 0 ? 1 : 0;
            pos->nodeName = name;
            optimalPosList->Insert(pos);
            // Two nodes with "NPC" in their names give 2 for both counters, so two characters fit
            // and two are needed. Places without "NPC" are kept but not counted.
            if (name.Search("NPC") >= 0 && npcsMax < 127) ++npcsMax, ++npcsNeeded;
        }
    }
    if (npcsMax == 0) npcsMax = npcsNeeded = 1;
}

// Finds a place without claiming it; SetIdealPosition does the claiming. A full object gives null
// even to a character that already holds a place.
TMobOptPos* oCMobInter::SearchFreePosition(oCNpc* npc, float maxDist) {
    if (!npc || userCount >= npcsMax || !optimalPosList) return nullptr;
    TMobOptPos* best = nullptr;
    float bestDist = FLT_MAX;
    bool tooFar = false, hidden = false;
    const bool player = npc == oCNpc::player;
    const zVEC3 from = npc->GetPositionWorld();
    for (zCList<TMobOptPos>* c = optimalPosList->next; c; c = c->next) {
        TMobOptPos* pos = c->data;
        // A character's own place wins over a nearer free one.
        if (pos->npc == npc) return pos;
        if (pos->npc) continue;
        const zVEC3 to = pos->trafo.GetTranslation();
        const float q = (to - from).Length2();
        if (!(q < bestDist)) continue;
        // Places marked "DIST" skip both the sight and the range test.
        if (!pos->distance && !npc->FreeLineOfSight(to, nullptr)) {
            hidden = true;
            continue;
        }
        // Both sides are squared: with maxDist 150 the limit is 22500, so a place 100 by 120 away
        // (24400) is refused. Only the player has this limit.
        if (player && !pos->distance && q > maxDist * maxDist) {
            tooFar = true;
            continue;
        }
        best = pos;
        bestDist = q;
    }
    if (best) return best;
    if (player) {
        if (tooFar)
            SendPlayerMessage(npc, PLAYER_MOB_TOO_FAR_AWAY, npc);
        else if (hidden)
            SendPlayerMessage(npc, PLAYER_MOB_WRONG_SIDE, npc);
    }
    return nullptr;
}

int oCMobInter::GetFreePosition(oCNpc* npc, zVEC3& pos) {
    ScanIdealPositions();
    TMobOptPos* place = SearchFreePosition(npc, 150.0f);
    if (!place) return 0;
    pos = place->trafo.GetTranslation();
    return 1;
}

// Works on the list as the last scan left it.
void oCMobInter::SetIdealPosition(oCNpc* npc) {
    TMobOptPos* place = SearchFreePosition(npc, 150.0f);
    if (!place) return;
    const bool moving = npc->IsInMovement();
    if (moving) npc->EndMovement();
    // The character keeps its own side of the object and is set at the node's distance. With the
    // object at the origin, the node 100 away and the character at z 200, it lands at z 100.
    if (place->distance) {
        zVEC3 obj = GetPositionWorld();
        zVEC3 spot = place->trafo.GetTranslation();
        zVEC3 self = npc->GetPositionWorld();
        obj.y = spot.y = 0;
        zVEC3 toNpc(self.x - obj.x, 0, self.z - obj.z);
        const float r = (spot - obj).Length();
        const float len = toNpc.Length();
        // A character exactly on the object's axis keeps a zero direction and is set at the
        // centre; the test avoids a division by zero.
        if (len > 0) toNpc = toNpc * (1.0f / len);
        npc->SetCollDetStat(0);
        npc->SetCollDetDyn(0);
        const zVEC3 at = GetPositionWorld();
        npc->SetPositionWorld(zVEC3(at.x + toNpc.x * r, self.y, at.z + toNpc.z * r));
        npc->SetHeadingYWorld(static_cast<zCVob*>(this));
        npc->SetCollDetStat(1);
        npc->SetCollDetDyn(1);
    } else {
        // The height is read first because the node's matrix overwrites it.
        const float y = npc->GetPositionWorld().y;
        npc->SetTrafoObjToWorld(place->trafo);
        const zVEC3 to = place->trafo.GetTranslation();
        npc->SetPositionWorld(zVEC3(to.x, y, to.z));
    }
    place->npc = npc;
    if (moving) npc->BeginMovement();
}

void oCMobInter::SetHeading(oCNpc* npc) {
    if (!npc) return;
    float azimuth = 0, elevation = 0;
    npc->GetAngles(static_cast<zCVob*>(this), azimuth, elevation);
    npc->RotateWorld(zVEC3(0, 1, 0), azimuth);
}

// Gives back what SetIdealPosition claimed; the places themselves stay.
void oCMobInter::FreePositions(oCNpc* npc) {
    if (!optimalPosList) return;
    for (zCList<TMobOptPos>* c = optimalPosList->next; c; c = c->next)
        if (c->data->npc == npc) c->data->npc = nullptr;
}
