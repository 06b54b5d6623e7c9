#include "engine/world/zEventMan.h"

#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"

zCLASS_DEFINITION(zCEventManager, zCObject, 0, 0);

zCEventManager* zCEventManager::CreateDefault(zCVob* host) {
    return new zCEventManager(host);
}

zCEventManager::~zCEventManager() {
    for (zTQueued& q : messageList)
        q.msg->Release();
    messageList.EmptyList();
}

void zCEventManager::OnMessage(zCEventMessage* msg, zCVob* source) {
    if (!msg) return;
    msg->SetCutsceneMode(cutsceneMode);
    if (!hostVob || (!hostVob->GetHomeWorld() && !cutsceneMode)) {
        msg->Release();
        return;
    }
    if (!msg->IsJob() &&
        (msg->IsHighPriority() || messageList.IsEmpty() || msg->_GetClassDef() == &zCEventCore::classDef)) {
        SendMessageToHost(msg, source);
        msg->Release();
        return;
    }
    messageList.InsertEnd(zTQueued{msg, source});
    active = 1;
}

void zCEventManager::SendMessageToHost(zCEventMessage* msg, zCVob* source) {
    if (!hostVob || !msg) return;
    if (zCObject::CheckInheritance(&zCEventCore::classDef, msg->_GetClassDef())) {
        auto* core = static_cast<zCEventCore*>(msg);
        switch (core->GetSubType()) {
        case zEVENT_TRIGGER:
            hostVob->OnTrigger(source, core->vobInstigator);
            return;
        case zEVENT_UNTRIGGER:
            hostVob->OnUntrigger(source, core->vobInstigator);
            return;
        case zEVENT_TOUCH:
            hostVob->OnTouch(source);
            return;
        case zEVENT_UNTOUCH:
            hostVob->OnUntouch(source);
            return;
        case zEVENT_TOUCHLEVEL:
            hostVob->OnTouchLevel();
            return;
        case zEVENT_DAMAGE:
            hostVob->OnDamage(core->otherVob, source, core->damage, core->damageType, core->hitLocation);
            return;
        default:
            break;
        }
    }
    hostVob->OnMessage(msg, source);
}

void zCEventManager::OnTrigger(zCVob* other, zCVob* instigator) {
    if (hostVob) hostVob->OnTrigger(other, instigator);
}

void zCEventManager::OnUntrigger(zCVob* other, zCVob* instigator) {
    if (hostVob) hostVob->OnUntrigger(other, instigator);
}

void zCEventManager::OnTouch(zCVob* other) {
    if (hostVob) hostVob->OnTouch(other);
}

void zCEventManager::OnUntouch(zCVob* other) {
    if (hostVob) hostVob->OnUntouch(other);
}

void zCEventManager::OnTouchLevel() {
    if (hostVob) hostVob->OnTouchLevel();
}

void zCEventManager::OnDamage(zCVob* other, zCVob* instigator, float damage, int damageType,
                              const zVEC3& hit) {
    if (hostVob) hostVob->OnDamage(other, instigator, damage, damageType, hit);
}

void zCEventManager::ProcessMessageList() {
    while (!messageList.IsEmpty()) {
        zTQueued head = messageList[0];
        SendMessageToHost(head.msg, head.source);
        // A job stays at the head until it has marked itself finished.
        if (head.msg->IsJob() && !head.msg->IsDeleted()) break;
        messageList.RemoveOrderIndex(0);
        head.msg->Release();
    }
    active = messageList.IsEmpty() ? 0 : 1;
}
