// Per-frame vertex transforms, the debug line cache with the camera, and the counter print.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "tests/engine/render/zCamera_fixture.h"

namespace {

using camtest::AsVob;
using camtest::CameraTest;
using camtest::TestVob;

// ---- vertex transforms ----

TEST(VertexTransforms, ResetLeavesTheDummyAtZeroAndClearsEveryVertex) {
    // The pool is static and shared by all tests, so each starts from a reset. What remains is a
    // dummy at index 0: a transformIndex of 0 means that a vertex has no record, and the first
    // real record gets index 1.
    zCVertexTransform::ResetAll();
    std::vector<zCVertex> verts(5);
    zCVertexTransform* first = zCVertexTransform::Create(verts[0]);
    EXPECT_EQ(verts[0].transformIndex, 1u);
    EXPECT_EQ(first->vertex, &verts[0]);
    for (int i = 1; i < 5; i++)
        zCVertexTransform::Create(verts[size_t(i)]);
    EXPECT_EQ(verts[4].transformIndex, 5u);
    EXPECT_EQ(zCVertexTransform::Of(verts[2])->vertex, &verts[2]);
    zCVertexTransform::ResetAll();
    // The reset reaches the vertices through the records' back pointers, so a vertex must still
    // exist when the pool is reset.
    for (const zCVertex& v : verts)
        EXPECT_EQ(v.transformIndex, 0u);
    EXPECT_EQ(zCVertexTransform::s_MemMan.GetNumElements(), 1);
    EXPECT_EQ(zCVertexTransform::s_MemMan[0].vertex, nullptr);
    // Index 0 is answered with null and never with the dummy.
    EXPECT_EQ(zCVertexTransform::Of(verts[0]), nullptr);
    // Get reuses a record of this frame.
    zCVertexTransform* again = zCVertexTransform::Get(verts[3]);
    EXPECT_EQ(zCVertexTransform::Get(verts[3]), again);
    EXPECT_EQ(verts[3].transformIndex, 1u);
    // The records point into the local vector, so the pool is emptied before the vertices go out
    // of scope.
    zCVertexTransform::ResetAll();
}

TEST(VertexTransforms, APoolNeverResetStillStartsAtOne) {
    zCVertexTransform::s_MemMan.Restore(0); // empty, without the dummy
    zCVertex v;
    zCVertexTransform* t = zCVertexTransform::Create(v);
    // Create has put the dummy in itself; otherwise this vertex would have received index 0, the
    // mark for having no record.
    EXPECT_EQ(v.transformIndex, 1u);
    EXPECT_EQ(t->vertex, &v);
    EXPECT_EQ(zCVertexTransform::s_MemMan[0].vertex, nullptr);
    zCVertexTransform::ResetAll();
}

TEST(VertexTransforms, MoreThanTheStartSizeGrowsThePoolKeepingRecords) {
    zCVertexTransform::ResetAll();
    ASSERT_EQ(zCVertexTransform::s_MemMan.GetSize(), 20000);
    // With the dummy this makes 20002 records, two more than the starting size holds.
    const int n = 20001;
    std::unique_ptr<zCVertex[]> verts(new zCVertex[n]);
    for (int i = 0; i < n; i++) {
        // The pointer is used only until the next Create, since growing may move the records. The
        // checks below find them again through the index kept in each vertex.
        zCVertexTransform* t = zCVertexTransform::Create(verts[size_t(i)]);
        t->vertScrX = float(i);
    }
    EXPECT_EQ(zCVertexTransform::s_MemMan.GetSize(), 50000);
    // The samples lie on both sides of the old limit: vertex 19998 has index 19999, the last of
    // the first 20000 places, and vertex 20000 has index 20001, in the part that was added.
    for (int i : {0, 1, 19998, 20000}) {
        EXPECT_EQ(verts[size_t(i)].transformIndex, uint32_t(i + 1));
        EXPECT_EQ(zCVertexTransform::Of(verts[size_t(i)])->vertScrX, float(i));
    }
    zCVertexTransform::ResetAll();
    EXPECT_EQ(verts[12345].transformIndex, 0u);
}

TEST(VertexTransforms, ResettingOneVertexFreesItsRecord) {
    zCVertexTransform::ResetAll();
    zCVertex a, b;
    b.transformIndex = 0;
    zCVertexTransform::Reset(b); // no record: only the index
    EXPECT_EQ(b.transformIndex, 0u);
    zCVertexTransform* t = zCVertexTransform::Create(a);
    // Both directions of the link are cut: the vertex's index and the record's pointer. The record
    // itself stays in the pool.
    zCVertexTransform::Reset(a);
    EXPECT_EQ(a.transformIndex, 0u);
    EXPECT_EQ(t->vertex, nullptr);
    // The record now belongs to nobody: the reset leaves a's index alone.
    a.transformIndex = 77;
    // The 77 is only a marker. Had the record still pointed at a, this reset would have written 0
    // over it.
    zCVertexTransform::ResetAll();
    EXPECT_EQ(a.transformIndex, 77u);
}

TEST(VertexTransforms, MeshesResetTheRecordsOfTheVerticesTheyFree) {
    zCVertexTransform::ResetAll();
    zCMesh* mesh = new zCMesh();
    zCVertex* v = mesh->AddVertex(zVEC3(1, 2, 3));
    zCVertexTransform* t = zCVertexTransform::Create(*v);
    ASSERT_EQ(t->vertex, v);
    // This frees the mesh together with its vertex. The record belongs to the pool and outlives
    // both, so t may still be read. If it kept its pointer, the next ResetAll would write into
    // freed memory.
    mesh->Release();
    EXPECT_EQ(t->vertex, nullptr) << "the record lost its vertex with the mesh";
    zCVertexTransform::ResetAll(); // touches no freed vertex
}

// ---- debug lines ----

struct LoggedLine {
    int x1, y1, x2, y2;
    uint32_t color;
};
// A line as the renderer receives it: x and y in screen pixels, z as the reciprocal of the camera
// depth, so that a depth of 20 arrives as 0.05.
struct DepthLine {
    float x1, y1, z1, x2, y2, z2;
};

// The views: virtual units are pixels times 10; the screen clips nothing away but records.
class ViewLink : public zCLineCacheLink {
public:
    std::vector<LoggedLine> drawn;
    std::vector<std::pair<int, int>> printedAt;
    std::vector<std::string> printed;
    int clips = 0;
    int anx(zCViewBase*, int x) override { return x * 10; }
    int any(zCViewBase*, int y) override { return y * 10; }
    void Line(zCViewBase*, int x1, int y1, int x2, int y2, const zCOLOR& c) override {
        drawn.push_back({x1, y1, x2, y2, c.GetDWord()});
    }
    // Returns 1, for a line that is visible, and leaves the coordinates untouched, so tests can
    // compare them with plain projections.
    int ClipLineToScreen(int&, int&, int&, int&) override {
        clips++;
        return 1;
    }
    void PrintScreen(int x, int y, const zSTRING& text) override {
        printedAt.push_back({x, y});
        printed.push_back(text.ToStdString());
    }
};

// Collects the depth-tested lines, which go past the queue of zlineCache.
class DepthRenderer : public camtest::RecordingRenderer {
public:
    std::vector<DepthLine> depthLines;
    void DrawLineZ(float x1, float y1, float z1, float x2, float y2, float z2, const zCOLOR) override {
        depthLines.push_back({x1, y1, z1, x2, y2, z2});
    }
};

class LineTest : public CameraTest {
protected:
    DepthRenderer depth;
    ViewLink views;
    TestVob camVob;
    camtest::TestView target{0, 0, 800, 600};
    std::unique_ptr<zCCamera> cam;

    void SetUp() override {
        CameraTest::SetUp();
        zrenderer = &depth;
        zCLineCacheLink::S_SetActive(&views);
        // The line cache is global, so lines left in it by another test are discarded before and
        // after each case.
        zlineCache.numLines = 0;
        cam = std::make_unique<zCCamera>();
        cam->SetRenderTarget(camtest::AsView(target));
        cam->connectedVob = AsVob(camVob);
    }
    void TearDown() override {
        // The camera goes first, while the view, the vob and the renderer it was set up with still
        // exist.
        cam.reset();
        zlineCache.numLines = 0;
        zCLineCacheLink::S_SetActive(nullptr);
        CameraTest::TearDown();
    }
    // The camera's integer projection of a camera-space point.
    void Project(const zVEC3& p, int& x, int& y) const {
        // The centre and the offset are rounded separately, as the tested code does it, and then
        // added. A centre of 400.3 and an offset of 10.3 give 410, where rounding the sum would
        // give 411. The y offset is subtracted because screen rows count downwards.
        x = int(std::lrint(cam->vpXCenter)) + int(std::lrint(cam->viewDistX * p.x * (1.0f / p.z)));
        y = int(std::lrint(cam->vpYCenter)) - int(std::lrint(cam->viewDistY * p.y * (1.0f / p.z)));
    }
    std::vector<LoggedLine> Flushed() {
        // Clears the log first, so the result holds the lines of this flush alone. The flush also
        // empties the queue.
        views.drawn.clear();
        zlineCache.Flush(reinterpret_cast<zCViewBase*>(&target));
        return views.drawn;
    }
};

TEST_F(LineTest, TheQueueKeepsItsLinesWhenFullAndDrawsThemInOrder) {
    EXPECT_EQ(zCDebugLineSink::S_GetActive(), &zlineCache);
    for (int i = 0; i < 4096; i++)
        zlineCache.Line(i, 1, i, 2, zCOLOR(1, 2, 3, 4));
    EXPECT_EQ(zlineCache.lineCapacity, 4096);
    zlineCache.Line(9999, 9999, 9999, 9999, zCOLOR(9, 9, 9, 9)); // the 4097th is dropped
    EXPECT_EQ(zlineCache.numLines, 4096);
    const std::vector<LoggedLine> drawn = Flushed();
    ASSERT_EQ(drawn.size(), 4096u);
    EXPECT_EQ(drawn[0].x1, 0);
    EXPECT_EQ(drawn[0].y2, 20); // in virtual units
    // The last line that fitted has x 4095, times 10 in virtual units; the dropped line would have
    // shown 99990.
    EXPECT_EQ(drawn[4095].x1, 40950);
    EXPECT_EQ(drawn[4095].color, zCOLOR(1, 2, 3, 4).GetDWord());
    EXPECT_EQ(zlineCache.numLines, 0);
    zlineCache.Line(5, 6, 7, 8, zCOLOR(255, 0, 0, 255));
    ASSERT_EQ(Flushed().size(), 1u);
    // The call in the line above has already emptied the queue.
    EXPECT_TRUE(Flushed().empty());
}

TEST_F(LineTest, WorldLinesAreCutAtTheCameraPlane) {
    // Without an active camera nothing happens.
    zlineCache.Line3D(zVEC3(0, 0, 10), zVEC3(1, 1, 10), zCOLOR(255, 0, 0, 255), 0);
    EXPECT_EQ(zlineCache.numLines, 0);
    cam->Activate();
    camVob.trafo.SetTranslation(zVEC3(0, 0, -100)); // world z = camera z - 100
    const zCOLOR c(0, 255, 0, 255);
    // Camera depths -50 and -20.
    zlineCache.Line3D(zVEC3(0, 0, -150), zVEC3(10, 0, -120), c, 0); // both behind
    EXPECT_EQ(zlineCache.numLines, 0);
    zlineCache.Line3D(zVEC3(-20, 10, -80), zVEC3(20, -10, -60), c, 0); // in front: z 20 and 40
    zlineCache.Line3D(zVEC3(0, 0, 0), zVEC3(10, 10, -110), c, 0);      // z 100 to -10: cut
    zlineCache.Line3D(zVEC3(5, 5, -100), zVEC3(5, 5, -50), c, 0);      // one end exactly on the plane
    ASSERT_EQ(zlineCache.numLines, 3);
    int x, y;
    Project(zVEC3(-20, 10, 20), x, y);
    EXPECT_EQ(zlineCache.lines[0].x1, x);
    EXPECT_EQ(zlineCache.lines[0].y1, y);
    // The cut end takes the crossing's x and y (10 * 100 / 110) and z 10.
    zVEC3 a(0, 0, 100), b(10, 10, -10);
    Alg_ClipAtZ0(a, b);
    ASSERT_EQ(b.z, 10.0f);
    // The crossing lies at x and y of about 9.09. The depth of 10 given to the cut end keeps the
    // division in the projection finite.
    Project(b, x, y);
    EXPECT_EQ(zlineCache.lines[1].x2, x);
    EXPECT_EQ(zlineCache.lines[1].y2, y);
    // An end at depth 0 cannot be divided by, so it is projected as if it lay at 0.00001. The line
    // is kept, unlike in LineCS3D below.
    Project(zVEC3(5, 5, 0.00001f), x, y);
    EXPECT_EQ(zlineCache.lines[2].x1, x);
    EXPECT_EQ(zlineCache.lines[2].y1, y);
    EXPECT_EQ(zlineCache.lines[2].color.GetDWord(), c.GetDWord());
}

TEST_F(LineTest, DepthLinesGoToTheRendererAtOnce) {
    cam->Activate();
    // The final 1 asks for depth testing. The camera vob has not been moved, so world and camera
    // coordinates agree and the depths are 20 and 40.
    zlineCache.Line3D(zVEC3(-10, 0, 20), zVEC3(10, 0, 40), zCOLOR(255, 255, 255, 255), 1);
    EXPECT_EQ(zlineCache.numLines, 0);
    ASSERT_EQ(depth.depthLines.size(), 1u);
    EXPECT_EQ(views.clips, 1);
    EXPECT_FLOAT_EQ(depth.depthLines[0].z1, 1.0f / 20);
    EXPECT_FLOAT_EQ(depth.depthLines[0].z2, 1.0f / 40);
    int x, y;
    Project(zVEC3(10, 0, 40), x, y);
    EXPECT_EQ(depth.depthLines[0].x2, float(x));
    // A vertex cross is two world lines of length 10.
    zCVertex v(zVEC3(0, 0, 50));
    v.Draw(zCOLOR(1, 1, 1, 255), 0);
    ASSERT_EQ(zlineCache.numLines, 2);
    // The first line of the cross is the vertical one, starting 5 below the vertex; the second is
    // horizontal and ends 5 to its right.
    Project(zVEC3(0, -5, 50), x, y);
    EXPECT_EQ(zlineCache.lines[0].y1, y);
    Project(zVEC3(5, 0, 50), x, y);
    EXPECT_EQ(zlineCache.lines[1].x2, x);
}

TEST_F(LineTest, CameraSpaceLinesActivateTheCameraAndSkipLinesEndingOnThePlane) {
    cam->Activate();
    // Cleared after the activation above, so a viewport recorded from here on comes from the line
    // call itself.
    depth.viewports.clear();
    zlineCache.LineCS3D(zVEC3(0, 0, 10), zVEC3(0, 10, -10), zCOLOR(0, 0, 255, 255));
    EXPECT_EQ(depth.viewports.size(), 1u) << "activated again";
    ASSERT_EQ(depth.depthLines.size(), 1u);
    // The line crosses the plane halfway, at y 5, and its cut end is given depth 10.
    EXPECT_FLOAT_EQ(depth.depthLines[0].z2, 1.0f / 10); // the cut end at z 10
    int x, y;
    Project(zVEC3(0, 5, 10), x, y);
    EXPECT_EQ(depth.depthLines[0].y2, float(y));
    zlineCache.LineCS3D(zVEC3(0, 0, 10), zVEC3(0, 0, 0), zCOLOR(0, 0, 255, 255));
    zlineCache.LineCS3D(zVEC3(0, 0, -1), zVEC3(0, 0, -5), zCOLOR(0, 0, 255, 255));
    EXPECT_EQ(depth.depthLines.size(), 1u);
    zCCamera::activeCam = nullptr;
    zlineCache.LineCS3D(zVEC3(0, 0, 10), zVEC3(0, 0, 20), zCOLOR(0, 0, 255, 255));
    EXPECT_EQ(depth.depthLines.size(), 1u);
}

TEST_F(LineTest, CountersArePrintedAndZeroed) {
    zengineStats = zTEngineStats{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Passing -1 for both coordinates selects the default position, 6600 and 1000. The nine lines
    // are 200 apart, so the last stands at 1000 + 8 * 200 = 2600.
    zengineStats.PrintScreen(-1, -1);
    ASSERT_EQ(views.printed.size(), 9u);
    EXPECT_EQ(views.printedAt.front(), std::make_pair(6600, 1000));
    EXPECT_EQ(views.printedAt.back(), std::make_pair(6600, 2600));
    EXPECT_EQ(views.printed[0], "ai       : 1");
    // The fifth line shows the sixth counter and the sixth line the fifth: the order of printing
    // is not that of the fields.
    EXPECT_EQ(views.printed[4], "mdBoxTree: 6");
    EXPECT_EQ(views.printed[5], "cdIntrp  : 5");
    EXPECT_EQ(views.printed[8], "traceRay : 9");
    EXPECT_EQ(zengineStats.numTraceRays, 0);
    EXPECT_EQ(zengineStats.numAI, 0);
    zengineStats.PrintScreen(100, 200);
    // The log was not cleared, so index 9 is the first line of the second print.
    EXPECT_EQ(views.printedAt[9], std::make_pair(100, 200));
}

} // namespace
