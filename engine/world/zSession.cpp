/*
 * Ties a world to the camera, camera vob, viewport and cutscene manager that show it, and takes
 * them apart again in a fixed order. The flags ownsCamera and ownsCameraVob record whether
 * CamInit() made the camera and the vob or a caller handed them in, and the code that frees them
 * asks these flags first. SetWorld() comes before Init() and CamInit(), which use the world as it
 * stands at that moment. Render() draws a frame, and RenderBlit() then presents it.
 */
#include "engine/world/zSession.h"

#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zview.h"
#include "engine/window/zWin32.h"
#include "engine/world/zAI.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

zTSessionHooks zCSession::s_hooks;
zCSession::zTMessagePump zCSession::s_pump = &sysEvent;

void zCSession::S_SetMessagePump(zTMessagePump pump) {
    // Init() calls s_pump untested, so null must not be stored.
    s_pump = pump ? pump : &sysEvent;
}

zCSession::~zCSession() {
    // Inside a destructor the virtual call reaches zCSession::Done(), not an override in a derived
    // class.
    Done();
}

void zCSession::SetWorld(zCWorld* w) {
    world = w;
    if (world) world->SetOwnerSession(this);
}

void zCSession::Init() {
    DesktopInit();
    zcon.SetWorld(world);
    zcon.SetParser(&parser);
    s_pump();
    CutsceneSystemInit();
    s_pump();
}

void zCSession::DesktopInit() {
    if (viewport) return;
    // the full screen, inserted into the screen view without a font
    auto* view = new zCView(0, 0, 8191, 8191, VIEW_VIEWPORT);
    if (screen) screen->InsertItem(view);
    view->SetFont(static_cast<zCFont*>(nullptr));
    viewport = view;
}

void zCSession::CutsceneSystemInit() {
    // The manager is made once, while the library hook runs on each call.
    if (!cutsceneManager && s_hooks.createCSManager) cutsceneManager = s_hooks.createCSManager();
    if (cutsceneManager && s_hooks.csLibForceToLoad) s_hooks.csLibForceToLoad(cutsceneManager);
}

// Takes the session's camera vob out of its hands: a vob made by CamInit also leaves the
// world, so that a new CamInit leaves one camera vob.
void zCSession::DropCamera() {
    // This is the session's own reference; the vob holds another from SetAI(), which
    // SetAI(nullptr) below gives back.
    if (cameraAI) cameraAI->Release();
    cameraAI = nullptr;
    if (cameraVob) {
        cameraVob->SetAI(nullptr);
        if (ownsCameraVob) {
            // The session's reference keeps the vob alive while the world drops its own, so
            // Release() comes last.
            if (cameraVob->GetHomeWorld()) cameraVob->GetHomeWorld()->RemoveVob(cameraVob);
            cameraVob->Release();
        }
    }
    cameraVob = nullptr;
    ownsCameraVob = false;
}

void zCSession::CamInit() {
    if (ownsCamera) delete camera;
    camera = new zCCamera;
    ownsCamera = true;
    camera->SetRenderTarget(viewport);
    DropCamera();
    cameraAI = s_hooks.createCameraAI ? s_hooks.createCameraAI() : nullptr;
    cameraVob = new zCVob;
    ownsCameraVob = true;
    cameraVob->SetVobName("ZCAICAMERA");
    if (world) world->AddVob(cameraVob);
    if (cameraAI && s_hooks.cameraAISetVob) s_hooks.cameraAISetVob(cameraAI, cameraVob);
    cameraVob->SetCollDetStat(0);
    cameraVob->SetCollDetDyn(0);
    cameraVob->SetAI(cameraAI);
    cameraVob->SetSleeping(0);
    cameraVob->SetPhysicsEnabled(0);
    camera->connectedVob = cameraVob;
    if (zsound) zsound->SetListener(cameraVob);
}

void zCSession::SetCamera(zCCamera* cam) {
    if (ownsCamera && cam != camera) delete camera;
    ownsCamera = false;
    camera = cam;
}

void zCSession::CamInit(zCVob* vob, zCCamera* cam) {
    // The qualified call bypasses an override of SetCamera() in a derived class.
    zCSession::SetCamera(cam);
    if (camera) camera->SetRenderTarget(viewport);
    if (ownsCameraVob && vob != cameraVob) DropCamera();
    ownsCameraVob = false;
    cameraVob = vob;
    if (vob) {
        if (world && vob->GetHomeWorld() != world) world->AddVob(vob);
        vob->SetCollDetStat(0);
        vob->SetCollDetDyn(0);
        vob->SetSleeping(0);
        vob->SetPhysicsEnabled(0);
    }
    if (camera) camera->connectedVob = vob;
    if (zsound) zsound->SetListener(vob);
}

void zCSession::Render() {
    if (!camera) return;
    if (world) world->Render(*camera);
    if (!zrenderer) return;
    zrenderer->Vid_BeginLfbAccess();
    if (screen) screen->DrawItems();
    zrenderer->Vid_EndLfbAccess();
    zrenderer->Vid_Unlock();
}

void zCSession::RenderBlit() {
    if (zrenderer) zrenderer->Vid_Blit(1, nullptr, nullptr);
}

void zCSession::Done() {
    zCWorld* w = world;
    // The member is cleared first, so GetWorld() already answers null during the teardown; w keeps
    // the pointer for the delete below.
    world = nullptr;
    if (w) w->SetOwnerSession(nullptr);
    if (cameraAI) cameraAI->Release();
    cameraAI = nullptr;
    if (cameraVob) {
        cameraVob->SetAI(nullptr);
        if (ownsCameraVob) cameraVob->Release();
    }
    cameraVob = nullptr;
    ownsCameraVob = false;
    delete w;
    if (cutsceneManager) cutsceneManager->Release();
    cutsceneManager = nullptr;
    // A caller's camera outlives the session's hold on it and must not keep pointing at a vob that
    // may be gone.
    if (camera && camera->connectedVob) camera->connectedVob = nullptr;
    if (ownsCamera) delete camera;
    camera = nullptr;
    ownsCamera = false;
    if (auto* view = static_cast<zCView*>(viewport)) {
        if (screen) screen->RemoveItem(view);
        delete view;
    }
    viewport = nullptr;
    if (zsound) zsound->SetListener(nullptr);
}
