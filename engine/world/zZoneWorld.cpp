/*
 * Keeps one zone record per world and, once per frame, turns the camera vob's position into calls
 * on the zones. A world's record is created when its first zone is added and dropped once its zone
 * list is empty, though not while that world is being processed. The frame pass asks the box
 * sorter which zones hold the camera, groups them by mother class, and pairs each group with the
 * zones of that class from the previous frame. One zone per group does the work for all of it, and
 * default zones whose kind had no group are called afterwards.
 */
#include "engine/world/zZoneWorld.h"

#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zWorld.h"

#include <memory>
#include <unordered_map>

namespace {

struct zTZoneStates {
    std::unordered_map<const zCWorld*, std::unique_ptr<zCWorldZones>> byWorld;
    // The world whose zones are being processed: its state is not freed meanwhile.
    const zCWorld* processing = nullptr;
};

zTZoneStates& States() {
    static zTZoneStates s;
    return s;
}

// Orders by address and answers -1, 0 or 1, so two entries compare equal only when they are the
// same zone.
int ComparePointers(zCZone* const* a, zCZone* const* b) {
    if (*a < *b) return -1;
    if (*a > *b) return 1;
    return 0;
}

void DropIfEmpty(const zCWorld* world) {
    zTZoneStates& s = States();
    // The running pass still uses this record, so an emptied one stays until ProcessZones clears
    // the mark and calls here again.
    if (s.processing == world) return;
    auto it = s.byWorld.find(world);
    if (it != s.byWorld.end() && it->second->zones.IsEmpty()) s.byWorld.erase(it);
}

} // namespace

zCWorldZones::zCWorldZones() {
    zoneSorter.InsertHandle(zoneSortHandle);
}

// Looks up with find, so asking about a world without zones creates no entry.
zCWorldZones* zCWorldZones::Of(const zCWorld* world) {
    auto& map = States().byWorld;
    auto it = map.find(world);
    return it == map.end() ? nullptr : it->second.get();
}

void zCWorldZones::AddZone(zCWorld* world, zCZone* zone) {
    if (!world || !zone) return;
    auto& slot = States().byWorld[world];
    if (!slot) slot.reset(new zCWorldZones);
    zCWorldZones& z = *slot;
    if (z.zones.IsInList(zone)) return;
    if (zone->IsDefaultZone()) {
        // Default zones form an unbroken run at the front, because the loops that look for them
        // stop at the first other zone. They stay out of the sorter, so the camera query does not
        // return them.
        z.zones.InsertFront(zone);
    } else {
        z.zones.InsertEnd(zone);
        z.zoneSorter.Insert(zone);
    }
}

void zCWorldZones::RemoveZone(zCWorld* world, zCZone* zone) {
    zCWorldZones* z = Of(world);
    if (!z || !zone) return;
    const int i = z->zones.Search(zone);
    if (i >= 0) {
        if (zone->IsDefaultZone()) {
            z->zones.RemoveOrderIndex(i);
        } else {
            z->zones.RemoveIndex(i);
            z->zoneSorter.Remove(zone);
        }
    }
    // The compare of these two lists sees zones of one mother class as equal, so the plain array's
    // removal is named explicitly.
    z->zonesNear.zCArray<zCZone*>::RemoveOrder(zone);
    z->zonesNearPrev.zCArray<zCZone*>::RemoveOrder(zone);
    DropIfEmpty(world);
}

void zCWorldZones::UpdateZone(zCWorld* world, zCZone* zone) {
    zCWorldZones* z = Of(world);
    // A zone placed while it is being added is not listed yet; the sorter reads its box then.
    if (!z || !zone || zone->IsDefaultZone() || !z->zones.IsInList(zone)) return;
    z->zoneSorter.Update(zone);
}

// Appends without emptying out first. A derived class does not match: searching for zCZoneZFog
// passes over a zCZoneZFogDefault.
void zCWorldZones::SearchZoneListByClass(const zCWorld* world, zCClassDef* cls, zCArray<zCZone*>& out) {
    if (const zCWorldZones* z = Of(world))
        for (zCZone* zone : z->zones)
            if (zone->_GetClassDef() == cls) out.InsertEnd(zone);
}

zCZone* zCWorldZones::SearchZoneDefaultByClass(const zCWorld* world, zCClassDef* cls) {
    const zCWorldZones* z = Of(world);
    if (!z) return nullptr;
    for (zCZone* zone : z->zones) {
        if (!zone->IsDefaultZone()) break;
        if (zone->_GetClassDef() == cls) return zone;
    }
    return nullptr;
}

// The reference points into the world's record, so it must not be kept past the removal of the
// last zone.
const zCArray<zCZone*>& zCWorldZones::GetZoneList(const zCWorld* world) {
    static const zCArray<zCZone*> none;
    const zCWorldZones* z = Of(world);
    return z ? z->zones : none;
}

int zCWorldZones::ActiveZoneListCompare(zCZone* const* a, zCZone* const* b) {
    const zCClassDef* ca = (*a)->GetZoneMotherClass();
    const zCClassDef* cb = (*b)->GetZoneMotherClass();
    if (ca < cb) return -1;
    if (ca > cb) return 1;
    return 0;
}

void zCWorldZones::ProcessZones(zCWorld* world) {
    // Runs before the lookup so that a world without zones gets the reset too.
    if (zCSkyControler* sky = zCSkyControler::s_activeSkyControler) {
        sky->SetOverrideColorFlag(0);
        sky->SetGlobalSkyScale(1.0f);
    }
    zCWorldZones* z = Of(world);
    if (!z) return;
    States().processing = world;
    z->Process(world);
    States().processing = nullptr;
    DropIfEmpty(world);
}

void zCWorldZones::Process(zCWorld* world) {
    const zCCamera* cam = zCCamera::activeCam;
    // Without a camera vob the list stays empty, and the previous frame's zones then all count as
    // departed.
    zonesNear.EmptyList();
    if (cam && cam->connectedVob) {
        zTBBox3D box;
        box.mins = box.maxs = cam->connectedVob->GetPositionWorld();
        if (zoneSorter.IsSorted())
            zoneSorter.UpdateActiveList(box, zoneSortHandle);
        else
            zoneSorter.GetActiveList(box, zoneSortHandle);
        for (int i = zoneSortHandle.activeList.GetNum() - 1; i >= 0; --i)
            zonesNear.InsertEnd(zoneSortHandle.activeList[i]);
    }
    zonesNear.SetCompare(&ActiveZoneListCompare);
    zonesNear.QuickSort();

    zCArray<zCZone*> defaults;
    for (zCZone* zone : zones) {
        if (!zone->IsDefaultZone()) break;
        defaults.InsertEnd(zone);
    }

    zCZoneList present, departed;
    present.SetCompare(&ComparePointers);
    departed.SetCompare(&ComparePointers);
    int iNear = 0, iPrev = 0;
    // Merges two lists sorted by class address. With near classes A, C and previous classes A, B
    // (A < B < C), the rounds are A from both, B as departed only, C as present only.
    for (;;) {
        present.EmptyList();
        departed.EmptyList();
        zCClassDef* cNear = iNear < zonesNear.GetNum() ? zonesNear[iNear]->GetZoneMotherClass() : nullptr;
        zCClassDef* cPrev =
            iPrev < zonesNearPrev.GetNum() ? zonesNearPrev[iPrev]->GetZoneMotherClass() : nullptr;
        if (!cNear && !cPrev) break;
        // The end mark orders after every class.
        const bool takeNear = cNear && (!cPrev || cNear <= cPrev);
        const bool takePrev = cPrev && (!cNear || cPrev <= cNear);
        if (takeNear)
            while (iNear < zonesNear.GetNum() && zonesNear[iNear]->GetZoneMotherClass() == cNear)
                present.InsertEnd(zonesNear[iNear++]);
        if (takePrev)
            while (iPrev < zonesNearPrev.GetNum() && zonesNearPrev[iPrev]->GetZoneMotherClass() == cPrev)
                departed.InsertEnd(zonesNearPrev[iPrev++]);
        present.QuickSort();
        departed.QuickSort();
        // Runs backwards so that a removal does not shift entries still to be checked.
        for (int i = departed.GetNum() - 1; i >= 0; --i)
            if (present.IsInList(departed[i])) departed.RemoveOrderIndex(i);
        zCZone* processor = !present.IsEmpty() ? present[0] : (!departed.IsEmpty() ? departed[0] : nullptr);
        if (!processor) continue;
        processor->ProcessZoneList(present, departed, world);
        // This kind has been served, so its default leaves the local list and is not called again
        // below.
        if (zCClassDef* dc = processor->GetDefaultZoneClass())
            for (int i = 0; i < defaults.GetNum(); ++i)
                if (defaults[i]->GetDefaultZoneClass() == dc) {
                    defaults.RemoveOrderIndex(i);
                    break;
                }
    }
    const zCZoneList empty;
    for (zCZone* d : defaults)
        d->ProcessZoneList(empty, empty, world);

    // Copied from the member list after the calls, so a zone removed during them is not carried
    // into the next frame.
    zonesNearPrev.EmptyList();
    for (zCZone* zone : zonesNear)
        zonesNearPrev.InsertEnd(zone);
    zonesNearPrev.SetCompare(&ActiveZoneListCompare);
}
