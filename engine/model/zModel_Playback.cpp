// Animation playback: starting (modes, queue, the six-slot limit, the special animation
// types), stopping and fading, queries, random animations and the animation history.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/base/zRandom.h"

#include <algorithm>
#include <cfloat>

// ---- the record ------------------------------------------------------------------------------

void zCModelAniActive::SetDirection(zTMdl_AniDir d) {
    // For a direction other than forward or reverse, the record turns towards the nearer end. With
    // 15 frames the integer half is 7, so frame 7.0 plays on forward and frame 6.9 runs back.
    // Without an animation the half is 0.
    if (d == zMDL_ANIDIR_FORWARD)
        advanceDir = 1;
    else if (d == zMDL_ANIDIR_REVERSE)
        advanceDir = -1;
    else
        advanceDir = actFrame >= float(protoAni ? protoAni->numFrames / 2 : 0) ? 1 : -1;
}

// The result is the share already played in the current direction, not the place in the frame
// data: frame 2 of 10 gives 0.2 forward and 0.8 in reverse. An animation without frames gives 0,
// which also avoids the division by zero.
float zCModelAniActive::GetProgressPercent() const {
    if (!protoAni || protoAni->numFrames <= 0) return 0;
    const float p = actFrame / float(protoAni->numFrames);
    return advanceDir < 0 ? 1.0f - p : p;
}

// Takes p in the playing direction as well: with 11 frames, 0.25 sets frame 2.5 forward and 7.5 in
// reverse. p is not clamped here, so the caller has to keep it within 0 to 1.
void zCModelAniActive::SetProgressPercent(float p) {
    if (!protoAni) return;
    const float last = float(protoAni->numFrames - 1);
    actFrame = advanceDir < 0 ? last * (1.0f - p) : last * p;
}

void zCModelAniActive::SetActFrame(float f) {
    if (!protoAni) return;
    // The inner max keeps the upper bound at 0 for an animation without frames, because std::clamp
    // needs a lower bound that does not exceed the upper one.
    actFrame = std::clamp(f, 0.0f, std::max(0.0f, float(protoAni->numFrames - 1)));
}

// ---- starting --------------------------------------------------------------------------------

zCModelAni* zCModel::FollowerOf(zCModelAni* ani) const {
    // The animation's own follower goes first; a named animation without one falls back to the
    // entry with the same id in the first prototype. Either way the follower is looked up again by
    // its id, so the caller gets what that id means on this model and not simply the stored
    // pointer. Null means that no follower exists.
    zCModelAni* f = ani->nextAni;
    if (!f && !ani->aniName.IsEmpty() && !modelProtoList.IsEmpty()) {
        const zCArraySort<zCModelAni*>& base = modelProtoList[0]->protoAnis;
        const int id = ani->GetAniID();
        if (id >= 0 && id < base.GetNum() && base[id]) f = base[id]->nextAni;
    }
    return f ? GetAniFromAniID(f->GetAniID()) : nullptr;
}

void zCModel::StartAni(const zSTRING& name, int mode) {
    zCModelAni* ani = GetAniFromAniName(name);
    if (!ani) {
        zerr.Warning("D: zModel(zCModel::StartAni): Ani not found: " + name);
        return;
    }
    StartAni(ani, mode);
}

void zCModel::StartAni(zCModelAni* ani, int mode) {
    if (!ani) return;
    switch (ani->GetAniType()) {
    case zMDL_ANI_TYPE_BLEND: {
        ShowAniListAdd(ani);
        // A blend animation is not played itself. Its follower fades in at the blend's speed and
        // keeps its own blend-out speed, while the animation it replaces is made to leave at the
        // blend's blend-out speed. Without a follower just the history entry remains.
        if (zCModelAni* f = FollowerOf(ani))
            StartAniRecord(f, mode, ani->blendInSpeed, f->blendOutSpeed, ani->blendOutSpeed, 0);
        return;
    }
    case zMDL_ANI_TYPE_SYNC: {
        ShowAniListAdd(ani);
        // Here the follower takes both blend speeds from the sync animation. The 0 leaves the
        // replaced animation's speed alone, and the final 1 makes the follower start at the
        // progress the replaced one had reached.
        if (zCModelAni* f = FollowerOf(ani))
            StartAniRecord(f, mode, ani->blendInSpeed, ani->blendOutSpeed, 0, 1);
        return;
    }
    case zMDL_ANI_TYPE_BATCH: {
        if (ani->numAniEvents <= 0 || !ani->aniEvents) return;
        const zCModelAniEvent& first = ani->aniEvents[0];
        // In a batch the first event's frameNr serves as the number of names to start. The clamp
        // keeps the index within string[0] to string[3] whatever the event holds. The names are
        // started with mode 0, not with the caller's mode.
        const int n = std::clamp(first.frameNr, 0, 4);
        for (int i = 0; i < n; ++i)
            StartAni(first.string[i], 0);
        return;
    }
    case zMDL_ANI_TYPE_DISABLED:
        return;
    default:
        StartAniRecord(ani, mode, ani->blendInSpeed, ani->blendOutSpeed, 0, 0);
        return;
    }
}

// replacedBlendOut 0: the replaced animation keeps its own blend-out speed (blend-out speeds
// are negative or -FLT_MAX, so 0 never is one).
void zCModel::StartAniRecord(zCModelAni* ani, int mode, float blendIn, float blendOut, float replacedBlendOut,
                             int sync) {
    // Starting what already plays is a no-op unless mode 2 asks for a restart. A record that is
    // fading out does not count as playing, so it goes on to the loop, where it is stopped and
    // begun anew.
    if (zCModelAniActive* playing = GetActiveAni(ani))
        if (mode != 2 && !playing->isFadingOut) return;
    newAniStarted = 1;
    // Negative means that no progress has been taken over yet; real values start at 0.
    float syncProgress = -1;
    for (int i = 0; i < numActiveAnis; ++i) {
        zCModelAniActive* a = aniChannels[i];
        if (a->protoAni->layer != ani->layer) continue;
        if (a->protoAni == ani) {
            // The progress has to be read before StopAni, which moves the record to its end frame
            // and clears protoAni.
            if (sync && syncProgress < 0) syncProgress = a->GetProgressPercent();
            const bool leaving = a->isFadingOut != 0;
            StopAni(a);
            // this animation still fading out: the one that took over the layer gives way in turn,
            // or both would play on (a freezer)
            if (!leaving) break;
            // The loop's increment turns this into 0. The restart cannot run forever, since the
            // stopped record is no longer among the channels.
            i = -1; // the list changed: look again from its start
            continue;
        }
        // one already fading out leaves the layer by itself; the playing one gives way
        if (a->isFadingOut) continue;
        // Mode 2 cuts the playing animation off at once instead of cross-fading.
        if (mode == 2) {
            if (sync && syncProgress < 0) syncProgress = a->GetProgressPercent();
            StopAni(a);
            break;
        }
        // The requested animation is already queued behind the playing one. Mode 0 is content with
        // that; the other modes that get here start it now and leave the playing record as it is.
        if (a->pendingNextAni == ani) {
            if (mode == 0) return;
            if (sync) syncProgress = a->GetProgressPercent();
            continue;
        }
        // A queued animation takes no slot yet: it is noted on the playing record, in place of any
        // follower noted there before.
        if (ani->flags & zMDL_ANIFLAG_QUEUE) {
            a->pendingNextAni = ani;
            return;
        }
        if (sync && syncProgress < 0) syncProgress = a->GetProgressPercent();
        // The override has to be in place before the test below, which decides by the outgoing
        // speed. If the old animation leaves instantly and the new one enters instantly, there is
        // nothing to cross-fade and the old one is stopped; in other cases it fades.
        if (replacedBlendOut != 0) a->blendOutSpeed = replacedBlendOut;
        if (a->blendOutSpeed == -FLT_MAX && blendIn == FLT_MAX)
            StopAni(a);
        else
            FadeOutAni(a);
        break;
    }
    // a record fading out keeps its slot until its weight is 0
    const int slot = numActiveAnis;
    // With the slots full the request is dropped without a warning. The count is read after the
    // loop, because a StopAni there may just have freed a slot.
    if (slot >= kMaxActiveAnis) return;
    if (!aniActivePool) aniActivePool = new zCModelAniActive[kMaxActiveAnis];
    zCModelAniActive* rec = nullptr;
    // A null protoAni marks a pool entry as free. Pool index and channel index are independent:
    // channels are shifted when a record stops, but records stay where they are, so the pointers
    // held by the nodes remain valid.
    for (int i = 0; i < kMaxActiveAnis && !rec; ++i)
        if (!aniActivePool[i].protoAni) rec = &aniActivePool[i];
    if (!rec) return;

    *rec = zCModelAniActive{};
    rec->protoAni = ani;
    rec->nextAni = FollowerOf(ani);
    rec->blendInSpeed = blendIn;
    rec->blendOutSpeed = blendOut;
    // A reverse start lies just short of the end of the last frame, 9.9999 for 10 frames. The
    // whole part is still a valid frame index, and the last frame gets its full duration. Events
    // are then taken from the last one down.
    if (ani->aniDir == zMDL_ANIDIR_REVERSE) {
        rec->advanceDir = -1;
        rec->actFrame = float(ani->numFrames - 1) + 0.9999f;
        rec->actAniEvent = ani->numAniEvents - 1;
    } else {
        rec->advanceDir = 1;
        rec->actFrame = 0;
        rec->actAniEvent = 0;
    }
    // Progress replaces the start frame chosen above: half way into an animation of 21 frames is
    // frame 10 in both directions, a quarter is frame 5 forward and 15 in reverse.
    if (sync && syncProgress >= 0) {
        const float last = float(ani->numFrames - 1);
        rec->actFrame = rec->advanceDir < 0 ? last * (1.0f - syncProgress) : last * syncProgress;
    }
    // The attachment stays owned by aniAttachList; the record just points to it. The frequency is
    // in seconds, the timer in milliseconds.
    rec->randAniAttach = SearchAniAttachment(ani->GetAniID());
    if (rec->randAniAttach) rec->randAniTimer = rec->randAniAttach->randAniFreq * 1000.0f;

    for (int j = 0; j < ani->nodeIndexList.GetNum(); ++j) {
        const int n = ani->nodeIndexList[j];
        if (n >= 0 && n < nodeList.GetNum()) nodeList[n]->AddNodeAni(rec);
    }
    // Channels 0 to numActiveAnis - 1 hold records with a protoAni. The queries and the layer
    // loops dereference both without a test, so an entry may be counted only once it is complete.
    aniChannels[slot] = rec;
    ++numActiveAnis;
    ShowAniListAdd(ani);

    if (ani->flags & zMDL_ANIFLAG_ROTATE) rec->lastRootQuat = rec->thisRootQuat = zCQuat(0, 0, 0, 0);
    // Both root positions begin at the frame the record really starts on, also after a sync or
    // reverse start. Their difference is then zero, and the root's offset in that frame is not
    // taken for movement.
    if (ani->flags & zMDL_ANIFLAG_MOVE) {
        zVEC3 p;
        if (ani->rootNodeIndex >= 0 && ani->aniSampleMatrix && ani->numFrames > 0) {
            const int f = std::clamp(int(rec->actFrame), 0, ani->numFrames - 1);
            p = ani->GetTrans(f, ani->rootNodeIndex);
        }
        rec->lastRootPos = rec->thisRootPos = p;
    }
}

// ---- stopping and fading ---------------------------------------------------------------------

void zCModel::StopAni(zCModelAniActive* rec) {
    // Null and already stopped records are accepted.
    if (!rec || !rec->protoAni) return;
    zCModelAni* ani = rec->protoAni;
    for (int j = 0; j < ani->nodeIndexList.GetNum(); ++j) {
        const int n = ani->nodeIndexList[j];
        if (n >= 0 && n < nodeList.GetNum()) nodeList[n]->RemoveNodeAni(rec);
    }
    // The later channels move down by one, which keeps their order and leaves no gap. Loops that
    // stop records while walking the channels must allow for this.
    for (int i = 0; i < numActiveAnis; ++i) {
        if (aniChannels[i] != rec) continue;
        for (int k = i + 1; k < numActiveAnis; ++k)
            aniChannels[k - 1] = aniChannels[k];
        aniChannels[--numActiveAnis] = nullptr;
        break;
    }
    if (zTAniAttachment* att = rec->randAniAttach)
        for (const zTRandAni& r : att->randAniList)
            FadeOutAni(GetActiveAni(GetAniFromAniID(r.randAniProtoID)));
    // The record is put at the end of its playing direction before the events run: at 10 for 10
    // frames forward, at 0 in reverse.
    rec->actFrame = rec->advanceDir == 1 ? float(ani->numFrames) : 0.0f;
    DoAniEvents(rec);
    // This frees the pool entry and has to come last. Until then StartAniRecord cannot hand the
    // record out again while it is still in use here.
    rec->protoAni = nullptr;
}

void zCModel::FadeOutAni(zCModelAniActive* rec) {
    // Null is accepted because the lookups of random animations below may find nothing playing.
    // Fading twice has no further effect.
    if (!rec || !rec->protoAni || rec->isFadingOut) return;
    zCModelAni* ani = rec->protoAni;
    for (int j = 0; j < ani->nodeIndexList.GetNum(); ++j) {
        const int n = ani->nodeIndexList[j];
        if (n >= 0 && n < nodeList.GetNum()) nodeList[n]->FadeOutNodeAni(rec);
    }
    // Set before the random animations are faded, so that two animations listing each other end
    // the recursion at the test above.
    rec->isFadingOut = 1;
    if (zTAniAttachment* att = rec->randAniAttach)
        for (const zTRandAni& r : att->randAniList)
            FadeOutAni(GetActiveAni(GetAniFromAniID(r.randAniProtoID)));
}

void zCModel::StopAnisLayerRange(int lo, int hi) {
    // The index advances only if the slot still holds the same record. With A, B, C playing,
    // stopping B puts C into slot 1, which is then examined before moving on. Both layer bounds
    // are inclusive.
    for (int i = 0; i < numActiveAnis;) {
        zCModelAniActive* a = aniChannels[i];
        if (a->protoAni->layer >= lo && a->protoAni->layer <= hi) StopAni(a);
        if (i < numActiveAnis && aniChannels[i] != a) continue; // the slot moved up: look again
        ++i;
    }
}

void zCModel::FadeOutAnisLayerRange(int lo, int hi) {
    for (int i = 0; i < numActiveAnis;) {
        zCModelAniActive* a = aniChannels[i];
        if (a->protoAni->layer >= lo && a->protoAni->layer <= hi) FadeOutAni(a);
        if (i < numActiveAnis && aniChannels[i] != a) continue;
        ++i;
    }
}

// ---- queries ---------------------------------------------------------------------------------

zCModelAniActive* zCModel::GetActiveAni(int aniID) const {
    if (aniID < 0) return nullptr;
    // A record that is fading out is found too, so a result does not prove that the animation
    // still holds its layer.
    for (int i = 0; i < numActiveAnis; ++i)
        if (aniChannels[i]->protoAni->GetAniID() == aniID) return aniChannels[i];
    return nullptr;
}

zCModelAniActive* zCModel::GetActiveAni(zCModelAni* ani) const {
    if (!ani) return nullptr;
    for (int i = 0; i < numActiveAnis; ++i)
        if (aniChannels[i]->protoAni == ani) return aniChannels[i];
    return nullptr;
}

// The channels are searched in slot order, and the first animation on the same layer that is the
// one asked for, or whose name begins with S or T, decides. If T_A sits before S_B, asking for S_B
// gives 0 until T_A has left. Other names are passed over.
int zCModel::IsStateActive(const zCModelAni* ani) const {
    if (!ani) return 0;
    for (int i = 0; i < numActiveAnis; ++i) {
        const zCModelAni* a = aniChannels[i]->protoAni;
        if (a->layer != ani->layer) continue;
        if (a == ani) return 1;
        const zSTRING& n = a->GetAniName();
        if (!n.IsEmpty() && (n[0] == 'S' || n[0] == 'T')) return 0;
    }
    return 0;
}

float zCModel::GetProgressPercent(const zSTRING& name) const {
    return GetProgressPercent(GetAniIDFromAniName(name));
}

float zCModel::GetProgressPercent(int aniID) const {
    const zCModelAniActive* a = GetActiveAni(aniID);
    return a ? a->GetProgressPercent() : 0.0f;
}

void zCModel::SetCombineAniXY(int aniID, float x, float y) {
    if (zCModelAniActive* a = GetActiveAni(aniID)) a->combAniX = x, a->combAniY = y;
}

int zCModel::GetCombineAniXY(int aniID, float& x, float& y) const {
    const zCModelAniActive* a = GetActiveAni(aniID);
    x = a ? a->combAniX : 0.0f;
    y = a ? a->combAniY : 0.0f;
    return a ? 1 : 0;
}

// Looks for two animations on one layer that are neither fading nor transitions and so would hold
// it together. The one in the lower slot is stopped. One call resolves one pair and returns 1; 0
// means that none was found.
int zCModel::CorrectAniFreezer() {
    auto transition = [](const zCModelAniActive* r) {
        const zSTRING& n = r->protoAni->GetAniName();
        return !n.IsEmpty() && n[0] == 'T';
    };
    for (int i = 0; i < numActiveAnis; ++i) {
        zCModelAniActive* a = aniChannels[i];
        if (a->isFadingOut || transition(a)) continue;
        for (int k = i + 1; k < numActiveAnis; ++k) {
            zCModelAniActive* b = aniChannels[k];
            if (b->protoAni->layer != a->protoAni->layer || b->isFadingOut || transition(b)) continue;
            zerr.Warning("C: fixed ani freezer for " + b->protoAni->GetAniName() +
                         " , killing ani: " + a->protoAni->GetAniName());
            StopAni(a);
            // The search ends here because StopAni has shifted the channels and cleared a's
            // protoAni.
            return 1;
        }
    }
    return 0;
}

// ---- random animations -----------------------------------------------------------------------

zTAniAttachment* zCModel::SearchAniAttachment(int aniID) const {
    // The sorted list is searched with a temporary key in which only the id is filled in.
    zTAniAttachment key;
    key.aniID = aniID;
    zTAniAttachment* k = &key;
    const int i = aniAttachList.Search(k);
    return i >= 0 ? aniAttachList[i] : nullptr;
}

namespace {
zTAniAttachment* GetCreate(zCModel* m, int aniID) {
    if (zTAniAttachment* a = m->SearchAniAttachment(aniID)) return a;
    auto* a = new zTAniAttachment;
    a->aniID = aniID;
    m->aniAttachList.InsertSort(a);
    return a;
}
} // namespace

// Switching on restarts the timers at the full interval. While switched off they do not count
// down, and switching off leaves their values alone.
void zCModel::SetRandAnisEnabled(int on) {
    randAnisEnabled = on ? 1 : 0;
    if (!on) return;
    for (int i = 0; i < numActiveAnis; ++i) {
        zCModelAniActive* a = aniChannels[i];
        if (a->randAniAttach && !a->randAniAttach->randAniList.IsEmpty())
            a->randAniTimer = a->randAniAttach->randAniFreq * 1000.0f;
    }
}

// prob is a relative weight, not a percentage: 10 and 30 on a new attachment are drawn about one
// time in four and three times in four.
void zCModel::InsertRandAni(int aniID, int randAniID, int prob) {
    if (aniID == -1) return;
    zTAniAttachment* a = GetCreate(this, aniID);
    a->randAniList.InsertEnd(zTRandAni{randAniID, prob});
    a->randAniProbSum += prob;
}

void zCModel::DeleteRandAniList(int aniID) {
    if (zTAniAttachment* a = SearchAniAttachment(aniID)) a->randAniList.EmptyList();
}

void zCModel::SetRandAniFreq(int aniID, float seconds) {
    if (aniID == -1) return;
    GetCreate(this, aniID)->randAniFreq = seconds;
}

float zCModel::GetRandAniFreq(int aniID) const {
    const zTAniAttachment* a = SearchAniAttachment(aniID);
    return a ? a->randAniFreq : 0.0f;
}

void zCModel::RemoveAniAttachment(int aniID) {
    zTAniAttachment* a = SearchAniAttachment(aniID);
    if (!a) return;
    // Playing records hold plain pointers to the attachment, so they are cleared before it is
    // deleted.
    for (int i = 0; i < numActiveAnis; ++i)
        if (aniChannels[i]->randAniAttach == a) aniChannels[i]->randAniAttach = nullptr;
    aniAttachList.RemoveOrderIndex(aniAttachList.Search(a));
    delete a;
}

void zCModel::RemoveAllAniAttachments() {
    for (int i = 0; i < numActiveAnis; ++i)
        aniChannels[i]->randAniAttach = nullptr;
    for (zTAniAttachment* a : aniAttachList)
        delete a;
    aniAttachList.EmptyList();
}

void zCModel::DrawRandAni(zCModelAniActive* rec, int frameMs) {
    zTAniAttachment* att = rec->randAniAttach;
    if (!randAnisEnabled || !att || att->randAniList.IsEmpty()) return;
    if (rec->randAniTimer > 0) rec->randAniTimer -= float(frameMs) * timeScale;
    if (rec->randAniTimer > 0) return;
    // weights that sum to 0 (or below) choose nothing; the timer still restarts
    if (att->randAniProbSum > 0) {
        // With weights 10 and 30, r runs from 0 to 39: 0 to 9 choose the first entry, 10 to 39 the
        // second. The strict comparison keeps an entry of weight 0 from being chosen.
        const int r = zRand() % att->randAniProbSum;
        int sum = 0;
        for (const zTRandAni& e : att->randAniList) {
            sum += e.prob;
            if (sum > r) {
                StartAni(GetAniFromAniID(e.randAniProtoID), 0);
                break;
            }
        }
    }
    const float f = att->randAniFreq;
    const int q = zRand();
    // The next interval varies by half around the frequency. For q from 0 to 32767 the bracket
    // runs from -1 to 1, so 4 seconds become 2000 to 6000 milliseconds.
    rec->randAniTimer = (f + f * 0.5f * (float(q) * 6.103702e-05f - 1.0f)) * 1000.0f;
}

// ---- history ---------------------------------------------------------------------------------

void zCModel::ShowAniListAdd(zCModelAni* ani) {
    if (!aniHistory) {
        aniHistory = new zCModelAni*[kAniHistorySize];
        std::fill(aniHistory, aniHistory + kAniHistorySize, nullptr);
    }
    // The newest entry is at the end. An animation started again directly after itself is not
    // listed twice; otherwise the oldest entry drops out at the front.
    if (aniHistory[kAniHistorySize - 1] == ani) return;
    std::move(aniHistory + 1, aniHistory + kAniHistorySize, aniHistory);
    aniHistory[kAniHistorySize - 1] = ani;
}
