#pragma once
// The model script's statements as the text parser and the compiled reader both hand them to
// one builder, so a prototype built from the text and one built from its compiled twin are the
// same. Main thread only: the parser state below is module-level (one load at a time).

#include "engine/model/zModel.h"
#include "engine/model/zModel_Internal.h"

#include <vector>

class zCFileBIN;

namespace zmds {

// Chunk identifiers of the compiled model script.
enum : std::uint16_t {
    kChunkHeader = 0xF000,
    kChunkSource = 0xF100,
    kChunkModel = 0xF200,
    kChunkModelEnd = 0xF2FF,
    kChunkMeshAndTree = 0xF300,
    kChunkRegisterMesh = 0xF400,
    kChunkAniEnum = 0xF500,
    kChunkAniMaxFps = 0xF510,
    kChunkAni = 0xF520,
    kChunkAniAlias = 0xF530,
    kChunkAniBlend = 0xF540,
    kChunkAniSync = 0xF550,
    kChunkAniBatch = 0xF560, // line name, i32 count (1..4), count lines
    kChunkAniComb = 0xF570,
    kChunkAniDisable = 0xF580,
    kChunkModelTag = 0xF590,
    kChunkEventBlock = 0xF5A0,
    kChunkEventSfx = 0xF5A1,
    kChunkEventSfxGrnd = 0xF5A2,
    kChunkEventTag = 0xF5A3,
    kChunkEventPfx = 0xF5A4,
    kChunkEventPfxStop = 0xF5A5,
    kChunkEventPfxGrnd = 0xF5A6,
    kChunkEventSetMesh = 0xF5A7,
    kChunkEventSwapMesh = 0xF5A8,
    kChunkEventMMStartAni = 0xF5A9,
    kChunkEventCamTremor = 0xF5AA,
    kChunkEventBlockEnd = 0xF5AF,
    kChunkAniEnumEnd = 0xF5FF,
    kChunkEnd = 0xFFFF
};

struct AniLine {
    zSTRING name;
    int layer = 0;
    zSTRING next;
    float blendIn = 0, blendOut = 0;
    zSTRING flags;
    zSTRING asc;
    zSTRING dir;
    int first = 0, last = 0;
    float fps = 25, speed = 0, cvs = 1;
};

// ANIALIAS, ANIBLEND, ANISYNC, ANICOMB and ANIDISABLE: the fields each one has.
struct DerivedLine {
    zTMdl_AniType type = zMDL_ANI_TYPE_ALIAS;
    zSTRING name;
    int layer = 0;
    zSTRING next;
    float blendIn = 0, blendOut = 0;
    zSTRING flags;
    zSTRING alias; // aliased animation, or the combination's base name
    zSTRING dir;
    int count = 0; // combinations only
};

// One event line, frame as written (unmapped).
struct EventLine {
    int type = zMDL_EVENT_TAG;
    int frame = 0;
    zSTRING tag;
    zSTRING str[4];
    zSTRING resource; // sound or emitter name
    zSTRING line;     // the script line, for messages (not stored)
    float value[4] = {0, 0, 0, 0};
};

// Chunk id of an event type (0 for types the script does not produce).
std::uint16_t EventChunkId(int type);
// Writes the event's chunk (fields as the compiled format lays them out).
void WriteEvent(zCFileBIN& f, const EventLine& e);

// Module-level parser state shared by the text parser, the compiled reader and the loader.
struct ParserState {
    zSTRING scriptDir;
    zCArray<zSTRING> registeredMeshes;
};
ParserState& State();

// Builds the prototype from statements. Every error that refuses the model goes through Fail:
// logged, and the load then ends with 0.
class Builder {
public:
    Builder(zCModelPrototype* proto, bool fromCompiled) : proto(proto), compiled(fromCompiled) {}

    bool Failed() const { return failed; }
    void Fail(const zSTRING& message);

    // MESHANDTREE: 1 unless a compiled hierarchy loaded and its mesh library did not (which
    // makes a compiled script invalid), or the hierarchy could not be imported (failed).
    int MeshAndTree(int noMesh, const zSTRING& baseName);
    void RegisterMesh(const zSTRING& ascName);

    void BeginAniEnum(int noMesh);
    void EndAniEnum();
    void MaxFps(float fps) { maxFps = fps; }
    float GetMaxFps() const { return maxFps; }
    // A compiled animation serves the line only when it was made for the same definition.
    void Ani(const AniLine& a);
    void Derived(const DerivedLine& d);
    void Batch(const zSTRING& name, const std::vector<zSTRING>& anis);
    void ModelTag(const zSTRING& tag, const zSTRING* strings);
    // An event block of count events for the last animation, filled from lines (count may
    // exceed lines.size(): the rest stay zero). Faults for an alias.
    void Events(const std::vector<EventLine>& lines, int count);
    zCModelAni* LastAni() const { return lastAni; }

    static constexpr int kMaxEventLines = zCModelAni::kMaxEvents;

private:
    zCModelAni* NewAni(const zSTRING& name, zTMdl_AniType type);
    const char* Prefix() const { return compiled ? "N: MSB: " : "D: MDL: "; }

    zCModelPrototype* proto;
    bool compiled;
    bool failed = false;
    int noMesh = 0;
    float maxFps = 25;
    zCModelAni* lastAni = nullptr;
    int firstFrame = 0;
    float fpsBeforeSpeed = 0;
    bool meshLibLoaded = false;
    int numMAN = 0;
    float fpsMin = 999, fpsMax = -999, fpsSum = 0;
};

} // namespace zmds
