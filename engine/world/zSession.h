#pragma once
// zCSession: binds the running world to what shows it: the camera with its camera vob and
// camera AI, the full-screen viewport and the cutscene manager; renders one frame and
// presents it. The game session derives from it. The viewport, the screen's views, the console and
// the window layer's message pump lie below it and are called directly; the camera AI and the
// cutscene manager belong to subsystems above the world and are reached through zTSessionHooks
// (each hook may be null: its step is skipped). Main thread only.

#include "engine/base/zstring.h"

class zCAIBase;
class zCCamera;
class zCObject;
class zCSession;
class zCViewBase;
class zCVob;
class zCWorld;

struct zTSessionHooks {
    // A cutscene manager with one reference, and its library loaded at once.
    zCObject* (*createCSManager)() = nullptr;
    void (*csLibForceToLoad)(zCObject* manager) = nullptr;
    // A camera AI with one reference, and the vob it steers.
    zCAIBase* (*createCameraAI)() = nullptr;
    void (*cameraAISetVob)(zCAIBase* ai, zCVob* vob) = nullptr;
};

class zCSession {
public:
    zCSession() = default;
    // Done.
    virtual ~zCSession();
    zCSession(const zCSession&) = delete;
    zCSession& operator=(const zCSession&) = delete;

    // The key receiver's answer: the session consumes no key.
    virtual int HandleEvent(int) { return 0; }
    // After the derived session has set the world: viewport, console, cutscene system.
    virtual void Init();
    // Releases world, camera AI, camera vob and cutscene manager, deletes camera and viewport;
    // may run twice.
    virtual void Done();
    // One frame between the caller's frame begin and end: the world through the camera, then
    // the screen's views; nothing without a camera.
    virtual void Render();
    virtual void RenderBlit();
    // Installs a camera and its vob (no reference taken; the caller keeps both alive).
    virtual void CamInit(zCVob* vob, zCCamera* cam);
    // A fresh camera, camera AI and camera vob "ZCAICAMERA" in the world; a previous camera vob
    // made here leaves the world, so there is one camera vob.
    virtual void CamInit();
    // The caller's camera, not owned; a camera CamInit made goes (it would be lost, or a later
    // CamInit would delete the caller's).
    virtual void SetCamera(zCCamera* cam);
    virtual zCCamera* GetCamera() { return camera; }
    virtual zCAIBase* GetCameraAI() { return cameraAI; }
    virtual zCVob* GetCameraVob() { return cameraVob; }
    virtual zCViewBase* GetViewport() { return viewport; }
    virtual zCWorld* GetWorld() { return world; }
    virtual void SaveWorld(const zSTRING&, int, int, int) {}
    virtual int LoadWorld(const zSTRING&, int) { return 0; }
    virtual zCObject* GetCutsceneManager() { return cutsceneManager; }
    virtual void SetTime(int, int, int) {}
    virtual void GetTime(int&, int&, int&) {}
    // Takes over the caller's reference on the world (the session deletes it in Done).
    virtual void SetWorld(zCWorld* w);
    virtual void DesktopInit();
    virtual void CutsceneSystemInit();

    static void S_SetHooks(const zTSessionHooks& hooks) { s_hooks = hooks; }
    static const zTSessionHooks& S_GetHooks() { return s_hooks; }
    // A test seam: a stand-in for the window layer's message pump sysEvent, which the session
    // and the cutscene library's load run while they work; null puts sysEvent back.
    using zTMessagePump = void (*)();
    static void S_SetMessagePump(zTMessagePump pump);
    // sysEvent unless a test put a stand-in there; never null.
    static zTMessagePump S_GetMessagePump() { return s_pump; }

protected:
    zCObject* cutsceneManager = nullptr; // one reference
    zCWorld* world = nullptr;            // owned
    zCCamera* camera = nullptr;          // owned when made by CamInit
    zCAIBase* cameraAI = nullptr;        // one reference
    zCVob* cameraVob = nullptr;          // one reference when made by CamInit
    zCViewBase* viewport = nullptr;      // owned

private:
    void DropCamera();
    bool ownsCamera = false;
    bool ownsCameraVob = false;
    static zTSessionHooks s_hooks;
    static zTMessagePump s_pump;
};
