/*
 * Provides the collision tests and the world that the world tests run on. SetUp saves the global
 * clock and detector, registers the tests with a new CountingDetector and then creates the world;
 * TearDown undoes this. Moving a solid box leads to TestSolidSweep against other solids and to
 * TestSolidLevel against level polygons, and a hit comes back as a report taken from the detector.
 * The Add helpers fill the world, while the fixture keeps the references and the geometry until
 * TearDown.
 */
#include "tests/engine/world/world_support.h"

namespace worldtest {

zCLASS_DEFINITION(tstBoxVisual, zCVisual, 0, 0);

zCCollisionObjectDef tstCollSolid::s_oCollObjClass(1, &tstCollSolid::_CreateNewInstance);

int TestSolidSweep(zCCollisionObject* moving, zCCollisionObject* other, zCCollisionReport** report) {
    zCVob* a = moving->GetClientVob();
    zCVob* b = other->GetClientVob();
    if (!a || !b) return 0;
    zTBBox3D boxA, boxB;
    moving->GetLargestBBox3DLocal(boxA);
    other->GetLargestBBox3DLocal(boxB);
    boxA = boxA.Transform(moving->trafoOld);
    boxB = boxB.Transform(other->trafoOld);
    float t = 0;
    // Only the mover's translation is swept; the other box is taken at its old place, and its own
    // movement does not count.
    if (!boxA.IsIntersectingSweep(moving->trafoNew.GetTranslation() - moving->trafoOld.GetTranslation(), boxB,
                                  t))
        return 0;
    zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
    // Stops the mover a little before the contact, so that the boxes do not end up touching: a
    // contact time of 0.4 is reported as 0.38.
    r->timeStamp = t * 0.95f;
    r->normal0 = (boxB.GetCenter() - boxA.GetCenter());
    r->normal0.NormalizeSafe();
    r->normal1 = -r->normal0;
    *report = r;
    return 1;
}

int TestSolidLevel(float, zCCollisionObject* moving, const zMAT4& movingTrafo, zCCollisionObject* other,
                   const zMAT4&, zCCollisionReport** report) {
    auto* level = static_cast<zCCollObjectLevelPolys*>(other);
    zTBBox3D box;
    moving->GetLargestBBox3DLocal(box);
    box = box.Transform(movingTrafo);
    // The first overlapping polygon in the list decides, not the nearest one.
    for (zCPolygon* p : level->m_aoPolyList)
        if (p->CheckBBoxPolyIntersection(box)) {
            zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
            r->normal0 = p->GetPlane().normal;
            r->normal1 = -r->normal0;
            *report = r;
            return 1;
        }
    return 0;
}

void WorldFixture::SetUp() {
    savedTotal = ztimer.totalTimeFloat;
    savedFrame = ztimer.frameTimeFloat;
    ztimer.totalTimeFloat = 1000;
    ztimer.frameTimeFloat = 10;
    savedDetector = zCVob::s_poCollisionDetector;
    detector = new CountingDetector;
    zCCollObjectBase::S_RegisterCollisionTestFuncs(detector);
    detector->RegisterDynamicIntersectionTest(&tstCollSolid::s_oCollObjClass, &tstCollSolid::s_oCollObjClass,
                                              &TestSolidSweep);
    detector->RegisterDynamicIntersectionTest(&tstCollSolid::s_oCollObjClass,
                                              &zCCollObjectBoxPassThrough::s_oCollObjClass,
                                              &TestDynamic_XXX_BoxPassThrough);
    detector->RegisterStaticIntersectionTest(&tstCollSolid::s_oCollObjClass,
                                             &zCCollObjectLevelPolys::s_oCollObjClass, &TestSolidLevel);
    zCVob::s_poCollisionDetector = detector;
    world = std::make_unique<zCWorld>();
}

void WorldFixture::TearDown() {
    // The world goes first because its BSP tree refers to the polygons, and the polygons go before
    // the vertices they point to. The detector is deleted last, after the vobs are released and
    // the global pointer no longer names it.
    world.reset();
    for (zCVob* v : vobs)
        v->Release();
    vobs.clear();
    polys.clear();
    verts.clear();
    zCVob::s_poCollisionDetector = savedDetector;
    delete detector;
    ztimer.totalTimeFloat = savedTotal;
    ztimer.frameTimeFloat = savedFrame;
}

RecVob* WorldFixture::AddBox(const char* name, const zVEC3& p, float h, bool inWorld) {
    auto* v = new RecVob(&events, name);
    v->SetCollisionClass(&tstCollSolid::s_oCollObjClass);
    v->SetPositionWorld(p);
    zTBBox3D box;
    box.mins = zVEC3(-h, -h, -h);
    box.maxs = zVEC3(h, h, h);
    v->SetBBox3DLocal(box);
    v->SetCollDet(1);
    if (inWorld) world->AddVob(v);
    // Keeps the reference from new, so the vob stays valid for the test even after it is removed
    // from the world.
    vobs.push_back(v);
    return v;
}

RecVob* WorldFixture::AddTrigger(const char* name, const zVEC3& p, float h) {
    RecVob* v = AddBox(name, p, h);
    v->SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
    return v;
}

zCPolygon* WorldFixture::AddLevelQuad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d,
                                      zCMaterial* material) {
    polys.push_back(std::make_unique<zCPolygon>());
    zCPolygon* poly = polys.back().get();
    poly->AllocVerts(4);
    const zVEC3 corners[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        // Each vertex has its own allocation, so the pointers held by polygons survive when the
        // vector grows.
        verts.push_back(std::make_unique<zCVertex>(corners[i]));
        poly->SetVertex(i, verts.back().get());
    }
    // Needs all four corners in place.
    poly->CalcNormal();
    if (material) poly->SetMaterial(material);
    world->GetBspTree().AddPoly(poly);
    return poly;
}

} // namespace worldtest
