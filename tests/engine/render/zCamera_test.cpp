// The camera: near plane choice, field of view and projection, viewport, activation, frustum
// planes and box tests, transform stacks, shakes, portal tests and overlay geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zTexture.h"
#include "tests/engine/render/zCamera_fixture.h"

namespace {

using camtest::AsView;
using camtest::AsVob;
using camtest::CameraTest;
using camtest::TestView;
using camtest::TestVob;

// A camera object at (10, 20, 30) looking along world +x; camera-space (x, y, z) lies at world
// (z + 10, y + 20, 30 - x).
zMAT4 LookAlongX() {
    return zMAT4(zVEC4(0, 0, 1, 10), zVEC4(0, 1, 0, 20), zVEC4(-1, 0, 0, 30), zVEC4(0, 0, 0, 1));
}
// Works out the same mapping by hand, so expected positions do not depend on the matrix code being
// tested. Camera-space (0, 0, 100) becomes world (110, 20, 30).
zVEC3 CamToWorld(float x, float y, float z) {
    return zVEC3(z + 10, y + 20, 30 - x);
}

// Plane normals point into the view, so a point is inside when its distance along the normal
// reaches the plane's; a point exactly on the plane counts as inside.
bool Inside(const zCCamera& cam, int plane, const zVEC3& p) {
    const zTPlane& pl = cam.frustumPlanes[plane];
    return pl.normal * p >= pl.distance;
}

// Grows an empty box by both points, so neither has to be the smaller corner. That matters with
// CamToWorld, which turns camera x from -10 to 10 into world z from 40 down to 20.
zTBBox3D Box(const zVEC3& a, const zVEC3& b) {
    zTBBox3D box;
    box.Init();
    box.AddPoint(a);
    box.AddPoint(b);
    return box;
}

// An 800 x 600 camera whose object is LookAlongX, active.
class ActiveCamera : public CameraTest {
protected:
    TestVob vob;
    TestView view{0, 0, 800, 600};
    zCCamera* cam = nullptr;
    // The order matters: the base installs renderer, options and link before the camera is built,
    // and the camera needs its object before Activate, which does nothing without one.
    void SetUp() override {
        CameraTest::SetUp();
        cam = new zCCamera();
        vob.trafo = LookAlongX();
        cam->connectedVob = AsVob(vob);
        cam->SetRenderTarget(AsView(view));
        cam->Activate();
    }
    void TearDown() override {
        // The camera goes while the test's renderer and link are still installed. A test that
        // deleted it itself must have set cam to null, which makes this a no-op.
        delete cam;
        CameraTest::TearDown();
    }
};

TEST_F(CameraTest, NearPlaneFromOptionOrDepthFormat) {
    // With no option the depth format decides: 24 bits give 20, 32 give 10, the negative values
    // give 1, and 16, 8 and 0 give 35. An option overrides that and is held between 0.1 and 100,
    // so 0.01 becomes 0.1 and 500 becomes 100.
    const struct {
        int depthBits;
        float option; // -1: entry absent
        float nearZ;
    } cases[] = {
        {24, -1, 20}, {32, -1, 10}, {16, -1, 35},      {-16, -1, 1},   {-24, -1, 1}, {-32, -1, 1},
        {0, -1, 35},  {8, -1, 35},  {24, 0.01f, 0.1f}, {24, 500, 100}, {16, 50, 50}, {-16, 0.1f, 0.1f},
    };
    for (const auto& c : cases) {
        renderer.caps[zRND_CAP_DEPTH_BUFFER_PREC] = c.depthBits;
        // Clears what the previous row wrote, so that a row marked -1 really runs without the
        // entry. Both this and the capability must be set before the camera below is constructed.
        zoptions->RemoveEntry("ENGINE", "ZNEARVALUE");
        if (c.option != -1) zoptions->WriteReal("ENGINE", "ZNEARVALUE", c.option);
        zCCamera cam;
        EXPECT_FLOAT_EQ(cam.nearClipZ, c.nearZ) << c.depthBits << " " << c.option;
        EXPECT_EQ(cam.farClipZ, 4000.0f);
    }
}

TEST_F(CameraTest, FieldOfViewWithoutViewportOnlyStoresAngles) {
    zCCamera cam;
    EXPECT_FLOAT_EQ(cam.GetFOV(), 90.0f);
    float h, v;
    cam.GetFOV(h, v);
    // The vertical angle is the horizontal one times a fixed ratio here, about 67.5 degrees, as
    // there is no viewport to take a ratio from.
    EXPECT_NEAR(v, 90.0f * 0.7500188f, 1e-4);
    // Without a viewport there is no pixel size to derive a view distance from, so it stays 0 and
    // no projection goes to the renderer.
    EXPECT_EQ(cam.viewDistX, 0.0f);
    EXPECT_EQ(renderer.LastTrafo(zRND_TRAFO_PROJECTION), nullptr);
}

TEST_F(CameraTest, ViewportAndFieldOfView) {
    zCCamera cam;
    TestView view{10, 20, 800, 600};
    cam.SetRenderTarget(AsView(view));
    EXPECT_EQ(cam.vpXMin, 10.0f);
    EXPECT_EQ(cam.vpYMin, 20.0f);
    // The maximum is the last pixel inside the view, 10 + 800 - 1 = 809, whereas the centre below
    // uses the full width: 10 + 800 / 2 = 410.
    EXPECT_EQ(cam.vpXMax, 809.0f);
    EXPECT_EQ(cam.vpYMax, 619.0f);
    EXPECT_EQ(cam.vpWidthMinus1, 799.0f);
    EXPECT_EQ(cam.vpXCenter, 410.0f);
    EXPECT_EQ(cam.vpYCenter, 320.0f);

    cam.SetFOV(90.0f);
    float h, v;
    cam.GetFOV(h, v);
    EXPECT_NEAR(h, 90.0f, 1e-4);
    // The angle itself is scaled by the aspect ratio, 90 * 600 / 800 = 67.5, not its tangent. The
    // vertical view distance therefore differs from the horizontal one: 300 / tan(33.75) is about
    // 449 against 400.
    EXPECT_NEAR(v, 67.5f, 1e-4);
    EXPECT_NEAR(cam.viewDistX, 400.0f, 1e-3);
    EXPECT_NEAR(cam.viewDistY, 300.0 / std::tan(33.75 * M_PI / 180), 1e-3);
    EXPECT_NEAR(cam.viewDistXInv, 1 / 400.0, 1e-7);
    // The side-plane normals: cos and sin of the half angles.
    EXPECT_NEAR(cam.halfFovHCos, std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(cam.halfFovHSin, std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(cam.halfFovVCos, std::cos(33.75 * M_PI / 180), 1e-6);
    EXPECT_NEAR(cam.halfFovVSin, std::sin(33.75 * M_PI / 180), 1e-6);

    // The projection: rows (1/tan(h/2)), (1/tan(v/2)), (0 0 q 1), (0 0 -q near 0).
    const auto* proj = renderer.LastTrafo(zRND_TRAFO_PROJECTION);
    ASSERT_NE(proj, nullptr);
    // Depth scale of the projection. With a near plane of 20 it is 4000 / 3980, about 1.005, and
    // the last row holds about -20.1, so a point on the near plane gets depth 0 and one on the far
    // plane depth 1.
    const float q = 4000.0f / (4000.0f - cam.nearClipZ);
    const float expected[4][4] = {{1, 0, 0, 0},
                                  {0, float(1 / std::tan(33.75 * M_PI / 180)), 0, 0},
                                  {0, 0, q, 1},
                                  {0, 0, -q * cam.nearClipZ, 0}};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(proj->m[r][c], expected[r][c], 1e-4) << r << c;
    EXPECT_EQ(proj->m[3][3], 0.0f);

    // An unchanged viewport changes nothing.
    const size_t sent = renderer.trafos.size();
    cam.UpdateViewport();
    EXPECT_EQ(renderer.trafos.size(), sent);
    // A new one keeps the angles and rescales the view distances.
    view.w = 400;
    view.h = 300;
    // Half of the new width is 200, and at an unchanged 90 degrees tan(45) is 1, so the view
    // distance drops from 400 to 200.
    cam.UpdateViewport();
    EXPECT_NEAR(cam.viewDistX, 200.0f, 1e-3);
    EXPECT_NEAR(cam.GetFOV(), 90.0f, 1e-4);
}

// A camera without a connected object refuses activation: it does not become the active camera and
// sends no viewport.
TEST_F(CameraTest, ActivateNeedsCameraObject) {
    zCCamera cam;
    cam.Activate();
    EXPECT_EQ(zCCamera::activeCam, nullptr);
    EXPECT_TRUE(renderer.viewports.empty());
}

TEST_F(ActiveCamera, ActivateHandsPoseProjectionAndViewportToRenderer) {
    EXPECT_EQ(zCCamera::activeCam, cam);
    EXPECT_EQ(zCFrustumSource::S_GetActive(), cam);
    EXPECT_EQ(zCCamera::activeCamPos, zVEC3(10, 20, 30));
    // The object's own matrix serves as the inverse view matrix, since it takes camera space to
    // world space.
    EXPECT_EQ(cam->trafoViewInv, LookAlongX());
    EXPECT_EQ(cam->trafoWorld, zMAT4::s_identity);
    // World point ahead of the camera lands on the camera's z axis.
    const zVEC3 c = cam->trafoWorldView * CamToWorld(0, 0, 100);
    EXPECT_NEAR(c.x, 0, 1e-4);
    EXPECT_NEAR(c.z, 100, 1e-4);
    const auto* view = renderer.LastTrafo(zRND_TRAFO_VIEW);
    ASSERT_NE(view, nullptr);
    // The view matrix reaches the renderer transposed, while the projection checked below is
    // handed over just as the camera stores it.
    EXPECT_EQ(view->m, cam->trafoWorldView.Transpose());
    ASSERT_NE(renderer.LastTrafo(zRND_TRAFO_PROJECTION), nullptr);
    EXPECT_EQ(renderer.LastTrafo(zRND_TRAFO_PROJECTION)->m, cam->projMatrix);
    ASSERT_FALSE(renderer.viewports.empty());
    EXPECT_EQ(renderer.viewports.back().w, 800);
    EXPECT_EQ(renderer.viewports.back().h, 600);
    EXPECT_EQ(zCCamera::S_GetActiveFarClipZ(), 4000.0f);

    // Deleting the active camera must clear both global pointers to it, and the far clip query
    // then falls back to 65535. Setting cam to null keeps TearDown from deleting it a second time.
    delete cam;
    cam = nullptr;
    EXPECT_EQ(zCCamera::activeCam, nullptr);
    EXPECT_EQ(zCFrustumSource::S_GetActive(), nullptr);
    EXPECT_EQ(zCCamera::S_GetActiveFarClipZ(), 65535.0f);
}

TEST_F(ActiveCamera, FrustumPlanesBoundTheView) {
    // Each plane i: a point inside it and one just outside it, in camera space.
    const struct {
        // At depth 100 the view reaches 100 units to each side and 100 * tan(33.75), about 66.8,
        // up and down. The table's pairs such as 99 and 101, or 66 and 67, therefore straddle
        // their planes closely.
        int plane;
        zVEC3 in, out;
    } cases[] = {
        {0, {-99, 0, 100}, {-101, 0, 100}}, // left: x/z >= -1 at 90 degrees
        {1, {99, 0, 100}, {101, 0, 100}},   // right
        {2, {0, -66, 100}, {0, -67, 100}},  // bottom: y/z >= -tan(33.75)
        {3, {0, 66, 100}, {0, 67, 100}},    // top
        {4, {0, 0, 3999}, {0, 0, 4001}},    // far
        {5, {0, 0, 0.01f}, {0, 0, -0.01f}}, // camera plane
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Inside(*cam, c.plane, CamToWorld(c.in.x, c.in.y, c.in.z))) << c.plane;
        EXPECT_FALSE(Inside(*cam, c.plane, CamToWorld(c.out.x, c.out.y, c.out.z))) << c.plane;
        // The sign bits are cached beside the planes, so they must be refreshed whenever a plane
        // is rebuilt.
        EXPECT_EQ(cam->signbits[c.plane], cam->frustumPlanes[c.plane].CalcSignbits());
        EXPECT_EQ(cam->GetFrustumSignbits(c.plane), cam->signbits[c.plane]);
    }
    // The camera plane passes through the camera position.
    EXPECT_NEAR(cam->frustumPlanes[5].normal * zCCamera::activeCamPos, cam->frustumPlanes[5].distance, 1e-3);
}

TEST_F(ActiveCamera, FarClipRebuildsFarPlaneAndProjection) {
    // A copy, not a reference, so that the comparison after the change really sees the old plane.
    const zTPlane camPlane = cam->frustumPlanes[5];
    cam->SetFarClipZ(1000);
    EXPECT_TRUE(Inside(*cam, 4, CamToWorld(0, 0, 999)));
    EXPECT_FALSE(Inside(*cam, 4, CamToWorld(0, 0, 1001)));
    EXPECT_EQ(cam->frustumPlanes[5].distance, camPlane.distance);
    EXPECT_NEAR(renderer.LastTrafo(zRND_TRAFO_PROJECTION)->m[2][2], 1000 / (1000 - cam->nearClipZ), 1e-5);
    // A negative distance is raised to 0 rather than stored.
    cam->SetFarClipZ(-5);
    EXPECT_EQ(cam->farClipZ, 0.0f);
}

TEST_F(ActiveCamera, BoxTests) {
    // Builds a world-space box from two camera-space corners, so the rows below can be read
    // relative to the view.
    auto camBox = [](zVEC3 a, zVEC3 b) { return Box(CamToWorld(a.x, a.y, a.z), CamToWorld(b.x, b.y, b.z)); };
    const struct {
        const char* what;
        zTBBox3D box;
        zTCam_ClipType plain;
        // Bit i of the mask stands for plane i, so 63 tests all six, and 47 is 63 without bit 4
        // and leaves out the far plane.
        int maskIn;
        zTCam_ClipType masked;
        // Planes are tried from 5 down to 0. A plane the box lies wholly inside loses its bit, a
        // crossed one keeps it, and the first plane with the box outside ends the test. The box
        // behind the far plane clears bit 5 and stops at plane 4, leaving 31. The one spanning the
        // camera plane clears only bits 4 and 1, leaving 45.
        int maskOut;
    } cases[] = {
        {"inside", camBox({-10, -10, 100}, {10, 10, 120}), zCAM_CLIP_INSIDE, 63, zCAM_CLIP_INSIDE, 0},
        {"crosses the left plane", camBox({-150, -10, 100}, {-50, 10, 120}), zCAM_CLIP_CROSSING, 63,
         zCAM_CLIP_CROSSING, 1},
        {"behind the far plane", camBox({-10, -10, 4100}, {10, 10, 4200}), zCAM_CLIP_OUTSIDE, 63,
         zCAM_CLIP_OUTSIDE, 31},
        // Spans the camera plane but lies wholly left: the plain test stops at the camera plane.
        {"spans camera plane, left of view", camBox({-500, -10, -10}, {-400, 10, 10}), zCAM_CLIP_CROSSING, 63,
         zCAM_CLIP_OUTSIDE, 45},
        // Wholly inside planes 5, 4 and 3, below the bottom plane: their bits are gone.
        {"below the view", camBox({-10, -300, 100}, {10, -200, 120}), zCAM_CLIP_OUTSIDE, 63,
         zCAM_CLIP_OUTSIDE, 7},
        // Planes left out of the mask are not tested.
        {"outside an untested plane", camBox({-10, -10, 4100}, {10, 10, 4200}), zCAM_CLIP_OUTSIDE, 47,
         zCAM_CLIP_INSIDE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cam->BBox3DInFrustum(c.box), c.plain) << c.what;
        // The masked test writes its result back into its argument, so it gets a local copy and
        // the table row stays as it was.
        int mask = c.maskIn;
        EXPECT_EQ(cam->BBox3DInFrustum(c.box, mask), c.masked) << c.what;
        EXPECT_EQ(mask, c.maskOut) << c.what;
    }
}

TEST_F(ActiveCamera, SetTransformDerivesAndSends) {
    // Moves the object 5 along world x, so in that object's space the camera at x = 10 sits at x =
    // 5.
    const zMAT4 world = Alg_Translation3D(zVEC3(5, 0, 0));
    cam->SetTransform(zCAM_TRAFO_WORLD, world);
    EXPECT_EQ(cam->trafoWorld, world);
    EXPECT_EQ(cam->trafoWorldView, cam->trafoView * world);
    // activeCamPos is now the camera position in the object's space.
    EXPECT_NEAR((zCCamera::activeCamPos - zVEC3(5, 20, 30)).Length(), 0, 1e-4);
    EXPECT_EQ(renderer.LastTrafo(zRND_TRAFO_VIEW)->m, cam->trafoWorldView.Transpose());
    EXPECT_EQ(&cam->GetTransform(zCAM_TRAFO_WORLD), &cam->trafoWorld);
    EXPECT_EQ(&cam->GetTransform(zCAM_TRAFO_VIEW), &cam->trafoView);
    EXPECT_EQ(&cam->GetTransform(zCAM_TRAFO_WORLDVIEW_INV), &cam->trafoWorldViewInv);
    EXPECT_EQ(&cam->GetTransform(zCAM_TRAFO_VIEW_INV), &cam->trafoViewInv);
    // A kind outside the known ones falls back to the world-view matrix.
    EXPECT_EQ(&cam->GetTransform(zTCamTrafoType(9)), &cam->trafoWorldView);

    // The two inverse kinds are derived values, so setting them must be ignored: nothing is sent
    // and the world matrix keeps its earlier value.
    const size_t sent = renderer.trafos.size();
    cam->SetTransform(zCAM_TRAFO_VIEW_INV, zMAT4::s_identity);
    cam->SetTransform(zCAM_TRAFO_WORLDVIEW_INV, zMAT4::s_identity);
    EXPECT_EQ(renderer.trafos.size(), sent);
    EXPECT_EQ(cam->trafoWorld, world);
}

TEST_F(ActiveCamera, TransformStacksAreBounded) {
    const zMAT4 before = cam->trafoWorldView;
    // Setting the world matrix below also recomputes the world-view matrix, so it is the pop that
    // has to bring the old product back.
    cam->PushTransform(zCAM_TRAFO_WORLDVIEW);
    cam->SetTransform(zCAM_TRAFO_WORLD, Alg_Translation3D(zVEC3(1, 2, 3)));
    cam->PopTransform(zCAM_TRAFO_WORLDVIEW);
    EXPECT_EQ(cam->trafoWorldView, before);

    const zMAT4 proj = cam->projMatrix;
    const zMAT4 view = cam->trafoView;
    for (int i = 0; i < 8; i++)
        cam->PushTransform(zCAM_TRAFO_WORLD);
    EXPECT_EQ(CountLines("transform stack full"), 0);
    // The ninth push on a stack of eight is refused with one log line, and the count stays at 8.
    cam->PushTransform(zCAM_TRAFO_WORLD);
    EXPECT_EQ(cam->trafoWorldStackCount, 8);
    EXPECT_EQ(CountLines("transform stack full"), 1);
    // Nothing beyond the stack was touched.
    EXPECT_EQ(cam->trafoWorldViewStackCount, 0);
    EXPECT_EQ(cam->projMatrix, proj);
    EXPECT_EQ(cam->trafoView, view);
    for (int i = 0; i < 8; i++)
        cam->PopTransform(zCAM_TRAFO_WORLD);
    // One pop more than the eight that succeeded: the count must stay at 0 rather than go
    // negative, and one line is logged.
    cam->PopTransform(zCAM_TRAFO_WORLD);
    EXPECT_EQ(cam->trafoWorldStackCount, 0);
    EXPECT_EQ(CountLines("transform stack empty"), 1);
    // Kinds 3 and 4 have no stacks.
    cam->PushTransform(zCAM_TRAFO_VIEW_INV);
    cam->PopTransform(zCAM_TRAFO_WORLDVIEW_INV);
    // The total still consists of the one full and the one empty message from above, so the push
    // and pop of the kinds without stacks logged nothing.
    EXPECT_EQ(CountLines("transform stack"), 2);
}

TEST_F(ActiveCamera, ProjectionOfPoints) {
    float x, y;
    cam->Project(zVEC3(100, 50, 200), x, y);
    // The offset from the centre is view distance times x / z: 400 + 400 * 100 / 200 = 600. Screen
    // y grows downward, so a point above the axis is subtracted: 300 minus about 112.
    EXPECT_NEAR(x, 400 + 400 * 0.5f, 1e-3);
    EXPECT_NEAR(y, 300 - cam->viewDistY * 0.25f, 1e-3);
    // The inverse depth passed in replaces the point's own z of 200: 400 + 400 * 100 / 400 = 500,
    // not 600.
    cam->Project(zVEC3(100, 50, 200), 1.0f / 400, x, y);
    EXPECT_NEAR(x, 500, 1e-3);
    int ix, iy;
    cam->Project(zVEC3(1.3f, 0, 400), ix, iy); // 1.3 pixels right of the centre
    EXPECT_EQ(ix, 401);
    EXPECT_EQ(iy, 300);

    struct Record {
        zVEC3 vertCamSpace;
        float vertScrX, vertScrY;
    } rec{{-1000, 1000, 100}, 0, 0};
    // Unclamped, x would be 400 - 400 * 10 = -3600 and y far above the top, so both stop at the
    // viewport's minimum. The second record runs off the opposite corner and stops at the maximum.
    cam->ProjectClamp(&rec, 1.0f / 100);
    EXPECT_EQ(rec.vertScrX, cam->vpXMin);
    EXPECT_EQ(rec.vertScrY, cam->vpYMin);
    rec.vertCamSpace = zVEC3(1000, -1000, 100);
    cam->ProjectClamp(&rec, 1.0f / 100);
    EXPECT_EQ(rec.vertScrX, cam->vpXMax);
    EXPECT_EQ(rec.vertScrY, cam->vpYMax);

    zCVertex v(CamToWorld(3, 4, 250));
    EXPECT_NEAR(cam->GetVertexCamSpaceZ(v), 250, 1e-3);
}

TEST_F(ActiveCamera, PortalTests) {
    auto camBox = [](zVEC3 centre, zVEC3 half) {
        return Box(CamToWorld(centre.x - half.x, centre.y - half.y, centre.z - half.z),
                   CamToWorld(centre.x + half.x, centre.y + half.y, centre.z + half.z));
    };
    // Spans x 500 to 550 and y 250 to 350, to the right of the screen centre at (400, 300). A
    // centre at (30, 0, 100) projects to 400 + 120 = 520 and so falls inside.
    const zTBBox2D rect{{500, 250}, {550, 350}};
    const struct {
        const char* what;
        zTBBox3D box;
        // In these rows the rough test never rejects a box the precise one accepts. They differ
        // for the deep thin box: half its diagonal, about 50 units, covers 200 pixels at depth 100
        // and passes x = 500, while its nearest corners, at depth 50, project only 8 pixels from
        // the centre.
        int rough, precise;
    } cases[] = {
        {"centre 2 units ahead", camBox({0, 0, 2}, {1, 1, 1}), 1, 1},
        {"centre projects into the rectangle", camBox({30, 0, 100}, {1, 1, 1}), 1, 1},
        {"small box far from the rectangle", camBox({-50, 0, 100}, {1, 1, 1}), 0, 0},
        // Deep and thin: the rough square (from the diagonal) reaches the rectangle, the
        // projected corners do not.
        {"deep thin box beside the rectangle", camBox({0, 0, 100}, {1, 1, 50}), 1, 0},
        {"large box over the rectangle", camBox({0, 0, 100}, {40, 40, 5}), 1, 1},
        {"a corner within 2 units of the camera", camBox({0, 0, 40}, {1, 1, 39}), 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cam->ScreenProjectionTouchesPortalRough(c.box, rect), c.rough) << c.what;
        EXPECT_EQ(cam->ScreenProjectionTouchesPortal(c.box, rect), c.precise) << c.what;
    }
}

TEST_F(ActiveCamera, ShakesMergeMoveAndReturn) {
    const zVEC3 camPos(10, 20, 30);
    // The second argument is the squared radius. At a distance of exactly 100 the falloff factor
    // reaches 0, so no shake starts.
    cam->AddTremor(camPos + zVEC3(100, 0, 0), 100 * 100, 500, zVEC3(1, 1, 1)); // at the radius: nothing
    EXPECT_EQ(cam->tremorScale, 0.0f);

    cam->AddTremor(camPos + zVEC3(50, 0, 0), 100 * 100, 1000, zVEC3(8, 2, 4));
    EXPECT_EQ(cam->tremorScale, 1.0f);
    EXPECT_EQ(cam->tremorAmplitude, zVEC3(6, 1.5f, 3)); // f = 1 - 2500 / 10000
    // The rate is one over the duration, 1 / 1000, so a full scale of 1 is used up in that time.
    EXPECT_FLOAT_EQ(cam->tremorFadeRate, 0.001f);

    // Pretends the first shake is half over, so that merging a second one can be seen in the
    // scale.
    cam->tremorScale = 0.5f;
    cam->AddTremor(camPos, 100 * 100, 250, zVEC3(2, 5, 1));
    // A shake centred on the camera has factor 1. The scale rises halfway from 0.5 to 1, and the
    // amplitude takes the larger value per axis: (6, 1.5, 3) with (2, 5, 1) gives (6, 5, 3).
    EXPECT_FLOAT_EQ(cam->tremorScale, 0.75f);
    EXPECT_EQ(cam->tremorAmplitude, zVEC3(6, 5, 3));
    EXPECT_FLOAT_EQ(cam->tremorFadeRate, 0.004f);

    ztimer.SetFrameTime(20);
    // A fixed seed makes the random offsets repeatable; the checks below still use only bounds and
    // signs.
    zSRand(7);
    int toggleBefore = cam->tremorToggle;
    cam->PreRenderProcessing();
    EXPECT_NE(cam->tremorToggle, toggleBefore);
    // The scale is lowered by frame time times fade rate, 0.75 - 0.08 = 0.67, and this lowered
    // value then bounds the movement: at most 6 * 0.67 along x.
    EXPECT_FLOAT_EQ(cam->tremorScale, 0.75f - 20 * 0.004f);
    EXPECT_EQ(cam->tremorSavedPos, camPos);
    const zVEC3 moved = vob.trafo.GetTranslation() - camPos;
    // Up on a toggle of 1, down on 0; x and z either way, within amplitude times scale.
    const float s = cam->tremorScale;
    EXPECT_LE(std::fabs(moved.x), 6 * s + 1e-4);
    EXPECT_LE(std::fabs(moved.z), 3 * s + 1e-4);
    if (cam->tremorToggle == 1) {
        EXPECT_GE(moved.y, 0);
    } else {
        EXPECT_LE(moved.y, 0);
    }
    // Puts the object back where it was before the shake, so offsets do not add up from frame to
    // frame.
    cam->PostRenderProcessing();
    EXPECT_EQ(vob.trafo.GetTranslation(), camPos);
    cam->PreRenderProcessing();
    const zVEC3 moved2 = vob.trafo.GetTranslation() - camPos;
    if (cam->tremorToggle == 1) {
        EXPECT_GE(moved2.y, 0);
    } else {
        EXPECT_LE(moved2.y, 0);
    }
    cam->PostRenderProcessing();

    // The scale runs out and stays at 0; the camera stays put.
    ztimer.SetFrameTime(100);
    // At 100 per frame the scale loses 0.4 each time: from 0.59 to 0.19 and then to 0. The
    // remaining frames check that it stays there.
    for (int i = 0; i < 5; i++) {
        cam->PreRenderProcessing();
        cam->PostRenderProcessing();
    }
    EXPECT_EQ(cam->tremorScale, 0.0f);
    // Negative zero compares equal to 0, so the check above would let it through; this one rules
    // it out.
    EXPECT_FALSE(std::signbit(cam->tremorScale));
    // Comparing the number of moves is stricter than comparing positions, since it also catches a
    // move that was undone.
    const int moves = vob.moves;
    cam->PreRenderProcessing();
    EXPECT_EQ(vob.moves, moves);
    EXPECT_EQ(vob.trafo.GetTranslation(), camPos);

    cam->AddTremor(camPos, 100, 100, zVEC3(1, 1, 1));
    cam->StopTremor();
    EXPECT_EQ(cam->tremorScale, 0.0f);
}

TEST_F(ActiveCamera, OverlayQuadsAndOneFrameRequests) {
    zCCamera::zTCamVertSimple q[4];
    cam->GetScreenFadeQuad(q);
    // The fade quad ends on the last pixel, 799 and 599, while the cinema bars checked below reach
    // the full 800 and 600 on their outer edges.
    const float fade[4][2] = {{0, 599}, {799, 599}, {799, 0}, {0, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(q[i].x, fade[i][0]);
        EXPECT_EQ(q[i].y, fade[i][1]);
        EXPECT_EQ(q[i].z, 10000.0f);
    }
    zCCamera::zTCamVertSimple top[4], bottom[4];
    cam->SetRenderCinemaScope(zCOLOR(0, 0, 0, 255));
    cam->GetCinemaScopeQuads(top, bottom);
    EXPECT_FLOAT_EQ(top[0].y, 72); // 12 % of 600
    EXPECT_EQ(top[1].x, 800.0f);
    EXPECT_EQ(top[2].y, 0.0f);
    EXPECT_EQ(bottom[0].y, 600.0f);
    EXPECT_FLOAT_EQ(bottom[2].y, 599 - 72);
    // The bars' height goes with the colour's alpha: 255 gives the full 12 percent, and 0 gives
    // none.
    cam->SetRenderCinemaScope(zCOLOR(0, 0, 0, 0));
    cam->GetCinemaScopeQuads(top, bottom);
    EXPECT_EQ(top[0].y, top[3].y); // height 0
    EXPECT_EQ(bottom[2].y, 599.0f);

    // A fade with alpha 0 still counts as a request, so the flag is set; both requests are then
    // dropped once the frame has been processed.
    cam->SetRenderScreenFade(zCOLOR(10, 20, 30, 0));
    EXPECT_EQ(cam->screenFadeEnabled, 1);
    EXPECT_EQ(cam->cinemaScopeEnabled, 1);
    cam->PostRenderProcessing();
    EXPECT_EQ(cam->screenFadeEnabled, 0);
    EXPECT_EQ(cam->cinemaScopeEnabled, 0);
}

// The overlays' corners and states as the renderer's polygon drawing meets them.
TEST_F(ActiveCamera, OverlaysDrawThroughTheQuadPolygonWithoutDepth) {
    // Transform records are shared beyond this test, so they are reset here and again at the end.
    zCVertexTransform::ResetAll();
    ASSERT_NE(cam->polySimple, nullptr);
    ASSERT_NE(cam->polySimpleMaterial, nullptr);
    EXPECT_EQ(cam->polySimple->feature[0]->lightDyn, zCOLOR(255, 255, 255, 255));
    // Set to a mode other than the one the overlays use, so the check further down can show that
    // the old mode comes back.
    renderer.SetPolySortMode(zRND_SORT_ZBUFFER);

    cam->SetRenderCinemaScope(zCOLOR(0, 0, 0, 255));
    cam->SetRenderScreenFade(zCOLOR(10, 20, 30, 40));
    cam->SetRenderScreenFadeTexBlendFunc(zRND_ALPHA_FUNC_ADD);
    cam->PostRenderProcessing();
    ASSERT_EQ(renderer.polyDrawStates.size(), 3u); // top bar, bottom bar, fade
    zCCamera::zTCamVertSimple top[4], bottom[4], fade[4];
    // The frame just processed dropped the request, so it is made again to get quads of the same
    // height for comparison.
    cam->SetRenderCinemaScope(zCOLOR(0, 0, 0, 255));
    cam->GetCinemaScopeQuads(top, bottom);
    cam->GetScreenFadeQuad(fade);
    // Withdraws the request made only for that comparison; otherwise the next PostRenderProcessing
    // would draw the bars again.
    cam->cinemaScopeEnabled = 0;
    const zCCamera::zTCamVertSimple* want[3] = {top, bottom, fade};
    for (int k = 0; k < 3; k++) {
        const auto& d = renderer.polyDrawStates[k];
        EXPECT_EQ(d.poly, cam->polySimple);
        EXPECT_EQ(d.material, cam->polySimpleMaterial);
        // Sorting and depth writing are off only while the overlay is drawn. The checks after the
        // loop expect both to be restored.
        EXPECT_EQ(d.sortMode, zRND_SORT_NONE);
        EXPECT_EQ(d.zWrite, 0);
        EXPECT_EQ(d.numVert, 4);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(d.scr[i][0], want[k][i].x) << k << i;
            EXPECT_EQ(d.scr[i][1], want[k][i].y) << k << i;
            EXPECT_EQ(d.scr[i][2], 10000.0f) << k << i;
        }
    }
    // The material now holds the fade's colour and blend function.
    EXPECT_EQ(cam->polySimpleMaterial->color, zCOLOR(10, 20, 30, 40));
    EXPECT_EQ(cam->polySimpleMaterial->alphaFunc, zRND_ALPHA_FUNC_ADD);
    // The material is attached to the polygon only for the draw and taken off again afterwards,
    // though the draw records above saw it in place.
    EXPECT_EQ(cam->polySimple->GetMaterial(), nullptr);
    EXPECT_EQ(renderer.GetPolySortMode(), zRND_SORT_ZBUFFER);
    EXPECT_EQ(renderer.zWrite, 1);
    EXPECT_EQ(renderer.flushes, 6); // before and after each polygon

    // Requests last one frame.
    cam->PostRenderProcessing();
    EXPECT_EQ(renderer.polyDrawStates.size(), 3u);

    // Three corners draw a triangle; more than the quad's four are cut to four.
    zCCamera::zTCamVertSimple corners[6] = {};
    // Corner i gets x = i and y = 2 * i, so the third corner can be recognised by its y of 4.
    for (int i = 0; i < 6; i++)
        corners[i] = {float(i), float(2 * i), 5, 0, 0, zCOLOR()};
    cam->DrawPolySimple(corners, 3, cam->polySimpleMaterial);
    EXPECT_EQ(renderer.polyDrawStates.back().numVert, 3);
    EXPECT_EQ(renderer.polyDrawStates.back().scr[2][1], 4.0f);
    // Drawing a triangle narrows the shared polygon only for that draw; its own corner count must
    // be 4 again for the next quad.
    EXPECT_EQ(cam->polySimple->polyNumVert, 4);
    cam->DrawPolySimple(corners, 6, cam->polySimpleMaterial);
    EXPECT_EQ(renderer.polyDrawStates.back().numVert, 4);
    zCVertexTransform::ResetAll();
}

TEST_F(ActiveCamera, FadeTextureAndAnimationRate) {
    // Built with loadable 0, so its data cannot be loaded; the material must still receive the
    // texture object.
    auto* tex = new camtest::TestTexture(0);
    tex->SetObjectName("FADE_NIGHT.TGA");
    // Differs from the object's name only in case, yet must find the same texture, while the
    // camera keeps the name as it was passed.
    cam->SetRenderScreenFadeTex("fade_night.tga");
    EXPECT_EQ(cam->screenFadeTexName, zSTRING("fade_night.tga"));
    EXPECT_EQ(cam->polySimpleMaterial->texture, tex);
    cam->SetRenderScreenFadeTexAniFPS(25);
    EXPECT_EQ(cam->screenFadeTexAniFPS, 25.0f);
    // The animation control counts in frames per millisecond, so 25 per second becomes 0.025.
    EXPECT_FLOAT_EQ(cam->polySimpleMaterial->texAniCtrl.aniFPS, 0.025f);
    cam->SetRenderScreenFadeTex("");
    EXPECT_EQ(cam->polySimpleMaterial->texture, nullptr);
    // Drops the reference the test has held since creating the texture, after the material has let
    // go of it.
    tex->Release();
}

} // namespace
