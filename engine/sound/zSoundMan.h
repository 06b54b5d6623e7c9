#pragma once
// The sound manager `zsndMan`: turns two media and two materials of a hit or an attack, the
// material of a slide or of a destroyed object into the name of a sound-effect instance of the
// sound-effect script, plays it in 3D at the vob and, where the instance names a particle
// effect, spawns it at the contact. Names: "CS_" + medium letter + event letter ("H" hit, "A"
// attack) + medium letter, with "_" + material code + "_" + material code for a material pair;
// "SS_" + code for slides, "DS_" + code for destruction. Media letters "MIOL". Main thread only.
#include "engine/base/zstring.h"
#include "engine/math/zTypes3D.h"
#include "engine/sound/base/zSound.h"

#include <vector>

class zCCollisionReport;
class zCParticleEmitter;
class zCSoundFX;
class zCVob;

class zCSoundManager : public zCSoundEvents {
public:
    enum zTSndManMedium : int {
        zSND_MAN_MEDIUM_MODEL = 0,
        zSND_MAN_MEDIUM_ITEM = 1,
        zSND_MAN_MEDIUM_OBJECT = 2,
        zSND_MAN_MEDIUM_LEVEL = 3
    };
    static constexpr int kNumTableEntries = 17;

    // A list constant "CS_XY": id packs its two role letters (first in the low byte).
    struct zCMediumType {
        int id = 0;
        zSTRING list;
    };
    // One event by name; its sound effect (one reference, loaded on first use) and emitter
    // (looked up with it; not owned).
    struct zCSoundEventData {
        zSTRING name;
        zCSoundFX* sfx = nullptr;
        zCParticleEmitter* emitter = nullptr;
        ~zCSoundEventData();
    };
    struct zCTableEntry {
        zCSoundEventData defaultEvent;
        std::vector<zCSoundEventData*> events; // sorted by name
        ~zCTableEntry();
    };

    zCSoundManager() = default;
    // Releases every event's sound.
    virtual ~zCSoundManager();
    zCSoundManager(const zCSoundManager&) = delete;
    zCSoundManager& operator=(const zCSoundManager&) = delete;

    // Reads the sound-effect script's "CS_", "SS_" and "DS_" symbols (the parser of zsound).
    void Init();

    // The report may be null. Nothing for a vob outside a world or a contact under 80 cm/s.
    void StartHitSound(zCVob* vob, int medium1, int medium2, int material1, int material2,
                       const zCCollisionReport* report) override;
    void StartAttackSound(zCVob* vob, int attackerMedium, int targetMedium, int material1,
                          int material2) override;
    // The slide sound's handle, or 0 when none was started.
    zTSoundHandle StartSlideSound(zCVob* vob, int material) override;
    void StartDestructionSound(zCVob* vob, int material) override;

    // The two-letter code at index x 3 of the list with that id; "" when absent or too short.
    zSTRING SearchMediumTypeIDList(int id, int index) const;
    // The id of a list constant's two role letters.
    static int MediumTypeID(char first, char second) {
        return static_cast<unsigned char>(first) | (static_cast<unsigned char>(second) << 8);
    }
    static int GetCollSndTableIndex(const zSTRING& combination);
    // Position of the letter in "MIOL"; 0 when absent.
    static int GetMediumIndex(char letter);
    void DebugMessage(const zSTRING& text) const;

    void SetDebugMode(int on) { debugMode = on ? 1 : 0; }
    int GetDebugMode() const { return debugMode; }
    const zCTableEntry& GetTableEntry(int index) const { return table[index]; }
    int GetNumSlideEvents() const { return static_cast<int>(slideSounds.size()); }
    int GetNumDestructionEvents() const { return static_cast<int>(destructionSounds.size()); }

    static const char* const mediumIDList;
    // Loudness of a vob's hit by its speed: 0.6 .. 1.
    static float HitVolume(const zVEC3& velocity);

private:
    static zCSoundEventData* Find(const std::vector<zCSoundEventData*>& list, const zSTRING& name);
    static void Sort(std::vector<zCSoundEventData*>& list);
    // Loads the event's sound (by loadName) and emitter once; 1 when it has a sound.
    static int LoadEvent(zCSoundEventData& event, const zSTRING& loadName);
    // The material-pair event of the entry or its default; fills prefix and pair.
    zCSoundEventData* PairEvent(int index, char letter1, char eventLetter, char letter2, int material1,
                                int material2, zSTRING& prefix, zSTRING& pair);
    static zTSoundHandle Play(zCSoundEventData& event, zCVob* vob, int slot, float volume);
    static void SpawnEffect(zCParticleEmitter* emitter, zCVob* vob, const zVEC3& place,
                            const zTBBox3D* sizeBox);
    void Clear();

    std::vector<zCMediumType> mediumTypes; // sorted by id
    zCTableEntry table[kNumTableEntries];
    std::vector<zCSoundEventData*> slideSounds;
    std::vector<zCSoundEventData*> destructionSounds;
    int debugMode = 0;
};

// "ZSOUNDMAN DEBUG" toggles the debug mode of zsndMan's manager: the console's reply.
zSTRING zSoundMan_ToggleDebug();
