#pragma once
// A stand-in for the progressive mesh behind the morph-mesh prototypes' link and for the ASCII
// model import, for the morph-mesh tests and the loaders' fuzz targets.
#include "engine/base/zContainer.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace morphfake {

// A stand-in progressive mesh: its positions are the source's vertices in reverse order, so
// the position map is not the identity.
struct tFakeProg {
    std::vector<zVEC3> pos;
    int numTri = 0;
    int alpha = 0;
    float lod[4] = {1, 0, 0, 0};
};

// The ASCII exports the stand-in importer knows: frames of vertex positions.
struct tAsc {
    std::vector<std::vector<zVEC3>> frames;
    int numTri = 2;
    float fps = 10;
};

class tMorphLink : public zCMorphMeshLink {
public:
    static tFakeProg* P(zCProgMeshProto* p) { return reinterpret_cast<tFakeProg*>(p); }
    zCProgMeshProto* CreateProgMesh() override {
        ++live;
        return reinterpret_cast<zCProgMeshProto*>(new tFakeProg);
    }
    void ReleaseProgMesh(zCProgMeshProto* m) override {
        --live;
        delete P(m);
    }
    int BuildProgMesh(zCMesh* src, zCProgMeshProto* target, zCArray<int>& posMap, int flags) override {
        buildFlags = flags;
        tFakeProg* p = P(target);
        p->pos.clear();
        for (int i = src->numVert - 1; i >= 0; --i) {
            p->pos.push_back(src->ShareVert(i)->position);
            posMap.InsertEnd(i);
        }
        p->numTri = src->numPoly;
        p->alpha = 1;
        return 1;
    }
    int SaveProgMesh(zCProgMeshProto* m, zCFileBIN& f) override {
        f.BinStartChunk(0xB100);
        f.BinWriteInt(static_cast<int>(P(m)->pos.size()));
        for (const zVEC3& v : P(m)->pos) {
            f.BinWriteFloat(v.x);
            f.BinWriteFloat(v.y);
            f.BinWriteFloat(v.z);
        }
        f.BinWriteInt(P(m)->numTri);
        f.BinWriteInt(P(m)->alpha);
        f.BinStartChunk(0xB1FF);
        return 1;
    }
    int LoadProgMesh(zCProgMeshProto* m, zCFileBIN& f) override {
        std::uint16_t id;
        std::int32_t len;
        std::int32_t n = 0;
        if (!f.BinOpenChunk(id, len) || id != 0xB100 || !f.BinReadInt(n) || n < 0 || n > 1000) return 0;
        P(m)->pos.resize(static_cast<std::size_t>(n));
        for (zVEC3& v : P(m)->pos)
            if (!f.BinReadFloat(v.x) || !f.BinReadFloat(v.y) || !f.BinReadFloat(v.z)) return 0;
        if (!f.BinReadInt(P(m)->numTri) || !f.BinReadInt(P(m)->alpha)) return 0;
        f.BinSkipChunk();
        return f.BinOpenChunk(id, len) && id == 0xB1FF;
    }
    int GetNumPositions(zCProgMeshProto* m) override { return static_cast<int>(P(m)->pos.size()); }
    const zVEC3* GetPositions(zCProgMeshProto* m) override { return P(m)->pos.data(); }
    int GetNumTri(zCProgMeshProto* m) override { return P(m)->numTri; }
    int GetAlphaTestingEnabled(zCProgMeshProto* m) override { return P(m)->alpha; }
    void SetLODParam(zCProgMeshProto* m, int i, float v) override {
        if (i >= 0 && i < 4) P(m)->lod[i] = v;
    }
    zCMesh* LoadAsc(const zSTRING& name, int first, int last, float& fps) {
        ++ascLoads;
        auto it = asc.find(name.ToStdString());
        if (it == asc.end() || first < 0) return nullptr;
        zCMesh* head = nullptr;
        for (int k = first; k <= last && k < static_cast<int>(it->second.frames.size()); ++k) {
            auto* m = new zCMesh;
            std::vector<zCVertex*> v;
            for (const zVEC3& p : it->second.frames[static_cast<std::size_t>(k)])
                v.push_back(m->AddVertex(p));
            for (int t = 0; t < it->second.numTri; ++t)
                m->AddPoly(v[0], v[1], v[2]);
            if (head)
                head->AddEndLODVisual(m);
            else
                head = m;
        }
        if (last > first) fps = it->second.fps;
        return head;
    }
    std::map<std::string, tAsc> asc;
    int live = 0, ascLoads = 0, buildFlags = 0;

    // Puts the stand-in in place of the progressive mesh and of the ASCII import; null puts the
    // real progressive mesh back and leaves no import.
    static void Install(tMorphLink* link) {
        Active() = link;
        zCMorphMeshLink::S_SetActive(link);
        zCMorphMeshProto::S_SetAscImport(link ? &ImportAsc : nullptr);
    }

private:
    static tMorphLink*& Active() {
        static tMorphLink* active = nullptr;
        return active;
    }
    static zCMesh* ImportAsc(const zSTRING& name, int first, int last, float& fps) {
        return Active()->LoadAsc(name, first, last, fps);
    }
};

} // namespace morphfake
