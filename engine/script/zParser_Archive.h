#pragma once
// What the save-game code of the parser needs of an archive: int and string entries written
// and read by name, read in the order written. zCArchiver satisfies it through a small
// adapter that forwards each call to its method of the same name.

#include "engine/base/zstring.h"

class zCParserArchive {
public:
    virtual ~zCParserArchive() = default;
    virtual void WriteInt(const char* name, int value) = 0;
    virtual void WriteString(const char* name, const zSTRING& value) = 0;
    // An entry the archive does not hold leaves value unchanged.
    virtual void ReadInt(const char* name, int& value) = 0;
    virtual void ReadString(const char* name, zSTRING& value) = 0;
};
