// Save games: the slot's header line "savehdr.sav", the playing level's state and the global
// data "savedat.sav" (docs/formats/savegame-state.md); saving into a slot written aside and put
// in place whole, loading after the slot was checked, and the level change through "current".
#include "game/shell/oPlayerInfo.h"
#include "game/shell/oSavegame.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVob.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oVob.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNews.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oInfo.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oGuilds.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"
#include "game/session/life/oPortalRoom.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kHeaderFile = "savehdr.sav";
const char* const kNoHero = "U: GAME: No player found. Did you try to load an incompatible savgame ?";
const char* const kNoHeroToSave = "U: GAME: The hero is not in the world: the game is not saved";

// What the player reads of a failed save: the file or step and the disk's cause.
zSTRING SaveFailure(const zSTRING& what) {
    // The disk's cause stands in brackets and is left out when the disk reports none, so the text
    // then ends after the failed step. WriteSavegame clears the disk's record at its start, which
    // keeps the cause of an earlier save out of this message.
    const zSTRING cause = zDiskLastWriteError();
    return "Saving failed: " + what + (cause.IsEmpty() ? zSTRING() : " (" + cause + ")");
}

// Callers append the slot's folder name and then a file name with nothing between, so both this
// string and the slot's folder name must bring their own closing separator. Without options the
// result is empty.
zSTRING SaveRoot() {
    return zoptions ? zoptions->GetDirString(DIR_SAVEGAMES) : zSTRING();
}

// The world's directory is dropped: a world file in a subdirectory gets its state file directly in
// the slot's folder. Level files must therefore differ by their file name, not just by their
// directory.
zSTRING LevelStateName(const zSTRING& worldFile) {
    return zFILE_FILE(worldFile).GetFilename() + "." + SAVEGAME_EXT;
}

// A world file name from a slot's header: relative, inside the world directory.
bool IsSafeWorldName(const zSTRING& name) {
    // The empty test comes first because name[0] is read below. A colon is refused anywhere in the
    // name, since it could introduce a drive.
    if (name.IsEmpty() || name.Search(":") >= 0) return false;
    const char first = name[0];
    if (first == '\\' || first == '/') return false;
    // no part may lead out of the world directory
    const std::string text = name.ToStdString();
    // Both kinds of slash separate parts, and a part is refused when it is exactly "." or "..". So
    // "a\..\b" splits into "a" and ".." and fails at the second, while "a..b" passes as one
    // ordinary part. With a closing slash, start equals the text's length once more; substr allows
    // that and yields an empty part, which passes.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\\/", start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}

// The first line of the header, without its line feed, as its bytes (a zero byte kept); false
// when it cannot be read.
bool ReadHeaderLine(const zSTRING& path, zSTRING& line) {
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
    if (!file || !file->Exists() || file->Open(false) != zFILE_OK) return false;
    std::string bytes;
    char ch = 0;
    // The size is tested before the read, so at most 4096 bytes are kept however long a damaged
    // first line is. A file without a line feed ends the line at its end. An empty file still
    // gives true with an empty line, which IsSafeWorldName then refuses.
    while (bytes.size() < 4096 && file->Read(&ch, 1) == 1 && ch != '\n')
        bytes.push_back(ch);
    file->Close();
    // A header with carriage return and line feed gives the same name as one with a line feed
    // alone.
    while (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = zSTRING(bytes);
    return true;
}

// No control byte (a zero byte included) in the line.
bool IsTextLine(const zSTRING& line) {
    // The cast matters where char is signed: a letter above 0x7F, such as an umlaut, would
    // otherwise be negative, count as below 0x20 and be refused as a control byte.
    for (const char c : line.ToStdString())
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// Whether the file holds a whole archive: every chunk of its top level passed over.
bool IsReadableArchive(const zSTRING& path) {
    zCArchiver* arc = zarcFactory.CreateArchiverRead(path, 0);
    if (!arc) return false;
    zSTRING name;
    std::uint16_t version = 0;
    // The count stops the walk after about a million chunks, so damaged data that never reaches
    // the archive's end cannot hold the check in an endless loop.
    int guard = 0;
    while (!arc->EndOfArchive() && arc->ReadChunkStart(name, version) && ++guard < 1000000)
        arc->SkipOpenChunk();
    // The result of Close decides the answer; it is kept in a variable because arc may not be used
    // after Release.
    const int ok = arc->Close();
    arc->Release();
    return ok != 0;
}

// The level the slot's information archive names (its "WorldName"); empty when the slot has no
// readable information, which is the slot menu's to report.
zSTRING InfoWorldName(const zSTRING& path) {
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
    if (!file || !file->Exists()) return zSTRING();
    zSTRING name;
    // The object is created before the archive is opened and released on the common path below, so
    // it is freed whether or not the archive could be read. The name is taken only when ReadObject
    // hands back this same object.
    auto* info = new oCSavegameInfo;
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(path, 0)) {
        if (arc->ReadObject(info) == info) name = info->GetWorldName();
        arc->Close();
        arc->Release();
    }
    info->Release();
    // Upper case, because CheckSavegame compares it with an upper-cased name from the header.
    name.Upper();
    return name;
}

bool IsDead(oCNpc* npc) {
    return npc->attribute[NPC_ATR_HITPOINTS] <= 0;
}

} // namespace

// ---- checks ----

int oCGame::CheckSavegame(int slot, zSTRING& message, zSTRING* worldFile) {
    // The checks run from the header outwards, and their order counts: the name in the header
    // becomes part of a path, so it must pass IsTextLine and IsSafeWorldName before the level
    // state is looked up with it. The first check that fails writes the message and ends with 0.
    const zSTRING dir = SaveRoot() + oCSavegameManager::GetSlotDirName(slot);
    if (oCSavegameManager::GetSlotDirName(slot).IsEmpty()) {
        message = "U: GAME: Savegame slot " + zSTRING(slot) + " does not exist";
        return 0;
    }
    zSTRING name;
    if (!ReadHeaderLine(dir + kHeaderFile, name)) {
        message = "U: GAME: Savegame " + zSTRING(slot) + " has no readable " + kHeaderFile;
        return 0;
    }
    if (!IsTextLine(name)) {
        // a damaged header's bytes would make the player's message unreadable
        message = "U: GAME: Savegame " + zSTRING(slot) + ": " + kHeaderFile +
                  " is damaged: its first line is no file name";
        return 0;
    }
    if (!IsSafeWorldName(name)) {
        message = "U: GAME: Savegame " + zSTRING(slot) + " names no world file of the world directory: \"" +
                  name + "\"";
        return 0;
    }
    // Passing over the archive's chunks comes before LevelStateReadsWhole, which reads the vobs
    // into a world of their own; a truncated or absent file is thus reported without that work.
    if (!IsReadableArchive(dir + LevelStateName(name))) {
        message = "U: GAME: Savegame " + zSTRING(slot) + ": the level state " + LevelStateName(name) +
                  " is damaged or missing";
        return 0;
    }
    zSTRING why;
    if (!LevelStateReadsWhole(dir + LevelStateName(name), why)) {
        message = "U: GAME: Savegame " + zSTRING(slot) + ": the level state " + LevelStateName(name) + " " + why;
        return 0;
    }
    // the slot's files must speak of one level
    const zSTRING infoWorld = InfoWorldName(dir + SAVEGAME_HEADER_FILE);
    // Directory and letter case are taken out of the comparison: both sides are bare file names in
    // upper case.
    zSTRING headerWorld = zFILE_FILE(name).GetFilename();
    headerWorld.Upper();
    // An empty infoWorld skips the comparison, so a slot with unreadable information can still be
    // loaded.
    if (!infoWorld.IsEmpty() && infoWorld != headerWorld) {
        message = "U: GAME: Savegame " + zSTRING(slot) + ": " + kHeaderFile + " names the level " +
                  headerWorld + ", " + SAVEGAME_HEADER_FILE + " the level " + infoWorld;
        return 0;
    }
    if (!IsReadableArchive(dir + SAVEGAME_GLOBAL_FILE)) {
        message =
            "U: GAME: Savegame " + zSTRING(slot) + ": " + SAVEGAME_GLOBAL_FILE + " is damaged or missing";
        return 0;
    }
    // Written only after all checks have passed; on a refusal the caller's string stays as it was.
    // LoadSavegame keeps this name as its fallback.
    if (worldFile) *worldFile = name;
    return 1;
}

// Reads the state into a separate world and leaves the reason in why as the end of a sentence,
// which CheckSavegame sets behind the file's name.
int oCGame::LevelStateReadsWhole(const zSTRING& path, zSTRING& why) {
    bool withHero = false;
    const int whole = oCWorld::ReadsWholeApart(path, zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE, [&](oCWorld& w) {
        // The hero must belong to the world just read; comparing home worlds keeps the running
        // game's hero from counting as the slot's.
        withHero = oCNpc::player && oCNpc::player->GetHomeWorld() == &w;
    });
    if (!whole) {
        why = "is damaged: its vobs cannot be read whole";
        return 0;
    }
    if (!withHero) {
        why = "holds no hero";
        return 0;
    }
    return 1;
}

// Tells the level change whether the target level was visited before: each level left behind has
// its state in the current slot under its own file name.
int oCGame::CheckIfSavegameExists(const zSTRING& fileName) {
    const zSTRING path =
        SaveRoot() + oCSavegameManager::GetSlotDirName(SAVEGAME_SLOT_CURRENT) + LevelStateName(fileName);
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
    return file && file->Exists() ? 1 : 0;
}

// ---- around the world's save ----

void oCGame::PreSaveGameProcessing(int saveGlobals) {
    // Must be paired with PostSaveGameProcessing, which undoes the preparation for characters,
    // fires and effects.
    if (oCWorld* w = GetGameWorld())
        w->GetNpcList().ForEach([](oCNpc* npc) { npc->PreSaveGameProcessing(); });
    // the fire places' burning trees stay out of the save game
    oCMobFire::ForEachFire(GetWorld(), [](oCMobFire* fire) { fire->PreSave(); });
    // The effects get the opposite flag: 0 for a full save game, 1 for the save made during a
    // level change.
    oCVisualFX::PreSaveGameProcessing(saveGlobals ? 0 : 1);
}

// WriteSavegame calls this even when the world could not be written, since the running game goes
// on and needs its fires and effects back.
void oCGame::PostSaveGameProcessing() {
    if (oCWorld* w = GetGameWorld())
        w->GetNpcList().ForEach([](oCNpc* npc) { npc->PostSaveGameProcessing(); });
    // and are lit again after it
    oCMobFire::ForEachFire(GetWorld(), [](oCMobFire* fire) { fire->PostSave(); });
    oCVisualFX::PostSaveGameProcessing();
}

// Writes the world without the hero: he is taken out, the file is written, and he is put back at
// the pose noted beforehand. Without a game world nothing is written.
void oCGame::SaveWorld(const zSTRING& fileName, int saveMode, int binary, int saveMesh) {
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return;
    oCNpc* hero = oCNpc::player;
    zMAT4 pose = Alg_Identity3D();
    if (hero) {
        pose = hero->GetTrafoObjToWorld();
        // This reference keeps the hero alive once RemoveVob has taken him out of the world; the
        // Release at the end balances it.
        hero->AddRef();
        // The ground polygon belongs to the world he is leaving, so the pointer is dropped before
        // the removal.
        hero->groundPoly = nullptr;
        hero->ClearPerceptionLists();
        gameWorld->RemoveVob(hero);
        oCNpc::player = nullptr;
    }
    gameWorld->SaveWorld(fileName, static_cast<zCWorld::zTWorldSaveMode>(saveMode), binary, saveMesh);
    if (hero) {
        if (!hero->GetHomeWorld()) InsertPlayerIntoWorld(hero, pose);
        hero->Release();
    }
}

// Meant for the moment after a world was disposed, when no character or item should be left.
// Findings are only reported; the result is 1 in every case.
int oCGame::CheckObjectConsistency(int checkItems) {
    oCWorld* w = GetGameWorld();
    if (!w) return 1;
    w->GetNpcList().ForEach([](oCNpc* npc) {
        zERR_FAULT("U: GAME: There is an illegal NSC still in NpcList :" + npc->GetInstanceName());
    });
    if (checkItems)
        w->GetItemList().ForEach([](oCItem* item) {
            zERR_WARNING("U: GAME: There is an illegal Item still in ItemList :" + item->GetInstanceName());
        });
    // the hero lives on outside the world while the level changes
    const int npcs = oCNpc::classDef.GetNumLivingObjects();
    // A load passes checkItems 1 and tolerates no living character. A level change passes 0 and
    // tolerates one, the hero: a count of 1 is fine there, 2 is reported.
    if (npcs > (checkItems ? 0 : 1))
        zERR_FAULT("U:NPC: Someone has an illegal Reference to an Npc ! AAArrrrggghhhh :" + zSTRING(npcs));
    if (oCNews::GetRemainingNews() > 0) {
        zERR_FAULT("U: NEWS: Illegal News detected holding references to npcs !");
        oCNews::CheckRemainingNews();
    }
    return 1;
}

// Holds a reference to the visual of each vob in the world while a load of the same level disposes
// the vobs, so the visuals survive until the new vobs ask for them. The old cache is let go first,
// or its references would never be returned.
void oCGame::CacheVisualsIn() {
    CacheVisualsOut();
    if (!world) return;
    struct tWalk {
        static void Add(zCTree<zCVob>* node, zCArray<zCVisual*>& cache) {
            // Siblings are walked by the loop and children by recursion, so the call depth follows
            // the depth of the tree and not the number of vobs. A visual shared by three vobs is
            // entered and referenced three times.
            for (; node; node = node->GetNextChild()) {
                if (zCVob* vob = node->GetData())
                    if (zCVisual* v = vob->GetVisual()) {
                        v->AddRef();
                        cache.InsertEnd(v);
                    }
                Add(node->GetFirstChild(), cache);
            }
        }
    };
    tWalk::Add(&world->GetGlobalVobTree(), visualCache);
    zERR_MESSAGE(5, 0, "U: Cached " + zSTRING(visualCache.GetNum()) + " visuals.");
}

// Gives back one reference per entry, matching the AddRef made for each. Emptying the list
// afterwards makes a second call harmless.
void oCGame::CacheVisualsOut() {
    for (zCVisual* v : visualCache)
        v->Release();
    visualCache.EmptyList();
}

// ---- saving ----

int oCGame::WriteSavegame(int slot, int saveGlobals) {
    // a game whose hero is not in its world saves nothing: the slot would load as no game at
    // all (the level change takes him out on purpose and brings him along)
    oCWorld* heroWorld = GetGameWorld();
    if (!inLevelChange && heroWorld && (!oCNpc::player || oCNpc::player->GetHomeWorld() != heroWorld)) {
        lastSaveError = kNoHeroToSave;
        zERR_WARNING(lastSaveError);
        return 0;
    }
    lastSaveError.Clear();
    // Cleared here so that a cause quoted by SaveFailure stems from this save.
    zDiskClearWriteError();
    if (saveGlobals) OpenSavescreen(1);
    ProgressPercent(0);
    const bool inTable = zSavegameSlotInTable(slot);
    // a slot of the table is written aside and put in place only when every file is whole
    zSTRING dirName = oCSavegameManager::GetSlotDirName(slot);
    oCWorld* gameWorld = GetGameWorld();
    int ok = 1;
    if (inTable) {
        // From here on dirName is the folder written aside, not the slot's own. An empty name
        // means the write could not begin; the steps below are then skipped through ok.
        dirName = savegameManager ? savegameManager->BeginSlotWrite(slot) : zSTRING();
        ok = !dirName.IsEmpty();
        if (!ok)
            lastSaveError = "Saving failed: " +
                            (savegameManager ? savegameManager->GetWriteProblem() : zSTRING("no save slots"));
    } else if (dirName.IsEmpty()) {
        ok = 0;
        lastSaveError = "Saving failed: no such slot " + zSTRING(slot);
    }
    const zSTRING dir = SaveRoot() + dirName;
    if (ok && !zFILE_FILE(dir).DirCreate()) {
        lastSaveError = SaveFailure("the folder " + dir + " could not be made");
        ok = 0;
    }
    if (ok && gameWorld) {
        ProgressPercent(10);
        // The header is the world's file name and one line feed, the form ReadHeaderLine takes
        // apart again when loading.
        const zSTRING header = gameWorld->GetWorldFilename() + "\n";
        if (!zFILE::WriteReplacing(dir + kHeaderFile, header.ToChar(), header.Length())) {
            lastSaveError = SaveFailure(zSTRING(kHeaderFile) + " could not be written");
            ok = 0;
        }
        ProgressPercent(12);
        if (ok) {
            ProgressRange(12, 92);
            PreSaveGameProcessing(saveGlobals);
            // A failure is only noted in ok and does not return, because PostSaveGameProcessing
            // must still run.
            if (!gameWorld->SaveWorld(dir + LevelStateName(gameWorld->GetWorldFilename()),
                                      zCWorld::zWLD_SAVE_GAME_STATE, 1, 0)) {
                lastSaveError =
                    SaveFailure(LevelStateName(gameWorld->GetWorldFilename()) + " could not be written");
                ok = 0;
            }
            PostSaveGameProcessing();
            ProgressResetRange();
            ProgressPercent(92);
            SetCameraPosition();
        }
    }
    if (ok && saveGlobals) {
        ProgressPercent(95);
        // Back to 0 until the archive is closed: an archive that cannot even be created then
        // counts as a failure, too.
        ok = 0;
        if (zCArchiver* arc =
                zarcFactory.CreateArchiverWrite(dir + SAVEGAME_GLOBAL_FILE, zARC_MODE_BINARY_SAFE, 1)) {
            int day = 0, hour = 0, min = 0;
            GetTime(day, hour, min);
            // LoadSavegame must read these entries in this same order: time, infos, missions,
            // quest log, cutscene manager, script variables, guild table. An entry added or moved
            // here has to be added or moved there as well.
            arc->WriteInt("day", day);
            arc->WriteInt("hour", hour);
            arc->WriteInt("min", min);
            // the told infos, the missions and the quest log; the cutscene manager's history
            // pool stands before the script variables
            if (infoManager) infoManager->Archive(*arc);
            misMan.Archive(*arc);
            oCLogManager::GetLogManager().Archive(*arc);
            arc->WriteObject("", cutsceneManager);
            parser.SaveGlobalVars(*arc);
            if (guilds) guilds->SaveGuildTable(*arc);
            ok = arc->Close();
            arc->Release();
        }
        if (!ok) lastSaveError = SaveFailure(zSTRING(SAVEGAME_GLOBAL_FILE) + " could not be written");
        ProgressPercent(98);
    }
    if (inTable) {
        if (ok && savegameManager) {
            ok = savegameManager->CommitSlotWrite(slot);
            if (!ok) lastSaveError = "Saving failed: " + savegameManager->GetWriteProblem();
        } else if (savegameManager) {
            // Reached after any failed step, including a BeginSlotWrite that gave no folder; the
            // slot is not committed then.
            savegameManager->AbortSlotWrite(slot);
        }
    }
    if (!ok) {
        // Makes sure a failed save never ends without a text for the player.
        if (lastSaveError.IsEmpty()) lastSaveError = "Saving failed";
        zERR_WARNING("U: GAME: " + dir + ": " + lastSaveError);
    }
    SetCameraPosition();
    ProgressPercent(100);
    // The level change saves with saveGlobals 0 and shows its own loading screen, so the save
    // screen is opened and closed only for a full save.
    if (saveGlobals) CloseSavescreen();
    return ok;
}

// ---- loading ----

void oCGame::InitWorldSavegame(int& slot, zSTRING& fileName) {
    (void)fileName;
    OpenLoadscreen(1, zSTRING());
    zERR_MESSAGE(5, 0, "B: GAM: InitWorldSavegame");
    // Later steps read the level from the current slot, so a slot of the table is copied there
    // first. Any other slot number skips the copy.
    if (savegameManager && zSavegameSlotInTable(slot)) savegameManager->CopyToCurrent(slot);
    // slot is changed for the caller; whoever still needs the original number must use it before
    // this call.
    slot = SAVEGAME_SLOT_CURRENT;
}

// Up to CheckSavegame a refusal leaves the running game untouched. From ClearGameState on there is
// no way back, and a failure ends without a game.
int oCGame::LoadSavegame(int slot, int loadGlobals) {
    lastSaveError.Clear();
    zSTRING checked;
    // a slot that cannot be loaded is refused before anything of the running game changes
    if (!CheckSavegame(slot, lastSaveError, &checked)) {
        zERR_WARNING(lastSaveError);
        return 0;
    }
    ClearGameState();
    OpenLoadscreen(1, zSTRING());
    ProgressPercent(0);
    // Taken before InitWorldSavegame sets slot to the current one, because the global data is read
    // from the chosen slot's own folder.
    const zSTRING slotDir = SaveRoot() + oCSavegameManager::GetSlotDirName(slot);
    zSTRING fileName;
    ProgressRange(0, 5);
    InitWorldSavegame(slot, fileName);
    ProgressResetRange();
    // The name is read again from the copy in the current slot; if that line is unreadable or
    // refused, the name found by CheckSavegame is used.
    if (!ReadHeaderLine(SaveRoot() + oCSavegameManager::GetSlotDirName(SAVEGAME_SLOT_CURRENT) + kHeaderFile,
                        fileName) ||
        !IsSafeWorldName(fileName))
        fileName = checked;
    ProgressPercent(5);
    // The active player lets go of the hero before the world that holds him is disposed.
    if (zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer()) active->SetPlayerVob(nullptr);
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return 0;
    zSTRING upper = fileName;
    upper.Upper();
    // When the slot's level is the one already loaded, only its vobs are disposed and their
    // visuals are held over; another level replaces the whole world. The loaded name is compared
    // with an upper-cased copy.
    const bool sameLevel = gameWorld->GetWorldFilename() == upper;
    if (sameLevel) {
        CacheVisualsIn();
        gameWorld->DisposeVobs();
    } else {
        gameWorld->DisposeWorld();
    }
    // The hero went with the vobs, so the pointer is cleared before anything can follow it. A hero
    // found after LoadWorld is therefore the slot's.
    oCNpc::player = nullptr;
    CheckObjectConsistency(1);
    ProgressPercent(8);
    int day = 0, hour = 0, min = 0;
    // The running time is the default when the globals are not loaded or their archive cannot be
    // opened.
    GetTime(day, hour, min);
    // The archive stays open across LoadWorld: time, infos, missions and log are read before the
    // level, the rest after EnterWorld. Each way out from here has to close and release it, as the
    // branch without a hero does.
    zCArchiver* global = nullptr;
    if (loadGlobals) {
        global = zarcFactory.CreateArchiverRead(slotDir + SAVEGAME_GLOBAL_FILE, 0);
        if (global) {
            day = global->ReadInt("day");
            hour = global->ReadInt("hour");
            min = global->ReadInt("min");
            if (infoManager) infoManager->Unarchive(*global);
            misMan.Unarchive(*global);
            oCLogManager::GetLogManager().Clear();
            oCLogManager::GetLogManager().Unarchive(*global);
            if (worldTimer) {
                worldTimer->SetDay(day);
                worldTimer->SetTime(hour, min);
            }
        }
    }
    ProgressRange(10, 92);
    LoadWorld(SAVEGAME_SLOT_CURRENT, fileName);
    ProgressResetRange();
    CacheVisualsOut();
    ProgressRange(92, 98);
    if (!oCNpc::player) {
        // the running game is gone already: the game manager goes back to its menu
        lastSaveError = kNoHero;
        zERR_FAULT(lastSaveError);
        if (global) {
            global->Close();
            global->Release();
        }
        gameWorld->DisposeWorld();
        // no camera: the game manager sees no game running
        CamInit(nullptr, nullptr);
        CloseLoadscreen();
        return 0;
    }
    EnterWorld(oCNpc::player, 0, zSTRING());
    ProgressResetRange();
    if (global) {
        // read in the order written: the other managers' entries come with their subsystems
        if (cutsceneManager) {
            global->ReadObject("", cutsceneManager);
        } else if (zCCSManager* unused = global->ReadObjectAs<zCCSManager>("")) {
            // Without a cutscene manager the object is still read and thrown away, since the
            // script variables stand behind it in the archive.
            unused->Release();
        }
        parser.LoadGlobalVars(*global);
        if (guilds) guilds->LoadGuildTable(*global);
        global->Close();
        global->Release();
        rtnMan.UpdateGlobalRoutineEntry();
    }
    CallScriptInit();
    if (cameraVob && world) SetCameraPosition();
    // Characters are set on the floor first; the check of the hero's place then judges where he
    // ended up.
    SettleCharacters();
    PlaceHeroWhereHeCanStand(zSTRING("saved place"));
    // The span runs from midnight to the saved time: a game saved at 14:30 passes 0, 0, 14, 30.
    SetObjectRoutineTimeChange(0, 0, hour, min);
    ProgressPercent(100);
    CloseLoadscreen();
    return 1;
}

void oCGame::SettleCharacters() {
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return;
    // The characters are gathered first, so animations and positions are not changed while the
    // world's list is being walked.
    zCArray<oCNpc*> npcs;
    gameWorld->GetNpcList().ForEach([&](oCNpc* npc) {
        if (npc->GetHomeWorld()) npcs.InsertEnd(npc);
    });
    for (oCNpc* npc : npcs) {
        oCAniCtrl_Human* ctrl = npc->GetAnictrl();
        zCModel* model = ctrl ? npc->GetModel() : nullptr;
        if (IsDead(npc)) {
            if (!ctrl || !model) continue;
            const int mode = ctrl->GetActionMode();
            if (mode == 5 || mode == 6) {
                model->StartAni(zSTRING("S_DROWNED"));
                npc->SetPhysicsEnabled(0);
            } else {
                model->StartAni(zSTRING("S_DEADB"));
                model->AdvanceAnis();
            }
            continue;
        }
        // the water holds up a swimmer or diver where he was saved; the floor is far below him
        if (ctrl && (ctrl->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_SWIM ||
                     ctrl->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_DIVE))
            continue;
        // Collision is off while the character is moved, so nearby objects cannot hinder the
        // placing. Both flags return to their noted values even when no floor was found.
        const int stat = npc->GetCollDetStat(), dyn = npc->GetCollDetDyn();
        npc->SetCollDetStat(0);
        npc->SetCollDetDyn(0);
        // The search starts 100 above the saved position, so a floor slightly above the
        // character's origin is still found: from height 200 it looks down from 300. floor carries
        // the start in and the found point out.
        zVEC3 floor = npc->GetPositionWorld() + zVEC3(0, 100, 0);
        zCVob* below = nullptr;
        if (npc->GetFloorPositionWithVob(floor, below)) {
            // one saved standing on an object steps down to a free place of its users
            zVEC3 at;
            if (auto* mob = dynamic_cast<oCMobInter*>(below); mob && mob->GetFreePosition(npc, at)) {
                floor = at;
                npc->SearchNpcPosition(floor);
            }
            npc->SetPositionWorld(floor);
        }
        npc->SetCollDetStat(stat);
        npc->SetCollDetDyn(dyn);
    }
}

// Leaves the hero where he is when there is floor below him and he is not enclosed by the level's
// polygons; otherwise he goes to the start point. place only words the warning.
void oCGame::PlaceHeroWhereHeCanStand(const zSTRING& place) {
    oCNpc* hero = oCNpc::player;
    zCWorld* world = hero ? hero->GetHomeWorld() : nullptr;
    if (!world) return;
    zVEC3 floor = hero->GetPositionWorld() + zVEC3(0, 100, 0);
    bool stands = hero->GetFloorPosition(floor) != 0;
    if (stands) {
        // inside a solid the level's polygons are seen from behind: looking out along the four
        // sides and up, most polygons met turn their backs on him
        const zTBBox3D& box = hero->GetBBox3DWorld();
        const zVEC3 centre = (box.mins + box.maxs) * 0.5f;
        const zVEC3 rays[] = {zVEC3(5000, 0, 0), zVEC3(-5000, 0, 0), zVEC3(0, 0, 5000), zVEC3(0, 0, -5000),
                              zVEC3(0, 5000, 0)};
        int behind = 0, hits = 0;
        // Two-sided tracing is needed here, because back faces are what the count looks for. Rays
        // that meet no polygon count on neither side.
        for (const zVEC3& ray : rays) {
            if (!world->TraceRayNearestHit(centre, ray, hero,
                                           zRAYFLAG_NO_VOBS | zRAYFLAG_TWO_SIDED | zRAYFLAG_NEAREST_POLY))
                continue;
            const zCPolygon* poly = world->traceRayReport.hitPoly;
            if (!poly) continue;
            ++hits;
            // A normal pointing the same way as the ray means the back of the polygon: ray (5000,
            // 0, 0) with normal (1, 0, 0) gives 5000 and counts, with normal (-1, 0, 0) it gives
            // -5000 and does not.
            if (poly->GetPlane().normal * ray > 0) ++behind;
        }
        // Needs at least two backs and more than half of the hits: 2 of 3 is inside (4 > 3), 2 of
        // 4 still stands (4 > 4 fails), and a single back never moves him.
        stands = !(behind >= 2 && 2 * behind > hits);
    }
    if (stands) return;
    zERR_WARNING("U: GAME: the hero's " + place +
                 " has no floor below it or lies inside the level: he starts at the level's start point");
    // The empty name selects the level's start point.
    SetupPlayers(hero, zSTRING());
}

// ---- the level change ----

void oCGame::DeleteTorches() {
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return;
    // Gathered first, since removing an item changes the list being walked. Only burning torches
    // driven by a movement AI are taken; one without an AI fails the cast and stays.
    zCArray<oCItem*> loose;
    gameWorld->GetItemList().ForEach([&](oCItem* item) {
        if (item->GetHomeWorld() && item->GetInstanceName() == NPC_BURNTORCH_INSTANCE &&
            dynamic_cast<oCAIVobMove*>(item->GetAI()))
            loose.InsertEnd(item);
    });
    for (oCItem* item : loose) {
        // The AI is detached before the item leaves the world.
        item->SetAI(nullptr);
        item->GetHomeWorld()->RemoveVobSubtree(item);
    }
}

// Carries the hero from one level to the next: he is taken out, the old level is saved into the
// current slot, its world is disposed, the new level is loaded and he is put in. The caller's
// strings are used to the end, so they must not change meanwhile.
void oCGame::PerformChangeLevel(const zSTRING& worldFile, const zSTRING& startVob) {
    parser.ClearAllInstanceRefs();
    // every resource asked for during the change loads at once (the caches are not purged: the
    // materials the levels share keep their textures)
    if (zresMan) zresMan->SetCacheInImmediately(100000000.0f);
    OpenLoadscreen(0, worldFile);
    ProgressPercent(0);
    oCNpc* hero = RemovePlayerFromWorld();
    ProgressPercent(2);
    // Set just for the save below and cleared after it, so the hero stays out of the old level's
    // state; he travels on as a living object.
    oCNpc::dontArchiveThisNpc = hero;
    DeleteTorches();
    // Lets WriteSavegame past its check for a hero in the world, which would refuse here because
    // he has just been removed.
    inLevelChange = 1;
    ProgressRange(5, 35);
    // The global data is not written: it belongs to the running session, which continues in the
    // new level.
    WriteSavegame(SAVEGAME_SLOT_CURRENT, 0);
    ProgressResetRange();
    inLevelChange = 0;
    oCNpc::dontArchiveThisNpc = nullptr;

    // Asked after the old level was saved, so even a change into the same level finds its state.
    // The answer decides between the saved state and the fresh level, and later whether attitudes
    // are set up.
    const int visited = CheckIfSavegameExists(worldFile);
    zERR_MESSAGE(9, 0,
                 visited ? "B: (oCGame::ChangeLevel) Savegame exists"
                         : "B: (oCGame::ChangeLevel) Savegame does not exist");
    ProgressPercent(37);
    if (spawnManager) spawnManager->ClearList();
    // the new level's scripts assign its rooms
    if (portalRoomManager) portalRoomManager->CleanUp();
    if (oCWorld* gameWorld = GetGameWorld()) gameWorld->DisposeWorld();
    if (zsound) zsound->StopAllSounds();
    CamInit();
    oCVob::ClearDebugList();
    ClearObjectRoutineList();
    CheckObjectConsistency(0);
    ProgressPercent(40);
    ProgressRange(40, 92);
    LoadWorld(visited ? SAVEGAME_SLOT_CURRENT : SAVEGAME_SLOT_NEW, worldFile);
    ProgressResetRange();
    ProgressRange(95, 98);
    // The hero brought along is the one that counts; a player found in the loaded level is dropped
    // as a pointer before EnterWorld.
    if (oCNpc::player && oCNpc::player != hero) {
        zERR_FAULT("U: CHL: Two Players found...");
        oCNpc::player = nullptr;
    }
    EnterWorld(hero, 1, startVob);
    ProgressResetRange();
    CallScriptInit();
    // a start vob over a void or inside a wall is the level author's slip, not the player's end
    PlaceHeroWhereHeCanStand(startVob.IsEmpty() ? zSTRING("place at the level's start point")
                                                : "place at the start vob " + startVob);
    // Gives back the reference held since RemovePlayerFromWorld; hero must not be used below this
    // line.
    if (hero) hero->Release();
    if (oCWorld* gameWorld = GetGameWorld()) {
        // A copy of the list is walked, so RefreshNpc does not run inside the world's own
        // iteration.
        zCArray<oCNpc*> npcs;
        gameWorld->GetNpcList().ForEach([&](oCNpc* npc) { npcs.InsertEnd(npc); });
        for (oCNpc* npc : npcs)
            if (!npc->IsAPlayer()) npc->RefreshNpc();
    }
    // The first call cleared the old level before its save; this one clears the level just loaded.
    DeleteTorches();
    changeLevelPending = 0;
    rtnMan.SetDailyRoutinePos(visited ? 1 : 0);
    int day = 0, hour = 0, min = 0;
    GetTime(day, hour, min);
    SetObjectRoutineTimeChange(0, 0, hour, min);
    if (spawnManager) spawnManager->SpawnImmediately(1);
    // Only on a first visit.
    if (!visited) InitNpcAttitudes();
    // the change dropped every instance's binding: the infos' members are the scripts' again
    if (infoManager) infoManager->RestoreParserInstances();
    ProgressPercent(100);
    CloseLoadscreen();
    // Ends the immediate loading switched on at the start of the change by giving a far smaller
    // value.
    if (zresMan) zresMan->SetCacheInImmediately(1500.0f);
}
