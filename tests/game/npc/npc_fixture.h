#pragma once
// Test support for characters: a scratch installation with the demo's game scripts (classes,
// constants, functions, the demo characters) and the fixture characters compiled into the game
// parser, the demo's human models on demand, the log captured with fatal errors counted, and a
// stand-in game session with a guild table.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/script/zParser.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Caches.h"
#include "tests/engine/script/script_support.h"
#include "tests/support/oLifeServiceDouble.h"
#include "tests/support/oRoutineServiceDouble.h"
#include "tests/support/oSessionServiceDouble.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace npctest {

// What the stand-in session answers; reset for every test.
struct FakeSession {
    bool game = false;
    bool startup = false;
    bool loading = false;
    bool guildTable = false;
    std::map<std::pair<int, int>, int> attitudes; // missing pairs: neutral
    float insertRange = -1;                       // below 0: no spawn manager
    std::vector<zCVob*> inserted;
    // the items among them, with the lists' reference
    std::vector<zCVob*> held;
    std::vector<oCNpc*> routinesRemoved;
    // items CreateItem makes, by instance
    std::map<int, oCItem> itemTemplates;
    int itemsCreated = 0;

    static FakeSession& Get() {
        static FakeSession s;
        return s;
    }
    // The game world's lists let go of what they hold.
    static void ReleaseInserted() {
        for (zCVob* v : Get().held)
            v->Release();
        Get().held.clear();
    }
    // The services it answers through; a fixture above may set more of their answers.
    static oCSessionServiceDouble& Session() {
        static auto* d = new oCSessionServiceDouble;
        return *d;
    }
    static oCLifeServiceDouble& Life() {
        static auto* d = new oCLifeServiceDouble;
        return *d;
    }
    static oCRoutineServiceDouble& Routines() {
        static auto* d = new oCRoutineServiceDouble;
        return *d;
    }
    static void Install() {
        ReleaseInserted();
        Get() = FakeSession{};
        Session() = oCSessionServiceDouble{};
        Life() = oCLifeServiceDouble{};
        Routines() = oCRoutineServiceDouble{};
        oCSessionServiceDouble& h = Session();
        oCLifeServiceDouble& life = Life();
        h.gameExists = [] { return Get().game; };
        h.inScriptStartup = [] { return Get().startup; };
        h.inLoadSaveGame = [] { return Get().loading; };
        life.guildAttitude = [](int a, int b, int& att) {
            if (!Get().guildTable) return false;
            auto it = Get().attitudes.find({a, b});
            att = it == Get().attitudes.end() ? NPC_ATT_NEUTRAL : it->second;
            return true;
        };
        h.insertVobInWorld = [](zCVob* v) {
            // the lists keep alive the items an inventory hands out with its last reference, as
            // the game world's do; a piece that something else holds (a slot) is left alone
            if (dynamic_cast<oCItem*>(v) && v->GetRefCtr() == 1) v->AddRef(), Get().held.push_back(v);
            Get().inserted.push_back(v);
        };
        life.spawnInsertRange = [](float& r) {
            r = Get().insertRange;
            return Get().insertRange >= 0;
        };
        Routines().forget = [](oCNpc* n) { Get().routinesRemoved.push_back(n); };
        h.createItem = [](int instance) -> oCItem* {
            auto it = Get().itemTemplates.find(instance);
            if (it == Get().itemTemplates.end()) return nullptr;
            oCItem* item = it->second.CopyItem();
            item->instanceIndex = instance;
            item->flags = it->second.flags;
            // a template given only its flags takes its main category from them
            if (item->mainflag <= 0)
                for (int bit : {int(ITM_CAT_NF), int(ITM_CAT_FF), int(ITM_CAT_MUN), int(ITM_CAT_ARMOR),
                                int(ITM_CAT_FOOD), int(ITM_CAT_DOCS), int(ITM_CAT_POTION), int(ITM_CAT_RUNE),
                                ITM_CAT_MAGIC})
                    if (item->flags & bit) {
                        item->mainflag = bit;
                        break;
                    }
            // an item's object name is its instance's name
            if (zCPar_Symbol* sym = parser.GetSymbol(instance)) item->SetObjectName(sym->name);
            ++Get().itemsCreated;
            return item;
        };
        oServices::SetSession(&h);
        oServices::SetLife(&life);
        oServices::SetRoutines(&Routines());
    }
    static void Remove() {
        oServices::SetSession(nullptr);
        oServices::SetLife(nullptr);
        oServices::SetRoutines(nullptr);
    }
};

// The directories the helpers below use, under the file system's root.
inline void SetDemoDirectories(zCOption& options, const std::string& root) {
    for (const char* d : {"SCRIPTS", "COMPILED", "ANIMS/_COMPILED", "TEXTURES/_COMPILED"})
        std::filesystem::create_directories(root + "/" + d);
    options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
    options.SetDirString(DIR_COMPILED_SCRIPTS, "\\COMPILED\\");
    options.SetDirString(DIR_ANIMS, "\\ANIMS\\");
    options.SetDirString(DIR_COMPILED_ANIMS, "\\ANIMS\\_COMPILED\\");
    options.SetDirString(DIR_TEX, "\\TEXTURES\\");
    options.SetDirString(DIR_COMPILED_TEXTURES, "\\TEXTURES\\_COMPILED\\");
}

// A stand-in built-in that only takes its arguments, last first, and gives 0 when it has a result.
template <int Result, int... Params> int TakeArguments() {
    zCParser* p = zCParser::GetParser();
    constexpr int types[] = {Params..., 0};
    for (int i = static_cast<int>(sizeof...(Params)) - 1; i >= 0; --i) {
        if (types[i] == zPAR_TYPE_FLOAT) {
            float f = 0;
            p->GetParameter(f);
        } else if (types[i] == zPAR_TYPE_STRING) {
            zSTRING s;
            p->GetParameter(s);
        } else if (types[i] == zPAR_TYPE_INSTANCE) {
            p->GetInstance();
        } else {
            int v = 0;
            p->GetParameter(v);
        }
    }
    if constexpr (Result != zPAR_TYPE_VOID) p->SetReturn(0);
    return 0;
}

// A talent's skill set on the character given, as the game's built-in sets it.
inline int SetTalentSkillOf() {
    zCParser* p = zCParser::GetParser();
    int skill = 0, talent = 0;
    p->GetParameter(skill);
    p->GetParameter(talent);
    if (auto* npc = static_cast<oCNpc*>(p->GetInstance())) npc->SetTalentSkill(talent, skill);
    return 0;
}

// The state time of the character given, as the game's built-in reads it: states that end after a
// while (unconsciousness) end here too.
inline int StateTimeOf() {
    zCParser* p = zCParser::GetParser();
    auto* npc = static_cast<oCNpc*>(p->GetInstance());
    p->SetReturn(npc ? npc->GetAIStateTime() : 0);
    return 0;
}

// The demo's game scripts without their items, the demo characters and the fixture's characters,
// compiled into the game parser as the game loads them (root: the file system's root).
inline void CompileDemoScripts(const std::string& root, const std::string& extra = std::string()) {
    namespace fs = std::filesystem;
    auto write = [&](const std::string& rel, const std::string& text) {
        testsupport::WriteFileBytes(root + "/SCRIPTS/" + rel, text);
    };
    fs::create_directories(root + "/SCRIPTS/CONTENT/NPC");
    const std::string demo = testsupport::Source("demo/data/scripts/content/");
    for (const char* f : {"constants.d", "classes.d", "functions.d", "ai/b_villager.d"})
        fs::copy_file(demo + f, root + "/SCRIPTS/CONTENT/" + fs::path(f).filename().string(),
                      fs::copy_options::overwrite_existing);
    // the characters' goods need the demo's items, which these scripts leave out: their lines go
    for (const auto& e : fs::directory_iterator(demo + "npc")) {
        std::string text = testsupport::ReadFileBytes(e.path().string()), kept;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, end - at);
            if (line.find("CreateInvItems(") == std::string::npos) kept += line;
            at = end;
        }
        write("CONTENT/NPC/" + e.path().filename().string(), kept);
    }
    fs::copy_file(testsupport::Source("tests/game/npc/data/fixture_npcs.d"), root + "/SCRIPTS/FIXTURE.D",
                  fs::copy_options::overwrite_existing);
    write("EXTRA.D", extra.empty() ? "const int FIXTURE_EXTRA = 0;\n" : extra);
    write("NPC.SRC", "CONTENT\\CONSTANTS.D\r\nCONTENT\\CLASSES.D\r\nCONTENT\\B_VILLAGER.D\r\n"
                     "CONTENT\\FUNCTIONS.D\r\nCONTENT\\NPC\\*.D\r\nFIXTURE.D\r\nEXTRA.D\r\n");
    zFILE::FlushDirectoryCache();
    parser.Reset();
    // the demo characters set up their look with the model built-ins; here those only take
    // their arguments, so the characters keep the look the tests give them
    parser.DefineExternal(
        "Mdl_SetVisual",
        [] {
            zSTRING s;
            zCParser::GetParser()->GetParameter(s);
            zCParser::GetParser()->GetInstance();
            return 0;
        },
        zPAR_TYPE_VOID, zPAR_TYPE_INSTANCE, zPAR_TYPE_STRING, 0);
    // Aldo's work starts the demo's opening scene: here the call only takes its arguments
    parser.DefineExternal(
        "AI_PlayCutscene",
        [] {
            zSTRING s;
            zCParser::GetParser()->GetParameter(s);
            zCParser::GetParser()->GetInstance();
            return 0;
        },
        zPAR_TYPE_VOID, zPAR_TYPE_INSTANCE, zPAR_TYPE_STRING, 0);
    // his work warns a hero in his hut on the screen: here the print only takes its arguments
    parser.DefineExternal(
        "PrintScreen",
        [] {
            zCParser* p = zCParser::GetParser();
            zSTRING s;
            int v;
            p->GetParameter(v), p->GetParameter(s), p->GetParameter(v), p->GetParameter(v),
                p->GetParameter(s);
            p->SetReturn(0);
            return 0;
        },
        zPAR_TYPE_INT, zPAR_TYPE_STRING, zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_STRING, zPAR_TYPE_INT, 0);
    // his work asks whether the hero is in his hut: here he never is
    parser.DefineExternal(
        "Npc_IsPlayerInMyRoom",
        [] {
            zCParser::GetParser()->GetInstance();
            zCParser::GetParser()->SetReturn(0);
            return 0;
        },
        zPAR_TYPE_INT, zPAR_TYPE_INSTANCE, 0);
    parser.DefineExternal(
        "Mdl_SetVisualBody",
        [] {
            zCParser* p = zCParser::GetParser();
            zSTRING s;
            int v;
            p->GetParameter(v), p->GetParameter(v), p->GetParameter(v), p->GetParameter(s);
            p->GetParameter(v), p->GetParameter(v), p->GetParameter(s);
            p->GetInstance();
            return 0;
        },
        zPAR_TYPE_VOID, zPAR_TYPE_INSTANCE, zPAR_TYPE_STRING, zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_STRING,
        zPAR_TYPE_INT, zPAR_TYPE_INT, zPAR_TYPE_INT, 0);
    // the villagers' routines and perceptions: here only their arguments are taken, so the
    // characters have neither
    {
        constexpr int V = zPAR_TYPE_VOID, I = zPAR_TYPE_INT, F = zPAR_TYPE_FLOAT, S = zPAR_TYPE_STRING,
                      N = zPAR_TYPE_INSTANCE, C = zPAR_TYPE_FUNC;
        const struct {
            const char* name;
            zTParFunc f;
            int result;
            int params[8];
        } stands[] = {
            {"TA", &TakeArguments<V, N, I, I, C, S>, V, {N, I, I, C, S, 0}},
            {"TA_Min", &TakeArguments<V, N, I, I, I, I, C, S>, V, {N, I, I, I, I, C, S, 0}},
            {"Perc_SetRange", &TakeArguments<V, I, I>, V, {I, I, 0}},
            {"Npc_SetPercTime", &TakeArguments<V, N, F>, V, {N, F, 0}},
            {"Npc_PercEnable", &TakeArguments<V, N, I, C>, V, {N, I, C, 0}},
            {"Wld_DetectPlayer", &TakeArguments<I, N>, I, {N, 0}},
            {"Npc_GetStateTime", &StateTimeOf, I, {N, 0}},
            {"Npc_SetTalentSkill", &SetTalentSkillOf, V, {N, I, I, 0}},
            {"AI_ProcessInfos", &TakeArguments<V, N>, V, {N, 0}},
            {"AI_StartState", &TakeArguments<V, N, C, I, S>, V, {N, C, I, S, 0}},
            {"InfoManager_HasFinished", &TakeArguments<I>, I, {0}},
            {"AI_TurnToNPC", &TakeArguments<V, N, N>, V, {N, N, 0}},
            {"AI_GotoWP", &TakeArguments<V, N, S>, V, {N, S, 0}},
            {"Npc_GetDistToWP", &TakeArguments<I, N, S>, I, {N, S, 0}},
            {"AI_LookAtNpc", &TakeArguments<V, N, N>, V, {N, N, 0}},
            {"AI_StopLookAt", &TakeArguments<V, N>, V, {N, 0}},
        };
        for (const auto& st : stands)
            parser.DefineExternalList(zSTRING(st.name), st.f, st.result, st.params);
    }
    zCParser::enableParsing = 1;
    parser.EnableTreeLoad(0);
    parser.EnableTreeSave(0);
    ASSERT_EQ(parser.Parse("NPC.SRC"), 0);
    oCNpc::AddScriptClassOffset(parser);
    // items of the demo's instances are made in the native layout, as the program binds them
    oCItem::AddScriptClassOffset(parser);
    parser.CreatePCode();
    ASSERT_EQ(parser.Error(), 0);
    oCNpc::InitStatics();
}

// The demo's human models, head and creature below "\\ANIMS\\" with the loaders and the visual
// classes installed; with textures, the demo's human textures below "\\TEXTURES\\" too.
inline void CopyDemoModels(const std::string& root, bool textures = false) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(testsupport::Source("demo/data/anims"))) {
        const std::string ext = e.path().extension().string();
        if (ext == ".ASC" || ext == ".MDS" || ext == ".MMS")
            fs::copy_file(e.path(), root + "/ANIMS/" + e.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }
    if (textures)
        for (const auto& e : fs::directory_iterator(testsupport::Source("demo/data/textures")))
            if (e.path().filename().string().rfind("HUM_", 0) == 0)
                fs::copy_file(e.path(), root + "/TEXTURES/" + e.path().filename().string(),
                              fs::copy_options::overwrite_existing);
    zFILE::FlushDirectoryCache();
    zCModelImportASC::S_InstallLoaders();
    zCProgMeshProto::InitProgMeshProto();
    zCVisual::InitVisualSystem();
}

// Undoes CopyDemoModels once every model is gone; the materials the imports registered go too.
inline void ReleaseDemoModels() {
    for (const char* m : {"HUM_BODY_NAKED0-BODY", "HUM_BODY_COAT0-BODY", "HUM_HEAD_BALD-HEAD",
                          "HUM_HEAD_BALD-TEETH", "HUM_HEAD_BALD-MULTI", "CRW_BODY-SHELL"})
        while (zCMaterial* mat = zCMaterial::SearchName(m))
            if (mat->Release() > 0) break;
    zCVisual::CleanupVisualSystem();
    zCProgMeshProto::CleanupProgMeshProto();
}

// Gives the character the demo's human model and the look of a demo character (its script
// constants NAME_MODEL, NAME_BODY, NAME_HEAD and NAME_VISUALVAR), as the model built-ins give them.
inline void GiveDemoLook(oCNpc* npc, const char* lookOf) {
    const std::string base(lookOf);
    zCPar_Symbol* model = parser.GetSymbol(zSTRING((base + "_MODEL").c_str()));
    zCPar_Symbol* bodyName = parser.GetSymbol(zSTRING((base + "_BODY").c_str()));
    zCPar_Symbol* headName = parser.GetSymbol(zSTRING((base + "_HEAD").c_str()));
    zCPar_Symbol* vars = parser.GetSymbol(zSTRING((base + "_VISUALVAR").c_str()));
    ASSERT_TRUE(model && bodyName && headName && vars) << lookOf;
    zSTRING mds, body, head;
    model->GetValue(mds), bodyName->GetValue(body), headName->GetValue(head);
    int v[4] = {};
    for (int i = 0; i < 4; ++i)
        vars->GetValue(v[i], i);
    npc->mdsName = mds;
    npc->SetVisual(mds);
    npc->SetAdditionalVisuals(body, v[0], v[1], head, v[2], v[3], -1);
}

struct NpcTest : scripttest::LogFixture {
    std::string root;
    zCOption* savedOptions = nullptr;
    std::vector<oCNpc*> npcs;
    bool modelsInstalled = false;

    void SetUp() override {
        LogFixture::SetUp();

        root = testsupport::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        zoptions = new zCOption();
        SetDemoDirectories(*zoptions, root);

        FakeSession::Install();
        oCNpc::player = nullptr;
        oCNpc::godmode = 0;
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : lines)
                std::printf("log: %s\n", l.c_str());
        for (oCNpc* n : npcs)
            n->Release();
        npcs.clear();
        FakeSession::ReleaseInserted();
        oCNpc::player = nullptr;
        oNpcCaches::ShrinkCache().ClearCache();
        oNpcCaches::ReleaseKeptPrototypes();
        FakeSession::Remove();
        parser.Reset();
        zCParser::enableParsing = 0;
        if (modelsInstalled) {
            EXPECT_EQ(zCModelPrototype::NumInList(), 0) << "every model prototype is released";
            EXPECT_EQ(zCModelMeshLib::GetStaticClassDef()->GetNumLivingObjects(), 0)
                << "and every mesh library";
            ReleaseDemoModels();
        }
        delete zoptions;
        zoptions = savedOptions;
        LogFixture::TearDown();
    }

    // The demo's game scripts and the fixture's characters in the game parser.
    void CompileScripts(const std::string& extra = std::string()) { CompileDemoScripts(root, extra); }
    // The demo's models below "\ANIMS\" with their loaders.
    void CopyModels() {
        CopyDemoModels(root);
        modelsInstalled = true;
    }

    // A character made by class, bound to the instance; released at the end of the test.
    // What New makes: a plain character unless a test gives its own kind.
    oCNpc* (*newNpc)() = nullptr;
    oCNpc* New(const char* instance) {
        oCNpc* npc = newNpc ? newNpc() : new oCNpc;
        npcs.push_back(npc);
        if (instance) npc->InitByScript(parser.GetIndex(zSTRING(instance)), 0);
        return npc;
    }
    // Takes a character out of the test's list (the caller releases it).
    void Forget(oCNpc* npc) { std::erase(npcs, npc); }

    // A character with the demo's human model and the look of lookOf, as the model built-ins give
    // them; released at the end of the test.
    oCNpc* NewHuman(const char* instance, const char* lookOf = "PC_HERO") {
        oCNpc* npc = New(instance);
        GiveDemoLook(npc, lookOf);
        return npc;
    }
};

} // namespace npctest
