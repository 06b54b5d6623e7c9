// The entry: WinMain and HandledWinMain. Apart from the rest of the window layer because it
// calls the program's MainProg.
#include "engine/window/zWin32.h"

#include "engine/window/zVideo_Win32.h"
#include "engine/window/zWin32_Report.h"
#include "engine/base/zCmdLine.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"

#include <cstdlib>

extern bool winHandleExceptions;
void winStartWindowState(HWND window, int width, int height);

namespace {

LRESULT SocketWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    if (message <= 0xFFFF && winNetHooks.windowProc)
        return winNetHooks.windowProc(window, static_cast<std::uint16_t>(message), wParam, lParam);
    return win32::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

int WinMain(void* instance, void* prevInstance, const char* cmdLine, int showCmd) {
    const zSTRING raw(cmdLine ? cmdLine : "");
    zerr.Init(raw);
    winHandleExceptions = !zRawCommandLineHas(raw, "ZNOEXHND");
    if (winHandleExceptions) zCExceptionHandler::SetIsActive(1);
    // the assertion and bounds reports work without the crash handler too
    winInstallFailureReports(raw);
    // The release callbacks run inside the crash handler before its report (it walks them
    // first), which is what the frame around HandledWinMain does on Windows.
    return HandledWinMain(instance, prevInstance, cmdLine, showCmd);
}

int HandledWinMain(void*, void*, const char* cmdLine, int) {
    winDoInstanceCheck();
    winMainThreadID = win32::GetCurrentThreadId();
    winMainThread = win32::OpenCurrentThread();
    sysGetTime(); // starts the clock
    sysParseCommandLine(cmdLine);
    winCheckSystem();
    winCalcSizes();
    if (!win32::GetClassProc("DDWndClass") &&
        !win32::RegisterClass("DDWndClass", winMainWindowProc, win32::CS_NOCLOSE))
        sysHardExit("Could not register window class");
    if (!win32::GetClassProc("DDWinSock") && !win32::RegisterClass("DDWinSock", SocketWindowProc, 0))
        sysHardExit("Could not register window class");

    win32::WindowDesc desc;
    desc.title = APP_NAME;
    desc.width = 320;
    desc.height = 240;
    desc.x = 0;
    desc.y = 0;
    desc.visible = false;
    hWndApp = win32::CreateClassWindow("DDWndClass", desc);
    if (!hWndApp) {
        zerr.Warning(zSTRING("C: could not create the main window: ") + win32::GetLastWindowError());
        return zEXIT_NO_WINDOW;
    }
    winCalcSizes();
    winStartWindowState(hWndApp, 320 + winHorFrame, 240 + winVerFrame);
    netInit();
    int result = MainProg();
    libExit();
    return result;
}
