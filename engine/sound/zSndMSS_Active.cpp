// Active sounds: handles, the sorted list and the pool of records, sample requests with the
// victim rule, the listener-distance volume, the automatic obstruction and the per-frame
// housekeeping.
#include "engine/sound/zSndMSS.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace soundlib;

namespace {

// The handles are unsigned 32-bit, so they are subtracted in 64 bits. Handles 1 and 4294967295
// give -4294967294 and sort as expected, while a 32-bit difference would wrap to 2 and reverse the
// order.
int CompareHandles(zCActiveSnd* const* a, zCActiveSnd* const* b) {
    const std::int64_t d = std::int64_t((*a)->handle) - std::int64_t((*b)->handle);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The lookup record of GetHandleIndex.
zCActiveSnd& LookupRecord() {
    // Built on first use and kept from then on, so a lookup allocates nothing. It serves only as a
    // search key and is never inserted into activeSndList.
    static zCActiveSnd* record = [] {
        auto* r = new zCActiveSnd;
        return r;
    }();
    return *record;
}

// The fraction of a millisecond is cut off, so a frame of 16.7 ms counts as 16 in the blend and
// silence timers.
int FrameTimeMs() {
    return static_cast<int>(ztimer.GetFrameTimeF());
}

// A vob stands inside when its ground polygon belongs to an indoor sector.
bool IsInside(zCVob* vob) {
    // A null vob, or one with no ground polygon under it, counts as outside.
    zCPolygon* p = vob ? vob->GetGroundPoly() : nullptr;
    return p && p->flags.sectorPoly;
}

// The result is only compared for identity, never dereferenced. Two vobs without a ground polygon
// or material both give null and so count as being in the same sector.
const void* SectorOf(zCVob* vob) {
    zCPolygon* p = vob ? vob->GetGroundPoly() : nullptr;
    return p && p->GetMaterial() ? static_cast<const void*>(p->GetMaterial()->bspSectorFront) : nullptr;
}

} // namespace

// The compare function is set before first use, because both InsertSort and Search depend on the
// order by handle. A record's handle must not change while the record is in this list.
zCArraySort<zCActiveSnd*> zCActiveSnd::activeSndList = [] {
    zCArraySort<zCActiveSnd*> list;
    list.SetCompare(&CompareHandles);
    return list;
}();
zCArray<zCActiveSnd*> zCActiveSnd::preAllocedSndList;
// Shortcut to the record released last, so that AllocNextFreeSnd can often skip its scan. It does
// not own the record.
zCActiveSnd* zCActiveSnd::nextFreeSnd = nullptr;
std::uint32_t zCActiveSnd::lastHandle = 0;
int zCActiveSnd::autoUpdate3D = 0;
int zCActiveSnd::maxChannels = 16;
int zCActiveSnd::s_statusWaitMSec = 500;

// ---- the record -----------------------------------------------------------------------------

zCActiveSnd::~zCActiveSnd() {
    Release();
    // Release has just offered this record for reuse. Without this line AllocNextFreeSnd would
    // hand out deleted memory.
    if (nextFreeSnd == this) nextFreeSnd = nullptr;
}

// Overwrites the pointers without releasing anything, so references and sample handles must be
// given up first, as Release does. Clearing allocated is what returns a record to the pool.
void zCActiveSnd::Initialize() {
    handle = 0;
    sample = nullptr;
    sample3D = nullptr;
    age = 0;
    loopType = 0;
    radius = -1.0f;
    reverbLevel = 0;
    pitchOffset = -999999.0f;
    volFactor = 1.0f;
    paramVolume = 1.0f;
    obstruction = 0;
    targetObstruction = 0;
    targetVolume = 1.0f;
    blendTime = 0;
    active = looping = ambient = is3D = allocated = 0;
    slot = 0;
    pan = 64;
    volume = 127;
    frequency = 44100;
    silentTime = 0;
    zCVob* listener = zCSndSys_MSS::GetListener();
    // With a listener in a world, a fresh record takes the current frame number, so
    // HasBeenUpdatedThisFrame answers 1 for it until the counter moves on.
    updateFrame =
        listener && listener->GetHomeWorld() ? static_cast<int>(listener->GetHomeWorld()->masterFrameCtr) : 0;
    lastPos = zVEC3(0, 0, 0);
    lastTime = 0;
    sourceVob = nullptr;
    sourceFrm = nullptr;
    sourceSnd = nullptr;
}

// Gives up the references and sample handles, then offers the record for reuse. It does not take
// the record out of activeSndList; RemoveSound does that first. sourceFrm is not reference counted
// here and is merely cleared.
void zCActiveSnd::Release() {
    if (sourceVob) sourceVob->Release();
    if (sourceSnd) sourceSnd->Release();
    sourceVob = nullptr;
    sourceSnd = nullptr;
    if (sample3D) AIL_release_3D_sample_handle(sample3D);
    if (sample) AIL_release_sample_handle(sample);
    Initialize();
    nextFreeSnd = this;
}

// Estimates the distance without a square root: 15/16 of the largest axis offset plus 3/8 of the
// other two. Offsets of 300, 400 and 0 give 400 - 25 + 75 + 37.5 = 487.5, where the exact value is
// 500. Without a listener or source vob the result is -1, which GetVolume turns into silence.
float zCActiveSnd::GetListenerDistance() const {
    zCVob* listener = zCSndSys_MSS::GetListener();
    if (!listener || !sourceVob) return -1.0f;
    const zVEC3 a = sourceVob->GetPositionWorld(), b = listener->GetPositionWorld();
    const float d[3] = {std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)};
    const float m = std::max(d[0], std::max(d[1], d[2]));
    const float rest = d[0] + d[1] + d[2] - m;
    return m - m / 16.0f + rest / 4.0f + rest / 8.0f;
}

// Stays at 0.3 of the radius up to that distance, then falls in a straight line to 0 at the
// radius. With radius 1000, a distance of 200 gives 300, 650 gives 300 * (1 - 350 / 700) = 150,
// and 1000 gives 0.
float zCActiveSnd::GetNearDistance(float d) const {
    const float inner = 0.3f * radius;
    return d > inner ? inner * (1.0f - (d - inner) / (radius - inner)) : inner;
}

float zCActiveSnd::GetVolume() {
    const float v = sourceFrm ? float(sourceFrm->actVolume) / 127.0f : 0.0f;
    // A sound that is neither 3D nor ambient has no place in the world, so the frame's own volume
    // is the answer.
    if (!is3D && !ambient) return v;
    const float dist = GetListenerDistance();
    if (dist < 0 || dist > radius) return 0;
    // Volume falls with the near distance divided by the real one; zero is handled apart to avoid
    // the division. With radius 1000 and v = 1, a distance of 650 gives 150 / 650, about 0.23,
    // while 100 gives 3 and is clamped to 1 below.
    float vol = dist == 0 ? v : v * GetNearDistance(dist) / dist;
    if (vol < 0) vol = 0;
    if (vol > 1) vol = 1;
    return vol;
}

// Only ambient sounds get the distance falloff here. For 3D sounds Miles applies it from the
// distances set on the sample, so including it would weaken them twice. The result is on the 0 to
// 127 scale, and UpdateSoundsByFrame divides it by 127 for Miles.
int zCActiveSnd::CalcListenerVolume() {
    const float base = ambient ? GetVolume() * 127.0f : float(sourceFrm ? sourceFrm->actVolume : 0);
    volume = static_cast<std::uint8_t>(static_cast<int>(base * GetVolumeFactor()));
    return volume;
}

int zCActiveSnd::HasBeenUpdatedThisFrame() {
    zCVob* listener = zCSndSys_MSS::GetListener();
    // With no listener or world there is no frame counter to compare with, and the sound is
    // reported as already updated.
    if (!listener || !listener->GetHomeWorld()) return 1;
    return updateFrame == static_cast<int>(listener->GetHomeWorld()->masterFrameCtr) ? 1 : 0;
}

namespace {

// A sample of one kind (2D or 3D) for snd: a free one, or one taken from the first quiet sound
// or else the youngest (the later of a tie), which stays in the list without it.
template <class H>
int RequestSample(zCActiveSnd* snd, H zCActiveSnd::*member, H (*takeFree)(), H (*allocate)(),
                  void (*release)(H), const char* none, const char* noneAfterRobbing) {
    if (H s = takeFree()) {
        snd->*member = s;
        return 1;
    }
    zCArraySort<zCActiveSnd*>& list = zCActiveSnd::activeSndList;
    if (list.IsEmpty()) {
        zerr.Warning(none);
        return 0;
    }
    zCActiveSnd* victim = nullptr;
    // The first entry may hold no sample of this kind; it is then only a starting age to compare
    // with, and the test after the loop deals with it.
    zCActiveSnd* candidate = list[0];
    for (zCActiveSnd* other : list) {
        if (!(other->*member)) continue;
        // The search ends at the first sound at or below 5 percent volume, whatever its age.
        if (other->GetVolume() <= 0.05f) {
            victim = other;
            break;
        }
        // Age grows by one per NewFrame pass, so a smaller value is a younger sound, and
        // long-running sounds keep their samples.
        if (other->age <= candidate->age) candidate = other;
    }
    if (!victim) victim = candidate;
    // Reached when the first entry has no such sample and is younger than every owner. With ages 2
    // (no sample), 5 and 9, neither owner replaces it, so the scan from the back takes the owner
    // with the highest handle.
    if (!(victim->*member)) {
        victim = nullptr;
        for (int i = list.GetNum() - 1; i >= 0 && !victim; --i)
            if (list[i]->*member) victim = list[i];
    }
    if (!victim) {
        zerr.Warning(none);
        return 0;
    }
    // The handle goes back to Miles before a new one is requested, since the driver may have none
    // left until then. Clearing the victim's pointer prevents a second release, and clearing
    // active starts its silence timer in NewFrame.
    release(victim->*member);
    victim->*member = nullptr;
    victim->active = 0;
    if (H s = allocate()) {
        snd->*member = s;
        return 1;
    }
    zerr.Warning(noneAfterRobbing);
    return 0;
}

} // namespace

int zCActiveSnd::RequestChannel() {
    if (is3D) return RequestChannel3D();
    // The kinds differ only in the member that holds the sample and in the functions that take,
    // allocate and release it. The lambdas capture nothing, so they convert to the plain function
    // pointers RequestSample expects.
    return RequestSample<HSAMPLE>(
        this, &zCActiveSnd::sample, [] { return zsndHandleMan.AllocSample(); },
        [] { return AIL_allocate_sample_handle(zCSndSys_MSS::GetDigitalDriverHandle()); },
        &AIL_release_sample_handle, "C: ARGLKABARGL: (zCActiveSnd::RequestChannel): no sample found",
        "C: ARGLKABARGL2: (zCActiveSnd::RequestChannel): no sample found");
}

int zCActiveSnd::RequestChannel3D() {
    const char* none = "C: ARGLKABARGL: (zCActiveSnd::RequestChannel3D): no sample3d found";
    return RequestSample<H3DPOBJECT>(
        this, &zCActiveSnd::sample3D, [] { return zsndHandleMan.Alloc3DSample(); },
        [] { return AIL_allocate_3D_sample_handle(zCSndSys_MSS::GetProviderHandle()); },
        &AIL_release_3D_sample_handle, none, none);
}

// Picks target values from the camera hint and the place of the source, then eases volFactor and
// obstruction towards them. Without an outdoor sky controller or a source vob the old targets stay
// and the blend goes on. A nonzero force puts both values on their targets at once.
void zCActiveSnd::AutoCalcObstruction(int force) {
    auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler);
    if (sky && sourceVob) {
        const int hint = sky->camLocationHint;
        const bool inside = IsInside(sourceVob);
        zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
        // These defaults mean unobstructed and apply whenever no case below matches, for example
        // with hint 1 and an inside source in the camera vob's sector.
        float obs = 0, vol = 1.0f;
        if (hint == 2 && !inside) {
            obs = 0.3f, vol = 0.7f;
        } else if (hint == 1 && !inside) {
            obs = 0.5f, vol = 0.5f;
        } else if (hint == 0 && inside) {
            obs = 0.5f, vol = 0.6f;
        } else if ((hint == 1 || hint == 2) && inside && SectorOf(sourceVob) != SectorOf(camVob)) {
            obs = 0.5f, vol = 0.5f;
        }
        // A new target restarts the one second blend from the values reached so far, so there is
        // no jump.
        if (obs != targetObstruction || vol != targetVolume) blendTime = 0;
        targetObstruction = obs;
        targetVolume = vol;
    }
    blendTime += FrameTimeMs();
    if (blendTime > 1000 || force) blendTime = 1000;
    const float pi = 3.14159265f;
    // Maps 0, 500 and 1000 ms to weights of about 0, 0.5 and 1 along a sine curve. The weight is
    // applied to what remains of the difference on each call. Going from 1 to 0.5 in steps of 250
    // ms, volFactor passes through about 0.93, 0.71 and 0.53 and then arrives at 0.5.
    const float b = (zSinApprox(float(blendTime) * 0.001f * pi - pi / 2.0f) + 1.0f) * 0.5f;
    volFactor += b * (targetVolume - volFactor);
    obstruction += b * (targetObstruction - obstruction);
}

// ---- the list and the pool ----------------------------------------------------------------

zCActiveSnd* zCActiveSnd::AllocNextFreeSnd() {
    zCActiveSnd* snd = nullptr;
    // The record released last is tried first, then the start of the pool, and only then is a new
    // one created. The caller gets a record that is not yet in activeSndList.
    if (nextFreeSnd && !nextFreeSnd->allocated) {
        snd = nextFreeSnd;
        nextFreeSnd = nullptr;
    }
    // The scan stops at 50 entries to stay short. A free record further back is reached through
    // nextFreeSnd, or once trimming in NewFrame has moved it forward.
    for (int i = 0; !snd && i < preAllocedSndList.GetNum() && i < 50; ++i)
        if (!preAllocedSndList[i]->allocated) snd = preAllocedSndList[i];
    if (!snd) {
        snd = new zCActiveSnd;
        // The pool owns this record too, so NewFrame can trim it and CleanupPreAllocedData can
        // delete it.
        preAllocedSndList.InsertEnd(snd);
    }
    if (nextFreeSnd == snd) nextFreeSnd = nullptr;
    snd->allocated = 1;
    return snd;
}

void zCActiveSnd::AddSound(zCActiveSnd* snd) {
    // The handle must be set before this call, because it decides the position in the list.
    activeSndList.InsertSort(snd);
}

// Ends the sound and returns its record to the pool. The record is reset, not deleted, so a
// pointer kept elsewhere may later refer to a different sound; a handle is the way to check.
void zCActiveSnd::RemoveSound(zCActiveSnd* snd) {
    if (!snd) return;
    if (snd->is3D && snd->sample3D) {
        if (AIL_3D_sample_status(snd->sample3D) != SMP_DONE) {
            AIL_end_3D_sample(snd->sample3D);
            zSndWaitForStatus3D(snd->sample3D, SMP_DONE, "zCActiveSnd::RemoveSound");
        }
        // Samples go to the handle manager for reuse, and the pointer is cleared so that Release
        // does not also give the handle back to Miles.
        zsndHandleMan.Free3DSample(snd->sample3D);
        snd->sample3D = nullptr;
    }
    if (snd->sample) {
        if (AIL_sample_status(snd->sample) != SMP_DONE) AIL_end_sample(snd->sample);
        zsndHandleMan.FreeSample(snd->sample);
        snd->sample = nullptr;
    }
    // Trace needs sourceFrm and the list search needs the handle, so both come before Release
    // wipes the record.
    Trace(snd, false);
    const int at = GetHandleIndex(snd->handle);
    // The identity test protects the list when this record was never added, or when the search
    // finds another record with an equal handle.
    if (at >= 0 && activeSndList[at] == snd) activeSndList.RemoveOrderIndex(at);
    snd->Release();
}

int zCActiveSnd::GetHandleIndex(std::uint32_t h) {
    zCActiveSnd& key = LookupRecord();
    key.handle = h;
    // Callers take a negative result as not found.
    return activeSndList.Search(&key);
}

zCActiveSnd* zCActiveSnd::GetHandleSound(std::uint32_t h) {
    const int at = GetHandleIndex(h);
    return at >= 0 ? activeSndList[at] : nullptr;
}

int zCActiveSnd::GetHandleActive(std::uint32_t h) {
    if (h == 0) return 0;
    zCActiveSnd* snd = GetHandleSound(h);
    if (!snd) return 0;
    // A sound whose active flag is off still counts while it holds a sample.
    return snd->active || snd->sample || snd->sample3D ? 1 : 0;
}

int zCActiveSnd::GetSoundActive(zCActiveSnd* snd) {
    // Looking the handle up again detects a record that was released, since its handle is then 0.
    // The pointer itself must still refer to an existing record.
    return snd && GetHandleSound(snd->handle) == snd ? snd->active : 0;
}

int zCActiveSnd::GetFrameActive(zCSndFrame* frame) {
    for (zCActiveSnd* snd : activeSndList)
        if (snd->sourceFrm == frame && snd->active) return 1;
    return 0;
}

int zCActiveSnd::GetNum3DSamplesUsed() {
    int n = 0;
    for (zCActiveSnd* snd : activeSndList)
        n += snd->is3D && snd->sample3D ? 1 : 0;
    return n;
}

// Counts every listed sound that is not 3D and holds a sample, whether or not its ambient flag is
// set.
int zCActiveSnd::GetNumAmbientSamplesUsed() {
    int n = 0;
    for (zCActiveSnd* snd : activeSndList)
        n += !snd->is3D && snd->sample ? 1 : 0;
    return n;
}

void zCActiveSnd::RemoveSoundsByFrame(zCSndFrame* frame) {
    // Runs backwards because removal shifts later entries down. The repeated bounds test covers a
    // list that has shrunk by more than one entry.
    for (int i = activeSndList.GetNum() - 1; i >= 0; --i)
        if (i < activeSndList.GetNum() && activeSndList[i]->sourceFrm == frame) RemoveSound(activeSndList[i]);
}

void zCActiveSnd::RemoveSoundByVobSlot(zCVob* vob, int slotNr) {
    for (zCActiveSnd* snd : activeSndList)
        if (snd->sourceVob == vob && snd->slot == (slotNr & 7)) {
            RemoveSound(snd);
            // The loop must end here, since the removal has changed the list being walked. Only
            // the match with the lowest handle is removed.
            return;
        }
}

// Halts playback but keeps the position and the record, so ResumeSoundsByFrame can carry on. A
// stopped sample does not report SMP_DONE, so NewFrame does not take it for finished.
void zCActiveSnd::StopSoundsByFrame(zCSndFrame* frame) {
    for (zCActiveSnd* snd : activeSndList) {
        if (snd->sourceFrm != frame) continue;
        if (snd->is3D)
            AIL_stop_3D_sample(snd->sample3D);
        else
            AIL_stop_sample(snd->sample);
    }
}

void zCActiveSnd::ResumeSoundsByFrame(zCSndFrame* frame) {
    for (zCActiveSnd* snd : activeSndList) {
        if (snd->sourceFrm != frame) continue;
        if (snd->is3D)
            AIL_resume_3D_sample(snd->sample3D);
        else
            AIL_resume_sample(snd->sample);
    }
}

// Applies the frame's current settings to its sounds that are already listed. The pool lock is
// held from loading the wave until its data has been passed to Miles.
void zCActiveSnd::UpdateSoundsByFrame(zCSndFrame* frame) {
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    for (zCActiveSnd* snd : activeSndList) {
        if (snd->sourceFrm != frame || !frame->wave) continue;
        // Size 0 means the wave is not loaded. If loading leaves it empty, the sound keeps its old
        // settings.
        if (frame->wave->size == 0) frame->wave->CacheIn();
        if (frame->wave->size == 0 || !frame->wave->data) continue;
        frame->SetDefaultProperties();
        // Computed separately for each sound, so a pitch variance can differ between sounds of one
        // frame.
        snd->frequency = static_cast<std::uint32_t>(frame->CalcPitchVariance());
        snd->looping = frame->script.loop ? 1 : 0;
        const std::size_t bytes = static_cast<std::size_t>(frame->wave->size);
        if (snd->is3D && snd->sample3D) {
            AIL_set_3D_sample_file(snd->sample3D, frame->wave->data, bytes);
            AIL_set_3D_sample_playback_rate(snd->sample3D, static_cast<int>(snd->frequency));
            const float r = zCSndSys_MSS::RANGE_SCALE * snd->radius;
            // The inner distance uses the same 0.3 share of the radius as GetNearDistance.
            AIL_set_3D_sample_distances(snd->sample3D, r, r * 0.3f);
            AIL_set_3D_sample_volume(snd->sample3D, float(snd->CalcListenerVolume()) / 127.0f);
            AIL_set_3D_sample_loop_block(snd->sample3D, frame->script.loopStartOffset,
                                         frame->script.loopEndOffset);
            // Miles takes a loop count of 0 as endless and 1 as a single play.
            AIL_set_3D_sample_loop_count(snd->sample3D, snd->looping ? 0 : 1);
        } else if (!snd->is3D && snd->sample) {
            AIL_set_sample_file(snd->sample, frame->wave->data, bytes, 0);
            AIL_set_sample_playback_rate(snd->sample, static_cast<int>(snd->frequency));
            AIL_set_sample_volume_pan(snd->sample, float(snd->CalcListenerVolume()) / 127.0f, 64.0f / 127.0f);
            AIL_set_sample_loop_block(snd->sample, frame->script.loopStartOffset,
                                      frame->script.loopEndOffset);
            AIL_set_sample_loop_count(snd->sample, snd->looping ? 0 : 1);
        }
    }
}

void zCActiveSnd::NewFrame() {
    const int frameMs = FrameTimeMs();
    // The index moves on only when the entry stays, because RemoveSound pulls the next one into
    // its place.
    for (int i = 0; i < activeSndList.GetNum();) {
        zCActiveSnd* snd = activeSndList[i];
        const int status = snd->sample3D ? AIL_3D_sample_status(snd->sample3D)
                                         : (snd->sample ? AIL_sample_status(snd->sample) : 0);
        if ((snd->sample3D || snd->sample) && status == SMP_DONE) {
            RemoveSound(snd);
            continue;
        }
        if (!snd->active) {
            snd->silentTime += frameMs;
            // An inactive sound is retired in two steps. At 40 ms a frame the 76th silent frame
            // reaches 3040 ms and frees its sample; the next frame finds none and removes the
            // record.
            if (snd->silentTime > 3000) {
                if (snd->sample3D || snd->sample) {
                    if (snd->sample3D) {
                        if (AIL_3D_sample_status(snd->sample3D) == SMP_PLAYING)
                            AIL_stop_3D_sample(snd->sample3D);
                        AIL_release_3D_sample_handle(snd->sample3D);
                        snd->sample3D = nullptr;
                    }
                    if (snd->sample) {
                        if (AIL_sample_status(snd->sample) == SMP_PLAYING) AIL_stop_sample(snd->sample);
                        AIL_release_sample_handle(snd->sample);
                        snd->sample = nullptr;
                    }
                    ++i;
                    continue;
                }
                // An inactive looping sound loses its sample but keeps its place and handle in the
                // list.
                if (!snd->looping) {
                    RemoveSound(snd);
                    continue;
                }
            }
        }
        // RequestSample compares this count when it has to choose a victim.
        ++snd->age;
        if (autoUpdate3D && zsound) zsound->UpdateSound3D(static_cast<zTSoundHandle>(snd->handle), nullptr);
        ++i;
    }
    // Trimming starts above 100 records and goes down to 50, so a pool near the limit is not cut
    // and regrown all the time. Records in use are skipped, and the pool can stay above 50 because
    // of them.
    if (preAllocedSndList.GetNum() > 100) {
        for (int i = 0; i < preAllocedSndList.GetNum() && preAllocedSndList.GetNum() > 50;) {
            zCActiveSnd* snd = preAllocedSndList[i];
            if (snd->allocated) {
                ++i;
                continue;
            }
            // The destructor also clears nextFreeSnd if it points here.
            delete snd;
            preAllocedSndList.RemoveIndex(i); // the last record moves into its place
        }
    }
}

// Only the sign of level matters: 0.3 and 1.0 both pass -1, while 0 or less passes 0.
void zCActiveSnd::UpdateReverb(float level) {
    for (zCActiveSnd* snd : activeSndList)
        if (snd->is3D && snd->active && snd->sample3D)
            AIL_set_3D_sample_effects_level(snd->sample3D, level > 0 ? -1.0f : 0.0f);
}

void zCActiveSnd::InitPreAllocedData() {
    // Matches the 50 entries that AllocNextFreeSnd scans and the size NewFrame trims down to.
    for (int i = 0; i < 50; ++i)
        preAllocedSndList.InsertEnd(new zCActiveSnd);
}

// Deletes records without touching activeSndList, which points to records of this pool, so sounds
// have to be removed from the list beforehand.
void zCActiveSnd::CleanupPreAllocedData() {
    for (int i = preAllocedSndList.GetNum() - 1; i >= 0; --i) {
        zCActiveSnd* snd = preAllocedSndList[i];
        snd->Release();
        delete snd;
    }
    preAllocedSndList.DeleteList();
    nextFreeSnd = nullptr;
}

void zCActiveSnd::DebugInfo() {
    // Leaves early so that no strings are built when the messages would not be wanted.
    if (zerr.filter_level < 10) return;
    zERR_MESSAGE(10, 0, "C: listing active sounds");
    for (int i = 0; i < activeSndList.GetNum(); ++i) {
        zCActiveSnd* snd = activeSndList[i];
        const zSTRING file = snd->sourceFrm ? snd->sourceFrm->script.file : zSTRING();
        zSTRING line = zSTRING(i) + ": " + file + (snd->is3D ? " is a 3d sound " : " is a 2d sound ") +
                       " active:" + zSTRING(int(snd->active)) + " looping:" + zSTRING(int(snd->looping)) +
                       " radius:";
        if (snd->is3D) {
            char buf[32];
            // Nine significant digits are enough to identify a float exactly.
            std::snprintf(buf, sizeof buf, "%.9g", snd->radius);
            line += buf;
            line += " sample3D:" + zSTRING(static_cast<int>(reinterpret_cast<std::uintptr_t>(snd->sample3D)));
        } else {
            line += zSTRING(static_cast<int>(snd->radius));
            line += " sample:" + zSTRING(static_cast<int>(reinterpret_cast<std::uintptr_t>(snd->sample)));
        }
        zERR_MESSAGE(10, 0, "C: " + line);
    }
}

void zCActiveSnd::Trace(zCActiveSnd* snd, bool starting) {
    if (!zCSndSys_MSS::s_showSoundInfo || !snd || !snd->sourceFrm) return;
    zCSndFrame* frame = snd->sourceFrm;
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    zCWaveData* wave = frame->wave;
    if (!wave) return;
    // The details come from the wave's header, so logging can itself load the wave; hence the pool
    // lock above.
    if (wave->size == 0) wave->CacheIn();
    if (wave->size == 0 || !wave->info) return;
    const AILSOUNDINFO& info = *wave->info;
    const char* format = " UNKNOWN FORMAT ";
    // The codes combine bits: 1 for 16 bits, 2 for stereo and 4 for ADPCM. Code 7 is therefore 4 +
    // 2 + 1, ADPCM stereo with 16 bits.
    switch (info.format) {
    case 0:
        format = " MONO 8 BITS ";
        break;
    case 1:
        format = " MONO 16 BITS ";
        break;
    case 2:
        format = " STEREO 8 BITS ";
        break;
    case 3:
        format = " STEREO 16 BITS ";
        break;
    case 5:
        format = " ADPCM MONO 16 BITS ";
        break;
    case 7:
        format = " ADPCM STEREO 16 BITS ";
        break;
    default:
        break;
    }
    // The original rate comes from the wave data, while freq is the playback rate stored for this
    // sound, so the two can differ.
    const zSTRING line =
        zSTRING("C: ") + (starting ? "starting" : "stopping") + " wave: " + frame->script.file +
        " channels:" + zSTRING(info.channels) + " orig. rate: " + zSTRING(static_cast<int>(info.rate)) +
        " orig. bits: " + zSTRING(info.bits) + " samples: " + zSTRING(static_cast<int>(info.samples)) +
        " volume:  " + zSTRING(int(snd->volume)) + " pan: " + zSTRING(int(snd->pan)) +
        " radius:" + zSTRING(static_cast<int>(snd->radius)) + " looping: " + zSTRING(int(snd->looping)) +
        " freq: " + zSTRING(static_cast<int>(snd->frequency)) + format + (snd->is3D ? " 3D" : " AMBIENT");
    zERR_MESSAGE(10, 0, line);
}
