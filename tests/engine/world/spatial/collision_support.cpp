/*
 * Gives each collision test a fresh world and puts the engine globals it replaced back afterwards.
 * SetUp swaps the timer values, the collision detector and the model hooks before creating the
 * world. Level geometry goes through AddLevelQuad, which settles the winding and hands the tree
 * raw pointers, so the caller's two lists must outlive the tree's use of them.
 */
#include "tests/engine/world/spatial/collision_support.h"

namespace colltest {

zCLASS_DEFINITION(tstCollBoxVisual, zCVisual, 0, 0);
zCLASS_DEFINITION(tstCollModelVisual, tstCollBoxVisual, 0, 0);

namespace {
// Matches the exact class only: a plain tstCollBoxVisual or a null visual is no model.
bool IsTestModel(zCVisual* v) {
    return v && v->_GetClassDef() == tstCollModelVisual::GetStaticClassDef();
}
} // namespace

void CollisionWorld::SetUp() {
    savedTotal = ztimer.totalTimeFloat;
    savedFrame = ztimer.frameTimeFloat;
    ztimer.totalTimeFloat = 1000;
    ztimer.frameTimeFloat = 10;
    savedDetector = zCVob::s_poCollisionDetector;
    detector = new zCCollisionDetector;
    zCCollObjectBase::S_RegisterCollisionTestFuncs(detector);
    zCVob::s_poCollisionDetector = detector;
    savedHooks = zCVob::S_GetModelHooks();
    // Copying the installed hooks first leaves all but isModel as they were.
    zTVobModelHooks hooks = savedHooks;
    hooks.isModel = &IsTestModel;
    zCVob::S_SetModelHooks(hooks);
    world = std::make_unique<zCWorld>();
}

// The world goes first, while the vobs, polygons and corners it was given still exist. Polygons go
// before the corners they point to, and the detector only once the global pointer has left it.
void CollisionWorld::TearDown() {
    world.reset();
    for (zCVob* v : vobs)
        v->Release();
    vobs.clear();
    polys.clear();
    verts.clear();
    zCVob::S_SetModelHooks(savedHooks);
    zCVob::s_poCollisionDetector = savedDetector;
    delete detector;
    ztimer.totalTimeFloat = savedTotal;
    ztimer.frameTimeFloat = savedFrame;
}

zCPolygon* AddLevelQuad(zCWorld& world, std::vector<std::unique_ptr<zCVertex>>& verts,
                        std::vector<std::unique_ptr<zCPolygon>>& polys, const zVEC3& a, const zVEC3& b,
                        const zVEC3& c, const zVEC3& d, const zVEC3& facing, zCMaterial* material) {
    polys.push_back(std::make_unique<zCPolygon>());
    zCPolygon* poly = polys.back().get();
    poly->AllocVerts(4);
    zVEC3 corners[4] = {a, b, c, d};
    // Swapping the second and fourth corners reverses the winding but keeps the first. For the
    // wall of AddFloorAndWall the cross product is (0, 0, 3600000) against a facing of (0, 0, -1),
    // so the order becomes a, d, c, b.
    if (((b - a) ^ (c - a)) * facing < 0) std::swap(corners[1], corners[3]);
    for (int i = 0; i < 4; ++i) {
        verts.push_back(std::make_unique<zCVertex>(corners[i]));
        poly->SetVertex(i, verts.back().get());
    }
    poly->CalcNormal();
    // CalcNormal decides which side is the front. The newest four entries of verts are this quad's
    // corners, so reading back from the end sets them as 3, 2, 1, 0.
    if (poly->GetPlane().normal * facing < 0) {
        // the other winding convention: reverse the order
        for (int i = 0; i < 4; ++i)
            poly->SetVertex(i, verts[verts.size() - 1 - i].get());
        poly->CalcNormal();
    }
    if (material) poly->SetMaterial(material);
    world.GetBspTree().AddPoly(poly);
    return poly;
}

void AddFloorAndWall(zCWorld& world, std::vector<std::unique_ptr<zCVertex>>& verts,
                     std::vector<std::unique_ptr<zCPolygon>>& polys, float wallZ, zCMaterial* floor,
                     zCMaterial* wall) {
    AddLevelQuad(world, verts, polys, zVEC3(-3000, 0, -3000), zVEC3(-3000, 0, 3000), zVEC3(3000, 0, 3000),
                 zVEC3(3000, 0, -3000), zVEC3(0, 1, 0), floor);
    AddLevelQuad(world, verts, polys, zVEC3(3000, 0, wallZ), zVEC3(3000, 600, wallZ),
                 zVEC3(-3000, 600, wallZ), zVEC3(-3000, 0, wallZ), zVEC3(0, 0, -1), wall);
}

zCPolygon* CollisionWorld::AddQuad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d,
                                   const zVEC3& facing, zCMaterial* material) {
    return AddLevelQuad(*world, verts, polys, a, b, c, d, facing, material);
}

zCPolygon* CollisionWorld::AddFloor(float x0, float z0, float x1, float z1, float y, zCMaterial* material) {
    return AddQuad(zVEC3(x0, y, z0), zVEC3(x1, y, z0), zVEC3(x1, y, z1), zVEC3(x0, y, z1), zVEC3(0, 1, 0),
                   material);
}

zCVob* CollisionWorld::AddVob(const zVEC3& p, zCVisual* visual, zCCollisionObjectDef* cls) {
    auto* v = new zCVob;
    if (visual) v->SetVisual(visual);
    v->SetCollisionClass(cls);
    v->SetPositionWorld(p);
    v->SetCollDet(1);
    world->AddVob(v);
    vobs.push_back(v);
    return v;
}

} // namespace colltest
