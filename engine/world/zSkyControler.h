#pragma once
// The sky controller base: the shared state every sky keeps (daylight table, weather type,
// background, relight counting) and the interface the world, its zones, meshes and effects
// call through s_activeSkyControler. Header only, so that the world links without the sky
// library; the real controllers are in zSky.h. Main thread only.

#include <cmath>

#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/render/zTexture.h"

enum zTAnimationMode : int; // engine/world/zVob.h

// 0 snow, 1 rain.
enum zTWeather : int { zTWEATHER_SNOW = 0, zTWEATHER_RAIN = 1 };

class zCSkyControler : public zCObject {
public:
    static zCClassDef classDef;
    static zCClassDef* GetStaticClassDef() { return &classDef; }
    zCClassDef* _GetClassDef() const override { return &classDef; }

    // 0 outdoors, 1 inside a sector without outdoor view, 2 inside a sector seeing outside.
    enum zTCamLocationHint : int {
        zCAM_OUTSIDE_SECTOR = 0,
        zCAM_INSIDE_SECTOR_CANT_SEE_OUTSIDE = 1,
        zCAM_INSIDE_SECTOR_CAN_SEE_OUTSIDE = 2
    };

    // The first controller of the process reads [ENGINE] zSunMaxScreenBlendScale and
    // zCloudShadowScale; later ones read nothing.
    zCSkyControler() {
        if (sunMaxScreenBlendScale == -1.0f) {
            if (zoptions) {
                sunMaxScreenBlendScale = zoptions->ReadReal("ENGINE", "zSunMaxScreenBlendScale", 0.8f);
                cloudShadowScale =
                    zoptions->ReadBool("ENGINE", "zCloudShadowScale", int(cloudShadowScale)) ? 1.0f : 0.0f;
            } else {
                sunMaxScreenBlendScale = 0.8f;
            }
        }
    }
    // Releases the background texture; stops being the active controller.
    ~zCSkyControler() override;

    // Fraction of a day, 0 .. 1, 0 at noon. Controllers that keep no time answer 0.
    virtual void SetTime(float) {}
    virtual float GetTime() = 0;
    virtual void ResetTime() {}
    // Far distance of fog and sky (cm).
    virtual void SetFarZ(float z) = 0;
    virtual float GetFarZ() = 0;
    // Scale of the far distance, 0 .. 4.
    virtual void SetFarZScalability(float) {}
    virtual float GetFarZScalability() { return 1.0f; }
    // The current background and fog colour, and the default one at the current time.
    virtual void SetBackgroundColor(zCOLOR) {}
    virtual zCOLOR GetBackgroundColor() = 0;
    virtual zCOLOR GetBackgroundColorDef() = 0;
    // Red, green and blue 0 .. 255; used instead of the default while the flag is set.
    virtual void SetOverrideColor(const zVEC3& rgb) = 0;
    virtual void SetOverrideColorFlag(int on) = 0;
    virtual float GetCloudShadowScale() { return 0; }
    virtual void SetCloudShadowScale(float) {}
    virtual void SetFillBackground(int on) { fillBackground = on; }
    virtual int GetFillBackground() { return fillBackground; }
    virtual void SetUnderwaterFX(int) {}
    virtual int GetUnderwaterFX() { return 0; }
    virtual void UpdateWorldDependencies() {}
    // The world disposed of its static level: a sky that depends on the level takes the next
    // one over at its next frame.
    virtual void SetLevelChanged() {}
    virtual void SetLightDirty() { relightCtr++; }
    virtual void SetRelightTime(float t) { relightTime = t; }
    virtual int GetRelightCtr() { return relightCtr; }
    // The colour of static light of intensity i (0 .. 255).
    virtual zCOLOR GetDaylightColorFromIntensity(int i) {
        const auto c = static_cast<std::uint8_t>(i);
        return zCOLOR(c, c, c, 255);
    }
    // Before the scene is drawn / after it (flag 1 when the sky was set up for an outdoor pass).
    virtual void RenderSkyPre() {}
    virtual void RenderSkyPost(int) {}
    // 1 with the wind in out; 0 leaves out unchanged.
    virtual int GetGlobalWindVec(zVEC3&, zTAnimationMode) { return 0; }
    // 1 shows the sky fully, 0 hides it.
    virtual void SetGlobalSkyScale(float scale) = 0;
    virtual float GetGlobalSkyScale() { return 0; }
    virtual int GetGlobalSkyScaleChanged() { return 0; }
    virtual void SetCameraLocationHint(zTCamLocationHint) {}
    virtual void SetWeatherType(zTWeather w) { weatherType = w; }
    virtual zTWeather GetWeatherType() { return weatherType; }

    // 256 colours, one per static light intensity; null when the sky keeps no table. Not owned.
    zCOLOR* polyLightCLUTPtr = nullptr;
    float cloudShadowScale = 0;
    // Set on frames whose daylight colours changed; static lighting is recomputed then.
    int daylightChanged = 0;
    zTWeather weatherType = zTWEATHER_RAIN;
    zCOLOR backgroundColor{0, 0, 0, 255};
    int fillBackground = 1;
    zCTexture* backgroundTexture = nullptr; // one reference, loaded on the first partial clear
    int relightCtr = 0;
    float lastRelightTime = 0;
    float relightTime = 1.8e-5f;

    // The controller in use, or null; not owned.
    static inline zCSkyControler* s_activeSkyControler = nullptr;
    // Rain, snow and lightning on (1) or off.
    static inline int s_skyEffectsEnabled = 1;
    // The sun glare's scale; -1 until the first controller read it.
    static inline float sunMaxScreenBlendScale = -1.0f;

protected:
    // Clears the active camera's viewport for the new frame (sky library; zSky_Base.cpp).
    void ClearBackground(zCOLOR color);
    // Counts a step of the time of day large enough to need relighting.
    void CountRelightStep(float t) {
        if (std::fabs(lastRelightTime - t) > relightTime) {
            relightCtr++;
            lastRelightTime = t;
        }
    }
};

inline zCClassDef zCSkyControler::classDef("zCSkyControler", "zCObject", nullptr, sizeof(zCSkyControler), 0,
                                           0, zSTRING());

inline zCSkyControler::~zCSkyControler() {
    if (backgroundTexture) backgroundTexture->Release();
    // No one draws through a controller that is gone.
    if (s_activeSkyControler == this) s_activeSkyControler = nullptr;
}
