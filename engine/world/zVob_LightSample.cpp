// Light samples of vobs that are not part of the lit level mesh: a static colour from the
// ground polygon or the static lights around the vob, a dynamic one from the dynamic lights
// near it. Both are cached and recomputed only when marked dirty.

#include "engine/base/zTimer.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"

#include <cmath>

namespace {

// Takes 15/16 of the largest component plus 3/8 of the other two, which avoids a square root. For
// (3, 4, 0) that is 3.75 + 1.125 = 4.875 instead of 5.
float LengthApprox(const zVEC3& d) {
    float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
    if (b > a) std::swap(a, b);
    if (c > a) std::swap(a, c);
    const float s = b + c;
    return a - a / 16.0f + s / 4.0f + s / 8.0f;
}

bool IsMover(const zCVob* vob) {
    return zCObject::CheckInheritance(&zCMover::classDef, vob->_GetClassDef());
}

// A vob without a world counts as indoors.
bool IsOutdoor(const zCWorld* world) {
    return world && const_cast<zCWorld*>(world)->GetBspTree().bspTreeMode == 1;
}

// Rounds before clamping, so 254.6 becomes 255 and -3 becomes 0 instead of wrapping round in the
// byte.
std::uint8_t ToChannel(float v) {
    const long r = std::lround(v);
    return static_cast<std::uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

} // namespace

// A negative wantStatic takes both kinds of light, 0 the dynamic ones, and a positive value the
// static ones. A light may be listed in several leafs, so the list check keeps it from being
// summed twice.
void zCVob::CollectLeafLights(zCArray<zCVobLight*>& out, int wantStatic) const {
    for (int l = 0; l < leafList.GetNum(); ++l) {
        const zCBspLeaf* leaf = leafList[l];
        if (!leaf) continue;
        for (int i = 0; i < leaf->lightList.GetNum(); ++i) {
            zCVobLight* light = leaf->lightList[i];
            if (!light || (wantStatic >= 0 && (light->GetIsStatic() != 0) != (wantStatic != 0))) continue;
            if (!out.IsInList(light)) out.InsertEnd(light);
        }
    }
}

// Returns 0 only when there is neither a usable light set nor a ground polygon, and the colour is
// then a fixed grey. Static vobs and movers sum the static lights, but outdoors only if their
// ground polygon has a lightmap; the rest take the polygon's colour.
int zCVob::CalcStaticLight(zVEC3& color) {
    const bool outdoor = IsOutdoor(homeWorld);
    if ((staticVob || IsMover(this)) && (!outdoor || (groundPoly && groundPoly->GetLightmap()))) {
        zCArray<zCVobLight*> lights;
        CollectLeafLights(lights, 1);
        const zCOLOR c = zCVobLight::SumLightsAtPositionWS(lights, bbox3D.GetCenter(), 1);
        color = zVEC3(c.red, c.green, c.blue);
        return 1;
    }
    if (!groundPoly) {
        color = zVEC3(160, 160, 160);
        return 0;
    }
    const zVEC3 centre = bbox3D.GetCenter();
    const zVEC3 down(0, -3000, 0);
    zVEC3 hit = centre;
    float t = 0;
    // The second try starts at the bottom of the box, for a ground the ray from the centre does
    // not meet. If both fail, the polygon is sampled at the centre itself.
    if (!groundPoly->CheckRayPolyIntersection(centre, down, hit, t))
        if (!groundPoly->CheckRayPolyIntersection(zVEC3(centre.x, bbox3D.mins.y, centre.z), down, hit, t))
            hit = centre;
    color = groundPoly->GetLightStatAtPos(hit);
    // The weights give the perceived brightness; below 30 the ground is dark enough to look for a
    // vob underneath.
    if (0.299f * color.x + 0.587f * color.y + 0.114f * color.z < 30 && homeWorld &&
        homeWorld->TraceRayNearestHit(centre, down, this, 16) && homeWorld->traceRayReport.hitVob) {
        // Standing on another vob: take its light.
        const zCOLOR c = homeWorld->traceRayReport.hitVob->GetLightColorStatGroundPoly();
        color = zVEC3(c.red, c.green, c.blue);
    }
    // Outdoors the colour is squeezed into a brighter range: on a sector polygon 100 becomes 130,
    // elsewhere 0 becomes 127 and 200 becomes 227.
    if (outdoor) {
        if (groundPoly->flags.sectorPoly)
            color = color * 0.8f + zVEC3(50, 50, 50);
        else
            color = color * 0.5f + zVEC3(127, 127, 127);
    }
    return 1;
}

zCOLOR zCVob::GetLightColorStatGroundPoly() {
    if (statLightDirty) {
        // Cleared before the calculation, which can ask another vob for its light. Two vobs that
        // find each other would otherwise recurse without end.
        statLightDirty = 0;
        zVEC3 target;
        CalcStaticLight(target);
        zVEC3 cache(lightColorStat.red, lightColorStat.green, lightColorStat.blue);
        // Alpha 0 marks a colour that was never computed: it takes the target at once. Later
        // changes move towards the target, one step per dirty mark.
        if (lightColorStat.alpha == 0) {
            cache = target;
        } else {
            const zVEC3 d = target - cache;
            const float len = LengthApprox(d);
            if (len > 0) {
                // The colour moves 0.2 units per millisecond of frame time. With a 20 ms frame and
                // a distance of 40 the step is 0.1, so it moves 4 units. The clamp stops it at the
                // target.
                float step = ztimer.GetFrameTimeF() * 0.2f / len;
                step = step < 0 ? 0 : (step > 1 ? 1 : step);
                cache = cache + d * step;
            }
        }
        lightColorStat = zCOLOR(ToChannel(cache.x), ToChannel(cache.y), ToChannel(cache.z), 255);
    }
    return lightColorStat;
}

zCOLOR zCVob::GetLightColorStat() {
    const zCOLOR cached = GetLightColorStatGroundPoly();
    if (groundPoly && groundPoly->GetLightmap()) return cached;
    // The weights add up to 256, so white stays 255 after the shift. For (100, 200, 50) the sum is
    // 39150 and the intensity 152.
    const int intensity = (77 * cached.red + 150 * cached.green + 29 * cached.blue) >> 8;
    // the sky of the vob's world turns it into the colour of the daylight
    if (zCSkyControler* sky = homeWorld ? homeWorld->GetActiveSkyControler() : nullptr)
        return sky->GetDaylightColorFromIntensity(intensity);
    const auto i = static_cast<std::uint8_t>(intensity);
    return zCOLOR(i, i, i, 255);
}

// Recomputes only after a dirty mark and clears it, so repeated calls are cheap.
zCOLOR zCVob::GetLightColorDyn() {
    if (dynLightDirty) {
        dynLightDirty = 0;
        zCArray<zCVobLight*> lights;
        CollectLeafLights(lights, 0);
        lightColorDyn = zCVobLight::SumLightsAtPositionWS(lights, GetPositionWorld(), 0);
    }
    return lightColorDyn;
}

zCOLOR zCVob::CalcLightSampleAtOrigin() {
    if (!homeWorld) return zCOLOR(0, 0, 0, 255);
    // The mask drops alpha and the lowest bit of green and red, which leaves room for the carry.
    // Blue 200 + 100 = 300 sets bit 0x100, and the channel is then set to 255.
    const std::uint32_t a = GetLightColorStat().GetDWord() & 0x00FEFEFFu;
    const std::uint32_t b = GetLightColorDyn().GetDWord() & 0x00FEFEFFu;
    // One addition: a channel's carry lands in the (cleared) lowest bit of the next one.
    const std::uint32_t sum = a + b;
    const auto blue = static_cast<std::uint8_t>((sum & 0x100u) ? 255 : sum);
    const auto green = static_cast<std::uint8_t>((sum & 0x10000u) ? 255 : sum >> 8);
    const auto red = static_cast<std::uint8_t>((sum & 0x1000000u) ? 255 : sum >> 16);
    return zCOLOR(red, green, blue, 255);
}

const char* zCVob::GetSectorNameVobIsIn() const {
    return homeWorld ? homeWorld->GetBspTree().GetSectorNameVobIsIn(this) : nullptr;
}

// Takes static and dynamic lights together at the vob's world position and caches nothing. In a
// world that is not compiled the result is black.
zCOLOR zCVob::GetLightColorAtCenter() const {
    if (homeWorld && !homeWorld->compiled) return zCOLOR(0, 0, 0, 255);
    zCArray<zCVobLight*> lights;
    CollectLeafLights(lights, -1);
    return zCVobLight::SumLightsAtPositionWS(lights, GetPositionWorld(), 0);
}
