/*
 * Keeps the header of each save slot for the menus and replaces a slot's folder in stages, so that
 * an interrupted save leaves the old game or the new one. BeginSlotWrite fills a folder beside the
 * slot from the current one, the caller adds its state there, and CommitSlotWrite adds header and
 * thumbnail and swaps the folders by renaming. SetSlotWriteHeader must come before the commit to
 * have its header used; AbortSlotWrite gives the attempt up. Init first repairs what a killed run
 * left, then reads the headers, making one from the slot's state where none can be read.
 */
#include "game/shell/oSavegame.h"

#include "engine/window/zWin32.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexture.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <memory>

// These names are on the player's disk: with one changed, existing saves or parts of them are no
// longer found.
const char* const SAVEGAME_DIR = "savegame";
const char* const SAVEGAME_QUICK_DIR = "quicksave";
const char* const SAVEGAME_CURRENT_DIR = "current";
const char* const SAVEGAME_HEADER_FILE = "saveinfo.sav";
const char* const SAVEGAME_THUMB_FILE = "thumb.sav";
const char* const SAVEGAME_GLOBAL_FILE = "savedat.sav";
const char* const SAVEGAME_EXT = "sav";
const char* const SAVEGAME_PIC_FILE = "savepic.sav";

namespace {

zSTRING SavegameRoot() {
    // Callers append folder names directly, so the string has to end in a separator. Without
    // options it is empty and the paths become relative.
    return zoptions ? zoptions->GetDirString(DIR_SAVEGAMES) : zSTRING();
}

zDATE LocalNow() {
    return zDATE::FromTime(static_cast<std::int64_t>(std::time(nullptr)));
}

zSTRING TwoDigits(int v) {
    // 5 gives "05", 12 stays "12".
    return v < 10 ? zSTRING("0") + zSTRING(v) : zSTRING(v);
}

// The first line of the session's header "savehdr.sav" (the world file), "" when unreadable.
zSTRING StateWorldFile(const zSTRING& dir) {
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(dir + "savehdr.sav"));
    if (!file || !file->Exists() || file->Open(false) != zFILE_OK) return zSTRING();
    zSTRING line;
    file->Read(line);
    file->Close();
    // Line feed first, then carriage return: in a line ending with both, the carriage return is
    // last only after the line feed has gone.
    line.TrimRight('\n');
    line.TrimRight('\r');
    return line;
}

// Fills a header from what a slot's state holds: the world from "savehdr.sav", the game time
// from "savedat.sav", the save date from that file's time. False, with the reason, when the
// state does not give them.
bool HeaderFromState(const zSTRING& dir, oCSavegameInfo& info, zSTRING& why) {
    const zSTRING world = StateWorldFile(dir);
    if (world.IsEmpty()) {
        why = "its savehdr.sav is missing or unreadable";
        return false;
    }
    // The level's state file bears the world's file name with the save extension; without it the
    // slot could not give back the world its header names.
    const zSTRING level = zFILE_FILE(world).GetFilename() + "." + SAVEGAME_EXT;
    if (!zFILE_FILE(dir + level).Exists()) {
        why = "its level state " + level + " is missing";
        return false;
    }
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(dir + SAVEGAME_GLOBAL_FILE));
    if (!file || !file->Exists() || file->Open(false) != zFILE_OK) {
        why = zSTRING("its ") + SAVEGAME_GLOBAL_FILE + " is missing or unreadable";
        return false;
    }
    // The day starts at -1 so that the range check below also refuses a file for which no archiver
    // could be made.
    int day = -1, hour = 0, min = 0;
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(file.get())) {
        arc->ReadInt("day", day);
        arc->ReadInt("hour", hour);
        arc->ReadInt("min", min);
        arc->Close();
        arc->Release();
    }
    file->Close();
    // 23:59 is the latest time accepted; the day has no upper limit.
    if (day < 0 || hour < 0 || hour > 23 || min < 0 || min > 59) {
        why = zSTRING("its ") + SAVEGAME_GLOBAL_FILE + " holds no game time";
        return false;
    }
    // The header is filled after the last check that can fail, so on false info is as the caller
    // passed it.
    info.worldName = zFILE_FILE(world).GetFilename();
    info.timeDay = day;
    info.timeHour = hour;
    info.timeMin = min;
    zFILE_STATS stats;
    zFILE_FILE dated(dir + SAVEGAME_GLOBAL_FILE);
    // An unreadable file time costs just the date text, not the whole header.
    info.saveDate =
        dated.GetStats(stats) == zFILE_OK ? oCSavegameInfo::FormatSaveDate(stats.modifyDate) : zSTRING();
    return true;
}

// A slot without a readable "saveinfo.sav" (lack says which: none, or one that does not read):
// listed with a header made from its state when that is whole, else empty with the reason kept
// (nothing for a slot that holds no files at all).
void ListWithoutHeader(oCSavegameInfo& info, zSTRING& problem, const zSTRING& lack) {
    const zSTRING dir = SavegameRoot() + info.GetDir();
    zCArray<zTFileFindData> found;
    // Without the test for an empty folder name the pattern would search the save root itself and
    // report other slots' files. A slot without files is simply free, so nothing is logged.
    if (info.GetDir().IsEmpty() || zFILE::FindFiles(dir + "*", found) == 0) return;
    zSTRING why;
    if (HeaderFromState(dir, info, why)) {
        // The leading dots mark a title taken from the world name, not one the player gave;
        // CommitSlotWrite forms its substitute title the same way.
        info.title = "... " + info.worldName;
        zERR_WARNING("B: SG: Savegame " + zSTRING(info.GetSlot()) + " has " + lack +
                     "; it is listed with a header made from its state");
        return;
    }
    problem = "Savegame " + zSTRING(info.GetSlot()) + " cannot be loaded: it has " + lack + " and " + why;
    zERR_WARNING("B: SG: " + problem);
}

} // namespace

zCLASS_DEFINITION(oCSavegameInfo, zCObject, 0, 0);

// The clock used for the save date can be exchanged here; Archive falls back to LocalNow when the
// pointer is null.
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

// Ties the header to a slot and renews folder, play time and version. Title, world name, game
// time, save date and thumbnail stay as they were.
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
    // Slot 3 gives "savegame3\" if it lies in the numbered range. Any other number leaves the
    // folder empty, which ListWithoutHeader takes as having no place on disk. The names must match
    // those of GetSlotDirName.
    if (slot == SAVEGAME_SLOT_QUICK)
        slotDir = zSTRING(SAVEGAME_QUICK_DIR) + "\\";
    else if (slot >= SAVEGAME_SLOT_MIN && slot <= SAVEGAME_SLOT_MAX)
        slotDir = zSTRING(SAVEGAME_DIR) + zSTRING(slot) + "\\";
}

zSTRING oCSavegameInfo::GetGameTime() const {
    // A negative day means that no game time is known. Day 0, 8:05 is shown as "Day 1 - 8:05".
    if (timeDay < 0) return zSTRING();
    // the stored day counts from 0; the player counts from "Day 1", as the log screen does
    return "Day " + zSTRING(timeDay + 1) + " - " + zSTRING(timeHour) + ":" + TwoDigits(timeMin);
}

bool oCSavegameInfo::IsCurrentVersion() const {
    // All four numbers must agree; the application name is not compared. For headers below 1.30
    // Unarchive leaves the last two at -1.
    return versionMajor == APP_VERSION_MAJOR && versionMinor == APP_VERSION_MINOR &&
           versionPoint == APP_VERSION_POINT && versionInt == APP_VERSION_INT;
}

zSTRING oCSavegameInfo::FormatSaveDate(const zDATE& d) {
    // Only the minute is padded: hour 9, minute 4 ends the text with "9:04".
    return zSTRING(static_cast<int>(d.day)) + "." + zSTRING(static_cast<int>(d.month)) + "." +
           zSTRING(static_cast<int>(d.year)) + " - " + zSTRING(static_cast<int>(d.hour)) + ":" +
           TwoDigits(d.minute);
}

zSTRING oCSavegameInfo::SlotPath(const char* name) const {
    return SavegameRoot() + slotDir + name;
}

// Writes the fields in the order in which Unarchive reads them, with the play time between the
// version numbers; change both together.
void oCSavegameInfo::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    // Stamped at the moment of writing and kept in the member, so the menu shows the same date as
    // the file.
    saveDate = FormatSaveDate(s_now ? s_now() : LocalNow());
    arc.WriteString("Title", title);
    arc.WriteString("WorldName", worldName);
    arc.WriteInt("TimeDay", timeDay);
    arc.WriteInt("TimeHour", timeHour);
    arc.WriteInt("TimeMin", timeMin);
    arc.WriteString("SaveDate", saveDate);
    // The running program's version is written, not the members, because an old header saved again
    // now belongs to this version. That is also why notCompatible is cleared at the end.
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
    // Set before the version test, so a header without these fields does not keep the running
    // program's values from SetSlot.
    versionPoint = -1;
    versionInt = -1;
    versionAppName.Clear();
    // 1.30 and 2.0 carry the three extra fields, 1.29 does not.
    if (versionMajor > 1 || (versionMajor == 1 && versionMinor >= 30)) {
        arc.ReadInt("VersionPoint", versionPoint);
        arc.ReadInt("VersionInt", versionInt);
        arc.ReadString("VersionAppName", versionAppName);
    }
    // 1.27 is marked incompatible, 1.28 is not. The mark and the warning do not stop the reading:
    // the fields are already filled and the slot stays listed.
    notCompatible = versionMajor == 1 && versionMinor <= 27 ? 1 : 0;
    if (notCompatible) {
        zerr.Warning(zSTRING("B: VER: Version of savegame \"") + title + "\" (" + zSTRING(versionMajor) +
                     ":" + zSTRING(versionMinor) + ") is incompatible to current version (" +
                     zSTRING(static_cast<int>(APP_VERSION_MAJOR)) + ":" +
                     zSTRING(static_cast<int>(APP_VERSION_MINOR)) + ")");
    }
}

int oCSavegameInfo::UpdateThumbPic(zCTextureConvert* screenshot) {
    // Writes straight into the slot's own folder, whereas CommitSlotWrite passes WriteThumbPic a
    // path in the folder aside.
    return WriteThumbPic(screenshot, SlotPath(SAVEGAME_THUMB_FILE));
}

// Scales and converts the caller's screenshot itself, not a copy, so it is a 256 by 256 picture
// afterwards. Gives 0 without a warning when there is no screenshot.
int oCSavegameInfo::WriteThumbPic(zCTextureConvert* screenshot, const zSTRING& path) {
    if (!screenshot) return 0;
    zCTextureInfo info = screenshot->GetTextureInfo();
    // 565 is the format asked for, and the renderer may answer with another. In 565 the picture
    // takes 256 * 256 * 2 = 131072 bytes, as there is a single mip level.
    info.texFormat = zCTexture::CalcNextBestTexFormat(zRND_TEX_FORMAT_RGB_565);
    info.sizeX = info.sizeY = 256;
    info.refSizeX = info.refSizeY = 256;
    info.numMipMap = 1;
    if (!screenshot->ConvertTextureFormat(info)) {
        zERR_WARNING("B: SG: Thumbnail could not be converted: " + path);
        return 0;
    }
    // written aside and renamed, so a failed write keeps the old picture
    const int ok =
        zFILE::WriteReplacing(path, [&](zFILE& file) { return screenshot->SaveInternal(file) != 0; }) ? 1 : 0;
    if (!ok)
        zERR_WARNING("B: SG: Thumbnail could not be written: " + path + " (" + zDiskLastWriteError() + ")");
    return ok;
}

void oCSavegameInfo::ReleaseThumbPic() {
    if (!thumbPic) return;
    thumbPic->Release();
    // Cleared so that a second call, such as the destructor's after CleanResources, does not
    // release the texture twice.
    thumbPic = nullptr;
}

// Drops the old picture before looking for the file, so a result of 0 means there is no thumbnail
// at all. A missing file is normal and silent; one that does not open or load is logged.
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
    // With no active renderer link tex stays null and the load is reported as failed below.
    zCTexture* tex = link ? link->CreateTexture() : nullptr;
    if (tex && tex->LoadAndConvertInternal(*file)) {
        // The creation's reference passes to thumbPic, and ReleaseThumbPic gives it back; a
        // texture that failed to load is released here instead.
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
    // Serves requests for negative slot numbers, which have no place in the list.
    spareInfo = new oCSavegameInfo(SAVEGAME_SLOT_QUICK);
    infoList.AllocAbs(SAVEGAME_NUM_SLOTS);
    // Inserted in ascending order, so that the index equals the slot number. Lookups as
    // infoList[slot] depend on this, and on no entry being null.
    for (int i = 0; i < SAVEGAME_NUM_SLOTS; ++i)
        infoList.InsertAtPos(new oCSavegameInfo(i), i);
}

oCSavegameManager::~oCSavegameManager() {
    // The pending header has a reference of its own, so releasing it is right even when the same
    // object is also in the list.
    DropSlotWriteHeader();
    if (spareInfo) spareInfo->Release();
    spareInfo = nullptr;
    for (oCSavegameInfo* info : infoList)
        if (info) info->Release();
    infoList.EmptyList();
}

void oCSavegameManager::Init() {
    if (initialized) return;
    zERR_MESSAGE(3, zERR_BEGIN, "B: SG: Initializing savegame-manager ...");
    // Must run before the headers are read: a slot whose old folder still waits to be renamed back
    // would otherwise be listed without its save.
    RecoverSlotWrites();
    for (oCSavegameInfo* info : infoList) {
        info->title = "---";
        slotProblem[info->GetSlot()].Clear();
        const zSTRING path = SavegameRoot() + info->GetDir() + SAVEGAME_HEADER_FILE;
        std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
        if (!file || !file->Exists()) {
            ListWithoutHeader(*info, slotProblem[info->GetSlot()], zSTRING("no ") + SAVEGAME_HEADER_FILE);
            continue;
        }
        bool read = false;
        if (file->Open(false) == zFILE_OK) {
            if (zCArchiver* arc = zarcFactory.CreateArchiverRead(file.get())) {
                // The archive reads into the object already in the list. Any other pointer coming
                // back means that this one was not filled properly.
                read = arc->ReadObject(info) == info;
                arc->Close();
                arc->Release();
            }
            file->Close();
        }
        if (!read) {
            // a header that does not read must not list a slot holding a game as empty
            zERR_WARNING("B: SG: Savegame header is damaged: " + path);
            info->title = "---";
            // A damaged header may have filled some fields before it failed; -1 marks the game
            // time as unknown again unless the slot's state supplies one.
            info->timeDay = -1;
            ListWithoutHeader(*info, slotProblem[info->GetSlot()],
                              zSTRING("a damaged ") + SAVEGAME_HEADER_FILE);
            continue;
        }
        zERR_MESSAGE(5, 0, "B: BS: Savegame " + zSTRING(info->GetSlot()) + " found: \"" + info->title + "\"");
    }
    initialized = true;
    zERR_MESSAGE(3, zERR_END, "");
}

void oCSavegameManager::Reinit() {
    // Lifts the guard in Init, so that the next pass repairs the folders and reads the headers
    // again.
    initialized = false;
    Init();
}

oCSavegameInfo* oCSavegameManager::GetSavegame(int slot) {
    if (slot < 0) {
        // One object serves all negative slots and the next such call changes it, so the pointer
        // must not be kept. No reference is added for the caller, here or for a listed slot.
        spareInfo->SetSlot(slot);
        return spareInfo;
    }
    if (!zSavegameSlotInTable(slot)) {
        zERR_WARNING("B: SG: Savegame slot out of range: " + zSTRING(slot));
        return nullptr;
    }
    return infoList[slot];
}

// Puts the header into the list and writes it directly into the slot's folder, without the stages
// of CommitSlotWrite. The list keeps the new header even when the writing fails and 0 is returned.
int oCSavegameManager::SetAndWriteSavegame(int slot, oCSavegameInfo* info) {
    if (!zSavegameSlotInTable(slot) || !info) {
        zERR_WARNING("B: SG: Savegame header not written, slot out of range: " + zSTRING(slot));
        return 0;
    }
    // Taken before the release, because the caller may pass the very object that is in the list,
    // and its last reference could go.
    info->AddRef();
    infoList[slot]->Release();
    infoList[slot] = info;

    const zSTRING dir = SavegameRoot() + info->GetDir();
    zFILE_FILE dirFile(dir);
    if (!dirFile.DirCreate()) {
        zERR_WARNING("B: SG: Savegame directory could not be created: " + dir);
        return 0;
    }
    // Stays 0 when no archiver could be made; otherwise Close tells whether the file was written.
    int ok = 0;
    if (zCArchiver* arc = zarcFactory.CreateArchiverWrite(dir + SAVEGAME_HEADER_FILE, zARC_MODE_ASCII, 0)) {
        arc->WriteObject(info);
        ok = arc->Close();
        arc->Release();
    }
    if (!ok) zERR_WARNING("B: SG: Savegame header could not be written: " + dir + SAVEGAME_HEADER_FILE);
    return ok;
}

zSTRING oCSavegameManager::GetSlotProblem(int slot) const {
    return zSavegameSlotInTable(slot) ? slotProblem[slot] : zSTRING();
}

zSTRING oCSavegameManager::GetSlotDirName(int slot) {
    // Must give the same names as SetSlot, since Init finds the headers through the one and the
    // folder operations work through the other. Adds the current folder, which is no slot of the
    // list.
    if (slot == SAVEGAME_SLOT_QUICK) return zSTRING(SAVEGAME_QUICK_DIR) + "\\";
    if (slot >= SAVEGAME_SLOT_MIN && slot <= SAVEGAME_SLOT_MAX)
        return zSTRING(SAVEGAME_DIR) + zSTRING(slot) + "\\";
    if (slot == SAVEGAME_SLOT_CURRENT) return zSTRING(SAVEGAME_CURRENT_DIR) + "\\";
    return zSTRING();
}

zSTRING oCSavegameManager::GetSlotPath(int slot) {
    const zSTRING name = GetSlotDirName(slot);
    // An unknown slot stays empty instead of giving the bare root, so a later clear or copy is not
    // aimed at the folder of all saves.
    return name.IsEmpty() ? name : SavegameRoot() + name;
}

// Gives 0 both for a missing source and for an incomplete copy; in the second case the target may
// hold part of the files.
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
    // Frees just the pictures; the headers stay listed, and ReloadResources brings a picture back
    // from the slot's file.
    for (oCSavegameInfo* info : infoList)
        info->ReleaseThumbPic();
}

// ---- writing a slot aside ----

namespace {

std::filesystem::path HostDir(const zSTRING& nameBelowRoot) {
    zSTRING dir = SavegameRoot() + nameBelowRoot;
    // std::filesystem needs the host's path form, while the zFILE functions take the engine's form
    // with backslashes.
    return std::filesystem::path(zFILE::ToHostPath(dir).ToStdString());
}

bool DirExists(const std::filesystem::path& p) {
    // With the error code nothing is thrown; a folder that cannot be examined counts as absent.
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

void RemoveDir(const std::filesystem::path& p) {
    std::error_code ec;
    // A failure is ignored here: what remains is found again by the next run of RecoverSlotWrites.
    std::filesystem::remove_all(p, ec);
}

zSTRING SlotStem(int slot) {
    zSTRING name = oCSavegameManager::GetSlotDirName(slot);
    // Cuts the closing backslash so that a suffix can follow the name: "savegame3\" becomes
    // "savegame3", and with the suffix "savegame3.tmp~\".
    if (!name.IsEmpty()) name.Delete(name.Length() - 1, 1);
    return name;
}

} // namespace

zSTRING oCSavegameManager::GetSlotAsideDirName(int slot) {
    // The folder lies beside the slot's under the same root, so it can be put in place by a rename
    // instead of a copy.
    return zSavegameSlotInTable(slot) ? SlotStem(slot) + ".tmp~\\" : zSTRING();
}

zSTRING oCSavegameManager::GetSlotOldDirName(int slot) {
    return zSavegameSlotInTable(slot) ? SlotStem(slot) + ".old~\\" : zSTRING();
}

// Holds the header for the next commit of this slot. An invalid slot or a null header just cancels
// what was pending.
void oCSavegameManager::SetSlotWriteHeader(int slot, oCSavegameInfo* info, zCTextureConvert* screenshot) {
    DropSlotWriteHeader();
    if (!zSavegameSlotInTable(slot) || !info) return;
    info->AddRef();
    pendingInfo = info;
    // No reference is taken on the screenshot, so it must stay alive until the commit or abort has
    // dropped it.
    pendingThumb = screenshot;
    pendingSlot = slot;
}

void oCSavegameManager::DropSlotWriteHeader() {
    if (pendingInfo) pendingInfo->Release();
    pendingInfo = nullptr;
    pendingThumb = nullptr;
    pendingSlot = SAVEGAME_SLOT_NONE;
}

int oCSavegameManager::WriteFailed(int slot, const zSTRING& what) {
    // Read first, because the abort below deletes files itself and may replace the last write
    // error.
    const zSTRING cause = zDiskLastWriteError();
    writeProblem = cause.IsEmpty() ? what : what + ": " + cause;
    zERR_WARNING("B: SG: Savegame " + zSTRING(slot) + ": " + writeProblem);
    AbortSlotWrite(slot);
    return 0;
}

// Returns the folder's name below the save root, not its full path; an empty name means failure,
// with the reason in writeProblem.
zSTRING oCSavegameManager::BeginSlotWrite(int slot) {
    writeProblem.Clear();
    if (!zSavegameSlotInTable(slot)) {
        zERR_WARNING("B: SG: Savegame slot out of range: " + zSTRING(slot));
        writeProblem = "no such slot";
        return zSTRING();
    }
    // Forgets earlier errors, so that a cause reported later belongs to this write.
    zDiskClearWriteError();
    const zSTRING aside = GetSlotAsideDirName(slot);
    const zSTRING asidePath = SavegameRoot() + aside;
    // Files left by an earlier attempt would otherwise be mixed into the new save.
    if (!Dir_Remove(asidePath)) {
        WriteFailed(slot, "the folder " + asidePath + " could not be cleared");
        return zSTRING();
    }
    // The current folder's files are the base of the save; when there is no such folder, an empty
    // one is made aside.
    const zSTRING current = GetSlotPath(SAVEGAME_SLOT_CURRENT);
    zFILE_FILE probe(current);
    // the header and thumbnail are the commit's: the slot's old ones are no part of the new save
    if (probe.Exists() ? !Dir_Copy(current, asidePath) : !zFILE_FILE(asidePath).DirCreate()) {
        WriteFailed(slot, "the save could not be prepared in " + asidePath);
        return zSTRING();
    }
    return aside;
}

// Completes the folder aside, puts it on the disk, and only then touches the slot. Each failure
// before the renames leaves the old save in its place and removes the folder aside.
int oCSavegameManager::CommitSlotWrite(int slot) {
    if (!zSavegameSlotInTable(slot)) return 0;
    writeProblem.Clear();
    zDiskClearWriteError();
    const zSTRING root = SavegameRoot();
    const zSTRING aside = root + GetSlotAsideDirName(slot);
    const zSTRING target = GetSlotPath(slot);
    const zSTRING old = root + GetSlotOldDirName(slot);
    // Requires an earlier BeginSlotWrite for the same slot; without its folder the slot and the
    // pending header are left alone.
    if (!DirExists(HostDir(GetSlotAsideDirName(slot)))) {
        writeProblem = "nothing was written aside";
        return 0;
    }

    // the header and the picture are written with the state, so the slot is old or new whole
    oCSavegameInfo* info = pendingSlot == slot ? pendingInfo : nullptr;
    // A header or picture meant for another slot is not used.
    zCTextureConvert* thumb = pendingSlot == slot ? pendingThumb : nullptr;
    if (info) {
        // Both branches end with one reference held by this function: the list takes it on
        // success, and each failing path releases it.
        info->AddRef();
    } else {
        // a save without the game manager: the header is what the state holds, the title the slot's
        info = new oCSavegameInfo(slot);
        zSTRING why;
        // Read from the folder aside, so the header describes the new state and not the save about
        // to be replaced.
        if (!HeaderFromState(aside, *info, why)) {
            info->Release();
            return WriteFailed(slot, "its header could not be made: " + why);
        }
        const oCSavegameInfo* was = infoList[slot];
        info->title = was->DoesSavegameExist() ? was->title : "... " + info->worldName;
        // A slot that already held a game keeps its title and play time; a new one starts at 0
        // seconds.
        info->playTimeSeconds = was->DoesSavegameExist() ? was->playTimeSeconds : 0;
    }
    int ok = 0;
    if (zCArchiver* arc = zarcFactory.CreateArchiverWrite(aside + SAVEGAME_HEADER_FILE, zARC_MODE_ASCII, 0)) {
        arc->WriteObject(info);
        ok = arc->Close();
        arc->Release();
    }
    if (!ok) {
        info->Release();
        return WriteFailed(slot, zSTRING(SAVEGAME_HEADER_FILE) + " could not be written");
    }
    // Having no screenshot is fine, but one that cannot be written ends the commit, so the save is
    // not put in place with a failed picture.
    if (thumb && !oCSavegameInfo::WriteThumbPic(thumb, aside + SAVEGAME_THUMB_FILE)) {
        info->Release();
        return WriteFailed(slot, zSTRING(SAVEGAME_THUMB_FILE) + " could not be written");
    }
    // every file was put on the disk as it was written or copied; then the folder's entries
    if (!Dir_Sync(aside)) {
        info->Release();
        return WriteFailed(slot, "the folder " + aside + " could not be put on the disk");
    }
    // what an earlier failed removal left
    if (!Dir_Remove(old)) {
        info->Release();
        return WriteFailed(slot, "the folder " + old + " could not be deleted");
    }
    // Looked up before the renames, because the rollback must know whether there was a save to
    // bring back.
    const bool hadOld = DirExists(HostDir(GetSlotDirName(slot)));
    // The old save moves out, then the new one moves in; an unused slot needs just the second
    // step. Between the two the slot has no folder, and RecoverSlotWrites closes that gap after a
    // kill by renaming the old one back.
    if ((hadOld && !Dir_Move(target, old)) || !Dir_Move(aside, target)) {
        info->Release();
        // Read before the rollback, whose own move could replace the error.
        const zSTRING cause = zDiskLastWriteError();
        // the old save goes back where it was
        if (hadOld && !DirExists(HostDir(GetSlotDirName(slot)))) Dir_Move(old, target);
        writeProblem = "the save could not be put in place in " + target;
        if (!cause.IsEmpty()) writeProblem += ": " + cause;
        zERR_WARNING("B: SG: Savegame " + zSTRING(slot) + ": " + writeProblem);
        AbortSlotWrite(slot);
        return 0;
    }
    // the renames reach the disk: after a power loss the slot is the new one
    if (!Dir_Sync(root))
        zERR_WARNING("B: SG: the save-game folder could not be put on the disk after saving slot " +
                     zSTRING(slot) + " (" + zDiskLastWriteError() + ")");
    // The new save is already in place, so a leftover is logged and does not turn the result into
    // a failure.
    if (!Dir_Remove(old))
        zERR_WARNING("B: SG: the previous save of slot " + zSTRING(slot) + " could not be deleted (" +
                     zDiskLastWriteError() + "): " + old + " is removed at the next start");
    // the menus show the new header; its thumbnail is loaded when a menu needs it
    info->ReleaseThumbPic();
    // The list takes over the function's reference. The header listed before is released, also
    // when it is the same object, since each holder counts for itself.
    infoList[slot]->Release();
    infoList[slot] = info;
    slotProblem[slot].Clear();
    // Gives back the reference taken by SetSlotWriteHeader; the list's own keeps the header alive.
    DropSlotWriteHeader();
    return 1;
}

// Deletes the folder aside and the pending header of this slot; the slot's own folder is not
// touched.
void oCSavegameManager::AbortSlotWrite(int slot) {
    if (!zSavegameSlotInTable(slot)) return;
    if (pendingSlot == slot) DropSlotWriteHeader();
    if (!Dir_Remove(SavegameRoot() + GetSlotAsideDirName(slot)))
        zERR_WARNING("B: SG: the unfinished save " + GetSlotAsideDirName(slot) + " could not be deleted (" +
                     zDiskLastWriteError() + "); it is removed at the next start");
}

void oCSavegameManager::RecoverSlotWrites() {
    // Without options the root is empty, and the deletions below would run relative to the working
    // directory.
    if (!zoptions) return;
    const auto removeTemporaries = [](const std::filesystem::path& dir) {
        std::error_code ec;
        if (!DirExists(dir)) return;
        // Looks at the folder's direct entries. An error while opening or advancing sets ec and
        // ends the loop without throwing.
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // "savedat.sav.tmp~" matches by its last five characters; a name that consists of the
            // suffix alone does not.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".tmp~") == 0) {
                // A separate error code, because a failed deletion in ec would stop the loop
                // before the remaining entries.
                std::error_code rm;
                std::filesystem::remove_all(it->path(), rm);
                zERR_WARNING(zSTRING("B: SG: the unfinished write ") + name.c_str() + " was removed");
            }
        }
    };
    // Every number in this loop must lie in the slot table. For any other the names are empty,
    // HostDir gives the save root, and the root itself would be deleted.
    for (int slot = SAVEGAME_SLOT_QUICK; slot <= SAVEGAME_SLOT_MAX; ++slot) {
        const std::filesystem::path aside = HostDir(GetSlotAsideDirName(slot));
        const std::filesystem::path target = HostDir(GetSlotDirName(slot));
        const std::filesystem::path old = HostDir(GetSlotOldDirName(slot));
        if (DirExists(old)) {
            if (DirExists(target)) {
                // killed after the new save was in place: only the old one is left to delete
                RemoveDir(old);
            } else {
                // Killed between the two renames of the commit: the old folder is the last save
                // that was in place, so it gets its name back.
                std::error_code ec;
                std::filesystem::rename(old, target, ec);
                zERR_WARNING("B: SG: Savegame " + zSTRING(slot) +
                             " was being replaced; its last save is back");
            }
        }
        // A folder still aside was never put in place and is dropped, even if its files are
        // complete.
        if (DirExists(aside)) RemoveDir(aside);
        // Runs after the rename above, so a folder just brought back is searched too.
        removeTemporaries(target);
    }
    // The current folder has no partners aside; just single unfinished files can be left in it.
    removeTemporaries(HostDir(GetSlotDirName(SAVEGAME_SLOT_CURRENT)));
    // The changes above went through std::filesystem, past zFILE, so its remembered directory
    // contents must be read anew before Init looks for headers.
    zFILE::FlushDirectoryCache();
}
