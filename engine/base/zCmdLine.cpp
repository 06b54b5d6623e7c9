#include "engine/base/zCmdLine.h"

zSTRING zJoinCommandLine(int argc, const char* const* argv) {
    zSTRING line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i] ? argv[i] : "";
    }
    return line;
}

namespace {

// The first hit of text in lower that ends a word (end, blank or tab behind it); the character
// in front is not looked at. Removes it and the blank behind from both copies.
bool TakeSwitch(zSTRING& lower, zSTRING& line, const char* text) {
    zSTRING t(text);
    for (int at = lower.Search(0, t); at >= 0; at = lower.Search(at + 1, t)) {
        int end = at + t.Length();
        char after = end < lower.Length() ? lower[end] : '\0';
        if (after != '\0' && after != ' ' && after != '\t') continue;
        int n = t.Length() + (after != '\0' ? 1 : 0);
        lower.Delete(static_cast<unsigned int>(at), static_cast<unsigned long>(n));
        line.Delete(static_cast<unsigned int>(at), static_cast<unsigned long>(n));
        return true;
    }
    return false;
}

} // namespace

zSTRING zRemoveWindowSwitches(const zSTRING& cmdLine) {
    zSTRING line(cmdLine);
    zSTRING lower(cmdLine);
    lower.Lower();
    int at = lower.Search(0, "-log=");
    if (at >= 0) {
        int end = at + 5;
        while (end < lower.Length() && lower[end] != ' ')
            ++end;
        if (end < lower.Length()) ++end; // the blank behind the value
        lower.Delete(static_cast<unsigned int>(at), static_cast<unsigned long>(end - at));
        line.Delete(static_cast<unsigned int>(at), static_cast<unsigned long>(end - at));
    }
    static const char* const kSwitches[] = {"-safe",    "-windowed",        "-fullscreen",
                                            "-safelog", "-nonetwork",       "-noddrawwin",
                                            "-noddraw", "-noddrawmemcheck", "-noreg"};
    for (const char* s : kSwitches)
        TakeSwitch(lower, line, s);
    return line;
}

bool zRawCommandLineHas(const zSTRING& cmdLine, const char* text) {
    zSTRING upper(cmdLine);
    upper.Upper();
    zSTRING t(text);
    t.Upper();
    return upper.Search(0, t) >= 0;
}
