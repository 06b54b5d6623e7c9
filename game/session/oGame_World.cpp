// A new game, the loading steps of a level, its start-up scripts, and entering it: the hero at a
// start point, camera, light, clipping and fog, the clock's time.
#include "game/shell/oPlayerInfo.h"
#include "game/shell/oSavegame.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWaynet.h"
#include "game/npc/control/oAIHuman.h"
#include "game/items/oVob.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oInfo.h"
#include "game/session/oInformationManager.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oGuilds.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"
#include "game/session/life/oPortalRoom.h"
#include "game/session/life/oNewsManager.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

#include <algorithm>
#include <climits>

namespace {

// Drops the folder and the extension, which leaves the part that save files and world names are
// built from and compared by.
zSTRING BareName(const zSTRING& fileName) {
    return zFILE_FILE(fileName).GetFilename();
}

} // namespace

// ---- progress ----

void oCGame::ProgressPercent(int percent) {
    // Without an open screen there is no bar, and the progress calls do nothing; the loading code
    // can therefore report its progress without checking.
    if (progressBar) progressBar->SetPercent(percent);
}

// Callers nest these ranges, as LoadWorld's 15 to 97 runs inside LoadGame's 0 to 92. Each call
// needs its ProgressResetRange on every path out, or the steps that follow report into the wrong
// section.
void oCGame::ProgressRange(int min, int max) {
    if (progressBar) progressBar->SetRange(min, max);
}

void oCGame::ProgressResetRange() {
    if (progressBar) progressBar->ResetRange();
}

bool oCGame::IsInGameWorld(const oCNpc* npc) {
    oCWorld* gameWorld = GetGameWorld();
    return npc && gameWorld && gameWorld->GetNpcList().IsInList(npc);
}

// ---- a new game ----

void oCGame::ClearGameState() {
    // The script variables are reset first, then the four instances are emptied, so that no script
    // can reach an npc or item of the old game through them.
    parser.ResetGlobalVars();
    for (const char* name : {"SELF", "OTHER", "VICTIM", "ITEM"})
        parser.SetInstance(zSTRING(name), nullptr);
    if (spawnManager) spawnManager->ClearList();
    if (portalRoomManager) portalRoomManager->CleanUp();
    // The news manager is always made anew, while the info manager further down is replaced only
    // if there already was one.
    delete newsManager;
    newsManager = new oCNewsManager;
    // a line still spoken or a loop of the old game would go on over the load
    if (zsound) zsound->StopAllSounds();
    // every effect ends
    oCVisualFX::PreSaveGameProcessing(1);
    // Closes the bracket that the call with 1 above opened; the two belong together.
    oCVisualFX::PostSaveGameProcessing();
    CamInit();
    oCVob::ClearDebugList();
    // its lines point into the old hero's controller
    Game_CloseSpeciesConsole();
    ClearObjectRoutineList();
    // the told infos of the old game go with it, and a dialogue that still runs ends
    if (oCInformationManager* dialogue = oCInformationManager::S_GetIfMade()) dialogue->Abort();
    // The running dialogue has been ended just before, while the info manager still existed. The
    // new one is built on the same parser and starts with no info told.
    if (infoManager) {
        delete infoManager;
        infoManager = new oCInfoManager(&parser);
    }
    misMan.ClearMissions();
    oCLogManager::GetLogManager().Clear();
    // a cutscene that played once in the old game plays again in the new one; a load reads the
    // saved history after this
    if (auto* csMan = dynamic_cast<zCCSManager*>(GetCutsceneManager())) csMan->PoolClear();
}

// Runs in a fixed order: clear the old game, load the level in the first 92 percent of the bar,
// enter it in the rest, then set the clock. The slot decides whether LoadWorld starts a level
// afresh or reads a saved one.
void oCGame::LoadGame(int slot, const zSTRING& worldPath) {
    ClearGameState();
    // The 1 selects the general loading picture, so the empty world name is not used.
    OpenLoadscreen(1, zSTRING());
    ProgressPercent(0);
    ProgressRange(0, 92);
    LoadWorld(slot, worldPath);
    ProgressResetRange();
    // Only a new game is checked here: newGameWorldLoaded is written by LoadWorldStartup, which
    // the saved slots do not go through.
    if (slot == SAVEGAME_SLOT_NEW && !newGameWorldLoaded) {
        // nothing to enter: without a camera the game manager shows its menu again, rather
        // than a hero in an empty, black world
        CamInit(nullptr, nullptr);
        ProgressPercent(100);
        CloseLoadscreen();
        return;
    }
    ProgressRange(92, 100);
    // The null player makes SetupPlayers create the hero, and the empty start point sends it to
    // the first start point vob of the level.
    EnterWorld(nullptr, 1, zSTRING());
    // EnterWorld has already closed the loading screen and with it the bar, so the progress calls
    // from here on do nothing, and the second CloseLoadscreen finds only null pointers to delete.
    ProgressResetRange();
    // Must follow EnterWorld, because the attitudes are computed towards the hero. Npcs from a
    // saved game are left as they are.
    if (slot == SAVEGAME_SLOT_NEW) InitNpcAttitudes();
    SetTime(0, startHour, startMinute);
    ProgressPercent(100);
    CloseLoadscreen();
}

void oCGame::LoadWorld(int slot, const zSTRING& fileName) {
    zERR_MESSAGE(9, 0, "B: (oCGame::LoadWorld)");
    if (fileName.IsEmpty()) {
        zERR_MESSAGE(9, 0, "B: (oCGame::LoadWorld) fileName is empty");
        return;
    }
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return;
    ProgressPercent(12);
    // A new game empties the world and runs its start-up scripts. Any other slot combines the
    // static level with the saved vob tree.
    if (slot == SAVEGAME_SLOT_NEW) {
        // The spawn list is emptied before the world is disposed of, so that it does not outlive
        // the npcs it refers to.
        if (spawnManager) spawnManager->ClearList();
        gameWorld->DisposeWorld();
        ProgressRange(15, 97);
        LoadWorldStartup(fileName);
        ProgressResetRange();
        // After a failed load there is nothing to compile, and the flag also tells LoadGame to
        // stop.
        if (newGameWorldLoaded && !gameWorld->compiled) CompileWorld();
    } else {
        // Where the bar stands after the static part: 15 if the world already holds it, 40 if it
        // was read. The saved part then fills 19 to 97 or 44 to 97.
        int end = 15;
        // the level's static part from its file, unless the world holds it already (a world that
        // kept the name but lost its static part reads it again rather than compile nothing)
        if (gameWorld->GetWorldFilename() != fileName || !gameWorld->compiled) {
            ProgressRange(15, 40);
            LoadWorldStat(fileName);
            ProgressResetRange();
            end = 40;
        }
        ProgressPercent(end + 2);
        if (!gameWorld->compiled) CompileWorld();
        // While this is set, LoadWorldDyn leaves out the level's init scripts. It has to be
        // cleared again afterwards, or later calls would leave them out as well.
        inLoadSaveGame = 1;
        ProgressRange(end + 4, 97);
        LoadWorldDyn(fileName);
        ProgressResetRange();
        inLoadSaveGame = 0;
    }
    // Waits for both branches, because the heights of the waypoints can only be corrected against
    // a level that is loaded.
    if (zCWayNet* net = gameWorld->GetWayNet()) net->CorrectHeight();
    if (zsound) {
        // Both cases set the preset, so that the reverb of an indoor level does not carry over
        // into the next outdoor one.
        if (dynamic_cast<zCSkyControler_Indoor*>(gameWorld->GetActiveSkyControler()))
            zsound->SetGlobalReverbPreset(8, 0.4f);
        else
            zsound->SetGlobalReverbPreset(0, 0.0f);
    }
    ProgressPercent(100);
}

// The bare load, without progress ranges or scripts. The helper vobs are dealt with even if the
// load failed, and the world's own result is passed on.
int oCGame::LoadWorld(const zSTRING& fileName, int loadMode) {
    if (!world) return 0;
    inLoadWorld = 1;
    const int ok = world->LoadWorld(fileName, static_cast<zCWorld::zTWorldLoadMode>(loadMode));
    inLoadWorld = 0;
    RemoveHelperVobs(&world->GetGlobalVobTree());
    return ok;
}

void oCGame::LoadWorldStartup(const zSTRING& fileName) {
    // Cleared before the first return, so that a call without a world also counts as a failed load
    // for LoadWorld and LoadGame.
    newGameWorldLoaded = 0;
    if (!world) return;
    zERR_MESSAGE(3, zERR_BEGIN, "U: GAM: Loading startup-data: \"" + fileName + "\"...");
    ProgressRange(0, 75);
    inLoadWorld = 1;
    newGameWorldLoaded = world->LoadWorld(fileName, zCWorld::zWLD_LOAD_GAME_NEWLEVEL) ? 1 : 0;
    inLoadWorld = 0;
    // The failure is reported here, but the method goes on until the progress range and the
    // message block are closed, and only then returns.
    if (!newGameWorldLoaded) zERR_FAULT("U: GAM: World file \"" + fileName + "\" could not be loaded");
    ProgressResetRange();
    zERR_MESSAGE(3, zERR_END, "U: GAM: Loading startup-data \"" + fileName + "\" finished.");
    // no level, so none of its start-up scripts
    if (!newGameWorldLoaded) return;
    ProgressPercent(76);
    zERR_MESSAGE(3, 0, "U: GAM: Cleaning world...");
    // The helpers are hidden before the scripts run, so what the scripts insert is not touched by
    // this pass.
    RemoveHelperVobs(&world->GetGlobalVobTree());
    zERR_MESSAGE(3, 0, "U: GAM: .. finished");
    ProgressPercent(79);
    ProgressRange(80, 100);
    // The start-up functions come first and belong to a new game only. The init functions follow
    // them here and also run from LoadWorldDyn when no savegame is being loaded.
    CallScriptStartup();
    CallScriptInit();
    ProgressResetRange();
}

// The name is taken by value, because it may be rewritten below.
void oCGame::LoadWorldStat(zSTRING fileName) {
    if (!world) return;
    zERR_MESSAGE(3, zERR_BEGIN, "U: GAM: Loading static data: " + fileName);
    // a save file's name leads back to its world file
    const int ext = fileName.Search(".SAV");
    // Only the all upper and all lower case spellings are recognised; the upper case one wins if
    // both occur.
    const int extLower = fileName.Search(".sav");
    const int at = ext >= 0 ? ext : extLower;
    // Both extensions are four characters long, so overwriting in place is enough: WORLD.SAV
    // becomes WORLD.YRV.
    if (at >= 0) fileName.Overwrite(static_cast<unsigned>(at), ".YRV");
    inLoadWorld = 1;
    world->LoadWorld(fileName, zCWorld::zWLD_LOAD_GAME_SAVED_STAT);
    inLoadWorld = 0;
    zERR_MESSAGE(3, zERR_END, "");
}

void oCGame::LoadWorldDyn(const zSTRING& fileName) {
    if (!world || !zoptions) return;
    // The file comes from the current slot's folder, whichever slot LoadWorld was given. For a
    // level file named WORLD the last part is WORLD.sav.
    const zSTRING path = zoptions->GetDirString(DIR_SAVEGAMES) +
                         oCSavegameManager::GetSlotDirName(SAVEGAME_SLOT_CURRENT) + BareName(fileName) +
                         ".sav";
    ProgressRange(0, 95);
    zERR_MESSAGE(3, zERR_BEGIN, "U: GAM: Loading dynamic data: \"" + path + "\" ...");
    inLoadWorld = 1;
    world->LoadWorld(path, zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE);
    inLoadWorld = 0;
    zERR_MESSAGE(3, zERR_END, "U: GAM: Loading dynamic data \"" + path + "\" finished.");
    // the saved fire places burn again
    oCMobFire::ForEachFire(world, [](oCMobFire* fire) { fire->PostSave(); });
    // The first range ends before the second begins, so that 95 to 100 is measured on the caller's
    // section and not inside 0 to 95.
    ProgressResetRange();
    ProgressRange(95, 100);
    zERR_MESSAGE(3, 0, "U: GAM: Cleaning world...");
    RemoveHelperVobs(&world->GetGlobalVobTree());
    zERR_MESSAGE(3, 0, "U: GAM: .. finished");
    ProgressResetRange();
    // LoadWorld sets the flag when it restores a savegame. On other calls the level's init
    // functions run here, after the helpers are hidden.
    if (!inLoadSaveGame) CallScriptInit();
}

bool oCGame::CompilesOutdoors() {
    // Either the command line or the option is enough; without options a level is compiled as
    // indoor.
    return zoptions &&
           (zoptions->Parm("OUTDOOR") || zoptions->ReadBool(zOPT_SEC_INTERNAL, "gameCompileOutdoor", 0));
}

void oCGame::CompileWorld() {
    // A world that is already compiled is left alone, so a repeated call costs nothing.
    if (!world || world->compiled) return;
    const zTBspTreeMode mode = CompilesOutdoors() ? zBSP_MODE_OUTDOOR : zBSP_MODE_INDOOR;
    // Read as text and converted, with 1.0 as the value both for a missing entry and for missing
    // options.
    const float optimize =
        zoptions ? zoptions->ReadString(zOPT_SEC_INTERNAL, "gameCompile", "1.0").ToFloat() : 1.0f;
    world->CompileWorld(mode, optimize, 0, 0, nullptr);
    const zCWorld::zTStaticWorldLightMode light = zCWorld::zWLD_LIGHT_VERTLIGHT_ONLY;
    // The lighting is computed for the compiled level, so it has to follow CompileWorld.
    world->GenerateStaticWorldLighting(light, nullptr);
}

// Walks the siblings in the loop and the children by recursion, so the call depth follows the
// depth of the tree and not the number of vobs.
void oCGame::RemoveHelperVobs(zCTree<zCVob>* tree) {
    for (zCTree<zCVob>* node = tree; node; node = node->GetNextChild()) {
        if (zCVob* vob = node->GetData()) {
            // The cast lets plain numbers stand as cases beside the named types.
            switch (static_cast<int>(vob->GetVobType())) {
            case zVOB_TYPE_LIGHT:
                // A light loses its visual but remains a visible vob, unlike the types below,
                // which are hidden and stop colliding.
                vob->SetVisual(static_cast<zCVisual*>(nullptr));
                vob->SetShowVisual(1);
                break;
            case 2:
            case 4:
            case 5:
            case zVOB_TYPE_STARTPOINT:
            case zVOB_TYPE_WAYPOINT:
                // The vob is only hidden and stays in the tree, which is why SetupPlayers can
                // still find the start points after this pass.
                vob->SetShowVisual(0);
                vob->SetCollDetStat(0);
                vob->SetCollDetDyn(0);
                break;
            default:
                break;
            }
        }
        RemoveHelperVobs(node->GetFirstChild());
    }
}

// Collects the vobs whose type is exactly the given one from this node, its siblings and
// everything below them. The list is not emptied first, and the caller has to free it with
// DeleteList.
void oCGame::CreateVobList(zCList<zCVob>& list, zCTree<zCVob>* tree, zTVobType type) {
    for (zCTree<zCVob>* node = tree; node; node = node->GetNextChild()) {
        if (zCVob* vob = node->GetData(); vob && vob->GetVobType() == type) list.Insert(vob);
        CreateVobList(list, node->GetFirstChild(), type);
    }
}

void oCGame::CallScriptFunctions(const char* global, const char* level, const char* missing,
                                 const char* calling, const char* finished) {
    oCWorld* gameWorld = GetGameWorld();
    const int globalIndex = parser.GetIndex(zSTRING(global));
    // The level's function is named after the world: for a world called MINE the start-up function
    // is STARTUP_MINE. Without a world the index is -1 and only the global function runs.
    const int levelIndex = gameWorld ? parser.GetIndex(zSTRING(level) + gameWorld->GetWorldName()) : -1;
    // The global function is required. This return comes before inScriptStartup is set, so the
    // flag cannot stay on.
    if (globalIndex <= 0) {
        // broken game scripts: nothing saved is at stake
        zERR_FATAL(missing);
        return;
    }
    inScriptStartup = 1;
    parser.CallFunc(globalIndex);
    // A level without a function of its own is normal and passes without a message.
    if (levelIndex > 0) {
        zERR_MESSAGE(3, zERR_BEGIN, calling);
        // The parser has the bar only for the duration of this call. It is taken back afterwards
        // because CloseLoadscreen deletes the bar, which would leave the parser with a dangling
        // pointer.
        parser.SetProgressBar(progressBar);
        parser.CallFunc(levelIndex);
        parser.SetProgressBar(nullptr);
        zERR_MESSAGE(3, zERR_END, finished);
    }
    inScriptStartup = 0;
}

void oCGame::CallScriptStartup() {
    CallScriptFunctions("STARTUP_GLOBAL", "STARTUP_", "Global Startup Function not found.",
                        "U: GAM: Calling Startup-Script ...", "U: GAM: Startup-Script finished.");
}

void oCGame::CallScriptInit() {
    CallScriptFunctions("INIT_GLOBAL", "INIT_", "Global Init Function not found.",
                        "U: GAM: Calling Init-Script ...", "U: GAM: Init-Script finished.");
}

// ---- entering the world ----

void oCGame::EnterWorld(oCNpc* player, int setupPlayer, const zSTRING& startPoint) {
    zERR_MESSAGE(9, 0, "B: (oCGame::EnterWorld)");
    ProgressPercent(0);
    // Setting up the players takes the first 55 percent; it reports 0 to 100 of its own within
    // that.
    ProgressRange(0, 55);
    if (setupPlayer)
        SetupPlayers(player, startPoint);
    else
        EnsurePlayerInfo(player);
    ProgressResetRange();
    // The camera is made ready after the hero is in place and before its AI is given the hero as
    // target.
    CamInit();
    if (oCNpc::player) {
        oCNpc::player->SetAsPlayer();
        // the camera follows the hero (the character's own hand-over of the camera comes with
        // the player's character control)
        // in its ordinary mode until that control picks modes, and starts behind it: otherwise
        // it flies in from where the camera vob was made, as far as the first frames carry it
        if (auto* ai = dynamic_cast<zCAICamera*>(cameraAI)) {
            ai->SetTarget(oCNpc::player);
            // A mode that has already been chosen is kept; only an empty one is replaced.
            if (ai->GetMode().IsEmpty()) ai->SetMode(CamModNormal, zCArray<zCVob*>());
            ai->ReceiveMsg(zCAMMSG_RESET);
        }
    }
    if (player)
        if (oCAniCtrl_Human* anictrl = player->GetAnictrl()) {
            // SetupPlayers takes the player by reference, so this also reaches a hero it has just
            // created. A fightMode outside the known range is treated as no weapon.
            const int mode = player->fightMode >= NPC_WEAPON_NONE && player->fightMode < NPC_WEAPON_MAX
                                 ? player->fightMode
                                 : NPC_WEAPON_NONE;
            anictrl->SetFightAnis(mode);
        }
    ProgressPercent(60);
    // Needs the loaded level, because the choice between light and fog depends on the mode of its
    // tree.
    EnvironmentInit();
    ProgressPercent(75);
    // Comes after the hero has been inserted, so the pass over the vob tree includes it.
    NpcInit();
    ProgressPercent(96);
    ProgressPercent(100);
    // Closing the screen deletes the bar, so the last percentages have to be reported before this.
    CloseLoadscreen();
    enterWorldSimulationTime = 0;
    enterWorldSimulation = 1;
}

// Finds a start pose, creates the hero if player is null, and puts it there. A named start point
// is looked up first among the vobs, then among the waypoints; without a name the first start
// point vob counts. If nothing is found, a fixed pose near the origin is used. The reference hands
// a created hero back to the caller.
void oCGame::SetupPlayers(oCNpc*& player, const zSTRING& startPoint) {
    ProgressPercent(0);
    oCWorld* gameWorld = GetGameWorld();
    zMAT4 start = Alg_Identity3D();
    // 150 above the origin and facing along x. The matrix is reset first, so nothing of an earlier
    // attempt remains in it.
    auto fallback = [&start] {
        start = Alg_Identity3D();
        start.SetTranslation(zVEC3(0, 150, 0));
        start.SetAtVector(zVEC3(1, 0, 0));
    };
    if (!startPoint.IsEmpty()) {
        zCVob* vob = gameWorld ? gameWorld->SearchVobByName(startPoint) : nullptr;
        zCWaypoint* wp = !vob && gameWorld && gameWorld->GetWayNet()
                             ? gameWorld->GetWayNet()->GetWaypoint(startPoint)
                             : nullptr;
        if (vob) {
            // Takes over the whole matrix of the vob, including any tilt; ResetXZRotationsWorld
            // further down sets the hero upright again.
            start = vob->GetTrafoObjToWorld();
        } else if (wp) {
            start.SetTranslation(wp->GetPositionWorld());
            start.SetAtVector(wp->direction);
        } else {
            // A wrong name is only a warning; the hero still enters the level at the fixed pose.
            zERR_WARNING("U: WLD: Startpoint " + startPoint + " not found.");
            fallback();
        }
    } else {
        zCList<zCVob> points;
        if (gameWorld) CreateVobList(points, &gameWorld->GetGlobalVobTree(), zVOB_TYPE_STARTPOINT);
        if (zCVob* first = points.Get(0)) {
            const zMAT4& pose = first->GetTrafoObjToWorld();
            // Only the position and the viewing direction are taken. InsertPlayerIntoWorld squares
            // the axes afterwards.
            start.SetTranslation(pose.GetTranslation());
            start.SetAtVector(pose.GetAtVector());
        } else {
            fallback();
        }
        // Frees the list only; the start points themselves belong to the world's tree.
        points.DeleteList();
    }
    ProgressPercent(30);

    zSTRING instanceName;
    // Remembered now, because player is no longer null after the creation, and the reference that
    // comes with it has to be released at the end.
    const bool created = !player;
    if (!player) {
        instanceName =
            zoptions ? zoptions->ReadString(zOPT_SEC_INTERNAL, "playerInstanceName", "PC_HERO") : zSTRING();
        // Covers both missing options and an entry that is present but empty.
        if (instanceName.IsEmpty()) instanceName = "PC_HERO";
        oCVob* made = gameWorld ? gameWorld->CreateVob(zVOB_TYPE_NSC, instanceName) : nullptr;
        player = dynamic_cast<oCNpc*>(made);
        if (!player) {
            // The object exists but is not an npc, so its reference is given back before the
            // method ends.
            if (made) made->Release();
            zERR_FATAL("U: GAME: Player-creation failed.");
            // player stays null here, and oCNpc::player keeps its old value; EnterWorld checks
            // both before it uses them.
            return;
        }
    } else {
        instanceName = player->GetInstanceName();
    }
    ProgressPercent(90);
    startPos = start.GetTranslation();
    // Collision is off so that the move to the start is not blocked. For a hero already in the
    // world it stays off until the end; InsertPlayerIntoWorld switches it on again by itself.
    player->SetCollDetStat(0);
    player->SetCollDetDyn(0);
    player->GetModel();
    // A hero that already has a world is not inserted again. It is moved by SetOnFloor alone, so
    // it takes the start's position but not its direction.
    if (!player->GetHomeWorld()) InsertPlayerIntoWorld(player, start);
    player->SetOnFloor(startPos);
    player->ResetXZRotationsWorld();
    player->SetCollDetStat(1);
    player->SetCollDetDyn(1);
    // the world holds the hero now
    if (created) player->Release();
    EnsurePlayerInfo(player);
    oCNpc::player = player;
    player->SetAsPlayer();
    ProgressPercent(100);
    // A negative instance means that the scripts do not know the name. This is checked last, so
    // the hero is already in the world when it is reported.
    if (!oCNpc::player || oCNpc::player->GetInstance() < 0)
        zERR_FATAL("U: GAME: Player-Script-Instance not found : " + instanceName);
}

void oCGame::InsertPlayerIntoWorld(oCNpc* npc, zMAT4& transform) {
    // An npc that already belongs to a world is left entirely as it is, including its position.
    if (!npc || npc->GetHomeWorld() || !world) return;
    // The callers may have set only the viewing direction, so the three axes need not be at right
    // angles before this.
    transform.MakeOrthonormal();
    // The polygon belongs to the level the npc stood in before, and it must not be used in the new
    // one.
    npc->groundPoly = nullptr;
    world->AddVob(npc);
    // Collision is switched off after the npc is in the world and before it is moved, so that the
    // jump to the start pose goes through.
    npc->SetCollDetStat(0);
    npc->SetCollDetDyn(0);
    npc->SetTrafoObjToWorld(transform);
    npc->SetOnFloor(transform.GetTranslation());
    npc->SetCollDetStat(1);
    npc->SetCollDetDyn(1);
    oCNpc::player = npc;
}

// Takes the hero out of the level and hands it over together with a reference, which the caller
// has to release. InsertPlayerIntoWorld can put it into another world.
oCNpc* oCGame::RemovePlayerFromWorld() {
    oCNpc* hero = oCNpc::player;
    if (!hero) return nullptr;
    // Must come before RemoveVob: the world may hold the last reference, and the hero would be
    // destroyed on removal.
    hero->AddRef();
    hero->groundPoly = nullptr;
    // The lists refer to vobs of the level the hero is leaving.
    hero->ClearPerceptionLists();
    if (oCWorld* gameWorld = GetGameWorld()) gameWorld->RemoveVob(hero);
    oCNpc::player = nullptr;
    return hero;
}

// Searches the vob tree by script instance, then the npc list by instance name. The second search
// also reaches npcs that are in no world at the moment.
void oCGame::SetAsPlayer(const zSTRING& instanceName) {
    const int index = parser.GetIndex(instanceName);
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return;
    oCNpc* found = nullptr;
    // the vob tree, depth first from the root
    struct tSearch {
        // Checks a node before its children and the children before the next sibling, so the first
        // match in tree order wins.
        static oCVob* ByInstance(zCTree<zCVob>* node, int index) {
            for (; node; node = node->GetNextChild()) {
                if (auto* vob = dynamic_cast<oCVob*>(node->GetData()); vob && vob->GetInstance() == index)
                    return vob;
                if (oCVob* inChild = ByInstance(node->GetFirstChild(), index)) return inChild;
            }
            return nullptr;
        }
    };
    zCTree<zCVob>& root = gameWorld->GetGlobalVobTree();
    oCVob* vob = nullptr;
    if (auto* rootVob = dynamic_cast<oCVob*>(root.GetData()); rootVob && rootVob->GetInstance() == index)
        vob = rootVob;
    // An unknown name gives a negative index. The search is skipped then, as vobs without a script
    // instance could match it.
    if (!vob && index >= 0) vob = tSearch::ByInstance(root.GetFirstChild(), index);
    // A match that is not an npc is passed over, and the search goes on in the npc list.
    if (auto* npc = dynamic_cast<oCNpc*>(vob)) {
        npc->SetAsPlayer();
        return;
    }
    gameWorld->GetNpcList().ForEach([&](oCNpc* npc) {
        // ForEach goes through the whole list, so the test of found keeps the first match.
        if (!found && npc->GetInstanceName() == instanceName) found = npc;
    });
    if (!found) {
        zERR_MESSAGE(5, 0, "U: GAME: Npc " + instanceName + " not found.");
        return;
    }
    // An npc outside the world is brought in at its own position before it becomes the player.
    if (!found->GetHomeWorld()) {
        zVEC3 pos = found->GetPositionWorld();
        found->Enable(pos);
    }
    found->SetAsPlayer();
}

void oCGame::NpcInit() {
    if (world) NpcInit(&world->GetGlobalVobTree());
    // Runs once after the whole tree has been walked, not for each npc.
    rtnMan.InitWayBoxes();
}

void oCGame::NpcInit(zCTree<zCVob>* tree) {
    for (zCTree<zCVob>* node = tree; node; node = node->GetNextChild()) {
        // Wakes the npcs, wherever they stand in the tree; other vobs keep their sleeping mode.
        if (zCVob* vob = node->GetData(); vob && vob->GetVobType() == zVOB_TYPE_NSC)
            vob->SetSleepingMode(zVOB_AWAKE);
        NpcInit(node->GetFirstChild());
    }
}

void oCGame::SetCameraPosition() {
    if (!cameraVob || !world) return;
    cameraVob->SetCollDetStat(0);
    cameraVob->SetCollDetDyn(0);
    // The extra reference carries the camera vob through the change of worlds, since RemoveVob may
    // drop the last one. The new world holds it by the time of the Release.
    cameraVob->AddRef();
    if (cameraVob->GetHomeWorld()) cameraVob->GetHomeWorld()->RemoveVob(cameraVob);
    world->AddVob(cameraVob);
    cameraVob->Release();
    // Set only after the vob is in the new world, and then woken so that the AI is run.
    cameraVob->SetAI(cameraAI);
    cameraVob->SetSleeping(0);
}

void oCGame::EnvironmentInit() {
    if (!world) return;
    // The mode is a property of the compiled tree, so the level has to be loaded and compiled by
    // now.
    const bool outdoor = world->GetBspTree().bspTreeMode == zBSP_MODE_OUTDOOR;
    if (!outdoor) {
        // Drops the light of the previous level before a new one is made, so that repeated entries
        // do not pile up lights.
        if (playerLight) playerLight->Release();
        playerLight = new zCVobLight;
        playerLight->Move(200, 170, -150);
        playerLight->SetRange(100, 1);
        playerLight->SetColor(zCOLOR(255, 200, 155, 255));
        playerLight->SetIsStatic(0);
        playerLightInt = 5000;
    } else {
        // The outdoor defaults, which CLIPRANGE and FOGRANGE on the command line can replace. An
        // indoor level keeps the ranges that were set before.
        clipRange = 60000.0f;
        fogRange = 15000.0f;
        playerLightInt = 0;
        if (camera) {
            camera->SetFarClipZ(60000.0f);
            if (zrenderer) {
                // Provisional: SetRanges runs at the end of this method and sets the fog to
                // fogRange, 15000 unless the command line says otherwise.
                zrenderer->SetFogRange(60000.0f, camera->GetFarClipZ(), zRND_FOG_MODE_LINEAR);
                zrenderer->SetFog(1);
                zrenderer->SetFogColor(zCOLOR(100, 100, 100, 255));
            }
        }
    }
    SetRangesByCommandLine();
}

void oCGame::SetRangesByCommandLine() {
    if (zoptions) {
        if (zoptions->Parm("CLIPRANGE")) clipRange = static_cast<float>(zoptions->ParmValueInt("CLIPRANGE"));
        if (zoptions->Parm("FOGRANGE")) fogRange = static_cast<float>(zoptions->ParmValueInt("FOGRANGE"));
        // The option is read first and the command line after it, so that CAMLIGHTRANGE wins.
        playerLightInt = zoptions->ReadInt("GAME", "cameraLightRange", 0);
        if (zoptions->Parm("CAMLIGHTRANGE")) {
            playerLightInt = zoptions->ParmValueInt("CAMLIGHTRANGE");
            // the running game's value; the options file keeps its own
            zoptions->WriteInt("GAME", "cameraLightRange", playerLightInt, 1);
        }
        if (playerLight) {
            if (zoptions->Parm("LIGHTRANGE")) {
                playerLightRange = static_cast<float>(zoptions->ParmValueInt("LIGHTRANGE"));
                playerLight->SetRange(playerLightRange, 1);
            } else {
                playerLight->SetRange(0, 1);
            }
        }
    }
    // Called without options too, so the ranges reach camera and renderer in any case.
    SetRanges();
}

void oCGame::SetRanges() {
    if (!camera) return;
    // The far plane is set first, because the fog call below reads it back from the camera.
    camera->SetFarClipZ(clipRange);
    if (zrenderer) {
        zrenderer->SetFogRange(fogRange, camera->GetFarClipZ(), zRND_FOG_MODE_LINEAR);
        zrenderer->SetFog(1);
    }
}

void oCGame::SetTime(int day, int hour, int min) {
    if (!worldTimer) return;
    int oldHour = 0, oldMin = 0;
    // The old time has to be read before the clock is changed: the object routines need both ends
    // of the jump.
    worldTimer->GetTime(oldHour, oldMin);
    // the days an hour past the day adds stop at the int range's end
    const long long days = static_cast<long long>(day) + hour / 24;
    worldTimer->SetDay(static_cast<int>(std::clamp<long long>(days, INT_MIN, INT_MAX)));
    worldTimer->SetTime(hour, min);
    // The npcs' routines, the object routines and the spawning follow the clock, so they come
    // after it has been set.
    rtnMan.SetDailyRoutinePos(1);
    SetObjectRoutineTimeChange(oldHour, oldMin, hour, min);
    if (spawnManager) spawnManager->SpawnImmediately(1);
}

void oCGame::InitNpcAttitudes() {
    oCNpc* hero = oCNpc::player;
    oCWorld* gameWorld = GetGameWorld();
    if (!hero || !guilds || !gameWorld) return;
    gameWorld->GetNpcList().ForEach([&](oCNpc* npc) {
        if (npc == hero) return;
        // The order of the guilds matters: this is the attitude of the npc's guild towards the
        // hero's, not the reverse.
        const int attitude = guilds->GetAttitude(npc->GetTrueGuild(), hero->GetTrueGuild());
        // Both attitudes get the same value, so no temporary one from before differs from the
        // permanent one.
        npc->SetTmpAttitude(attitude);
        npc->SetAttitude(attitude);
    });
}

void oCGame::GetTime(int& day, int& hour, int& min) {
    // Without a timer the caller gets 0 for all three instead of unset values.
    day = hour = min = 0;
    if (!worldTimer) return;
    day = worldTimer->GetDay();
    worldTimer->GetTime(hour, min);
}

int oCGame::IsInWorld(const zSTRING& fileName) {
    oCWorld* gameWorld = GetGameWorld();
    if (!gameWorld) return 0;
    // An empty name asks whether any level is loaded at all, which the world's own name answers.
    if (fileName.IsEmpty()) return gameWorld->GetWorldName().IsEmpty() ? 0 : 1;
    // Folder, extension and case do not count: a path ending in Mine.yrv matches a world named
    // MINE.
    zSTRING bare = BareName(fileName);
    bare.Upper();
    zSTRING name = gameWorld->GetWorldName();
    name.Upper();
    return bare == name ? 1 : 0;
}
