/*
 * Passes the dialogue service's calls on to the running session. Views and voice units come from
 * ogame, answering null or -1 without one; the rest goes to the information manager.
 */
#include "game/session/oDialogueProvider.h"

#include "game/session/oGame.h"
#include "game/session/oInformationManager.h"
#include "game/session/oSVM.h"

zCView* oCDialogueProvider::GetTextView(int index) {
    return ogame ? ogame->GetDialogView(index) : nullptr;
}

int oCDialogueProvider::SvmGetOU(const zSTRING& name, int voice) {
    oCSVMManager* svm = ogame ? ogame->GetSVMManager() : nullptr;
    return svm ? svm->GetOU(name, voice) : -1;
}

void oCDialogueProvider::InfoSetNpc(oCNpc* npc) {
    oCInformationManager::GetInformationManager().SetNpc(npc);
}

void oCDialogueProvider::InfoUpdate() {
    oCInformationManager::GetInformationManager().Update();
}

void oCDialogueProvider::InfoExit() {
    oCInformationManager::GetInformationManager().Exit();
}

bool oCDialogueProvider::InfoManagerHasFinished() {
    // A manager that does not exist yet counts as finished, so asking does not create one.
    oCInformationManager* dialogue = oCInformationManager::S_GetIfMade();
    return !dialogue || dialogue->HasFinished() != 0;
}
