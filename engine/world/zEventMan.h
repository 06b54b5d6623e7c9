#pragma once
// zCEventManager: a vob's message port. OnMessage delivers a message to the host at once or
// queues it; once per frame the static DoFrameActivity lets every active manager walk its
// queue. Core events become the host's OnTrigger .. OnDamage calls. A cutscene that owns the
// host puts the manager into cutscene mode, in which only messages sent during the cutscene
// (or that ignore the mode) run. Made through the object factory by zCVob::GetEM; the vob
// holds one reference, the manager none on its host. Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

#include <type_traits>

class zCCutscene;
class zCEventMessage;
class zCVob;

class zCEventManager : public zCObject {
    zCLASS_DECLARATION(zCEventManager)
public:
    zCEventManager();
    explicit zCEventManager(zCVob* host);
    // Leaves the active list, releases the cutscene and every queued message.
    ~zCEventManager() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // Straight to the host, without queueing (a communication line is drawn first).
    virtual void OnTrigger(zCVob* other, zCVob* instigator);
    virtual void OnUntrigger(zCVob* other, zCVob* instigator);
    virtual void OnTouch(zCVob* other);
    virtual void OnUntouch(zCVob* other);
    virtual void OnTouchLevel();
    virtual void OnDamage(zCVob* other, zCVob* inflictor, float damage, int damageType,
                          const zVEC3& hitLocation);
    // Takes the sender's reference over: delivers the message at once or queues it; a host in
    // no world (without a cutscene) gets nothing and the message is deleted.
    virtual void OnMessage(zCEventMessage* msg, zCVob* source);
    // Deletes the queued messages of the current mode; ends a running walk.
    virtual void Clear();
    // 0: no message queued; otherwise: every queued message is deleted, done or an overlay.
    virtual int IsEmpty(int ignoreOverlaysAndDeleted);
    virtual int GetCutsceneMode() const { return cutscene != nullptr; }
    // Counted reference; null ends cutscene mode and turns the messages sent during it normal.
    // The cutscene library links this one, not the reverse: the manager holds its cutscene as the
    // object it is, and only callers that know the cutscene's class convert (the templates are
    // compiled where they are called).
    template <class C = zCCutscene> void SetCutscene(std::type_identity_t<C>* cs) { SetCutsceneObject(cs); }
    template <class C = zCCutscene> C* GetCutscene() const { return static_cast<C*>(cutscene); }
    // The same as the object; anything that is no cutscene is refused (a fault) and ends the mode.
    virtual void SetCutsceneObject(zCObject* cs);
    zCObject* GetCutsceneObject() const { return cutscene; }
    virtual int IsRunning(zCEventMessage* msg);
    // Enters or leaves the list of active managers.
    virtual void SetActive(int on);
    virtual int GetNumMessages() const { return messageList.GetNum(); }
    // 0 .. GetNumMessages() - 1.
    virtual zCEventMessage* GetEventMessage(int i) { return messageList[i].msg; }
    // The first queued message that is no overlay (a deleted one included), or null.
    virtual zCEventMessage* GetActiveMessage();
    // One line per queued message through the screen link, from (x, y) down.
    virtual void ShowList(int x, int y);
    virtual zCObject* GetNetVobControl(int) { return nullptr; }

    // Releases every queued message whatever its mode; the active state stays.
    void KillMessages();
    // One walk of the queue (normally run by DoFrameActivity).
    virtual void ProcessMessageList();
    // Delivers one message to a host: core events become direct calls, anything else goes to
    // the host's OnMessage. The two-argument form delivers to this manager's host.
    virtual void SendMessageToHost(zCEventMessage* msg, zCVob* host, zCVob* source);
    void SendMessageToHost(zCEventMessage* msg, zCVob* source) { SendMessageToHost(msg, hostVob, source); }
    // A green line from one vob to the other in the active camera's view while
    // showMsgCommunication is set.
    void ShowMessageCommunication(zCVob* from, zCVob* to);
    void Print_db(const zSTRING&, zCVob*) {}

    zCVob* GetHostVob() const { return hostVob; }
    void SetHostVob(zCVob* host) { hostVob = host; }
    int IsActive() const { return active; }
    int WasCleared() const { return cleared; }

    // Walks every active manager once (nothing while disableEventManagers is set).
    static void DoFrameActivity();
    static void SetShowMessageCommunication(int on) { showMsgCommunication = on; }
    static int GetShowMessageCommunication() { return showMsgCommunication; }
    // What the object factory makes for a vob: a manager of this class (one reference).
    static zCEventManager* CreateDefault(zCVob* host);

    static zCArray<zCEventManager*> activeEM; // no references
    static int disableEventManagers;
    static int showMsgCommunication;

protected:
    // Puts a message in without a reference: high priority or overlay in front, else behind.
    virtual void InsertInList(zCEventMessage* msg);
    // Takes out the first occurrence; releases nothing.
    virtual void RemoveFromList(zCEventMessage* msg);
    // Removes and releases a deletable message; nothing for any other.
    virtual void Delete(zCEventMessage* msg);

private:
    struct zTQueued {
        zCEventMessage* msg = nullptr;
        // Delivered once and leaves no deleted mark of its own: never delivered again.
        int done = 0;
        bool operator==(const zTQueued& o) const { return msg == o.msg; }
    };
    int IndexOf(zCEventMessage* msg) const;
    static zSTRING VobText(zCVob* vob);

    int cleared = 0;
    int active = 0;
    zCObject* cutscene = nullptr;  // a zCCutscene
    zCArray<zTQueued> messageList; // one reference per message
    zCVob* hostVob = nullptr;
};
