// Menus: start-up over the menu script, the registry, the modal run with its frames and keys,
// the selection actions and the menu's screen.
#include "engine/ui/zMenu.h"
#include "engine/sound/base/zMusic.h"
#include "engine/sound/base/zSound.h"

#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zNameRegistry.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item.h"
#include "engine/ui/zview.h"

#include <algorithm>
#include <cstring>

// Runs menus described by a script. Startup loads the script and ties its two classes to native
// blocks, SetByScript fills a menu and creates its items, and the sorted menuList finds menus by
// name. Run is modal: it opens the screen, repeats frames until a key or a forced action sets
// exitState, and lets HandleAction decide whether the menu closes. An action may run a child menu
// inside the caller's own Run, so running menus nest on activeList. Keys arrive through the
// zCInputCallback list, and those that come while a menu's actions run wait in a queue shared by
// the menus.
const char* const zCMenu::kMenuClass = "C_MENU";
const char* const zCMenu::kMenuItemClass = "C_MENU_ITEM";

// The running menus, outermost first: Run appends on entry and removes on exit, so the last entry
// is the innermost menu.
zCArray<zCMenu*> zCMenu::activeList;
// Sorted by upper-cased name for the search in FindMenu. Register admits one menu per name, and
// the first one stays.
zCArraySort<zCMenu*> zCMenu::menuList;
zCParser* zCMenu::menuParser = nullptr;
zCWorld* zCMenu::world = nullptr;
zCCamera* zCMenu::camera = nullptr;
zCTimer* zCMenu::timer = nullptr;
// Nonzero while a game is behind the menu. It skips theme music, start sound, new-game sound and
// the frame delay, and picks the second background name and the in-game default item.
int zCMenu::inGameMenu = 0;
void (*zCMenu::EnterCallback)() = nullptr;
void (*zCMenu::LeaveCallback)() = nullptr;
void (*zCMenu::FrameCallback)() = nullptr;
void (*zCMenu::PumpMessages)() = &sysEvent;
// Null means the system clock. Startup hands the clock to the timer, so a clock set later reaches
// the frame delay in Render but not the existing timer.
zCTimerClock* zCMenu::clock = nullptr;

namespace {

const zSTRING DEF_DAT_FILE("intro.dat");

// The key codes and control values the menus read.
enum : int {
    KEY_ESCAPE = 0x01,
    KEY_TAB = 0x0F,
    KEY_RETURN = 0x1C,
    KEY_SPACE = 0x39,
    KEY_UP = 0xC8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_DOWN = 0xD0,
    MOUSE_WHEEL_UP = 0x20A,
    MOUSE_WHEEL_DOWN = 0x20B,
    MOUSE_LEFT = 0x20C,
    MOUSE_RIGHT = 0x20D,
};

// Set once Startup has found both script classes laid out as their native blocks; nothing is
// laid over a native object before.
bool g_scriptUsable = false;

// Keys that reached a menu while its selection actions ran, handed to the receivers by the
// next frame of a menu that is not running actions (the caller or a menu it opened).
zCArray<int> g_deferred;
// Menus that are inside HandleAction. Several can be listed at once, because an action may run a
// child menu that starts actions of its own.
zCArray<zCMenu*> g_inAction;

bool InAction(zCMenu* m) {
    return g_inAction.IsInList(m);
}

zCTimerClock* Clock() {
    return zCMenu::clock ? zCMenu::clock : zCTimerClock::System();
}

// The name must already be upper-cased, as SetName leaves it, or the search misses. Negative when
// no menu has that name.
int FindMenu(const zSTRING& upperName) {
    return zFindSortedByName(zCMenu::menuList, upperName);
}

// A script class is usable when its data is exactly the native block.
bool ClassFits(zCParser& p, const char* className, int nativeSize) {
    zCPar_Symbol* cls = p.GetSymbol(zSTRING(className));
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) {
        zerr.Fault(zSTRING("C: MENU: the menu script has no class ") + className);
        return false;
    }
    // Equality is required because the script writes its instance straight into the native block:
    // a longer class would run past the block, a shorter one would mean the members do not line
    // up.
    if (cls->GetOffset() != nativeSize) {
        zerr.Fault(zSTRING("C: MENU: class ") + className + " has " + zSTRING(cls->GetOffset()) +
                   " bytes of data, the engine expects " + zSTRING(nativeSize));
        return false;
    }
    return true;
}

// The start and new-game sounds, loaded when needed and released at every Leave.
zCSoundFX* g_startSnd = nullptr;
zCSoundFX* g_newGameSnd = nullptr;

// Clearing the caller's pointer makes a second release harmless and lets the "load when null"
// checks load the sound again.
void ReleaseSound(zCSoundFX*& sfx) {
    if (sfx) sfx->Release();
    sfx = nullptr;
}

// Only a loaded sound plays.
void PlayMenuSound(zCSoundFX* sfx) {
    if (sfx && zsound) zsound->PlaySound(sfx, 0);
}

} // namespace

zCSoundFX* zCMenu::browseSnd = nullptr;
zCSoundFX* zCMenu::selectSnd = nullptr;
zCSoundFX* zCMenu::escSnd = nullptr;
int zCMenu::playStartSound = 1;

// ---- start-up and shut-down ------------------------------------------------------------------

void zCMenu::CreateParser() {
    if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);
    // An existing parser is kept, so a caller can create it early and register functions through
    // DefineExternal before Startup loads the script.
    if (!menuParser) menuParser = new zCParser(100);
}

int zCMenu::Startup() {
    zERR_MESSAGE(4, zERR_BEGIN, "C: MENU: Initializing menusystem");
    if (!menuParser) CreateParser();
    // Cleared first, so a repeated Startup that fails cannot leave the flag of an earlier success
    // standing. SetByScript refuses to fill menus while it is false.
    g_scriptUsable = false;
    const zSTRING source("system\\menu.src");
    if (!menuParser->LoadSystemScript(source)) {
        zerr.Fault("C: MENU: the menu script " + source + " could not be loaded");
    } else if (ClassFits(*menuParser, kMenuClass, static_cast<int>(sizeof(zTMenuScript))) &&
               ClassFits(*menuParser, kMenuItemClass, static_cast<int>(sizeof(zTMenuItemScript)))) {
        // Tells the parser where the block lies within the object; SetByScript then passes the
        // menu itself to CreateInstance.
        menuParser->AddClassOffset(zSTRING(kMenuClass), 0, zPAR_BLOCK_POS(zCMenu, script));
        menuParser->AddClassOffset(zSTRING(kMenuItemClass), 0, zPAR_BLOCK_POS(zCMenuItem, script));
        g_scriptUsable = true;
    }
    menuList.SetCompare(&CompareNames);
    if (zsound) {
        // Sounds from an earlier Startup are given back before their pointers are overwritten.
        ReleaseSound(browseSnd);
        ReleaseSound(selectSnd);
        ReleaseSound(escSnd);
        browseSnd = zsound->LoadSoundFXScript("MENU_BROWSE");
        selectSnd = zsound->LoadSoundFXScript("MENU_SELECT");
        escSnd = zsound->LoadSoundFXScript("MENU_ESC");
    }
    delete timer;
    timer = new zCTimer(Clock());
    zCMenuItem::Startup();
    zERR_MESSAGE(4, zERR_END, "");
    return g_scriptUsable ? 1 : 0;
}

// Menus go first, while the parser still exists, because the destructor asks it to forget the
// instance. The item registry follows, and the parser goes last. Registered menus are deleted
// whatever their keepOnRelease says.
void zCMenu::Shutdown() {
    while (menuList.GetNum() > 0) {
        zCMenu* m = menuList[menuList.GetNum() - 1];
        // the item registry frees the items next
        m->items.EmptyList();
        // Takes the entry out before the delete, so the list never holds a dead menu and the loop
        // always moves on.
        m->Unregister();
        delete m;
    }
    zCMenuItem::Shutdown();
    ReleaseSound(browseSnd);
    ReleaseSound(selectSnd);
    ReleaseSound(escSnd);
    ReleaseSound(g_startSnd);
    ReleaseSound(g_newGameSnd);
    delete timer;
    timer = nullptr;
    g_deferred.EmptyList();
    g_inAction.EmptyList();
    activeList.EmptyList();
    delete menuParser;
    menuParser = nullptr;
    g_scriptUsable = false;
}

// Does nothing before CreateParser or Startup has made the parser, or after Shutdown.
void zCMenu::DefineExternal(const zSTRING& fname, zTParFunc f, int returnType, int paramType) {
    if (menuParser) menuParser->DefineExternal(fname, f, returnType, paramType);
}

// ---- creation and the registry ---------------------------------------------------------------

zCMenu::zCMenu(const zSTRING& n) {
    InitValues();
    SetName(n);
    // Must follow InitValues, which clears it. Release then leaves this menu alive, so its creator
    // has to destroy it; menus made by the default constructor are deleted by Release and must
    // come from new.
    keepOnRelease = 1;
    SetByScript(n);
}

zCMenu::zCMenu() {
    InitValues();
    name = "MENU_UNDEFINED";
    keepOnRelease = 0;
}

zCMenu::~zCMenu() {
    // The screen closes while the items are still held, because ScreenDone closes each item and
    // takes it out of the window.
    ScreenDone();
    for (zCMenuItem* item : items)
        item->Release();
    items.EmptyList();
    Unregister();
    activeList.RemoveOrder(this);
    g_inAction.RemoveOrder(this);
    // Without this the parser could keep pointing at the freed menu as the instance it filled.
    if (menuParser) menuParser->ClearInstanceRefs(this);
    SetEnableHandleEvent(0);
}

void zCMenu::InitValues() {
    script = zTMenuScript();
    forcedArgument.Clear();
    exitState = screenOpen = eventTimer = forcedAction = forcedPending = keepOnRelease = 0;
    forcedItem = nullptr;
    // -1 means no highlighted item; GetActiveItem then gives null. ScreenInit chooses the real
    // one.
    m_mainSel = -1;
    for (int& e : eventRaised)
        e = 0;
}

void zCMenu::SetName(const zSTRING& n) {
    name = n;
    name.Upper();
}

zSTRING zCMenu::GetBackDatFile() const {
    return DEF_DAT_FILE;
}

// Null entries sort as if they had an empty name.
int zCMenu::CompareNames(zCMenu* const* a, zCMenu* const* b) {
    static const zSTRING none;
    return zCompareNameBytes(*a ? (*a)->name : none, *b ? (*b)->name : none);
}

void zCMenu::Register() {
    if (FindMenu(name) >= 0) return;
    // Set here as well as in Startup, so that a menu registered before Startup is still sorted by
    // name.
    menuList.SetCompare(&CompareNames);
    menuList.InsertSort(this);
}

void zCMenu::Unregister() {
    // another menu of the same name may be the registered one: only this menu leaves
    const int i = FindMenu(name);
    if (i >= 0 && menuList[i] == this) menuList.RemoveOrderIndex(i);
}

// Asks about the name, not the object: the answer is also 1 for an unlisted menu when another menu
// of the same name is registered.
int zCMenu::IsRegistered() {
    return FindMenu(name) >= 0 ? 1 : 0;
}

zCMenu* zCMenu::GetByName(const zSTRING& n) {
    zSTRING upper = n;
    upper.Upper();
    const int i = FindMenu(upper);
    return i >= 0 ? menuList[i] : nullptr;
}

// An already registered menu is shared, not built again. When the script has no such menu the
// result is still an object, with its name set but no items and no place in the registry.
zCMenu* zCMenu::Create(const zSTRING& n) {
    if (zCMenu* m = GetByName(n)) return m;
    zCMenu* m = new zCMenu();
    m->SetByScript(n);
    return m;
}

// The menu may be gone after this call, so callers must read what they need from it first.
void zCMenu::Release() {
    SetEnableHandleEvent(0);
    if (!keepOnRelease) delete this;
}

int zCMenu::SetByScript(const zSTRING& n) {
    const int extended = zoptions ? zoptions->ReadBool(zOPT_SEC_INTERNAL, "extendedMenu", 0) : 0;
    SetName(n);
    const int index = menuParser ? menuParser->GetIndex(name) : -1;
    // only an instance of the menu class may be laid over the menu's block
    if (index < 0 || !g_scriptUsable || !menuParser->MatchClass(index, zSTRING(kMenuClass))) {
        zerr.Warning("C: zmenu(zCMenu::SetByScript): Menu item unknown: " + name);
        return 0;
    }
    // Names left from before would otherwise survive wherever the script does not assign an entry,
    // and their items would be created.
    for (zSTRING& s : script.itemNames)
        s.Clear();
    menuParser->CreateInstance(index, this, kMenuClass);
    m_mainSel = -1;
    // Empty names and items that could not be created take no place, so positions in items can
    // differ from those in itemNames: with entry 1 empty, entry 2 becomes items[1]. The default
    // item numbers of the script are used as positions in items.
    for (const zSTRING& itemName : script.itemNames) {
        if (itemName.IsEmpty()) continue;
        zCMenuItem* item = zCMenuItem::Create(itemName);
        if (!item) continue;
        items.InsertEnd(item);
        // Items flagged as extended are still created and keep their position; they are only made
        // invisible unless the option is on.
        if (!extended && (item->script.itemFlags & zITEMFLAG_EXTENDED)) item->SetIsVisible(0);
    }
    Register();
    return 1;
}

// ---- running -----------------------------------------------------------------------------------

zCMenu* zCMenu::GetActive() {
    return activeList.GetNum() > 0 ? activeList[activeList.GetNum() - 1] : nullptr;
}

// Returns 1 when the menu closed through a selection and 0 when it was left by going back. The
// result travels up through the action that started a child: a child closed by a selection gives
// 1, which closes its caller too, while Escape in the child gives 0 and the caller carries on.
int zCMenu::Run() {
    exitState = 0;
    activeList.InsertEnd(this);
    Activate();
    Enter();
    // A state already set while the menu was opening ends the run without a single frame.
    if (exitState == 0) {
        for (;;) {
            exitState = 0;
            while (exitState == 0)
                HandleFrame(1);
            // Anything but 1 means the selection did not close the menu, so the state is cleared
            // and frames go on.
            if (HandleAction() == 1) break;
        }
    }
    Leave();
    activeList.RemoveOrder(this);
    return exitState == 2 ? 1 : 0;
}

// Runs before Enter opens the screen, so the option-dependent hiding is settled before items are
// inserted. On a first run there is no window yet, and ScreenInit does the registering as a key
// receiver.
void zCMenu::Activate() {
    if (menuWindow) {
        SetEnableHandleEvent(1);
        SetHandleEventTop();
    }
    for (zCMenuItem* item : items) {
        if (item->script.hideKey.IsEmpty()) continue;
        // Without zoptions the value counts as 0, so an item whose hideValue is 0 is then hidden.
        const int v = zoptions ? zoptions->ReadInt(item->script.hideSection, item->script.hideKey, 0) : 0;
        item->hiddenByOption = v == item->script.hideValue ? 1 : 0;
    }
}

void zCMenu::Enter() {
    if (EnterCallback) EnterCallback();
    if (!inGameMenu) {
        if (zmusic) zmusic->PlayThemeByScript(script.musicTheme, 0, nullptr);
        if (!g_startSnd && zsound) {
            g_startSnd = zsound->LoadSoundFXScript("GAMESTART");
            if (g_startSnd) g_startSnd->SetIsFixed(1);
        }
        // the start sound sounds at the first out-of-game menu of a run only
        if (playStartSound && g_startSnd && zsound) {
            zsound->PlaySound(g_startSnd, 0);
            playStartSound = 0;
        }
    }
    ScreenInit();
    // Comes after ScreenInit, which chooses the highlighted item.
    if (m_mainSel != -1) HandleEnterItem(GetActiveItem());
    // Keys pressed before the menu was open must not act on it; Leave does the same for what
    // follows the menu.
    if (zinput) zinput->ClearKeyBuffer();
}

void zCMenu::Leave() {
    if (m_mainSel != -1) HandleLeaveItem(GetActiveItem());
    ScreenDone();
    if (LeaveCallback) LeaveCallback();
    if (zinput) zinput->ClearKeyBuffer();
    ReleaseSound(g_startSnd);
    ReleaseSound(g_newGameSnd);
}

// One pass: system messages, at most one key, then drawing if asked. HandleAction also calls this
// with 0 between actions to keep messages and input moving without redrawing.
void zCMenu::HandleFrame(int render) {
    // The window size depends on the current display size here, so it is worked out again at each
    // frame, and the frame is drawn even when the caller asked for none.
    if ((script.menuFlags & zMENUFLAG_640X480) && menuWindow) {
        UpdateWindowGeometry();
        menuWindow->SetPos(windowXNow, windowYNow);
        menuWindow->SetSize(windowWidthNow, windowHeightNow);
        menuWindow->RecalcChildsSize();
        menuWindow->RecalcChildsPos();
        render = 1;
    }
    if (PumpMessages) PumpMessages();
    // the system asks the program to end: every running menu leaves, as by its back key
    if (sysQuitRequested() && exitState == 0) exitState = 1;
    // a key kept while actions ran comes first, in place of a new one
    int deferred = -1;
    // A menu running actions must not take from the queue: its own HandleEvent would append the
    // key again at the end, and the key would circle without being handled.
    if (!InAction(this) && g_deferred.GetNum() > 0) {
        deferred = g_deferred[0];
        g_deferred.RemoveOrderIndex(0);
    }
    if (deferred >= 0) {
        zCInputCallback::DoEvents(deferred);
        // GetInput, which would poll the device, is skipped on this path, so the poll is done
        // here.
        if (zinput) zinput->ProcessInputEvents();
    } else {
        zCInputCallback::GetInput();
    }
    if (render) Render();
}

// Returns 1 on every path, so while this menu is at the front no receiver behind it sees a key.
// Mouse and secondary keys are first mapped to a main key, then a second switch acts on it.
int zCMenu::HandleEvent(int key) {
    if (InAction(this)) {
        g_deferred.InsertEnd(key);
        return 1;
    }
    // Left and right normally change the highlighted item. With the flag they change the one after
    // it, so a highlighted label can drive the value beside it; the last item has no follower and
    // stays the target itself.
    zCMenuItem* target = GetActiveItem();
    if (target && (target->script.itemFlags & zITEMFLAG_ARROWS_TO_NEXT) && m_mainSel < items.GetNum() - 1)
        target = items[m_mainSel + 1];
    int wrap = 0;
    switch (key) {
    case MOUSE_RIGHT:
        key = KEY_ESCAPE;
        break;
    case MOUSE_LEFT:
        key = KEY_RETURN;
        break;
    case MOUSE_WHEEL_DOWN:
    case KEY_TAB:
        key = KEY_DOWN;
        break;
    case MOUSE_WHEEL_UP:
        key = KEY_UP;
        break;
    case KEY_SPACE:
        // Space acts as the right arrow but passes wrap = 1 to ToggleValue, where the arrow passes
        // 0.
        key = KEY_RIGHT;
        wrap = 1;
        break;
    default:
        break;
    }
    switch (key) {
    case KEY_ESCAPE:
        PlayMenuSound(escSnd);
        RaiseEvent(SEL_EVENT_LEAVE);
        exitState = 1;
        break;
    case KEY_RETURN:
        // Return without a highlighted item is swallowed and the menu stays open.
        if (GetActiveItem()) {
            PlayMenuSound(selectSnd);
            HandleActivateItem(GetActiveItem());
            RaiseEvent(SEL_EVENT_EXECUTE);
            exitState = 2;
        }
        break;
    case KEY_UP:
        PreviousOption();
        PlayMenuSound(browseSnd);
        RaiseEvent(SEL_EVENT_SEL_PREV);
        break;
    case KEY_DOWN:
        NextOption();
        PlayMenuSound(browseSnd);
        RaiseEvent(SEL_EVENT_SEL_NEXT);
        break;
    case KEY_LEFT:
        if (target) target->ToggleValue(-1, wrap);
        break;
    case KEY_RIGHT:
        if (target) target->ToggleValue(+1, wrap);
        break;
    default:
        break;
    }
    if (timer) {
        eventTimer += static_cast<int>(timer->GetFrameTime());
        if (eventTimer > script.timerPeriodMs) {
            eventTimer = 0;
            RaiseEvent(SEL_EVENT_TIMER);
        }
    }
    return 1;
}

// This and the two hooks below do nothing by themselves, and their callers in this file ignore the
// result.
int zCMenu::HandleEnterItem(zCMenuItem*) {
    return 1;
}
int zCMenu::HandleLeaveItem(zCMenuItem*) {
    return 1;
}
int zCMenu::HandleActivateItem(zCMenuItem*) {
    return 1;
}

// Gives 1 only when the item has a function for the event and that function returned a nonzero
// integer; a missing function or a null result counts as 0.
int zCMenu::CallEvent(zCMenuItem* item, int event) {
    if (!item || !menuParser) return 0;
    const int func = item->GetEventFunc(event);
    if (func <= 0) return 0;
    const void* r = menuParser->CallFunc(func);
    return r && *static_cast<const int*>(r) != 0 ? 1 : 0;
}

// Turns exitState into a decision: 1 closes the menu, 0 lets Run go on. States 1 and 3 close at
// once. State 2 runs either the forced action or the item's own, then the raised events if nothing
// has closed the menu.
int zCMenu::HandleAction() {
    if (exitState == 0) return 0;
    if (exitState == 1 || exitState == 3) {
        // a forced action that ended the run is used up
        forcedPending = 0;
        return 1;
    }
    // From here to the matching removal, keys that reach this menu are queued. The frames in
    // between would otherwise start a new selection in the middle of this one.
    g_inAction.InsertEnd(this);
    int done = 0;
    bool finished = false;
    if (forcedPending) {
        forcedPending = 0;
        done = HandleSelAction(static_cast<zTMenuItemSelAction>(forcedAction), forcedArgument, forcedItem);
    } else if (zCMenuItem* item = GetActiveItem()) {
        if (items.IsEmpty()) {
            finished = true;
        } else {
            // Up to five actions run in order, and type 0 ends the list. A result of 1 is
            // remembered but does not stop the later actions; only a cancelled item does.
            for (int k = 0; k < 5 && item->GetSelActionType(k) != 0; ++k) {
                if (HandleSelAction(static_cast<zTMenuItemSelAction>(item->GetSelActionType(k)),
                                    item->GetSelActionString(k), nullptr) == 1)
                    done = 1;
                if (item->HasBeenCanceled()) break;
                HandleFrame(0);
            }
        }
    }
    if (finished) {
        g_inAction.RemoveOrder(this);
        return 0;
    }
    // Fetched again because an action can change the highlight, for example when ScreenInit
    // reopens the screen after a child menu.
    zCMenuItem* item = GetActiveItem();
    if (!done && item && !item->HasBeenCanceled()) {
        for (int e : {SEL_EVENT_EXECUTE, SEL_EVENT_LEAVE, SEL_EVENT_CLOSE, SEL_EVENT_SEL_PREV}) {
            if (eventRaised[e] && CallEvent(item, e)) done = 1;
            HandleFrame(0);
        }
    }
    ClearAllEvents();
    // An action may have taken the menu out of the receiver list by closing its screen. If it is
    // still listed, it keeps its place.
    SetEnableHandleEvent(1);
    g_inAction.RemoveOrder(this);
    return done;
}

// A result of 1 asks for the menu to close, 0 to stay open.
int zCMenu::HandleSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem*) {
    switch (action) {
    case SEL_ACTION_BACK:
        // Replaces the 2 of the running selection, so Run returns 0 and a calling menu stays open
        // although this one closes.
        exitState = 1;
        return 1;
    case SEL_ACTION_STARTMENU: {
        zCMenu* child = GetByName(argument);
        if (!child) {
            child = new zCMenu();
            child->SetByScript(argument);
        }
        // Kept in a local because the child may be deleted by Release before the value is needed
        // again.
        const bool hide = (child->script.menuFlags & zMENUFLAG_HIDE_CALLER) != 0;
        if (hide) ScreenDone();
        const int result = child->Run();
        child->Release();
        // Opening the screen again also resets the highlight to the script's default item, or to
        // the first selectable one.
        if (hide) ScreenInit();
        return result;
    }
    case SEL_ACTION_STARTITEM: {
        zCMenuItem* item = zCMenuItem::Create(argument);
        if (!item) return 0;
        int result = 0;
        // An item that is not on screen is put into this menu's window just for its run and
        // removed afterwards; one already shown is simply run in place.
        if (!item->shownInWindow) {
            item->InsertInWin(menuWindow);
            result = item->Run();
            eventRaised[SEL_EVENT_CHANGED] = item->HasBeenCanceled() ? 0 : 1;
            for (int e = 1; e < zMENU_EVENT_COUNT; ++e) {
                if (eventRaised[e] && CallEvent(GetActiveItem(), e)) result = 1;
                HandleFrame(1);
            }
            item->RemoveFromWin();
        } else {
            result = item->Run();
            eventRaised[SEL_EVENT_CHANGED] = item->HasBeenCanceled() ? 0 : 1;
        }
        item->Release();
        return result;
    }
    case SEL_ACTION_CLOSE:
        // Leaves the argument in the options under "menuAction", where code running after the menu
        // can read what was chosen.
        if (zoptions) zoptions->WriteString(zOPT_SEC_INTERNAL, "menuAction", argument, 0);
        if (argument == "NEW_GAME" && !inGameMenu && zsound) {
            if (!g_newGameSnd) {
                g_newGameSnd = zsound->LoadSoundFXScript("NEWGAME");
                if (g_newGameSnd) g_newGameSnd->SetIsFixed(1);
            }
            PlayMenuSound(g_newGameSnd);
        }
        return 1;
    case SEL_ACTION_CONCOMMANDS:
        // Words count from 1 and an empty one ends the list: "a|b" evaluates A, then B.
        for (unsigned n = 1;; ++n) {
            zSTRING word = argument.PickWord(n, "|", "|");
            if (word.IsEmpty()) break;
            word.Upper();
            zcon.Evaluate(word);
        }
        return 0;
    case SEL_ACTION_PLAY_SOUND:
        if (zCSoundFX* sfx = zsound ? zsound->LoadSoundFXScript(argument) : nullptr) {
            zsound->PlaySound(sfx, 0);
            sfx->Release();
        }
        return 0;
    case SEL_ACTION_EXECCOMMANDS:
        ExecCommand(argument);
        return 0;
    default:
        return 0;
    }
}

// Takes effect when the current frame ends and Run calls HandleAction. Going back needs no action,
// so it only sets state 1; other actions set state 2 and are run in place of the highlighted
// item's own.
void zCMenu::ForceSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item) {
    exitState = action == SEL_ACTION_BACK ? 1 : 2;
    forcedPending = 1;
    forcedAction = action;
    forcedArgument = argument;
    forcedItem = item;
}

int zCMenu::ExecCommand(const zSTRING& command) {
    const zSTRING first = command.PickWord(1, " ", " ");
    const zSTRING second = command.PickWord(2, " ", " ");
    (void)first;
    (void)second;
    return 0;
}

// ---- the highlight -------------------------------------------------------------------------------

zCMenuItem* zCMenu::GetActiveItem() {
    return items.IsValidIndex(m_mainSel) ? items[m_mainSel] : nullptr;
}

// Counts from 1 over selectable items only: with four items of which items[1] is not selectable, a
// highlight on items[3] gives 3. -1 when no selectable item is highlighted.
int zCMenu::GetNumberOfActiveItem() {
    zCMenuItem* item = GetActiveItem();
    if (!item || !item->GetIsSelectable()) return -1;
    int count = 0;
    for (int i = 0; i <= m_mainSel; ++i)
        if (items[i]->GetIsSelectable()) ++count;
    return count;
}

// Unlike MoveHighlight, this does not call the enter and leave hooks. A refused item leaves the
// highlight unchanged.
int zCMenu::SetActiveItem(zCMenuItem* item) {
    if (!item || !item->GetIsSelectable()) return 0;
    const int index = items.Search(item);
    if (index < 0) {
        zerr.Fault("C: zCMenu::SetActiveItem : Item not in list");
        return 0;
    }
    for (zCMenuItem* other : items)
        other->SetIsActive(0);
    item->SetIsActive(1);
    m_mainSel = index;
    return 1;
}

void zCMenu::MoveHighlight(int step) {
    const int n = items.GetNum();
    if (n == 0 || !items.IsValidIndex(m_mainSel)) return;
    const int old = m_mainSel;
    items[old]->SetIsActive(0);
    int index = old;
    for (int c = 0; c < n; ++c) {
        // Adding n before the second remainder keeps the index from going negative: with 5 items,
        // stepping -1 from 0 gives -1, then 4.
        index = ((index + step) % n + n) % n;
        if (items[index]->GetIsSelectable()) break;
    }
    if (!items[index]->GetIsSelectable()) index = old;
    if (index != old) {
        HandleLeaveItem(items[old]);
        m_mainSel = index;
        HandleEnterItem(items[index]);
    }
    // The old item was switched off at the start, so this also gives it back its highlight when no
    // other item is selectable.
    items[m_mainSel]->SetIsActive(1);
}

void zCMenu::NextOption() {
    MoveHighlight(+1);
}

void zCMenu::PreviousOption() {
    MoveHighlight(-1);
}

void zCMenu::ClearAllEvents() {
    for (int& e : eventRaised)
        e = 0;
}

// The info view exists only while the screen is open and the menu has the info-line flag;
// otherwise the text is dropped.
void zCMenu::PrintInformation(zSTRING text) {
    if (!infoView) return;
    infoView->SetFontColor(zCOLOR(255, 255, 255, 255));
    infoView->ClrPrintwin();
    infoView->Printwin(text);
    infoView->DrawItems();
}

void zCMenu::RestartMusicTheme() {
    if (!inGameMenu && zmusic) zmusic->PlayThemeByScript(script.musicTheme, 0, nullptr);
}

// ---- the screen --------------------------------------------------------------------------------

void zCMenu::UpdateWindowGeometry() {
    int w = script.windowWidth, h = script.windowHeight, x = script.windowX, y = script.windowY;
    const bool scaled = (script.menuFlags & zMENUFLAG_640X480) != 0;
    float px = 640, py = 480;
    if (scaled && screen) {
        px = static_cast<float>(screen->nax(8192));
        py = static_cast<float>(screen->nay(8192));
        // A display size of zero would otherwise be divided by below.
        if (px <= 0) px = 640;
        if (py <= 0) py = 480;
    }
    if (scaled) {
        // Positions run over 8192 units for the whole screen, so this keeps the pixel size the
        // window has at 640x480. On a display 1280 wide, a width of 8192 becomes 4096; centring
        // then puts x at 4096 - 2048 = 2048.
        w = static_cast<int>(static_cast<float>(script.windowWidth) * (640.0f / px));
        h = static_cast<int>(static_cast<float>(script.windowHeight) * (480.0f / py));
    }
    if (script.menuFlags & zMENUFLAG_CENTRED) {
        x = 4096 - w / 2;
        y = 4096 - h / 2;
    } else if (scaled) {
        x = static_cast<int>(static_cast<float>(script.windowX) * (640.0f / px));
        y = static_cast<int>(static_cast<float>(script.windowY) * (480.0f / py));
    }
    // Results go to separate fields and the script values stay untouched, so repeated calls do not
    // scale an already scaled size.
    windowWidthNow = w;
    windowHeightNow = h;
    windowXNow = x;
    windowYNow = y;
}

// Does nothing when already open. Builds from the outside in: a full-screen backdrop, the menu
// window on it, then the info line, version text and items in that window.
void zCMenu::ScreenInit() {
    if (screenOpen) return;
    screenOpen = 1;
    zERR_MESSAGE(7, zERR_BEGIN, "C: MENU: Initializing menu-screen: " + name);
    UpdateWindowGeometry();
    const int x = windowXNow, y = windowYNow, w = windowWidthNow, h = windowHeightNow;
    backdropView = new zCViewWindow(0, 0, 8192, 8192, VIEW_ITEM);
    if (screen) screen->InsertItem(backdropView);
    menuWindow = new zCViewWindow(x, y, x + w, y + h, VIEW_ITEM);
    backdropView->InsertItem(menuWindow);
    menuWindow->SetPos(x, y);
    menuWindow->SetSize(w, h);
    menuWindow->SetTransparency(script.windowAlpha);
    if (!script.backgroundTexture.IsEmpty()) {
        zSTRING tex = script.backgroundTexture;
        // "a|b" holds two backgrounds: the first for use out of game, the second in game.
        if (tex.Contains("|")) tex = tex.PickWord(inGameMenu ? 2 : 1, "|", "|");
        menuWindow->InsertBack(tex);
    } else {
        menuWindow->InsertBack(static_cast<zCTexture*>(nullptr));
    }
    zERR_MESSAGE(7, 0, "C: MENU: Opening menu-items");
    int infoX = 1000, infoY = 7500;
    if (menuParser) {
        const int ix = menuParser->GetIndex("MENU_INFO_X"), iy = menuParser->GetIndex("MENU_INFO_Y");
        zCPar_Symbol* sx = menuParser->GetSymbol(ix);
        zCPar_Symbol* sy = menuParser->GetSymbol(iy);
        // Both script constants must be integers, or the built-in position is used; one alone is
        // not taken.
        if (sx && sy && sx->GetType() == zPAR_TYPE_INT && sy->GetType() == zPAR_TYPE_INT) {
            infoX = menuParser->GetInt(ix, 0);
            infoY = menuParser->GetInt(iy, 0);
        }
    }
    if (script.menuFlags & zMENUFLAG_INFO_LINE) {
        zSTRING font("font_default.tga");
        if (menuParser) {
            const int fi = menuParser->GetIndex("MENU_FONT_INFO");
            zCPar_Symbol* sf = menuParser->GetSymbol(fi);
            if (sf && sf->GetType() == zPAR_TYPE_STRING) font = menuParser->GetText(fi, 0);
        }
        infoView = new zCView(0, 0, 100, 100, VIEW_ITEM);
        menuWindow->InsertItem(infoView);
        infoView->SetFont(font);
        infoView->SetPos(infoX, infoY);
        // The width leaves the same margin on both sides: infoX = 1000 gives 2 * 3096 = 6192,
        // ending at 7192, which is 1000 short of 8192.
        infoView->SetSize(2 * (4096 - infoX), 8192 - infoY);
        infoView->Setflags(zVIEWFLAG_CENTERED_LINES);
    }
    if (!zoptions || zoptions->ReadBool(zOPT_SEC_INTERNAL, "menuShowVersion", 1)) {
        // moved left and up as far as a narrow window needs to hold the whole text
        const zSTRING version(APP_VERSION);
        // A text 3000 units wide gives min(6500, 5191) = 5191, so it still ends inside the window.
        // A text wider than the window starts at 0.
        const int x = std::max(0, std::min(6500, 8191 - menuWindow->FontSize(version)));
        const int y = std::max(0, std::min(7200, 8191 - menuWindow->FontY()));
        menuWindow->Print(x, y, version);
    }
    m_mainSel = inGameMenu ? script.defaultItemInGame : script.defaultItemOutOfGame;
    // An out-of-range or unselectable default falls back to -1, and the loop below then takes the
    // first selectable item.
    if (!items.IsValidIndex(m_mainSel) || !items[m_mainSel]->GetIsSelectable()) m_mainSel = -1;
    for (int i = 0; i < items.GetNum(); ++i) {
        items[i]->Open();
        items[i]->InsertInWin(menuWindow);
        if (m_mainSel == -1 && items[i]->GetIsSelectable()) m_mainSel = i;
    }
    if (items.IsValidIndex(m_mainSel)) items[m_mainSel]->SetIsActive(1);
    SetEnableHandleEvent(1);
    SetHandleEventTop();
    zERR_MESSAGE(7, zERR_END, "");
}

// Does nothing when not open, so Leave and the destructor may both call it. Items are closed and
// detached while the window still exists, then views are deleted from the inside out, each pointer
// cleared.
void zCMenu::ScreenDone() {
    if (!screenOpen) return;
    screenOpen = 0;
    zERR_MESSAGE(7, 0, "C: MENU: Deinitializing menu-screen: " + name);
    for (zCMenuItem* item : items)
        item->Close();
    SetEnableHandleEvent(0);
    for (zCMenuItem* item : items)
        item->RemoveFromWin();
    delete infoView;
    infoView = nullptr;
    if (menuWindow && backdropView) backdropView->RemoveItem(menuWindow);
    delete menuWindow;
    menuWindow = nullptr;
    if (backdropView && screen) screen->RemoveItem(backdropView);
    delete backdropView;
    backdropView = nullptr;
    zERR_MESSAGE(7, 0, "C: MENU: Ready deinitializing menu");
}

void zCMenu::Render() {
    // Items whose openTime is not -1 are opened anew at each drawn frame.
    for (zCMenuItem* item : items)
        if (item->script.openTime != -1.0f) item->Open();
    // out of game the menus run at about 20 frames a second and leave the processor idle
    if (!inGameMenu) Clock()->SleepMs(50);
    // A callback takes over the whole frame: neither the drawing nor the sound update below
    // happens. The timer is reset on both paths, so the next frame time starts here.
    if (FrameCallback) {
        FrameCallback();
        if (timer) timer->ResetTimer();
        return;
    }
    if (zrenderer) {
        zCOLOR black(0, 0, 0, 0);
        zrenderer->Vid_Clear(black, 3);
        zrenderer->BeginFrame();
        if (screen) screen->Render();
        zrenderer->EndFrame();
        zrenderer->Vid_Blit(1, nullptr, nullptr);
    }
    if (zsound) zsound->DoSoundUpdate();
    if (timer) timer->ResetTimer();
}

void zCMenu::RedrawItems() {
    for (zCMenuItem* item : items)
        item->DrawFront();
}
