#pragma once
// Helpers for the window layer's tests: a renderer that records its screen-mode calls, a game
// session that counts its pauses, a main window of class "DDWndClass", and running a body in a
// child process to see how it ends.
#include "engine/window/zVideo_Win32.h"
#include "engine/window/zWin32.h"
#include "tests/engine/render/zRenderer_stub.h"

#include <functional>
#include <string>
#include <vector>

namespace wintest {

class RecordingRenderer : public rndstub::StubRenderer {
public:
    zTRnd_ScreenMode mode = zRND_SCRMODE_FULLSCREEN;
    std::vector<std::string> calls;
    void Vid_SetScreenMode(zTRnd_ScreenMode m) override {
        mode = m;
        calls.push_back(m == zRND_SCRMODE_FULLSCREEN ? "fullscreen" : "windowed");
    }
    zTRnd_ScreenMode Vid_GetScreenMode() override { return mode; }
    void SetSurfaceLost(int lost) override { calls.push_back(lost ? "surface lost" : "surface back"); }
};

class FakeSession : public zCWinGameSession {
public:
    int pauses = 0;
    int unpauses = 0;
    bool paused = false;
    void Pause(int) override {
        ++pauses;
        paused = true;
    }
    void Unpause() override {
        ++unpauses;
        paused = false;
    }
};

// Opens hWndApp as HandledWinMain does (class "DDWndClass", 320 x 240, hidden) and closes it.
void OpenMainWindow();
void CloseMainWindow();

// Runs body in a forked child; the child's exit code (128 + signal when a signal ended it).
int RunInChild(const std::function<void()>& body);

// What MainProg does in this test binary (default: returns 0).
extern std::function<int()> g_mainProg;

} // namespace wintest
