#pragma once
// Recording and diagnostics of the Direct3D 7 layer.
// Recording: while on, every call that reaches the layer appends one text record, in call order, for
// example "SetRenderState ZENABLE 1", "Lock VB 3 flags=DISCARDCONTENTS|WRITEONLY",
// "DrawPrimitiveVB TRIANGLELIST VB 3 start=0 count=6", "Upload Surface 5 128x128 RGB565 levels=8";
// a failed call ends with " -> " and the code's name. Off, it costs one flag test per call.
// Injected failures: the next calls whose record text contains a pattern fail with a given code
// before doing anything (for tests of failure paths; also checked while recording is off).
// Last failure: per thread, the call, code and detail (for example SDL's reason) of the last failure.
// All functions may be called from any thread.
#include <string>
#include <vector>

#include "platform/d3d7/ddraw7.h"

namespace d3d7 {

void SetRecording(bool on);
bool IsRecording();
// The records so far (kept until ClearRecords).
std::vector<std::string> Records();
void ClearRecords();

// The next `times` calls whose record text contains `pattern` fail with `hr`.
void InjectFailure(const std::string& pattern, HRESULT hr, int times = 1);
void ClearInjectedFailures();

struct Failure {
    std::string call; // record text of the failed call ("" when none failed yet)
    HRESULT hr = DD_OK;
    std::string detail; // more about the cause, when the layer knows it
};
Failure LastFailure();

// Name of a result code ("DDERR_SURFACELOST"), or "0x........" for an unknown one.
std::string ResultName(HRESULT hr);

} // namespace d3d7
