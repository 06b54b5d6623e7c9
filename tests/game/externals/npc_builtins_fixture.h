#pragma once
// Test support for the character built-ins: a game session with its world and way net, fixture
// characters and items compiled with the game's built-ins, characters placed in the world, and
// each character's queued messages written out as text.

#include "tests/game/items/item_fixture.h"
#include "tests/support/oSessionServiceDouble.h"

#include "game/shell/oObjectFactory.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "game/externals/oExternals.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/session/life/oGuilds.h"

#include <string>
#include <vector>

namespace npcbuiltins {

inline const char* const kFixtureCharacters = R"(
instance FIX_SELF (C_NPC) { name[0] = "Self"; guild = 1; level = 3; attribute[ATR_HITPOINTS] = 10; };
instance FIX_OTHER (C_NPC) { name[0] = "Other"; guild = 2; level = 2; attribute[ATR_HITPOINTS] = 10; };
instance FIX_HERO (C_NPC) { name[0] = "Hero"; attribute[ATR_HITPOINTS] = 10; };
instance ItAr_Fixture (C_ITEM) { name = "Coat"; mainflag = ITEM_KAT_ARMOR; wearSlot = 1; };
var C_NPC a;
var C_NPC b;
var C_NPC noNpc;
var C_ITEM noItem;
var C_ITEM thing;
var string text;
)";

// A session whose cutscene manager a test may give.
struct SessionGame : oCGame {
    void SetCutsceneManager(zCObject* man) { cutsceneManager = man; }
};

struct NpcBuiltinsTest : itemtest::ItemTest {
    zCObjectFactory* savedFactory = nullptr;
    SessionGame* game = nullptr;
    oCWorld* world = nullptr;
    oCSessionServiceDouble session;
    std::vector<oCNpc*> npcs; // one reference each
    oCNpc* a = nullptr;       // FIX_SELF, bound to a
    oCNpc* b = nullptr;       // FIX_OTHER, bound to b

    // As the item fixture compiles, with the built-ins and the characters' own class layout.
    void CompileWithCharacters(const std::string& extra) {
        namespace fs = std::filesystem;
        const std::string demo = testsupport::Source("demo/data/scripts/content/");
        for (const char* f : {"constants.d", "classes.d", "texts.d"})
            fs::copy_file(demo + f, root + "/SCRIPTS/CONTENT/" + f, fs::copy_options::overwrite_existing);
        testsupport::WriteFileBytes(root + "/SCRIPTS/ITEMS.D", itemtest::kFixtureItems);
        testsupport::WriteFileBytes(root + "/SCRIPTS/EXTRA.D", extra);
        testsupport::WriteFileBytes(
            root + "/SCRIPTS/ITEMS.SRC",
            "CONTENT\\CONSTANTS.D\r\nCONTENT\\CLASSES.D\r\nCONTENT\\TEXTS.D\r\nITEMS.D\r\nEXTRA.D\r\n");
        zFILE::FlushDirectoryCache();
        parser.Reset();
        oDefineExternals_Moxi(&parser);
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        ASSERT_EQ(parser.Parse("ITEMS.SRC"), 0);
        oCItem::AddScriptClassOffset(parser);
        oCNpc::AddScriptClassOffset(parser);
        parser.CreatePCode();
        ASSERT_EQ(parser.Error(), 0);
        oCText::InitText();
    }
    // The fixture characters and items with the script's functions, compiled with the built-ins.
    void Start(const std::string& script) {
        CompileWithCharacters(std::string(kFixtureCharacters) + script);
        oInstallObjectFactoryMakers();
        savedFactory = zfactory;
        zfactory = new oCObjectFactory;
        game = new SessionGame;
        world = dynamic_cast<oCWorld*>(zfactory->CreateWorld());
        ASSERT_NE(world, nullptr);
        game->SetWorld(world);
        game->WorldInit();
        // what an inventory lets go of goes into the world's lists, which hold it, as in the game
        session.getWorld = [this] { return static_cast<zCWorld*>(world); };
        session.insertVobInWorld = [this](zCVob* vob) { world->InsertVobInWorld(vob); };
        session.Install();
        game->guilds = new oCGuilds;
        a = Placed("FIX_SELF", zVEC3(0, 0, 0));
        b = Placed("FIX_OTHER", zVEC3(0, 0, 300));
        parser.SetInstance(zSTRING("A"), a);
        parser.SetInstance(zSTRING("B"), b);
    }
    void TearDown() override {
        for (const char* name : {"A", "B", "SELF", "OTHER", "VICTIM", "ITEM", "THING"})
            parser.SetInstance(zSTRING(name), nullptr);
        for (oCNpc* n : npcs) {
            if (zCEventManager* em = n->GetEM(1)) em->KillMessages();
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->Release();
        }
        npcs.clear();
        oCNpc::player = nullptr;
        session.Remove();
        delete game;
        if (savedFactory) {
            zfactory->Release();
            zfactory = savedFactory;
        }
        ItemTest::TearDown();
    }

    // A character of the instance in the world at the point.
    oCNpc* Placed(const char* instance, const zVEC3& at) {
        auto* npc = new oCNpc;
        npcs.push_back(npc);
        npc->InitByScript(Index(instance), 0);
        world->AddVob(npc);
        npc->SetPositionWorld(at);
        return npc;
    }
    // An item of the instance in the character's inventory.
    oCItem* Give(oCNpc* npc, const char* instance, int amount = 1) {
        auto* item = new oCItem(Index(instance), amount);
        oCItem* in = npc->PutInInv(item);
        item->Release();
        return in;
    }

    void* Call(const char* fn) {
        zSTRING name(fn);
        name.Upper();
        return parser.CallFunc(name);
    }
    int CallInt(const char* fn) { return *static_cast<int*>(Call(fn)); }
    template <class... A> int CallInt(const char* fn, A... args) {
        zSTRING name(fn);
        name.Upper();
        return *static_cast<int*>(parser.CallFunc(name, args...));
    }
    // Runs a function that puts its text into the script's text.
    std::string CallString(const char* fn) {
        Call(fn);
        zSTRING v;
        parser.GetSymbol(zSTRING("TEXT"))->GetValue(v, 0);
        return v.ToStdString();
    }
    // The object bound to the instance symbol.
    void* Bound(const char* name) {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name));
        return sym ? sym->GetInstanceAdr() : nullptr;
    }
    // Everything the log took since the last call.
    std::vector<std::string> TakeLines() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    static std::string VobText(zCVob* vob) {
        if (!vob) return "-";
        if (auto* o = dynamic_cast<oCVob*>(vob)) return o->GetInstanceName().ToStdString();
        return vob->GetVobName().ToStdString();
    }
    // One queued message: its sub-type and the fields these built-ins fill.
    static std::string Describe(zCEventMessage* msg) {
        std::string s = msg->MD_GetSubTypeString(msg->GetSubType()).ToStdString();
        if (auto* m = dynamic_cast<oCMsgMovement*>(msg)) {
            if (m->targetVob) s += " vob " + VobText(m->targetVob);
            s += " pos " + std::to_string(static_cast<int>(m->targetPos.x)) + "," +
                 std::to_string(static_cast<int>(m->targetPos.y)) + "," +
                 std::to_string(static_cast<int>(m->targetPos.z));
            if (m->targetMode) s += " mode " + std::to_string(m->targetMode);
        } else if (auto* w = dynamic_cast<oCMsgWeapon*>(msg)) {
            s += " mode " + std::to_string(w->targetMode);
            if (!w->GetObjectName().IsEmpty()) s += " name " + w->GetObjectName().ToStdString();
        } else if (auto* c = dynamic_cast<oCMsgConversation*>(msg)) {
            if (c->targetVob) s += " vob " + VobText(c->targetVob);
            if (!c->name.IsEmpty()) s += " name " + c->name.ToStdString();
        } else if (auto* p = dynamic_cast<oCMsgManipulate*>(msg)) {
            if (p->targetVob) s += " vob " + VobText(p->targetVob);
            if (!p->schemeName.IsEmpty()) s += " scheme " + p->schemeName.ToStdString();
            s += " state " + std::to_string(p->targetState);
        }
        return s;
    }
    static std::vector<std::string> Queue(oCNpc* npc) {
        std::vector<std::string> out;
        zCEventManager* em = npc->GetEM(1);
        for (int i = 0; em && i < em->GetNumMessages(); ++i) out.push_back(Describe(em->GetEventMessage(i)));
        return out;
    }
    static void ClearQueue(oCNpc* npc) {
        if (zCEventManager* em = npc->GetEM(1)) em->KillMessages();
    }
};

} // namespace npcbuiltins
