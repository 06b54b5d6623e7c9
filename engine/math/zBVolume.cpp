/*
 * Fits trees of oriented boxes around polygons, tests them against other trees or single polygons,
 * and saves and loads them. Building gathers corners and centres once, fits a box to them, then
 * splits the polygon list in two and repeats for both halves. Queries run a separating-axis test
 * on a box and go down to its children only when that test finds no gap. A child's centre and axes
 * are given in the same space as its parent's, so one matrix or one set of transformed points
 * serves a whole tree. Assignment and loading first complete a separate tree and then take it
 * over.
 */
#include "engine/math/zBVolume.h"

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The root counts as depth 0, so a box at depth 32 still loads if it is a leaf but is refused once
// it announces children.
constexpr int kMaxLoadDepth = 32;
// Fifteen floats (centre 3, axes 9, extents 3) and a 16-bit child count: 62 bytes.
constexpr std::size_t kBoxBytes = 15 * 4 + 2; // one box without its children

// Replaces the box's tree with from's (from's children move over).
void TakeOverTree(zCOBBox3D& box, zCOBBox3D& from) {
    // The old children go first, since the move overwrites the list that holds the pointers to
    // them. from must therefore not lie inside box's own tree.
    box.DeleteChilds();
    box.center = from.center;
    for (int i = 0; i < 3; ++i)
        box.axis[i] = from.axis[i];
    box.extent = from.extent;
    box.childs = std::move(from.childs);
}

// Eigen-decomposition of a symmetric 3x3 matrix by cyclic Jacobi rotations; the columns of v
// are the eigenvectors, d the eigenvalues.
void JacobiEigen(double a[3][3], double v[3][3], double d[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
    // A rotation that clears one off-diagonal entry can refill another, so sweeps repeat until the
    // three are practically zero. The cap of 50 bounds the loop if that is not reached.
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (off < 1e-20) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                // An entry this small needs no rotation, and dividing by it for theta could fail
                // on zero.
                if (std::fabs(a[p][q]) < 1e-30) continue;
                // t is the tangent of the angle that makes a[p][q] zero, taken as the smaller root
                // so that it stays within -1 and 1. With both diagonal entries 2 and a[p][q] 1,
                // theta is 0, t is 1, and the diagonal becomes 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                // Columns first, then rows on that result: both halves together keep a symmetric
                // and its eigenvalues unchanged.
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // v collects the product of the rotations, which is why its columns end up as the
                // eigenvectors.
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        d[i] = a[i][i];
}

// Separating-axis test of a convex polygon (points in the box's frame) against the box
// [-half, half]; touching counts as meeting.
bool PolyMeetsCentredBox(const std::vector<zVEC3>& pts, const zVEC3& half) {
    // A polygon with n corners needs at most 3 box axes, its normal, and 3 cross products per
    // edge: 16 axes for a quad. One axis with a gap proves the two apart.
    const int n = static_cast<int>(pts.size());
    if (n == 0) return false;
    auto separated = [&](const zVEC3& axis) {
        float lo = 1e30f, hi = -1e30f;
        for (const zVEC3& p : pts) {
            const float d = p * axis;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // r is half the box's shadow on the axis. Both it and the point projections grow with the
        // axis length, so axes need not be unit vectors. With half.x 1 and points from x 1 to 3,
        // lo equals r and the strict comparison reports no gap.
        const float r = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
        return lo > r || hi < -r;
    };
    static const zVEC3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const zVEC3& a : axes)
        if (separated(a)) return false;
    // Newell's normal of the polygon.
    zVEC3 normal;
    for (int i = 0; i < n; ++i) {
        const zVEC3& a = pts[i];
        const zVEC3& b = pts[(i + 1) % n];
        normal += zVEC3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    // Collinear corners or fewer than three give a zero normal, which cannot separate anything;
    // the edge axes below still apply.
    if (normal.Length2() > 0 && separated(normal)) return false;
    for (int i = 0; i < n; ++i) {
        const zVEC3 e = pts[(i + 1) % n] - pts[i];
        for (const zVEC3& a : axes) {
            const zVEC3 axis = a ^ e;
            // An edge parallel to the box axis, or a tiny one, gives a cross product that is
            // mostly rounding noise, so its direction is not used.
            if (axis.Length2() < 1e-12f) continue;
            if (separated(axis)) return false;
        }
    }
    return true;
}

} // namespace

zCOBBox3D::zCOBBox3D() : axis{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

zCOBBox3D::~zCOBBox3D() {
    DeleteChilds();
}

// Deep copy: the children are cloned recursively through this same constructor, so the two trees
// share no boxes.
zCOBBox3D::zCOBBox3D(const zCOBBox3D& o)
    : center(o.center), axis{o.axis[0], o.axis[1], o.axis[2]}, extent(o.extent) {
    for (const zCOBBox3D* c : o.childs)
        childs.InsertEnd(new zCOBBox3D(*c));
}

zCOBBox3D& zCOBBox3D::operator=(const zCOBBox3D& o) {
    if (this == &o) return *this;
    // Copying before the old children are deleted lets a box be assigned from one of its own
    // descendants.
    zCOBBox3D copy(o);
    TakeOverTree(*this, copy);
    return *this;
}

// Deleting a child runs its destructor, which comes back here, so the whole subtree goes. The list
// is emptied afterwards so that no dangling pointers remain for a second call or the destructor.
void zCOBBox3D::DeleteChilds() {
    for (zCOBBox3D* c : childs)
        delete c;
    childs.DeleteList();
}

// The sums are kept in double and added in point order, matching what BuildRec hands to
// FitToPoints.
void zCOBBox3D::BuildOBB(const zVEC3* pts, int n) {
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            sum[k] += pts[i][k];
    FitToPoints(pts, n, sum);
}

// BuildOBB with the points' sums (added in point order) already taken.
void zCOBBox3D::FitToPoints(const zVEC3* pts, int n, const double sum[3]) {
    // The box is reset completely before the count is checked, so an empty point list leaves a
    // zero box at the origin with world axes and no children.
    DeleteChilds();
    axis[0] = zVEC3(1, 0, 0);
    axis[1] = zVEC3(0, 1, 0);
    axis[2] = zVEC3(0, 0, 1);
    center = zVEC3();
    extent = zVEC3();
    if (n <= 0) return;
    double mean[3] = {sum[0], sum[1], sum[2]};
    for (double& m : mean)
        m /= n;
    // Left undivided by n: a common factor changes neither the eigenvectors nor the order of the
    // eigenvalues.
    double cov[3][3] = {};
    for (int i = 0; i < n; ++i) {
        const double d[3] = {pts[i].x - mean[0], pts[i].y - mean[1], pts[i].z - mean[2]};
        for (int r = 0; r < 3; ++r)
            for (int c = r; c < 3; ++c)
                cov[r][c] += d[r] * d[c];
    }
    // symmetric: d[r] * d[c] is d[c] * d[r] to the bit, summed in the same order
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < r; ++c)
            cov[r][c] = cov[c][r];
    double vec[3][3], val[3];
    JacobiEigen(cov, vec, val);
    int order[3] = {0, 1, 2};
    // Largest eigenvalue first, so axis 0 follows the direction in which the points spread most.
    std::sort(order, order + 3, [&](int a, int b) { return val[a] > val[b]; });
    zVEC3 ax[3];
    for (int k = 0; k < 2; ++k) {
        const int c = order[k];
        ax[k] = zVEC3(static_cast<float>(vec[0][c]), static_cast<float>(vec[1][c]),
                      static_cast<float>(vec[2][c]));
        ax[k].NormalizeSafe();
    }
    // The third axis comes from the cross product instead of the third eigenvector, which makes
    // the set right-handed whatever signs the eigenvectors have.
    ax[2] = ax[0] ^ ax[1];
    ax[2].NormalizeSafe();
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const float d = pts[i] * ax[k];
            lo[k] = std::min(lo[k], d);
            hi[k] = std::max(hi[k], d);
        }
    // The centre is the middle of the span on each axis, not the mean of the points: projections
    // from -1 to 5 give middle 2 and extent 3. Adding up the three parts gives the point in space
    // because the axes are unit and perpendicular.
    for (int k = 0; k < 3; ++k) {
        axis[k] = ax[k];
        center += ax[k] * ((lo[k] + hi[k]) * 0.5f);
        extent[k] = (hi[k] - lo[k]) * 0.5f;
    }
}

// The polygons' corners and centres gathered once into flat arrays: every level of the build
// reads them in list order instead of following each polygon to its vertices again.
struct zCOBBox3D::BuildSource {
    std::vector<zVEC3> points;      // the corners of every polygon, polygon after polygon
    // Polygon i owns the corners from first[i] up to but not including first[i + 1]. A triangle
    // followed by a quad gives 0, 3, 7.
    std::vector<std::size_t> first; // per polygon its first corner; one more entry at the end
    std::vector<zVEC3> centers;     // per polygon its GetCenter
};

void zCOBBox3D::BuildOBBTree(zCPolygon* const* polys, int numPolys, int depth) {
    BuildSource src;
    std::size_t numPts = 0, n = 0;
    // Null entries are skipped here and in the filling loop alike; the ids then number just the
    // polygons that remain.
    for (int i = 0; i < numPolys; ++i)
        if (polys[i]) {
            numPts += static_cast<std::size_t>(polys[i]->polyNumVert);
            ++n;
        }
    src.points.reserve(numPts);
    src.first.reserve(n + 1);
    src.centers.reserve(n);
    for (int i = 0; i < numPolys; ++i) {
        const zCPolygon* p = polys[i];
        if (!p) continue;
        src.first.push_back(src.points.size());
        for (int k = 0; k < p->polyNumVert; ++k)
            src.points.push_back(p->vertex[k]->position);
        src.centers.push_back(p->GetCenter());
    }
    // The closing entry lets the last polygon's corner range be computed like the others.
    src.first.push_back(src.points.size());
    std::vector<std::uint32_t> ids(n);
    for (std::size_t i = 0; i < n; ++i)
        ids[i] = static_cast<std::uint32_t>(i);
    BuildRec(src, ids.data(), static_cast<int>(n), depth);
}

void zCOBBox3D::BuildRec(const BuildSource& src, const std::uint32_t* ids, int numPolys, int depth) {
    // Sized up front: on large meshes the growth steps dominated the build.
    std::size_t numPts = 0;
    for (int i = 0; i < numPolys; ++i)
        numPts += src.first[ids[i] + 1] - src.first[ids[i]];
    // the points summed as they are gathered; the whole list (only the root holds every
    // polygon, in list order) is the source itself
    double sum[3] = {0, 0, 0};
    std::vector<zVEC3> pts;
    const zVEC3* p = src.points.data();
    // Equal counts identify the root, because a split is accepted only when both halves are
    // non-empty and so a child always has fewer polygons. This saves the root a copy of all
    // corners.
    if (static_cast<std::size_t>(numPolys) == src.centers.size()) {
        for (const zVEC3& v : src.points)
            for (int k = 0; k < 3; ++k)
                sum[k] += v[k];
    } else {
        pts.resize(numPts);
        std::size_t at = 0;
        for (int i = 0; i < numPolys; ++i)
            for (std::size_t c = src.first[ids[i]]; c < src.first[ids[i] + 1]; ++c) {
                const zVEC3& v = src.points[c];
                pts[at++] = v;
                for (int k = 0; k < 3; ++k)
                    sum[k] += v[k];
            }
        p = pts.data();
    }
    FitToPoints(p, static_cast<int>(numPts), sum);
    // Releases this level's corner copy before recursing, so that copies do not pile up down the
    // tree. p must not be used after this.
    std::vector<zVEC3>().swap(pts);
    // Depth 3 allows three splits in a row, hence at most 8 leaves.
    if (depth <= 0 || numPolys <= 1) return;
    // Try the axes from the longest down until the centres fall on both sides.
    int order[3] = {0, 1, 2};
    // Sorted again by extent, since the axis with the largest spread of points is not necessarily
    // the longest side of the box.
    std::sort(order, order + 3, [&](int a, int b) { return extent[a] > extent[b]; });
    for (int k : order) {
        std::vector<std::uint32_t> left, right;
        left.reserve(static_cast<std::size_t>(numPolys));
        right.reserve(static_cast<std::size_t>(numPolys));
        // A centre exactly on the plane goes right. Polygons are never cut, so corners may reach
        // across the plane and sibling boxes can overlap.
        for (int i = 0; i < numPolys; ++i)
            ((src.centers[ids[i]] - center) * axis[k] < 0 ? left : right).push_back(ids[i]);
        // With all centres on one side the split would make no progress, so the next axis is
        // tried. If all three fail, as with polygons sharing one centre, the box stays a leaf
        // holding several polygons.
        if (left.empty() || right.empty()) continue;
        for (std::vector<std::uint32_t>* half : {&left, &right}) {
            zCOBBox3D* child = new zCOBBox3D;
            child->BuildRec(src, half->data(), static_cast<int>(half->size()), depth - 1);
            childs.InsertEnd(child);
        }
        return;
    }
}

void zCOBBox3D::SetByBBox3D(const zTBBox3D& box) {
    DeleteChilds();
    center = box.GetCenter();
    axis[0] = zVEC3(1, 0, 0);
    axis[1] = zVEC3(0, 1, 0);
    axis[2] = zVEC3(0, 0, 1);
    extent = (box.maxs - box.mins) * 0.5f;
}

zTBBox3D zCOBBox3D::GetBBox3D() const {
    zVEC3 r;
    // The reach along a world axis is the sum of the three half extents weighted by the axes'
    // absolute components. A box with extents 1, 1, 1 turned 45 degrees about z reaches about
    // 1.414 in x and y, and 1 in z.
    for (int i = 0; i < 3; ++i)
        r[i] = std::fabs(axis[0][i]) * extent.x + std::fabs(axis[1][i]) * extent.y +
               std::fabs(axis[2][i]) * extent.z;
    zTBBox3D b;
    b.mins = center - r;
    b.maxs = center + r;
    return b;
}

void zCOBBox3D::Transform(const zMAT4& m) {
    center = m * center;
    for (int k = 0; k < 3; ++k) {
        zVEC3 a = m.Rotate(axis[k]);
        const float len = a.Length();
        // Under a uniform scale of 2 an axis comes out with length 2: it is divided back to 1 and
        // its extent doubles. An axis collapsed to zero length keeps its old direction and extent,
        // avoiding a division by zero.
        if (len > 0) {
            axis[k] = a / len;
            extent[k] *= len;
        }
    }
    for (zCOBBox3D* c : childs)
        c->Transform(m);
}

int zCOBBox3D::TestIntersectionOBB(const zCOBBox3D& o, const zMAT4& trafo) const {
    // The other box in this box's space (Gottschalk's 15 axes).
    zVEC3 bAxis[3];
    // Scale in trafo moves into a local copy of the extents, as in Transform, leaving the other
    // box untouched.
    zVEC3 bExt = o.extent;
    for (int k = 0; k < 3; ++k) {
        bAxis[k] = trafo.Rotate(o.axis[k]);
        const float len = bAxis[k].Length();
        if (len > 0) {
            bAxis[k] /= len;
            bExt[k] *= len;
        }
    }
    const zVEC3 d = trafo * o.center - center;
    float R[3][3], AbsR[3][3], t[3];
    const float eps = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = axis[i] * bAxis[j];
            // Parallel edges have a zero cross product, so both sides of that comparison are near
            // zero and rounding could fake a gap. The small addition tips such cases towards
            // meeting.
            AbsR[i][j] = std::fabs(R[i][j]) + eps;
        }
        t[i] = d * axis[i];
    }
    const zVEC3& a = extent;
    const zVEC3& b = bExt;
    // Face axes of this box. For two aligned boxes with extents 1 whose centres are 3 apart in x,
    // 3 exceeds 1 + 1 and the test ends at once.
    for (int i = 0; i < 3; ++i) {
        const float ra = a[i], rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb) return 0;
    }
    // Face axes of the other box, with the centre offset projected through R.
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j], rb = b[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return 0;
    }
    // The nine cross products of one axis from each box, written out in terms of R. For i = 0, j =
    // 0 the distance is |t[2] * R[1][0] - t[1] * R[2][0]|, so no cross product has to be formed.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            const float rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return 0;
        }
    }
    return 1;
}

int zCOBBox3D::TestIntersectionTree(const zCOBBox3D& o, const zMAT4& trafo) const {
    if (!TestIntersectionOBB(o, trafo)) return 0;
    const bool thisLeaf = childs.IsEmpty(), otherLeaf = o.childs.IsEmpty();
    if (thisLeaf && otherLeaf) return 1;
    // Descend into the larger box first (by volume), or the one that still has children.
    const float volThis = extent.x * extent.y * extent.z, volOther = o.extent.x * o.extent.y * o.extent.z;
    // Opens one tree at a time. If both have children, volumes 8 and 1 open this box, and a tie
    // does too; a leaf is never chosen while the other side can still be opened.
    if (!thisLeaf && (otherLeaf || volThis >= volOther)) {
        for (const zCOBBox3D* c : childs)
            if (c->TestIntersectionTree(o, trafo)) return 1;
        return 0;
    }
    // trafo passes down unchanged because the other tree's children are stored in the same space
    // as their parent.
    for (const zCOBBox3D* c : o.childs)
        if (TestIntersectionTree(*c, trafo)) return 1;
    return 0;
}

namespace {
// The points stay in the tree's space and are converted afresh for each box; projecting on its
// axes puts the box at the origin, as PolyMeetsCentredBox expects. The first leaf that meets ends
// the search.
int PolyTreeRec(const zCOBBox3D& box, const std::vector<zVEC3>& worldPts) {
    std::vector<zVEC3> local;
    local.reserve(worldPts.size());
    for (const zVEC3& p : worldPts) {
        const zVEC3 d = p - box.center;
        local.emplace_back(d * box.axis[0], d * box.axis[1], d * box.axis[2]);
    }
    if (!PolyMeetsCentredBox(local, box.extent)) return 0;
    if (box.childs.IsEmpty()) return 1;
    for (const zCOBBox3D* c : box.childs)
        if (PolyTreeRec(*c, worldPts)) return 1;
    return 0;
}
} // namespace

// The corners are transformed once here for the whole tree. A null polygon or one without corners
// meets nothing.
int zCOBBox3D::CheckOBBPolyIntersection(const zCPolygon* poly, const zMAT4& trafo) const {
    if (!poly || poly->polyNumVert == 0) return 0;
    std::vector<zVEC3> pts;
    for (int i = 0; i < poly->polyNumVert; ++i)
        pts.push_back(trafo * poly->vertex[i]->position);
    return PolyTreeRec(*this, pts);
}

void zCOBBox3D::SaveBIN(zCByteSink& sink) const {
    for (int k = 0; k < 3; ++k)
        zWriteFloatLE(sink, center[k]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            zWriteFloatLE(sink, axis[i][k]);
    for (int k = 0; k < 3; ++k)
        zWriteFloatLE(sink, extent[k]);
    // The count written must equal the number of children that follow, or a reader would lose its
    // place; the cap therefore applies to both. Children follow depth first: a box with two leaves
    // takes 3 * 62 = 186 bytes.
    int n = childs.GetNum();
    if (n > 0xFFFF) {
        zerr.Fault("C: zCOBBox3D::SaveBIN: more than 65535 child boxes; the rest is not written");
        n = 0xFFFF;
    }
    zWriteU16LE(sink, static_cast<std::uint16_t>(n));
    for (int i = 0; i < n; ++i)
        childs[i]->SaveBIN(sink);
}

// Fills this box as it reads, so a failure can leave it half loaded; LoadBIN calls it on a
// temporary for that reason.
bool zCOBBox3D::LoadRec(zCByteSource& src, int depth) {
    // Checked up front for the whole fixed part, which is why the reads below do not test their
    // results.
    if (src.GetRemaining() < kBoxBytes) {
        zerr.Warning("C: zCOBBox3D::LoadBIN: truncated box data");
        return false;
    }
    float f[15];
    for (float& v : f)
        zReadFloatLE(src, v);
    for (float v : f) {
        if (!std::isfinite(v)) {
            zerr.Warning("C: zCOBBox3D::LoadBIN: box value is not a finite number");
            return false;
        }
    }
    center = zVEC3(f[0], f[1], f[2]);
    for (int i = 0; i < 3; ++i)
        axis[i] = zVEC3(f[3 + 3 * i], f[4 + 3 * i], f[5 + 3 * i]);
    extent = zVEC3(f[12], f[13], f[14]);
    std::uint16_t n = 0;
    zReadU16LE(src, n);
    if (n == 0) return true;
    if (depth >= kMaxLoadDepth) {
        zerr.Warning("C: zCOBBox3D::LoadBIN: box tree nested too deeply");
        return false;
    }
    // Every child takes at least 62 bytes, so a count that cannot fit is refused before memory is
    // allocated for it. The largest count, 65535, needs 4063170 bytes remaining.
    if (static_cast<std::size_t>(n) * kBoxBytes > src.GetRemaining()) {
        zerr.Warning(zSTRING("C: zCOBBox3D::LoadBIN: child count ") + zSTRING(static_cast<int>(n)) +
                     " runs past the data");
        return false;
    }
    childs.AllocAbs(n);
    for (int i = 0; i < n; ++i) {
        zCOBBox3D* c = new zCOBBox3D;
        // Inserted before it is loaded, so that on failure the parent already owns it and its
        // destructor frees it.
        childs.InsertEnd(c);
        if (!c->LoadRec(src, depth + 1)) return false;
    }
    return true;
}

bool zCOBBox3D::LoadBIN(zCByteSource& src) {
    zCOBBox3D loaded;
    if (!loaded.LoadRec(src, 0)) return false;
    // Reached only after the entire tree has loaded; until then this box and its children are
    // untouched.
    TakeOverTree(*this, loaded);
    return true;
}
