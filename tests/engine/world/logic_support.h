#pragma once
// Test support for the logic and effect vobs: a recording sound system, vobs that record the
// triggers, untriggers, damage and messages they receive (with a character class of choice),
// a world fixture that steps frames, and archive round trips in memory.

#include "engine/base/zArchiver.h"
#include "engine/sound/base/zSound.h"
#include "tests/engine/world/world_support.h"

#include <string>
#include <vector>

namespace worldtest {

class RecSoundFX : public zCSoundFX {
public:
    explicit RecSoundFX(const char* n) : name(n) {}
    std::string name;
};

// Every call as text: "play:NAME", "loop:NAME", "stop:HANDLE", "load:NAME", "listener:NAME".
struct RecSound : zCSoundSystemDummy {
    void StopSound(const zTSoundHandle& h) override { calls.push_back("stop:" + std::to_string(h)); }
    int UpdateSound3D(const zTSoundHandle&, zTSound3DParams*) override { return 1; }
    zCSoundFX* LoadSoundFX(const zSTRING& name) override {
        calls.push_back("load:" + name.ToStdString());
        for (const std::string& k : known)
            if (k == name.ToStdString()) return new RecSoundFX(k.c_str());
        return nullptr;
    }
    zTSoundHandle PlaySound3D(const zSTRING& name, zCVob*, int slot, zTSound3DParams*) override {
        calls.push_back("play:" + name.ToStdString() + ":" + std::to_string(slot));
        return 7;
    }
    zTSoundHandle PlaySound3D(zCSoundFX* fx, zCVob* vob, int slot, zTSound3DParams* p) override {
        const std::string n = static_cast<RecSoundFX*>(fx)->name;
        calls.push_back((p && p->loopMode == 1 ? "loop:" : "playfx:") + n + ":" + std::to_string(slot) + "@" +
                        (vob ? vob->GetVobName().ToStdString() : std::string("-")));
        return 42;
    }
    void SetListener(zCVob* vob) override {
        calls.push_back("listener:" + (vob ? vob->GetVobName().ToStdString() : std::string("-")));
    }
    std::vector<std::string> known;
    std::vector<std::string> calls;
};

// Records "NAME:trigger:SENDER:INSTIGATOR", "untrigger", "damage:AMOUNT:TYPE", "msg:CLASS:SUB".
class LogicRec : public zCVob {
public:
    LogicRec(std::vector<std::string>* log_, const char* name, zTVobCharClass cls = zVOB_CHAR_CLASS_NONE)
        : log(log_), charClass(cls) {
        SetVobName(name);
    }
    static std::string Name(zCVob* v) { return v ? v->GetVobName().ToStdString() : std::string("-"); }
    void OnTrigger(zCVob* o, zCVob* i) override { Put("trigger:" + Name(o) + ":" + Name(i)); }
    void OnUntrigger(zCVob* o, zCVob* i) override { Put("untrigger:" + Name(o) + ":" + Name(i)); }
    void OnDamage(zCVob*, zCVob*, float d, int type, const zVEC3&) override {
        Put("damage:" + std::to_string(static_cast<int>(d)) + ":" + std::to_string(type));
    }
    void OnMessage(zCEventMessage* m, zCVob*) override {
        Put("msg:" + m->_GetClassDef()->GetClassName().ToStdString() + ":" + std::to_string(m->GetSubType()));
    }
    zTVobCharClass GetCharacterClass() override { return charClass; }
    void Put(const std::string& s) {
        if (log) log->push_back(GetVobName().ToStdString() + ":" + s);
    }
    std::vector<std::string>* log;
    zTVobCharClass charClass;
};

class LogicFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        zCClassDef::EndStartup();
        savedSound = zsound;
        zsound = &sound;
    }
    void TearDown() override {
        WorldFixture::TearDown();
        zsound = savedSound;
    }
    // A recording vob in the world (held by the fixture).
    LogicRec* Rec(const char* name, zTVobCharClass cls = zVOB_CHAR_CLASS_NONE) {
        auto* v = new LogicRec(&events, name, cls);
        world->AddVob(v);
        vobs.push_back(v);
        return v;
    }
    // A vob of the fixture in the world.
    template <class T> T* Add(T* v, const char* name = "") {
        if (*name) v->SetVobName(name);
        world->AddVob(v);
        vobs.push_back(v);
        return v;
    }
    // Frames of ms each until total ms have passed.
    void Run(float ms, float frame = 10) {
        for (float t = 0; t < ms - 1e-3f; t += frame) {
            ztimer.frameTimeFloat = frame;
            ztimer.totalTimeFloat += frame;
            world->DoFrameActivity();
        }
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    static std::string Write(zCObject* obj, zTArchiveMode mode, int saveGame) {
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
        EXPECT_NE(arc, nullptr);
        arc->WriteObject(obj);
        EXPECT_EQ(arc->Close(), 1);
        zSTRING out;
        arc->GetBufferString(out);
        arc->Release();
        return out.ToStdString();
    }
    // A new object read from the data (one reference for the caller).
    static zCObject* Read(const std::string& data) {
        zCArchiveStreamMemory stream(data.data(), data.size());
        zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
        EXPECT_NE(arc, nullptr);
        if (!arc) return nullptr;
        zCObject* obj = arc->ReadObject(nullptr);
        EXPECT_EQ(arc->Close(), 1);
        arc->Release();
        return obj;
    }

    // Replaces the value of the first ASCII entry of that name (as a hand edit of the file).
    static void SetEntry(std::string& data, const std::string& name, const std::string& value) {
        std::size_t at = data.find(name + "=");
        while (at != std::string::npos && at > 0 && data[at - 1] != '\t' && data[at - 1] != '\n')
            at = data.find(name + "=", at + 1);
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t colon = data.find(':', at);
        const std::size_t end = data.find('\n', colon);
        data.replace(colon + 1, end - colon - 1, value);
    }

    RecSound sound;
    zCSoundSystem* savedSound = nullptr;
};

} // namespace worldtest
