#pragma once
// Test support for the construction tree: polygons added straight into a builder mesh (corners
// merged by position, materials by name), a log recorder, and a hut of inward-facing walls with
// a doorway covered by a portal, standing on an outdoor ground.

#include "engine/base/zError.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zCBspTree.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace buildtest {

// The living material of that name, or a new one kept alive by the mesh's polygons.
inline zCMaterial* Mat(const std::string& name) {
    zCMaterial* m = zCMaterial::SearchName(zSTRING(name));
    return m ? m : new zCMaterial(zSTRING(name));
}

// A polygon of the corners in the named material; the corners run clockwise as seen from the
// side the polygon faces.
inline zCPolygon* Poly(zCMesh* mesh, std::initializer_list<zVEC3> corners, const std::string& material) {
    auto* p = new zCPolygon;
    const int n = static_cast<int>(corners.size());
    p->AllocVerts(n);
    int i = n;
    for (const zVEC3& c : corners)
        p->vertex[--i] = mesh->AddVertexSmart(c);
    p->CalcNormal();
    zCMaterial* m = zCMaterial::SearchName(zSTRING(material));
    const bool made = !m;
    if (made) m = new zCMaterial(zSTRING(material));
    p->SetMaterial(m);
    if (made) m->Release();
    mesh->AddPoly(p);
    return p;
}

// A floor square (facing up) of x0..x1, z0..z1 at height y.
inline zCPolygon* Floor(zCMesh* mesh, float x0, float x1, float z0, float z1, float y,
                        const std::string& mat) {
    return Poly(mesh, {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}}, mat);
}

// Collects the log lines while it lives.
struct LogRecorder {
    std::vector<std::string> lines;
    LogRecorder() {
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    }
    ~LogRecorder() {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
    }
    bool Has(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

struct Hut {
    zCPolygon* portal = nullptr;
    zCPolygon* floor = nullptr;
    std::vector<zCPolygon*> inside; // every inward face
    zCPolygon* ground = nullptr;
};

// A room x0..x0+600, z0..z0+600, height 300 with its floor at y 1, walls and ceiling facing
// inward; the doorway (z0+250..z0+350, up to y 201) in the wall at x0 is covered by a portal in
// the named material facing into the room. Ground tiles around it at y 0 in "GROUND".
inline Hut MakeHut(zCMesh* mesh, float x0, float z0, const std::string& portalMat) {
    Hut h;
    const float x1 = x0 + 600, z1 = z0 + 600, y0 = 1, y1 = 301, dz0 = z0 + 250, dz1 = z0 + 350, dy = 201;
    const std::string wall = "HUTWALL";
    h.floor = Poly(mesh, {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}}, "HUTFLOOR");
    h.inside.push_back(h.floor);
    h.inside.push_back(Poly(mesh, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, "HUTROOF"));
    h.inside.push_back(Poly(mesh, {{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, wall)); // +x wall
    h.inside.push_back(Poly(mesh, {{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}}, wall)); // +z wall
    h.inside.push_back(Poly(mesh, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, wall)); // -z wall
    // The wall at x0 (facing +x) around the doorway: two side pieces and the lintel.
    h.inside.push_back(Poly(mesh, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, dz0}, {x0, y0, dz0}}, wall));
    h.inside.push_back(Poly(mesh, {{x0, y0, dz1}, {x0, y1, dz1}, {x0, y1, z1}, {x0, y0, z1}}, wall));
    h.inside.push_back(Poly(mesh, {{x0, dy, dz0}, {x0, y1, dz0}, {x0, y1, dz1}, {x0, dy, dz1}}, wall));
    h.portal = Poly(mesh, {{x0, y0, dz0}, {x0, dy, dz0}, {x0, dy, dz1}, {x0, y0, dz1}}, portalMat);
    h.ground = Floor(mesh, x0 - 1200, x1 + 1200, z0 - 1200, z1 + 1200, 0, "GROUND");
    return h;
}

} // namespace buildtest
