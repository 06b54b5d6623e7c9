#pragma once
// zCMenu: a menu screen defined by the menu script "system\menu.src". A menu names up to 150
// items (zmenu_item.h), places a window on the screen and runs modally: Run loops over frames
// (message pump, key dispatch, rendering) until a key or a selection action ends it. Menus are
// registered by their upper-case name; the shell starts the system (CreateParser, its built-ins,
// Startup), creates and runs menus and reads the result word of action 4 from [INTERNAL]
// menuAction. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/ui/zInputCallback.h"

#include <cstddef>

class zCParser;
class zCSoundFX;
class zCTimer;
class zCTimerClock;
class zCView;
class zCViewWindow;
class zCMenuItem;
class zCWorld;
class zCCamera;

// Menu flags (zTMenuScript::menuFlags).
enum : int {
    zMENUFLAG_HIDE_CALLER = 0x02,
    zMENUFLAG_640X480 = 0x08,
    zMENUFLAG_CENTRED = 0x20,
    zMENUFLAG_INFO_LINE = 0x40,
};

// Selection actions of an item.
enum zTMenuItemSelAction : int {
    SEL_ACTION_UNDEF = 0,
    SEL_ACTION_BACK = 1,
    SEL_ACTION_STARTMENU = 2,
    SEL_ACTION_STARTITEM = 3,
    SEL_ACTION_CLOSE = 4,
    SEL_ACTION_CONCOMMANDS = 5,
    SEL_ACTION_PLAY_SOUND = 6,
    SEL_ACTION_EXECCOMMANDS = 7,
};

// Menu events: the index of an item's event functions and of the menu's raised flags.
enum zTMenuItemEvent : int {
    SEL_EVENT_UNDEF = 0,
    SEL_EVENT_EXECUTE = 1,
    SEL_EVENT_CHANGED = 2,
    SEL_EVENT_LEAVE = 3,
    SEL_EVENT_TIMER = 4,
    SEL_EVENT_CLOSE = 5,
    SEL_EVENT_INIT = 6,
    SEL_EVENT_SEL_PREV = 7,
    SEL_EVENT_SEL_NEXT = 8,
};
enum { zMENU_EVENT_COUNT = 9, zMENU_ITEM_MAX = 150 };

// The data of the menu script's menu class "C_MENU", laid out as the script declares it.
#pragma pack(push, 4)
struct zTMenuScript {
    zSTRING backgroundTexture;
    zSTRING backgroundWorld;
    int windowX = 0, windowY = 0;
    int windowWidth = 8191, windowHeight = 8191;
    int windowAlpha = 255;
    zSTRING musicTheme;
    int timerPeriodMs = 1000;
    zSTRING itemNames[zMENU_ITEM_MAX];
    int menuFlags = 0;
    int defaultItemOutOfGame = 0;
    int defaultItemInGame = 0;
};
#pragma pack(pop)
zPAR_BLOCK_OFFSET(zTMenuScript, windowX, 40) zPAR_BLOCK_OFFSET(zTMenuScript, windowAlpha, 56)
    zPAR_BLOCK_OFFSET(zTMenuScript, musicTheme, 60) zPAR_BLOCK_OFFSET(zTMenuScript, timerPeriodMs, 80)
        zPAR_BLOCK_OFFSET(zTMenuScript, itemNames, 84) zPAR_BLOCK_OFFSET(zTMenuScript, menuFlags, 3084)
            zPAR_BLOCK_OFFSET(zTMenuScript, defaultItemInGame,
                              3092) static_assert(sizeof(zTMenuScript) == 3096, "menu script class size");

class zCMenu : public zCInputCallback {
public:
    // The script class names the menu system overlays.
    static const char* const kMenuClass;     // "C_MENU"
    static const char* const kMenuItemClass; // "C_MENU_ITEM"

    // A game menu, scripted by name and kept on Release (its creator deletes it).
    explicit zCMenu(const zSTRING& name);
    // Releases every item and leaves the registry.
    virtual ~zCMenu();

    // ---- start-up and shut-down (the shell) ----
    // Creates the menu parser (once) with the scripts directory current.
    static void CreateParser();
    // Compiles or loads "system\menu.src", checks the two script classes against their native
    // blocks, starts the item registry and the timer. 1 when the menu script is usable.
    static int Startup();
    // Deletes every registered menu and every item, the timer and the parser.
    static void Shutdown();
    static zCParser* GetParser() { return menuParser; }
    // A built-in of the menu script with one parameter.
    static void DefineExternal(const zSTRING& name, zTParFunc f, int returnType, int paramType);

    // ---- registry ----
    // The registered menu of that name, else a new one scripted by name. No reference: a menu
    // made here is deleted by Release.
    static zCMenu* Create(const zSTRING& name);
    static zCMenu* GetByName(const zSTRING& name);
    static int CompareNames(zCMenu* const* a, zCMenu* const* b);
    // Stops the key handling; deletes a menu made by Create.
    void Release();

    const zSTRING& GetName() const { return name; }
    zSTRING GetBackWorld() const { return script.backgroundWorld; }
    zSTRING GetBackDatFile() const;

    // ---- running ----
    // Runs modally; 1 when a selection ended the run, 0 when it was left.
    virtual int Run();
    virtual void Enter();
    virtual void Leave();
    virtual void Render();
    virtual void RedrawItems();
    // One frame: geometry, message pump, one key for the receivers, then Render when render.
    virtual void HandleFrame(int render);
    virtual void Activate();
    int HandleEvent(int key) override;
    virtual int HandleEnterItem(zCMenuItem* item);
    virtual int HandleLeaveItem(zCMenuItem* item);
    virtual int HandleActivateItem(zCMenuItem* item);
    // After the frame loop: the selection actions and event functions; 1 ends the run.
    virtual int HandleAction();
    // One selection action; 1 means done.
    virtual int HandleSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item);
    virtual int SetByScript(const zSTRING& name);
    // Hook of action 7 for game menus; the base does nothing and returns 0.
    virtual int ExecCommand(const zSTRING& command);
    // Queues an action and ends the frame loop.
    void ForceSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item);

    // ---- items and the highlight ----
    zCMenuItem* GetActiveItem();
    int GetNumberOfActiveItem();
    int SetActiveItem(zCMenuItem* item);
    int GetNumItems() const { return items.GetNum(); }
    zCMenuItem* GetItem(int i) const { return items.IsValidIndex(i) ? items[i] : nullptr; }
    void PrintInformation(zSTRING text);
    void RestartMusicTheme();
    // The innermost running menu, null when none runs.
    static zCMenu* GetActive();

    // ---- the script block and the native state ----
    zTMenuScript script;
    zCViewWindow* backdropView = nullptr;
    zCViewWindow* menuWindow = nullptr;
    int exitState = 0; // 0 running, 1 left, 2 selection
    zSTRING name;
    int m_mainSel = -1;
    int screenOpen = 0;
    int windowWidthNow = 0, windowHeightNow = 0, windowXNow = 0, windowYNow = 0;
    zCView* infoView = nullptr;
    int eventRaised[zMENU_EVENT_COUNT] = {};
    int keepOnRelease = 0;
    int eventTimer = 0;
    int forcedAction = 0;
    zSTRING forcedArgument;
    zCMenuItem* forcedItem = nullptr;
    int forcedPending = 0;
    zCArray<zCMenuItem*> items;

    // ---- class-wide ----
    static zCArray<zCMenu*> activeList;
    static zCArraySort<zCMenu*> menuList;
    static zCParser* menuParser;
    static zCWorld* world;
    static zCCamera* camera;
    static zCTimer* timer;
    static int inGameMenu;
    // "MENU_BROWSE", "MENU_SELECT" and "MENU_ESC" of the sound script (one reference each), or
    // null without a sound system or instance.
    static zCSoundFX* browseSnd;
    static zCSoundFX* selectSnd;
    static zCSoundFX* escSnd;
    // 1 until the start sound "GAMESTART" sounded at the first out-of-game menu of the run.
    static int playStartSound;
    static void (*EnterCallback)();
    static void (*LeaveCallback)();
    static void (*FrameCallback)();
    // The window pump of a frame (the shell's sysEvent; null: none).
    static void (*PumpMessages)();
    // The clock of the out-of-game sleep and of the menu timer (null: the system clock).
    static zCTimerClock* clock;

protected:
    friend class zCMenuItem;
    // A scripted menu without script yet (Create, action 2); deleted by Release.
    zCMenu();
    virtual void ScreenInit();
    virtual void ScreenDone();
    void UpdateWindowGeometry();
    void NextOption();
    void PreviousOption();
    void ClearAllEvents();
    void SetName(const zSTRING& n);
    void Register();
    void Unregister();
    int IsRegistered();

private:
    void InitValues();
    void MoveHighlight(int step);
    // Calls the event function of the highlighted item for the event: 1 when it returned nonzero.
    int CallEvent(zCMenuItem* item, int event);
    void RaiseEvent(int event) { eventRaised[event] = 1; }
};
