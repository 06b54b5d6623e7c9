#pragma once
// Save slots: the slot header oCSavegameInfo ("saveinfo.sav", an ASCII archive, and the
// thumbnail "thumb.sav", a compiled "ZTEX" texture) and the save-game manager with the table of
// the 21 slots, their directory names and the copies between a slot and the current-game
// directory. Layouts: docs/formats/savegame-slot.md. Every path is formed from the save-game
// directory of the directory table (DIR_SAVEGAMES); the file layer's current directory is never
// changed. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zDisk.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCTexture;
class zCTextureConvert;

// Slot numbers.
enum : int {
    SAVEGAME_SLOT_NONE = -3,
    SAVEGAME_SLOT_NEW = -2,
    SAVEGAME_SLOT_CURRENT = -1,
    SAVEGAME_SLOT_QUICK = 0,
    SAVEGAME_SLOT_MIN = 1,
    SAVEGAME_SLOT_MAX = 20,
};
// Entries of the slot table: the quick-save slot and slots 1 to 20.
inline constexpr int SAVEGAME_NUM_SLOTS = SAVEGAME_SLOT_MAX + 1;

// Names below the save-game directory, shared with the game session.
extern const char* const SAVEGAME_DIR;         // "savegame": stem of slots 1..20
extern const char* const SAVEGAME_QUICK_DIR;   // "quicksave": slot 0
extern const char* const SAVEGAME_CURRENT_DIR; // "current"
extern const char* const SAVEGAME_HEADER_FILE; // "saveinfo.sav"
extern const char* const SAVEGAME_THUMB_FILE;  // "thumb.sav"
extern const char* const SAVEGAME_GLOBAL_FILE; // "savedat.sav"
extern const char* const SAVEGAME_EXT;         // "sav"
extern const char* const SAVEGAME_PIC_FILE;    // "savepic.sav" (unused)

// True for the slots of the table (0..20).
inline bool zSavegameSlotInTable(int slot) {
    return slot >= SAVEGAME_SLOT_QUICK && slot <= SAVEGAME_SLOT_MAX;
}

// The header of one save slot. Reference counted (zCObject); the manager holds one reference on
// each of its headers.
class oCSavegameInfo : public zCObject {
    zCLASS_DECLARATION(oCSavegameInfo)
public:
    // All members at their defaults (no slot, no game).
    oCSavegameInfo();
    // The defaults, then SetSlot(slot).
    explicit oCSavegameInfo(int slot);
    // Releases the thumbnail.
    ~oCSavegameInfo() override;

    // Slot number and directory ("quicksave\", "savegameN\", else empty); resets the version to
    // the running program's, clears notCompatible and playTimeSeconds; title, world, game time
    // and save date stay.
    void SetSlot(int slot);
    int GetSlot() const { return slotNr; }
    zSTRING GetDir() const { return slotDir; }
    zSTRING GetName() const { return title; }
    zSTRING GetWorldName() const { return worldName; }
    zSTRING GetSaveTime() const { return saveDate; }
    // timeDay 0 or more.
    bool DoesSavegameExist() const { return timeDay >= 0; }
    // "" without a game, else "day - h:mm".
    zSTRING GetGameTime() const;
    // The version members equal the running program's.
    bool IsCurrentVersion() const;

    // Stores the screenshot held by the converter as "thumb.sav" in the slot directory: 256 x 256,
    // one level, the renderer's format for 565. Converts the converter's content in place (the
    // caller still owns and deletes it). Null does nothing. 1 when written (the old file stays
    // until the new one is complete), 0 on failure (logged). thumbPic is not changed.
    int UpdateThumbPic(zCTextureConvert* screenshot);
    // The same into the file at path (a slot written aside).
    static int WriteThumbPic(zCTextureConvert* screenshot, const zSTRING& path);
    // Drops thumbPic and loads it again from "thumb.sav". 1 when loaded; a missing file leaves
    // thumbPic null quietly, an unreadable one with a warning.
    int ReloadResources();
    // Drops thumbPic (one reference given back).
    void ReleaseThumbPic();
    zCTexture* GetThumbPic() const { return thumbPic; }

    // Writes the twelve entries; the version entries are the running program's. Clears
    // notCompatible.
    void Archive(zCArchiver& arc) override;
    // Reads the nine entries, and the three newer ones only from version 1.30 on; then marks a
    // version up to 1.27 not compatible (with a warning).
    void Unarchive(zCArchiver& arc) override;

    // "d.m.yyyy - h:mm" (day, month and hour without leading zeros).
    static zSTRING FormatSaveDate(const zDATE& date);
    // The local date of now; tests replace it.
    static zDATE (*s_now)();

    // The slot table and the save step set these directly.
    zSTRING slotDir;
    zCTexture* thumbPic = nullptr; // one reference, loaded on demand
    int slotNr = -1;
    zSTRING title;
    zSTRING worldName;
    int timeDay = -1; // negative: the slot holds no game
    int timeHour = 0;
    int timeMin = 0;
    zSTRING saveDate;
    int versionMajor;
    int versionMinor;
    int playTimeSeconds = 0;
    int versionPoint; // -1 before 1.30
    int versionInt;   // -1 before 1.30
    zSTRING versionAppName;
    int notCompatible = 0;

private:
    // Save-game directory + slotDir + name.
    zSTRING SlotPath(const char* name) const;
};

// The table of save slots and the moves between a slot directory and the current-game
// directory. Every slot number is range-checked; one outside the table is refused (0 or null).
class oCSavegameManager {
public:
    // 21 headers for slots 0..20 and the spare header; nothing is read from disk.
    oCSavegameManager();
    // Releases every header.
    virtual ~oCSavegameManager();
    oCSavegameManager(const oCSavegameManager&) = delete;
    oCSavegameManager& operator=(const oCSavegameManager&) = delete;

    // Reads every slot's header from disk, once, after undoing what a killed save left. A slot
    // whose state is whole but has no "saveinfo.sav" gets a header made from its state; one
    // that cannot be listed keeps the reason (GetSlotProblem).
    void Init();
    // Reads them again.
    void Reinit();
    // The table's header for 0..20; for a negative slot the spare header set to that slot;
    // null above 20. No reference is added.
    oCSavegameInfo* GetSavegame(int slot);
    // Puts the header into the table (one reference taken) and writes its "saveinfo.sav" under a
    // temporary name that replaces the old file only when complete. 1 on success; 0 for a slot
    // outside 0..20 or a null header (nothing changes) or a failed write (logged; the table
    // still holds the header, the old file stays).
    int SetAndWriteSavegame(int slot, oCSavegameInfo* info);
    // "quicksave\", "savegameN\", "current\" for SAVEGAME_SLOT_CURRENT; else "".
    static zSTRING GetSlotDirName(int slot);
    // Full path of a slot directory ("" for a number without directory).
    static zSTRING GetSlotPath(int slot);
    // The current-game directory becomes a copy of the slot directory (loading). 0 when the slot
    // is outside the table or its directory is missing (then neither directory changes), or a
    // file could not be copied; logged.
    int CopyToCurrent(int slot);
    // The slot directory becomes a copy of the current-game directory (saving); failures as
    // CopyToCurrent (a missing current-game directory leaves the slot as it was).
    int CopyFromCurrent(int slot);
    // Deletes every plain file of the current-game directory (created when missing). 0 when a
    // file stayed (logged).
    int ClearCurrent();
    // Every header of the table drops its thumbnail.
    void CleanResources();
    // Why a slot that holds files is listed empty ("" when it is not).
    zSTRING GetSlotProblem(int slot) const;

    // ---- writing a slot aside (saving never empties a slot before the new save is whole) ----
    // The header the next commit of the slot writes into it with the screenshot as its thumbnail
    // (one reference taken; the screenshot is the caller's and must live until the commit or the
    // abort). Without one the commit writes a header made from the saved state.
    void SetSlotWriteHeader(int slot, oCSavegameInfo* info, zCTextureConvert* screenshot);
    // The aside directory "savegameN.tmp~\" (slots 0..20) holds a copy of the current-game
    // directory; its name below the save-game directory, "" when the slot is outside the table
    // or a file could not be copied (logged, GetWriteProblem).
    virtual zSTRING BeginSlotWrite(int slot);
    // The slot's header and thumbnail are written aside, every entry of the aside directory is put
    // on the disk, and the aside directory becomes the slot: the old slot is renamed to
    // "savegameN.old~\", the aside one into its place, the save-game directory synced and the old
    // one deleted. The table then holds the new header. 1 on success; 0 leaves the old slot
    // (logged, GetWriteProblem).
    virtual int CommitSlotWrite(int slot);
    // Why the last BeginSlotWrite or CommitSlotWrite failed, for the player.
    zSTRING GetWriteProblem() const { return writeProblem; }
    // Deletes the aside directory and drops the header set for the slot; the slot stays.
    void AbortSlotWrite(int slot);
    // What a run killed while saving left: a slot renamed aside comes back, aside copies and the
    // temporaries of unfinished writes ("*.tmp~") in the slots and the current-game directory go.
    void RecoverSlotWrites();
    // Directory names below the save-game directory ("" outside 0..20).
    static zSTRING GetSlotAsideDirName(int slot);
    static zSTRING GetSlotOldDirName(int slot);
    bool IsInitialized() const { return initialized; }

private:
    int CopyDir(int fromSlot, int toSlot, const char* message);
    void DropSlotWriteHeader();
    int WriteFailed(int slot, const zSTRING& what);

    zCArray<oCSavegameInfo*> infoList;
    zSTRING slotProblem[SAVEGAME_NUM_SLOTS];
    oCSavegameInfo* pendingInfo = nullptr; // one reference
    zCTextureConvert* pendingThumb = nullptr;
    int pendingSlot = SAVEGAME_SLOT_NONE;
    zSTRING writeProblem;
    oCSavegameInfo* spareInfo = nullptr;
    bool initialized = false;
};
