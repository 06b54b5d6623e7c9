#pragma once
// Standard voice lines: one voice module per voice, each an instance "SVM_<n>" of the script
// class "C_SVM" whose string members name the output unit recorded for that voice; a "$" name
// is the same for every voice and resolves through the speaker's module into the cutscene
// library's output unit. Main thread only.

#include "engine/base/zstring.h"

class zCCSManager;

class oCSVM {
public:
    oCSVM() = default;
    ~oCSVM();
    oCSVM(const oCSVM&) = delete;
    oCSVM& operator=(const oCSVM&) = delete;

    // The voice's instance over the entries; empty with a warning when it or the class is missing.
    void InitByScript(int voice);
    // The output unit of the member, -1 when the member, its text or the cutscene manager is missing.
    int GetOU(const zSTRING& memberName);

    int numEntries = 0;
    int classIndex = 0;
    zSTRING* entries = nullptr;
};

class oCSVMManager {
public:
    // The "SVM_MODULES" voices of the game parser.
    oCSVMManager();
    ~oCSVMManager();
    oCSVMManager(const oCSVMManager&) = delete;
    oCSVMManager& operator=(const oCSVMManager&) = delete;

    // The output unit of a line for a voice: a "$" name through the voice's module, any other
    // name straight from the library; -1 (or the library's negative result) with a warning.
    int GetOU(const zSTRING& name, int voice);

    // The library the units are looked up in: the session's cutscene manager, or the one set
    // here (tests).
    static void S_SetCutsceneManager(zCCSManager* man) { s_csMan = man; }
    static zCCSManager* S_GetCutsceneManager();

    int numModules = 0;
    oCSVM* modules = nullptr;

private:
    static zCCSManager* s_csMan;
};
