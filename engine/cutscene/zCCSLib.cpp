/*
 * Keeps the spoken lines in one array of counted blocks, loads and saves them, and finds them by
 * token. Unarchive fills the array and sorts it with CompareTokens, the same order ValidateToken
 * relies on for its binary search. Add works only after a successful load and appends without
 * sorting. Slots can be emptied in place, so code walking the array has to expect null entries.
 */
#include "engine/cutscene/zCCSLib.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/world/zSession.h"

#include <algorithm>
#include <cstring>

zCLASS_DEFINITION(zCCSLib, zCObject, 0, 0);

namespace {

// The least bytes a unit takes in any encoding: an object chunk.
constexpr int kMinUnitBytes = 17;

} // namespace

// The shared length is compared first and the lengths break a tie: "DIA_1" and "DIA_10" agree in
// five bytes, so the shorter one comes first. Empty slots are handled before either block is read.
int zCCSLib::CompareTokens(zCCSBlock* const* a, zCCSBlock* const* b) {
    if (!*a) return 1;
    if (!*b) return -1;
    const zSTRING& ta = (*a)->blockName;
    const zSTRING& tb = (*b)->blockName;
    const int la = ta.Length(), lb = tb.Length();
    const int c = std::memcmp(ta.ToChar(), tb.ToChar(), static_cast<std::size_t>(std::min(la, lb)));
    if (c) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

zCCSLib::zCCSLib() {
    // The order has to be set before the first QuickSort. The search block is made once and reused
    // as the key of each lookup.
    ouList.SetCompare(&CompareTokens);
    searchBlock = new zCCSBlock;
}

zCCSLib::~zCCSLib() {
    DeleteLib();
    if (searchBlock) searchBlock->Release();
    searchBlock = nullptr;
}

void zCCSLib::DeleteLib() {
    for (zCCSBlock* unit : ouList)
        if (unit) unit->Release();
    ouList.DeleteList();
    loaded = 0;
    changed = 0;
}

void zCCSLib::RemoveFromLib(int index, int compact) {
    if (!ouList.IsValidIndex(index)) return;
    if (ouList[index]) ouList[index]->Release();
    ouList[index] = nullptr;
    if (compact) ouList.RemoveOrderIndex(index);
}

void zCCSLib::CompactLib() {
    int kept = 0;
    // kept never runs ahead of i, so no unread slot is overwritten: A, empty, B becomes A, B with
    // kept at 2. References move along with the pointers, and units behind a gap get lower
    // indexes.
    for (int i = 0; i < ouList.GetNum(); ++i)
        if (ouList[i]) ouList[kept++] = ouList[i];
    ouList.SetNum(kept);
}

int zCCSLib::Add(zCCSBlock* unit) {
    if (!loaded) return -1;
    if (unit) {
        unit->AddRef();
        ouList.InsertEnd(unit);
    }
    changed = 1;
    return ouList.GetNum() - 1;
}

int zCCSLib::ValidateToken(const zSTRING& token) {
    searchBlock->SetRoleName(token);
    // With no slots, high would start at -1 and the loop would read slot 0, which does not exist.
    if (ouList.IsEmpty()) return -1;
    zCCSBlock* const key = searchBlock;
    int low = 0, high = ouList.GetNum() - 1;
    for (;;) {
        const int mid = (low + high) / 2;
        const int c = CompareTokens(&key, &ouList[mid]);
        // The last candidate is still compared before giving up. Among A, B, C, D, E the token D
        // goes from slot 2 to slot 3 and is found; BB goes through slots 2, 0 and 1 and ends with
        // -1.
        if (high <= low) return c == 0 ? mid : -1;
        if (c == 0) return mid;
        if (c > 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
}

void zCCSLib::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    // The count precedes the units in the archive, so the filled slots are counted in a pass of
    // their own. Empty slots are not written, which means a unit behind one has another index
    // after reloading.
    int n = 0;
    for (zCCSBlock* unit : ouList)
        if (unit) ++n;
    arc.WriteInt("NumOfItems", n);
    zERR_MESSAGE(3, 0, "B: CSLib: Number of items: " + zSTRING(n) + " (Arc)");
    for (zCCSBlock* unit : ouList)
        if (unit) arc.WriteObject("", unit);
    changed = 0;
}

void zCCSLib::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    zERR_MESSAGE(3, zERR_BEGIN, "B: CSLib: loading library ...");
    const int n = arc.ReadInt("NumOfItems");
    zERR_MESSAGE(3, 0, "B: CSLib: Number of items: " + zSTRING(n) + " (UnArc)");
    // The count comes from the archive, so it is checked against what the archive can hold before
    // any slots are reserved or units read.
    bool refused = !arc.CheckCount(n, kMinUnitBytes, "B: CSLib: NumOfItems");
    if (!refused && ouList.GetNumAlloc() < kReservedSlots) ouList.AllocDelta(kReservedSlots - ouList.GetNumAlloc());
    const zCSession::zTMessagePump pump = zCSession::S_GetMessagePump();
    for (int i = 0; i < n && !refused; ++i) {
        // the next object of the library's chunk: a count past the last unit finds none
        auto* unit = arc.ReadObjectNextAs<zCCSBlock>();
        if (!unit) {
            // Tells an object of the wrong class from one that is not there, for the message only;
            // both refuse the whole library.
            const zCClassDef* other = arc.RefusedClass();
            arc.RefuseRead("B: CSLib: output unit " + zSTRING(i) + " is " +
                           (other ? "a " + other->GetClassName() + ", no block" : zSTRING("missing")));
            refused = true;
            break;
        }
        ouList.InsertEnd(unit); // the archiver's reference stays with the library
        // Runs at units 0, 250, 500 and so on, which keeps the window responsive during a long
        // load.
        if (i % kUnitsPerPump == 0) pump();
    }
    if (refused) {
        // nothing of a damaged library is kept
        for (zCCSBlock* unit : ouList)
            if (unit) unit->Release();
        ouList.EmptyList();
        zERR_MESSAGE(3, zERR_END, "");
        return;
    }
    zERR_MESSAGE(3, 0, "B: CSLib: Sorting library ...");
    // Lookups by token depend on this sort, and a unit's index is its place after it, not its
    // position in the archive.
    ouList.QuickSort();
    loaded = 1;
    changed = 0;
    zERR_MESSAGE(3, zERR_END, "B: CSLib: finished loading library");
}
