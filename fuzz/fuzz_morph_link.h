#pragma once
// A stand-in for the progressive mesh and the ASCII model importer that the morph-mesh
// prototypes reach through their link (their own subsystems are not built yet): the
// progressive mesh keeps the source's vertices, its file chunk 0xB100 holds them; the importer
// knows a few exports by name, each a list of frames of a four-vertex face.

#include "engine/base/zContainer.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fuzzsupport {

struct tFakeProg {
    std::vector<zVEC3> pos;
    int numTri = 0;
    int alpha = 0;
};

class tMorphLink : public zCMorphMeshLink {
public:
    tMorphLink() {
        const std::vector<zVEC3> ref = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        auto moved = [&](int i, float dz) {
            std::vector<zVEC3> v = ref;
            v[static_cast<std::size_t>(i)].z += dz;
            return v;
        };
        asc["FACE.ASC"] = {ref};
        asc["BLINK.ASC"] = {ref, moved(2, 1), moved(3, 2)};
        asc["TALK.ASC"] = {moved(0, 1), ref};
        asc["STILL.ASC"] = {ref, ref, ref};
        asc["TRI.ASC"] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    }
    static tFakeProg* P(zCProgMeshProto* p) { return reinterpret_cast<tFakeProg*>(p); }
    zCProgMeshProto* CreateProgMesh() override { return reinterpret_cast<zCProgMeshProto*>(new tFakeProg); }
    void ReleaseProgMesh(zCProgMeshProto* m) override { delete P(m); }
    int BuildProgMesh(zCMesh* src, zCProgMeshProto* target, zCArray<int>& posMap, int) override {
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
    void SetLODParam(zCProgMeshProto*, int, float) override {}
    zCMesh* LoadAsc(const zSTRING& name, int first, int last, float& fps) override {
        std::string key = name.ToStdString();
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        auto it = asc.find(key);
        if (it == asc.end() || first < 0) return nullptr;
        zCMesh* head = nullptr;
        for (int k = first; k <= last && k < static_cast<int>(it->second.size()); ++k) {
            auto* m = new zCMesh;
            std::vector<zCVertex*> v;
            for (const zVEC3& p : it->second[static_cast<std::size_t>(k)])
                v.push_back(m->AddVertex(p));
            m->AddPoly(v[0], v[1], v[2]);
            if (head)
                head->AddEndLODVisual(m);
            else
                head = m;
        }
        if (last > first) fps = 10;
        return head;
    }

    std::map<std::string, std::vector<std::vector<zVEC3>>> asc;
};

} // namespace fuzzsupport
