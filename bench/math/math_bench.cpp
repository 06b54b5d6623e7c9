// Per-frame hot paths of the math subsystem: transforms, frustum clipping, box-frustum tests.

#include "engine/math/zAlgebra.h"
#include "engine/math/zPolygon.h"
#include "engine/math/zTypes3D.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A 90-degree frustum at the origin looking along +z, near 1, far 4000.
struct BenchCamera : zCFrustumSource {
    // Each plane is a distance and a normal, and a point p is inside where normal * p is at least
    // the distance. Planes 0 to 3 are the sides and pass through the origin; 4 is far and 5 is
    // near. For plane 0 the point (-10, 0, 5) gives s * (-10 + 5) = -3.5, so it is outside.
    BenchCamera() {
        const float s = 0.70710677f;
        planes[0] = zTPlane(0, zVEC3(s, 0, s));
        planes[1] = zTPlane(0, zVEC3(-s, 0, s));
        planes[2] = zTPlane(0, zVEC3(0, s, s));
        planes[3] = zTPlane(0, zVEC3(0, -s, s));
        // The normal faces back towards the viewer, so the distance is negative: -z >= -4000 means
        // z <= 4000.
        planes[4] = zTPlane(-4000, zVEC3(0, 0, -1));
        planes[5] = zTPlane(1, zVEC3(0, 0, 1));
        // The sign bits derive from the normals, so they must be recomputed whenever a plane
        // changes.
        for (int i = 0; i < 6; ++i)
            signbits[i] = planes[i].CalcSignbits();
    }
    const zTPlane& GetFrustumPlane(int i) const override { return planes[i]; }
    int GetFrustumSignbits(int i) const override { return signbits[i]; }
    // The camera stands unrotated at the origin, so world z already is the depth.
    float GetVertexCamSpaceZ(const zCVertex& v) const override { return v.position.z; }
    zTPlane planes[6];
    int signbits[6];
};

// The fixed seed gives every caller the same points on every run. x and y lie in -1000 to 1000, z
// in 0 to 2000.
std::vector<zVEC3> Points(int n) {
    std::vector<zVEC3> p;
    std::uint32_t seed = 12345;
    auto rnd = [&seed] {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The next line
        // takes 16 middle bits, as the lowest bits of such a sequence repeat soonest.
        seed = seed * 1664525u + 1013904223u;
        return ((seed >> 8) & 0xFFFF) / 65535.0f * 2000.0f - 1000.0f;
    };
    for (int i = 0; i < n; ++i)
        p.emplace_back(rnd(), rnd(), rnd() + 1000);
    return p;
}

void BM_Mat4TimesVec3(benchmark::State& state) {
    const std::vector<zVEC3> pts = Points(1024);
    std::vector<zVEC3> out(pts.size());
    // The rotation stands on the right, so a point is rotated first and then moved.
    const zMAT4 m = Alg_Translation3D({10, 20, 30}) * Alg_Rotation3D({1, 2, 3}, 40);
    for (auto _ : state) {
        for (std::size_t i = 0; i < pts.size(); ++i)
            out[i] = m * pts[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_Mat4TimesVec3);

void BM_Mat4Rotate(benchmark::State& state) {
    const std::vector<zVEC3> pts = Points(1024);
    std::vector<zVEC3> out(pts.size());
    const zMAT4 m = Alg_Rotation3D({1, 2, 3}, 40);
    for (auto _ : state) {
        for (std::size_t i = 0; i < pts.size(); ++i)
            out[i] = m.Rotate(pts[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_Mat4Rotate);

void BM_Mat4TimesMat4(benchmark::State& state) {
    zMAT4 a = Alg_Translation3D({1, 2, 3}) * Alg_Rotation3D({0, 1, 0}, 10);
    const zMAT4 b = Alg_Rotation3D({1, 0, 0}, 0.5f);
    for (auto _ : state) {
        // Each product feeds the next, so the multiplies form a chain and cannot be taken out of
        // the loop. b only rotates, so repeated products do not scale the matrix up or down.
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Mat4TimesMat4);

void BM_InverseLinTrafo(benchmark::State& state) {
    const zMAT4 m = Alg_Translation3D({1, 2, 3}) * Alg_Rotation3D({1, 1, 0}, 33);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.InverseLinTrafo());
}
BENCHMARK(BM_InverseLinTrafo);

void BM_InverseGeneral(benchmark::State& state) {
    // The scaling by 2, 3 and 4 makes this more than a rotation and a move, unlike the matrix in
    // BM_InverseLinTrafo.
    const zMAT4 m = Alg_Translation3D({1, 2, 3}) * Alg_Rotation3D({1, 1, 0}, 33) * Alg_Scaling3D({2, 3, 4});
    for (auto _ : state)
        benchmark::DoNotOptimize(m.Inverse());
}
BENCHMARK(BM_InverseGeneral);

// Quads scattered around the view, about a third crossing a frustum plane.
struct ClipScene {
    ClipScene() {
        const std::vector<zVEC3> centres = Points(1000);
        for (const zVEC3& c : centres) {
            zCVertex* v[4];
            const zVEC3 off[4] = {{-60, -60, 0}, {-60, 60, 0}, {60, 60, 0}, {60, -60, 0}};
            for (int k = 0; k < 4; ++k) {
                verts.push_back(std::make_unique<zCVertex>(c + off[k]));
                v[k] = verts.back().get();
            }
            polys.push_back(std::make_unique<zCPolygon>());
            polys.back()->SetVertices(v[0], v[1], v[2], v[3]);
        }
    }
    // Held by pointer so that the vertex addresses given to the polygons stay valid while the
    // vector grows. Declared before polys, so the polygons are destroyed first.
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
};

void BM_PolygonClipToFrustum(benchmark::State& state) {
    BenchCamera cam;
    // The camera is a local, so the active source is reset below before it goes out of scope.
    zCFrustumSource::S_SetActive(&cam);
    ClipScene scene;
    const int mask = static_cast<int>(state.range(0));
    for (auto _ : state) {
        zCPolygon::PrepareRendering();
        int kept = 0;
        for (auto& p : scene.polys)
            kept += p->ClipToFrustum(mask);
        benchmark::DoNotOptimize(kept);
    }
    zCFrustumSource::S_SetActive(nullptr);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.polys.size()));
}
// One bit per plane: 0xF selects the four sides, 0x3F adds far and near.
BENCHMARK(BM_PolygonClipToFrustum)->Arg(0xF)->Arg(0x3F);

void BM_BBoxFrustumClassify(benchmark::State& state) {
    BenchCamera cam;
    std::vector<zTBBox3D> boxes;
    for (const zVEC3& c : Points(1024)) {
        zTBBox3D b;
        b.mins = c - zVEC3(50, 50, 50);
        b.maxs = c + zVEC3(50, 50, 50);
        boxes.push_back(b);
    }
    for (auto _ : state) {
        int inside = 0;
        for (const zTBBox3D& b : boxes) {
            // As the camera's box test does: planes 5 down to 0, stop at the first verdict.
            int result = 0;
            // A box centred at (0, 0, 20) reaches from z = -30 to 70 and spans the near plane at
            // 1, so it ends at i = 5 with result 2 and the other five planes are not tested. Only
            // a box in front of all six keeps 0 and is counted.
            for (int i = 5; i >= 0; --i) {
                const zTPlaneClass c = b.ClassifyToPlane(cam.planes[i], cam.signbits[i]);
                if (c == zPLANE_BEHIND) {
                    result = 1;
                    break;
                }
                if (c == zPLANE_SPANNING) {
                    result = 2;
                    break;
                }
            }
            inside += result == 0;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(BM_BBoxFrustumClassify);

void BM_BBoxTransform(benchmark::State& state) {
    zTBBox3D b;
    b.mins = {-10, -20, -30};
    b.maxs = {10, 20, 30};
    const zMAT4 m = Alg_Translation3D({1, 2, 3}) * Alg_Rotation3D({1, 1, 0}, 33);
    zTBBox3D out;
    for (auto _ : state) {
        b.Transform(m, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BBoxTransform);

void BM_LengthApprox(benchmark::State& state) {
    const std::vector<zVEC3> pts = Points(1024);
    for (auto _ : state) {
        float sum = 0;
        for (const zVEC3& p : pts)
            sum += p.LengthApprox();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_LengthApprox);

void BM_SinApprox(benchmark::State& state) {
    float a = 0, sum = 0;
    for (auto _ : state) {
        sum += zSinApprox(a);
        // The angle moves on each time, so the call cannot be reduced to a constant. It is not
        // wrapped: 1000 iterations reach about 13.7.
        a += 0.0137f;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SinApprox);

} // namespace

BENCHMARK_MAIN();
