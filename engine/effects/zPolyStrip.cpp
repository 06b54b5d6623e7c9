/*
 * Keeps a trail of segments in fixed arrays used as a ring and draws it as a chain of polygons.
 * Segments enter at the newest end through the adding methods, or all at once through the
 * generators, and Render takes them away at the oldest end once their alpha has run out. Centres
 * are the master data: when an align mode is set, Render derives the edge vertices from them and
 * the active camera before drawing. Slots must be allocated first; without them the adding,
 * updating and drawing calls return without effect. firstSlot, lastSlot and numUsed describe the
 * used part of the ring and have to change together.
 */
#include "engine/effects/zPolyStrip.h"

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/world/zVob.h"

#include <cmath>

zCLASS_DEFINITION(zCPolyStrip, zCVisual, 0, 0);

zVEC3* zCPolyStrip::s_lightningCursor = nullptr;
zVEC3* zCPolyStrip::s_lightningEnd = nullptr;

namespace {

// Rounded alpha of a slot; negative counts as 0 and reports the slot dead.
int SlotAlpha(float alpha, int slot, int& dead) {
    // Rounding comes before the test, so -0.4 becomes 0 and the slot lives on, while -0.5 becomes
    // -1 and marks it dead.
    int a = int(std::lround(alpha));
    if (a < 0) {
        a = 0;
        dead = slot;
    }
    return a;
}

std::uint8_t AlphaByte(int a, float scale) {
    const long v = std::lround(float(a) * scale);
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// -1 .. 1, most often near 0.
float LightningRandom() {
    int sum = 0;
    // Each difference lies within plus or minus zRAND_MAX, so dividing the sum of six by 6 *
    // zRAND_MAX keeps the result in -1 .. 1. Summing several draws is what gathers the values
    // around 0.
    for (int i = 0; i < 6; ++i)
        sum += zRand() - zRand();
    return float(sum) / (6.0f * float(zRAND_MAX));
}

} // namespace

zCPolyStrip::zCPolyStrip() {
    bbox.Init();
    material = new zCMaterial;
    material->alphaFunc = zRND_ALPHA_FUNC_ADD;
    material->color.alpha = 255;
    material->texAniCtrl.aniFPS = 0.01f;
}

zCPolyStrip::~zCPolyStrip() {
    // The polygons were given this material, so they are deleted before the strip releases it.
    zCPolyStrip::FreeResources();
    if (material) material->Release();
    material = nullptr;
}

void zCPolyStrip::AllocateResources(int n) {
    if (n < 0) n = 0;
    numSlots = n;
    numVertices = 2 * n;
    vertexList = n > 0 ? new zCVertex[std::size_t(numVertices)] : nullptr;
    polyList = n > 0 ? new zCPolygon[std::size_t(n)] : nullptr;
    centerList = n > 0 ? new zVEC3[std::size_t(n)] : nullptr;
    alphaList = n > 0 ? new float[std::size_t(n)] : nullptr;
    const zCOLOR white(255, 255, 255, 255);
    for (int i = 0; i < n; ++i) {
        zCPolygon& p = polyList[i];
        p.AllocVerts(4);
        // The last polygon closes the ring: with n = 4, polygon 3 uses vertices 6, 7, 1 and 0.
        // Neighbouring polygons share the two vertices of a slot, so moving a slot moves both of
        // them.
        const int j = (i + 1) % n;
        p.SetVertex(0, &vertexList[2 * i]);
        p.SetVertex(1, &vertexList[2 * i + 1]);
        p.SetVertex(2, &vertexList[2 * j + 1]);
        p.SetVertex(3, &vertexList[2 * j]);
        // Corners 0 and 1 belong to slot i, corners 2 and 3 to the next slot. Render relies on
        // this order when it writes the alphas. The texture is laid once over every polygon.
        static const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
        for (int c = 0; c < 4; ++c) {
            p.feature[c]->texu = uv[c][0];
            p.feature[c]->texv = uv[c][1];
            p.feature[c]->lightStat = white;
            p.feature[c]->lightDyn = white;
        }
        p.SetMaterial(material);
        alphaList[i] = newAlpha;
        centerList[i] = zVEC3(0, 0, 0);
    }
}

void zCPolyStrip::FreeResources() {
    delete[] polyList;
    delete[] vertexList;
    delete[] centerList;
    delete[] alphaList;
    polyList = nullptr;
    vertexList = nullptr;
    centerList = nullptr;
    alphaList = nullptr;
    numSlots = numVertices = 0;
    firstSlot = lastSlot = numUsed = 0;
    lastFraction = 0;
    firstFraction = 1.0f;
    newAlpha = 255;
}

void zCPolyStrip::EmptyEffect() {
    numUsed = firstSlot = lastSlot = 0;
    lastFraction = 0;
    firstFraction = 1.0f;
    newAlpha = 255;
}

void zCPolyStrip::SetSlot(int slot, const zVEC3& edge1, const zVEC3& edge2, const zVEC3& centre) {
    vertexList[2 * slot].position = edge1;
    vertexList[2 * slot + 1].position = edge2;
    centerList[slot] = centre;
    alphaList[slot] = newAlpha;
}

void zCPolyStrip::AddSegment(const zVEC3& edge1, const zVEC3& edge2) {
    if (numUsed >= numSlots) return;
    // The first free slot follows the used ones around the ring: with 8 slots, firstSlot 6 and 3
    // used, the new segment goes to slot 1.
    const int slot = Wrap(firstSlot + numUsed);
    const zVEC3 centre = (edge1 + edge2) * 0.5f;
    SetSlot(slot, edge1, edge2, centre);
    if (!fixedBBox) bbox.AddPoint(centre);
    lastSlot = slot;
    ++numUsed;
}

void zCPolyStrip::AddSegment(const zVEC3& centre) {
    if (numUsed >= numSlots) return;
    const int slot = Wrap(firstSlot + numUsed);
    centerList[slot] = centre;
    bbox.AddPoint(centre);
    lastSlot = slot;
    ++numUsed;
}

void zCPolyStrip::AddSegmentSmart(const zVEC3& edge1, const zVEC3& edge2) {
    if (numUsed >= 2) {
        // dirNormal belongs to the slot in dirSlot and is worked out again only when another slot
        // has become the newest. While the newest one is merely replaced, the direction stays, so
        // a slow bend is measured against the original line and finally gets a new segment.
        if (lastSlot != dirSlot) {
            dirSlot = lastSlot;
            dirNormal = centerList[lastSlot] - centerList[Wrap(lastSlot - 1)];
            dirNormal.NormalizeSafe();
        }
        const zVEC3 centre = (edge1 + edge2) * 0.5f;
        zVEC3 d = centerList[lastSlot] - centre;
        d.NormalizeSafe();
        // d points back from the new centre, so going straight on gives about -1, hence the
        // absolute value. With centres (0,0,0) and (10,0,0), a new centre (20,0.5,0) gives 0.999
        // and replaces the newest slot; (20,2,0) gives 0.981 and is appended. Replacing needs no
        // free slot, so it also works on a full strip.
        if (std::fabs(d * dirNormal) > 0.995f) {
            SetSlot(lastSlot, edge1, edge2, centre);
            return;
        }
        dirNormal = d;
    }
    AddSegment(edge1, edge2);
}

void zCPolyStrip::UpdateSegment(int slot, const zVEC3& edge1, const zVEC3& edge2, const zVEC3& centre) {
    if (slot == -1) slot = lastSlot;
    // Without slots lastSlot is 0 and numSlots is 0, so -1 ends here too.
    if (slot < 0 || slot >= numSlots) return;
    SetSlot(slot, edge1, edge2, centre);
}

void zCPolyStrip::UpdateSegmentAlpha(int slot, float alpha) {
    if (slot == -1) slot = lastSlot;
    if (slot < 0 || slot >= numSlots) return;
    alphaList[slot] = alpha;
}

void zCPolyStrip::SetVisibleSegments(float start, float end) {
    if (numSlots <= 0) return;
    const float a = start * float(numSlots);
    const float b = end * float(numSlots);
    // The range is widened to whole slots and the fractions say how far Render pulls the ends back
    // in. With 8 slots, a = 1.25 and b = 5.75 give firstSlot 1 with fraction 0.25 and lastSlot 6
    // with fraction 0.25, so 6 slots are used and the drawn part runs from 1.25 to 5.75.
    firstSlot = Wrap(int(std::floor(a)));
    firstFraction = a - std::floor(a);
    lastSlot = Wrap(int(std::ceil(b)));
    lastFraction = 1.0f - (b - std::floor(b));
    numUsed = lastSlot > firstSlot ? lastSlot - firstSlot + 1 : lastSlot - firstSlot + 1 + numSlots;
    alphaList[lastSlot] = newAlpha;
}

void zCPolyStrip::CalcBBox3D() {
    if (numUsed <= 0 || numSlots <= 0) {
        bbox.mins = bbox.maxs = zVEC3(0, 0, 0);
    } else {
        bbox.Init();
        // Bounding k by numSlots as well keeps the walk to one round, since SetVisibleSegments
        // sets numUsed to numSlots + 1 when both ends fall on the same slot. The box covers
        // centres only, not the width of the strip.
        for (int k = 0, s = firstSlot; k < numUsed && k < numSlots; ++k, s = Wrap(s + 1))
            bbox.AddPoint(centerList[s]);
    }
    if (hostVob) {
        hostVob->BeginMovement();
        hostVob->SetPositionWorld(bbox.GetCenter());
        hostVob->UpdateVisualDependencies();
        hostVob->EndMovement();
    }
}

zTBBox3D zCPolyStrip::GetBBox3D() {
    if (numUsed <= 0) {
        const zVEC3 p = hostVob ? hostVob->GetPositionWorld() : zVEC3(0, 0, 0);
        bbox.mins = p;
        bbox.maxs = p + zVEC3(1, 1, 1);
    }
    return bbox;
}

void zCPolyStrip::SetVisualUsedBy(zCVob* vob) {
    hostVob = vob;
    if (vob) vob->traceRayIgnored = 1;
}

void zCPolyStrip::ProjectToSphere(const zTBSphere3D& sphere) {
    for (int k = 0, s = firstSlot; k < numUsed && k < numSlots; ++k, s = Wrap(s + 1)) {
        zVEC3 d = centerList[s] - sphere.center;
        d.NormalizeSafe();
        // Only the centres move; the edge vertices follow at the next camera alignment.
        centerList[s] = sphere.center + d * sphere.radius;
    }
}

void zCPolyStrip::AlignToCamera() {
    if (alignMode == zALIGN_NONE || !zCCamera::activeCam || numUsed <= 0 || numSlots <= 0) return;
    const zVEC3 at = zCCamera::activeCam->trafoWorldViewInv.GetAtVector();
    const int count = numUsed < numSlots ? numUsed : numSlots;
    if (alignMode == zALIGN_STRIP) {
        // One side vector, at right angles to the view direction and to the line from the oldest
        // to the newest centre, serves all slots. The strip therefore keeps parallel edges, 2 *
        // halfWidth apart.
        zVEC3 side = at ^ (centerList[lastSlot] - centerList[firstSlot]);
        side.NormalizeSafe();
        side *= halfWidth;
        for (int k = 0, s = firstSlot; k < count; ++k, s = Wrap(s + 1)) {
            vertexList[2 * s].position = centerList[s] - side;
            vertexList[2 * s + 1].position = centerList[s] + side;
        }
        return;
    }
    zVEC3 side(0, 0, 0);
    int s = firstSlot;
    for (int k = 0; k < count - 1; ++k) {
        const int j = Wrap(s + 1);
        side = at ^ (centerList[s] - centerList[j]);
        side.NormalizeSafe();
        side *= halfWidth;
        vertexList[2 * s].position = centerList[s] - side;
        vertexList[2 * s + 1].position = centerList[s] + side;
        s = j;
    }
    // The newest slot has no successor to take a direction from, so it reuses the side of the
    // segment before it.
    if (count > 1) {
        vertexList[2 * s].position = centerList[s] - side;
        vertexList[2 * s + 1].position = centerList[s] + side;
    }
}

int zCPolyStrip::Render(zTRenderContext& ctx) {
    if (numUsed < 1 || numSlots <= 0) return 0;
    // Alignment rewrites the edge vertices, so it has to come before the ends are pulled in.
    AlignToCamera();
    zCCamera* cam = zCCamera::activeCam;
    if (cam && !localBBox) cam->Activate();

    const float frameMs = ztimer.GetFrameTimeF();
    newAlpha -= frameMs * newAlphaFadeSpeed;
    if (newAlpha < 0) newAlpha = 0;

    // Pull the two ends in for this drawing only.
    const bool pulled = firstFraction != 1.0f || lastFraction != 0.0f;
    zVEC3 saved[4];
    const int fs = firstSlot, ls = lastSlot;
    if (pulled) {
        // Without an align mode the vertices keep their positions between drawings. Unless the
        // originals were put back, the pull would add up from frame to frame.
        saved[0] = vertexList[2 * fs].position;
        saved[1] = vertexList[2 * fs + 1].position;
        saved[2] = vertexList[2 * ls].position;
        saved[3] = vertexList[2 * ls + 1].position;
        const int nx = Wrap(fs + 1), pv = Wrap(ls - 1);
        for (int e = 0; e < 2; ++e) {
            zVEC3& v = vertexList[2 * fs + e].position;
            v += (vertexList[2 * nx + e].position - v) * firstFraction;
        }
        for (int e = 0; e < 2; ++e) {
            zVEC3& v = vertexList[2 * ls + e].position;
            v += (vertexList[2 * pv + e].position - v) * lastFraction;
        }
    }

    const float fade = frameMs * alphaFadeSpeed;
    const float scale = material ? float(material->color.alpha) / 255.0f : 1.0f;
    int dead = -1;
    int slot = firstSlot;
    // The loop fades the far slot of a polygon only, so the oldest slot takes its step here.
    alphaList[slot] -= fade;
    int a = SlotAlpha(alphaList[slot], slot, dead);
    const int clipFlags = ctx.clipFlags < 0 ? 63 : ctx.clipFlags;
    // The transforms made here are given back at the end: the strip's vertices (and the clip
    // corners) may be gone before the frame's reset would reach them.
    const int transformMark = zCVertexTransform::s_MemMan.Mark();
    // n used segments are joined by n - 1 polygons. The far alpha of one polygon is carried in a
    // as the near alpha of the next, so the fade runs on without a step.
    for (int k = 0; k < numUsed - 1; ++k) {
        const int next = Wrap(slot + 1);
        zCPolygon* poly = &polyList[slot];
        if (clipBelowHeight && poly->vertex[0]->position.y < minHeight) {
            slot = next;
            continue;
        }
        // The slot's alpha is scaled by the material's: 200 with a material alpha of 128 gives
        // 100.
        const std::uint8_t a01 = AlphaByte(a, scale);
        poly->feature[0]->lightStat.alpha = a01;
        poly->feature[1]->lightStat.alpha = a01;
        alphaList[next] -= fade;
        a = SlotAlpha(alphaList[next], next, dead);
        const std::uint8_t a23 = AlphaByte(a, scale);
        poly->feature[2]->lightStat.alpha = a23;
        poly->feature[3]->lightStat.alpha = a23;
        slot = next;

        // Tested after the alphas were updated, so segments age even when there is no camera or
        // renderer to draw them.
        if (!cam || !zrenderer) continue;
        if (!poly->ClipToFrustumOrUnclip(clipFlags)) continue;
        for (int c = poly->numClipVert - 1; c >= 0; --c) {
            cam->CreateVertexTransformClamp(poly->clipVert[c]);
            poly->clipFeat[c]->lightDyn = poly->clipFeat[c]->lightStat;
        }
        zrenderer->DrawPoly(poly);
    }
    zCVertexTransform::s_MemMan.Restore(transformMark);

    if (pulled) {
        vertexList[2 * fs].position = saved[0];
        vertexList[2 * fs + 1].position = saved[1];
        vertexList[2 * ls].position = saved[2];
        vertexList[2 * ls + 1].position = saved[3];
    }

    // The walk goes from oldest to newest, so dead holds the newest slot that ran out, and
    // everything older is dropped with it. That slot stays as the invisible tail end. With 8
    // slots, dead 6 and lastSlot 1, four remain: 6, 7, 0 and 1. If the newest slot itself is dead,
    // the strip becomes empty.
    if (dead >= 0) {
        if (dead == slot || dead == lastSlot) {
            firstSlot = lastSlot = numUsed = 0;
        } else {
            firstSlot = dead;
            numUsed = lastSlot > dead ? lastSlot - dead + 1 : numSlots - dead + lastSlot + 1;
        }
    }
    return 1;
}

void zCPolyStrip::Lightning0Subdivide(const zVEC3& a, const zVEC3& b, float offset, int depth) {
    if (depth <= 0) {
        // Only the end point of the finest pieces is stored, and the first half is finished before
        // the second, so the centres arrive in order along the bolt. A depth of 2 writes four
        // points: quarter, middle, three quarters and b. Outside GenerateCPLightning0 the cursor
        // is null and nothing is stored.
        if (s_lightningCursor && s_lightningCursor < s_lightningEnd) *s_lightningCursor++ = b;
        return;
    }
    zVEC3 m = (a + b) * 0.5f;
    m.x += offset * LightningRandom();
    m.y += offset * LightningRandom();
    m.z += offset * LightningRandom();
    // Halving the offset with each level gives large bends first and finer jags on top of them.
    Lightning0Subdivide(a, m, offset * 0.5f, depth - 1);
    Lightning0Subdivide(m, b, offset * 0.5f, depth - 1);
}

void zCPolyStrip::GenerateCPLightning0(const zVEC3& start, const zVEC3& end, float spread) {
    lastFraction = 0;
    firstSlot = 0;
    firstFraction = 1.0f;
    newAlpha = 255;
    if (numSlots <= 0) {
        numUsed = lastSlot = 0;
        return;
    }
    // The bolt takes 2^depth + 1 centres: all slots when numSlots - 1 is a power of two, else
    // the largest such count that fits, so the bolt always ends at `end`.
    int depth = 0;
    // With 12 slots, 11 is at least 2, 4 and 8 but not 16, so depth becomes 3 and the bolt uses 9
    // slots. A single slot holds just the start point.
    while (numSlots - 1 >= (2 << depth))
        ++depth;
    const int used = numSlots >= 2 ? (1 << depth) + 1 : 1;
    numUsed = used;
    lastSlot = used - 1;

    const zVEC3 d = end - start;
    float c[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    int big = 0;
    for (int i = 1; i < 3; ++i)
        if (c[i] > c[big]) big = i;
    // Approximates the length without a square root: (3, 4, 0) gives 3.75 + 1.125 = 4.875 where
    // the exact length is 5.
    const float estimate = 0.9375f * c[big] + 0.375f * (c[0] + c[1] + c[2] - c[big]);

    centerList[0] = start;
    if (used >= 2) {
        // Slot 0 already holds the start, so the subdivision fills from slot 1 on. It writes
        // centres only; the edges come from the camera alignment.
        s_lightningCursor = centerList + 1;
        s_lightningEnd = centerList + used;
        Lightning0Subdivide(start, end, estimate * spread, depth);
        s_lightningCursor = s_lightningEnd = nullptr;
        centerList[used - 1] = end;
    }
    CalcBBox3D();
    for (int i = 0; i < numSlots; ++i)
        alphaList[i] = 255;
}

void zCPolyStrip::GenerateCircle(const zVEC3& centre, const zVEC3& start, const zVEC3& axis) {
    firstFraction = 1.0f;
    lastFraction = 0;
    EmptyEffect();
    if (numSlots <= 0) return;
    zVEC3 d = start - centre;
    d.NormalizeSafe();
    // n is at right angles to start - centre, so turning about it carries the point round a circle
    // through start. Its length also scales the edges: they reach the full halfWidth only if axis
    // is a unit vector at right angles to start - centre.
    const zVEC3 n = d ^ axis;
    const zMAT4 rot = Alg_Rotation3D(n, 360.0f / float(numSlots));
    // SetSlot stores newAlpha, so the whole ring starts at alpha 0 and shows only after
    // UpdateSegmentAlpha has raised its slots. The value goes back to 255 below for later
    // segments.
    newAlpha = 0;
    zVEC3 p = start;
    const zVEC3 w = n * halfWidth;
    for (int i = 0; i < numSlots; ++i) {
        if (numUsed < numSlots) {
            const int slot = Wrap(firstSlot + numUsed);
            UpdateSegment(slot, p - w, p + w, p);
            if (!fixedBBox) bbox.AddPoint(p);
            lastSlot = slot;
            ++numUsed;
        }
        // Turning after the slot is stored leaves start itself in slot 0. With 36 slots each step
        // is 10 degrees.
        p = rot.Rotate(p - centre) + centre;
    }
    newAlpha = 255;
    CalcBBox3D();
}
