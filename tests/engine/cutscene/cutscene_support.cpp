/*
 * Supplies the single class definition that the header's tstCmd declaration needs.
 */
#include "tests/engine/cutscene/cutscene_support.h"

namespace cstest {

zCLASS_DEFINITION(tstCmd, zCEventMessage, 0, 0);

} // namespace cstest
