#pragma once
// The morph-mesh link's stand-in of the tests, knowing a few exports by name: each a list of
// frames of a four-vertex face, and one triangle.
#include "tests/engine/mesh/morph_link_fake.h"

namespace fuzzsupport {

class tMorphLink : public morphfake::tMorphLink {
public:
    tMorphLink() {
        const std::vector<zVEC3> ref = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        auto moved = [&](int i, float dz) {
            std::vector<zVEC3> v = ref;
            v[static_cast<std::size_t>(i)].z += dz;
            return v;
        };
        asc["FACE.ASC"].frames = {ref};
        asc["BLINK.ASC"].frames = {ref, moved(2, 1), moved(3, 2)};
        asc["TALK.ASC"].frames = {moved(0, 1), ref};
        asc["STILL.ASC"].frames = {ref, ref, ref};
        asc["TRI.ASC"].frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
        asc["TRI.ASC"].numTri = 1;
    }
};

} // namespace fuzzsupport
