/*
 * Matches a name against a wildcard pattern in one greedy pass that backtracks only to the latest
 * star, needing no recursion or allocation.
 */
#include "platform/vdfs/wildcard.h"

namespace vdfs {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            // For "A*C" on "ABCC", the star first takes "B", then "BC" once the name outlasts the
            // pattern.
            mark = n;
        } else if (star != std::string_view::npos) {
            // let the last star take one more character
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace vdfs
