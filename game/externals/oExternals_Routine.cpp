// The news-memory and daily-routine built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Routine() {
    return {};
}
