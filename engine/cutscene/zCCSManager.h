#pragma once
// zCCSManager: the cutscene service of a game session. It owns the output-unit library (every
// spoken line, read from "ou.bin" or "ou.csl" in the output-unit directory) with its cursor and
// the list of running standard-voice modules; it makes a cutscene player for every world and
// keeps the list of its players; it makes the running contexts of cutscenes and output units;
// and it keeps the history pool, one entry per cutscene ever started, found by the cutscene's
// upper-case file name, which decides how often a cutscene may run in all, per game hour or per
// game day. Save games hold the pool ("savedat.sav"). It also makes the properties of a new
// cutscene and the editing tools' event messages (none in the engine; the game's manager makes
// its own) and keeps their list of short commands. Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCCSBlock;
class zCCSCutsceneContext;
class zCCSLib;
class zCCSPlayer;
class zCCSPoolItem;
class zCCSProps;
class zCEventMessage;
class zCWorld;

class zCCSManager : public zCObject {
    zCLASS_DECLARATION(zCCSManager)
public:
    // The library's files, selected by the flags of LibLoad and LibStore.
    enum : int { zLIB_ASCII = 1, zLIB_BINARY = 2, zLIB_BOTH = 3 };

    // An empty library, not loaded; [INTERNAL] cutscenesDisabled switches playing off.
    zCCSManager();
    // Releases the pool, the players still listed and the library.
    ~zCCSManager() override;

    // The message of the command list's entry index (one reference), or null.
    virtual zCEventMessage* CreateMessage(int index);
    // The message of a spoken line (one reference), or null.
    virtual zCEventMessage* CreateOuMessage();
    // New properties (one reference): a zCCSProps here.
    virtual zCCSProps* CreateProperties();
    // The world's new player (the caller keeps the one reference; the list holds another).
    virtual zCCSPlayer* CreateCutscenePlayer(zCWorld* world);
    // The player leaves the list (its reference released).
    virtual void RemoveCutscenePlayer(zCCSPlayer* player);

    // ---- the output-unit library (each access but LibGetNext loads it first) ----
    virtual int LibIsLoaded();
    // The unit of the slot (null when empty or not a slot); the cursor goes there.
    virtual zCCSBlock* LibGet(int index);
    // The first / next non-empty slot's unit, its index into index (kept when none); null at
    // the end. One cursor: iterations do not nest. LibGetNext loads nothing.
    virtual zCCSBlock* LibGetFirst(int& index);
    virtual zCCSBlock* LibGetFirst();
    virtual zCCSBlock* LibGetNext(int& index);
    virtual zCCSBlock* LibGetNext();
    // Appends the unit (one reference added); its index stays valid.
    virtual int LibAddOU(zCCSBlock* unit);
    // Removes the unit; the later units move down one index.
    virtual void LibDelOU(int index);
    // Empties the unit's slot; the other indexes stay.
    virtual void LibNullOU(int index);
    // Reads the library: "ou.bin" (zLIB_BINARY), else "ou.csl" (zLIB_ASCII), which also writes
    // "ou.bin" when it was asked for. A library without a readable file is empty and loaded.
    virtual void LibLoad(int flags);
    // Writes the loaded library to the selected files (each replaced whole or left as it was).
    virtual void LibStore(int flags);
    // The index of the unit of that token, or -1.
    virtual int LibValidateOU(const zSTRING& token);
    // 1 when the index names a unit.
    virtual int LibValidateOU(int index);
    // The standard-voice module of a unit: the third word of an "SVM_" token; else empty.
    virtual zSTRING LibGetSvmModuleName(int index);
    // 1 when the unit has a module and it runs.
    virtual int LibIsSvmModuleRunning(int index);
    // 0 when the unit's module runs already; else it runs from now on (a unit without module: 1).
    virtual int LibSvmModuleStart(int index);
    // 0 when the unit's module does not run; else it stops (a unit without module: 1).
    virtual int LibSvmModuleStop(int index);

    // Loads the library unless it is loaded: the session's cutscene set-up calls it.
    void LibForceToLoad();
    zCCSLib* GetLibrary() const { return library; }

    // ---- running contexts (one reference for the caller) ----
    // The context of the cutscene file (name normalised in place), with its history entry;
    // null when the entry refuses it.
    zCCSCutsceneContext* CreateNewCutscene(zSTRING& name);
    // The context of the library's unit, or null; output units have no history entry.
    zCCSCutsceneContext* CreateNewOutputUnit(int index);
    // A cutscene context gets its history entry (unless the entry refuses it) / an output unit
    // its library unit again by its index (restored from a save game). Both return the context.
    zCCSCutsceneContext* InitiateCSwithContext(zCCSCutsceneContext* context);
    zCCSCutsceneContext* InitiateOUwithContext(zCCSCutsceneContext* context);

    // ---- the history pool, by cutscene name (normalised in place: ".CS" added without an
    // extension, upper case); a name without an entry changes nothing and answers 0 ----
    void PoolCountStart(zSTRING& name);
    void PoolCountStop(zSTRING& name);
    int PoolHasFlags(zSTRING& name, int mask);
    void PoolClrFlags(zSTRING& name, int mask);
    void PoolSetFlags(zSTRING& name, int mask);
    // Every start since the entry was made or loaded.
    int PoolNumPlayed(zSTRING& name);
    // 1 allowed, 0 refused, -1 without an entry.
    int PoolAllowedToStart(zSTRING& name);
    int IsDeactivated(zSTRING& name);
    void PoolResetAll();
    void PoolResetByHour();
    void PoolResetByDay();
    // Forgets every entry: a new game starts without the history of the game before it.
    void PoolClear();
    int GetNumOfPoolItems() const { return csPool.GetNum(); }
    zCCSPoolItem* GetPoolItem(int i) const { return i >= 0 && i < csPool.GetNum() ? csPool[i] : nullptr; }

    // ---- the short commands ----
    int GetNumOfShortCom() const { return shortComs.GetNum(); }
    // "NO" (with a warning) for an index out of range.
    zSTRING GetShortCom(int index) const;

    int GetNumOfPlayers() const { return playerList.GetNum(); }

    // The pool, in save games only ("poolCount", "poolItem"i).
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    zCArray<zSTRING> runningSvmModules;
    zCCSLib* library = nullptr; // owned
    int libIterator = 0;

protected:
    virtual void InsertPlayerInList(zCCSPlayer* player);
    virtual void RemovePlayerFromList(zCCSPlayer* player);
    virtual void LibCheckLoaded(int flags);
    // The entry of the name (normalised in place), or null.
    virtual zCCSPoolItem* PoolFindItem(zSTRING& name);
    // The pool takes over the caller's reference.
    virtual void PoolInsertItem(zCCSPoolItem* item);
    void AddCommand(const zSTRING& command) { shortComs.InsertEnd(command); }

    zCArray<zCCSPoolItem*> csPool; // in order of creation, one reference each
    zCArray<zSTRING> shortComs;
    zCArray<zCCSPlayer*> playerList; // one reference each

private:
    // A new pool entry for the context's cutscene with its properties' run behaviour, in the pool.
    zCCSPoolItem* NewPoolItem(zCCSCutsceneContext* ctx);
    // The library file's path in the output-unit directory.
    static zSTRING LibFileName(const char* file);
    // Reads one library file into the library; false when it is missing or damaged.
    bool LibRead(const zSTRING& name, const char* what);
    // Writes the library as one archive file of that mode; false when it could not be written.
    bool LibWrite(const zSTRING& name, int mode);
};
