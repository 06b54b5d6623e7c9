/*
 * Keeps the table of savegame slots and their directories on disk. Each slot's info object carries
 * the header data, which is archived into the slot's directory beside a thumbnail picture. The
 * running game's files live in a "current" directory, and loading and saving copy between it and a
 * slot. A new save is built in a directory aside: BeginSlotWrite fills it, CommitSlotWrite swaps
 * it in by renaming, and AbortSlotWrite drops it. Init first repairs swaps that were cut short,
 * then reads the headers, so it must run before the table's titles mean anything.
 */
#include "app/oSavegame.h"

#include "app/zWin32.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexture.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <memory>

// The directory names carry no separator. The code appends the slot number where there is one and
// then a backslash, so "savegame" and slot 3 give "savegame3\".
const char* const SAVEGAME_DIR = "savegame";
const char* const SAVEGAME_QUICK_DIR = "quicksave";
const char* const SAVEGAME_CURRENT_DIR = "current";
const char* const SAVEGAME_HEADER_FILE = "saveinfo.sav";
const char* const SAVEGAME_THUMB_FILE = "thumb.sav";
const char* const SAVEGAME_GLOBAL_FILE = "savedat.sav";
const char* const SAVEGAME_EXT = "sav";
const char* const SAVEGAME_PIC_FILE = "savepic.sav";

namespace {

// Empty without zoptions, which makes the paths built on it relative to the working directory.
zSTRING SavegameRoot() {
    return zoptions ? zoptions->GetDirString(DIR_SAVEGAMES) : zSTRING();
}

zDATE LocalNow() {
    return zDATE::FromTime(static_cast<std::int64_t>(std::time(nullptr)));
}

zSTRING TwoDigits(int v) {
    return v < 10 ? zSTRING("0") + zSTRING(v) : zSTRING(v);
}

} // namespace

zCLASS_DEFINITION(oCSavegameInfo, zCObject, 0, 0);

// The clock behind the save date, replaceable from outside. Archive falls back to LocalNow when it
// is null.
zDATE (*oCSavegameInfo::s_now)() = &LocalNow;

// ---- oCSavegameInfo ------------------------------------------------------------------------------

oCSavegameInfo::oCSavegameInfo()
    : versionMajor(APP_VERSION_MAJOR), versionMinor(APP_VERSION_MINOR), versionPoint(APP_VERSION_POINT),
      versionInt(APP_VERSION_INT), versionAppName(APP_NAME) {}

oCSavegameInfo::oCSavegameInfo(int slot) : oCSavegameInfo() {
    SetSlot(slot);
}

oCSavegameInfo::~oCSavegameInfo() {
    ReleaseThumbPic();
}

// Binds the info to a slot and resets the version fields to the running program's, so an info that
// has loaded no header counts as current. A number that is neither the quick slot nor within the
// numbered range leaves slotDir empty.
void oCSavegameInfo::SetSlot(int slot) {
    slotNr = slot;
    slotDir.Clear();
    notCompatible = 0;
    playTimeSeconds = 0;
    versionMajor = APP_VERSION_MAJOR;
    versionMinor = APP_VERSION_MINOR;
    versionPoint = APP_VERSION_POINT;
    versionInt = APP_VERSION_INT;
    versionAppName = APP_NAME;
    if (slot == SAVEGAME_SLOT_QUICK)
        slotDir = zSTRING(SAVEGAME_QUICK_DIR) + "\\";
    else if (slot >= SAVEGAME_SLOT_MIN && slot <= SAVEGAME_SLOT_MAX)
        slotDir = zSTRING(SAVEGAME_DIR) + zSTRING(slot) + "\\";
}

zSTRING oCSavegameInfo::GetGameTime() const {
    // A negative day means that no time is known. Day 0, hour 8, minute 5 gives "Day 1 - 8:05";
    // only the minutes are padded.
    if (timeDay < 0) return zSTRING();
    // the stored day counts from 0; the player counts from "Day 1", as the log screen does
    return "Day " + zSTRING(timeDay + 1) + " - " + zSTRING(timeHour) + ":" + TwoDigits(timeMin);
}

bool oCSavegameInfo::IsCurrentVersion() const {
    return versionMajor == APP_VERSION_MAJOR && versionMinor == APP_VERSION_MINOR &&
           versionPoint == APP_VERSION_POINT && versionInt == APP_VERSION_INT;
}

// Day, month and hour stay unpadded, while minute 7 becomes "07". The header stores this finished
// text, not the date's parts.
zSTRING oCSavegameInfo::FormatSaveDate(const zDATE& d) {
    return zSTRING(static_cast<int>(d.day)) + "." + zSTRING(static_cast<int>(d.month)) + "." +
           zSTRING(static_cast<int>(d.year)) + " - " + zSTRING(static_cast<int>(d.hour)) + ":" +
           TwoDigits(d.minute);
}

// With an empty slotDir the file would lie directly in the savegame root, so the slot has to be
// set before any file of it is touched.
zSTRING oCSavegameInfo::SlotPath(const char* name) const {
    return SavegameRoot() + slotDir + name;
}

// Writing has side effects on the object: saveDate is stamped with the present time and
// notCompatible is cleared. The version entries come from the program's constants, not from the
// members, because the file is written by this program even if the info was loaded from an older
// save. Unarchive reads the entries in the same order, so a change here needs its match there.
void oCSavegameInfo::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    saveDate = FormatSaveDate(s_now ? s_now() : LocalNow());
    arc.WriteString("Title", title);
    arc.WriteString("WorldName", worldName);
    arc.WriteInt("TimeDay", timeDay);
    arc.WriteInt("TimeHour", timeHour);
    arc.WriteInt("TimeMin", timeMin);
    arc.WriteString("SaveDate", saveDate);
    arc.WriteInt("VersionMajor", APP_VERSION_MAJOR);
    arc.WriteInt("VersionMinor", APP_VERSION_MINOR);
    arc.WriteInt("PlayTimeSeconds", playTimeSeconds);
    arc.WriteInt("VersionPoint", APP_VERSION_POINT);
    arc.WriteInt("VersionInt", APP_VERSION_INT);
    arc.WriteString("VersionAppName", zSTRING(APP_NAME));
    notCompatible = 0;
}

void oCSavegameInfo::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    arc.ReadString("Title", title);
    arc.ReadString("WorldName", worldName);
    arc.ReadInt("TimeDay", timeDay);
    arc.ReadInt("TimeHour", timeHour);
    arc.ReadInt("TimeMin", timeMin);
    arc.ReadString("SaveDate", saveDate);
    arc.ReadInt("VersionMajor", versionMajor);
    arc.ReadInt("VersionMinor", versionMinor);
    arc.ReadInt("PlayTimeSeconds", playTimeSeconds);
    // Headers before 1.30 lack the next three entries. The values set here mark them as unknown,
    // and the -1 keeps IsCurrentVersion from matching such a save on the program's own numbers
    // left by SetSlot.
    versionPoint = -1;
    versionInt = -1;
    versionAppName.Clear();
    if (versionMajor > 1 || (versionMajor == 1 && versionMinor >= 30)) {
        arc.ReadInt("VersionPoint", versionPoint);
        arc.ReadInt("VersionInt", versionInt);
        arc.ReadString("VersionAppName", versionAppName);
    }
    // Version 1.27 is marked incompatible. 1.28 and 1.29 are accepted although their point and int
    // versions stay -1, and from 1.30 on those are read as well.
    notCompatible = versionMajor == 1 && versionMinor <= 27 ? 1 : 0;
    if (notCompatible) {
        zerr.Warning(zSTRING("B: VER: Version of savegame \"") + title + "\" (" + zSTRING(versionMajor) +
                     ":" + zSTRING(versionMinor) + ") is incompatible to current version (" +
                     zSTRING(static_cast<int>(APP_VERSION_MAJOR)) + ":" +
                     zSTRING(static_cast<int>(APP_VERSION_MINOR)) + ")");
    }
}

// Converts the caller's screenshot itself to a single 256 x 256 level and saves it, so the caller
// gets the object back changed. The loaded thumbPic is not touched; ReloadResources has to run to
// pick up the new file.
int oCSavegameInfo::UpdateThumbPic(zCTextureConvert* screenshot) {
    if (!screenshot) return 0;
    // Starting from the screenshot's own description keeps the fields that are not overridden
    // below.
    zCTextureInfo info = screenshot->GetTextureInfo();
    info.texFormat = zCTexture::CalcNextBestTexFormat(zRND_TEX_FORMAT_RGB_565);
    info.sizeX = info.sizeY = 256;
    info.refSizeX = info.refSizeY = 256;
    info.numMipMap = 1;
    const zSTRING path = SlotPath(SAVEGAME_THUMB_FILE);
    if (!screenshot->ConvertTextureFormat(info)) {
        zERR_WARNING("B: SG: Thumbnail could not be converted: " + path);
        return 0;
    }
    // written aside and renamed, so a failed write keeps the old picture
    const int ok =
        zFILE::WriteReplacing(path, [&](zFILE& file) { return screenshot->SaveInternal(file) != 0; }) ? 1 : 0;
    if (!ok) zERR_WARNING("B: SG: Thumbnail could not be written: " + path);
    return ok;
}

void oCSavegameInfo::ReleaseThumbPic() {
    if (!thumbPic) return;
    thumbPic->Release();
    thumbPic = nullptr;
}

// The old picture is released first, so any failure leaves the info without a thumbnail. A missing
// file returns 0 without a warning, since a slot need not have one.
int oCSavegameInfo::ReloadResources() {
    ReleaseThumbPic();
    const zSTRING path = SlotPath(SAVEGAME_THUMB_FILE);
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
    if (!file || !file->Exists()) return 0;
    if (file->Open(false) != zFILE_OK) {
        zERR_WARNING("B: SG: Thumbnail could not be opened: " + path);
        return 0;
    }
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    // Without an active renderer link there is no texture to load into, which ends in the same
    // warning as a damaged file.
    zCTexture* tex = link ? link->CreateTexture() : nullptr;
    if (tex && tex->LoadAndConvertInternal(*file)) {
        // The reference from CreateTexture passes to thumbPic, and ReleaseThumbPic gives it back.
        // On failure it is released right here.
        thumbPic = tex;
    } else {
        zERR_WARNING("B: SG: Thumbnail could not be loaded: " + path);
        if (tex) tex->Release();
    }
    file->Close();
    return thumbPic ? 1 : 0;
}

// ---- oCSavegameManager ---------------------------------------------------------------------------

oCSavegameManager::oCSavegameManager() {
    spareInfo = new oCSavegameInfo(SAVEGAME_SLOT_QUICK);
    // The table is filled so that the index equals the slot number; the lookups by infoList[slot]
    // rely on that and on no entry being null.
    infoList.AllocAbs(SAVEGAME_NUM_SLOTS);
    for (int i = 0; i < SAVEGAME_NUM_SLOTS; ++i)
        infoList.InsertAtPos(new oCSavegameInfo(i), i);
}

oCSavegameManager::~oCSavegameManager() {
    if (spareInfo) spareInfo->Release();
    spareInfo = nullptr;
    for (oCSavegameInfo* info : infoList)
        if (info) info->Release();
    infoList.EmptyList();
}

void oCSavegameManager::Init() {
    if (initialized) return;
    zERR_MESSAGE(3, zERR_BEGIN, "B: SG: Initializing savegame-manager ...");
    // Has to come before the headers are read: a slot whose directory was moved away during a swap
    // would otherwise look empty.
    RecoverSlotWrites();
    for (oCSavegameInfo* info : infoList) {
        // The title of an empty slot. It stays when the header is missing or cannot be opened, and
        // is replaced when ReadObject fills this same info object.
        info->title = "---";
        const zSTRING path = SavegameRoot() + info->GetDir() + SAVEGAME_HEADER_FILE;
        std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
        if (!file || !file->Exists()) continue;
        if (file->Open(false) != zFILE_OK) {
            zERR_WARNING("B: SG: Savegame header could not be opened: " + path);
            continue;
        }
        if (zCArchiver* arc = zarcFactory.CreateArchiverRead(file.get())) {
            arc->ReadObject(info);
            arc->Close();
            arc->Release();
            zERR_MESSAGE(5, 0,
                         "B: BS: Savegame " + zSTRING(info->GetSlot()) + " found: \"" + info->title + "\"");
        }
        file->Close();
    }
    initialized = true;
    zERR_MESSAGE(3, zERR_END, "");
}

void oCSavegameManager::Reinit() {
    initialized = false;
    Init();
}

// Negative numbers all share one spare info, so a result from such a call is rebound by the next
// one. The manager keeps its own reference to whatever it returns. A number past the table gives
// null.
oCSavegameInfo* oCSavegameManager::GetSavegame(int slot) {
    if (slot < 0) {
        spareInfo->SetSlot(slot);
        return spareInfo;
    }
    if (!zSavegameSlotInTable(slot)) {
        zERR_WARNING("B: SG: Savegame slot out of range: " + zSTRING(slot));
        return nullptr;
    }
    return infoList[slot];
}

// Puts info into the table and writes its header. The table entry is replaced even if the disk
// write then fails. The directory comes from info, not from slot, so info must already name the
// place to write to.
int oCSavegameManager::SetAndWriteSavegame(int slot, oCSavegameInfo* info) {
    if (!zSavegameSlotInTable(slot) || !info) {
        zERR_WARNING("B: SG: Savegame header not written, slot out of range: " + zSTRING(slot));
        return 0;
    }
    // Taken before the old entry is released, because info may be that very entry and could
    // otherwise be destroyed here.
    info->AddRef();
    infoList[slot]->Release();
    infoList[slot] = info;

    const zSTRING dir = SavegameRoot() + info->GetDir();
    zFILE_FILE dirFile(dir);
    if (!dirFile.DirCreate()) {
        zERR_WARNING("B: SG: Savegame directory could not be created: " + dir);
        return 0;
    }
    int ok = 0;
    if (zCArchiver* arc = zarcFactory.CreateArchiverWrite(dir + SAVEGAME_HEADER_FILE, zARC_MODE_ASCII, 0)) {
        arc->WriteObject(info);
        // Close decides the result; ok stays 0 when no archiver could be created.
        ok = arc->Close();
        arc->Release();
    }
    if (!ok) zERR_WARNING("B: SG: Savegame header could not be written: " + dir + SAVEGAME_HEADER_FILE);
    return ok;
}

zSTRING oCSavegameManager::GetSlotDirName(int slot) {
    if (slot == SAVEGAME_SLOT_QUICK) return zSTRING(SAVEGAME_QUICK_DIR) + "\\";
    if (slot >= SAVEGAME_SLOT_MIN && slot <= SAVEGAME_SLOT_MAX)
        return zSTRING(SAVEGAME_DIR) + zSTRING(slot) + "\\";
    if (slot == SAVEGAME_SLOT_CURRENT) return zSTRING(SAVEGAME_CURRENT_DIR) + "\\";
    return zSTRING();
}

zSTRING oCSavegameManager::GetSlotPath(int slot) {
    const zSTRING name = GetSlotDirName(slot);
    // An unknown slot stays empty instead of becoming the bare savegame root, which a copy or
    // clear would then work on as a whole.
    return name.IsEmpty() ? name : SavegameRoot() + name;
}

// Does not check the slot numbers itself; CopyToCurrent and CopyFromCurrent do so before they call
// it.
int oCSavegameManager::CopyDir(int fromSlot, int toSlot, const char* message) {
    zERR_MESSAGE(4, 0, message);
    const zSTRING source = GetSlotPath(fromSlot);
    const zSTRING target = GetSlotPath(toSlot);
    // a missing source must not cost the target its files, nor leave an empty slot behind
    zFILE_FILE probe(source);
    if (!probe.Exists()) {
        zERR_WARNING("B: SG: Savegame directory missing, nothing copied: " + source);
        return 0;
    }
    if (!Dir_Copy(source, target)) {
        zERR_WARNING("B: SG: Savegame directory not copied completely: " + source + " to " + target);
        return 0;
    }
    return 1;
}

int oCSavegameManager::CopyToCurrent(int slot) {
    if (!zSavegameSlotInTable(slot)) {
        zERR_WARNING("B: SG: Savegame slot out of range: " + zSTRING(slot));
        return 0;
    }
    return CopyDir(slot, SAVEGAME_SLOT_CURRENT, "B: SG: Copying savegame to current-dir ...");
}

int oCSavegameManager::CopyFromCurrent(int slot) {
    if (!zSavegameSlotInTable(slot)) {
        zERR_WARNING("B: SG: Savegame slot out of range: " + zSTRING(slot));
        return 0;
    }
    return CopyDir(SAVEGAME_SLOT_CURRENT, slot, "B: SG: Copying current-dir to savegame...");
}

int oCSavegameManager::ClearCurrent() {
    const zSTRING dir = GetSlotPath(SAVEGAME_SLOT_CURRENT);
    if (Dir_Clear(dir, "*.*")) return 1;
    zERR_WARNING("B: SG: Current-dir not cleared completely: " + dir);
    return 0;
}

void oCSavegameManager::CleanResources() {
    for (oCSavegameInfo* info : infoList)
        info->ReleaseThumbPic();
}

// ---- writing a slot aside ----

namespace {

// An empty name yields the savegame root itself. Callers that delete must therefore check the slot
// first, as RemoveDir takes the whole tree.
std::filesystem::path HostDir(const zSTRING& nameBelowRoot) {
    zSTRING dir = SavegameRoot() + nameBelowRoot;
    return std::filesystem::path(zFILE::ToHostPath(dir).ToStdString());
}

// The error_code overload does not throw on a file system error; a directory that cannot be
// queried counts as absent.
bool DirExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

// A missing directory is no error, and a failed removal is not reported. Callers find out only
// when a later step on that path fails.
void RemoveDir(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
}

zSTRING SlotStem(int slot) {
    zSTRING name = oCSavegameManager::GetSlotDirName(slot);
    // Drops the trailing backslash so that a suffix joins the name: "savegame3\" becomes
    // "savegame3" and then "savegame3.tmp~\". The result is a sibling of the slot's directory,
    // which lets the commit work by renaming.
    if (!name.IsEmpty()) name.Delete(name.Length() - 1, 1);
    return name;
}

} // namespace

zSTRING oCSavegameManager::GetSlotAsideDirName(int slot) {
    return zSavegameSlotInTable(slot) ? SlotStem(slot) + ".tmp~\\" : zSTRING();
}

zSTRING oCSavegameManager::GetSlotOldDirName(int slot) {
    return zSavegameSlotInTable(slot) ? SlotStem(slot) + ".old~\\" : zSTRING();
}

// Returns the aside directory's name below the savegame root, not its full path, or an empty
// string on failure, when the partial directory has been removed again. The slot's own directory
// is only read here.
zSTRING oCSavegameManager::BeginSlotWrite(int slot) {
    if (!zSavegameSlotInTable(slot)) {
        zERR_WARNING("B: SG: Savegame slot out of range: " + zSTRING(slot));
        return zSTRING();
    }
    const zSTRING aside = GetSlotAsideDirName(slot);
    // Leftovers of an earlier attempt would otherwise mix with the new save's files.
    RemoveDir(HostDir(aside));
    // The removal went through std::filesystem, past the file layer, so its directory cache has to
    // be dropped before it is asked about these paths again.
    zFILE::FlushDirectoryCache();
    const zSTRING asidePath = SavegameRoot() + aside;
    const zSTRING current = GetSlotPath(SAVEGAME_SLOT_CURRENT);
    zFILE_FILE probe(current);
    // With no current directory yet, the save starts from an empty one instead of failing.
    if (probe.Exists() ? !Dir_Copy(current, asidePath) : !zFILE_FILE(asidePath).DirCreate()) {
        zERR_WARNING("B: SG: Savegame could not be prepared in " + asidePath);
        AbortSlotWrite(slot);
        return zSTRING();
    }
    // the header and thumbnail stay until the game manager writes the new ones
    for (const char* name : {SAVEGAME_HEADER_FILE, SAVEGAME_THUMB_FILE}) {
        zFILE_FILE file(GetSlotPath(slot) + name);
        // A file the slot does not have is skipped, as on the first save into an empty slot; one
        // that exists but cannot be copied ends the attempt.
        if (file.Exists() && !file.FileCopy(asidePath + name, true)) {
            zERR_WARNING("B: SG: Savegame file could not be copied aside: " + GetSlotPath(slot) + name);
            AbortSlotWrite(slot);
            return zSTRING();
        }
    }
    return aside;
}

// Swaps by two renames: target to old, then aside to target. The previous save is deleted only
// after both succeed, so a stop in between leaves it under the old name for RecoverSlotWrites.
int oCSavegameManager::CommitSlotWrite(int slot) {
    if (!zSavegameSlotInTable(slot)) return 0;
    const std::filesystem::path aside = HostDir(GetSlotAsideDirName(slot));
    const std::filesystem::path target = HostDir(GetSlotDirName(slot));
    const std::filesystem::path old = HostDir(GetSlotOldDirName(slot));
    if (!DirExists(aside)) return 0;
    // A leftover old directory would block the rename onto its name.
    RemoveDir(old);
    std::error_code ec;
    const bool hadOld = DirExists(target);
    if (hadOld) std::filesystem::rename(target, old, ec);
    // Skipped when moving the old save away failed; the target is then still in place and nothing
    // needs moving back.
    if (!ec) std::filesystem::rename(aside, target, ec);
    zFILE::FlushDirectoryCache();
    if (ec) {
        zERR_WARNING("B: SG: Savegame could not be put in place: " + GetSlotPath(slot) + " (" +
                     zSTRING(ec.message().c_str()) + ")");
        // the old save goes back where it was
        if (hadOld && !DirExists(target)) {
            std::error_code back;
            std::filesystem::rename(old, target, back);
        }
        AbortSlotWrite(slot);
        return 0;
    }
    RemoveDir(old);
    zFILE::FlushDirectoryCache();
    return 1;
}

void oCSavegameManager::AbortSlotWrite(int slot) {
    if (!zSavegameSlotInTable(slot)) return;
    RemoveDir(HostDir(GetSlotAsideDirName(slot)));
    zFILE::FlushDirectoryCache();
}

// Settles each slot by which directories exist. Old without target means that the swap stopped
// between its renames, so old is moved back.
void oCSavegameManager::RecoverSlotWrites() {
    // Without options the root is empty, and the removals below would act on the working
    // directory.
    if (!zoptions) return;
    for (int slot = SAVEGAME_SLOT_QUICK; slot <= SAVEGAME_SLOT_MAX; ++slot) {
        const std::filesystem::path aside = HostDir(GetSlotAsideDirName(slot));
        const std::filesystem::path target = HostDir(GetSlotDirName(slot));
        const std::filesystem::path old = HostDir(GetSlotOldDirName(slot));
        if (DirExists(old)) {
            if (DirExists(target)) {
                // killed after the new save was in place: only the old one is left to delete
                RemoveDir(old);
            } else {
                std::error_code ec;
                std::filesystem::rename(old, target, ec);
                zERR_WARNING("B: SG: Savegame " + zSTRING(slot) +
                             " was being replaced; its last save is back");
            }
        }
        // Dropped even if it was complete, because only a finished commit makes it the slot's
        // save.
        if (DirExists(aside)) RemoveDir(aside);
    }
    zFILE::FlushDirectoryCache();
}
