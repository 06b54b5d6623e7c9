// The equipment, look and item-handling AI built-ins.

#include "game/externals/oExternals_Builtins.h"

std::span<const oTBuiltinRow> oExtRows_Equip() {
    return {};
}
