#pragma once
// The model script (".MDS", text in DIR_ANIMS) and its compiled twin (".MSB" in
// DIR_COMPILED_ANIMS): the skeleton file, the meshes models may wear, the animations with
// their derived forms, model tags and animation events of one model prototype. The text is
// read line by line, upper-cased, keywords found as substrings; while it is read the compiled
// script is written chunk by chunk. A damaged or stale compiled script is not an error: the
// text is parsed again. Errors in a script (duplicate names, bad frame ranges, bad batches,
// too many events) refuse that model with a logged fault; they never end the program.
// Main thread only; one model loads at a time (module-level parser state).

#include "engine/base/zstring.h"

class zCModelPrototype;

class zCModelScript {
public:
    // Version of the compiled model script.
    static int GetMDSFileVersion() { return 1; }

    // zCModelPrototype::Load of a model script: the compiled script when it is valid (and, while
    // zCModelPrototype::s_autoConvertAnis is on, not older than its source), else the text
    // searched below DIR_ANIMS, which also writes the compiled script anew. Then the
    // animations are linked. 1 on success; 0 (logged) when neither form loads.
    static int LoadModelScript(zCModelPrototype* proto, const zSTRING& fileName);
    // The compiled script alone: 1 when the prototype was built from a valid one; otherwise
    // the prototype is emptied and 0 returned (nothing logged but the reason at level 5).
    static int LoadModelScriptMSB(zCModelPrototype* proto, const zSTRING& fileName);
    // Parses script text (the whole file's content) into proto; the compiled script goes to
    // compiledName in DIR_COMPILED_ANIMS (empty: none). Animations are not linked here.
    // scriptDir: directory the animations' ASC files are taken relative to.
    static int ParseModelScript(zCModelPrototype* proto, const zSTRING& text, const zSTRING& scriptDir,
                                const zSTRING& compiledName, const zSTRING& sourcePath);

    // Bytes a model script may have.
    static constexpr long kMaxFileSize = 16L << 20;
};
