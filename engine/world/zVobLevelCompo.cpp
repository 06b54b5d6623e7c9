/*
 * Keeps level mesh pieces free of vob collision and at the identity transform: one that fails
 * HasIdentityTrafo is reset before writing and after reading, and two static defaults, the visual
 * switch of zCVob and the material usage of zCMaterial, are swapped around the base call and then
 * put back.
 */
#include "engine/world/zVobLevelCompo.h"

#include "engine/mesh/zMaterial.h"

zCLASS_DEFINITION(zCVobLevelCompo, zCVob, 0, 0);

int zCVobLevelCompo::unarcIgnoreVisuals = 0;

zCVobLevelCompo::zCVobLevelCompo() {
    type = zVOB_TYPE_LEVEL_COMPONENT;
    SetCollDetStat(0);
    SetCollDetDyn(0);
}

int zCVobLevelCompo::HasIdentityTrafo() const {
    const zVEC3 t = trafoObjToWorld.GetTranslation();
    if (t.x * t.x + t.y * t.y + t.z * t.z > 0.001f) return 0;
    for (int i = 0; i < 3; ++i)
        if (trafoObjToWorld[i][i] > 1.001f) return 0;
    return 1;
}

void zCVobLevelCompo::Archive(zCArchiver& arc) {
    if (!HasIdentityTrafo()) SetTrafo(zMAT4::s_identity);
    zCVob::Archive(arc);
}

void zCVobLevelCompo::Unarchive(zCArchiver& arc) {
    const int saved = zCVob::s_ignoreVisuals;
    zCVob::s_ignoreVisuals = unarcIgnoreVisuals;
    zCVob::Unarchive(arc);
    zCVob::s_ignoreVisuals = saved;
    if (!HasIdentityTrafo()) SetTrafo(zMAT4::s_identity);
}

void zCVobLevelCompo::SetVisual(zCVisual* visual) {
    const std::uint8_t usage = zCMaterial::s_matUsageDefault;
    zCMaterial::s_matUsageDefault = 0;
    zCVob::SetVisual(visual);
    // Collision is switched off again after the base call, so whatever that call leaves in the two
    // flags does not last.
    SetCollDetStat(0);
    SetCollDetDyn(0);
    zCMaterial::s_matUsageDefault = usage;
}

void zCVobLevelCompo::SetVisual(const zSTRING& name) {
    const std::uint8_t usage = zCMaterial::s_matUsageDefault;
    zCMaterial::s_matUsageDefault = 0;
    zCVob::SetVisual(name);
    SetCollDetStat(0);
    SetCollDetDyn(0);
    zCMaterial::s_matUsageDefault = usage;
}
