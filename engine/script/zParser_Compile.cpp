// The compiler's roads of Parse. They stand here until the compiler is built in.
#include "engine/script/zParser.h"

int zCParser::ParseSource(zSTRING& name) {
    Error("Source-File " + name + " not found.", -1);
    return -1;
}

int zCParser::ParseFile(zSTRING& name) {
    Error("File " + name + " not found.", -1);
    return -1;
}
