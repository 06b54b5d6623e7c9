// Standard voice lines: the voice modules read from the game script and the "$" name lookup.

#include "game/session/oSVM.h"

#include "engine/base/zError.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/script/zParser.h"
#include "game/session/oGame.h"

zCCSManager* oCSVMManager::s_csMan = nullptr;

// A manager set through S_SetCutsceneManager wins over the session's. Without a game, or when the
// session's manager is of another type, the result is null, which both GetOU methods turn into -1.
zCCSManager* oCSVMManager::S_GetCutsceneManager() {
    if (s_csMan) return s_csMan;
    return ogame ? dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager()) : nullptr;
}

// ---- oCSVM -------------------------------------------------------------------------------------

oCSVM::~oCSVM() {
    delete[] entries;
}

void oCSVM::InitByScript(int voice) {
    const zSTRING instName = "SVM_" + zSTRING(voice);
    const int index = parser.GetIndex(instName);
    if (index < 0) {
        zERR_WARNING("U: SVM: Voice Module not found :" + instName);
        return;
    }
    classIndex = parser.GetIndex(zSTRING("C_SVM"));
    if (classIndex < 0) {
        zERR_WARNING("U: SVM: Voice Module Class (C_SVM) not found.");
        classIndex = 0;
        return;
    }
    zCPar_Symbol* cls = parser.GetSymbol(classIndex);
    // The class symbol's element count sizes the array that CreateInstance fills below, so entries
    // has one string per member of C_SVM.
    numEntries = cls ? cls->GetEle() : 0;
    if (numEntries <= 0) return;
    entries = new zSTRING[numEntries];
    if (!parser.CreateInstance(index, entries, "C_SVM")) {
        zERR_WARNING("U: SVM: Voice Module not found :" + instName);
        // Back to the empty state, so that GetOU's loop finds nothing and returns -1.
        delete[] entries;
        entries = nullptr;
        numEntries = 0;
    }
}

// Relies on the class's members following its symbol directly in the parser's table, in the order
// of entries. With the class at index 40, k = 2 reads the name from symbol 43 and the text from
// entries[2].
int oCSVM::GetOU(const zSTRING& memberName) {
    for (int k = 0; k < numEntries; ++k) {
        zCPar_Symbol* sym = parser.GetSymbol(classIndex + 1 + k);
        if (!sym) break;
        zSTRING member = sym->name;
        // Member symbols carry the class name in front, while callers pass the bare member name.
        member.Delete(zSTRING("C_SVM."), zSTR_ONLY);
        if (member != memberName) continue;
        zCCSManager* csMan = oCSVMManager::S_GetCutsceneManager();
        if (!csMan || entries[k].IsEmpty()) return -1;
        return csMan->LibValidateOU(entries[k]);
    }
    return -1;
}

// ---- oCSVMManager ------------------------------------------------------------------------------

oCSVMManager::oCSVMManager() {
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING("SVM_MODULES"));
    if (!sym) {
        zERR_WARNING("U: SVM:  No Voice-Modules found.");
        return;
    }
    int count = 0;
    sym->GetValue(count, 0);
    // a script's count is not trusted beyond what a table of voices can mean
    if (count <= 0 || count > 4096) {
        // Zero is accepted silently, other refused counts get a warning. Either way numModules
        // stays 0 and GetOU turns down every voice.
        if (count != 0) zERR_WARNING("U: SVM: SVM_MODULES out of range: " + zSTRING(count));
        return;
    }
    numModules = count;
    modules = new oCSVM[numModules];
    // The array index is the voice number. A voice whose instance is missing keeps an empty
    // module, so the later voices do not shift.
    for (int i = 0; i < numModules; ++i)
        modules[i].InitByScript(i);
}

oCSVMManager::~oCSVMManager() {
    delete[] modules;
}

int oCSVMManager::GetOU(const zSTRING& name, int voice) {
    // The voice must be in range even for a plain name, which does not use the module.
    if (voice < 0) {
        zERR_WARNING("U: SVM: Voice-number negative (" + zSTRING(voice) + ")");
        return -1;
    }
    if (voice >= numModules) {
        zERR_WARNING("U: SVM: Voice-number too high (" + zSTRING(voice) + ")");
        return -1;
    }
    if (name.Length() > 0 && name[0] == '$') {
        // Upper case and trimmed, because the module compares names exactly: "$ Help " looks up
        // "HELP".
        zSTRING member = name.Copied(1);
        member.Upper();
        member.TrimLeft(' ');
        member.TrimRight(' ');
        const int ou = modules[voice].GetOU(member);
        if (ou < 0)
            zERR_WARNING("U: SVM: Output-Unit \"" + name + "\" not found (SVM_" + zSTRING(voice) + ")");
        return ou;
    }
    zCCSManager* csMan = S_GetCutsceneManager();
    const int ou = csMan ? csMan->LibValidateOU(name) : -1;
    if (ou < 0) zERR_WARNING("U: SVM: Output-Unit \"" + name + "\" not found.");
    return ou;
}
