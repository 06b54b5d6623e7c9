// The input device base: neutral answers, the binding table and its options entries.
#include "engine/ui/zinput.h"

#include "engine/base/zoption.h"

#include <initializer_list>

using namespace dinput7;

zCInput* zinput = nullptr;
zCArray<zSCtrlValue> zCInput::values;

namespace {

const char* const kSecKeysDefault0 = "KEYSDEFAULT0";
const char* const kSecKeysDefault1 = "KEYSDEFAULT1";

// Control values as stored: consecutive little-endian 16-bit words.
zCArray<unsigned char> ToBytes(const zCArray<unsigned short>& controls) {
    zCArray<unsigned char> bytes;
    for (unsigned short v : controls) {
        bytes.InsertEnd(static_cast<unsigned char>(v & 0xFF));
        bytes.InsertEnd(static_cast<unsigned char>(v >> 8));
    }
    return bytes;
}

// Reads the raw entry with the list as default; returns the byte count and fills words
// (a trailing odd byte is ignored).
int ReadControls(const zSTRING& sec, const zSTRING& key, const zCArray<unsigned short>& def,
                 zCArray<unsigned short>& words) {
    words.EmptyList();
    if (!zoptions) {
        words = def;
        return def.GetNum() * 2;
    }
    zCArray<unsigned char> defBytes = ToBytes(def);
    void* buffer = nullptr;
    const int size = zoptions->ReadRaw(sec, key, buffer, defBytes.GetArray(), defBytes.GetNum());
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    for (int i = 0; i + 1 < size; i += 2)
        words.InsertEnd(static_cast<unsigned short>(bytes[i] | (bytes[i + 1] << 8)));
    delete[] static_cast<unsigned char*>(buffer);
    return size;
}

struct DefaultBinding {
    const char* entry;
    unsigned short logicalKey;
    std::initializer_list<unsigned short> set0;
    std::initializer_list<unsigned short> set1;
    std::initializer_list<unsigned short> both;
};

// In the order BindKeys binds them.
const DefaultBinding kDefaults[] = {
    {"keyUp", GAME_UP, {DIK_UP, DIK_HOME}, {DIK_UP, DIK_W}, {}},
    {"keyDown", GAME_DOWN, {DIK_DOWN}, {DIK_DOWN, DIK_S}, {}},
    {"keyLeft", GAME_LEFT, {DIK_INSERT}, {DIK_LEFT, DIK_Q}, {}},
    {"keyRight", GAME_RIGHT, {DIK_PRIOR}, {DIK_RIGHT, DIK_E}, {}},
    {"keyStrafeLeft", GAME_STRAFELEFT, {DIK_LEFT}, {DIK_DELETE, DIK_A}, {}},
    {"keyStrafeRight", GAME_STRAFERIGHT, {DIK_RIGHT}, {DIK_NEXT, DIK_D}, {}},
    {"keyAction", GAME_ACTION, {}, {}, {DIK_LCONTROL, MOUSE_BUTTONLEFT}},
    {"keySlow", GAME_SLOW, {}, {}, {DIK_LSHIFT}},
    {"keySMove", GAME_SMOVE, {}, {}, {DIK_LMENU, DIK_RMENU}},
    {"keyWeapon", GAME_WEAPON, {}, {}, {DIK_SPACE}},
    {"keySneak", GAME_SNEAK, {DIK_A, DIK_MULTIPLY}, {DIK_X, DIK_MULTIPLY}, {}},
    {"keyLook", GAME_LOOK, {}, {}, {DIK_NUMPAD0, DIK_R}},
    {"keyLookFP", GAME_LOOK_FP, {}, {}, {DIK_DECIMAL, DIK_F}},
    {"keyEnd", GAME_END, {}, {}, {DIK_ESCAPE}},
    {"keyInventory", GAME_INVENTORY, {}, {}, {DIK_TAB, DIK_BACK}},
    {"keyShowStatus", GAME_SCREEN_STATUS, {DIK_S, DIK_B}, {DIK_B}, {}},
    {"keyShowLog", GAME_SCREEN_LOG, {DIK_L, DIK_N}, {DIK_N}, {}},
    {"keyShowMap", GAME_SCREEN_MAP, {}, {}, {DIK_M}},
    {"keyActionLeft", GAME_ACTIONLEFT, {}, {}, {DIK_DELETE, DIK_PERIOD}},
    {"keyActionRight", GAME_ACTIONRIGHT, {}, {}, {DIK_NEXT, DIK_LBRACKET}},
    {"keyParade", GAME_PARADE, {}, {}, {MOUSE_BUTTONRIGHT, DIK_END}},
    {"keyLockTarget", GAME_LOCK_TARGET, {}, {}, {DIK_RETURN, DIK_Y}},
    {"keyPotion", GAME_LAME_POTION, {}, {}, {DIK_P}},
    {"keyHeal", GAME_LAME_HEAL, {}, {}, {DIK_H}},
};

} // namespace

zCInput::zCInput() {
    mapList.SetCompare(CompareKeyMaps);
    InitializeControlValues();
}

zCInput::~zCInput() {
    for (int i = mapList.GetNum() - 1; i >= 0; --i)
        delete mapList[i];
    mapList.DeleteList();
}

// ---- neutral answers ---------------------------------------------------------------------------

float zCInput::GetState(unsigned short) {
    return 0.0f;
}
int zCInput::SetState(unsigned short, int) {
    return 1;
}
int zCInput::GetToggled(unsigned short) {
    return 1;
}
void zCInput::SetDeviceEnabled(zTInputDevice, int) {}
int zCInput::GetDeviceEnabled(zTInputDevice) {
    return 1;
}
int zCInput::GetDeviceConnected(zTInputDevice) {
    return 1;
}
int zCInput::KeyPressed(int) {
    return 0;
}
int zCInput::KeyToggled(int) {
    return 0;
}
int zCInput::AnyKeyPressed() {
    return 0;
}
void zCInput::ResetRepeatKey(int) {}
unsigned short zCInput::GetKey(int, int) {
    return 0;
}
void zCInput::SetKey(int, int) {}
unsigned char zCInput::GetChar() {
    return 0;
}
void zCInput::ClearKeyBuffer() {}
int zCInput::GetNumJoysConnected() {
    return 0;
}
void zCInput::SetJoyDigitalEmu(int) {}
void zCInput::SetJoyEnabled(int) {}
float zCInput::JoyState(int, int) {
    return 0.0f;
}
float zCInput::JoyState(int) {
    return 0.0f;
}
void zCInput::GetMousePos(float&, float&, float&) {}
int zCInput::GetMouseButtonPressedLeft() {
    return 0;
}
int zCInput::GetMouseButtonPressedMid() {
    return 0;
}
int zCInput::GetMouseButtonPressedRight() {
    return 0;
}
void zCInput::SetMouseSensitivity(float, float) {}
void zCInput::GetMouseSensitivity(float&, float&) {}
int zCInput::GetMouseIdle() const {
    return 0;
}
void zCInput::SetMouseFlipXY(int, int) {}
void zCInput::GetMouseFlipXY(int&, int&) {}

// ---- bindings ----------------------------------------------------------------------------------

int zCInput::CompareKeyMaps(zSKeyMapping* const* a, zSKeyMapping* const* b) {
    return static_cast<int>(static_cast<unsigned short>((*a)->logicalKey)) -
           static_cast<int>(static_cast<unsigned short>((*b)->logicalKey));
}

zSKeyMapping* zCInput::FindMapping(unsigned short logicalKey) const {
    zSKeyMapping key;
    key.logicalKey = logicalKey;
    const int i = mapList.Search(&key);
    return i >= 0 ? mapList[i] : nullptr;
}

void zCInput::ClearForcedStates() {
    for (zSKeyMapping* m : mapList)
        m->forcedState = 0;
}

void zCInput::Bind(unsigned short logicalKey, const zCArray<unsigned short>& controls) {
    auto* m = new zSKeyMapping();
    m->logicalKey = logicalKey;
    m->controlValues = controls;
    mapList.InsertSort(m);
}

void zCInput::BindOption(zSTRING optionName, unsigned short logicalKey, zCArray<unsigned short> defaults) {
    auto* m = new zSKeyMapping();
    m->logicalKey = logicalKey;
    ReadControls(zOPT_SEC_KEYS, optionName, defaults, m->controlValues);
    Unbind(logicalKey);
    mapList.InsertSort(m);
}

void zCInput::Unbind(unsigned short logicalKey) {
    zSKeyMapping key;
    key.logicalKey = logicalKey;
    const int i = mapList.Search(&key);
    if (i < 0) return;
    delete mapList[i];
    mapList.RemoveOrderIndex(i);
}

int zCInput::IsBinded(unsigned short logicalKey, unsigned short ctrlValue) {
    const zSKeyMapping* m = FindMapping(logicalKey);
    return m && m->controlValues.IsInList(ctrlValue) ? 1 : 0;
}

int zCInput::IsBindedToggled(unsigned short logicalKey, unsigned short ctrlValue) {
    return IsBinded(logicalKey, ctrlValue) && GetToggled(logicalKey) ? 1 : 0;
}

int zCInput::GetBinding(unsigned short logicalKey, zCArray<unsigned short>& controls) {
    const zSKeyMapping* m = FindMapping(logicalKey);
    if (!m) return 0;
    controls = m->controlValues;
    return 1;
}

unsigned short zCInput::GetFirstBindedLogicalKey(unsigned short ctrlValue) {
    for (const zSKeyMapping* m : mapList)
        if (m->controlValues.IsInList(ctrlValue)) return m->logicalKey;
    return 0;
}

void zCInput::BindKeys(int set) {
    for (const DefaultBinding& d : kDefaults) {
        zCArray<unsigned short> controls;
        for (unsigned short v : set == 0   ? d.set0
                                : set == 1 ? d.set1
                                           : std::initializer_list<unsigned short>{})
            controls.InsertEnd(v);
        for (unsigned short v : d.both)
            controls.InsertEnd(v);
        if (set == 0 || set == 1) {
            zCArray<unsigned short> fromDefaults;
            if (ReadControls(set == 0 ? kSecKeysDefault0 : kSecKeysDefault1, d.entry, controls,
                             fromDefaults) > 0)
                controls = fromDefaults;
        }
        BindOption(d.entry, d.logicalKey, controls);
    }
}
