// The model's animation state packed into a bit buffer and restored on another instance of the
// same model: playing animations with their frames and root state, then the nodes' blend
// lists. Packed data come from outside: every identifier, count and value is checked on the
// way in.

#include "engine/model/zModelInstance.h"

#include "engine/base/zBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The top bit is used in two different words. In an animation block it marks the short form and
// leaves 15 bits for the id; in a node list it marks the master entry, and with the last-entry bit
// 14 bits remain. Id 5 as both master and last entry is 0xC005.
constexpr std::uint16_t kShortForm = 0x8000;
constexpr std::uint16_t kMasterEntry = 0x8000;
constexpr std::uint16_t kLastEntry = 0x4000;
// Added to the frame to say that a queued follower's id comes next, so frames themselves have to
// stay below 2048.
constexpr float kFollowerMark = 2048.0f;

// Order and weights are ignored: nodes count as equal if the same animations play on them. With
// equal counts, finding one side's entries in the other is enough, provided that a list holds no
// animation twice.
bool SameAnis(const zCModelNodeInst* a, const zCModelNodeInst* b) {
    if (a->numNodeAnis != b->numNodeAnis) return false;
    for (int i = 0; i < a->numNodeAnis; ++i)
        if (b->GetNodeAniListIndex(a->nodeAniList[i].modelAni) < 0) return false;
    return true;
}
bool Drives(const zCModelAni* ani, int nodeIndex) {
    for (int n : ani->nodeIndexList)
        if (n == nodeIndex) return true;
    return false;
}
} // namespace

// The fields and their conditions must match psb_ReadAniBlock step by step, as nothing in the data
// marks where a field begins. withFading has to be the same on both sides.
void zCModel::psb_WriteAniBlock(zCBuffer& buf, int index, int withFading) {
    const zCModelAniActive* rec = aniChannels[index];
    const zCModelAni* ani = rec->protoAni;
    // The short form leaves out the event index and the follower. It is ruled out for a fading
    // record too, although the fading flag has its own byte.
    const bool shortForm = ani->numAniEvents == 0 && !rec->isFadingOut && !rec->pendingNextAni;
    buf.WriteWord(static_cast<std::uint16_t>((ani->GetAniID() & 0x7FFF) | (shortForm ? kShortForm : 0)));
    float frame = rec->actFrame;
    if (!shortForm && rec->pendingNextAni) frame += kFollowerMark;
    // The sign carries the direction and is applied after the follower mark: frame 12.5 in reverse
    // with a follower queued is written as -2060.5.
    if (rec->advanceDir == -1) frame = -frame;
    buf.WriteFloat(frame);
    if (!shortForm) {
        if (rec->pendingNextAni) buf.WriteWord(static_cast<std::uint16_t>(rec->pendingNextAni->GetAniID()));
        buf.WriteByte(static_cast<std::uint8_t>(rec->actAniEvent));
    }
    if (withFading) buf.WriteByte(static_cast<std::uint8_t>(rec->isFadingOut ? 1 : 0));
    if (ani->flags & zMDL_ANIFLAG_MOVE) {
        buf.WriteFloat(rec->thisRootPos.x), buf.WriteFloat(rec->thisRootPos.y),
            buf.WriteFloat(rec->thisRootPos.z);
    }
    if (ani->flags & zMDL_ANIFLAG_ROTATE) {
        zVEC3 euler;
        rec->thisRootQuat.QuatToEuler(euler);
        buf.WriteFloat(euler.x), buf.WriteFloat(euler.y), buf.WriteFloat(euler.z);
    }
    if (ani->GetAniType() == zMDL_ANI_TYPE_COMB) {
        buf.WriteFloatPacked0_8(rec->combAniX);
        buf.WriteFloatPacked0_8(rec->combAniY);
    }
}

void zCModel::PackStateBinary(zCBuffer& buf) {
    buf.SetMode(zBUFFER_MODE_WRITE);
    buf.WriteByte(static_cast<std::uint8_t>(numActiveAnis));
    if (numActiveAnis <= 0) return;
    // A single animation needs no node lists, since the reader can rebuild them from the nodes it
    // drives. Its blend weights and fading flag are not kept.
    if (numActiveAnis == 1) {
        psb_WriteAniBlock(buf, 0, 0);
        return;
    }
    for (int i = 0; i < numActiveAnis; ++i)
        psb_WriteAniBlock(buf, i, 1);
    // one list per distinct set of animations, the longest first
    std::vector<zCModelNodeInst*> lists;
    for (zCModelNodeInst* node : nodeList) {
        if (node->numNodeAnis <= 0) continue;
        bool known = false;
        for (zCModelNodeInst* l : lists)
            known = known || SameAnis(l, node);
        // The first node with a given set stands for the others, so its weights are the ones they
        // get back.
        if (!known) lists.push_back(node);
    }
    // The reader gives a node the first list whose animations all drive it. If A stood before A
    // and B, a node playing both would take the shorter list and be passed over afterwards.
    std::stable_sort(lists.begin(), lists.end(), [](const zCModelNodeInst* a, const zCModelNodeInst* b) {
        return a->numNodeAnis > b->numNodeAnis;
    });
    buf.WriteByte(static_cast<std::uint8_t>(lists.size()));
    for (const zCModelNodeInst* l : lists) {
        for (int i = 0; i < l->numNodeAnis; ++i) {
            std::uint16_t id =
                static_cast<std::uint16_t>(l->nodeAniList[i].modelAni->protoAni->GetAniID() & 0x3FFF);
            if (i == l->masterAni) id |= kMasterEntry;
            if (i == l->numNodeAnis - 1) id |= kLastEntry;
            buf.WriteWord(id);
        }
        buf.WriteFloatPacked8_8(0);
        for (int i = 0; i < l->numNodeAnis; ++i) {
            const zCModelNodeInst::zTNodeAni& e = l->nodeAniList[i];
            buf.WriteFloatPacked0_8(e.weight);
            buf.WriteFloatPacked8_8(e.weightSpeed);
            buf.WriteByte(static_cast<std::uint8_t>(e.blendState));
        }
    }
}

int zCModel::psb_ReadAniBlock(zCBuffer& buf, int withFading, zCModelAniActive* rec) {
    const std::uint16_t id = buf.ReadWord();
    zCModelAni* ani = GetAniFromAniID(id & 0x7FFF);
    *rec = zCModelAniActive{};
    // The record has been reset before this test, so an unknown id leaves the pool entry free.
    if (!ani || buf.HasError()) return 0;
    rec->protoAni = ani;
    // Without an attachment a restored record draws no random animations, and stopping it fades
    // none.
    rec->randAniAttach = nullptr;
    rec->freezeBlocker = 0;
    rec->nextAni = FollowerOf(ani);
    float frame = buf.ReadFloat();
    // Not-a-number would pass through the clamp below unchanged, because its comparisons are
    // false.
    if (!std::isfinite(frame)) frame = 0;
    rec->advanceDir = frame < 0 ? -1 : 1;
    frame = std::fabs(frame);
    if (!(id & kShortForm)) {
        // -2060.5 has become reverse and 2060.5 by now; taking off the mark leaves frame 12.5. The
        // id is read even if it turns out to be unknown, so that the following fields stay
        // aligned.
        if (frame >= kFollowerMark) {
            rec->pendingNextAni = GetAniFromAniID(buf.ReadWord());
            frame -= kFollowerMark;
        }
        rec->actAniEvent = std::clamp(int(buf.ReadByte()), 0, std::max(0, ani->numAniEvents));
    }
    // The upper bound is the frame a reverse start uses, 9.9999 for 10 frames.
    rec->actFrame = std::clamp(frame, 0.0f, float(std::max(0, ani->numFrames - 1)) + 0.9999f);
    if (withFading) rec->isFadingOut = buf.ReadByte() ? 1 : 0;
    if (ani->flags & zMDL_ANIFLAG_MOVE) {
        zVEC3 p;
        p.x = buf.ReadFloat(), p.y = buf.ReadFloat(), p.z = buf.ReadFloat();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) p = zVEC3();
        // Equal positions keep the restored root from making a jump as its first movement.
        rec->thisRootPos = rec->lastRootPos = p;
    }
    if (ani->flags & zMDL_ANIFLAG_ROTATE) {
        zVEC3 e;
        e.x = buf.ReadFloat(), e.y = buf.ReadFloat(), e.z = buf.ReadFloat();
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) e = zVEC3();
        rec->thisRootQuat.EulerToQuat(e);
        rec->lastRootQuat = rec->thisRootQuat;
    }
    if (ani->GetAniType() == zMDL_ANI_TYPE_COMB) {
        rec->combAniX = buf.ReadFloatPacked0_8();
        rec->combAniY = buf.ReadFloatPacked0_8();
    }
    // One test at the end covers the reads above, so a block cut off in the middle is rejected as
    // a whole.
    return buf.HasError() ? 0 : 1;
}

void zCModel::UnpackStateBinary(zCBuffer& buf) {
    buf.SetMode(zBUFFER_MODE_READ);
    vobTrans = zVEC3();
    doVobRot = 0;
    // Records are referred to from the channels, the pool and the nodes' lists, so the three are
    // emptied together. It also runs on failures after reading has begun, so that no half-restored
    // state keeps playing. Unlike StopAni it runs no events.
    auto clear = [this] {
        for (int i = 0; i < numActiveAnis; ++i)
            aniChannels[i]->protoAni = nullptr;
        if (aniActivePool)
            for (int i = 0; i < kMaxActiveAnis; ++i)
                aniActivePool[i].protoAni = nullptr;
        for (int i = 0; i < kMaxActiveAnis; ++i)
            aniChannels[i] = nullptr;
        numActiveAnis = 0;
        for (zCModelNodeInst* node : nodeList)
            node->RemoveAllNodeAnis();
    };
    clear();
    const int count = buf.ReadByte();
    if (count == 0 || buf.HasError()) return;
    // Checked before the count is used as an index into the pool and the channels.
    if (count > kMaxActiveAnis) {
        zerr.Fault("D: UnpackStateBinary: more animations than a model plays: " + zSTRING(count));
        return;
    }
    if (!aniActivePool) aniActivePool = new zCModelAniActive[kMaxActiveAnis];
    if (count == 1) {
        zCModelAniActive* rec = &aniActivePool[0];
        if (!psb_ReadAniBlock(buf, 0, rec)) {
            zerr.Fault("D: UnpackStateBinary.1: ani==0");
            clear();
            return;
        }
        aniChannels[0] = rec;
        numActiveAnis = 1;
        // A state with one animation has no node lists, so the record is entered on its nodes just
        // as a normal start does.
        for (int n : rec->protoAni->nodeIndexList)
            if (n >= 0 && n < nodeList.GetNum()) nodeList[n]->AddNodeAni(rec);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (!psb_ReadAniBlock(buf, 1, &aniActivePool[i])) {
            zerr.Fault("D: UnpackStateBinary.2: ani==0");
            clear();
            return;
        }
        aniChannels[i] = &aniActivePool[i];
        numActiveAnis = i + 1;
    }
    const int configCount = buf.ReadByte();
    // cut after the animation blocks: animations without node lists would drive nothing
    if (buf.HasError()) {
        zerr.Fault("D: UnpackStateBinary: the packed state is cut off");
        clear();
        return;
    }
    if (configCount == 0) return;
    // The nodes have to be empty, because the distribution below takes a node with entries as
    // already served.
    for (zCModelNodeInst* node : nodeList)
        node->RemoveAllNodeAnis();
    for (int c = 0; c < configCount; ++c) {
        zCModelAniActive* recs[zCModelNodeInst::kMaxNodeAnis] = {};
        int n = 0, master = -1;
        // The list ends at the entry with the last-entry bit. If that bit is missing, the loop
        // still ends, because the limit on n is tested before recs is written.
        for (;;) {
            const std::uint16_t id = buf.ReadWord();
            zCModelAniActive* rec = nullptr;
            // The id is compared in 14 bits, as the writer cut it. An animation that was not among
            // the blocks read above makes the whole state invalid.
            for (int i = 0; i < numActiveAnis && !rec; ++i)
                if ((aniChannels[i]->protoAni->GetAniID() & 0x3FFF) == (id & 0x3FFF)) rec = aniChannels[i];
            if (!rec || buf.HasError() || n >= zCModelNodeInst::kMaxNodeAnis) {
                zerr.Fault("D: UnpackStateBinary.3: ani==0");
                clear();
                return;
            }
            if (id & kMasterEntry) master = n;
            recs[n++] = rec;
            if (id & kLastEntry) break;
        }
        buf.ReadFloatPacked8_8(); // reserved
        zCModelNodeInst::zTNodeAni entries[zCModelNodeInst::kMaxNodeAnis];
        for (int i = 0; i < n; ++i) {
            // The entries are first collected here and reach the nodes after the error test, so a
            // list that is cut off is not handed out.
            entries[i].modelAni = recs[i];
            entries[i].weight = buf.ReadFloatPacked0_8();
            entries[i].weightSpeed = buf.ReadFloatPacked8_8();
            entries[i].blendState = std::clamp(int(buf.ReadByte()), 0, 2);
        }
        if (buf.HasError()) {
            zerr.Fault("D: UnpackStateBinary: the packed state is cut off");
            clear();
            return;
        }
        // the list goes to every node still without entries that all its animations drive
        for (int k = 0; k < nodeList.GetNum(); ++k) {
            zCModelNodeInst* node = nodeList[k];
            // The first fitting list wins, which relies on the writer putting the longest first. k
            // is the same index that the animations' nodeIndexList uses.
            if (node->numNodeAnis > 0) continue;
            bool driven = true;
            for (int i = 0; i < n && driven; ++i)
                driven = Drives(recs[i]->protoAni, k);
            if (!driven) continue;
            for (int i = 0; i < n; ++i)
                node->nodeAniList[i] = entries[i];
            node->numNodeAnis = n;
            node->masterAni = master;
        }
    }
}
