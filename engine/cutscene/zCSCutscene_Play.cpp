// Run control of a cutscene: its role objects' event managers are bound to it while it plays,
// each step starts on them, the cutscene advances when a step is finished, and it stops (the
// role objects released), is interrupted (the role objects kept) and resumes.
#include "engine/camera/zCSCamera.h"
#include "engine/base/zError.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"

#include <cstdint>

namespace {

const char kQ = '"';

zSTRING Quoted(const zSTRING& s) {
    return zSTRING(kQ) + s + zSTRING(kQ);
}

} // namespace

// ---- shared steps --------------------------------------------------------------------------

zSTRING zCCutscene::LogPrefix() const {
    return "B: CS " + Quoted(properties ? properties->name : zSTRING("??"));
}

// Holds one reference for the length of a scope, so that a call which drops the last other
// reference cannot destroy the object while one of its methods is still running. Given null it
// holds nothing, and the destructor then has nothing to release.
zCCutscene::zTKeepAlive::zTKeepAlive(zCObject* obj) : object(obj && obj->refCtr > 0 ? obj : nullptr) {
    // an object being destroyed has no count left to keep
    if (object) object->AddRef();
}

zCCutscene::zTKeepAlive::~zTKeepAlive() {
    if (object) object->Release();
}

void zCCutscene::RefreshEM(int i) {
    // The two lists can differ in length, so the index is tested against both. A slot without a
    // role object keeps the entry it has; callers still test the entry for null afterwards.
    if (i < 0 || i >= roleEMList.GetNum() || i >= roleVobList.GetNum() || !roleVobList[i]) return;
    roleEMList[i] = roleVobList[i]->GetEM(1);
}

void zCCutscene::SendCutsceneMessage(int i, int subType) {
    // Expects a valid index and a role object in that slot; both callers test this first, as
    // nothing here does.
    zCVob* vob = roleVobList[i];
    auto* msg = new zCEvMsgCutscene(static_cast<zCEvMsgCutscene::TCutsceneSubType>(subType));
    msg->SetCutsceneName(properties ? properties->name : zSTRING("??"));
    msg->isOutputUnit = IsCutscene() ? 0 : 1;
    msg->isGlobalCutscene = properties && properties->globalCutscene ? 1 : 0;
    // Compared by object and not by role number, so the flag follows whichever slot holds the main
    // role's object.
    msg->isMainRole = vob == mainRoleVob ? 1 : 0;
    vob->GetEM()->OnMessage(msg, nullptr); // the manager takes the message over
}

void zCCutscene::PlayActualBlock() {
    if (!actualBlock) return;
    // The count is of slots, empty ones included: one slot uses the single-manager form of Play,
    // and any other number passes the whole list. CheckPlayState and PlaySub make the same choice,
    // so a step is started and queried in the same form.
    if (roleEMList.GetNum() == 1)
        actualBlock->Play(roleEMList[0]);
    else
        actualBlock->Play(roleEMList);
}

void zCCutscene::TellBoundRoles(bool owned, int subType) {
    // Every slot is refreshed even when owned is false; only the message depends on it. Callers
    // must run this before they unbind the managers, because a manager whose cutscene is already
    // null fails the test below and its role would hear nothing.
    for (int i = 0; i < roleEMList.GetNum(); ++i) {
        RefreshEM(i);
        zCEventManager* em = roleEMList[i];
        if (owned && em && em->GetCutsceneMode() && em->GetCutscene() == this && i < roleVobList.GetNum() &&
            roleVobList[i])
            SendCutsceneMessage(i, subType);
    }
}

bool zCCutscene::OwnsMainRole() {
    return mainRoleVob && mainRoleVob->GetEM()->GetCutscene() == this;
}

// ---- starting and stepping -----------------------------------------------------------------

void zCCutscene::PrepareBlock() {
    // actualBlockNum decides the step and actualBlock merely follows it, so set the number first
    // and then call this.
    actualBlock = GetChild(actualBlockNum);
    for (int i = 0; i < roleEMList.GetNum(); ++i) {
        RefreshEM(i);
        // Only a free manager is taken. One that is bound already, to this cutscene or to another,
        // keeps its binding.
        if (roleEMList[i] && !roleEMList[i]->GetCutscene()) roleEMList[i]->SetCutscene(this);
    }
    if (actualBlock) actualBlock->OrganizeRoles(roleVobList, roleList);
}

void zCCutscene::Reset() {
    actualBlockNum = 0;
    PrepareBlock();
    zERR_MESSAGE(8, 0, "B: CS: Cutscene resetted.");
}

int zCCutscene::StartPlaying() {
    // The first pass goes through all roles before anything of this cutscene starts, so each role
    // that stands in the way gets its own log line. A cutscene not marked global is refused by any
    // binding, even one to itself, so it cannot be started again while its roles are still bound.
    if (roleEMList.IsEmpty()) return 0;
    zTKeepAlive keep(this);
    bool refused = false;
    for (int i = 0; i < roleEMList.GetNum(); ++i) {
        RefreshEM(i);
        zCEventManager* em = roleEMList[i];
        zCCutscene* other = em ? em->GetCutscene() : nullptr;
        if (!other) continue;
        if (!properties || !properties->globalCutscene || IsGlobalCutscene(other)) {
            zSTRING who = "role";
            if (i < roleList.GetNum() && roleList[i])
                who = "role " + Quoted(*roleList[i]);
            else if (i < roleVobList.GetNum() && roleVobList[i])
                who = "vob " + Quoted(roleVobList[i]->GetObjectName());
            zERR_MESSAGE(8, 0, LogPrefix() + ": Could not start playing: " + who + " is playing another cutscene!");
            refused = true;
            continue;
        }
        // a global cutscene takes its actors from an ambient one
        zERR_MESSAGE(8, 0,
                     LogPrefix() + ": Stopping ambient cutscene of role: " +
                         (i < roleList.GetNum() && roleList[i] ? zSTRING(*roleList[i]) : zSTRING()));
        zTKeepAlive keepOther(other);
        other->Stop();
    }
    if (refused) return 0;
    // Reset must come before the messages and the first Play: it binds the free managers to this
    // cutscene and prepares step 0, which PlayActualBlock then starts.
    Reset();
    for (int i = 0; i < roleEMList.GetNum(); ++i)
        if (i < roleVobList.GetNum() && roleVobList[i]) SendCutsceneMessage(i, zCEvMsgCutscene::EV_CS_STARTPLAY);
    PlayActualBlock();
    return 1;
}

int zCCutscene::PlaySub(float from, float to) {
    // The result is that of CheckPlayState, except that a finished cutscene gives 0 without
    // touching the step.
    if (IsFinished()) return 0;
    if (actualBlock) {
        if (roleEMList.GetNum() == 1)
            actualBlock->Play(roleEMList[0], from, to);
        else
            actualBlock->Play(roleEMList, from, to);
    }
    return CheckPlayState();
}

// Returns 0 while the current step runs, 1 when the cutscene has moved on and 2 when it has
// stopped. With three steps, finishing step 2 raises the number to 3, which is not below the
// count: without csLoop this ends in Stop and 2, with csLoop the number goes back to 0 and step 0
// is played again.
int zCCutscene::CheckPlayState() {
    if (!roleVobList.IsEmpty() && roleVobList[0]) RefreshEM(0);
    // a step that is not there holds nothing up
    if (actualBlock) {
        const int finished =
            roleEMList.GetNum() == 1 ? actualBlock->IsFinished(roleEMList[0]) : actualBlock->IsFinished(roleEMList);
        if (!finished) return 0;
    }
    ++actualBlockNum;
    if (actualBlockNum >= GetNumOfChilds()) {
        if (!properties || !properties->csLoop) {
            Stop();
            return 2;
        }
        actualBlock = nullptr;
        actualBlockNum = 0;
    }
    // Tested again after the wrap to 0, because a looping cutscene without any steps has no step 0
    // to prepare.
    if (actualBlockNum < GetNumOfChilds()) {
        PrepareBlock();
        PlayActualBlock();
    }
    return 1;
}

// ---- stopping, interrupting, resuming -------------------------------------------------------

void zCCutscene::Stop() {
    zERR_MESSAGE(8, 0, "B: CS: Stopping cutscene ...");
    // The main role is cleared at the end of a stop, so a second call ends here and no reference
    // is given back twice.
    if (!mainRoleVob) {
        zERR_MESSAGE(8, 0, "B: CS: Stopping cutscene failed ... mainrole is NULL");
        return;
    }
    // unbinding the last manager that holds this cutscene must not end it half-way
    zTKeepAlive keep(this);
    // The roles are told first, while their managers still name this cutscene.
    TellBoundRoles(OwnsMainRole(), zCEvMsgCutscene::EV_CS_STOP);
    for (int i = 0; i < roleEMList.GetNum(); ++i) {
        RefreshEM(i);
        zCEventManager* em = roleEMList[i];
        zCVob* vob = i < roleVobList.GetNum() ? roleVobList[i] : nullptr;
        if (em && em->GetCutsceneMode() && vob) {
            if (em->GetCutscene() == this) {
                // This reference covers the calls up to the matching Release; the slot's own
                // reference is given back only after the log line, which still reads the object.
                vob->AddRef();
                em->Clear();
                em->SetCutscene(nullptr);
                StopRole(vob);
                vob->Release();
                zERR_MESSAGE(7, 0,
                             LogPrefix() + ": Release " + Quoted(vob->GetObjectName()) + " (refCtr before is " +
                                 zSTRING(vob->GetRefCtr()) + ") from Cutscene.");
            } else {
                zERR_MESSAGE(7, 0,
                             LogPrefix() + ": Release of role " + Quoted(vob->GetObjectName()) +
                                 " failed: Wrong cutscene.");
            }
        }
        // The slot is emptied even if the manager belongs to another cutscene. That binding is
        // left alone, but this cutscene's reference to the object still goes. Slots are set to
        // null and not removed, so the role numbers stay valid during the loop.
        roleEMList[i] = nullptr;
        if (vob) vob->Release();
        if (i < roleVobList.GetNum()) roleVobList[i] = nullptr;
    }
    // One past the last step: with three steps the number becomes 3.
    actualBlockNum = GetNumOfChilds();
    zERR_MESSAGE(7, 0,
                 LogPrefix() + ": Release Mainrole " + Quoted(mainRoleVob->GetObjectName()) + " (refCtr before is " +
                     zSTRING(mainRoleVob->GetRefCtr()) + ") from Cutscene.");
    // The main role has a reference apart from that of its slot, which is why the object can still
    // be named in the log after the loop has released the slot.
    mainRoleVob->Release();
    mainRoleVob = nullptr;
    zERR_MESSAGE(8, 0, "B: CS: Cutscene stopped.");
}

void zCCutscene::StopRole(zCVob* vob) {
    // Only a cutscene camera needs a stop message of its own; for other objects this does nothing.
    // Stop and Interrupt call it after the manager has been cleared and unbound.
    auto* camera = dynamic_cast<zCCSCamera*>(vob);
    if (!camera) return;
    camera->GetEM()->OnMessage(new zCCSCamera_EventMsg(EV_CAM_STOP), nullptr);
    zERR_MESSAGE(8, 0, "B: CS: Stopping CSCamera");
}

void zCCutscene::Interrupt() {
    zTKeepAlive keep(this);
    TellBoundRoles(OwnsMainRole(), zCEvMsgCutscene::EV_CS_INTERRUPT);
    // Unlike Stop, this leaves the slots, the main role and the step number as they are, because
    // ResumeActBlock finds its roles and its step through them.
    for (int i = 0; i < roleEMList.GetNum(); ++i) {
        RefreshEM(i);
        zCEventManager* em = roleEMList[i];
        zCVob* vob = i < roleVobList.GetNum() ? roleVobList[i] : nullptr;
        if (!em || !em->GetCutsceneMode() || !vob) continue;
        if (em->GetCutscene() != this) {
            zERR_MESSAGE(7, 0,
                         LogPrefix() + ": Release of role " + Quoted(vob->GetObjectName()) +
                             " failed: Wrong cutscene.  (interrupt)");
            continue;
        }
        zERR_MESSAGE(7, 0, LogPrefix() + ": Release " + Quoted(vob->GetObjectName()) + " from Cutscene (interrupt)");
        vob->AddRef();
        em->Clear();
        em->SetCutscene(nullptr);
        StopRole(vob);
        vob->Release();
    }
}

int zCCutscene::ResumeActBlock() {
    zTKeepAlive keep(this);
    const bool owned = OwnsMainRole();
    // All roles are looked at before any is bound, so if one of them now plays in another cutscene
    // the resume gives 0 and has taken no manager.
    for (int i = 0; i < roleVobList.GetNum() && i < roleEMList.GetNum(); ++i) {
        if (!roleVobList[i]) continue;
        roleEMList[i] = roleVobList[i]->GetEM();
        zCCutscene* other = roleEMList[i]->GetCutscene();
        if (other && other != this) return 0;
    }
    TellBoundRoles(owned, zCEvMsgCutscene::EV_CS_RESUME);
    for (int i = 0; i < roleEMList.GetNum(); ++i) {
        RefreshEM(i);
        if (roleEMList[i]) roleEMList[i]->SetCutscene(this);
    }
    // The step is fetched again by its number and given the role lists before it plays.
    if (actualBlockNum < GetNumOfChilds()) PrepareBlock();
    if (!actualBlock) return 0;
    PlayActualBlock();
    return 1;
}

int zCCutscene::TryToCancel() {
    if (!properties || !properties->globalCutscene) return 0;
    // With numLockedBlocks at 2 the cutscene cannot be cancelled during steps 0 and 1; from step 2
    // on it is stopped. A cutscene that is not global refuses at any step.
    if (actualBlockNum < static_cast<std::int16_t>(properties->numLockedBlocks)) return 0;
    Stop();
    return 1;
}
