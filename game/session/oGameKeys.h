#pragma once
// The game keys of the running session (oCGame::HandleEvent, oGameKeys.cpp): the debug switches of
// characters that the test keys and the status screen's hidden modes use. Main thread only.

class oCMobInter;
class oCNpc;

// Switches the logging of the character's AI actions (the flag bit showStateDebug); null does
// nothing.
void ToggleShowStateDebug(oCNpc* npc);
// The character becomes the only one of the game world whose AI debug display may be on, and
// its display flips; null switches every display off.
void ToggleShowAI(oCNpc* npc);

