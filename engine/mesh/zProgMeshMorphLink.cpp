// The morph-mesh link on the progressive mesh.
#include "engine/mesh/zProgMeshMorphLink.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zProgMesh.h"

// Carries out the morph-mesh link by handing its calls to zCProgMeshProto. Building and loading
// also fill the static vertex buffer, but only after the data itself was made, and a null mesh
// gives 0, a null pointer or no action. A mesh created here goes back through ReleaseProgMesh,
// which drops a reference instead of deleting.
zCProgMeshProto* zCProgMeshMorphLink::CreateProgMesh() {
    return new zCProgMeshProto;
}

void zCProgMeshMorphLink::ReleaseProgMesh(zCProgMeshProto* mesh) {
    if (mesh) mesh->Release();
}

int zCProgMeshMorphLink::BuildProgMesh(zCMesh* source, zCProgMeshProto* target, zCArray<int>& posMap,
                                       int buildFlags) {
    // A null target already makes the static build return 0, so the packing below is not reached
    // with a null mesh.
    if (!zCProgMeshProto::BuildProgMeshProto(source, target, &posMap, buildFlags)) return 0;
    target->PackStaticVertexBuffers();
    return 1;
}

int zCProgMeshMorphLink::SaveProgMesh(zCProgMeshProto* mesh, zCFileBIN& file) {
    // The qualified name calls exactly this class's Save, without virtual dispatch to a derived
    // class.
    return mesh ? mesh->zCProgMeshProto::Save(file) : 0;
}

int zCProgMeshMorphLink::LoadProgMesh(zCProgMeshProto* mesh, zCFileBIN& file) {
    if (!mesh || !mesh->zCProgMeshProto::Load(file)) return 0;
    mesh->PackStaticVertexBuffers();
    return 1;
}

int zCProgMeshMorphLink::GetNumPositions(zCProgMeshProto* mesh) {
    return mesh ? mesh->posList.GetNum() : 0;
}

const zVEC3* zCProgMeshMorphLink::GetPositions(zCProgMeshProto* mesh) {
    return mesh ? mesh->posList.GetArray() : nullptr;
}

int zCProgMeshMorphLink::GetNumTri(zCProgMeshProto* mesh) {
    return mesh ? mesh->GetNumTri() : 0;
}

int zCProgMeshMorphLink::GetAlphaTestingEnabled(zCProgMeshProto* mesh) {
    return mesh ? mesh->GetAlphaTestingEnabled() : 0;
}

void zCProgMeshMorphLink::SetLODParam(zCProgMeshProto* mesh, int index, float value) {
    if (!mesh) return;
    switch (index) {
    case 0:
        mesh->lodParams.strength = value;
        break;
    case 1:
        mesh->lodParams.distOffsetSq = value;
        break;
    case 2:
        mesh->lodParams.morphFraction = value;
        break;
    case 3:
        // The cast cuts the fraction off, so 2.9 becomes 2.
        mesh->lodParams.minVerts = static_cast<std::int32_t>(value);
        break;
    default:
        break;
    }
}
