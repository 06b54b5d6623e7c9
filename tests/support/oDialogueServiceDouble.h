#pragma once
// A dialogue service for tests: each member a test sets answers in place of the base, which
// answers "absent". It is the active provider while it lives; the one before comes back after it.

#include "game/services/oDialogueService.h"

#include <functional>

namespace testsupport {

struct oCDialogueServiceDouble : oCDialogueService {
    std::function<zCView*(int)> getTextView;
    std::function<int(const zSTRING&, int)> svmGetOU;
    std::function<void(oCNpc*)> infoSetNpc;
    std::function<void()> infoUpdate, infoExit;
    std::function<bool()> infoManagerHasFinished;

    oCDialogueServiceDouble() : previous(&oServices::Dialogue()) { oServices::SetDialogue(this); }
    ~oCDialogueServiceDouble() override { oServices::SetDialogue(previous); }
    oCDialogueServiceDouble(const oCDialogueServiceDouble&) = delete;
    oCDialogueServiceDouble& operator=(const oCDialogueServiceDouble&) = delete;

    zCView* GetTextView(int index) override {
        return getTextView ? getTextView(index) : oCDialogueService::GetTextView(index);
    }
    int SvmGetOU(const zSTRING& name, int voice) override {
        return svmGetOU ? svmGetOU(name, voice) : oCDialogueService::SvmGetOU(name, voice);
    }
    void InfoSetNpc(oCNpc* npc) override {
        if (infoSetNpc) infoSetNpc(npc);
    }
    void InfoUpdate() override {
        if (infoUpdate) infoUpdate();
    }
    void InfoExit() override {
        if (infoExit) infoExit();
    }
    bool InfoManagerHasFinished() override {
        return infoManagerHasFinished ? infoManagerHasFinished()
                                      : oCDialogueService::InfoManagerHasFinished();
    }

private:
    oCDialogueService* previous;
};

} // namespace testsupport
