// The character target, waypoint and helper built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_NpcTarget() {
    return {};
}
