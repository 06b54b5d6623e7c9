#pragma once
// oCNpcFocus: one focus mode, what the hero can focus while talking, fighting in melee,
// shooting, throwing or casting. The first 19 values are the data of a script instance of the
// class "C_FOCUS", written over the record by the game parser; distances are in cm (the ranges
// are kept squared after Init), angles in degrees, a negative priority excludes that kind of
// vob. Six modes exist for the whole game, one of which is current. Main thread only.

#include "engine/base/zstring.h"

#include <cstddef>

class oCNpc;
class oCVisualFX;

class oCNpcFocus {
public:
    static constexpr int FOCUS_MAX = 6;
    // The script class's 19 values.
    static constexpr int kScriptBlockSize = 19 * 4;
    // Vob types by kind.
    static constexpr int TYPE_MOB = 128, TYPE_ITEM = 129, TYPE_NPC = 130;

    // All 20 values 0.
    oCNpcFocus() = default;
    // Stops a running highlight effect.
    ~oCNpcFocus();
    oCNpcFocus(const oCNpcFocus&) = delete;
    oCNpcFocus& operator=(const oCNpcFocus&) = delete;

    // Lays the script instance over the record, then maxRange and the squared ranges.
    void Init(int symbolIndex);
    // The instance by name (upper-cased first).
    void Init(const zSTRING& name);

    int IsValid(int vobType) const { return GetPriority(vobType) >= 0; }
    // -1 for a type that is no character, item or interactive object.
    int GetPriority(int vobType) const;
    int HasLowerPriority(int typeA, int typeB) const { return GetPriority(typeA) < GetPriority(typeB); }
    float GetMaxRange() const { return maxRange; }
    // Squared.
    float GetRange2() const { return npcMaxRange; }
    float GetItemThrowRange() const { return itemMaxRange; }
    float GetMobThrowRange() const { return mobMaxRange; }
    float GetAzi() const { return npcAzimuth; }
    // distance2: the squared distance.
    int IsInRange(int vobType, float distance2) const;
    // The azimuth is truncated towards zero before the test.
    int IsInAngle(int vobType, float azimuth, float elevation) const;

    // ---- the six modes ----
    // Every mode from its script instance; mode 0 becomes current.
    static void InitFocusModes();
    static void ExitFocusModes();
    // 0 to 5; other values leave the mode.
    static void SetFocusMode(int mode);
    // The current mode's name, "no focus" while none is current.
    static zSTRING GetFocusName();
    // The highlight on the focused character: kept while it is on that character.
    static void StartHighlightningFX(oCNpc* npc);
    static void StopHighlightningFX();

    // ---- the script instance's data, in the script class's order ----
    float npcFarRange = 0;
    float npcMinRange = 0;
    float npcMaxRange = 0;
    float npcAzimuth = 0;
    float npcElevationLow = 0;
    float npcElevationHigh = 0;
    int npcPriority = 0;
    float itemMinRange = 0;
    float itemMaxRange = 0;
    float itemAzimuth = 0;
    float itemElevationLow = 0;
    float itemElevationHigh = 0;
    int itemPriority = 0;
    float mobMinRange = 0;
    float mobMaxRange = 0;
    float mobAzimuth = 0;
    float mobElevationLow = 0;
    float mobElevationHigh = 0;
    int mobPriority = 0;
    // ---- computed: the largest distance limit, unsquared ----
    float maxRange = 0;

    // Names by mode ("Focus_Normal" ...), upper case once InitFocusModes ran.
    static zSTRING focusnames[FOCUS_MAX];
    static oCNpcFocus* focuslist[FOCUS_MAX]; // owned
    static oCNpcFocus* focus;                // the current mode, or null
    static oCVisualFX* highLightFX;          // one reference, or null
    static int isHighLighted;
    // [GAME] "highlightMeleeFocus": the effect plays for 1 and 3; 2 and above highlight the
    // focused vob's rendering.
    static int s_iHightlightMeleeFocus;
    // Interactive objects in focus are highlighted.
    static int s_bHighlightInteractFocus;
};
