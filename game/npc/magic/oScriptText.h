#pragma once
// The effect tools' new script instances: a typed name becomes script text only as a valid script
// identifier that the script does not know yet, so that the appended source always compiles; the
// text is appended by rewriting the file whole aside and renaming it in. Main thread only.
#include "engine/base/zstring.h"

class zCParser;

// A letter or underscore, then letters, digits and underscores (any case), and no keyword of the
// script language.
bool oIsScriptIdentifier(const zSTRING& name);

// The instance text the tools append for name (upper-cased) of the class: a line feed,
// "INSTANCE " name "(" className ")", "{" and "};", each line ended by a line feed.
zSTRING oScriptInstanceText(const zSTRING& name, const char* className);

// Appends text to the file at path (relative to the scripts directory; made when missing). An
// empty reply on success, else the reply for the console; the old file stays on a failure.
zSTRING oAppendScriptText(const zSTRING& relativePath, const zSTRING& text);

// The reply refusing name, or empty when the name may become a new instance of parser's script
// (a valid identifier the parser has no symbol of).
zSTRING oCheckNewInstanceName(const zSTRING& name, const zCParser* parser);
