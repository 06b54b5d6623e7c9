// The ordered list of key receivers and the walk that offers them a key.
#include "engine/ui/zInputCallback.h"

#include "engine/ui/zinput.h"

#include <vector>

zCList<zCInputCallback> zCInputCallback::inputList;

zCInputCallback::~zCInputCallback() {
    Remove(this);
}

int zCInputCallback::HandleEvent(int) {
    return 0;
}

void zCInputCallback::Remove(zCInputCallback* receiver) {
    inputList.Remove(receiver);
}

void zCInputCallback::SetEnableHandleEvent(int enable) {
    if (enable) {
        if (!inputList.IsInList(this)) inputList.Insert(this);
    } else {
        Remove(this);
    }
}

int zCInputCallback::GetEnableHandleEvent() const {
    return inputList.IsInList(this) ? 1 : 0;
}

void zCInputCallback::SetHandleEventTop() {
    Remove(this);
    inputList.Insert(this);
}

int zCInputCallback::Dispatch(int key) {
    // The walk follows the order the list had when it began and never reads a list node again:
    // a receiver may enable, raise, disable or destroy any receiver from inside HandleEvent. One
    // that left the list meanwhile (destroyed ones included) is skipped without being touched; one
    // that joined meanwhile waits for the next key.
    std::vector<zCInputCallback*> order;
    for (const zCList<zCInputCallback>* node = inputList.next; node; node = node->next)
        order.push_back(node->data);
    for (zCInputCallback* receiver : order) {
        if (!inputList.IsInList(receiver)) continue;
        if (receiver->HandleEvent(key)) return 1;
    }
    return 0;
}

int zCInputCallback::DoEvents(int key) {
    return Dispatch(key);
}

void zCInputCallback::GetInput() {
    if (!zinput) return;
    const unsigned short key = zinput->GetKey(1, 1);
    if (key) Dispatch(key);
    zinput->ProcessInputEvents();
}
