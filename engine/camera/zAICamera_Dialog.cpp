// The dialogue camera: preset camera paths read from "DIALOGCAMS.YRV", fitted to speaker and
// listener, chosen by shot family and side with line-of-sight tests and played for a duration.

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

namespace {

// Loads the preset paths once, then fits fresh copies of them to the current pair of characters at
// every shot change. StartDialogCam takes the roles from the first two targets, picks a copy by
// name, chance and line of sight, and plays it as curDialogCam until another replaces it. The
// file-level speaker and listener are shared by the reference, sight and facing tests, so they
// must be set before those run. A path is held by its own keys, so its keys are removed before it
// is released.
const char kPresetFile[] = "DIALOGCAMS.YRV";

// The roles as the current shot sees them; no references.
zCVob* speaker = nullptr;
zCVob* listener = nullptr;

// A character counts as big above 700 x 700 x 700 cubic centimetres.
bool IsBig(zCVob* vob) {
    // The volume counts, not the single sides: a box of 1000 x 1000 x 400 gives 4e8 and is big,
    // although one side is below 700.
    const zTBBox3D& b = vob->GetBBox3DWorld();
    const zVEC3 d = b.maxs - b.mins;
    return d.x * d.y * d.z > 3.43e8f;
}

float Chance() {
    return static_cast<float>(zRand()) * (1.0f / 32767.0f);
}

// Runs from the last key to the first, since each removal shortens the list being walked.
void RemoveAllKeys(zCCSCamera* cam) {
    for (int i = cam->GetNumCamKeys() - 1; i >= 0; --i)
        cam->RemoveCamKey(cam->GetCamKey(i));
    for (int i = cam->GetNumTargetKeys() - 1; i >= 0; --i)
        cam->RemoveTargetKey(cam->GetTargetKey(i));
}

// The reference vobs of a shot family: position and target.
void References(const zSTRING& name, zCVob*& pos, zCVob*& tgt) {
    // Reads speaker and listener as they stand at the call, so it has to run after StartDialogCam
    // has settled any swap of the roles.
    if (name.Contains("DIALOGCAM_A") || name.Contains("DIALOGCAM_C")) {
        pos = listener, tgt = speaker;
    } else if (name.Contains("DIALOGCAM_E")) {
        pos = speaker, tgt = speaker;
    } else {
        pos = listener, tgt = listener;
    }
}

} // namespace

// Resets the counters and flags that steer the choice of shots. The pointer to the running shot is
// only cleared, not released, so a shot still playing must go through ReleaseLastDialogCam first.
void zCAICamera::InitDialogCam() {
    dialogCamDuration = 10.0f;
    sameTargetListCount = 0;
    dialogCamStarts = 0;
    lastShotNotRight = 0;
    dialogRolesSwapped = 0;
    curDialogCam = nullptr;
    lastDialogCamName.Clear();
}

void zCAICamera::StartupDialogCam() {
    zERR_MESSAGE(5, 0, "C: reading dialog presets ...");
    if (zoptions) zoptions->ChangeDir(DIR_PRESETS);
    zCArchiver* arc = zarcFactory.CreateArchiverRead(zSTRING(kPresetFile));
    if (!arc) {
        zERR_FATAL("C: Dialogcam Preset File is not present!");
        return;
    }
    // an object of another class is never made (the archive says so and skips it): a path
    // made and let go again would keep itself alive through its own keys
    while (!arc->EndOfArchive()) {
        auto* cam = arc->ReadObjectNextAs<zCCSCamera>();
        if (!cam) {
            // A null object has two meanings here: with a refused class the archive has skipped a
            // foreign object and reading goes on; without one there is nothing more to read.
            const zCClassDef* other = arc->RefusedClass();
            if (!other) break;
            zERR_WARNING("C: zCAICamera::StartupDialogCam(): an object of class '" + other->GetClassName() +
                         "' is no camera path, left out");
            continue;
        }
        if (cam->GetObjectName() == "CAMERASTART") {
            cam->ReleaseKeys();
            cam->Release();
            continue;
        }
        dialogCamList.InsertEnd(cam);
    }
    if (!arc->Close())
        zERR_WARNING(zSTRING("C: zCAICamera::StartupDialogCam(): ") + kPresetFile + " is damaged");
    arc->Release();

    // The rewrite comes before the keys are raised below. Written afterwards, the file would hold
    // the raised heights, and each further conversion would add the lift again.
    if (zoptions && zoptions->Parm("CONVERTDIALOGCAMS")) {
        if (zoptions) zoptions->ChangeDir(DIR_PRESETS);
        zCArchiver* out = zarcFactory.CreateArchiverWrite(zSTRING(kPresetFile), zARC_MODE_ASCII, 0);
        if (!out) return;
        for (int i = 0; i < dialogCamList.GetNum(); ++i)
            out->WriteObject("", dialogCamList[i]);
        if (!out->Close())
            zERR_WARNING(zSTRING("C: zCAICamera::StartupDialogCam(): writing ") + kPresetFile + " failed");
        out->Release();
    }
    // The shots were designed for lower eyes: the camera keys go up (close-ups less).
    for (int i = dialogCamList.GetNum() - 1; i >= 0; --i) {
        zCCSCamera* cam = dialogCamList[i];
        // "DIALOGCAM_CR" contains "_C" and rises by 25, "DIALOGCAM_AR" does not and rises by 40.
        // Only the camera keys move; the target keys keep their height.
        const float lift = cam->GetObjectName().Contains("_C") ? 25.0f : 40.0f;
        for (int k = cam->GetNumCamKeys() - 1; k >= 0; --k)
            cam->GetCamKey(k)->originalPose.v[1].w += lift;
    }
}

void zCAICamera::GlobalDialogCamCleanUp() {
    for (int i = 0; i < dialogCamList.GetNum(); ++i) {
        RemoveAllKeys(dialogCamList[i]);
        dialogCamList[i]->Release();
    }
    dialogCamList.EmptyList();
}

// The name must match exactly and the first match wins. Null means that no such preset was loaded,
// which callers have to expect.
zCCSCamera* zCAICamera::PickPreset(zSTRING name, const zCArray<zCCSCamera*>& list) {
    for (int i = 0; i < list.GetNum(); ++i)
        if (list[i] && list[i]->GetObjectName() == name) return list[i];
    return nullptr;
}

// One blocked camera key rejects the whole preset, and testing stops there: with three keys and
// the second blocked, raysCast grows by 2. Only the key positions are tested, not the path between
// them. With no speaker set, any existing preset passes.
int zCAICamera::DialogPresetIsValid(zCCSCamera* preset) {
    if (!preset || !speaker) return preset ? 1 : 0;
    const zVEC3 to = speaker->GetPositionWorld();
    for (int i = 0; i < preset->GetNumCamKeys(); ++i) {
        const zVEC3 from = preset->GetCamKey(i)->GetPositionWorld();
        ++raysCast;
        if (!s_links.lineOfSight(from, to)) return 0;
    }
    return 1;
}

int zCAICamera::DialogShotFaces(const zCVob* vob) const {
    // True only for the speaker of the latest StartDialogCam, and only while a shot exists.
    return curDialogCam && vob && vob == speaker ? 1 : 0;
}

// The shot leaves its world first, then loses its keys, then the reference held here.
// lastDialogCamName is kept, because StartDialogCam still asks which family was shown last.
void zCAICamera::ReleaseLastDialogCam() {
    if (!curDialogCam) return;
    if (curDialogCam->GetHomeWorld()) curDialogCam->GetHomeWorld()->RemoveVob(curDialogCam);
    RemoveAllKeys(curDialogCam);
    curDialogCam->Release();
    curDialogCam = nullptr;
}

void zCAICamera::StartDialogCam(int firstTime) {
    zERR_MESSAGE(
        9, 0, firstTime ? "C: CAMAI: StartDialogCam started first time" : "C: CAMAI: StartDialogCam started");
    // A dialogue entered with a single target waits for the second one.
    if (targetList.GetNum() < 2 || !targetList[0] || !targetList[1]) return;
    // Remembers whom the running shot shows before the roles are overwritten; null when no shot is
    // running.
    zCVob* const framed = curDialogCam ? speaker : nullptr;
    speaker = targetList[0];
    listener = targetList[1];
    // Two equal positions give no direction from one to the other, so no heading could be built
    // for the fitting.
    if (speaker->GetPositionWorld() == listener->GetPositionWorld()) {
        zERR_WARNING("C: zCAICamera :: StartDialogCam(): listener and speaker have same position!");
        return;
    }
    ++dialogCamStarts;
    const bool big = IsBig(speaker) || IsBig(listener);
    if (firstTime) {
        // If the player character opens the dialogue, the roles are exchanged so that the first
        // shot looks at his partner.
        if (speaker->GetCharacterClass() == zVOB_CHAR_CLASS_PC) {
            std::swap(speaker, listener);
            dialogRolesSwapped = 1;
        }
    } else if (dialogRolesSwapped) {
        // the opening shot faces the character for his first line; a first line of the hero's cuts
        if (dialogCamStarts <= 2 && speaker == framed) return;
        dialogRolesSwapped = 0;
    }

    // Every preset fitted to the pair: its frame laid over the listener (camera keys) or the
    // speaker (target keys), each facing the other.
    const zVEC3 s = speaker->GetPositionWorld(), l = listener->GetPositionWorld();
    zVEC3 toS = s - l, toL = l - s;
    const zMAT4 poseL = GetPoseOfHeading(l, toS.NormalizeSafe());
    const zMAT4 poseS = GetPoseOfHeading(s, toL.NormalizeSafe());
    zCArray<zCCSCamera*> prepared;
    for (int i = 0; i < dialogCamList.GetNum(); ++i) {
        // Works on a copy, so the loaded presets stay unfitted for the next pair.
        auto* c = dynamic_cast<zCCSCamera*>(dialogCamList[i]->CreateCopy());
        if (!c) continue;
        // The inverse takes a key from world space into the path's own frame, and the pose in
        // front then places it at the character. A camera key standing exactly at the path's own
        // pose thus lands on the listener, a target key on the speaker.
        const zMAT4 inv = c->GetTrafoObjToWorld().Inverse();
        for (int k = 0; k < c->GetNumCamKeys(); ++k) {
            zCCamTrj_KeyFrame* key = c->GetCamKey(k);
            key->SetTrafoObjToWorld(poseL * inv * key->GetTrafoObjToWorld());
        }
        for (int k = 0; k < c->GetNumTargetKeys(); ++k) {
            zCCamTrj_KeyFrame* key = c->GetTargetKey(k);
            key->SetTrafoObjToWorld(poseS * inv * key->GetTrafoObjToWorld());
        }
        zCVob* posRef = nullptr;
        zCVob* tgtRef = nullptr;
        References(c->GetObjectName(), posRef, tgtRef);
        auto* m1 = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
        m1->MD_SetVobParam(posRef);
        c->OnMessage(m1, nullptr);
        m1->Release();
        auto* m2 = new zCCSCamera_EventMsgActivate(EV_CAM_SETTARGETREFERENCE);
        m2->MD_SetVobParam(tgtRef);
        c->OnMessage(m2, nullptr);
        m2->Release();
        prepared.InsertEnd(c);
    }

    const float d = (s - l).Length();
    zCCSCamera* chosen = nullptr;
    // Null stands both for a missing preset and for one with a blocked view, so the callers just
    // try the next name.
    const auto valid = [&](const char* name) -> zCCSCamera* {
        zCCSCamera* c = PickPreset(zSTRING(name), prepared);
        return DialogPresetIsValid(c) ? c : nullptr;
    };
    const auto named = [](const char* family, const char* side) { return zSTRING(family) + side; };
    if (firstTime) {
        // The rare family M needs both draws, 0.3 x 0.05 or about 1.5 percent of openings, and a
        // pair closer than roughly 2000. Close-ups are skipped when either character is big.
        if (Chance() < 0.3f) {
            if (Chance() < 0.05f && (s - l).LengthApprox() < 2000) {
                chosen = valid("DIALOGCAM_MR");
                if (!chosen) chosen = valid("DIALOGCAM_ML");
            }
            if (!chosen && !big) {
                chosen = valid("DIALOGCAM_CR");
                if (!chosen) chosen = valid("DIALOGCAM_CL");
            }
        }
        if (!chosen) chosen = valid("DIALOGCAM_AR");
        if (!chosen) chosen = valid("DIALOGCAM_AL");
        // The last resort takes the preset without a sight test, so a partly blocked opening is
        // preferred to none.
        if (!chosen) chosen = PickPreset(zSTRING("DIALOGCAM_AR"), prepared);
    } else if (sameTargetListCount < 2 || big) {
        // Changes sides: after a shot ending in R the flag is 0 and L is picked, and the other way
        // round.
        const char* side = lastShotNotRight ? "R" : "L";
        if (Chance() < 0.3f) {
            if (Chance() < 0.05f) chosen = valid(named("DIALOGCAM_M", side).ToChar());
            if (!chosen && !big) chosen = valid(named("DIALOGCAM_C", side).ToChar());
        }
        if (!chosen) chosen = valid(named("DIALOGCAM_A", side).ToChar());
        if (!chosen && d > 200) chosen = valid(named("DIALOGCAM_E", side).ToChar());
        if (!chosen) chosen = PickPreset(named("DIALOGCAM_A", side), prepared);
    } else {
        // Here the side is kept, the reverse of the branch above: after an R shot the flag is 0
        // and R is picked again. Only a move from family A or C to E is possible, in about 30
        // percent of cases and at a distance above 200.
        const char* side = lastShotNotRight ? "L" : "R";
        if ((lastDialogCamName.Contains("DIALOGCAM_A") || lastDialogCamName.Contains("DIALOGCAM_C")) &&
            Chance() <= 0.3f && d > 200)
            chosen = valid(named("DIALOGCAM_E", side).ToChar());
    }

    // Nothing chosen (the same speaker's next line, or no such preset): the running shot stays on
    // the faces; without it the dialogue's follow camera would frame the hero from behind.
    if (chosen) ReleaseLastDialogCam();
    // Every copy not chosen is let go here, all of them if nothing was chosen. The chosen one
    // keeps its reference, which ReleaseLastDialogCam gives back later.
    for (int i = 0; i < prepared.GetNum(); ++i) {
        if (prepared[i] == chosen) continue;
        RemoveAllKeys(prepared[i]);
        prepared[i]->Release();
    }
    prepared.EmptyList();
    if (!chosen) return;

    curDialogCam = chosen;
    const zSTRING name = chosen->GetObjectName();
    // "DIALOGCAM_AR" gives 0, "DIALOGCAM_AL" gives 1. The test for an empty name comes first
    // because the index of the last letter would otherwise be -1.
    lastShotNotRight = name.IsEmpty() || name[name.Length() - 1] != 'R' ? 1 : 0;
    chosen->ignoreFORVobRotCam = 1;
    chosen->ignoreFORVobRotTarget = 1;
    chosen->adaptToSurroundings = 1;
    chosen->Refresh();
    zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
    if (world) world->AddVob(chosen);
    chosen->SetSleepingMode(static_cast<zTVobSleepingMode>(2));
    chosen->SetSleeping(0);
    auto* play = new zCCSCamera_EventMsg(EV_CAM_PLAY);
    // The duration is scaled by a thousandth: 5000 is played as 5.
    play->time = dialogCamDuration * 0.001f;
    chosen->OnMessage(play, nullptr);
    lastDialogCamName = name;
    play->Release();
}
