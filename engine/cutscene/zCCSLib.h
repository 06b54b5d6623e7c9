#pragma once
// zCCSLib: the output-unit library, every spoken line of the game as a small block tree (a
// zCCSBlock) whose block name is the line's token. The slot index is the unit's index; a slot
// may be empty. Loaded units are sorted by token (byte-wise, case-sensitive) so that a token
// is found by binary search; units added later are appended, so the indexes handed out stay
// valid. The cutscene manager owns it. Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCCSBlock;

class zCCSLib : public zCObject {
    zCLASS_DECLARATION(zCCSLib)
public:
    // Slots the array has room for before a load reads the units.
    static constexpr int kReservedSlots = 15000;
    // The window's message pump runs once per that many units read.
    static constexpr int kUnitsPerPump = 250;

    zCCSLib();
    ~zCCSLib() override;

    // "NumOfItems", then the units of the non-empty slots in slot order.
    void Archive(zCArchiver& arc) override;
    // Reads the units and sorts them by token; the library is loaded afterwards. A count the
    // archive cannot hold or an entry that is no block refuses the archive and leaves the
    // library empty.
    void Unarchive(zCArchiver& arc) override;

    // Every unit released, no slots; neither loaded nor changed.
    void DeleteLib();
    // Releases the unit of a valid slot and empties it; compact: the later slots move down.
    void RemoveFromLib(int index, int compact);
    // The index of a unit with that token, or -1 (exact over the sorted library).
    int ValidateToken(const zSTRING& token);
    int IsLoaded() const { return loaded; }
    int WasChanged() const { return changed; }
    void Change() { changed = 1; }
    // The index the next Add gives.
    int NextFree() const { return ouList.GetNum(); }
    int GetNum() const { return ouList.GetNum(); }
    // The unit of a slot below NextFree (null when empty); no reference for the caller.
    zCCSBlock* GetOU(int index) const { return ouList[index]; }
    // Appends the unit (one reference added) as a new last slot; -1 on a library that is not
    // loaded. Returns the new slot's index (for a null unit the last slot's).
    int Add(zCCSBlock* unit);
    // Removes the empty slots, keeping the order.
    void CompactLib();

    // The token order: tokens byte by byte, a prefix first; empty slots last.
    static int CompareTokens(zCCSBlock* const* a, zCCSBlock* const* b);

    int loaded = 0;
    int changed = 0;
    zCArraySort<zCCSBlock*> ouList; // one reference each
    zCCSBlock* searchBlock = nullptr;
};
