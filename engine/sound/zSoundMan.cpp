/*
 * Picks the sounds of hits, attacks, slides and destructions by names built from media and
 * materials. Init sorts the script's symbols into a table by media pair, two name lists and the
 * material code lists. The Start calls then build a name, find it by binary search, load its
 * effect on first use and play it at the vob; hits and destructions can also spawn particles.
 * Loaded effects are held until Clear, which Init runs first. The searches depend on the order
 * that Init leaves behind.
 */
#include "engine/sound/zSoundMan.h"

#include "engine/base/zError.h"
#include "engine/effects/zParticle.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/sound/zSndMSS.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A letter's position is its medium index: M 0, I 1, O 2, L 3. The table rows and the names built
// for lookup both depend on this order.
const char* const zCSoundManager::mediumIDList = "MIOL";

namespace {

// Compared with squared lengths, which saves the square root.
constexpr float kMinSpeed2 = 6400.0f; // (80 cm/s)^2
// Attack sounds share the hit slot.
constexpr int kSlotHit = 8, kSlotSlide = 7, kSlotDestruction = 6;

// Byte-wise over the shorter name; a prefix sorts first.
int CompareNames(const zSTRING& a, const zSTRING& b) {
    const int n = std::min(a.Length(), b.Length());
    const int c = std::memcmp(a.ToChar(), b.ToChar(), static_cast<std::size_t>(n));
    if (c != 0) return c;
    return a.Length() - b.Length();
}

// The reverse of GetMediumIndex. Both fall back to the first medium for unknown input, so the
// index into the letters stays in range.
char Letter(int medium) {
    return (medium >= 0 && medium < 4) ? zCSoundManager::mediumIDList[medium] : 'M';
}

// Everything up to and including the first "_" removed.
zSTRING AfterFirstUnderscore(const zSTRING& s) {
    // CS_MHM_AB_CD becomes MHM_AB_CD, and a second call gives AB_CD. A text without an underscore
    // comes back whole.
    const int at = s.Search("_");
    return at < 0 ? s : s.Copied(static_cast<unsigned>(at + 1));
}

} // namespace

// Gives back the reference that LoadEvent obtained. The emitter is a shared preset and is not
// released.
zCSoundManager::zCSoundEventData::~zCSoundEventData() {
    if (sfx) sfx->Release();
}

zCSoundManager::zCTableEntry::~zCTableEntry() {
    for (zCSoundEventData* e : events)
        delete e;
}

zCSoundManager::~zCSoundManager() {
    Clear();
}

// Empties everything Init fills, so Init can run again without leaking effects or doubling
// entries.
void zCSoundManager::Clear() {
    mediumTypes.clear();
    for (zCTableEntry& entry : table) {
        for (zCSoundEventData* e : entry.events)
            delete e;
        entry.events.clear();
        // The default event is part of the table entry and outlives this call, so its effect is
        // released here and its fields are reset by hand.
        if (entry.defaultEvent.sfx) entry.defaultEvent.sfx->Release();
        entry.defaultEvent = {};
    }
    for (auto* list : {&slideSounds, &destructionSounds}) {
        for (zCSoundEventData* e : *list)
            delete e;
        list->clear();
    }
}

int zCSoundManager::GetMediumIndex(char letter) {
    // The zero letter is excluded because strchr would find the string's terminator and give index
    // 4.
    const char* at = letter ? std::strchr(mediumIDList, letter) : nullptr;
    return at ? static_cast<int>(at - mediumIDList) : 0;
}

// Maps a code such as OHL to its table row: O starts at 5 and L adds 3, giving 8. Hit rows are
// packed for pairs whose first medium is not above the second: M takes 0 to 3, I 4 to 6, O 7 to 8.
// A reversed pair would land in another pair's row, so IHM gives 3, the row of MHL. Attacks keep
// their direction and start at 9 for M and 13 otherwise.
int zCSoundManager::GetCollSndTableIndex(const zSTRING& combination) {
    const char first = combination[0];
    const int second = GetMediumIndex(combination[2]);
    if (combination[1] == 'H') {
        const int m = GetMediumIndex(first);
        return (m == 1 ? 3 : m == 2 ? 5 : 0) + second;
    }
    return (first == 'M' ? 9 : 13) + second;
}

// Returns the two-character code of a material from the list of a media pair, or an empty string
// if there is none. The binary search needs the lists sorted by id.
zSTRING zCSoundManager::SearchMediumTypeIDList(int id, int index) const {
    auto it = std::lower_bound(mediumTypes.begin(), mediumTypes.end(), id,
                               [](const zCMediumType& t, int v) { return t.id < v; });
    if (it == mediumTypes.end() || it->id != id || index < 0) return zSTRING();
    // Each code takes two characters and a separator. Index 2 starts at 6 and needs a list of at
    // least 8 characters. The wide type keeps a huge index from overflowing before the length
    // test.
    const long long pos = static_cast<long long>(index) * 3;
    if (pos + 2 > it->list.Length()) return zSTRING();
    return it->list.Copied(static_cast<unsigned>(pos), 2);
}

void zCSoundManager::DebugMessage(const zSTRING& text) const {
    if (debugMode) zERR_MESSAGE(1, 0, "D: SoundMan: " + text);
}

// Estimates the speed without a square root, from the largest component and a share of the other
// two, then scales and clamps it to 0.6 to 1. A velocity of (160, 0, 0) gives 150 * 0.005 = 0.75;
// with one component alone, the floor holds up to 128.
float zCSoundManager::HitVolume(const zVEC3& velocity) {
    float c[3] = {std::fabs(velocity.x), std::fabs(velocity.y), std::fabs(velocity.z)};
    std::sort(c, c + 3);
    const float v = (0.9375f * c[2] + 0.375f * (c[0] + c[1])) * 0.005f;
    return v < 0.6f ? 0.6f : (v > 1.0f ? 1.0f : v);
}

// Uses the same comparison as Find, which its binary search requires. The sort is stable, so among
// equal names Find returns the one the script declares first.
void zCSoundManager::Sort(std::vector<zCSoundEventData*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const zCSoundEventData* a, const zCSoundEventData* b) {
        return CompareNames(a->name, b->name) < 0;
    });
}

zCSoundManager::zCSoundEventData* zCSoundManager::Find(const std::vector<zCSoundEventData*>& list,
                                                       const zSTRING& name) {
    auto it =
        std::lower_bound(list.begin(), list.end(), name, [](const zCSoundEventData* e, const zSTRING& n) {
            return CompareNames(e->name, n) < 0;
        });
    return (it != list.end() && CompareNames((*it)->name, name) == 0) ? *it : nullptr;
}

void zCSoundManager::Init() {
    Clear();
    debugMode = 0;
    zCParser* parser = zsound ? zsound->GetSFXParser() : nullptr;
    // Without a script the tables stay empty and the Start calls find nothing to play.
    if (!parser) return;
    int counted = 0;
    zCPar_SymbolTable& symbols = parser->GetSymbolTable();
    for (int i = 0; i < symbols.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symbols.GetSymbol(i);
        if (!sym) continue;
        const zSTRING& name = sym->name;
        const zSTRING rest = AfterFirstUnderscore(name);
        const int type = sym->GetType();
        const bool instance = type == zPAR_TYPE_INSTANCE;
        if (name.Contains("CS_")) {
            // Five characters, as in CS_MH, mark a material code list. The two letters become its
            // id and the string its codes.
            if (type == zPAR_TYPE_STRING && sym->HasFlag(zPAR_FLAG_CONST) && name.Length() == 5) {
                zSTRING value;
                sym->GetValue(value, 0);
                mediumTypes.push_back({MediumTypeID(rest[0], rest[1]), value});
                continue;
            }
            if (!instance) continue;
            // Counts matching instances, including those that the checks below leave out of the
            // table.
            ++counted;
            // the level never hits first: no entry
            if (rest[0] == 'L' && rest[1] == 'H') continue;
            const int index = GetCollSndTableIndex(rest);
            if (index < 0 || index >= kNumTableEntries) continue;
            // Six characters, as in CS_MHM, name the default of a row. Twelve, as in CS_MHM_AB_CD,
            // name one material pair and are stored as AB_CD, since the row already stands for the
            // rest.
            if (name.Length() == 6) {
                table[index].defaultEvent.name = name;
            } else if (name.Length() == 12) {
                auto* e = new zCSoundEventData;
                e->name = AfterFirstUnderscore(rest);
                table[index].events.push_back(e);
            }
        } else if (instance && name.Contains("SS_")) {
            ++counted;
            auto* e = new zCSoundEventData;
            e->name = name;
            slideSounds.push_back(e);
        } else if (instance && name.Contains("DS_")) {
            ++counted;
            auto* e = new zCSoundEventData;
            e->name = name;
            destructionSounds.push_back(e);
        }
    }
    // All lists are sorted after the scan, because the script may declare its symbols in any
    // order.
    for (zCTableEntry& entry : table)
        Sort(entry.events);
    std::stable_sort(mediumTypes.begin(), mediumTypes.end(),
                     [](const zCMediumType& a, const zCMediumType& b) { return a.id < b.id; });
    Sort(slideSounds);
    Sort(destructionSounds);
    zERR_MESSAGE(1, 0, "D: zCSoundManager: script sounds registered: " + zSTRING(counted));
}

// Loads the effect on first use and answers 1 if the event has one. After a failure the pointer
// stays null, so the next call tries again. The full script name is passed in because table events
// store just their material pair.
int zCSoundManager::LoadEvent(zCSoundEventData& event, const zSTRING& loadName) {
    if (!event.sfx && zsound && !loadName.IsEmpty()) {
        event.sfx = zsound->LoadSoundFXScript(loadName);
        if (event.sfx) {
            event.emitter = nullptr;
            if (zCParser* parser = zsound->GetSFXParser()) {
                // the instance's particle effect, read into a scratch frame
                zCSndFrame frame;
                // The script instance writes its values into the local frame, from which only the
                // effect name is needed.
                if (parser->CreateInstance(loadName, &frame, "C_SFX") && !frame.script.pfxName.IsEmpty()) {
                    // named as the particle script names its presets: no extension, upper case
                    zSTRING pfx = frame.script.pfxName;
                    const int dot = pfx.Search(".");
                    if (dot >= 0) pfx = pfx.Copied(0, static_cast<unsigned long>(dot));
                    event.emitter = zCParticleFX::SearchParticleEmitter(pfx.Upper());
                }
            }
        }
    }
    return event.sfx ? 1 : 0;
}

// Finds the event for two materials. For M, H, L it takes the first code from list MH and the
// second from list HL, giving a pair such as AB_CD. Without an exact match the row's default is
// used. The result is never null, but its effect can be, so callers test sfx.
zCSoundManager::zCSoundEventData* zCSoundManager::PairEvent(int index, char letter1, char eventLetter,
                                                            char letter2, int material1, int material2,
                                                            zSTRING& prefix, zSTRING& pair) {
    const zSTRING code1 = SearchMediumTypeIDList(MediumTypeID(letter1, eventLetter), material1);
    const zSTRING code2 = SearchMediumTypeIDList(MediumTypeID(eventLetter, letter2), material2);
    pair = code1 + "_" + code2;
    prefix = zSTRING("CS_") + letter1 + eventLetter + letter2 + "_";
    zCTableEntry& entry = table[index];
    if (zCSoundEventData* e = Find(entry.events, pair)) {
        LoadEvent(*e, prefix + pair);
        return e;
    }
    LoadEvent(entry.defaultEvent, entry.defaultEvent.name);
    return &entry.defaultEvent;
}

// Plays an already loaded event at the vob; 0 means that nothing was started.
zTSoundHandle zCSoundManager::Play(zCSoundEventData& event, zCVob* vob, int slot, float volume) {
    if (!event.sfx || !zsound) return 0;
    zCSoundSystem::zTSound3DParams params;
    params.SetDefaults();
    params.obstruction = 0;
    params.volume = volume;
    params.radius = 2500.0f;
    params.loopMode = 0;
    params.coneAngle = 0;
    params.reverbLevel = 1.0f;
    params.ambient = 0;
    params.pitchOffset = -999999.0f;
    return zsound->PlaySound3D(event.sfx, vob, slot, &params);
}

// Places a particle effect in the vob's world as a vob of its own. The vob must not be null; a
// missing emitter or world ends the call without an effect.
void zCSoundManager::SpawnEffect(zCParticleEmitter* emitter, zCVob* vob, const zVEC3& place,
                                 const zTBBox3D* sizeBox) {
    zCWorld* world = vob->GetHomeWorld();
    if (!emitter || !world) return;
    auto* pfx = new zCParticleFX;
    auto* fx = new zCVob;
    // The helper vob takes no part in collisions, so it cannot set off further hits, and it is
    // kept out of saved worlds.
    fx->SetCollDetStat(0);
    fx->SetCollDetDyn(0);
    fx->dontWriteIntoArchive = 1;
    fx->SetPositionWorld(place);
    fx->SetVisual(pfx);
    // the sizes go on the effect's own copy: the preset is shared by every hit
    pfx->SetEmitter(emitter, sizeBox ? 1 : 0);
    if (sizeBox) {
        zCParticleEmitter* own = pfx->GetEmitter();
        const zVEC3 extent = sizeBox->maxs - sizeBox->mins;
        own->shapeDimVec.x = 0.4f * extent.x;
        own->shapeDimVec.z = 0.4f * extent.z;
        // The rate follows the floor area, within 8 to 64. A box of 50 by 50 gives a shape of 20
        // by 20 and a rate of 400 * 0.04 = 16. This has to be set before the particles are
        // created.
        const float pps = own->shapeDimVec.x * own->shapeDimVec.z * 0.04f;
        own->rateValue = pps < 8.0f ? 8.0f : (pps > 64.0f ? 64.0f : pps);
    }
    pfx->CreateParticles();
    world->AddVob(fx);
    // Gives up the references held here, only after the vob has its visual and the world has the
    // vob.
    pfx->Release();
    fx->Release();
}

void zCSoundManager::StartHitSound(zCVob* vob, int medium1, int medium2, int material1, int material2,
                                   const zCCollisionReport* report) {
    if (!vob || !vob->GetHomeWorld()) return;
    // A hit has no direction in the table, so the smaller medium goes first, and the materials
    // move with their media. Media 3 and 0 become 0 and 3, which is row 3.
    if (medium1 > medium2) {
        std::swap(medium1, medium2);
        std::swap(material1, material2);
    }
    const int index = (medium1 == zSND_MAN_MEDIUM_ITEM     ? 3
                       : medium1 == zSND_MAN_MEDIUM_OBJECT ? 5
                                                           : 0) +
                      medium2;
    if (index < 0 || index >= kNumTableEntries) return;
    zSTRING prefix, pair;
    zCSoundEventData* event =
        PairEvent(index, Letter(medium1), 'H', Letter(medium2), material1, material2, prefix, pair);

    zVEC3 place = vob->GetPositionWorld();
    zTBBox3D box = vob->GetBBox3DWorld();
    if (report && (report->object0 || report->object1)) {
        zCCollisionObject* other = report->object1;
        // Picks the collision partner, whichever side of the report the vob is on. It can be null,
        // and then only the vob's own speed counts.
        if (report->object1 && report->object1->GetClientVob() == vob) other = report->object0;
        if (other && other->GetCollObjClass() == &zCCollObjectLevelPolys::s_oCollObjClass) {
            // Against level polygons only the vob can be moving, so its speed alone decides
            // whether the hit is heard.
            if (vob->GetVelocity().Length2() < kMinSpeed2) return;
            place = box.GetCenter();
        } else {
            zCVob* otherVob = other ? other->GetClientVob() : nullptr;
            const float s1 = vob->GetVelocity().Length2();
            const float s2 = otherVob ? otherVob->GetVelocity().Length2() : 0.0f;
            // Between two objects one fast partner is enough: speeds of 50 and 90 give 2500 and
            // 8100, and the hit plays. Without a report no speed is tested.
            if (s1 < kMinSpeed2 && s2 < kMinSpeed2) return;
            place = report->contactPoint;
            // The smaller of the two boxes sizes the particles, so a small item striking a large
            // object does not cover it in dust.
            if (otherVob && otherVob->GetBBox3DWorld().GetVolume() < box.GetVolume())
                box = otherVob->GetBBox3DWorld();
        }
    }
    if (event->sfx) {
        // The event keeps this effect for later hits, so it is exempted from being cached out.
        event->sfx->SetCanBeCachedOut(0);
        // The volume comes from this vob's velocity, so one at rest that is struck by a fast
        // partner plays at the floor of 0.6.
        Play(*event, vob, kSlotHit, HitVolume(vob->GetVelocity()));
    }
    if (event->emitter) SpawnEffect(event->emitter, vob, place, &box);
    if (debugMode)
        DebugMessage("startHitSound: " + prefix + ", " + pair +
                     ", soundName: " + (event->sfx ? event->sfx->GetObjectName() : zSTRING("%")) + "(" +
                     zSTRING(material1) + "," + zSTRING(material2) + ")");
}

// Attacks keep attacker and target in order: item against model is row 13 + 0. They play at full
// volume, without a speed test or particles.
void zCSoundManager::StartAttackSound(zCVob* vob, int attackerMedium, int targetMedium, int material1,
                                      int material2) {
    int base;
    if (attackerMedium == zSND_MAN_MEDIUM_MODEL)
        base = 9;
    else if (attackerMedium == zSND_MAN_MEDIUM_ITEM)
        base = 13;
    else
        return;
    const int index = base + targetMedium;
    // The target is tested by itself, because the base would hide a negative value: 9 - 1 is 8, a
    // valid row that belongs to a hit.
    if (!vob || targetMedium < 0 || index >= kNumTableEntries) return;
    zSTRING prefix, pair;
    zCSoundEventData* event = PairEvent(index, Letter(attackerMedium), 'A', Letter(targetMedium), material1,
                                        material2, prefix, pair);
    if (event->sfx) {
        event->sfx->SetCanBeCachedOut(0);
        Play(*event, vob, kSlotHit, 1.0f);
    }
    DebugMessage("startAttackSound: " + prefix + ", " + pair +
                 ", soundName: " + (event->sfx ? event->sfx->GetObjectName() : zSTRING("%")) + "(" +
                 zSTRING(material1) + "," + zSTRING(material2) + ")");
}

// Looks for one exact name such as SS_AB, with the code taken from list HL; there is no default to
// fall back on. The handle lets the caller follow or stop the sound.
zTSoundHandle zCSoundManager::StartSlideSound(zCVob* vob, int material) {
    const zSTRING name = "SS_" + SearchMediumTypeIDList(MediumTypeID('H', 'L'), material);
    zCSoundEventData* event = Find(slideSounds, name);
    // The load comes last in the test, so it runs only for an event that was found, and sfx is
    // certain to be set below.
    if (!vob || !event || !LoadEvent(*event, event->name)) return 0;
    event->sfx->SetCanBeCachedOut(0);
    return Play(*event, vob, kSlotSlide, 1.0f);
}

void zCSoundManager::StartDestructionSound(zCVob* vob, int material) {
    if (!vob) return;
    const zSTRING name = "DS_" + SearchMediumTypeIDList(MediumTypeID('H', 'O'), material);
    zCSoundEventData* event = Find(destructionSounds, name);
    if (!event) return;
    if (LoadEvent(*event, event->name)) Play(*event, vob, kSlotDestruction, 1.0f);
    // No box is passed, so the emitter is used with its own sizes and rate.
    if (event->emitter) SpawnEffect(event->emitter, vob, vob->GetPositionWorld(), nullptr);
}

zSTRING zSoundMan_ToggleDebug() {
    // The cast gives null both when no manager is installed and when another implementation is, so
    // one test covers both.
    auto* man = dynamic_cast<zCSoundManager*>(zsndMan);
    if (!man) return "no sound manager";
    man->SetDebugMode(!man->GetDebugMode());
    return man->GetDebugMode() ? "sound manager debug on" : "sound manager debug off";
}
