/*
 * Defines the global script parser, constructed during static initialization before main runs.
 */
#include "engine/script/zParser.h"

zCParser parser(1000);
