#pragma once
// The AIs of objects that fly or fall under rigid-body physics after a character lets go of
// them: slide and collision sounds by sound material (oCAISound), a thrown or dropped object
// until it rests (oCAIVobMove) and a thrown torch (oCAIVobMoveTorch), a flying missile with its
// trail, dust, sticking and fading (oCAIArrowBase), a shot arrow with its hit roll (oCAIArrow),
// an item falling from a hand (oCAIDrop). What they need of characters comes from
// oServices::Characters(). Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/world/zAI.h"

class zCCollisionReport;
class zCParticleFX;
class zCPolyStrip;
class zCVob;
class oCItem;

// Abstract base: slide and collision sounds by sound material.
class oCAISound : public zCAIBase {
    zCLASS_DECLARATION(oCAISound)
public:
    oCAISound() = default;
    // Stops a running slide sound.
    ~oCAISound() override;

    void RemoveSlideSound();
    // Starts, follows or stops the slide sound of a sliding vob.
    void CheckSlideSound(zCVob* vob);
    // The vob's sound material (0..5, 99 none); medium is left alone for a null vob.
    static int GetSoundMaterial(zCVob* vob, int& medium);
    // The hit sound of one collision through zsndMan.
    void StartCollisionSound(zCVob* vob, const zCCollisionReport& report);

    int slideSound = 0;
    int slideSoundOn = 0;
};

// A vob a character threw or dropped, until it comes to rest. Stays the vob's AI.
class oCAIVobMove : public oCAISound {
    zCLASS_DECLARATION(oCAIVobMove)
public:
    oCAIVobMove() = default;
    // Gives up the held vobs and the ignore list.
    ~oCAIVobMove() override;
    // Save games only: "vob" and "owner".
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void DoAI(zCVob* vob, int& vobDeleted) override;
    int CanThisCollideWith(zCVob* vob) override;
    void ReportCollisionToAI(const zCCollisionReport& report) override;
    // Takes over the vob and launches it from start: with a transform turned by -angle degrees
    // about its x axis, along its unit forward axis; without one physics stays off. The fifth
    // number is not used. A vob in no world enters the owner's.
    virtual void Init(zCVob* vob, zCVob* owner, const zVEC3& start, float angle, float unused,
                      const zMAT4* trafo);
    // One reference each; null and doubles are ignored.
    void AddIgnoreCDVob(zCVob* vob);
    void ClearIgnoreCDVob();

    zCVob* vob = nullptr;   // the host (no reference: the host holds the AI)
    zCVob* owner = nullptr; // one reference
    zCArray<zCVob*> ignoreVobList;

protected:
    void SetHeld(zCVob*& field, zCVob* value);
};

// A thrown burning torch: goes out in water.
class oCAIVobMoveTorch : public oCAIVobMove {
    zCLASS_DECLARATION(oCAIVobMoveTorch)
public:
    oCAIVobMoveTorch() = default;
    ~oCAIVobMoveTorch() override = default;
    void DoAI(zCVob* vob, int& vobDeleted) override;
    void Init(zCVob* vob, zCVob* owner, const zVEC3& start, float angle, float unused,
              const zMAT4* trafo) override;
    // 1 (after BurnedOut) when water lies above the torch.
    int CheckWater();
    // Puts a burned torch where the torch is and takes the torch out of the world.
    void BurnedOut();

    // The item a drowned torch becomes.
    static const char* const kBurnedTorch;
};

// A flying missile: trail, dust on impact, sticking in wood, fading away.
class oCAIArrowBase : public oCAISound {
    zCLASS_DECLARATION(oCAIArrowBase)
public:
    static constexpr float TRAIL_STRIP_SEGMENT_TIME = 100; // ms

    oCAIArrowBase() = default;
    // Releases the held vobs and takes the trail out of its world.
    ~oCAIArrowBase() override;
    // Save games that are not property archives: "vob", "collision", "timeLeft", "startDustFX".
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void DoAI(zCVob* vob, int& vobDeleted) override;
    void ReportCollisionToAI(const zCCollisionReport& report) override;
    int HasAIDetectedCollision() override { return 0; }
    void AICollisionResponseSelfDetected(const zVEC3&, int&) override {}

    void AddIgnoreCDVob(zCVob* vob);
    void ClearIgnoreCDVob();
    // A fading poly strip behind the missile's tip, as a child vob of the missile.
    void CreateTrail(zCVob* missile);

    zCArray<zCVob*> ignoreList; // one reference each
    int collision = 0;
    float timeLeft = -1;  // 1.0 is 20 s; -1 until the first hit
    zCVob* vob = nullptr; // the host (no reference: the host holds the AI)
    int startDustFX = 0;
    zCVob* trailVob = nullptr;         // one reference
    zCPolyStrip* trailStrip = nullptr; // one reference
    float trailTimer = 0;
    int hitGranted = 1;

protected:
    // Collision off, physics off, 15 back along the right axis.
    void StickIn(zCVob* missile);
    void RemoveTrail();
    void SetHeldVob(zCVob* value);
};

// A shot arrow or bolt: shooter, target, the hit roll by distance and the damage.
class oCAIArrow : public oCAIArrowBase {
    zCLASS_DECLARATION(oCAIArrow)
public:
    static constexpr float kSpeed = 2000; // units per second until the first hit

    oCAIArrow() = default;
    ~oCAIArrow() override;
    // Then "arrow" and "ownerNpc"; the target is not stored and a loaded missile has no trail.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // Clears the vob's AI once the missile has faded.
    void DoAI(zCVob* vob, int& vobDeleted) override;
    int CanThisCollideWith(zCVob* vob) override;
    void ReportCollisionToAI(const zCCollisionReport& report) override;

    void SetTarget(zCVob* vob);
    void ClearUsedVobs();
    // Launches the missile from the shooter's right hand, toward the target when there is one.
    void SetupAIVob(zCVob* missile, zCVob* shooter, zCVob* target);

    // The hit chance in percent of a shooter with chance c at distance d.
    static int S_HitChanceByDistance(int c, float d);
    // The script's distances, read on first use (1000 and 10000 without the symbols).
    static float S_MinDist();
    static float S_MaxDist();
    // Forgets the read distances (a new script).
    static void S_ResetDistances();

    oCItem* arrow = nullptr;   // one reference
    zCVob* ownerNpc = nullptr; // one reference; a character
    zCVob* target = nullptr;   // one reference
};

// An item falling from a character's right hand.
class oCAIDrop : public oCAISound {
    zCLASS_DECLARATION(oCAIDrop)
public:
    oCAIDrop() = default;
    ~oCAIDrop() override;
    // Nothing of its own.
    void Archive(zCArchiver&) override {}
    void Unarchive(zCArchiver&) override {}
    void DoAI(zCVob* vob, int& vobDeleted) override;
    int CanThisCollideWith(zCVob* vob) override;
    void ReportCollisionToAI(const zCCollisionReport& report) override;
    int HasAIDetectedCollision() override { return 0; }

    void AddIgnoreCDVob(zCVob* vob);
    void ClearIgnoreCDVob();
    // Starts the fall from the owner's right hand.
    void SetupAIVob(zCVob* vob, zCVob* owner);
    // Places the vob at a free spot near pos (pos may move).
    void SetStartPosition(zVEC3& pos);
    // Throws the vob along the owner's facing turned by -angle degrees about its x axis.
    void SetVelocity(float speed, float angle);

    zCArray<zCVob*> ignoreList; // one reference each
    zCVob* vob = nullptr;       // the host (no reference: the host holds the AI)
    zCVob* owner = nullptr;     // one reference
    float frameCount = 0;
};
