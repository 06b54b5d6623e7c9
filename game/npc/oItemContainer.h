#pragma once
// oCItemContainer: a sorted list of items browsed by keys on one half of the screen (a chest, a
// body, a trader's goods; the character inventory and the steal and plunder lists derive from
// it). It keeps a selection, moves items to a neighbour open on the other half and draws itself
// as a grid of rendered items (oItemContainer_Draw.cpp). It also owns the inventory category
// order, the sort order of item lists and the currency helpers. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/ui/zInputCallback.h"
#include "game/items/oItem.h"

#include <cstdint>

class oCNpc;
class zCArchiver;
class zCView;
class zCWorld;

// Inventory categories, derived from an item's main flag.
enum oTInvCategory : int {
    INV_NONE = 0,
    INV_COMBAT = 1,
    INV_ARMOR = 2,
    INV_RUNE = 3,
    INV_MAGIC = 4,
    INV_FOOD = 5,
    INV_POTION = 6,
    INV_DOCS = 7,
    INV_OTHER = 8,
    INV_MAX = 9
};

// The category of the item's main flag; 0 for null.
int Inventory_GetCategory(oCItem* item);

// Background modes of the grid.
enum oTItemContainerMode : int {
    INV_MODE_DEFAULT = 0,
    INV_MODE_CONTAINER = 1,
    INV_MODE_PLUNDER = 2,
    INV_MODE_STEAL = 3,
    INV_MODE_BUY = 4,
    INV_MODE_SELL = 5,
    INV_MODE_MAX = 6
};

using oTItemList = zCListSort<oCItem>;

// Two stacks made one: the amount stops at the largest count rather than wrapping round.
inline int oItemAmount_Add(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > 0x7fffffff ? 0x7fffffff : static_cast<int>(sum);
}

class oCItemContainer : public zCInputCallback {
public:
    oCItemContainer();
    // The keys of a plain container (a chest): take into the hero's inventory, close, browse.
    int HandleEvent(int key) override;
    virtual ~oCItemContainer();

    virtual void Open(int x, int y, int mode);
    // Shown without the key focus (the views and the render world are made here).
    virtual void OpenPassive(int x, int y, int mode);
    virtual zSTRING GetName();
    // An empty text keeps the title.
    virtual void SetName(const zSTRING& name);
    virtual int GetMode();
    // Values outside 0..5 are ignored.
    virtual void SetMode(int mode);
    virtual void Close();
    virtual void Activate();
    virtual void Deactivate();
    virtual int IsOpen();
    virtual int IsActive();
    virtual int IsEmpty();
    virtual int IsSplitScreen();
    // An owning container frees its old list first.
    virtual void SetContents(oTItemList* list);
    virtual oTItemList* GetContents();
    // The item kept: the listed stack it merged into, or the item itself (one reference taken).
    virtual oCItem* Insert(oCItem* item);
    // n pieces out: the whole item (handed to the game world) or a new item of n pieces in it.
    virtual oCItem* Remove(oCItem* item, int amount);
    // Unlinks the item, hands it to the game world and gives up the container's reference.
    virtual void Remove(oCItem* item);
    virtual oCItem* RemoveByPtr(oCItem* item, int amount);
    virtual oCItem* GetSelectedItem();
    virtual int GetSelectedItemCount();
    virtual void GetSize(int& w, int& h);
    virtual void DisableManipulateItems(int disable);
    virtual int CanManipulateItems();
    virtual void DisableTransferMoreThanOneItem(int disable);
    virtual int CanTransferMoreThanOneItem();
    virtual int IsPassive();
    virtual short GetTransferCount();
    virtual void SetTransferCount(short n);
    virtual void IncTransferCount(short n);
    // Save games only: group "contents" with "itemNr" and the objects "item0", "item1" ...
    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);

    // ---- the container's own steps (the subclasses and the drawing use them) ----
    virtual void Init(int x, int y, int mode);
    virtual void GetPosition(int& x, int& y);
    virtual void DeleteContents();
    virtual void NextItem();
    virtual void NextItemLine();
    virtual void PrevItem();
    virtual void PrevItemLine();
    virtual void CheckSelectedItem();
    // Up to count pieces of the selection into the left (direction < 0) or right neighbour.
    virtual int TransferItem(int direction, int count);
    virtual void Draw();
    virtual void DrawCategory();
    virtual void DrawItemInfo(oCItem* item, zCWorld* world);

    // The open, non-passive neighbours: the leftmost of those left of c, the rightmost of those
    // right of it; null when none.
    static oCItemContainer* GetNextContainerLeft(oCItemContainer* c);
    static oCItemContainer* GetNextContainerRight(oCItemContainer* c);
    int ActivateNextContainer(int direction);
    // The first node Draw shows; atTop tells whether the first item is shown.
    oTItemList::Cell* JumpOffset(int& atTop);

    // ---- statics ----
    static short GetInvMaxColumns();
    static short GetInvMaxRows();
    static int GetInvSplitScreen();
    static short TransferCountToAmount(short n);
    static float GetValueMultiplier();
    // What the info panel shows as a sale's worth: the value times the multiplier, rounded as a
    // trade rounds its price (halves to the even neighbour); a positive value never below 1.
    static int SaleValue(int value);
    static zSTRING GetCurrencyInstanceName();
    static int GetCurrencyInstance();
    static oCItem* CreateCurrencyItem(short amount);
    static void RemoveCurrencyItem(oCItem* item);
    static void Container_PrepareDraw();
    static void Container_Draw();
    // Items sort by category rank, then by the category's own key, then by instance name.
    static int CompareItems(oCItem* a, oCItem* b);
    static int CompareOther(oCItem* a, oCItem* b);
    // Reads [GAME] invCatOrder into the ranks (run once by the first container).
    static void ReadInvCatOrder();
    static int GetCategoryRank(int category) {
        return category >= 0 && category < INV_MAX ? categoryRank[category] : 0;
    }
    // Forgets the cached options and script values and restores the default category order.
    static void ResetStatics();

    static zCList<oCItemContainer> contList;
    static zCList<oCItemContainer> s_openContainers;
    static int categoryRank[INV_MAX];

    // Screen metrics shared by all containers (OpenPassive computes them).
    static int infoWidth, infoHeight, slotWidth, slotHeight, cellWidth, cellHeight, marginValue;

    // ---- fields ----
    oTItemList* contents = nullptr;
    zSTRING title;
    int mode = 0;
    int selectedIndex = 0;
    int firstShown = 0;
    int columns = 0, screenColumns = 1, rows = 0, screenRows = 1, slotCount = 0;
    int marginX = 0, marginY = 0;
    int active = 0;
    int rightSide = 0;
    int ownsContents = 1;
    int passive = 0;
    std::int16_t transferCount = 1;
    zCView* titleView = nullptr;
    zCView* backView = nullptr;
    zCView* slotView = nullptr;
    zCView* slotEquippedView = nullptr;
    zCView* slotHighlightView = nullptr;
    zCView* slotEquippedHighlightView = nullptr;
    zCView* infoView = nullptr;
    zCView* infoItemView = nullptr;
    zCView* textView = nullptr;
    zCWorld* renderWorld = nullptr;
    int posX = 0, posY = 0;
    int manipulationDisabled = 0;
    int moreThanOneAllowed = 1;

    // The game world's side of handing items in and out (through the characters' session
    // hooks): its lists take a reference; out of its lists and tree; a new item of the instance.
    static void HandToGameWorld(oCItem* item);
    static void TakeFromGameWorld(zCVob* vob);
    static oCItem* CreateGameItem(int instance);

protected:
    // The shared closing of a plain container and the inventory: the object the character uses
    // is asked to go one state down.
    static void SendLeaveMobMessage(oCNpc* npc);
    // Moving the selection: the common steps around each of the four moves.
    void FinishMove(int oldIndex, int oldFirst);
    void CreateViews();
    void DeleteViews();

private:
    static int s_invMaxColumns, s_invMaxRows, s_invSplitScreen;
    static float s_valueMultiplier;
    static zSTRING s_currencyName;
    static int s_currencyInstance;
    static bool s_catOrderRead;
};

// The input stand-in's logical keys and raw control values the containers test.
namespace oContainerKeys {
enum : unsigned short {
    kLeft = 1,
    kRight = 2,
    kUp = 3,
    kDown = 4,
    kAction = 5,
    kWeapon = 8,
    kSMove = 11,
    kEnd = 14,
    kInventory = 15,
    kStrafeLeft = 18,
    kStrafeRight = 19,
    kWheelUp = 522,
    kWheelDown = 523,
    kMouseLeft = 524,
    kMouseRight = 525
};
}
