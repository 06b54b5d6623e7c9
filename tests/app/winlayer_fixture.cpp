/*
 * Lets tests supply the body of MainProg, open and close a hidden main window, and run code in a
 * forked child whose end comes back as one number.
 */
#include "tests/app/winlayer_fixture.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

int MainProg() {
    return wintest::g_mainProg ? wintest::g_mainProg() : 0;
}

namespace wintest {

std::function<int()> g_mainProg;

void OpenMainWindow() {
    if (!win32::GetClassProc("DDWndClass"))
        win32::RegisterClass("DDWndClass", winMainWindowProc, win32::CS_NOCLOSE);
    win32::WindowDesc desc;
    desc.title = APP_NAME;
    desc.width = 320;
    desc.height = 240;
    desc.x = 0;
    desc.y = 0;
    desc.visible = false;
    hWndApp = win32::CreateClassWindow("DDWndClass", desc);
}

void CloseMainWindow() {
    if (hWndApp) win32::DestroyClassWindow(hWndApp);
    // A second close then does nothing.
    hWndApp = nullptr;
}

int RunInChild(const std::function<void()>& body) {
    // Output still buffered here would be copied by fork and written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        // Skips the exit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGABRT (6) gives 134.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace wintest
