// The cutscene state of a save game from outside: the bytes read into a running manager (its
// history pool, the global save's object) and into a world's cutscene player (the world chunk's
// play list), as a loaded game reads them. The pool is asked and reset, the player's restored
// contexts are run, and both are written into a save game again before the player stops.
#include "fuzz/fuzz_support.h"

#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/story/oCSProps.h"

namespace {

// The classes a save game's pool and contexts name (kept in the program by use).
const zCClassDef* const kStateClasses[] = {&oCCSProps::classDef,           &zCCSPoolItem::classDef,
                                           &zCCSCamera_EventMsg::classDef, &oCMsgConversation::classDef,
                                           &zCEvMsgCutscene::classDef,     &zCCSManager::classDef,
                                           &zCCSPlayer::classDef,          &zCCSCutsceneContext::classDef};

// A session with a clock and a camera, so that the player's passes run.
class tSession : public zCSession {
public:
    explicit tSession(zCVob* cam) { cameraVob = cam; }
    ~tSession() override { cameraVob = nullptr; }
    void GetTime(int& day, int& hour, int& min) override {
        day = 1;
        hour = 9;
        min = 0;
    }
};

void ReadInto(const std::uint8_t* data, std::size_t size, zCObject* target) {
    zCArchiveStreamMemory stream(data, size);
    if (zCArchiver* in = zarcFactory.CreateArchiverRead(&stream, 0)) {
        in->ReadObject(target);
        in->Close();
        in->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    for (const zCClassDef* cls : kStateClasses)
        if (!cls->GetClassName().Length()) return 0;
    auto* world = new zCWorld;
    auto* camera = new zCVob;
    world->AddVob(camera);
    auto* session = new tSession(camera);
    world->SetOwnerSession(session);
    auto* man = new zCCSManager;
    zCCSPlayer* player = man->CreateCutscenePlayer(world);

    ReadInto(data, size, man);
    for (int i = 0; i < man->GetNumOfPoolItems(); ++i) {
        zSTRING name = *man->GetPoolItem(i);
        man->PoolAllowedToStart(name);
        man->PoolCountStart(name);
        man->PoolCountStop(name);
        man->PoolHasFlags(name, 3);
    }
    man->PoolResetByHour();
    man->PoolResetByDay();

    ReadInto(data, size, player);
    for (int pass = 0; pass < 3; ++pass) {
        player->timeSinceProcess = zCCSPlayer::kProcessInterval;
        player->Process();
    }
    fuzzsupport::WriteAgain(man, zARC_MODE_BINARY_SAFE, 1);
    fuzzsupport::WriteAgain(player, zARC_MODE_BINARY_SAFE, 1);

    player->ResetCutscenePlayer();
    player->Release();
    man->Release();
    world->SetOwnerSession(nullptr);
    delete session;
    world->DisposeVobs();
    camera->Release();
    world->Release();
    return 0;
}
