// The camera AI: lifecycle, the lazy start-up with the camera script, mode switches, targets,
// ranges and the per-frame step.

#include "engine/camera/zAICamera.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zHookAbsent.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zCSCamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zinput.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"

#include <cmath>
#include <cstdio>

zCLASS_DEFINITION(zCAICamera, zCAIBase, 0, 0);

const zSTRING CamModNormal("CAMMODNORMAL"), CamModRun("CAMMODRUN"), CamModDialog("CAMMODDIALOG"),
    CamModInventory("CAMMODINVENTORY"), CamModMelee("CAMMODMELEE"), CamModMagic("CAMMODMAGIC"),
    CamModMeleeMult("CAMMODMELEEMULT"), CamModRanged("CAMMODRANGED"), CamModSwim("CAMMODSWIM"),
    CamModDive("CAMMODDIVE"), CamModJump("CAMMODJUMP"), CamModJumpUp("CAMMODJUMPUP"),
    CamModClimb("CAMMODCLIMB"), CamModDeath("CAMMODDEATH"), CamModLook("CAMMODLOOK"),
    CamModLookBack("CAMMODLOOKBACK"), CamModFocus("CAMMODFOCUS"), CamModRangedShrt("CAMMODRANGEDSHORT"),
    CamModShoulder("CAMMODSHOULDER"), CamModFirstPerson("CAMMODFIRSTPERSON"), CamModThrow("CAMMODTHROW"),
    CamModMobLadder("CAMMODMOBLADDER"), CamModFall("CAMMODFALL");

zCAICamera* zCAICamera::current = nullptr;
int zCAICamera::bCreated = 0;
int zCAICamera::bCamChanges = 1;
std::int16_t zCAICamera::s_iLookAroundSgn = 1;
float zCAICamera::lookingCamLastAzi = 0;
int zCAICamera::lookingCamAziGoalReached = 0;
zCArray<zCCSCamera*> zCAICamera::dialogCamList;
zCParser* zCAICamera::camParser = nullptr;
int zCAICamera::startUpPending = 1;
int zCAICamera::mouseSteering = 0;

namespace {

const char kCamSysClass[] = "CCAMSYS";

// The path search's line of sight; the caller counts this ray itself.
int SearchLineOfSight(const zVEC3& from, const zVEC3& to) {
    zCPathSearch* s = zCPathSearch::GetSearch();
    const int before = s->camAI ? s->camAI->raysCast : 0;
    const int free = s->LineOfSight(from, to);
    if (s->camAI) s->camAI->raysCast = before;
    return free;
}

void SearchAdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius) {
    zCPathSearch::GetSearch()->AdjustCenterSphere(centre, ref, radius);
}

void NoStageTrace(const char*) {}

constexpr zTAICameraLinks OwnLinks() {
    zTAICameraLinks l;
    l.targetIsStanding = &zHookAbsent;
    l.lineOfSight = &SearchLineOfSight;
    l.adjustCenterSphere = &SearchAdjustCenterSphere;
    l.traceStage = &NoStageTrace;
    return l;
}

// Kept elevation: the changes among walking, running and melee while the mouse steers.
bool KeepsElevation(const zSTRING& from, const zSTRING& to) {
    const auto trio = [](const zSTRING& m) {
        return m == CamModNormal || m == CamModRun || m == CamModMelee;
    };
    return from != to && trio(from) && trio(to);
}

} // namespace

constinit zTAICameraLinks zCAICamera::s_links = OwnLinks();

// ---- lifecycle -------------------------------------------------------------------------------

zCAICamera::zCAICamera() {
    InitDialogCam();
    bCamChanges = 1;
    moveTracker = zCMovementTracker::GetTracker();
    moveTracker->camAI = this;
    pathSearch = zCPathSearch::GetSearch();
    searchResult = zCPathSearch::GetReport();
    pathSearch->SetAICamera(this);
    moveTracker->pathSearch = pathSearch;
    moveTracker->TargetChanged();
    pathSearch->TargetChanged();
    moveTracker->CamVobChanged();
    pathSearch->CamVobChanged();
}

zCAICamera::~zCAICamera() {
    DeleteEditConsole();
    ReleaseLastDialogCam();
    if (targetHelperVob) targetHelperVob->Release();
    targetHelperVob = nullptr;
    ReleaseTargetList();
    if (camVob) camVob->Release();
    if (target) target->Release();
    camVob = target = nullptr;
    if (moveTracker && moveTracker->camAI == this) {
        moveTracker->camAI = nullptr;
        moveTracker->target = nullptr;
        moveTracker->camVob = nullptr;
    }
    if (pathSearch && pathSearch->camAI == this) {
        pathSearch->SetAICamera(nullptr);
        pathSearch->camVob = pathSearch->target = nullptr;
        pathSearch->world = nullptr;
    }
    pathSearch = nullptr;
    moveTracker = nullptr;
    bCreated = 0;
    if (current == this) current = nullptr;
}

zCAICamera* zCAICamera::Create() {
    if (!bCreated || !current) {
        current = new zCAICamera;
        bCreated = 1;
    }
    return current;
}

void zCAICamera::CleanUp() {
    if (targetHelperVob) targetHelperVob->Release();
    targetHelperVob = nullptr;
}

void zCAICamera::GlobalCleanUp() {
    if (current) {
        // the holders keep the object alive; it is only no longer the current one
        current->AddRef();
        zCAICamera* c = current;
        current = nullptr;
        c->Release();
    }
    delete camParser;
    camParser = nullptr;
    startUpPending = 1;
    GlobalDialogCamCleanUp();
}

void zCAICamera::S_SetLinks(const zTAICameraLinks& links) {
    const zTAICameraLinks own = OwnLinks();
    s_links.targetIsStanding = zHookOrAbsent(links.targetIsStanding);
    s_links.lineOfSight = links.lineOfSight ? links.lineOfSight : own.lineOfSight;
    s_links.adjustCenterSphere = links.adjustCenterSphere ? links.adjustCenterSphere : own.adjustCenterSphere;
    s_links.traceStage = links.traceStage ? links.traceStage : own.traceStage;
}

int zCAICamera::S_ConsoleEval(const zSTRING& line, zSTRING& reply) {
    zCAICamera* ai = GetCurrent();
    return ai ? ai->Console_EvalFunc(line, reply) : 0;
}

void zCAICamera::InstallHooks(zTSessionHooks& session) {
    session.createCameraAI = []() -> zCAIBase* {
        const bool fresh = !GetCurrent();
        zCAICamera* ai = Create();
        if (!fresh) ai->AddRef();
        return ai;
    };
    session.cameraAISetVob = [](zCAIBase* ai, zCVob* vob) {
        if (auto* cam = dynamic_cast<zCAICamera*>(ai)) cam->SetVob(vob);
    };
}

void zCAICamera::StartUp() {
    zERR_MESSAGE(5, 0, zSTRING("C: *** camera system ") + "v0.5" + "...");
    if (!camParser) {
        camParser = new zCParser(100);
        if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);
        const zSTRING source("system\\camera.src");
        if (!camParser->LoadSystemScript(source))
            zERR_FAULT("C: zCAICamera::StartUp(): the camera script " + source + " could not be loaded");
        else if (camParser->CheckClassSize(zSTRING(kCamSysClass), static_cast<int>(sizeof(zTCamSys))))
            camParser->AddClassOffset(zSTRING(kCamSysClass), 0, zPAR_BLOCK_POS(zCAICamera, camSys));
        StartupDialogCam();
        static bool registered = false;
        if (!registered) {
            zcon.Register("EDIT CAMERA", "Camerainstanz editieren ");
            zcon.Register("TOGGLE NOCLIP", "Toggles collision of camera with world ");
            zcon.Register("TOGGLE CAMDEBUG", "Toggles camera debug");
            zcon.Register("TOGGLE INERTIATARGET", "Toggles averaging of target position (for camera)");
            zcon.AddEvalFunc(&S_ConsoleEval);
            registered = true;
        }
        if (!targetHelperVob) {
            targetHelperVob = new zCVob;
            targetHelperVob->dontWriteIntoArchive = 1;
        }
    }
    startUpPending = 0;
}

// ---- modes -----------------------------------------------------------------------------------

void zCAICamera::SetMode(zSTRING mode, zCArray<zCVob*> targets) {
    if (mode == CamModDialog && targets.GetNum() == 0) {
        zERR_WARNING("C: zCAICamera :: SetMode(): tried to change to the dialog cam without given targets!");
        return;
    }
    SetTargetList(targets);
    if (mode == curMode || !bCamChanges) return;
    SetByScript(mode);
    zERR_MESSAGE(6, 0, "C: < Switched Cam -  " + mode + " >\n");
}

int zCAICamera::IsModeAvailable(const zSTRING& mode) const {
    return camParser && camParser->GetIndex(mode) >= 0 ? 1 : 0;
}

void zCAICamera::CreateInstance(const zSTRING& mode) {
    if (camParser) camParser->CreateInstance(mode, this, kCamSysClass);
}

int zCAICamera::SetByScript(zSTRING& mode) {
    if (startUpPending) StartUp();
    mode.Upper();
    if (curMode == CamModThrow && zinput && zinput->KeyPressed(0x52)) return 1;
    const int index = camParser ? camParser->GetIndex(mode) : -1;
    // Only an instance of the mode class may be laid over the record.
    const zCPar_Symbol* sym = index >= 0 ? camParser->GetSymbol(index) : nullptr;
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE ||
        !camParser->MatchClass(index, zSTRING(kCamSysClass))) {
        zERR_WARNING("C: zAICamera : (zCAICamera :: SetByScript): Camera instance not found : " + mode);
        return 0;
    }
    if (curMode == CamModDialog && mode != CamModDialog) moveTracker->ReceiveMsg(zCAMMSG_RESET);
    const bool keep = mouseSteering && KeepsElevation(curMode, mode);
    const float elevation = camSys.bestElevation;
    camParser->CreateInstance(index, this, kCamSysClass);
    if (keep) camSys.bestElevation = elevation;
    prevMode = curMode;
    curMode = mode;
    moveTracker->inertiaTrans = mode == CamModLook ? 0.0f : 0.1f;
    moveTracker->mouseControl = 0;
    if (!keep) {
        moveTracker->RecalcRingPositions();
        CalcFirstPosition();
        lookFirstPerson = 0;
    }
    lookingCamLastAzi = 0;
    lookingCamAziGoalReached = 0;
    ReleaseLastDialogCam();
    if (mode == CamModDialog) {
        StartDialogCam(1);
    } else {
        dialogCamStarts = 0;
        dialogRolesSwapped = 0;
    }
    return 1;
}

zSTRING zCAICamera::SetByScriptLine(const zSTRING& line) {
    if (line.IsEmpty()) return zSTRING();
    const zSTRING word = line.PickWord(3, "=", "");
    zSTRING upper = line;
    upper.Upper();
    const float value = word.ToFloat();
    zTCamSys& s = camSys;
    struct FloatKey {
        const char* key;
        float* field;
    };
    const FloatKey floats[] = {
        {"MINRANGE", &s.minRange},
        {"MAXRANGE", &s.maxRange},
        {"BESTRANGE", &s.bestRange},
        {"MINAZIMUTH", &s.minAzimuth},
        {"MAXAZIMUTH", &s.maxAzimuth},
        {"BESTAZIMUTH", &s.bestAzimuth},
        {"MINELEVATION", &s.minElevation},
        {"MAXELEVATION", &s.maxElevation},
        {"BESTELEVATION", &s.bestElevation},
        {"MINROTZ", &s.minRotZ},
        {"MAXROTZ", &s.maxRotZ},
        {"BESTROTZ", &s.bestRotZ},
        {"ROTOFFSETX", &s.rotOffsetX},
        {"ROTOFFSETY", &s.rotOffsetY},
        {"ROTOFFSETZ", &s.rotOffsetZ},
        {"VELOTRANS", &s.veloTrans},
        {"VELOROT", &s.veloRot},
    };
    struct IntKey {
        const char* key;
        std::int32_t* field;
    };
    const IntKey ints[] = {{"TRANSLATE", &s.translate}, {"ROTATE", &s.rotate}, {"COLLISION", &s.collision}};
    const FloatKey tracker[] = {{"INERTIAHEAD", &moveTracker->inertiaHead},
                                {"INERTIATRANS", &moveTracker->inertiaTrans},
                                {"INERTIATARGETROT", &moveTracker->inertiaTargetRot}};
    bool done = false;
    for (const FloatKey& k : floats)
        if (!done && upper.Contains(k.key)) *k.field = value, done = true;
    for (const IntKey& k : ints)
        if (!done && upper.Contains(k.key)) *k.field = static_cast<std::int32_t>(word.ToInt()), done = true;
    for (const FloatKey& k : tracker)
        if (!done && upper.Contains(k.key)) *k.field = value, done = true;
    if (done) {
        moveTracker->RecalcRingPositions();
        CalcFirstPosition();
        lookFirstPerson = 0;
        return zSTRING("\nCommand executed!");
    }
    if (upper.Contains("NOCLIP")) {
        zCPathSearch* s = zCPathSearch::GetSearch();
        s->collisionEnabled = s->collisionEnabled ? 0 : 1;
        return "Collision: " + zSTRING(s->collisionEnabled);
    }
    return "C: zCAICamera (zCAICamera::SetByScriptLine): Unkown command: " + upper;
}

void zCAICamera::ParameterChanged() {
    moveTracker->RecalcRingPositions();
    CalcFirstPosition();
    lookFirstPerson = 0;
}

void zCAICamera::CalcFirstPosition() {
    const zCMovementTracker& t = *moveTracker;
    zVEC3 p = t.playerPos - t.playerPose.GetAtVector();
    p = t.ApplyRangeToPoint(GetBestRange() * 100, p);
    p = t.ApplyAziToPoint(camSys.bestAzimuth, p);
    p = t.ApplyElevToPoint(camSys.bestElevation, p);
    camSysFirstPos = p;
}

// ---- targets ---------------------------------------------------------------------------------

void zCAICamera::SetVob(zCVob* vob) {
    if (!vob) {
        zERR_FATAL("C: assertion failed: newCamera");
        return;
    }
    vob->AddRef();
    if (camVob) camVob->Release();
    camVob = vob;
    zERR_MESSAGE(6, 0, "C: zCAICamera :: SetVob(). VobName:" + vob->GetVobName());
    zCPathSearch::GetSearch()->CamVobChanged();
    moveTracker->CamVobChanged();
    CalcFirstPosition();
}

void zCAICamera::SetTarget(zCVob* vob) {
    if (!vob) {
        zERR_FATAL("C: assertion failed: t: C: zAICamera (zCAICamera :: SetTarget) : No target specified");
        return;
    }
    zERR_MESSAGE(6, 0, "C: zCAICamera :: SetTarget(). VobName:" + vob->GetVobName());
    vob->AddRef();
    if (target) target->Release();
    target = vob;
    extentOffset = 0;
    if (auto* model = dynamic_cast<zCModel*>(vob->GetVisual())) {
        const zTBBox3D box = model->GetBBox3D();
        float e = 0;
        for (const zVEC3* c : {&box.mins, &box.maxs})
            e = std::fmax(e, std::fmax(std::fabs(c->x), std::fmax(std::fabs(c->y), std::fabs(c->z))));
        const float d = e - 100;
        if (std::fabs(d) > 10) {
            extentOffset = d * 0.008f;
            char text[32];
            std::snprintf(text, sizeof(text), "%.9g", extentOffset);
            zERR_MESSAGE(
                8, 0,
                zSTRING(
                    "C: zCAICamera :: SetTarget(): Max Extent differs from human Max extend, reset to: ") +
                    text);
        }
    }
    moveTracker->TargetChanged();
    zCPathSearch::GetSearch()->TargetChanged();
    CalcFirstPosition();
}

void zCAICamera::ReleaseTargetList() {
    for (int i = 0; i < targetList.GetNum(); ++i)
        if (targetList[i]) targetList[i]->Release();
    targetList.EmptyList();
}

void zCAICamera::SetTargetList(zCArray<zCVob*> list) {
    if (curMode == CamModFocus) return;
    bool changed = list.GetNum() != targetList.GetNum();
    for (int i = 0; !changed && i < list.GetNum(); ++i)
        changed = list[i] != targetList[i];
    if (changed)
        sameTargetListCount = 0;
    else
        ++sameTargetListCount;
    // a line of another than the one the running shot faces cuts to him (the list that opened the
    // dialogue names the hero first, its shot faces the character)
    const bool otherSpeaker = curDialogCam && list.GetNum() >= 2 && !DialogShotFaces(list[0]);
    const bool restart =
        curMode == CamModDialog && list.GetNum() >= 2 && (changed || sameTargetListCount > 1 || otherSpeaker);
    for (int i = 0; i < list.GetNum(); ++i)
        if (list[i]) list[i]->AddRef();
    ReleaseTargetList();
    targetList = list;
    if (restart) StartDialogCam(0);
}

void zCAICamera::ClearTargetList() {
    ReleaseTargetList();
}

void zCAICamera::AddTarget(zCVob* vob) {
    if (!vob || vob == target || targetList.IsInList(vob)) return;
    targetList.InsertEnd(vob);
    vob->AddRef();
}

void zCAICamera::SubTarget(zCVob* vob) {
    const int i = targetList.Search(vob);
    if (i < 0) return;
    targetList.RemoveIndex(i);
    if (vob) vob->Release();
}

// ---- ranges and messages ---------------------------------------------------------------------

float zCAICamera::GetBestRange() const {
    float z = zoomOffset;
    if (targetInPortalRoom && z > 1.5f) z = 1.5f;
    float r = camSys.bestRange + extentOffset + z;
    if (r < GetMinRange())
        r = GetMinRange();
    else if (r > GetMaxRange())
        r = GetMaxRange();
    return r;
}

void zCAICamera::ReceiveMsg(const zTAICamMsg& msg) {
    if (msg == zCAMMSG_RESET || msg == zCAMMSG_MOVE_BACKWARD) moveTracker->ReceiveMsg(msg);
}

void zCAICamera::SetHintTargetInPortalRoom(int inPortalRoom) {
    if (inPortalRoom == targetInPortalRoom) return;
    if (!targetInPortalRoom && inPortalRoom && zoomOffset > 0.5f) zoomOffset = 0.5f;
    targetInPortalRoom = inPortalRoom;
}

void zCAICamera::SetRotateEnabled(int enabled) {
    moveTracker->SetRotateEnabled(enabled);
}

// ---- per frame -------------------------------------------------------------------------------

void zCAICamera::DoAI(zCVob* vob, int&) {
    if (ztimer.GetFrameTimeF() == 0) return;
    if (zCCSCamera::playing || curMode == CamModDialog) {
        ShowTargetFully();
        return;
    }
    // The x87 precision switch of 32-bit builds has no counterpart here: SSE arithmetic has a
    // fixed precision per type.
    CheckKeys();
    CheckUnderWaterFX();
    CalcFirstPosition();
    if (vob) vob->BeginMovement();
    moveTracker->Update();
    raysCast = 0;
    CheckKeys();
    if (curMode == CamModLook)
        AI_LookingCam();
    else if (curMode == CamModFirstPerson)
        AI_FirstPerson();
    else
        AI_Normal();
    PlayerFading();
    if (vob) vob->EndMovement();
    if (showDebug) ShowDebug();
    moveTracker->SaveFrameStates();
}
