/*
 * Hands out cutscene players and running contexts, and keeps the two stores behind them: the
 * history pool and the output-unit library. A cutscene name goes through PoolFindItem, which
 * normalises it in the caller's string; the entry found there, or made by NewPoolItem, is attached
 * to the context. An output unit goes by its index through LibGet, which loads the library on
 * first use. LibGet and the first/next walk share the cursor libIterator, and the voice-module
 * methods move it too, because they call LibGet. A pool entry or player holds one reference for
 * its place in its list, given back when it leaves.
 */
#include "engine/cutscene/zCCSManager.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSBlock.h"

#include <memory>
#include <string>

zCLASS_DEFINITION(zCCSManager, zCObject, 0, 1);

zCCSManager::zCCSManager() : library(new zCCSLib) {
    // The switch is a static of the context class, so it counts for the contexts of the whole
    // program. Without options it is 0 and playing stays on.
    zCCSCutsceneContext::playDisabled = zoptions ? zoptions->ReadBool(zOPT_SEC_INTERNAL, "cutscenesDisabled", 0) : 0;
}

zCCSManager::~zCCSManager() {
    PoolClear();
    // Taken from the end, and each entry leaves the list before its reference is released, so the
    // list never holds a player that may be gone already. A player that someone else still
    // references lives on without a manager.
    while (playerList.GetNum() > 0) {
        zCCSPlayer* player = playerList[playerList.GetNum() - 1];
        playerList.RemoveIndex(playerList.GetNum() - 1);
        if (!player) continue;
        player->SetOwnerManager(nullptr);
        player->Release();
    }
    if (library) library->Release();
    library = nullptr;
}

zCEventMessage* zCCSManager::CreateMessage(int) {
    return nullptr;
}

zCEventMessage* zCCSManager::CreateOuMessage() {
    return nullptr;
}

zCCSProps* zCCSManager::CreateProperties() {
    return new zCCSProps;
}

// ---- players --------------------------------------------------------------------------------

zCCSPlayer* zCCSManager::CreateCutscenePlayer(zCWorld* world) {
    auto* player = new zCCSPlayer;
    player->SetOwnerWorld(world);
    InsertPlayerInList(player);
    return player;
}

void zCCSManager::InsertPlayerInList(zCCSPlayer* player) {
    if (!player) return;
    player->SetOwnerManager(this);
    playerList.InsertEnd(player);
    player->AddRef();
}

void zCCSManager::RemoveCutscenePlayer(zCCSPlayer* player) {
    RemovePlayerFromList(player);
}

void zCCSManager::RemovePlayerFromList(zCCSPlayer* player) {
    if (!player) return;
    // The player loses its manager even when it is not in the list; only the release below depends
    // on the search.
    player->SetOwnerManager(nullptr);
    const int at = playerList.Search(player);
    // only the list's own entry holds a reference
    if (at < 0) return;
    playerList.RemoveIndex(at);
    player->Release();
}

// ---- running contexts -----------------------------------------------------------------------

zCCSPoolItem* zCCSManager::NewPoolItem(zCCSCutsceneContext* ctx) {
    auto* item = new zCCSPoolItem(ctx);
    // A context without properties gets an entry that may run always, with the value 0.
    const int value = ctx->properties ? ctx->properties->runBehaviourValue : 0;
    item->SetRunBehaviour(static_cast<zCCSProps::zTCSRunBehaviour>(
                              ctx->properties ? ctx->properties->runBehaviour : zCCSProps::RUN_ALWAYS),
                          value);
    PoolInsertItem(item);
    return item;
}

zCCSCutsceneContext* zCCSManager::CreateNewCutscene(zSTRING& name) {
    zCCSPoolItem* item = PoolFindItem(name);
    // An existing entry can refuse before a context is built. A name without an entry passes,
    // since its entry is made below.
    if (item && (!item->IsAllowedToPlay() || item->deactivated)) return nullptr;
    auto* ctx = new zCCSCutsceneContext(name);
    if (item) {
        ctx->allowedToPlay = item->IsAllowedToPlay();
    } else {
        // The context must exist first, because the new entry takes its run behaviour from the
        // context's properties.
        item = NewPoolItem(ctx);
    }
    ctx->SetPoolItem(item);
    return ctx;
}

zCCSCutsceneContext* zCCSManager::CreateNewOutputUnit(int index) {
    // The check also loads the library and turns away empty slots, so LibGet below finds a unit.
    if (!LibValidateOU(index)) return nullptr;
    return new zCCSCutsceneContext(LibGet(index), index, 1);
}

zCCSCutsceneContext* zCCSManager::InitiateCSwithContext(zCCSCutsceneContext* ctx) {
    if (!ctx) return ctx;
    // PoolFindItem rewrites the string it is given, so it gets a copy and the context's own name
    // stays as it is.
    zSTRING name = ctx->GetCSName();
    zCCSPoolItem* item = PoolFindItem(name);
    if (item) {
        // The refused context comes back unchanged, without a history entry; the caller cannot
        // tell this from the return value.
        if (!item->IsAllowedToPlay() || item->deactivated) return ctx;
        ctx->allowedToPlay = item->IsAllowedToPlay();
    } else {
        item = NewPoolItem(ctx);
    }
    ctx->SetPoolItem(item);
    return ctx;
}

zCCSCutsceneContext* zCCSManager::InitiateOUwithContext(zCCSCutsceneContext* ctx) {
    // A negative reference means that the context does not come from the library, as with the -1
    // that the player passes for a ready-made cutscene. LibGet may give null here when the slot is
    // empty by now.
    if (ctx && ctx->GetReference() >= 0) ctx->UseThisSubBlock(LibGet(ctx->GetReference()));
    return ctx;
}

// ---- the history pool -----------------------------------------------------------------------

zCCSPoolItem* zCCSManager::PoolFindItem(zSTRING& name) {
    const int dot = name.Search(0, ".", 1);
    // No dot, or a dot in the first place, counts as no extension: "intro" becomes "INTRO.CS",
    // "intro.cs" becomes "INTRO.CS" and ".abc" becomes ".ABC.CS". The caller's string keeps the
    // new form even when no entry is found.
    if (dot <= 0) name += ".CS";
    name.Upper();
    for (zCCSPoolItem* item : csPool)
        if (item && static_cast<const zSTRING&>(*item) == name) return item;
    return nullptr;
}

void zCCSManager::PoolInsertItem(zCCSPoolItem* item) {
    if (item) csPool.InsertEnd(item);
}

void zCCSManager::PoolCountStart(zSTRING& name) {
    if (zCCSPoolItem* item = PoolFindItem(name)) {
        // numPlayed is the count that the hourly and daily resets set back; totalPlayed runs on. A
        // RUN_PERDAY cutscene started twice on one day and once after the next daily reset has
        // numPlayed 1 and totalPlayed 3.
        ++item->numPlayed;
        ++item->totalPlayed;
    }
}

void zCCSManager::PoolCountStop(zSTRING& name) {
    if (zCCSPoolItem* item = PoolFindItem(name)) item->TestedDeactivation();
}

int zCCSManager::PoolHasFlags(zSTRING& name, int mask) {
    zCCSPoolItem* item = PoolFindItem(name);
    return item ? item->HasFlags(mask) : 0;
}

void zCCSManager::PoolClrFlags(zSTRING& name, int mask) {
    if (zCCSPoolItem* item = PoolFindItem(name)) item->ClrFlags(mask);
}

void zCCSManager::PoolSetFlags(zSTRING& name, int mask) {
    if (zCCSPoolItem* item = PoolFindItem(name)) item->SetFlags(mask);
}

int zCCSManager::PoolNumPlayed(zSTRING& name) {
    zCCSPoolItem* item = PoolFindItem(name);
    return item ? item->totalPlayed : 0;
}

int zCCSManager::PoolAllowedToStart(zSTRING& name) {
    zCCSPoolItem* item = PoolFindItem(name);
    if (!item) return -1;
    return item->IsAllowedToPlay() ? 1 : 0;
}

int zCCSManager::IsDeactivated(zSTRING& name) {
    zCCSPoolItem* item = PoolFindItem(name);
    return item ? item->deactivated : 0;
}

void zCCSManager::PoolResetAll() {
    // Resets the entries whatever their run behaviour, but leaves totalPlayed, the flags and the
    // deactivation alone.
    for (zCCSPoolItem* item : csPool)
        if (item) item->numPlayed = 0;
}

void zCCSManager::PoolClear() {
    for (zCCSPoolItem* item : csPool)
        if (item) item->Release();
    csPool.EmptyList();
}

void zCCSManager::PoolResetByHour() {
    // Entries with another run behaviour keep their count. The player calls this when it sees the
    // game hour change.
    for (zCCSPoolItem* item : csPool)
        if (item && item->runBehaviour == zCCSProps::RUN_PERHOUR) item->numPlayed = 0;
}

void zCCSManager::PoolResetByDay() {
    for (zCCSPoolItem* item : csPool)
        if (item && item->runBehaviour == zCCSProps::RUN_PERDAY) item->numPlayed = 0;
}

zSTRING zCCSManager::GetShortCom(int index) const {
    if (index < 0 || index >= shortComs.GetNum()) {
        zERR_WARNING("A: (zCCSManager::GetShortCom)");
        return "NO";
    }
    return shortComs[index];
}

// ---- save games -----------------------------------------------------------------------------

void zCCSManager::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    // Outside save games neither this nor Unarchive touches the pool, so both sides must keep the
    // same test.
    if (!arc.InSaveGame()) return;
    arc.WriteInt("poolCount", csPool.GetNum());
    for (int i = 0; i < csPool.GetNum(); ++i)
        arc.WriteObject(zSTRING("poolItem") + zSTRING(i), csPool[i]);
}

void zCCSManager::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    // Cleared before the count is checked: a refused count leaves an empty pool, not the entries
    // of the game before.
    PoolClear();
    int count = 0;
    arc.ReadInt("poolCount", count);
    // an object entry takes at least 3 bytes
    if (!arc.CheckCount(count, 3, "B: CS: cutscene manager: poolCount")) return;
    for (int i = 0; i < count; ++i) {
        auto* item = arc.ReadObjectAs<zCCSPoolItem>(zSTRING("poolItem") + zSTRING(i));
        if (!item) {
            const zCClassDef* other = arc.RefusedClass();
            zERR_WARNING("B: CS: the saved history pool's poolItem" + zSTRING(i) +
                         (other ? " is a " + other->GetClassName() : zSTRING(" is empty")) + " and is passed over");
            continue;
        }
        // The reference that came with the read object becomes the pool's, so there is no AddRef.
        // With a count of 3 and an unusable "poolItem1", the pool ends with two entries,
        // "poolItem0" and "poolItem2", at 0 and 1.
        csPool.InsertEnd(item);
    }
}

// ---- loading and storing -------------------------------------------------------------------

zSTRING zCCSManager::LibFileName(const char* file) {
    return (zoptions ? zoptions->GetDirString(DIR_OUTPUTUNITS) : zSTRING()) + file;
}

bool zCCSManager::LibRead(const zSTRING& name, const char* what) {
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name));
    // A missing file is no fault: the library is left alone and LibLoad goes on to the next
    // choice.
    if (!file || !file->Exists()) return false;
    zERR_MESSAGE(5, 0, zSTRING(what) + file->GetFile() + "...");
    bool read = false;
    if (file->Open(false) == zFILE_OK) {
        // the whole file at once: the archive is read from memory
        const long size = file->Size();
        std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
        // An empty file or a short read counts as damaged, and no archiver is made for it.
        const bool whole = size > 0 && file->Read(bytes.data(), size) == size;
        file->Close();
        zCArchiveStreamMemory stream(bytes.data(), bytes.size());
        if (zCArchiver* arc = whole ? zarcFactory.CreateArchiverRead(&stream, 0) : nullptr) {
            // The archive must fill the existing library object; if another object or null comes
            // back, the read has failed.
            const bool filled = arc->ReadObject(library) == library;
            // Close stands first in the condition so that it runs even when the library was not
            // filled.
            read = arc->Close() == 1 && filled && library->IsLoaded();
            arc->Release();
        }
    }
    // Reached also when the file could not be opened. Deleting the units keeps a half-read library
    // from being used or mixed with the next file.
    if (!read) {
        zERR_FAULT("B: CSLib: the output-library " + file->GetFullPath() + " is damaged and was not read");
        library->DeleteLib();
    }
    return read;
}

bool zCCSManager::LibWrite(const zSTRING& name, int mode) {
    const bool written = zFILE::WriteReplacing(name, [this, mode](zFILE& file) {
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(&file, static_cast<zTArchiveMode>(mode), 0);
        if (!arc) return false;
        arc->WriteObject("", library);
        // The result is kept before the release, after which the archiver may be gone. A false
        // from here makes the whole write fail.
        const bool ok = arc->Close() == 1;
        arc->Release();
        return ok;
    });
    if (!written) zERR_WARNING("B: CSL: could not write " + name + "; the file there stays as it was");
    return written;
}

void zCCSManager::LibLoad(int flags) {
    if (!library) return;
    library->DeleteLib();
    const bool binaryAsked = (flags & zLIB_BINARY) != 0;
    // The ascii file is tried when the binary one is missing or damaged, provided that its flag is
    // set.
    if (binaryAsked && LibRead(LibFileName("ou.bin"), "B: EDR: Loading binary output-library ")) return;
    if (flags & zLIB_ASCII) {
        if (LibRead(LibFileName("ou.csl"), "B: EDR: Loading ascii output-library ")) {
            // The next load can then take the binary file. LibStore accepts the library here,
            // because LibRead answers true only for a loaded one.
            if (binaryAsked) LibStore(zLIB_BINARY);
            return;
        }
    }
    // without a file the empty library counts as loaded
    library->loaded = 1;
}

void zCCSManager::LibStore(int flags) {
    // Without this test, a store before the first load would replace the files with an empty
    // library.
    if (!library || !library->IsLoaded()) return;
    if (flags & zLIB_ASCII) {
        zERR_MESSAGE(4, 0, "B: CSL: Writing ascii version of Cutscene-Library (OutputUnits) to 'OU.CSL' ...");
        LibWrite(LibFileName("ou.csl"), zARC_MODE_ASCII);
    }
    if (flags & zLIB_BINARY) {
        zERR_MESSAGE(4, 0, "B: CSL: Writing binary version of Cutscene-Library (OutputUnits) to 'OU.BIN'...");
        LibWrite(LibFileName("ou.bin"), zARC_MODE_BINARY_SAFE);
    }
}

void zCCSManager::LibCheckLoaded(int flags) {
    // LibLoad marks the library as loaded even when no file could be read, so later accesses do
    // not try the files again.
    if (library && !library->IsLoaded()) LibLoad(flags);
}

void zCCSManager::LibForceToLoad() {
    LibCheckLoaded(zLIB_BOTH);
}

int zCCSManager::LibIsLoaded() {
    return library ? library->IsLoaded() : 0;
}

// ---- units by index and by token ------------------------------------------------------------

zCCSBlock* zCCSManager::LibGet(int index) {
    LibCheckLoaded(zLIB_BOTH);
    // The cursor is set before the range check, so it may stand outside the slots; LibGetNext
    // copes with that. After LibGet(4) the walk goes on at 5.
    libIterator = index;
    if (!library || index < 0 || index >= library->GetNum()) return nullptr;
    return library->GetOU(index);
}

zCCSBlock* zCCSManager::LibGetFirst(int& index) {
    LibCheckLoaded(zLIB_BOTH);
    // One before the first slot, because LibGetNext steps before it looks.
    libIterator = -1;
    return LibGetNext(index);
}

zCCSBlock* zCCSManager::LibGetFirst() {
    int index = 0;
    return LibGetFirst(index);
}

zCCSBlock* zCCSManager::LibGetNext(int& index) {
    if (!library || !library->IsLoaded()) return nullptr;
    const int num = library->GetNum();
    if (libIterator < -1) libIterator = -1;
    // Empty slots are passed over: with units in slots 0 and 2 only, the calls give 0, then 2,
    // then null.
    while (++libIterator < num)
        if (zCCSBlock* unit = library->GetOU(libIterator)) {
            index = libIterator;
            return unit;
        }
    // Parked at the end, so repeated calls keep giving null and the cursor does not grow.
    libIterator = num;
    return nullptr;
}

zCCSBlock* zCCSManager::LibGetNext() {
    int index = 0;
    return LibGetNext(index);
}

int zCCSManager::LibAddOU(zCCSBlock* unit) {
    LibCheckLoaded(zLIB_BOTH);
    return library ? library->Add(unit) : -1;
}

void zCCSManager::LibDelOU(int index) {
    LibCheckLoaded(zLIB_BOTH);
    // Whoever keeps unit indexes must expect the shift: after removing 2, the old unit 3 answers
    // to 2. LibNullOU keeps it at 3.
    if (library) library->RemoveFromLib(index, 1);
}

void zCCSManager::LibNullOU(int index) {
    LibCheckLoaded(zLIB_BOTH);
    if (library) library->RemoveFromLib(index, 0);
}

int zCCSManager::LibValidateOU(const zSTRING& token) {
    LibCheckLoaded(zLIB_BOTH);
    return library ? library->ValidateToken(token) : -1;
}

int zCCSManager::LibValidateOU(int index) {
    LibCheckLoaded(zLIB_BOTH);
    return library && index >= 0 && index < library->GetNum() && library->GetOU(index) ? 1 : 0;
}

// ---- standard-voice modules ----------------------------------------------------------------

zSTRING zCCSManager::LibGetSvmModuleName(int index) {
    // This moves the library cursor, so asking for a module in the middle of a
    // LibGetFirst/LibGetNext walk makes the walk go on from this index.
    zCCSBlock* unit = LibGet(index);
    if (!unit) return zSTRING();
    const zSTRING& token = unit->blockName;
    const zSTRING sep("_");
    // Words count from 1: "SVM_3_HELP" gives "HELP". "SVM_5_HELP" gives the same module, so one of
    // the two blocks the other while it runs.
    if (token.PickWord(1, sep, sep) != "SVM") return zSTRING();
    return token.PickWord(3, sep, sep);
}

int zCCSManager::LibIsSvmModuleRunning(int index) {
    const zSTRING module = LibGetSvmModuleName(index);
    return !module.IsEmpty() && runningSvmModules.Search(module) >= 0 ? 1 : 0;
}

int zCCSManager::LibSvmModuleStart(int index) {
    const zSTRING module = LibGetSvmModuleName(index);
    if (module.IsEmpty()) return 1;
    // A module stands in the list at most once, so a single stop frees it however many starts were
    // refused.
    if (runningSvmModules.Search(module) >= 0) return 0;
    runningSvmModules.InsertEnd(module);
    return 1;
}

int zCCSManager::LibSvmModuleStop(int index) {
    const zSTRING module = LibGetSvmModuleName(index);
    if (module.IsEmpty()) return 1;
    const int at = runningSvmModules.Search(module);
    if (at < 0) return 0;
    runningSvmModules.RemoveIndex(at);
    return 1;
}
