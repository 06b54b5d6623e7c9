#pragma once
// Reading the story's entries of "savedat.sav" one after the other: the quest log and the
// missions repeat their entry names per topic and mission, so a reader that searched for a
// missing name would come back to an earlier one; these readers take only the entry that comes
// next and say whether it was there.

#include "engine/base/zArchiver.h"

#include <cstdint>
#include <cstring>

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

    // Each reads the next entry of that name into value; false (value unchanged) when it is not
    // next. An entry of another type counts as read and leaves value as it was.
    bool Int(const char* name, int& value) { return Take(value, kNoInt, [&](int& v) { a.ReadInt(name, v); }); }
    bool Bool(const char* name, int& value) { return Take(value, kNoInt, [&](int& v) { a.ReadBool(name, v); }); }
    bool Enum(const char* name, int& value) { return Take(value, kNoInt, [&](int& v) { a.ReadEnum(name, v); }); }
    bool Float(const char* name, float& value) {
        return Take(value, NoFloat(), [&](float& v) { a.ReadFloat(name, v); });
    }
    bool String(const char* name, zSTRING& value) {
        return Take(value, zSTRING(kNoString), [&](zSTRING& v) { a.ReadString(name, v); });
    }

    // Whether count entries of at least minBytes each fit into what remains of the archive.
    bool Holds(int count, std::int64_t minBytes) {
        const std::int64_t size = a.GetStreamSize(), pos = a.GetReadPos();
        if (size < 0 || pos < 0 || pos > size) return true;
        return static_cast<std::int64_t>(count) <= (size - pos) / minBytes;
    }

private:
    // A read leaves its value as it was when the entry is not there; the reader's place moves
    // on past an entry too, except where the entry behind it keeps no bytes of its own (an
    // object), so either tells that the entry was read.
    static constexpr int kNoInt = static_cast<int>(0x80000000u);
    static constexpr const char* kNoString = "\x7f\x01(no entry)\x01\x7f";
    static float NoFloat() {
        const std::uint32_t bits = 0x7fc0dead;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    static bool Same(const float& x, const float& y) { return std::memcmp(&x, &y, 4) == 0; }
    template <class T> static bool Same(const T& x, const T& y) { return x == y; }
    template <class T, class F> bool Take(T& value, const T& missing, F read) {
        T v = missing;
        const std::int64_t before = a.GetReadPos();
        read(v);
        const bool got = !Same(v, missing);
        if (got) value = v;
        return got || a.GetReadPos() != before;
    }
    zCArchiver& a;
    bool owns;
};
