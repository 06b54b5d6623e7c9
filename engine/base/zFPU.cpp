/*
 * Defines the shared control-word record, constant-initialised so start-up code can use it.
 */
#include "engine/base/zFPU.h"

constinit zCFPUControler zfpuControler;
