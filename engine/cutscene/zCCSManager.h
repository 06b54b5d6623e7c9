#pragma once
// zCCSManager: the cutscene service of a game session. It owns the output-unit library (every
// spoken line, read from "ou.bin" or "ou.csl" in the output-unit directory) with its cursor and
// the list of running standard-voice modules, and makes the properties of a new cutscene and
// the editing tools' event messages (none in the engine; the game's manager makes its own).
// The players, the running contexts and the history pool come with the manager's own work.
// Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCCSBlock;
class zCCSLib;
class zCCSProps;
class zCEventMessage;

class zCCSManager : public zCObject {
public:
    // The library's files, selected by the flags of LibLoad and LibStore.
    enum : int { zLIB_ASCII = 1, zLIB_BINARY = 2, zLIB_BOTH = 3 };

    // An empty library, not loaded.
    zCCSManager();
    ~zCCSManager() override;

    // The message of the command list's entry index (one reference), or null.
    virtual zCEventMessage* CreateMessage(int index);
    // The message of a spoken line (one reference), or null.
    virtual zCEventMessage* CreateOuMessage();
    // New properties (one reference): a zCCSProps here.
    virtual zCCSProps* CreateProperties();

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

    zCArray<zSTRING> runningSvmModules;
    zCCSLib* library = nullptr; // owned
    int libIterator = 0;

protected:
    virtual void LibCheckLoaded(int flags);

private:
    // The library file's path in the output-unit directory.
    static zSTRING LibFileName(const char* file);
    // Reads one library file into the library; false when it is missing or damaged.
    bool LibRead(const zSTRING& name, const char* what);
    // Writes the library as one archive file of that mode; false when it could not be written.
    bool LibWrite(const zSTRING& name, int mode);
};
