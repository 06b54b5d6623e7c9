// The compiled model script read back: the same statements as the text, from their chunks.
// Any damage (a cut file, a chunk whose fields run past its end, a wrong version, a count out
// of range) makes the file invalid, and the loader parses the text instead.

#include "engine/model/zModelScript.h"
#include "engine/model/zModelScript_Internal.h"

#include "engine/mesh/zFile3d.h"

#include <cmath>
#include <vector>

using namespace zmodel_detail;

namespace zmds {
namespace {

// Frame rates and frame numbers beyond what any animation has: a damaged file, never a model.
constexpr float kMaxRate = 1000.0f;
constexpr std::int32_t kMaxFrame = 0x7FFF;
// isfinite turns away NaN and infinity, and the limit applies to the size of the rate: -1000 and
// 1000 both pass, 1000.5 does not. A negative rate is therefore no reason to refuse the file here.
bool PlausibleRate(float r) {
    return std::isfinite(r) && std::fabs(r) <= kMaxRate;
}
// Both ends are included: -1 and 32767 pass, while -2 or 32768 makes ReadAniEnum refuse the whole
// file.
bool PlausibleFrame(std::int32_t f) {
    return f >= -1 && f <= kMaxFrame;
}

// Reverses EventChunkId by trying each type from 0 up, so there is no second table to keep in
// step. A type numbered above zMDL_EVENT_CAM_TREMOR would not be found until the bound is raised.
// On -1, ReadEvents skips the chunk.
int EventTypeOfChunk(std::uint16_t id) {
    for (int t = 0; t <= zMDL_EVENT_CAM_TREMOR; ++t)
        if (EventChunkId(t) == id) return t;
    return -1;
}

// The chunks form a flat sequence, and Run, ReadModel, ReadAniEnum and ReadEvents take them in
// turn from the same file, each until its own end marker. Statements go to the builder at once, so
// a refusal can come when part of the prototype is already built, and the caller has to clear it.
class MsbReader {
public:
    MsbReader(zCFileBIN& f, zCModelPrototype* proto) : f(f), b(proto, true) {}

    // 1 for a valid file.
    int Run() {
        std::uint16_t id = 0;
        std::int32_t len = 0;
        // Leaving this loop means the chunks ran out before kChunkEnd, which is how a cut file
        // shows itself.
        while (f.BinOpenChunk(id, len)) {
            switch (id) {
            case kChunkHeader: {
                std::int32_t version = 0;
                zSTRING dir;
                I(version), S(dir);
                // The text parser writes this chunk first, so a version mismatch ends the read
                // before any statement of such a file is built. Raising the version is thus enough
                // to have older compiled files replaced from their text.
                if (!Done() || version != zCModelScript::GetMDSFileVersion()) return 0;
                State().scriptDir = dir;
                break;
            }
            case kChunkSource:
                // With automatic conversion off, the source stamp is skipped and the compiled
                // script is used even if its text has changed since. With it on, an unreadable
                // stamp or one that SourceIsNotNewer rejects ends the read with 0.
                if (zCModelPrototype::s_autoConvertAnis) {
                    zDATE date;
                    zSTRING source;
                    if (!f.BinReadSrcFileStats(date, source)) bad = true;
                    if (!Done() || !SourceIsNotNewer(date, source)) return 0;
                } else
                    f.BinSkipChunk();
                break;
            case kChunkModel:
                // The model's statements are chunks that follow this marker, not data inside it,
                // so the marker is stepped over before ReadModel opens the next one. kChunkAniEnum
                // works the same way.
                f.BinSkipChunk();
                if (!ReadModel()) return 0;
                break;
            case kChunkEnd:
                return 1;
            default:
                f.BinSkipChunk();
                break;
            }
        }
        return 0;
    }

private:
    // Reads of one statement are chained without checks: after the first failure bad is set, later
    // I, F and S calls leave their targets untouched, and Done reports it. bad is never reset, so
    // no later chunk can pass Done either.
    void I(std::int32_t& v) {
        if (!bad && !f.BinReadInt(v)) bad = true;
    }
    void F(float& v) {
        if (!bad && !f.BinReadFloat(v)) bad = true;
    }
    void S(zSTRING& s) {
        if (!bad && !f.BinReadString(s)) bad = true;
    }
    // The chunk's fields were all there and inside it; on to the next chunk.
    bool Done() {
        // The position has to be compared before BinSkipChunk moves it. If the next chunk starts
        // at 120, having stopped at 116 or 120 passes, so unread fields at the end are tolerated;
        // 124 means that bytes of the next chunk were read as fields.
        const bool ok = !bad && f.BinGetFile() && f.BinGetFile()->Pos() <= f.GetNextChunkPos();
        f.BinSkipChunk();
        return ok;
    }

    int ReadModel() {
        // A compiled file refused halfway can leave names in this shared list. The text parser
        // empties it again at its own model block, so those meshes are not registered twice.
        State().registeredMeshes.EmptyList();
        // Stays 0 unless a mesh-and-tree chunk comes before the animation list, which gets the
        // value as it stands at that moment.
        int noMesh = 0;
        std::uint16_t id = 0;
        std::int32_t len = 0;
        while (f.BinOpenChunk(id, len)) {
            switch (id) {
            case kChunkMeshAndTree: {
                zSTRING base;
                I(noMesh), S(base);
                if (!Done()) return 0;
                // A 0 rejects the compiled file even when the builder has not failed. The text
                // parser ignores this result and looks at Failed alone.
                if (!b.MeshAndTree(noMesh, base) || b.Failed()) return 0;
                break;
            }
            case kChunkRegisterMesh: {
                zSTRING name;
                S(name);
                if (!Done()) return 0;
                b.RegisterMesh(name);
                break;
            }
            case kChunkAniEnum:
                f.BinSkipChunk();
                if (!ReadAniEnum(noMesh)) return 0;
                break;
            case kChunkModelEnd:
                f.BinSkipChunk();
                return 1;
            default:
                f.BinSkipChunk();
                break;
            }
        }
        return 0;
    }

    int ReadAniEnum(int noMesh) {
        b.BeginAniEnum(noMesh);
        std::uint16_t id = 0;
        std::int32_t len = 0;
        while (f.BinOpenChunk(id, len)) {
            switch (id) {
            case kChunkAniMaxFps: {
                float fps = 0;
                F(fps);
                if (!Done() || !PlausibleRate(fps)) return 0;
                b.MaxFps(fps);
                break;
            }
            case kChunkAni: {
                AniLine l;
                // Fields are read purely by position, so this order must equal the one the text
                // parser writes for kChunkAni. A change on one side needs the same change on the
                // other and a new version number.
                S(l.name), I(l.layer), S(l.next), F(l.blendIn), F(l.blendOut), S(l.flags), S(l.asc), S(l.dir);
                I(l.first), I(l.last), F(l.fps), F(l.speed), F(l.cvs);
                if (!Done() || !PlausibleRate(l.fps) || !PlausibleRate(l.speed) || !PlausibleFrame(l.first) ||
                    !PlausibleFrame(l.last))
                    return 0;
                b.Ani(l);
                break;
            }
            case kChunkAniAlias:
            case kChunkAniBlend:
            case kChunkAniSync:
            case kChunkAniComb:
            case kChunkAniDisable: {
                DerivedLine d;
                // The name comes first for all five kinds. Fields that a kind does not store keep
                // the defaults of DerivedLine: a sync line ends up with layer 0 and blend times of
                // 0.
                S(d.name);
                if (id == kChunkAniAlias) {
                    d.type = zMDL_ANI_TYPE_ALIAS;
                    I(d.layer), S(d.next), F(d.blendIn), F(d.blendOut), S(d.flags), S(d.alias), S(d.dir);
                } else if (id == kChunkAniBlend) {
                    d.type = zMDL_ANI_TYPE_BLEND;
                    S(d.next), F(d.blendIn), F(d.blendOut);
                } else if (id == kChunkAniSync) {
                    d.type = zMDL_ANI_TYPE_SYNC;
                    S(d.next);
                } else if (id == kChunkAniComb) {
                    d.type = zMDL_ANI_TYPE_COMB;
                    I(d.layer), S(d.next), F(d.blendIn), F(d.blendOut), S(d.flags), S(d.alias), I(d.count);
                } else
                    d.type = zMDL_ANI_TYPE_DISABLED;
                if (!Done()) return 0;
                b.Derived(d);
                break;
            }
            case kChunkModelTag: {
                zSTRING tag, s[4];
                S(tag);
                for (zSTRING& x : s)
                    S(x);
                if (!Done()) return 0;
                b.ModelTag(tag, s);
                break;
            }
            case kChunkAniBatch: {
                zSTRING name;
                std::int32_t n = 0;
                S(name), I(n);
                // n sizes the vector below, so its range is tested before the allocation and not
                // left to Done.
                if (bad || n < 1 || n > 4) return 0;
                std::vector<zSTRING> anis(static_cast<std::size_t>(n));
                for (zSTRING& a : anis)
                    S(a);
                if (!Done()) return 0;
                b.Batch(name, anis);
                break;
            }
            case kChunkEventBlock:
                if (!ReadEvents()) return 0;
                break;
            case kChunkAniEnumEnd:
                f.BinSkipChunk();
                b.EndAniEnum();
                return 1;
            default:
                f.BinSkipChunk();
                break;
            }
            if (b.Failed()) return 0;
        }
        return 0;
    }

    // The count may be larger than the number of event chunks that follow, because the text parser
    // also counts lines it does not store. Fewer events than announced are accepted, more are
    // refused.
    int ReadEvents() {
        std::int32_t count = 0;
        I(count);
        if (!Done() || count < 0 || count > Builder::kMaxEventLines) return 0;
        std::vector<EventLine> events;
        std::uint16_t id = 0;
        std::int32_t len = 0;
        while (f.BinOpenChunk(id, len)) {
            if (id == kChunkEventBlockEnd) {
                f.BinSkipChunk();
                b.Events(events, count);
                return b.Failed() ? 0 : 1;
            }
            const int type = EventTypeOfChunk(id);
            if (type < 0) {
                f.BinSkipChunk();
                continue;
            }
            // With a count of 2, the third known event ends the read. Unknown chunks were skipped
            // above and do not use up the count.
            if (int(events.size()) >= count) {
                zerr.Fault("N: MSB: more effects in animation than specified in header!");
                return 0;
            }
            EventLine e;
            e.type = type;
            I(e.frame);
            switch (type) {
            case zMDL_EVENT_SOUND:
            case zMDL_EVENT_SOUND_GRND:
                S(e.resource), F(e.value[0]), F(e.value[1]);
                break;
            case zMDL_EVENT_TAG:
                S(e.tag);
                for (zSTRING& s : e.str)
                    S(s);
                break;
            case zMDL_EVENT_PFX:
                // This is the order of the chunk, not of EventLine: one value, the two strings,
                // then the other value.
                F(e.value[0]), S(e.resource), S(e.str[0]), F(e.value[1]);
                break;
            case zMDL_EVENT_PFX_STOP:
                F(e.value[0]);
                break;
            case zMDL_EVENT_SETMESH:
                S(e.str[0]);
                break;
            case zMDL_EVENT_SWAPMESH:
                S(e.str[0]), S(e.str[1]);
                break;
            case zMDL_EVENT_MM_STARTANI:
                S(e.str[0]), S(e.str[1]), F(e.value[0]), F(e.value[1]);
                break;
            case zMDL_EVENT_CAM_TREMOR:
                for (float& v : e.value)
                    F(v);
                break;
            default:
                break;
            }
            if (!Done()) return 0;
            events.push_back(e);
        }
        return 0; // cut inside the block: the animation keeps no events
    }

    zCFileBIN& f;
    Builder b;
    bool bad = false;
};

} // namespace
} // namespace zmds

// Gives 1 only when Run accepted the file. A file that is missing, cannot be opened or is refused
// gives 0.
int zCModelScript::LoadModelScriptMSB(zCModelPrototype* proto, const zSTRING& fileName) {
    if (!proto) return 0;
    proto->SetFileSourceType(zCModelPrototype::zFROM_MDS);
    const zSTRING base = Upper(BaseName(fileName));
    int valid = 0;
    {
        ChangeDir(DIR_COMPILED_ANIMS);
        zCFileBIN file(base + ".MSB");
        if (file.BinExists()) {
            proto->SetModelProtoName(base);
            zERR_MESSAGE(2, zERR_BEGIN, "N: MSB: Loading Model-Script (binary) '" + fileName + "'");
            if (file.BinOpen()) {
                zmds::MsbReader reader(file, proto);
                valid = reader.Run();
            }
            file.BinClose();
            zERR_MESSAGE(2, zERR_END, "");
            if (!valid) zERR_MESSAGE(5, 0, "N: MSB: compiled model script not used: " + base + ".MSB");
        }
    }
    if (!valid) {
        // The reader builds straight into proto, so a refused file can leave a half-built model
        // behind. It is cleared before the loader parses the text into the same prototype, and the
        // source type is set again afterwards.
        proto->Clear();
        proto->SetFileSourceType(zCModelPrototype::zFROM_MDS);
    }
    return valid;
}
