#pragma once
// The word splitting shared by the print window and the word-wrapped messages.
#include <vector>

#include "engine/base/zstring.h"

class zCView;

// The 13 delimiters; each is a word of its own.
const zSTRING& zViewWordDelimiters();
// The words of the text in order: runs of non-delimiters and single delimiters.
std::vector<zSTRING> zViewSplitWords(const zSTRING& text);
// The text broken at its delimiters into lines that each fit width (the view's units) in the
// view's font; a blank at a break is dropped. A word wider than width stands on a line alone.
std::vector<zSTRING> zViewBreakLines(zCView& view, const zSTRING& text, int width);
