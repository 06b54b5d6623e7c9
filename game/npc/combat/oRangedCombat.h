#pragma once
// What the program installs for ranged fighting and magic: the aim, shoot and stop-aim message
// handlers and the ready, unready and cast-spell message handlers. Main thread, at start-up.

// Fills the aim entries of oNpcMessageHandlers.attack and the spell entries of .magic.
void oInstallRangedCombat();
