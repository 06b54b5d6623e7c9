// Blending: the weighted animation list of each node, the weight update, the mixing of
// rotations and of root motion, and combined animations.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/base/zTimer.h"

#include <algorithm>
#include <cmath>

namespace {

// Mixes the animations that overlap on a node and keeps their weights. Each node has a list of
// entries with one master, the newest entry of the highest layer that is not fading out; adding,
// fading and removing entries keep the master index right and set the speeds at which CalcWeights
// later moves the weights. CalcBlending then merges the rotations pair by pair, and
// CalcTransBlending does the same for the root motion of whole records. DoCombineAni works apart
// from the weights and builds one pose from a grid of animations.
constexpr float kPi = 3.1415927f;

// The cosine ease of the pairwise merge: weight share of the second entry to slerp factor.
float MergeFactor(float wa, float wb) {
    const float total = wa + wb;
    // Only the ratio counts, so weights need not add up to 1. Weights 0.75 and 0.25 give t = 0.25
    // and a factor of about 0.15; equal weights give 0.5, as do two weights of 0.
    const float t = total != 0 ? wb / total : 0.5f;
    return (std::sin(t * kPi - kPi * 0.5f) + 1.0f) * 0.5f;
}

zCQuat Slerp(float t, const zCQuat& a, const zCQuat& b) {
    zCQuat q;
    q.Slerp(t, a, b);
    return q;
}

bool IsIdentity(const zCQuat& q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

// Hamilton product a * b (x y z w).
zCQuat Mul(const zCQuat& a, const zCQuat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

} // namespace

// ---- node animation list ---------------------------------------------------------------------

int zCModelNodeInst::GetNodeAniListIndex(const zCModelAniActive* ani) const {
    for (int i = 0; i < numNodeAnis; ++i)
        if (nodeAniList[i].modelAni == ani) return i;
    // Callers take -1 as a sign that the node does not play this record.
    return -1;
}

int zCModelNodeInst::CalcMasterIndex() const {
    int best = -1;
    for (int i = 0; i < numNodeAnis; ++i) {
        const zTNodeAni& e = nodeAniList[i];
        if (e.blendState == zMDL_BLEND_STATE_FADEOUT) continue;
        // The >= lets a later entry win among equals, so the newest animation of a layer leads.
        // With nothing but fading entries, or none, the result is -1.
        if (best < 0 || e.modelAni->protoAni->layer >= nodeAniList[best].modelAni->protoAni->layer) best = i;
    }
    return best;
}

void zCModelNodeInst::FindMasterAni() {
    masterAni = CalcMasterIndex();
}

// The first entry of a node gets full weight at once, as there is nothing to blend from. A later
// one starts at 0 and, unless a higher layer leads, becomes master. When the list is full the node
// goes on without the new animation.
void zCModelNodeInst::AddNodeAni(zCModelAniActive* ani) {
    if (numNodeAnis >= kMaxNodeAnis) return;
    zTNodeAni& e = nodeAniList[numNodeAnis];
    e = zTNodeAni{};
    e.modelAni = ani;
    if (numNodeAnis == 0) {
        e.weight = 1.0f, e.weightSpeed = 0, e.blendState = zMDL_BLEND_STATE_FULL;
        masterAni = 0;
        ++numNodeAnis;
        return;
    }
    const int layer = ani->protoAni->layer;
    // With a speed of 0 the entry waits unheard until it becomes master itself; RemoveNodeAni and
    // FadeOutNodeAni then give it its blend-in speed.
    if (masterAni >= 0 && layer < nodeAniList[masterAni].modelAni->protoAni->layer) {
        // silent under a master of a higher layer
        e.weight = 0, e.weightSpeed = 0, e.blendState = zMDL_BLEND_STATE_FADEIN;
        ++numNodeAnis;
        return;
    }
    if (masterAni >= 0) {
        zTNodeAni& m = nodeAniList[masterAni];
        const int masterLayer = m.modelAni->protoAni->layer;
        if (m.blendState == zMDL_BLEND_STATE_FADEOUT) {
            zerr.Warning("D: masterAni beim Faden !");
        } else if (masterLayer < layer) {
            // A master of a lower layer is not faded out. It stays in the list and CalcWeights
            // takes its weight down as the new one rises, so it can come back when the upper layer
            // ends.
            m.weightSpeed = 0;
        } else {
            // On the same layer the new animation replaces the old one, which leaves the list once
            // its weight reaches 0.
            m.weightSpeed = m.modelAni->blendOutSpeed;
            m.blendState = zMDL_BLEND_STATE_FADEOUT;
        }
    }
    e.weight = 0, e.weightSpeed = ani->blendInSpeed, e.blendState = zMDL_BLEND_STATE_FADEIN;
    masterAni = numNodeAnis;
    ++numNodeAnis;
}

void zCModelNodeInst::RemoveNodeAni(zCModelAniActive* ani) {
    const int i = GetNodeAniListIndex(ani);
    if (i < 0) return;
    for (int k = i + 1; k < numNodeAnis; ++k)
        nodeAniList[k - 1] = nodeAniList[k];
    --numNodeAnis;
    // The entries above i have moved down by one. If the master itself left, the next best entry
    // takes over and starts to rise; if it stood above i, its index has to follow it.
    if (masterAni == i) {
        masterAni = CalcMasterIndex();
        if (masterAni >= 0)
            nodeAniList[masterAni].weightSpeed = nodeAniList[masterAni].modelAni->blendInSpeed;
    } else if (masterAni > i) {
        --masterAni;
    }
}

void zCModelNodeInst::FadeOutNodeAni(zCModelAniActive* ani) {
    const int i = GetNodeAniListIndex(ani);
    if (i < 0) return;
    nodeAniList[i].weightSpeed = ani->blendOutSpeed;
    nodeAniList[i].blendState = zMDL_BLEND_STATE_FADEOUT;
    if (masterAni == i) {
        masterAni = CalcMasterIndex();
        if (masterAni >= 0)
            nodeAniList[masterAni].weightSpeed = nodeAniList[masterAni].modelAni->blendInSpeed;
    }
}

// Passing 1 ends a fade-in, with the entry marked full. Falling below 0 stops the change but
// leaves the state alone, so CalcWeights can still recognise an entry that was fading out.
void zCModelNodeInst::AddToNodeAniWeight(int index, float delta) {
    zTNodeAni& e = nodeAniList[index];
    e.weight += delta;
    if (e.weight > 1.0f) {
        e.weight = 1.0f, e.weightSpeed = 0, e.blendState = zMDL_BLEND_STATE_FULL;
    } else if (e.weight < 0) {
        e.weight = 0, e.weightSpeed = 0;
    }
}

// ---- weights and mixing ----------------------------------------------------------------------

void zCModelNodeInst::CalcWeights(zCModel* model) {
    const float frameMs = ztimer.GetFrameTimeF();
    for (int i = 0; i < numNodeAnis;) {
        zTNodeAni& e = nodeAniList[i];
        if (e.weightSpeed != 0) {
            // the blend speeds of zero blend times are infinite: clamp the step to a full swing
            float delta = e.weightSpeed * 0.001f * model->timeScale * frameMs;
            if (!std::isfinite(delta)) delta = delta > 0 ? 2.0f : -2.0f;
            AddToNodeAniWeight(i, delta);
            // What this entry gains, the other audible entries lose in equal parts, and the
            // reverse. A delta of 0.1 with two such entries takes 0.05 from each. The master and
            // entries fading out are left out, as they follow their own speeds.
            int others = 0;
            for (int k = 0; k < numNodeAnis; ++k)
                if (k != i && k != masterAni && nodeAniList[k].weight > 0 &&
                    nodeAniList[k].blendState != zMDL_BLEND_STATE_FADEOUT)
                    ++others;
            if (others > 0)
                for (int k = 0; k < numNodeAnis; ++k)
                    if (k != i && k != masterAni && nodeAniList[k].weight > 0 &&
                        nodeAniList[k].blendState != zMDL_BLEND_STATE_FADEOUT)
                        AddToNodeAniWeight(k, -delta / float(others));
        }
        zTNodeAni& now = nodeAniList[i];
        if (now.blendState == zMDL_BLEND_STATE_FADEOUT && now.weight <= 0) {
            model->StopAni(now.modelAni); // leaves every node's list; look at index i again
            continue;
        }
        ++i;
    }
}

void zCModelNodeInst::CalcBlending(zCModel* model) {
    // Comes first because it can stop animations and shorten the list; the count is read only
    // after that.
    CalcWeights(model);
    if (numNodeAnis < 2) return;
    zCQuat q[kMaxNodeAnis];
    float w[kMaxNodeAnis];
    int n = numNodeAnis;
    for (int i = 0; i < n; ++i)
        q[i] = nodeAniList[i].quat, w[i] = nodeAniList[i].weight;
    // Merges neighbours until one rotation is left. Weights 0.5, 0.25 and 0.25 become 0.75 and
    // 0.25, then 1. Results go to the front of the same arrays, which works because m never passes
    // i.
    while (n > 1) {
        int m = 0;
        for (int i = 0; i + 1 < n; i += 2, ++m) {
            q[m] = Slerp(MergeFactor(w[i], w[i + 1]), q[i], q[i + 1]);
            w[m] = w[i] + w[i + 1];
        }
        // An odd last entry moves to the next round unchanged.
        if (n & 1) q[m] = q[n - 1], w[m] = w[n - 1], ++m;
        n = m;
    }
    q[0].QuatToMatrix4(trafo);
}

void zCModel::CalcNodeListAniBlending() {
    for (zCModelNodeInst* node : nodeList)
        node->CalcBlending(this);
}

void zCModel::CalcTransBlending() {
    // With a single record the values set directly by AdvanceAnis are already final.
    if (numActiveAnis < 2) return;
    zVEC3 t[kMaxActiveAnis];
    zCQuat q[kMaxActiveAnis];
    float w[kMaxActiveAnis];
    int n = 0;
    for (int i = 0; i < numActiveAnis; ++i) {
        const zCModelAniActive* a = aniChannels[i];
        if (a->rootWeight <= 0) continue;
        w[n] = a->rootWeight;
        // A record that does not move the vob still takes part with a zero step, so that its
        // rotation can count.
        t[n] = (a->protoAni->flags & zMDL_ANIFLAG_MOVE) ? a->thisRootPos - a->lastRootPos : zVEC3();
        zCQuat r;
        if (doVobRot && (a->protoAni->flags & zMDL_ANIFLAG_ROTATE)) {
            const zCQuat& l = a->lastRootQuat;
            r = Mul(zCQuat(-l.x, -l.y, -l.z, l.w), a->thisRootQuat);
        }
        q[n] = r;
        ++n;
    }
    if (n == 0) return;
    const zVEC3 zero;
    while (n > 1) {
        int m = 0;
        for (int i = 0; i + 1 < n; i += 2, ++m) {
            const float s = MergeFactor(w[i], w[i + 1]);
            // A zero step counts as no opinion rather than as standing still. A step of 4 next to
            // one of 0 stays 4 at any weights, so a gesture without root motion does not slow down
            // a walk.
            if (t[i] == zero)
                t[m] = t[i + 1];
            else if (t[i + 1] == zero)
                t[m] = t[i];
            else
                t[m] = t[i] + (t[i + 1] - t[i]) * s;
            if (IsIdentity(q[i]))
                q[m] = q[i + 1];
            else if (IsIdentity(q[i + 1]))
                q[m] = q[i];
            else
                q[m] = Slerp(s, q[i], q[i + 1]);
            w[m] = w[i] + w[i + 1];
        }
        if (n & 1) t[m] = t[n - 1], q[m] = q[n - 1], w[m] = w[n - 1], ++m;
        n = m;
    }
    vobTrans = t[0];
    if (doVobRot) vobRot = q[0];
}

void zCModel::GetAniMinMaxWeight(zCModelAniActive* ani, float& min, float& max) {
    // The start values lie outside the range of weights, so min above max tells the caller that no
    // node plays the animation.
    min = 2.0f, max = -2.0f;
    for (zCModelNodeInst* node : nodeList) {
        if (numActiveAnis == 0 && node->numNodeAnis > 0)
            zerr.Warning("D: ((numActiveAnis==0) && (mnode->numNodeAnis>0))");
        if (node->masterAni >= node->numNodeAnis) zerr.Warning("D: masterAni: " + zSTRING(node->masterAni));
        const int i = node->GetNodeAniListIndex(ani);
        if (i < 0) continue;
        min = std::min(min, node->nodeAniList[i].weight);
        max = std::max(max, node->nodeAniList[i].weight);
    }
}

// ---- combined animations ---------------------------------------------------------------------

void zCModelAniActive::DoCombineAni(zCModel* model, int frame, int nextFrame) {
    // The result goes into the samples of the animation, not of the record. Another record
    // combining the same animation overwrites it, so the pose must be read right after this call,
    // as AdvanceAnis does.
    zCModelAni* comb = protoAni;
    if (!comb || !comb->aniSampleMatrix) return;
    const int count = comb->combAniList.GetNumInList();
    zCModelAni* sub[9] = {};
    if (count != 2 && count != 3 && count != 4 && count != 9) {
        // the prototype should have refused it; the animation keeps its last samples
        zerr.Fault("D: zModel(zCModelAniInst::CombineAni): illegal # of combineAnis: " + zSTRING(count) +
                   ", Ani:" + comb->GetAniName());
        return;
    }
    for (int i = 0; i < count; ++i) {
        sub[i] = comb->combAniList.Get(i);
        // Node j is looked up under the same index in every part, so the node counts have to
        // agree. One unfit part leaves the old samples in place.
        if (!sub[i] || !sub[i]->aniSampleMatrix || sub[i]->numNodes != comb->numNodes) return;
    }
    const float x = combAniX, y = combAniY;
    const int frames[2] = {frame, nextFrame};
    for (int pass = 0; pass < 2; ++pass) {
        const int f = frames[pass];
        // AdvanceAnis passes -1 when it does not interpolate, which ends the work after the first
        // frame.
        if (f < 0) break;
        if (f >= comb->numFrames) break;
        for (int j = 0; j < comb->numNodes; ++j) {
            zCQuat q;
            int ta = 0, tb = 1;
            float ty = y;
            auto quat = [&](int s) { return sub[s]->GetQuat(f, j); };
            if (count == 2) {
                q = Slerp(y, quat(0), quat(1));
            } else if (count == 3) {
                // Three poses lie in a row along y. At y = 0.75 the upper half applies, with ty =
                // 0.5 between poses 1 and 2.
                if (y < 0.5f)
                    ty = 2 * y, ta = 0, tb = 1;
                else
                    ty = 2 * (y - 0.5f), ta = 1, tb = 2;
                q = Slerp(ty, quat(ta), quat(tb));
            } else if (count == 4) {
                // Four poses form a square: 0 and 1 at y = 0, 2 and 3 at y = 1, with the odd ones
                // at x = 1.
                q = Slerp(x, Slerp(y, quat(0), quat(2)), Slerp(y, quat(1), quat(3)));
            } else {
                const bool lowX = x < 0.5f, lowY = y < 0.5f;
                const float xq = lowX ? 2 * x : 2 * (x - 0.5f);
                const float yq = lowY ? 2 * y : 2 * (y - 0.5f);
                // Nine poses form a grid of 3 by 3, and d is the lower corner of the square that
                // holds the point. For x = 0.75 and y = 0.25, d is 1 and poses 1, 2, 4 and 5 are
                // mixed with shares of 0.5.
                const int d = (lowX ? 0 : 1) + (lowY ? 0 : 3);
                q = Slerp(xq, Slerp(yq, quat(d), quat(d + 3)), Slerp(yq, quat(d + 1), quat(d + 4)));
                ta = d, tb = d + 1, ty = yq;
            }
            zTMdl_AniSample& out = comb->Sample(f, j);
            out.PackQuat(q);
            const int node = comb->nodeIndexList.IsValidIndex(j) ? comb->nodeIndexList[j] : -1;
            // Only a root node gets a new position. For the others just the rotation is combined.
            if (node >= 0 && node < model->nodeList.GetNum() && !model->nodeList[node]->parentNode) {
                const zVEC3 a = sub[ta]->GetTrans(f, j);
                const zVEC3 b = sub[tb]->GetTrans(f, j);
                // Set after the two reads and before packing, so that the position is packed with
                // the range of the combined animation and not that of a part.
                zTMdl_AniSample::SetSamplePosConstants(comb->samplePosRangeMin, comb->samplePosScaler);
                out.PackTrans(a + (b - a) * ty);
            }
        }
    }
}
