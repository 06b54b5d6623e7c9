/*
 * Keeps the registry of class definitions and the bookkeeping of the objects made from them.
 * Definitions add themselves during static initialisation; the first lookup after a change sorts
 * them, links each to its base and numbers them. Creating and deleting objects updates the class's
 * living count and, for classes with a shared class in their base chain, object lists and name
 * tables guarded by the one registry lock. Objects are reference counted, and an open read hold
 * can put off their deletion until it ends. Copying an object runs it through a binary archive in
 * memory, and the factory at the end makes engine objects through replaceable function pointers.
 */
#include "engine/base/zObject.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zChecksum.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The registry lives on the heap and is never destroyed, so class definitions and objects that
// die during static destruction can still unregister.
struct zCClassRegistry {
    // Guards defs and byName, and also the hashTable and objectList of every class. It is not
    // recursive: code that holds it must not call EnsureFinal or anything that does, such as
    // GetBaseClassDef, since that may take it again.
    std::mutex lock;
    std::vector<zCClassDef*> defs; // sorted by name once final
    std::unordered_map<std::string, zCClassDef*> byName;
    std::atomic<bool> dirty{true};

    static void AddLiving(zCClassDef* cd, int n) {
        cd->numLivingObjects.fetch_add(n, std::memory_order_relaxed);
    }

    static zCClassRegistry& Get() {
        // Built on the first call, so a class definition in any source file can register itself
        // whatever order the files' statics are initialised in.
        static zCClassRegistry* registry = new zCClassRegistry;
        return *registry;
    }

    // Classes are registered during static initialisation only, so once final the fields that
    // Finalize fills are read without the lock.
    void EnsureFinal() {
        // The acquire pairs with the release store at the end of Finalize: a thread that reads
        // false here also sees the links, ids and sums written before it. The test is repeated
        // under the lock because another thread may have finished the work in the meantime.
        if (!dirty.load(std::memory_order_acquire)) return;
        std::vector<zSTRING> faults;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (dirty.load(std::memory_order_relaxed)) Finalize(faults);
        }
        // Reported only after the lock is released, so an error handler that looks up a class does
        // not block on it.
        for (const zSTRING& f : faults)
            zerr.Fault(f);
    }

    void Finalize(std::vector<zSTRING>& faults) {
        // Stable, so definitions with the same name stay in registration order and the first one
        // registered is the one byName keeps.
        std::stable_sort(defs.begin(), defs.end(), [](const zCClassDef* a, const zCClassDef* b) {
            return a->className.View() < b->className.View();
        });
        byName.clear();
        for (std::size_t i = 0; i < defs.size(); ++i) {
            zCClassDef* d = defs[i];
            // The id is just the position in name order and changes with the set of classes: with
            // A, B and C registered, B has id 1, and adding AB makes it 2. It must not be kept
            // across a change of the registry.
            d->classID = static_cast<std::uint16_t>(i);
            if (!byName.emplace(d->className.ToStdString(), d).second)
                faults.push_back("D: OBJ: class '" + d->className + "' is registered twice");
        }
        for (zCClassDef* d : defs) {
            // Cleared first because Finalize can run more than once, and a link from an earlier
            // run may no longer hold.
            d->baseClassDef = nullptr;
            if (d->baseClassName.IsEmpty() || d->baseClassName == "NULL") continue;
            auto it = byName.find(d->baseClassName.ToStdString());
            // A class naming itself as its base is treated like one with an unknown base: it is
            // reported and becomes a root.
            if (it == byName.end() || it->second == d)
                faults.push_back("D: OBJ: base class '" + d->baseClassName + "' of class '" + d->className +
                                 "' is not registered");
            else
                d->baseClassDef = it->second;
        }
        for (zCClassDef* d : defs) {
            // a chain longer than the registry is a loop in the base names: cut it here
            std::vector<zCClassDef*> chain;
            for (zCClassDef* c = d; c; c = c->baseClassDef) {
                // With two classes A and B naming each other, the walk from A collects A, B, A;
                // three entries exceed the two classes, so A loses its base. The later walk from B
                // then ends at A. A class that merely leads into a loop is cut off from its base
                // as well.
                if (chain.size() > defs.size()) {
                    faults.push_back("D: OBJ: the base classes of '" + d->className + "' form a loop");
                    d->baseClassDef = nullptr;
                    chain.assign(1, d);
                    break;
                }
                chain.push_back(c);
            }
            // The sum runs from the root down to the class itself, taking each version low byte
            // first (0x0102 gives 0x02, 0x01). A new version in a base class therefore changes the
            // sum of every class derived from it.
            std::uint16_t crc = 0;
            d->sharedInChain = d->transientInChain = false;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const std::uint8_t bytes[2] = {static_cast<std::uint8_t>((*it)->archiveVersion & 0xFF),
                                               static_cast<std::uint8_t>((*it)->archiveVersion >> 8)};
                crc = zCChecksum16::GetBufferCRC16(bytes, 2, crc);
                if ((*it)->classFlags & zCLASS_FLAG_SHARED) d->sharedInChain = true;
                if ((*it)->classFlags & zCLASS_FLAG_TRANSIENT) d->transientInChain = true;
            }
            d->archiveVersionSum = crc;
        }
        // Must stay the last step: once this is visible, other threads read the fields above
        // without the lock.
        dirty.store(false, std::memory_order_release);
    }

    // Calls f for every shared class from cd up to its root (registry final).
    template <class F> static void ForSharedInChain(zCClassDef* cd, F&& f) {
        for (zCClassDef* c = cd; c; c = c->baseClassDef)
            if (c->classFlags & zCLASS_FLAG_SHARED) f(c);
    }
};

namespace {

zCClassRegistry& Reg() {
    return zCClassRegistry::Get();
}

template <class F> void ForSharedInChain(zCClassDef* cd, F&& f) {
    zCClassRegistry::ForSharedInChain(cd, f);
}

} // namespace

// ---- zCClassDefList -------------------------------------------------------------------

int zCClassDefList::GetNum() const {
    Reg().EnsureFinal();
    std::lock_guard<std::mutex> guard(Reg().lock);
    return static_cast<int>(Reg().defs.size());
}

zCClassDef* zCClassDefList::GetSafe(int index) const {
    Reg().EnsureFinal();
    int num;
    {
        std::lock_guard<std::mutex> guard(Reg().lock);
        num = static_cast<int>(Reg().defs.size());
        if (index >= 0 && index < num) return Reg().defs[static_cast<std::size_t>(index)];
    }
    // Outside the lock, which is why num was copied while it was held.
    zerr.Fault("D: OBJ: class id " + zSTRING(index) + " is outside the class registry (" + zSTRING(num) +
               " classes)");
    return nullptr;
}

zCClassDefList zCClassDef::classDefList;

// ---- zCClassDef -----------------------------------------------------------------------

zCClassDef::zCClassDef(const zSTRING& name, const zSTRING& baseName, zTCreateInstanceFunc create,
                       std::size_t size, std::uint32_t flags, std::uint16_t version,
                       const zSTRING& scriptName)
    : className(name), baseClassName(baseName), scriptClassName(scriptName), createFunc(create),
      classSize(size), classFlags(flags), archiveVersion(version) {
    std::lock_guard<std::mutex> guard(Reg().lock);
    Reg().defs.push_back(this);
    // Sends the next lookup through Finalize again, as the new class may shift ids and may be the
    // base another class was waiting for.
    Reg().dirty.store(true, std::memory_order_release);
}

zCClassDef::~zCClassDef() {
    std::lock_guard<std::mutex> guard(Reg().lock);
    auto& defs = Reg().defs;
    defs.erase(std::remove(defs.begin(), defs.end(), this), defs.end());
    // Keeps derived classes from pointing at a definition that is gone. byName may still hold it,
    // but the dirty flag set below makes the next EnsureFinal rebuild that map before it is
    // searched.
    for (zCClassDef* d : defs)
        if (d->baseClassDef == this) d->baseClassDef = nullptr;
    Reg().dirty.store(true, std::memory_order_release);
}

zCClassDef* zCClassDef::GetBaseClassDef() const {
    Reg().EnsureFinal();
    return baseClassDef;
}

bool zCClassDef::IsTransient() const {
    Reg().EnsureFinal();
    return transientInChain;
}

std::uint16_t zCClassDef::GetArchiveVersionSum() const {
    Reg().EnsureFinal();
    return archiveVersionSum;
}

std::uint16_t zCClassDef::GetClassID() const {
    Reg().EnsureFinal();
    return classID;
}

zCObject* zCClassDef::CreateNewInstanceID(std::uint16_t id) {
    zCClassDef* def = classDefList.GetSafe(id);
    return def ? def->CreateNewInstance() : nullptr;
}

// ---- bulk counting -------------------------------------------------------------------
// New objects of one class made in a bulk stretch on this thread, not yet in the class's
// count (a locked add per object costs more than the rest of making a small one).
namespace {

constexpr int kBulkBatch = 256; // most a count lags behind on other threads

// Plain, so that objects deleted while the thread ends still find it.
struct zTBulkPending {
    zCClassDef* cd;
    int n;
    // Safe to repeat: n is zeroed, so no object is counted twice. The class stays in cd and
    // further objects of it can go on filling the batch.
    void Flush() {
        if (n) zCClassRegistry::AddLiving(cd, n);
        n = 0;
    }
};
thread_local zTBulkPending tBulk{};

// Counts what is left when the thread ends.
struct zTBulkAtExit {
    bool armed = false;
    ~zTBulkAtExit() { tBulk.Flush(); }
};
thread_local zTBulkAtExit tBulkAtExit;

} // namespace

void zCClassDef::FlushBulkCount() {
    tBulk.Flush();
}

int zCClassDef::GetNumLivingObjects() const {
    const int n = numLivingObjects.load(std::memory_order_relaxed);
    // After 600 objects made in one bulk stretch, 512 have been flushed in two batches and 88 are
    // pending: this thread gets 600, another one 512.
    return tBulk.cd == this ? n + tBulk.n : n;
}

zCObject* zCClassDef::SearchHashTable(const zSTRING& name) const {
    std::lock_guard<std::mutex> guard(Reg().lock);
    // SetObjectName stores names in upper case, while name is looked up as given. The result
    // carries no added reference.
    auto it = hashTable.find(name);
    return it == hashTable.end() ? nullptr : it->second;
}

int zCClassDef::SearchObject(const zCObject* object) const {
    std::lock_guard<std::mutex> guard(Reg().lock);
    for (int i = 0; i < objectList.GetNum(); ++i)
        if (objectList[i] == object) return i;
    return -1;
}

void zCClassDef::ObjectCreated(zCObject* object, zCClassDef* cd) {
    if (!cd) return;
    Reg().EnsureFinal();
    if (!cd->sharedInChain) {
        zTBulkPending& b = tBulk;
        if (s_bulkDepth > 0) {
            // Only one class can be pending per thread, so the previous one's count is flushed
            // before cd changes. Alternating between two classes in a bulk stretch thus flushes on
            // each object.
            if (b.cd != cd) {
                b.Flush();
                b.cd = cd;
                // Nothing reads this flag. The write counts as a use of the thread_local object,
                // which ensures that it is set up and its destructor makes the last flush when the
                // thread ends.
                tBulkAtExit.armed = true;
            }
            if (++b.n >= kBulkBatch) b.Flush();
            return;
        }
        cd->numLivingObjects.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    cd->numLivingObjects.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(Reg().lock);
    // The object goes into the list of each class in the chain that has the shared flag itself, so
    // a class without the flag adds its objects only to its flagged bases. Coming from
    // AllocObject, the constructor has not run yet: store the address, but read nothing through
    // it.
    ForSharedInChain(cd, [&](zCClassDef* c) { c->objectList.InsertEnd(object); });
}

void zCClassDef::ObjectDeleted(zCObject* object, zCClassDef* cd) {
    if (!cd) return;
    Reg().EnsureFinal();
    // The object may come from another thread; the total still holds, because the count plus the
    // pending numbers of all threads is what falls by one.
    if (zTBulkPending& b = tBulk; b.cd == cd && b.n > 0)
        --b.n; // made on this thread and not yet counted
    else
        cd->numLivingObjects.fetch_sub(1, std::memory_order_relaxed);
    if (!cd->sharedInChain) return;
    std::lock_guard<std::mutex> guard(Reg().lock);
    ForSharedInChain(cd, [&](zCClassDef* c) {
        // recent objects die first more often than old ones
        for (int i = c->objectList.GetNum() - 1; i >= 0; --i)
            if (c->objectList[i] == object) {
                c->objectList.RemoveOrderIndex(i);
                break;
            }
    });
}

void* zCClassDef::AllocObject(std::size_t size, zCClassDef* cd) {
    void* p = ::operator new(size);
    ObjectCreated(static_cast<zCObject*>(p), cd);
    return p;
}

void zCClassDef::FreeObject(void* p, zCClassDef* cd) {
    if (!p) return;
    // Must come before the storage is freed: another thread could otherwise get the same address
    // for a new object while the old entry is still listed.
    ObjectDeleted(static_cast<zCObject*>(p), cd);
    ::operator delete(p);
}

void zCClassDef::EndStartup() {
    // Forces a full rebuild even if an earlier lookup has already finalised the registry.
    Reg().dirty.store(true, std::memory_order_release);
    Reg().EnsureFinal();
}

zCClassDef* zCClassDef::GetClassDef(const zSTRING& name) {
    Reg().EnsureFinal();
    std::lock_guard<std::mutex> guard(Reg().lock);
    auto it = Reg().byName.find(name.ToStdString());
    return it == Reg().byName.end() ? nullptr : it->second;
}

zCClassDef* zCClassDef::GetClassDefTypeInsensitive(const zSTRING& name) {
    Reg().EnsureFinal();
    std::lock_guard<std::mutex> guard(Reg().lock);
    for (zCClassDef* d : Reg().defs) {
        // Equal lengths are needed for the loop below, which uses one index for both strings.
        if (d->className.Length() != name.Length()) continue;
        bool same = true;
        for (int i = 0; i < name.Length() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(d->className.ToChar()[i])) ==
                   std::toupper(static_cast<unsigned char>(name.ToChar()[i]));
        if (same) return d;
    }
    return nullptr;
}

// ---- zCObject -------------------------------------------------------------------------

zCClassDef zCObject::classDef("zCObject", "NULL", nullptr, sizeof(zCObject), 0, 0, zSTRING());

zCObject::zCObject() = default;

zCObject::~zCObject() {
    // nameClass was stored when the name was set. Asking for the class here would not do, as the
    // derived part is already destroyed and a virtual call would answer for zCObject.
    if (!nameClass || objectName.IsEmpty()) return;
    std::lock_guard<std::mutex> guard(Reg().lock);
    ForSharedInChain(nameClass, [&](zCClassDef* c) {
        auto it = c->hashTable.find(objectName);
        if (it != c->hashTable.end() && it->second == this) c->hashTable.erase(it);
    });
}

void zCObject::Archive(zCArchiver&) {}
void zCObject::Unarchive(zCArchiver&) {}

// While its read hold is open, an object counts as having one reference more. A count falling from
// 1 to 0 then returns 1 and leaves the object to the hold; without an open hold the object is
// deleted here and 0 returned.
int zCObject::Release() {
    const int n = --refCtr;
    if (n <= 0) {
        if (readHold) {
            if (HandToReadHold()) return n + 1; // the read deletes it when it ends
            // its read gave it out again before it ended: that reference's release deletes it
            if (const int now = refCtr.load(); now > 0) return now;
        }
        delete this;
        return n;
    }
    return readHold ? n + ReadHoldCount(readHold) : n;
}

// ---- read holds ------------------------------------------------------------------------
namespace {

struct zTReadHolds {
    struct Open {
        std::uint64_t id;
        // objects handed over: +1 each time the count fell to 0, -1 each time the read gave
        // one out again; in the order they were first handed over
        std::vector<std::pair<zCObject*, int>> handed;
        // Maps an object to its index in handed; an index stays valid when that vector grows, a
        // pointer would not.
        std::unordered_map<zCObject*, std::size_t> at;
        void Add(zCObject* o, int d) {
            auto [it, fresh] = at.try_emplace(o, handed.size());
            if (fresh) handed.emplace_back(o, 0);
            handed[it->second].second += d;
        }
    };
    std::mutex lock;
    std::uint64_t next = 1;
    std::vector<Open> open;
    // the oldest open hold: every id below it is closed (checked without the lock)
    std::atomic<std::uint64_t> oldest{UINT64_MAX};

    Open* Find(std::uint64_t id) {
        for (Open& o : open)
            if (o.id == id) return &o;
        return nullptr;
    }
    void UpdateOldest() {
        std::uint64_t m = UINT64_MAX;
        for (const Open& o : open)
            m = std::min(m, o.id);
        // With no hold open this stores UINT64_MAX, so every id compares as closed. With holds 3
        // and 5 open it stores 3: id 2 is ruled out without the lock, while id 4 still needs the
        // search.
        oldest.store(m, std::memory_order_release);
    }
};

// Never destroyed: objects may be released while the program ends.
zTReadHolds& ReadHolds() {
    static zTReadHolds* holds = new zTReadHolds;
    return *holds;
}

} // namespace

std::uint64_t zCObject::BeginReadHold() {
    zTReadHolds& h = ReadHolds();
    std::lock_guard<std::mutex> guard(h.lock);
    const std::uint64_t id = h.next++;
    h.open.push_back({id, {}, {}});
    h.UpdateOldest();
    return id;
}

void zCObject::EndReadHold(std::uint64_t hold) {
    zTReadHolds& h = ReadHolds();
    std::vector<zCObject*> dead;
    {
        std::lock_guard<std::mutex> guard(h.lock);
        for (std::size_t i = 0; i < h.open.size(); ++i) {
            // A sum of 1 means the last event was a fall to 0, so the object is dead. Handed over
            // and given out again gives 0, and handed over once more gives 1.
            if (h.open[i].id != hold) continue;
            // the ones given out again are alive; their last release deletes them now
            for (const auto& [o, n] : h.open[i].handed)
                if (n > 0) dead.push_back(o);
            h.open.erase(h.open.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        h.UpdateOldest();
    }
    // Deleted without the lock, because a destructor may release further objects and Release can
    // take this same lock.
    for (zCObject* o : dead)
        delete o;
}

void zCObject::ReadHoldRevived(zCObject* object) {
    zTReadHolds& h = ReadHolds();
    std::lock_guard<std::mutex> guard(h.lock);
    // Only the sum matters, so this may arrive before the matching hand-over from another thread:
    // -1 then +1 still ends at 0. Once the hold has ended there is nothing to correct.
    if (zTReadHolds::Open* o = h.Find(object->readHold)) o->Add(object, -1);
}

int zCObject::ReadHoldCount(std::uint64_t hold) {
    zTReadHolds& h = ReadHolds();
    if (hold < h.oldest.load(std::memory_order_acquire)) return 0;
    std::lock_guard<std::mutex> guard(h.lock);
    return h.Find(hold) ? 1 : 0;
}

bool zCObject::HandToReadHold() {
    zTReadHolds& h = ReadHolds();
    if (readHold < h.oldest.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> guard(h.lock);
    zTReadHolds::Open* o = h.Find(readHold);
    if (!o) return false;
    o->Add(this, +1);
    return true;
}

int zCObject::SetObjectName(const zSTRING& name) {
    zSTRING upper(name);
    upper.Upper();
    zCClassDef* cd = _GetClassDef();
    Reg().EnsureFinal();
    // Without a shared class in the chain the name is just stored: it need not be unique and
    // enters no table.
    if (!cd || !cd->sharedInChain) {
        objectName = upper;
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(Reg().lock);
        if (upper == objectName && nameClass == cd) return 1;
        bool taken = false;
        // Every table is checked before any is changed, so a refused name leaves the object
        // registered under its old one. An empty name is not checked and takes the object out of
        // the tables.
        if (!upper.IsEmpty())
            ForSharedInChain(cd, [&](zCClassDef* c) {
                auto it = c->hashTable.find(upper);
                if (it != c->hashTable.end() && it->second != this) taken = true;
            });
        if (!taken) {
            // The old entries are found through objectName and nameClass, so they must go before
            // either is overwritten.
            if (nameClass && !objectName.IsEmpty())
                ForSharedInChain(nameClass, [&](zCClassDef* c) {
                    auto it = c->hashTable.find(objectName);
                    if (it != c->hashTable.end() && it->second == this) c->hashTable.erase(it);
                });
            objectName = upper;
            nameClass = upper.IsEmpty() ? nullptr : cd;
            if (nameClass) ForSharedInChain(cd, [&](zCClassDef* c) { c->hashTable[upper] = this; });
            return 1;
        }
    }
    zerr.Warning("D: OBJ: SetObjectName() on shared object class '" + cd->GetClassName() +
                 "' failed: object with that name already exists! " + upper);
    return 0;
}

// The copy holds what the object's Archive writes and Unarchive reads back; a member those leave
// out keeps the value the new instance started with. On success the caller owns the returned
// reference.
zCObject* zCObject::CreateCopy() {
    zCClassDef* cd = _GetClassDef();
    zCObject* copy = cd ? cd->CreateNewInstance() : nullptr;
    if (!copy) return nullptr;
    zCArchiver* out = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 1, 0);
    if (!out) {
        copy->Release();
        return nullptr;
    }
    out->WriteObject(this);
    out->Close();
    zCBuffer* buffer = out->GetBuffer();
    buffer->SetPos(0);
    zCArchiver* in = zarcFactory.CreateArchiverRead(buffer, 0);
    if (in) {
        in->ReadObject(copy);
        in->Close();
        in->Release();
    }
    // Not before the reading is over, since the buffer being read was obtained from this archiver.
    out->Release();
    if (!in) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

int zCObject::CheckInheritance(const zCClassDef* base, const zCClassDef* cls) {
    if (!base || !cls) return 0;
    // A class counts as inheriting from itself, as the walk starts at cls.
    for (const zCClassDef* c = cls; c; c = c->GetBaseClassDef())
        if (c == base) return 1;
    return 0;
}

void zCObject::GetMemStats(int& numObjects, int& numBytes, const zCClassDef* classDef) {
    Reg().EnsureFinal();
    std::vector<zCClassDef*> defs;
    {
        std::lock_guard<std::mutex> guard(Reg().lock);
        // Copied so that the loop below runs unlocked: CheckInheritance reaches EnsureFinal, which
        // may need the lock.
        defs = Reg().defs;
    }
    long long count = 0, bytes = 0;
    for (zCClassDef* d : defs) {
        if (classDef && !CheckInheritance(classDef, d)) continue;
        // An object is counted under its own class only, so adding up a base and its derived
        // classes counts none twice. Ten living objects of a 48-byte class add 480 bytes, without
        // memory they allocate themselves.
        const long long n = d->GetNumLivingObjects();
        count += n;
        bytes += n * static_cast<long long>(d->classSize);
    }
    numObjects = static_cast<int>(count);
    numBytes = static_cast<int>(std::min<long long>(bytes, 0x7FFFFFFF));
}

void zCObject::PrintClassHierarchy(int indent, const zCClassDef* parent) {
    Reg().EnsureFinal();
    std::vector<zCClassDef*> children;
    {
        std::lock_guard<std::mutex> guard(Reg().lock);
        for (zCClassDef* d : Reg().defs)
            if (d->baseClassDef == parent) children.push_back(d);
    }
    for (zCClassDef* d : children) {
        zSTRING line = "D: " + Spaces(2 * indent) + d->GetClassName() +
                       " (living: " + zSTRING(d->GetNumLivingObjects()) +
                       ", size: " + zSTRING(static_cast<int>(d->GetClassSize())) +
                       ", version: " + zSTRING(static_cast<int>(d->GetArchiveVersion()));
        if (d->IsAbstract()) line += ", abstract";
        if (d->IsShared()) line += ", shared";
        // Tests the class's own flag, whereas IsTransient also answers true for a flag inherited
        // from a base.
        if (d->GetClassFlags() & zCLASS_FLAG_TRANSIENT) line += ", transient";
        zerr.Message(line + ")");
        if (indent < 64) PrintClassHierarchy(indent + 1, d);
    }
}

// ---- zCObjectFactory ------------------------------------------------------------------

zCLASS_DEFINITION(zCObjectFactory, zCObject, 0, 0);

zFILE* zCObjectFactory::CreateZFile(const zSTRING& path) {
    return new zFILE_VDFS(path);
}

// These null values are constants set before any code runs, so a function installed by another
// file's static initialiser is not overwritten. Until one is installed, the matching Create
// function returns null.
zCEventManager* (*zCObjectFactory::s_createEventManager)(zCVob*) = nullptr;
zCWorld* (*zCObjectFactory::s_createWorld)() = nullptr;
zCNetVobControl* (*zCObjectFactory::s_createNetVobControl)(zCVob*) = nullptr;
zCWaypoint* (*zCObjectFactory::s_createWaypoint)() = nullptr;
zCWay* (*zCObjectFactory::s_createWay)() = nullptr;

zCWorld* zCObjectFactory::CreateWorld() {
    return s_createWorld ? s_createWorld() : nullptr;
}

zCWaypoint* zCObjectFactory::CreateWaypoint() {
    return s_createWaypoint ? s_createWaypoint() : nullptr;
}

zCWay* zCObjectFactory::CreateWay() {
    return s_createWay ? s_createWay() : nullptr;
}

zCEventManager* zCObjectFactory::CreateEventManager(zCVob* host) {
    return s_createEventManager ? s_createEventManager(host) : nullptr;
}

// Statics in one file are initialised from top to bottom; keep this below zCObject::classDef, so
// that the root class is registered before the factory object is made.
zCObjectFactory* zfactory = new zCObjectFactory;
