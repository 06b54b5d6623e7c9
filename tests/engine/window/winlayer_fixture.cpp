/*
 * Provides the MainProg that the test binary links, which forwards to a replaceable function, and
 * thin helpers that open, close and fork around the global window handle hWndApp.
 */
#include "tests/engine/window/winlayer_fixture.h"

#include "platform/win32/childprocess.h"

int MainProg() {
    return wintest::g_mainProg ? wintest::g_mainProg() : 0;
}

namespace wintest {

std::function<int()> g_mainProg;

void OpenMainWindow() {
    // Closing destroys the window but keeps its class, so a second open in one process must not
    // register again.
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
    hWndApp = nullptr;
}

int RunInChild(const std::function<void()>& body) {
    return win32::RunInChildProcess(body);
}

} // namespace wintest
