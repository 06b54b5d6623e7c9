#pragma once
// What the program installs for ranged fighting and magic: the aim, shoot and stop-aim message
// handlers, the ready, unready and cast-spell message handlers, and what the thrown, dropped
// and shot objects' AIs ask of characters. Main thread, at start-up.

// Fills the aim entries of oNpcMessageHandlers.attack, the spell entries of .magic and the
// vob AIs' character hooks (oCAISound::S_SetHooks).
void oInstallRangedCombat();
