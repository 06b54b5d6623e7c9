/*
 * Zones are box-shaped vobs that change fog, vob far plane or reverb depending on where the
 * camera's vob stands in them. A zone registers with zCWorldZones when it enters a world and
 * leaves the registry when it is removed or destroyed. GetCamPosWeight measures the position from
 * centre to border, and the fades built on it blend a zone's value towards the default.
 * ProcessZoneList then merges a whole list of zones of one kind into a single setting for the sky,
 * the world or the sound system. The Default classes supply the value used outside such zones and
 * also apply it directly when added to a world.
 */
#include "engine/world/zZone.h"

#include "engine/base/zArchiver.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZoneWorld.h"

#include <cmath>

zCLASS_DEFINITION_ABSTRACT(zCZone, zCVob, 0, 0);
zCLASS_DEFINITION(zCZoneZFog, zCZone, 0, 2);
// Each Default class derives from the class it backs up, which is what allows ProcessZoneList to
// cast the default it finds to the regular zone type.
zCLASS_DEFINITION(zCZoneZFogDefault, zCZoneZFog, 0, 0);
zCLASS_DEFINITION(zCZoneVobFarPlane, zCZone, 0, 0);
zCLASS_DEFINITION(zCZoneVobFarPlaneDefault, zCZoneVobFarPlane, 0, 0);
zCLASS_DEFINITION(zCZoneReverb, zCZone, 0, 0);
zCLASS_DEFINITION(zCZoneReverbDefault, zCZoneReverb, 0, 0);
zCLASS_DEFINITION(zCZoneMusic, zCZone, 0, 0);

int zCZoneMusic::s_autochange = 1;
int zCZoneMusic::s_canruleautochange = 0;

// Returns 0 where the zone acts fully and rises to 1 at its border. With an inner range of 0.7, a
// weight of 0.6 gives 0 and a weight of 0.85 gives 0.15 / 0.3 = 0.5.
float zZoneFade(float weight, float innerRangePerc) {
    if (weight < innerRangePerc) return 0;
    // An inner range of the whole zone: it acts fully everywhere in its box (the blend formula
    // would divide by zero on the border).
    if (innerRangePerc >= 1.0f) return 0;
    return (weight - innerRangePerc) / (1.0f - innerRangePerc);
}

// Applied to innerRangePerc after loading, so zZoneFade works with a share between 0 and 1. The
// negated test is what catches NaN, for which every ordered comparison is false.
float zZoneClamp01(float v) {
    if (!(v > 0)) return 0; // negative, negative zero and NaN
    return v > 1 ? 1.0f : v;
}

// ---- zCZone -----------------------------------------------------------------------------

zCZone::zCZone() {
    SetZoneVobFlags();
}

zCZone::~zCZone() {
    // world is already null if the zone was taken out of its world before, so it isn't removed a
    // second time.
    if (world) zCWorldZones::RemoveZone(world, this);
    world = nullptr;
}

// Keeps zones out of collision and ordinary ray traces. Unarchive calls it again after the base
// class has read its data, so these values hold whatever was loaded.
void zCZone::SetZoneVobFlags() {
    SetCollDetStat(0);
    SetCollDetDyn(0);
    traceRayIgnored = 1;
}

// Does nothing by default. An override handles all zones of its kind in one call, as their values
// have to be merged.
void zCZone::ProcessZoneList(const zCZoneList&, const zCZoneList&, zCWorld*) {}

zSTRING zCZone::GetDebugDescString() {
    return zSTRING("weight: ") + zSTRING(static_cast<double>(GetCamPosWeight()), 2);
}

void zCZone::ThisVobAddedToWorld(zCWorld* w) {
    zCVob::ThisVobAddedToWorld(w);
    // Has to be set before a Default class calls Apply: the far plane's version writes through
    // this pointer and does nothing while it is null.
    world = w;
    zCWorldZones::AddZone(w, this);
}

void zCZone::ThisVobRemovedFromWorld(zCWorld* w) {
    zCVob::ThisVobRemovedFromWorld(w);
    zCWorldZones::RemoveZone(w, this);
    world = nullptr;
}

void zCZone::EndMovement() {
    zCVob::EndMovement();
    // Runs after the base class has finished the move, so the registry is updated from the final
    // position. A zone outside a world has no entry to update.
    if (world) zCWorldZones::UpdateZone(world, this);
}

void zCZone::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    SetZoneVobFlags();
}

// Gives 0 at the box centre and 1 at the border or beyond, measured from the camera's connected
// vob, not the camera itself. With a half size of 1000 on x, a vob 500 units off centre along x
// gives about 0.5. Without a camera or vob, or with a flat box, the result is 0, the same as at
// the centre.
float zCZone::GetCamPosWeight() const {
    const zCCamera* cam = zCCamera::activeCam;
    if (!cam || !cam->connectedVob) return 0;
    const zTBBox3D& box = GetBBox3DWorld();
    const zVEC3 p = cam->connectedVob->GetPositionWorld();
    const zVEC3 c = box.GetCenter();
    const zVEC3 h = (box.maxs - box.mins) * 0.5f;
    if (h.x <= 0 || h.y <= 0 || h.z <= 0) return 0;
    const zVEC3 q((p.x - c.x) / h.x, (p.y - c.y) / h.y, (p.z - c.z) / h.z);
    const float w = q.LengthApprox();
    // Box corners lie farther out than 1 after scaling (about 1.73), so a zone has fully faded
    // before its corners are reached.
    return w > 1 ? 1.0f : w;
}

// ---- fog --------------------------------------------------------------------------------

zCClassDef* zCZoneZFog::GetDefaultZoneClass() const {
    return &zCZoneZFogDefault::classDef;
}

// Blends from the zone's own range to the given one. With 2000 and 10000, a fade of 0.25 gives
// 2000 + 8000 * 0.25 = 4000.
float zCZoneZFog::GetActiveRange(float range) const {
    return fogRangeCenter + (range - fogRangeCenter) * GetSkyFadeWeight();
}

void zCZoneZFog::ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                                 zCWorld* w) {
    // An empty zoneList with deactivated zones must still go on, since that is the pass that
    // restores the defaults after the last zone is left.
    if (zoneList.IsEmpty() && zoneDeactivateList.IsEmpty()) return;
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (!sky) return;
    const zCOLOR def = sky->GetBackgroundColorDef();
    // Scales override colours by the brightness of the sky's background, so they darken along with
    // it. A grey of 60 gives 180 / 255, about 0.71; from 85 upwards the factor stays at 1, and it
    // never drops below 0.1.
    float intensity = 3.0f * (0.299f * def.red + 0.587f * def.green + 0.114f * def.blue) / 255.0f;
    intensity = intensity < 0.1f ? 0.1f : (intensity > 1.0f ? 1.0f : intensity);

    float defaultRange;
    if (auto* d =
            static_cast<zCZoneZFog*>(zCWorldZones::SearchZoneDefaultByClass(w, &zCZoneZFogDefault::classDef)))
        defaultRange = d->fogRangeCenter;
    else
        defaultRange = sky->GetFarZ();

    float range = defaultRange;
    float skySum = 0, weightSum = 0;
    int skyCount = 0, colorCount = 0;
    zVEC3 colorSum(0, 0, 0);
    if (!zoneList.IsEmpty()) {
        float rangeSum = 0;
        for (zCZone* z : zoneList) {
            auto* fog = static_cast<zCZoneZFog*>(z);
            const float fade = fog->GetSkyFadeWeight();
            // Same blend as GetActiveRange, then averaged over the zones. Two zones of 2000 and
            // 6000, both at fade 0, give a range of 4000.
            rangeSum += fog->fogRangeCenter + (defaultRange - fog->fogRangeCenter) * fade;
            if (fog->fadeOutSky) {
                skySum += fade;
                ++skyCount;
            }
            if (fog->overrideColor) {
                // The colour fades the opposite way to the range: full strength at fade 0, none at
                // the border.
                const float k = 1.0f - fade;
                colorSum += zVEC3(fog->fogColor.red * k, fog->fogColor.green * k, fog->fogColor.blue * k);
                weightSum += k;
                ++colorCount;
            }
        }
        range = rangeSum / static_cast<float>(zoneList.GetNum());
    }
    sky->SetFarZ(range);
    if (colorCount > 0) {
        const zVEC3 mean = colorSum * (intensity / static_cast<float>(colorCount));
        const float e = zSinusEase(weightSum / static_cast<float>(colorCount));
        const zVEC3 d(def.red, def.green, def.blue);
        sky->SetOverrideColor(d + (mean - d) * e);
        sky->SetOverrideColorFlag(1);
    } else {
        // Without this, the colour of a zone already left would stay switched on.
        sky->SetOverrideColorFlag(0);
    }
    // Only zones with fadeOutSky enter the mean; if there are none, the sky keeps its full scale
    // of 1.
    sky->SetGlobalSkyScale(skyCount == 0 ? 1.0f : zSinusEase(skySum / static_cast<float>(skyCount)));
}

// Unarchive reads these entries under the same names and in the same order, so change both
// together.
void zCZoneZFog::Archive(zCArchiver& arc) {
    zCZone::Archive(arc);
    arc.WriteGroupBegin("ZoneZFog");
    arc.WriteFloat("fogRangeCenter", fogRangeCenter);
    arc.WriteFloat("innerRangePerc", innerRangePerc);
    arc.WriteColor("fogColor", fogColor);
    arc.WriteBool("fadeOutSky", fadeOutSky);
    arc.WriteBool("overrideColor", overrideColor);
    arc.WriteGroupEnd("ZoneZFog");
}

void zCZoneZFog::Unarchive(zCArchiver& arc) {
    zCZone::Unarchive(arc);
    arc.ReadFloat("fogRangeCenter", fogRangeCenter);
    arc.ReadFloat("innerRangePerc", innerRangePerc);
    innerRangePerc = zZoneClamp01(innerRangePerc);
    arc.ReadColor("fogColor", fogColor);
    arc.ReadBool("fadeOutSky", fadeOutSky);
    arc.ReadBool("overrideColor", overrideColor);
    // Reduces both flags to exactly 0 or 1 after loading.
    fadeOutSky = fadeOutSky ? 1 : 0;
    overrideColor = overrideColor ? 1 : 0;
}

void zCZoneZFogDefault::Apply() {
    if (zCSkyControler::s_activeSkyControler) zCSkyControler::s_activeSkyControler->SetFarZ(fogRangeCenter);
}

void zCZoneZFogDefault::ThisVobAddedToWorld(zCWorld* w) {
    zCZoneZFog::ThisVobAddedToWorld(w);
    Apply();
}

void zCZoneZFogDefault::Unarchive(zCArchiver& arc) {
    zCZoneZFog::Unarchive(arc);
    // A zone loaded before it joins a world leaves the sky alone; ThisVobAddedToWorld applies the
    // range later.
    if (world) Apply();
}

// ---- vob far plane ----------------------------------------------------------------------

zCClassDef* zCZoneVobFarPlane::GetDefaultZoneClass() const {
    return &zCZoneVobFarPlaneDefault::classDef;
}

// With vobFarPlaneZ at 5000, farZ at 15000 and a fade of 0.5, the result is 10000.
float zCZoneVobFarPlane::GetActiveFarZ(float farZ) const {
    return vobFarPlaneZ + (farZ - vobFarPlaneZ) * zZoneFade(GetCamPosWeight(), innerRangePerc);
}

void zCZoneVobFarPlane::ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                                        zCWorld* w) {
    if (zoneList.IsEmpty() && zoneDeactivateList.IsEmpty()) return;
    if (!w) return;
    auto* d = static_cast<zCZoneVobFarPlane*>(
        zCWorldZones::SearchZoneDefaultByClass(w, &zCZoneVobFarPlaneDefault::classDef));
    // Without a default zone, the zone this is called on supplies the fallback.
    const float def = d ? d->vobFarPlaneZ : vobFarPlaneZ;
    float result = def;
    if (!zoneList.IsEmpty()) {
        float sum = 0;
        for (zCZone* z : zoneList)
            sum += static_cast<zCZoneVobFarPlane*>(z)->GetActiveFarZ(def);
        result = sum / static_cast<float>(zoneList.GetNum());
    }
    // Loading caps only the upper end, so a negative distance can get this far and becomes 0 here.
    w->vobFarClipZ = result < 0 ? 0.0f : result;
}

void zCZoneVobFarPlane::Archive(zCArchiver& arc) {
    zCZone::Archive(arc);
    arc.WriteGroupBegin("ZoneVobFarPlane");
    arc.WriteFloat("vobFarPlaneZ", vobFarPlaneZ);
    arc.WriteFloat("innerRangePerc", innerRangePerc);
    arc.WriteGroupEnd("ZoneVobFarPlane");
}

void zCZoneVobFarPlane::Unarchive(zCArchiver& arc) {
    zCZone::Unarchive(arc);
    arc.ReadFloat("vobFarPlaneZ", vobFarPlaneZ);
    // Written as a negated comparison so that NaN, like anything above the limit, becomes 20000.
    if (!(vobFarPlaneZ <= 20000.0f)) vobFarPlaneZ = 20000.0f;
    arc.ReadFloat("innerRangePerc", innerRangePerc);
    innerRangePerc = zZoneClamp01(innerRangePerc);
}

void zCZoneVobFarPlaneDefault::Apply() {
    if (world) world->vobFarClipZ = vobFarPlaneZ < 0 ? 0.0f : vobFarPlaneZ;
}

void zCZoneVobFarPlaneDefault::ThisVobAddedToWorld(zCWorld* w) {
    zCZoneVobFarPlane::ThisVobAddedToWorld(w);
    Apply();
}

void zCZoneVobFarPlaneDefault::Unarchive(zCArchiver& arc) {
    zCZoneVobFarPlane::Unarchive(arc);
    Apply();
}

// ---- reverb -----------------------------------------------------------------------------

zCClassDef* zCZoneReverb::GetDefaultZoneClass() const {
    return &zCZoneReverbDefault::classDef;
}

void zCZoneReverb::ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                                   zCWorld* w) {
    if (zoneList.IsEmpty() && zoneDeactivateList.IsEmpty()) return;
    // Used when neither a default zone nor an active zone supplies a preset: preset 0 at full
    // weight.
    int preset = 0;
    float weight = 1.0f;
    if (auto* d = static_cast<zCZoneReverb*>(
            zCWorldZones::SearchZoneDefaultByClass(w, &zCZoneReverbDefault::classDef))) {
        preset = d->reverbPreset;
        weight = d->reverbWeight;
    }
    if (!zoneList.IsEmpty()) {
        // Presets can't be averaged like distances, so one zone is chosen: the one with the
        // smallest product. On a tie the earlier zone in the list stays.
        float best = 9999.0f;
        for (zCZone* z : zoneList) {
            auto* r = static_cast<zCZoneReverb*>(z);
            const float v = (1.0f - r->GetActiveWeight()) * r->reverbWeight;
            if (v < best) {
                best = v;
                preset = r->reverbPreset;
            }
        }
        weight = best > 1.0f ? 1.0f : best;
    }
    if (zsound) zsound->SetGlobalReverbPreset(preset, weight);
}

zSTRING zCZoneReverb::GetDebugDescString() {
    zSTRING s = zCZone::GetDebugDescString() + ", prs: ";
    // Without a sound system or a name for the preset, the text simply ends after the label.
    if (const zSTRING* name = zsound ? zsound->GetReverbPresetName(reverbPreset) : nullptr) s += *name;
    return s;
}

void zCZoneReverb::Archive(zCArchiver& arc) {
    zCZone::Archive(arc);
    arc.WriteGroupBegin("ZoneReverb");
    // In the properties view the entry carries the preset names, joined by semicolons, as its
    // choices. With no presets to offer, it is left out altogether. Outside that view only the
    // value matters, so the choices stay empty.
    if (arc.InProperties()) {
        const int n = zsound ? zsound->GetNumReverbPresets() : 0;
        if (n > 0) {
            zSTRING choices;
            for (int i = 0; i < n; ++i)
                if (const zSTRING* name = zsound->GetReverbPresetName(i)) choices += *name + ";";
            arc.WriteEnum("reverbPreset", choices.ToChar(), reverbPreset);
        }
    } else {
        arc.WriteEnum("reverbPreset", "", reverbPreset);
    }
    arc.WriteFloat("reverbWeight", reverbWeight);
    arc.WriteFloat("innerRangePerc", innerRangePerc);
    arc.WriteGroupEnd("ZoneReverb");
}

void zCZoneReverb::Unarchive(zCArchiver& arc) {
    zCZone::Unarchive(arc);
    const bool hasPresets = zsound && zsound->GetNumReverbPresets() > 0;
    // Mirrors Archive: the entry is skipped in exactly the case where Archive writes none, and
    // reverbPreset keeps its value.
    if (!arc.InProperties() || hasPresets) arc.ReadEnum("reverbPreset", reverbPreset);
    arc.ReadFloat("reverbWeight", reverbWeight);
    arc.ReadFloat("innerRangePerc", innerRangePerc);
    innerRangePerc = zZoneClamp01(innerRangePerc);
}

void zCZoneReverbDefault::Apply() {
    if (zsound) zsound->SetGlobalReverbPreset(reverbPreset, reverbWeight);
}

void zCZoneReverbDefault::ThisVobAddedToWorld(zCWorld* w) {
    zCZoneReverb::ThisVobAddedToWorld(w);
    Apply();
}

void zCZoneReverbDefault::Unarchive(zCArchiver& arc) {
    zCZoneReverb::Unarchive(arc);
    Apply();
}

// ---- music ------------------------------------------------------------------------------

int zCZoneMusic::SetAutochange(int value) {
    s_autochange = value;
    return value == 1 ? s_canruleautochange : 1;
}

void zCZoneMusic::GetAutochange(int* out) {
    // A null pointer is accepted and ignored.
    if (out) *out = s_autochange;
}
