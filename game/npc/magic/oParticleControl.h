#pragma once
// oCParticleControl: the developer tool for particle effects. It shows one emitter preset of the
// particle script on a test vob "Particle_Test_Vob" in the world, lets the developer pick a preset
// from a list on screen, edits the active preset's script instance in an edit console and copies
// the edited values back into the stored preset, and appends new, empty instances to the particle
// script "system\pfx\pfx.d". The game console's particle commands drive it. Main thread only.
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/ui/zConsole.h"

class zCParticleFX;
class zCVob;
class zCWorld;

class oCParticleControl {
public:
    // "a.pfx" at the origin, no world, no test vob.
    oCParticleControl() = default;
    // The defaults, a new particle visual and the test vob (collision off) added to the world;
    // the visual is not yet the vob's.
    explicit oCParticleControl(zCWorld* world);
    // Deletes the edit console; the world keeps the test vob.
    virtual ~oCParticleControl();
    oCParticleControl(const oCParticleControl&) = delete;
    oCParticleControl& operator=(const oCParticleControl&) = delete;

    zCVob* GetPFXVob() const { return pfxVob; }
    // The test vob leaves the old world and goes; the new world is stored.
    void SetWorld(zCWorld* world);
    virtual void SetStartPos(const zVEC3& pos);
    // The active preset; the test visual takes it (none for an unknown name).
    virtual void SetPFXName(const zSTRING& name);
    // The presets listed on screen and a number asked for until it is valid; returns at once
    // without presets.
    void SelectActivePFX();
    // A fresh test vob at the start position, in the world, starting the active preset and kept
    // when its particles are gone (nothing without a world).
    virtual void StartActivePFX();
    // The same on the node of the vob's model (nothing without a world or such a node).
    void StartActivePFX(zCVob* vob, const zSTRING& nodeName);
    // The last test vob leaves its world; a new, unplaced one takes its place.
    virtual void DeleteLastPFX();
    // The edit console on the active preset's instance over the test emitter; EditActivePFX
    // copies it back at once, BeginEditActive tells changed of each edit instead.
    void EditActivePFX();
    virtual void BeginEditActive(zTConsoleChangedFunc changed);
    // The test emitter copied into the stored preset; both derive their values again.
    virtual void EndEditActive();
    // The test emitter derives its values again after an edit.
    virtual void UpdateInternals();
    // Appends an empty instance of the name (upper-cased) to the particle script and loads the
    // presets again; the refusal or failure for the console, empty when it was appended.
    virtual zSTRING CreateNewPFX(const zSTRING& name);

    zCConsole* GetEditConsole() const { return editConsole; }
    zCParticleFX* GetPFX() const { return pfx; }
    const zSTRING& GetPFXName() const { return pfxName; }

    // Where the picker lays out its list (virtual units of the screen view).
    static constexpr int kNameOffsetX = 220, kLineStepY = 200, kPerColumn = 36, kColumnStepX = 2048;

protected:
    // A new particle visual and test vob; the old ones are let go by the caller.
    void MakeTestVob();
    // The test emitter copied into the stored preset, both updated.
    void CopyBackEdited();
    // The edit console opened on the preset's instance over the test emitter; false when not.
    bool OpenEditConsole();
    void StartOn(zCVob* vob, const zSTRING* nodeName);

    zCParticleFX* pfx = nullptr; // one reference
    zCVob* pfxVob = nullptr;     // one reference; the world holds its own
    zSTRING pfxName = zSTRING("a.pfx");
    zVEC3 startPos{0, 0, 0};
    zCWorld* world = nullptr;
    zCConsole* editConsole = nullptr; // owned
};
