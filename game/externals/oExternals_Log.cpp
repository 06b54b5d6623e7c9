// The quest-log and mission-entry built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Log() {
    return {};
}
