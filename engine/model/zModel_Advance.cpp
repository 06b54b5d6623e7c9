// The per-frame advance: events due, stepping, samples into node transforms, blending, the
// ends of animations (loops, followers, fading), root motion with its smoothing and the
// velocity ring.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/base/zTimer.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Steps the playing animations of a model and turns their samples into node transforms and one
// movement of the whole vob. AdvanceAnis samples each record at its old position, adds the step,
// has the blending mix records that overlap, and only then lets AdvanceAni settle those that ran
// past an end. Root motion goes from lastRootPos and thisRootPos of a record into vobTrans, which
// is scaled, smoothed and written to the velocity ring last. The order matters, since AdvanceAni
// rewrites the root positions that the blending reads.
zCQuat Conjugate(const zCQuat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// Hamilton product a * b (x y z w).
zCQuat Mul(const zCQuat& a, const zCQuat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

zVEC3 MulComp(const zVEC3& a, const zVEC3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// Gives a whole frame to sample: with 10 frames, 9.9999 and 12 both give 9, and -0.5 gives 0. An
// animation without frames still gives 0, so callers check that there are samples first.
int ClampFrame(const zCModelAni* ani, float f) {
    // clamped as a float first: a position far out (or not a number) never reaches the cast
    const float last = float(std::max(0, ani->numFrames - 1));
    return static_cast<int>(std::floor(std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, last)));
}

// A looping position brought back into [0, n): computed, since one step may pass the end many
// times over (a repeated subtraction would not change a position far beyond n at all).
float WrapFrame(float f, float n) {
    if (!std::isfinite(f)) return 0.0f;
    // fmod keeps the sign of f: with n = 10, 23.5 gives 3.5, while -0.5 stays -0.5 and the next
    // line makes it 9.5. n must be above 0, which AdvanceAni checks before calling.
    float w = std::fmod(f, n);
    if (w < 0) w += n;
    // A tiny negative remainder plus n can round to n itself, one past the last frame, so that
    // case becomes 0.
    return w < n ? w : 0.0f;
}

} // namespace

void zCModel::AdvanceAnis() {
    vobTrans = zVEC3();
    doVobRot = 0;
    const int frameMs = static_cast<int>(ztimer.GetFrameTime());
    const float frameF = ztimer.GetFrameTimeF();
    // The motion results are already cleared here, so a frame of 0 ms reports no movement, while
    // the events collected by the last full advance stay in the list.
    if (frameMs == 0) return;
    aniEventsThisFrame.EmptyList();

    zCWorld* world = homeVob ? homeVob->GetHomeWorld() : nullptr;
    // Sound handles are tidied and moved on odd world frames only, which halves the work. The
    // index stays put after a removal, because another handle may now be in that slot.
    if (world && (world->masterFrameCtr & 1u) && zsound) {
        for (int i = 0; i < aniSoundHandles.GetNum();) {
            const zTSoundHandle h = aniSoundHandles[i];
            if (!zsound->IsSoundActive(h)) {
                aniSoundHandles.RemoveIndex(i);
                continue;
            }
            zsound->UpdateSound3D(h);
            ++i;
        }
    }

    // A lone idle animation further than 1000 units away is neither stepped nor sampled. The count
    // is tested before aniChannels[0] is read, so an empty list is never indexed. The full pass
    // clears freezeBlocker, so a raised one forces one full pass and not more.
    const bool idleSkip = rootNodeCamDist > 1000.0f && numActiveAnis == 1 &&
                          (aniChannels[0]->protoAni->flags & zMDL_ANIFLAG_IDLE) &&
                          aniChannels[0]->freezeBlocker == 0;
    if (idleSkip) {
        isFlying = 0;
    } else {
        const bool lerpAllowed =
            isVisible && ((lerpSamples && rootNodeCamDist < 2000.0f) ||
                          (homeVob && homeVob->GetCharacterClass() == zVOB_CHAR_CLASS_PC));
        bool flying = false;
        for (int i = 0; i < numActiveAnis;) {
            zCModelAniActive* rec = aniChannels[i];
            zCModelAni* ani = rec->protoAni;
            const bool rootMotion = (ani->flags & (zMDL_ANIFLAG_MOVE | zMDL_ANIFLAG_ROTATE)) != 0;
            rec->freezeBlocker = 0;
            if (ani->flags & zMDL_ANIFLAG_FLY) flying = true;
            const float oldFrame = rec->actFrame;
            int frameIndex = static_cast<int>(oldFrame);

            DrawRandAni(rec, frameMs);
            // a random start with blend times of 0 may have stopped this record
            if (rec->protoAni != ani || i >= numActiveAnis || aniChannels[i] != rec) continue;
            DoAniEvents(rec);

            // Frames to move, from a rate per second and a time in ms: 25 fps over 16 ms gives
            // 0.4, and advanceDir makes it negative or 0. The sampling below still uses oldFrame;
            // actFrame may lie out of range until AdvanceAni settles it.
            const float step = ani->fpsRate * 0.001f * float(rec->advanceDir) * timeScale * frameF;
            rec->actFrame += step;
            rec->rootWeight = 0;
            ++i;
            if (!ani->aniSampleMatrix || ani->numFrames <= 0 || ani->numNodes <= 0) continue;
            frameIndex = std::clamp(frameIndex, 0, ani->numFrames - 1);

            // With a step of a whole frame or more, as 25 fps over 40 ms gives, the plain sample
            // is used and the cost of a second one is saved.
            bool interp = lerpAllowed && step < 1.0f && ani->numFrames > 1;
            bool wrapped = false;
            float frac = 0;
            int next = frameIndex;
            const bool selfLoop = rec->nextAni == ani;
            if (rec->advanceDir == 1) {
                frac = oldFrame - std::floor(oldFrame);
                next = frameIndex + 1;
                if (next > ani->numFrames - 1) {
                    next = 0;
                    // Only an animation that follows itself may blend its last sample into its
                    // first. Before any other follower the edge sample is held, as frame 0 of this
                    // animation will not come next.
                    if (selfLoop)
                        wrapped = true;
                    else
                        interp = false;
                }
            } else if (rec->advanceDir == -1) {
                // Backwards the share counts towards the lower frame: at 4.3 the pose is 0.7 of
                // the way from frame 4 to frame 3.
                frac = 1.0f - (oldFrame - std::floor(oldFrame));
                next = frameIndex - 1;
                if (next < 0) {
                    next = ani->numFrames - 1;
                    if (selfLoop)
                        wrapped = true;
                    else
                        interp = false;
                }
            } else {
                interp = false;
            }

            // The combined pose is written into the animation's own samples, so this has to come
            // before they are unpacked, and for both frames when interpolating.
            if (ani->GetAniType() == zMDL_ANI_TYPE_COMB)
                rec->DoCombineAni(this, frameIndex, interp ? next : -1);
            zTMdl_AniSample::SetSamplePosConstants(ani->samplePosRangeMin, ani->samplePosScaler);

            auto updateRootPos = [&](const zVEC3& t, const zVEC3& t2) {
                // Over the loop point the two samples lie at opposite ends of the path, and a mix
                // of them would throw the root back. The last step is repeated instead: last 90
                // and this 100 become 100 and 110.
                if (interp && wrapped) {
                    const zVEC3 old = rec->thisRootPos;
                    rec->thisRootPos = rec->thisRootPos + (rec->thisRootPos - rec->lastRootPos);
                    rec->lastRootPos = old;
                } else if (interp) {
                    rec->lastRootPos = rec->thisRootPos;
                    rec->thisRootPos = t + (t2 - t) * frac;
                } else {
                    rec->lastRootPos = rec->thisRootPos;
                    rec->thisRootPos = t;
                }
            };

            const int nodes = std::min<int>(ani->numNodes, ani->nodeIndexList.GetNum());
            for (int j = 0; j < nodes; ++j) {
                const int idx = ani->nodeIndexList[j];
                if (idx < 0 || idx >= nodeList.GetNum()) continue;
                zCModelNodeInst* node = nodeList[idx];
                zCQuat q, q2;
                zVEC3 t, t2;
                ani->aniSampleMatrix[frameIndex * ani->numNodes + j].Unpack(q, t);
                if (interp) ani->aniSampleMatrix[next * ani->numNodes + j].Unpack(q2, t2);
                const bool isRoot = rootMotion && !node->parentNode;

                // A node with this one animation gets its transform directly. With several, the
                // rotation only goes into the node's list entry and CalcBlending mixes the entries
                // later.
                if (node->numNodeAnis == 1 && node->nodeAniList[0].modelAni == rec) {
                    if (interp) {
                        zCQuat s;
                        s.Slerp(frac, q, q2);
                        q = s;
                    }
                    q.QuatToMatrix4(node->trafo);
                    if (!isRoot) {
                        node->trafo.SetTranslation(t);
                        continue;
                    }
                    // The root node's travel is taken out of the pose and handed to the vob
                    // through vobTrans; left in both, the model would move twice.
                    node->trafo.SetTranslation(zVEC3());
                    updateRootPos(t, t2);
                    rec->rootWeight = 1.0f;
                    rootPosLocal = rec->thisRootPos;
                    if (ani->flags & zMDL_ANIFLAG_MOVE) vobTrans = rec->thisRootPos - rec->lastRootPos;
                    if (ani->flags & zMDL_ANIFLAG_ROTATE) {
                        rec->lastRootQuat = rec->thisRootQuat;
                        rec->thisRootQuat = q;
                        // The first sample has no predecessor to turn from, so it only fixes
                        // frozenRootQuat. From the second on, the change since the last sample
                        // goes to vobRot while the node itself holds the frozen rotation.
                        if (!rec->rootQuatUnset) {
                            vobRot = Mul(Conjugate(rec->lastRootQuat), rec->thisRootQuat);
                            rec->frozenRootQuat.QuatToMatrix4(node->trafo);
                            doVobRot = 1;
                        } else {
                            rec->frozenRootQuat = q;
                            rec->rootQuatUnset = 0;
                        }
                    }
                } else {
                    const int k = node->GetNodeAniListIndex(rec);
                    if (k < 0) continue;
                    zCModelNodeInst::zTNodeAni& e = node->nodeAniList[k];
                    if (interp)
                        e.quat.Slerp(frac, q, q2);
                    else
                        e.quat = q;
                    if (!isRoot) {
                        node->trafo.SetTranslation(t);
                        continue;
                    }
                    node->trafo.SetTranslation(zVEC3());
                    updateRootPos(t, t2);
                    // CalcTransBlending skips records whose weight is 0, so one that has just
                    // begun to fade in adds no root motion yet.
                    rec->rootWeight = e.weight;
                    rootPosLocal = rec->thisRootPos;
                    if (ani->flags & zMDL_ANIFLAG_ROTATE) {
                        rec->lastRootQuat = rec->thisRootQuat;
                        rec->thisRootQuat = e.quat;
                        if (!rec->rootQuatUnset) {
                            e.quat = rec->frozenRootQuat;
                            // Only the flag is set here; the turn itself is worked out from the
                            // stored root rotations in CalcTransBlending, once all records are
                            // sampled.
                            doVobRot = 1;
                        } else {
                            rec->frozenRootQuat = e.quat;
                            rec->rootQuatUnset = 0;
                        }
                    }
                }
            }
        }
        isFlying = flying ? 1 : 0;
        // Goes before the node blending, which may stop records that have faded out; their root
        // step of this frame would then be lost from the mix.
        CalcTransBlending();
        CalcNodeListAniBlending();

        for (int i = 0; i < numActiveAnis;) {
            zCModelAniActive* rec = aniChannels[i];
            int outOfRange = 0;
            AdvanceAni(rec, outOfRange);
            if (zCModelAni* ani = rec->protoAni) {
                const float n = float(ani->numFrames);
                if (rec->actFrame >= n) {
                    rec->actFrame = n - 0.0001f;
                    zerr.Warning("D: MDL: ..warn.. actFrame beyond, ani: " + ani->GetAniName());
                } else if (rec->actFrame < 0) {
                    rec->actFrame = 0;
                    zerr.Warning("D: MDL: ..warn.. actFrame <0, ani: " + ani->GetAniName());
                }
            }
            // AdvanceAni may stop this record or start others, so the index moves on only if the
            // slot still holds the same record. Otherwise the slot is looked at again.
            if (i < numActiveAnis && aniChannels[i] == rec) ++i;
        }
        CalcModelBBox3DWorld();
        if (homeVob) homeVob->UpdateVisualDependencies();
    }

    // The distance has to be set anew before the next advance. If it is not, the model counts as
    // far away, which permits the idle skip and rules out interpolation by distance.
    rootNodeCamDist = 999999.0f;
    if (modelScaleOn) {
        rootPosLocal = MulComp(rootPosLocal, modelScale);
        vobTrans = MulComp(vobTrans, modelScale);
    }
    vobTrans = MulComp(vobTrans, aniTransScale);

    if (newAniStarted) {
        // A new animation resets the ramp to make the smoothing follow quickly at first, so a
        // change of pace shows almost at once.
        smoothRamp = 0.1f;
        newAniStarted = 0;
    }
    if (smoothRootNode && s_bSmoothRootNode && frameF != 0) {
        const float dt = timeScale * frameF * 0.001f;
        const zVEC3 d = vobTrans - vobTransSmoothed;
        const float d2 = (d * d) * 0.00001f;
        smoothRamp = std::min(smoothRamp + dt * 1.25f, 2.5f);
        // k is the weight of the new step against the smoothed one. With dt = 0.02 and small
        // changes, a ramp of 0.125 gives k = 6.4, so 86 percent of the new step is taken; at 2.5
        // it is 0.32, or 24 percent. Large jumps raise k up to four times.
        const float k = dt / (smoothRamp * 0.025f) * (4.0f * d2 + 1.0f) / (d2 + 1.0f);
        vobTransSmoothed = (vobTransSmoothed + vobTrans * k) * (1.0f / (k + 1.0f));
    } else {
        vobTransSmoothed = vobTrans;
    }
    vobTrans = vobTransSmoothed;

    // The product is the squared length, so only steps longer than 10 units are remembered as the
    // last real movement.
    if (vobTrans * vobTrans > 100.0f) lastVobTrans = vobTrans;
    velocityRingPos = (velocityRingPos + 1) & 7;
    const float span = timeScale * frameF;
    // Stored as units per second, so frames of different length can be averaged: 5 units in 20 ms
    // give 250. A time scale of 0 stores no velocity instead of dividing by 0.
    velocityRing[velocityRingPos] = span > 0 ? vobTrans * (1000.0f / span) : zVEC3();
}

void zCModel::AdvanceAni(zCModelAniActive* rec, int& outOfRange) {
    outOfRange = 0;
    zCModelAni* ani = rec->protoAni;
    if (!ani) return;
    // A pending follower takes precedence over the one the animation names itself.
    zCModelAni* follower = rec->pendingNextAni ? rec->pendingNextAni : rec->nextAni;
    const float n = float(ani->numFrames);

    // the follower starts at once when both blend times are 0, else the two cross-fade
    auto startFollower = [&]() {
        // A record already fading has been replaced, so reaching its end must not start the
        // follower as well.
        if (rec->isFadingOut) return;
        if (rec->blendOutSpeed == -FLT_MAX && follower->blendInSpeed == FLT_MAX) {
            StartAni(follower, 2);
        } else {
            FadeOutAni(rec);
            StartAni(follower, 1);
        }
    };
    auto endWithoutFollower = [&](float holdAt) {
        // With other animations playing, the record holds its last pose while its weight runs
        // down. Alone it has nothing to blend into and is stopped at once.
        if (numActiveAnis > 1) {
            rec->advanceDir = 0;
            rec->actFrame = holdAt;
            FadeOutAni(rec);
        } else {
            StopAni(rec);
        }
    };

    if (rec->actFrame >= n) {
        outOfRange = 1;
        // Fires the events left before the end. It must come before advanceDir is set to 0, which
        // DoAniEvents takes as a halt, and before the event index is set back for the next round.
        DoAniEvents(rec);
        if (follower == ani) {
            if (rec->isFadingOut) {
                rec->advanceDir = 0;
                rec->actFrame = n - 0.0001f;
            } else {
                if (n > 0) rec->actFrame = WrapFrame(rec->actFrame, n);
                rec->actAniEvent = 0;
            }
        } else if (follower) {
            rec->actFrame = n - 0.0001f;
            rec->advanceDir = 0;
            startFollower();
        } else {
            endWithoutFollower(n - 0.0001f);
        }
    } else if (rec->actFrame < 0) {
        outOfRange = 1;
        DoAniEvents(rec);
        if (follower == ani) {
            if (rec->isFadingOut) {
                rec->advanceDir = 0;
                rec->actFrame = 0;
            } else {
                if (n > 0) rec->actFrame = WrapFrame(rec->actFrame, n);
                // Running backwards, the next round begins with the last event and counts down.
                rec->actAniEvent = ani->numAniEvents - 1;
            }
        } else if (follower) {
            rec->actFrame = 0;
            rec->advanceDir = 0;
            startFollower();
        } else {
            rec->advanceDir = 0;
            rec->actFrame = 0;
            if (numActiveAnis > 1)
                FadeOutAni(rec);
            else
                StopAni(rec);
        }
    }

    if (outOfRange && n > 1 && rec->protoAni == ani && !(ani->flags & zMDL_ANIFLAG_ROOTRETURNS) &&
        ani->rootNodeIndex >= 0 && ani->aniSampleMatrix) {
        // repeat the last root step across the loop point instead of jumping back
        const zVEC3 d = rec->thisRootPos - rec->lastRootPos;
        // Prepares the next advance, which moves thisRootPos into lastRootPos. If the step was 10
        // and the wrapped frame lies at 3, thisRootPos becomes -7, so a next sample near 3 again
        // gives a step of about 10.
        rec->lastRootPos = ani->GetTrans(ClampFrame(ani, rec->actFrame), ani->rootNodeIndex);
        rec->thisRootPos = rec->lastRootPos - d;
    }
}

void zCModel::RecalcRootPosLocal(int highest) {
    // The search starts at the origin: looking for the highest, a root counts only with y above 0,
    // for the lowest only with y below 0. If none does, the result stays zero.
    rootPosLocal = zVEC3();
    for (int i = 0; i < numActiveAnis; ++i) {
        const zCModelAniActive* rec = aniChannels[i];
        const zCModelAni* ani = rec->protoAni;
        if (ani->rootNodeIndex < 0 || !ani->aniSampleMatrix || ani->numFrames <= 0) continue;
        const zVEC3 p = ani->GetTrans(ClampFrame(ani, rec->actFrame), ani->rootNodeIndex);
        if (highest ? p.y > rootPosLocal.y : p.y < rootPosLocal.y) rootPosLocal = p;
    }
    if (modelScaleOn) rootPosLocal = MulComp(rootPosLocal, modelScale);
}

zVEC3 zCModel::GetAniTransLerp(zCModelAni* ani, float progress, int nodeIndex) const {
    if (!ani || !ani->aniSampleMatrix || ani->numFrames <= 0 || nodeIndex < 0 || nodeIndex >= ani->numNodes)
        return zVEC3();
    if (ani->numFrames == 1) return MulComp(ani->GetTrans(0, nodeIndex), modelScale);
    const float f = float(ani->numFrames - 1) * progress;
    // The upper limit keeps i + 1 within the samples. With 11 frames, progress 0.25 gives f = 2.5,
    // halfway between frames 2 and 3; progress 1 gives i = 9 with a share of 1, exactly frame 10.
    const int i = std::clamp(static_cast<int>(std::floor(f)), 0, ani->numFrames - 2);
    const zVEC3 a = MulComp(ani->GetTrans(i, nodeIndex), modelScale);
    const zVEC3 b = MulComp(ani->GetTrans(i + 1, nodeIndex), modelScale);
    return a + (b - a) * (f - float(i));
}

// The mean of the eight ring entries, so a change of speed takes eight advances to show in full.
zVEC3 zCModel::GetVelocityRing() const {
    zVEC3 sum;
    for (const zVEC3& v : velocityRing)
        sum = sum + v * 0.125f;
    return sum;
}

void zCModel::ResetVelocity() {
    for (zVEC3& v : velocityRing)
        v = zVEC3();
    lastVobTrans = zVEC3();
}
