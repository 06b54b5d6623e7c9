/*
 * Tests the joining, stripping and raw searching of the command line text.
 */
#include "engine/base/zCmdLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, JoinsArgumentsWithBlanks) {
    // The first argument, the program itself, is left out, so a lone one gives an empty string.
    const char* argv[] = {"korvad", "-ZLOG:5", "-3D:world.yrv", "x"};
    EXPECT_EQ(zJoinCommandLine(4, argv), zSTRING("-ZLOG:5 -3D:world.yrv x"));
    EXPECT_EQ(zJoinCommandLine(1, argv), zSTRING());
}

TEST(CommandLine, WindowSwitchesAreRemovedBeforeTheOptionsSeeThem) {
    // A switch goes together with the blank or tab after it, not the one before, so a switch at
    // the end leaves a trailing blank. An attached value such as =file.txt goes too.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"-windowed -ZNOSOUND", "-ZNOSOUND"},
        {"-ZNOSOUND -Windowed", "-ZNOSOUND "},
        {"-windowedx -ZNOSOUND", "-windowedx -ZNOSOUND"}, // followed by a letter: kept
        {"x-windowed -ZNOSOUND", "x-ZNOSOUND"},           // preceded by one: taken
        {"-safelog -ZLOG:5", "-ZLOG:5"},                  // not taken as "-safe"
        {"-noddrawwin -noddraw", ""},
        {"-ZRES -log=file.txt -DEVMODE", "-ZRES -DEVMODE"},
        {"-DEVMODE -log=file.txt", "-DEVMODE "},
        {"-safe\t-fullscreen -nonetwork -noddrawmemcheck -noreg PARSE", "PARSE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zRemoveWindowSwitches(c.in), zSTRING(c.out)) << c.in;
}

TEST(CommandLine, RawTextIsFoundAnywhereInAnyCase) {
    EXPECT_TRUE(zRawCommandLineHas("-zlog:5 -znoexhnd", "ZNOEXHND"));
    EXPECT_TRUE(zRawCommandLineHas("XZNOEXHNDY", "ZNOEXHND"));
    EXPECT_FALSE(zRawCommandLineHas("-ZNOEXH", "ZNOEXHND"));
}

} // namespace
