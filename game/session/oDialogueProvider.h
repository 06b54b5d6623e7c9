#pragma once
// oCDialogueProvider: the dialogue service of the running game: the session's dialogue views,
// its voice lines and the information manager. The hero's answer to a pending question is not
// built: it answers as the base does.

#include "game/services/oDialogueService.h"

class oCDialogueProvider : public oCDialogueService {
public:
    zCView* GetTextView(int index) override;
    int SvmGetOU(const zSTRING& name, int voice) override;
    void InfoSetNpc(oCNpc* npc) override;
    void InfoUpdate() override;
    void InfoExit() override;
    bool InfoManagerHasFinished() override;
};
