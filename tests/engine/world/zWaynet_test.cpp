// The waypoint network: editing invariants, name order and lookups, drop-to-floor, water and
// chasms, A* routes and their walk, and the archive in the current and the old format.

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct LogTest : ::testing::Test {
    std::vector<std::string> log;
    void SetUp() override {
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The listener holds this fixture's address, so TearDown has to remove it; a later message
        // would otherwise write into a destroyed log.
        zerr.SetLineListener([this](const zSTRING& l) { log.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
    }
    int Logged(const std::string& part) const { return testsupport::CountContaining(log, part); }
};

// Every way is listed once by the network and by both its ends; no way joins a waypoint to
// itself or repeats a pair; the waypoint list is in name order.
void ExpectInvariants(zCWayNet& net) {
    // Pairs are keyed with the lower address first, so a way from A to B and one from B to A give
    // the same key and the second insert fails.
    std::set<std::pair<zCWaypoint*, zCWaypoint*>> pairs;
    int ways = 0;
    // The list object is a head without data, so the walk starts at its successor.
    for (zCList<zCWay>* c = net.GetWayList().GetNextInList(); c; c = c->GetNextInList(), ++ways) {
        zCWay* w = c->GetData();
        // A failed ASSERT leaves this function but not the calling test, which goes on with its
        // next statement.
        ASSERT_NE(w->left, w->right);
        EXPECT_TRUE(net.HasWaypoint(w->left));
        EXPECT_TRUE(net.HasWaypoint(w->right));
        EXPECT_TRUE(w->left->GetWayList().IsInList(w));
        EXPECT_TRUE(w->right->GetWayList().IsInList(w));
        auto key = w->left < w->right ? std::make_pair(w->left, w->right) : std::make_pair(w->right, w->left);
        EXPECT_TRUE(pairs.insert(key).second) << "two ways join the same waypoints";
    }
    int ends = 0;
    for (zCWaypoint* wp : net.GetWPList())
        ends += wp->GetNumberOfWays();
    // Each way is counted at both its ends, so 3 ways give 6. A way removed from the network but
    // still listed by a waypoint breaks the sum.
    EXPECT_EQ(ends, 2 * ways);
    // Equal names are allowed here, since duplicates may stand in the list until they are merged.
    for (int i = 1; i < net.GetNumWaypoints(); ++i)
        EXPECT_LE(net.GetWaypointAt(i - 1)->GetName().View(), net.GetWaypointAt(i)->GetName().View());
}

// Needs a position that is still free: at a taken one InsertWaypoint returns the waypoint already
// there, which would then be renamed and lose its ways.
zCWaypoint* Wp(zCWayNet& net, const char* name, float x, float y, float z) {
    zCWaypoint* wp = net.InsertWaypoint(x, y, z);
    wp->SetName(name);
    // Re-sorted by hand: renaming does not move a waypoint.
    wp->AddRef();
    // Deleting drops the list's reference, so the extra one taken above keeps the waypoint alive
    // until it is inserted again under its new name.
    net.DeleteWaypoint(wp);
    net.InsertWaypoint(wp);
    return wp;
}

using WaynetTest = LogTest;

TEST_F(WaynetTest, EditingKeepsTheInvariants) {
    zCWayNet net;
    // The zeros are floats on purpose: a plain 0 is also a null pointer constant, which would make
    // the call ambiguous with the overload that takes three waypoints.
    zCWaypoint* a = net.InsertWaypoint(0.f, 0.f, 0.f);
    EXPECT_EQ(net.InsertWaypoint(0.f, 0.f, 0.f), a) << "one waypoint per position";
    zCWaypoint* b = net.InsertWaypoint(100, 0, 0);
    zCWaypoint* c = net.InsertWaypoint(200, 0, 0);
    net.CreateWay(a, a);
    EXPECT_EQ(net.GetNumWays(), 0);
    net.CreateWay(a, c);
    // The same pair the other way round is no new way, since ways have no direction.
    net.CreateWay(c, a);
    EXPECT_EQ(net.GetNumWays(), 1);
    EXPECT_EQ(a->HasWay(c)->cost, 200);
    net.InsertWaypoint(a, a, c);
    EXPECT_NE(a->HasWay(c), nullptr) << "two equal waypoints change nothing";
    // Puts b into the way from a to c: that way goes, and a-b and b-c take its place.
    net.InsertWaypoint(a, b, c);
    EXPECT_EQ(a->HasWay(c), nullptr);
    EXPECT_NE(a->HasWay(b), nullptr);
    EXPECT_NE(b->HasWay(c), nullptr);
    ExpectInvariants(net);

    zCWaypoint* d = net.InsertWaypoint(300, 0, 0);
    // d is joined to the neighbours of b, here a and c. With a-b and b-c that makes four ways.
    net.AddWays(d, b);
    EXPECT_NE(d->HasWay(a), nullptr);
    EXPECT_NE(d->HasWay(c), nullptr);
    EXPECT_EQ(b->GetNumberOfWays(), 2) << "b keeps its ways";
    ExpectInvariants(net);

    net.DeleteWay(d, a);
    EXPECT_EQ(d->HasWay(a), nullptr);
    // A way that is already gone is ignored.
    net.DeleteWay(d, a);
    // b is still examined after its deletion, so the test holds a reference of its own until the
    // end.
    b->AddRef();
    net.DeleteWaypoint(b);
    EXPECT_FALSE(net.HasWaypoint(b));
    EXPECT_EQ(b->GetNumberOfWays(), 0);
    EXPECT_EQ(a->GetNumberOfWays(), 0);
    // Of the four ways d-a was deleted above, and a-b and b-c went with b.
    EXPECT_EQ(net.GetNumWays(), 1) << "only d-c is left";
    net.DeleteWaypoint(b); // not in the list: nothing
    ExpectInvariants(net);
    b->Release();

    // A waypoint of the caller's, joined by a way, enters the list.
    auto* e = new zCWaypoint;
    e->Init(0, 0, 500);
    net.CreateWay(e, a);
    EXPECT_TRUE(net.HasWaypoint(e));
    // The network keeps its own reference, so e stays valid for the check that follows.
    e->Release();
    ExpectInvariants(net);
}

// Positions come from files: a far or broken one must give a bounded, non-negative cost.
TEST_F(WaynetTest, WayCostStaysBoundedForFarAndBrokenPositions) {
    const float cases[] = {1e30f, -1e30f, 5.76e17f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float far : cases) {
        zCWayNet net;
        zCWaypoint* a = net.InsertWaypoint(0.f, 0.f, 0.f);
        zCWaypoint* b = net.InsertWaypoint(far, far, far);
        net.CreateWay(a, b);
        // Even a position that is no number gets its way; what matters is that the cost is not
        // negative.
        ASSERT_NE(a->HasWay(b), nullptr) << far;
        EXPECT_GE(a->HasWay(b)->cost, 0) << far;
        // a route over two far legs sums without overflow
        zCWaypoint* c = net.InsertWaypoint(-far, -far, -far);
        // c lies opposite b, so this leg spans twice the distance of the first.
        net.CreateWay(b, c);
        zCRoute* r = net.FindRoute(a, c, nullptr);
        // With NaN either outcome is accepted, a route or none. The other values must lead from a
        // over b to c.
        if (!std::isnan(far)) {
            ASSERT_NE(r, nullptr) << far;
            EXPECT_EQ(r->GetNumberOfWaypoints(), 3) << far;
        }
        // Deleting null does nothing, which covers the case without a route.
        delete r;
    }
}

TEST_F(WaynetTest, NameOrderAndLookups) {
    zCWayNet net;
    zCWaypoint* ab = Wp(net, "wp_ab", 0, 0, 0);
    zCWaypoint* a = Wp(net, "WP_A", 10, 0, 0);
    zCWaypoint* b = Wp(net, "WP_B", 0, 0, 10);
    EXPECT_EQ(ab->GetName(), "WP_AB") << "stored upper case";
    ASSERT_EQ(net.GetNumWaypoints(), 3);
    EXPECT_EQ(net.GetWaypointAt(0), a) << "a prefix sorts first";
    EXPECT_EQ(net.GetWaypointAt(1), ab);
    EXPECT_EQ(net.GetWaypointAt(2), b);
    for (zCWaypoint* wp : {a, ab, b})
        EXPECT_EQ(net.GetWaypoint(wp->GetName()), wp);
    // Names are raised to upper case when stored but not when looked up, so callers have to pass
    // them in upper case.
    EXPECT_EQ(net.GetWaypoint("wp_a"), nullptr) << "case counts";
    EXPECT_EQ(net.GetWaypoint("WP_C"), nullptr);
    EXPECT_EQ(zCWayNet().GetWaypoint("X"), nullptr);

    // Ties go to the earlier waypoint in list order.
    EXPECT_EQ(net.GetNearestWaypoint(zVEC3(5, 0, 5)), a);
    EXPECT_EQ(net.GetSecNearestWaypoint(zVEC3(1, 0, 1)), a) << "ab is nearest, a is second by list order";
    EXPECT_EQ(zCWayNet().GetNearestWaypoint(zVEC3(0, 0, 0)), nullptr);
    zCWayNet one;
    one.InsertWaypoint(0.f, 0.f, 0.f);
    EXPECT_EQ(one.GetSecNearestWaypoint(zVEC3(0, 0, 0)), nullptr);

    zCList<zVEC3> near;
    // ab lies at distance 0, below the lower bound of 5, which leaves a and b at 10.
    net.GetWPList(near, zVEC3(0, 0, 0), 5, 10);
    EXPECT_EQ(near.GetNumInList(), 2);
    // The positions in the list belong to the caller and have to be freed by it.
    near.DeleteListDatas();

    // Duplicate names are reported and merged.
    zCWaypoint* dup = Wp(net, "WP_A", 50, 0, 50);
    // This way hangs on the duplicate alone, so finding it at a after the merge shows that it was
    // carried over.
    net.CreateWay(dup, b);
    EXPECT_EQ(net.CheckConsistency(0), "WP_A");
    EXPECT_EQ(Logged("Two Waypoints with same name detected : WP_A"), 1);
    EXPECT_EQ(net.MergeWaypoints(), "WP_A");
    EXPECT_EQ(net.GetNumWaypoints(), 3);
    EXPECT_NE(a->HasWay(b), nullptr) << "the survivor takes the ways";
    // An empty result means that no name occurs twice.
    EXPECT_EQ(net.CheckConsistency(0), "");
    ExpectInvariants(net);
}

// ---- properties over a level ------------------------------------------------------------

// Tiles of 100 x 100 facing up at height y for x, z in [-300, 300), but for the column skipped.
void AddTiles(zCMesh* mesh, float y, zCMaterial* mat, std::function<bool(float x)> skip = nullptr) {
    // Six steps each way make 36 tiles. The steps of 100 are exact in float, so a skip function
    // may compare x with ==.
    for (float x = -300; x < 300; x += 100)
        for (float z = -300; z < 300; z += 100) {
            if (skip && skip(x)) continue;
            zCVertex* a = mesh->AddVertexSmart(zVEC3(x, y, z));
            zCVertex* b = mesh->AddVertexSmart(zVEC3(x, y, z + 100));
            zCVertex* c = mesh->AddVertexSmart(zVEC3(x + 100, y, z + 100));
            zCVertex* d = mesh->AddVertexSmart(zVEC3(x + 100, y, z));
            mesh->AddPoly(a, d, c, b)->SetMaterial(mat);
        }
}

struct WaynetLevelTest : LogTest {
    zCWorld world;
    void Build(std::function<void(zCMesh*, zCMaterial*, zCMaterial*)> fill) {
        auto* mesh = new zCMesh;
        auto* ground = new zCMaterial(zSTRING("GROUND"));
        auto* water = new zCMaterial(zSTRING("WATER"));
        water->SetMatGroupByString("WATER");
        fill(mesh, ground, water);
        // The polygons hold the materials from here on; the local references are no longer needed.
        ground->Release();
        water->Release();
        mesh->CalcBBox3D(1);
        mesh->CreateListsFromArrays();
        world.GetBspTree().BuildFromPolys(mesh->polyList, mesh->numPoly, zBSP_MODE_INDOOR, 4);
        // The tree keeps the mesh, so the release below gives up just the local reference.
        world.GetBspTree().SetMesh(mesh);
        mesh->Release();
        // Set by hand, because the tree is built directly and not by compiling the world.
        world.compiled = 1;
    }
};

TEST_F(WaynetLevelTest, CorrectHeightDropsOntoTheFloor) {
    Build([](zCMesh* m, zCMaterial* g, zCMaterial*) { AddTiles(m, 0, g); });
    zCWayNet* net = world.GetWayNet();
    zCWaypoint* on = net->InsertWaypoint(50, 400, 50);
    zCWaypoint* off = net->InsertWaypoint(5000, 400, 50);
    zCWaypoint* deep = net->InsertWaypoint(50, 1500, 50); // the floor lies beyond the ray
    net->CorrectHeight();
    // The floor is at 0 and the waypoint ends up 50 above it.
    EXPECT_NEAR(on->position.y, 50, 1e-3);
    // No tile lies under x 5000, so nothing is hit and the height stays.
    EXPECT_EQ(off->position.y, 400);
    EXPECT_EQ(deep->position.y, 1500);
}

TEST_F(WaynetLevelTest, WaterDepthAndChasms) {
    Build([](zCMesh* m, zCMaterial* g, zCMaterial* w) {
        // The function returns true for the column to leave out, and this one opens the pit.
        AddTiles(m, 0, g, [](float x) { return x == -100; });  // a pit column at x -100 .. 0
        // Here everything but one column is left out, so the pond covers x 200 to 300 above the
        // ground at 0.
        AddTiles(m, 200, w, [](float x) { return x != 200; }); // a pond over x 200 .. 300
    });
    zCWayNet* net = world.GetWayNet();
    zCWaypoint* dry = net->InsertWaypoint(-250, 50, 50);
    zCWaypoint* far = net->InsertWaypoint(150, 50, 50);
    zCWaypoint* wet = net->InsertWaypoint(250, 250, 50);
    zCWaypoint* near = net->InsertWaypoint(-240, 50, 50);
    net->CreateWay(dry, far);
    net->CreateWay(dry, near);
    // The ways have to exist by now, since this call measures them along with the waypoints.
    net->CalcProperties(&world);
    EXPECT_EQ(dry->waterDepth, 0);
    EXPECT_EQ(wet->waterDepth, 200) << "water surface to the ground below";
    zCWay* over = dry->HasWay(far);
    // chasm holds the drop as a negative number and GetChasm returns it as a positive depth. The
    // way from x -250 to 150 crosses the pit between -100 and 0.
    EXPECT_LT(over->chasm, -200);
    EXPECT_GT(over->GetChasm(), 200);
    EXPECT_EQ(over->CanJump(), 1) << "the far half climbs back out";
    // These two stand 10 apart, too close for the ground between them to be sampled.
    zCWay* shortWay = dry->HasWay(near);
    EXPECT_EQ(shortWay->chasm, 0) << "under 20 cm: no samples";
    EXPECT_EQ(shortWay->jump, 0);
}

// ---- routes -----------------------------------------------------------------------------

// Refuses one vob.
class tstPickyWaypoint : public zCWaypoint {
public:
    // Compares addresses only. While refused is null, a search made without a vob is the one
    // turned away.
    int CanBeUsed(const zCVob* vob) override { return vob != refused; }
    const zCVob* refused = nullptr;
};

struct RouteTest : LogTest {
    zCWayNet net;
    zCWaypoint *a, *b, *c, *d, *e;
    void SetUp() override {
        // The base has to run first, or the log listener is not installed.
        LogTest::SetUp();
        // a - b - c - d in a line, e off to the side with no way.
        a = Wp(net, "A", 0, 0, 0);
        b = Wp(net, "B", 100, 0, 0);
        c = Wp(net, "C", 200, 0, 0);
        d = Wp(net, "D", 300, 0, 0);
        e = Wp(net, "E", 0, 0, 500);
        net.CreateWay(a, b);
        net.CreateWay(b, c);
        net.CreateWay(c, d);
    }
};

TEST_F(RouteTest, FindsAndWalksTheRoute) {
    zCRoute* r = net.FindRoute("A", "D", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetNumberOfWaypoints(), 4);
    EXPECT_EQ(r->IsEmpty(), 0);
    EXPECT_EQ(r->IsLastTarget(), 1) << "a route not begun counts as at its last target";
    EXPECT_EQ(r->GetDesc(), "A - B - C - D");
    EXPECT_EQ(r->GetRemainingDesc(), "A - B - C - D");
    EXPECT_EQ(r->GetTargetWP(), a);
    zVEC3 at;
    // After no time at all the position is still that of the first waypoint.
    ASSERT_TRUE(r->GetInterpolatedPosition(0.5f, 0, at));
    EXPECT_EQ(at.x, 0);
    // 2 cm a minute, along a way whose approximate length (93.75) stands for its real one.
    ASSERT_TRUE(r->GetInterpolatedPosition(0.0012f, 1, at));
    EXPECT_NEAR(at.x, 2 * 100 / 93.75f, 0.01);
    // At the scale above, 0.5 means about 833 cm a minute, so 100 minutes lead far beyond the 300
    // cm of the route.
    ASSERT_TRUE(r->GetInterpolatedPosition(0.5f, 100, at));
    EXPECT_EQ(at.x, 300) << "beyond the route: the goal";
    // Asking for positions has not moved the route: the first step still goes from A to B.
    EXPECT_EQ(r->GetNextWP(), b);
    EXPECT_EQ(r->IsLastTarget(), 0);
    EXPECT_EQ(r->GetNextWP(), c);
    EXPECT_EQ(r->GetNextWP(), d);
    EXPECT_EQ(r->IsLastTarget(), 1);
    // At the end there is no next waypoint, but the target stays on the last one.
    EXPECT_EQ(r->GetNextWP(), nullptr);
    EXPECT_EQ(r->GetTargetWP(), d);
    // The caller owns the route a search returns.
    delete r;

    // Positions are replaced by their nearest waypoints, here D for the start and A for the goal.
    zCRoute* fromPos = net.FindRoute(zVEC3(290, 0, 10), zVEC3(10, 0, 0), nullptr);
    ASSERT_NE(fromPos, nullptr);
    EXPECT_EQ(fromPos->GetDesc(), "D - C - B - A");
    delete fromPos;
}

TEST_F(RouteTest, EdgeCases) {
    zCRoute* same = net.FindRoute(b, b, nullptr);
    ASSERT_NE(same, nullptr);
    // Empty means without ways. The route still has its one waypoint, which serves as start and
    // goal.
    EXPECT_EQ(same->IsEmpty(), 1);
    EXPECT_EQ(same->GetNumberOfWaypoints(), 1);
    EXPECT_EQ(same->GetNextWP(), b) << "the start, once";
    EXPECT_EQ(same->GetNextWP(), nullptr);
    delete same;

    EXPECT_EQ(net.FindRoute(a, e, nullptr), nullptr) << "unreachable";
    EXPECT_EQ(net.FindRoute(a, nullptr, nullptr), nullptr) << "a null goal";
    EXPECT_EQ(net.FindRoute(nullptr, a, nullptr), nullptr);
    // The cast selects the overload that takes a waypoint; a bare null would not say whether a
    // waypoint or a name is meant.
    EXPECT_EQ(net.FindRoute(zVEC3(0, 0, 0), static_cast<zCWaypoint*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(net.FindRoute("A", "NOWHERE", nullptr), nullptr);
    EXPECT_EQ(net.FindRoute(zVEC3(0, 0, 0), zSTRING("NOWHERE"), nullptr), nullptr);
    zCWayNet empty;
    // Without waypoints there is no nearest one to start from.
    EXPECT_EQ(empty.FindRoute(zVEC3(0, 0, 0), zVEC3(1, 1, 1), nullptr), nullptr);
    auto* stranger = new zCWaypoint;
    EXPECT_EQ(net.FindRoute(a, stranger, nullptr), nullptr) << "a waypoint of no network";
    stranger->Release();

    // Searches run one after another without clearing anything.
    for (int i = 0; i < 3; ++i) {
        zCRoute* r = net.FindRoute(d, a, nullptr);
        // Nothing is reset between the rounds, so state left by one search would show up as a
        // wrong result in the next.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetDesc(), "D - C - B - A");
        delete r;
    }
}

TEST_F(RouteTest, RefusedWaypointIsNeverEnteredEvenAsGoal) {
    auto* picky = new tstPickyWaypoint;
    picky->Init(100, 0, 100);
    picky->SetName("P");
    net.InsertWaypoint(picky);
    net.CreateWay(a, picky);
    net.CreateWay(picky, d);
    zCVob* walker = new zCVob;
    picky->refused = walker;
    zCRoute* r = net.FindRoute(a, d, walker);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetDesc(), "A - B - C - D");
    delete r;
    // The goal gets no exemption: if the vob may not enter it, there is no route.
    EXPECT_EQ(net.FindRoute(a, picky, walker), nullptr);
    walker->Release();
    // The same goal is reached when no vob is given, so it was the refusal above and not a missing
    // way that gave null.
    zCRoute* free = net.FindRoute(a, picky, nullptr);
    ASSERT_NE(free, nullptr);
    delete free;
}

TEST_F(RouteTest, RouteDoesNotOutliveAChangeOfTheNetwork) {
    zCRoute* r = net.FindRoute(a, d, nullptr);
    ASSERT_NE(r, nullptr);
    // One step first, so that the network changes while the route is under way.
    EXPECT_EQ(r->GetNextWP(), b);
    net.DeleteWay(b, c); // frees the way the route would walk next
    // From here on the route answers with null, 0 or empty text and does not follow its ways, one
    // of which has been freed.
    EXPECT_EQ(r->IsValid(), 0);
    EXPECT_EQ(r->GetNextWP(), nullptr);
    EXPECT_EQ(r->GetCurrentWay(), nullptr);
    EXPECT_EQ(r->IsEmpty(), 1);
    EXPECT_EQ(r->GetDesc(), "");
    zVEC3 at;
    EXPECT_FALSE(r->GetInterpolatedPosition(1, 1, at));
    delete r;

    // A route keeps its network alive.
    auto* owned = new zCWayNet;
    zCWaypoint* x = owned->InsertWaypoint(0.f, 0.f, 0.f);
    zCRoute* alone = owned->FindRoute(x, x, nullptr);
    // Gives up the test's reference. The route holds another, so the network and x last until the
    // route is deleted.
    owned->Release();
    EXPECT_EQ(alone->IsValid(), 1);
    EXPECT_EQ(alone->GetNextWP(), x);
    delete alone;
}

// ---- archive ----------------------------------------------------------------------------

std::string WriteNet(zCWayNet& net, zTArchiveMode mode) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(mode, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    arc->WriteObject("net", &net);
    // The archive is closed first, so that the buffer taken below is complete.
    arc->Close();
    zSTRING out;
    arc->GetBufferString(out);
    arc->Release();
    return out.ToStdString();
}

void ReadNet(const std::string& data, zCWayNet& into) {
    // The size is passed along because binary archives may contain zero bytes. The stream works on
    // the caller's data, which has to last through the read.
    zCArchiveStreamMemory stream(data.data(), data.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(arc, nullptr);
    arc->ReadObject("net", &into);
    arc->Close();
    arc->Release();
}

class WaynetArchiveTest : public LogTest, public ::testing::WithParamInterface<zTArchiveMode> {};

TEST_P(WaynetArchiveTest, RoundTripStoresEachWaypointOnce) {
    zCWayNet net;
    zCWaypoint* a = Wp(net, "WP_A", 1, 2, 3);
    zCWaypoint* b = Wp(net, "WP_B", 100, 0, 0);
    zCWaypoint* c = Wp(net, "WP_C", 200, 0, 0);
    // The one waypoint without a way. The others reach the archive as ends of ways, so just this
    // one is counted under numWaypoints.
    Wp(net, "WP_LONE", 5, 5, 5)->waterDepth = 40;
    a->direction = zVEC3(0, 0, 1);
    a->underWater = 1;
    net.CreateWay(a, b);
    net.CreateWay(b, c);
    const std::string data = WriteNet(net, GetParam());
    if (GetParam() == zARC_MODE_ASCII) {
        EXPECT_NE(data.find("waynetVersion=int:1"), std::string::npos);
        EXPECT_NE(data.find("numWaypoints=int:1"), std::string::npos);
        EXPECT_NE(data.find("[waypoint0 zCWaypoint"), std::string::npos);
        EXPECT_NE(data.find("numWays=int:2"), std::string::npos);
        EXPECT_NE(data.find("[wayl0 zCWaypoint"), std::string::npos);
        // The list starts with b-c, so b is written in full as wayl0. The second way is a-b, whose
        // right end can then be a mere reference.
        EXPECT_NE(data.find("[wayr1 ->"), std::string::npos) << "b is written once, then referred to";
    }
    zCWayNet back;
    ReadNet(data, back);
    EXPECT_EQ(back.GetNumWaypoints(), 4);
    EXPECT_EQ(back.GetNumWays(), 2);
    ExpectInvariants(back);
    zCWaypoint* ra = back.GetWaypoint("WP_A");
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->position.z, 3);
    EXPECT_EQ(ra->direction.z, 1);
    EXPECT_EQ(ra->underWater, 1);
    // The value matches the sum of the distances along the axes, 99 + 2 + 3 = 104, where the
    // straight line would be about 99.
    EXPECT_EQ(ra->HasWay(back.GetWaypoint("WP_B"))->cost, 104) << "costs are recomputed";
    EXPECT_EQ(back.GetWaypoint("WP_LONE")->waterDepth, 40);
    for (zCWaypoint* wp : back.GetWPList())
        EXPECT_EQ(wp->GetRefCtr(), 1) << "the list holds the only reference";
    // Each way goes to the front while reading: the order comes back reversed.
    EXPECT_EQ(net.GetWayList().GetNextInList()->GetData()->left->GetName(), "WP_B");
    // b-c is read first and a-b is then put in front of it, so the way from WP_A leads the list.
    EXPECT_EQ(back.GetWayList().GetNextInList()->GetData()->left->GetName(), "WP_A");
}

// Each mode has to restore the same network; the checks on the text itself apply to ASCII alone.
INSTANTIATE_TEST_SUITE_P(Modes, WaynetArchiveTest,
                         ::testing::Values(zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE));

TEST_F(WaynetTest, RepeatedAndSelfWaysInAFileAreDropped) {
    // Three ways over two waypoints: P to Q, the same pair as Q to P, and P to itself. No waypoint
    // is listed separately, so both enter the network through the ways.
    const std::string data = "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n"
                             "[net zCWayNet 0 0]\n"
                             "waynetVersion=int:1\nnumWaypoints=int:0\nnumWays=int:3\n"
                             "[wayl0 zCWaypoint 0 1]\nwpName=string:P\nposition=vec3:0 0 0\n[]\n"
                             "[wayr0 zCWaypoint 0 2]\nwpName=string:Q\nposition=vec3:10 0 0\n[]\n"
                             "[wayl1 -> 2]\n[wayr1 -> 1]\n"
                             "[wayl2 -> 1]\n[wayr2 -> 1]\n"
                             "[]\n";
    zCWayNet back;
    ReadNet(data, back);
    EXPECT_EQ(back.GetNumWaypoints(), 2);
    EXPECT_EQ(back.GetNumWays(), 1);
    ExpectInvariants(back);
}

TEST_F(WaynetTest, OldFormatTakesWaypointsFromTheWorldsVobs) {
    zCWorld world;
    for (const char* name : {"WP_A", "WP_B", "WP_C"}) {
        auto* v = new zCVobWaypoint;
        v->SetVobName(name);
        // The fourth letter sets the place: A at the origin, B at x 100, C at x 100 and z 100.
        // They must differ, since a network keeps one waypoint per position.
        v->SetPositionWorld(zVEC3(name[3] == 'A' ? 0.f : 100.f, 0, name[3] == 'C' ? 100.f : 0.f));
        world.AddVob(v);
        v->Release();
    }
    // Has a name the file asks for but is no waypoint vob, so the lookup must reject it.
    zCVob* plain = new zCVob;
    plain->SetVobName("NOT_A_WP");
    world.AddVob(plain);
    plain->Release();
    // The missing waynetVersion marks the old format. The note in brackets is cut from WP_C's
    // name. WP_A and WP_B are not in the waypoint list and come in through the ways.
    const std::string data =
        "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n"
        "[net zCWayNet 0 0]\n"
        "numWaypoints=int:3\n"
        "waypoint0=string:WP_C[some note]\nwaypoint1=string:NOT_A_WP\nwaypoint2=string:GONE\n"
        "numWays=int:5\n"
        "way0=string:WP_A/WP_B\nway1=string:WP_B/WP_A\nway2=string:WP_A/WP_A\n"
        "way3=string:WP_A/MISSING\nway4=string:WP_B/WP_C\n"
        "[]\n";
    // Read into the world's own network, since the old format holds names alone and the positions
    // come from the vobs of that world.
    zCWayNet& net = *world.GetWayNet();
    ReadNet(data, net);
    EXPECT_EQ(net.GetNumWaypoints(), 3);
    // Of the five entries, way0 and way4 remain; the others are a repeat, a way to itself and one
    // with an unknown end.
    EXPECT_EQ(net.GetNumWays(), 2) << "no repeated way, no way to itself";
    ExpectInvariants(net);
    EXPECT_EQ(Logged("U: WAY: Waypoint not found : NOT_A_WP"), 1);
    EXPECT_EQ(Logged("U: WAY: Waypoint not found : GONE"), 1);
    // The message for a way's end has no blank after the first colon, unlike the one for the
    // waypoint list above.
    EXPECT_EQ(Logged("U:WAY: Waypoint not found : MISSING"), 1);
    zCWaypoint* c = net.GetWaypoint("WP_C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->position.z, 100);
    EXPECT_EQ(c->GetVob(), nullptr) << "the vobs leave at the end";
    EXPECT_EQ(world.SearchVobByName("WP_C"), nullptr);
    // Just the waypoint vobs are taken out of the world; the plain one stays.
    EXPECT_NE(world.SearchVobByName("NOT_A_WP"), nullptr);

    // The old writer produces what the old reader takes.
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    net.ArchiveOldFormat(*arc);
    arc->Close();
    zSTRING out;
    arc->GetBufferString(out);
    arc->Release();
    // A/B was read first and then pushed back by B/C, so it is written as way1. Search returns -1
    // when the text is not found.
    EXPECT_NE(out.Search("way1=string:WP_A/WP_B"), -1) << out.ToChar();
}

} // namespace
