// The menu and menu item registries: arrays kept sorted by upper-case name in byte order, so a
// name is found by halving.
#pragma once

#include "engine/base/zstring.h"

// Byte order of the two names (as unsigned bytes): negative, 0 or positive.
inline int zCompareNameBytes(const zSTRING& a, const zSTRING& b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.ToChar());
    const auto* y = reinterpret_cast<const unsigned char*>(b.ToChar());
    for (;; ++x, ++y) {
        if (*x != *y) return *x < *y ? -1 : 1;
        if (!*x) return 0;
    }
}

// The place of the entry named upperName in a list sorted by zCompareNameBytes, or -1.
template <class List> int zFindSortedByName(const List& list, const zSTRING& upperName) {
    int lo = 0, hi = list.GetNum() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = zCompareNameBytes(upperName, list[mid]->GetName());
        if (c == 0) return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}
