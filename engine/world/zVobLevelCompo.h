#pragma once
// zCVobLevelCompo: a piece of the static level mesh in the vob tree. It never collides as a vob
// (the level collides through the spatial tree), stands at the world origin, and makes the
// materials of its mesh with level usage. Main thread only.

#include "engine/world/zVob.h"

class zCVobLevelCompo : public zCVob {
    zCLASS_DECLARATION(zCVobLevelCompo)
public:
    zCVobLevelCompo();

    // True when the translation is (nearly) zero and no diagonal element exceeds 1.001; the
    // off-diagonal elements are not looked at.
    int HasIdentityTrafo() const;
    // Writes the identity transform whatever the vob held.
    void Archive(zCArchiver& arc) override;
    // Reads with zCVob::s_ignoreVisuals set to unarcIgnoreVisuals (restored afterwards).
    void Unarchive(zCArchiver& arc) override;
    // Loads with material usage 0 (level); collision detection stays off.
    void SetVisual(zCVisual* visual) override;
    void SetVisual(const zSTRING& name) override;

    // Set by the world's vob-tree reader from its load mode.
    static int unarcIgnoreVisuals;
};
