// The evasion search: the sequence of searches run for a lost camera, the report and the
// hysteresis against the previous placement.

#include "engine/camera/zPathSearch.h"

int zCPathSearch::FindBestEvasion(const zSPathSearchOptions& opts) {
    options = opts;
    return 0;
}
int zCPathSearch::CanEvadeTo(const zSPathSearchState&) {
    return 0;
}
