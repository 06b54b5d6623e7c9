#pragma once
// The demo level and a family of larger levels made of its pieces, compiled as the game compiles
// a level (outdoor tree with the buildings' sectors), for the benchmarks of the render pass and
// the static lighting. Size 0 is the demo level as it stands (188 triangles); size n is n x n
// copies of it side by side (4000 units each), the grass split four by four on each side (2,108
// triangles a copy: 8,432 at 2, 33,728 at 4, 75,888 at 6). Every copy's doorways get sectors of
// their own ("HUT<k>", "TOWER<k>"). Vertex colours are set from a fixed sun so that an unlit
// frame is not black. Everything is made in a temporary directory; nothing is written into the
// source tree. Main thread; one level at a time.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace korvad_bench {

class DemoLevel {
public:
    explicit DemoLevel(int size) {
        root =
            (std::filesystem::temp_directory_path() / ("korvad_demo_level_" + std::to_string(size))).string();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        std::filesystem::create_directories(root + "/MESHES", ec);
        std::filesystem::create_directories(root + "/WORLDS", ec);
        std::filesystem::copy_file(std::string(KORVAD_SOURCE_DIR) + "/demo/data/meshes/DEMO_LEVEL.3DS",
                                   root + "/MESHES/DEMO_LEVEL.3DS", ec);
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        zoptions = &options;
        zerr.SetFilterLevel(-1);
        zCMesh::S_RegisterStandardImporters();
        zCVisual::InitVisualSystem();

        auto* source = new zCMesh;
        const bool loaded = zCFile3DS().Load3DS("\\MESHES\\DEMO_LEVEL.3DS", source) != 0;
        if (loaded && source->IsPacked()) source->ArraysToLists();
        mesh = new zCMesh;
        if (loaded && source->numPoly > 0) {
            if (size <= 0)
                Copy(*source, zVEC3(0, 0, 0), -1, 1);
            else
                for (int i = 0; i < size; ++i)
                    for (int k = 0; k < size; ++k)
                        Copy(*source,
                             zVEC3((float(i) - float(size - 1) * 0.5f) * kCell, 0,
                                   (float(k) - float(size - 1) * 0.5f) * kCell),
                             i * size + k, 4);
        }
        source->Release();
        numPolys = mesh->numPoly;
        if (numPolys == 0) return;
        mesh->CalcNormals();
        // as the 3D Studio load gives a level: corner normals for the lights to face
        mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT);
        mesh->CalcBBox3D(1);
        Light();
        auto* compo = new zCVobLevelCompo;
        compo->SetVisual(mesh);
        world.AddVob(compo);
        compo->Release();
        ok = world.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr) == 1;
        extent = size <= 0 ? kCell : kCell * float(size);
    }
    ~DemoLevel() {
        world.DisposeWorld();
        if (mesh) mesh->Release();
        for (auto& [name, m] : portals)
            m->Release();
        zCVisual::CleanupVisualSystem();
        zCFile3DS::S_ReleaseKeptMaterials();
        zoptions = savedOptions;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    DemoLevel(const DemoLevel&) = delete;
    DemoLevel& operator=(const DemoLevel&) = delete;

    // The distinct materials of the level's polygons, in the order first met.
    std::vector<zCMaterial*> Materials() {
        std::vector<zCMaterial*> out;
        zCMesh* m = world.GetBspTree().GetMesh();
        for (int i = 0; m && i < m->numPoly; ++i) {
            zCMaterial* mat = m->SharePoly(i)->GetMaterial();
            if (mat && std::find(out.begin(), out.end(), mat) == out.end()) out.push_back(mat);
        }
        return out;
    }

    static constexpr float kCell = 4000; // the demo level's side
    std::string root;
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCWorld world;
    zCMesh* mesh = nullptr;
    int numPolys = 0;
    float extent = 0; // side of the whole level
    bool ok = false;

private:
    // The polygons of one copy, moved by offset; grass triangles split into split x split.
    void Copy(zCMesh& src, const zVEC3& offset, int copy, int split) {
        for (int i = 0; i < src.numPoly; ++i) {
            zCPolygon* p = src.polyList[i];
            if (p->polyNumVert != 3) continue;
            zCMaterial* mat = Material(p->GetMaterial(), copy);
            zVEC3 q[3];
            zVEC2 uv[3];
            const bool grass = p->GetMaterial() && p->GetMaterial()->GetName() == "DEMO_GRASS";
            for (int c = 0; c < 3; ++c) {
                q[c] = p->vertex[c]->position + offset;
                // the grass of the copies is mapped flat, a texture to a tile of 500
                uv[c] = grass && copy >= 0 ? zVEC2(q[c].x / 500, q[c].z / 500)
                                           : zVEC2(p->feature[c]->texu, p->feature[c]->texv);
            }
            const int n = grass ? split : 1;
            // barycentric grid of n x n small triangles
            auto at = [&](int a, int b) {
                const float u = float(a) / float(n), v = float(b) / float(n);
                return std::pair<zVEC3, zVEC2>(q[0] + (q[1] - q[0]) * u + (q[2] - q[0]) * v,
                                               uv[0] + (uv[1] - uv[0]) * u + (uv[2] - uv[0]) * v);
            };
            for (int a = 0; a < n; ++a)
                for (int b = 0; a + b < n; ++b) {
                    const auto p0 = at(a, b), p1 = at(a + 1, b), p2 = at(a, b + 1);
                    Tri(p0, p1, p2, mat);
                    if (a + b + 1 < n) Tri(p1, at(a + 1, b + 1), p2, mat);
                }
        }
    }
    // A triangle whose corners share the vertices at the same points.
    void Tri(const std::pair<zVEC3, zVEC2>& a, const std::pair<zVEC3, zVEC2>& b,
             const std::pair<zVEC3, zVEC2>& c, zCMaterial* mat) {
        auto vert = [this](const zVEC3& q) {
            const auto key = std::make_tuple(q.x, q.y, q.z);
            auto found = verts.find(key);
            if (found != verts.end()) return found->second;
            zCVertex* v = mesh->AddVertex(q);
            verts.emplace(key, v);
            return v;
        };
        zCPolygon* p = mesh->AddPoly(vert(a.first), vert(b.first), vert(c.first));
        p->SetMapping(0, a.second);
        p->SetMapping(1, b.second);
        p->SetMapping(2, c.second);
        p->SetMaterial(mat);
    }
    // A copy's own portal material ("P:HUT_OUTSIDE" of copy 3: "P:HUT3_OUTSIDE").
    zCMaterial* Material(zCMaterial* m, int copy) {
        if (!m || copy < 0 || !m->IsPortalMaterial()) return m;
        std::string name(m->GetName().ToChar());
        const auto colon = name.find(':'), under = name.find('_');
        if (colon == std::string::npos || under == std::string::npos || under < colon) return m;
        name = name.substr(0, under) + std::to_string(copy) + name.substr(under);
        auto found = portals.find(name);
        if (found != portals.end()) return found->second;
        auto* made = new zCMaterial(*m);
        made->SetObjectName(zSTRING(name.c_str()));
        portals[name] = made;
        return made;
    }
    // Static and dynamic vertex colours from a sun high in the south-west.
    void Light() {
        zVEC3 sun(-0.4f, 0.85f, -0.35f);
        sun.Normalize();
        for (int i = 0; i < mesh->numPoly; ++i) {
            zCPolygon* p = mesh->polyList[i];
            const float k = std::max(0.0f, p->polyPlane.normal * sun);
            const auto level = static_cast<std::uint8_t>(90 + int(165 * k));
            for (int c = 0; c < p->polyNumVert; ++c) {
                p->feature[c]->lightStat = zCOLOR(level, level, level, 255);
                p->feature[c]->lightDyn = p->feature[c]->lightStat;
            }
        }
    }
    std::map<std::string, zCMaterial*> portals;
    std::map<std::tuple<float, float, float>, zCVertex*> verts;
};

} // namespace korvad_bench
