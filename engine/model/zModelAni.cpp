// Animations: sample packing, building samples from per-frame matrices, attributes, and the
// binding of aliases and combined animations.
#include "engine/model/zModel.h"
#include "engine/model/zModel_Internal.h"

#include <bit>
#include <cfloat>
#include <cmath>

// Stores animation poses as packed samples and binds aliases and combined animations to their
// sources. AddTrafoMatrix resamples source matrices, measures their translation range and packs
// them; GetQuat and GetTrans unpack one cell at a time. The translation range and step live in a
// process-wide pair that must hold the right animation's values before a translation is packed or
// unpacked. ResolveAlias borrows its target's arrays, while ResolveComb makes its own copies, and
// sharesData decides what FreeData may delete.
zCLASS_DEFINITION(zCModelAni, zCObject, 0, 0);

namespace {
// Packed files depend on these exact values.
const float kQuatStep = std::bit_cast<float>(0x380666ECu);
const float kInv65535 = std::bit_cast<float>(0x37800080u);
float s_samplePosRangeMin = 0;
float s_samplePosScaler = 0;

// Clamps before the cast, because converting an out-of-range value to a 16-bit integer is
// undefined.
std::uint16_t ToWord(double u) {
    if (!(u >= 0)) return 0; // also NaN
    if (u > 65535) return 65535;
    return static_cast<std::uint16_t>(u);
}
} // namespace

// ---- samples ---------------------------------------------------------------------------------

float zTMdl_AniSample::GetQuatStep() {
    return kQuatStep;
}
float zTMdl_AniSample::GetSamplePosRangeMin() {
    return s_samplePosRangeMin;
}
float zTMdl_AniSample::GetSamplePosScaler() {
    return s_samplePosScaler;
}

void zTMdl_AniSample::SetSamplePosConstants(float rangeMin, float scaler) {
    s_samplePosRangeMin = rangeMin;
    s_samplePosScaler = scaler;
}

void zTMdl_AniSample::CalcSamplePosConstants(float rangeMin, float range) {
    SetSamplePosConstants(rangeMin, range * kInv65535);
}

void zTMdl_AniSample::PackQuat(const zCQuat& q) {
    const float c[3] = {q.x, q.y, q.z};
    for (int i = 0; i < 3; ++i) {
        // Zero maps to 32767 exactly. 0.5 is 15603 whole steps, giving 48370; with w < 0 the
        // stored value is 65534 - 48370 = 17164, which unpacks to about -0.5.
        int u = static_cast<int>(std::trunc(c[i] / kQuatStep)) + 32767;
        if (u < 0) u = 0;
        if (u > 65534) u = 65534;
        // q and -q are one rotation; the stored form has w >= 0
        rotation[i] = static_cast<std::uint16_t>(q.w < 0 ? 65534 - u : u);
    }
}

zCQuat zTMdl_AniSample::UnpackQuat() const {
    zCQuat q;
    q.x = (float(rotation[0]) - 32767.0f) * kQuatStep;
    q.y = (float(rotation[1]) - 32767.0f) * kQuatStep;
    q.z = (float(rotation[2]) - 32767.0f) * kQuatStep;
    const float s = q.x * q.x + q.y * q.y + q.z * q.z;
    if (s > 1.0f) {
        const float inv = 1.0f / std::sqrt(s);
        q.x *= inv, q.y *= inv, q.z *= inv;
        q.w = 0;
    } else {
        // w need not be stored: the quaternion is of unit length, and PackQuat made w non-negative
        // by flipping signs.
        q.w = std::sqrt(1.0f - s);
    }
    return q;
}

void zTMdl_AniSample::PackTrans(const zVEC3& v) {
    const float c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        // A step of 0 means the range has no width; storing 0 avoids the division and unpacks to
        // the range minimum.
        if (s_samplePosScaler == 0) {
            position[i] = 0;
            continue;
        }
        const float scale = 1.0f / (65535.0f * s_samplePosScaler);
        // Truncation loses up to one step. With minimum -800 and step 1600 / 65535, a 0 becomes
        // 32767 and unpacks to about -0.012; values outside the range end at 0 or 65535.
        position[i] = ToWord(std::trunc((c[i] - s_samplePosRangeMin) * scale * 65535.0f));
    }
}

zVEC3 zTMdl_AniSample::UnpackTrans() const {
    return zVEC3(float(position[0]) * s_samplePosScaler + s_samplePosRangeMin,
                 float(position[1]) * s_samplePosScaler + s_samplePosRangeMin,
                 float(position[2]) * s_samplePosScaler + s_samplePosRangeMin);
}

// ---- the animation ---------------------------------------------------------------------------

zCModelAni::zCModelAni() {
    aniBBox3DObjSpace = zTBBox3D{};
}

zCModelAni::~zCModelAni() {
    FreeData();
    combAniList.DeleteList();
}

void zCModelAni::FreeData() {
    // An alias points into its target's arrays, so deleting them here would pull them from under
    // the target.
    if (OwnsData()) {
        delete[] nodeList;
        delete[] aniSampleMatrix;
        delete[] aniEvents;
    }
    nodeList = nullptr;
    aniSampleMatrix = nullptr;
    aniEvents = nullptr;
    numAniEvents = 0;
    sharesData = false;
}

zCQuat zCModelAni::GetQuat(int frame, int node) const {
    return aniSampleMatrix[frame * numNodes + node].UnpackQuat();
}

zVEC3 zCModelAni::GetTrans(int frame, int node) const {
    zTMdl_AniSample::SetSamplePosConstants(samplePosRangeMin, samplePosScaler);
    return aniSampleMatrix[frame * numNodes + node].UnpackTrans();
}

void zCModelAni::SetQuat(int frame, int node, const zCQuat& q) {
    aniSampleMatrix[frame * numNodes + node].PackQuat(q);
}

void zCModelAni::SetTrans(int frame, int node, const zVEC3& v) {
    zTMdl_AniSample::SetSamplePosConstants(samplePosRangeMin, samplePosScaler);
    aniSampleMatrix[frame * numNodes + node].PackTrans(v);
}

void zCModelAni::AddTrafoMatrix(zMAT4** trafos, float fpsLimit) {
    const int sourceFrames = numFrames;
    fpsRateSource = fpsRate;
    double step = 1;
    if (sourceFrames > 1 && fpsLimit != -1 && fpsLimit > 0 && fpsLimit < fpsRate) {
        // At 25 fps with a limit of 10 the step is 2.5, so 10 source frames yield t = 0, 2.5, 5
        // and 7.5, and the samples come from frames 0, 2, 5 and 7.
        step = std::trunc(fpsRate) / fpsLimit;
        fpsRate = fpsLimit;
        int n = 0;
        for (double t = 0; t < sourceFrames; t += step) {
            if (t > 50000) zerr.Warning("D: argel");
            ++n;
        }
        numFrames = static_cast<std::int16_t>(n);
    }
    if (OwnsData()) delete[] aniSampleMatrix;
    aniSampleMatrix = nullptr;
    if (numNodes * numFrames < 1 || !trafos) return;

    // One range serves all three axes of every node, so a root that travels far makes the
    // positions of the other nodes coarser too.
    float lo = 1000000, hi = -1000000;
    for (double t = 0; t < sourceFrames; t += step) {
        const int f = static_cast<int>(std::floor(t));
        for (int n = 0; n < numNodes; ++n) {
            const zVEC3 p = trafos[n][f].GetTranslation();
            for (float c : {p.x, p.y, p.z}) {
                if (c < lo) lo = c;
                if (c > hi) hi = c;
            }
        }
    }
    samplePosRangeMin = lo;
    samplePosScaler = (hi - lo) * kInv65535;
    zTMdl_AniSample::SetSamplePosConstants(samplePosRangeMin, samplePosScaler);

    aniSampleMatrix =
        new zTMdl_AniSample[static_cast<std::size_t>(numFrames) * static_cast<std::size_t>(numNodes)];
    int k = 0;
    for (double t = 0; t < sourceFrames && k < numFrames * numNodes; t += step) {
        const int f = static_cast<int>(std::floor(t));
        for (int n = 0; n < numNodes; ++n) {
            zCQuat q;
            q.Matrix4ToQuat(trafos[n][f]);
            // Unpacking rebuilds w from unit length, so the quaternion has to be normalised before
            // packing.
            q.Unit();
            aniSampleMatrix[k++].Pack(q, trafos[n][f].GetTranslation());
        }
    }
}

void zCModelAni::AddNodeList(zCTree<zCModelNode>** treeNodes) {
    if (OwnsData()) delete[] nodeList;
    nodeList = nullptr;
    if (numNodes <= 0) return;
    nodeList = new zCModelNode*[static_cast<std::size_t>(numNodes)];
    for (int i = 0; i < numNodes; ++i)
        nodeList[i] = treeNodes && treeNodes[i] ? treeNodes[i]->data : nullptr;
}

void zCModelAni::SetFlags(const zSTRING& letters) {
    // Wipes the flags that CalcInPlaceFlag and CorrectRootNodeIdleMovement derive, so those have
    // to run afterwards. The letters "MI" give 0x02 | 0x10 | 0x20 = 0x32.
    flags = 0;
    if (letters.Search("M") >= 0) flags |= zMDL_ANIFLAG_MOVE;
    if (letters.Search("R") >= 0) flags |= zMDL_ANIFLAG_ROTATE;
    if (letters.Search("E") >= 0) flags |= zMDL_ANIFLAG_QUEUE;
    if (letters.Search("F") >= 0) flags |= zMDL_ANIFLAG_FLY;
    if (letters.Search("I") >= 0) flags |= zMDL_ANIFLAG_IDLE | zMDL_ANIFLAG_INPLACE;
    if (letters.Search("P") >= 0) flags |= zMDL_ANIFLAG_INPLACE;
}

void zCModelAni::SetBlendingSec(float in, float out) {
    // Blend times become speeds per second, negative for blending out: 0.2 s in is 5 and 0.25 s
    // out is -4. A time of 0 would divide by zero, so the largest float stands for an instant
    // blend.
    blendInSpeed = in == 0 ? FLT_MAX : 1.0f / in;
    blendOutSpeed = out == 0 ? -FLT_MAX : -1.0f / out;
}

void zCModelAni::GetBlendingSec(float& in, float& out) const {
    in = (blendInSpeed == FLT_MAX || blendInSpeed == 0) ? 0 : 1.0f / blendInSpeed;
    out = (blendOutSpeed == -FLT_MAX || blendOutSpeed == 0) ? 0 : -1.0f / blendOutSpeed;
}

zVEC3 zCModelAni::GetAniTranslation() const {
    if (rootNodeIndex < 0 || numFrames < 1 || !aniSampleMatrix) return zVEC3(0, 0, 0);
    return GetTrans(numFrames - 1, rootNodeIndex) - GetTrans(0, rootNodeIndex);
}

float zCModelAni::GetAniVelocity() const {
    if (fpsRate == 0) return 0;
    const float duration = float(numFrames) / fpsRate * 1000.0f;
    if (duration == 0 || rootNodeIndex < 0) return 0;
    return GetAniTranslation().Length() / duration;
}

void zCModelAni::CalcInPlaceFlag() {
    if (flags & zMDL_ANIFLAG_FLY) return;
    if (rootNodeIndex < 0 || !aniSampleMatrix) {
        flags |= zMDL_ANIFLAG_INPLACE;
        return;
    }
    // Compares every later frame with the first, ignoring height, so a move out and back still
    // counts as movement if it reaches 10 units.
    zVEC3 first = GetTrans(0, rootNodeIndex);
    first.y = 0;
    float widest = 0;
    for (int f = 1; f < numFrames; ++f) {
        zVEC3 p = GetTrans(f, rootNodeIndex);
        p.y = 0;
        const float d = (p - first).Length();
        if (d > widest) widest = d;
    }
    if (widest < 10) flags |= zMDL_ANIFLAG_INPLACE;
}

// Sets a flag and leaves the samples alone. Height counts here, and a single frame qualifies.
void zCModelAni::CorrectRootNodeIdleMovement() {
    if (rootNodeIndex >= 0 && numFrames >= 1 && aniSampleMatrix &&
        (GetTrans(numFrames - 1, rootNodeIndex) - GetTrans(0, rootNodeIndex)).Length() < 1.0f)
        flags |= zMDL_ANIFLAG_ROOTRETURNS;
}

int zCModelAni::ResolveAlias(zCModelPrototype* proto) {
    if (aniType != zMDL_ANI_TYPE_ALIAS || aliasName.IsEmpty() || !proto) return 1;
    const int i = proto->SearchAniIndex(aliasName);
    zCModelAni* target = i >= 0 ? proto->protoAnis[i] : nullptr;
    if (!target) {
        zerr.Warning("D: zModel(zCModelAni::ResolveAlias): Could not resolve aliasAni: " + aliasName);
        return 0;
    }
    // Requiring a normal target rules out chains, so the borrowed arrays come from an animation
    // that owns them.
    if (target->aniType != zMDL_ANI_TYPE_NORMAL || target == this) {
        zerr.Warning("D: zModel(zCModelAni::ResolveAlias): aliasAni references ani of illegal type: " +
                     aniName + ", " + aliasName);
        return 0;
    }
    // Has to come before the assignments: it frees what was owned, nulls the pointers and resets
    // sharesData and the event count.
    FreeData();
    ascName = target->ascName;
    fpsRate = fpsRateSource = target->fpsRate;
    numFrames = target->numFrames;
    numNodes = target->numNodes;
    nodeList = target->nodeList;
    nodeIndexList = target->nodeIndexList;
    aniSampleMatrix = target->aniSampleMatrix;
    rootNodeIndex = target->rootNodeIndex;
    numAniEvents = target->numAniEvents;
    aniEvents = target->aniEvents;
    // No reference is taken on the target, so it must outlive this animation's use of the arrays.
    sharesData = true;
    samplePosRangeMin = target->samplePosRangeMin;
    samplePosScaler = target->samplePosScaler;
    aniBBox3DObjSpace = target->aniBBox3DObjSpace;
    const std::uint8_t copied = zMDL_ANIFLAG_INPLACE | zMDL_ANIFLAG_ROOTRETURNS;
    // The two copied bits depend on the samples, the rest stay the alias's own: 0x22 with a target
    // of 0x41 gives 0x02 | 0x40 = 0x42.
    flags = static_cast<std::uint8_t>((flags & ~copied) | (target->flags & copied));
    return 1;
}

int zCModelAni::ResolveComb(zCModelPrototype* proto) {
    if (aniType != zMDL_ANI_TYPE_COMB || aliasName.IsEmpty() || !proto) return 1;
    // The last digit is the number of parts: "AIM3" needs AIM3, AIM2 and AIM1.
    const char last = aliasName[static_cast<std::size_t>(aliasName.Length() - 1)];
    if (last < '1' || last > '9') {
        // the format needs at least one part
        zerr.Fault("D: zModel(zCModelAni::ResolveComb): Could not resolve combAni: " + aliasName);
        return 0;
    }
    const int count = last - '0';
    const zSTRING base = aliasName.Copied(0, static_cast<unsigned long>(aliasName.Length() - 1));
    combAniList.DeleteList();
    numFrames = numNodes = 0;
    zCModelAni* part = nullptr;
    // Runs down to 1 so that part ends as the first part, whose attributes and poses are used
    // below.
    for (int i = count; i >= 1; --i) {
        const zSTRING name = base + zSTRING(i);
        const int k = proto->SearchAniIndex(name);
        part = k >= 0 ? proto->protoAnis[k] : nullptr;
        if (!part || part == this) {
            zerr.Fault("D: zModel(zCModelAni::ResolveComb): Could not resolve combAni: " + name);
            return 0;
        }
        combAniList.Insert(part);
        if (numFrames > 0 && numFrames != part->numFrames) {
            zerr.Warning("D: zModel(zCModelAni::ResolveComb): combAnis have different frame-numbers: " +
                         name);
            return 0;
        }
        if (numNodes > 0 && numNodes != part->numNodes) {
            zerr.Fault("D: zModel(zCModelAni::ResolveComb): combAnis have different numNodes, Ani: " + name);
            return 0;
        }
        numFrames = part->numFrames;
        numNodes = part->numNodes;
    }
    // Done after the parts have passed the checks. It also drops the events, and none are copied,
    // so a combination has no events of its own.
    FreeData();
    aniDir = part->aniDir;
    ascName = part->ascName;
    fpsRate = fpsRateSource = part->fpsRate;
    aniBBox3DObjSpace = part->aniBBox3DObjSpace;
    rootNodeIndex = part->rootNodeIndex;
    nodeIndexList = part->nodeIndexList;
    const std::size_t cells = static_cast<std::size_t>(numFrames) * static_cast<std::size_t>(numNodes);
    if (numNodes > 0 && part->nodeList) {
        nodeList = new zCModelNode*[static_cast<std::size_t>(numNodes)];
        for (int i = 0; i < numNodes; ++i)
            nodeList[i] = part->nodeList[i];
    }
    // A fixed range of -800 to 800 replaces the part's own; translations beyond it are clamped by
    // the repacking.
    samplePosRangeMin = -800.0f;
    samplePosScaler = 1600.0f * kInv65535;
    if (cells > 0 && part->aniSampleMatrix) {
        aniSampleMatrix = new zTMdl_AniSample[cells];
        for (std::size_t c = 0; c < cells; ++c) {
            // The pair is global, so it has to switch to the part's values for unpacking and back
            // to this animation's for packing, cell by cell.
            zTMdl_AniSample::SetSamplePosConstants(part->samplePosRangeMin, part->samplePosScaler);
            zCQuat q;
            zVEC3 v;
            part->aniSampleMatrix[c].Unpack(q, v);
            zTMdl_AniSample::SetSamplePosConstants(samplePosRangeMin, samplePosScaler);
            aniSampleMatrix[c].Pack(q, v);
        }
    }
    return 1;
}
