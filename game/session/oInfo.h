#pragma once
// Dialogue infos: one oCInfo per script instance of "C_INFO" (who tells it, when, what it does,
// its line in the choice list), the choices an info's scripts add while it runs, and the
// manager that answers which infos a character may tell the hero now. The told marks go into
// the save game. Main thread only: the queries rebind SELF and OTHER and run script functions.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

#include <vector>

class zCArchiver;
class zCParser;
class oCNpc;

class oCInfoChoice {
public:
    oCInfoChoice(const zSTRING& text, int function) : Text(text), Function(function) {}
    zSTRING Text;
    int Function = -1;
};

class oCInfo {
public:
    // The script block of "C_INFO" (48 bytes; strings are 20-byte zSTRINGs).
    struct Tpd {
        int npc = -1;
        int nr = -1;
        int important = 0;
        int conditions = -1;
        int information = -1;
        zSTRING description;
        int trade = 0;
        int permanent = 0;
    };

    oCInfo() = default;
    virtual ~oCInfo();
    oCInfo(const oCInfo&) = delete;
    oCInfo& operator=(const oCInfo&) = delete;

    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);
    // Binds the script instance to the block again without running its initialiser.
    virtual void RestoreParserInstance();

    // Sets the instance and its symbol's name; the block is not bound.
    void SetInstance(int index);
    int GetInstance() const { return instance; }
    int GetNpcID() const { return pd.npc; }
    int GetConditionFunc() const { return pd.conditions; }
    const zSTRING& GetText() const { return pd.description; }
    void* GetDataAdr() { return &pd; }
    static int GetDataSize() { return static_cast<int>(sizeof(Tpd)); }

    // 0 for a permanent info, else the told mark.
    int WasTold() const { return pd.permanent ? 0 : told; }
    void SetTold(int on) { told = on; }
    // The condition function's result as it is (the caller binds SELF and OTHER).
    int InfoConditions();
    // Runs the information function, then marks the info told.
    void Info();
    // Warns about an unset character; always 1.
    int DoCheck();

    // The newest choice comes first.
    void AddChoice(const zSTRING& text, int function);
    // The first choice (from the front) of exactly that text.
    void RemoveChoice(const zSTRING& text);
    void RemoveAllChoices();

    zSTRING name;
    Tpd pd;
    int told = 0;
    int instance = -1;
    zCList<oCInfoChoice> listChoices; // owned
};

class oCInfoManager {
public:
    // The infos of every "C_INFO" instance of the parser, sorted by nr (none without a parser).
    explicit oCInfoManager(zCParser* parser);
    virtual ~oCInfoManager();
    oCInfoManager(const oCInfoManager&) = delete;
    oCInfoManager& operator=(const oCInfoManager&) = delete;

    // By nr: 1 a later, -1 a earlier, 0 equal or either missing.
    static int CompareInfos(oCInfo* a, oCInfo* b);

    // The first available info of exactly that importance; null when none.
    oCInfo* GetInformation(oCNpc* player, oCNpc* npc, int important);
    // The info of that script instance; null when none.
    oCInfo* GetInformation(int instance);
    int GetInfoCount(oCNpc* player, oCNpc* npc);
    int GetInfoCountImportant(oCNpc* player, oCNpc* npc);
    int GetInfoCountUnimportant(oCNpc* player, oCNpc* npc);
    // The available info at that zero-based position among those the matching count counts.
    oCInfo* GetInfo(oCNpc* player, oCNpc* npc, int index);
    oCInfo* GetInfoImportant(oCNpc* player, oCNpc* npc, int index);
    oCInfo* GetInfoUnimportant(oCNpc* player, oCNpc* npc, int index);
    // Every available info of (player, npc) that is not important, in one walk: the choice list.
    std::vector<oCInfo*> GetInfosUnimportant(oCNpc* player, oCNpc* npc);
    // 0 for a permanent or unknown info, else its told mark.
    int InformationTold(int instance);

    // Save games only: the count and each info's told mark and instance name. Reading refuses a
    // count the archive cannot hold and an entry without a name.
    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);
    virtual void RestoreParserInstances();

    int GetNumInfos() const { return infoList.GetNumInList(); }
    oCInfo* GetInfoByListIndex(int i) const { return infoList.Get(i); }

    static int size_checked;

private:
    // kAny: no importance test.
    static constexpr int kAny = 0x7fffffff;
    // Walks the available infos of (player, npc) with that importance; stops at the position
    // (-1: counts all). Returns the info found or null; count gets the number passed, and each
    // available info passed goes into all when given.
    oCInfo* Walk(oCNpc* player, oCNpc* npc, int important, int position, int& count,
                 std::vector<oCInfo*>* all = nullptr);
    void Clear();

    zCListSort<oCInfo> infoList; // owned
    zCParser* scriptParser = nullptr;
};
