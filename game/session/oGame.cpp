/*
 * Sets up, serves and takes down a game session around the oCGame that ogame points to. Init makes
 * the world, loads the scripts and then creates the managers; DoneParts removes these parts for
 * both Done and the destructor. In between, the object hands out its world, player info and debug
 * filters and refreshes the characters. It also keeps a list of object routines sorted by time of
 * day: CheckObjectRoutines works through it as the clock runs, SetObjectRoutineTimeChange catches
 * up when the clock is set, and both move the same cursor, objectRoutineNext.
 */
#include "game/session/oGame.h"

#include "game/shell/oGameStartup.h"
#include "game/shell/oObjectFactory.h"
#include "game/shell/oPlayerInfo.h"
#include "engine/net/zPlayerGroup.h"
#include "game/shell/oSavegame.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zViewProgressBar.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/story/oText.h"
#include "game/session/oInfo.h"
#include "game/session/oSVM.h"
#include "game/items/oTradeManager.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oPortalRoom.h"
#include "game/session/life/oNewsManager.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"
#include "game/session/oViewStatusBar.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"

oCGame* ogame = nullptr;
oTGameHooks oCGame::s_hooks;
int game_testmode = 0;
int game_holdtime = 0;
int oCGame::s_bUseOnlineHelp = 1;
int oCGame::s_bUsePotionKeys = 1;
int oCGame::s_bUseQuickSave = 1;

namespace {

void PumpMessages() {
    sysEvent();
}

// "current" emptied through the slot manager, or one made for it before the game manager
// handed its own over.
void ClearCurrentSaves(oCSavegameManager* manager) {
    if (manager) {
        manager->ClearCurrent();
        return;
    }
    oCSavegameManager slots;
    slots.ClearCurrent();
}

// The channel list of [INTERNAL] debugChannels: words between runs of commas, semicolons and
// blanks ("3; 7" is two words), up to the end.
unsigned int ParseDebugChannels(const zSTRING& list) {
    unsigned int bits = 0;
    const std::string s = list.ToStdString();
    std::size_t at = s.find_first_not_of(",; ");
    while (at != std::string::npos) {
        const std::size_t end = s.find_first_of(",; ", at);
        const std::string word = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const long value = zSTRING(word.c_str()).ToInt();
        // Only the low 16 bits count, read as signed: 65539 becomes channel 3, and 40000 becomes
        // negative and is dropped.
        const int low = static_cast<std::int16_t>(value & 0xFFFF);
        // Channel n is bit n - 1, so "3; 7" gives 4 + 64 = 68. IsDebuggingChannel reads the bits
        // the same way.
        if (low >= 1 && low <= 32) bits |= 1u << (low - 1);
        at = end == std::string::npos ? end : s.find_first_not_of(",; ", end);
    }
    return bits;
}

// The first error text the parser reports while the game scripts load.
zSTRING s_firstParserError;
// Installed by LoadParserFile for the length of one load, after it has emptied the text. Messages
// that arrive without a parser error are passed over.
void NoteParserMessage(zSTRING text) {
    if (s_firstParserError.IsEmpty() && parser.Error()) s_firstParserError = text;
}

// A compiled script name leads to its source list: "KORVAD.DAT" is compiled from "KORVAD.SRC"
// (the parser maps the list back to its compiled twin when it loads).
zSTRING SourceListOf(zSTRING script) {
    // LoadParserFile passes the name in upper case, to match ".DAT". A name without that ending is
    // returned unchanged.
    const int dat = script.Search(1, ".DAT");
    if (dat >= 0) script = script.Copied(0, static_cast<unsigned>(dat)) + ".SRC";
    return script;
}

} // namespace

oCGame::oCGame() {
    // Has to be in place before the first InsertSort, because both walks over the routines rely on
    // a list in order of time.
    objectRoutines.SetCompare(&oCGame::Sort_Routine);
    testMode = zoptions && zoptions->Parm("DEVMODE") ? 1 : 0;
    SetEnableHandleEvent(1);
    if (zoptions) {
        // All 32 bits at once; the list of single channels is read only when this switch is off.
        debugChannels = zoptions->ReadBool(zOPT_SEC_INTERNAL, "debugAllChannels", 0) ? ~0u : 0u;
        debugAllInstances = zoptions->ReadBool(zOPT_SEC_INTERNAL, "debugAllInstances", 0);
        if (debugChannels == 0)
            debugChannels = ParseDebugChannels(zoptions->ReadString(zOPT_SEC_INTERNAL, "debugChannels", ""));
    }
    ogame = this;
}

oCGame::~oCGame() {
    // WorldInit gave the routine manager this world. The link is cut before the session ends,
    // unless another world has been set there since.
    if (rtnMan.GetWorld() == world) rtnMan.SetWorld(nullptr);
    // May follow a Done that has already run: DoneParts sets the pointers it deletes to null, so
    // the second pass does not delete them again.
    DoneParts();
    zCSession::Done();
    // A session created later has put itself into ogame and must stay there.
    if (ogame == this) ogame = nullptr;
    visualCache.EmptyList();
    ClearObjectRoutineList();
    debugInstances.EmptyList();
}

void oCGame::Init() {
    oVardel_StartUp();
    zCSession::Init();
    PumpMessages();

    if (zfactory) SetWorld(zfactory->CreateWorld());
    zcon.SetWorld(world);
    zcon.SetParser(&parser);
    // Needs the world set above, which it hands to the routine manager.
    WorldInit();
    ClearCurrentSaves(savegameManager);

    zSTRING script =
        zoptions ? zoptions->ReadString(zOPT_SEC_INTERNAL, "gameScript", "korvad.dat") : zSTRING();
    if (script.IsEmpty()) {
        script = "korvad.dat";
        // An empty entry is replaced by the default and written back, so the options name the
        // script in use.
        if (zoptions) zoptions->WriteString(zOPT_SEC_INTERNAL, "gameScript", script);
    }
    // Broken game scripts leave nothing to play: they end the program (the design went on with
    // a broken parser and reported success).
    if (!LoadParserFile(script))
        zERR_FATAL(
            "U: GAM: The game scripts " + script + " could not be loaded: " +
            (s_firstParserError.IsEmpty() ? zSTRING("no script file of that name") : s_firstParserError));
    PumpMessages();
    oCText::InitText();
    oCNpc::InitStatics();
    // the dialogue's infos and voices come from the scripts just loaded
    delete infoManager;
    // The old object is deleted first, here and for the managers below, so a repeated Init does
    // not leave two. Deleting a null pointer does nothing.
    infoManager = new oCInfoManager(&parser);
    delete svmManager;
    svmManager = new oCSVMManager;
    delete tradeManager;
    tradeManager = new oCTradeManager(&parser);
    delete guilds;
    guilds = new oCGuilds;
    delete newsManager;
    newsManager = new oCNewsManager;
    delete spawnManager;
    spawnManager = new oCSpawnManager;
    delete portalRoomManager;
    portalRoomManager = new oCPortalRoomManager;

    CreateStatusBars();
    PumpMessages();
    if (progressBar) progressBar->SetPercent(10, "");

    if (zinput) {
        if (zinput->GetDeviceConnected(zINPUT_MOUSE)) zinput->SetDeviceEnabled(zINPUT_MOUSE, 1);
        if (zinput->GetDeviceConnected(zINPUT_JOYSTICK)) zinput->SetDeviceEnabled(zINPUT_JOYSTICK, 1);
    }
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("VIEW_TIME_PER_CHAR"))) {
        // Starts from the present value, which therefore remains if the symbol yields none.
        float perChar = zCView::s_fViewTimePerChar;
        sym->GetValue(perChar, 0);
        zCView::s_fViewTimePerChar = perChar;
    }
}

// Shared by Done and the destructor, hence the null after each delete: the other caller, or code
// that tests the pointer, must not meet a deleted object.
void oCGame::DoneParts() {
    ClearObjectRoutineList();
    delete guilds;
    guilds = nullptr;
    delete portalRoomManager;
    portalRoomManager = nullptr;
    delete newsManager;
    newsManager = nullptr;
    delete worldTimer;
    worldTimer = nullptr;
    // the players belong to the group of all players, which the game world's end empties
    delete gameInfo;
    gameInfo = nullptr;
    delete spawnManager;
    spawnManager = nullptr;
    delete infoManager;
    infoManager = nullptr;
    delete svmManager;
    svmManager = nullptr;
    delete tradeManager;
    tradeManager = nullptr;

    // Takes the member by reference so that it can be nulled, and is generic because the text view
    // and the bars differ in type. The view leaves the screen before it is deleted, or the screen
    // would keep a dead pointer.
    auto dropView = [](auto*& view) {
        if (!view) return;
        if (screen) screen->RemoveItem(view);
        delete view;
        view = nullptr;
    };
    // Text output may be directed at this view; it is detached before the view goes.
    if (zCView::stdoutput == textView) zCView::stdoutput = nullptr;
    dropView(textView);
    dropView(hpBar);
    dropView(swimBar);
    dropView(manaBar);
    dropView(focusBar);
    for (int i = 0; i < GAME_VIEW_MAX; ++i) {
        // An open dialogue view is closed first, with its flag already cleared; views that were
        // never opened are just deleted.
        if (dialogViews[i] && dialogViewOpen[i] && dialogViewEnabled[i]) {
            dialogViewOpen[i] = 0;
            dialogViews[i]->Close();
        }
        delete dialogViews[i];
        dialogViews[i] = nullptr;
    }
    // The light is reference counted, so the session gives up its share instead of deleting it.
    if (playerLight) playerLight->Release();
    playerLight = nullptr;
    oVardel_ShutDown();
    oCNpcFocus::ExitFocusModes();
    // a screen that a failed load left open
    CloseLoadscreen();
    CloseSavescreen();
}

void oCGame::Done() {
    if (rtnMan.GetWorld() == world) rtnMan.SetWorld(nullptr);
    oCNpc::ReleaseStatics();
    DoneParts();
    ClearCurrentSaves(savegameManager);
    zCSession::Done();
}

int oCGame::LoadParserFile(const zSTRING& fileName) {
    zSTRING name = fileName;
    name.Upper();
    parser.Reset();
    s_firstParserError.Clear();
    parser.SetMessageFunc(&NoteParserMessage);
    // The scripts call these functions, so the parser must know them before it parses, and after
    // the Reset, which clears it.
    s_hooks.defineExternals(&parser);
    parser.EnableTreeLoad(0);
    parser.EnableTreeSave(0);

    // a compiled file that is missing is built from its sources
    const zSTRING list = SourceListOf(name);
    if (zoptions && !zCParser::enableParsing) {
        // For "KORVAD.DAT" the list is "KORVAD.SRC", and this leads back to "KORVAD.DAT" in the
        // directory of compiled scripts.
        const zSTRING compiled =
            zoptions->GetDirString(DIR_COMPILED_SCRIPTS) + list.Deleted(".SRC", zSTR_FROM) + ".DAT";
        const zSTRING source = zoptions->GetDirString(DIR_SCRIPTS) + list;
        // Compiling is switched on only if there is a source list to compile; with both files
        // missing, the parse below is left to fail.
        if (!zFILE_VDFS(compiled).Exists() && zFILE_VDFS(source).Exists()) {
            zERR_MESSAGE(3, 0, "U: GAM: " + compiled + " missing, compiling " + list);
            zCParser::enableParsing = 1;
        }
    }
    const int parsed = parser.Parse(list);
    int ok = parsed == 0 && !parser.Error();
    if (ok) {
        // both script classes lie at byte 288 of their native objects
        oCNpc::AddScriptClassOffset(parser);
        oCItem::AddScriptClassOffset(parser);
        parser.CreatePCode();
        // Creating the code can report errors of its own, so the flag is read a second time.
        ok = !parser.Error();
    }
    // Failed loads pass here too. An early return added above would leave the callback installed.
    parser.SetMessageFunc(nullptr);
    return ok ? 1 : 0;
}

void oCGame::WorldInit() {
    if (world) world->GetBspTree().showVobBoxes = 0;
    delete worldTimer;
    worldTimer = new oCWorldTimer;
    rtnMan.SetWorld(world);
    startHour = 8;
    startMinute = 0;
    // "14:30" gives hour 14 and minute 30; a plain "14" sets the hour and leaves the minute at 0.
    if (zoptions && zoptions->Parm("TIME")) {
        const zSTRING value = zoptions->ParmValue("TIME");
        const int colon = value.Search(":");
        if (colon >= 0) {
            startHour = static_cast<int>(value.Copied(0, static_cast<unsigned>(colon)).ToInt());
            startMinute = static_cast<int>(value.Copied(static_cast<unsigned>(colon) + 1).ToInt());
        } else {
            startHour = static_cast<int>(value.ToInt());
        }
    }
}

// Takes ownership of info. With null the factory makes a new one, which is also initialised here;
// an info handed in is taken as it is.
void oCGame::SetGameInfo(oCGameInfo* info) {
    // Handing in the current info again must not delete it.
    if (info != gameInfo) delete gameInfo;
    gameInfo = info;
    // The new game's Init empties "all"; the active player is this process's own player (the
    // hero steers through it) and is not the game's to delete: it sits out the Init.
    zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer();
    if (!gameInfo && zfactory) {
        if (zCGameInfo* made = zfactory->CreateGameInfo()) {
            gameInfo = dynamic_cast<oCGameInfo*>(made);
            // The factory's object is of another type, so nobody else would own it.
            if (!gameInfo) delete made;
        }
        if (gameInfo) {
            zCPlayerGroup::allPlayerGroup.RemPlayer(active);
            gameInfo->Init();
        }
    }
    // Puts the player back after the Init, or adds him to the info that was handed in.
    if (gameInfo && active) gameInfo->AddPlayer(active);
}

void oCGame::EnsurePlayerInfo(oCNpc* hero) {
    zCPlayerInfo* active = zCPlayerInfo::GetActivePlayer();
    // A fitting active player stays as he is; the hero is not assigned to him here.
    if (active && dynamic_cast<oCPlayerInfo*>(active)) return;
    if (!zfactory) return;
    zCPlayerInfo* made = zfactory->CreatePlayerInfo();
    auto* player = dynamic_cast<oCPlayerInfo*>(made);
    if (!player) {
        delete made;
        return;
    }
    // the group of all players owns it (the game info keeps its players there)
    if (gameInfo)
        gameInfo->AddPlayer(player);
    else
        zCPlayerGroup::allPlayerGroup.AddPlayer(player);
    player->SetPlayerVob(hero);
    player->SetActive();
}

// ---- accessors ----

oCWorld* oCGame::GetGameWorld() {
    zCWorld* w = GetWorld();
    // The engine's own class information is checked first, which is what permits the plain
    // static_cast below. A world of another class answers null, like no world.
    if (!w || !zCObject::CheckInheritance(&oCWorld::classDef, w->_GetClassDef())) return nullptr;
    return static_cast<oCWorld*>(w);
}

oCNpc* oCGame::GetSelfPlayerVob() {
    return oCNpc::player;
}

void oCGame::SetSpawnManager(oCSpawnManager* manager) {
    // Without this test, setting the current manager again would delete it and then store the dead
    // pointer.
    if (manager == spawnManager) return;
    delete spawnManager;
    spawnManager = manager;
}

int oCGame::IsDebuggingChannel(int channel) const {
    // Besides refusing unknown channels this keeps the shift within 0 to 31; shifting a 32-bit
    // value further is undefined.
    if (channel < 1 || channel > 32) return 0;
    return (debugChannels >> (channel - 1)) & 1u ? 1 : 0;
}

int oCGame::IsDebuggingInstance(zCVob* vob) const {
    return debugInstances.IsInList(vob) ? 1 : 0;
}

void oCGame::RefreshNpcs() {
    if (oCWorld* w = GetGameWorld()) {
        // a refresh may change the list (a character that dies); walk a copy
        zCArray<oCNpc*> npcs;
        w->GetNpcList().ForEach([&](oCNpc* npc) { npcs.InsertEnd(npc); });
        for (oCNpc* npc : npcs)
            if (!npc->IsAPlayer()) npc->RefreshNpc();
    }
    DeleteTorches();
}

// ---- timed object routines ----

int oCGame::Sort_Routine(TObjectRoutine* a, TObjectRoutine* b) {
    // By hour, then minute: 8:30 comes before 9:00. Equal times give 1 and never 0, whichever is
    // passed first.
    if (a->hour1 < b->hour1) return -1;
    if (a->hour1 == b->hour1 && a->min1 < b->min1) return -1;
    return 1;
}

// The list owns the new routine until ClearObjectRoutineList. The cursor does not move: a routine
// sorted in before it is missed by the walk in progress and has to wait for a later one.
void oCGame::InsertObjectRoutine(int type, const zSTRING& name, int hour, int min, int state) {
    auto* routine = new TObjectRoutine;
    routine->objName = name;
    routine->stateNum = state;
    routine->hour1 = hour;
    routine->min1 = min;
    routine->type = type;
    objectRoutines.InsertSort(routine);
}

// Type 0 addresses all mobs of the name. Other types look up one object by name and know the
// states 0 and 1; further states do nothing.
void oCGame::ApplyObjectRoutine(const TObjectRoutine& routine) {
    oCWorld* w = GetGameWorld();
    if (routine.type == 0) {
        oCMobInter::SetAllMobsToState(w, routine.objName, routine.stateNum);
        return;
    }
    zCVob* vob = w ? w->SearchVobByName(routine.objName) : nullptr;
    if (!vob) return;
    if (zCEventManager* em = vob->GetEM()) {
        if (routine.stateNum == 0)
            em->OnUntrigger(nullptr, nullptr);
        else if (routine.stateNum == 1)
            em->OnTrigger(nullptr, nullptr);
    }
}

void oCGame::CheckObjectRoutines() {
    if (!worldTimer) return;
    // A new walk needs both a finished one and another day. Without the day test, the list would
    // start over as soon as its last routine was done.
    if (!objectRoutineNext && worldTimer->GetDay() != objectRoutineDay) {
        objectRoutineNext = objectRoutines.GetFirstNode();
        objectRoutineDay = worldTimer->GetDay();
    }
    while (objectRoutineNext) {
        const TObjectRoutine& routine = *objectRoutineNext->data;
        // The list is sorted, so the routines behind this one are not due either. The cursor
        // stays, and the next call resumes here.
        if (!worldTimer->IsLater(routine.hour1, routine.min1)) return;
        // moved on first: an applied routine may run script code that changes the list
        objectRoutineNext = objectRoutineNext->next;
        ApplyObjectRoutine(routine);
    }
}

// Brings the objects to the state they would have after the time between the two clock settings,
// going round the sorted list once at most.
void oCGame::SetObjectRoutineTimeChange(int oldHour, int oldMin, int newHour, int newMin) {
    // in minutes of the day, wide: a script's hour may be as large as an int goes
    const long long start = (static_cast<long long>(oldHour) * 60 + oldMin) % 1440;
    long long end = (static_cast<long long>(newHour) * 60 + newMin) % 1440;
    // An end before the start lies on the next day: from 22:00 to 6:00, start is 1320 and end is
    // 360 + 1440 = 1800.
    if (end < start) end += 1440;
    oCWorld* w = GetGameWorld();
    int changed = 0;
    if (!objectRoutineNext) objectRoutineNext = objectRoutines.GetFirstNode();
    if (TRoutineNode* first = objectRoutineNext) {
        // A walk that starts before the interval (every routine of today done, or none
        // registered later) starts in the interval's second day.
        int offset = static_cast<long long>(first->data->hour1) * 60 + first->data->min1 < start ? 24 : 0;
        do {
            const TObjectRoutine& routine = *objectRoutineNext->data;
            // In that night, 23:00 is 1380. After the wrap offset is 24, so 5:00 counts as 29 * 60
            // = 1740 and is still applied, while 7:00 gives 1860 and ends the loop.
            const long long t = (static_cast<long long>(routine.hour1) + offset) * 60 + routine.min1;
            // The cursor is left on the first routine outside the interval, where
            // CheckObjectRoutines carries on.
            if (t < start || t > end) break;
            if (routine.type == 0) {
                changed += oCMobInter::SetAllMobsToState(w, routine.objName, routine.stateNum);
            } else if (zCVob* vob = w ? w->SearchVobByName(routine.objName) : nullptr) {
                // Mobs get just a temporary state here, which the call after the loop acts on.
                // Other objects are triggered at once.
                auto* mob = dynamic_cast<oCMobInter*>(vob);
                if (routine.stateNum == 0) {
                    if (mob)
                        mob->SetTempState(0);
                    else if (zCEventManager* em = vob->GetEM())
                        em->OnUntrigger(nullptr, nullptr);
                } else if (routine.stateNum == 1) {
                    if (mob)
                        mob->SetTempState(1);
                    else if (zCEventManager* em = vob->GetEM())
                        em->OnTrigger(nullptr, nullptr);
                    ++changed;
                }
            }
            objectRoutineNext = objectRoutineNext->next;
            // Past the end the walk goes on with the first routine, one day later. Reaching the
            // starting node again ends it, so no routine is applied twice.
            if (!objectRoutineNext) {
                objectRoutineNext = objectRoutines.GetFirstNode();
                offset += 24;
            }
        } while (objectRoutineNext != first);
    }
    oCMobInter::TriggerAllMobsToTmpState(w);
    zERR_MESSAGE(4, 0, "U:MOB: Mobsis triggered :" + zSTRING(changed));
}

void oCGame::ResetObjectRoutineList() {
    objectRoutineNext = nullptr;
    // A day number the clock does not show makes the next CheckObjectRoutines start from the first
    // routine, even if today's walk was already done.
    objectRoutineDay = -1;
}

void oCGame::ClearObjectRoutineList() {
    // DeleteList drops the nodes; the routines they point to have to be deleted before that.
    objectRoutines.ForEach([](TObjectRoutine* r) { delete r; });
    objectRoutines.DeleteList();
    // The cursor would otherwise point to a deleted node. The day is kept: if today's walk had
    // begun, routines added now wait for the next day unless ResetObjectRoutineList is called.
    objectRoutineNext = nullptr;
}
