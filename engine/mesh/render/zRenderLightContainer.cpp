// The lights of one object: the fast path, the cached dynamic lights, the static light and the
// ambient light, the camera's light, and the prelight blend band.
#include "engine/mesh/render/zRenderLightContainer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/zTimer.h"
#include "engine/base/zTypes.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"

// Builds the list of lights for one object and hands it to the renderer or applies it to vertices
// here. CollectLights empties the list, tries the one-light fast path, then adds cached point
// lights, the static direction and ambient, and the camera's light. World data comes through
// g_link; without it no more than the fast path's light is collected. Activate must run before
// LightVertex, which reads the transformed positions and directions. The per-vob cache and the
// count of renderer slots last set are shared by all containers.
int playerLightInt = 7000;
int zCRenderLightContainer::s_numLightsLastSetup = 0;

namespace {

zCRenderLightVobLink* g_link = nullptr;

// [ENGINE] options, read on first use.
float HighLightScale() {
    // Read once per process: if the first call comes before zoptions exists, the default 1.0 stays
    // for good.
    static const float scale = zoptions ? zoptions->ReadReal("ENGINE", "zHighLightScale", 1.0f) : 1.0f;
    return scale;
}
int VobPointLight() {
    static const int on = zoptions ? zoptions->ReadBool("ENGINE", "zVobPointLight", 0) : 0;
    return on;
}

zVEC3 Rgb(const zCOLOR& c) {
    return {float(c.red), float(c.green), float(c.blue)};
}

// Caps each channel by itself, so an overbright colour can shift in hue: (510, 100, 0) becomes
// (255, 100, 0). Negative values pass through.
zVEC3 CapRgb(zVEC3 c) {
    c.x = std::min(c.x, 255.0f);
    c.y = std::min(c.y, 255.0f);
    c.z = std::min(c.z, 255.0f);
    return c;
}

// The cache's data for one vob: the element, made on first use.
struct zTDynVobLightCacheEntry {
    explicit zTDynVobLightCacheEntry(zCVob* const&) {}
    ~zTDynVobLightCacheEntry() { delete element; }
    // The entry owns its element; a copy would delete it twice.
    zTDynVobLightCacheEntry(const zTDynVobLightCacheEntry&) = delete;
    zTDynVobLightCacheEntry& operator=(const zTDynVobLightCacheEntry&) = delete;
    zCDynVobLightCacheElement* element = nullptr;
};

} // namespace

// The pool is defined before the cache, so that it outlives the cache's elements at exit.
zCMemPool<zCDynVobLightCacheElement> zCDynVobLightCacheElement::s_MemPool(8192);

namespace {
zCCache<zCVob*, zTDynVobLightCacheEntry> dynVobLightCache(512, 600);
} // namespace

zCRenderLightVobLink* zCRenderLightVobLink::S_GetActive() {
    return g_link;
}
void zCRenderLightVobLink::S_SetActive(zCRenderLightVobLink* link) {
    g_link = link;
}

// ---- Cache elements ----

void* zCDynVobLightCacheElement::operator new(std::size_t size) {
    // The pool's blocks fit exactly this class, so an object of another size, such as a derived
    // one, goes to the global heap. operator delete repeats the same size test to return the
    // memory to where it came from.
    return size == sizeof(zCDynVobLightCacheElement) ? s_MemPool.Alloc() : ::operator new(size);
}
void zCDynVobLightCacheElement::operator delete(void* p, std::size_t size) {
    if (size == sizeof(zCDynVobLightCacheElement))
        s_MemPool.Free(p);
    else
        ::operator delete(p);
}

void zCDynVobLightCacheElement::ReleaseLights() {
    for (zCVobLight*& light : vobLights) {
        if (light && g_link) g_link->ReleaseVobLight(light);
        light = nullptr;
    }
}

// Chooses up to four lights for the vob from the leaves it lies in. The old references go first,
// so a missing link or vob leaves the element empty.
void zCDynVobLightCacheElement::UpdateContents(zCVob* vob) {
    ReleaseLights();
    zCRenderLightVobLink* link = g_link;
    if (!link || !vob) return;
    link->GetLightColorDyn(vob);
    const int pointLights = VobPointLight();
    const zTBBox3D& box = link->GetBBox3DWorld(vob);
    const zVEC3 vobPos = link->GetTrafoObjToWorld(vob).GetTranslation();
    zCArray<zCVobLight*> candidates;
    zCArray<zCRenderLightContainer::zTLightScore> scores;
    const int numLeafs = link->GetNumLeafs(vob);
    for (int l = 0; l < numLeafs; l++) {
        zCBspLeaf* leaf = link->GetLeaf(vob, l);
        if (!leaf) continue;
        const int numLights = link->GetNumLeafLights(leaf);
        for (int i = 0; i < numLights; i++) {
            zCVobLight* light = link->GetLeafLight(leaf, i);
            if (!light) continue;
            zTRndVobLightInfo info;
            link->GetVobLightInfo(light, info);
            // Static lights compete for the four slots only when zVobPointLight is on.
            if (info.lightStatic && !pointLights) continue;
            zTBSphere3D sphere;
            sphere.center = info.position;
            sphere.radius = info.range;
            if (!box.IsIntersecting(sphere)) continue;
            // The same light can be listed in several of the vob's leaves; without this test it
            // could fill more than one slot.
            if (candidates.IsInList(light)) continue;
            // Distance relative to range: with rangeInv 0.001, a light 300 away scores 0.3. A
            // sphere can touch the box while its centre is farther from the vob's origin than its
            // range; that scores 1.
            float score = (info.position - vobPos).LengthApprox() * info.rangeInv;
            zClamp(score, 0.0f, 1.0f);
            // The index is taken before the light is appended, so it names the place the light is
            // about to get. Sorting then moves only the scores, and the indices stay valid.
            scores.InsertEnd({candidates.GetNum(), score});
            candidates.InsertEnd(light);
        }
    }
    if (scores.GetNum() > 1)
        std::qsort(scores.GetArray(), size_t(scores.GetNum()), sizeof(zCRenderLightContainer::zTLightScore),
                   zCRenderLightContainer::CompareLightScore);
    // Lowest scores come first after the sort. Each kept light gains a reference, given back by
    // ReleaseLights or when CollectLights_DynLights drops the slot.
    for (int i = 0; i < scores.GetNum() && i < 4; i++) {
        zCVobLight* light = candidates[scores[i].index];
        link->AddRefVobLight(light);
        vobLights[i] = light;
    }
}

// ---- Container ----

int zCRenderLightContainer::CompareLightScore(const void* a, const void* b) {
    return static_cast<const zTLightScore*>(a)->score < static_cast<const zTLightScore*>(b)->score ? -1 : 1;
}

void zCRenderLightContainer::Clear() {
    numLights = 0;
    doPrelight = 0;
    doPrelightBlend = 0;
    prelightDist = 0;
}

// Empties the cache; the next CollectLights_DynLights for a vob builds its element anew.
void zCRenderLightContainer::S_ReleaseVobLightRefs() {
    dynVobLightCache.ClearCache();
}

// Null when the list is full. The slot keeps the values of its previous use, so the caller must
// set each field that its light type needs.
zCRenderLight* zCRenderLightContainer::AddLight() {
    if (numLights >= zRENDERLIGHT_LIGHTS_MAX) return nullptr;
    return &lightList[numLights++];
}

// Returns 1 when a single light will do. The list must be empty on entry, because the results of
// AddLight are not tested. doPrelight takes precedence over bit 0 of lightFlags.
int zCRenderLightContainer::CollectLights_FastPath(const zTRenderContext& ctx) {
    if (doPrelight) {
        zCOLOR sample(255, 255, 255, 255);
        if (ctx.vob && g_link) sample = g_link->CalcLightSampleAtOrigin(ctx.vob);
        zVEC3 c = Rgb(sample) * 0.6f;
        if (playerLightInt > 100) {
            // Stands in for the camera's light as plain brightness falling with distance. With
            // 7000 and a distance of 3500, x is 127.5; a white sample gives 153 + 127.5, capped to
            // 255. Beyond 7000, x is negative and nothing is added.
            const float x = (1.0f - ctx.distVobToCam / float(playerLightInt)) * 255.0f;
            if (x >= 0) c = CapRgb(c + zVEC3(x, x, x));
        }
        zCRenderLight* l = AddLight();
        l->lightType = zLIGHT_TYPE_AMBIENT;
        l->colorDiffuse = c;
        return 1;
    }
    if (ctx.lightFlags & 1) {
        zCRenderLight* l = AddLight();
        l->lightType = zLIGHT_TYPE_DIR;
        l->colorDiffuse = zVEC3(255, 255, 255);
        l->direction = zVEC3(0.4495f, -0.866f, -0.2181f);
        l->dirIntensity = 1.0f;
        return 1;
    }
    return 0;
}

void zCRenderLightContainer::CollectLights(const zTRenderContext& ctx) {
    numLights = 0;
    doPrelightBlend = 0;
    if (CollectLights_FastPath(ctx)) {
        // A prelightDist of 0 means no blend band. Inside the band, 300 units deep, the fast light
        // stays in slot 0 and the full set is collected behind it.
        if (prelightDist != 0)
            doPrelightBlend =
                prelightDist <= ctx.distVobToCam && ctx.distVobToCam <= prelightDist + 300.0f ? 1 : 0;
        // On this return trafoObjToCam keeps its earlier value.
        if (!doPrelightBlend) return;
    }
    // Everything below reads the world's objects.
    zCRenderLightVobLink* link = g_link;
    if (!link || !ctx.vob || !ctx.cam) return;
    // The right-hand matrix applies first: object to world, then world to camera.
    trafoObjToCam = ctx.cam->GetTransform(zCAM_TRAFO_VIEW) * link->GetTrafoObjToWorld(ctx.vob);

    // The order decides who loses when the list is full: point lights go in first, then direction,
    // ambient and the camera's light. The blend below also relies on the order, as it uses the
    // first and the last entry.
    CollectLights_DynLights(ctx);
    CollectLights_StatLights(ctx);

    // The same threshold as in the fast path; it also keeps the division below away from zero.
    if (playerLightInt > 100) {
        if (zCVob* camVob = ctx.cam->connectedVob) {
            if (zCRenderLight* l = AddLight()) {
                const zMAT4& t = link->GetTrafoObjToWorld(camVob);
                l->lightType = zLIGHT_TYPE_POINT;
                l->colorDiffuse = zVEC3(255, 255, 255);
                l->range = float(playerLightInt);
                l->rangeInv = 1.0f / float(playerLightInt);
                l->position = t.GetTranslation();
                l->direction = t.GetAtVector();
            }
        }
    }

    if (doPrelightBlend && numLights >= 2) {
        // Cross-fades to the fast light. With prelightDist 1000 and distance 1150, t is 0.5: slot
        // 0 gets the colour midway between the last light and its own, the last light is removed,
        // and those between drop to half. At 1300 only slot 0 still shines, which matches the pure
        // fast path beyond the band.
        float t = (ctx.distVobToCam - prelightDist) / 300.0f;
        zClamp01(t);
        const zVEC3 last = lightList[numLights - 1].colorDiffuse;
        lightList[0].colorDiffuse = last + (lightList[0].colorDiffuse - last) * t;
        numLights--;
        for (int i = 1; i < numLights; i++)
            lightList[i].colorDiffuse *= 1.0f - t;
    }
}

void zCRenderLightContainer::CollectLights_DynLights(const zTRenderContext& ctx) {
    zCRenderLightVobLink* link = g_link;
    zTDynVobLightCacheEntry& entry = dynVobLightCache[ctx.vob];
    if (!entry.element) {
        entry.element = new zCDynVobLightCacheElement;
        entry.element->UpdateContents(ctx.vob);
    } else if (link->GetDynLightDirty(ctx.vob)) {
        entry.element->UpdateContents(ctx.vob);
    }
    // Points into the cached element, so a slot dropped here stays dropped until the next rebuild.
    zCVobLight** slots = entry.element->vobLights;
    const int pointLights = VobPointLight();
    int i = 0;
    while (i < 4 && slots[i]) {
        zTRndVobLightInfo info;
        // Only the choice of lights is cached; colour, range and position are read anew on each
        // call, so a change in them shows without a rebuild.
        link->GetVobLightInfo(slots[i], info);
        if (info.inWorld && info.refCtr > 1) {
            if (numLights >= zRENDERLIGHT_LIGHTS_MAX) return;
            zCRenderLight* l = AddLight();
            l->lightType = zLIGHT_TYPE_POINT;
            l->colorDiffuse = Rgb(info.color);
            if (pointLights && info.lightStatic) l->colorDiffuse *= 0.8f;
            l->range = info.range;
            l->rangeInv = info.rangeInv;
            l->position = info.position;
            i++;
        } else {
            // Gone from the world, or held by the cache alone: dropped, the later slots move up.
            link->ReleaseVobLight(slots[i]);
            // Closes the gap, since the loop ends at the first null slot. Dropping B from A, B, C,
            // D leaves A, C, D, null; i does not advance, so C is tested next.
            for (int k = i; k < 3; k++)
                slots[k] = slots[k + 1];
            slots[3] = nullptr;
        }
    }
}

// Gives the direction in which the light travels, in world space. The default is (0.667, -0.333,
// -0.667), of unit length because 1 + 0.25 + 1 = 2.25. It serves wherever no leaf with a static
// light position applies.
zVEC3 zCRenderLightContainer::CalcStatLightDir(const zTRenderContext& ctx) {
    zCRenderLightVobLink* link = g_link;
    const float k = Alg_SqrtInvApprox(2.25f);
    const zVEC3 def(k, -0.5f * k, -k);
    const int outdoor = ctx.world && link->GetBspTreeMode(ctx.world) == 1;
    zCPolygon* ground = link->GetGroundPoly(ctx.vob);
    if (outdoor && (!ground || !ground->flags.sectorPoly)) return def;
    if (!ctx.world) return def;
    const zVEC3 vobPos = link->GetTrafoObjToWorld(ctx.vob).GetTranslation();
    zCBspLeaf* leaf = link->FindLeaf(ctx.world, vobPos);
    if (!leaf) return def;
    const zVEC3 lightPos = link->GetLeafStaticLightPos(leaf);
    // An x of exactly -99 counts as no light position.
    if (lightPos.x == -99.0f) return def;
    const zVEC3 d = vobPos - lightPos;
    return d * Alg_SqrtInvApprox(d.Length2());
}

void zCRenderLightContainer::CollectLights_StatLights(const zTRenderContext& ctx) {
    zCRenderLightVobLink* link = g_link;
    zCVob* vob = ctx.vob;
    const zVEC3 S = Rgb(link->GetLightColorStat(vob));
    const int character = link->GetCharacterClass(vob) != 0;
    int dirFlag = 1;
    zCPolygon* ground = link->GetGroundPoly(vob);
    if (ground && ground->flags.sectorPoly && ctx.world && link->GetBspTreeMode(ctx.world) == 1) dirFlag = 0;

    const zCOLOR groundColor = link->GetLightColorStatGroundPoly(vob);
    // The weights add up to about 1.1, so a white ground gives 1.1 and needs the cap to 1.
    float g =
        (0.6522222f * groundColor.green + 0.3322222f * groundColor.red + 0.12666667f * groundColor.blue) /
        255.0f;
    g = std::min(g, 1.0f);

    if (dirFlag) {
        zVEC3 d = CalcStatLightDir(ctx);
        // A reference to the direction stored for the vob: it holds the last result, and writing
        // it back below lets the light turn gradually over several frames.
        zVEC3& L = link->GetStatLightDir(vob);
        // One minus the cosine of the angle between old and new direction: 0 when equal, 2 when
        // opposite. The test above zero protects the division.
        const float k = 1.0f - d * L;
        if (k > 0) {
            // The step grows as the gap closes. A frame time of 20 at a right angle (k = 1) gives
            // t = 0.014; at k = 0.01 it gives 1.4, clamped to 1, so the light snaps to its goal.
            float t = ztimer.GetFrameTimeF() * 0.0007f / k;
            zClamp01(t);
            const zVEC3 v = L + (d - L) * t;
            const float len = v.LengthApprox();
            // Blending nearly opposite directions can cancel out to length zero; the old direction
            // then stays.
            d = len > 0 ? v * (1.0f / len) : L;
        }
        L = d;
        if (zCRenderLight* l = AddLight()) {
            l->lightType = zLIGHT_TYPE_DIR;
            l->direction = d;
            l->dirIntensity = 1.0f;
            l->colorDiffuse = S * g * (character ? 0.6f : 0.8f);
        }
    }

    const float scale = HighLightScale();
    auto lum = [](const zVEC3& c) { return 0.587f * c.y + 0.114f * c.z + 0.299f * c.x; };
    zVEC3 ambient;
    if (ctx.lightFlags & 2) {
        // Pulsing grey light: the factor reaches 0 at a distance of 3000, and w swings between
        // about 0 and 2. For white static light and scale 1 the peak at the camera is 255 * 0.7 =
        // 178.5.
        const float f = std::max(0.0f, 1.0f - ctx.distVobToCam * 0.00033333333f);
        const float w = zSinApprox(ztimer.GetTotalTimeF() * 0.004f) + 1.0f;
        const float c = w * 0.5f * lum(S) * 0.7f * f * scale;
        ambient = zVEC3(c, c, c);
    } else if (ctx.lightFlags & 4) {
        const zCOLOR& hint = ctx.hintLightColor;
        // The hint's strength follows its alpha and the brightness of the static light: luminance
        // 255, alpha 128 and scale 1 add about half of the hint colour.
        const float k = scale * lum(S) / 255.0f * float(hint.alpha) / 255.0f;
        ambient = CapRgb((character ? S : S * 0.4f) + Rgb(hint) * k);
    } else if (VobPointLight()) {
        ambient = !dirFlag ? S * 0.15f : character ? S * g * 0.6f : S * 0.3f;
    } else {
        ambient = S * 0.4f;
    }
    if (zCRenderLight* l = AddLight()) {
        l->lightType = zLIGHT_TYPE_AMBIENT;
        l->colorDiffuse = ambient;
    }
}

// Writes only the transformed copies, so it can be called again with another matrix. Directions
// are rotated without the translation; ambient light needs neither.
void zCRenderLightContainer::Activate(const zMAT4& m) {
    for (int i = 0; i < numLights; i++) {
        zCRenderLight& l = lightList[i];
        if (l.lightType == zLIGHT_TYPE_POINT)
            l.positionLS = m * l.position;
        else if (l.lightType == zLIGHT_TYPE_DIR)
            l.directionLS = m.Rotate(l.direction);
    }
}

void zCRenderLightContainer::SetupRendererLights() {
    if (!zrenderer) return;
    // Covers the slots of the previous setup too, whichever container made it. After 5 lights, a
    // list of 2 sets slots 0 and 1 and passes null for 2 to 4; otherwise old lights would go on
    // shining.
    const int n = std::max(numLights, s_numLightsLastSetup);
    for (int i = 0; i < n; i++)
        zrenderer->SetLight(unsigned(i), i < numLights ? &lightList[i] : nullptr);
    s_numLightsLastSetup = numLights;
}

// Replaces the list with a fixed strong light and a weak one from roughly the other side. Activate
// and LightVertex do not read the position of directional lights.
void zCRenderLightContainer::CreatePrelightConfig(const zTBBox3D& box) {
    Clear();
    const zVEC3 pos = box.GetCenter() + zVEC3(300, 0, 300);
    zCRenderLight* a = AddLight();
    a->lightType = zLIGHT_TYPE_DIR;
    a->colorDiffuse = zVEC3(255, 255, 255);
    a->position = pos;
    a->direction = zVEC3(-1, -0.5f, -1) * Alg_SqrtInvApprox(2.25f);
    a->dirIntensity = 1.0f;
    zCRenderLight* b = AddLight();
    b->lightType = zLIGHT_TYPE_DIR;
    b->colorDiffuse = zVEC3(255, 255, 255);
    b->position = pos;
    b->direction = zVEC3(0.1f, 0.1f, 1.0f).Normalize();
    b->dirIntensity = 0.2f;
}

// The point and the normal must be in the space that Activate's matrix maps to, and the normal
// should have unit length.
zVEC3 zCRenderLightContainer::LightVertex(const zVEC3& p, const zVEC3& n) const {
    zVEC3 sum;
    for (int i = 0; i < numLights; i++) {
        const zCRenderLight& l = lightList[i];
        float intensity = 0;
        switch (l.lightType) {
        case zLIGHT_TYPE_POINT:
        case zLIGHT_TYPE_SPOT: {
            const float dist = (p - l.positionLS).LengthApprox();
            // Out of range adds nothing; the test for zero distance protects the division below.
            if (dist > l.range || dist <= 0) continue;
            const float cosine = ((l.positionLS - p) * n) / dist;
            if (cosine < 0) continue;
            // Linear falloff: a surface facing the light at half its range gets 0.5.
            intensity = cosine * (1.0f - dist * l.rangeInv);
            break;
        }
        case zLIGHT_TYPE_DIR: {
            // The direction points away from the light, hence the minus sign. A surface turned
            // away still gets a fifth of the amount: d = -0.5 becomes 0.1, and with dirIntensity 1
            // the result is 0.33. Facing the light fully gives 1.23.
            float d = -(n * l.directionLS);
            if (d < 0) d *= -0.2f;
            intensity = d * l.dirIntensity + 0.23f;
            break;
        }
        case zLIGHT_TYPE_AMBIENT:
            intensity = 1.0f;
            break;
        default:
            continue;
        }
        sum += l.colorDiffuse * intensity;
    }
    // Capped once after summing, as several lights, or one directional light alone, can exceed
    // 255.
    return CapRgb(sum);
}
