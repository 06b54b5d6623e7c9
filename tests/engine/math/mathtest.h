/*
 * Compares vectors and matrices within a tolerance and records what the engine logs or draws as
 * debug lines. The two recorders hook themselves into global engine state when built and unhook
 * when destroyed, so a test creates one on the stack before the call it watches and reads its
 * vectors afterwards.
 */
#pragma once
// Shared helpers of the math tests: tolerant comparisons, log capture, a recording line sink.

#include "engine/base/zError.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mathtest {

// The tolerance holds for each component on its own, not for the distance between the points.
inline ::testing::AssertionResult Near(const zVEC3& a, const zVEC3& b, float eps = 1e-5f) {
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.GetString().ToChar() << " vs " << b.GetString().ToChar();
}

// The negated <= makes a NaN element fail, which a plain > test would let pass.
inline ::testing::AssertionResult Near(const zMAT4& a, const zMAT4& b, float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(a[i][j] - b[i][j]) <= eps))
                return ::testing::AssertionFailure()
                       << "element " << i << "," << j << ": " << a[i][j] << " vs " << b[i][j];
    return ::testing::AssertionSuccess();
}

// Collects the lines the global log writes while alive.
class LogCapture {
public:
    // The listener captures this, so the object must stay where it was built. Level 0 applies
    // until the destructor puts the saved one back.
    LogCapture() {
        m_oldLevel = zerr.GetFilterLevel();
        zerr.SetFilterLevel(0);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    }
    ~LogCapture() {
        // Unhooked before the vector goes away, or a later log line would write into a dead
        // object.
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(m_oldLevel);
    }
    bool Contains(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int m_oldLevel;
};

// Records debug lines while it is the active sink.
class RecordingLineSink : public zCDebugLineSink {
public:
    struct Line3DRec {
        zVEC3 from, to;
        zCOLOR color;
        int useDepth;
    };
    struct Line2DRec {
        int x1, y1, x2, y2;
        zCOLOR color;
    };
    RecordingLineSink() { zCDebugLineSink::S_SetActive(this); }
    // Leaves no sink active; one that was set earlier is not brought back.
    ~RecordingLineSink() override { zCDebugLineSink::S_SetActive(nullptr); }
    void Line3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color, int useDepth) override {
        lines3d.push_back({from, to, color, useDepth});
    }
    void Line(int x1, int y1, int x2, int y2, const zCOLOR& color) override {
        lines2d.push_back({x1, y1, x2, y2, color});
    }
    std::vector<Line3DRec> lines3d;
    std::vector<Line2DRec> lines2d;
};

} // namespace mathtest
