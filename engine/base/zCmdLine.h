#pragma once
// The raw command line and the window layer's switches, before the options object sees it.

#include "engine/base/zstring.h"

// argv[1..] joined with blanks.
zSTRING zJoinCommandLine(int argc, const char* const* argv);
// The command line without the window layer's switches: "-log=" with its value and the
// blank behind, then "-safe", "-windowed", "-fullscreen", "-safelog", "-nonetwork",
// "-noddrawwin", "-noddraw", "-noddrawmemcheck", "-noreg" (each tested on a lower-cased copy
// and removed, with the blank or tab behind it, where it ends a word; the first hit only).
zSTRING zRemoveWindowSwitches(const zSTRING& cmdLine);
// Whether text (e.g. "ZNOEXHND") stands anywhere in the raw line, without regard to case.
bool zRawCommandLineHas(const zSTRING& cmdLine, const char* text);
