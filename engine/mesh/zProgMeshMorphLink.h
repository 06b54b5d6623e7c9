#pragma once
// The morph-mesh prototypes' way to the progressive mesh: zCMorphMeshLink implemented on
// zCProgMeshProto, the link they use unless a test put a stand-in there. Main thread only.

#include "engine/mesh/zMorphMesh.h"

class zCProgMeshMorphLink : public zCMorphMeshLink {
public:
    zCProgMeshProto* CreateProgMesh() override;
    void ReleaseProgMesh(zCProgMeshProto* mesh) override;
    int BuildProgMesh(zCMesh* source, zCProgMeshProto* target, zCArray<int>& posMap, int buildFlags) override;
    int SaveProgMesh(zCProgMeshProto* mesh, zCFileBIN& file) override;
    int LoadProgMesh(zCProgMeshProto* mesh, zCFileBIN& file) override;
    int GetNumPositions(zCProgMeshProto* mesh) override;
    const zVEC3* GetPositions(zCProgMeshProto* mesh) override;
    int GetNumTri(zCProgMeshProto* mesh) override;
    int GetAlphaTestingEnabled(zCProgMeshProto* mesh) override;
    void SetLODParam(zCProgMeshProto* mesh, int index, float value) override;
};
