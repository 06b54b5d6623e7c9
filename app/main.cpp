// The program's entry. The main loop does not exist yet: the entry starts the services that
// are built, reports them and ends.
#include "engine/base/zError.h"
#include "engine/base/zstring.h"

#include <cstdio>
#include <filesystem>

namespace {

// The raw command line, as the log and the options read it.
zSTRING JoinArguments(int argc, char** argv) {
    zSTRING line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    zSTRING cmdLine = JoinArguments(argc, argv);
    zerr.Init(cmdLine);
    std::error_code ec;
    zerr.SetLogDirectory(zSTRING(std::filesystem::current_path(ec).string()));
    zerr.Message("B: KORVAD: Starting with command line \"" + cmdLine + "\"");
    std::printf("korvad: log %s (%s)\n", zerr.GetTargetDescription().ToChar(), zerr.GetFilterFlagDescription().ToChar());
    std::printf("korvad: built so far: base runtime (strings, containers, pools, log)\n");
    std::printf("korvad: no main loop yet; exiting\n");
    zerr.Shutdown();
    return 0;
}
