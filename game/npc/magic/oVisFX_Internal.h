#pragma once
// What the effect's source files share: the script look-ups, the guard against effects that
// create themselves without end, the place vob, the log's address form and the camera-facing pose
// of decals. Main thread only.

#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

class zCVob;

namespace oVisFXInternal {

inline const char* const kEffectClass = "CFX_BASE";
inline const char* const kKeyClass = "C_PARTICLEFXEMITKEY";

// Whether the effect parser knows the (upper-case) name at all.
bool HasSymbol(const zSTRING& upperName);
// The index of the (upper-case) name when it is an instance of the class, else -1.
int InstanceOf(const zSTRING& upperName, const char* className);

inline zSTRING Upper(zSTRING s) {
    s.Upper();
    return s;
}

// A sleeping plain vob "_VFX" at the pose, never archived, in no world (one reference).
zCVob* MakePlaceVob(const zMAT4& pose);
// The object's address in decimal, as the phases log it.
zSTRING Address(const void* p);
// The pose 50 along the facing axis and 10 up from the given one, facing the active camera's
// position with its right axis level; the pose itself without an active camera.
zMAT4 PoseFacingCamera(const zMAT4& pose);
// Whether the effect's log lines of level 10 are written (they are built only then).
bool LogsPhases();

// Effects create effects (children, invest effects, key and collision casts): a script that
// names an effect inside itself would never end. The nesting is counted and cut off.
class CreationScope {
public:
    CreationScope();
    ~CreationScope();
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
    // False (with a warning naming the effect) once the nesting is too deep.
    bool Allowed(const zSTRING& name) const;

private:
    static int s_depth;
};

} // namespace oVisFXInternal
