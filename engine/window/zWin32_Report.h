#pragma once
// The failure reports of the window layer: a crash, a failed assertion and a failed bounds
// check each write their description to the log as warnings and to the clipboard, take the
// display out of full screen, show a report dialog and end the process. The crash dialog is
// shown by a helper program (korvad_crashdlg) that the signal handler starts with fork and
// execv and waits for: nothing that could hold a lock of the crashed process runs in it.
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zstring.h"
#include "platform/crash/crash.h"

#include <string>
#include <vector>

// Installs the crash dialog, the assertion report and the report guard. Main thread.
void winInstallFailureReports(const zSTRING& rawCmdLine);
// The helper program (default: "korvad_crashdlg" beside the running program). Main thread.
void winSetCrashDialogProgram(const char* path);
// Takes the log's current file and targets for the helper (sysEvent does it each pass).
void winRefreshCrashState();

// Reports a failed range check and ends the process; returns at once while another failure is
// being reported (it is only traced).
void BOUNDS_FAIL(const char* name, int value, int lower, int upper, const char* file, int line,
                 const zSTRING& reason = zSTRING());

// The log and clipboard texts of the three reports.
void AssertSpyInfo(const ASSERT_FAIL_INFO& assertInfo, const EXCEPTION_INFO& info);
void BoundsSpyInfo(const ASSERT_FAIL_INFO& assertInfo, const EXCEPTION_INFO& info);
void ExcSpyInfo(const EXCEPTION_INFO& info);
// The warnings ExcSpyInfo logs and the text it puts on the clipboard (with sysCommandLine).
std::vector<zSTRING> winExcLogLines(const EXCEPTION_INFO& info);
zSTRING winExcClipboardText(const EXCEPTION_INFO& info);
// AssertSpyInfo's (bounds: BoundsSpyInfo's) warnings, and their clipboard text.
std::vector<zSTRING> winAssertLogLines(const ASSERT_FAIL_INFO& assertInfo, const EXCEPTION_INFO& info,
                                       bool bounds);

// The crash dialog's fields from the fault's registers.
struct zTCrashFields {
    zSTRING shortName;   // "Access Violation" ... or empty
    zSTRING description; // "<title> has caused an access violation at address ...h by ..."
    zSTRING registers;   // RAX to RBP, one per line, "%llXh"
    zSTRING segments;    // DS, ES, FS, GS as "%04Xh"
    zSTRING positions;   // CS:RIP, SS:RSP, SS:RBP
};
zTCrashFields winDescribeCrash(const crash::CrashRegisters& regs);
// The dialogs' call-stack text: the lines after "START", each with CR LF; rewrite: the
// assertion dialog's form of a line.
zSTRING winCallStackText(const EXCEPTION_INFO& info, bool rewrite);
zSTRING winRewriteStackLine(const zSTRING& line);

// The crash dialog itself (in the helper): fields, the log and clipboard texts, End Task.
// Returns 0 for "&End Task", 1 for closing.
int winRunCrashDialog(const EXCEPTION_INFO& info, const crash::CrashRegisters& regs);
// The helper's side of the hand-over: reads the fault file the handler wrote; false (with the
// reason) for a malformed file. level: the log's filter level.
bool winReadCrashFile(const std::string& text, EXCEPTION_INFO& info, crash::CrashRegisters& regs,
                      std::string& cmdLine, std::string& logPath, bool& spy, int& level, std::string& error);
