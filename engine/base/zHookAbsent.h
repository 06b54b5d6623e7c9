#pragma once
// The default entry of a hook table: what a program without the upper library does (nothing, or
// answers 0, false, null or an empty value). A table whose entries start as zHookAbsent, and
// whose setter keeps it for an entry given as null, is never null, so its callers call it
// without a test.

// Assign or initialise with &zHookAbsent; the entry's type picks the instance.
template <class R, class... A> R zHookAbsent(A...) {
    return R();
}

// The entry to store for f: f itself, or zHookAbsent when f is null.
template <class R, class... A> auto zHookOrAbsent(R (*f)(A...)) -> R (*)(A...) {
    if (f) return f;
    return &zHookAbsent<R, A...>;
}
