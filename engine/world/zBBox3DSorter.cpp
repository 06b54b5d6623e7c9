/*
 * Finds the objects whose boxes overlap a query box by sweep and prune: each axis has a list of
 * nodes, two per object, for its lower and its upper end. A handle carries one query box, the
 * objects overlapping it and, per axis, the range of nodes inside the box. GetActiveList fills a
 * handle from scratch, UpdateActiveList walks on from its stored positions, and Update repairs the
 * lists after an object has moved. Insert leaves the lists unsorted until a query or Update sorts
 * them. Sorting goes through static state, so two sorters cannot work in parallel.
 */
#include "engine/world/zBBox3DSorter.h"

#include "engine/world/zVob.h"

#include <unordered_set>
#include <utility>
#include <vector>

zCBBox3DSorterBase* zCBBox3DSorterBase::s_currentSorter = nullptr;
int zCBBox3DSorterBase::s_currentDimension = 0;

zCBBox3DSorterBase::zTBoxSortHandle::~zTBoxSortHandle() {
    if (mySorter) {
        zCArray<zTBoxSortHandle*>& list = mySorter->handles;
        const int i = list.Search(this);
        if (i >= 0) list.RemoveIndex(i);
        mySorter = nullptr;
    }
}

zCBBox3DSorterBase::zCBBox3DSorterBase() {
    for (zCArraySort<zTNode*>& list : nodeList)
        list.SetCompare(&ArrayCompare);
}

zCBBox3DSorterBase::~zCBBox3DSorterBase() {
    if (s_currentSorter == this) s_currentSorter = nullptr;
    Clear();
    // A handle that outlives the sorter must not unregister from it later.
    for (zTBoxSortHandle* h : handles)
        h->mySorter = nullptr;
    handles.DeleteList();
}

// The coordinate is read from the object's box at each call, not kept in the node: once a box
// changes, the lists may be out of order until Update runs for that object.
float zCBBox3DSorterBase::Coord(const zTNode* node, int axis) {
    const zTBBox3D& box = GetBBox(node);
    return node->isBegin ? box.mins[axis] : box.maxs[axis];
}

// The comparison gets only two nodes, so the sorter and the axis come from the statics, which must
// be set before a sort.
int zCBBox3DSorterBase::ArrayCompare(zTNode* const* a, zTNode* const* b) {
    const float va = s_currentSorter->Coord(*a, s_currentDimension);
    const float vb = s_currentSorter->Coord(*b, s_currentDimension);
    if (va < vb) return -1;
    if (va > vb) return 1;
    return 0;
}

void zCBBox3DSorterBase::Sort() {
    s_currentSorter = this;
    for (int d = 0; d < 3; ++d) {
        s_currentDimension = d;
        nodeList[d].QuickSort();
    }
    sorted = 1;
    // The nodes moved under every handle: their positions are found again.
    ComputeAllIndices();
}

void zCBBox3DSorterBase::AllocAbs(int n) {
    for (zCArraySort<zTNode*>& list : nodeList)
        list.AllocAbs(n);
}

// The six new nodes go to the list ends and wait for the next sort, but the handles learn of the
// object at once, through a direct box test.
void zCBBox3DSorterBase::Insert(void* object) {
    if (!object) return;
    sorted = 0;
    for (zCArraySort<zTNode*>& list : nodeList) {
        list.InsertEnd(new zTNode{1, object});
        list.InsertEnd(new zTNode{0, object});
    }
    zTNode probe{1, object};
    const zTBBox3D& box = GetBBox(&probe);
    for (int i = handles.GetNum() - 1; i >= 0; --i)
        if (zBBox3DOverlap(box, handles[i]->bbox3D)) handles[i]->AddActive(object);
}

// Taking the nodes out in order keeps a sorted list sorted, so the flag stays as it is.
void zCBBox3DSorterBase::Remove(void* object) {
    if (!object) return;
    for (int d = 0; d < 3; ++d) {
        zCArraySort<zTNode*>& list = nodeList[d];
        int found = 0;
        for (int i = 0; i < list.GetNum() && found < 2;) {
            zTNode* n = list[i];
            if (n->data != object) {
                ++i;
                continue;
            }
            list.RemoveOrderIndex(i);
            delete n;
            ++found;
            // The handles' positions count the nodes before them.
            for (zTBoxSortHandle* h : handles) {
                // A position of 5 drops to 4 when node 2 goes; a position of 2 stays, since node 2
                // was not before it.
                if (h->indexBegin[d] > i) --h->indexBegin[d];
                if (h->indexEnd[d] > i) --h->indexEnd[d];
            }
        }
    }
    for (int i = handles.GetNum() - 1; i >= 0; --i)
        handles[i]->DelActive(object);
}

// Swaps one node with its neighbours, down or else up, and returns its new index.
// s_currentDimension must be the axis of this list. The comparisons are strict: if equal
// coordinates were swapped too, two equal ends could trade places for ever in Update's loop.
int zCBBox3DSorterBase::AdjustSorting(zCArraySort<zTNode*>& list, int index) {
    const int axis = s_currentDimension;
    const float v = Coord(list[index], axis);
    if (index > 0 && Coord(list[index - 1], axis) > v) {
        while (index > 0 && Coord(list[index - 1], axis) > v) {
            std::swap(list[index], list[index - 1]);
            --index;
        }
    } else {
        while (index + 1 < list.GetNum() && Coord(list[index + 1], axis) < v) {
            std::swap(list[index], list[index + 1]);
            ++index;
        }
    }
    return index;
}

void zCBBox3DSorterBase::Update(void* object) {
    if (!object) return;
    if (!sorted) Sort();
    s_currentSorter = this;
    for (int d = 0; d < 3; ++d) {
        s_currentDimension = d;
        zCArraySort<zTNode*>& list = nodeList[d];
        zTNode* nodes[2] = {nullptr, nullptr};
        int found = 0;
        for (int i = 0; i < list.GetNum() && found < 2; ++i)
            if (list[i]->data == object) nodes[found++] = list[i];
        // Both ends moved: the first one placed may stop at the other, still out of place.
        // Each swap removes one inversion, so placing both again until neither moves ends.
        for (bool moved = found > 0; moved;) {
            // Take A moved from 0..1 to 10..11, with B at 5..6. The first pass leaves A's lower
            // end behind its upper end and takes the upper end past B; the second takes the lower
            // end past B; the third moves nothing and ends the loop.
            moved = false;
            for (int k = 0; k < found; ++k)
                for (int i = 0; i < list.GetNum(); ++i)
                    if (list[i] == nodes[k]) {
                        moved |= AdjustSorting(list, i) != i;
                        break;
                    }
        }
    }
    zTNode probe{1, object};
    const zTBBox3D& box = GetBBox(&probe);
    for (int i = handles.GetNum() - 1; i >= 0; --i) {
        if (zBBox3DOverlap(box, handles[i]->bbox3D))
            handles[i]->AddActive(object);
        else
            handles[i]->DelActive(object);
    }
    // The moved ends may have crossed a handle's ends: its positions are found again.
    ComputeAllIndices();
}

// A handle belongs to one sorter at a time: leaving the old one empties its active list, and the
// new one queries with the handle's own box. A handle already registered here is not refreshed.
void zCBBox3DSorterBase::InsertHandle(zTBoxSortHandle& handle) {
    if (handle.mySorter == this) return;
    if (handle.mySorter) handle.mySorter->RemoveHandle(handle);
    handle.mySorter = this;
    handles.InsertEnd(&handle);
    const zTBBox3D box = handle.bbox3D;
    GetActiveList(box, handle);
}

void zCBBox3DSorterBase::RemoveHandle(zTBoxSortHandle& handle) {
    if (handle.mySorter != this) return;
    handle.mySorter = nullptr;
    const int i = handles.Search(&handle);
    if (i >= 0) handles.RemoveIndex(i);
    handle.ClearActive();
}

// The nodes are owned here and deleted, the objects they point to are not. Handles stay registered
// with their boxes and fill again as objects are inserted.
void zCBBox3DSorterBase::Clear() {
    for (zCArraySort<zTNode*>& list : nodeList) {
        for (zTNode* n : list)
            delete n;
        list.DeleteList();
    }
    sorted = 0;
    for (int i = handles.GetNum() - 1; i >= 0; --i) {
        handles[i]->ClearActive();
        for (int d = 0; d < 3; ++d)
            handles[i]->indexBegin[d] = handles[i]->indexEnd[d] = 0;
    }
}

// The binary searches need sorted lists. With nodes at 0, 4, 6 and 9 and a box from 5 to 7,
// indexBegin becomes 2 and indexEnd 3: the range is half open, and nodes equal to a box end count
// as inside.
void zCBBox3DSorterBase::ComputeIndices(zTBoxSortHandle& handle, int firstAxis) {
    for (int d = firstAxis; d < 3; ++d) {
        const zCArraySort<zTNode*>& list = nodeList[d];
        const float lo = handle.bbox3D.mins[d], hi = handle.bbox3D.maxs[d];
        // The first node not below lo.
        int a = 0, b = list.GetNum();
        while (a < b) {
            const int m = (a + b) / 2;
            if (Coord(list[m], d) < lo)
                a = m + 1;
            else
                b = m;
        }
        handle.indexBegin[d] = a;
        // The first node above hi.
        a = 0;
        b = list.GetNum();
        while (a < b) {
            const int m = (a + b) / 2;
            if (Coord(list[m], d) <= hi)
                a = m + 1;
            else
                b = m;
        }
        handle.indexEnd[d] = a;
    }
}

void zCBBox3DSorterBase::ComputeAllIndices() {
    for (zTBoxSortHandle* h : handles)
        ComputeIndices(*h, 0);
}

// Walks each axis from its low end and collects the objects whose interval meets the box there;
// only those found on all three axes become active. The handle is not registered by this, so
// Insert, Remove and Update reach it only after InsertHandle.
void zCBBox3DSorterBase::GetActiveList(const zTBBox3D& box, zTBoxSortHandle& handle) {
    s_currentSorter = this;
    handle.bbox3D = box;
    if (!sorted) Sort();
    handle.ClearActive();
    std::vector<void*> candidates;
    for (int d = 0; d < 3; ++d) {
        s_currentDimension = d;
        const zCArraySort<zTNode*>& list = nodeList[d];
        handle.indexBegin[d] = 0;
        handle.indexEnd[d] = list.GetNum();
        std::vector<void*> order;
        std::unordered_set<void*> axisSet;
        for (int i = 0; i < list.GetNum(); ++i) {
            zTNode* n = list[i];
            const float v = Coord(n, d);
            if (v > box.maxs[d]) {
                handle.indexEnd[d] = i;
                break;
            }
            if (v < box.mins[d]) handle.indexBegin[d] = i + 1;
            if (n->isBegin) {
                // Ends of equal coordinate lie in any order: a box of no extent may list its
                // upper end first, so the lower end checks the upper one itself.
                if (GetBBox(n).maxs[d] >= box.mins[d] && axisSet.insert(n->data).second)
                    order.push_back(n->data);
            } else if (v < box.mins[d]) {
                axisSet.erase(n->data);
            }
        }
        if (d == 0) {
            for (void* o : order)
                if (axisSet.count(o)) candidates.push_back(o);
        } else {
            std::vector<void*> kept;
            for (void* o : candidates)
                if (axisSet.count(o)) kept.push_back(o);
            candidates.swap(kept);
        }
        if (candidates.empty()) {
            // The axes not walked still get positions that match the box, so that the next
            // incremental query starts right.
            ComputeIndices(handle, d + 1);
            return;
        }
    }
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i)
        handle.AddActive(candidates[static_cast<std::size_t>(i)]);
}

// The walks are as long as the number of ends the box has crossed since the last query. None is
// missed: an object that newly overlaps was apart on some axis before, with its upper end below
// the box or its lower end above it, and the walk on that axis meets this end.
void zCBBox3DSorterBase::UpdateActiveList(const zTBBox3D& box, zTBoxSortHandle& handle) {
    s_currentSorter = this;
    // Unsorted lists (after an insertion) leave the stored positions meaningless.
    if (!sorted) {
        GetActiveList(box, handle);
        return;
    }
    handle.bbox3D = box;
    for (int d = 0; d < 3; ++d) {
        s_currentDimension = d;
        const zCArraySort<zTNode*>& list = nodeList[d];
        const int num = list.GetNum();
        // Lower side: the nodes before the position lie below box.mins.
        {
            int& pos = handle.indexBegin[d];
            pos = pos < 0 ? 0 : (pos > num ? num : pos);
            const float lo = box.mins[d];
            bool moved = false;
            while (pos < num && Coord(list[pos], d) < lo) {
                zTNode* n = list[pos];
                // An upper end below box.mins sets the object apart, and one axis is enough to
                // drop it. When the box goes from 5..7 to 10..12 over nodes 0, 4, 6 and 9, the
                // walk passes 6, a lower end, and then 9, which removes its object.
                if (!n->isBegin) handle.DelActive(n->data);
                ++pos;
                moved = true;
            }
            // After a step forward the node before pos lies below lo, so a walk back would stop at
            // once.
            if (!moved)
                while (pos > 0 && Coord(list[pos - 1], d) >= lo) {
                    --pos;
                    zTNode* n = list[pos];
                    if (!n->isBegin) {
                        zTNode probe{1, n->data};
                        // Meeting the box on this axis says nothing about the other two, hence the
                        // full test.
                        if (zBBox3DOverlap(GetBBox(&probe), box)) handle.AddActive(n->data);
                    }
                }
        }
        // Upper side: the nodes from the position on lie above box.maxs.
        {
            int& pos = handle.indexEnd[d];
            pos = pos < 0 ? 0 : (pos > num ? num : pos);
            const float hi = box.maxs[d];
            bool moved = false;
            while (pos < num && Coord(list[pos], d) <= hi) {
                zTNode* n = list[pos];
                // On this side the lower ends decide: an object that begins within box.maxs may
                // overlap, one that begins above it cannot.
                if (n->isBegin) {
                    zTNode probe{1, n->data};
                    if (zBBox3DOverlap(GetBBox(&probe), box)) handle.AddActive(n->data);
                }
                ++pos;
                moved = true;
            }
            if (!moved)
                while (pos > 0 && Coord(list[pos - 1], d) > hi) {
                    --pos;
                    zTNode* n = list[pos];
                    if (n->isBegin) handle.DelActive(n->data);
                }
        }
    }
}
