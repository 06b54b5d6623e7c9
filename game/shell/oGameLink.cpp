/*
 * Holds the one borrowed link pointer; an installer must reset it before destroying its link.
 */
#include "game/shell/oGameLink.h"

namespace {

oCGameLink g_base;
oCGameLink* g_active = nullptr;

} // namespace

oCGameLink& oCGameLink::S_Get() {
    return g_active ? *g_active : g_base;
}

void oCGameLink::S_SetActive(oCGameLink* link) {
    g_active = link;
}
