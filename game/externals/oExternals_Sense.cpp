// The character sense, distance, body-state and news built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Sense() {
    return {};
}
