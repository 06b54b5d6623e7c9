// The model script's statements applied to the prototype: the skeleton and its meshes, the
// animations (found compiled or imported from their ASCII export), derived animations, model
// tags and animation events with their frame mapping.

#include "engine/model/zModelScript_Internal.h"

#include "engine/mesh/zFile3d.h"
#include "engine/model/zModelImportASC.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

using namespace zmodel_detail;

namespace zmds {

// Applies the statements of a model script to one prototype, whether they come from the text or
// from the compiled script; the compiled flag selects paths, file extensions and messages.
// MeshAndTree supplies the skeleton that the animations need, BeginAniEnum resets the counters,
// and EndAniEnum logs them and drops borrowed meshes. Ani, Derived and Batch leave their result in
// lastAni, which Events then fills, using the firstFrame and fpsBeforeSpeed that Ani recorded.
// Links between animations stay names here. The parser state is one static object shared by all
// callers, so two scripts cannot be parsed at the same time.
ParserState& State() {
    static ParserState s;
    return s;
}

// Returns 0 for a type that has no chunk; WriteEvent takes that as the sign to write nothing.
std::uint16_t EventChunkId(int type) {
    switch (type) {
    case zMDL_EVENT_TAG:
        return kChunkEventTag;
    case zMDL_EVENT_SOUND:
        return kChunkEventSfx;
    case zMDL_EVENT_SOUND_GRND:
        return kChunkEventSfxGrnd;
    case zMDL_EVENT_SWAPMESH:
        return kChunkEventSwapMesh;
    case zMDL_EVENT_PFX:
        return kChunkEventPfx;
    case zMDL_EVENT_PFX_GRND:
        return kChunkEventPfxGrnd;
    case zMDL_EVENT_PFX_STOP:
        return kChunkEventPfxStop;
    case zMDL_EVENT_SETMESH:
        return kChunkEventSetMesh;
    case zMDL_EVENT_MM_STARTANI:
        return kChunkEventMMStartAni;
    case zMDL_EVENT_CAM_TREMOR:
        return kChunkEventCamTremor;
    default:
        return 0;
    }
}

void WriteEvent(zCFileBIN& f, const EventLine& e) {
    const std::uint16_t id = EventChunkId(e.type);
    if (!id) return;
    f.BinStartChunk(id);
    // The frame goes out as the script line gave it, not as Events maps it, so the mapping has to
    // be done again when the compiled script is read.
    f.BinWriteInt(e.frame);
    switch (e.type) {
    case zMDL_EVENT_SOUND:
    case zMDL_EVENT_SOUND_GRND:
        f.BinWriteString(e.resource), f.BinWriteFloat(e.value[0]), f.BinWriteFloat(e.value[1]);
        break;
    case zMDL_EVENT_TAG:
        f.BinWriteString(e.tag);
        for (const zSTRING& s : e.str)
            f.BinWriteString(s);
        break;
    case zMDL_EVENT_PFX:
        f.BinWriteFloat(e.value[0]), f.BinWriteString(e.resource), f.BinWriteString(e.str[0]);
        f.BinWriteFloat(e.value[1]);
        break;
    case zMDL_EVENT_PFX_STOP:
        f.BinWriteFloat(e.value[0]);
        break;
    case zMDL_EVENT_SETMESH:
        f.BinWriteString(e.str[0]);
        break;
    case zMDL_EVENT_SWAPMESH:
        f.BinWriteString(e.str[0]), f.BinWriteString(e.str[1]);
        break;
    case zMDL_EVENT_MM_STARTANI:
        f.BinWriteString(e.str[0]), f.BinWriteString(e.str[1]);
        f.BinWriteFloat(e.value[0]), f.BinWriteFloat(e.value[1]);
        break;
    case zMDL_EVENT_CAM_TREMOR:
        for (float v : e.value)
            f.BinWriteFloat(v);
        break;
    default:
        break;
    }
}

// Logs and raises the flag but does not leave the caller, so each caller has to return by itself.
void Builder::Fail(const zSTRING& message) {
    zerr.Fault(message);
    failed = true;
}

// Takes the compiled hierarchy if it loads, else imports the ASCII source and writes the compiled
// files anew. Returns 0 when neither gives a usable skeleton.
int Builder::MeshAndTree(int noMeshFlag, const zSTRING& baseName) {
    noMesh = noMeshFlag;
    // Set before anything is loaded or saved: the search below looks for this name, and SaveMDH
    // stamps the file with it.
    proto->hierarchySourceASC = baseName + ".ASC";
    const char* mdh = compiled ? ".MDH" : ".mdh";
    const char* mdm = compiled ? ".MDM" : ".mdm";
    if (proto->LoadMDH(proto->modelProtoName + mdh)) {
        if (noMesh) return 1;
        const int ok = zCModelMeshLib::LoadMDM(baseName + mdm, proto, nullptr, nullptr);
        // From the compiled script a mesh library that does not load makes the whole step fail;
        // from the text the hierarchy alone is enough.
        return compiled ? ok : 1;
    }
    // a compiled hierarchy refused after its nodes were read leaves them behind
    for (zCModelNode* n : proto->nodeList)
        delete n;
    proto->nodeList.EmptyList();
    while (proto->meshTree.firstChild)
        delete proto->meshTree.firstChild;
    // Soft skins address nodes by their index in nodeList, so they must not outlive the list
    // emptied above.
    proto->ReleaseMeshSoftSkinList();
    zERR_MESSAGE(5, 0, zSTRING("D: MDL: Parsing Model Hierarchy \"") + proto->hierarchySourceASC + "\"");
    zPATH path;
    if (path.SearchFile(Upper(FilePart(proto->hierarchySourceASC)), DirString(DIR_ANIMS), true) != 0) {
        Fail("D: MDL: model hierarchy not found: " + proto->hierarchySourceASC);
        return 0;
    }
    // Only mesh and tree are requested from the import, so no animation is expected back in this
    // pointer.
    zCModelAni* ani = nullptr;
    if (!zCModelImportASC::Load3DSMAXAsc(proto, ani, path.GetPath(), zSTRING(), 0, 0,
                                         zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE,
                                         -1)) {
        Fail("D: MDL: model hierarchy could not be imported: " + path.GetPath());
        return 0;
    }
    proto->SaveMDH();
    if (!noMesh) {
        auto* lib = new zCModelMeshLib;
        lib->BuildFromModel(proto);
        lib->SetObjectName(Upper(baseName)); // the library goes by the hierarchy file's name
        lib->SaveMDM(proto);
        lib->Release();
    }
    return 1;
}

void Builder::RegisterMesh(const zSTRING& ascName) {
    // The names gather in the shared parser state, not in the prototype, and only while mesh
    // conversion is switched on.
    if (zCModelPrototype::s_autoConvertMeshes) State().registeredMeshes.InsertEnd(ascName);
}

void Builder::BeginAniEnum(int noMeshFlag) {
    noMesh = noMeshFlag;
    maxFps = 25;
    lastAni = nullptr;
    firstFrame = 0;
    fpsBeforeSpeed = 0;
    meshLibLoaded = false;
    numMAN = 0;
    // Minimum and maximum start crossed over, so the first animation with a rate between them sets
    // both.
    fpsMin = 999, fpsMax = -999, fpsSum = 0;
}

void Builder::EndAniEnum() {
    // With noMesh set, meshes were loaded only to measure the boxes of converted animations, so
    // they go once the last one is done.
    if (meshLibLoaded && noMesh) proto->ReleaseMeshes();
    char line[160];
    std::snprintf(line, sizeof line, "%snumAnis: %d, numMAN: %d", Prefix(), proto->protoAnis.GetNum(),
                  numMAN);
    zERR_MESSAGE(5, 0, zSTRING(line));
    std::snprintf(line, sizeof line, "%sfpsRates min, max, avg: %.4g, %.4g, %.4g", Prefix(), double(fpsMin),
                  double(fpsMax), numMAN ? double(fpsSum / float(numMAN)) : 0.0);
    zERR_MESSAGE(5, 0, zSTRING(line));
}

zCModelAni* Builder::NewAni(const zSTRING& name, zTMdl_AniType type) {
    // Looked up before the allocation, so a duplicate name costs no object. On success the
    // animation is already in the prototype.
    if (proto->SearchAni(name)) {
        Fail("D: zModel(zCModelPrototype::AddAni): ani already defined: " + name);
        return nullptr;
    }
    auto* ani = new zCModelAni;
    ani->aniName = name;
    ani->aniType = type;
    if (!proto->AddAni(ani)) {
        Fail("D: zModel(zCModelPrototype::AddAni): ani already defined: " + name);
        return nullptr;
    }
    return ani;
}

namespace {
// Turns blend times into speeds: 0.25 gives 4 for blending in and -4 for blending out. A time of 0
// would divide by zero and becomes the largest speed instead.
void SetBlend(zCModelAni* ani, float in, float out) {
    ani->blendInSpeed = in == 0 ? FLT_MAX : 1.0f / in;
    ani->blendOutSpeed = out == 0 ? -FLT_MAX : -1.0f / out;
}
// What a compiled animation is made from: the same for a line read from the text and from
// the compiled script, so either finds the animation the other wrote, and a line of the same
// name but other file or frames never takes it.
zSTRING Definition(const AniLine& a) {
    char rates[64];
    // Nine significant digits tell any two floats apart, so a changed rate or speed gives another
    // key and forces a new conversion. Layer, blending and flags are left out because Ani sets
    // them from the line each time.
    std::snprintf(rates, sizeof rates, " FPS:%.9g SPD:%.9g", double(a.fps), double(a.speed));
    return "ANI " + a.name + " " + a.asc + " " + zSTRING(a.first) + " " + zSTRING(a.last) + rates;
}
// Only the first letter counts, and it must be a capital R; an empty word gives 0.
int Direction(const zSTRING& word) {
    return !word.IsEmpty() && word[0] == 'R' ? 1 : 0;
}
zSTRING WithoutExtension(const zSTRING& name) {
    zSTRING s = name;
    s.Delete(".", zSTR_FROM);
    return s;
}
} // namespace

void Builder::Ani(const AniLine& a) {
    const zSTRING key = Definition(a);
    // Stays null until the animation is complete, so events that follow a refused line find
    // nothing to attach to.
    lastAni = nullptr;
    firstFrame = a.first;
    // A range of 10 to 5 is refused, while a last frame of -1 passes whatever the first frame is.
    if (a.last < a.first && a.last != -1) {
        Fail("D: MDL: lastFrame is less than firstFrame");
        return;
    }
    if (proto->SearchAni(a.name)) {
        Fail("D: zModel(zCModelPrototype::AddAni): ani already defined: " + a.name);
        return;
    }
    const zSTRING ascPath = compiled ? a.asc : State().scriptDir + a.asc;
    auto* ani = new zCModelAni;
    const int found = ani->LoadMAN(a.name + (compiled ? ".MAN" : ".man"), proto, key);
    ++numMAN;
    bool converted = false;
    if (found) {
        ani->aniName = a.name;
        // the file it was made from, as the import names it
        if (ani->ascName.IsEmpty()) ani->ascName = Upper(FilePart(a.asc));
        if (!proto->AddAni(ani)) {
            Fail("D: zModel(zCModelPrototype::AddAni): ani already defined: " + a.name);
            return;
        }
    } else {
        // The import gets a null pointer instead of the object that failed to load. If it is still
        // null afterwards, the line ends without an animation.
        ani->Release();
        ani = nullptr;
        zERR_MESSAGE(5, 0, zSTRING(Prefix()) + "Parsing Ani \"" + a.name + "\" from \"" + ascPath + "\"");
        zCModelImportASC::Load3DSMAXAsc(proto, ani, ascPath, a.name, a.first, a.last,
                                        zCModelImportASC::zASC_READ_ANI, a.fps);
        zERR_MESSAGE(5, 0, zSTRING(Prefix()) + "... parsing finished.");
        converted = true;
    }
    if (!ani) return;
    ani->aniName = a.name;
    ani->layer = a.layer;
    ani->nextAniName = a.next;
    SetBlend(ani, a.blendIn, a.blendOut);
    // Flags from the compiled file are dropped so that the script line decides. The flags worked
    // out from the motion must therefore be added after this point.
    ani->flags = 0;
    ani->SetFlags(a.flags);
    ani->aniDir = Direction(a.dir);
    ani->collisionVolumeScale = a.cvs;
    // The rate the import gives before the speed correction, for the event frames: a compiled
    // animation holds the corrected rate, so it is found from the source rate and the limit
    // (as the import resamples) on both roads.
    fpsBeforeSpeed =
        ani->numFrames > 1 && a.fps > 0 && a.fps < ani->fpsRateSource ? a.fps : ani->fpsRateSource;
    // With a source rate of 25, an import at 10 and a speed of 50 the rate becomes 10 * (50 / 25)
    // = 20. Done on conversion only: a compiled animation holds 20 already and would end at 40.
    if (converted && a.speed != 0 && ani->fpsRateSource != 0)
        ani->fpsRate = ani->fpsRate * (a.speed / ani->fpsRateSource);
    ani->CalcInPlaceFlag();
    if (ani->rootNodeIndex >= 0 && ani->rootNodeIndex < ani->numNodes && ani->numFrames > 0) {
        const zVEC3 d =
            ani->GetTrans(ani->numFrames - 1, ani->rootNodeIndex) - ani->GetTrans(0, ani->rootNodeIndex);
        // Compares the root's place in the last and first frame. A shift of (0.3, 0, 0.4) has
        // length 0.5 and sets the flag; a single frame has no shift and sets it too.
        if (d.Length() < 1.0f) ani->flags |= zMDL_ANIFLAG_ROOTRETURNS;
    }
    if (converted) {
        // CalcAniBBox needs meshes, which a noMesh model has not loaded. They are fetched at the
        // first conversion, so a model whose animations are all compiled is spared the cost.
        if (!meshLibLoaded && noMesh) {
            zCModelMeshLib::LoadMDM(WithoutExtension(proto->hierarchySourceASC) +
                                        (compiled ? ".MDM" : ".mdm"),
                                    proto, nullptr, nullptr);
            // Set even if the library did not load, so the attempt is not repeated for each
            // animation.
            meshLibLoaded = true;
        }
        proto->CalcAniBBox(ani);
        // Comes last because the corrected rate, the flags and the box have to be final before the
        // animation is stored.
        ani->SaveMAN(proto, key);
    }
    fpsMin = std::min(fpsMin, ani->fpsRate);
    fpsMax = std::max(fpsMax, ani->fpsRate);
    fpsSum += ani->fpsRate;
    lastAni = ani;
}

void Builder::Derived(const DerivedLine& d) {
    lastAni = nullptr;
    if (d.type != zMDL_ANI_TYPE_ALIAS) firstFrame = 0;
    // Names given here may belong to animations that appear later in the script, since
    // ResolveReferences looks them up after the list is complete.
    zCModelAni* ani = NewAni(d.name, d.type);
    if (!ani) return;
    switch (d.type) {
    case zMDL_ANI_TYPE_ALIAS:
    case zMDL_ANI_TYPE_COMB:
        ani->layer = d.layer;
        ani->nextAniName = d.next;
        SetBlend(ani, d.blendIn, d.blendOut);
        ani->SetFlags(d.flags);
        if (d.type == zMDL_ANI_TYPE_ALIAS) {
            ani->aliasName = d.alias;
            ani->aniDir = Direction(d.dir);
        } else {
            // The count is appended to the name: RUN with 9 gives RUN9.
            ani->aliasName = d.alias + zSTRING(d.count);
        }
        break;
    case zMDL_ANI_TYPE_BLEND:
        SetBlend(ani, d.blendIn, d.blendOut);
        ani->nextAniName = d.next;
        break;
    case zMDL_ANI_TYPE_SYNC:
        ani->nextAniName = d.next;
        break;
    default:
        break;
    }
    lastAni = ani;
}

void Builder::Batch(const zSTRING& name, const std::vector<zSTRING>& anis) {
    lastAni = nullptr;
    firstFrame = 0;
    if (anis.empty()) {
        Fail("D: zModel(zCModelPrototype::ReadAniEnum): aniBatch without anis !");
        return;
    }
    // An event record is used with four strings, and one record has to hold the whole batch.
    if (anis.size() > 4) {
        Fail("D: zModel(zCModelPrototype::ReadAniEnum): more than 4 anis in aniBatch !");
        return;
    }
    zCModelAni* ani = NewAni(name, zMDL_ANI_TYPE_BATCH);
    if (!ani) return;
    ani->aniEvents = new zCModelAniEvent[1];
    ani->numAniEvents = 1;
    for (std::size_t i = 0; i < anis.size(); ++i)
        ani->aniEvents[0].string[i] = anis[i];
    // Here frameNr carries the number of names, not a frame: three animations fill string[0] to
    // string[2] and give 3.
    ani->aniEvents[0].frameNr = int(anis.size());
    lastAni = ani;
}

// The caller must pass at least four strings, as all four are copied without a count.
void Builder::ModelTag(const zSTRING& tag, const zSTRING* strings) {
    firstFrame = 0;
    auto* ev = new zCModelAniEvent;
    ev->aniEventType = zMDL_EVENT_TAG;
    ev->tagString = tag;
    for (int i = 0; i < 4; ++i)
        ev->string[i] = strings[i];
    proto->modelEvents.InsertEnd(ev);
}

// count is the number of event slots and may exceed the lines given; the slots beyond them keep
// their constructed state.
void Builder::Events(const std::vector<EventLine>& lines, int count) {
    zCModelAni* ani = lastAni;
    if (!ani) return;
    if (ani->aniType == zMDL_ANI_TYPE_ALIAS) {
        // Logged without setting failed, so the alias merely loses its events and the model can
        // still load.
        zerr.Fault("D: MDL: aniAlias are not allowed to have *aniEvents: " + ani->aniName);
        return;
    }
    if (count <= 0) return;
    if (count > kMaxEventLines || int(lines.size()) > count) {
        Fail(zSTRING(Prefix()) + "more events in animation than it can hold: " + ani->aniName);
        return;
    }
    float scale = 1.0f;
    // Maps source frames to resampled ones. For a source rate of 25 imported at 10 the scale is
    // 0.4, so written frame 30 with first frame 10 becomes (30 - 10) * 0.4 = 8.
    if (ani->fpsRateSource != 0) scale = fpsBeforeSpeed / ani->fpsRateSource;
    if (!std::isfinite(scale)) scale = 1.0f;
    auto* events = new zCModelAniEvent[std::size_t(count)];
    // Held at 0 for an animation without frames, since the clamp below needs an upper bound not
    // less than its lower one.
    const int last = std::max(0, int(ani->numFrames) - 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const EventLine& l = lines[i];
        zCModelAniEvent& e = events[i];
        e.aniEventType = l.type;
        e.tagString = l.tag;
        for (int k = 0; k < 4; ++k)
            e.string[k] = l.str[k];
        e.resourceName = l.resource;
        e.value1 = l.value[0], e.value2 = l.value[1], e.value3 = l.value[2], e.value4 = l.value[3];
        // frames as written count from the animation's first frame; truncated toward zero
        double frame = 0;
        // The first group reads -1 as the end of the animation and maps a written 0 like any other
        // frame, which may turn negative. The other types put 0 and below on frame 0.
        switch (l.type) {
        case zMDL_EVENT_SWAPMESH:
        case zMDL_EVENT_PFX:
        case zMDL_EVENT_PFX_GRND:
        case zMDL_EVENT_PFX_STOP:
            frame = l.frame == -1 ? double(int(ani->numFrames) - 1) * scale
                                  : (double(l.frame) - firstFrame) * scale;
            break;
        default:
            frame = l.frame > 0 ? (double(l.frame) - firstFrame) * scale : 0.0;
            break;
        }
        // Converting a double outside the range of int is undefined, so the value is limited
        // before the cast.
        frame = std::clamp(frame, -2147483647.0, 2147483647.0);
        e.frameNr = int(frame);
        // Only normal animations are held to their own frame range; in one of 20 frames an event
        // at 25 moves to 19. Derived types keep the number as computed.
        if (ani->aniType == zMDL_ANI_TYPE_NORMAL && (e.frameNr < 0 || e.frameNr > last)) {
            if (compiled)
                zerr.Warning("N: MSB: Frame-Number is out of bounds (AniEvents), ani: " + ani->aniName);
            else
                zerr.Warning("D: MDL: Frame-Number is out of bounds, ani: " + ani->aniName +
                             ", line: " + l.line);
            e.frameNr = std::clamp(e.frameNr, 0, last);
        }
    }
    // The old array goes only after the new one is filled. It must come from new[], as the one
    // made in Batch does.
    delete[] ani->aniEvents;
    ani->aniEvents = events;
    ani->numAniEvents = count;
}

} // namespace zmds
