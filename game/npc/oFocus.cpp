/*
 * Loads the focus modes from script instances and tests candidates against the current one.
 * InitFocusModes must run before SetFocusMode can select anything, as the list is empty until
 * then. Each Init lets the parser write the raw values, then derives maxRange and squares the
 * limits, so range tests work on squared distances without a root. The highlight state is shared
 * by all modes, and deleting any mode ends it.
 */
#include "game/npc/oFocus.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"
#include "game/services/oEffectService.h"

// The index is the mode number given to SetFocusMode, and the text is the script instance's name.
zSTRING oCNpcFocus::focusnames[FOCUS_MAX] = {"Focus_Normal",     "Focus_Melee",     "Focus_Ranged",
                                             "Focus_Throw_Item", "Focus_Throw_Mob", "Focus_Magic"};
oCNpcFocus* oCNpcFocus::focuslist[FOCUS_MAX] = {};
oCNpcFocus* oCNpcFocus::focus = nullptr;
oCVisualFX* oCNpcFocus::highLightFX = nullptr;
int oCNpcFocus::isHighLighted = 0;
int oCNpcFocus::s_iHightlightMeleeFocus = 0;
int oCNpcFocus::s_bHighlightInteractFocus = 0;

// The script block is the record's start, 19 four-byte values in the script class's order.
static_assert(offsetof(oCNpcFocus, mobPriority) == 18 * 4, "C_FOCUS members moved");
// CreateInstance writes 19 * 4 = 76 bytes from the start of the record; maxRange must lie just
// behind them.
static_assert(offsetof(oCNpcFocus, maxRange) == oCNpcFocus::kScriptBlockSize,
              "the block ends before maxRange");

oCNpcFocus::~oCNpcFocus() {
    StopHighlightningFX();
}

void oCNpcFocus::Init(int symbolIndex) {
    // The instance writes its class's data over the record: a class that is larger or laid
    // elsewhere would write past it, so such a mode keeps its zeros.
    zCPar_Symbol* sym = parser.GetSymbol(symbolIndex);
    zCPar_Symbol* cls = sym && sym->GetType() == zPAR_TYPE_INSTANCE ? sym->GetClass() : nullptr;
    if (cls && (cls->GetOffset() > kScriptBlockSize || cls->GetClassOffset() != 0)) {
        zERR_FAULT("U:FCS: focus instance " + sym->name + " is not of a focus class");
        return;
    }
    parser.CreateInstance(symbolIndex, this, "C_FOCUS");
    // Taken before the squaring and left out of it: with npcMaxRange 500 and npcFarRange 1000 as
    // the largest, maxRange is 1000 while the two become 250000 and 1000000.
    maxRange = npcMaxRange;
    if (itemMaxRange > maxRange) maxRange = itemMaxRange;
    if (mobMaxRange > maxRange) maxRange = mobMaxRange;
    if (npcFarRange > maxRange) maxRange = npcFarRange;
    for (float* r :
         {&npcMinRange, &npcMaxRange, &npcFarRange, &itemMinRange, &itemMaxRange, &mobMinRange, &mobMaxRange})
        *r *= *r;
}

void oCNpcFocus::Init(const zSTRING& name) {
    zSTRING upper = name;
    upper.Upper();
    Init(parser.GetIndex(upper));
}

int oCNpcFocus::GetPriority(int vobType) const {
    switch (vobType) {
    case TYPE_NPC:
        return npcPriority;
    case TYPE_ITEM:
        return itemPriority;
    case TYPE_MOB:
        return mobPriority;
    default:
        // A negative priority makes IsValid false, so unknown types are excluded.
        return -1;
    }
}

int oCNpcFocus::IsInRange(int vobType, float d2) const {
    switch (vobType) {
    case TYPE_NPC:
        // The larger of the two limits counts. With a minimum of 100, a maximum of 500 and a far
        // range of 1000, a character at 800 has d2 = 640000 and is in range.
        return npcMinRange <= d2 && d2 <= (npcMaxRange > npcFarRange ? npcMaxRange : npcFarRange);
    case TYPE_ITEM:
        return itemMinRange <= d2 && d2 <= itemMaxRange;
    case TYPE_MOB:
        return mobMinRange <= d2 && d2 <= mobMaxRange;
    default:
        return 0;
    }
}

int oCNpcFocus::IsInAngle(int vobType, float azimuth, float elevation) const {
    float limit = 0, low = 0, high = 0;
    switch (vobType) {
    case TYPE_NPC:
        limit = npcAzimuth, low = npcElevationLow, high = npcElevationHigh;
        break;
    case TYPE_ITEM:
        limit = itemAzimuth, low = itemElevationLow, high = itemElevationHigh;
        break;
    case TYPE_MOB:
        limit = mobAzimuth, low = mobElevationLow, high = mobElevationHigh;
        break;
    default:
        return 0;
    }
    // With a limit of 30, an azimuth of -30.9 becomes -30 and passes. The elevation is compared
    // untruncated, both bounds included.
    const int azi = static_cast<int>(azimuth);
    return (azi < 0 ? -azi : azi) <= limit && low <= elevation && elevation <= high;
}

// ---- the modes ----

namespace {
void LogMode(int mode) {
    // The level is tested first so that the text is built only when it can be logged.
    if (zerr.GetFilterLevel() >= 9)
        zERR_MESSAGE(9, 0, "U:FCS:Focus-Mode set to " + oCNpcFocus::focusnames[mode]);
}
} // namespace

void oCNpcFocus::InitFocusModes() {
    for (int i = 0; i < FOCUS_MAX; ++i) {
        auto* mode = new oCNpcFocus;
        focusnames[i].Upper();
        mode->Init(parser.GetIndex(focusnames[i]));
        delete focuslist[i];
        focuslist[i] = mode;
    }
    // Set again after the loop, because on a repeated call the old pointer refers to a deleted
    // mode.
    focus = focuslist[0];
    LogMode(0);
}

void oCNpcFocus::ExitFocusModes() {
    // Cleared before the modes are deleted, so it never points to a freed one.
    focus = nullptr;
    for (oCNpcFocus*& mode : focuslist) {
        delete mode;
        mode = nullptr;
    }
    StopHighlightningFX();
}

void oCNpcFocus::SetFocusMode(int mode) {
    if (mode < 0 || mode >= FOCUS_MAX) return;
    focus = focuslist[mode];
    LogMode(mode);
}

zSTRING oCNpcFocus::GetFocusName() {
    for (int i = 0; focus && i < FOCUS_MAX; ++i)
        if (focuslist[i] == focus) return focusnames[i];
    return "no focus";
}

void oCNpcFocus::StartHighlightningFX(oCNpc* npc) {
    if (highLightFX && highLightFX->GetOrigin() == npc) return;
    StopHighlightningFX();
    // At setting 2 no effect is created, but the flag below is still set; the rendering highlight
    // depends on it.
    if (s_iHightlightMeleeFocus == 1 || s_iHightlightMeleeFocus == 3)
        highLightFX = oServices::Effects().CreateAndPlay("FOCUS_HIGHLIGHT", npc, npc, 1, 0, 0, 0);
    isHighLighted = 1;
}

void oCNpcFocus::StopHighlightningFX() {
    if (highLightFX) {
        highLightFX->Stop(1);
        highLightFX->Release();
        highLightFX = nullptr;
    }
    // Cleared even when no effect was running, since the flag can be set without one.
    isHighLighted = 0;
}
