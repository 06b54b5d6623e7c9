#pragma once
// Reading the story's entries of "savedat.sav" one after the other: the quest log and the
// missions repeat their entry names per topic and mission, so a reader that searched for a
// missing name would come back to an earlier one; these readers take only the entry that comes
// next and say whether it was there.

#include "engine/base/zArchiver.h"

#include <cstdint>

// The outermost reader (owner) turns the archive's name search off while the story reads; the
// readers of the parts inside it leave the setting alone.
class oCSaveEntryReader {
public:
    explicit oCSaveEntryReader(zCArchiver& arc, bool owner = true) : a(arc), owns(owner) {
        if (owns) a.SetNoReadSearchCycles(1);
    }
    ~oCSaveEntryReader() {
        if (owns) a.SetNoReadSearchCycles(0);
    }
    oCSaveEntryReader(const oCSaveEntryReader&) = delete;
    oCSaveEntryReader& operator=(const oCSaveEntryReader&) = delete;

    // Each reads the next entry of that name into value; false (value unchanged or the
    // archive's default) when it is not next.
    bool Int(const char* name, int& value) { return Took([&] { a.ReadInt(name, value); }); }
    bool Bool(const char* name, int& value) { return Took([&] { a.ReadBool(name, value); }); }
    bool Enum(const char* name, int& value) { return Took([&] { a.ReadEnum(name, value); }); }
    bool Float(const char* name, float& value) { return Took([&] { a.ReadFloat(name, value); }); }
    bool String(const char* name, zSTRING& value) { return Took([&] { a.ReadString(name, value); }); }

    // Whether count entries of at least minBytes each fit into what remains of the archive.
    bool Holds(int count, std::int64_t minBytes) {
        const std::int64_t size = a.GetStreamSize(), pos = a.GetReadPos();
        if (size < 0 || pos < 0 || pos > size) return true;
        return static_cast<std::int64_t>(count) <= (size - pos) / minBytes;
    }

private:
    template <class F> bool Took(F read) {
        const std::int64_t before = a.GetReadPos();
        read();
        return a.GetReadPos() != before;
    }
    zCArchiver& a;
    bool owns;
};
