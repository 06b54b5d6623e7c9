#include "tests/engine/mesh/mesh_support.h"
