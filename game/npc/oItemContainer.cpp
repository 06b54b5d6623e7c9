// The item container: category order, sort order, currency helpers, the list operations, the
// selection and its moves, transfers between neighbours, opening and closing, the keys of a
// plain container. The drawing is in oItemContainer_Draw.cpp.

#include "game/npc/oItemContainer.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/services/oSessionService.h"

#include <algorithm>

using namespace oContainerKeys;

// Keeps a sorted, reference-counted item list and lets keys browse it, split stacks and pass
// pieces to the hero or to a container open beside it. Opening builds the views, puts the
// container in the shared open list and gives it the key focus, which takes the focus from the
// others. Every list change runs the selection check afterwards, and items going in or out pass
// through the game world, so the new holder must take its reference before the old one is dropped.
// Options and script values are cached in statics until ResetStatics clears them.
zCList<oCItemContainer> oCItemContainer::contList;
// Membership here is what IsOpen reports. contList holds every living container, while this list
// holds those being shown, passive ones included.
zCList<oCItemContainer> oCItemContainer::s_openContainers;
// Indexed by category, holding its place in the sort: INV_POTION is index 6 and has rank 1, so
// potions come second.
int oCItemContainer::categoryRank[INV_MAX] = {8, 0, 3, 5, 4, 2, 1, 6, 7};
int oCItemContainer::infoWidth = 0, oCItemContainer::infoHeight = 0, oCItemContainer::slotWidth = 0,
    oCItemContainer::slotHeight = 0, oCItemContainer::cellWidth = 0, oCItemContainer::cellHeight = 0,
    oCItemContainer::marginValue = 0;
// 0 and -1 mean "not read yet" here. The split option needs -1 because 0 is a valid setting.
int oCItemContainer::s_invMaxColumns = 0, oCItemContainer::s_invMaxRows = 0,
    oCItemContainer::s_invSplitScreen = -1;
float oCItemContainer::s_valueMultiplier = 0;
zSTRING oCItemContainer::s_currencyName;
int oCItemContainer::s_currencyInstance = -1;
bool oCItemContainer::s_catOrderRead = false;

namespace {

// The order must follow oTInvCategory, since the index of a matching name is used as the category
// number.
const char* const kCategoryNames[INV_MAX] = {"NONE", "COMBAT", "ARMOR", "RUNE", "MAGIC",
                                             "FOOD", "POTION", "DOCS",  "OTHER"};
// Same values as the initialiser of categoryRank and the same order as the default text in
// ReadInvCatOrder; change all three together.
const int kDefaultRank[INV_MAX] = {8, 0, 3, 5, 4, 2, 1, 6, 7};

void PlayScriptSound(const char* name) {
    if (!zsound) return;
    if (zCSoundFX* sfx = zsound->LoadSoundFXScript(zSTRING(name))) {
        zsound->PlaySound(sfx, 0);
        sfx->Release();
    }
}

int CombatSubOrder(int mainflag) {
    switch (mainflag) {
    case ITM_CAT_NF:
        return 0;
    case ITM_CAT_FF:
        return 1;
    case ITM_CAT_MUN:
        return 2;
    default:
        return 3;
    }
}

// The lower group sorts first. An item carrying both flags lands in group 0, because 0x400000 is
// tested first.
int MagicSubOrder(oCItem* item) {
    if (item->HasFlag(0x400000)) return 0;
    if (item->HasFlag(0x800)) return 1;
    return 2;
}

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

int Inventory_GetCategory(oCItem* item) {
    if (!item) return INV_NONE;
    switch (item->mainflag) {
    case ITM_CAT_NF:
    case ITM_CAT_FF:
    case ITM_CAT_MUN:
        return INV_COMBAT;
    case ITM_CAT_ARMOR:
        return INV_ARMOR;
    case ITM_CAT_RUNE:
        return INV_RUNE;
    case ITM_CAT_MAGIC:
        return INV_MAGIC;
    case ITM_CAT_FOOD:
        return INV_FOOD;
    case ITM_CAT_POTION:
        return INV_POTION;
    case ITM_CAT_DOCS:
        return INV_DOCS;
    default:
        return INV_OTHER;
    }
}

// ---- statics -------------------------------------------------------------------------------

void oCItemContainer::ReadInvCatOrder() {
    // Set before parsing, so a rejected list is reported once and not read again by each new
    // container.
    s_catOrderRead = true;
    zSTRING value = zoptions ? zoptions->ReadString("GAME", "invCatOrder",
                                                    "COMBAT,POTION,FOOD,ARMOR,MAGIC,RUNE,DOCS,OTHER,NONE")
                             : zSTRING("COMBAT,POTION,FOOD,ARMOR,MAGIC,RUNE,DOCS,OTHER,NONE");
    value.TrimLeft(' ');
    value.TrimRight(' ');
    if (value.IsEmpty()) {
        zERR_MESSAGE(5, 0, "N: ReadInvCatOrder: Empty inventory category order list (empty value)");
        return;
    }
    // Ranks are gathered here and copied only after the whole list has passed, so a rejected list
    // leaves categoryRank as it was. Nine known words without a repeat fill all nine entries,
    // which is why the array needs no initial values.
    int ranks[INV_MAX];
    bool seen[INV_MAX] = {};
    const std::string_view text = value.View();
    std::size_t start = 0;
    for (int k = 0; k < INV_MAX; ++k) {
        std::string_view field;
        // Once the last comma is used up, start is one past the text and further fields stay
        // empty. "COMBAT,POTION" therefore fails at position 2 with the empty word message.
        if (start <= text.size()) {
            const std::size_t comma = text.find(',', start);
            field =
                text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        }
        zSTRING word(field);
        word.TrimLeft(' ');
        word.TrimRight(' ');
        word.Upper();
        if (word.IsEmpty()) {
            zERR_MESSAGE(5, 0,
                         "N: ReadInvCatOrder: Invalid inventory category order list (empty word at pos " +
                             zSTRING(k) + ")");
            return;
        }
        int category = -1;
        for (int c = 0; c < INV_MAX; ++c)
            if (word == kCategoryNames[c]) category = c;
        if (category < 0) {
            zERR_MESSAGE(
                5, 0,
                "N: ReadInvCatOrder: Invalid inventory category order list (unknown category name '" + word +
                    "')");
            return;
        }
        if (seen[category]) {
            zERR_MESSAGE(5, 0,
                         "N: ReadInvCatOrder: Invalid inventory category order list (doubled entry '" + word +
                             "')");
            return;
        }
        seen[category] = true;
        // The position in the text becomes the rank: POTION as the second word has k = 1, so
        // ranks[INV_POTION] = 1.
        ranks[category] = k;
    }
    std::copy(ranks, ranks + INV_MAX, categoryRank);
}

// Puts each cache back to its "not read" value, so the getters read again on their next call and
// the next container constructed reads the category order. Lists already sorted are not sorted
// anew.
void oCItemContainer::ResetStatics() {
    std::copy(kDefaultRank, kDefaultRank + INV_MAX, categoryRank);
    s_catOrderRead = false;
    s_invMaxColumns = s_invMaxRows = 0;
    s_invSplitScreen = -1;
    s_valueMultiplier = 0;
    s_currencyName.Clear();
    s_currencyInstance = -1;
}

short oCItemContainer::GetInvMaxColumns() {
    if (!s_invMaxColumns) {
        const int v = zoptions ? zoptions->ReadInt("GAME", "invMaxColumns", 5) : 5;
        // Zero or less means no limit and becomes 1024. The result is never 0, which would read as
        // "not cached", and it fits the short returned.
        s_invMaxColumns = v <= 0 ? 1024 : std::min(v, 1024);
    }
    return static_cast<short>(s_invMaxColumns);
}

short oCItemContainer::GetInvMaxRows() {
    if (!s_invMaxRows) {
        const int v = zoptions ? zoptions->ReadInt("GAME", "invMaxRows", 0) : 0;
        s_invMaxRows = v <= 0 ? 1024 : std::min(v, 1024);
    }
    return static_cast<short>(s_invMaxRows);
}

int oCItemContainer::GetInvSplitScreen() {
    if (s_invSplitScreen < 0)
        s_invSplitScreen = zoptions ? (zoptions->ReadBool("GAME", "invSplitScreen", 1) ? 1 : 0) : 1;
    return s_invSplitScreen;
}

// Gives the largest power of ten not above n, from 1 to 10000: 0 and 9 give 1, 57 gives 10, 250
// gives 100. HandleEvent adds the result back to the count, so a held key takes ever larger
// pieces.
short oCItemContainer::TransferCountToAmount(short n) {
    if (n >= 10000) return 10000;
    if (n >= 1000) return 1000;
    if (n >= 100) return 100;
    if (n >= 10) return 10;
    return 1;
}

float oCItemContainer::GetValueMultiplier() {
    if (s_valueMultiplier == 0) {
        float v = 0;
        if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("TRADE_VALUE_MULTIPLIER"))) sym->GetValue(v);
        // A missing symbol or a value of zero or less falls back to 0.3, which also keeps the
        // cache from staying at its unread value 0.
        s_valueMultiplier = v > 0 ? v : 0.3f;
    }
    return s_valueMultiplier;
}

zSTRING oCItemContainer::GetCurrencyInstanceName() {
    if (s_currencyName.IsEmpty())
        if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("TRADE_CURRENCY_INSTANCE")))
            sym->GetValue(s_currencyName);
    // The fallback name is not cached, so the script symbol is looked up again on the next call.
    return s_currencyName.IsEmpty() ? zSTRING("ITMI_GOLD") : s_currencyName;
}

int oCItemContainer::GetCurrencyInstance() {
    // A negative index is not accepted as cached; the parser is asked again each time until the
    // instance is found.
    if (s_currencyInstance < 0) s_currencyInstance = parser.GetIndex(GetCurrencyInstanceName());
    return s_currencyInstance;
}

// Returns null when there is no game or world, or when the currency instance cannot be created, so
// callers must test the result.
oCItem* oCItemContainer::CreateCurrencyItem(short amount) {
    oCSessionService& session = oServices::Session();
    if (!session.GameExists() || !session.GetWorld()) return nullptr;
    oCItem* item = CreateGameItem(GetCurrencyInstance());
    if (item) item->amount = amount;
    return item;
}

void oCItemContainer::RemoveCurrencyItem(oCItem* item) {
    oCSessionService& session = oServices::Session();
    if (!item || !session.GameExists()) return;
    if (zCWorld* world = session.GetWorld()) world->RemoveVob(item);
}

void oCItemContainer::Container_PrepareDraw() {}

void oCItemContainer::Container_Draw() {
    // a container may close while it draws: walk a copy of the list
    zCArray<oCItemContainer*> open;
    for (zCList<oCItemContainer>* c = s_openContainers.GetNextInList(); c; c = c->GetNextInList())
        open.InsertEnd(c->GetData());
    for (oCItemContainer* c : open)
        if (s_openContainers.IsInList(c)) c->Draw();
}

// ---- the game world's side ----

namespace {
// Without a game world the items a list lets go of are held here in its place, so they live on
// for the caller and the one who takes them from the world lets them go.
zCArray<zCVob*>& Unplaced() {
    static zCArray<zCVob*> held;
    return held;
}
} // namespace

// Afterwards something other than the caller holds a reference: the world, or the held list
// through the AddRef below. That lets Remove release its own and still return a live pointer.
void oCItemContainer::HandToGameWorld(oCItem* item) {
    if (oServices::Session().InsertVobInWorld(item)) return;
    item->AddRef();
    Unplaced().InsertEnd(item);
}

// The held list is searched first, as an item there was never placed in a world. This may drop the
// last reference, so a caller that goes on using the item must own one beforehand.
void oCItemContainer::TakeFromGameWorld(zCVob* vob) {
    if (!vob) return;
    if (const int i = Unplaced().Search(vob); i >= 0) {
        Unplaced().RemoveIndex(i);
        vob->Release();
        return;
    }
    if (zCWorld* world = oServices::Session().GetWorld()) {
        world->RemoveVob(vob);
    } else if (zCWorld* home = vob->GetHomeWorld()) {
        home->RemoveVob(vob);
    }
}

oCItem* oCItemContainer::CreateGameItem(int instance) {
    if (instance < 0) return nullptr;
    return oServices::Session().CreateItem(instance);
}

// ---- sort order ----

int oCItemContainer::CompareOther(oCItem* a, oCItem* b) {
    // Burning torches come first, then items flagged ITM_FLAG_MI, then the rest. Equal ranks
    // return 0 and leave the choice to the name comparison in CompareItems.
    auto rank = [](oCItem* i) {
        if (i->GetInstanceName() == "ITLSTORCHBURNING") return 0;
        if (i->HasFlag(ITM_FLAG_MI)) return 1;
        return 2;
    };
    return rank(a) - rank(b);
}

int oCItemContainer::CompareItems(oCItem* a, oCItem* b) {
    const int ca = Inventory_GetCategory(a), cb = Inventory_GetCategory(b);
    // Ranks are distinct, so a difference of zero means both items share one category and the
    // switch can look at ca alone.
    if (int d = categoryRank[ca] - categoryRank[cb]) return d;
    int d = 0;
    switch (ca) {
    case INV_COMBAT:
        d = CombatSubOrder(a->mainflag) - CombatSubOrder(b->mainflag);
        // The stronger weapon goes first, hence b minus a: damage 30 against 50 gives 20, which
        // puts a behind b. Munition skips this and is ordered by name.
        if (!d && (a->mainflag == ITM_CAT_NF || a->mainflag == ITM_CAT_FF))
            d = b->GetFullDamage() - a->GetFullDamage();
        break;
    case INV_ARMOR:
        d = a->wear - b->wear;
        if (!d) d = b->GetFullProtection() - a->GetFullProtection();
        break;
    case INV_MAGIC:
        d = MagicSubOrder(a) - MagicSubOrder(b);
        break;
    case INV_FOOD: {
        int va = 0, vb = 0;
        // The lower heal mode goes first; within one mode the larger amount, filled in through va
        // and vb, goes first.
        d = a->GetHealMode(va) - b->GetHealMode(vb);
        if (!d) d = vb - va;
        break;
    }
    case INV_OTHER:
        d = CompareOther(a, b);
        break;
    default:
        break;
    }
    if (d) return d;
    // The last tie-break. Only items of the same instance name compare as equal, which keeps
    // different kinds in a stable order.
    return Sign(a->GetInstanceName().View().compare(b->GetInstanceName().View()));
}

// ---- life ----------------------------------------------------------------------------------

oCItemContainer::oCItemContainer() {
    // Must come before any list is sorted, since CompareItems reads the ranks this fills.
    if (!s_catOrderRead) ReadInvCatOrder();
    contents = new oTItemList;
    contents->SetCompare(&CompareItems);
    columns = GetInvMaxColumns();
    rows = GetInvMaxRows();
    slotCount = columns * rows;
    contList.Insert(this);
}

// The calls are qualified because a subclass part is already gone at this point. Close takes the
// container off the open list and Remove takes it off contList, so neither Container_Draw nor
// Activate can reach it later.
oCItemContainer::~oCItemContainer() {
    oCItemContainer::Close();
    oCItemContainer::DeleteContents();
    contList.Remove(this);
}

void oCItemContainer::Init(int, int, int m) {
    // Modes outside 1 to 5 become the default 0, unlike SetMode, which keeps the old mode.
    mode = m >= 1 && m <= 5 ? m : 0;
    if (zoptions) zoptions->ReadBool("GAME", "invShowArrows", 1);
    marginX = marginY = 0;
    columns = GetInvMaxColumns();
    rows = GetInvMaxRows();
    slotCount = columns * rows;
    PlayScriptSound("INV_OPEN");
}

// The views come first because the clamp needs cellWidth. An x too far right is pulled in so one
// cell still fits: with a cellWidth of 700, x = 8000 becomes 7492.
void oCItemContainer::OpenPassive(int x, int y, int m) {
    CreateViews();
    if (x + cellWidth > 8192) x = 8192 - cellWidth;
    posX = x, posY = y;
    // Decided after the clamp: 4095 and below count as the left half of the 8192 wide screen.
    rightSide = x > 4095 ? 1 : 0;
    Init(x, y, m);
    // The test prevents a second entry, which would make Container_Draw draw this container twice
    // per pass.
    if (!s_openContainers.IsInList(this)) s_openContainers.Insert(this);
    if (manipulationDisabled) CheckSelectedItem();
    passive = 1;
}

void oCItemContainer::Open(int x, int y, int m) {
    zERR_MESSAGE(4, 0, "B: Open Container");
    OpenPassive(x, y, m);
    Activate();
    // OpenPassive has marked the container passive. Clearing this makes it count as a neighbour
    // and lets Deactivate unlock the hero's movement again.
    passive = 0;
    if (!s_openContainers.IsInList(this)) s_openContainers.Insert(this);
}

// May be called on a container that is not open, as the destructor does: the views and the sound
// are skipped, and the rest only resets state.
void oCItemContainer::Close() {
    if (IsOpen()) {
        zERR_MESSAGE(4, 0, "B: Close Container");
        DeleteViews();
        PlayScriptSound("INV_CLOSE");
    }
    s_openContainers.Remove(this);
    Deactivate();
    mode = 0;
}

void oCItemContainer::Activate() {
    // Only one container may have the key focus, so all the others lose it first, open or not.
    for (zCList<oCItemContainer>* c = contList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData() != this) c->GetData()->Deactivate();
    SetEnableHandleEvent(1);
    SetHandleEventTop();
    active = 1;
    // Must follow the loop above, because deactivating a non-passive container unlocks the hero's
    // movement.
    if (oCNpc::player) oCNpc::player->SetMovLock(1);
    CheckSelectedItem();
}

void oCItemContainer::Deactivate() {
    SetEnableHandleEvent(0);
    active = 0;
    // A passive container leaves the lock alone, since it may belong to the container that has the
    // focus.
    if (!passive && oCNpc::player) oCNpc::player->SetMovLock(0);
}

// ---- simple accessors ----

zSTRING oCItemContainer::GetName() {
    return title;
}
void oCItemContainer::SetName(const zSTRING& name) {
    if (!name.IsEmpty()) title = name;
}
int oCItemContainer::GetMode() {
    return mode;
}
void oCItemContainer::SetMode(int m) {
    if (m >= 0 && m < INV_MODE_MAX) mode = m;
}
int oCItemContainer::IsOpen() {
    return s_openContainers.IsInList(this) ? 1 : 0;
}
int oCItemContainer::IsActive() {
    return active;
}
int oCItemContainer::IsEmpty() {
    return !contents || !contents->GetFirstNode() ? 1 : 0;
}
int oCItemContainer::IsPassive() {
    return passive;
}
oTItemList* oCItemContainer::GetContents() {
    return contents;
}
// The list is stored, not copied, and its compare function is not set here, so it must arrive with
// one. An owning container must not be given the list it already holds, as that one is deleted
// first.
void oCItemContainer::SetContents(oTItemList* list) {
    if (ownsContents) DeleteContents();
    contents = list;
}
oCItem* oCItemContainer::GetSelectedItem() {
    return contents && selectedIndex >= 0 ? contents->Get(selectedIndex) : nullptr;
}
int oCItemContainer::GetSelectedItemCount() {
    oCItem* item = GetSelectedItem();
    return item ? item->amount : 0;
}
void oCItemContainer::GetSize(int& w, int& h) {
    w = columns * 70, h = rows * 70;
}
void oCItemContainer::GetPosition(int& x, int& y) {
    x = posX, y = posY;
}
void oCItemContainer::DisableManipulateItems(int disable) {
    manipulationDisabled = disable;
}
int oCItemContainer::CanManipulateItems() {
    return manipulationDisabled == 0 ? 1 : 0;
}
void oCItemContainer::DisableTransferMoreThanOneItem(int disable) {
    moreThanOneAllowed = disable ? 0 : 1;
}
int oCItemContainer::CanTransferMoreThanOneItem() {
    return moreThanOneAllowed;
}
short oCItemContainer::GetTransferCount() {
    return transferCount;
}
void oCItemContainer::SetTransferCount(short n) {
    transferCount = n;
}
void oCItemContainer::IncTransferCount(short n) {
    // The sum is made as an int and then capped to fit the 16-bit field: 32000 plus 1000 stays at
    // 32767.
    transferCount = static_cast<std::int16_t>(std::min(32767, transferCount + n));
}

int oCItemContainer::IsSplitScreen() {
    if (mode == INV_MODE_CONTAINER || mode == INV_MODE_BUY || mode == INV_MODE_SELL)
        return GetInvSplitScreen();
    // A container in another mode still counts as split when its left neighbour is a chest or
    // trade list, as with an inventory open to the right of a chest.
    oCItemContainer* left = GetNextContainerLeft(this);
    if (left &&
        (left->mode == INV_MODE_CONTAINER || left->mode == INV_MODE_BUY || left->mode == INV_MODE_SELL))
        return GetInvSplitScreen();
    return 0;
}

// ---- the list ----

oCItem* oCItemContainer::Insert(oCItem* item) {
    if (!item) return nullptr;
    if (!contents) return item;
    if (item->MultiSlot()) {
        for (oTItemList::Cell* c = contents->GetFirstNode(); c; c = c->next) {
            // The first stack of the same instance absorbs the amount, so 30 and 5 become 35. The
            // pointer test keeps an item already listed from being added to itself.
            if (c->data != item && c->data->GetInstance() == item->GetInstance()) {
                c->data->amount = oItemAmount_Add(c->data->amount, item->amount);
                TakeFromGameWorld(item);
                return c->data;
            }
        }
    }
    contents->InsertSort(item);
    CheckSelectedItem();
    // The reference must be taken before the world lets go, as the world's may be the last one.
    // Only a newly listed item needs it; a merged one is not kept.
    item->AddRef();
    TakeFromGameWorld(item);
    return item;
}

void oCItemContainer::Remove(oCItem* item) {
    if (!item || !contents || !contents->IsInList(item)) return;
    contents->Remove(item);
    // The selection is an index, not an item, so it now points at whatever moved into that place.
    // An index left past the end is pulled back by JumpOffset.
    CheckSelectedItem();
    // Handing over comes before Release, so the item never runs out of references in between.
    HandToGameWorld(item);
    item->Release();
}

oCItem* oCItemContainer::Remove(oCItem* item, int n) {
    if (!item || !contents || !contents->IsInList(item)) return nullptr;
    // Asking for the whole stack or more moves the item itself. Asking for 10 of 25 leaves 15 in
    // the list and returns a new item of 10.
    if (n >= item->amount) {
        Remove(item);
        return item;
    }
    // without a game world to make it, the piece is a copy of the stack
    oCItem* piece = CreateGameItem(item->GetInstance());
    if (!piece) piece = item->CopyItem();
    item->amount -= n;
    piece->amount = n;
    HandToGameWorld(piece);
    // Drops the reference from creating the piece. The world or the held list has its own by now,
    // so the returned pointer stays valid.
    piece->Release();
    return piece;
}

oCItem* oCItemContainer::RemoveByPtr(oCItem* item, int n) {
    return Remove(item, n);
}

// The items go before the list that names them. Clearing the pointer makes a second call do
// nothing, and the other methods treat a missing list as empty. A borrowed list is left as it is.
void oCItemContainer::DeleteContents() {
    if (!ownsContents || !contents) return;
    contents->DeleteListDatas();
    delete contents;
    contents = nullptr;
}

void oCItemContainer::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    arc.WriteGroupBegin("contents");
    const int n = contents ? contents->GetNumInList() : 0;
    arc.WriteInt("itemNr", n);
    int i = 0;
    for (oTItemList::Cell* c = contents ? contents->GetFirstNode() : nullptr; c; c = c->next, ++i)
        arc.WriteObject(zSTRING("item") + zSTRING(i), c->data);
    arc.WriteGroupEnd("contents");
}

void oCItemContainer::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    const int n = arc.ReadInt("itemNr");
    for (int i = 0; i < n; ++i) {
        auto* item = arc.ReadObjectAs<oCItem>(zSTRING("item") + zSTRING(i));
        if (!item) {
            // An object refused for its class costs only that entry; any other null ends the
            // reading.
            if (arc.RefusedClass()) continue;
            break;
        }
        // Going through Insert sorts by the current category order and merges equal stacks, so
        // fewer items may be listed than were stored. Insert takes its own reference, and the one
        // from reading is dropped next.
        Insert(item);
        item->Release();
    }
}

// ---- the selection ----

void oCItemContainer::CheckSelectedItem() {
    if (GetSelectedItem() && !manipulationDisabled) return;
    if (IsEmpty()) {
        selectedIndex = -1, firstShown = 0;
        return;
    }
    if (selectedIndex < 0) selectedIndex = 0, firstShown = 0;
    for (int i = 0; i < 10 && GetSelectedItem() && GetSelectedItem()->HasFlag(ITM_FLAG_ACTIVE); ++i)
        NextItem();
    for (int i = 0; i < 10 && GetSelectedItem() && GetSelectedItem()->HasFlag(ITM_FLAG_ACTIVE); ++i)
        PrevItem();
}

// If a move with manipulation disabled still ends on an equipped item, there was nothing
// selectable that way. The selection is then dropped to -1 and the scroll position from before the
// move comes back.
void oCItemContainer::FinishMove(int, int oldFirst) {
    if (!manipulationDisabled) return;
    if (oCItem* s = GetSelectedItem(); s && s->HasFlag(ITM_FLAG_ACTIVE)) {
        selectedIndex = -1;
        firstShown = oldFirst;
    }
}

namespace {
bool SelectedEquipped(oCItemContainer* c) {
    oCItem* s = c->GetSelectedItem();
    return s && s->HasFlag(ITM_FLAG_ACTIVE);
}
} // namespace

void oCItemContainer::NextItem() {
    // Done before the index changes, so it applies to the item being left.
    if (oCItem* s = GetSelectedItem()) s->RotateForInventory(1);
    const int oldIndex = selectedIndex, oldFirst = firstShown;
    const int n = contents ? contents->GetNumInList() : 0;
    const int cols = std::max(columns, 1);
    const bool split = IsSplitScreen() != 0;
    bool moved = false;
    // Runs once in normal use and repeats only to step over equipped items while manipulation is
    // disabled.
    do {
        if (selectedIndex >= n - 1) break;
        // At the right end of a row the focus goes to the right neighbour instead of the next row.
        // With 5 columns, index 4 gives 5 % 5 = 0; the index stays at 4 for when the focus
        // returns.
        if (split && (selectedIndex + 1) % cols == 0 && GetNextContainerRight(this)) {
            ActivateNextContainer(1);
            return;
        }
        ++selectedIndex;
        moved = true;
        // Scrolls by one whole row, keeping firstShown at a row start. With 20 slots and 5
        // columns, reaching index 20 moves firstShown from 0 to 5.
        if (selectedIndex > firstShown + slotCount - 1) firstShown += cols;
    } while (manipulationDisabled && SelectedEquipped(this));
    // Covers a last row that is not full: the selection cannot go further, so the focus passes to
    // the right neighbour.
    if (!moved && split && GetNextContainerRight(this)) ActivateNextContainer(1);
    FinishMove(oldIndex, oldFirst);
}

void oCItemContainer::PrevItem() {
    if (oCItem* s = GetSelectedItem()) s->RotateForInventory(1);
    const int oldIndex = selectedIndex, oldFirst = firstShown;
    const int cols = std::max(columns, 1);
    const bool split = IsSplitScreen() != 0;
    bool moved = false;
    do {
        if (selectedIndex <= 0) break;
        // Mirrors NextItem: an index divisible by the column count is at the left edge, so 5 with
        // 5 columns leaves for the left neighbour.
        if (split && selectedIndex % cols == 0 && GetNextContainerLeft(this)) {
            ActivateNextContainer(-1);
            return;
        }
        --selectedIndex;
        moved = true;
        if (selectedIndex < firstShown) firstShown = std::max(0, firstShown - cols);
    } while (manipulationDisabled && SelectedEquipped(this));
    if (!moved && split && GetNextContainerLeft(this)) ActivateNextContainer(-1);
    FinishMove(oldIndex, oldFirst);
}

void oCItemContainer::NextItemLine() {
    if (oCItem* s = GetSelectedItem()) s->RotateForInventory(1);
    const int oldIndex = selectedIndex, oldFirst = firstShown;
    const int n = contents ? contents->GetNumInList() : 0;
    const int cols = std::max(columns, 1);
    do {
        if (selectedIndex >= n - 1) break;
        // Within the last cols items a full row down would pass the end, so it moves by one. With
        // 12 items and 5 columns, index 6 goes to 11 but index 8 goes to 9.
        if (selectedIndex >= n - cols)
            ++selectedIndex;
        else
            selectedIndex = std::min(selectedIndex + cols, n - 1);
        if (selectedIndex > firstShown + slotCount - 1) firstShown += cols;
    } while (manipulationDisabled && SelectedEquipped(this));
    FinishMove(oldIndex, oldFirst);
}

void oCItemContainer::PrevItemLine() {
    if (!contents || selectedIndex < 0) return;
    if (oCItem* s = GetSelectedItem()) s->RotateForInventory(1);
    const int oldIndex = selectedIndex, oldFirst = firstShown;
    const int cols = std::max(columns, 1);
    do {
        if (selectedIndex <= 0) break;
        // In the first row there is no row above, so it steps back by one: with 5 columns index 7
        // goes to 2, and index 3 also goes to 2.
        if (selectedIndex < cols)
            --selectedIndex;
        else
            selectedIndex = std::max(0, selectedIndex - cols);
        if (selectedIndex < firstShown) firstShown = std::max(0, firstShown - cols);
    } while (manipulationDisabled && SelectedEquipped(this));
    FinishMove(oldIndex, oldFirst);
}

oTItemList::Cell* oCItemContainer::JumpOffset(int& atTop) {
    atTop = 1;
    if (!contents) return nullptr;
    if (selectedIndex < 0) {
        atTop = firstShown == 0 ? 1 : 0;
        return contents->GetFirstNode();
    }
    const int n = contents->GetNumInList();
    // The list can shrink without the index following, so it is clamped before the first visible
    // node is looked up. An emptied list ends with no selection and a null node.
    if (selectedIndex >= n) {
        selectedIndex = n - 1;
        CheckSelectedItem();
    }
    if (selectedIndex < firstShown) firstShown = std::max(0, firstShown - std::max(rows, 1));
    atTop = firstShown == 0 ? 1 : 0;
    oTItemList::Cell* c = contents->GetFirstNode();
    for (int i = 0; c && i < firstShown; ++i)
        c = c->next;
    return c;
}

// ---- neighbours and transfers ----

namespace {
// The open, active container farthest to one side of self (side -1 left, +1 right).
oCItemContainer* FarthestOpenContainer(oCItemContainer* self, zCList<oCItemContainer>& open, int side) {
    oCItemContainer* best = nullptr;
    int sx = 0, sy = 0;
    self->GetPosition(sx, sy);
    for (zCList<oCItemContainer>* l = open.GetNextInList(); l; l = l->GetNextInList()) {
        oCItemContainer* c = l->GetData();
        if (c == self || !c->IsOpen() || c->IsPassive()) continue;
        int x = 0, y = 0;
        c->GetPosition(x, y);
        int bx = 0, by = 0;
        if (best) best->GetPosition(bx, by);
        // Multiplying by side lets one test serve both directions. For self at 6000 and side -1,
        // containers at 0 and 2000 give 6000 and 4000, and the one at 0 wins. A container at the
        // same x is on neither side.
        if ((x - sx) * side > 0 && (!best || (x - bx) * side > 0)) best = c;
    }
    return best;
}
} // namespace

oCItemContainer* oCItemContainer::GetNextContainerLeft(oCItemContainer* self) {
    return FarthestOpenContainer(self, s_openContainers, -1);
}

oCItemContainer* oCItemContainer::GetNextContainerRight(oCItemContainer* self) {
    return FarthestOpenContainer(self, s_openContainers, +1);
}

int oCItemContainer::ActivateNextContainer(int direction) {
    oCItemContainer* next = direction < 0 ? GetNextContainerLeft(this) : GetNextContainerRight(this);
    if (!next) return 0;
    next->Activate();
    return 1;
}

int oCItemContainer::TransferItem(int direction, int count) {
    oCItem* item = GetSelectedItem();
    // Equipped items cannot be moved while manipulation is disabled.
    if (manipulationDisabled && item && item->HasFlag(ITM_FLAG_ACTIVE)) return 0;
    oCItemContainer* target = direction < 0 ? GetNextContainerLeft(this) : GetNextContainerRight(this);
    if (!target || !item) return 0;
    count = std::min(count, item->amount);
    // Applied after the cap, so the single piece limit overrides whatever count was asked for.
    if (!moreThanOneAllowed) count = 1;
    // Keeps the item alive through the loop, which reads its amount after pieces have left and may
    // hand the item itself to the target.
    item->AddRef();
    auto* plunder = dynamic_cast<oCNpcContainer*>(this);
    for (int i = 0; i < count; ++i) {
        // A plunder list that borrows its contents must also have the last piece taken out of the
        // owner's own inventory. This has to happen before Remove below, while the item is still
        // in hand with amount 1.
        if (plunder && !ownsContents && item->amount == 1 && plunder->GetOwner())
            plunder->GetOwner()->inventory.RemoveByPtr(item, 1);
        if (oCItem* out = Remove(item, 1)) target->Insert(out);
    }
    item->Release();
    return 1;
}

// ---- the keys of a plain container ----

void oCItemContainer::SendLeaveMobMessage(oCNpc* npc) {
    if (!npc) return;
    if (oCMobInter* mob = npc->GetInteractMob()) {
        const int from = mob->GetState();
        mob->GetEM()->OnMessage(new oCMobMsg(oCMobMsg::EV_STARTSTATECHANGE, npc, from, from - 1), npc);
    }
}

int oCItemContainer::HandleEvent(int key) {
    if (!active) return 0;
    zCInput* in = zinput;
    if (!in) return 0;
    oCNpc* hero = oCNpc::player;
    // A fresh press starts the count over, so n begins at 1. A held key skips this and lets the
    // count grow.
    if (in->IsBindedToggled(kAction, key) || (key == kMouseLeft && in->KeyToggled(kMouseLeft)))
        transferCount = 0;
    short n = TransferCountToAmount(transferCount);
    if (in->IsBinded(kSMove, key)) {
        transferCount = 0;
        // This key takes the whole stack in one go, up to the 32767 a short can hold.
        if (oCItem* s = GetSelectedItem(); s && s->amount > n)
            n = static_cast<short>(std::min(s->amount, 32767));
    }
    oCItemContainer* neighbour = GetNextContainerLeft(this);
    if (!neighbour) neighbour = GetNextContainerRight(this);
    const bool e = neighbour && neighbour->IsOpen() && !neighbour->IsPassive();
    const bool invPressed = in->IsBindedToggled(kInventory, key) != 0;
    // The inventory key closes when there is no neighbour or the screen is split. With a neighbour
    // and no split it falls through and switches the focus further down.
    if (in->IsBindedToggled(kEnd, key) || (invPressed && (!e || IsSplitScreen())) ||
        (key == kMouseRight && in->KeyToggled(kMouseRight))) {
        Close();
        if (hero) {
            hero->CloseInventory();
            SendLeaveMobMessage(hero);
        }
        return 1;
    }
    if (in->IsBinded(kAction, key) || in->IsBinded(kSMove, key) || key == kMouseLeft) {
        oCItem* item = GetSelectedItem();
        if (item && hero && hero->CanCarry(item)) {
            if (n < item->amount) {
                IncTransferCount(n);
            } else {
                // The stack is running out, so the next one starts again with single pieces.
                // Holding the key on a stack of 12 takes ten singles; then n is 10 with 2 left,
                // and both go together.
                transferCount = 0;
                n = static_cast<short>(std::min(item->amount, 32767));
            }
            if (oCItem* out = RemoveByPtr(item, n)) hero->PutInInv(out);
        }
        // The key counts as handled even when nothing was selected or the hero could not carry the
        // item.
        return 1;
    }
    if (invPressed) {
        // The right neighbour is tried first, then the left. The key is reported as not handled
        // although the focus may have moved.
        if (!ActivateNextContainer(1)) ActivateNextContainer(-1);
        return 0;
    }
    if (in->IsBinded(kLeft, key) || in->IsBinded(kStrafeLeft, key)) {
        PrevItem();
    } else if (in->IsBinded(kUp, key) || key == kWheelUp) {
        PrevItemLine();
    } else if (in->IsBinded(kDown, key) || key == kWheelDown) {
        NextItemLine();
    } else if (in->IsBinded(kRight, key) || in->IsBinded(kStrafeRight, key)) {
        NextItem();
    } else {
        return 0;
    }
    return 1;
}
