#pragma once
// Oriented bounding boxes and their trees, for collision against meshes and models.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>

class zCPolygon;

// An oriented box: centre, three unit axes and the half extents along them, with child boxes
// that together cover what it covers. A box owns its children.
class zCOBBox3D {
public:
    // A zero box at the origin with the world axes, no children.
    zCOBBox3D();
    ~zCOBBox3D();
    zCOBBox3D(const zCOBBox3D& other);
    zCOBBox3D& operator=(const zCOBBox3D& other);

    // Deletes the children.
    void DeleteChilds();
    int GetNumChilds() const { return childs.GetNum(); }

    // Fits a tree to the corners of the polygons: each box takes the eigenvectors of the
    // covariance of its points (Jacobi rotations) as axes and the points' extents along them;
    // while depth > 0 and a box holds more than one polygon, its polygons are split by their
    // centres at the plane through the box centre across its longest axis and each half gets a
    // child box. A mesh passes depth 3.
    void BuildOBBTree(zCPolygon* const* polys, int numPolys, int depth);
    // The same fit for a single box around points (no children).
    void BuildOBB(const zVEC3* points, int numPoints);
    // An axis-aligned box: its centre, the world axes and half its sizes; no children.
    void SetByBBox3D(const zTBBox3D& box);
    // The axis-aligned box around this box.
    zTBBox3D GetBBox3D() const;
    // Applies the matrix to the box and its children in place (scaled axes are made unit again
    // and their scale moves into the extents).
    void Transform(const zMAT4& m);

    // Separating-axis test of two single boxes; trafo takes other's space into this one's.
    int TestIntersectionOBB(const zCOBBox3D& other, const zMAT4& trafo) const;
    // 1 when the trees intersect: a leaf of each meets, descending only into boxes that meet.
    int TestIntersectionTree(const zCOBBox3D& other, const zMAT4& trafo) const;
    // 1 when the polygon, taken into this tree's space by trafo, meets a leaf of the tree.
    int CheckOBBPolyIntersection(const zCPolygon* poly, const zMAT4& trafo) const;

    // centre (3 floats), axes (9), extents (3), u16 child count, then each child.
    void SaveBIN(zCByteSink& sink) const;
    // Refuses (box unchanged, warning logged) truncated data, child counts that cannot fit in
    // the rest, non-finite values and trees deeper than 32 levels.
    bool LoadBIN(zCByteSource& src);

    zVEC3 center;
    zVEC3 axis[3];
    zVEC3 extent;
    zCArray<zCOBBox3D*> childs;

private:
    bool LoadRec(zCByteSource& src, int depth);
    struct BuildSource;
    // ids: the polygons of this box, as indices into the source, in their order in the list.
    void BuildRec(const BuildSource& src, const std::uint32_t* ids, int numPolys, int depth);
    void FitToPoints(const zVEC3* points, int numPoints, const double sum[3]);
};
