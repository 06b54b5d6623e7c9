#pragma once
// The box sorter: for a few query boxes (handles) that move a little from frame to frame, which
// of many registered axis-aligned boxes overlap each of them. Per axis one list of the lower
// and upper ends of every registered box, kept sorted; a handle remembers where its own ends
// sit in those lists, so that after a small move only the ends it passed are looked at. Boxes
// that only touch overlap. Main thread only: the sort comparison reads module statics.

#include "engine/base/zContainer.h"
#include "engine/math/zTypes3D.h"
#include "engine/world/zVob.h"

class zCBBox3DSorterBase {
public:
    // One end of one object's box on one axis.
    struct zTNode {
        int isBegin = 0; // 1: the box's mins on this axis, 0: its maxs
        void* data = nullptr;
    };

    // A query box registered with a sorter; the subclass keeps the list of overlapping objects.
    class zTBoxSortHandle {
    public:
        zTBoxSortHandle() = default;
        zTBoxSortHandle(const zTBoxSortHandle&) = delete;
        zTBoxSortHandle& operator=(const zTBoxSortHandle&) = delete;
        // Unregisters from its sorter.
        virtual ~zTBoxSortHandle();
        virtual void AddActive(void* object) = 0;
        virtual void DelActive(void* object) = 0;
        virtual void ClearActive() {}

        zCBBox3DSorterBase* mySorter = nullptr;
        zTBBox3D bbox3D{};
        // Per axis: the number of nodes below bbox3D.mins, and the position of the first node
        // above bbox3D.maxs (the node count when there is none).
        int indexBegin[3] = {0, 0, 0};
        int indexEnd[3] = {0, 0, 0};
    };

    zCBBox3DSorterBase();
    zCBBox3DSorterBase(const zCBBox3DSorterBase&) = delete;
    zCBBox3DSorterBase& operator=(const zCBBox3DSorterBase&) = delete;
    // Clears; the handles still registered lose their sorter.
    virtual ~zCBBox3DSorterBase();

    // The box of the node's object, read at the time of the call.
    virtual const zTBBox3D& GetBBox(const zTNode* node) = 0;

    // Registers an object (its box is read now): every handle whose box it overlaps lists it
    // at once; the lists are sorted by the next query.
    void Insert(void* object);
    // Unregisters an object; it leaves every handle's list.
    void Remove(void* object);
    // Re-sorts an object after its box changed, and adds it to or drops it from every handle.
    void Update(void* object);
    // Registers a handle and runs a full query with its stored box.
    void InsertHandle(zTBoxSortHandle& handle);
    // Unregisters a handle and empties its list.
    void RemoveHandle(zTBoxSortHandle& handle);
    // Full query: the handle lists exactly the objects whose boxes overlap box.
    void GetActiveList(const zTBBox3D& box, zTBoxSortHandle& handle);
    // Incremental query from the handle's previous box: looks only at the nodes the ends of the
    // box passed. Runs the full query while the lists are unsorted.
    void UpdateActiveList(const zTBBox3D& box, zTBoxSortHandle& handle);
    void Sort();
    // Drops every object; the handles stay registered with empty lists.
    void Clear();
    // Room for n nodes in each list.
    void AllocAbs(int n);
    int IsSorted() const { return sorted; }
    int GetNumNodes(int axis) const { return nodeList[axis].GetNum(); }
    const zCArraySort<zTNode*>& GetNodeList(int axis) const { return nodeList[axis]; }

    static zCBBox3DSorterBase* s_currentSorter;
    static int s_currentDimension;

protected:
    zCArray<zTBoxSortHandle*> handles; // not owned
    zCArraySort<zTNode*> nodeList[3];
    int sorted = 0;

private:
    float Coord(const zTNode* node, int axis);
    // Moves one node to its place by adjacent swaps; returns its new position.
    int AdjustSorting(zCArraySort<zTNode*>& list, int index);
    // The handle's positions for its stored box, found by bisection in the sorted lists.
    void ComputeIndices(zTBoxSortHandle& handle, int firstAxis);
    void ComputeAllIndices();
    static int ArrayCompare(zTNode* const* a, zTNode* const* b);
};

// Overlap with closed intervals: boxes that only touch overlap.
inline bool zBBox3DOverlap(const zTBBox3D& a, const zTBBox3D& b) {
    for (int d = 0; d < 3; ++d)
        if (a.maxs[d] < b.mins[d] || b.maxs[d] < a.mins[d]) return false;
    return true;
}

// Sorts vobs of class T by their world bounding boxes.
template <class T> class zCVobBBox3DSorter : public zCBBox3DSorterBase {
public:
    class zTBoxSortHandle : public zCBBox3DSorterBase::zTBoxSortHandle {
    public:
        ~zTBoxSortHandle() override { activeList.DeleteList(); }
        void AddActive(void* object) override {
            T* t = static_cast<T*>(object);
            if (!activeList.IsInList(t)) activeList.InsertEnd(t);
        }
        void DelActive(void* object) override { activeList.Remove(static_cast<T*>(object)); }
        void ClearActive() override { activeList.DeleteList(); }
        zCArray<T*> activeList; // no references
    };

    const zTBBox3D& GetBBox(const zTNode* node) override {
        return static_cast<const zCVob*>(static_cast<T*>(node->data))->GetBBox3DWorld();
    }
    void Insert(T* object) { zCBBox3DSorterBase::Insert(object); }
    void Remove(T* object) { zCBBox3DSorterBase::Remove(object); }
    void Update(T* object) { zCBBox3DSorterBase::Update(object); }
};
