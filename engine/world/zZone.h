#pragma once
// Zones: invisible vobs whose world box marks a region; while the camera is inside, a zone
// changes a global setting of the running world: fog range, fog colour and sky visibility
// (zCZoneZFog), the far-clip distance of vobs (zCZoneVobFarPlane), the sound system's reverb
// (zCZoneReverb); music zones (zCZoneMusic) and sound vobs (zVobSound) build on the base.
// Each of the first three has a default class whose one zone per world has no box, applies
// its values when it enters the world or is read, and gives the value the boxed zones blend
// towards at their borders. The world's zone pass (zZoneWorld) hands each class its zones.
// Main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zTypes3D.h"
#include "engine/world/zVob.h"

class zCWorld;
class zCSkyControler;

using zCZoneList = zCArraySort<class zCZone*>;

class zCZone : public zCVob {
    zCLASS_DECLARATION(zCZone)
public:
    zCZone();
    // Leaves the world's zone lists when still in a world.
    ~zCZone() override;

    // Applies the zones of one mother class: those containing the camera now (zoneList) and
    // those that did in the previous frame but not now (zoneDeactivateList).
    virtual void ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                                 zCWorld* world);
    // The class by which the world groups zones.
    virtual zCClassDef* GetZoneMotherClass() const { return _GetClassDef(); }
    // The default class of this kind, or null.
    virtual zCClassDef* GetDefaultZoneClass() const { return nullptr; }
    virtual zSTRING GetDebugDescString();

    void ThisVobAddedToWorld(zCWorld* world) override;
    void ThisVobRemovedFromWorld(zCWorld* world) override;
    // Re-sorts the moved box in the world's zone sorter.
    void EndMovement() override;
    void Unarchive(zCArchiver& arc) override;
    // Zones carry no visual.
    void SetVisual(const zSTRING&) override {}
    void SetVisual(zCVisual*) override {}

    // A zone whose class is its own default class.
    int IsDefaultZone() const { return GetDefaultZoneClass() == _GetClassDef(); }
    zCWorld* GetZoneWorld() const { return world; }
    // Where the active camera's vob lies in the box: 0 at the centre, 1 on the faces and
    // beyond; 0 for a box with a flat side or without a camera vob.
    float GetCamPosWeight() const;

protected:
    // No collision; passed by ray tests.
    void SetZoneVobFlags();
    zCWorld* world = nullptr;
};

// The blend of a zone towards the default: 0 (the zone acts fully) while the weight is below
// innerRangePerc, rising to 1 at the border.
float zZoneFade(float weight, float innerRangePerc);
// innerRangePerc and the like as read from a file: 0 .. 1, negative zero and NaN as 0.
float zZoneClamp01(float v);

class zCZoneZFog : public zCZone {
    zCLASS_DECLARATION(zCZoneZFog)
public:
    zCZoneZFog() = default;

    void ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                         zCWorld* world) override;
    zCClassDef* GetDefaultZoneClass() const override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // fogRangeCenter blended towards range by the fade.
    float GetActiveRange(float range) const;
    float GetSkyFadeWeight() const { return zZoneFade(GetCamPosWeight(), innerRangePerc); }

    float fogRangeCenter = 3000;
    float innerRangePerc = 0.7f;
    zCOLOR fogColor{120, 120, 120, 255};
    int fadeOutSky = 0;
    int overrideColor = 0;
};

class zCZoneZFogDefault : public zCZoneZFog {
    zCLASS_DECLARATION(zCZoneZFogDefault)
public:
    zCZoneZFogDefault() = default;
    // Sets the sky's far distance to fogRangeCenter.
    void ThisVobAddedToWorld(zCWorld* world) override;
    void Unarchive(zCArchiver& arc) override;

private:
    void Apply();
};

class zCZoneVobFarPlane : public zCZone {
    zCLASS_DECLARATION(zCZoneVobFarPlane)
public:
    zCZoneVobFarPlane() = default;

    void ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                         zCWorld* world) override;
    zCClassDef* GetDefaultZoneClass() const override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    float GetActiveFarZ(float farZ) const;

    float vobFarPlaneZ = 3000;
    float innerRangePerc = 0.7f;
};

class zCZoneVobFarPlaneDefault : public zCZoneVobFarPlane {
    zCLASS_DECLARATION(zCZoneVobFarPlaneDefault)
public:
    zCZoneVobFarPlaneDefault() = default;
    // Sets the world's vob far-clip distance to vobFarPlaneZ (0 when negative).
    void ThisVobAddedToWorld(zCWorld* world) override;
    void Unarchive(zCArchiver& arc) override;

private:
    void Apply();
};

class zCZoneReverb : public zCZone {
    zCLASS_DECLARATION(zCZoneReverb)
public:
    zCZoneReverb() = default;

    void ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                         zCWorld* world) override;
    zCClassDef* GetDefaultZoneClass() const override;
    zSTRING GetDebugDescString() override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    float GetActiveWeight() const { return zZoneFade(GetCamPosWeight(), innerRangePerc) * reverbWeight; }

    int reverbPreset = 0;
    float reverbWeight = 1.0f;
    float innerRangePerc = 0.0f;
};

class zCZoneReverbDefault : public zCZoneReverb {
    zCLASS_DECLARATION(zCZoneReverbDefault)
public:
    zCZoneReverbDefault() = default;
    // Does nothing: the default reverb applies when added and read.
    void ProcessZoneList(const zCZoneList&, const zCZoneList&, zCWorld*) override {}
    void ThisVobAddedToWorld(zCWorld* world) override;
    void Unarchive(zCArchiver& arc) override;

private:
    void Apply();
};

// The base of the music zones, which the music system derives.
class zCZoneMusic : public zCZone {
    zCLASS_DECLARATION(zCZoneMusic)
public:
    zCZoneMusic() = default;

    // Stores value; answers s_canruleautochange for 1, else 1.
    static int SetAutochange(int value);
    static void GetAutochange(int* out);

    static int s_autochange;
    static int s_canruleautochange;
};
