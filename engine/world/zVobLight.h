#pragma once
// Light vobs: a point or spot light with range, colour and quality. A static light only feeds
// the baked lighting of the spatial tree; a dynamic one also lights vobs and polygons at run
// time, is switched by triggers and animates its range and colour. The properties live in a
// zCVobLightData record that light presets share; presets are loaded from "lightPresets.yrv"
// in DIR_PRESETS. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/world/zVob.h"

#include <cfloat>
#include <cstdint>

class zCArchiver;

enum zTVobLightType : int { zVOBLIGHT_TYPE_POINT = 0, zVOBLIGHT_TYPE_SPOT = 1 };
enum zTVobLightQuality : int { zVOBLIGHT_QUAL_HI = 0, zVOBLIGHT_QUAL_MID = 1, zVOBLIGHT_QUAL_FASTEST = 2 };

// The properties of a light. A new record is a static, turned-on, white point light of range 0
// with smooth (empty) animations.
class zCVobLightData {
public:
    zCVobLightData() = default;

    // Range clamped at 0 with its reciprocal (FLT_MAX at 0); with setBackup also rangeBackup.
    void SetRange(float range, int setBackup);
    // Looks the (upper-cased) name up among the lens-flare definitions; an empty name keeps the
    // current one and gives 1; otherwise 1 when found, 0 (definition cleared) when not.
    int SetLensFlareFXByName(const zSTRING& name);
    // The definition's object name, or an empty string.
    const zSTRING& GetLensFlareFXName() const;

    // The entries of the record; the "Dynamic Light" group only for dynamic lights or in the
    // properties mode.
    void Archive(zCArchiver& arc);
    void Unarchive(zCArchiver& arc);

    // Text forms of the two animation lists: factors with two significant digits, colours as a
    // grey value or "(r g b)", each followed by a blank.
    static zSTRING RangeAniScaleToString(const zCArray<float>& list);
    static void RangeAniScaleFromString(const zSTRING& text, zCArray<float>& list);
    static zSTRING ColorAniListToString(const zCArray<zCOLOR>& list);
    static void ColorAniListFromString(const zSTRING& text, zCArray<zCOLOR>& list);

    // Everything but the preset name: lists, lens flare, colour, range and animation state,
    // cone, flags, quality, type and canMove.
    void CopyFrom(const zCVobLightData& other);

    zCArray<float> rangeAniScale;
    zCArray<zCOLOR> colorAniList;
    int lensFlareFXNo = -1;
    // A shared lens-flare definition (class "zCLensFlareFX"); referred to without a reference.
    zCObject* lensflareFX = nullptr;
    zCOLOR color{255, 255, 255, 255};
    float range = 0;
    float rangeInv = FLT_MAX;
    float rangeBackup = 0;
    float rangeAniActFrame = 0;
    float rangeAniFPS = 0; // frames per millisecond
    float colorAniActFrame = 0;
    float colorAniFPS = 0;   // frames per millisecond
    float spotConeAngle = 0; // degrees

    std::uint8_t lightStatic : 1 = 1;
    std::uint8_t rangeAniSmooth : 1 = 1;
    std::uint8_t colorAniSmooth : 1 = 1;
    std::uint8_t turnedOn : 1 = 1;
    std::uint8_t lightQuality : 4 = zVOBLIGHT_QUAL_HI;
    std::uint8_t lightType : 4 = zVOBLIGHT_TYPE_POINT;
    std::uint8_t canMove : 1 = 0;
};

class zCVobLightPreset : public zCObject {
    zCLASS_DECLARATION(zCVobLightPreset)
public:
    zCVobLightPreset() = default;

    // "presetName", then the light data.
    void Archive(zCArchiver& arc) override;
    // The name as stored (not upper-cased), then the light data.
    void Unarchive(zCArchiver& arc) override;

    zCVobLightData lightData;
    zSTRING presetName;
};

class zCVobLight : public zCVob {
    zCLASS_DECLARATION(zCVobLight)
public:
    zCVobLight();
    // When set, the tree's render pass also gathers static lights without visual or lens flare
    // and draws every gathered light's visual with the vobs (an editor's light display).
    static int renderLightVisuals;
    ~zCVobLight() override = default;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // Dynamic lights only: switches on with the backup range.
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    // Dynamic lights only: switches off (range 0, backup kept).
    void OnUntrigger(zCVob* other, zCVob* instigator) override;

    // The range (clamped at 0) and the local box as its cube; with setBackup also the backup and
    // the light's place in the spatial tree.
    void SetRange(float range, int setBackup = 1);
    float GetRange() const { return lightData.range; }
    void SetColor(const zCOLOR& c) { lightData.color = c; }
    const zCOLOR& GetColor() const { return lightData.color; }
    int GetIsStatic() const { return lightData.lightStatic; }
    void SetIsStatic(int on) { lightData.lightStatic = on ? 1 : 0; }
    int GetIsTurnedOn() const { return lightData.turnedOn; }

    // Advances the range and colour animations by the frame timer's frame time; called by the
    // spatial tree for every light collected in a rendered frame.
    void DoAnimation();

    // The summed colour of the lights at a world position (alpha 255); with doVisibilityTests
    // a light hidden by the level (a ray from the light, first hit) is left out.
    static zCOLOR SumLightsAtPositionWS(const zCArray<zCVobLight*>& lights, const zVEC3& posWS,
                                        int doVisibilityTests);

    // ---- presets ----
    // Reads "lightPresets.yrv" from DIR_PRESETS; a missing or unreadable file keeps the list.
    static void LoadLightPresets();
    // Writes the list as an ASCII archive in DIR_PRESETS (replacing the file only when complete).
    static void SaveLightPresets();
    // A preset named by the upper-cased name with a copy of this light's data; replaces a preset
    // of that name, else appends. An empty name does nothing.
    void AddThisToPresetList(const zSTRING& name) const;
    // Copies the preset of exactly that name (case-sensitive) into the light; 0 when none. The
    // box and the spatial tree are left alone.
    int SetByPreset(const zSTRING& name);
    int SetByPresetInUse() { return SetByPreset(zSTRING(lightPresetInUse)); }
    // Releases every preset.
    static void CleanupVobLight();
    // Installs (1) or removes (0, emptying the dynamic-light cache first) the render light
    // container's link to vobs and lights; done by the vob system's start-up and shut-down.
    static void S_InstallRenderLightLink(int on);

    zCVobLightData lightData;
    zSTRING lightPresetInUse;

    // One reference per preset.
    static zCArray<zCVobLightPreset*> lightPresetList;
    // The presets file's name inside DIR_PRESETS.
    static const char* const s_presetFileName;

private:
    void SetBBoxToRange();
};
