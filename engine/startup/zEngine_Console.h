#pragma once
// The engine's developer console commands on zcon (render modes, debug switches, log listings,
// vob commands, weather, far clipping, the timer, test fog zones) and their evaluation
// function, which acts on the world registered with zcon. Main thread only.
#include "engine/base/zstring.h"

// Registers the 58 commands with their help texts, in their order, and the evaluation function.
void zEngine_RegisterConsoleCommands();
// 1 when the line held one of the commands (searched anywhere in the line, in a fixed order);
// 0 without a world on zcon or when none matched.
int zEngine_EvalFunc(const zSTRING& line, zSTRING& reply);
