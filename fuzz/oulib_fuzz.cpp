// Output-unit library files from outside: the bytes as "ou.csl" in the output-unit directory,
// read by a manager that asks for both files (so that the library it reads is written again as
// "ou.bin"), then that "ou.bin" read by a second manager. Each library is looked through by
// index, by token and by its standard-voice modules, and units are nulled and deleted.
#include "fuzz/fuzz_support.h"

#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "game/npc/oNpcMessage.h"

namespace {

// The classes a library's units name (kept in the program by use).
const zCClassDef* const kUnitClasses[] = {&oCMsgConversation::classDef, &oCMsgMovement::classDef,
                                          &zCCSCamera_EventMsg::classDef, &zCEvMsgCutscene::classDef};

void Exercise(zCCSManager& man) {
    zCCSLib* lib = man.GetLibrary();
    const int n = lib->GetNum();
    for (int i = 0; i < n; ++i) {
        zCCSBlock* unit = man.LibGet(i);
        if (!unit) continue;
        man.LibValidateOU(unit->blockName);
        if (man.LibSvmModuleStart(i)) man.LibIsSvmModuleRunning(i);
        man.LibSvmModuleStop(i);
    }
    int index = -1;
    for (zCCSBlock* b = man.LibGetFirst(index); b; b = man.LibGetNext(index)) {
    }
    man.LibValidateOU(zSTRING("SVM_3_"));
    man.LibValidateOU(n);
    if (n > 0) man.LibNullOU(n / 2);
    if (n > 1) man.LibDelOU(0);
    man.LibValidateOU(zSTRING(""));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    for (const zCClassDef* cls : kUnitClasses)
        if (!cls->GetClassName().Length()) return 0;
    zoptions->SetDirString(DIR_OUTPUTUNITS, "\\CUTSCENE\\");
    fuzzsupport::RemoveHost("CUTSCENE");
    fuzzsupport::WriteHost("CUTSCENE/OU.CSL", data, size);
    auto* first = new zCCSManager;
    first->LibLoad(zCCSManager::zLIB_BOTH);
    Exercise(*first);
    first->Release();
    auto* second = new zCCSManager;
    second->LibLoad(zCCSManager::zLIB_BINARY);
    Exercise(*second);
    second->Release();
    return 0;
}
