#pragma once
// The handlers of ranged fighting and magic in the characters' message table: the aim, shoot and
// stop-aim message handlers and the ready, unready and cast-spell message handlers. Main thread.

// Fills the aim entries of oNpcMessageHandlers.attack and the spell entries of .magic.
void oInstallRangedCombat();
