#pragma once
// Test support for the network layer's vob classes: an object factory that makes the game's
// records, a world with a player group, vobs with network event managers that record the
// messages they carry out, and players of "all" standing at places.
#include "engine/base/zObject.h"
#include "engine/net/zGameInfo.h"
#include "engine/net/zNetEventMan.h"
#include "engine/net/zNetVobControl.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobMisc.h"
#include "engine/world/zWorld.h"

#include <string>
#include <vector>

namespace nettest {

// The engine's factory makes no records; the network layer's tests need both kinds.
class RecordFactory : public zCObjectFactory {
public:
    zCGameInfo* CreateGameInfo() override { return new zCGameInfo; }
    zCPlayerInfo* CreatePlayerInfo() override { return new zCPlayerInfo; }
};

// A networked world: its players' group given by the test.
class GroupWorld : public zCWorld {
public:
    zCPlayerGroup* GetPlayerGroup() override { return group; }
    zCPlayerGroup* group = nullptr;
};

// Records "name:subtype<other" for every message it carries out.
class RecVob : public zCVob {
public:
    RecVob(std::vector<std::string>* log_, const char* name) : log(log_) { SetVobName(name); }
    void OnMessage(zCEventMessage* msg, zCVob* source) override {
        if (log)
            log->push_back(GetVobName().ToStdString() + ":" +
                           msg->MD_GetSubTypeString(msg->GetSubType()).ToStdString() +
                           (source ? "<" + source->GetVobName().ToStdString() : ""));
    }
    std::vector<std::string>* log;
};

// The vob's event manager is made a network event manager.
inline zCNetEventManager* GiveNetEM(zCVob* vob) {
    auto* saved = zCObjectFactory::s_createEventManager;
    zCObjectFactory::s_createEventManager = [](zCVob* host) -> zCEventManager* {
        return new zCNetEventManager(host);
    };
    zCEventManager* em = vob->GetEM();
    zCObjectFactory::s_createEventManager = saved;
    return dynamic_cast<zCNetEventManager*>(em);
}

// A player of "all" with a fresh id, steering a vob at (x, 0, 0) of the world (none for
// withVob false).
inline zCPlayerInfo* PlacedPlayer(const char* name, zCWorld* world, float x, bool withVob = true) {
    auto* p = new zCPlayerInfo;
    p->SetName(name);
    p->CreateDistinctPlayer();
    zCPlayerGroup::allPlayerGroup.AddPlayer(p);
    if (withVob) {
        auto* vob = new zCVob;
        vob->SetVobName(zSTRING(name).Upper());
        if (world) world->AddVob(vob);
        vob->SetPositionWorld(zVEC3(x, 0, 0));
        p->SetPlayerVob(vob);
        vob->Release();
    }
    return p;
}

} // namespace nettest
