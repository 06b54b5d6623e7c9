#pragma once
// Runs a piece of the program in a child process and waits for it: how tests see the process
// ends (exit codes, fatal signals) without ending the test program. Main thread only.

#include <functional>

namespace win32 {

// Runs body in a copy of this process; the child's exit code, 128 + the signal number when a
// signal ended it, -1 when no child could be started.
int RunInChildProcess(const std::function<void()>& body);

} // namespace win32
