#pragma once
// Test support for the fight AI: the control fixture's hand-built model with the fist mode's run
// family, attacks and parades, two fighters on it in a small world (a character and its enemy),
// scripted logical keys, the queue of a character as (class, sub-type) pairs, and a scratch
// scripts directory for the fight script ("content//fight.src") and its compiled twin.

#include "engine/base/zRandom.h"
#include "engine/math/zPolygon.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "game/session/oGame.h"
#include "tests/game/npc/combat/fight_keys.h"
#include "tests/game/npc/control/control_fixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace faitest {

// The script class of the demo's fight instances and a block builder.
inline const char* kFightClass = "class C_FightAI { var int move[6]; };\n";
inline std::string FightInstance(const std::string& name, const std::string& moves) {
    return "instance " + name + " (C_FightAI) { " + moves + " };\n";
}

// One queued message: its class ("attack", "weapon", "movement", "magic") and sub-type.
struct tQueued {
    std::string kind;
    int sub = -1;
    bool operator==(const tQueued&) const = default;
    friend void PrintTo(const tQueued& q, std::ostream* os) { *os << q.kind << ":" << q.sub; }
};

struct FightAITest : ctltest::ControlTest {
    int parsingBefore = 0;
    oCNpc* other = nullptr;
    zCModel* otherModel = nullptr;
    tKeys keys;
    zCInput* savedInput = nullptr;
    int savedControls = 1;
    oTNpcMessageHandlers savedHandlers;

    void SetUp() override {
        ControlTest::SetUp();
        std::filesystem::create_directories(root + "/SCRIPTS/CONTENT");
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        parsingBefore = zCParser::enableParsing;
        oCNpc::ExitFightAI();
        zSRand(7);
        savedInput = zinput;
        zinput = &keys;
        savedControls = oCNpc::s_bUseOldControls;
        savedHandlers = oNpcMessageHandlers;
    }
    void TearDown() override {
        oNpcMessageHandlers = savedHandlers;
        oCNpc::s_bUseOldControls = savedControls;
        zinput = savedInput;
        if (other) {
            other->DeleteHumanAI();
            other->SetVisual(static_cast<zCVisual*>(nullptr));
            other->Release();
        }
        if (otherModel) otherModel->Release();
        other = nullptr;
        otherModel = nullptr;
        oCNpc::ExitFightAI();
        zCParser::enableParsing = parsingBefore;
        if (npc) npc->SetEnemy(nullptr);
        ControlTest::TearDown();
        floor.reset();
        verts.clear();
    }

    // The fight script's source list with one file of that text.
    void FightScript(const std::string& text) {
        Write("SCRIPTS/CONTENT/FIGHT.SRC", "FIGHT\\FIGHTAI.D\r\n");
        Write("SCRIPTS/CONTENT/FIGHT/FIGHTAI.D", text);
        std::filesystem::remove(root + "/SCRIPTS/_COMPILED/FIGHT.DAT");
        zFILE::FlushDirectoryCache();
    }
    // One tactic whose situation s draws the single move moves[s].
    void OneMovePerSituation(const std::vector<int>& moves) {
        static const char* const parts[] = {"ENEMY_PREHIT",    "ENEMY_STORMPREHIT", "ENEMY_TURNTOHIT_FOCUS",
                                            "MY_W_COMBO",      "MY_W_RUNTO",        "MY_W_STRAFE",
                                            "MY_W_FOCUS",      "MY_W_NOFOCUS",      "MY_G_COMBO",
                                            "MY_G_RUNTO",      "MY_G_STRAFE",       "MY_G_FOCUS",
                                            "MY_G_FK_NOFOCUS", "MY_FK_FOCUS",       "MY_G_FK_NOFOCUS",
                                            "MY_FK_FOCUS_FAR", "MY_FK_NOFOCUS_FAR", "MY_FK_FOCUS_MAG",
                                            "MY_FK_NOFOCUS_MAG"};
        std::string text = std::string("const int MAX_FIGHTAI = 2;\n") + kFightClass;
        std::set<std::string> done;
        for (std::size_t s = 0; s < moves.size() && s < 19; ++s)
            if (moves[s] && done.insert(parts[s]).second)
                for (int tactic : {0, 1})
                    text += FightInstance(std::string("FA_") + parts[s] + "_" + std::to_string(tactic),
                                          "move[0] = " + std::to_string(moves[s]) + ";");
        FightScript(text);
        oCNpc::InitFightAI();
    }
    static oCNpc::oSActionBlock& Block(int tactic, int situation) {
        return oCNpc::fightAITable[tactic]->blocks[situation];
    }

    // An attack or parade transition into the stand with its combo tags at frame 0.
    void Tagged(const char* name, int frames, std::vector<std::pair<const char*, const char*>> tags) {
        zCModelAni* a = AddAni(name, frames, 1, "", "S_FISTRUN");
        a->numAniEvents = int(tags.size());
        a->aniEvents = new zCModelAniEvent[tags.size()];
        for (std::size_t i = 0; i < tags.size(); ++i) {
            a->aniEvents[i].aniEventType = zMDL_EVENT_TAG;
            a->aniEvents[i].frameNr = 0;
            a->aniEvents[i].tagString = tags[i].first;
            a->aniEvents[i].string[0] = tags[i].second;
        }
    }
    // The fist mode's animations of the fixture model: the forward attack has four steps of ten
    // frames, each window open from the step's start, the side attacks one.
    void FistAnimations() {
        Loops({"S_FISTRUN", "S_FISTRUNL", "S_FISTRUNBL", "S_FISTWALK"});
        Transition("T_FISTRUN_2_FISTRUNBL", "S_FISTRUNBL");
        Transition("T_FISTRUNTURNL", "S_FISTRUN", 5, 20);
        Transition("T_FISTRUNTURNR", "S_FISTRUN", 5, 20);
        Transition("T_FISTRUNSTRAFEL", "S_FISTRUN", 10);
        Transition("T_FISTRUNSTRAFER", "S_FISTRUN", 10);
        Tagged("S_FISTATTACK", 40,
               {{"DEF_OPT_FRAME", "3 13 23 33"}, {"DEF_HIT_END", "9 19 29 39"},
                {"DEF_WINDOW", "1 8 9 18 19 28 29 38"}});
        for (const char* side : {"T_FISTATTACKL", "T_FISTATTACKR", "T_FISTSPECIALATTACK"})
            Tagged(side, 20, {{"DEF_OPT_FRAME", "3"}, {"DEF_HIT_END", "15"}, {"DEF_WINDOW", "1 12"}});
        Transition("T_FISTATTACKMOVE", "S_FISTRUNL", 20);
        for (const char* parade : {"T_FISTPARADE_0", "T_FISTPARADE_0_A3", "T_FISTPARADEJUMPB"})
            Tagged(parade, 10, {{"DEF_OPT_FRAME", "8"}, {"DEF_HIT_END", "9"}, {"DEF_WINDOW", "1 8"}});
    }
    // A fighter in fist mode standing at pos facing along dir.
    static void Arm(oCNpc* n, const zVEC3& pos, const zVEC3& dir) {
        n->fightMode = NPC_WEAPON_FIST;
        oCAniCtrl_Human* c = n->GetAnictrl();
        c->InitAnimations();
        c->SetFightAnis(NPC_WEAPON_FIST);
        c->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_RUN);
        c->StartAni(c->_s_walk);
        n->SetPositionWorld(pos);
        n->SetHeadingAtWorld(dir);
        n->fightRangeBase = 70;
        n->fightRangeFist = 50;
        n->fightRangeG = 150;
    }
    // The character at the origin facing +z and its enemy at distance facing back (or away), both
    // in a world of their own.
    void Fighters(float distance, bool enemyFacesUs = true) {
        FistAnimations();
        MakeCharacter();
        other = new oCNpc;
        other->attribute[NPC_ATR_HITPOINTS] = other->attribute[NPC_ATR_HITPOINTSMAX] = 10;
        otherModel = new zCModel(proto);
        proto->AddRef();
        otherModel->smoothRootNode = 0;
        other->SetVisual(otherModel);
        other->CreateCollisionObject();
        other->InitHumanAI();
        world = std::make_unique<zCWorld>();
        Floor();
        world->AddVob(npc);
        world->AddVob(other);
        Arm(npc, zVEC3(0, 0, 0), zVEC3(0, 0, 1));
        Arm(other, zVEC3(0, 0, distance), zVEC3(0, 0, enemyFacesUs ? -1.0f : 1.0f));
        npc->SetEnemy(other);
        other->SetEnemy(npc);
    }
    // A floor just under the fighters' feet across the whole fixture world.
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::unique_ptr<zCPolygon> floor;
    void Floor() {
        floor = std::make_unique<zCPolygon>();
        floor->AllocVerts(4);
        const zVEC3 corners[4] = {{-3000, -5, -3000}, {-3000, -5, 3000}, {3000, -5, 3000}, {3000, -5, -3000}};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            floor->SetVertex(i, verts.back().get());
        }
        floor->CalcNormal();
        world->GetBspTree().AddPoly(floor.get());
    }
    // Both fighters' models advance one frame.
    void Step(float ms = 40) {
        SetFrameTime(ms);
        model->AdvanceAnis();
        otherModel->AdvanceAnis();
    }

    static std::vector<tQueued> Queue(oCNpc* n) {
        std::vector<tQueued> out;
        zCEventManager* em = n->GetEM();
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            zCEventMessage* m = em->GetEventMessage(i);
            if (m->IsDeleted()) continue;
            const char* kind = dynamic_cast<oCMsgAttack*>(m)     ? "attack"
                               : dynamic_cast<oCMsgWeapon*>(m)   ? "weapon"
                               : dynamic_cast<oCMsgMovement*>(m) ? "movement"
                               : dynamic_cast<oCMsgMagic*>(m)    ? "magic"
                                                                 : "other";
            out.push_back({kind, m->GetSubType()});
        }
        return out;
    }
    template <class T> static T* Queued(oCNpc* n, int i) {
        zCEventManager* em = n->GetEM();
        return i < em->GetNumMessages() ? dynamic_cast<T*>(em->GetEventMessage(i)) : nullptr;
    }
    static void ClearQueue(oCNpc* n) {
        zCEventManager* em = n->GetEM();
        em->Clear();
    }
};

inline tQueued Attack(int sub) {
    return {"attack", sub};
}

} // namespace faitest
