// The morph-mesh visual: running morph animations blended into the prototype's progressive mesh
// right before it is drawn, random animations started on their own, texture variants.

#include "engine/mesh/zMorphMesh_Instance.h"

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/render/zTexture.h"

#include <cfloat>
#include <cmath>

// Each drawing call drives the whole cycle: Render moves the running animations on by the frame
// time, rebuilds the vertex positions and hands the mesh over for drawing. StartAni keeps
// aniChannels in ascending layer order, and CalcVertPositions depends on that order because higher
// layers are mixed over lower ones. Animations belong to the prototype, so an instance owns only
// its channel entries and holds references on the prototype and its mesh. The positions are
// written into that shared mesh, so they must be rebuilt for an instance right before it is drawn.
zCLASS_DEFINITION(zCMorphMesh, zCVisualAnimate, 0, 0);

// A null prototype leaves an empty instance, which Render, GetBBox3D and the other methods accept
// by checking their pointers.
zCMorphMesh::zCMorphMesh(zCMorphMeshProto* proto) : morphProto(proto) {
    if (!proto) return;
    proto->AddRef();
    morphMesh = proto->morphRefMesh;
    if (morphMesh) {
        morphMesh->AddRef();
        for (int i = 0; i < morphMesh->numSubMeshes; ++i) {
            zCMaterial* m = morphMesh->subMeshList[i].material;
            zCTexture* t = m ? m->GetTexture() : nullptr;
            if (t && texList.Search(t) < 0) texList.InsertEnd(t);
        }
    }
}

zCMorphMesh::~zCMorphMesh() {
    for (zTMorphAniEntry* e : aniChannels)
        delete e;
    aniChannels.EmptyList();
    if (morphMesh) morphMesh->Release();
    if (morphProto) morphProto->Release();
}

zCMorphMesh* zCMorphMesh::Load(const zSTRING& name) {
    zCMorphMeshProto* proto = zCMorphMeshProto::Load(name);
    if (!proto) return nullptr;
    auto* mm = new zCMorphMesh(proto);
    // Copied per instance, so SetAlphaTestingEnabled on one instance leaves the prototype and its
    // other users unchanged.
    mm->alphaTestingEnabled = proto->alphaTestingEnabled;
    proto->Release(); // the instance holds its own
    return mm;
}

zCVisual* zCMorphMesh::LoadVisualVirtual(const zSTRING& name) const {
    return Load(name);
}

// The mesh's stored box; CalcVertPositions moves vertices without updating it.
zTBBox3D zCMorphMesh::GetBBox3D() {
    return morphMesh ? morphMesh->bbox3D : zTBBox3D{};
}

zSTRING zCMorphMesh::GetVisualName() {
    return morphProto ? morphProto->morphProtoName + ".MMS" : zSTRING();
}

std::uint32_t zCMorphMesh::GetRenderSortKey() {
    // Instances of one prototype get the same key and so sort together. The low 32 address bits
    // are used, for example 0x12345678 becomes 0xD2345678.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(morphProto)) | 0xD0000000u;
}

int zCMorphMesh::TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) {
    return morphMesh ? morphMesh->TraceRay(start, ray, flags, report) : 0;
}

const zSTRING* zCMorphMesh::GetFileExtension(int index) {
    static const zSTRING ext(".MMS");
    return index == 0 ? &ext : nullptr;
}

const zSTRING* zCMorphMesh::GetAnyAnimation() {
    if (!morphProto || morphProto->aniList.IsEmpty()) return nullptr;
    return &morphProto->aniList[0]->aniName;
}

// ---- animations ------------------------------------------------------------------------------

zCMorphMeshAni* zCMorphMesh::SearchAni(const zSTRING& name) const {
    return morphProto ? morphProto->SearchAni(name) : nullptr;
}

void zCMorphMesh::StartAni(zCMorphMeshAni* ani, float weight, float holdTime) {
    if (!ani) return;
    // A reference-shape animation takes no channel: it replaces the base positions in
    // CalcVertPositions until another one is started. StopAni and IsAniActive look only at the
    // channels and do not see it.
    if (ani->flags & zCMorphMeshAni::zMORPH_FLAG_R) {
        refAni = ani;
        return;
    }
    bool running = false;
    // Default position is the end; otherwise the new entry goes before the first higher layer,
    // behind those of its own layer.
    int at = aniChannels.GetNum();
    for (int i = 0; i < aniChannels.GetNum(); ++i) {
        zTMorphAniEntry* e = aniChannels[i];
        if (e->ani->layer > ani->layer) {
            at = i;
            break;
        }
        if (e->ani == ani) {
            if (e->phase == 2) e->phase = 0; // blends in again from where it stands
            running = true;
        } else if (e->ani->layer == ani->layer) {
            // One animation per layer stays in force; the others on it fade out while the new one
            // blends in.
            e->phase = 2;
        }
    }
    // A running animation keeps its target weight and remaining hold time; the arguments of this
    // call are not applied.
    if (running) return;
    auto* e = new zTMorphAniEntry;
    e->ani = ani;
    e->weight = 0;
    e->weightDest = weight;
    e->frame = 0, e->nextFrame = 1;
    e->blendInSpeed = ani->blendInSpeed;
    e->blendOutSpeed = ani->blendOutSpeed;
    e->holdTime = holdTime == kDefaultHoldTime ? ani->holdTime : holdTime;
    aniChannels.InsertAtPos(e, at);
}

// Removes the entry at once, without blending out; FadeOutAni is the gradual way. The first match
// is enough because StartAni never adds an animation that is already running.
void zCMorphMesh::StopAni(zCMorphMeshAni* ani) {
    for (int i = 0; i < aniChannels.GetNum(); ++i)
        if (aniChannels[i]->ani == ani) {
            delete aniChannels[i];
            aniChannels.RemoveOrderIndex(i);
            return;
        }
}

void zCMorphMesh::FadeOutAni(zCMorphMeshAni* ani) {
    for (zTMorphAniEntry* e : aniChannels)
        if (e->ani == ani) e->phase = 2;
}

int zCMorphMesh::IsAniActive(zCMorphMeshAni* ani) const {
    if (!ani) return 0;
    for (const zTMorphAniEntry* e : aniChannels)
        if (e->ani == ani) return 1;
    return 0;
}

void zCMorphMesh::AddRandAni(zCMorphMeshAni* ani, float firstTime, float firstTimeVar, float secondTime,
                             float secondTimeVar, float probFirst) {
    if (!ani) return;
    zTRandAni r;
    r.ani = ani;
    r.timer = secondTime * 2000.0f;
    r.firstTime = firstTime, r.firstTimeVar = firstTimeVar;
    r.secondTime = secondTime, r.secondTimeVar = secondTimeVar;
    r.probFirst = probFirst;
    randAniList.InsertEnd(r);
}

void zCMorphMesh::RemoveRandAni(zCMorphMeshAni* ani) {
    for (int i = 0; i < randAniList.GetNum(); ++i)
        if (randAniList[i].ani == ani) {
            randAniList.RemoveIndex(i);
            return;
        }
}

void zCMorphMesh::AdvanceAnis() {
    const float t = ztimer.GetFrameTimeF();
    for (int i = 0; i < aniChannels.GetNum();) {
        zTMorphAniEntry* e = aniChannels[i];
        zCMorphMeshAni* ani = e->ani;
        if (e->phase == 0) {
            e->weight += t * e->blendInSpeed;
            // Written as a negated comparison so that overshoot, infinity from a huge blend speed
            // and NaN all end at the target weight.
            if (!(e->weight < e->weightDest)) e->weight = e->weightDest, e->phase = 1;
        } else if (e->phase == 1) {
            if (!(ani->flags & zCMorphMeshAni::zMORPH_FLAG_L)) {
                if (e->holdTime > 0)
                    e->holdTime -= t;
                else
                    e->phase = 2;
            }
        } else {
            e->weight += t * e->blendOutSpeed;
            if (e->weight <= 0) {
                delete e;
                // The order-keeping removal preserves the layer sorting. The next entry moves to
                // index i, so i must not be increased.
                aniChannels.RemoveOrderIndex(i);
                continue;
            }
        }
        if (ani->numFrames > 1) {
            const float count = float(ani->numFrames);
            e->actFrame += t * ani->fpsRate;
            // An infinite or NaN position would make the conversion to int below undefined.
            if (!std::isfinite(e->actFrame)) e->actFrame = 0;
            // Wraps around the end: with 10 frames, 9.6 plus 1 gives 0.6, which is frame 0 blended
            // 60% towards frame 1.
            e->actFrame = std::fmod(e->actFrame, count);
            const int f = int(std::floor(e->actFrame));
            e->frameFrac = e->actFrame - float(f);
            if (!(ani->flags & zCMorphMeshAni::zMORPH_FLAG_D)) {
                e->frame = f;
                e->nextFrame = f + 1 >= ani->numFrames ? 0 : f + 1;
            } else if (f != e->frame) {
                // frames in random order: go on from the frame blended towards
                const int g = e->nextFrame;
                e->actFrame = float(g) + e->frameFrac;
                int next = g;
                for (int tries = 0; next == g && tries < 64; ++tries)
                    next = int(std::floor(float(zRand()) * count / float(zRAND_MAX)));
                // The largest random value yields exactly numFrames, hence the limit. The 64 tries
                // bound the search for a frame different from g.
                e->nextFrame = std::min(next, ani->numFrames - 1);
                e->frame = g;
            }
        }
        ++i;
    }
    // Runs after the loop, so an animation started here has weight 0 this frame and begins to
    // blend in on the next.
    ProcessRandAnis(t);
}

void zCMorphMesh::ProcessRandAnis(float ms) {
    for (zTRandAni& r : randAniList) {
        r.timer -= ms;
        if (r.timer >= 0) continue;
        StartAni(r.ani, 0.6f + float(zRand()) * 0.4f / float(zRAND_MAX), kDefaultHoldTime);
        const float roll = float(zRand()) / float(zRAND_MAX);
        // With random values from 0 to 32767 this spans -1 to 1, so a time of 2 s with variation
        // 0.5 gives 1500 to 2500 ms.
        const float var = (float(zRand()) - 16383.5f) * 2.0f / float(zRAND_MAX);
        r.timer = roll < r.probFirst ? (r.firstTime + var * r.firstTimeVar) * 1000.0f
                                     : (r.secondTime + var * r.secondTimeVar) * 1000.0f;
        break; // the later entries wait for the next frame
    }
}

void zCMorphMesh::CalcVertPositions() {
    if (!morphMesh || !morphProto) return;
    const int numPos = morphMesh->posList.GetNum();
    for (int i = 0; i < numPos; ++i)
        morphMesh->posList[i] = zVEC3(0, 0, 0);
    const float pi = 3.14159265f;
    for (const zTMorphAniEntry* e : aniChannels) {
        const zCMorphMeshAni* ani = e->ani;
        // Two sine passes ease the linear weight at both ends: 0.25 becomes about 0.15 and then
        // 0.05, while 0, 0.5 and 1 stay as they are.
        const float u = (zSinApprox(e->weight * pi - pi / 2) + 1) / 2;
        const float a = (zSinApprox(u * pi - pi / 2) + 1) / 2;
        // Normally a layer replaces part of what lies below; with the S flag it is added on top.
        // For offsets 10 below and 4 here at a = 0.5, the results are 7 and 12.
        const float keep = (ani->flags & zCMorphMeshAni::zMORPH_FLAG_S) ? 1.0f : 1.0f - a;
        if (!ani->vertPosList || ani->numFrames <= 0) continue;
        const int f0 = std::clamp(e->frame, 0, ani->numFrames - 1);
        // A single-frame animation keeps its initial nextFrame of 1, which is limited to 0 here.
        const int f1 = std::clamp(e->nextFrame, 0, ani->numFrames - 1);
        for (int j = 0; j < ani->numVert; ++j) {
            const int d = ani->vertIndexList[j];
            if (d < 0 || d >= numPos) continue;
            zVEC3 v = ani->vertPosList[f0 * ani->numVert + j];
            if (ani->numFrames > 1) v = v + (ani->vertPosList[f1 * ani->numVert + j] - v) * e->frameFrac;
            morphMesh->posList[d] = morphMesh->posList[d] * keep + v * a;
        }
    }
    // The channels have summed offsets from zero, so the base shape is added last. From refAni
    // only the first frame is used, with entry i taken as position i.
    if (refAni && refAni->vertPosList) {
        for (int i = 0; i < refAni->numVert && i < numPos; ++i)
            morphMesh->posList[i] = morphMesh->posList[i] + refAni->vertPosList[i];
    } else if (morphProto->morphRefPosList) {
        for (int i = 0; i < numPos && i < morphProto->numRefPos; ++i)
            morphMesh->posList[i] = morphMesh->posList[i] + morphProto->morphRefPosList[i];
    }
}

// Only stores the frames; Render applies them to the textures before each draw, as other instances
// may have set the same textures differently.
void zCMorphMesh::SetTextureVar(int channel, int frame, const zSTRING* texNamePart) {
    if (channel < 0 || channel > 1) return;
    for (int i = 0; i < texList.GetNum() && i < 4; ++i)
        if (!texNamePart || texList[i]->GetObjectName().Search(*texNamePart) >= 0)
            texFrames[channel][i] = frame;
}

// ---- drawing ---------------------------------------------------------------------------------

int zCMorphMesh::Render(zTRenderContext& ctx) {
    return Render(ctx, nullptr, 0, 1);
}

int zCMorphMesh::Render(zTRenderContext& ctx, zCRenderLightContainer* lights, float fatness, float scale) {
    if (!morphMesh) return 0;
    zCProgMeshProto::zTLODRenderArgs args;
    // When this returns 0 nothing is drawn and the animations do not advance either.
    if (!morphMesh->CalcLODRenderArgs(ctx, args)) return 0;
    // far away the animations stand still and the positions last computed are drawn
    if (args.vertPerc > 0.5f) {
        AdvanceAnis();
        CalcVertPositions();
    }
    for (int i = 0; i < texList.GetNum() && i < 4; ++i) {
        texList[i]->SetActAniFrame(0, texFrames[0][i]);
        texList[i]->SetActAniFrame(1, texFrames[1][i]);
    }
    return morphMesh->RenderProgMesh(ctx, 3, &args, lights, fatness, scale);
}
