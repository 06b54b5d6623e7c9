#pragma once
// Runs a piece of the program, or another program, in a child process and waits for it: how
// tests see the process ends (exit codes, fatal signals, the end asked for by a signal) without
// ending the test program. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace win32 {

// Runs body in a copy of this process; the child's exit code, 128 + the signal number when a
// signal ended it, -1 when no child could be started.
int RunInChildProcess(const std::function<void()>& body);

// A program run as a child process, its standard output and standard error read through one
// pipe. A child still running when the object goes is killed.
class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram();

    // Starts the program file with its arguments in the directory, with the environment of this
    // process and the NAME=VALUE entries added. False when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::string>& environment = {});
    // Reads the output until text stands in it or ms milliseconds have passed; true when it stands.
    bool WaitForOutput(const std::string& text, int ms);
    // What the program wrote so far.
    const std::string& Output() const { return output; }
    // Asks the program to end as the system does: the terminate signal, or the interrupt one.
    void Terminate();
    void Interrupt();
    // Waits at most ms milliseconds for the end (reading the output meanwhile): the exit code,
    // 128 + the signal number when a signal ended it, -1 when it has not ended.
    int Wait(int ms);

private:
    void Read(int ms);
    int pid = -1;
    int pipeFd = -1;
    int status = -1;
    std::string output;
};

} // namespace win32
