#pragma once
// Test support for cutscenes: a command message with a role name, a minimum time and a time
// behaviour of its own; an event manager that records what it is sent and says which messages
// still run; a block that records its play calls; archive round trips in every encoding.

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cstest {

using testsupport::LogCapture;

// A command addressed to the object named by ref, lasting minTime seconds.
class tstCmd : public zCEventMessage {
    zCLASS_DECLARATION(tstCmd)
public:
    tstCmd() = default;
    tstCmd(const char* ref_, float minTime_, zTTimeBehavior tb = TBFix, std::uint16_t sub = 0)
        : zCEventMessage(sub), ref(ref_), minTime(minTime_), timeBehavior(tb) {}
    void Archive(zCArchiver& arc) override {
        zCEventMessage::Archive(arc);
        arc.WriteString("ref", ref);
        arc.WriteFloat("minTime", minTime);
        arc.WriteInt("tb", timeBehavior);
    }
    void Unarchive(zCArchiver& arc) override {
        zCEventMessage::Unarchive(arc);
        arc.ReadString("ref", ref);
        arc.ReadFloat("minTime", minTime);
        timeBehavior = static_cast<zTTimeBehavior>(arc.ReadInt("tb"));
    }
    int MD_GetNumOfSubTypes() override { return 2; }
    zSTRING MD_GetSubTypeString(int i) override { return i == 0 ? "EV_TST_A" : i == 1 ? "EV_TST_B" : ""; }
    zSTRING MD_GetVobRefName() override { return ref; }
    void MD_SetVobParam(zCVob* vob) override { param = vob; }
    zTTimeBehavior MD_GetTimeBehavior() override { return timeBehavior; }
    float MD_GetMinTime() override { return minTime; }

    zSTRING ref;
    float minTime = 0;
    zTTimeBehavior timeBehavior = TBFix;
    zCVob* param = nullptr; // not archived
};

// Keeps every message it is sent (one reference each) and counts them as running until Done.
class SpyEM : public zCEventManager {
public:
    explicit SpyEM(const char* name_ = "") : name(name_) {}
    ~SpyEM() override {
        for (zCEventMessage* m : got)
            m->Release();
    }
    void OnMessage(zCEventMessage* msg, zCVob*) override { got.push_back(msg); }
    int IsRunning(zCEventMessage* msg) override {
        for (zCEventMessage* m : got)
            if (m == msg) return done.end() == std::find(done.begin(), done.end(), msg);
        return 0;
    }
    void Done(zCEventMessage* msg) { done.push_back(msg); }
    void DoneAll() { done = got; }
    tstCmd* Cmd(std::size_t i) { return i < got.size() ? dynamic_cast<tstCmd*>(got[i]) : nullptr; }

    std::string name;
    std::vector<zCEventMessage*> got;
    std::vector<zCEventMessage*> done;
};

// A role object whose event manager records what it is sent.
struct tActor {
    zCVob* vob = nullptr;
    SpyEM* em = nullptr;
};

inline tActor MakeActor(const char* name) {
    tActor a;
    a.vob = new zCVob;
    a.vob->SetVobName(name);
    a.em = new SpyEM(name);
    a.em->SetHostVob(a.vob);
    a.vob->eventManager = a.em;
    return a;
}

// A block that records its play calls ("name:start" with a manager, "name:cont from-to").
class tstRecBlock : public zCCSBlockBase {
public:
    tstRecBlock(std::vector<std::string>* log_, const char* name_, float minTime_ = 0)
        : log(log_), name(name_), minTime(minTime_) {}
    void OrganizeRoles(const zCArray<zCVob*>&, const zCArray<zCCSRole*>&) override {
        log->push_back(name + ":org");
    }
    void Play(zCEventManager* em, float from, float to) override {
        log->push_back(name + ":cont " + Num(from) + "-" + Num(to) + At(em));
    }
    void Play(zCEventManager* em) override { log->push_back(name + ":start" + At(em)); }
    void Play(const zCArray<zCEventManager*>&, float, float) override { log->push_back(name + ":arraycont"); }
    void Play(const zCArray<zCEventManager*>&) override { log->push_back(name + ":arraystart"); }
    float GetMinTime() override { return minTime; }
    int IsFinished(zCEventManager* em) override {
        log->push_back(name + ":finished?" + At(em));
        return finished;
    }
    int IsFinished(const zCArray<zCEventManager*>&) override { return finished; }

    static std::string Num(float f) {
        std::string s = zSTRING(f).ToStdString();
        return s;
    }
    static std::string At(zCEventManager* em) {
        auto* spy = dynamic_cast<SpyEM*>(em);
        return spy ? "@" + spy->name : em ? "@?" : "@none";
    }

    std::vector<std::string>* log;
    std::string name;
    float minTime;
    int finished = 1;
};

// An atomic block with a new tstCmd.
inline zCCSAtomicBlock* Atomic(const char* ref, float minTime, zTTimeBehavior tb = TBFix) {
    auto* a = new zCCSAtomicBlock;
    a->SetCommand(new tstCmd(ref, minTime, tb));
    return a;
}

// The object written and read back in the mode (one reference for the caller), with the
// archive's text or bytes; null when the read refused it.
inline zCObject* RoundTrip(zCObject* obj, zTArchiveMode mode, int saveGame = 0, std::string* bytes = nullptr,
                           int* closeResult = nullptr) {
    zCArchiver* out = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
    out->WriteObject(obj);
    out->Close();
    zSTRING text;
    out->GetBufferString(text);
    out->Release();
    if (bytes) *bytes = text.ToStdString();
    zCArchiveStreamMemory stream(text.ToChar(), static_cast<std::size_t>(text.Length()));
    zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
    if (!in) return nullptr;
    zCObject* back = in->ReadObject(nullptr);
    const int ok = in->Close();
    if (closeResult) *closeResult = ok;
    in->Release();
    return back;
}

// Reads the first object of an archive's text; sets ok to Close's result.
inline zCObject* ReadText(const std::string& text, int& ok) {
    zCArchiveStreamMemory stream(text.data(), text.size());
    zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
    ok = -1;
    if (!in) return nullptr;
    zCObject* back = in->ReadObject(nullptr);
    ok = in->Close();
    in->Release();
    return back;
}

// One spoiling of a good text archive: the text from is replaced by to, and the read must be
// refused with the fault.
struct tSpoil {
    const char* what;
    const char* from;
    const char* to;
    const char* fault;
};

// Each spoiling of good makes the read give no object, fail the archive and log its reason.
inline void ExpectEachSpoilRefused(const std::string& good, const std::vector<tSpoil>& spoils) {
    for (const tSpoil& c : spoils) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        LogCapture cap;
        int ok = -1;
        zCObject* back = ReadText(text, ok);
        EXPECT_EQ(back, nullptr);
        if (back) back->Release();
        EXPECT_EQ(ok, 0) << "the archive fails";
        EXPECT_EQ(cap.Count(c.fault), 1) << "the reason is logged";
    }
}

// The header of a text archive written without date and user.
inline std::string AsciiHeader(int saveGame = 0) {
    return "Yorvan Archive\r\nver 1\r\nzCArchiverGeneric\r\nASCII\r\nsaveGame " + std::to_string(saveGame) +
           "\r\nEND\r\n";
}

constexpr zTArchiveMode kAllModes[] = {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE};

inline const char* ModeName(zTArchiveMode m) {
    return m == zARC_MODE_ASCII ? "ASCII" : m == zARC_MODE_BINARY ? "BINARY" : "BIN_SAFE";
}

} // namespace cstest
