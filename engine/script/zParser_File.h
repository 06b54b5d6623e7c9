#pragma once
// One parsed script source file of a parser: its text while it is parsed, its parse tree
// until it is linked, and the tree file ("_work\<name>.tre" under the scripts directory) that
// lets an unchanged file skip the parser. Main thread.

#include "engine/base/zDisk.h"
#include "engine/base/zstring.h"
#include "engine/script/zParser_Tree.h"

class zCPar_Symbol;
class zCPar_SymbolTable;

class zCPar_File {
public:
    zCPar_File() = default;
    ~zCPar_File();
    zCPar_File(const zCPar_File&) = delete;
    zCPar_File& operator=(const zCPar_File&) = delete;

    // Results of Load.
    enum {
        kMissing = -1,    // no such file
        kUnreadable = -2, // the text could not be read
        kBadTree = -3,    // the tree file matches the source but is damaged (TreeError says how)
        kText = 0,        // the text is read
        kTreeLoaded = 1   // symbols and tree came from the tree file
    };
    // Opens the file (relative names against the current directory), stores its name and fills
    // sourceDate with its modification date. With tree loading on, a tree file of exactly that
    // date and the current version is used instead of the text; its symbols go into the table
    // only when the whole tree file is sound.
    int Load(const zSTRING& name, zCPar_SymbolTable& table, zDATE& sourceDate);
    // Writes the tree file: count symbols from first on in declaration order, then the tree.
    // False when it could not be written (the compile goes on without it).
    bool SaveTree(int count, zCPar_Symbol* first, const zDATE& sourceDate);
    // 1 when the tree file was used, 0 when there is none for this source date and version,
    // -1 when it is damaged.
    int LoadTree(const zFILE_STATS& stats, zCPar_SymbolTable& table);
    const zSTRING& TreeError() const { return m_treeError; }
    // The tree file of a source: its path below the scripts directory keeps every directory
    // and the whole file name, so sources never share one.
    static zSTRING TreeFileName(const zSTRING& sourceName);

    static bool IsNewerDate(const zDATE& a, const zDATE& b);
    static bool IsExactDate(const zDATE& a, const zDATE& b);

    zSTRING GetName() const { return fileName; }
    void SetName(const zSTRING& name) { fileName = name; }
    void SetFileNumber(int nr) { fileNr = nr; }
    int GetFileNumber() const { return fileNr; }
    void EnableTreeLoad(int on) { treeLoadEnabled = on; }
    void SetLabelCount(int n) { labelCount = n; }
    int GetLabelCount() const { return labelCount; }
    const char* GetStartAddress() const { return text; }
    const char* GetEndAddress() const { return text ? text + textSize - 1 : nullptr; }
    // Takes the tree (the old one is deleted).
    void SetTree(zCPar_TreeNode* t);
    zCPar_TreeNode* GetTree() const { return tree; }
    void DeleteTree();
    // Hands the tree over without deleting it.
    zCPar_TreeNode* ReleaseTree();
    // Frees the text.
    void Dispose();

    int fileNr = 0;
    zSTRING fileName;
    char* text = nullptr; // the file's text and a zero byte, owned
    int textSize = 0;
    int labelCount = 0;
    int treeLoadEnabled = 0;
    zCPar_TreeNode* tree = nullptr;

private:
    zSTRING m_treeError;
};
