#pragma once
// oCCollObjectCharacter: the collision object of characters in the game. The engine's character
// collision object does the scans, tests and responses; this one answers what the engine asks
// of the character that owns it: whether it is dead, how fast it turns, whether it keeps a
// given vob from coming nearer (for a number of tests), and the primitive to test with after
// bringing back a shrunk character's model. Main thread only.

#include "engine/world/spatial/zCollisionObjectChar.h"

class oCCollObjectCharacter : public zCCollObjectCharacter {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    static zCCollisionObject* _CreateNewInstance();

    oCCollObjectCharacter() = default;
    ~oCCollObjectCharacter() override;
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }

    // The owner character's model is made present first.
    zCConvexPrimitive* GetPrimitiveCC() const override;
    // The owner character's death; 0 without a character.
    int IsDead() const override;
    // True for the next blockCount queries about blockedVob (each query counts down); false for
    // every other vob.
    int DontLetHimComeNearer(const zCVob* vob) const override;
    // Radians per millisecond: the character's turn speed; 1 without a character.
    float TurnSpeed() const override;
    void PushAround(const zVEC3&) override {}

    // The vob (no reference) is kept from coming nearer for the next count queries.
    void SetBlockedVob(zCVob* vob, int count) { blockedVob = vob, blockCount = count; }

    // Registers the character tests of this class with the global collision detector, once per
    // detector.
    static void S_RegisterCollisionTestFuncs();

    zCVob* blockedVob = nullptr;
    mutable int blockCount = -1;
};
