// The script compiler's declarations (constants, variables, functions, classes, prototypes,
// instances), name resolution, and the statements of bodies with their calls.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

#include <cstring>
#include <vector>

extern zSTRING ParErr_SyntaxError;
// Message beginnings: the name or word concerned is appended with nothing in between, so any
// separator has to be part of the text itself.
extern zSTRING ParErr_Redefined;
extern zSTRING ParErr_UnknownVar;
extern zSTRING ParErr_UndefinedFunction;
extern zSTRING ParErr_NoValidClass;
extern zSTRING ParErr_Expected;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Largest element count DeclareVar accepts for an array. It also caps a class at 4095 members,
// while a function stops one lower, at 4094 parameters.
constexpr int kMaxEle = 4095;

} // namespace

// ---- name resolution -----------------------------------------------------------------------

int zCParser::FindInstanceVar(zSTRING& name) {
    int dot = name.Search(1, ".");
    if (dot < 0) return -1;
    zSTRING inst = name.Copied(0, static_cast<unsigned>(dot));
    // From here on the name has lost its prefix, even if one of the checks below gives up;
    // FindIndex then goes on with the member part alone.
    name.Delete(0, static_cast<unsigned long>(dot + 1));
    lastInstance = FindIndex(inst);
    zCPar_Symbol* sym = symtab.GetSymbol(lastInstance);
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE) return -1;
    zCPar_Symbol* cls = sym->GetParent();
    // One step is enough to get from a prototype to its class, because DeclarePrototype accepts
    // nothing but a class as its base.
    if (cls && cls->GetType() == zPAR_TYPE_PROTOTYPE) cls = cls->GetParent();
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return -1;
    name = cls->name + "." + name;
    return symtab.GetIndex(name);
}

// Looks a name up from the narrowest scope outwards: dotted instance member, local or parameter of
// the current function, member of the current class, then global. A local therefore hides a member
// or global of the same name. The argument may come back changed, so callers that still need the
// written name pass a copy.
int zCParser::FindIndex(zSTRING& name) {
    int idx = FindInstanceVar(name);
    if (idx >= 0) return idx;
    if (in_func) idx = symtab.GetIndex(in_func->name + "." + name);
    if (idx < 0 && in_class) idx = symtab.GetIndex(in_class->name + "." + name);
    if (idx < 0) idx = symtab.GetIndex(name);
    return idx;
}

// ---- source positions ------------------------------------------------------------------------

void zCParser::NoteDeclStart() {
    m_declLine = line;
    m_declLineStart = lineStart;
}

void zCParser::SetDeclPosition(zCPar_Symbol* sym) {
    if (!sym || !textStart) return;
    // the declaration runs to its ";" and the end of that line, so that rewriting it keeps
    // the next declaration whole
    const char* p = textPos;
    if (p < textEnd && *p == ';') ++p;
    if (p < textEnd && *p == '\r') ++p;
    if (p < textEnd && *p == '\n') ++p;
    int end = static_cast<int>(p - textStart);
    sym->SetLineData(m_declLine, line - m_declLine + 1, m_declLineStart, end - m_declLineStart);
    sym->SetFileNr(files.numInArray - 1);
}

// ---- declarations --------------------------------------------------------------------------------

void zCParser::DeclareVar(int isConst) {
    // For a parameter list this is the node DeclareFunc has just appended for the function; the
    // stores of the parameters are linked in right behind it.
    zCPar_TreeNode* startNode = treeEnd;
    bool firstParam = true;
    for (;;) {
        const int varType = ReadVarType();
        int type = varType;
        zCPar_Symbol* typeClass = nullptr;
        // Codes from 7 upwards carry a class: the symbol index of the class plus 7. A result of 12
        // therefore means an instance variable whose class is symbol 5.
        if (varType >= 7) {
            type = zPAR_TYPE_INSTANCE;
            typeClass = symtab.GetSymbol(varType - 7);
        }
        bool nextType = false;
        for (;;) {
            NoteDeclStart();
            zSTRING name;
            ReadWord(name);
            int ele = 1;
            ReadWord(word);
            if (word == "[") {
                ele = ReadInt();
                Match("]");
                if (ele < 1 || ele > kMaxEle) {
                    ErrorInFile("Array size out of range (1 to 4095) : " + name + "[ " + zSTRING(ele) + " ]");
                    // Parsing goes on with a single element, so the rest of the declaration is
                    // still read after the message.
                    ele = 1;
                }
            } else {
                PrevWord();
            }

            // A constant of type func is kept as an int holding the symbol index of the function
            // it names. A symbol of type func with the const flag would instead be taken for a
            // callable function by DeclareAssign.
            const bool funcConst = isConst && type == zPAR_TYPE_FUNC;
            auto* sym = new zCPar_Symbol(name, type < 0 ? zPAR_TYPE_VOID : (funcConst ? zPAR_TYPE_INT : type),
                                         ele, isConst ? zPAR_FLAG_CONST : 0);
            sym->SetParent(typeClass);
            if (in_func) {
                // Locals and parameters live in the same table as globals and are told apart by
                // the prefix alone, such as "FOO.X"; FindIndex builds the same key.
                sym->name = in_func->name + "." + name;
                if (inDeclHeader) {
                    if (in_func->GetEle() >= kMaxEle - 1)
                        ErrorInFile("Too many parameters : " + in_func->name);
                    else
                        in_func->SetEle(in_func->GetEle() + 1);
                    // A parameter also needs code that takes its argument off the stack when the
                    // function starts: a node for the target and one for the store.
                    zCPar_TreeNode* store = nullptr;
                    zCPar_TreeNode* target = nullptr;
                    switch (type) {
                    case zPAR_TYPE_FLOAT:
                    case zPAR_TYPE_INT:
                    case zPAR_TYPE_STRING:
                    case zPAR_TYPE_FUNC:
                        target = new zCPar_TreeNode(zPAR_NODE_NAME, sym->name, 0);
                        target->type = type;
                        store = new zCPar_TreeNode(type == zPAR_TYPE_FLOAT    ? zPAR_NODE_ASSIGNFLOAT
                                                   : type == zPAR_TYPE_INT    ? static_cast<int>(zPAR_OP_IS)
                                                   : type == zPAR_TYPE_STRING ? zPAR_NODE_ASSIGNSTR
                                                                              : zPAR_NODE_ASSIGNFUNC,
                                                   0);
                        break;
                    case zPAR_TYPE_INSTANCE:
                        target = new zCPar_TreeNode(zPAR_NODE_INSTANCE, sym->name, varType - 7);
                        target->type = zPAR_TYPE_INSTANCE;
                        store = new zCPar_TreeNode(zPAR_NODE_ASSIGNINST, 0);
                        break;
                    default:
                        Error("Parameters of this type are not supported.", 0);
                        break;
                    }
                    if (target) {
                        // each pair goes right behind the function's start: the last one first
                        target->next = store;
                        store->next = startNode->next;
                        startNode->next = target;
                        // The first pair stays the last in the list however many are put before
                        // it, so its store is the end behind which the body has to be appended.
                        if (firstParam) treeEnd = store;
                        firstParam = false;
                    }
                }
            } else if (in_class) {
                sym->name = in_class->name + "." + name;
                if (inDeclHeader) {
                    if (in_class->GetEle() >= kMaxEle)
                        ErrorInFile("Too many members : " + in_class->name);
                    else
                        in_class->SetEle(in_class->GetEle() + 1);
                    // For a member the parent is the class that owns it, replacing the type class
                    // set above.
                    sym->SetParent(in_class);
                    sym->SetFlag(zPAR_FLAG_CLASSVAR);
                }
            }
            // An unknown type gives a negative code. Its symbol is never inserted, but the
            // declaration is still read to its end and the symbol deleted below. The tree nodes
            // made above hold only the name, so they do not dangle.
            bool inserted = type >= 0 && symtab.Insert(sym);
            if (!inserted && type >= 0) Error(ParErr_Redefined + sym->name, 0);

            if (isConst) {
                Match("=");
                // Braces belong to arrays of two or more elements; a single element, even one
                // declared with [1], is written bare.
                if (ele >= 2) Match("{");
                for (int k = 0; k < ele; ++k) {
                    if (k > 0) Match(",");
                    if (funcConst) {
                        ReadWord(word);
                        int idx = GetIndex(word);
                        if (idx < 0) Error(ParErr_UnknownVar + word, 0);
                        sym->SetValue(idx, k);
                    } else if (type == zPAR_TYPE_FLOAT) {
                        sym->SetValue(ReadFloat(), k);
                    } else if (type == zPAR_TYPE_INT) {
                        int tok = GetNextToken();
                        zCPar_TreeNode* tree = Parse_Expression(tok, -1);
                        // The value is computed now, at compile time. The tree is only a means to
                        // that and is deleted instead of being appended to the code.
                        int v = EvalLeaf(tree, 0);
                        delete tree;
                        // Parse_Expression has already read the token that ended the expression;
                        // putting it back lets the Match for "," or "}" see it. The same step
                        // follows the other expression calls in this file.
                        PrevWord();
                        sym->SetValue(v, k);
                    } else if (type == zPAR_TYPE_STRING) {
                        zSTRING s;
                        ReadString(s);
                        sym->SetValue(s, k);
                    }
                    // Stops a cut-off text from reporting a missing value for each remaining
                    // element of a large array.
                    if (AtEnd()) break;
                }
                if (ele >= 2) Match("}");
            }
            if (inserted)
                SetDeclPosition(sym);
            else
                delete sym;

            ReadWord(word);
            if (word != ",") {
                PrevWord();
                return;
            }
            // Inside a function every further entry repeats VAR and its type, as in "var int a,
            // var string b". Elsewhere the comma keeps the type, as in "var int a, b".
            if (in_func) {
                Match("VAR");
                nextType = true;
                break;
            }
        }
        if (!nextType) return;
    }
}

// Inserts the class before its members, then lets ParseBlock read the body. While inDeclHeader is
// set, DeclareVar counts each variable as a member of in_class, so both must be cleared at the end
// or later globals would become members too.
void zCParser::DeclareClass() {
    NoteDeclStart();
    zSTRING name;
    ReadWord(name);
    inDeclHeader = 1;
    auto* cls = new zCPar_Symbol(name, zPAR_TYPE_CLASS, 0);
    in_class = cls;
    if (!symtab.Insert(cls)) {
        Error(ParErr_Redefined + name, 0);
        // members may point at it; it goes with the parser
        m_orphans.emplace_back(cls);
    }
    ParseBlock();
    SetDeclPosition(cls);
    in_class = nullptr;
    inDeclHeader = 0;
}

// Compiles a prototype as a piece of code that fills in an instance. With both in_func and
// in_class set, new variables become locals of the prototype, while plain names in the body also
// reach the members of the class.
void zCParser::DeclarePrototype() {
    NoteDeclStart();
    zSTRING name;
    ReadWord(name);
    if (!name.IsEmpty() && IsDigit(name[0]))
        Error("Syntax Error. First letter is a digit in prototypename.", 0);
    Match("(");
    ReadWord(word);
    zCPar_Symbol* cls = symtab.GetSymbol(word);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) {
        Error(ParErr_NoValidClass + word, 0);
        return;
    }
    auto* proto = new zCPar_Symbol(name, zPAR_TYPE_PROTOTYPE, 0);
    proto->SetParent(cls);
    in_func = proto;
    in_class = cls;
    bool inserted = symtab.Insert(proto);
    if (!inserted) {
        Error(ParErr_Redefined + name, 0);
        m_orphans.emplace_back(proto);
    }
    Match(")");
    Append(new zCPar_TreeNode(zPAR_NODE_INSTSTART, name, 0));
    ParseBlock();
    if (inserted) SetDeclPosition(proto);
    in_func = nullptr;
    in_class = nullptr;
    // The body needs no return of its own: this one ends it when control runs through to the
    // closing brace.
    Append(new zCPar_TreeNode(zPAR_NODE_RET, 0));
    Append(new zCPar_TreeNode(zPAR_NODE_INSTEND, 0));
}

// Several names can share one declaration and one body, as in "instance A, B (C_ITEM)". Each name
// gets its own start node ahead of the common code, and the body is parsed once.
void zCParser::DeclareInstance() {
    NoteDeclStart();
    std::vector<zSTRING> names;
    do {
        zSTRING name;
        ReadWord(name);
        if (!name.IsEmpty() && IsDigit(name[0]))
            Error("Syntax Error. First letter is a digit. Tnstancename : " + name, 0);
        names.push_back(name);
        ReadWord(word);
    } while (word == "," && !AtEnd());
    PrevWord();
    Match("(");
    ReadWord(word);
    zCPar_Symbol* base = symtab.GetSymbol(word);
    if (!base || (base->GetType() != zPAR_TYPE_CLASS && base->GetType() != zPAR_TYPE_PROTOTYPE)) {
        Error(ParErr_NoValidClass + word, 0);
        return;
    }
    Match(")");
    // The symbol keeps the prototype as its parent, but member names are stored under the class,
    // so name lookup needs the class beneath it.
    in_class = base->GetType() == zPAR_TYPE_PROTOTYPE ? base->GetParent() : base;

    std::vector<zCPar_Symbol*> declared;
    for (const zSTRING& name : names) {
        auto* sym = new zCPar_Symbol(name, zPAR_TYPE_INSTANCE, 0);
        sym->SetParent(base);
        if (symtab.Insert(sym)) {
            // With several names this ends up at the last one, whose name then prefixes the locals
            // of the shared body and stands for SELF in its calls.
            in_func = sym;
        } else {
            delete sym;
            zCPar_Symbol* existing = symtab.GetSymbol(name);
            // In merge mode an instance that already exists may be declared again: the old symbol
            // stays, with its index and parent, and is marked as merged. A clash with any other
            // kind of symbol remains an error.
            if (!mergeMode || !existing || existing->GetType() != zPAR_TYPE_INSTANCE) {
                Error(ParErr_Redefined + name, 0);
                in_func = nullptr;
                in_class = nullptr;
                return;
            }
            in_func = existing;
            existing->SetFlag(zPAR_FLAG_MERGED);
        }
        declared.push_back(in_func);
        Append(new zCPar_TreeNode(zPAR_NODE_INSTSTART, name, 0));
    }
    // Only a look ahead: the word goes back at once, because ParseBlock wants to read the "{"
    // itself and the ";" belongs to the caller.
    ReadWord(word);
    PrevWord();
    if (word != ";") {
        ParseBlock();
        if (in_func) in_func->SetFlag(zPAR_FLAG_CONST);
    }
    for (zCPar_Symbol* sym : declared)
        SetDeclPosition(sym);
    in_func = nullptr;
    in_class = nullptr;
    Append(new zCPar_TreeNode(zPAR_NODE_RET, 0));
    Append(new zCPar_TreeNode(zPAR_NODE_INSTEND, 0));
}

// Compiles a function. The symbol goes into the table before its parameters, so that they follow
// it directly; DeclareFuncCall finds them by that position. The function node must likewise be
// appended before DeclareVar runs, which links the parameter stores behind it.
void zCParser::DeclareFunc() {
    NoteDeclStart();
    int result = ReadFuncType();
    zSTRING name;
    ReadWord(name);
    auto* fn = new zCPar_Symbol(name, zPAR_TYPE_FUNC, 0, zPAR_FLAG_CONST);
    bool inserted = symtab.Insert(fn);
    if (!inserted) {
        Error(ParErr_Redefined + name, 0);
        // The refused symbol still serves as in_func while the header and body are read, so it is
        // kept by the parser instead of being deleted here.
        m_orphans.emplace_back(fn);
    }
    in_func = fn;
    Append(new zCPar_TreeNode(zPAR_NODE_FUNC, name, 0));
    if (result > 0) fn->SetFlag(zPAR_FLAG_RETURN);
    // For a function the offset field holds the type code of its result, 2 for an int and 0 for
    // none. DeclareReturn and DeclareFuncCall read it back.
    fn->SetOffset(result > 0 ? result : 0);
    Match("(");
    ReadWord(word);
    if (word == "VAR") {
        inDeclHeader = 1;
        DeclareVar(0);
        // Must be cleared before the body, or its local variables would be counted as parameters
        // and given stores.
        inDeclHeader = 0;
        Match(")");
    } else if (word != ")") {
        Error("Expected ')'", 0);
        in_func = nullptr;
        Append(new zCPar_TreeNode(zPAR_NODE_FUNCEND, 0));
        return;
    }
    ParseBlock();
    if (inserted) SetDeclPosition(fn);
    in_func = nullptr;
    Append(new zCPar_TreeNode(zPAR_NODE_FUNCEND, 0));
}

// ---- statements -------------------------------------------------------------------------------

void zCParser::ParseBlock() {
    Match("{");
    while (textPos < textEnd) {
        ReadWord(word);
        if (word.IsEmpty()) break;
        if (word == "CONST") {
            DeclareVar(1);
        } else if (word == "VAR") {
            DeclareVar(0);
        } else if (word == "RETURN") {
            DeclareReturn();
        } else if (word == "IF") {
            DeclareIf();
        } else if (word == "}") {
            return;
        } else {
            // A copy is needed because word is the parser's shared read buffer and is overwritten
            // by the next ReadWord, while the callee takes the name by reference.
            zSTRING first = word;
            DeclareAssign(first);
        }
        Match(";");
    }
}

// Turns an if chain into forward jumps, the only direction the check on compiled files accepts.
// With the label counter at 5, "if a A else if b B else C" becomes: a, jump if false to 5, A, jump
// to 6, label 5, b, jump if false to 7, B, jump to 6, label 7, C, label 6.
void zCParser::DeclareIf() {
    int endLabel = -1;
    for (;;) {
        int tok = GetNextToken();
        Append(Parse_Expression(tok, -1));
        const int label = labelCounter++;
        Append(new zCPar_TreeNode(zPAR_NODE_JUMPF, label));
        PrevWord();
        ParseBlock();
        ReadWord(word);
        if (word == "ELSE") {
            // One end label serves the whole chain and is made at the first ELSE, so an if without
            // ELSE gets neither the label nor the extra jump.
            if (endLabel < 0) endLabel = labelCounter++;
            Append(new zCPar_TreeNode(zPAR_NODE_JUMP, endLabel));
            ReadWord(word);
            if (word == "{") {
                Append(new zCPar_TreeNode(zPAR_NODE_LABEL, label));
                PrevWord();
                ParseBlock();
                ReadWord(word);
                if (word != ";") Error(ParErr_Expected + "';'", 0);
                break;
            }
            PrevWord();
            Match("IF");
            Append(new zCPar_TreeNode(zPAR_NODE_LABEL, label));
            continue;
        }
        Append(new zCPar_TreeNode(zPAR_NODE_LABEL, label));
        // the end of the text ends the statement as well
        if (word == ";" || word.IsEmpty()) break;
    }
    if (endLabel >= 0) Append(new zCPar_TreeNode(zPAR_NODE_LABEL, endLabel));
    // Gives the ";" back to ParseBlock, which expects it after every statement.
    PrevWord();
}

void zCParser::DeclareReturn() {
    if (!in_func) {
        Error("Unexpected 'return'", 0);
        return;
    }
    // Only int and string results have their value compiled here, ahead of the return, so that it
    // lies on the stack when the function ends.
    if (in_func->HasFlag(zPAR_FLAG_RETURN)) {
        const int result = in_func->GetOffset();
        if (result == zPAR_TYPE_INT) {
            int tok = GetNextToken();
            Append(Parse_Expression(tok, -1));
            PrevWord();
        } else if (result == zPAR_TYPE_STRING) {
            Append(CreateStringLeaf());
        }
    }
    Append(new zCPar_TreeNode(zPAR_NODE_RET, 0));
}

// Compiles a statement that starts with a name, choosing its form by the type of the symbol. Apart
// from int, which goes through the expression parser, an assignment is laid down as value, target,
// store, the order the stack machine works in.
void zCParser::DeclareAssign(zSTRING& name) {
    // FindIndex rewrites its argument, while the name as written is still needed for the nodes and
    // the messages.
    zSTRING lookup = name;
    zCPar_Symbol* sym = symtab.GetSymbol(FindIndex(lookup));
    if (!sym) {
        Error(ParErr_UnknownVar + name, 0);
        return;
    }
    auto optionalIndex = [this, &name]() {
        ReadWord(word);
        if (word == "[") return ReadIndex(name);
        PrevWord();
        return 0;
    };
    switch (sym->GetType()) {
    case zPAR_TYPE_INT: {
        // The name goes back so that the whole statement, target, index and operator included, is
        // parsed as one expression; this is how forms such as "x += 1" are covered.
        PrevWord();
        int tok = GetNextToken();
        Append(Parse_Expression(tok, -1));
        PrevWord();
        break;
    }
    case zPAR_TYPE_FLOAT: {
        int index = optionalIndex();
        Match("=");
        ReadWord(word);
        zCPar_Symbol* fn = symtab.GetSymbol(word);
        // The right side of a float assignment is either a call of a function returning float or a
        // literal; there is no float arithmetic here.
        if (fn && fn->GetType() == zPAR_TYPE_FUNC) {
            zSTRING fname = word;
            DeclareFuncCall(fname, zPAR_TYPE_FLOAT);
        } else {
            PrevWord();
            float f = ReadFloat();
            std::int32_t bits;
            // The node holds an int, so the float travels as its bit pattern: 1.5 becomes
            // 1069547520. A plain conversion would store 1.
            std::memcpy(&bits, &f, 4);
            auto* n = new zCPar_TreeNode(zPAR_NODE_NUMBER, bits);
            n->type = zPAR_TYPE_FLOAT;
            Append(n);
        }
        auto* target = new zCPar_TreeNode(zPAR_NODE_NAME, name, index);
        target->type = zPAR_TYPE_FLOAT;
        Append(target);
        Append(new zCPar_TreeNode(zPAR_NODE_ASSIGNFLOAT, 0));
        break;
    }
    case zPAR_TYPE_STRING: {
        int index = optionalIndex();
        Match("=");
        Append(CreateStringLeaf());
        auto* target = new zCPar_TreeNode(zPAR_NODE_NAME, name, index);
        target->type = zPAR_TYPE_STRING;
        Append(target);
        Append(new zCPar_TreeNode(zPAR_NODE_ASSIGNSTR, 0));
        break;
    }
    case zPAR_TYPE_FUNC:
        // The const flag separates a declared function, which is called, from a variable of type
        // func, which is assigned.
        if (sym->HasFlag(zPAR_FLAG_CONST))
            DeclareFuncCall(name, zPAR_TYPE_VOID);
        else
            DeclareAssignFunc(name);
        break;
    case zPAR_TYPE_INSTANCE: {
        Match("=");
        ReadWord(word);
        zSTRING fname = word;
        DeclareFuncCall(fname, zPAR_TYPE_INSTANCE);
        auto* target = new zCPar_TreeNode(zPAR_NODE_INSTANCE, name, 0);
        target->type = zPAR_TYPE_INSTANCE;
        Append(target);
        Append(new zCPar_TreeNode(zPAR_NODE_ASSIGNINST, 0));
        break;
    }
    default:
        break;
    }
}

void zCParser::DeclareAssignFunc(zSTRING& name) {
    int index = 0;
    ReadWord(word);
    if (word == "[")
        index = ReadIndex(name);
    else
        PrevWord();
    Match("=");
    ReadWord(word);
    Append(new zCPar_TreeNode(zPAR_NODE_FUNCREF, word, 0));
    auto* target = new zCPar_TreeNode(zPAR_NODE_NAME, name, index);
    target->type = zPAR_TYPE_FUNC;
    Append(target);
    Append(new zCPar_TreeNode(zPAR_NODE_ASSIGNFUNC, 0));
}

// Compiles the arguments from left to right and then the call. The parameter symbols lie directly
// behind the function in the table: for a function at index 40 with two parameters they are 41 and
// 42, and their types decide how each argument is read. An expected type of 0 skips the check of
// the result, as for a call used as a statement.
void zCParser::DeclareFuncCall(zSTRING& name, int expected) {
    const int fnIndex = symtab.GetIndex(name);
    zCPar_Symbol* fn = symtab.GetSymbol(fnIndex);
    if (!fn) {
        Error(ParErr_UndefinedFunction + name, 0);
        return;
    }
    if (expected >= 1 && expected != fn->GetOffset()) {
        const char* what = expected == zPAR_TYPE_FLOAT    ? " float"
                           : expected == zPAR_TYPE_INT    ? "n int"
                           : expected == zPAR_TYPE_STRING ? " string"
                                                          : "n instance";
        Error(zSTRING("Func does not return a") + what, 0);
        return;
    }
    const bool info = IsInAdditionalInfo(name);
    // Taken before the arguments are read, since these may run on to later lines.
    const int callLine = line;
    const int callLineStart = lineStart;
    Match("(");
    const int count = fn->GetEle();
    for (int k = 0; k < count; ++k) {
        if (k > 0) Match(",");
        zCPar_Symbol* par = symtab.GetSymbol(fnIndex + 1 + k);
        if (!par) break;
        switch (par->GetType()) {
        case zPAR_TYPE_FLOAT:
            Append(CreateFloatLeaf());
            break;
        case zPAR_TYPE_INT: {
            int tok = GetNextToken();
            Append(Parse_Expression(tok, -1));
            PrevWord();
            break;
        }
        case zPAR_TYPE_STRING:
            Append(CreateStringLeaf());
            break;
        case zPAR_TYPE_FUNC:
            ReadWord(word);
            if (word == "NOFUNC") {
                // NOFUNC passes -1, which is no symbol index, in place of a function.
                auto* n = new zCPar_TreeNode(zPAR_NODE_NUMBER, -1);
                n->type = zPAR_TYPE_INT;
                Append(n);
            } else {
                Append(new zCPar_TreeNode(zPAR_NODE_FUNCREF, word, 0));
            }
            break;
        case zPAR_TYPE_INSTANCE: {
            ReadWord(word);
            zCPar_TreeNode* n;
            // Inside an instance body SELF means the instance being declared; anywhere else it is
            // looked up like an ordinary name.
            if (word == "SELF" && in_func && in_func->GetType() == zPAR_TYPE_INSTANCE)
                n = new zCPar_TreeNode(zPAR_NODE_INSTANCE, in_func->name, GetBaseClass(in_func));
            else
                n = new zCPar_TreeNode(zPAR_NODE_INSTANCE, word, GetBaseClass(par));
            n->type = zPAR_TYPE_INSTANCE;
            Append(n);
            break;
        }
        default:
            Error("Parameters of this type not currently supported.", 0);
            return;
        }
        if (AtEnd()) break;
    }
    Match(")");
    Append(new zCPar_TreeNode(zPAR_NODE_CALL, name, 0));

    if (info && textStart) {
        zSTRING text;
        // Copies the source line on which the call began, without control characters other than
        // tabs, so a trailing carriage return is dropped. The unsigned cast keeps characters above
        // 127, which would compare as negative where char is signed.
        for (const char* p = textStart + callLineStart; p < textEnd && *p != '\n'; ++p)
            if (static_cast<unsigned char>(*p) >= ' ' || *p == '\t') text += *p;
        WriteAdditionalInfo(text, callLine, callLineStart);
    }
}

// Finds the function or prototype whose code begins exactly at pos, by walking the whole table; a
// position inside a body gives null. Instances are not considered, and the first match in table
// order wins.
zCPar_Symbol* zCParser::SearchFuncWithStartAddress(int pos) {
    for (int i = 0; i < symtab.GetNumInList(); ++i) {
        zCPar_Symbol* sym = symtab.GetSymbol(i);
        const int type = sym->GetType();
        // built-ins have no code
        if (type == zPAR_TYPE_FUNC && sym->HasFlag(zPAR_FLAG_EXTERNAL)) continue;
        if ((type == zPAR_TYPE_FUNC || type == zPAR_TYPE_PROTOTYPE) && sym->GetStackPos() == pos) return sym;
    }
    return nullptr;
}
