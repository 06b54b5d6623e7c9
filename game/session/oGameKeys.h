#pragma once
// The game keys of the running session (oCGame::HandleEvent, oGameKeys.cpp): what the game's key
// receiver calls of subsystems that are not built yet, and the debug switches of characters that
// the test keys and the status screen's hidden modes use. Main thread only.

class oCMobInter;
class oCNpc;

// Each member may be null; the comment says what a null member stands for.
struct oTGameKeyHooks {
    // The test keys of test mode: 1 when the key was consumed (null: none consumed).
    int (*testKeys)(int key) = nullptr;
    // oCNpc::CanDrawWeapon of the fight system (null: the character may draw).
    int (*canDrawWeapon)(oCNpc* npc) = nullptr;
    // The character's inventory screen (null: never open, opening and closing do nothing).
    int (*isInventoryOpen)(oCNpc* npc) = nullptr;
    void (*openInventory)(oCNpc* npc, int mode) = nullptr;
    void (*closeInventory)(oCNpc* npc) = nullptr;
    // The used object, when it is a container, closed for the character and reset (null:
    // nothing, there are no containers yet).
    void (*closeContainer)(oCNpc* npc, oCMobInter* mob) = nullptr;
};

// Switches the logging of the character's AI actions (the flag bit showStateDebug); null does
// nothing.
void ToggleShowStateDebug(oCNpc* npc);
// The character becomes the only one of the game world whose AI debug display may be on, and
// its display flips; null switches every display off.
void ToggleShowAI(oCNpc* npc);

