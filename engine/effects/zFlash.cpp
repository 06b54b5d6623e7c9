/*
 * Builds a lightning flash from two root bolts and gives it fresh random shapes while it is drawn.
 * Create, or the timer check in Render, leads to Generate, which empties both bolts, lets
 * Generate_R fill the main one and fork it recursively, and then starts the secondary one at a
 * point of the main bolt, so the main bolt has to be built first. New branches do not have the
 * flash's texture yet, so SetTexture has to follow every Generate. The end points and the spread
 * are stored for the later rounds.
 */
#include "engine/effects/zFlash.h"

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/zVob.h"

#include <cmath>

namespace {

float LengthEstimate(const zVEC3& d) {
    float c[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    int big = 0;
    for (int i = 1; i < 3; ++i)
        if (c[i] > c[big]) big = i;
    return 0.9375f * c[big] + 0.375f * (c[0] + c[1] + c[2] - c[big]);
}

// 2^k + 1, k the highest set bit of n (0 for n <= 1).
int SlotsFor(int n) {
    // For n = 10 the shifts give 5, 2, 1, so k is 3 and the result 9; the smallest result is 2.
    int k = 0;
    while (n > 1) {
        n >>= 1;
        ++k;
    }
    return (1 << k) + 1;
}

int WholeOf(float v, int cap) {
    // The negated test also turns NaN into 0, and the cap below keeps the cast within the range of
    // int.
    if (!(v > 0)) return 0;
    return v >= float(cap) ? cap : int(v);
}

float Jitter(float range) {
    return float(zRand()) / float(zRAND_MAX) * 2 * range - range;
}

void SetUpRoot(zCFlash::zCBolt* bolt, float spread) {
    bolt->FreeResources();
    bolt->GetMaterial()->color.alpha = 255;
    bolt->isRoot = 1;
    bolt->depthLeft = 2;
    bolt->spread = spread;
    bolt->branchCursor = 0;
    bolt->halfWidth = 50;
}

} // namespace

// ---- zCFlash::zCBolt ----

zCFlash::zCBolt::zCBolt(int root) : isRoot(root) {}

zCFlash::zCBolt::~zCBolt() {
    zCBolt::FreeResources();
}

void zCFlash::zCBolt::FreeResources() {
    zCPolyStrip::FreeResources();
    for (int i = 0; i < branchList.GetNum(); ++i) {
        branchList[i]->FreeResources();
        branchList[i]->Release();
    }
    branchList.DeleteList();
}

int zCFlash::zCBolt::Render(zTRenderContext& ctx) {
    zCPolyStrip::Render(ctx);
    for (int i = 0; i < branchList.GetNum(); ++i)
        branchList[i]->Render(ctx);
    return 1;
}

void zCFlash::zCBolt::SetTexture(const zSTRING& name) {
    GetMaterial()->SetTexture(name);
    for (int i = 0; i < branchList.GetNum(); ++i)
        branchList[i]->SetTexture(name);
}

void zCFlash::zCBolt::Generate_R(const zVEC3& a, const zVEC3& b, int level) {
    const float len = LengthEstimate(b - a);
    // One slot per 125 units, rounded down to a power of two, plus one: an estimate of 1000 gives
    // 8 and so 9 slots, 999 gives 7 and so 5.
    AllocateResources(SlotsFor(WholeOf(len * 0.008f, 1 << 30)));
    alignMode = zALIGN_STRIP;
    if (!isRoot) {
        // A root hands its 2 on undiminished, so its branches continue with 1, while their own
        // branches reach 0 and end here without points.
        if (--depthLeft <= 0) return;
        // Level 1 gets 20 / 3, about 6.7; deeper levels would get thinner, down to the floor of 3.
        const float w = level > 0 ? 20.0f / (3.0f * float(level)) : 20.0f;
        halfWidth = w > 3.0f ? w : 3.0f;
        GetMaterial()->color.alpha = 165;
    }
    const zVEC3 e(b.x + Jitter(100), b.y + Jitter(100), b.z + Jitter(100));
    GenerateCPLightning0(a, e, spread);

    const int used = numUsed;
    if (used <= 0) return;
    const int branches = isRoot ? used - 1 : zRand() % 6;
    zVEC3 dir = b - a;
    dir.NormalizeSafe();
    for (int i = 0; i < branches; ++i) {
        auto* branch = new zCBolt(0);
        branch->depthLeft = depthLeft;
        branch->spread = 0.4f;
        int slot;
        // The cursor starts at 0 and is advanced first, so a root's used - 1 branches sit on slots
        // 1 to used - 1, one each.
        if (isRoot) {
            if (++branchCursor >= used) branchCursor = 0;
            slot = branchCursor;
        } else {
            slot = (zRand() % used + firstSlot) % used;
        }
        const zVEC3 p = centerList[slot];
        // A fifteenth of the parent's length along the line from a to b, without the end's jitter,
        // plus -5 to 4 units of noise per axis.
        const zVEC3 q = p + dir * (len / 15.0f) +
                        zVEC3(float(zRand() % 10 - 5), float(zRand() % 10 - 5), float(zRand() % 10 - 5));
        branch->Generate_R(p, q, level + 1);
        // The list takes over the reference from new; FreeResources gives it back.
        branchList.Insert(branch);
    }
}

// ---- zCFlash ----

zCFlash::zCFlash() : mainBolt(new zCBolt(1)), secondBolt(new zCBolt(1)) {}

zCFlash::~zCFlash() {
    if (mainBolt) mainBolt->Release();
    if (secondBolt) secondBolt->Release();
    mainBolt = secondBolt = nullptr;
}

void zCFlash::Generate(zCBolt* bolt, const zVEC3& start, const zVEC3& end, float spreadIn) {
    SetUpRoot(bolt, spreadIn);
    startPoint = start;
    endPoint = end;
    bolt->Generate_R(start, end, 0);

    // Emptied before the check below, so a main bolt that is too short does not leave the previous
    // round's secondary bolt standing.
    SetUpRoot(secondBolt, spreadIn);
    // The secondary bolt starts 7 segments before the main bolt's end; a shorter main bolt
    // has no such point, and then there is no secondary bolt.
    const int at = bolt->numUsed - 7;
    if (at < 0) return;
    const zVEC3 a = bolt->centerList[at];
    const zVEC3 e(endPoint.x + Jitter(20), endPoint.y + Jitter(20), endPoint.z + Jitter(20));
    // Three times the main bolt's slots per unit of length. The points are generated directly, not
    // through Generate_R, so this bolt has no branches.
    secondBolt->AllocateResources(SlotsFor(WholeOf(LengthEstimate(e - a) * 0.024f, 1024)));
    secondBolt->alignMode = zCPolyStrip::zALIGN_STRIP;
    secondBolt->GenerateCPLightning0(a, e, spreadIn);
}

void zCFlash::Create(const zVEC3& start, const zVEC3& end, float spreadIn) {
    startPoint = start;
    endPoint = end;
    spread = spreadIn;
    Generate(mainBolt, start, end, spreadIn);
    mainBolt->SetTexture(textureName);
    secondBolt->SetTexture(textureName);
}

void zCFlash::SetTexture(const zSTRING& name) {
    textureName = name;
    mainBolt->SetTexture(name);
    secondBolt->SetTexture(name);
}

int zCFlash::Render(zTRenderContext& ctx) {
    age += ztimer.GetFrameTimeF() * 0.001f;
    const float now = ztimer.totalTimeFloat;
    if (now - lastGenerateTime > 70.0f) {
        lastGenerateTime = now;
        Generate(mainBolt, startPoint, endPoint, spread);
        mainBolt->SetTexture(textureName);
        secondBolt->SetTexture(textureName);
    }
    secondBolt->Render(ctx);
    mainBolt->Render(ctx);
    return 1;
}

zTBBox3D zCFlash::GetBBox3D() {
    zTBBox3D b;
    b.mins = zVEC3(-999, -999, -999);
    b.maxs = zVEC3(999, 999, 999);
    return b;
}

void zCFlash::SetVisualUsedBy(zCVob* vob) {
    if (!vob) return;
    vob->traceRayIgnored = 1;
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
}
