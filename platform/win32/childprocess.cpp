#include "platform/win32/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace win32 {

int RunInChildProcess(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

namespace {

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ChildProgram::~ChildProgram() {
    if (pid > 0 && status < 0) {
        kill(pid, SIGKILL);
        int st = 0;
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    }
    if (pipeFd >= 0) close(pipeFd);
}

bool ChildProgram::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::vector<std::string>& environment) {
    if (pid > 0) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    // everything the child needs is made before the fork: it only calls async-signal-safe functions
    std::vector<std::string> argStore;
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e)
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // a signal ignored or blocked here would stay so in the program
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    pipeFd = fds[0];
    fcntl(pipeFd, F_SETFL, fcntl(pipeFd, F_GETFL) | O_NONBLOCK);
    pid = child;
    status = -1;
    output.clear();
    return true;
}

void ChildProgram::Read(int ms) {
    if (pipeFd < 0) return;
    pollfd p{pipeFd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipeFd, buf, sizeof buf);
        if (n > 0) {
            output.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) { // the child closed its end
            close(pipeFd);
            pipeFd = -1;
        }
        return;
    }
}

bool ChildProgram::WaitForOutput(const std::string& text, int ms) {
    const long long end = NowMs() + ms;
    for (;;) {
        if (output.find(text) != std::string::npos) return true;
        const long long left = end - NowMs();
        if (left <= 0 || (pipeFd < 0 && Wait(0) >= 0)) return output.find(text) != std::string::npos;
        Read(static_cast<int>(left < 50 ? left : 50));
    }
}

void ChildProgram::Terminate() {
    if (pid > 0 && status < 0) kill(pid, SIGTERM);
}

void ChildProgram::Interrupt() {
    if (pid > 0 && status < 0) kill(pid, SIGINT);
}

int ChildProgram::Wait(int ms) {
    if (pid <= 0) return -1;
    const long long end = NowMs() + ms;
    for (;;) {
        if (status < 0) {
            int st = 0;
            const pid_t r = waitpid(pid, &st, WNOHANG);
            if (r == pid) status = st;
        }
        if (status >= 0) {
            // what the program wrote up to its end
            for (std::size_t before = output.size() + 1; pipeFd >= 0 && output.size() != before;) {
                before = output.size();
                Read(0);
            }
            return ExitCodeOf(status);
        }
        const long long left = end - NowMs();
        if (left <= 0) return -1;
        Read(static_cast<int>(left < 20 ? left : 20));
    }
}

} // namespace win32
