// The trade manager's item reactions over the script instances of "C_ITEMREACT".

#include "game/items/oTradeManager.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/items/oItem.h"
#include "game/items/oVob.h"

// Turns the script instances of the item-reaction class into a list of modules and finds the one
// that fits a character and an item. The manager's constructor walks the parser's instances, and
// each module has its data block filled by its script initialiser. GetModule then scans that list,
// so the order of insertion decides between modules that would both accept. The manager owns the
// modules and deletes them with itself.
const char* const tradeClass = "C_ITEMREACT";

int oCTradeManager::size_checked = 0;

// ---- modules --------------------------------------------------------------------------------

oCItemReactModule::oCItemReactModule() {
    SetDefaults();
}

oCItemReactModule::oCItemReactModule(int instance) {
    SetDefaults();
    // The initialiser writes straight into the members from reactNpc on. They must stay seven
    // 32-bit values in script order, matching GetDataSize: 7 * 4 = 28.
    parser.CreateInstance(instance, GetDataAdr(), tradeClass);
}

oCItemReactModule::~oCItemReactModule() {
    next = nullptr;
}

void oCItemReactModule::SetDefaults() {
    reactNpc = -1;
    offerInstance = -1;
    offerAmount = 0;
    acceptCategory = 0;
    acceptInstance = -1;
    receivedAmount = 0;
    reactionFunc = -1;
}

// With acceptInstance set, the category is ignored. Otherwise acceptCategory 6 accepts flags 4 (6
// & 4 = 4) and refuses flags 8; category 0 accepts nothing.
int oCItemReactModule::Conditions(int instance, int flags) const {
    // Any common category bit accepts, the magic bit 31 as well (a signed test would refuse it).
    if (acceptInstance < 0) return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(acceptCategory)) != 0;
    return instance == acceptInstance ? 1 : 0;
}

void oCItemReactModule::GetOfferedInstance(int& instance, int& amount) {
    instance = offerInstance;
    amount = offerAmount;
}

int oCItemReactModule::StartReaction(int amount) {
    // Stored before the call, so the block already holds the amount while the function runs.
    receivedAmount = amount;
    // A negative index means no function; the result is then 0.
    const int* result = reactionFunc >= 0 ? static_cast<const int*>(parser.CallFunc(reactionFunc)) : nullptr;
    return result ? *result : 0;
}

// ---- the manager ------------------------------------------------------------------------------

oCTradeManager::oCTradeManager(zCParser* par) : scriptParser(par) {
    if (!par) return;
    const int cls = par->GetIndex(zSTRING(tradeClass));
    if (cls < 0) return;
    // Searching on from index + 1 steps past the last hit; a negative index ends the walk.
    for (int index = par->GetInstance(cls, 0); index >= 0; index = par->GetInstance(cls, index + 1)) {
        auto* module = new oCItemReactModule(index);
        if (!size_checked) {
            par->CheckClassSize(cls, oCItemReactModule::GetDataSize());
            size_checked = 1;
        }
        // Inserting at the front reverses the order: of A, then B, the later B is asked first.
        modules.InsertFront(module);
    }
    zERR_MESSAGE(5, 0, "U:TRADE: " + zSTRING(modules.GetNum()) + " ItemReactModules found.");
}

oCTradeManager::~oCTradeManager() {
    while (oCItemReactModule* module = modules.GetFirst()) {
        // The list link lies inside the module, so it is unlinked before it is deleted.
        modules.Remove(module);
        delete module;
    }
}

oCItemReactModule* oCTradeManager::GetModule(oCVob* partner, oCVob* reactor, oCItem* item) {
    zCParser* par = scriptParser ? scriptParser : &parser;
    // The script instances hold the whole character, not its vob part.
    par->SetInstance(zSTRING("SELF"), reactor ? dynamic_cast<void*>(reactor) : nullptr);
    par->SetInstance(zSTRING("OTHER"), partner ? dynamic_cast<void*>(partner) : nullptr);
    par->SetInstance(zSTRING("ITEM"), item);
    // Tested only after the binding, so a failed lookup also replaces SELF, OTHER and ITEM.
    if (!reactor || !item) return nullptr;
    const int npcInstance = reactor->GetInstance();
    for (oCItemReactModule* m = modules.GetFirst(); m; m = modules.GetNext(m))
        if (m->GetNpcInstance() == npcInstance && m->Conditions(item->GetInstance(), item->flags)) return m;
    return nullptr;
}
