// The stack machine on two compiled workloads beside Lua 5.4 running the same loops with local
// variables (its idiomatic form), processor time on both sides:
// - Calls: per iteration one script function call with arithmetic, one member update on an
//   instance laid over a native object, one string assignment and the loop's own counting;
// - Members: per iteration member reads and writes on the instance, a string comparison and a
//   numeric built-in, both through native calls, and the loop's counting;
// - Function: S = S + F(I, 3) with FUNC INT F(VAR INT A, VAR INT B) { RETURN A * B + A % 7; } over
//   the function's local variables, in the code the compiler makes for it, beside Lua's for
//   loop over the same call with locals.
// Lua runs in this process (liblua5.4, a new state for each run), both sides timed on the same
// processor clock. After the Google Benchmark cases the program prints, for each workload, the
// median of seven interleaved rounds of ours / Lua with the range.
#include "bench/support/side_by_side.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 4)
struct TNpcScript {
    int hp;
    int attr;
    zSTRING name;
};
#pragma pack(pop)
zPAR_BLOCK_OFFSET(TNpcScript, hp, 0) zPAR_BLOCK_OFFSET(TNpcScript, attr, 4)
    zPAR_BLOCK_OFFSET(TNpcScript, name, 8)

        struct Npc {
    virtual ~Npc() = default;
    long long nativeData = 0;
    TNpcScript script{};
};

// HLP_STRCMP(STRING A, STRING B): 1 when equal.
int NativeStrCmp() {
    zCParser* p = zCParser::GetParser();
    const zSTRING& b = p->GetParameterString();
    const zSTRING& a = p->GetParameterString();
    p->SetReturn(a == b ? 1 : 0);
    return 0;
}

// MAXI(INT A, INT B)
int NativeMax() {
    zCParser* p = zCParser::GetParser();
    int a = 0, b = 0;
    p->GetParameter(b);
    p->GetParameter(a);
    p->SetReturn(a > b ? a : b);
    return 0;
}

class Program {
public:
    Program() {
        auto sym = [&](const char* name, int type, int ele = 1, int flags = 0,
                       zCPar_Symbol* parent = nullptr) {
            auto* s = new zCPar_Symbol(name, type, ele, flags);
            s->SetParent(parent);
            p.GetSymbolTable().Insert(s);
            return p.GetIndex(name);
        };
        zCPar_Stack& c = p.GetCodeStack();
        auto op = [&](int o) { c.PushByte(static_cast<unsigned char>(o)); };
        auto op1 = [&](int o, int v) {
            op(o);
            c.PushInt(v);
        };
        int cls = sym("C_NPC", zPAR_TYPE_CLASS, 3);
        int hp = sym("C_NPC.HP", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, p.GetSymbol(cls));
        int attr = sym("C_NPC.ATTR", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, p.GetSymbol(cls));
        int name = sym("C_NPC.NAME", zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR, p.GetSymbol(cls));
        p.GetSymbol(attr)->SetOffset(4);
        p.GetSymbol(name)->SetOffset(8);
        int self = sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, p.GetSymbol(cls));
        int i = sym("I", zPAR_TYPE_INT);
        int sum = sym("SUM", zPAR_TYPE_INT);
        int s = sym("S", zPAR_TYPE_STRING);
        int lit = sym("\xFF"
                      "10000",
                      zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST);
        p.GetSymbol(lit)->SetValue(zSTRING("hello"));
        p.GetSymbol(s)->SetValue(zSTRING("hello"));
        p.AddClassOffset("C_NPC", 288, zPAR_BLOCK_POS(Npc, script));
        p.DefineExternal("HLP_STRCMP", NativeStrCmp, zPAR_TYPE_INT, zPAR_TYPE_STRING, zPAR_TYPE_STRING);
        p.DefineExternal("MAXI", NativeMax, zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_INT);
        int strcmpFn = p.GetIndex("HLP_STRCMP");
        int maxFn = p.GetIndex("MAXI");

        // FUNC INT ADD(VAR INT A, VAR INT B) { RETURN A + B; };
        int add = sym("ADD", zPAR_TYPE_FUNC, 2, zPAR_FLAG_CONST | zPAR_FLAG_RETURN);
        int a = sym("ADD.A", zPAR_TYPE_INT);
        int b = sym("ADD.B", zPAR_TYPE_INT);
        p.GetSymbol(add)->SetOffset(zPAR_TYPE_INT);
        int addPos = c.GetDynSize();
        p.GetSymbol(add)->SetStackPos(addPos);
        op1(zPAR_TOK_PUSHVAR, b);
        op(zPAR_OP_IS);
        op1(zPAR_TOK_PUSHVAR, a);
        op(zPAR_OP_IS);
        op1(zPAR_TOK_PUSHVAR, b);
        op1(zPAR_TOK_PUSHVAR, a);
        op(zPAR_OP_PLUS);
        op(zPAR_TOK_RET);

        // FUNC VOID CALLS(VAR INT N): I = 0; SUM = 0; while I < N { SUM = ADD(SUM, I);
        // SELF.HP = SELF.HP + 1; S = "hello"; I += 1; }
        calls = sym("CALLS", zPAR_TYPE_FUNC, 1, zPAR_FLAG_CONST);
        {
            int n = sym("CALLS.N", zPAR_TYPE_INT);
            p.GetSymbol(calls)->SetStackPos(c.GetDynSize());
            op1(zPAR_TOK_PUSHVAR, n);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 0);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 0);
            op1(zPAR_TOK_PUSHVAR, sum);
            op(zPAR_OP_IS);
            int loop = c.GetDynSize();
            op1(zPAR_TOK_PUSHVAR, n);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_LOWER);
            op1(zPAR_TOK_JUMPF, 0);
            int exitPatch = c.GetDynSize() - 4;
            op1(zPAR_TOK_PUSHVAR, sum);
            op1(zPAR_TOK_PUSHVAR, i);
            op1(zPAR_TOK_CALL, addPos);
            op1(zPAR_TOK_PUSHVAR, sum);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_SETINSTANCE, self);
            op1(zPAR_TOK_PUSHINT, 1);
            op1(zPAR_TOK_PUSHVAR, hp);
            op(zPAR_OP_PLUS);
            op1(zPAR_TOK_PUSHVAR, hp);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHVAR, lit);
            op1(zPAR_TOK_PUSHVAR, s);
            op(zPAR_TOK_ASSIGNSTR);
            op1(zPAR_TOK_PUSHINT, 1);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_ISPLUS);
            op1(zPAR_TOK_JUMP, loop);
            c.Set(exitPatch, c.GetDynSize());
            op(zPAR_TOK_RET);
        }

        // FUNC VOID MEMBERS(VAR INT N): I = 0; SUM = 0; while I < N { SELF.HP = SELF.HP + SELF.ATTR;
        // if HLP_STRCMP(SELF.NAME, S) { SUM += 1; }; SELF.ATTR = MAXI(I & 7, 3); I += 1; }
        members = sym("MEMBERS", zPAR_TYPE_FUNC, 1, zPAR_FLAG_CONST);
        {
            int n = sym("MEMBERS.N", zPAR_TYPE_INT);
            p.GetSymbol(members)->SetStackPos(c.GetDynSize());
            op1(zPAR_TOK_PUSHVAR, n);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 0);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 0);
            op1(zPAR_TOK_PUSHVAR, sum);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_SETINSTANCE, self);
            int loop = c.GetDynSize();
            op1(zPAR_TOK_PUSHVAR, n);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_LOWER);
            op1(zPAR_TOK_JUMPF, 0);
            int exitPatch = c.GetDynSize() - 4;
            op1(zPAR_TOK_SETINSTANCE, self);
            op1(zPAR_TOK_PUSHVAR, attr);
            op1(zPAR_TOK_PUSHVAR, hp);
            op(zPAR_OP_PLUS);
            op1(zPAR_TOK_SETINSTANCE, self);
            op1(zPAR_TOK_PUSHVAR, hp);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_SETINSTANCE, self);
            op1(zPAR_TOK_PUSHVAR, name);
            op1(zPAR_TOK_PUSHVAR, s);
            op1(zPAR_TOK_CALLEXTERN, strcmpFn);
            op1(zPAR_TOK_JUMPF, 0);
            int skipPatch = c.GetDynSize() - 4;
            op1(zPAR_TOK_PUSHINT, 1);
            op1(zPAR_TOK_PUSHVAR, sum);
            op(zPAR_OP_ISPLUS);
            c.Set(skipPatch, c.GetDynSize());
            op1(zPAR_TOK_PUSHINT, 7);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_AND);
            op1(zPAR_TOK_PUSHINT, 3);
            op1(zPAR_TOK_CALLEXTERN, maxFn);
            op1(zPAR_TOK_SETINSTANCE, self);
            op1(zPAR_TOK_PUSHVAR, attr);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 1);
            op1(zPAR_TOK_PUSHVAR, i);
            op(zPAR_OP_ISPLUS);
            op1(zPAR_TOK_JUMP, loop);
            c.Set(exitPatch, c.GetDynSize());
            op(zPAR_TOK_RET);
        }

        // FUNC INT F(VAR INT A, VAR INT B) { RETURN A * B + A % 7; };
        int f = sym("F", zPAR_TYPE_FUNC, 2, zPAR_FLAG_CONST | zPAR_FLAG_RETURN);
        int fa = sym("F.A", zPAR_TYPE_INT);
        int fb = sym("F.B", zPAR_TYPE_INT);
        p.GetSymbol(f)->SetOffset(zPAR_TYPE_INT);
        int fPos = c.GetDynSize();
        p.GetSymbol(f)->SetStackPos(fPos);
        op1(zPAR_TOK_PUSHVAR, fb);
        op(zPAR_OP_IS);
        op1(zPAR_TOK_PUSHVAR, fa);
        op(zPAR_OP_IS);
        op1(zPAR_TOK_PUSHINT, 7);
        op1(zPAR_TOK_PUSHVAR, fa);
        op(zPAR_OP_MOD);
        op1(zPAR_TOK_PUSHVAR, fb);
        op1(zPAR_TOK_PUSHVAR, fa);
        op(zPAR_OP_MUL);
        op(zPAR_OP_PLUS);
        op(zPAR_TOK_RET);

        // FUNC VOID SUMF(VAR INT N) { VAR INT I; VAR INT S; I = 0; S = 0; while I < N { S = S + F(I, 3);
        // I += 1; } } (the loop as the loop of the other workloads)
        sumf = sym("SUMF", zPAR_TYPE_FUNC, 1, zPAR_FLAG_CONST);
        {
            int n = sym("SUMF.N", zPAR_TYPE_INT);
            int li = sym("SUMF.I", zPAR_TYPE_INT);
            int ls = sym("SUMF.S", zPAR_TYPE_INT);
            sumfResult = ls;
            p.GetSymbol(sumf)->SetStackPos(c.GetDynSize());
            op1(zPAR_TOK_PUSHVAR, n);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 0);
            op1(zPAR_TOK_PUSHVAR, li);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 0);
            op1(zPAR_TOK_PUSHVAR, ls);
            op(zPAR_OP_IS);
            int loop = c.GetDynSize();
            op1(zPAR_TOK_PUSHVAR, n);
            op1(zPAR_TOK_PUSHVAR, li);
            op(zPAR_OP_LOWER);
            op1(zPAR_TOK_JUMPF, 0);
            int exitPatch = c.GetDynSize() - 4;
            op1(zPAR_TOK_PUSHVAR, li);
            op1(zPAR_TOK_PUSHINT, 3);
            op1(zPAR_TOK_CALL, fPos);
            op1(zPAR_TOK_PUSHVAR, ls);
            op(zPAR_OP_PLUS);
            op1(zPAR_TOK_PUSHVAR, ls);
            op(zPAR_OP_IS);
            op1(zPAR_TOK_PUSHINT, 1);
            op1(zPAR_TOK_PUSHVAR, li);
            op(zPAR_OP_ISPLUS);
            op1(zPAR_TOK_JUMP, loop);
            c.Set(exitPatch, c.GetDynSize());
            op(zPAR_TOK_RET);
        }

        p.SetInstance("SELF", &npc);
        sumIndex = sum;
    }

    // Runs the workload of n iterations from the same state; false on a wrong result. seconds:
    // the processor time of the run alone (the check after it is not counted, as on Lua's side).
    bool Run(int fn, int n, double* seconds = nullptr) {
        npc.script.hp = 0;
        npc.script.attr = 1;
        npc.script.name = "hello";
        const double t = korvad_bench::TimeProcess([&] { p.CallFunc(fn, n); });
        if (seconds) *seconds = t;
        if (p.Error()) return false;
        if (fn == sumf) {
            std::uint32_t want = 0; // the script's ints wrap
            for (int i = 0; i < n; ++i)
                want += std::uint32_t(i) * 3u + std::uint32_t(i % 7);
            return p.GetInt(sumfResult, 0) == static_cast<int>(want);
        }
        const long long got = p.GetInt(sumIndex, 0);
        if (fn == calls)
            return got == static_cast<int>(static_cast<long long>(n) * (n - 1) / 2) && npc.script.hp == n;
        // attr after iteration k is max(k & 7, 3); hp adds the attr before it
        long long hp = 0, at = 1;
        for (int k = 0; k < n; ++k) {
            hp += at;
            at = (k & 7) > 3 ? (k & 7) : 3;
        }
        return got == n && npc.script.hp == static_cast<int>(hp);
    }

    zCParser p;
    Npc npc;
    int calls = -1;
    int members = -1;
    int sumf = -1;
    int sumfResult = -1;
    int sumIndex = -1;
};

Program& Prog() {
    static Program prog;
    return prog;
}

int Function(const Program& prog, const std::string& workload) {
    return workload == "calls" ? prog.calls : workload == "members" ? prog.members : prog.sumf;
}

void Script(benchmark::State& state, const char* workload) {
    Program& prog = Prog();
    const int fn = Function(prog, workload);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double seconds = 0;
        if (!prog.Run(fn, n, &seconds)) {
            state.SkipWithError("wrong result");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// manual time: the run's processor time without the check of its result
BENCHMARK_CAPTURE(Script, calls, "calls")->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Script, members, "members")->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Script, function, "function")->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The Lua twin's processor seconds for the loop alone (it times itself with os.clock, the
// process's processor clock as on our side); -1 when its result is wrong.
double LuaSeconds(const char* workload, long long n) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    double seconds = -1;
    if (luaL_loadfile(L, KORVAD_SOURCE_DIR "/bench/script/workload.lua") == LUA_OK) {
        lua_pushinteger(L, n);
        lua_pushstring(L, workload);
        if (lua_pcall(L, 2, 2, 0) == LUA_OK && lua_tointeger(L, -2) == n) seconds = lua_tonumber(L, -1);
    }
    lua_close(L);
    return seconds;
}

void LuaLocals(benchmark::State& state, const char* workload) {
    const long long n = state.range(0);
    for (auto _ : state) {
        const double seconds = LuaSeconds(workload, n);
        if (seconds <= 0) {
            state.SkipWithError("the Lua workload did not run");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(LuaLocals, calls, "calls")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaLocals, members, "members")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaLocals, function, "function")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // script_bench --once <calls|members|function> <n>: one run of the workload and nothing else,
    // for counting its instructions (valgrind --tool=callgrind) against lua5.4 workload.lua <n> <workload>
    if (argc == 4 && std::string(argv[1]) == "--once") {
        Program& prog = Prog();
        const bool ok = prog.Run(Function(prog, argv[2]), std::atoi(argv[3]));
        std::printf("%s\n", ok ? "ok" : "wrong result");
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr int kIterations = 10000000;
    constexpr int kRounds = 7;
    Program& prog = Prog();
    for (const char* name : {"calls", "members", "function"}) {
        const int fn = Function(prog, name);
        std::vector<double> ratios;
        for (int r = 0; r < kRounds; ++r) {
            double ours = 0;
            const bool ok = prog.Run(fn, kIterations, &ours);
            const double lua = LuaSeconds(name, kIterations);
            if (!ok || lua <= 0) break;
            ratios.push_back(ours / lua);
        }
        if (ratios.size() != kRounds) {
            std::printf("script %s (10M iterations) vs Lua 5.4 locals: not measured\n", name);
            continue;
        }
        std::printf(
            "script %s (10M iterations) vs Lua 5.4 locals: ours/Lua = %.3f (range %.3f-%.3f), processor "
            "time, median of %d interleaved rounds\n",
            name, korvad_bench::Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), kRounds);
        std::fflush(stdout);
    }
    return 0;
}
