#pragma once
// oCCSProps: the game's cutscene properties. Besides what zCCSProps holds, a vob whose cutscene
// state flags report it unavailable (a character that cannot act) neither takes a role nor
// keeps one. Reference counted; main thread only.

#include "engine/cutscene/zCCSProps.h"

class oCCSProps : public zCCSProps {
    zCLASS_DECLARATION(oCCSProps)
public:
    oCCSProps() = default;

    // This object's CheckRole.
    int AcceptRole(zCCSRole* role, zCVob* vob) override;
    // 1 for no vob or one whose cutscene state flags have bit 0 clear; clears checkRoleResult.
    int CheckRole(zCCSRole* role, zCVob* vob) override;
    virtual int CheckRoleResult() { return checkRoleResult; }

    int checkRoleResult = 0;
};
