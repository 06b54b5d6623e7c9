// The stack machine on a compiled workload: per iteration one script function call, one
// member update on an instance laid over a native object, one string assignment and the
// loop's own counting. LuaReference runs the same workload in lua5.4 (when installed) for
// a side-by-side figure.
#include "engine/base/zError.h"
#include "engine/script/zParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

#pragma pack(push, 4)
struct TNpcScript {
    int hp;
    zSTRING name;
};
#pragma pack(pop)
zPAR_BLOCK_OFFSET(TNpcScript, hp, 0) zPAR_BLOCK_OFFSET(TNpcScript, name, 4)

    struct Npc {
    virtual ~Npc() = default;
    long long nativeData = 0;
    TNpcScript script{};
};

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
        int cls = sym("C_NPC", zPAR_TYPE_CLASS, 2);
        int hp = sym("C_NPC.HP", zPAR_TYPE_INT, 1, zPAR_FLAG_CLASSVAR, p.GetSymbol(cls));
        sym("C_NPC.NAME", zPAR_TYPE_STRING, 1, zPAR_FLAG_CLASSVAR, p.GetSymbol(cls));
        int self = sym("SELF", zPAR_TYPE_INSTANCE, 0, 0, p.GetSymbol(cls));
        int i = sym("I", zPAR_TYPE_INT);
        int sum = sym("SUM", zPAR_TYPE_INT);
        int s = sym("S", zPAR_TYPE_STRING);
        int lit = sym("\xFF"
                      "10000",
                      zPAR_TYPE_STRING, 1, zPAR_FLAG_CONST);
        p.GetSymbol(lit)->SetValue(zSTRING("hello"));
        p.AddClassOffset("C_NPC", 288, zPAR_BLOCK_POS(Npc, script));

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

        // FUNC VOID WORK(VAR INT N): I = 0; SUM = 0; while I < N { SUM = ADD(SUM, I);
        // SELF.HP = SELF.HP + 1; S = "hello"; I += 1; }
        work = sym("WORK", zPAR_TYPE_FUNC, 1, zPAR_FLAG_CONST);
        int n = sym("WORK.N", zPAR_TYPE_INT);
        p.GetSymbol(work)->SetStackPos(c.GetDynSize());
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

        p.SetInstance("SELF", &npc);
        sumIndex = sum;
    }

    zCParser p;
    Npc npc;
    int work = -1;
    int sumIndex = -1;
};

void ScriptWorkload(benchmark::State& state) {
    Program prog;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        prog.p.CallFunc(prog.work, n);
        benchmark::DoNotOptimize(prog.npc.script.hp);
    }
    long long expect = static_cast<long long>(n) * (n - 1) / 2;
    if (prog.p.GetInt(prog.sumIndex, 0) != static_cast<int>(expect) || prog.p.Error())
        state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ScriptWorkload)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Runs the Lua twin of the workload once per iteration and takes its own timing.
void LuaReference(benchmark::State& state, const char* mode) {
    const long long n = state.range(0);
    std::string out =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/korvad_lua_bench.txt";
    std::string cmd = "lua5.4 " KORVAD_SOURCE_DIR "/bench/script/workload.lua " + std::to_string(n) + " " +
                      mode + " > " + out + " 2>/dev/null";
    for (auto _ : state) {
        double seconds = 0;
        long long count = 0;
        if (std::system(cmd.c_str()) == 0) {
            std::ifstream in(out);
            in >> count >> seconds;
        }
        if (count != n || seconds <= 0) {
            state.SkipWithError("lua5.4 is not installed (apt-get install lua5.4)");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(LuaReference, globals, "globals")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaReference, locals, "locals")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
