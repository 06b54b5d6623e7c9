/*
 * Delivers event messages to a vob, either the moment they arrive or later from a queue that is
 * walked once per frame. OnMessage makes that choice; queueing puts the manager into the static
 * activeEM list, and DoFrameActivity runs ProcessMessageList for the managers in it. Both routes
 * end in SendMessageToHost, which turns core events into direct calls on the host. A walk first
 * releases what earlier walks finished, and a manager that finds its queue empty leaves the list.
 * The queue owns one reference per message, so code that takes an entry out has to release it too.
 */
#include "engine/world/zEventMan.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"

#include <cmath>

zCLASS_DEFINITION(zCEventManager, zCObject, 0, 0);

// A manager stands in here exactly while its active flag is 1. The entries hold no references, so
// a manager must take itself out before it is destroyed.
zCArray<zCEventManager*> zCEventManager::activeEM;
int zCEventManager::disableEventManagers = 0;
int zCEventManager::showMsgCommunication = 0;

namespace {

bool IsCore(zCEventMessage* msg) {
    return zCObject::CheckInheritance(&zCEventCore::classDef, msg->_GetClassDef());
}

} // namespace

zCEventManager* zCEventManager::CreateDefault(zCVob* host) {
    return new zCEventManager(host);
}

namespace {
// The base runtime's factory makes managers of this class from the start (a game factory
// may install its own maker later).
const bool s_makerInstalled = [] {
    // Fills the slot only while it is empty, so a maker installed earlier is kept.
    if (!zCObjectFactory::s_createEventManager)
        zCObjectFactory::s_createEventManager = &zCEventManager::CreateDefault;
    return true;
}();
} // namespace

// Has no host until SetHostVob names one; until then the direct calls reach nobody and
// ProcessMessageList returns at once.
zCEventManager::zCEventManager() = default;

zCEventManager::zCEventManager(zCVob* host) : hostVob(host) {}

zCEventManager::~zCEventManager() {
    // DoFrameActivity would otherwise follow a pointer to a destroyed manager.
    if (active) {
        active = 0;
        const int i = activeEM.Search(this);
        if (i >= 0) activeEM.RemoveIndex(i);
    }
    if (cutscene) cutscene->Release();
    cutscene = nullptr;
    KillMessages();
}

zSTRING zCEventManager::VobText(zCVob* vob) {
    if (!vob) return zSTRING("NULL");
    return vob->_GetClassDef()->GetClassName() + ":" + vob->GetObjectName();
}

int zCEventManager::IndexOf(zCEventMessage* msg) const {
    for (int i = 0; i < messageList.GetNum(); ++i)
        if (messageList[i].msg == msg) return i;
    return -1;
}

// ---- delivery ---------------------------------------------------------------------------

void zCEventManager::OnMessage(zCEventMessage* msg, zCVob* source) {
    if (!msg) return;
    const bool logging = zerr.GetFilterLevel() >= 8;
    if (logging) {
        zSTRING text = "U: EM: " + VobText(source) + " ---[" + msg->_GetClassDef()->GetClassName() + ":" +
                       msg->MD_GetSubTypeString(msg->GetSubType());
        if (msg->IsJob()) text += "(Job)";
        text += "]---> " + VobText(hostVob);
        zERR_MESSAGE(8, zERR_BEGIN, text);
    }
    if ((hostVob && hostVob->GetHomeWorld()) || cutscene) {
        // Stamps the message with the mode at arrival. ProcessMessageList and Clear later compare
        // this stamp with the mode of their own time.
        msg->SetCutsceneMode(GetCutsceneMode());
        // A job is queued even when nothing else waits. Any other message is queued only behind
        // existing entries, and not if it is high priority or a core event: with one entry
        // waiting, an ordinary message queues, while a trigger reaches the host now.
        if (msg->IsJob() || (!msg->IsHighPriority() && messageList.GetNum() > 0 && !IsCore(msg))) {
            InsertInList(msg);
            SetActive(1);
        } else {
            SendMessageToHost(msg, hostVob, source);
            Delete(msg);
        }
    } else {
        Delete(msg);
        if (logging) zERR_MESSAGE(8, 0, "U: EM: ... ignored: " + VobText(hostVob) + " is not in world");
    }
    if (logging) zERR_MESSAGE(8, zERR_END, "");
}

// For trigger and touch events the host sees source as the other vob; otherVob is read only for
// damage, where source is passed as the inflictor. Messages from the queue arrive with a null
// source, because ProcessMessageList passes none.
void zCEventManager::SendMessageToHost(zCEventMessage* msg, zCVob* host, zCVob* source) {
    if (!msg || !host) return;
    ShowMessageCommunication(source, host);
    if (!IsCore(msg)) {
        host->OnMessage(msg, source);
        return;
    }
    auto* core = static_cast<zCEventCore*>(msg);
    switch (core->GetSubType()) {
    case zEVENT_TRIGGER:
        host->OnTrigger(source, core->vobInstigator);
        break;
    case zEVENT_UNTRIGGER:
        host->OnUntrigger(source, core->vobInstigator);
        break;
    case zEVENT_TOUCH:
        host->OnTouch(source);
        break;
    case zEVENT_UNTOUCH:
        host->OnUntouch(source);
        break;
    case zEVENT_TOUCHLEVEL:
        host->OnTouchLevel();
        break;
    case zEVENT_DAMAGE:
        host->OnDamage(core->otherVob, source, core->damage, core->damageType, core->hitLocation);
        break;
    default:
        zERR_WARNING("U:EVM: new CoreMessage not yet implemented !");
        break;
    }
}

void zCEventManager::OnTrigger(zCVob* other, zCVob* instigator) {
    ShowMessageCommunication(other, hostVob);
    if (hostVob) hostVob->OnTrigger(other, instigator);
}

void zCEventManager::OnUntrigger(zCVob* other, zCVob* instigator) {
    ShowMessageCommunication(other, hostVob);
    if (hostVob) hostVob->OnUntrigger(other, instigator);
}

void zCEventManager::OnTouch(zCVob* other) {
    ShowMessageCommunication(other, hostVob);
    if (hostVob) hostVob->OnTouch(other);
}

void zCEventManager::OnUntouch(zCVob* other) {
    ShowMessageCommunication(other, hostVob);
    if (hostVob) hostVob->OnUntouch(other);
}

void zCEventManager::OnTouchLevel() {
    if (hostVob) hostVob->OnTouchLevel();
}

void zCEventManager::OnDamage(zCVob* other, zCVob* inflictor, float damage, int damageType,
                              const zVEC3& hit) {
    ShowMessageCommunication(other, hostVob);
    if (hostVob) hostVob->OnDamage(other, inflictor, damage, damageType, hit);
}

// ---- the queue --------------------------------------------------------------------------

void zCEventManager::InsertInList(zCEventMessage* msg) {
    if (!msg) return;
    // Insertion in front reverses the order of arrival: overlay A followed by overlay B gives B,
    // A. Ordinary messages keep their order at the end.
    if (msg->IsHighPriority() || msg->IsOverlay())
        messageList.InsertFront(zTQueued{msg, 0});
    else
        messageList.InsertEnd(zTQueued{msg, 0});
}

void zCEventManager::RemoveFromList(zCEventMessage* msg) {
    const int i = IndexOf(msg);
    if (i >= 0) messageList.RemoveOrderIndex(i);
}

// The entry is taken out before the release, so the queue never points to a message that this
// release destroyed. A message that is not in the queue is just released, which OnMessage uses
// after direct delivery.
void zCEventManager::Delete(zCEventMessage* msg) {
    if (!msg || !msg->IsDeleteable()) return;
    RemoveFromList(msg);
    msg->Release();
}

// Does not ask IsDeleteable, unlike Clear, so no message can stay behind.
void zCEventManager::KillMessages() {
    for (int i = messageList.GetNum() - 1; i >= 0; --i)
        messageList[i].msg->Release();
    messageList.DeleteList();
}

void zCEventManager::Clear() {
    if (zerr.GetFilterLevel() >= 9) zERR_MESSAGE(9, 0, "U: Cleared EM : " + VobText(hostVob));
    const int mode = GetCutsceneMode();
    // Going backwards keeps the lower positions valid while entries are removed. The bounds test
    // in the loop covers a release that shrinks the queue further.
    for (int i = messageList.GetNum() - 1; i >= 0; --i) {
        if (i >= messageList.GetNum()) continue;
        zCEventMessage* msg = messageList[i].msg;
        // Outside a cutscene only messages stamped 0 go, during one only the stamped ones.
        // Messages that are not deletable stay in either case.
        if ((msg->GetCutsceneMode() != 0) == (mode != 0)) Delete(msg);
    }
    // Tells a walk in progress that its positions no longer hold; ProcessMessageList resets it
    // before its first delivery.
    cleared = 1;
}

// With one overlay and one done message queued, IsEmpty(0) gives 0 and IsEmpty(1) gives 1.
int zCEventManager::IsEmpty(int ignoreOverlaysAndDeleted) {
    if (!ignoreOverlaysAndDeleted) return messageList.IsEmpty() ? 1 : 0;
    for (const zTQueued& q : messageList)
        if (!q.done && !q.msg->IsDeleted() && !q.msg->IsOverlay()) return 0;
    return 1;
}

// Being queued is enough: a message counts as running before its delivery, and afterwards until
// the sweep takes it out.
int zCEventManager::IsRunning(zCEventMessage* msg) {
    return IndexOf(msg) >= 0 ? 1 : 0;
}

zCEventMessage* zCEventManager::GetActiveMessage() {
    for (const zTQueued& q : messageList)
        if (!q.msg->IsOverlay()) return q.msg;
    return nullptr;
}

void zCEventManager::SetActive(int on) {
    // Brings the value to 0 or 1 first, so that the comparison below works for any non-zero
    // argument and a manager is never listed twice.
    on = on ? 1 : 0;
    if (active == on) return;
    active = on;
    if (on) {
        activeEM.InsertEnd(this);
    } else {
        const int i = activeEM.Search(this);
        if (i >= 0) activeEM.RemoveIndex(i);
    }
}

namespace {
// The cutscene library links this one, not the reverse: its class is known by name only.
bool IsCutscene(zCObject* obj) {
    // Looked up once, at the first call. If no class of that name is known then, no object passes
    // as a cutscene.
    static const zCClassDef* const cutsceneClass = zCClassDef::GetClassDef("zCCutscene");
    return obj && cutsceneClass && zCObject::CheckInheritance(cutsceneClass, obj->_GetClassDef());
}
} // namespace

void zCEventManager::SetCutsceneObject(zCObject* cs) {
    if (cs && !IsCutscene(cs)) {
        zERR_FAULT("D: EM: " + cs->_GetClassDef()->GetClassName() + " is no cutscene");
        cs = nullptr;
    }
    // Counted before the old one is released, so setting the same cutscene again cannot destroy it
    // in between.
    if (cs) cs->AddRef();
    // the field is cleared first: the last release may stop the cutscene, which unbinds it here
    zCObject* before = cutscene;
    cutscene = cs;
    if (before) before->Release();
    // Without this, messages stamped during the cutscene would no longer match the mode, and both
    // the walk and Clear would pass them over.
    if (!cs)
        for (zTQueued& q : messageList)
            if (q.msg->GetCutsceneMode()) q.msg->SetCutsceneMode(0);
}

void zCEventManager::ProcessMessageList() {
    if (!hostVob || !hostVob->GetHomeWorld()) return;
    if (messageList.IsEmpty()) {
        SetActive(0);
        return;
    }
    // Sweep what the last walk finished.
    for (int i = 0; i < messageList.GetNum();) {
        // The pointer is copied out before the removal because q refers into the array. The index
        // advances only when nothing was removed, since the next entry moves into the gap.
        zTQueued& q = messageList[i];
        if (q.msg->IsDeleted() || (q.done && q.msg->IsDeleteable())) {
            zCEventMessage* msg = q.msg;
            messageList.RemoveOrderIndex(i);
            msg->Release();
        } else {
            ++i;
        }
    }
    // The manager stays active for now; the next walk finds the queue empty and leaves the list.
    if (messageList.IsEmpty()) return;

    cleared = 0;
    // Caps the number of steps, so handlers that keep adding messages cannot prolong this walk.
    const int n = messageList.GetNum();
    const int mode = GetCutsceneMode();
    // The manager may lose its last reference inside a handler (the host leaving for good).
    AddRef();
    for (int i = 0; i < n && i < messageList.GetNum(); ++i) {
        zCEventMessage* msg = messageList[i].msg;
        // A message delivered before that leaves no mark of its own waits for the sweep (or,
        // when it is not deletable, for Clear): it is never delivered twice.
        if (messageList[i].done) continue;
        if ((msg->GetCutsceneMode() != 0) != (mode != 0) && !msg->GetIgnoreCutsceneMode()) continue;
        msg->AddRef(); // the handler may delete it from the queue
        SendMessageToHost(msg, hostVob, nullptr);
        // The handler called Clear. Leaving by break rather than return still reaches the Release
        // that pairs with the AddRef before the loop.
        if (cleared) {
            msg->Release();
            break;
        }
        // Read before the release below, which may destroy the message.
        const int isJob = msg->IsJob();
        const int isOverlay = msg->IsOverlay();
        // A job is not marked here: it is delivered again in every walk until something marks it
        // deleted. Other messages are finished after one delivery; the position is searched again
        // because the handler may have changed the queue.
        if (!isJob) {
            msg->Delete();
            if (!msg->IsDeleted()) {
                const int at = IndexOf(msg);
                if (at >= 0) messageList[at].done = 1;
            }
        }
        msg->Release();
        // Overlays let the walk go on, the first other message delivered ends it. With overlay,
        // job, message queued, one walk runs the first two, and the last waits until the job is
        // deleted and swept.
        if (!isOverlay) break;
    }
    Release();
}

void zCEventManager::DoFrameActivity() {
    if (disableEventManagers) return;
    // The count is read again at each step, so a manager activated by a handler is still walked in
    // this frame.
    for (int i = 0; i < activeEM.GetNum(); ++i)
        if (zCEventManager* em = activeEM[i]) em->ProcessMessageList();
}

// ---- display ----------------------------------------------------------------------------

void zCEventManager::ShowList(int x, int y) {
    if (!screen) return;
    const int fontY = screen->FontY();
    for (int i = 0; i < messageList.GetNum(); ++i) {
        // The first line is printed at any height; later ones stop at the limit. With a font
        // height of 200, a line at 8000 is dropped because 8200 reaches 8192.
        if (i > 0 && y + fontY >= 8192) break;
        zCEventMessage* msg = messageList[i].msg;
        zSTRING line = msg->MD_GetSubTypeString(msg->GetSubType());
        if (msg->IsOverlay()) line += "(O)";
        if (msg->GetCutsceneMode()) line += "(CS)";
        if (msg->IsDeleted() || messageList[i].done) line += "(D)";
        screen->Print(x, y, line);
        y += fontY;
    }
}

void zCEventManager::ShowMessageCommunication(zCVob* from, zCVob* to) {
    if (!showMsgCommunication || !from || !to || !zCCamera::activeCam || !zrenderer) return;
    const zCCamera& cam = *zCCamera::activeCam;
    const zMAT4& toCam = cam.GetTransform(zCAM_TRAFO_VIEW);
    zVEC3 a = toCam * from->GetPositionWorld();
    zVEC3 b = toCam * to->GetPositionWorld();
    Alg_ClipAtZ0(a, b);
    // Keeps the projection and the divisions by z below away from zero and negative depths.
    if (a.z <= 0 || b.z <= 0) return;
    float ax, ay, bx, by;
    cam.Project(a, ax, ay);
    cam.Project(b, bx, by);
    int x0 = static_cast<int>(std::lround(ax)), y0 = static_cast<int>(std::lround(ay));
    int x1 = static_cast<int>(std::lround(bx)), y1 = static_cast<int>(std::lround(by));
    if (screen && !screen->ClipLine(x0, y0, x1, y1)) return;
    zrenderer->DrawLineZ(static_cast<float>(x0), static_cast<float>(y0), 1.0f / a.z, static_cast<float>(x1),
                         static_cast<float>(y1), 1.0f / b.z, GFX_GREEN);
}

// ---- archive ----------------------------------------------------------------------------

void zCEventManager::Archive(zCArchiver& arc) {
    // Queued messages and the host are not written, so neither comes back through Unarchive.
    arc.WriteBool("cleared", cleared);
    arc.WriteBool("active", active);
    arc.WriteObject("emCutscene", cutscene);
}

void zCEventManager::Unarchive(zCArchiver& arc) {
    cleared = arc.ReadBool("cleared") ? 1 : 0;
    // Goes through SetActive so that the flag and activeEM agree.
    SetActive(arc.ReadBool("active"));
    zCObject* obj = arc.ReadObject("emCutscene", nullptr);
    if (cutscene) cutscene->Release();
    // The reference that came with the object is kept without another AddRef; an object of a
    // different class is released instead.
    cutscene = IsCutscene(obj) ? obj : nullptr;
    if (obj && !cutscene) obj->Release();
}
