// Dialogue infos, their choices and the info manager's queries and save entries.

#include "game/session/oInfo.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"

#include <cstddef>

namespace {
// The script block as "C_INFO" lays it out.
zPAR_BLOCK_OFFSET(oCInfo::Tpd, description, 20)
zPAR_BLOCK_OFFSET(oCInfo::Tpd, trade, 40)
zPAR_BLOCK_OFFSET(oCInfo::Tpd, permanent, 44)
static_assert(sizeof(oCInfo::Tpd) == 48, "C_INFO is 48 bytes");

// A negative index, or a call without a result, yields 0. Walk accepts only 1, so such a condition
// keeps its info out of the dialogue.
int CallIntFunc(int index) {
    if (index < 0) return 0;
    const int* result = static_cast<const int*>(parser.CallFunc(index));
    return result ? *result : 0;
}

// The smallest save entry of one info: its two entries of at least one byte each.
constexpr std::int64_t kMinEntryBytes = 2;
} // namespace

// Shared by all managers, so the script class is measured against the C++ block once per run.
int oCInfoManager::size_checked = 0;

// ---- oCInfo ------------------------------------------------------------------------------------

oCInfo::~oCInfo() {
    RemoveAllChoices();
}

// Changes only the index and the name, not the script data in pd. An index without a symbol leaves
// the name empty.
void oCInfo::SetInstance(int index) {
    instance = index;
    zCPar_Symbol* sym = parser.GetSymbol(index);
    name = sym ? sym->name : zSTRING();
}

int oCInfo::InfoConditions() {
    return CallIntFunc(pd.conditions);
}

void oCInfo::Info() {
    if (pd.information >= 0) parser.CallFunc(pd.information);
    // Set after the script function has run, so that function still sees the previous state. An
    // info without a function counts as told too.
    told = 1;
}

// Only warns: the result is 1 even for a bad npc, and the constructor keeps the info regardless.
int oCInfo::DoCheck() {
    if (pd.npc <= 0)
        zERR_WARNING("U: INF: Skriptinfo:npc is not/wrong initialised:" + zSTRING(pd.information) + " " +
                     pd.description);
    return 1;
}

void oCInfo::AddChoice(const zSTRING& text, int function) {
    listChoices.Insert(new oCInfoChoice(text, function));
}

// Removes the first choice whose text matches; a second one with the same text stays. The choice
// leaves the list before it is deleted, so the list never holds a dead pointer.
void oCInfo::RemoveChoice(const zSTRING& text) {
    for (int i = 0; i < listChoices.GetNumInList(); ++i) {
        oCInfoChoice* c = listChoices.Get(i);
        if (c && c->Text == text) {
            listChoices.Remove(c);
            delete c;
            return;
        }
    }
}

void oCInfo::RemoveAllChoices() {
    listChoices.DeleteListDatas();
}

// The name is saved instead of the symbol index, and Unarchive looks the index up again. The
// remaining data comes from the script, so only the told flag is stored beside it.
void oCInfo::Archive(zCArchiver& arc) {
    arc.WriteBool("Told", told);
    arc.WriteString("InstName", name);
}

void oCInfo::Unarchive(zCArchiver& arc) {
    told = arc.ReadBool("Told") ? 1 : 0;
    name = arc.ReadString("InstName");
    const int index = name.IsEmpty() ? -1 : parser.GetIndex(name);
    zCPar_Symbol* sym = index >= 0 ? parser.GetSymbol(index) : nullptr;
    // The tests run left to right, so the script block is filled only for a symbol that exists and
    // is an instance. On failure the told flag and name just read are kept, but instance is not
    // assigned.
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE || !parser.CreateInstance(index, &pd, "C_INFO")) {
        zERR_WARNING("Info instance not found.");
        return;
    }
    instance = index;
}

void oCInfo::RestoreParserInstance() {
    if (instance >= 0) parser.SetInstance(instance, &pd);
}

// ---- oCInfoManager -----------------------------------------------------------------------------

oCInfoManager::oCInfoManager(zCParser* par) : scriptParser(par) {
    // Has to be set before the first InsertSort, which orders the infos by it.
    infoList.SetCompare(&CompareInfos);
    if (!par) return;
    const int cls = par->GetIndex(zSTRING("C_INFO"));
    if (cls < 0) return;
    // Each search resumes one past the last hit; a negative index ends the loop.
    for (int index = par->GetInstance(cls, 1); index >= 0; index = par->GetInstance(cls, index + 1)) {
        auto* info = new oCInfo;
        if (!size_checked) {
            // Comes before the first CreateInstance, because the script fills the C++ block by its
            // own layout.
            par->CheckClassSize(cls, oCInfo::GetDataSize());
            size_checked = 1;
        }
        par->CreateInstance(index, info->GetDataAdr(), "C_INFO");
        info->instance = index;
        if (zCPar_Symbol* sym = par->GetSymbol(index)) info->name = sym->name;
        info->DoCheck();
        // Sorting reads pd.nr, so the info is inserted only after CreateInstance has filled it.
        infoList.InsertSort(info);
    }
    zERR_MESSAGE(4, 0, "U: INF: " + zSTRING(infoList.GetNumInList()) + " Infos found.");
}

oCInfoManager::~oCInfoManager() {
    Clear();
}

void oCInfoManager::Clear() {
    infoList.DeleteListDatas();
}

// Sorts by ascending nr: 5 against 2 gives 1, so the info with 2 comes first. Comparing instead of
// subtracting cannot overflow.
int oCInfoManager::CompareInfos(oCInfo* a, oCInfo* b) {
    if (!a || !b) return 0;
    if (a->pd.nr > b->pd.nr) return 1;
    return a->pd.nr < b->pd.nr ? -1 : 0;
}

// Common filter behind the queries: returns the match at the zero-based position, with count
// holding the matches before it. With three matches, position 1 returns the second and count is 1;
// position -1 is never reached, so the result is null and count is 3. Matches passed on the way
// are added to all, if given.
oCInfo* oCInfoManager::Walk(oCNpc* player, oCNpc* npc, int important, int position, int& count,
                            std::vector<oCInfo*>* all) {
    count = 0;
    if (!npc) return nullptr;
    zCParser* par = scriptParser ? scriptParser : &parser;
    // The condition functions run below with SELF and OTHER as their speakers, so both are set
    // before the loop.
    par->SetInstance(zSTRING("SELF"), npc);
    par->SetInstance(zSTRING("OTHER"), player);
    const int npcInstance = npc->GetInstance();
    // along the cells: a fetch by index walks the list from its head each time
    for (auto* cell = infoList.GetFirstNode(); cell; cell = cell->next) {
        oCInfo* info = cell->data;
        if (important != kAny && info->pd.important != important) continue;
        if (!info->pd.permanent && info->told) continue;
        if (info->pd.npc != npcInstance) continue;
        // Last of the tests because it runs script code; infos of other characters or already used
        // up never get that far.
        if (info->InfoConditions() != 1) continue;
        if (count == position) return info;
        if (all) all->push_back(info);
        ++count;
    }
    return nullptr;
}

oCInfo* oCInfoManager::GetInformation(oCNpc* player, oCNpc* npc, int important) {
    int n = 0;
    return Walk(player, npc, important, 0, n);
}

// Searches by script symbol index alone, so told infos and those whose conditions fail are found
// too.
oCInfo* oCInfoManager::GetInformation(int instance) {
    for (auto* cell = infoList.GetFirstNode(); cell; cell = cell->next)
        if (cell->data->instance == instance) return cell->data;
    return nullptr;
}

int oCInfoManager::GetInfoCount(oCNpc* player, oCNpc* npc) {
    int n = 0;
    Walk(player, npc, kAny, -1, n);
    return n;
}

int oCInfoManager::GetInfoCountImportant(oCNpc* player, oCNpc* npc) {
    int n = 0;
    Walk(player, npc, 1, -1, n);
    return n;
}

int oCInfoManager::GetInfoCountUnimportant(oCNpc* player, oCNpc* npc) {
    int n = 0;
    Walk(player, npc, 0, -1, n);
    return n;
}

oCInfo* oCInfoManager::GetInfo(oCNpc* player, oCNpc* npc, int index) {
    int n = 0;
    // A negative index is stopped here, as Walk would take it as a request to count and run the
    // conditions for nothing.
    return index < 0 ? nullptr : Walk(player, npc, kAny, index, n);
}

oCInfo* oCInfoManager::GetInfoImportant(oCNpc* player, oCNpc* npc, int index) {
    int n = 0;
    return index < 0 ? nullptr : Walk(player, npc, 1, index, n);
}

// The index counts unimportant infos only. If the first match is important and the second is not,
// index 0 here gives what GetInfo returns for 1.
oCInfo* oCInfoManager::GetInfoUnimportant(oCNpc* player, oCNpc* npc, int index) {
    int n = 0;
    return index < 0 ? nullptr : Walk(player, npc, 0, index, n);
}

// Collects the infos in one pass, so each condition runs at most once, unlike a loop over
// GetInfoUnimportant. The pointers still belong to the manager and end with Clear.
std::vector<oCInfo*> oCInfoManager::GetInfosUnimportant(oCNpc* player, oCNpc* npc) {
    std::vector<oCInfo*> all;
    int n = 0;
    Walk(player, npc, 0, -1, n, &all);
    return all;
}

int oCInfoManager::InformationTold(int instance) {
    oCInfo* info = GetInformation(instance);
    return info ? info->WasTold() : 0;
}

void oCInfoManager::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    arc.WriteInt("NumOfEntries", infoList.GetNumInList());
    for (auto* cell = infoList.GetFirstNode(); cell; cell = cell->next)
        cell->data->Archive(arc);
}

void oCInfoManager::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    const int count = arc.ReadInt("NumOfEntries");
    const std::int64_t size = arc.GetStreamSize(), pos = arc.GetReadPos();
    const bool measurable = size >= 0 && pos >= 0 && pos <= size;
    // With 10 bytes left at most 5 entries can follow, so a count of 6 is refused. If the stream
    // cannot be measured, only a negative count is. This stands before Clear, so a refused read
    // leaves the current list intact.
    if (count < 0 || (measurable && static_cast<std::int64_t>(count) > (size - pos) / kMinEntryBytes)) {
        arc.RefuseRead("U: INF: the save game's info count " + zSTRING(count) + " exceeds its entries");
        return;
    }
    Clear();
    for (int i = 0; i < count; ++i) {
        auto* info = new oCInfo;
        info->Unarchive(arc);
        infoList.InsertSort(info);
        // The entry just read is kept even when the archive ends with it; the warning is only for
        // entries still expected.
        if (arc.EndOfArchive() && i + 1 < count) {
            zERR_WARNING("U: INF: the save game's infos end after " + zSTRING(i + 1) + " of " + zSTRING(count));
            break;
        }
    }
}

void oCInfoManager::RestoreParserInstances() {
    for (auto* cell = infoList.GetFirstNode(); cell; cell = cell->next)
        cell->data->RestoreParserInstance();
}
