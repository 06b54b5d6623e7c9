// The status, log and map screens, and their installation as the characters' screen hooks.
#include "game/session/oMenu_Status.h"

#include "game/shell/oGameStartup.h"
#include "engine/base/zError.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item_kinds.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/story/oLogManager.h"


using namespace dinput7;

namespace {

// What was typed on the status screen; shared by every status screen.
zSTRING s_typedText;

// The registered item of that name for the call, released after it.
template <class F> bool WithItem(const zSTRING& name, F f) {
    // The lookup hands out a reference that is given back below, so f must not keep the pointer
    // after it returns.
    zCMenuItem* item = zCMenuItem::GetByName(name);
    // False means that the item does not exist and f was not run. Callers may ignore this, so a
    // menu script can leave items out.
    if (!item) return false;
    f(item);
    item->Release();
    return true;
}

bool SetItemText(const zSTRING& name, const zSTRING& text) {
    return WithItem(name, [&](zCMenuItem* item) { item->SetText(text, 0, 0); });
}

// A screen's own menu: released (its key handling stops), then deleted.
template <class M> void DeleteMenu(M*& menu) {
    // Nulls the caller's pointer, so a second call on the same pointer does nothing.
    if (!menu) return;
    menu->Release();
    delete menu;
    menu = nullptr;
}

int FirstLogicalKey(int key) {
    // The key handlers compare this with a screen's own action, so the player's key binding
    // decides which key closes the screen. Without an input object the result is 0.
    return zinput ? zinput->GetFirstBindedLogicalKey(static_cast<unsigned short>(key)) : 0;
}

zSTRING Numbered(const char* base, int n, const char* suffix = "") {
    // Builds the names the menu scripts use: the base MENU_ITEM_TALENT with 3 and "_SKILL" gives
    // MENU_ITEM_TALENT_3_SKILL.
    return zSTRING(base) + "_" + zSTRING(n) + suffix;
}

// The list an entry controls: the rest of "EFFECTS <list>", else empty.
zSTRING ControlledList(const zCMenuItem* item) {
    if (!item) return zSTRING();
    // An action of "EFFECTS MENU_ITEM_LIST_LOG" gives MENU_ITEM_LIST_LOG. Leading blanks go first,
    // so that the seven letters cut off below are exactly the command word.
    zSTRING action = item->GetSelActionString(0);
    action.TrimLeft();
    if (action.PickWord(1, " ", " ") != "EFFECTS") return zSTRING();
    action.Delete(0, 7);
    action.TrimLeft();
    action.TrimRight();
    return action;
}

} // namespace

// ---- the status screen ----------------------------------------------------------------------

oCMenu_Status::oCMenu_Status(const zSTRING& menuName) : zCMenu(menuName) {}

void oCMenu_Status::SetPlayerName(const zSTRING& name) {
    SetItemText("MENU_ITEM_PLAYERNAME", name);
}

void oCMenu_Status::SetGuild(const zSTRING& text) {
    // With no guild given, the item's own second text, index 1, is shown in its place.
    WithItem("MENU_ITEM_PLAYERGUILD",
             [&](zCMenuItem* item) { item->SetText(text.IsEmpty() ? item->GetText(1) : text, 0, 0); });
}

void oCMenu_Status::SetMagicalGuild(const zSTRING& text) {
    WithItem("MENU_ITEM_PLAYER_MAGICALGUILD",
             [&](zCMenuItem* item) { item->SetText(text.IsEmpty() ? item->GetText(1) : text, 0, 0); });
}

void oCMenu_Status::SetExperience(unsigned long level, unsigned long exp, unsigned long expNext) {
    const struct {
        const char* item;
        unsigned long value;
    } rows[] = {{"MENU_ITEM_LEVEL", level}, {"MENU_ITEM_EXP", exp}, {"MENU_ITEM_LEVEL_NEXT", expNext}};
    // A missing item is reported and the remaining rows are still filled.
    for (const auto& r : rows)
        if (!SetItemText(r.item, zSTRING(std::to_string(r.value).c_str())))
            zERR_FAULT(zSTRING("B: STAT: Menuitem ") + r.item + " not found");
}

void oCMenu_Status::SetLearnPoints(unsigned long points) {
    SetItemText("MENU_ITEM_LEARN", zSTRING(std::to_string(points).c_str()));
}

// Writes the collected rows into the menu's items. RunPaused calls it just before the menu runs,
// so rows added after that do not appear. Item names count from 1 while the arrays count from 0.
void oCMenu_Status::InitForDisplay() {
    for (int n = 1; n <= attributes.GetNum(); ++n) {
        const oSMenuInfoAttribute& a = attributes[n - 1];
        // Only the description goes into the title item, as its first extra string; the numbers go
        // into a separate item as value and maximum, such as 40/50.
        WithItem(Numbered("MENU_ITEM_ATTRIBUTE", n, "_TITLE"),
                 [&](zCMenuItem* item) { item->script.extraStrings[0] = a.description; });
        SetItemText(Numbered("MENU_ITEM_ATTRIBUTE", n), zSTRING(a.value) + "/" + zSTRING(a.maxValue));
    }
    for (int n = 1; n <= armors.GetNum(); ++n)
        SetItemText(Numbered("MENU_ITEM_ARMOR", n), zSTRING(armors[n - 1].value));
    int n = 1;
    for (const oSMenuInfoTalent& t : talents) {
        // A talent without a skill and without skill texts takes no slot, so the next one moves
        // up. If the first of three is skipped, the second is shown in slot 1 and the third in
        // slot 2.
        if (t.skill <= 0 && t.skillTexts == "|") continue;
        const int slot = n++;
        // Without a title item the rest of the row is left out, but its slot number stays used.
        if (!SetItemText(Numbered("MENU_ITEM_TALENT", slot, "_TITLE"), t.name)) continue;
        WithItem(Numbered("MENU_ITEM_TALENT", slot, "_SKILL"), [&](zCMenuItem* item) {
            auto* text = dynamic_cast<zCMenuItemText*>(item);
            if (!text) return;
            // The enumeration has to be set before the text, because the skill number is shown
            // through it. In the other case the qualified call goes straight to the base class,
            // past any handling of the enumeration.
            text->SetEnum(t.skillTexts);
            // an empty text is no alternative of the enumeration: it stays empty
            if (t.value >= 0)
                text->SetText(zSTRING(t.skill), 0, 0);
            else
                text->zCMenuItem::SetText(zSTRING(), 0, 0);
        });
        // A negative value means that the talent has no percentage; its item is left untouched.
        if (t.value >= 0) SetItemText(Numbered("MENU_ITEM_TALENT", slot), zSTRING(t.value) + "%");
    }
}

int oCMenu_Status::HandleEvent(int key) {
    // The key that is bound to this screen also closes it, by being passed on as escape.
    const int logical = FirstLogicalKey(key);
    if (logical == GAME_SCREEN_STATUS) {
        key = DIK_ESCAPE;
    } else if (key != DIK_ESCAPE && logical != GAME_END) {
        // Kept unsigned so that characters above 127 pass the test instead of counting as
        // negative. Codes below 32 are control characters and are not recorded. The key still
        // reaches the menu afterwards.
        const unsigned char c = GetCharFromDIK(key, 0, 0);
        if (c >= 32) s_typedText += zSTRING(static_cast<char>(c));
    }
    return zCMenu::HandleEvent(key);
}

oCStatusScreen::oCStatusScreen() {
    zERR_MESSAGE(6, zERR_BEGIN, "B: STAT: Init Status-Screen ...");
    menu = new oCMenu_Status("MENU_STATUS");
    // Each status screen starts with no typed text. What was typed stays readable through
    // GetTypedText after the screen is gone, until the next one is made.
    s_typedText.Clear();
    zERR_MESSAGE(6, zERR_END, "");
}

oCStatusScreen::~oCStatusScreen() {
    zERR_MESSAGE(6, zERR_BEGIN, "B: STAT: Deinit Status-Screen ...");
    DeleteMenu(menu);
    // The text is handed over only after the menu is deleted, so whatever the hook does happens
    // with this menu already gone.
    oStartupHooks.handleResultString(s_typedText);
    zERR_MESSAGE(6, zERR_END, "");
}

const zSTRING& oCStatusScreen::GetTypedText() {
    return s_typedText;
}

namespace {

// Runs a game screen's menu with the session paused; the key repeat starts anew around it.
template <class M> void RunPaused(M* menu, bool initForDisplay) {
    // Without a menu nothing is paused. Pause and Unpause stand in the same block so that they
    // stay paired. InitForDisplay is compiled for each menu type used here, even where the flag is
    // false, so each needs that method.
    if (zinput) zinput->ResetRepeatKey(1);
    if (menu) {
        if (ogame) ogame->Pause(0);
        if (initForDisplay) menu->InitForDisplay();
        menu->Run();
        if (ogame) ogame->Unpause();
    }
    if (zinput) zinput->ResetRepeatKey(1);
}

} // namespace

void oCStatusScreen::Show() {
    zERR_MESSAGE(3, zERR_BEGIN, "B: STAT: Entering Status-Screen ...");
    RunPaused(menu, true);
    zERR_MESSAGE(3, zERR_END, "");
}

// ---- the log screen -------------------------------------------------------------------------

namespace {

// These names have to match the items in the menu script. The three mission lists and the notes
// list stand in the same order as the array in SetLogTopics.
const char* const kListActive = "MENU_ITEM_LIST_MISSIONS_ACT";
const char* const kListOld = "MENU_ITEM_LIST_MISSIONS_OLD";
const char* const kListFailed = "MENU_ITEM_LIST_MISSIONS_FAILED";
const char* const kListNotes = "MENU_ITEM_LIST_LOG";
const char* const kViewer = "MENU_ITEM_CONTENT_VIEWER";

void LogMissing(const char* name) {
    zERR_FAULT(zSTRING("B: MEN: Menuitem \"") + name + "\" missing for Log-Screen!");
}

template <class T> T* LookUp(const char* name) {
    zCMenuItem* item = zCMenuItem::GetByName(name);
    if (!item) return nullptr;
    // On success the caller gets the reference and gives it back with ReleaseItem. An item of
    // another class is released here, as the caller sees only null and could not do it.
    if (auto* typed = dynamic_cast<T*>(item)) return typed;
    item->Release();
    return nullptr;
}

template <class T> void ReleaseItem(T*& item) {
    if (item) item->Release();
    item = nullptr;
}

} // namespace

oCMenu_Log::~oCMenu_Log() {
    // ReleaseItem nulls each pointer, so this is harmless when ScreenDone has released the items
    // before.
    ReleaseItems();
}

void oCMenu_Log::ReleaseItems() {
    ReleaseItem(listMissionsActive);
    ReleaseItem(listMissionsOld);
    ReleaseItem(listMissionsFailed);
    ReleaseItem(listNotes);
    ReleaseItem(contentViewer);
}

void oCMenu_Log::ScreenInit() {
    zCMenu::ScreenInit();
    // Items from an earlier run are given back first; overwriting the pointers would lose their
    // references.
    ReleaseItems();
    listMissionsActive = LookUp<zCMenuItemList>(kListActive);
    listMissionsOld = LookUp<zCMenuItemList>(kListOld);
    listMissionsFailed = LookUp<zCMenuItemList>(kListFailed);
    listNotes = LookUp<zCMenuItemList>(kListNotes);
    contentViewer = LookUp<zCMenuItemText>(kViewer);
    const struct {
        zCMenuItem* item;
        const char* name;
    } rows[] = {{listMissionsActive, kListActive},
                {listMissionsOld, kListOld},
                {listMissionsFailed, kListFailed},
                {listNotes, kListNotes},
                {contentViewer, kViewer}};
    // All lists and the viewer start hidden, and HandleEnterItem shows the list of the entry that
    // is entered. A missing item is reported, but the screen still opens.
    for (const auto& r : rows) {
        if (r.item)
            r.item->Hide();
        else
            LogMissing(r.name);
    }
}

void oCMenu_Log::ScreenDone() {
    // Our references go before the base class ends the screen.
    ReleaseItems();
    zCMenu::ScreenDone();
}

zSTRING oCMenu_Log::JoinEntries(const oCLogTopic& topic) {
    zSTRING content;
    // The list's head carries no entry, so the walk starts at its successor. Entries "A" and "B"
    // become "A", a line of three dashes and "B"; a topic without text gives just the three
    // dashes.
    for (const zCList<oCLogEntry>* c = topic.m_lstEntries.next; c; c = c->next) {
        if (!content.IsEmpty()) content += "\n---\n";
        if (c->data) content += c->data->m_strDescription;
    }
    return content.IsEmpty() ? zSTRING("---") : content;
}

void oCMenu_Log::SetLogTopics(const zCList<oCLogTopic>& topics) {
    // Looks the items up itself instead of using the members, which are filled only in ScreenInit,
    // while this is called before the screen is shown. Each reference taken here is released at
    // the end.
    zCMenuItemList* lists[4] = {LookUp<zCMenuItemList>(kListActive), LookUp<zCMenuItemList>(kListOld),
                                LookUp<zCMenuItemList>(kListFailed), LookUp<zCMenuItemList>(kListNotes)};
    auto* viewer = LookUp<zCMenuItemText>(kViewer);
    for (int i = 0; i < 3; ++i)
        if (!lists[i]) LogMissing(i == 0 ? kListActive : i == 1 ? kListOld : kListFailed);
    // Emptied first, so that a second call replaces the topics instead of adding them twice.
    for (zCMenuItemList* list : lists)
        if (list) list->DeleteContent();
    for (const zCList<oCLogTopic>* c = topics.next; c; c = c->next) {
        const oCLogTopic* topic = c->data;
        if (!topic) continue;
        zTMenuItemListElement element;
        element.title = topic->m_strDescription;
        element.content = JoinEntries(*topic);
        // All topics share one viewer for their text. It may be null when the menu has no such
        // item.
        element.viewer = viewer;
        zCMenuItemList* target = nullptr;
        // The status minus 1 is the index of the mission list, so Running has to be 1 and Failure
        // at most 3. The range test keeps other statuses from indexing outside the mission lists;
        // such missions are not shown.
        if (topic->m_enuSection == zELogSection_Missions && topic->m_enuStatus >= zELogTopicStatus_Running &&
            topic->m_enuStatus <= zELogTopicStatus_Failure)
            target = lists[topic->m_enuStatus - 1];
        else if (topic->m_enuSection == zELogSection_Notes)
            target = lists[3];
        // Topics whose list is missing are dropped; the others keep the log's order.
        if (target) target->InsertEnd(element);
    }
    for (zCMenuItemList*& list : lists)
        ReleaseItem(list);
    ReleaseItem(viewer);
}

void oCMenu_Log::SetDayTime(const zSTRING& day, const zSTRING& time) {
    SetItemText("MENU_ITEM_DAY", day);
    SetItemText("MENU_ITEM_TIME", time);
}

int oCMenu_Log::HandleEvent(int key) {
    // The log key closes the screen as escape does. Left and right act as return, so the player
    // can also step into the selected list with them.
    if (FirstLogicalKey(key) == GAME_SCREEN_LOG)
        key = DIK_ESCAPE;
    else if (key == DIK_LEFT || key == DIK_RIGHT)
        key = DIK_RETURN;
    return zCMenu::HandleEvent(key);
}

int oCMenu_Log::HandleEnterItem(zCMenuItem* item) {
    // The base class enters the item before its list appears. HandleLeaveItem goes the opposite
    // way and hides the list before it leaves, so a list is visible only while its entry is
    // selected.
    const int result = zCMenu::HandleEnterItem(item);
    const zSTRING list = ControlledList(item);
    if (!list.IsEmpty()) WithItem(list, [](zCMenuItem* l) { l->Show(); });
    return result;
}

int oCMenu_Log::HandleLeaveItem(zCMenuItem* item) {
    const zSTRING list = ControlledList(item);
    if (!list.IsEmpty()) WithItem(list, [](zCMenuItem* l) { l->Hide(); });
    return zCMenu::HandleLeaveItem(item);
}

int oCMenu_Log::ExecCommand(const zSTRING& command) {
    zSTRING rest = command;
    rest.TrimLeft();
    // Zero tells the caller that the command is not one of ours. Any EFFECTS command counts as
    // handled, even if no item has the name that follows it.
    if (rest.PickWord(1, " ", " ") != "EFFECTS") return 0;
    rest.Delete(0, 7);
    rest.TrimLeft();
    rest.TrimRight();
    WithItem(rest, [this](zCMenuItem* list) {
        // The list runs as a nested loop and returns when the player leaves it. Whether he
        // cancelled it is kept in listCanceled for HandleSelAction to read.
        list->Run();
        listCanceled = list->HasBeenCanceled() != 0;
    });
    return 1;
}

int oCMenu_Log::HandleSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item) {
    // Cleared first, so that only a list run during this very call can count as cancelled.
    listCanceled = false;
    const int result = zCMenu::HandleSelAction(action, argument, item);
    if (!listCanceled) return result;
    listCanceled = false;
    // Cancelling a list closes the whole log screen, so the player does not have to press escape a
    // second time in the menu.
    exitState = 1;
    return 1;
}

oCLogScreen::oCLogScreen() {
    zERR_MESSAGE(6, zERR_BEGIN, "B: STAT: Init Log-Screen ...");
    menu = new oCMenu_Log("MENU_LOG");
    zERR_MESSAGE(6, zERR_END, "");
}

oCLogScreen::~oCLogScreen() {
    zERR_MESSAGE(6, zERR_BEGIN, "B: STAT: Deinit Log-Screen ...");
    DeleteMenu(menu);
    zERR_MESSAGE(6, zERR_END, "");
}

void oCLogScreen::Show() {
    zERR_MESSAGE(3, zERR_BEGIN, "B: STAT: Entering Log-Screen ...");
    // The topics and the day time are written into the items beforehand, so there are no collected
    // rows to place.
    RunPaused(menu, false);
    zERR_MESSAGE(3, zERR_END, "");
}

// ---- the map screen -------------------------------------------------------------------------

oCMapScreen::oCMapScreen() {
    zERR_MESSAGE(6, zERR_BEGIN, "B: STAT: Init Map-Screen ...");
    zERR_MESSAGE(6, zERR_END, "");
}

oCMapScreen::~oCMapScreen() {
    zERR_MESSAGE(6, zERR_BEGIN, "B: STAT: Deinit Map-Screen ...");
    zERR_MESSAGE(6, zERR_END, "");
}

// The map has no menu of its own: the hero uses a map item he carries. Without a world, a hero or
// a fitting item nothing happens.
void oCMapScreen::Show() {
    zERR_MESSAGE(3, zERR_BEGIN, "B: STAT: Entering Map-Screen ...");
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    oCNpc* hero = oCNpc::player;
    if (world && hero) {
        // The item name comes from the world's name. For a world called ISLE the hero needs
        // ITWR_MAP_ISLE, and only if he lacks it is ITWR_MAP_ISLE_CITY tried, so the general map
        // goes before the city map.
        zSTRING name = "ITWR_MAP_" + world->GetWorldName();
        bool carried = hero->IsInInv(name, 1) != nullptr;
        if (!carried) {
            name += "_CITY";
            carried = hero->IsInInv(name, 1) != nullptr;
        }
        // The use is sent to the hero's event manager as a message, so this method only requests
        // it.
        if (carried)
            hero->GetEM()->OnMessage(new oCMsgManipulate(oCMsgManipulate::EV_USEITEM, name, -1), hero);
    }
    zERR_MESSAGE(3, zERR_END, "");
}

// ---- the screens of a character ------------------------------------------------------------

namespace {

// The player's bars off while a screen is open (the menu draws the screen view, where the last
// frame's bars still stand), the display as it was afterwards.
struct tPlayerStatusOff {
    // Members are initialised before the constructor's body runs, so this reads the setting before
    // it is switched off. Bars that were already off therefore stay off afterwards.
    int was = ogame ? ogame->GetShowPlayerStatus() : 0;
    tPlayerStatusOff() {
        if (ogame) ogame->SetShowPlayerStatus(0);
    }
    ~tPlayerStatusOff() {
        if (ogame) ogame->SetShowPlayerStatus(was);
    }
    // A copy would restore the setting a second time, so copying is ruled out.
    tPlayerStatusOff(const tPlayerStatusOff&) = delete;
    tPlayerStatusOff& operator=(const tPlayerStatusOff&) = delete;
};

} // namespace

void oShowStatusScreen(const oTNpcStatusInfo& info) {
    oCStatusScreen screen;
    oCMenu_Status* m = screen.menu;
    // Everything is filled in before Show. Experience, learn points, name and guild go straight
    // into the items, while attributes, protections and talents are collected and placed by
    // InitForDisplay. The casts are to unsigned types, so the numbers must not be negative.
    m->SetExperience(static_cast<unsigned long>(info.level), static_cast<unsigned long>(info.xp),
                     static_cast<unsigned long>(info.xpNextLevel));
    m->SetLearnPoints(static_cast<unsigned long>(info.learnPoints));
    // The order of the rows decides their item: the first attribute goes to MENU_ITEM_ATTRIBUTE_1.
    // The same holds for protections and talents.
    for (const oTNpcStatusInfo::Attribute& a : info.attributes) {
        oSMenuInfoAttribute row;
        row.description = a.description;
        row.value = a.value, row.maxValue = a.maxValue, row.type = a.type;
        m->AddAttribute(row);
    }
    for (int p : info.protections) {
        oSMenuInfoArmor row;
        row.value = p;
        m->AddArmor(row);
    }
    for (const oTNpcStatusInfo::Talent& t : info.talents) {
        oSMenuInfoTalent row;
        row.name = t.name, row.description = t.description, row.skillTexts = t.skills;
        row.value = t.value, row.skill = t.skill;
        m->AddTalent(row);
    }
    m->SetPlayerName(info.name);
    m->SetGuild(info.guild);
    // Declared after the screen and so destroyed before it: the bars' setting is restored first,
    // then the menu is deleted.
    tPlayerStatusOff bars;
    screen.Show();
}

void oShowLogScreen(const zSTRING& day, const zSTRING& time) {
    oCLogScreen screen;
    // The topics are turned into list texts at this moment, so the screen shows the log as it was
    // when it was opened.
    screen.menu->SetLogTopics(oCLogManager::GetLogManager());
    screen.menu->SetDayTime(day, time);
    tPlayerStatusOff bars;
    screen.Show();
}

void oShowMapScreen() {
    // No bars are switched off here, because this screen runs no menu that would draw over the
    // last frame.
    oCMapScreen screen;
    screen.Show();
}
