#pragma once
// oCMenu_ChgKeys: the native side of the key-binding menus "MENU_OPT_CONTROLS" and
// "MENU_OPT_CONTROLS_EXTKEYS". Binding items (items with an options key and the section [KEYS]
// or none, taken as a key of [KEYS]) show the one or two controls bound to their logical key, kept in user strings 0 and
// 1; command items run "RUN <binding item>" (wait for a key and bind it), "SETDEFAULT" and
// "SETALTERNATIVE" (reset to default set 0 or 1); Delete on a command item clears its binding.
// Every change is written to [KEYS] at once and rebinds the input. Main thread only.
#include "engine/ui/zMenu.h"

class oCMenu_ChgKeys : public zCMenu {
public:
    // The script menu of that name; registered, so the menu system runs this object.
    explicit oCMenu_ChgKeys(const zSTRING& name);
    ~oCMenu_ChgKeys() override;

    // Shows the stored bindings of every binding item.
    void InitText();
    // "RUN <item>", "SETDEFAULT", "SETALTERNATIVE"; 1 for every command (unknown ones and a
    // RUN naming no binding item do nothing).
    int ExecCommand(const zSTRING& command) override;
    // The menu's keys first; then Delete on a command item clears the binding it names.
    int HandleEvent(int key) override;
    // After leaving, entries left empty are removed so that default set 0 binds them again.
    void Leave() override;

    // The shown text of a binding: "a" or "a, b".
    static zSTRING BindingText(const zSTRING& first, const zSTRING& second);

protected:
    void ScreenInit() override;

private:
    static bool IsBindingItem(const zCMenuItem* item);
    // The binding item of that name in this menu, or null.
    zCMenuItem* FindBindingItem(const zSTRING& name) const;
    // The first key with a name that is neither Return nor a release; Escape included.
    unsigned short WaitForKey();
    void StoreBinding(zCMenuItem* item);
    void TakeAwayFromOthers(zCMenuItem* item, const zSTRING& control);
    void RunBinding(zCMenuItem* item);
    void Reset(int set);
};
