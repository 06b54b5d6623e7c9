#pragma once
// Every log line while alive, with the log's filter opened to every level.
#include "engine/base/zError.h"

#include <string>
#include <vector>

namespace testsupport {

struct LogCapture {
    LogCapture() {
        saved = zerr.GetFilterLevel();
        zerr.SetFilterLevel(0);
        zerr.SetLineListener([this](const zSTRING& line) { lines.push_back(line.ToStdString()); });
    }
    ~LogCapture() {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(saved);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Lines holding part.
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;
    int saved = -1;
};

} // namespace testsupport
