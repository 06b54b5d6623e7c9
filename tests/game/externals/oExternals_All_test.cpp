// One table over every registered built-in: each is called through the interpreter three times,
// with a character, with an item and with an unbound instance for each of its instance
// parameters (ints, floats, strings and functions valid throughout), on a game session with its
// views, the dialogue fixture's characters and an empty game world. Every call must take exactly
// its declared arguments and give exactly its declared result, and an argument warning must
// name the built-in that gives it (or the name its checks go by). The table grows with the
// families as they land. A second table gives each parameter in turn the edge values a mod can
// pass (ints at their limits, symbol indices of other kinds, floats past any range, odd and huge
// strings) on the game's objects: no call may fault, hang or unbalance the data stack.

#include "tests/game/session/dialogue_fixture.h"

#include "engine/world/zWaynet.h"
#include "game/externals/oExternals.h"
#include "game/npc/oMobLockable.h"
#include "game/services/oServices.h"
#include "game/session/life/oLifeServices.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oSpawnManager.h"
#include "game/session/oDoc.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGameServices.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/shell/oObjectFactory.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <limits>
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

// The edge argument of one call: the built-in, the parameter and the data-stack entries it
// gets in place of its valid ones, as the machine leaves them for a value, a string or an
// instance; the other int parameters get otherInts.
struct TEdgeArg {
    int builtin = -1;
    int param = -1;
    int otherInts = 1;
    std::uint64_t entry = 0;
    std::uint64_t tag = 0; // the second entry of a value, a string or a function
    std::vector<std::string>* faults = nullptr;
};
TEdgeArg g_edge;

// Entries a parameter takes on the data stack.
int ParamSlots(int type) {
    return type == zPAR_TYPE_INSTANCE ? 1 : 2;
}

// Rewrites the arguments the script call pushed, the last parameter on top.
void PatchEdge(const TProbe& p) {
    zCPar_DataStack& ds = parser.GetDataStack();
    int at = ds.GetDepth();
    for (const int type : p.params) at -= ParamSlots(type);
    if (at < ds.floor) {
        g_edge.faults->push_back(p.name + ": its arguments are not on the data stack");
        return;
    }
    for (int i = 0; i < static_cast<int>(p.params.size()); at += ParamSlots(p.params[i]), ++i) {
        if (i == g_edge.param) {
            ds.slots[at].bits = g_edge.entry;
            if (ParamSlots(p.params[i]) == 2) ds.slots[at + 1].bits = g_edge.tag;
        } else if (p.params[i] == zPAR_TYPE_INT) {
            ds.slots[at].bits = zTPar_Slot::FromInt(g_edge.otherInts).bits;
        }
    }
}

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
    if (g_edge.builtin == k) PatchEdge(p);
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

// The argument warnings among the lines from `from` on begin with the name of the built-in that
// gives them (or the name its checks go by).
void ExpectWarningsNamed(const std::vector<std::string>& lines, std::size_t from, const std::string& builtin) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t at = line.find("(): illegal param: ");
        if (at == std::string::npos) continue;
        const std::size_t head = line.find("C: SCRIPT: ");
        EXPECT_NE(head, std::string::npos) << line;
        if (head != std::string::npos) {
            EXPECT_EQ(line.substr(head + 11, at - head - 11), CheckName(builtin)) << line;
        }
    }
}

struct AllBuiltins : DialogueTest {
    oCGame* game = nullptr;
    oCItem* item = nullptr;
    int count = 0;
    alignas(16) char odd[256] = {}; // what an instance of a script-only class is bound to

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
            "var string rs;\nvar C_NPC rn;\nfunc void T_Nop() {};\n"
            // names of other kinds than a parameter asks for
            "instance FIX_ITEM (C_ITEM) { mainflag = ITEM_KAT_NF; };\nprototype P_NPC (C_NPC) {};\n"
            "class C_PROBE { var int a; };\n"
            "var C_PROBE tOdd;\nvar int vInt;\nvar string vStr;\nfunc int T_Ret(var int a) { return a; };\n"
            "func void T_Clear() { Npc_ClearInventory(tNpc); };\n";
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
        parser.SetInstance(zSTRING("TODD"), odd);
        parser.SetInstance(zSTRING("SELF"), talker);
        parser.SetInstance(zSTRING("OTHER"), hero);
        g_imbalances.clear();
    }
    void TearDown() override {
        for (const char* name : {"TNPC", "TITEM", "TNONE", "RN", "TODD"}) parser.SetInstance(zSTRING(name), nullptr);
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
            ExpectWarningsNamed(lines, before, p.name);
            // what the call queued on the characters is not played here
            for (oCNpc* npc : npcs)
                if (zCEventManager* em = npc->GetEM(1)) em->KillMessages();
        }
        EXPECT_EQ(p.calls, 3) << p.name << ": each set calls it once";
    }
    for (const std::string& fault : g_imbalances) ADD_FAILURE() << fault;
}

// ---- edge arguments --------------------------------------------------------------------------

struct TEdgeCase {
    std::string label;
    std::uint64_t entry;
    std::uint64_t tag;
};

// The values a mod can pass, by type: ints (also an instance's or a function's symbol index)...
const struct {
    const char* label;
    int value;
} kEdgeInts[] = {{"-1", -1}, {"0", 0}, {"INT_MIN", INT_MIN}, {"INT_MAX", INT_MAX}, {"1e6", 1000000}};

// ...names that exist, of another kind than the parameter may ask for...
const char* const kOtherKinds[] = {"T_NOP", "T_RET",   "FIX_TALKER", "FIX_ITEM", "P_NPC",      "C_NPC",
                                   "C_PROBE", "TODD", "VINT",       "VSTR",     "HLP_RANDOM", "TNONE"};

// ...floats...
const struct {
    const char* label;
    float value;
} kEdgeFloats[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                   {"inf", std::numeric_limits<float>::infinity()},
                   {"-inf", -std::numeric_limits<float>::infinity()},
                   {"-0", -0.0f},
                   {"1e30", 1e30f},
                   {"-1e30", -1e30f},
                   {"denormal", 1e-45f}};

// ...and strings (a NUL can't appear in one).
std::vector<zSTRING>& EdgeStrings() {
    static std::vector<zSTRING> strings = [] {
        std::vector<zSTRING> out;
        for (const char* t : {"", "\\", "%s%n%s%n%x", "\xC3\xA4\xE2\x82\xAC\xFF\x80", "   ", "a\nb\r\n\t",
                              "..\\..\\..\\X", "X.", "."})
            out.emplace_back(t);
        out.emplace_back(std::string(64 * 1024, 'A').c_str());
        return out;
    }();
    return strings;
}

std::vector<TEdgeCase> EdgeCases(int type) {
    std::vector<TEdgeCase> out;
    const auto value = [](std::uint32_t bits) { return zTPar_Slot::FromInt(static_cast<int>(bits)).bits; };
    // an instance argument is its symbol index alone; an int or a function has its value tag
    const std::uint64_t tag = type == zPAR_TYPE_INSTANCE ? 0 : zPAR_TAG_VALUE;
    switch (type) {
    case zPAR_TYPE_INT:
    case zPAR_TYPE_FUNC:
    case zPAR_TYPE_INSTANCE:
        for (const auto& c : kEdgeInts) out.push_back({c.label, value(static_cast<std::uint32_t>(c.value)), tag});
        for (const char* name : kOtherKinds)
            out.push_back({name, value(static_cast<std::uint32_t>(parser.GetIndex(zSTRING(name)))), tag});
        break;
    case zPAR_TYPE_FLOAT:
        for (const auto& c : kEdgeFloats) out.push_back({c.label, value(std::bit_cast<std::uint32_t>(c.value)), tag});
        break;
    case zPAR_TYPE_STRING:
        for (zSTRING& s : EdgeStrings())
            out.push_back({"\"" + s.ToStdString().substr(0, 16) + "\" (" + std::to_string(s.Length()) + ")",
                           zTPar_Slot::FromAdr(&s, zPAR_SLOT_STRING).bits, zPAR_TAG_ADDRESS});
        break;
    default:
        break;
    }
    return out;
}

// Each parameter of each built-in in turn gets each edge value a mod can pass, the other
// parameters valid (the other ints each of a few values, among them an item's and a character's
// instance), on the game's objects: a chest and a waypoint named as the valid string, a map, the
// clock, the spawn manager and the guild table. No call may fault, hang or unbalance the data
// stack, and its argument warnings go by its own name.
TEST_F(AllBuiltins, EveryBuiltInTakesEdgeArgumentsWithoutHarm) {
    ASSERT_GT(count, 0);
    oCWorld* gameWorld = game->GetGameWorld();
    ASSERT_NE(gameWorld->GetWayNet(), nullptr);
    std::vector<std::string> faults;
    oInstallObjectFactoryMakers();
    zCObjectFactory* savedFactory = zfactory;
    zfactory = new oCObjectFactory;
    oCGameSessionService session;
    oServices::SetSession(&session);
    oCGameLifeService life;
    oServices::SetLife(&life);
    // a character the calls make and free lets go of its instance
    oCNpc::InitStatics();
    game->WorldInit(); // the clock
    game->SetSpawnManager(new oCSpawnManager);
    game->guilds = new oCGuilds;
    auto* chest = new oCMobContainer;
    chest->SetVobName(zSTRING("X"));
    gameWorld->AddVob(chest);
    chest->Release();
    auto* wp = new zCWaypoint;
    wp->Init(zVEC3(100, 0, 200));
    wp->SetName(zSTRING("X"));
    gameWorld->GetWayNet()->InsertWaypoint(wp);
    oCDocumentManager::GetDocumentManager().CreateMap();
    const int otherInts[] = {0, 1, Index("FIX_ITEM"), Index("FIX_TALKER")};
    for (int k = 0; k < count; ++k) {
        const TProbe& p = g_probes[k];
        for (int j = 0; j < static_cast<int>(p.params.size()); ++j)
            for (const TEdgeCase& c : EdgeCases(p.params[j]))
                for (const int other : otherInts)
                    for (const auto& set : kSets) {
                        if (set.instance == std::string("tNone")) continue;
                        SCOPED_TRACE(p.name + " parameter " + std::to_string(j) + " " + c.label + ", other ints " +
                                     std::to_string(other) + ", with " + set.instance);
                        g_edge = TEdgeArg{k, j, other, c.entry, c.tag, &faults};
                        const std::size_t before = lines.size();
                        parser.CallFunc(zSTRING(("T_" + std::to_string(k) + "_" + set.suffix).c_str()));
                        g_edge = TEdgeArg{};
                        ExpectWarningsNamed(lines, before, p.name);
                        for (oCNpc* npc : npcs)
                            if (zCEventManager* em = npc->GetEM(1)) em->KillMessages();
                        // what a call made leaves: each case starts from the same world
                        parser.CallFunc(zSTRING("T_CLEAR"));
                        std::vector<oCNpc*> summoned;
                        gameWorld->GetNpcList().ForEach([&](oCNpc* n) { summoned.push_back(n); });
                        for (oCNpc* n : summoned) gameWorld->RemoveVob(n);
                    }
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    for (const std::string& fault : g_imbalances) ADD_FAILURE() << fault;
    oServices::SetLife(nullptr);
    oServices::SetSession(nullptr);
    zfactory->Release();
    zfactory = savedFactory;
}

} // namespace
