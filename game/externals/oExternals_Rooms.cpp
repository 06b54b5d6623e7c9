// The portal-room built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Rooms() {
    return {};
}
