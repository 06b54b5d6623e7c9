// The dialogue built-ins: starting and stopping a dialogue, the info queries, running an info
// and editing its choices; and the items made in a character's inventory, a trader's goods.

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oInfo.h"
#include "game/session/oInformationManager.h"

using namespace oExtArg;

namespace {

// Connects script calls to the dialogue system and to character inventories. Queries and choice
// edits look infos up in the info manager by instance number or by the pair of hero and character,
// and treat a missing manager like a missing info. Starting and stopping a dialogue is not done on
// the spot but sent as a message to the character's event manager. The two goods calls create
// items between a save and a restore of the script instances. Handlers pop their arguments last
// first and hand results back through SetReturn.
oCInfoManager* Infos() {
    return oCInformationManager::S_GetInfoManager();
}

// Null means either that there is no info manager or that it knows no such instance; callers
// report both in the same way.
oCInfo* InfoByInstance(int instance) {
    oCInfoManager* infos = Infos();
    return infos ? infos->GetInformation(instance) : nullptr;
}

// The symbol's name, or the number itself when it names none.
zSTRING InstanceText(int instance) {
    zCPar_Symbol* sym = parser.GetSymbol(instance);
    return sym ? sym->name : zSTRING(instance);
}

void QueueConversation(const char* name, oCMsgConversation::TConversationSubType sub, bool onlyWhenIdle) {
    oCNpc* hero = Hero();
    oCNpc* npc = PopNpcParam(name, 1);
    // Tested after the pop, so a refused request leaves no argument on the parser. While a
    // dialogue is still running, AI_ProcessInfos ends here without a report.
    if (onlyWhenIdle && !oCInformationManager::GetInformationManager().HasFinished()) return;
    if (!npc) return;
    auto* msg = new oCMsgConversation(sub, npc);
    // The message carries the character itself, and the hero is passed beside it.
    if (zCEventManager* em = npc->GetEM()) em->OnMessage(msg, hero);
}

} // namespace

namespace oExt {

int InfoManager_HasFinished() {
    Par()->SetReturn(oCInformationManager::GetInformationManager().HasFinished());
    return 0;
}

// Passes false because a stop request has to get through while a dialogue is running, which is
// just when the idle test would refuse it.
int AI_StopProcessInfos() {
    QueueConversation("AI_StopProcessInfos", oCMsgConversation::EV_STOPPROCESSINFOS, false);
    return 0;
}

int AI_ProcessInfos() {
    QueueConversation("AI_ProcessInfos", oCMsgConversation::EV_PROCESSINFOS, true);
    return 0;
}

int Info_AddChoice() {
    zCParser* par = Par();
    const int function = PopInt(par);
    const zSTRING text = Pop(par);
    const int instance = PopInt(par);
    if (oCInfo* info = InfoByInstance(instance)) {
        // The function is only handed over with the choice text, as the number the script passed;
        // it is not run here.
        info->AddChoice(text, function);
        return 0;
    }
    ReportParamError("Info_AddChoice(): wrong or non-existant info with instance-id: " + InstanceText(instance) +
                         ", with text: " + text,
                     1);
    return 0;
}

int Info_ClearChoices() {
    const int instance = PopInt(Par());
    if (oCInfo* info = InfoByInstance(instance)) {
        info->RemoveAllChoices();
        return 0;
    }
    ReportParamError("Info_ClearChoices(): wrong or non-existant info with instance-id: " + InstanceText(instance),
                     1);
    return 0;
}

int Npc_KnowsInfo() {
    zCParser* par = Par();
    const int instance = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_KnowsInfo", 0);
    if (!npc) {
        zCPar_Symbol* sym = parser.GetSymbol(instance);
        ReportParamError("... infoinstance: " + SymbolNameOr(sym, "[UNKNOWN]"), 1);
        // The table row promises an int, so a result is set on this path too.
        par->SetReturn(0);
        return 0;
    }
    oCInfoManager* infos = Infos();
    // The character had to be valid, but the answer depends on the instance alone. Without an info
    // manager it is 0.
    par->SetReturn(infos ? infos->InformationTold(instance) : 0);
    return 0;
}

int Npc_CheckInfo() {
    zCParser* par = Par();
    const int important = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_CheckInfo", 1);
    oCInfoManager* infos = Infos();
    // Only asks whether an info is found for the hero and this character, and does not run it. The
    // conditional applies to the whole && chain, so a missing character or manager gives 0 without
    // a lookup.
    par->SetReturn(npc && infos && infos->GetInformation(Hero(), npc, important) ? 1 : 0);
    return 0;
}

int Npc_GiveInfo() {
    zCParser* par = Par();
    const int important = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_GiveInfo", 1);
    oCInfoManager* infos = Infos();
    oCInfo* info = npc && infos ? infos->GetInformation(Hero(), npc, important) : nullptr;
    // The same lookup as in Npc_CheckInfo, but the info found is also run. The result is set after
    // that, so it is the last value this handler gives the parser.
    if (info) info->Info();
    par->SetReturn(info ? 1 : 0);
    return 0;
}

// ---- goods ----------------------------------------------------------------------------------------

// Nothing is made while a world file is read: its characters keep what they carried.
int CreateInvItem() {
    zCParser* par = Par();
    const int instance = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_CreateInvItem", 1);
    if (!npc || !MayCreateItems()) return 0;
    // Save and restore must stay paired: the early return stands before the save, and both the
    // created and the failed branch run on to the restore.
    SaveScriptInstances();
    if (oCItem* item = CreateItem(instance)) {
        npc->PutInInv(item);
        // Gives up the reference held here once the item is in the inventory, so item must not be
        // used after this line.
        item->Release();
    } else {
        ReportParamError("Npc_CreateInvItem(): item could not be created. illegal item: " +
                             SymbolNameOr(parser.GetSymbol(instance), "[UNKNOWN]"),
                         1);
    }
    RestoreScriptInstances();
    return 0;
}

int CreateInvItems() {
    zCParser* par = Par();
    const int amount = PopInt(par);
    const int instance = PopInt(par);
    oCNpc* npc = PopNpcParam("Npc_CreateInvItems", 1);
    if (!npc || !MayCreateItems()) return 0;
    SaveScriptInstances();
    // An amount of 0 or less makes nothing and is not reported. Unlike CreateInvItem, the making
    // and storing are left wholly to the character.
    if (amount > 0) npc->CreateItems(instance, amount);
    RestoreScriptInstances();
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"CreateInvItem",           &oExt::CreateInvItem,           V, {N, I, 0}},
    {"CreateInvItems",          &oExt::CreateInvItems,          V, {N, I, I, 0}},
    {"InfoManager_HasFinished", &oExt::InfoManager_HasFinished, I, {0}},
    {"AI_StopProcessInfos",     &oExt::AI_StopProcessInfos,     V, {N, 0}},
    {"AI_ProcessInfos",         &oExt::AI_ProcessInfos,         V, {N, 0}},
    {"Info_AddChoice",          &oExt::Info_AddChoice,          V, {I, S, C, 0}},
    {"Info_ClearChoices",       &oExt::Info_ClearChoices,       V, {I, 0}},
    {"Npc_KnowsInfo",           &oExt::Npc_KnowsInfo,           I, {N, I, 0}},
    {"Npc_CheckInfo",           &oExt::Npc_CheckInfo,           I, {N, I, 0}},
    {"Npc_GiveInfo",            &oExt::Npc_GiveInfo,            I, {N, I, 0}},
};
// clang-format on
} // namespace

// The script names are those in the rows, such as CreateInvItem, even where a handler's reports
// say Npc_CreateInvItem. Info_AddChoice shows the order: listed as I, S, C, popped as function,
// text, instance.
std::span<const oTBuiltinRow> oExtRows_Info() {
    return kRows;
}
