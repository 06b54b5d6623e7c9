#pragma once
// zCCSRole: a named part in a cutscene. The role is its own name (its zSTRING base); the atomic
// blocks address their commands to roles by that name, and the role check binds each role to
// an object of the world. A role may carry its own object (the integrated object), which the
// cutscene puts into the world when it plays. Reference counted; main thread only.

#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCVob;

// The role of the object a cutscene is started for, and the role of the player's object.
extern const zSTRING CS_MAIN_ROLENAME;   // "_MAINROLE"
extern const zSTRING CS_PLAYER_ROLENAME; // "_PLAYER"

class zCCSRole : public zCObject, public zSTRING {
    zCLASS_DECLARATION(zCCSRole)
public:
    enum zTCSRoleType : int { CSRrequired = 0, CSRdelayable = 1, CSRnonrequired = 2 };

    zCCSRole() = default;
    // The name as given.
    explicit zCCSRole(const zSTRING& name) : zSTRING(name) {}
    // Releases the integrated object.
    ~zCCSRole() override;

    void Archive(zCArchiver& arc) override;
    // The name is read upper case. An integrated object that is not a vob refuses the archive.
    void Unarchive(zCArchiver& arc) override;

    zCVob* GetRoleVob() const { return integratedVob; }
    // Replaces the integrated object (one reference); a new object also gives the role its name.
    void SetRoleVob(zCVob* vob);

    const zSTRING& GetRoleName() const { return *this; }

    int mustBeAlive = 0;
    int roleType = CSRrequired;
    zCVob* integratedVob = nullptr; // one reference
};
