// The character's message dispatcher: 100,000 queued character messages of every class and
// handled sub-type, each handed to oCNpc::OnMessage, which recognises the class up its base
// chain, switches on the sub-type, calls the handler from its table and marks the finished
// message deleted. Side by side: the same handlers called directly for the same messages, with
// the same marking (the reference). Both sides start every round from the same messages, reset
// before the round and not timed.
#include "bench/support/side_by_side.h"
#include "engine/base/zError.h"
#include "engine/mesh/zVisual.h"
#include "game/npc/oNpc_Messages.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kMessages = 100000;
constexpr int kRounds = 21;

// Enough of a visual that the character counts as having its model.
class tBenchVisual : public zCVisual {
public:
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override {
        zTBBox3D b;
        b.mins = zVEC3(-50, 0, -50);
        b.maxs = zVEC3(50, 180, 50);
        return b;
    }
    zSTRING GetVisualName() override { return zSTRING("BENCH"); }
};

long s_work = 0;

// A handler that does what a cheap one does: notes its first call, keeps a little state, and
// reports the message finished.
template <class M> int Handler(oCNpc*, M* msg) {
    msg->SetInUse(1);
    s_work += msg->GetSubType();
    return 1;
}

template <class M, int N> void Fill(int (*(&table)[N])(oCNpc*, M*)) {
    for (auto& entry : table)
        entry = &Handler<M>;
}

// One queued message with the handler a caller that knows its class would call.
struct Queued {
    oCNpcMessage* msg;
    int (*direct)(oCNpc*, oCNpcMessage*);
};

template <class M> int Direct(oCNpc* npc, oCNpcMessage* msg) {
    return Handler<M>(npc, static_cast<M*>(msg));
}

template <class M> void AddAll(std::vector<Queued>& kinds, int subTypes, std::initializer_list<int> skip = {}) {
    for (int sub = 0; sub < subTypes; ++sub) {
        bool skipped = false;
        for (int s : skip)
            skipped = skipped || s == sub;
        if (skipped) continue;
        auto* msg = new M;
        msg->SetSubType(static_cast<std::uint16_t>(sub));
        kinds.push_back({msg, &Direct<M>});
    }
}

struct Bench {
    Bench() {
        zerr.SetFilterLevel(-1);
        oTNpcMessageHandlers& h = oNpcMessageHandlers;
        Fill(h.damage);
        Fill(h.movement);
        Fill(h.attack);
        Fill(h.conversation);
        Fill(h.weapon);
        Fill(h.manipulate);
        Fill(h.useItem);
        Fill(h.state);
        Fill(h.magic);
        npc = new oCNpc;
        visual = new tBenchVisual;
        npc->SetVisual(visual);
        npc->InitHumanAI();

        // every class and sub-type that reaches a handler, the start-state job aside (its
        // handler leaves it to clear the queue)
        std::vector<Queued> kinds;
        AddAll<oCMsgDamage>(kinds, oCMsgDamage::EV_DAMAGE_MAX);
        AddAll<oCMsgMovement>(kinds, oCMsgMovement::EV_MOVE_MAX);
        AddAll<oCMsgAttack>(kinds, oCMsgAttack::EV_ATTACK_MAX);
        AddAll<oCMsgConversation>(kinds, oCMsgConversation::EV_CONV_MAX, {oCMsgConversation::EV_PLAYANI_FACE});
        AddAll<oCMsgWeapon>(kinds, oCMsgWeapon::EV_WEAPON_MAX);
        AddAll<oCMsgManipulate>(kinds, oCMsgManipulate::EV_MANIP_MAX);
        AddAll<oCMsgUseItem>(kinds, oCMsgUseItem::EV_USEITEM_MAX);
        AddAll<oCMsgState>(kinds, oCMsgState::EV_WAIT + 1, {oCMsgState::EV_STARTSTATE});
        AddAll<oCMsgMagic>(kinds, oCMsgMagic::EV_MAGIC_MAX,
                           {oCMsgMagic::EV_OPEN, oCMsgMagic::EV_CLOSE, oCMsgMagic::EV_MOVE, oCMsgMagic::EV_INVEST,
                            oCMsgMagic::EV_CAST, oCMsgMagic::EV_SETLEVEL, oCMsgMagic::EV_SHOWSYMBOL,
                            oCMsgMagic::EV_SETFRONTSPELL});
        // the queue: the kinds over and over, each message its own object
        for (int i = 0; i < kMessages; ++i) {
            const Queued& k = kinds[static_cast<std::size_t>(i) % kinds.size()];
            zCObject* copy = k.msg->_GetClassDef()->CreateNewInstance();
            auto* msg = static_cast<oCNpcMessage*>(copy);
            msg->SetSubType(k.msg->GetSubType());
            queue.push_back({msg, k.direct});
        }
        for (Queued& k : kinds)
            k.msg->Release();
        kindCount = static_cast<int>(kinds.size());
    }
    ~Bench() {
        for (Queued& q : queue)
            q.msg->Release();
        npc->Release();
        visual->Release();
        oNpcMessageHandlers = oTNpcMessageHandlers{};
    }
    void Reset() {
        for (Queued& q : queue) {
            q.msg->deleted = 0;
            q.msg->inUse = 0;
        }
    }
    long CountDeleted() const {
        long n = 0;
        for (const Queued& q : queue)
            n += q.msg->IsDeleted();
        return n;
    }
    oCNpc* npc = nullptr;
    zCVisual* visual = nullptr;
    std::vector<Queued> queue;
    int kindCount = 0;
};

void BM_DispatchThroughOnMessage(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.Reset();
        for (Queued& q : b.queue)
            b.npc->OnMessage(q.msg, nullptr);
    }
    state.counters["deleted"] = static_cast<double>(b.CountDeleted());
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_DispatchOverDirectCalls(benchmark::State& state) {
    Bench b;
    double ratio = 0;
    long deletedOurs = 0, deletedRef = 0;
    for (auto _ : state) {
        ratio = korvad_bench::PrintMedianRatio(
            "100,000 queued messages through oCNpc::OnMessage / the same handlers called directly", kRounds,
            [&] {
                b.Reset();
                const double s = korvad_bench::TimeProcess([&] {
                    for (Queued& q : b.queue)
                        b.npc->OnMessage(q.msg, nullptr);
                });
                deletedOurs = b.CountDeleted();
                return s;
            },
            [&] {
                b.Reset();
                const double s = korvad_bench::TimeProcess([&] {
                    for (Queued& q : b.queue)
                        if (q.direct(b.npc, q.msg)) q.msg->Delete();
                });
                deletedRef = b.CountDeleted();
                return s;
            });
    }
    state.counters["ratio"] = ratio;
    state.counters["kinds"] = b.kindCount;
    state.counters["deleted"] = static_cast<double>(deletedOurs);
    if (deletedOurs != deletedRef || deletedOurs != kMessages) state.SkipWithError("the two sides did different work");
    benchmark::DoNotOptimize(s_work);
}

} // namespace

BENCHMARK(BM_DispatchThroughOnMessage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchOverDirectCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
