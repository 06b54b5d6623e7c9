#pragma once
// oCVob: the game layer's base of characters, items and interactive objects. It adds operations
// only, no data, to the engine's vob. This is its narrow form: the virtual operations in slot
// order with their base behaviour, and the floor placement; the other placement helpers, the
// focus highlight and the debug list come with the game objects. Main thread only.

#include "engine/world/zVob.h"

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

class oCVob : public zCVob {
    zCLASS_DECLARATION(oCVob)
public:
    // A free spot near pos where a character fits; this narrow form finds none (the game vob's
    // placement replaces it).
    int SearchNpcPosition(zVEC3&) { return 0; }
    oCVob() = default;

    // ---- operations added to the vob, in slot order ----
    virtual void Init() {}
    virtual void ShowDebugInfo(zCCamera*) {}
    // The script instance's symbol index; -1 without one.
    virtual int GetInstance() { return -1; }
    virtual zSTRING GetInstanceName() { return zSTRING(); }
    virtual int IsOwnedByGuild(int) { return 0; }
    virtual int IsOwnedByNpc(int) { return 0; }
    virtual int DoFocusCheckBBox() { return 0; }
    // Null until the vob-move AI is built.
    virtual oCAIVobMove* GetAIVobMove() { return nullptr; }
    virtual void GetSoundMaterial_AM(int& medium, int& material, int) { (void)medium, (void)material; }
    virtual void SetSoundMaterial(oTSndMaterial) {}
    virtual oTSndMaterial GetSoundMaterial() { return SND_MAT_WOOD; }

    int GetCSStateFlags() override { return 0; }

    // The position on the floor below pos (within 1000 cm): the box's bottom 4 cm above the
    // hit; false (pos unchanged) without a world or floor.
    bool GetFloorPosition(zVEC3& pos);
    // Moves the object onto the floor below pos; without floor it stays where it is.
    void SetOnFloor(const zVEC3& pos);
};
