// The crash dialog's helper program: the crashed process's signal handler writes the fault to a
// file and starts this program with its path; it logs the crash, puts its description on the
// clipboard and shows the dialog until "&End Task". A fresh process, so no lock the crashed one
// held can stop it.
#include "engine/window/zWin32.h"
#include "engine/window/zWin32_Report.h"
#include "engine/base/zError.h"
#include "engine/base/zDisk.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "korvad_crashdlg: usage: korvad_crashdlg <fault file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    if (text.size() > (1u << 20)) text.clear();
    static EXCEPTION_INFO info;
    crash::CrashRegisters regs;
    std::string cmdLine, logPath, error;
    bool spy = false;
    int level = -1;
    if (!winReadCrashFile(text, info, regs, cmdLine, logPath, spy, level, error)) {
        std::fprintf(stderr, "korvad_crashdlg: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    sysCommandLine = cmdLine.c_str();
    // the crashed process's log: its standard error is ours, its file gets the lines appended
    zerr.SetFilterLevel(level);
    zerr.SetTarget(spy ? static_cast<unsigned>(zERR_TARGET_SPY) : 0u);
    std::FILE* log = logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "a");
    if (log)
        zerr.SetLineListener([log](const zSTRING& line) {
            std::fputs(line.ToChar(), log);
            std::fputc('\n', log);
            std::fflush(log);
        });
    int result = winRunCrashDialog(info, regs);
    zerr.SetLineListener(nullptr);
    if (log) std::fclose(log);
    // at once: the display driver's threads and caches are the system's to clean up
    std::fflush(nullptr);
    std::_Exit(result);
}
