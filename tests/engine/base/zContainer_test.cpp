/*
 * Tests arrays, sorted arrays, linked lists, a tree, a hash table, self-purging caches, a queue
 * and insertionsort. The sorted containers get their compare function before the first sorted
 * insert. Lists and queue hold addresses, not copies, so the objects must stay in place while
 * listed. Growth tests read numAlloc or the slot count to pin exact storage sizes. The caches
 * share a static frame counter and take turns at being purged, so the number of live caches
 * affects when entries go.
 */
#include "engine/base/zContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(zCArray, GrowsBySixteenThenByHalf) {
    zCArray<int> a;
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i) {
        a.InsertEnd(i);
        // Notes each new capacity once. From 16 on, growth adds half of the present size, rounded
        // down: 54 + 27 = 81, then 81 + 40 = 121.
        if (seen.empty() || seen.back() != a.numAlloc) seen.push_back(a.numAlloc);
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 24, 36, 54, 81, 121}));
    zCArray<int> small;
    small.AllocAbs(5);
    for (int i = 0; i < 6; ++i)
        small.InsertEnd(i);
    EXPECT_EQ(small.numAlloc, 21); // below 16: grows by 16
}

TEST(zCArray, AllocKeepsEntriesAndSelfAppendSurvivesGrowth) {
    zCArray<zSTRING> a;
    for (int i = 0; i < 16; ++i)
        a.InsertEnd(zSTRING(i));
    ASSERT_EQ(a.numAlloc, a.numInArray); // full: the next append moves the block
    // The argument refers to an entry inside the block about to be replaced, so its value must be
    // taken before the old block goes.
    a.InsertEnd(a[0]);
    a.InsertEnd(a[a.GetNum() - 1]);
    EXPECT_STREQ(a[16].ToChar(), "0");
    EXPECT_STREQ(a[17].ToChar(), "0");
    a.AllocDelta(10);
    // Relative to the capacity, not the count: 24 after the growth above, plus 10.
    EXPECT_EQ(a.numAlloc, 34);
    a.AllocAbs(20);
    EXPECT_EQ(a.numAlloc, 20);
    a.AllocAbs(3); // never below the count
    EXPECT_EQ(a.numAlloc, 18);
    EXPECT_STREQ(a[15].ToChar(), "15");

    zCArraySort<int> s;
    s.SetCompare([](const int* x, const int* y) { return *x - *y; });
    std::vector<int> seen;
    for (int i = 0; i < 40; ++i) {
        // Falling values go to the front each time, so every insert also shifts the entries
        // already there.
        s.InsertSort(40 - i);
        if (seen.empty() || seen.back() != s.numAlloc) seen.push_back(s.numAlloc);
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 24, 36, 54})); // the same growth as InsertEnd
    EXPECT_EQ(s[0], 1);
}

TEST(zCArray, RemovalBySwapAndInOrder) {
    zCArray<int> a;
    for (int i : {10, 11, 12, 13, 14})
        a.InsertEnd(i);
    // The last entry, 14, takes the freed slot, which saves shifting but gives up the order.
    // RemoveOrderIndex below shifts instead.
    a.RemoveIndex(1);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 14, 12, 13}));
    a.RemoveOrderIndex(0);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{14, 12, 13}));
    a.Remove(12);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{14, 13}));
    a.RemoveIndex(7); // bad index: nothing
    EXPECT_EQ(a.GetNum(), 2);
    EXPECT_EQ(a.Search(13), 1);
    EXPECT_EQ(a.Search(99), -1);
    a.InsertAtPos(5, 1);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{14, 5, 13}));
    zCArray<int> empty;
    empty.RemoveIndex(0);
    EXPECT_EQ(empty.GetNum(), 0);
    int alloc = a.numAlloc;
    a.EmptyList();
    EXPECT_EQ(a.GetNum(), 0);
    // EmptyList keeps the block for reuse; DeleteList below gives it up too.
    EXPECT_EQ(a.numAlloc, alloc);
    a.DeleteList();
    EXPECT_EQ(a.numAlloc, 0);
    EXPECT_EQ(a.array, nullptr);
}

TEST(zCArray, HoldsNonTrivialElements) {
    zCArray<zSTRING> a;
    for (int i = 0; i < 40; ++i)
        a.InsertEnd(zSTRING(i));
    // 40 entries sit in 54 slots, so those from index 3 on move up by one within the same block.
    a.InsertAtPos(a[0], 3);
    EXPECT_STREQ(a[3].ToChar(), "0");
    a.RemoveIndex(0);
    EXPECT_STREQ(a[0].ToChar(), "39");
    zCArray<zSTRING> copy(a);
    EXPECT_EQ(copy.GetNum(), a.GetNum());
    EXPECT_STREQ(copy[3].ToChar(), "0");
}

// The difference gives the right order only while it fits in an int, as with the small values used
// here.
int CompareInts(const int* a, const int* b) {
    return *a - *b;
}

struct Keyed {
    int key;
    int order;
};
int CompareKeyed(const Keyed* a, const Keyed* b) {
    return a->key - b->key;
}

TEST(zCArraySort, SortedInsertBinarySearchAndQuickSort) {
    zCArraySort<int> a;
    a.SetCompare(CompareInts);
    for (int v : {5, 1, 9, 3, 7, 3})
        a.InsertSort(v);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 3, 3, 5, 7, 9}));
    EXPECT_EQ(a.Search(7), 4);
    EXPECT_EQ(a.Search(4), -1);
    // The array is out of order until QuickSort runs, so the next look-up waits for that.
    a.InsertEnd(0); // appends unsorted
    EXPECT_EQ(a[a.GetNum() - 1], 0);
    a.QuickSort();
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a.Search(0), 0);

    zCArraySort<Keyed> k;
    k.SetCompare(CompareKeyed);
    // Keys run 0 1 0 1 0, so the entries with order 0, 2 and 4 share key 0 and come first, in that
    // sequence.
    for (int i = 0; i < 5; ++i)
        k.InsertSort(Keyed{i % 2, i});
    // equal keys stay in insertion order
    EXPECT_EQ(k[0].order, 0);
    EXPECT_EQ(k[1].order, 2);
    EXPECT_EQ(k[2].order, 4);
}

// The entries are pointers themselves, so the compare function gets pointers to pointers.
int CompareKeyedPtrs(Keyed* const* a, Keyed* const* b) {
    return (*a)->key - (*b)->key;
}

// A list of pointers removes the very entry given, though others compare equal to it (two
// presets of one name); a pointer not in the list removes nothing, sorted or not.
TEST(zCArraySort, RemovesThePointerGivenAmongEqualEntries) {
    Keyed items[] = {{1, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 4}};
    // Equal in key to three entries but at another address, so a match by compare alone would
    // remove a wrong one.
    Keyed stranger{2, 9};
    // Each position takes a turn, including the first, middle and last of the three equal keys.
    for (int gone = 0; gone < 5; ++gone) {
        SCOPED_TRACE(gone);
        zCArraySort<Keyed*> list;
        list.SetCompare(CompareKeyedPtrs);
        for (Keyed& k : items)
            list.InsertSort(&k);
        list.Remove(&stranger);
        EXPECT_EQ(list.GetNum(), 5);
        list.Remove(&items[gone]);
        ASSERT_EQ(list.GetNum(), 4);
        for (Keyed* k : list)
            EXPECT_NE(k, &items[gone]);
    }
    zCArraySort<Keyed*> unsorted;
    unsorted.SetCompare(CompareKeyedPtrs);
    for (int i : {4, 0, 2, 1})
        unsorted.InsertEnd(&items[i]);
    // The rest keep their sequence; moving the last entry into the gap would have put items[1]
    // first.
    unsorted.Remove(&items[4]);
    EXPECT_EQ(std::vector<Keyed*>(unsorted.begin(), unsorted.end()),
              (std::vector<Keyed*>{&items[0], &items[2], &items[1]}));
    // values remove an equal entry
    zCArraySort<int> ints;
    ints.SetCompare(CompareInts);
    for (int v : {1, 2, 2, 3})
        ints.InsertSort(v);
    ints.Remove(2);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{1, 2, 3}));
}

// Starts with one reference and counts live objects. Release deletes the object at zero, so
// instances must come from new, and it returns a constant there because refs no longer exists.
struct Counted {
    static int alive;
    int refs = 1;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    int Release() {
        if (--refs <= 0) {
            delete this;
            return 0;
        }
        return refs;
    }
};
int Counted::alive = 0;

TEST(zCList, NewestFirstRemoveAndDeleteDatas) {
    zCList<int> list;
    int a = 1, b = 2, c = 3;
    list.Insert(&a);
    list.Insert(&b);
    list.Insert(&c);
    EXPECT_EQ(list.GetNumInList(), 3);
    EXPECT_EQ(list.Get(0), &c);
    EXPECT_EQ(list.Get(2), &a);
    EXPECT_EQ(list.Get(3), nullptr);
    list.Remove(&b);
    EXPECT_EQ(list.Get(1), &a);
    EXPECT_FALSE(list.IsInList(&b));

    zCList<Counted> owned;
    owned.Insert(new Counted);
    owned.Insert(new Counted);
    EXPECT_EQ(Counted::alive, 2);
    // Each element holds a single reference, so one Release apiece brings alive back to 0.
    owned.DeleteListDatas(); // releases reference-counted elements
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(owned.GetNumInList(), 0);
}

// Unlike the compare function for an array of pointers, this one gets the element pointers
// directly.
int CompareKeyedPtr(Keyed* a, Keyed* b) {
    return a->key - b->key;
}

TEST(zCListSort, InsertSortIsStable) {
    zCListSort<Keyed> list;
    list.SetCompare(CompareKeyedPtr);
    // Keys 2 1 2 0 1 sort to 0 1 1 2 2, and within a key the earlier insert stays ahead. The
    // vector is filled first, since growing it later would invalidate the listed addresses.
    std::vector<Keyed> items = {{2, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}};
    for (Keyed& k : items)
        list.InsertSort(&k);
    std::vector<int> order;
    list.ForEach([&](Keyed* k) { order.push_back(k->order); });
    EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 0, 2}));
    list.Remove(&items[1]);
    EXPECT_EQ(list.GetNumInList(), 4);
    EXPECT_EQ(list.Get(1), &items[4]);
}

// The link is part of the element, so a node can be in only one such list at a time.
struct Node {
    int id;
    Node* next = nullptr;
};

TEST(zList, InsertLastSkipsPresentAndRemoveKeepsCount) {
    zList<Node> list;
    Node a{1}, b{2}, c{3};
    list.InsertLast(&a);
    list.InsertLast(&b);
    // Linking a second time would overwrite its next pointer and close the chain into a loop.
    list.InsertLast(&a); // already there
    list.InsertLast(&c);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.first, &a);
    EXPECT_EQ(list.last, &c);
    list.Remove(&c);
    EXPECT_EQ(list.last, &b);
    list.Remove(&c); // not in the list: nothing
    EXPECT_EQ(list.count, 2);
    list.Remove(&a);
    list.Remove(&b);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
}

TEST(zList, CountBelowZeroIsAFault) {
    std::vector<std::string> lines;
    zerr.SetTarget(0);
    zerr.SetFilterLevel(0);
    zerr.SetLineListener([&](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
    zList<Node> list;
    Node a{1};
    list.InsertLast(&a);
    list.count = 0; // a count out of step with the links
    // Counting down would give -1: this is reported as a fault and the count ends at 0, while the
    // node is still unlinked.
    list.Remove(&a);
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(-1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Fault: 0 U: LIST: Count is less than 0"}));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
}

TEST(zCList2, HeadInsertRemoveGetDelete) {
    zCList2<Node> list;
    Node* a = new Node{1};
    Node* b = new Node{2};
    Node* c = new Node{3};
    list.Insert(a);
    list.Insert(b);
    list.Insert(c);
    EXPECT_EQ(list.Get(0), c);
    EXPECT_EQ(list.Get(2), a);
    EXPECT_EQ(list.Get(3), nullptr);
    // Remove only unlinks, so the test deletes b itself; c and a are left to Delete and
    // DeleteList.
    EXPECT_TRUE(list.Remove(b));
    EXPECT_FALSE(list.Remove(b));
    EXPECT_EQ(list.GetNum(), 2);
    delete b;
    list.Delete(c);
    EXPECT_EQ(list.Get(0), a);
    list.DeleteList();
    EXPECT_EQ(list.GetNum(), 0);
}

TEST(zCTree, ChildrenFirstAndSubtreeRemoval) {
    int d[5] = {0, 1, 2, 3, 4};
    auto* root = new zCTree<int>();
    root->SetData(&d[0]);
    // New children go in front, so c2, added later, becomes the first child and c1 the one after
    // it.
    zCTree<int>* c1 = root->AddChild(&d[1]);
    zCTree<int>* c2 = root->AddChild(&d[2]);
    c1->AddChild(&d[3]);
    c1->AddChild(&d[4]);
    EXPECT_EQ(root->GetFirstChild(), c2);
    EXPECT_EQ(c2->GetNextChild(), c1);
    EXPECT_EQ(c1->GetPrevChild(), c2);
    EXPECT_EQ(root->CountNodes(), 5);
    // The detached part keeps its own children: c1 and its two make 3 nodes, while root and c2
    // remain as 2.
    c1->RemoveSubtree();
    EXPECT_EQ(root->CountNodes(), 2);
    EXPECT_EQ(c1->CountNodes(), 3);
    EXPECT_EQ(c1->GetParent(), nullptr);
    EXPECT_EQ(c2->GetNextChild(), nullptr);
    root->AddChild(c1);
    EXPECT_EQ(root->GetFirstChild(), c1);
    std::vector<int> visit;
    // A node is visited before its children, and the newest child first: 0, then 1 with 4 and 3,
    // then 2.
    root->ForEachNode([&](zCTree<int>* n) { visit.push_back(*n->GetData()); });
    EXPECT_EQ(visit, (std::vector<int>{0, 1, 4, 3, 2}));
    delete root;
}

TEST(zCSparseArray, InsertSearchDeleteIterateAndGrow) {
    // Seven slots for 500 keys force the table to grow while it holds entries.
    zCSparseArray<const void*, int> table(7);
    std::vector<int> keys(500);
    for (int i = 0; i < 500; ++i)
        *table.Insert(&keys[i]) = i;
    EXPECT_EQ(table.GetNumUsed(), 500u);
    for (int i = 0; i < 500; ++i) {
        ASSERT_NE(table.Search(&keys[i]), nullptr);
        EXPECT_EQ(*table.Search(&keys[i]), i);
    }
    for (int i = 0; i < 500; i += 2)
        EXPECT_TRUE(table.Delete(&keys[i]));
    EXPECT_FALSE(table.Delete(&keys[0]));
    EXPECT_EQ(table.Search(&keys[0]), nullptr);
    // Insert on a present key returns the stored value untouched, here after half of the keys have
    // been deleted.
    EXPECT_EQ(*table.Insert(&keys[1]), 1); // existing entry
    long sum = 0;
    int n = 0;
    for (zCSparseArray<const void*, int>::Iterator it(table); it.IsValid(); it.Next())
        sum += it.GetData(), ++n;
    EXPECT_EQ(n, 250);
    // The odd numbers 1 to 499 remain: 250 of them, with the sum 250 x 250 = 62500.
    EXPECT_EQ(sum, 250L * 250);
    table.Clear();
    EXPECT_EQ(table.GetNumUsed(), 0u);
}

TEST(Hash, UsesAllKeyBytesAndStepsAtLeastOne) {
    // two pointers that differ only in their upper four bytes must not always collide
    std::uint64_t lo = 0x0000000012345678ull, hi = 0x0000700012345678ull;
    unsigned f1, s1, f2, s2;
    Hash(&lo, 1009, f1, s1, 8);
    Hash(&hi, 1009, f2, s2, 8);
    // f is the first slot and s the step from there, so it is enough that one of them differs for
    // the two probe sequences to part.
    EXPECT_TRUE(f1 != f2 || s1 != s2);
    for (unsigned size : {1u, 2u, 3u, 97u}) {
        unsigned f, s;
        Hash(&lo, size, f, s, 8);
        EXPECT_LT(f, size);
        // A step of 0 would probe the same slot again and again.
        EXPECT_GE(s, 1u);
    }
}

struct CacheValue {
    static int alive;
    int key;
    explicit CacheValue(int k) : key(k) { ++alive; }
    ~CacheValue() { --alive; }
};
int CacheValue::alive = 0;

TEST(zCCache, PurgesEntriesOlderThanTheirAgeRoundRobin) {
    zCCacheBase::S_ClearCaches();
    {
        zCCache<int, CacheValue> a(13, 2);
        // The callback is asked when an entry is due to be purged; false for key 7 keeps it
        // however old it gets.
        zCCacheAsk<int, CacheValue> b(13, 2, [](const int& key, CacheValue&) { return key != 7; });
        EXPECT_EQ(a[1].key, 1);
        b[7];
        b[8];
        EXPECT_EQ(CacheValue::alive, 3);
        // Each call purges one cache and moves the frame on, so with two caches eight calls give
        // each four turns.
        for (int i = 0; i < 8; ++i) {
            zCCacheBase::S_PurgeCaches();
            a[2]; // kept fresh
        }
        EXPECT_EQ(a.Peek(1), nullptr);
        EXPECT_NE(a.Peek(2), nullptr);
        EXPECT_NE(b.Peek(7), nullptr); // the test keeps it
        EXPECT_EQ(b.Peek(8), nullptr);
        a.Remove(2);
        EXPECT_EQ(CacheValue::alive, 1);
        // Clearing goes past the callback, so key 7 is dropped as well.
        zCCacheBase::S_ClearCaches();
        EXPECT_EQ(CacheValue::alive, 0);
    }
    zCCacheBase::S_PurgeCaches(); // no caches left: must not touch freed ones
}

TEST(zCCache, PurgeOneCacheThenAdvanceFrame) {
    zCCache<int, CacheValue> a(7, 0);
    a[1];
    int frame = zCCacheBase::s_currentFrame;
    zCCacheBase::S_PurgeCaches();
    EXPECT_EQ(zCCacheBase::s_currentFrame, frame + 1);
    EXPECT_NE(a.Peek(1), nullptr); // purged before the frame moved on: age 0, kept
    // The entry is now one frame old and the age allowed is 0. The Peek above didn't refresh it,
    // or it would survive this purge.
    zCCacheBase::S_PurgeCaches();
    EXPECT_EQ(a.Peek(1), nullptr);
}

TEST(zQUEUE, FifoGrowsByElevenSlots) {
    zQUEUE<int> q;
    int v[30];
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(q.GetNumSlots(), 1);
    q.Push(&v[0]);
    EXPECT_EQ(q.GetNumSlots(), 1);
    // The only slot is taken, so this push adds 11: 1 + 11 = 12. Thirty entries then take the
    // queue through 23 to 34.
    q.Push(&v[1]);
    EXPECT_EQ(q.GetNumSlots(), 12);
    for (int i = 2; i < 30; ++i)
        q.Push(&v[i]);
    EXPECT_EQ(q.GetNum(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(q.Pop(), &v[i]);
    EXPECT_EQ(q.Pop(), nullptr);
    // A drained queue must still take an entry and hand it back.
    q.Push(&v[3]);
    EXPECT_EQ(q.Pop(), &v[3]);
}

int CompareRaw(const void* a, const void* b) {
    return static_cast<const Keyed*>(a)->key - static_cast<const Keyed*>(b)->key;
}

TEST(insertionsort, SortsStablyAndFallsBack) {
    std::vector<Keyed> nearly;
    for (int i = 0; i < 50; ++i)
        nearly.push_back({i / 2, i});
    // One neighbouring pair is out of place, with keys 2 and 1, and a single exchange mends it.
    std::swap(nearly[3], nearly[4]);
    insertionsort(nearly.data(), nearly.size(), sizeof(Keyed), CompareRaw, 1);
    for (std::size_t i = 1; i < nearly.size(); ++i)
        EXPECT_LE(nearly[i - 1].key, nearly[i].key);
    EXPECT_LT(nearly[2].order, nearly[3].order); // few moves: stays insertion, stable

    // The worst case for insertion: 200 x 199 / 2 = 19900 pairs are out of order. The keys are
    // distinct, so strict order can be checked.
    std::vector<Keyed> reversed;
    for (int i = 0; i < 200; ++i)
        reversed.push_back({200 - i, i});
    insertionsort(reversed.data(), reversed.size(), sizeof(Keyed), CompareRaw, 1);
    for (std::size_t i = 1; i < reversed.size(); ++i)
        EXPECT_LT(reversed[i - 1].key, reversed[i].key);

    // Larger than Keyed, so the sort must move entries by the size passed in.
    struct Big {
        int key;
        char pad[40];
    };
    std::vector<Big> big(20);
    for (int i = 0; i < 20; ++i)
        big[i].key = 20 - i;
    insertionsort(
        big.data(), big.size(), sizeof(Big),
        [](const void* a, const void* b) {
            return static_cast<const Big*>(a)->key - static_cast<const Big*>(b)->key;
        },
        0);
    EXPECT_EQ(big[0].key, 1);
}

} // namespace
