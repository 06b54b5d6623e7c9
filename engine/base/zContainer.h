#pragma once
// The engine's containers: growable arrays (plain and sorted), singly linked lists of element
// pointers (plain and sorted, cells from a shared pool), intrusive lists, the pooled tree, a
// hash table with double hashing, per-object data caches, a FIFO ring and insertionsort.
// None is thread-safe except the shared cell pools behind the lists and trees.

#include "engine/base/zError.h"
#include "engine/base/zMemPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace zcontainer_detail {

// Releases a reference-counted element, deletes any other.
template <class T> void DisposeElement(T* p) {
    if (!p) return;
    if constexpr (requires(T* q) { q->Release(); }) p->Release();
    else delete p;
}

// Cell pool shared by all lists and trees of one cell size; locked because cells are made on
// the loader thread too.
class zCSharedCellPool {
public:
    explicit zCSharedCellPool(std::size_t size) : m_pool(size) {}
    void* Alloc() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_pool.Alloc();
    }
    void Free(void* p) {
        std::lock_guard<std::mutex> g(m_lock);
        m_pool.Free(p);
    }

private:
    std::mutex m_lock;
    zCMemPoolBase m_pool;
};

zCSharedCellPool& ListPool();     // s_ListPool
zCSharedCellPool& ListSortPool(); // s_ListSortPool
zCSharedCellPool& TreePool();

} // namespace zcontainer_detail

// ---- zCArray ---------------------------------------------------------------------------

template <class T> class zCArray {
public:
    zCArray() = default;
    explicit zCArray(int alloc) { AllocAbs(alloc); }
    zCArray(const zCArray& other) { *this = other; }
    zCArray(zCArray&& other) noexcept
        : array(other.array), numAlloc(other.numAlloc), numInArray(other.numInArray) {
        other.array = nullptr;
        other.numAlloc = other.numInArray = 0;
    }
    zCArray& operator=(const zCArray& other) {
        if (this == &other) return *this;
        EmptyList();
        if (numAlloc < other.numInArray) AllocAbs(other.numInArray);
        for (int i = 0; i < other.numInArray; ++i) ::new (static_cast<void*>(array + i)) T(other.array[i]);
        numInArray = other.numInArray;
        return *this;
    }
    zCArray& operator=(zCArray&& other) noexcept {
        if (this == &other) return *this;
        DeleteList();
        array = other.array;
        numAlloc = other.numAlloc;
        numInArray = other.numInArray;
        other.array = nullptr;
        other.numAlloc = other.numInArray = 0;
        return *this;
    }
    // Frees the block only, not what elements point to.
    ~zCArray() { DeleteList(); }

    T& operator[](int i) { return array[i]; }
    const T& operator[](int i) const { return array[i]; }
    int GetNum() const { return numInArray; }
    int GetNumInList() const { return numInArray; }
    int GetNumAlloc() const { return numAlloc; }
    bool IsEmpty() const { return numInArray == 0; }
    bool IsValidIndex(int i) const { return i >= 0 && i < numInArray; }
    T* GetArray() { return array; }
    const T* GetArray() const { return array; }
    T* begin() { return array; }
    T* end() { return array + numInArray; }
    const T* begin() const { return array; }
    const T* end() const { return array + numInArray; }

    void InsertEnd(const T& v) {
        if (numInArray >= numAlloc && &v >= array && &v < array + numInArray) {
            T copy(v); // v lives in the block that growing frees
            GrowIfFull();
            ::new (static_cast<void*>(array + numInArray)) T(std::move(copy));
        } else {
            GrowIfFull();
            ::new (static_cast<void*>(array + numInArray)) T(v);
        }
        ++numInArray;
    }
    void Insert(const T& v) { InsertEnd(v); }
    void InsertFront(const T& v) { InsertAtPos(v, 0); }
    // Moves the later entries up; pos past the end appends.
    void InsertAtPos(const T& v, int pos) {
        if (pos < 0) pos = 0;
        if (pos >= numInArray) {
            InsertEnd(v);
            return;
        }
        T copy(v); // v may live in this array
        GrowIfFull();
        ::new (static_cast<void*>(array + numInArray)) T(std::move(array[numInArray - 1]));
        for (int i = numInArray - 1; i > pos; --i) array[i] = std::move(array[i - 1]);
        array[pos] = std::move(copy);
        ++numInArray;
    }

    // Moves the last entry into the gap; nothing on an empty array or a bad index.
    void RemoveIndex(int i) {
        if (!IsValidIndex(i)) return;
        if (i != numInArray - 1) array[i] = std::move(array[numInArray - 1]);
        array[--numInArray].~T();
    }
    void Remove(const T& v) {
        int i = Search(v);
        if (i >= 0) RemoveIndex(i);
    }
    // Shifts the later entries down, keeping the order.
    void RemoveOrderIndex(int i) {
        if (!IsValidIndex(i)) return;
        for (int k = i; k < numInArray - 1; ++k) array[k] = std::move(array[k + 1]);
        array[--numInArray].~T();
    }
    void RemoveOrder(const T& v) {
        int i = Search(v);
        if (i >= 0) RemoveOrderIndex(i);
    }

    // Linear search by value: index or -1.
    int Search(const T& v) const {
        for (int i = 0; i < numInArray; ++i)
            if (array[i] == v) return i;
        return -1;
    }
    bool IsInList(const T& v) const { return Search(v) >= 0; }

    // Count 0, storage kept.
    void EmptyList() {
        for (int i = 0; i < numInArray; ++i) array[i].~T();
        numInArray = 0;
    }
    // Count 0, storage freed.
    void DeleteList() {
        EmptyList();
        ::operator delete(static_cast<void*>(array));
        array = nullptr;
        numAlloc = 0;
    }
    // Deletes (or releases) what pointer elements point to, then empties the array.
    void DeleteListDatas()
        requires std::is_pointer_v<T>
    {
        for (int i = 0; i < numInArray; ++i) zcontainer_detail::DisposeElement(array[i]);
        EmptyList();
    }

    // Capacity exactly n (not below the count), entries kept.
    void AllocAbs(int n) {
        if (n < numInArray) n = numInArray;
        if (n == numAlloc) return;
        Reallocate(n);
    }
    // Capacity grows by n, entries kept.
    void AllocDelta(int n) {
        if (n > 0) Reallocate(numAlloc + n);
    }
    // Makes every allocated slot count as used (default-constructed).
    void MarkNumAllocUsed() {
        for (int i = numInArray; i < numAlloc; ++i) ::new (static_cast<void*>(array + i)) T();
        numInArray = numAlloc;
    }
    // Sets the count, default-constructing new entries (growing exactly as needed).
    void SetNum(int n) {
        if (n < 0) n = 0;
        while (numInArray > n) array[--numInArray].~T();
        if (n > numAlloc) AllocAbs(n);
        while (numInArray < n) ::new (static_cast<void*>(array + numInArray++)) T();
    }

    // Public like the fields of the original containers: the block, its capacity, the count.
    T* array = nullptr;
    int numAlloc = 0;
    int numInArray = 0;

protected:
    void GrowIfFull() {
        if (numInArray < numAlloc) return;
        AllocDelta(numAlloc < 16 ? 16 : numAlloc / 2);
    }
    void Reallocate(int n) {
        T* block = static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(n)));
        for (int i = 0; i < numInArray; ++i) {
            ::new (static_cast<void*>(block + i)) T(std::move(array[i]));
            array[i].~T();
        }
        ::operator delete(static_cast<void*>(array));
        array = block;
        numAlloc = n;
    }
};

// ---- zCArraySort -----------------------------------------------------------------------

template <class T> class zCArraySort : public zCArray<T> {
public:
    using Compare = int (*)(const T*, const T*);

    zCArraySort() = default;
    explicit zCArraySort(int alloc) : zCArray<T>(alloc) {}
    void SetCompare(Compare cmp) { m_compare = cmp; }
    Compare GetCompare() const { return m_compare; }

    // Inserts at the position bisection gives (after equal entries).
    void InsertSort(const T& v) {
        if (!m_compare) {
            this->InsertEnd(v);
            return;
        }
        int lo = 0, hi = this->numInArray;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (m_compare(&v, &this->array[mid]) < 0) hi = mid;
            else lo = mid + 1;
        }
        this->InsertAtPos(v, lo);
    }
    // Binary search with the compare function: index of an equal entry, or -1. Without a
    // compare function: linear search.
    int Search(const T& v) const {
        if (!m_compare) return zCArray<T>::Search(v);
        int lo = 0, hi = this->numInArray - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int c = m_compare(&v, &this->array[mid]);
            if (c == 0) return mid;
            if (c < 0) hi = mid - 1;
            else lo = mid + 1;
        }
        return -1;
    }
    bool IsInList(const T& v) const { return Search(v) >= 0; }
    // A list of pointers removes the entry that is the given pointer, never another one that
    // only compares equal (two presets of one name); other elements remove an equal entry.
    void Remove(const T& v) {
        int i = Search(v);
        if constexpr (std::is_pointer_v<T>) {
            if (i >= 0 && this->array[i] != v) i = FindSameInEqualRun(v, i);
            if (i < 0) i = zCArray<T>::Search(v); // not where the order puts it: search all
        }
        if (i >= 0) this->RemoveOrderIndex(i);
    }
    void QuickSort() {
        if (!m_compare || this->numInArray < 2) return;
        Compare cmp = m_compare;
        std::sort(this->array, this->array + this->numInArray,
                  [cmp](const T& a, const T& b) { return cmp(&a, &b) < 0; });
    }
    // Stable sort with the compare function.
    void BubbleSort() {
        if (!m_compare || this->numInArray < 2) return;
        Compare cmp = m_compare;
        std::stable_sort(this->array, this->array + this->numInArray,
                         [cmp](const T& a, const T& b) { return cmp(&a, &b) < 0; });
    }

private:
    // The entry identical to v among the entries next to index i that compare equal to it.
    int FindSameInEqualRun(const T& v, int i) const {
        for (int j = i - 1; j >= 0 && m_compare(&v, &this->array[j]) == 0; --j)
            if (this->array[j] == v) return j;
        for (int j = i + 1; j < this->numInArray && m_compare(&v, &this->array[j]) == 0; ++j)
            if (this->array[j] == v) return j;
        return -1;
    }

    Compare m_compare = nullptr;
};

// ---- zCList ----------------------------------------------------------------------------

// The list object is its own head cell, which holds no element; Insert puts the newest
// element directly behind it.
template <class T> class zCList {
public:
    zCList() = default;
    zCList(const zCList&) = delete;
    zCList& operator=(const zCList&) = delete;
    // Frees the cells only.
    ~zCList() { DeleteList(); }

    void Insert(T* element) {
        zCList* cell = NewCell(element);
        cell->next = next;
        next = cell;
    }
    void InsertFront(T* element) { Insert(element); }
    void InsertLast(T* element) {
        zCList* at = this;
        while (at->next) at = at->next;
        at->next = NewCell(element);
    }
    // Unlinks the first cell that holds the element.
    void Remove(T* element) {
        for (zCList* prev = this; prev->next; prev = prev->next) {
            if (prev->next->data == element) {
                zCList* cell = prev->next;
                prev->next = cell->next;
                FreeCell(cell);
                return;
            }
        }
    }
    bool IsInList(const T* element) const {
        for (const zCList* c = next; c; c = c->next)
            if (c->data == element) return true;
        return false;
    }
    // Element i (from 0), null past the end.
    T* Get(int i) const {
        const zCList* c = next;
        for (; c && i > 0; --i) c = c->next;
        return (c && i == 0) ? c->data : nullptr;
    }
    int GetNumInList() const {
        int n = 0;
        for (const zCList* c = next; c; c = c->next) ++n;
        return n;
    }
    // Frees the cells behind the head.
    void DeleteList() {
        zCList* c = next;
        next = nullptr;
        while (c) {
            zCList* n = c->next;
            FreeCell(c);
            c = n;
        }
    }
    // Deletes (releases, for reference-counted elements) every element and frees the cells.
    void DeleteListDatas() {
        zCList* c = next;
        next = nullptr;
        while (c) {
            zCList* n = c->next;
            zcontainer_detail::DisposeElement(c->data);
            FreeCell(c);
            c = n;
        }
    }

    zCList* GetNextInList() const { return next; }
    T* GetData() const { return data; }

    T* data = nullptr;
    zCList* next = nullptr;

private:
    static zCList* NewCell(T* element) {
        static_assert(sizeof(zCList) <= 2 * sizeof(void*));
        zCList* c = static_cast<zCList*>(zcontainer_detail::ListPool().Alloc());
        new (c) zCList();
        c->data = element;
        return c;
    }
    static void FreeCell(zCList* c) {
        c->next = nullptr; // keeps the cell's destructor from walking on
        c->~zCList();
        zcontainer_detail::ListPool().Free(c);
    }
};

// ---- zCListSort ------------------------------------------------------------------------

// Sorted list: the head holds the compare function. InsertSort keeps equal elements in the
// order of insertion.
template <class T> class zCListSort {
public:
    using Compare = int (*)(T*, T*);

    zCListSort() = default;
    zCListSort(const zCListSort&) = delete;
    zCListSort& operator=(const zCListSort&) = delete;
    ~zCListSort() { DeleteList(); }

    void SetCompare(Compare cmp) { m_compare = cmp; }
    Compare GetCompare() const { return m_compare; }

    void Insert(T* element) {
        Cell* c = NewCell(element);
        c->next = m_first;
        m_first = c;
    }
    // Before the first e with compare(element, e) < 0, else at the end.
    void InsertSort(T* element) {
        Cell** link = &m_first;
        while (*link && !(m_compare && m_compare(element, (*link)->data) < 0)) link = &(*link)->next;
        Cell* c = NewCell(element);
        c->next = *link;
        *link = c;
    }
    void Remove(T* element) {
        for (Cell** link = &m_first; *link; link = &(*link)->next) {
            if ((*link)->data == element) {
                Cell* c = *link;
                *link = c->next;
                FreeCell(c);
                return;
            }
        }
    }
    bool IsInList(const T* element) const {
        for (Cell* c = m_first; c; c = c->next)
            if (c->data == element) return true;
        return false;
    }
    T* Get(int i) const {
        Cell* c = m_first;
        for (; c && i > 0; --i) c = c->next;
        return (c && i == 0) ? c->data : nullptr;
    }
    int GetNumInList() const {
        int n = 0;
        for (Cell* c = m_first; c; c = c->next) ++n;
        return n;
    }
    void DeleteList() {
        while (m_first) {
            Cell* n = m_first->next;
            FreeCell(m_first);
            m_first = n;
        }
    }
    // Releases (reference-counted elements) or deletes every element and frees the cells.
    void DeleteListDatas() {
        while (m_first) {
            Cell* n = m_first->next;
            zcontainer_detail::DisposeElement(m_first->data);
            FreeCell(m_first);
            m_first = n;
        }
    }

    template <class F> void ForEach(F f) const {
        for (Cell* c = m_first; c; c = c->next) f(c->data);
    }

    // The nodes, for walks that keep their place between calls.
    struct Cell {
        T* data;
        Cell* next;
    };
    Cell* GetFirstNode() const { return m_first; }

private:
    static Cell* NewCell(T* element) {
        Cell* c = static_cast<Cell*>(zcontainer_detail::ListSortPool().Alloc());
        c->data = element;
        c->next = nullptr;
        return c;
    }
    static void FreeCell(Cell* c) { zcontainer_detail::ListSortPool().Free(c); }

    Compare m_compare = nullptr;
    Cell* m_first = nullptr;
};

// ---- zList -----------------------------------------------------------------------------

// Intrusive list: the next pointer lives in the element (member `next` by default).
template <class T> class zList {
public:
    using NextPtr = T* T::*;
    zList() requires requires { &T::next; } : m_next(&T::next) {}
    explicit zList(NextPtr next) : m_next(next) {}

    int GetNum() const { return count; }
    T* GetFirst() const { return first; }
    T* GetLast() const { return last; }
    T* GetNext(const T* e) const { return e->*m_next; }

    bool IsInList(const T* e) const {
        for (T* c = first; c; c = c->*m_next)
            if (c == e) return true;
        return false;
    }
    // Appends unless the element is already in the list.
    void InsertLast(T* e) {
        if (!e || IsInList(e)) return;
        e->*m_next = nullptr;
        if (last) last->*m_next = e;
        else first = e;
        last = e;
        ++count;
    }
    void InsertFront(T* e) {
        if (!e || IsInList(e)) return;
        e->*m_next = first;
        first = e;
        if (!last) last = e;
        ++count;
    }
    void Remove(T* e) {
        T* prev = nullptr;
        for (T* c = first; c; prev = c, c = c->*m_next) {
            if (c != e) continue;
            if (prev) prev->*m_next = c->*m_next;
            else first = c->*m_next;
            if (last == c) last = prev;
            c->*m_next = nullptr;
            if (--count < 0) {
                zerr.Fault("U: LIST: Count is less than 0");
                count = 0;
            }
            return;
        }
    }
    // Unlinks all elements without freeing them.
    void Clear() {
        while (first) {
            T* n = first->*m_next;
            first->*m_next = nullptr;
            first = n;
        }
        last = nullptr;
        count = 0;
    }

    int count = 0;
    T* last = nullptr;
    T* first = nullptr;

private:
    NextPtr m_next;
};

// ---- zCList2 ---------------------------------------------------------------------------

// Intrusive list with the count, then the head; elements carry their next link.
template <class T> class zCList2 {
public:
    using NextPtr = T* T::*;
    zCList2() requires requires { &T::next; } : m_next(&T::next) {}
    explicit zCList2(NextPtr next) : m_next(next) {}

    void Insert(T* e) {
        if (!e) return;
        e->*m_next = head;
        head = e;
        ++count;
    }
    // Unlinks the first element equal to e, without freeing it; nothing when absent.
    bool Remove(T* e) {
        for (T** link = &head; *link; link = &((*link)->*m_next)) {
            if (*link == e) {
                *link = e->*m_next;
                e->*m_next = nullptr;
                --count;
                return true;
            }
        }
        return false;
    }
    // Unlinks and frees it.
    void Delete(T* e) {
        if (Remove(e)) delete e;
    }
    T* Get(int i) const {
        T* c = head;
        for (; c && i > 0; --i) c = c->*m_next;
        return (i == 0) ? c : nullptr;
    }
    int GetNum() const { return count; }
    // Frees every element.
    void DeleteList() {
        while (head) {
            T* n = head->*m_next;
            delete head;
            head = n;
        }
        count = 0;
    }

    int count = 0;
    T* head = nullptr;

private:
    NextPtr m_next;
};

// ---- zCTree ----------------------------------------------------------------------------

// Tree node with parent, first child, next and previous sibling and data; nodes come from a
// shared pool. The tree does not own its data.
template <class T> class zCTree {
public:
    zCTree() = default;
    zCTree(const zCTree&) = delete;
    zCTree& operator=(const zCTree&) = delete;
    // Deletes the node's children; unlinks it from its parent.
    ~zCTree() {
        RemoveSubtree();
        while (firstChild) {
            zCTree* c = firstChild;
            firstChild = c->next;
            c->parent = nullptr;
            c->next = c->prev = nullptr;
            delete c;
        }
    }

    static void* operator new(std::size_t size) {
        return size == sizeof(zCTree) ? zcontainer_detail::TreePool().Alloc() : ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) {
        if (size == sizeof(zCTree)) zcontainer_detail::TreePool().Free(p);
        else ::operator delete(p);
    }

    // A new node for data, inserted as the first child.
    zCTree* AddChild(T* childData) {
        zCTree* node = new zCTree();
        node->data = childData;
        AddChild(node);
        return node;
    }
    // Attaches a detached node (with its subtree) as the first child.
    void AddChild(zCTree* node) {
        if (!node) return;
        node->RemoveSubtree();
        node->parent = this;
        node->prev = nullptr;
        node->next = firstChild;
        if (firstChild) firstChild->prev = node;
        firstChild = node;
    }
    // Detaches this node, with its subtree, from its parent and siblings.
    void RemoveSubtree() {
        if (prev) prev->next = next;
        else if (parent && parent->firstChild == this) parent->firstChild = next;
        if (next) next->prev = prev;
        parent = nullptr;
        next = prev = nullptr;
    }
    // Counts this node and everything below it.
    int CountNodes() const {
        int n = 1;
        for (zCTree* c = firstChild; c; c = c->next) n += c->CountNodes();
        return n;
    }
    // Depth-first, parent before children.
    template <class F> void ForEachNode(F f) {
        f(this);
        for (zCTree* c = firstChild; c;) {
            zCTree* n = c->next; // f may detach c
            c->ForEachNode(f);
            c = n;
        }
    }

    zCTree* GetParent() const { return parent; }
    zCTree* GetFirstChild() const { return firstChild; }
    zCTree* GetNextChild() const { return next; }
    zCTree* GetPrevChild() const { return prev; }
    T* GetData() const { return data; }
    void SetData(T* d) { data = d; }

    zCTree* parent = nullptr;
    zCTree* firstChild = nullptr;
    zCTree* next = nullptr;
    zCTree* prev = nullptr;
    T* data = nullptr;
};

// ---- zCSparseArray ---------------------------------------------------------------------

// Double hashing over the key's 16-bit words (a trailing odd byte counts as a word of its
// own): first slot and step for a table of tableSize slots; step is at least 1.
void Hash(const void* key, unsigned int tableSize, unsigned int& first, unsigned int& step, unsigned int keyLen);

// Hash table with double hashing over fixed-size entries (key, data). Keys are compared with
// ==; trivially copyable keys are hashed over all their bytes (a pointer key over all 8).
// The table grows (keeping its entries) when three quarters of it are in use.
template <class K, class V> class zCSparseArray {
    struct Entry;

public:
    explicit zCSparseArray(unsigned int slots = 61) { Init(slots); }
    zCSparseArray(const zCSparseArray&) = delete;
    zCSparseArray& operator=(const zCSparseArray&) = delete;
    ~zCSparseArray() {
        Clear();
        ::operator delete(static_cast<void*>(m_table));
    }

    // The data slot of key, a new default-constructed one when key was absent.
    V* Insert(const K& key) {
        if (V* v = Search(key)) return v;
        if ((m_used + m_deleted + 1) * 4 > m_size * 3) Rehash(m_used * 4 > m_size * 2 ? m_size * 2 + 1 : m_size);
        unsigned int first, step;
        HashKey(key, first, step);
        for (unsigned int i = 0, s = first; i < m_size; ++i, s = (s + step) % m_size) {
            Entry& e = m_table[s];
            if (e.state == kUsed) continue;
            if (e.state == kDeleted) --m_deleted;
            ::new (static_cast<void*>(&e.key)) K(key);
            ::new (static_cast<void*>(&e.data)) V();
            e.state = kUsed;
            ++m_used;
            return &e.data;
        }
        return nullptr; // unreachable: the table never fills up
    }
    // The data slot of key, or null.
    V* Search(const K& key) const {
        int s = Find(key);
        return s < 0 ? nullptr : &m_table[s].data;
    }
    V* Element(const K& key) const { return Search(key); }
    bool Delete(const K& key) {
        int s = Find(key);
        if (s < 0) return false;
        Entry& e = m_table[s];
        e.key.~K();
        e.data.~V();
        e.state = kDeleted;
        --m_used;
        ++m_deleted;
        return true;
    }
    void Clear() {
        for (unsigned int i = 0; i < m_size; ++i) {
            Entry& e = m_table[i];
            if (e.state == kUsed) {
                e.key.~K();
                e.data.~V();
            }
            e.state = kFree;
        }
        m_used = m_deleted = 0;
    }
    unsigned int GetNumUsed() const { return m_used; }
    unsigned int GetNumSlots() const { return m_size; }

    // Visits every used entry: for (it.Reset(); it.IsValid(); it.Next()).
    class Iterator {
    public:
        explicit Iterator(const zCSparseArray& a) : m_array(&a) { Reset(); }
        void Reset() {
            m_pos = 0;
            Skip();
        }
        void Next() {
            ++m_pos;
            Skip();
        }
        bool IsValid() const { return m_pos < m_array->m_size; }
        explicit operator bool() const { return IsValid(); }
        const K& GetKey() const { return m_array->m_table[m_pos].key; }
        V& GetData() const { return m_array->m_table[m_pos].data; }

    private:
        void Skip() {
            while (m_pos < m_array->m_size && m_array->m_table[m_pos].state != kUsed) ++m_pos;
        }
        const zCSparseArray* m_array;
        unsigned int m_pos = 0;
    };

private:
    enum : unsigned char { kFree = 0, kUsed = 1, kDeleted = 2 };
    struct Entry {
        Entry() {}
        ~Entry() {}
        unsigned char state;
        union {
            K key;
        };
        union {
            V data;
        };
    };

    static unsigned int NextPrime(unsigned int n) {
        if (n < 3) return 3;
        for (;; ++n) {
            bool prime = n % 2 != 0;
            for (unsigned int d = 3; prime && d * d <= n; d += 2)
                if (n % d == 0) prime = false;
            if (prime) return n;
        }
    }
    void Init(unsigned int slots) {
        // a prime size lets every step visit every slot
        m_size = NextPrime(std::max(slots, 3u));
        m_table = static_cast<Entry*>(::operator new(sizeof(Entry) * m_size));
        for (unsigned int i = 0; i < m_size; ++i) new (&m_table[i]) Entry(), m_table[i].state = kFree;
        m_used = m_deleted = 0;
    }
    void HashKey(const K& key, unsigned int& first, unsigned int& step) const {
        if constexpr (std::is_trivially_copyable_v<K>) {
            ::Hash(&key, m_size, first, step, sizeof(K));
        } else {
            std::size_t h = std::hash<K>()(key);
            ::Hash(&h, m_size, first, step, sizeof h);
        }
    }
    int Find(const K& key) const {
        unsigned int first, step;
        HashKey(key, first, step);
        for (unsigned int i = 0, s = first; i < m_size; ++i, s = (s + step) % m_size) {
            const Entry& e = m_table[s];
            if (e.state == kFree) return -1;
            if (e.state == kUsed && e.key == key) return static_cast<int>(s);
        }
        return -1;
    }
    void Rehash(unsigned int slots) {
        Entry* old = m_table;
        unsigned int oldSize = m_size;
        Init(slots);
        for (unsigned int i = 0; i < oldSize; ++i) {
            Entry& e = old[i];
            if (e.state != kUsed) continue;
            V* v = Insert(e.key);
            *v = std::move(e.data);
            e.key.~K();
            e.data.~V();
        }
        ::operator delete(static_cast<void*>(old));
    }

    Entry* m_table = nullptr;
    unsigned int m_size = 0;
    unsigned int m_used = 0;
    unsigned int m_deleted = 0;
};

template <class K, class V> using zCSparseArrayIterator = typename zCSparseArray<K, V>::Iterator;

// ---- data caches -----------------------------------------------------------------------

// Base of every per-object data cache; each cache sits on one global list.
class zCCacheBase {
public:
    zCCacheBase();
    virtual ~zCCacheBase();
    zCCacheBase(const zCCacheBase&) = delete;
    zCCacheBase& operator=(const zCCacheBase&) = delete;

    // Frees the entries whose last use lies more than the age limit behind.
    virtual void PurgeCache() = 0;
    // Frees every entry.
    virtual void ClearCache() = 0;

    // Frame counter of all caches.
    static int s_currentFrame;
    // Once per frame: purges the next cache of the list (round robin), then advances the frame.
    static void S_PurgeCaches();
    // Clears every cache.
    static void S_ClearCaches();

private:
    zCCacheBase* m_nextCache = nullptr;
    static zCCacheBase* s_first;
    static zCCacheBase* s_purgeNext;
};

// A pair of 32-bit values compared as a pair, for caches keyed by two numbers.
struct zCCacheIndex {
    std::uint32_t index[2] = {0, 0};
    zCCacheIndex() = default;
    zCCacheIndex(std::uint32_t a, std::uint32_t b) : index{a, b} {}
    friend bool operator==(const zCCacheIndex& a, const zCCacheIndex& b) {
        return a.index[0] == b.index[0] && a.index[1] == b.index[1];
    }
};

// Heap objects V keyed by K, created with the key on first access and stamped with the frame
// of their last use; the purge frees those unused for longer than the age limit.
template <class K, class V> class zCCache : public zCCacheBase {
public:
    zCCache(unsigned int slots, int maxAge) : m_table(slots), m_maxAge(maxAge) {}
    ~zCCache() override { ClearCache(); }

    // Finds or creates (new V(key)) the entry of key and stamps it.
    V& operator[](const K& key) {
        Slot* s = m_table.Search(key);
        if (!s) {
            s = m_table.Insert(key);
            s->obj = new V(key);
        }
        s->lastFrame = s_currentFrame;
        return *s->obj;
    }
    // The entry of key without creating or stamping it, or null.
    V* Peek(const K& key) const {
        Slot* s = m_table.Search(key);
        return s ? s->obj : nullptr;
    }
    // Removing a key frees its entry.
    void Remove(const K& key) {
        if (Slot* s = m_table.Search(key)) {
            delete s->obj;
            m_table.Delete(key);
        }
    }
    unsigned int GetNumEntries() const { return m_table.GetNumUsed(); }
    int GetMaxAge() const { return m_maxAge; }

    void PurgeCache() override {
        // collect first: deleting while iterating would skip entries
        zCArray<K> old;
        typename zCSparseArray<K, Slot>::Iterator it(m_table);
        for (; it.IsValid(); it.Next())
            if (s_currentFrame - it.GetData().lastFrame > m_maxAge && MayPurge(it.GetKey(), *it.GetData().obj))
                old.InsertEnd(it.GetKey());
        for (int i = 0; i < old.GetNum(); ++i) Remove(old[i]);
    }
    void ClearCache() override {
        typename zCSparseArray<K, Slot>::Iterator it(m_table);
        for (; it.IsValid(); it.Next()) delete it.GetData().obj;
        m_table.Clear();
    }

protected:
    // zCCacheAsk's test; a plain cache purges every old entry.
    virtual bool MayPurge(const K&, V&) { return true; }

private:
    struct Slot {
        V* obj = nullptr;
        int lastFrame = 0;
    };
    zCSparseArray<K, Slot> m_table;
    int m_maxAge;
};

// A cache whose purge frees an old entry only when the instance's test allows it.
template <class K, class V> class zCCacheAsk : public zCCache<K, V> {
public:
    using Test = std::function<bool(const K& key, V& value)>;
    zCCacheAsk(unsigned int slots, int maxAge, Test test) : zCCache<K, V>(slots, maxAge), m_test(std::move(test)) {}

protected:
    bool MayPurge(const K& key, V& value) override { return !m_test || m_test(key, value); }

private:
    Test m_test;
};

// ---- zQUEUE ----------------------------------------------------------------------------

// FIFO ring of slots (element pointer and an empty mark), starting with one slot; a push
// into a full ring inserts 11 empty slots after the write slot.
template <class T> class zQUEUE {
public:
    zQUEUE() {
        m_read = m_write = new Slot();
        m_read->next = m_read;
    }
    zQUEUE(const zQUEUE&) = delete;
    zQUEUE& operator=(const zQUEUE&) = delete;
    // Frees the slots, not the elements.
    ~zQUEUE() {
        Slot* s = m_read->next;
        while (s != m_read) {
            Slot* n = s->next;
            delete s;
            s = n;
        }
        delete m_read;
    }

    void Push(T* element) {
        if (!m_write->empty) {
            if (m_write->next == m_read) {
                for (int i = 0; i < 11; ++i) {
                    Slot* s = new Slot();
                    s->next = m_write->next;
                    m_write->next = s;
                }
                m_slots += 11;
            }
            m_write = m_write->next;
        }
        m_write->element = element;
        m_write->empty = false;
        ++m_count;
    }
    // The oldest element, or null when the queue is empty.
    T* Pop() {
        if (m_read->empty) return nullptr;
        T* e = m_read->element;
        m_read->element = nullptr;
        m_read->empty = true;
        --m_count;
        if (m_read != m_write) m_read = m_read->next;
        return e;
    }
    T* Peek() const { return m_read->empty ? nullptr : m_read->element; }
    int GetNum() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int GetNumSlots() const { return m_slots; }

private:
    struct Slot {
        T* element = nullptr;
        bool empty = true;
        Slot* next = nullptr;
    };
    Slot* m_read;
    Slot* m_write;
    int m_count = 0;
    int m_slots = 1;
};

// ---- insertionsort ---------------------------------------------------------------------

// Sorts num elements of width bytes in place with cmp (qsort-style). Elements of up to 24
// bytes are sorted by insertion with a bounded number of moves per element; with flag set,
// spending the budget falls back to quicksort (flag 0: insertion to the end). Larger
// elements always take quicksort. Insertion keeps equal elements in order.
void insertionsort(void* base, std::size_t num, std::size_t width, int (*cmp)(const void*, const void*), int flag);
