// Items: binding to "C_ITEM" instances, the queries, value, weight and status, splitting, the
// archive and the world's add and remove.

#include "game/items/oItem.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zWorld.h"
#include "game/items/oAIVobMove.h"
#include "game/services/oSessionService.h"
#include "game/story/oText.h"

#include <algorithm>
#include <bit>
#include <climits>

// Binds items to instances of the script class "C_ITEM", whose values land directly in the script
// block inside the object. A constructor blanks the item through Init; given an instance, it goes
// on to InitByScript, which runs the script initialiser and then derives flags, damage entries and
// visual from the result. The queries only read that block. Archives hold the instance name
// instead of the block, so Unarchive has to bind again before it reads a saved amount and flags.
// Static data caches the class index and the list of script variables that may refer to items.
zCLASS_DEFINITION_SCRIPT(oCItem, oCVob, 0, 0, "C_ITEM");

// The block as the compiled scripts address it.
// clang-format off
zPAR_BLOCK_OFFSET(oTItemScriptBlock, aux0, 0)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, name, 4)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, auxText, 24)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, hitp, 44)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, maxHitp, 48)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, mainflag, 52)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, flags, 56)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, weight, 60)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, value, 64)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, damageType, 68)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, damageTotal, 72)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, damage, 76)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, wear, 108)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, protection, 112)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, healAmount, 144)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, condAtr, 148)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, condValue, 160)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, changeAtr, 172)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, changeValue, 184)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, aux196, 196)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, onEquip, 200)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, onUnequip, 204)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, onState, 208)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, ownerInstance, 224)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, ownerGuild, 228)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, disguiseGuild, 232)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, visualFile, 236)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, visualChange, 256)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, visualSkin, 276)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, scheme, 280)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, material, 300)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, munition, 304)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, spell, 308)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, range, 312)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, magCircle, 316)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, description, 320)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, text, 340)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, count, 460)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, invZBias, 484)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, invRotX, 488)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, invRotY, 492)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, invRotZ, 496)
zPAR_BLOCK_OFFSET(oTItemScriptBlock, invAnimate, 500)
static_assert(sizeof(oTItemScriptBlock) == oCItem::kScriptBlockSize, "C_ITEM is 504 bytes");
// clang-format on

bool oCItem::s_unarchiving = false;
int oCItem::s_classIndex = -1;
// Filled by BuildVarReferenceList and used by the destructor; the class index and symbol count
// below record which scripts it was made from.
zCArray<int> oCItem::s_varReferenceList;
bool oCItem::s_varListBuilt = false;
int oCItem::s_varListClass = -1;
int oCItem::s_varListSymbols = 0;

// An entry that already holds a value keeps it, and that value is not taken off the total. With
// total 75 and types 6, two bits are set, so entries 1 and 2 each get 37.5 + 0.5 = 38 if they are
// 0. With total 100 and three types the share is 33.
void ApplyDamages(std::uint32_t types, std::uint32_t damage[8], int& total) {
    if (types == 0) return;
    // Bits above 7 have no entry in the array, so they must not lower the share.
    const int n = std::popcount(types & 0xFFu);
    if (n == 0) {
        zERR_FAULT("U: Dam: Invalid damage-type.");
        return;
    }
    const auto share = static_cast<std::uint32_t>(static_cast<int>(static_cast<float>(total) / n + 0.5f));
    for (int i = 0; i < 8; ++i)
        if ((types & (1u << i)) && damage[i] == 0) damage[i] = share;
}

int oCItem::GetScriptBlockPos() {
    return zPAR_BLOCK_POS(oCItem, aux0);
}

void oCItem::AddScriptClassOffset(zCParser& par) {
    par.AddClassOffset(zSTRING("C_ITEM"), kScriptClassOffset, GetScriptBlockPos());
    // the scripts are new: the variables that may point at items are listed again
    if (&par == &parser) {
        // New scripts can have the same class index and symbol count as the old ones; without
        // clearing the flag the old list would then be kept.
        s_varListBuilt = false;
        BuildVarReferenceList();
    }
}

void oCItem::BuildVarReferenceList() {
    // once per loaded script: the variables of the class that may point at an item
    const int classIndex = parser.GetIndex(zSTRING("C_ITEM"));
    const int symbols = parser.GetSymbolTable().GetNumInList();
    // An equal class index and symbol count mean the list still fits, so the call from each Init
    // stays cheap. While the class is unknown, the list is left as it is and a later call tries
    // again.
    if (classIndex < 0 || (s_varListBuilt && classIndex == s_varListClass && symbols == s_varListSymbols))
        return;
    s_varReferenceList.EmptyList();
    s_varReferenceList.AllocAbs(600);
    parser.CreateVarReferenceList(zSTRING("C_ITEM"), s_varReferenceList);
    s_varListBuilt = true;
    s_varListClass = classIndex;
    s_varListSymbols = symbols;
}

// ---- construction -----------------------------------------------------------------------------

oCItem::oCItem() {
    InitCommon();
}

oCItem::oCItem(const zSTRING& instanceName, int count) {
    InitCommon();
    zSTRING upper = instanceName;
    upper.Upper();
    InitByScript(parser.GetIndex(upper), count);
}

oCItem::oCItem(int instance, int count) {
    InitCommon();
    InitByScript(instance, count);
}

oCItem::~oCItem() {
    // Without this, script variables that still refer to the item would point at freed memory.
    if (s_varListBuilt) parser.ResetWithVarReferenceList(s_varReferenceList, this);
}

void oCItem::InitCommon() {
    oCItem::Init();
}

void oCItem::Init() {
    // Assigning through the base type resets the script block alone; the vob part is untouched,
    // and the native members are set one by one below.
    static_cast<oTItemScriptBlock&>(*this) = oTItemScriptBlock{};
    // No single category equals -1, so an unbound item takes the default branch where the
    // inventory code switches on mainflag.
    mainflag = -1;
    instanceIndex = -1;
    amount = 1;
    manipCount = 0;
    manipTime = 0;
    type = zVOB_TYPE_ITEM;
    SetCollisionClass(&zCCollObjectPoint::s_oCollObjClass);
    zbias = 1;
    BuildVarReferenceList();
}

int oCItem::InitByScript(int instance, int count) {
    // The cached index outlives a script load and may then name another symbol, so the name is
    // checked before it is trusted.
    zCPar_Symbol* cls = s_classIndex >= 0 ? parser.GetSymbol(s_classIndex) : nullptr;
    if (!cls || cls->name != "C_ITEM") {
        // first binding of these scripts: the class must still match the native block
        s_classIndex = parser.GetIndex(zSTRING("C_ITEM"));
        if (s_classIndex >= 0) parser.CheckClassSize(s_classIndex, kScriptBlockSize);
    }
    // The initialiser writes into this object's block, so everything derived from the block has to
    // come after this call. On failure the amount passed in is not taken over.
    if (!parser.CreateInstance(instance, this, "C_ITEM")) {
        instanceIndex = -1;
        return 0;
    }
    instanceIndex = instance;
    // With the category merged in, tests on flags such as the food check in GetHealMode see it
    // too; mainflag keeps the bare category for exact comparison.
    flags |= mainflag;
    amount = count;
    if (damage[0] != 0)
        zERR_WARNING("R: ITEM: item \"" + name +
                     "\" causes DAM_INDEX_BARRIER damage. Most likely it contains an assignment to "
                     "DAMAGE instead of DAMAGETOTAL !!!");
    {
        // ApplyDamages takes unsigned entries while the block holds ints, hence the copy there and
        // back.
        std::uint32_t split[8];
        for (int i = 0; i < 8; ++i)
            split[i] = static_cast<std::uint32_t>(damage[i]);
        ApplyDamages(static_cast<std::uint32_t>(damageType), split, damageTotal);
        for (int i = 0; i < 8; ++i)
            damage[i] = static_cast<int>(split[i]);
    }
    visualFile.Upper();
    // Unarchive sets s_unarchiving, so binding an item that is being read from an archive merges
    // no subtree here.
    if (!visualFile.IsEmpty() && visualFile.Search(".YRV") > 0 && !s_unarchiving) MergeYrvVisual();
    type = zVOB_TYPE_ITEM;
    SetVobName(GetInstanceName());
    return 1;
}

// The merge needs a world, so the item enters the session's world for its duration and leaves it
// again whether or not the file could be merged. Without a world the item is left with no visual
// and with collision off.
void oCItem::MergeYrvVisual() {
    zCWorld* world = oServices::Session().GetWorld();
    SetVisual(static_cast<zCVisual*>(nullptr));
    SetCollDetStat(0);
    SetCollDetDyn(0);
    if (!world) return;
    if (zoptions) zoptions->ChangeDir(DIR_WORLD);
    SetPositionWorld(zVEC3(0, 0, 0));
    world->AddVob(this);
    zCVob* root = world->MergeVobSubtree(visualFile, nullptr, zCWorld::zWLD_MERGE_AS_CHILD);
    if (root) {
        root->SetCollDetStat(0);
        root->SetCollDetDyn(0);
        root->SetPositionWorld(zVEC3(0, 0, 0));
        // The item takes over the root's transform before the root is hung below it, so both
        // coincide and the child has no offset from its parent.
        SetTrafoObjToWorld(root->GetTrafoObjToWorld());
        world->MoveVobSubtreeTo(root, this);
    } else {
        zERR_WARNING("C: oCItem::InitByScript(): could not merge subtree for item " + name +
                     " possible cause: visual " + visualFile + " does not exist or is corrupt!");
    }
    world->RemoveVobSubtree(this);
}

// ---- script instance ---------------------------------------------------------------------------

zSTRING oCItem::GetInstanceName() {
    zCPar_Symbol* sym = instanceIndex >= 0 ? parser.GetSymbol(instanceIndex) : nullptr;
    return sym ? sym->name : zSTRING();
}

// The name pointer refers to the parser's own symbol, not to a copy. An unbound item also returns
// 1, with a null name and index -1.
int oCItem::GetScriptInstance(zSTRING*& symName, int& index) {
    zCPar_Symbol* sym = instanceIndex >= 0 ? parser.GetSymbol(instanceIndex) : nullptr;
    symName = sym ? &sym->name : nullptr;
    index = instanceIndex;
    return 1;
}

int oCItem::SetByScriptInstance(const zSTRING* symName, int index) {
    // A given name takes precedence over the index passed along with it.
    if (symName) index = parser.GetIndex(*symName);
    return InitByScript(index, 1);
}

oCAIVobMove* oCItem::GetAIVobMove() {
    if (!HasFlag(ITM_FLAG_TORCH)) return oCVob::GetAIVobMove();
    // A torch AI already in place is reused; an AI of another type is replaced by the new one.
    if (auto* torch = dynamic_cast<oCAIVobMoveTorch*>(GetAI())) return torch;
    auto* torch = new oCAIVobMoveTorch;
    SetAI(torch);
    // Drops the reference from new; the item's hold on its AI keeps the object alive, and the
    // caller gets no reference of its own.
    torch->Release();
    return torch;
}

// ---- queries -------------------------------------------------------------------------------------

zSTRING oCItem::GetVisualChange() const {
    zSTRING v = visualChange;
    v.Upper();
    const int at = v.Search(".ASC");
    // Text behind the extension is kept: for "BODY.ASC" the position is 4, so the first 4
    // characters are joined with whatever starts at 8, here nothing.
    if (at > 0) v = v.Copied(0, static_cast<unsigned>(at)) + v.Copied(static_cast<unsigned>(at) + 4);
    return v;
}

namespace {

// Bits 6 give table[1] alone, as bit 1 is found before bit 2.
int LowestBitEntry(const int* table, int bits) {
    for (int i = 0; i < 8; ++i)
        if (bits & (1 << i)) return table[i];
    return 0;
}

// Mask 6 gives table[1] + table[2], where LowestBitEntry would stop at table[1].
int MaskSum(const int* table, int mask) {
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        if (mask & (1 << i)) sum += table[i];
    return sum;
}

} // namespace

int oCItem::GetDamageByType(int typeBits) const {
    return LowestBitEntry(damage, typeBits);
}

int oCItem::GetProtectionByType(int typeBits) const {
    return LowestBitEntry(protection, typeBits);
}

int oCItem::GetDamageByMode(int mask) const {
    return MaskSum(damage, mask);
}

int oCItem::GetProtectionByMode(int mask) const {
    return MaskSum(protection, mask);
}

int oCItem::GetFullDamage() const {
    return MaskSum(damage, 0xFF);
}

int oCItem::GetFullProtection() const {
    return MaskSum(protection, 0xFF);
}

void oCItem::GetDamages(int* out) const {
    if (!out) return;
    for (int i = 0; i < 8; ++i)
        out[i] = damage[i];
}

void oCItem::CopyDamage(oCItem* other) const {
    if (!other) return;
    other->damageType = damageType;
    other->damageTotal = damageTotal;
    for (int i = 0; i < 8; ++i)
        other->damage[i] = damage[i];
}

int oCItem::GetValue() const {
    // Items without a condition keep their plain value; the check also rules out a division by
    // zero below.
    if (maxHitp <= 0) return value;
    // the whole condition counts: an item below it is worth nothing
    const long long worth = static_cast<long long>(value) * (hitp / maxHitp);
    return static_cast<int>(std::clamp<long long>(worth, INT_MIN, INT_MAX));
}

// Other than food leaves healAmountOut untouched. For food, healAmount wins over the attribute
// changes: with healAmount 0, changeAtr[0] 4 and changeValue[0] 15, the result is 4 and the amount
// 15.
int oCItem::GetHealMode(int& healAmountOut) const {
    if (!(flags & ITM_CAT_FOOD)) return 10;
    healAmountOut = healAmount;
    if (healAmountOut > 0) return 0;
    for (int i = 0; i < 3; ++i) {
        const int atr = changeAtr[i];
        if (atr == 0 || atr == 2 || atr == 4) {
            healAmountOut = changeValue[i];
            // An unused slot has attribute 0 as well, so only a positive amount tells a real hit
            // point change from an empty slot.
            if (healAmountOut > 0) return atr;
        }
    }
    return 10;
}

zSTRING oCItem::GetStatus() const {
    // an item without a condition has no condition text
    if (maxHitp <= 0) return zSTRING();
    const int p = static_cast<int>(static_cast<long long>(hitp) * 100 / maxHitp);
    // Taking 1 off keeps full condition inside the last step: 100 percent gives 99 and element 9,
    // 50 percent gives 49 and element 4, and 10 percent still gives element 0.
    const int k = p - 1;
    const int index = k >= 100 ? 9 : (k <= 0 ? 0 : k / 10);
    return parser.GetText(oCText::TXT_ATR_HP, index);
}

int oCItem::AddManipulation() {
    oCSessionService& session = oServices::Session();
    // The time is measured from the latest manipulation, not the first, because manipTime is
    // renewed with each call. Exactly 60 still continues the count.
    if (manipCount > 0 && session.GetPassedTime(manipTime) > 60) manipCount = 0;
    manipTime = session.GetFullTime();
    return ++manipCount;
}

// With amount 10 and n 3, a new item of 3 is returned and 7 stay here. Getting this same item back
// means nothing was split off, either because n covers the stack or because no item could be
// created.
oCItem* oCItem::SplitItem(int n) {
    if (n >= amount) return this;
    oCItem* piece = oServices::Session().CreateItem(instanceIndex);
    if (!piece) return this;
    piece->amount = n;
    amount -= n;
    return piece;
}

void oCItem::CreateVisual() {
    if (!GetVisual() && !visualFile.IsEmpty() && visualFile.Search(".YRV") < 0) zCVob::SetVisual(visualFile);
}

// The block is copied as it stands, without running the script initialiser, so changed values
// carry over. The manipulation counter starts afresh.
oCItem* oCItem::CopyItem() const {
    auto* copy = new oCItem;
    static_cast<oTItemScriptBlock&>(*copy) = *this;
    copy->SetObjectName(GetObjectName());
    copy->SetVisual(GetVisual());
    copy->instanceIndex = instanceIndex;
    // Has to follow the block copy, which brings the flags over unmasked; the copy must not count
    // as equipped.
    copy->flags = flags & ~(ITM_FLAG_ACTIVE | ITM_FLAG_NFOCUS);
    copy->amount = amount;
    return copy;
}

// ---- world and visual ------------------------------------------------------------------------------

void oCItem::SetVisual(zCVisual* v) {
    zCVob::SetVisual(v);
    // Comes after the base call so that the point class stands whatever the base does for the new
    // visual.
    SetCollisionClass(&zCCollObjectPoint::s_oCollObjClass);
}

void oCItem::ThisVobAddedToWorld(zCWorld* world) {
    // The visual is loaded before the base call, so the vob already has it when the base handles
    // its entry into the world.
    if (!GetVisual() && visualFile.Search(".YRV") < 0 && !visualFile.IsEmpty()) zCVob::SetVisual(visualFile);
    oCVob::ThisVobAddedToWorld(world);
    SetCollDetDyn(1);
    SetCollDetStat(1);
    SetSleeping(1);
    SetStaticVob(0);
    SetPhysicsEnabled(0);
    if (zCRigidBody* body = GetRigidBody()) body->SetGravityEnabled(1);
}

void oCItem::ThisVobRemovedFromWorld(zCWorld* world) {
    oCVob::ThisVobRemovedFromWorld(world);
    // A torch gets a new AI from GetAIVobMove when one is next asked for.
    SetAI(nullptr);
}

// ---- archive -----------------------------------------------------------------------------------------

void oCItem::Archive(zCArchiver& arc) {
    zCVisual* held = nullptr;
    // The visual can be loaded again from visualFile, so it is taken off while the base writes the
    // vob. The extra reference keeps it alive until it is put back.
    if (visualFile.Search(".YRV") < 0 && GetVisual()) {
        held = GetVisual();
        held->AddRef();
        zCVob::SetVisual(static_cast<zCVisual*>(nullptr));
    }
    oCVob::Archive(arc);
    if (held) {
        SetVisual(held);
        held->Release();
    }
    // The name is stored because an index is only a position in the symbol table and can shift
    // when the scripts change.
    arc.WriteString("itemInstance", GetInstanceName());
    if (arc.InSaveGame()) {
        arc.WriteInt("amount", amount);
        arc.WriteInt("flags", flags);
    }
}

void oCItem::Unarchive(zCArchiver& arc) {
    oCVob::Unarchive(arc);
    zSTRING instName = arc.ReadString("itemInstance");
    const int index = parser.GetIndex(instName);
    // A name that is unknown or is not an instance skips the binding, but a save game's amount and
    // flags are still read below.
    if (index >= 0 && parser.GetSymbol(index) && parser.GetSymbol(index)->GetType() == zPAR_TYPE_INSTANCE) {
        const bool was = s_unarchiving;
        s_unarchiving = true;
        InitByScript(index, 1);
        s_unarchiving = was;
    }
    // Must come after InitByScript, which sets the amount to 1 and the flags to the script's
    // values.
    if (arc.InSaveGame()) {
        arc.ReadInt("amount", amount);
        arc.ReadInt("flags", flags);
    }
}
