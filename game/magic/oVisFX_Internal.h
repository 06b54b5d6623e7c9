#pragma once
// What the effect's source files share: the script look-ups and the guard against effects that
// create themselves without end. Main thread only.

#include "engine/base/zstring.h"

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
