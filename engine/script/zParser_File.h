#pragma once
// One parsed script source file of a parser (the compiler fills in its text and tree).

#include "engine/base/zstring.h"

class zCPar_File {
public:
    zCPar_File() = default;
    ~zCPar_File();
    zCPar_File(const zCPar_File&) = delete;
    zCPar_File& operator=(const zCPar_File&) = delete;

    zSTRING GetName() const { return fileName; }
    void SetName(const zSTRING& name) { fileName = name; }
    void SetFileNumber(int nr) { fileNr = nr; }
    int GetFileNumber() const { return fileNr; }
    void EnableTreeLoad(int on) { treeLoadEnabled = on; }
    void SetLabelCount(int n) { labelCount = n; }
    int GetLabelCount() const { return labelCount; }
    // Frees the text.
    void Dispose();

    int fileNr = 0;
    zSTRING fileName;
    char* text = nullptr; // the file's text and a zero byte, owned
    int textSize = 0;
    int labelCount = 0;
    int treeLoadEnabled = 0;
};
