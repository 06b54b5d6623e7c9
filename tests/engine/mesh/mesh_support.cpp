/*
 * Defines the engine's class data for tFakeTex, a shared resource, and tFakeLightMap.
 */
#include "tests/engine/mesh/mesh_support.h"

zCLASS_DEFINITION(tFakeTex, zCResource, zCLASS_FLAG_SHARED, 0);
zCLASS_DEFINITION(tFakeLightMap, zCObject, 0, 0);
