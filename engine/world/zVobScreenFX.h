#pragma once
// Screen effects of the active camera: full-screen fades, cinema bars and field-of-view
// morphs. A zCVobScreenFX runs them over time, told by zCEventScreenFX messages (cutscenes) or
// StartEffect (the game's visual effects); it sleeps while no effect is visible. Its state
// survives save games. Main thread only.

#include "engine/render/zRenderer.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVobEffects.h"

class zCEventScreenFX : public zCEventMessage {
    zCLASS_DECLARATION(zCEventScreenFX)
public:
    enum zTEventScreenFXSubType : std::uint16_t {
        zEVENT_BLEND_FADEIN = 0,
        zEVENT_BLEND_FADEOUT = 1,
        zEVENT_CINEMA_FADEIN = 2,
        zEVENT_CINEMA_FADEOUT = 3,
        zEVENT_FOV_MORPH = 4,
        zEVENT_SCREENFX_COUNT = 5
    };
    // Sub-type 0, 2 seconds, black, 0 degrees.
    zCEventScreenFX() { Clear(); }
    // Duration in seconds, field of view in degrees.
    zCEventScreenFX(std::uint16_t subType, float durationSec, zCOLOR color, float fovDeg);

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int MD_GetNumOfSubTypes() override { return zEVENT_SCREENFX_COUNT; }
    zSTRING MD_GetSubTypeString(int index) override;
    zTTimeBehavior MD_GetTimeBehavior() override { return duration > 0 ? TBFix : TBZero; }
    float MD_GetMinTime() override { return duration; }
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;

    float duration = 2.0f; // seconds
    zCOLOR color{0, 0, 0, 255};
    float fovDeg = 0;

private:
    void Clear();
};

class zCVobScreenFX : public zCEffect {
    zCLASS_DECLARATION(zCVobScreenFX)
public:
    zCVobScreenFX() = default;

    // One running effect.
    struct zTScreenFXSet {
        float weight = 0; // 0..1
        float velo = 0;   // weight per millisecond
        zCOLOR color{0, 0, 0, 255};
        float fovDeg = 0;
        int visible = 0;
        zSTRING texName;
        float texAniFPS = 0;
        zTRnd_AlphaBlendFunc texAlphaBlendFunc = zRND_ALPHA_FUNC_BLEND;
    };
    static constexpr int kSetRawBytes = 48;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    void OnTick() override;

    // Starts a fade of the set (blend or cinema): covered at first when fadeIn is set.
    void StartEffect(float durationSec, zCOLOR color, int fadeIn, zTScreenFXSet& set);
    // Advances the set by one frame and gives the colour to apply.
    zCOLOR CalcEffectColor(zTScreenFXSet& set);

    // The raw save-game form of a set; Read returns 0 (set unchanged) for a short block.
    static void WriteSetRaw(const zTScreenFXSet& set, std::uint8_t out[kSetRawBytes]);
    static void ReadSetRaw(const std::uint8_t in[kSetRawBytes], zTScreenFXSet& set);

    zTScreenFXSet blend, cinema, fovMorph;
    float fovSaved[2] = {0, 0};
    float fovSaved1st[2] = {0, 0};

private:
    void Wake();
};
