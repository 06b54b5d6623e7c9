// Code generation from the parse trees, jump patching, string-literal symbols and the p-code
// display.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

#include <cstdio>
#include <cstring>

extern zSTRING ParErr_UnknownVar;
extern zSTRING ParErr_UndefinedFunction;

namespace {

// Prototypes count as instances here: both open their code with an INSTSTART node, and both may be
// named where an index or a function is wanted.
bool IsInstanceType(int type) {
    return type == zPAR_TYPE_INSTANCE || type == zPAR_TYPE_PROTOTYPE;
}

// Lines of code the code view shows.
constexpr int kCodeViewLines = 30;

} // namespace

// Emits one statement and returns the next one, or null at the end of the chain or after an error
// that makes the rest pointless. CreatePCode calls it in a loop over the top-level chain.
zCPar_TreeNode* zCParser::PushOnStack(zCPar_TreeNode* node) {
    return PushNode(node, 0);
}

void zCParser::PushTree(zCPar_TreeNode* node) {
    PushChain(node, 0);
}

// Walks the next links in a loop, so a long run of statements costs no recursion; depth grows only
// where PushNode goes down into left and right.
void zCParser::PushChain(zCPar_TreeNode* node, int depth) {
    while (node)
        node = PushNode(node, depth);
}

// Emits the operands first and then the node's own opcode, as a stack machine needs. The return
// value drives the loop in PushChain: node->next goes on, null ends this chain. Some errors still
// return node->next, so that one run can report several of them.
zCPar_TreeNode* zCParser::PushNode(zCPar_TreeNode* node, int depth) {
    if (!node) return nullptr;
    // Bounds the recursion between PushNode and PushChain, so a deeply nested expression ends in
    // an error message and not in an exhausted call stack.
    if (depth > kMaxExprNodes) {
        Error("Expression too long.", 0);
        return nullptr;
    }
    // The right operand's code comes before the left's, so for a - b the code of b is emitted
    // first, then that of a, then the operator. Swapping the two calls would exchange the operands
    // of every operator.
    PushChain(node->right, depth + 1);
    PushChain(node->left, depth + 1);

    // The symbol the node names (idx its index); null, after the error, when there is none.
    auto namedSymbol = [&](int& idx) -> zCPar_Symbol* {
        zSTRING name = node->name;
        idx = FindIndex(name);
        zCPar_Symbol* sym = symtab.GetSymbol(idx);
        if (!sym) Error(ParErr_UnknownVar + node->name, 0);
        return sym;
    };
    const int t = node->token;
    // For these nodes the token value is itself the opcode byte and there is no operand, so the
    // token ranges and the opcode numbers must stay in step.
    if (t <= zPAR_OP_UN_NEG || t == zPAR_NODE_RET ||
        (t >= zPAR_NODE_ASSIGNSTR && t <= zPAR_NODE_ASSIGNINST)) {
        stack.PushByte(static_cast<unsigned char>(t));
        return node->next;
    }
    switch (t) {
    case zPAR_NODE_NUMBER:
        stack.PushByte(zPAR_TOK_PUSHINT);
        stack.PushInt(node->value);
        break;
    case zPAR_NODE_NAME: {
        int idx;
        zCPar_Symbol* sym = namedSymbol(idx);
        if (!sym) return nullptr;
        // a member of another class than the current instance's: switch to the named instance
        if (sym->HasFlag(zPAR_FLAG_CLASSVAR) && sym->GetParent() != in_class) {
            stack.PushByte(zPAR_TOK_SETINSTANCE);
            stack.PushInt(lastInstance);
        }
        const int st = sym->GetType();
        // Where an int is expected, an instance or prototype stands for its symbol index, pushed
        // as a constant.
        if (node->type == zPAR_TYPE_INT && IsInstanceType(st)) {
            stack.PushByte(zPAR_TOK_PUSHINT);
            stack.PushInt(idx);
        } else if (node->type == zPAR_TYPE_FUNC && IsInstanceType(st)) {
            stack.PushByte(zPAR_TOK_PUSHVAR);
            stack.PushInt(idx);
        } else if (node->type == st) {
            // Element 0 uses the shorter form without an element byte. Element 3 of a variable
            // becomes PUSH_ARRAYVAR, the symbol index, then the single byte 3.
            if (node->value <= 0) {
                stack.PushByte(zPAR_TOK_PUSHVAR);
                stack.PushInt(idx);
            } else {
                stack.PushByte(zPAR_TOK_PUSH_ARRAYVAR);
                stack.PushInt(idx);
                stack.PushByte(static_cast<unsigned char>(node->value & 0xFF));
            }
            // The element is stored in one byte, so 255 is the highest that can be encoded, even
            // for a larger array. The error does not end the chain.
            if (node->value < 0 || node->value >= sym->GetEle() || node->value > 255)
                Error("Buuuuhhhh, Pfiffe, Unmut : Array-Index out of Range : " + node->name + "[ " +
                          zSTRING(node->value) + " ]",
                      0);
        } else {
            Error("Wrong type : " + node->name, 0);
            return nullptr;
        }
        break;
    }
    case zPAR_NODE_CALL: {
        const int idx = symtab.GetIndex(node->name);
        zCPar_Symbol* sym = symtab.GetSymbol(idx);
        if (!sym) {
            Error(ParErr_UndefinedFunction + node->name, 0);
            return nullptr;
        }
        // An external function has no p-code address, so its symbol index is the operand; a script
        // function is called by its start address. That address is read at this moment and
        // SolveLabels patches jumps only, so the callee's FUNC node must be emitted before the
        // call. A function calling itself works, since its address is set ahead of its body.
        if (sym->GetType() == zPAR_TYPE_FUNC && sym->HasFlag(zPAR_FLAG_EXTERNAL)) {
            stack.PushByte(zPAR_TOK_CALLEXTERN);
            stack.PushInt(idx);
        } else {
            stack.PushByte(zPAR_TOK_CALL);
            stack.PushInt(sym->GetStackPos());
        }
        break;
    }
    case zPAR_NODE_INSTANCE: {
        stack.PushByte(zPAR_TOK_PUSHINST);
        // NULL is handled before the symbol lookup, which would report it as unknown; operand 0
        // stands for it.
        if (node->name == "NULL") {
            stack.PushInt(0);
            break;
        }
        int idx;
        zCPar_Symbol* sym = namedSymbol(idx);
        if (!sym) return nullptr;
        if (sym->GetType() != node->type) {
            Error("Wrong type : " + node->name, 0);
            return nullptr;
        }
        // A value above 0 is the symbol index of the class the instance must descend from;
        // otherwise any class is accepted.
        if (node->value > 0) {
            const int cls = GetBaseClass(sym);
            if (cls != node->value) {
                zCPar_Symbol* expected = symtab.GetSymbol(node->value);
                Error("Wrong type " + node->name + " - Expected " + (expected ? expected->name : zSTRING()),
                      0);
                return nullptr;
            }
        }
        stack.PushInt(idx);
        break;
    }
    case zPAR_NODE_FUNCREF: {
        stack.PushByte(zPAR_TOK_PUSHINT);
        int idx;
        zCPar_Symbol* sym = namedSymbol(idx);
        if (!sym) return nullptr;
        const int st = sym->GetType();
        if (st != zPAR_TYPE_FUNC && st != zPAR_TYPE_PROTOTYPE && st != zPAR_TYPE_INSTANCE) {
            Error("Wrong type : " + node->name, 0);
            return nullptr;
        }
        stack.PushInt(idx);
        break;
    }
    case zPAR_NODE_JUMP:
    case zPAR_NODE_JUMPF:
        stack.PushByte(static_cast<unsigned char>(t));
        // The node's type field is reused to remember where the jump operand lies. With 100 bytes
        // emitted so far, the opcode goes to 100 and type becomes 101; the 0 written there holds
        // the place until SolveLabels knows the target.
        node->type = stack.GetDynSize();
        stack.PushInt(0);
        break;
    case zPAR_NODE_BLOCK:
        break;
    case zPAR_NODE_LABEL:
        // A label emits no code; it records the address of the next command. labelPos is sized
        // from the file's label count, so a number outside it means that the tree and the count
        // disagree.
        if (node->value >= 0 && node->value < static_cast<int>(labelPos.size()))
            labelPos[static_cast<std::size_t>(node->value)] = stack.GetDynSize();
        else
            Error("Error : Push on Stack.", 0);
        break;
    case zPAR_NODE_FUNC: {
        linkFuncIndex = symtab.GetIndex(node->name);
        in_func = symtab.GetSymbol(linkFuncIndex);
        if (!in_func) {
            linkFuncIndex = 0;
            Error(ParErr_UndefinedFunction + node->name, 0);
            return nullptr;
        }
        // The start address is the current code size, taken before any command of the body is
        // emitted. Externals keep the value they have, because no p-code belongs to them.
        if (!in_func->HasFlag(zPAR_FLAG_EXTERNAL)) in_func->SetStackPos(stack.GetDynSize());
        break;
    }
    case zPAR_NODE_FUNCEND:
        stack.PushByte(zPAR_TOK_RET);
        in_func = nullptr;
        linkFuncIndex = 0;
        break;
    case zPAR_NODE_INSTSTART: {
        linkFuncIndex = symtab.GetIndex(node->name);
        zCPar_Symbol* sym = symtab.GetSymbol(linkFuncIndex);
        if (!sym || !IsInstanceType(sym->GetType())) {
            linkFuncIndex = 0;
            Error(ParErr_UnknownVar + node->name, 0);
            return nullptr;
        }
        in_func = sym;
        // The old address must be read before the next line overwrites it, since the call emitted
        // below leads to the earlier body.
        const int previous = sym->GetStackPos();
        sym->SetStackPos(stack.GetDynSize());
        zCPar_Symbol* parent = sym->GetParent();
        in_class = parent;
        const bool protoParent = parent && parent->GetType() == zPAR_TYPE_PROTOTYPE;
        // a redeclared instance always starts with the call of its earlier body, so that a
        // merge can skip exactly that call
        if (mergeMode && (previous > 0 || sym->HasFlag(zPAR_FLAG_MERGED))) {
            stack.PushByte(zPAR_TOK_CALL);
            stack.PushInt(previous);
            if (protoParent) in_class = parent->GetParent();
        } else if (protoParent) {
            stack.PushByte(zPAR_TOK_CALL);
            stack.PushInt(parent->GetStackPos());
            // Members belong to the class and not to the prototype, so in_class moves one level
            // up. Otherwise the NAME case would take each member for one of a foreign class and
            // emit SETINSTANCE.
            in_class = parent->GetParent();
        }
        break;
    }
    case zPAR_NODE_INSTEND:
        in_func = nullptr;
        in_class = nullptr;
        linkFuncIndex = 0;
        break;
    case zPAR_NODE_STRING: {
        // Every literal gets a constant symbol of its own, named by a running counter, even when
        // two texts are equal.
        auto* sym = new zCPar_Symbol(zSTRING("\xFF") + zSTRING(stringCounter++), zPAR_TYPE_STRING, 1,
                                     zPAR_FLAG_CONST);
        symtab.InsertEnd(sym);
        if (!node->name.IsEmpty()) sym->SetValue(node->name, 0);
        stack.PushByte(zPAR_TOK_PUSHVAR);
        // The new symbol was appended last, so its index is the count less one; nothing may be
        // inserted between the two steps.
        stack.PushInt(symtab.GetNumInList() - 1);
        break;
    }
    default:
        Error("Error : Push on Stack.", 0);
        break;
    }
    return node->next;
}

// Second pass over a file's tree, run after all its code is emitted because a jump may lead
// forward to a label not yet placed. A jump whose operand lies at 101 and whose label was recorded
// at 140 gets 140 written at 101. It needs the type fields left by PushNode and labelPos, so both
// must still be intact.
void zCParser::SolveLabels(zCPar_TreeNode* node) {
    // jumps stand in statement chains only; operands are walked for completeness
    for (; node; node = node->next) {
        if ((node->token == zPAR_NODE_JUMP || node->token == zPAR_NODE_JUMPF) && node->type > 0) {
            int target = 0;
            if (node->value >= 0 && node->value < static_cast<int>(labelPos.size()))
                target = labelPos[static_cast<std::size_t>(node->value)];
            stack.Set(node->type, target);
        }
        if (node->right) SolveLabels(node->right);
        if (node->left) SolveLabels(node->left);
    }
}

// ---- p-code display -------------------------------------------------------------------------

void zCParser::GetNextCommand(zSTRING& out) {
    out = zSTRING(stack.GetPopPos()) + ".";
    const int op = stack.PopByte();
    auto symName = [this](int idx) {
        zCPar_Symbol* sym = symtab.GetSymbol(idx);
        return sym ? sym->name : zSTRING();
    };
    if (op <= zPAR_OP_UN_NEG) {
        zSTRING text;
        GetOperatorString(op, text);
        out += "Op " + text;
        return;
    }
    switch (op) {
    case zPAR_TOK_RET:
        out += "Ret";
        break;
    case zPAR_TOK_CALL: {
        zCPar_Symbol* fn = SearchFuncWithStartAddress(stack.PopInt());
        out += "Call " + (fn ? fn->name : zSTRING());
        break;
    }
    case zPAR_TOK_CALLEXTERN:
        out += "Call External " + symName(stack.PopInt());
        break;
    case 63:
        out += "Pop";
        break;
    case zPAR_TOK_PUSHINT:
        out += "Push " + zSTRING(stack.PopInt());
        break;
    case zPAR_TOK_PUSHVAR: {
        zCPar_Symbol* sym = symtab.GetSymbol(stack.PopInt());
        if (!sym) {
            out += "Push ";
            break;
        }
        out += "Push " + sym->name + "                 ";
        if (sym->GetType() == zPAR_TYPE_INT) {
            int v = 0;
            // Shows the value the symbol holds now, element 0 only, and not the value at the time
            // of compiling.
            sym->GetValue(v, 0);
            out += "(" + zSTRING(v) + ")";
        } else if (sym->GetType() == zPAR_TYPE_FLOAT) {
            float f = 0;
            sym->GetValue(f, 0);
            char buf[32];
            // Nine significant digits are enough to tell any two different floats apart.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
            out += zSTRING("(") + buf + ")";
        } else if (sym->GetType() == zPAR_TYPE_STRING) {
            zSTRING s;
            if (sym->HasFlag(zPAR_FLAG_CLASSVAR))
                s = sym->name;
            else
                sym->GetValue(s, 0);
            out += "(" + s + ")";
        }
        break;
    }
    case zPAR_TOK_PUSHINST:
        out += "Push Inst: " + symName(stack.PopInt());
        break;
    case zPAR_TOK_ASSIGNSTR:
    case zPAR_TOK_ASSIGNSTRP:
        out += "String =";
        break;
    case zPAR_TOK_ASSIGNFUNC:
        out += "Func =";
        break;
    case zPAR_TOK_ASSIGNFLOAT:
        out += "Float =";
        break;
    case zPAR_TOK_ASSIGNINST:
        out += "Instance =";
        break;
    case zPAR_TOK_JUMP:
        out += "Jump " + zSTRING(stack.PopInt());
        break;
    case zPAR_TOK_JUMPF:
        out += "Jumpf " + zSTRING(stack.PopInt());
        break;
    case zPAR_TOK_SETINSTANCE:
        out += "Set In : " + symName(stack.PopInt());
        break;
    case zPAR_TOK_PUSH_ARRAYVAR: {
        // The index is popped in a statement of its own because the order of two pops within one
        // expression is not fixed, and the element byte follows the index in the code.
        zSTRING name = symName(stack.PopInt());
        out += "Push " + name + "[" + zSTRING(static_cast<int>(stack.PopByte())) + "]";
        break;
    }
    default:
        out += "??";
        break;
    }
}

// Lists at most maxLines commands, fewer at the end of the code. It moves the shared read position
// and leaves it at pos, not where it stood before the call.
zSTRING zCParser::GetPCodeText(int pos, int maxLines) {
    stack.SetPopPos(pos);
    zSTRING text = ":: " + (in_func ? in_func->name : zSTRING()) + " ::\n";
    for (int k = 0; k < maxLines && stack.GetPopPos() < stack.GetDynSize(); ++k) {
        zSTRING cmd;
        GetNextCommand(cmd);
        text += cmd + "\n";
    }
    stack.SetPopPos(pos);
    return text;
}

void zCParser::ShowPCode(int pos, zCView* view, int) {
    zSTRING text = GetPCodeText(pos, kCodeViewLines);
    if (s_codeViewFunc) s_codeViewFunc(view, text);
}

void zCParser::ShowPCodeSpy(zSTRING name) {
    zCPar_Symbol* fn = GetSymbol(name);
    if (!fn) return;
    // Listing starts at the function's first command and is limited by count, so a short function
    // is followed by the code behind it.
    stack.SetPopPos(fn->GetStackPos());
    std::printf("U:PAR: * PSEUDO - CODE *\n");
    for (int k = 0; k < 40 && stack.GetPopPos() < stack.GetDynSize(); ++k) {
        zSTRING cmd;
        GetNextCommand(cmd);
        zerr.Message("U:PAR: " + cmd);
    }
}

void zCParser::ShowSymbols() {
    symtab.Show();
}
