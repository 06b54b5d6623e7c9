#pragma once
// The morph-mesh prototypes' way to the progressive mesh: zCMorphMeshLink implemented on
// zCProgMeshProto. The ASCII model import belongs to the model subsystem, which derives from
// this link and overrides LoadAsc; without it LoadAsc finds nothing. Main thread only.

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
    // Null: no importer here.
    zCMesh* LoadAsc(const zSTRING& fileName, int firstFrame, int lastFrame, float& fps) override;

    // Installs one link of this class unless another link is active (start-up).
    static void S_InstallDefault();
};
