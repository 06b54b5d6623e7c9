#pragma once
// The frame of the game's script built-ins: the registration table, the argument routines every
// family takes characters and items with, the argument warnings, the saving of SELF, OTHER and
// VICTIM around script calls, and the string results. Built-ins run on the main thread inside
// the game parser's interpreter.

#include "engine/base/zstring.h"

class zCParser;
class oCNpc;
class oCItem;
class zCVob;

// The next int, float and string arguments of the running built-in (its last argument first).
int PopIntParam(zCParser* par);
float PopFloatParam(zCParser* par);
zSTRING PopStringParam(zCParser* par);

// The next instance argument as a character; null (with the argument warning, see
// ReportParamError) when it is not one.
oCNpc* PopNpcParam(const zSTRING& builtinName, int reportCaller);
// The same for an item.
oCItem* PopItemParam(const zSTRING& builtinName, int reportCaller);
// "C: SCRIPT: " and the message; with reportCaller, the running script function in a second line.
void ReportParamError(const zSTRING& message, int reportCaller);
// Keeps the characters bound to SELF, OTHER and VICTIM; saves nest, each restore binds what its
// save kept.
void SaveScriptInstances();
void RestoreScriptInstances();
// Gives the string as the built-in's result; it stays valid while the calling expression uses it
// (a ring of result strings, so nested calls keep their own).
void ReturnString(zCParser* par, const zSTRING& text);

// Registers the game's script built-ins with the parser, in the registration table's order.
void oDefineExternals_Moxi(zCParser* par);

// The names registered, in the registration order (the rows whose family has landed).
int oGetNumRegisteredExternals();
const char* oGetRegisteredExternal(int index);
// The whole registration order, landed or not.
int oGetNumExternalsInOrder();
const char* oGetExternalInOrder(int index);
// The rows all families hold; more than the registered names when a row names no place in the
// order.
int oGetNumExternalRows();
// The number of external functions of the parser that have a native function.
int oCountBoundExternals(zCParser& par);

