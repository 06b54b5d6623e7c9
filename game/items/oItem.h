#pragma once
// oCItem: every item of the game, bound to one script instance of "C_ITEM". The script block
// (504 bytes) lies in the item, laid out as the compiled scripts address it; the amount of a
// stack, the instance and the manipulation counter are native. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "game/items/oVob.h"

#include <cstdint>

class zCParser;
class zCWorld;
class zCCamera;
class zCViewBase;
struct zTRenderContext;
class oCItem;

// Item flag bits and main categories the native code tests.
enum : int {
    ITM_CAT_NONE = 1 << 0,    // other
    ITM_CAT_NF = 1 << 1,      // melee weapon
    ITM_CAT_FF = 1 << 2,      // ranged weapon
    ITM_CAT_MUN = 1 << 3,     // ammunition
    ITM_CAT_ARMOR = 1 << 4,   // armour
    ITM_CAT_FOOD = 1 << 5,    // food
    ITM_CAT_DOCS = 1 << 6,    // document
    ITM_CAT_POTION = 1 << 7,  // potion
    ITM_CAT_RUNE = 1 << 9,    // rune
    ITM_FLAG_MI = 1 << 12,    // mission item
    ITM_FLAG_MULTI = 1 << 21, // stackable
    ITM_FLAG_NFOCUS = 1 << 23,
    ITM_FLAG_TORCH = 1 << 28,
    ITM_FLAG_ACTIVE = 1 << 30 // equipped
};
constexpr int ITM_CAT_MAGIC = static_cast<int>(0x80000000u);

// Spreads a total damage over the set damage types: every set type whose entry is still 0 gets
// total / (number of set types) + 0.5, truncated. A type mask without any of the eight bits is a
// fault and changes nothing.
void ApplyDamages(std::uint32_t types, std::uint32_t damage[8], int& total);

// The "C_ITEM" block: 4 bytes per int and func element, 20 per string, no gaps.
#pragma pack(push, 4)
struct oTItemScriptBlock {
    int aux0 = 0;
    zSTRING name;
    zSTRING auxText;
    int hitp = 0;
    int maxHitp = 0;
    int mainflag = 0;
    int flags = 0;
    int weight = 0;
    int value = 0;
    int damageType = 0;
    int damageTotal = 0;
    int damage[8] = {};
    int wear = 0; // 1 torso, 2 head
    int protection[8] = {};
    int healAmount = 0;
    int condAtr[3] = {};   // use conditions: attribute index (0 or less: none) ...
    int condValue[3] = {}; // ... and the value it needs
    int changeAtr[3] = {}; // while equipped: attribute index (0 or less: none) ...
    int changeValue[3] = {};
    int aux196 = 0;
    int onEquip = 0;   // script function; 0 or below none
    int onUnequip = 0; // script function; 0 or below none
    int onState[4] = {};
    int ownerInstance = 0;
    int ownerGuild = 0;
    int disguiseGuild = 0;
    zSTRING visualFile; // VISUAL
    zSTRING visualChange;
    int visualSkin = 0; // the armour's texture variant
    zSTRING scheme;
    int material = 0; // oTSndMaterial
    int munition = 0; // a ranged weapon's munition instance
    int spell = 0;
    int range = 0;     // a weapon's reach, cm
    int magCircle = 0; // the casting skill it needs
    zSTRING description;
    zSTRING text[6];
    int count[6] = {};
    int invZBias = 0;
    int invRotX = 0;
    int invRotY = 0;
    int invRotZ = 0;
    int invAnimate = 0;
};
#pragma pack(pop)

class oCItem : public oCVob, public oTItemScriptBlock {
    zCLASS_DECLARATION(oCItem)
public:
    static constexpr int kScriptBlockSize = 504;
    static constexpr int kScriptClassOffset = 288;

    // An empty, unbound item.
    oCItem();
    // Bound to the instance (looked up by name in the game parser) with the amount.
    oCItem(const zSTRING& instanceName, int amount);
    oCItem(int instance, int amount);
    // Resets the "C_ITEM" instance variables that still point here.
    ~oCItem() override;

    // Everything zero or empty, MAINFLAG -1, unbound, amount 1, type item, point collision.
    void Init() override;
    // Binds the item to the instance: runs its initialiser, copies the category into the flags,
    // splits the total damage, merges a ".YRV" visual as a child subtree.
    // 0 when the instance is not an item's (unknown, or of another class): the item stays blank
    virtual int InitByScript(int instance, int amount);

    int GetInstance() override { return instanceIndex; }
    zSTRING GetInstanceName() override;
    int GetScriptInstance(zSTRING*& name, int& index) override;
    int SetByScriptInstance(const zSTRING* name, int index) override;
    int IsOwnedByGuild(int guild) override { return guild > 0 && guild == ownerGuild ? 1 : 0; }
    int IsOwnedByNpc(int npcInstance) override {
        return npcInstance > 0 && npcInstance == ownerInstance ? 1 : 0;
    }
    int IsOwned(int npcInstance, int guild) { return IsOwnedByNpc(npcInstance) || IsOwnedByGuild(guild); }
    // Torches move with the torch AI, the others with the vob move.
    oCAIVobMove* GetAIVobMove() override;
    void GetSoundMaterial_AM(int& medium, int& mat, int) override { medium = 1, mat = GetSoundMaterial(); }
    oTSndMaterial GetSoundMaterial() override { return static_cast<oTSndMaterial>(material); }
    void SetSoundMaterial(oTSndMaterial m) override { material = m; }

    // Stored without its visual (unless ".YRV"), with "itemInstance"; save games add "amount"
    // and "flags".
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // An item collides as a point, whatever its visual.
    void SetVisual(zCVisual* visual) override;
    using zCVob::SetVisual;
    void ThisVobAddedToWorld(zCWorld* world) override;
    void ThisVobRemovedFromWorld(zCWorld* world) override;

    // ---- queries ----
    zSTRING GetName(int = 0) const { return name; }
    const zSTRING& GetDescription() const { return description; }
    zSTRING GetText(int i) const { return i >= 0 && i < 6 ? text[i] : zSTRING(); }
    int GetCount(int i) const { return i >= 0 && i < 6 ? count[i] : 0; }
    int GetStateEffectFunc(int i) const { return i >= 0 && i < 4 && onState[i] > 0 ? onState[i] : -1; }
    const zSTRING& GetSchemeName() const { return scheme; }
    // Upper case, ".ASC" removed where it stands after the first character.
    zSTRING GetVisualChange() const;
    int GetDisguiseGuild() const { return disguiseGuild; }
    int GetDamageByIndex(int i) const { return i >= 0 && i < 8 ? damage[i] : 0; }
    int GetProtectionByIndex(int i) const { return i >= 0 && i < 8 ? protection[i] : 0; }
    // The entry of the lowest set bit (0 to 7); 0 without one.
    int GetDamageByType(int typeBits) const;
    int GetProtectionByType(int typeBits) const;
    // The sum over the set bits 0 to 7.
    int GetDamageByMode(int mask) const;
    int GetProtectionByMode(int mask) const;
    int GetFullDamage() const;
    int GetFullProtection() const;
    void GetDamages(int* out) const;
    int GetDamageTypes() const { return damageType; }
    int HasDamageType(int mask) const { return (damageType & mask) == mask ? 1 : 0; }
    // Copies the damage types, total and entries into the other (null: nothing).
    void CopyDamage(oCItem* other) const;
    // 0 for blunt or edge damage.
    int IsDeadly() const { return damageType & (2 | 4) ? 0 : 1; }
    bool HasFlag(int bits) const { return (flags & bits) == bits; }
    void SetFlag(int bits) { flags |= bits; }
    void ClearFlag(int bits) { flags &= ~bits; }
    bool IsOneHandWeapon() const { return (flags & (0x8000 | 0x4000)) != 0; }
    bool TwoHanded() const { return (flags & (0x20000 | 0x10000)) != 0; }
    // Stacks in one inventory entry (flag 0x8, 0x20 or 0x200000).
    bool MultiSlot() const { return (flags & (0x8 | 0x20 | ITM_FLAG_MULTI)) != 0; }
    // The value by condition, rounded up (below full condition in proportion).
    int GetValue() const;
    int GetWeight() const { return amount <= 1 ? weight : amount * weight; }
    // 10 (none), 0 (hit points) or the attribute index that eating restores; amount receives it.
    int GetHealMode(int& healAmountOut) const;
    // The condition text (element 0 to 9 of the game text TXT_ATR_HP).
    zSTRING GetStatus() const;
    // Counts a manipulation (the count restarts after 60 game minutes); the new count.
    int AddManipulation();
    // The item itself for n at or above the amount; else a new item of n taken off the stack.
    oCItem* SplitItem(int n);
    // Loads VISUAL when the item has none (".YRV" visuals come as a subtree).
    virtual void CreateVisual();
    void UseItem() {}
    void Identify() {}
    // A new item of the same instance and values, in no world and no inventory (one reference).
    oCItem* CopyItem() const;

    // ---- the picture in an inventory (oItem_Render.cpp) ----
    // Resets the rotation and turns the item into its pose (angles times factor).
    void RotateForInventory(int factor);
    // Turns the selected, animated item a little further.
    void RotateInInventory();
    // Draws the item alone into the view through the render world; turning 0: in its pose.
    void RenderItem(zCWorld* renderWorld, zCViewBase* view, float turning);
    // Puts the camera's vob in front of the item at a distance that fits its size.
    void RenderItemPlaceCamera(zCCamera* camera, float turning);
    // The light pulse flag and the temporary shine of metal and glass.
    int Render(zTRenderContext& ctx) override;
    // The axis the selected item turns about.
    zVEC3 GetInventoryTurnAxis() const;
    static void SetLightingSwell(int on) { lightingSwell = on; }
    static int GetLightingSwell() { return lightingSwell; }
    static constexpr float kInventoryTurnDegreesPerMs = 0.02f;

    // Between parsing and linking the game scripts (or after loading their compiled file): lays
    // "C_ITEM" over the item's script block at class offset 288.
    static void AddScriptClassOffset(zCParser& par);
    static int GetScriptBlockPos();

    // ---- native data ----
    int amount = 1;
    int instanceIndex = -1;
    int manipCount = 0;
    float manipTime = 0;

    static int lightingSwell;
    static float s_fGlobalItemZBiasScale;

private:
    void InitCommon();
    void MergeYrvVisual();
    static void BuildVarReferenceList();

    static bool s_unarchiving;
    static int s_classIndex; // "C_ITEM", once resolved (-1 before)
    static zCArray<int> s_varReferenceList;
    static bool s_varListBuilt;
    static int s_varListClass;
    static int s_varListSymbols;
};
