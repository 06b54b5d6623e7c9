// Weather and wind of the outdoor sky: the daily rain roll, rain periods and their ramp,
// rain and snow, the global wind with its gust cycles, the cloud shadow scale.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"

namespace {

float RandFrac() {
    return float(zRand()) / 32767.0f;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

zSTRING Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return zSTRING(buf);
}

// The wind is shared by every controller of the process.
struct WindState {
    // Accumulates the heading: each CalcGlobalWind step multiplies a small turn into it, and a new
    // gust goes on from the direction reached.
    zMAT4 rotation = zMAT4::s_identity;
    float cycleTime = 3, strength = 100, angleVelo = 0.2f;
    float timer = 0;
    // 1 while a gust builds up, -1 while it dies down.
    float direction = 1;
    int newCycle = 1;
    int optionsUnread = 1;
    float optCycleTime = 3, optCycleTimeVar = 2, optStrength = 100, optStrengthVar = 100, optAngleVelo = 0.2f,
          optAngleVeloVar = 0.3f;
};
WindState s_wind;

} // namespace

void zCSkyControler_Outdoor::CheckNewDay() {
    // A new day is a wrap of the clock, such as 0.99 to 0.01. Setting the time back from 0.9 to 0
    // drops by less than 0.95 and doesn't count.
    if (!(lastMasterTime - masterTime > 0.95f && masterTime < 0.02f)) return;
    // The cap of 0.958 leaves room for the shortest rain, 0.042 of a day. The random part adds
    // 0.06 when zRand gives 32767.
    rainStart = std::min(RandFrac(), 0.958f);
    rainStop = std::min(rainStart + 0.042f + float(zRand()) * 0.0000018311f, 1.0f);
    renderLightning = (rainCtr > 3 && RandFrac() > 0.6f) ? 1 : 0;
    if (zerr.GetFilterLevel() >= 5)
        zerr.Report(zERR_TYPE_INFO, 0,
                    zSTRING("D: SKY: RAIN: rolling dice.. ") + Num(rainStart) + "/" + Num(rainStop), 5);
    dayCtr += 1;
}

void zCSkyControler_Outdoor::SetRainFXWeight(float weight, float duration) {
    if (!s_skyEffectsEnabled || isDragonIsland) return;
    const float a = Clamp01(weight), b = Clamp01(duration);
    // Places the rain period so that the current time lies at the fraction a of it. At time 0.5
    // with weight 0.5 and duration 0.2 it runs from 0.4 to 0.6. Clamping afterwards cuts off what
    // would reach into another day.
    rainStart = masterTime - a * b;
    rainStop = masterTime + b * (1 - a);
    renderLightning = (weatherType == zTWEATHER_RAIN && RandFrac() > 0.7f) ? 1 : 0;
    rainStart = Clamp01(rainStart);
    rainStop = Clamp01(rainStop);
}

void zCSkyControler_Outdoor::SetWeatherType(zTWeather type) {
    // The type can't change while something is falling; such a request is dropped, not queued.
    if (type == weatherType || rainWeight > 0) return;
    if (type == zTWEATHER_SNOW && s_skyEffectsEnabled && !isDragonIsland) {
        // Snow starts at once and lasts a tenth of a day, less if the day ends first.
        rainStart = Clamp01(masterTime);
        rainStop = Clamp01(masterTime + 0.1f);
        renderLightning = (weatherType == zTWEATHER_RAIN && RandFrac() > 0.7f) ? 1 : 0;
    }
    weatherType = type;
    if (rainFX) rainFX->SetWeatherType(type);
}

float zCSkyControler_Outdoor::GetCloudShadowScale() {
    // Returns the base value once one is set, not the product with the rain weight that
    // Interpolate keeps in cloudShadowScale.
    return s_cloudShadowSet ? s_cloudShadowValue : cloudShadowScale;
}

void zCSkyControler_Outdoor::SetCloudShadowScale(float s) {
    s_cloudShadowValue = s;
    if (!s_cloudShadowSet) {
        cloudShadowScale = s;
        s_cloudShadowSet = 1;
    }
    daylightChanged = 1;
}

int zCSkyControler_Outdoor::GetGlobalWindVec(zVEC3& out, zTAnimationMode) {
    // With the wind off, out stays untouched, so callers have to check the result.
    if (!windEnabled) return 0;
    out = windVec;
    return 1;
}

void zCSkyControler_Outdoor::CalcGlobalWind() {
    WindState& w = s_wind;
    const float F = ztimer.GetFrameTimeF();
    // A frame time of 0 leaves the gust and its direction where they are.
    if (!windEnabled || F == 0) return;
    if (w.optionsUnread) {
        w.optionsUnread = 0;
        if (zoptions) {
            w.optCycleTime = zoptions->ReadReal("ENGINE", "zWindCycleTime", w.optCycleTime);
            w.optCycleTimeVar = zoptions->ReadReal("ENGINE", "zWindCycleTimeVar", w.optCycleTimeVar);
            w.optStrength = zoptions->ReadReal("ENGINE", "zWindStrength", w.optStrength);
            w.optStrengthVar = zoptions->ReadReal("ENGINE", "zWindStrengthVar", w.optStrengthVar);
            w.optAngleVelo = zoptions->ReadReal("ENGINE", "zWindAngleVelo", w.optAngleVelo);
            w.optAngleVeloVar = zoptions->ReadReal("ENGINE", "zWindAngleVeloVar", w.optAngleVeloVar);
            windEnabled = zoptions->ReadBool("ENGINE", "zWindEnabled", windEnabled);
        }
        if (!windEnabled) {
            zCVob::SetAnimationsEnabled(0);
            return;
        }
    }
    if (w.newCycle) {
        // Each value is drawn around its option, half the variance to either side: the default
        // cycle time 3 with variance 2 gives 2 to 4.
        w.cycleTime = RandFrac() * w.optCycleTimeVar - w.optCycleTimeVar / 2 + w.optCycleTime;
        w.strength = RandFrac() * w.optStrengthVar - w.optStrengthVar / 2 + w.optStrength;
        w.angleVelo = RandFrac() * w.optAngleVeloVar - w.optAngleVeloVar / 2 + w.optAngleVelo;
        // About three gusts in ten are weak ones, with both strength and turn cut to 35 percent.
        if (RandFrac() > 0.7f) {
            w.strength *= 0.35f;
            w.angleVelo *= 0.35f;
        }
        w.newCycle = 0;
    }
    w.timer += F * 0.001f * w.direction;
    if (w.timer >= w.cycleTime) {
        w.timer = w.cycleTime;
        w.direction = -w.direction;
    } else if (w.timer <= 0) {
        // New values are drawn only here, at the bottom of the swing, where k is 0 and a change of
        // strength causes no jump.
        w.timer = 0;
        w.direction = -w.direction;
        w.newCycle = 1;
    }
    // Eases from 0 at the start through 0.5 at half the cycle time to 1 at its end, and back as
    // the timer runs down.
    const float k =
        w.cycleTime != 0 ? (zSinApprox(w.timer / w.cycleTime * float(M_PI) - float(M_PI) / 2) + 1) / 2 : 0;
    w.rotation.PostRotateY(k * w.angleVelo);
    windVec = w.rotation.GetAtVector() * (k * w.strength);
}

void zCSkyControler_Outdoor::ProcessRainFX() {
    if (!s_skyEffectsEnabled || isDragonIsland) {
        rainWeight = 0;
        return;
    }
    // Demanding rainStop > rainStart also keeps the division below from dividing by zero.
    if (rainStart <= masterTime && masterTime <= rainStop && rainStop > rainStart) {
        const float f = (masterTime - rainStart) / (rainStop - rainStart);
        // Ramps up over the first fifth and down over the last: f = 0.1 and f = 0.9 both give 0.5.
        rainWeight = f < 0.2f ? 5 * f : (f > 0.8f ? 5 * (1 - f) : 1.0f);
    } else {
        rainWeight = 0;
    }
    if (!rainFX) return;
    if (rainWeight <= 0 && (rainFX->numSplashes == 0 || rainFX->numDrops > 0)) {
        isRaining = 0;
        return;
    }
    if (!isRaining) {
        // Counts rain periods, not frames; CheckNewDay allows lightning only after more than
        // three.
        rainCtr++;
        isRaining = 1;
    }
    zCCamera* cam = zCCamera::activeCam;
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    ctx.cam = cam;
    if (cam) {
        ctx.vob = cam->connectedVob;
        ctx.world = cam->connectedVob ? cam->connectedVob->GetHomeWorld() : nullptr;
        cam->Activate();
    }
    const float F = ztimer.GetFrameTimeF();
    float v = rainWeight;
    if (camLocationHint != zCAM_OUTSIDE_SECTOR || underwaterFX) v *= 0.25f;
    // The volume glides towards its target by F * 0.0005 a frame; min and max stop it from
    // overshooting.
    if (rainSndVol < v)
        rainSndVol = std::min(v, rainSndVol + F * 0.0005f);
    else if (rainSndVol > v)
        rainSndVol = std::max(v, rainSndVol - F * 0.0005f);
    rainSndVol = Clamp01(rainSndVol);
    if (camLocationHint == zCAM_INSIDE_SECTOR_CANT_SEE_OUTSIDE)
        rainSctTimer += F;
    else
        rainSctTimer = 0;
    rainFX->SetEffectWeight(rainWeight, rainSndVol);
    rainFX->UpdateParticles();
    rainFX->CreateParticles(ctx);
    // Sound and particles have been updated by now, so the rain goes on unseen and just the
    // drawing is skipped.
    if (camLocationHint == zCAM_INSIDE_SECTOR_CANT_SEE_OUTSIDE) return;
    zCOLOR c = GetDaylightColorFromIntensity(255);
    // The weights add up to 256, so the shift by 8 yields a weighted grey.
    const int g = (77 * c.red + 150 * c.green + 29 * c.blue) >> 8;
    // Keeps 110/256 of the distance from grey: channel 255 with grey 155 becomes 155 + 42 = 197.
    auto desat = [g](int ch) { return std::uint8_t(std::clamp(g + (((ch - g) * 110) >> 8), 0, 255)); };
    c = zCOLOR(desat(c.red), desat(c.green), desat(c.blue), 255);
    rainFX->RenderParticles(ctx, c);
}

// Resets what the weather keeps process-wide, for a fresh start (tests).
void zSkyResetWindState() {
    // The fresh state also has optionsUnread set, so the next wind step reads the options again.
    s_wind = WindState();
}
