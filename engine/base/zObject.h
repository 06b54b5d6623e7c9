#pragma once
// The object model: zCObject (reference counted, named, archivable), the class registry entry
// zCClassDef of every persistent class, and the replaceable object factory `zfactory`.
//
// A persistent class puts zCLASS_DECLARATION(cls) in its body and one of the zCLASS_DEFINITION
// macros in its source file. The declaration gives the class its registry entry `classDef`,
// `_GetClassDef`, a creation function and the class-level new/delete that report every heap
// object to the registry (ObjectCreated / ObjectDeleted).
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zCObjectFactory::s_createNetVobControl: the factory's network vob controls to the network
//   library.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

class zCArchiver;
class zCArchiverImpl;
class zCClassDef;
class zCCSManager;
class zCEventManager;
class zCGameInfo;
class zCNetVobControl;
class zCPlayerInfo;
class zCSession;
class zCObject;
class zCVob;
class zCWay;
class zCWaypoint;
class zCWorld;
class zFILE;

// Class flags of a registration.
enum : std::uint32_t {
    zCLASS_FLAG_SHARED = 1, // named objects are entered in the class's name table; living objects are listed
    zCLASS_FLAG_TRANSIENT = 2, // archives store a null object in place of an object of the class
};

using zTCreateInstanceFunc = zCObject* (*)();

// Class-level new/delete that report heap objects of the class to its registry entry.
#define zOBJECT_NEW_DELETE(className)                                                                        \
public:                                                                                                      \
    static void* operator new(std::size_t size) {                                                            \
        return zCClassDef::AllocObject(size, &className::classDef);                                          \
    }                                                                                                        \
    static void operator delete(void* p) {                                                                   \
        zCClassDef::FreeObject(p, &className::classDef);                                                     \
    }

// In the body of a class derived from zCObject. Leaves the access at private.
#define zCLASS_DECLARATION(className)                                                                        \
    zOBJECT_NEW_DELETE(className)                                                                            \
public:                                                                                                      \
    static zCClassDef classDef;                                                                              \
    static zCClassDef* GetStaticClassDef() {                                                                 \
        return &className::classDef;                                                                         \
    }                                                                                                        \
    zCClassDef* _GetClassDef() const override {                                                              \
        return &className::classDef;                                                                         \
    }                                                                                                        \
    static zCObject* _CreateNewInstance();                                                                   \
                                                                                                             \
private:

// In one source file: a class that can be created by name.
#define zCLASS_DEFINITION(className, baseClassName, classFlags, archiveVersion)                              \
    zCObject* className::_CreateNewInstance() {                                                              \
        return new className;                                                                                \
    }                                                                                                        \
    zCClassDef className::classDef(#className, #baseClassName, &className::_CreateNewInstance,               \
                                   sizeof(className), (classFlags), (archiveVersion), zSTRING())

// The same with the name of the script class laid over it.
#define zCLASS_DEFINITION_SCRIPT(className, baseClassName, classFlags, archiveVersion, scriptClass)          \
    zCObject* className::_CreateNewInstance() {                                                              \
        return new className;                                                                                \
    }                                                                                                        \
    zCClassDef className::classDef(#className, #baseClassName, &className::_CreateNewInstance,               \
                                   sizeof(className), (classFlags), (archiveVersion), (scriptClass))

// An abstract class: never created by name (its archive version still counts for the
// checksums of the classes derived from it).
#define zCLASS_DEFINITION_ABSTRACT(className, baseClassName, classFlags, archiveVersion)                     \
    zCObject* className::_CreateNewInstance() {                                                              \
        return nullptr;                                                                                      \
    }                                                                                                        \
    zCClassDef className::classDef(#className, #baseClassName, nullptr, sizeof(className), (classFlags),     \
                                   (archiveVersion), zSTRING())

// The registry sorted by class name; a class's index here is its class id.
class zCClassDefList {
public:
    int GetNum() const;
    // The entry at index, or null (with a fault in the log) when the index lies outside the
    // registry. A bad index is never clamped into another class.
    zCClassDef* GetSafe(int index) const;
    zCClassDef* operator[](int index) const { return GetSafe(index); }
};

// Registry entry of one persistent class. Built during static initialisation; thread-safe.
class zCClassDef {
public:
    // baseClassName "NULL" (or empty) for a root class; createFunc null for an abstract class.
    zCClassDef(const zSTRING& className, const zSTRING& baseClassName, zTCreateInstanceFunc createFunc,
               std::size_t classSize, std::uint32_t classFlags, std::uint16_t archiveVersion,
               const zSTRING& scriptClassName);
    ~zCClassDef();
    zCClassDef(const zCClassDef&) = delete;
    zCClassDef& operator=(const zCClassDef&) = delete;

    const zSTRING& GetClassName() const { return className; }
    const zSTRING& GetBaseClassName() const { return baseClassName; }
    const zSTRING& GetScriptClassName() const { return scriptClassName; }
    // Null for a root class or a base name that names no registered class.
    zCClassDef* GetBaseClassDef() const;
    std::uint32_t GetClassFlags() const { return classFlags; }
    bool IsShared() const { return (classFlags & zCLASS_FLAG_SHARED) != 0; }
    // The class or one of its bases is flagged transient.
    bool IsTransient() const;
    bool IsAbstract() const { return createFunc == nullptr; }
    std::size_t GetClassSize() const { return classSize; }
    std::uint16_t GetArchiveVersion() const { return archiveVersion; }
    // CRC-16 over the archive versions (u16 little-endian) of the root class down to this one.
    std::uint16_t GetArchiveVersionSum() const;
    // Index in the name-sorted registry.
    std::uint16_t GetClassID() const;

    // A new object of this class with one reference, or null for an abstract class.
    zCObject* CreateNewInstance() const { return createFunc ? createFunc() : nullptr; }
    // The same for bulk loads (archive reads): the objects of classes that are not shared made
    // in it are counted in batches per thread. GetNumLivingObjects stays exact on this thread
    // and lags at most a few hundred objects on others until the batch is full, the class
    // changes, FlushBulkCount runs on this thread or the thread ends.
    [[gnu::always_inline]] zCObject* CreateNewInstanceBulk() const {
        if (!createFunc) return nullptr;
        struct Scope {
            Scope() { ++s_bulkDepth; }
            ~Scope() { --s_bulkDepth; }
        } scope;
        return createFunc();
    }
    // Counts this thread's batch now.
    static void FlushBulkCount();
    // A new object of the class with that id, or null (fault) when the id is outside the registry.
    static zCObject* CreateNewInstanceID(std::uint16_t id);

    int GetNumLivingObjects() const;
    // The living object of this class with that object name (exact, upper case), or null. Adds
    // no reference. Only shared classes have names in their table.
    zCObject* SearchHashTable(const zSTRING& name) const;
    // Position of the object in objectList, or -1.
    int SearchObject(const zCObject* object) const;

    // Reported by the class-level new and delete (object not yet built / already destroyed).
    static void ObjectCreated(zCObject* object, zCClassDef* classDef);
    static void ObjectDeleted(zCObject* object, zCClassDef* classDef);
    // The class-level new and delete: memory from the general allocator, reported above.
    static void* AllocObject(std::size_t size, zCClassDef* classDef);
    static void FreeObject(void* p, zCClassDef* classDef);

    // Sorts the registry, links the bases and computes the checksums. Runs once at start-up;
    // a class registered later makes the registry sort itself again on the next lookup.
    static void EndStartup();
    static int GetNum() { return classDefList.GetNum(); }
    // Exact class name.
    static zCClassDef* GetClassDef(const zSTRING& className);
    static zCClassDef* GetClassDefTypeInsensitive(const zSTRING& className);

    static zCClassDefList classDefList;

    // Shared classes: the living objects of the class and its subclasses in creation order.
    // Read directly on the main thread.
    zCArray<zCObject*> objectList;

private:
    friend class zCObject;
    friend struct zCClassRegistry;

    static inline thread_local int s_bulkDepth = 0; // inside CreateNewInstanceBulk on this thread

    zSTRING className; // first member, as callers expect
    zSTRING baseClassName;
    zSTRING scriptClassName;
    zTCreateInstanceFunc createFunc;
    std::size_t classSize;
    std::uint32_t classFlags;
    std::uint16_t archiveVersion;

    // filled by the registry
    zCClassDef* baseClassDef = nullptr;
    std::uint16_t archiveVersionSum = 0;
    std::uint16_t classID = 0;
    bool sharedInChain = false;
    bool transientInChain = false;
    std::atomic<int> numLivingObjects{0};
    std::unordered_map<zSTRING, zCObject*> hashTable;
};

// Root of every persistent and shared engine object. The reference count starts at 1.
class zCObject {
    zOBJECT_NEW_DELETE(zCObject)

public:
    static zCClassDef classDef;
    static zCClassDef* GetStaticClassDef() { return &classDef; }

    zCObject();
    zCObject(const zCObject&) = delete;
    zCObject& operator=(const zCObject&) = delete;

    virtual zCClassDef* _GetClassDef() const { return &classDef; }
    // Writes / reads the object's own entries (each class calls its base first).
    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);
    // Only through Release (or for objects not made with new).
    virtual ~zCObject();

    // Thread-safe. Returns the new count.
    int AddRef() {
        const int n = ++refCtr;
        return readHold ? n + ReadHoldCount(readHold) : n;
    }
    // Deletes the object when the count falls to 0 or below; returns the new count.
    int Release();
    // The references, the one held by the archive read that made the object included while
    // that read is open.
    int GetRefCtr() const {
        const int n = refCtr;
        return readHold ? n + ReadHoldCount(readHold) : n;
    }

    // "" when unnamed.
    const zSTRING& GetObjectName() const { return objectName; }
    // Stores the name upper case; a shared class also enters it in its name table and refuses
    // (returns 0, name unchanged) a name that another living object of the class has.
    int SetObjectName(const zSTRING& name);

    // A new object of this class holding this object's archived state (owned sub-objects are
    // copied too), with one reference; null when the class cannot be created.
    zCObject* CreateCopy();

    // Non-zero when cls is base or derives from it; 0 when either is null.
    static int CheckInheritance(const zCClassDef* base, const zCClassDef* cls);
    // Living heap objects and their bytes: of classDef and the classes derived from it, or of
    // all classes with null.
    static void GetMemStats(int& numObjects, int& numBytes, const zCClassDef* classDef);
    // Logs the class tree below parent (every root class with null).
    static void PrintClassHierarchy(int indent = 0, const zCClassDef* parent = nullptr);

    // Not counting the read's reference (see GetRefCtr).
    std::atomic<int> refCtr{1};

private:
    friend class zCArchiverImpl;

    // An archive read holds one reference to each object it makes until it closes. That
    // reference is not in refCtr, so that closing a read of many objects touches none of them:
    // the object keeps the id of its read's hold, and counts one more reference while the hold
    // is open. An object whose other references all go while the hold is open is handed to the
    // hold and deleted when it ends. Any thread.
    static std::uint64_t BeginReadHold();
    static void EndReadHold(std::uint64_t hold);
    // The read gave out a reference to an object of its hold that had been handed to it.
    static void ReadHoldRevived(zCObject* object);
    // 1 while the hold is open, else 0.
    [[gnu::pure]] static int ReadHoldCount(std::uint64_t hold);
    // True when the hold is open and now owns the object. After it ends no more references
    // come from it, so a count above 0 then means the read gave the object out again.
    bool HandToReadHold();

    zSTRING objectName;
    zCClassDef* nameClass = nullptr; // class whose name tables hold the name
    std::uint64_t readHold = 0;      // set by the read that made the object, before anyone sees it
};

// Factory for engine objects; the game installs its own. Reference counted like every object.
class zCObjectFactory : public zCObject {
    zCLASS_DECLARATION(zCObjectFactory)
public:
    zCObjectFactory() = default;

    // ---- creators in slot order; each new object belongs to the caller ----
    // A new event manager for the vob with one reference for the caller; null while no world
    // library has installed its maker (s_createEventManager).
    virtual zCEventManager* CreateEventManager(zCVob* host);
    // A new, unopened file for the name (relative to the file layer's current directory now),
    // reading plain files first, then the volumes. The caller owns and deletes it. Any thread.
    virtual zFILE* CreateZFile(const zSTRING& path);
    // The engine makes no session of its own, no cutscene manager until the cutscene system
    // is built, and no session records (the shell has them): null.
    virtual zCSession* CreateSession() { return nullptr; }
    virtual zCCSManager* CreateCSManager() { return nullptr; }
    // A new network vob control initialised with the vob (one reference for the caller); null
    // while the network library has installed no maker (s_createNetVobControl).
    virtual zCNetVobControl* CreateNetVobControl(zCVob* vob) {
        return s_createNetVobControl ? s_createNetVobControl(vob) : nullptr;
    }
    virtual zCGameInfo* CreateGameInfo() { return nullptr; }
    virtual zCPlayerInfo* CreatePlayerInfo() { return nullptr; }
    // A new world with one reference; null while the world library has installed no maker.
    virtual zCWorld* CreateWorld();
    // A new waypoint (one reference for the caller) and a new way (owned by the caller) for
    // the waypoint network; null while the world library has installed no makers.
    virtual zCWaypoint* CreateWaypoint();
    virtual zCWay* CreateWay();

    // Set by the world library at start-up: the base runtime does not know the manager class.
    static zCEventManager* (*s_createEventManager)(zCVob* host);
    static zCWorld* (*s_createWorld)();
    static zCWaypoint* (*s_createWaypoint)();
    static zCWay* (*s_createWay)();
    // Set by the network library.
    static zCNetVobControl* (*s_createNetVobControl)(zCVob* vob);
};

// The installed factory; the game replaces it (release the old one first).
extern zCObjectFactory* zfactory;
