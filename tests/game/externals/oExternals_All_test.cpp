// One table over every registered built-in: each is called through the interpreter three times,
// with a character, with an item and with an unbound instance for each of its instance
// parameters (ints, floats, strings and functions valid throughout), on a game session with its
// views, the dialogue fixture's characters and an empty game world. Every call must take exactly
// its declared arguments and give exactly its declared result, and an argument warning must
// name the built-in that gives it (or the name its checks go by). The table grows with the
// families as they land.

#include "tests/game/session/dialogue_fixture.h"

#include "game/externals/oExternals.h"
#include "game/session/oDoc.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oWorld.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

using dialoguetest::DialogueTest;

namespace {

constexpr int kMaxBuiltins = 320;

// One registered built-in: its native function and its declared signature.
struct TProbe {
    zTParFunc real = nullptr;
    std::string name;
    int result = zPAR_TYPE_VOID;
    std::vector<int> params;
    int calls = 0;
};
TProbe g_probes[kMaxBuiltins];
std::vector<std::string> g_imbalances;

// Stack entries a result takes (SetReturn's forms).
int ResultSlots(int type) {
    switch (type) {
    case zPAR_TYPE_VOID:
        return 0;
    case zPAR_TYPE_INSTANCE:
        return 1;
    default:
        return 2;
    }
}

// Runs the built-in and compares the data stack with what its declared arguments and result
// leave: the arguments taken from a copy as the argument routines take them.
int Run(int k) {
    TProbe& p = g_probes[k];
    zCParser* par = &parser;
    zCPar_DataStack expected = par->GetDataStack();
    for (auto t = p.params.rbegin(); t != p.params.rend(); ++t) {
        switch (*t) {
        case zPAR_TYPE_STRING:
            expected.PopStringAdr();
            break;
        case zPAR_TYPE_INSTANCE:
            expected.PopSlot();
            break;
        case zPAR_TYPE_FLOAT:
            expected.PopSlot();
            expected.PopSlot();
            break;
        default:
            expected.PopValue();
            break;
        }
    }
    const int want = expected.GetDepth() + ResultSlots(p.result);
    ++p.calls;
    const int r = p.real();
    const int got = par->GetDataStack().GetDepth();
    if (got != want)
        g_imbalances.push_back(p.name + ": the data stack holds " + std::to_string(got - want) +
                               " entries more than its signature leaves");
    return r;
}

template <int K> int Trampoline() {
    return Run(K);
}
template <std::size_t... K> constexpr std::array<zTParFunc, sizeof...(K)> Trampolines(std::index_sequence<K...>) {
    return {&Trampoline<static_cast<int>(K)>...};
}
constexpr auto kTrampolines = Trampolines(std::make_index_sequence<kMaxBuiltins>());

// The sets of instance arguments: the script variable each instance parameter gets.
const struct {
    const char* suffix;
    const char* instance;
} kSets[] = {{"N", "tNpc"}, {"I", "tItem"}, {"U", "tNone"}};

// The built-ins whose argument checks go by another name than their registration's.
const struct {
    const char* builtin;
    const char* checksAs;
} kCheckNames[] = {
    {"AI_Waitms", "AI_WaitMS"},
    {"AI_Standup", "AI_StandUp"},
    {"AI_StandupQuick", "AI_StandUpQuick"},
    {"AI_Defend", "AI_Defenc"},
    {"AI_UseMob", "AI_MobInteract"},
    {"Npc_RefuseTalk", "Npc_CanTalk"},
    {"Npc_SetRefuseTalk", "Npc_SetCanTalk"},
    {"Npc_CheckAvailableMission", "Npc_CheckAvailableMissions"},
    {"CreateInvItem", "Npc_CreateInvItem"},
    {"CreateInvItems", "Npc_CreateInvItems"},
};

std::string CheckName(const std::string& builtin) {
    for (const auto& c : kCheckNames)
        if (builtin == c.builtin) return c.checksAs;
    return builtin;
}

struct AllBuiltins : DialogueTest {
    oCGame* game = nullptr;
    oCItem* item = nullptr;
    int count = 0;

    void SetUp() override {
        DialogueTest::SetUp();
        Write("TEXTURES/DEFAULT.TGA", Tga24(8, 8, [](int, int) { return std::array<int, 3>{90, 90, 90}; }));
        // the manager lives to the program's end: it is no view this test leaves behind
        oCDocumentManager::GetDocumentManager();
        livingViews = zCViewObject::classDef.GetNumLivingObjects();
        // the signatures as registered, then a script calling each with every set
        parser.Reset();
        oDefineExternals_Moxi(&parser);
        count = oGetNumRegisteredExternals();
        ASSERT_LE(count, kMaxBuiltins);
        std::string script =
            "var C_NPC tNpc;\nvar C_ITEM tItem;\nvar C_NPC tNone;\nvar int ri;\nvar float rf;\n"
            "var string rs;\nvar C_NPC rn;\nfunc void T_Nop() {};\n";
        for (int k = 0; k < count; ++k) {
            TProbe& p = g_probes[k];
            p = TProbe{};
            p.name = oGetRegisteredExternal(k);
            zSTRING upper(p.name.c_str());
            upper.Upper();
            const int at = parser.GetIndex(upper);
            zCPar_Symbol* fn = parser.GetSymbol(at);
            ASSERT_NE(fn, nullptr) << p.name;
            p.result = fn->HasFlag(zPAR_FLAG_RETURN) ? fn->GetOffset() : zPAR_TYPE_VOID;
            for (int i = 0; i < fn->GetEle(); ++i) p.params.push_back(parser.GetSymbol(at + 1 + i)->GetType());
            for (const auto& set : kSets) {
                std::string args;
                for (int t : p.params) {
                    if (!args.empty()) args += ", ";
                    switch (t) {
                    case zPAR_TYPE_FLOAT:
                        args += "1.5";
                        break;
                    case zPAR_TYPE_STRING:
                        args += "\"X\"";
                        break;
                    case zPAR_TYPE_FUNC:
                        args += "T_Nop";
                        break;
                    case zPAR_TYPE_INSTANCE:
                        args += set.instance;
                        break;
                    default:
                        args += "1";
                        break;
                    }
                }
                const char* into = p.result == zPAR_TYPE_INT      ? "ri = "
                                   : p.result == zPAR_TYPE_FLOAT  ? "rf = "
                                   : p.result == zPAR_TYPE_STRING ? "rs = "
                                   : p.result == zPAR_TYPE_VOID   ? ""
                                                                  : "rn = ";
                script += "func void T_" + std::to_string(k) + "_" + set.suffix + "() { " + into + p.name + "(" +
                          args + "); };\n";
            }
        }
        Cast(script, true);
        for (int k = 0; k < count; ++k) {
            zSTRING upper(g_probes[k].name.c_str());
            upper.Upper();
            zCPar_Symbol* fn = parser.GetSymbol(upper);
            g_probes[k].real = fn->GetNativeFunc();
            fn->SetNativeFunc(kTrampolines[k]);
        }
        game = new oCGame;
        game->textView = NewView();
        for (zCView*& v : game->dialogViews) v = NewView();
        game->SetWorld(new oCWorld);
        item = new oCItem;
        parser.SetInstance(zSTRING("TNPC"), talker);
        parser.SetInstance(zSTRING("TITEM"), item);
        parser.SetInstance(zSTRING("TNONE"), nullptr);
        parser.SetInstance(zSTRING("SELF"), talker);
        parser.SetInstance(zSTRING("OTHER"), hero);
        g_imbalances.clear();
    }
    void TearDown() override {
        for (const char* name : {"TNPC", "TITEM", "TNONE", "RN"}) parser.SetInstance(zSTRING(name), nullptr);
        delete document;
        document = nullptr;
        oCDocumentManager& docs = oCDocumentManager::GetDocumentManager();
        docs.SetEnableHandleEvent(1);
        docs.HandleEvent(dinput7::DIK_RETURN);
        // the fixture has no fallback model: a character whose visual a call broke reports it
        expectedFatals = fatals;
        delete game;
        item->Release();
        DialogueTest::TearDown();
    }
    static zCView* NewView() {
        auto* v = new zCView(0, 0, 8192, 8192);
        screen->InsertItem(v);
        v->SetFont(static_cast<zCFont*>(nullptr));
        return v;
    }
};

TEST_F(AllBuiltins, EveryBuiltInTakesItsArgumentsGivesItsResultAndWarnsUnderItsOwnName) {
    ASSERT_GT(count, 0);
    for (int k = 0; k < count; ++k) {
        const TProbe& p = g_probes[k];
        for (const auto& set : kSets) {
            SCOPED_TRACE(p.name + " with " + set.instance);
            const std::size_t before = lines.size();
            parser.CallFunc(zSTRING(("T_" + std::to_string(k) + "_" + set.suffix).c_str()));
            // the frame's argument warnings begin with the name of the built-in that gives them
            for (std::size_t i = before; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                const std::size_t at = line.find("(): illegal param: ");
                if (at == std::string::npos) continue;
                const std::size_t head = line.find("C: SCRIPT: ");
                ASSERT_NE(head, std::string::npos) << line;
                EXPECT_EQ(line.substr(head + 11, at - head - 11), CheckName(p.name)) << line;
            }
            // what the call queued on the characters is not played here
            for (oCNpc* npc : npcs)
                if (zCEventManager* em = npc->GetEM(1)) em->KillMessages();
        }
        EXPECT_EQ(p.calls, 3) << p.name << ": each set calls it once";
    }
    for (const std::string& fault : g_imbalances) ADD_FAILURE() << fault;
}

} // namespace
