// A character's inventory from outside: the bytes as a pack string walked by every pack
// operation, then as the inventory's entries of a save game.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "game/npc/oNpc.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static oCNpc* npc = new oCNpc;
    oCNpcInventory& inv = npc->inventory;
    const zSTRING packed(std::string_view(reinterpret_cast<const char*>(data), size));

    inv.SetPackString(packed);
    const int n = inv.GetNumItemsInCategory();
    for (int i = 0; i <= n && i < 64; ++i) {
        zSTRING name;
        inv.GetPackedItemBySlot(i, name);
        int count = 0, equipped = -1;
        inv.GetPackedItemInfo(name, 0, count, equipped);
        inv.GetItem(i);
    }
    inv.SetPackString(packed);
    int count = 0, equipped = -1;
    inv.GetPackedItemInfo(zSTRING("ITMI_GOLD"), 1, count, equipped);
    inv.PackedCopy();
    inv.PackItemsInCategory(0);
    inv.UnpackItemsInCategory();
    inv.ClearInventory();

    zCArchiveStreamMemory stream(reinterpret_cast<const char*>(data), size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        inv.Unarchive(*arc);
        arc->Close();
        arc->Release();
    }
    inv.ClearInventory();
    return 0;
}
