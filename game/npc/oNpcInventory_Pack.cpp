// The inventory's pack string: entries "NAME:count" (an "E" after the digits marks an equipped
// item) separated by single commas. Items become entries when the character is written to a
// save game and turn back into items one instance, one position or all at once.

#include "game/npc/oNpcInventory.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"

#include <climits>
#include <string_view>

namespace {

// Used for the warnings only. A missing owner gives an empty text, so the messages can be built
// without one.
zSTRING OwnerInstanceName(oCNpc* owner) {
    return owner ? owner->GetInstanceName() : zSTRING();
}

zSTRING OwnerDisplayName(oCNpc* owner) {
    return owner ? owner->GetName(0) : zSTRING();
}

} // namespace

// Reading stops at the first character that is not a digit, so "12E" gives 12 and the equipped
// mark needs no removing. "-5" gives -5 and an empty text 0.
int oPackString_ReadCount(const zSTRING& text) {
    const std::string_view s = text.View();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < INT_MAX) v = v * 10 + (s[i] - '0');
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(negative ? -v : v);
}

// Each entry has one colon, so colons are counted and stray commas do not matter. "A:5,B:1" gives
// 2: entries, not amounts.
int oCNpcInventory::GetNumItemsInPackString() const {
    int n = 0;
    for (char c : packString.View())
        if (c == ':') ++n;
    return n;
}

// Returns 1 when the entry exists and, with remove set, cuts it out. When nothing is found count
// is 0 and equipped keeps the caller's value, which is why callers start it at -1.
int oCNpcInventory::GetPackedItemInfo(const zSTRING& name, int remove, int& count, int& equipped) {
    count = 0;
    if (name.IsEmpty()) return 0;
    const std::string_view s = packString.View();
    const std::string key = name.ToStdString() + ":";
    // only an entry of that very name counts, not one whose name ends with it
    std::size_t pos = s.find(key);
    // Looking for SWORD in "BIGSWORD:1,SWORD:2" first hits position 3, where a G stands before it,
    // and goes on to position 11, which follows a comma.
    while (pos != std::string_view::npos && pos != 0 && s[pos - 1] != ',')
        pos = s.find(key, pos + 1);
    if (pos == std::string_view::npos) return 0;
    std::size_t end = s.find(',', pos);
    if (end == std::string_view::npos) end = s.size();
    const std::size_t countStart = pos + key.size();
    const zSTRING countText(s.substr(countStart, end - countStart));
    count = oPackString_ReadCount(countText);
    // This is the position of the mark and not a yes or no: "5E" gives 1 and a missing mark a
    // negative number. Test it with >= 0.
    equipped = countText.Search("E");
    if (remove) {
        // One comma goes with the entry, so none is left over. In "A:1,B:2" removing A deletes the
        // four characters "A:1," and removing B deletes ",B:2". A sole entry empties the string.
        // The view s must not be used after this.
        if (end < s.size()) {
            packString.Delete(static_cast<unsigned>(pos), end + 1 - pos);
        } else if (pos > 0) {
            packString.Delete(static_cast<unsigned>(pos - 1), end - pos + 1);
        } else {
            packString.Clear();
        }
    }
    return 1;
}

int oCNpcInventory::GetPackedItemBySlot(int position, zSTRING& name) const {
    name.Clear();
    const std::string_view s = packString.View();
    std::size_t start = 0;
    for (int commas = 0; commas < position - 1; ++commas) {
        const std::size_t c = s.find(',', start);
        if (c == std::string_view::npos) return 0;
        start = c + 1;
    }
    // Surplus commas in a damaged string are passed over, so they are not taken for an entry
    // without a name.
    while (start < s.size() && s[start] == ',')
        ++start;
    std::size_t end = start;
    while (end < s.size() && s[end] != ':' && s[end] != ',')
        ++end;
    name = zSTRING(s.substr(start, end - start));
    return name.IsEmpty() ? 0 : 1;
}

// The entry leaves the string before the item enters the list, so the goods are never in both
// places. The result may be an older stack that took the amount in.
oCItem* oCNpcInventory::CreateFromPackString(const zSTRING& name) {
    int count = 0, equipped = -1;
    if (!GetPackedItemInfo(name, 1, count, equipped)) return nullptr;
    const int index = parser.GetIndex(name);
    // an unknown name would make a blank item
    oCItem* item = index >= 0 ? CreateGameItem(index) : nullptr;
    if (!item) return nullptr;
    // An entry without a usable count still stands for one item.
    item->amount = count < 1 ? 1 : count;
    oCItem* kept = Insert(item);
    // Insert either took its own reference or merged the amount, so the reference from creation is
    // given back in both cases.
    item->Release();
    return kept;
}

namespace {

// The entries of the listed items packing visits, and the items it takes.
zSTRING PackText(oTItemList& list, oCNpc* owner, const zSTRING& packString, int packEquipped,
                 zCArray<oCItem*>* taken) {
    zSTRING text;
    for (oTItemList::Cell* c = list.GetFirstNode(); c;) {
        oTItemList::Cell* next = c->next;
        oCItem* item = c->data;
        if (!item) {
            zERR_WARNING("N: PackItemsInCategory: invalid item (null) - npc:" + OwnerInstanceName(owner) +
                         ", packstring:" + packString);
            c = next;
            continue;
        }
        if (item->HasFlag(ITM_FLAG_ACTIVE) && !packEquipped) {
            if (!next) {
                // The entry before wrote its comma because another item followed. If that last
                // item is equipped and skipped, the comma has to go: "A:1," becomes "A:1".
                if (!text.IsEmpty() && text[text.Length() - 1] == ',') text.Delete(text.Length() - 1, 1);
                break;
            }
            c = next;
            continue;
        }
        const zSTRING name = item->GetInstanceName();
        if (name.IsEmpty())
            zERR_WARNING("N: PackItemsInCategory: empty item string - npc:" + OwnerInstanceName(owner) +
                         ", packstring:" + packString);
        text += name;
        text += ":";
        if (item->amount < 1)
            zERR_WARNING("N: PackItemsInCategory: invalid item count - npc:" + OwnerInstanceName(owner) +
                         ", item:" + name + ", amount:" + zSTRING(item->amount));
        text += zSTRING(item->amount);
        if (item->HasFlag(ITM_FLAG_ACTIVE)) text += "E";
        if (next) text += ",";
        if (taken) taken->InsertEnd(item);
        c = next;
    }
    return text;
}

// The pack string with the new entries appended, its trailing commas repaired.
zSTRING JoinPacked(zSTRING packString, const zSTRING& text, oCNpc* owner) {
    while (!packString.IsEmpty() && packString[packString.Length() - 1] == ',') {
        zERR_WARNING("N: PackItemsInCategory: invalid pack string - npc:" + OwnerInstanceName(owner) +
                     ", packstring:" + packString);
        packString.Delete(packString.Length() - 1, 1);
    }
    // The comma is set only between two non-empty parts: "A:1" and "B:2" give "A:1,B:2", while an
    // empty string and "B:2" give just "B:2".
    if (!packString.IsEmpty() && !text.IsEmpty()) packString += ",";
    packString += text;
    if (packString.Search(",,") >= 0)
        zERR_WARNING("N: PackItemsInCategory: invalid pack string - npc:" + OwnerInstanceName(owner) +
                     ", packstring:" + packString);
    return packString;
}

} // namespace

// The text is complete before the first item is removed, since it is read from the objects that
// end below.
void oCNpcInventory::PackItemsInCategory(int packEquipped) {
    if (!packingEnabled) return;
    zCArray<oCItem*> taken;
    const zSTRING text = PackText(inventoryList, owner, packString, packEquipped, &taken);
    // the packed objects end their life: out of the list and out of the game world
    for (oCItem* item : taken) {
        inventoryList.Remove(item);
        TakeFromGameWorld(item);
        // The list's reference goes last, because the calls before still need the object.
        item->Release();
    }
    // The list has shrunk, so the selection may point past its end.
    CheckSelectedItem();
    packString = JoinPacked(packString, text, owner);
}

zSTRING oCNpcInventory::PackedCopy() const {
    if (!packingEnabled) return packString;
    // The cast is there to walk the list. With no taken array, PackText leaves the items where
    // they are.
    auto& list = const_cast<oTItemList&>(inventoryList);
    return JoinPacked(packString, PackText(list, owner, packString, 0, nullptr), owner);
}

// Takes the first entry off the copy in each round until nothing is left. "A:3E,B" gives three of
// A, equipped, and then one B, because a missing count is read as 0 and raised to 1.
void oCNpcInventory::UnpackItemsInCategory() {
    if (!packingEnabled) return;
    zSTRING copy = packString;
    // the items go in through the owner, who may look at the string again: it is empty by then
    packString.Clear();
    while (!copy.IsEmpty()) {
        std::string_view s = copy.View();
        std::size_t start = 0;
        while (start < s.size() && s[start] == ',')
            ++start;
        std::size_t end = s.find(',', start);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view entry = s.substr(start, end - start);
        const std::size_t colon = entry.find(':');
        // Without a colon the whole entry is the name, as substr then runs to the end.
        zSTRING name(entry.substr(0, colon));
        const zSTRING countText(colon == std::string_view::npos ? std::string_view()
                                                                : entry.substr(colon + 1));
        if (start > 0)
            zERR_WARNING(
                "N: UnpackItemsInCategory: invalid item instance name - npc:" + OwnerDisplayName(owner) +
                ", name=" + zSTRING(s.substr(0, colon == std::string_view::npos ? end : start + colon)));
        if (name.IsEmpty())
            zERR_WARNING("N: UnpackItemsInCategory: empty item instance name - npc:" +
                         OwnerDisplayName(owner));
        const int count = oPackString_ReadCount(countText);
        const bool equipped = countText.Search("E") >= 0;
        const int index = name.IsEmpty() ? -1 : parser.GetIndex(name);
        if (index < 0 && !name.IsEmpty())
            zERR_WARNING("N: UnpackItemsInCategory: unknown item instance - npc:" + OwnerDisplayName(owner) +
                         ", name=" + name);
        // an unknown instance, or one of another class, makes no item
        if (oCItem* item = index >= 0 ? CreateGameItem(index) : nullptr) {
            item->amount = count < 1 ? 1 : count;
            // With an owner the item goes through the character instead of straight into the list.
            // What comes back may be an existing stack, so equipping must use kept and not item.
            oCItem* kept = owner ? owner->PutInInv(item) : Insert(item);
            if (equipped && owner && kept) owner->Equip(kept);
            item->Release();
        }
        // The rest is built as a new string before it replaces copy, because s still points into
        // the old one.
        copy = end < s.size() ? zSTRING(s.substr(end + 1)) : zSTRING();
    }
    packString.Clear();
}

// Returns 0 for a null or unlisted item and 1 once it is packed. The caller's pointer may be dead
// afterwards unless the caller holds a reference.
int oCNpcInventory::PackSingleItem(oCItem* item) {
    if (!item) return 0;
    if (!inventoryList.IsInList(item)) return 0;
    const zSTRING name = item->GetInstanceName();
    int count = 0, equipped = -1;
    // A stackable item takes up the entry already there, so the name is not listed twice: 3 arrows
    // packed into "ARROW:5,B:1" give "B:1,ARROW:8". An unstackable one gets an entry of its own.
    if (item->MultiSlot() && GetPackedItemInfo(name, 1, count, equipped))
        item->amount = oItemAmount_Add(item->amount, count);
    // Tested after the old entry was removed, since that may have emptied the string and a comma
    // would then stand at its front.
    if (!packString.IsEmpty()) packString += ",";
    packString += name + ":" + zSTRING(item->amount);
    if (item->HasFlag(ITM_FLAG_ACTIVE)) packString += "E";
    inventoryList.Remove(item);
    CheckSelectedItem();
    TakeFromGameWorld(item);
    item->Release();
    return 1;
}
