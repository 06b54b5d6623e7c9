#pragma once
// zCEventManager: a vob's message port. Messages that are no jobs go to the host at once;
// jobs (and anything that arrives while others wait) queue until the manager processes its
// list. Core events become the host's OnTrigger .. OnDamage calls. Made through the object
// factory by zCVob::GetEM; the vob holds one reference, the manager none on its host.
// Reference counted; main thread only.

#include "engine/base/zObject.h"
#include "engine/math/zAlgebra.h"

class zCEventMessage;
class zCVob;

class zCEventManager : public zCObject {
    zCLASS_DECLARATION(zCEventManager) public : zCEventManager() = default;
    explicit zCEventManager(zCVob* host) : hostVob(host) {}
    // Releases the queued messages.
    ~zCEventManager() override;

    // Takes the message over (the caller keeps no reference).
    virtual void OnMessage(zCEventMessage* msg, zCVob* source);
    // Core events become the host's calls; anything else goes to the host's OnMessage.
    virtual void SendMessageToHost(zCEventMessage* msg, zCVob* source);
    // Straight to the host, without queueing.
    virtual void OnTrigger(zCVob* other, zCVob* instigator);
    virtual void OnUntrigger(zCVob* other, zCVob* instigator);
    virtual void OnTouch(zCVob* other);
    virtual void OnUntouch(zCVob* other);
    virtual void OnTouchLevel();
    virtual void OnDamage(zCVob* other, zCVob* instigator, float damage, int damageType,
                          const zVEC3& hitLocation);
    // Delivers the head of the queue (a job stays until it is deleted).
    virtual void ProcessMessageList();
    virtual int GetNumMessages() const { return messageList.GetNum(); }

    zCVob* GetHostVob() const { return hostVob; }
    void SetHostVob(zCVob* host) { hostVob = host; }
    void SetCutsceneMode(int on) { cutsceneMode = on; }
    int GetCutsceneMode() const { return cutsceneMode; }
    // Whether the manager has queued work (the world processes active managers).
    int IsActive() const { return active; }

    // What the object factory makes for a vob: a manager of this class by default.
    static zCEventManager* CreateDefault(zCVob* host);

private:
    struct zTQueued {
        zCEventMessage* msg;
        zCVob* source;
        bool operator==(const zTQueued& o) const { return msg == o.msg; }
    };
    zCVob* hostVob = nullptr;
    int cutsceneMode = 0;
    int active = 0;
    zCArray<zTQueued> messageList;
};
