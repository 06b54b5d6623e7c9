#pragma once
// The game's screens over script-defined menus: the status screen ("MENU_STATUS", the hero's
// character sheet), the log screen ("MENU_LOG", the quest log's topics in four lists) and the map
// screen (the hero uses the map item of his level). The status and log screens pause the session
// while their menu runs; the text typed on the status screen goes to the shell's hidden-mode
// handler when the screen ends. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/ui/zMenu.h"
#include "game/story/oLogManager.h"

class oCNpc;
struct oTNpcStatusInfo;
class zCMenuItemList;
class zCMenuItemText;

// ---- the status screen ----

struct oSMenuInfoAttribute {
    zSTRING name;        // not shown
    zSTRING description; // the caption
    int value = 0;
    int maxValue = 0;
    int type = 0; // not shown
};

struct oSMenuInfoTalent {
    zSTRING name;        // the caption
    zSTRING description; // not shown
    zSTRING skillTexts;  // the names of the skill levels, separated by "|"
    int value = 0;       // shown as a percentage; negative: none
    int skill = 0;
};

struct oSMenuInfoArmor {
    int value = 0;
};

class oCMenu_Status : public zCMenu {
public:
    // The menu of that script instance with empty arrays.
    explicit oCMenu_Status(const zSTRING& menuName);
    ~oCMenu_Status() override = default;

    // Line 0 of the named items; a missing item is skipped (the three experience items log it).
    void SetPlayerName(const zSTRING& name);
    // An empty text shows the item's own second script line.
    void SetGuild(const zSTRING& text);
    void SetMagicalGuild(const zSTRING& text);
    void SetExperience(unsigned long level, unsigned long exp, unsigned long expNext);
    void SetLearnPoints(unsigned long points);
    void AddAttribute(const oSMenuInfoAttribute& info) { attributes.InsertEnd(info); }
    void AddTalent(const oSMenuInfoTalent& info) { talents.InsertEnd(info); }
    void AddArmor(const oSMenuInfoArmor& info) { armors.InsertEnd(info); }
    // Writes the three arrays into their numbered items.
    void InitForDisplay();
    // The status key closes the screen like escape; printable characters are collected.
    int HandleEvent(int key) override;

    zCArray<oSMenuInfoAttribute> attributes;
    zCArray<oSMenuInfoTalent> talents;
    zCArray<oSMenuInfoArmor> armors;
};

class oCStatusScreen {
public:
    // The menu "MENU_STATUS"; the typed text starts empty.
    oCStatusScreen();
    // Hands the typed text to oStartupHooks.handleResultString (dropped by its default).
    virtual ~oCStatusScreen();
    oCStatusScreen(const oCStatusScreen&) = delete;
    oCStatusScreen& operator=(const oCStatusScreen&) = delete;
    // Runs the menu until the player closes it, the session paused meanwhile.
    void Show();
    // The text typed on the screens since the last one was constructed.
    static const zSTRING& GetTypedText();

    oCMenu_Status* menu = nullptr; // owned
};

// ---- the log screen ----

class oCMenu_Log : public zCMenu {
public:
    explicit oCMenu_Log(const zSTRING& menuName) : zCMenu(menuName) {}
    ~oCMenu_Log() override;

    // The topics into the four lists, each with its entries joined as content: missions by their
    // status (running, success, failure), notes whatever their status.
    void SetLogTopics(const zCList<oCLogTopic>& topics);
    void SetDayTime(const zSTRING& day, const zSTRING& time);
    void SetInfo(const zCMenuItem*) {}
    void InitForDisplay() {}

    // The log key closes like escape; left and right open the highlighted entry.
    int HandleEvent(int key) override;
    // An entry whose first action string is "EFFECTS <list>" shows that list while highlighted.
    int HandleEnterItem(zCMenuItem* item) override;
    int HandleLeaveItem(zCMenuItem* item) override;
    int HandleActivateItem(zCMenuItem*) override { return 1; }
    // "EFFECTS <list>" runs the list; 1 when handled.
    int ExecCommand(const zSTRING& command) override;
    // A list left by ESCAPE closes the journal, as ESCAPE closes the other screens; LEFT and RIGHT
    // step back to the entries.
    int HandleSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item) override;

    // The content of a topic: its entries' texts parted by "\n---\n"; "---" without any.
    static zSTRING JoinEntries(const oCLogTopic& topic);

    zCMenuItemList* listMissionsActive = nullptr; // one reference each while the screen is open
    zCMenuItemList* listMissionsOld = nullptr;
    zCMenuItemList* listMissionsFailed = nullptr;
    zCMenuItemList* listNotes = nullptr;
    zCMenuItemText* contentViewer = nullptr;

protected:
    void ScreenInit() override;
    void ScreenDone() override;

private:
    void ReleaseItems();
    bool listCanceled = false;
};

class oCLogScreen {
public:
    // The menu "MENU_LOG".
    oCLogScreen();
    virtual ~oCLogScreen();
    oCLogScreen(const oCLogScreen&) = delete;
    oCLogScreen& operator=(const oCLogScreen&) = delete;
    void Show();

    oCMenu_Log* menu = nullptr; // owned
};

// ---- the map screen ----

class oCMapScreen {
public:
    oCMapScreen();
    virtual ~oCMapScreen();
    // The hero uses "ITWR_MAP_" + the world's name, else the same with "_CITY", through an
    // "EV_USEITEM" message; nothing without either.
    void Show();
};

// ---- the screens of a character ----

// The screens the session service shows for a character: the status with the character's
// values, the quest log with the day and time, the map.
void oShowStatusScreen(const oTNpcStatusInfo& info);
void oShowLogScreen(const zSTRING& day, const zSTRING& time);
void oShowMapScreen();
