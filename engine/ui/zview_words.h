#pragma once
// The word splitting shared by the print window and the word-wrapped messages.
#include <vector>

#include "engine/base/zstring.h"

// The 13 delimiters; each is a word of its own.
const zSTRING& zViewWordDelimiters();
// The words of the text in order: runs of non-delimiters and single delimiters.
std::vector<zSTRING> zViewSplitWords(const zSTRING& text);
