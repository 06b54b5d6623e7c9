// The box sorter: full and incremental queries against a brute-force overlap test over many
// random moves, insertions and removals; touching boxes, positions at the ends of the lists,
// handles and objects coming and going; the vob sorter over world boxes.
#include "tests/engine/world/world_support.h"

#include "engine/base/zRandom.h"
#include "engine/world/zBBox3DSorter.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace worldtest;

namespace {

struct Item {
    zTBBox3D box;
};

zTBBox3D Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    zTBBox3D b;
    b.mins = zVEC3(x0, y0, z0);
    b.maxs = zVEC3(x1, y1, z1);
    return b;
}

class ItemSorter : public zCBBox3DSorterBase {
public:
    const zTBBox3D& GetBBox(const zTNode* node) override { return static_cast<const Item*>(node->data)->box; }
};

class ItemHandle : public zCBBox3DSorterBase::zTBoxSortHandle {
public:
    void AddActive(void* o) override {
        if (std::find(active.begin(), active.end(), o) == active.end()) active.push_back(o);
        ++adds;
    }
    void DelActive(void* o) override {
        auto it = std::find(active.begin(), active.end(), o);
        if (it != active.end()) active.erase(it);
    }
    void ClearActive() override { active.clear(); }
    std::vector<void*> Sorted() const {
        std::vector<void*> s = active;
        std::sort(s.begin(), s.end());
        return s;
    }
    std::vector<void*> active;
    int adds = 0;
};

std::vector<void*> BruteForce(const std::vector<std::unique_ptr<Item>>& items, const zTBBox3D& q) {
    std::vector<void*> out;
    for (const auto& it : items)
        if (zBBox3DOverlap(it->box, q)) out.push_back(it.get());
    std::sort(out.begin(), out.end());
    return out;
}

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(zRand()) / zRAND_MAX;
}

// Coordinates on a coarse grid so that ties (touching and equal ends) happen often.
float Grid(float lo, float hi) {
    return static_cast<float>(static_cast<int>(RandIn(lo, hi) / 10.0f)) * 10.0f;
}

zTBBox3D RandomBox(float world, float maxSize) {
    const zVEC3 p(Grid(-world, world), Grid(-world, world), Grid(-world, world));
    const zVEC3 s(Grid(0, maxSize), Grid(0, maxSize), Grid(0, maxSize));
    zTBBox3D b;
    b.mins = p;
    b.maxs = p + s;
    return b;
}

// The handle's positions are what its stored box gives, counted node by node.
void ExpectPositionsMatch(ItemSorter& sorter, const zCBBox3DSorterBase::zTBoxSortHandle& h) {
    for (int d = 0; d < 3; ++d) {
        int below = 0, notAbove = 0;
        for (const auto* n : sorter.GetNodeList(d)) {
            const zTBBox3D& b = sorter.GetBBox(n);
            const float v = n->isBegin ? b.mins[d] : b.maxs[d];
            below += v < h.bbox3D.mins[d];
            notAbove += v <= h.bbox3D.maxs[d];
        }
        EXPECT_EQ(h.indexBegin[d], below) << "axis " << d;
        EXPECT_EQ(h.indexEnd[d], notAbove) << "axis " << d;
    }
}

// While the sorter says it is sorted, every list is in order.
void ExpectListsInOrder(ItemSorter& sorter) {
    if (!sorter.IsSorted()) return;
    for (int d = 0; d < 3; ++d) {
        const auto& list = sorter.GetNodeList(d);
        for (int i = 1; i < list.GetNum(); ++i) {
            const zTBBox3D& a = sorter.GetBBox(list[i - 1]);
            const zTBBox3D& b = sorter.GetBBox(list[i]);
            ASSERT_LE(list[i - 1]->isBegin ? a.mins[d] : a.maxs[d], list[i]->isBegin ? b.mins[d] : b.maxs[d])
                << "axis " << d << " position " << i;
        }
    }
}

TEST(BoxSorter, IncrementalAndFullQueriesAgreeWithBruteForceOverRandomMoves) {
    zSRand(28);
    ItemSorter sorter;
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 300; ++i) {
        items.push_back(std::make_unique<Item>(Item{RandomBox(1000, 200)}));
        sorter.Insert(items.back().get());
    }
    ItemHandle moving[3];
    ItemHandle full;
    zTBBox3D q[3];
    for (int h = 0; h < 3; ++h) {
        q[h] = RandomBox(800, h == 0 ? 0 : 150); // one handle is a point, like the camera
        moving[h].bbox3D = q[h];
        sorter.InsertHandle(moving[h]);
    }
    sorter.InsertHandle(full);
    for (int step = 0; step < 4000; ++step) {
        const int what = zRand() % 10;
        if (what < 5) {
            // A query box moves a little (sometimes far).
            const int h = zRand() % 3;
            const float reach = (zRand() % 20 == 0) ? 600.0f : 40.0f;
            const zVEC3 d(Grid(-reach, reach), Grid(-reach, reach), Grid(-reach, reach));
            q[h].mins += d;
            q[h].maxs += d;
        } else if (what < 8) {
            // An object moves and is re-sorted.
            Item* it = items[static_cast<std::size_t>(zRand()) % items.size()].get();
            const zVEC3 d(Grid(-60, 60), Grid(-60, 60), Grid(-60, 60));
            it->box.mins += d;
            it->box.maxs += d;
            sorter.Update(it);
        } else if (what == 8 && items.size() > 50) {
            const std::size_t k = static_cast<std::size_t>(zRand()) % items.size();
            sorter.Remove(items[k].get());
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            items.push_back(std::make_unique<Item>(Item{RandomBox(1000, 200)}));
            sorter.Insert(items.back().get());
        }
        for (int h = 0; h < 3; ++h) {
            if (sorter.IsSorted())
                sorter.UpdateActiveList(q[h], moving[h]);
            else
                sorter.GetActiveList(q[h], moving[h]);
            const std::vector<void*> want = BruteForce(items, q[h]);
            ASSERT_EQ(moving[h].Sorted(), want) << "step " << step << " handle " << h;
            sorter.GetActiveList(q[h], full);
            ASSERT_EQ(full.Sorted(), want) << "step " << step << " handle " << h;
        }
        for (int h = 0; h < 3; ++h)
            ExpectPositionsMatch(sorter, moving[h]);
        ExpectListsInOrder(sorter);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
    }
}

TEST(BoxSorter, EdgeCasesOfTheQueries) {
    ItemSorter sorter;
    ItemHandle h;
    sorter.InsertHandle(h);
    sorter.GetActiveList(Box(-5, -5, -5, 5, 5, 5), h);
    EXPECT_TRUE(h.active.empty()) << "an empty sorter lists nothing";

    Item a{Box(0, 0, 0, 10, 10, 10)};
    Item b{Box(20, 0, 0, 30, 10, 10)};
    sorter.Insert(&a);
    sorter.Insert(&b);
    EXPECT_FALSE(sorter.IsSorted());

    // A box that only touches the query box is active, in the full and in the incremental query.
    sorter.GetActiveList(Box(10, 10, 10, 15, 15, 15), h);
    EXPECT_EQ(h.active, (std::vector<void*>{&a}));
    EXPECT_TRUE(sorter.IsSorted());
    sorter.UpdateActiveList(Box(12, 10, 10, 20, 15, 15), h);
    EXPECT_EQ(h.active, (std::vector<void*>{&b}));

    // Below all nodes of the x axis, then above all of them.
    sorter.GetActiveList(Box(-50, 0, 0, -40, 10, 10), h);
    EXPECT_TRUE(h.active.empty());
    EXPECT_EQ(h.indexBegin[0], 0);
    EXPECT_EQ(h.indexEnd[0], 0);
    ExpectPositionsMatch(sorter, h); // y and z too, although the walk stopped at x
    sorter.GetActiveList(Box(40, 0, 0, 50, 10, 10), h);
    EXPECT_EQ(h.indexBegin[0], 4);
    EXPECT_EQ(h.indexEnd[0], 4);
    // A small move passes exactly the nodes between the old and the new ends.
    sorter.UpdateActiveList(Box(25, 0, 0, 50, 10, 10), h);
    EXPECT_EQ(h.active, (std::vector<void*>{&b}));
    EXPECT_EQ(h.indexBegin[0], 3);

    // Inserted while in use: active at once, before any sort.
    Item c{Box(30, 5, 5, 35, 6, 6)};
    sorter.Insert(&c);
    EXPECT_EQ(h.Sorted().size(), 2u);
    EXPECT_FALSE(sorter.IsSorted());
    // Never listed twice however often it is added.
    h.AddActive(&c);
    EXPECT_EQ(h.active.size(), 2u);

    // Removed: leaves at once, and the positions still match.
    sorter.UpdateActiveList(Box(25, 0, 0, 50, 10, 10), h);
    sorter.Remove(&b);
    EXPECT_EQ(h.active, (std::vector<void*>{&c}));
    ExpectPositionsMatch(sorter, h);
    sorter.UpdateActiveList(Box(0, 0, 0, 50, 10, 10), h);
    EXPECT_EQ(h.Sorted(), (std::vector<void*>{std::min<void*>(&a, &c), std::max<void*>(&a, &c)}));

    // Clear keeps the handle registered with an empty list.
    sorter.Clear();
    EXPECT_TRUE(h.active.empty());
    sorter.Insert(&a);
    EXPECT_EQ(h.active, (std::vector<void*>{&a}));
}

TEST(BoxSorter, HandlesAndSortersComeAndGo) {
    Item a{Box(0, 0, 0, 10, 10, 10)};
    auto sorter = std::make_unique<ItemSorter>();
    sorter->Insert(&a);
    {
        ItemHandle h;
        h.bbox3D = Box(5, 5, 5, 6, 6, 6);
        sorter->InsertHandle(h); // runs a full query with the stored box
        EXPECT_EQ(h.mySorter, sorter.get());
        EXPECT_EQ(h.active, (std::vector<void*>{&a}));
        sorter->RemoveHandle(h);
        EXPECT_EQ(h.mySorter, nullptr);
        EXPECT_TRUE(h.active.empty());
        sorter->InsertHandle(h);
    } // the handle unregisters itself
    Item b{Box(1, 1, 1, 2, 2, 2)};
    sorter->Insert(&b); // would reach a dead handle otherwise
    auto h = std::make_unique<ItemHandle>();
    sorter->InsertHandle(*h);
    sorter.reset();
    EXPECT_EQ(h->mySorter, nullptr);
    h.reset();
}

TEST_F(WorldFixture, VobSorterFollowsWorldBoxes) {
    zCVobBBox3DSorter<zCVob> sorter;
    zCVobBBox3DSorter<zCVob>::zTBoxSortHandle handle;
    sorter.InsertHandle(handle);
    RecVob* a = AddBox("A", zVEC3(0, 0, 0), 10, false);
    RecVob* b = AddBox("B", zVEC3(100, 0, 0), 10, false);
    sorter.Insert(a);
    sorter.Insert(b);
    const zTBBox3D point = Box(95, 0, 0, 95, 0, 0);
    sorter.GetActiveList(point, handle);
    EXPECT_EQ(handle.activeList.GetNum(), 1);
    EXPECT_EQ(handle.activeList[0], b);
    a->SetPositionWorld(zVEC3(90, 0, 0));
    sorter.Update(a);
    EXPECT_EQ(handle.activeList.GetNum(), 2);
    b->SetPositionWorld(zVEC3(300, 0, 0));
    sorter.Update(b);
    sorter.UpdateActiveList(Box(85, 0, 0, 85, 0, 0), handle);
    ASSERT_EQ(handle.activeList.GetNum(), 1);
    EXPECT_EQ(handle.activeList[0], a);
    sorter.Remove(a);
    EXPECT_EQ(handle.activeList.GetNum(), 0);
}

} // namespace
