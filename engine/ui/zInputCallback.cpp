// The ordered list of key receivers and the walk that offers them a key.
#include "engine/ui/zInputCallback.h"

#include "engine/ui/zinput.h"

#include <algorithm>
#include <vector>

zCList<zCInputCallback> zCInputCallback::inputList;

namespace {

// While a walk runs, removed nodes are parked here instead of being freed, so the walk's
// remembered next node stays readable; they are freed when the outermost walk ends.
int s_walkDepth = 0;
std::vector<zCList<zCInputCallback>*> s_parked;

} // namespace

zCInputCallback::~zCInputCallback() {
    Remove(this);
}

int zCInputCallback::HandleEvent(int) {
    return 0;
}

void zCInputCallback::Remove(zCInputCallback* receiver) {
    if (s_walkDepth == 0) {
        inputList.Remove(receiver);
        return;
    }
    for (zCList<zCInputCallback>* prev = &inputList; prev->next; prev = prev->next) {
        zCList<zCInputCallback>* node = prev->next;
        if (node->data != receiver) continue;
        prev->next = node->next;
        // The parked node keeps its link, so a walk standing on it still finds the rest of the
        // old order.
        s_parked.push_back(node);
        return;
    }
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
    ++s_walkDepth;
    int consumed = 0;
    for (zCList<zCInputCallback>* node = inputList.next; node;) {
        zCList<zCInputCallback>* following = node->next;
        zCInputCallback* receiver = node->data;
        // A parked node's receiver is asked only while it is still registered (it was raised);
        // one that left, or was destroyed, is never touched.
        const bool parked = std::find(s_parked.begin(), s_parked.end(), node) != s_parked.end();
        if (parked && !inputList.IsInList(receiver)) receiver = nullptr;
        if (receiver && receiver->HandleEvent(key)) {
            consumed = 1;
            break;
        }
        node = following;
    }
    if (--s_walkDepth == 0) {
        // Freed through a throwaway list: its Remove hands each cell back to the shared pool.
        for (zCList<zCInputCallback>* node : s_parked) {
            zCList<zCInputCallback> holder;
            node->next = nullptr;
            holder.next = node;
            holder.DeleteList();
        }
        s_parked.clear();
    }
    return consumed;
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
