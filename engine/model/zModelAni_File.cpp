// Animation events and the compiled animation file .MAN.
#include "engine/base/zDisk.h"
#include "engine/model/zModel.h"
#include "engine/model/zModel_Internal.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace zmodel_detail;

namespace {
// Chunk ids of the .MAN file. SaveMAN writes marker, header, source, events and data in that
// order. LoadMAN has no case for the marker, which carries no payload, and passes over it like an
// unknown chunk.
constexpr std::uint16_t kChunkMarker = 0xA000;
constexpr std::uint16_t kChunkSource = 0xA010;
constexpr std::uint16_t kChunkHeader = 0xA020;
constexpr std::uint16_t kChunkEvents = 0xA030;
constexpr std::uint16_t kChunkData = 0xA090;
} // namespace

// ---- events ----------------------------------------------------------------------------------

void zCModelAniEvent::Save(zCFileBIN& file) const {
    // Load reads the same fields in the same order, so a field added here has to be added there
    // too. kManFileVersion then has to change as well, since LoadMAN tells file layouts apart by
    // that number.
    file.BinWriteInt(aniEventType);
    file.BinWriteInt(frameNr);
    file.BinWriteString(tagString);
    for (const zSTRING& s : string)
        file.BinWriteString(s);
    file.BinWriteFloat(value1), file.BinWriteFloat(value2), file.BinWriteFloat(value3),
        file.BinWriteFloat(value4);
    // Closes the record with an int that Load reads into a local and drops. Leaving it out would
    // shift the next event by four bytes.
    file.BinWriteInt(0);
}

bool zCModelAniEvent::Load(zCFileBIN& file) {
    // Type and frame go through 32-bit locals and reach the event last. The strings and values are
    // read in place, so a failed Load leaves a half-filled event, which LoadMAN throws away with
    // its array.
    std::int32_t type = 0, frame = 0, reserved = 0;
    if (!file.BinReadInt(type) || !file.BinReadInt(frame) || !file.BinReadString(tagString)) return false;
    for (zSTRING& s : string)
        if (!file.BinReadString(s)) return false;
    if (!file.BinReadFloat(value1) || !file.BinReadFloat(value2) || !file.BinReadFloat(value3) ||
        !file.BinReadFloat(value4) || !file.BinReadInt(reserved))
        return false;
    aniEventType = type;
    frameNr = frame;
    return true;
}

// ---- the file --------------------------------------------------------------------------------

int zCModelAni::SaveMAN(zCModelPrototype* proto, const zSTRING& definition) {
    if (!proto) return 0;
    // Comes before the first write, so the file holds the animation as this call leaves it.
    CorrectRootNodeIdleMovement();
    // For a prototype HUMANS and an animation S_RUN the name is HUMANS-S_RUN.man. LoadMAN puts the
    // same prefix before the file name it is given, so both places must change together.
    const zSTRING name = proto->modelProtoName + "-" + aniName + ".man";
    if (zerr.GetFilterLevel() >= 5) zerr.Report(zERR_TYPE_INFO, 0, "D: MDL: Saving Model-Ani: " + name, 5);
    ChangeDir(DIR_COMPILED_ANIMS);
    zCFileBIN file;
    if (!file.BinCreate(name)) return 0;
    file.BinStartChunk(kChunkMarker);
    file.BinStartChunk(kChunkHeader);
    // Stands first in the header so that LoadMAN can turn down another layout before it reads
    // fields that may have moved.
    file.BinWriteWord(kManFileVersion);
    file.BinWriteString(aniName);
    file.BinWriteInt(layer);
    file.BinWriteInt(numFrames);
    file.BinWriteInt(numNodes);
    file.BinWriteFloat(fpsRate);
    file.BinWriteFloat(fpsRateSource);
    file.BinWriteFloat(samplePosRangeMin);
    file.BinWriteFloat(samplePosScaler);
    WriteBox(file, aniBBox3DObjSpace);
    file.BinWriteString(nextAniName);
    file.BinStartChunk(kChunkSource);
    // The stamp lets LoadMAN notice that the ASCII source has changed since; the definition after
    // it lets LoadMAN turn down a file made for other settings.
    WriteSourceStamp(file, DirString(DIR_ANIMS) + ascName);
    file.BinWriteString(definition);
    if (numAniEvents > 0 && aniEvents) {
        file.BinStartChunk(kChunkEvents);
        file.BinWriteInt(numAniEvents);
        for (int i = 0; i < numAniEvents; ++i)
            aniEvents[i].Save(file);
    }
    file.BinStartChunk(kChunkData);
    // Ties the samples to this node hierarchy: LoadMAN refuses the file when the prototype's
    // checksum differs.
    file.BinWriteInt(static_cast<std::int32_t>(proto->nodeListChecksum));
    // A missing index goes out as 0 to keep the number of rows at numNodes; the test after the
    // samples then discards the file.
    for (int i = 0; i < numNodes; ++i)
        file.BinWriteInt(nodeIndexList.IsValidIndex(i) ? nodeIndexList[i] : 0);
    if (aniSampleMatrix)
        for (int i = 0; i < numFrames * numNodes; ++i) {
            const zTMdl_AniSample& s = aniSampleMatrix[i];
            for (std::uint16_t w : s.rotation)
                file.BinWriteWord(w);
            for (std::uint16_t w : s.position)
                file.BinWriteWord(w);
        }
    // An animation without frames or nodes has nothing to sample and may be saved. With 10 frames
    // and 20 nodes a null matrix drops the file.
    if (nodeIndexList.GetNum() < numNodes || (!aniSampleMatrix && numFrames * numNodes > 0)) {
        zerr.Fault("D: MDL: animation without samples not saved: " + name);
        file.BinDiscard();
    }
    return file.BinClose();
}

int zCModelAni::LoadMAN(const zSTRING& fileName, zCModelPrototype* proto, const zSTRING& definition) {
    if (!proto) return 0;
    ChangeDir(DIR_COMPILED_ANIMS);
    const zSTRING path = proto->modelProtoName + "-" + fileName;
    zCFileBIN file(path);
    if (!file.BinExists() || !file.BinOpen()) return 0;
    // Returns 0 so that a failing read can warn and leave LoadMAN in one statement.
    auto damaged = [&](const char* what) {
        zerr.Warning("D: zModel(zCModelAni::LoadMAN): damaged .MAN-File: " + path + ": " + what);
        return 0;
    };

    // Read into locals; the animation changes only when the whole file fits.
    bool haveHeader = false, haveData = false, haveEvents = false, haveDefinition = false;
    zSTRING name, next;
    std::int32_t lay = 0, frames = 0, nodes = 0;
    float fps = 0, fpsSource = 0, rangeMin = 0, scaler = 0;
    zTBBox3D box{};
    std::unique_ptr<zCModelAniEvent[]> events;
    int eventCount = 0;
    std::vector<std::int32_t> indexes;
    std::unique_ptr<zTMdl_AniSample[]> samples;
    while (!file.BinEof()) {
        std::uint16_t id = 0;
        std::int32_t length = 0;
        if (!file.BinOpenChunk(id, length)) break;
        switch (id) {
        case kChunkSource: {
            zDATE date;
            zSTRING source, stored;
            if (!file.BinReadSrcFileStats(date, source) || !file.BinReadString(stored))
                return damaged("cut source stamp");
            // An outdated file is a normal case and not damage, so it is refused without a
            // warning. Dates count only while s_autoConvertAnis is set.
            if (zCModelPrototype::s_autoConvertAnis && !SourceIsNotNewer(date, source)) return 0;
            // made for another definition (another line of the same name): it never stands in
            // for this one, whether sources are checked or not
            if (!definition.IsEmpty() && definition != stored) return 0;
            haveDefinition = true;
            break;
        }
        case kChunkHeader: {
            std::uint16_t version = 0;
            if (!file.BinReadWord(version)) return damaged("cut header");
            if (version != kManFileVersion) return 0;
            if (!file.BinReadString(name) || !file.BinReadInt(lay) || !file.BinReadInt(frames) ||
                !file.BinReadInt(nodes) || !file.BinReadFloat(fps) || !file.BinReadFloat(fpsSource) ||
                !file.BinReadFloat(rangeMin) || !file.BinReadFloat(scaler) || !ReadBox(file, box) ||
                !file.BinReadString(next))
                return damaged("cut header");
            // numFrames and numNodes are assigned through 16-bit signed casts, so 0x7FFF, which is
            // 32767, is the largest count that survives.
            if (frames < 0 || frames > 0x7FFF || nodes < 0 || nodes > 0x7FFF)
                return damaged("frame or node count out of range");
            if (!std::isfinite(fps) || !std::isfinite(fpsSource) || std::fabs(fps) > 1000.0f ||
                std::fabs(fpsSource) > 1000.0f)
                return damaged("frame rate out of range");
            haveHeader = true;
            break;
        }
        case kChunkEvents: {
            std::int32_t count = 0;
            if (!file.BinReadInt(count)) return damaged("cut event count");
            // Tested before the array is allocated: at kMinRecordSize bytes per event the count
            // must fit what is left of the chunk, so a wrong count cannot ask for a huge array.
            if (count < 0 || count > kMaxEvents ||
                static_cast<long>(count) * zCModelAniEvent::kMinRecordSize > file.BinChunkRemaining())
                return damaged("event count out of range");
            events.reset(count > 0 ? new zCModelAniEvent[static_cast<std::size_t>(count)] : nullptr);
            for (int i = 0; i < count; ++i)
                if (!events[static_cast<std::size_t>(i)].Load(file)) return damaged("cut event");
            eventCount = count;
            // Set for a count of 0 too, so an empty events chunk clears the animation's old
            // events.
            haveEvents = true;
            break;
        }
        case kChunkData: {
            // The node and frame counts from the header size everything read in this chunk.
            if (!haveHeader) return damaged("data before header");
            std::int32_t crc = 0;
            if (!file.BinReadInt(crc)) return damaged("cut data");
            if (static_cast<std::uint32_t>(crc) != proto->nodeListChecksum) {
                zerr.Warning("D: zModel(zCModelAni::LoadMAN): the file's node-hierarchy is incompatible to "
                             "'meshAndTree', converting ASC");
                return 0;
            }
            // Four bytes per node index and twelve per sample of six words. 10 frames of 20 nodes
            // make 200 cells and need 80 + 2400 = 2480 bytes.
            const long cells = static_cast<long>(frames) * nodes;
            if (4L * nodes + 12L * cells > file.BinChunkRemaining())
                return damaged("samples beyond the chunk");
            indexes.resize(static_cast<std::size_t>(nodes));
            for (std::int32_t& v : indexes)
                if (!file.BinReadInt(v)) return damaged("cut node indexes");
            samples.reset(cells > 0 ? new zTMdl_AniSample[static_cast<std::size_t>(cells)] : nullptr);
            for (long c = 0; c < cells; ++c) {
                zTMdl_AniSample& s = samples[static_cast<std::size_t>(c)];
                for (std::uint16_t& w : s.rotation)
                    if (!file.BinReadWord(w)) return damaged("cut samples");
                for (std::uint16_t& w : s.position)
                    if (!file.BinReadWord(w)) return damaged("cut samples");
            }
            haveData = true;
            break;
        }
        default:
            break;
        }
        // Moves past whatever the case left unread, so that the next BinOpenChunk meets the head
        // of a chunk.
        file.BinSkipChunk();
    }
    if (!haveHeader || !haveData) return damaged("header or data missing");
    // Without a source chunk the file cannot show which definition it was made for.
    if (!definition.IsEmpty() && !haveDefinition) return 0;
    // every animated node must name a node of the prototype
    std::vector<zCModelNode*> nodesOf(static_cast<std::size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        // An invalid index borrows the node of the entry before it: if entry 3 is bad, it gets the
        // node of entry 2. This keeps every entry filled before the parentNode test below reads
        // it.
        const std::int32_t k = indexes[static_cast<std::size_t>(i)];
        if (proto->nodeList.IsValidIndex(k)) {
            nodesOf[static_cast<std::size_t>(i)] = proto->nodeList[k];
            continue;
        }
        zerr.Warning("D: zModel(zCModelAni::LoadMAN): .MAN-File: " + fileName +
                     ", Ani is not compatible to Mesh/Tree; Node not found in Mesh/Tree");
        if (i == 0) return 0; // nothing to stand in for it
        nodesOf[static_cast<std::size_t>(i)] = nodesOf[static_cast<std::size_t>(i - 1)];
    }

    // When OwnsData() is false, the arrays are left to FreeData(). Otherwise they are deleted one
    // by one, so that the events can be spared.
    if (!OwnsData()) {
        FreeData();
    } else {
        delete[] nodeList;
        delete[] aniSampleMatrix;
        nodeList = nullptr;
        aniSampleMatrix = nullptr;
        if (haveEvents) {
            // a file without events leaves the animation's own events alone
            delete[] aniEvents;
            aniEvents = nullptr;
            numAniEvents = 0;
        }
    }
    aniName = name;
    layer = lay;
    numFrames = static_cast<std::int16_t>(frames);
    numNodes = static_cast<std::int16_t>(nodes);
    fpsRate = fps;
    fpsRateSource = fpsSource;
    samplePosRangeMin = rangeMin;
    samplePosScaler = scaler;
    aniBBox3DObjSpace = box;
    nextAniName = next;
    if (haveEvents) {
        // The array passes to the animation, which frees it with delete[] on a later load.
        aniEvents = events.release();
        numAniEvents = eventCount;
    }
    nodeIndexList.EmptyList();
    for (std::int32_t v : indexes)
        nodeIndexList.InsertEnd(v);
    // Stays -1 when no node lacks a parent; if several do, the last one wins.
    rootNodeIndex = -1;
    if (nodes > 0) {
        nodeList = new zCModelNode*[static_cast<std::size_t>(nodes)];
        for (int i = 0; i < nodes; ++i) {
            nodeList[i] = nodesOf[static_cast<std::size_t>(i)];
            if (!nodeList[i]->parentNode) rootNodeIndex = i;
        }
    }
    aniSampleMatrix = samples.release();
    return 1;
}
