#pragma once
// The three stores beside the characters: the active-info cache (short-lived flags per
// character), the shrink cache (the characters whose full model data is kept; an entry's
// creation unshrinks its character, its end shrinks it) and the overlay index (model prototypes
// kept loaded for overlays while any character lives). Pointer keys are full 64-bit values.
// Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "game/npc/oNpc.h"

#include <functional>

class zCModelPrototype;

// The key of the overlay index: a model script name (upper case).
struct zTOverlayIndex {
    zSTRING name;
    zTOverlayIndex() = default;
    explicit zTOverlayIndex(const zSTRING& n) : name(n) {}
    friend bool operator==(const zTOverlayIndex& a, const zTOverlayIndex& b) { return a.name == b.name; }
};

// h = sum of byte[i] * 29^(n-1-i): the last byte has weight 1.
template <> struct std::hash<zTOverlayIndex> {
    std::size_t operator()(const zTOverlayIndex& key) const noexcept;
};

// One shrink-cache entry: the character whose model is kept.
class oCShrinkHelper {
public:
    // Unshrinks the character (null: touches nothing).
    explicit oCShrinkHelper(const oCNpc* npc);
    // Shrinks it, while a game session exists.
    ~oCShrinkHelper();
    oCShrinkHelper(const oCShrinkHelper&) = delete;
    oCShrinkHelper& operator=(const oCShrinkHelper&) = delete;

    oCNpc* npc;
};

namespace oNpcCaches {

// 101 entries, purged after 2000 rounds: see the purge test in oNpc_Caches.cpp.
zCCache<const oCNpc*, oCShrinkHelper>& ShrinkCache();
// 13 entries, purged after 100 rounds unless taken for writing.
zCCache<const oCNpc*, oCNpc::TActiveInfo>& ActiveInfoCache();
// 13 slots; the prototypes hold one reference each.
zCSparseArray<zTOverlayIndex, zCModelPrototype*>& OverlayIndex();

// The character's entries leave both caches; the character is not shrunk.
void Forget(const oCNpc* npc);
// Releases every kept overlay prototype and empties the index.
void ReleaseKeptPrototypes();

} // namespace oNpcCaches
