#pragma once
// Test support for the world's life: a game session with its world, clock and managers, plain
// characters with routine entries, a waynet of named waypoints, and the log captured.

#include "engine/base/zError.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"
#include "tests/support/oSessionServiceDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lifetest {

struct LifeTest : ::testing::Test {
    oCGame* game = nullptr;
    oCWorld* world = nullptr;
    std::vector<oCNpc*> npcs;
    std::vector<std::string> lines;

    void SetUp() override {
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        game = new oCGame;
        world = new oCWorld;
        game->SetWorld(world);
        game->WorldInit();
        game->SetSpawnManager(new oCSpawnManager);
        // characters leave and enter the session's world through its lists, as in the program
        oCSessionServiceDouble& h = session;
        h.getWorld = []() -> zCWorld* { return ogame ? ogame->GetWorld() : nullptr; };
        h.disableVob = [](zCVob* vob) {
            if (auto* w = dynamic_cast<oCWorld*>(vob->GetHomeWorld())) w->DisableVob(vob);
            return true;
        };
        h.enableVob = [](zCVob* vob, zCVob*, zCWorld*) {
            if (ogame && ogame->GetGameWorld()) ogame->GetGameWorld()->EnableVob(vob, nullptr);
            return true;
        };
        h.Install();
    }
    oCSessionServiceDouble session;
    void TearDown() override {
        for (oCNpc* n : npcs) {
            rtnMan.RemoveRoutine(n);
            n->Release();
        }
        oCNpc::player = nullptr;
        delete game;
        session.Remove();
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
    }
    // A character of the session's world's lists, out of the vob tree (one reference kept here).
    oCNpc* Npc(const char* name = "NPC") {
        auto* n = new oCNpc;
        n->SetVobName(name);
        n->SetAttribute(NPC_ATR_HITPOINTS, 10);
        npcs.push_back(n);
        return n;
    }
    oCNpc* NpcInWorld(const char* name, const zVEC3& at) {
        oCNpc* n = Npc(name);
        n->SetPositionWorld(at);
        world->AddVob(n);
        return n;
    }
    oCRtnEntry* Entry(oCNpc* npc, int h1, int m1, int h2, int m2, const char* wp = "WP", int overlay = 0) {
        auto* e = new oCRtnEntry(h1, m1, h2, m2, 1, wp, -1);
        e->overlay = overlay;
        npc->state.hasRoutine = 1;
        rtnMan.Insert(npc, e);
        return e;
    }
    zCWaypoint* Waypoint(const char* name, const zVEC3& at) {
        auto* wp = new zCWaypoint;
        wp->Init(at);
        wp->SetName(zSTRING(name));
        world->GetWayNet()->InsertWaypoint(wp);
        return wp;
    }
    void Clock(int hour, int min, float extraMs = 0) {
        game->GetWorldTimer()->SetTime(hour, min);
        game->GetWorldTimer()->timeOfDay += extraMs;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
};

} // namespace lifetest
