/*
 * Checks a typed name, turns it into an empty script instance and adds that to a script file.
 * Callers run oCheckNewInstanceName first, since oScriptInstanceText and oAppendScriptText take
 * what they are given; replies are strings, empty for success.
 */
#include "game/npc/magic/oScriptText.h"

#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Bytes.h"

#include <memory>
#include <vector>

bool oIsScriptIdentifier(const zSTRING& name) {
    const char* p = name.ToChar();
    if (!p || !*p) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(*p)) return false;
    for (const char* q = p; *q; ++q)
        if (!letter(*q) && !(*q >= '0' && *q <= '9')) return false;
    zSTRING upper = name;
    upper.Upper();
    // Whole names are compared in upper case: "Func" is refused, "Func_1" passes.
    for (const char* word : {"CONST", "VAR", "FUNC", "CLASS", "INSTANCE", "PROTOTYPE", "IF", "ELSE", "RETURN", "INT",
                             "FLOAT", "STRING", "VOID"})
        if (upper == word) return false;
    return true;
}

zSTRING oScriptInstanceText(const zSTRING& name, const char* className) {
    zSTRING upper = name;
    upper.Upper();
    return "\nINSTANCE " + upper + "(" + className + ")\n{\n};\n";
}

zSTRING oCheckNewInstanceName(const zSTRING& name, const zCParser* parser) {
    if (!oIsScriptIdentifier(name)) return "not a script name: " + name;
    zSTRING upper = name;
    upper.Upper();
    // Without a parser only the spelling is checked.
    if (parser && parser->GetIndex(upper) >= 0) return "the script knows " + upper + " already";
    return zSTRING();
}

zSTRING oAppendScriptText(const zSTRING& relativePath, const zSTRING& text) {
    const zSTRING path = (zoptions ? zoptions->GetDirString(DIR_SCRIPTS) : zSTRING()) + relativePath;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<zFILE> probe = zCParFileIO::Create(path);
    // An existing file that cannot be read must stop here, because WriteAll would replace it with
    // the new text alone. A missing file leaves bytes empty and is created.
    if (probe && probe->Exists() && !zCParFileIO::ReadAll(path, bytes)) return "could not read " + relativePath;
    const char* add = text.ToChar();
    bytes.insert(bytes.end(), add, add + text.Length());
    if (!zCParFileIO::WriteAll(path, bytes)) return "could not write " + relativePath;
    return zSTRING();
}
