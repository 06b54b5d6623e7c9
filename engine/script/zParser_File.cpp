#include "engine/script/zParser_File.h"

zCPar_File::~zCPar_File() {
    Dispose();
}

void zCPar_File::Dispose() {
    delete[] text;
    text = nullptr;
    textSize = 0;
}
