#pragma once
// The item reactions of the exchange between two characters: for each script instance of
// "C_ITEMREACT" a module that says which character accepts which items (by instance or by
// category), what it gives back and which script function runs when the exchange happens.

#include "engine/base/zContainer.h"

#include <cstdint>

class zCParser;
class oCVob;
class oCItem;

// The script class the modules are laid under.
extern const char* const tradeClass; // "C_ITEMREACT"

// One reaction; the "C_ITEMREACT" block follows the list link.
class oCItemReactModule {
public:
    // The defaults only (no script instance).
    oCItemReactModule();
    // The defaults, then the instance's initialiser on the global parser.
    explicit oCItemReactModule(int instance);
    virtual ~oCItemReactModule();
    oCItemReactModule(const oCItemReactModule&) = delete;
    oCItemReactModule& operator=(const oCItemReactModule&) = delete;

    void Validate() {}
    // Whether an item of that instance and with those flags is accepted.
    int Conditions(int instance, int flags) const;
    // The instance and amount offered in return.
    virtual void GetOfferedInstance(int& instance, int& amount);
    // Writes the amount received and runs the reaction's script function; its int result.
    virtual int StartReaction(int amount);
    static int GetDataSize() { return 28; }
    int GetNpcInstance() const { return reactNpc; }
    void* GetDataAdr() { return &reactNpc; }

    oCItemReactModule* next = nullptr; // the manager's list
    // the "C_ITEMREACT" block, in script order
    std::int32_t reactNpc = -1;
    std::int32_t offerInstance = -1;
    std::int32_t offerAmount = 0;
    std::int32_t acceptCategory = 0;
    std::int32_t acceptInstance = -1;
    std::int32_t receivedAmount = 0;
    std::int32_t reactionFunc = -1;

private:
    void SetDefaults();
};

// The session's modules, collected once from the scripts (the one declared last first).
class oCTradeManager {
public:
    explicit oCTradeManager(zCParser* par);
    ~oCTradeManager();
    oCTradeManager(const oCTradeManager&) = delete;
    oCTradeManager& operator=(const oCTradeManager&) = delete;

    // Binds SELF to the reactor, OTHER to the partner and ITEM to the item (left bound), then
    // the first module of the reactor that accepts the item, or null. The characters come as
    // their vob base: the reactor's script instance is what the vob reports.
    oCItemReactModule* GetModule(oCVob* partner, oCVob* reactor, oCItem* item);
    int GetNumModules() const { return modules.GetNum(); }
    oCItemReactModule* GetFirstModule() const { return modules.GetFirst(); }

    static int size_checked;

private:
    zCParser* scriptParser = nullptr;
    zList<oCItemReactModule> modules;
};
