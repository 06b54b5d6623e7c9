#pragma once
// zCInputCallback: a key receiver. Registered receivers form one ordered list; each pass of the main
// loop offers one key to them front to back until one consumes it. Enabling an unregistered
// receiver or raising one puts it at the front. Main thread only.
#include "engine/base/zContainer.h"

class zCInputCallback {
public:
    // Not registered.
    zCInputCallback() = default;
    // Leaves the list. Not virtual: a class that needs a virtual destructor declares its own.
    ~zCInputCallback();
    zCInputCallback(const zCInputCallback&) = delete;
    zCInputCallback& operator=(const zCInputCallback&) = delete;

    // Nonzero when the receiver consumed the key.
    virtual int HandleEvent(int key);

    // On: joins at the front unless already registered (then keeps its place). Off: leaves.
    void SetEnableHandleEvent(int enable);
    int GetEnableHandleEvent() const;
    // Moves (or inserts) the receiver to the front.
    void SetHandleEventTop();

    // Offers the key front to back; 1 when a receiver consumed it. Does not poll the device.
    static int DoEvents(int key);
    // Takes one key from zinput (repeat on) and offers it when nonzero, then lets zinput poll.
    static void GetInput();

    // The registered receivers, front first; the head holds none.
    static zCList<zCInputCallback> inputList;

private:
    static void Remove(zCInputCallback* receiver);
    static int Dispatch(int key);
};
