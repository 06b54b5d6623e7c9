#pragma once
// oCVob: the game layer's base of characters, items and interactive objects. It adds operations
// only, no data, to the engine's vob: the script instance and owner queries, the sound
// material, the focus highlight when rendered, a per-object debug display and the placement
// helpers that find free space or the floor. oCTouchDamage names the game's damage types.
// Main thread only.
//
// The game objects lie below the characters: the hero's focus, a mob's debug line and what the
// vob AIs need of characters come from oServices::Characters().

#include "engine/base/zContainer.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"

class zCCamera;
class oCAIVobMove;

// Sound materials by number ("WOOD;STONE;METAL;LEATHER;CLAY;GLAS").
enum oTSndMaterial : int {
    SND_MAT_WOOD = 0,
    SND_MAT_STONE = 1,
    SND_MAT_METAL = 2,
    SND_MAT_LEATHER = 3,
    SND_MAT_CLAY = 4,
    SND_MAT_GLAS = 5
};
constexpr int oSND_MAT_COUNT = 6;
// The materials' names, by number.
extern const zSTRING SndMaterialName[oSND_MAT_COUNT];

class oCVob : public zCVob {
    zCLASS_DECLARATION(oCVob)
public:
    oCVob() = default;
    // Leaves the debug list.
    ~oCVob() override;

    // ---- operations added to the vob, in slot order ----
    virtual void Init() {}
    // Draws the debug text above the object (into the screen view).
    virtual void ShowDebugInfo(zCCamera* camera);
    // The script instance's symbol index; -1 without one.
    virtual int GetInstance() { return -1; }
    virtual zSTRING GetInstanceName() { return zSTRING(); }
    virtual int IsOwnedByGuild(int) { return 0; }
    virtual int IsOwnedByNpc(int) { return 0; }
    virtual int DoFocusCheckBBox() { return 0; }
    // The object's movement AI, made and attached when it has none (the object holds it).
    virtual oCAIVobMove* GetAIVobMove();
    virtual void GetSoundMaterial_AM(int& medium, int& material, int) { (void)medium, (void)material; }
    virtual void SetSoundMaterial(oTSndMaterial) {}
    virtual oTSndMaterial GetSoundMaterial() { return SND_MAT_WOOD; }

    // The focus highlight, then the engine's render.
    int Render(zTRenderContext& ctx) override;
    int GetCSStateFlags() override { return 0; }

    // ---- placement ----
    // 1 when the object, moved to pos, collides with nothing; afterwards its static and
    // dynamic collision detection are off.
    int HasEnoughSpace(zVEC3 pos);
    // 1 when a character-sized object fits at pos (three axis rays, nothing standing on a
    // character below).
    int HasNpcEnoughSpace(zVEC3 pos);
    // A free spot near pos in growing rings, written into pos; 0 (pos unchanged) without one.
    int SearchNpcPosition(zVEC3& pos);
    // A free spot for this object seen from origin along its facing; 0 (pos unchanged) without.
    int SearchFreePosition(zVEC3& pos, zCVob* origin);
    // pos moved onto the floor within 1000 below, the box resting 4 above the hit; 0 (pos
    // unchanged) without a world or floor.
    int GetFloorPosition(zVEC3& pos);
    // The same, and the vob that forms the floor (null for level geometry or no floor).
    int GetFloorPositionWithVob(zVEC3& pos, zCVob*& floorVob);
    // Moves the object onto the floor below pos; without floor it stays where it is.
    void SetOnFloor(const zVEC3& pos);

    // ---- debug list ----
    int GetShowDebug() const;
    void ToggleShowDebug();
    void SetShowDebug(int on);
    static void ClearDebugList();
    // ShowDebugInfo of every listed object, in list order.
    static void ShowVobDebugInfo(zCCamera* camera);
    static const zCList<oCVob>& GetDebugList();
    // The lines ShowDebugInfo draws, first line first.
    zCArray<zSTRING> GetDebugLines();

    void StartParticleEffects(zCTree<zCVob>*) {}

    // The class tests the game objects make without seeing the classes (null-safe).
    static bool IsNpc(const zCVob* vob);
    static bool IsItem(const zCVob* vob);
    static bool IsMob(const zCVob* vob);

    // The focus highlight's memory between frames.
    static zCVob* s_lastFocus;
    static float s_highlightIntensity;
};

// The engine's damage-dealing touch vob with the game's eight damage type names.
class oCTouchDamage : public zCTouchDamage {
    zCLASS_DECLARATION(oCTouchDamage)
public:
    oCTouchDamage() = default;
    // "Barrier", "Blunt", "Edge", "Fire", "Fly", "Magic", "Point", "Fall"; null past 7.
    const char* GetDamageTypeArcEnum(unsigned long index) override;
};
