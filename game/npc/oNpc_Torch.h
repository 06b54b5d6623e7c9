#pragma once
// Putting a burning torch away: it leaves the left hand and the world, and an unlit torch
// ("ITLSTORCH", when the session can make items) goes into the inventory instead. Main thread.

class oCNpc;

void oPutBurningTorchAway(oCNpc* npc);
