// A level's save-game state with 300 characters: the game world saved (BINARY, as a slot save
// writes it) and loaded back as a save's dynamic part. Side by side: the same entries per
// character (the vob's packed block, the character's names, numbers and blocks) written to a
// BINARY archive file and read back through the archiver alone (the reference). Both sides start
// every round from the same world and files; the world's set-up is not timed.
#include "game/shell/oObjectFactory.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "game/npc/oNpc.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kCharacters = 300;
// Passed to Iterations() below, so the library runs exactly this many passes instead of choosing a
// count from the measured time.
constexpr int kRounds = 11;

// Holds what both sides share. The constructor does the set-up once; Ours() and Reference() can
// then be called any number of times, since each writes its own file anew before reading it.
struct Bench {
    zCOption options;
    oCWorld* world = nullptr;
    Bench() {
        zerr.SetFilterLevel(-1);
        const std::string root = std::filesystem::temp_directory_path().string() + "/korvad-savegame-bench";
        // The archives of both sides go into WORLDS, so the directory has to exist before the
        // first round.
        std::filesystem::create_directories(root + "/WORLDS");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        // The global points at a member, so this object must stay at its address for as long as
        // the engine may read its options.
        zoptions = &options;
        oInstallObjectFactoryMakers();
        // the game's own factory in place of the engine's start-up one
        if (zfactory) zfactory->Release();
        // This must come before CreateWorld(): the casts to oCWorld here and in Ours() are
        // unchecked and rely on the game's factory making the world.
        zfactory = new oCObjectFactory;
        world = static_cast<oCWorld*>(zfactory->CreateWorld());
        for (int i = 0; i < kCharacters; ++i) {
            auto* npc = new oCNpc;
            npc->SetVobName(zSTRING("NPC_") + zSTRING(i));
            // A grid of 20 columns, 200 units apart, the row coming from integer division:
            // character 45 stands at x 1000, z 400, and the last, 299, at x 3800, z 2800.
            npc->SetPositionWorld(zVEC3(float(i % 20) * 200, 0, float(i / 20) * 200));
            npc->scriptWp = "WP_BENCH";
            for (int a = 0; a < NPC_ATR_MAX; ++a)
                npc->attribute[a] = 10 + a + i;
            world->AddVob(npc);
            // Gives up the reference that came with new; from here on the world's hold keeps the
            // character.
            npc->Release();
        }
    }

    // Each round loads into a fresh world, so that entries never meet those of an earlier round.
    // Making that world and releasing it lie inside the timed part and count towards this side.
    double Ours() {
        return korvad_bench::TimeProcess([&] {
            world->SaveWorld("\\WORLDS\\STATE.sav", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0);
            auto* back = static_cast<oCWorld*>(zfactory->CreateWorld());
            back->LoadWorld("\\WORLDS\\STATE.sav", zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE);
            back->Release();
        });
    }

    double Reference() {
        return korvad_bench::TimeProcess([&] {
            // The four raw blocks come to 83 + 280 + 32 + 4 = 399 bytes a character, 119,700 for
            // all 300. The read half reuses the same buffers.
            std::uint8_t block[83] = {};
            std::uint8_t vars[280] = {};
            std::uint8_t prot[32] = {};
            std::uint8_t spells[4] = {};
            if (zCArchiver* w =
                    zarcFactory.CreateArchiverWrite(zSTRING("\\WORLDS\\REF.sav"), zARC_MODE_BINARY, 1)) {
                // Writes 48 + NPC_TAL_MAX entries per character. The read loop below repeats their
                // order, types, counts and block sizes, so a change here needs the same change
                // there.
                for (int i = 0; i < kCharacters; ++i) {
                    w->WriteInt("pack", 1);
                    w->WriteRaw("dataRaw", block, sizeof(block));
                    w->WriteString("vobName", "NPC_" + zSTRING(i));
                    w->WriteByte("sleepMode", 0);
                    w->WriteFloat("nextOnTimer", 0);
                    w->WriteString("npcInstance", "NPC_" + zSTRING(i));
                    w->WriteVec3("modelScale", 1, 1, 1);
                    w->WriteFloat("modelFatness", 0);
                    for (int k = 0; k < 9; ++k)
                        w->WriteInt("n", k);
                    for (int k = 0; k < NPC_TAL_MAX; ++k)
                        w->WriteObject(nullptr);
                    for (int k = 0; k < 24; ++k)
                        w->WriteInt("n", k);
                    w->WriteString("startAIState", "");
                    w->WriteRaw("scriptVars", vars, sizeof(vars));
                    w->WriteString("scriptWp", "WP_BENCH");
                    w->WriteRaw("spells", spells, sizeof(spells));
                    w->WriteObject("carryVob", nullptr);
                    w->WriteObject("enemy", nullptr);
                    w->WriteRaw("protection", prot, sizeof(prot));
                }
                // The file has to be finished before the read half opens it under the same name.
                w->Close();
                w->Release();
            }
            if (zCArchiver* r = zarcFactory.CreateArchiverRead(zSTRING("\\WORLDS\\REF.sav"))) {
                for (int i = 0; i < kCharacters; ++i) {
                    r->ReadInt("pack");
                    r->ReadRaw("dataRaw", block, sizeof(block));
                    r->ReadString("vobName");
                    std::uint8_t b = 0;
                    r->ReadByte("sleepMode", b);
                    r->ReadFloat("nextOnTimer");
                    r->ReadString("npcInstance");
                    r->ReadVec3("modelScale");
                    r->ReadFloat("modelFatness");
                    for (int k = 0; k < 9; ++k)
                        r->ReadInt("n");
                    // Null objects were written, so null is what comes back; a non-null result
                    // would be a reference to give up here.
                    for (int k = 0; k < NPC_TAL_MAX; ++k)
                        if (zCObject* o = r->ReadObject()) o->Release();
                    for (int k = 0; k < 24; ++k)
                        r->ReadInt("n");
                    r->ReadString("startAIState");
                    r->ReadRaw("scriptVars", vars, sizeof(vars));
                    r->ReadString("scriptWp");
                    r->ReadRaw("spells", spells, sizeof(spells));
                    if (zCObject* o = r->ReadObject("carryVob")) o->Release();
                    if (zCObject* o = r->ReadObject("enemy")) o->Release();
                    r->ReadRaw("protection", prot, sizeof(prot));
                }
                r->Close();
                r->Release();
            }
        });
    }
};

// The static is built on the first call and shared by later ones.
Bench& Get() {
    static Bench b;
    return b;
}

void BM_SaveAndLoad300Characters(benchmark::State& state) {
    // Fetched ahead of the timing loop, which keeps the constructor's work out of the first round.
    Bench& b = Get();
    korvad_bench::TimeRatioLoop(
        state, [&] { b.Ours(); }, [&] { b.Reference(); }, "ms_per_round");
}
BENCHMARK(BM_SaveAndLoad300Characters)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

} // namespace

BENCHMARK_MAIN();
