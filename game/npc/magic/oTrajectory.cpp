// The effect's path: keys, their spline, distances along the path, bends at collisions, gravity,
// the crossing test with a vob and the debug drawing.
#include "game/npc/magic/oTrajectory.h"

#include "engine/base/zError.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

namespace {

// A mode can carry several of these bits. Calc tests spline, then line, then target, and the first
// bit found set decides.
constexpr int kSplineBit = 8, kLineBit = 4, kTargetBit = 2;

zCPositionKey* NewKey(const zMAT4& pose, float time) {
    auto* key = new zCPositionKey;
    key->SetMat(pose);
    key->time = time;
    return key;
}

// The key's rotation as a pose at its position.
zMAT4 PoseOf(const zCPositionKey& key) {
    zMAT4 m = zMAT4::s_identity;
    key.GetMat(m);
    return m;
}

} // namespace

void oCTrajectory::InsertKey(const zMAT4& pose) {
    keyList.InsertEnd(NewKey(pose, 0));
}

zMAT4 oCTrajectory::GetKey(int index) const {
    if (!keyList.IsValidIndex(index)) return zMAT4::s_identity;
    return PoseOf(*keyList[index]);
}

void oCTrajectory::SetByList(zCArray<zCVob*> vobs) {
    Clear();
    for (zCVob* vob : vobs)
        if (vob) InsertKey(vob->GetTrafoObjToWorld());
}

void oCTrajectory::Clear() {
    if (spline) {
        // the spline deletes the keys it was built over
        delete spline;
        spline = nullptr;
    } else {
        for (zCPositionKey* key : keyList)
            delete key;
    }
    keyList.DeleteList();
    length = 0;
}

void oCTrajectory::RebuildSpline() {
    if (spline) {
        // the keys stay: the list holds them
        spline->InitVars();
        // InitVars has made the old spline forget its keys. Deleting it without that would free
        // keys the list still holds and the new spline is about to use.
        delete spline;
    }
    spline = new zCKBSpline;
    spline->Initialize(keyList, 1);
}

// Call it once per filling of the list, since each run in spline mode adds another pair of end
// keys. Keys A B C become A A B C C with times 0 to 4. With fewer than two keys nothing changes,
// not even the length.
void oCTrajectory::Calc() {
    const int n = keyList.GetNum();
    if (n < 2) return;
    if (mode & kSplineBit) {
        keyList.InsertFront(NewKey(PoseOf(*keyList[0]), 0));
        keyList.InsertEnd(NewKey(PoseOf(*keyList[keyList.GetNum() - 1]), 0));
        for (int i = 0; i < keyList.GetNum(); ++i)
            keyList[i]->time = static_cast<float>(i);
        RebuildSpline();
        length = spline->GetLength();
    } else if (mode & kLineBit) {
        length = 0;
        for (int i = 1; i < n; ++i)
            length += (keyList[i]->pos - keyList[i - 1]->pos).Length();
    } else if (mode & kTargetBit) {
        length = (keyList[1]->pos - keyList[0]->pos).Length();
    }
}

void oCTrajectory::Changed() {
    if (spline) spline->Changed();
}

zMAT4 oCTrajectory::Interpolate(float d) {
    res = zMAT4::s_identity;
    const int n = keyList.GetNum();
    if (n == 0) return res;
    if (mode & kSplineBit) {
        if (spline) {
            const float t0 = spline->GetStartTime(), t1 = spline->GetEndTime();
            const float L = spline->GetLength();
            // Distance becomes key time in proportion to the whole length: with times 0 to 4 and a
            // length of 800, d = 200 gives t = 1. A length of 0 keeps the start time and avoids
            // the division.
            const float t = L > 0 ? t0 + (t1 - t0) / L * d : t0;
            spline->Interpolate0(t, res, zTSPL_LERP_PATH);
            lastKey = spline->GetCurrentSegment();
        }
        return res;
    }
    if (d >= length) {
        res.SetTranslation(keyList[n - 1]->pos);
        return res;
    }
    float s = 0;
    for (int i = 1; i < n; ++i) {
        const zVEC3 seg = keyList[i]->pos - keyList[i - 1]->pos;
        const float segLen = seg.Length();
        // With keys 300 and then 200 apart, d = 350 fails the first test, leaves s at 300 and
        // lands 50 into the second segment, so lastKey becomes 1.
        if (d <= s + segLen) {
            zVEC3 u = seg;
            u.NormalizeSafe();
            res = GetPoseOfHeading(keyList[i - 1]->pos + u * (d - s), u);
            lastKey = i - 1;
            return res;
        }
        s += segLen;
    }
    return res;
}

// A fraction maps straight onto spline time: times 0 to 4 and f = 0.5 give t = 2. While spline
// mode has no spline, the previous res is returned.
zMAT4 oCTrajectory::InterpolateN(float f) {
    if (mode & kSplineBit) {
        if (!spline) return res;
        const float t0 = spline->GetStartTime(), t1 = spline->GetEndTime();
        res = zMAT4::s_identity;
        spline->Interpolate0(t0 + f * (t1 - t0), res, zTSPL_LERP_PATH);
        lastKey = spline->GetCurrentSegment();
        return res;
    }
    return Interpolate(f * length);
}

zVEC3 oCTrajectory::RecalcByColl(const zVEC3& p, const zVEC3& d, const zVEC3& n, int useNormal) {
    if (keyList.GetNum() < 2) return -d;
    // The mirror formula needs a normal of length 1: d = (1, -1, 0) against n = (0, 1, 0) gives
    // (1, 1, 0). With useNormal the flight leaves along the normal itself.
    const zVEC3 v = useNormal ? n : d - n * (2.0f * (d * n));
    if (v.Length2() == 0) {
        zERR_WARNING("C: oCTrajectory::RecalcByColl(): collision normal is (0/0/0)");
        return zVEC3(0, 1, 0);
    }
    // The bend goes in behind the key where the last interpolation stood, so Interpolate has to
    // run first. Clear does not reset lastKey, hence the limits to the present list.
    int at = lastKey + 1;
    if (at < 0) at = 0;
    if (at > keyList.GetNum()) at = keyList.GetNum();
    keyList.InsertAtPos(NewKey(GetPoseOfHeading(p, v), static_cast<float>(lastKey + 1)), at);
    // Later keys move up by one so the new key's time stays free: times 0 1 2 3 with lastKey 1
    // become 0 1 2 3 4, the new key holding 2.
    for (int i = at + 1; i < keyList.GetNum(); ++i)
        keyList[i]->time += 1.0f;
    if (keyList.IsValidIndex(at + 1)) {
        zCPositionKey* next = keyList[at + 1];
        // The next key swings onto the new direction and, for a v of length 1, keeps its distance
        // from p. Keys behind it stay where they are.
        const float D = (next->pos - p).Length();
        next->SetMat(GetPoseOfHeading(p + v * D, v));
    }
    if (spline) RebuildSpline();
    return v;
}

void oCTrajectory::ApplyGrav(float g) {
    if (g == 0) return;
    for (zCPositionKey* key : keyList)
        key->pos.y += g;
    Changed();
}

int oCTrajectory::VobCross(zCVob* vob) {
    if (!vob || !vob->GetHomeWorld()) return -1;
    zCWorld* world = vob->GetHomeWorld();
    for (int i = 1; i < keyList.GetNum(); ++i) {
        const zVEC3 start = keyList[i - 1]->pos;
        // The report describes the latest ray, so it is compared before the next one is cast.
        // Another vob hit earlier on a segment hides the one asked for.
        if (world->TraceRayFirstHit(start, keyList[i]->pos - start, nullptr, zRAYFLAG_VOB_BBOX) &&
            world->traceRayReport.hitVob == vob)
            return i;
    }
    return -1;
}

void oCTrajectory::Draw() {
    if (keyList.GetNum() < 2) return;
    if (spline) {
        spline->Draw(GFX_WHITE, 0);
        return;
    }
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !zrenderer) return;
    const zMAT4& view = cam->GetTransform(zCAM_TRAFO_VIEW);
    for (int i = 1; i < keyList.GetNum(); ++i) {
        zVEC3 a = view * keyList[i - 1]->pos, b = view * keyList[i]->pos;
        Alg_ClipAtZ0(a, b);
        // Both ends need a positive depth, because the projection and the 1 / z below divide by
        // it.
        if (a.z <= 0 || b.z <= 0) continue;
        float ax, ay, bx, by;
        cam->Project(a, ax, ay);
        cam->Project(b, bx, by);
        int x0 = static_cast<int>(ax), y0 = static_cast<int>(ay), x1 = static_cast<int>(bx),
            y1 = static_cast<int>(by);
        if (screen && !screen->ClipLine(x0, y0, x1, y1)) continue;
        zrenderer->DrawLineZ(static_cast<float>(x0), static_cast<float>(y0), 1.0f / a.z,
                             static_cast<float>(x1), static_cast<float>(y1), 1.0f / b.z, GFX_WHITE);
    }
}
