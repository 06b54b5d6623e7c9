// The combat, magic, mob, question and mission built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Combat() {
    return {};
}
