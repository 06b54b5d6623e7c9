// The particle effect visual: the global pool of particles, presets set and copied, the end of
// an effect, start-up and clean-up, and the effect vob hooks.
#include <algorithm>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/script/zParser.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zWorld.h"

// Manages the fixed particle pool that all effects share, and ties each effect to the preset it
// plays. Live particles hang on their effect's firstParticle and idle ones on s_globFreePart, both
// through the same next field, so a particle is on one chain at a time. An effect reads its
// settings through activeEmitter, which points to a shared preset, a private copy marked by
// ownsEmitter, or the dummy default. The registry of living effects lets the teardown of the pool
// and of the presets reach every effect before the memory goes. Effect vobs drive particle effects
// through installed hooks.
zCLASS_DEFINITION(zCParticleFX, zCVisual, 0, 0);

// Start of the pool array. Render also subtracts it from a particle's address to get the
// particle's slot number.
zSParticle* zCParticleFX::s_globPartList = nullptr;
int zCParticleFX::s_globNumPart = 0;
zSParticle* zCParticleFX::s_globFreePart = nullptr;
// Made and released together with the quad mesh, so a null test on this one stands for both in
// InitParticleFX.
zCMesh* zCParticleFX::s_partMeshTri = nullptr;
zCMesh* zCParticleFX::s_partMeshQuad = nullptr;
zCParticleFX::zCStaticPfxList zCParticleFX::s_pfxList;

namespace {
// Keeps the effects nobody sees up to date or freezes them, once per world frame.
class zCPFXPerFrameCallback : public zCWorldPerFrameCallback {
public:
    void DoWorldPerFrameCallback(zCWorld*, zCCamera*) override { zCParticleFX::s_pfxList.ProcessList(); }
};
zCPFXPerFrameCallback pfxPerFrameCallback;
} // namespace

void zCParticleFX::HostVobAddedToWorld(zCVob*, zCWorld* world) {
    if (world) world->RegisterPerFrameCallback(&pfxPerFrameCallback);
}
int zCParticleFX::s_showDebugInfo = 0;
// At 0, Render leaves at once for presets marked ambient, so it neither draws nor moves their
// particles.
int zCParticleFX::s_bAmbientPFXEnabled = 1;

namespace {
// Every living effect, so that a re-parse can move effects off presets it deletes.
zCArray<zCParticleFX*>& LiveEffects() {
    // Built on first use, so an effect constructed during static start-up can already register.
    // The list holds plain pointers: the constructor adds and the destructor removes.
    static zCArray<zCParticleFX*> list;
    return list;
}

// Every effect's particles were in the pool about to go: their trails are released and the
// effects forget them.
void DropAllParticles() {
    zCArray<zCParticleFX*>& live = LiveEffects();
    for (int i = 0; i < live.GetNum(); ++i) {
        // The particles are not pushed onto the free list, because that list disappears with the
        // pool. This must run while the pool still exists.
        for (zSParticle* p = live[i]->firstParticle; p; p = p->next) {
            if (p->trail) p->trail->Release();
            p->trail = nullptr;
        }
        live[i]->firstParticle = nullptr;
    }
}

// Makes file names and preset names comparable: "fire.pfx" and "FIRE" both lead to a search for
// FIRE.
zSTRING CutName(const zSTRING& name) {
    zSTRING n = name;
    const int dot = n.Search(".");
    if (dot >= 0) n.Delete(static_cast<unsigned>(dot));
    n.Upper();
    return n;
}

zCMesh* MakePartMesh(zCMesh* mesh, const char* materialName) {
    auto* mat = new zCMaterial(zSTRING(materialName));
    mesh->SetMaterial(mat);
    // Gives back the creation reference. The mesh's own hold keeps mat valid for the writes below.
    mat->Release();
    mesh->SetStaticLight(zCOLOR(255, 255, 255, 255));
    mesh->ResetLightDynToLightStat();
    mat->color = zCOLOR(255, 255, 255, 255);
    mat->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    return mesh;
}
} // namespace

// Must run before presets are deleted. Effects on a shared preset lose their particles and move to
// the dummy default, so that activeEmitter stays valid.
void zPFX_DetachPresets() {
    zCArray<zCParticleFX*>& live = LiveEffects();
    for (int i = 0; i < live.GetNum(); ++i) {
        zCParticleFX* fx = live[i];
        if (fx->ownsEmitter) {
            // a private copy outlives the presets, but not its link to the child preset
            fx->activeEmitter->childEmitter = nullptr;
            continue;
        }
        if (fx->activeEmitter != &zCParticleFX::s_emitterDummyDefault) {
            fx->FreeParticles();
            fx->activeEmitter = &zCParticleFX::s_emitterDummyDefault;
        }
    }
}

// Starting on the dummy default means that activeEmitter can be read before a preset is set.
zCParticleFX::zCParticleFX() : activeEmitter(&s_emitterDummyDefault) {
    bbox.mins = zVEC3(-10, -10, -10);
    bbox.maxs = zVEC3(10, 10, 10);
    marksBBox.Init();
    LiveEffects().InsertEnd(this);
}

zCParticleFX::~zCParticleFX() {
    if (ownsEmitter) delete activeEmitter;
    ownsEmitter = 0;
    activeEmitter = &s_emitterDummyDefault;
    // Hands the particles back to the shared pool; otherwise their slots would be lost to other
    // effects until the pool is rebuilt.
    FreeParticles();
    if (marks) marks->Release();
    marks = nullptr;
    if (s_pfxList.IsInList(this)) s_pfxList.RemovePfx(this);
    LiveEffects().Remove(this);
}

// ---- pool ----

void zCParticleFX::FreeParticle(zSParticle* p) {
    // The caller must have unlinked p and read its next pointer already, because next is
    // overwritten here to put p at the head of the free list.
    if (p->trail) p->trail->Release();
    p->trail = nullptr;
    p->next = s_globFreePart;
    s_globFreePart = p;
}

void zCParticleFX::FreeParticles() {
    while (firstParticle) {
        zSParticle* p = firstParticle;
        // Moves the head on before FreeParticle reuses next.
        firstParticle = p->next;
        FreeParticle(p);
    }
}

int zCParticleFX::GetNumParticles() const {
    int n = 0;
    for (zSParticle* p = firstParticle; p; p = p->next)
        ++n;
    return n;
}

int zCParticleFX::GetNumFreeParticles() {
    int n = 0;
    for (zSParticle* p = s_globFreePart; p; p = p->next)
        ++n;
    return n;
}

// Maps a draw of 0 to -1 and a draw of 32767 to 1.
float zCParticleFX::PartRand() {
    return (zRand() - 16383.5f) / 16383.5f;
}

// Can run again to rebuild the pool: living effects are emptied first, and the two part meshes are
// kept.
void zCParticleFX::InitParticleFX() {
    DropAllParticles(); // they live in the old pool
    delete[] s_globPartList;
    s_globPartList = new zSParticle[kPoolSize];
    // Links each slot to its neighbour, so the free list begins as the whole array in order.
    for (int i = 0; i < kPoolSize - 1; ++i)
        s_globPartList[i].next = &s_globPartList[i + 1];
    s_globPartList[kPoolSize - 1].next = nullptr;
    s_globFreePart = s_globPartList;
    s_globNumPart = kPoolSize;
    if (!s_partMeshTri) {
        s_partMeshTri = MakePartMesh(zCMesh::CreateTriMesh(), "Z_PART_TRI");
        s_partMeshQuad = MakePartMesh(zCMesh::CreateQuadMesh(0), "Z_PART_QUAD");
    }
    s_emitterPresetList.SetCompare(&CompareEmitterNames);
    zParticleFX_InstallEffectHooks();
    zParticleFX_InstallAIPlayerEffectLink(1);
    ParseParticleFXScript();
}

void zCParticleFX::CleanupParticleFX() {
    if (s_partMeshTri) s_partMeshTri->Release();
    if (s_partMeshQuad) s_partMeshQuad->Release();
    s_partMeshTri = s_partMeshQuad = nullptr;
    zParticleFX_InstallAIPlayerEffectLink(0);
    // Has to come before the pool is deleted. It also leaves every firstParticle null, so the
    // FreeParticles calls in zPFX_DetachPresets further down touch no deleted slot.
    DropAllParticles();
    delete[] s_globPartList;
    s_globPartList = nullptr;
    s_globFreePart = nullptr;
    s_globNumPart = 0;
    delete s_pfxParser;
    s_pfxParser = nullptr;
    // The presets are deleted next, so no effect may still point to one.
    zPFX_DetachPresets();
    for (int i = 0; i < s_emitterPresetList.GetNum(); ++i)
        delete s_emitterPresetList[i];
    s_emitterPresetList.DeleteList();
}

// ---- preset ----

void zCParticleFX::InitEmitterVars() {
    rateKeyTime = rateAccum = childTimer = shapeKeyTime = spreadStart = spreadStep = 0;
    childStarted = 0;
}

// A null preset returns 0 and keeps the current emitter. The preset must not be this effect's own
// private copy, since that is deleted before the preset is read. Particles already alive stay on
// the chain.
int zCParticleFX::SetEmitter(zCParticleEmitter* preset, int copy) {
    if (!preset) return 0;
    if (ownsEmitter) delete activeEmitter;
    ownsEmitter = 0;
    if (copy) {
        activeEmitter = new zCParticleEmitter(*preset);
        // The copy constructor takes the pointers uncounted, while the copy's destructor releases
        // them.
        activeEmitter->AddCompoundReferences();
        ownsEmitter = 1;
    } else {
        activeEmitter = preset;
    }
    InitEmitterVars();
    // A preset without rate keys and without looping begins with its output stopped. Three keys
    // without looping begin with it running.
    outputStopped = activeEmitter->rateKeysLoop == 0 && activeEmitter->rateKeyList.GetNum() == 0 ? 1 : 0;
    s_pfxList.TouchPfx(this);
    return 1;
}

int zCParticleFX::SetEmitter(const zSTRING& name, int copy) {
    return SetEmitter(SearchParticleEmitter(CutName(name)), copy);
}

// CreateParticles runs even if the preset was null; the effect then goes on with the emitter it
// had, and the result 0 tells the caller.
int zCParticleFX::SetAndStartEmitter(zCParticleEmitter* preset, int copy) {
    const int r = SetEmitter(preset, copy);
    CreateParticles();
    return r;
}

int zCParticleFX::SetAndStartEmitter(const zSTRING& name, int copy) {
    const int r = SetEmitter(name, copy);
    CreateParticles();
    return r;
}

// Live particles stay, and from here on they are drawn and moved with the dummy's settings.
void zCParticleFX::RemoveEmitter() {
    if (ownsEmitter) delete activeEmitter;
    ownsEmitter = 0;
    activeEmitter = &s_emitterDummyDefault;
}

// Restarts the key clocks and undoes an earlier stop, unless the preset has neither looping nor
// rate keys.
void zCParticleFX::RestoreEmitterOutput() {
    outputStopped = activeEmitter->rateKeysLoop == 0 && activeEmitter->rateKeyList.GetNum() == 0 ? 1 : 0;
    InitEmitterVars();
}

int zCParticleFX::CalcIsDead() {
    if (firstParticle) return 0;
    // The key time is rounded to the nearest key. With four looping keys, time 3.4 rounds to 3 and
    // the effect lives; 3.5 rounds to 4 and this test no longer keeps it alive.
    if (!outputStopped && activeEmitter->rateKeysLoop &&
        static_cast<int>(rateKeyTime + 0.5f) < activeEmitter->rateKeyList.GetNum())
        return 0;
    if (marks && marks->GetNumActive() > 0) return 0;
    return 1;
}

zCParticleFX* zCParticleFX::Load(const zSTRING& name) {
    auto* fx = new zCParticleFX();
    if (!fx->SetEmitter(SearchParticleEmitter(CutName(name)), 0)) {
        // Gives back the creation reference, so an unknown name leaves no effect behind.
        fx->Release();
        return nullptr;
    }
    fx->CreateParticles();
    return fx;
}

zCVisual* zCParticleFX::LoadVisualVirtual(const zSTRING& name) const {
    return Load(name);
}

const zSTRING* zCParticleFX::GetFileExtension(int index) {
    static const zSTRING ext(".PFX");
    return index == 0 ? &ext : nullptr;
}

// A nameless emitter gives an empty string and not a bare ".pfx". Otherwise the result can be
// passed to Load, which cuts the ending off again.
zSTRING zCParticleFX::GetVisualName() {
    if (activeEmitter->name.Length() == 0) return zSTRING();
    return activeEmitter->name + ".pfx";
}

// A host at (5, 0, 0) gets x from 4 to 6. Without a host the box sits around the origin.
void zCParticleFX::BoxAroundHost() {
    const zVEC3 p = hostVob ? hostVob->GetPositionWorld() : zVEC3(0, 0, 0);
    bbox.mins = p - zVEC3(1, 1, 1);
    bbox.maxs = p + zVEC3(1, 1, 1);
}

void zCParticleFX::BoxAroundHostOrMarks() {
    if (marks && marks->GetNumActive() > 0 && hostVob) {
        zVEC3 corners[8];
        // The marks' box is in the host's space. All eight corners are transformed because under a
        // rotation the two extreme corners alone no longer bound it.
        marks->GetBBox3D().GetCornerPoints(corners);
        bbox.Init();
        for (const zVEC3& c : corners)
            bbox.AddPoint(hostVob->GetTrafoObjToWorld() * c);
        return;
    }
    BoxAroundHost();
}

// A null vob clears the link and leaves the box as it was.
void zCParticleFX::SetVisualUsedBy(zCVob* vob) {
    hostVob = vob;
    if (!vob) return;
    vob->traceRayIgnored = 1;
    BoxAroundHost();
}

zTBBox3D zCParticleFX::GetBBox3D() {
    const zCParticleEmitter& e = *activeEmitter;
    // Widens the box for the size of the particles. With an end scale of 3 and a start size of 10
    // by 20, g is 2.4 and grow is 36. End scales up to 1.25 count as 1.
    const float g = std::max(1.0f, 0.8f * e.lookSizeEndScale);
    const float grow = g * (e.sizeStartVec.x + e.sizeStartVec.y) * 0.5f;
    zTBBox3D b = bbox;
    b.mins -= zVEC3(grow, grow, grow);
    b.maxs += zVEC3(grow, grow, grow);
    // A box whose mins exceed its maxs is still empty, and adding its corners would spoil the
    // result.
    if (marks && marksBBox.mins.x <= marksBBox.maxs.x) {
        b.AddPoint(marksBBox.mins);
        b.AddPoint(marksBBox.maxs);
    }
    return b;
}

// ---- effect vob hooks ----

void zParticleFX_InstallEffectHooks() {
    // Starts from the hooks already set, so entries not assigned below keep their values.
    zTEffectHooks h = zCEffect::S_GetHooks();
    h.pfxSetKeepAlive = [](zCVisual* v, int on) {
        // The cast gives null for other kinds of visual and for a null visual, so the hooks ignore
        // both.
        if (auto* fx = dynamic_cast<zCParticleFX*>(v)) fx->keepWhenDone = on ? 1 : 0;
    };
    h.pfxRestoreEmitterOutput = [](zCVisual* v) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(v)) fx->RestoreEmitterOutput();
    };
    h.pfxCreateParticles = [](zCVisual* v) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(v)) fx->CreateParticles();
    };
    h.pfxStopEmitterOutput = [](zCVisual* v) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(v)) fx->StopEmitterOutput();
    };
    h.pfxGetParticlePositions = [](zCVisual* v, zCArray<zVEC3>& out) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(v))
            for (zSParticle* p = fx->GetFirstParticle(); p; p = p->next)
                out.InsertEnd(p->worldPosition);
    };
    h.pfxCreate = []() -> zCVisual* { return new zCParticleFX; };
    h.pfxSetAndStartEmitter = [](zCVisual* v, const zSTRING& preset, int copy) {
        auto* fx = dynamic_cast<zCParticleFX*>(v);
        return fx ? fx->SetAndStartEmitter(preset, copy) : 0;
    };
    h.pfxSetUnderwaterOnly = [](zCVisual* v, int on) {
        if (auto* fx = dynamic_cast<zCParticleFX*>(v)) fx->underwaterOnly = on ? 1 : 0;
    };
    zCEffect::S_SetHooks(h);
    zCWorld::s_numParticlePresets = [] { return zCParticleFX::s_emitterPresetList.GetNum(); };
}
