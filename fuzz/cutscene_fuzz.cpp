// Cutscene files from outside: the bytes as an archive in any encoding (a cutscene file, the
// blocks of the output-unit library, a save game's history entries). Every block read is timed,
// bound, played without event managers, corrected, flattened and written again; then the bytes
// are read into a cutscene of the fuzzer's own, as a running cutscene reads its file.
#include "fuzz/fuzz_support.h"

#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "game/npc/oNpcMessage.h"
#include "game/story/oCSProps.h"

namespace {

// The classes a cutscene file names beside the cutscene's own (kept in the program by use).
const zCClassDef* const kFileClasses[] = {&oCCSProps::classDef,           &zCCSPoolItem::classDef,
                                          &zCCSCamera_EventMsg::classDef, &oCMsgConversation::classDef,
                                          &oCMsgMovement::classDef,       &zCEvMsgCutscene::classDef};

void Exercise(zCCSBlockBase* block) {
    block->GetMinTime();
    zCArray<zCVob*> vobs;
    zCArray<zCCSRole*> roles;
    zCArray<zCEventManager*> ems;
    if (auto* cs = dynamic_cast<zCCutscene*>(block)) {
        vobs = cs->roleVobList;
        roles = cs->roleList;
        ems.SetNum(cs->roleList.GetNum()); // every role without a manager
        zTCSBlockPosition pos = cs->GetFirstBlockPosition();
        while (cs->GetNextMessage(pos)) {
        }
        cs->LoadStage();
    }
    block->OrganizeRoles(vobs, roles);
    for (int i = 0; i < block->GetNumOfChilds(); ++i)
        if (zCCSBlockBase* child = block->GetChild(i)) {
            child->Play(ems);
            child->Play(ems, 0.0f, child->GetMinTime());
            child->IsFinished(ems);
        }
    block->Play(static_cast<zCEventManager*>(nullptr));
    block->Play(static_cast<zCEventManager*>(nullptr), 0.0f, 1e6f);
    block->IsFinished(static_cast<zCEventManager*>(nullptr));
    block->BlockCorrection();
    fuzzsupport::WriteAgain(block, zARC_MODE_BINARY, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    for (const zCClassDef* cls : kFileClasses)
        if (!cls->GetClassName().Length()) return 0;
    for (zCObject* o : fuzzsupport::ReadArchiveObjects(data, size)) {
        if (auto* block = dynamic_cast<zCCSBlockBase*>(o)) Exercise(block);
        if (auto* item = dynamic_cast<zCCSPoolItem*>(o)) item->IsAllowedToPlay();
        o->Release();
    }
    zCArchiveStreamMemory stream(data, size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        auto* cs = new zCCutscene;
        const bool read = arc->ReadObject(cs) != nullptr;
        arc->Close();
        arc->Release();
        if (read) Exercise(cs);
        cs->Release();
    }
    return 0;
}
