#pragma once
// Shared pieces of the input tests: a fresh options object as `zoptions`, a bare input device and
// a hand-driven clock.
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/ui/zinput.h"

#include <string>

namespace inputtest {

// Makes a fresh, empty options object the global one for the scope; the layouts are read anew.
struct OptionsScope {
    zCOption options;
    zCOption* saved;
    OptionsScope() : saved(zoptions) {
        zoptions = &options;
        zInputForgetKeyboardLayout();
    }
    ~OptionsScope() {
        zoptions = saved;
        zInputForgetKeyboardLayout();
    }
    // The value the options file gets, "<missing>" when there is no entry.
    std::string Saved(const char* sec, const char* key) {
        zCOptionEntry* e = options.GetEntry(sec, key);
        return e ? e->GetSavedValue().ToStdString() : std::string("<missing>");
    }
    void Raw(const char* sec, const char* key, const std::string& hex) {
        options.WriteString(sec, key, hex.c_str());
    }
};

// The neutral device: every answer of the base class.
struct BareInput : zCInput {
    void ProcessInputEvents() override {}
};

struct FakeClock : zCTimerClock {
    double now = 1000.0;
    double NowMs() override { return now; }
    void SleepMs(double ms) override { now += ms; }
};

} // namespace inputtest
