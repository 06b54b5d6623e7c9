// The perception, detection and AI-state built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Perception() {
    return {};
}
