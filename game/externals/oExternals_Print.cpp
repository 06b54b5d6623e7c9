// The conversion, printing and effect-stopping built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Print() {
    return {};
}
