#pragma once
// oCViewDialogTrade: the trade screen, the trader's goods on the left and the hero's inventory on
// the right. A piece bought is paid with the hero's currency, a piece sold with new currency put
// into the hero's inventory at the trader's value factor. The information manager owns one and
// drives it: sides, StartSelection, Update every frame, HasFinished. Main thread only.

#include "engine/ui/zViewDialog.h"

#include <cstdint>

class oCNpc;
class oCViewDialogInventory;
class oCViewDialogStealContainer;

class oCViewDialogTrade : public zCViewDialog {
    zCLASS_DECLARATION(oCViewDialogTrade)
public:
    enum zETradeDialogSection : int { TRADE_SECTION_LEFT_INVENTORY = 0, TRADE_SECTION_RIGHT_INVENTORY = 1 };

    oCViewDialogTrade();
    ~oCViewDialogTrade() override;

    void UpdateViewSettings();
    // The trader: fresh trade container, a fresh global steal container over its goods.
    void SetNpcLeft(oCNpc* npc);
    // The hero: fresh trade container, his inventory on the right.
    void SetNpcRight(oCNpc* npc);
    void StartSelection() override;
    void Update();
    int HandleEvent(int key) override;

    virtual std::int16_t GetTransferCount() { return transferCount; }
    virtual void SetTransferCount(std::int16_t n) { transferCount = n; }
    virtual void IncTransferCount(std::int16_t n) { transferCount = static_cast<std::int16_t>(transferCount + n); }

    oCViewDialogStealContainer* stealContainerDialog = nullptr; // one reference
    oCViewDialogInventory* inventoryDialog = nullptr;           // one reference
    int section = TRADE_SECTION_LEFT_INVENTORY;
    oCNpc* npcLeft = nullptr;  // no reference
    oCNpc* npcRight = nullptr; // no reference
    std::int16_t transferCount = 0;

    // The price the trader pays for a piece of that value: the factor times the value, rounded
    // half to even, at least 1.
    static int SalePrice(float valueMultiplier, int value);

protected:
    int OnTransferRight(int amount);
    int OnTransferLeft(int amount);
    void OnExit();
    int OnKeyEnter() { return 1; }
    int OnKeyEsc();
    int OnMoveLeft();
    int OnMoveRight();
    int OnSectionPrevious();
    int OnSectionNext();
    void OnSection(int s);
    void AllDialogsStop();
    void AllDialogsDisable();

private:
    void SwitchSides();
    void NotEnoughGold();
};
