// The character query, inventory and attitude built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_NpcQuery() {
    return {};
}
