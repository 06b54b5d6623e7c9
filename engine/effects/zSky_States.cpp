// The eight sky states of the day, their blend into the current state, the per-level sky
// textures and the daylight colour table for static lighting.
#include <cmath>
#include <cstdlib>

#include "engine/base/zError.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// ---- layer data and presets ----

zCSkyLayerData::zCSkyLayerData() {
    // Without an options object the layer falls back to 1. ApplyStateTexToLayer reads the value
    // later: 0 sends the texture to SetSkyPolyTexture, anything else to SetSkyDomeTexture.
    skyMode = zoptions ? zoptions->ReadBool("SKY_OUTDOOR", "zSkyDome", 1) : 1;
}

zCSkyLayerData::~zCSkyLayerData() {
    ReleaseTexture();
}

// Nulling the pointer makes a second call harmless, so the destructor may follow a level change.
// It also makes ApplyStateTexToLayer load the texture again on next use.
void zCSkyLayerData::ReleaseTexture() {
    if (tex) tex->Release();
    tex = nullptr;
}

namespace {
// domeColor0 starts out as a copy of the fog colour. Later changes by ApplyFogColorsFromINI touch
// fogColor alone, so the two can drift apart.
void SetColors(zCSkyState& s, float t, zVEC3 poly, zVEC3 fog, zVEC3 dome1, float fogDist, int sunOn) {
    s.time = t;
    s.polyColor = poly;
    s.fogColor = fog;
    s.domeColor1 = dome1;
    s.domeColor0 = fog;
    s.fogDist = fogDist;
    s.sunOn = sunOn;
}
// Sets name and alpha and leaves scale and speed as constructed, so a preset may adjust those as
// well. An empty name means the state borrows the layer's texture from another state, see
// GetStateTextureSearch.
void SetLayer(zCSkyLayerData& l, const char* name, float alpha) {
    l.texName = name;
    l.texAlpha = alpha;
}
} // namespace

// Times are fractions of a day, with 0 in daylight and 0.5 at night. They must rise in list order,
// because Interpolate stops at the first state later than the current time.
void zCSkyState::PresetDay1() {
    SetColors(*this, 0.0f, {255, 250, 235}, {120, 140, 180}, {255, 255, 255}, 0.05f, 1);
    SetLayer(layer[0], "SKYDAY_LAYER1_A0.TGA", 215);
    SetLayer(layer[1], "", 255);
}
void zCSkyState::PresetDay2() {
    SetColors(*this, 0.25f, {255, 250, 235}, {120, 140, 180}, {255, 255, 255}, 0.05f, 1);
    SetLayer(layer[0], "", 0);
    SetLayer(layer[1], "", 255);
}
void zCSkyState::PresetEvening() {
    SetColors(*this, 0.3f, {255, 185, 170}, {170, 70, 50}, {255, 255, 255}, 0.2f, 1);
    SetLayer(layer[0], "", 128);
    SetLayer(layer[1], "", 128);
}
void zCSkyState::PresetNight0() {
    SetColors(*this, 0.35f, {105, 105, 195}, {20, 20, 60}, {55, 55, 155}, 0.1f, 0);
    SetLayer(layer[0], "SKYNIGHT_LAYER0_A0.TGA", 255);
    layer[0].texScale = 4;
    layer[0].texSpeed = zVEC2(0, 0);
    // Alpha 0 here and 215 in PresetNight1 let this layer fade in over the first part of the
    // night.
    SetLayer(layer[1], "SKYNIGHT_LAYER1_A0.TGA", 0);
}
void zCSkyState::PresetNight1() {
    SetColors(*this, 0.5f, {40, 60, 210}, {5, 5, 20}, {55, 55, 155}, 0.05f, 0);
    SetLayer(layer[0], "", 255);
    SetLayer(layer[1], "SKYNIGHT_LAYER1_A0.TGA", 215);
}
void zCSkyState::PresetNight2() {
    SetColors(*this, 0.65f, {40, 60, 210}, {5, 5, 20}, {55, 55, 155}, 0.2f, 0);
    SetLayer(layer[0], "", 255);
    // The layer changes from the night to the day texture at this state, where its alpha has just
    // reached 0, so the swap can't be seen.
    SetLayer(layer[1], "SKYDAY_LAYER0_A0.TGA", 0);
}
void zCSkyState::PresetDawn() {
    SetColors(*this, 0.7f, {190, 160, 255}, {80, 60, 105}, {255, 255, 255}, 0.5f, 1);
    SetLayer(layer[0], "", 128);
    SetLayer(layer[1], "", 128);
}
void zCSkyState::PresetDay0() {
    SetColors(*this, 0.75f, {255, 250, 235}, {120, 140, 180}, {255, 255, 255}, 0.2f, 1);
    SetLayer(layer[0], "SKYDAY_LAYER1_A0.TGA", 0);
    SetLayer(layer[1], "SKYDAY_LAYER0_A0.TGA", 255);
    // Scales the speed the constructor gave, so the preset has to run once on a fresh state; a
    // second run would slow the layer again.
    layer[1].texSpeed = layer[1].texSpeed * 0.2f;
}

// ---- controller: presets and options ----

void zCSkyControler_Outdoor::CreateDefault() {
    // The list owns its states. Pointers taken from it before, such as state0 or texState0, are
    // valid again only after the next Interpolate.
    for (int i = 0; i < stateList.GetNum(); i++)
        delete stateList[i];
    stateList.EmptyList();
    // The order is fixed: kTexSearch has one column per state in this order, and
    // ApplyFogColorsFromINI addresses the day states as 0, 1 and 7.
    void (zCSkyState::*presets[8])() = {&zCSkyState::PresetDay1,    &zCSkyState::PresetDay2,
                                        &zCSkyState::PresetEvening, &zCSkyState::PresetNight0,
                                        &zCSkyState::PresetNight1,  &zCSkyState::PresetNight2,
                                        &zCSkyState::PresetDawn,    &zCSkyState::PresetDay0};
    for (auto preset : presets) {
        auto* s = new zCSkyState;
        (s->*preset)();
        stateList.InsertEnd(s);
    }
}

namespace {
// Words 1 .. 3 of "r g b" as numbers; a missing word gives 0.
zVEC3 ParseColor(const zSTRING& text) {
    zVEC3 c(0, 0, 0);
    const std::string s = text.ToStdString();
    float* out[3] = {&c.x, &c.y, &c.z};
    std::size_t pos = 0;
    for (int w = 0; w < 3; w++) {
        pos = s.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) break;
        // For the last word end is npos, so substr takes the rest and the next search finds
        // nothing. "120 140 180" is cut at 0 to 3, 4 to 7 and 8 to the end.
        const std::size_t end = s.find_first_of(" \t", pos);
        *out[w] = float(std::atof(s.substr(pos, end - pos).c_str()));
        pos = end;
    }
    return c;
}
} // namespace

void zCSkyControler_Outdoor::ReadFogColorsFromINI() {
    if (fogColorsDay.GetNumAlloc() < 4) fogColorsDay.AllocAbs(4);
    for (int i = 0; i < 4; i++) {
        const zSTRING key = zSTRING("zDayColor") + zSTRING(i);
        const zSTRING v =
            zoptions ? zoptions->ReadString("SKY_OUTDOOR", key, "120 140 180") : zSTRING("120 140 180");
        fogColorsDay.InsertEnd(ParseColor(v));
    }
    for (int i = 0; i < 4; i++) {
        const zSTRING key = zSTRING("zDayColor") + zSTRING(i) + "_OW";
        const zSTRING v =
            zoptions ? zoptions->ReadString("SKY_OUTDOOR", key, "90 80 80") : zSTRING("90 80 80");
        fogColorsDayOW.InsertEnd(ParseColor(v));
    }
}

// Writes the colour into the three day states themselves. Interpolate has blended the fog before
// it gets here, so a new colour shows from its next call on. An index without an entry leaves the
// colours alone.
void zCSkyControler_Outdoor::ApplyFogColorsFromINI(int index) {
    if (index < 0 || index >= fogColorsDay.GetNum() || stateList.GetNum() < 8) return;
    const zCArray<zVEC3>& list = isOldWorld ? fogColorsDayOW : fogColorsDay;
    if (index >= list.GetNum()) return;
    for (int s : {0, 1, 7})
        stateList[s]->fogColor = list[index];
}

// ---- texture choice ----

namespace {
// Where each layer takes its texture from, by the index of the earlier state of the pair.
constexpr int kTexSearch[2][8] = {{0, 1, 1, 0, -1, -1, -1, 0}, {-1, -1, -1, 0, 0, 1, 1, 0}};
} // namespace

// Walks the ring of states from the given one, itself included, until the layer has a texture
// name. For layer 0 from Day2 (1) forward, Day2 and Evening are empty and Night0 (3) is returned.
// If no state has a name, the start comes back.
int zCSkyControler_Outdoor::GetStateTextureSearch(int state, int layer, int forward) {
    const int n = stateList.GetNum();
    if (n <= 0) return state;
    int i = state;
    do {
        if (!stateList[i]->layer[layer].texName.IsEmpty()) return i;
        // Adding n before stepping back keeps the modulo from going negative: from 0 with eight
        // states, (0 + 7) % 8 is 7.
        i = forward ? (i + 1) % n : (i + n - 1) % n;
    } while (i != state);
    return state;
}

zSTRING zCSkyControler_Outdoor::GetLevelTag() const {
    zCWorld* world = nullptr;
    if (zCCamera::activeCam && zCCamera::activeCam->connectedVob)
        world = zCCamera::activeCam->connectedVob->GetHomeWorld();
    zSTRING name = zSTRING("_") + zCSkyWorldLink::S_Get().GetLevelName(world);
    // Upper case lets the tag match both the upper-cased texture names and the words Interpolate
    // searches for.
    name.Upper();
    return name;
}

void zCSkyControler_Outdoor::ApplyStateTexToLayer(int stateIndex, int l) {
    // Cached textures may be specific to the old level, so they are dropped in all states and both
    // load anew. The flag is cleared here, during the first of the two layer calls.
    if (levelChanged) {
        for (int i = 0; i < stateList.GetNum(); i++)
            for (auto& d : stateList[i]->layer)
                d.ReleaseTexture();
        levelChanged = 0;
    }
    if (stateIndex < 0 || stateIndex >= stateList.GetNum()) return;
    zCSkyState* state = stateList[stateIndex];
    zCSkyLayerData& data = state->layer[l];
    if (!data.tex && !data.texName.IsEmpty()) {
        zSTRING name = data.texName;
        name.Upper();
        const std::string plain = name.ToStdString();
        const std::size_t us = plain.find('_');
        std::string levelName = plain;
        // The level tag goes in front of the first underscore: with the tag _OLDWORLD,
        // SKYDAY_LAYER1_A0.TGA becomes SKYDAY_OLDWORLD_LAYER1_A0.TGA.
        if (us != std::string::npos) levelName.insert(us, GetLevelTag().ToStdString());
        // The existence test takes the name without its extension, while Load gets the full one.
        zSTRING search = zSTRING(levelName.substr(0, levelName.find('.')).c_str());
        if (zCTexture::Exists(search)) {
            data.tex = zCTexture::Load(zSTRING(levelName.c_str()));
        } else {
            zerr.Report(zERR_TYPE_WARN, 0,
                        zSTRING("C: sky-texture ") + zSTRING(levelName.c_str()) +
                            " does not exists, trying default sky texture");
            // The default texture is cached in the same place, so the level's own name isn't tried
            // again until the next level change.
            data.tex = zCTexture::Load(data.texName);
        }
    }
    zCTexture* tex = data.tex;
    if (tex) {
        // At least 1, since n is the divisor of the modulo below.
        const int n = std::max(1, tex->GetNumAniFrames(0));
        int frame;
        // Night textures change frame when masterTime wraps to 0, in daylight. Day textures are
        // shifted by half a day and change at 0.5, at night. With dayCtr 1, a day state gets frame
        // 0 at time 0.4 and, given two or more frames, frame 1 at 0.6, so neither change happens
        // in view.
        if (state->time >= 0.35f && state->time <= 0.65f) {
            frame = int(dayCtr - 1 + masterTime) % n;
        } else {
            frame = int(dayCtr - 1 + masterTime + 0.5f) % n;
            // The day frame also selects the fog colour, which ties the fog to the sky picture
            // shown.
            ApplyFogColorsFromINI(frame);
        }
        // In C++ the remainder keeps the sign of the left operand, so a negative count is moved
        // back into 0 to n - 1.
        if (frame < 0) frame += n;
        tex->SetActAniFrame(0, frame);
        tex = tex->GetAniTexture();
    }
    zCSkyLayer& layer = skyLayer[l];
    if (data.skyMode == 0)
        layer.SetSkyPolyTexture(tex);
    else
        layer.SetSkyDomeTexture(tex);
}

// ---- daylight table ----

void zCSkyControler_Outdoor::CalcPolyLightCLUT(const zVEC3& c0, const zVEC3& c1) {
    int step[3], start[3];
    const float a[3] = {c0.x, c0.y, c0.z}, b[3] = {c1.x, c1.y, c1.z};
    for (int k = 0; k < 3; k++) {
        // Works in 16.16 fixed point. From 0 to 255 the step is 65280; since entry i uses i + 1
        // steps, entry 0 gives 0, entry 127 gives 127 and entry 255 reaches the end colour 255.
        step[k] = int(std::lround((b[k] - a[k]) / 256.0f * 65536.0f));
        start[k] = int(a[k] * 65536.0f);
    }
    for (int i = 0; i < 256; i++) {
        int ch[3];
        for (int k = 0; k < 3; k++)
            ch[k] = std::clamp((start[k] + (i + 1) * step[k]) >> 16, 0, 255);
        polyLightCLUT[i] = zCOLOR(std::uint8_t(ch[0]), std::uint8_t(ch[1]), std::uint8_t(ch[2]), 255);
    }
}

// ---- the blend ----

void zCSkyControler_Outdoor::Interpolate() {
    const int n = stateList.GetNum();
    if (n == 0) return;
    const float t = masterTime;
    // Finds the last state not later than t. At 0.4 the first later state is Night1 (4), so the
    // pair is 3 and 4 and w is 0.05 / 0.15, a third.
    int i0 = n;
    for (int i = 0; i < n; i++)
        if (stateList[i]->time > t) {
            i0 = i;
            break;
        }
    i0 -= 1;
    if (i0 < 0) i0 = n - 1;
    const int i1 = (i0 + 1) % n;
    state0 = stateList[i0];
    state1 = stateList[i1];
    const float t0 = state0->time;
    // The pair Day0 to Day1 crosses the end of the day, so Day1's time 0 counts as 1: at 0.9, w is
    // 0.15 / 0.25 = 0.6.
    const float t1 = state1->time < t0 ? state1->time + 1 : state1->time;
    const float w = t1 != t0 ? (t - t0) / (t1 - t0) : 0.0f;
    auto blend = [w](const zVEC3& a, const zVEC3& b) { return a + (b - a) * w; };
    masterState.polyColor = blend(state0->polyColor, state1->polyColor);
    masterState.fogColor = blend(state0->fogColor, state1->fogColor);
    masterState.domeColor1 = blend(state0->domeColor1, state1->domeColor1);
    masterState.domeColor0 = blend(state0->domeColor0, state1->domeColor0);
    masterState.fogDist = state0->fogDist + (state1->fogDist - state0->fogDist) * w;

    // Kept because ApplyStateTexToLayer clears levelChanged further down, while the daylight
    // decision at the end still needs it.
    const int tookLevel = levelChanged;
    if (levelChanged) {
        const zSTRING tag = GetLevelTag();
        isDragonIsland = tag.Search("DRAGONISLAND") >= 0 ? 1 : 0;
        isOldWorld = tag.Search("OLDWORLD") >= 0 ? 1 : 0;
        if (zoptions) zSunAlpha = zoptions->ReadInt("SKY_OUTDOOR", "zSunAlpha", zSunAlpha);
        if (zCMaterial* sun = planets[0].GetMaterial())
            sun->color.alpha = isOldWorld ? 50 : std::uint8_t(zSunAlpha & 255);
    }
    // Darkened before the comparison with the last relight colour below, so both sides of that
    // comparison include the factor.
    if (zCSkyLayer::s_colorLayerMesh) masterState.fogColor = masterState.fogColor * 0.8f;
    CalcPolyLightCLUT(zVEC3(0, 0, 0), masterState.polyColor);

    int s[2];
    for (int l = 0; l < 2; l++) {
        const int mode = kTexSearch[l][i0];
        // Mode 0 takes the earlier state's own layer, 1 searches forward and -1 backward in the
        // ring.
        s[l] = mode == 0 ? i0 : GetStateTextureSearch(i0, l, mode > 0);
    }
    texState0 = stateList[s[0]];
    texState1 = stateList[s[1]];
    ApplyStateTexToLayer(s[0], 0);
    ApplyStateTexToLayer(s[1], 1);
    skyLayer[0].domeMeshEnabled = texState0->layer[0].skyMode;
    skyLayer[1].domeMeshEnabled = texState1->layer[1].skyMode;
    for (int l = 0; l < 2; l++) {
        // Alpha follows the time pair, not the state that lends the texture. Layer 0 halfway from
        // Day1 (215) to Day2 (0) gives 107.5, rounded to 108.
        const float a0 = state0->layer[l].texAlpha, a1 = state1->layer[l].texAlpha;
        const long a = std::lround(a0 + (a1 - a0) * w);
        if (zCMaterial* m = skyLayer[l].GetLayerMaterial())
            m->color.alpha = std::uint8_t(std::clamp(a, 0L, 255L));
    }

    // The first non-zero scale is saved as the base value. The next statement overwrites
    // cloudShadowScale with a product, which would otherwise shrink further on each call.
    if (!s_cloudShadowSet && cloudShadowScale != 0) {
        s_cloudShadowValue = cloudShadowScale;
        s_cloudShadowSet = 1;
    }
    cloudShadowScale =
        weatherType == zTWEATHER_SNOW ? rainWeight : (s_cloudShadowSet ? s_cloudShadowValue : 0) * rainWeight;

    // Compared as whole bytes, so a colour drift too small to change a byte doesn't mark the
    // daylight as changed.
    const zCOLOR fog(std::uint8_t(std::clamp(std::lround(masterState.fogColor.x), 0L, 255L)),
                     std::uint8_t(std::clamp(std::lround(masterState.fogColor.y), 0L, 255L)),
                     std::uint8_t(std::clamp(std::lround(masterState.fogColor.z), 0L, 255L)), 0);
    if (fog.red != s_lastRelightFogColor.red || fog.green != s_lastRelightFogColor.green ||
        fog.blue != s_lastRelightFogColor.blue) {
        daylightChanged = 1;
        s_lastRelightFogColor = fog;
    } else {
        daylightChanged = 0;
    }
    // A new level forces the mark even if its fog colour equals the last one.
    if (tookLevel) daylightChanged = 1;
    // While rain casts cloud shadows and the outside can be seen, the daylight counts as changed
    // on each call, unless the world's flags contain the value 2.
    if (cloudShadowScale > 0 && camLocationHint != zCAM_INSIDE_SECTOR_CANT_SEE_OUTSIDE && rainWeight != 0 &&
        zCCamera::activeCam && zCCamera::activeCam->connectedVob) {
        zCWorld* world = zCCamera::activeCam->connectedVob->GetHomeWorld();
        if (world && !(zCSkyWorldLink::S_Get().GetWorldFlags(world) & 2)) daylightChanged = 1;
    }
}
