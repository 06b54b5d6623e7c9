// The script compiler's lexer and expression reader: words, comments, the word history, the
// small readers of declarations, expression tokens, precedence climbing and constant folding.
#include "engine/script/zParser.h"

#include "engine/base/zError.h"

#include <climits>
#include <cstdlib>
#include <cstring>

zSTRING ParErr_SyntaxError("Syntax error : ");
zSTRING ParErr_Redefined("Redefined identifier : ");
zSTRING ParErr_UnknownVar("Unknown identifier : ");
zSTRING ParErr_UndefinedFunction("Undefined function : ");
zSTRING ParErr_NoValidClass("Not a valid class or prototype name :");
zSTRING ParErr_Expected("Expected ");
// The position of a character is its operator code: '+' is 0, '*' is 2 and '=' is 9. GetNextToken
// returns that position directly, so the order must match the zPAR_OP codes and the precedence
// table.
zSTRING Operators("+-*/%|&<>=");

namespace {

// Precedence of the operator codes 0..22; -1 for codes that are no two-operand operator.
const int Op_Prio[23] = {10, 10, 11, 11, 11, 4, 6, 8, 8, 0, -1, 2, 3, 9, 9, 8, 7, 7, 8, 0, 0, 0, 0};

// Codes of tokens besides the operators.
enum : int {
    // 32 and 33 are also the codes of the unary operators ! and ~, which lets
    // Parse_Expression_Primary use the token as the node code. The values here all lie above 22,
    // so each of them ends the operator loop in Parse_Expression.
    kTokNot = 32,
    kTokNeg = 33,
    kTokOpen = 40,
    kTokClose = 41,
    kTokSemicolon = 42,
    kTokComma = 43,
    kTokBrace = 44,
    kTokBad = 45,
    kTokEnd = 47, // the end of the text: no operand, no operator
    kTokNumber = 51,
    kTokName = 52,
    kTokCall = 92
};

// A delimiter ends the word before it and forms a one-character word itself. The dot is not one of
// them, so 1.5 arrives as a single word.
struct DelimiterTable {
    bool is[256] = {};
    DelimiterTable() {
        for (const char* p = ";,:=><*+-/?'%()/&!|{}[]\"~"; *p; ++p)
            is[static_cast<unsigned char>(*p)] = true;
    }
};
const DelimiterTable s_delim;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Capitals are enough because ReadWord converts each word to upper case.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || c == '#';
}

// True for = and for the four compound forms +=, -=, *= and /=.
bool IsAssignOp(int op) {
    return op == zPAR_OP_IS || (op >= zPAR_OP_ISPLUS && op <= zPAR_OP_ISDIV);
}

// Decimal digits: false when the value does not fit 32 bits (2^31 is taken, for a minus).
bool DecimalValue(const zSTRING& w, int& value) {
    long long v = 0;
    for (char c : w.View()) {
        // Stops at the first character that is no digit without reporting it; callers that care
        // check the word themselves.
        if (!IsDigit(c)) break;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps v far from overflowing, however long the word. 2147483648
        // passes and becomes -2147483648, while 2147483649 fails and leaves value as it was.
        if (v > 2147483648LL) return false;
    }
    value = static_cast<int>(static_cast<std::uint32_t>(v));
    return true;
}

} // namespace

// ---- lexer -----------------------------------------------------------------------------------

void zCParser::ErrorInFile(const zSTRING& text) {
    Error(curFile.IsEmpty() ? text : curFile + ": " + text, 0);
}

// The text is not copied, so it must outlive the reading. Every history slot starts at the
// beginning of the text, so a PrevWord before the first word stays inside it.
void zCParser::SetText(const char* start, const char* end) {
    textStart = textPos = start;
    textEnd = end;
    line = 1;
    lineStart = 0;
    stringSource = 0;
    historyIndex = 0;
    for (int k = 0; k < 16; ++k) {
        wordHistory[k] = start;
        lineHistory[k] = 1;
    }
}

// Puts the next word into out in upper case; an empty word means the end of the text. Blanks, line
// feeds and comments are skipped, and a delimiter is a word of its own. The start of each word
// goes into a ring of 16 entries, from which PrevWord steps back. "x=1;" gives X, =, 1 and ; in
// four calls.
void zCParser::ReadWord(zSTRING& out) {
    for (;;) {
        historyIndex = (historyIndex + 1) & 15;
        wordHistory[historyIndex] = textPos;
        lineHistory[historyIndex] = line;
        char buf[kMaxWord + 1];
        int n = 0;
        bool tooLong = false;
        while (textPos < textEnd) {
            const auto c = static_cast<unsigned char>(*textPos++);
            if (c > 32) {
                // A delimiter that follows other characters is given back, so the next call
                // returns it alone.
                if (s_delim.is[c]) {
                    if (n == 0)
                        buf[n++] = static_cast<char>(c);
                    else
                        --textPos;
                    break;
                }
                // Characters beyond the limit are dropped but still consumed, so the rest of an
                // overlong word does not turn up as another word.
                if (n < kMaxWord)
                    buf[n++] = static_cast<char>(c);
                else
                    tooLong = true;
            } else if (c == '\n') {
                ++line;
                lineStart = static_cast<int>(textPos - textStart);
                // A line feed ending a word is already counted in line, while the history entry
                // keeps the line on which the word began.
                if (n > 0) break;
                // No word has begun yet, so the entry moves to the new line; PrevWord then
                // restores the line number the word really has.
                wordHistory[historyIndex] = textPos;
                lineHistory[historyIndex] = line;
            } else if (n > 0) {
                break;
            }
        }
        // The expression string of ParseExpressionEx is used up, so reading goes on at the saved
        // place in the surrounding text. A word never joins characters from both, because the end
        // of the string closes it first.
        if (n == 0 && stringSource) {
            textPos = savedPos;
            textEnd = savedEnd;
            stringSource = 0;
            continue;
        }
        out = zSTRING(buf, static_cast<std::size_t>(n));
        out.Upper();
        if (tooLong)
            ErrorInFile("Word longer than " + zSTRING(kMaxWord) + " characters : " + out.Copied(0, 40) +
                        "...");
        // The slash came back as a word of its own, so only the character directly behind it
        // decides whether a comment starts. After the comment the loop reads on, and the caller
        // never sees it.
        if (n == 1 && buf[0] == '/' && textPos < textEnd && (*textPos == '/' || *textPos == '*')) {
            if (*textPos++ == '/') {
                // a line comment may end with the text
                const char* lf = static_cast<const char*>(
                    std::memchr(textPos, '\n', static_cast<std::size_t>(textEnd - textPos)));
                // FindNext reports an error when it finds nothing, so it is called only when a
                // line feed is known to exist. It stops in front of the line feed, which is why
                // that line is counted here.
                if (lf) {
                    FindNext("\n");
                    ++textPos;
                    ++line;
                    lineStart = static_cast<int>(textPos - textStart);
                } else {
                    textPos = textEnd;
                }
            } else if (FindNext("*/")) {
                textPos += 2;
            }
            continue;
        }
        return;
    }
}

// Returns the cursor to the start of the latest word. Adding 15 modulo 16 moves the index back by
// one, so 0 becomes 15. The member word keeps its content, which GetNextToken relies on when it
// looks ahead after a name.
void zCParser::PrevWord() {
    textPos = wordHistory[historyIndex];
    line = lineHistory[historyIndex];
    historyIndex = (historyIndex + 15) & 15;
}

// Moves the cursor onto the match, not behind it, counting the lines passed on the way. The start
// gets a history entry of its own. Without a match the error is reported here and the cursor goes
// to the end of the text.
bool zCParser::FindNext(const char* text) {
    historyIndex = (historyIndex + 1) & 15;
    wordHistory[historyIndex] = textPos;
    lineHistory[historyIndex] = line;
    const std::size_t len = std::strlen(text);
    const char* found = nullptr;
    for (const char* p = textPos; p + len <= textEnd; ++p) {
        if (*p == *text && std::memcmp(p, text, len) == 0) {
            found = p;
            break;
        }
    }
    const char* stop = found ? found : textEnd;
    for (const char* p = textPos; p < stop; ++p) {
        if (*p == '\n') {
            ++line;
            lineStart = static_cast<int>(p + 1 - textStart);
        }
    }
    textPos = stop;
    if (!found) Error("Unexpected End of File.", 0);
    return found != nullptr;
}

// Words arrive in upper case, so an expected keyword has to be given in capitals. On a mismatch
// the word read stays consumed.
void zCParser::Match(const zSTRING& expected) {
    ReadWord(word);
    if (word != expected) Error(ParErr_Expected + "'" + expected + "'", 0);
}

int zCParser::ReadVarType() {
    ReadWord(word);
    if (word == "INT") return zPAR_TYPE_INT;
    if (word == "FLOAT") return zPAR_TYPE_FLOAT;
    if (word == "STRING") return zPAR_TYPE_STRING;
    if (word == "FUNC") return zPAR_TYPE_FUNC;
    int idx = symtab.GetIndex(word);
    zCPar_Symbol* sym = symtab.GetSymbol(idx);
    // A class type is returned as its symbol index plus 7: the class at index 5 gives 12.
    if (sym && sym->GetType() == zPAR_TYPE_CLASS) return idx + 7;
    Error(ParErr_SyntaxError + word, 0);
    return -1;
}

int zCParser::ReadFuncType() {
    ReadWord(word);
    if (word == "VOID") return zPAR_TYPE_VOID;
    if (word == "INT") return zPAR_TYPE_INT;
    if (word == "FLOAT") return zPAR_TYPE_FLOAT;
    if (word == "STRING") return zPAR_TYPE_STRING;
    zCPar_Symbol* sym = symtab.GetSymbol(word);
    // Any class gives the same type code here; which class it was remains only in word.
    if (sym && sym->GetType() == zPAR_TYPE_CLASS) return zPAR_TYPE_INSTANCE;
    Error(ParErr_SyntaxError + word, 0);
    return -1;
}

// Accepts a literal or the name of an integer constant, each with an optional sign, so -MAX works
// when MAX is constant. Of a constant array, element 0 is taken. Errors return -1, which is also a
// valid value, so the result alone does not show a failure.
int zCParser::ReadInt() {
    ReadWord(word);
    bool minus = false;
    if (word == "-" || word == "+") {
        minus = word == "-";
        ReadWord(word);
    }
    int value = 0;
    if (!word.IsEmpty() && IsDigit(word[0])) {
        for (char c : word.View()) {
            if (!IsDigit(c)) {
                Error("Expected an Integer-Value :" + word, 0);
                return -1;
            }
        }
        if (!DecimalValue(word, value)) {
            ErrorInFile("Integer value out of range : " + word);
            return -1;
        }
    } else {
        zSTRING name = word;
        int idx = FindIndex(name);
        zCPar_Symbol* sym = symtab.GetSymbol(idx);
        if (!sym) {
            Error(ParErr_UnknownVar + word, 0);
            return -1;
        }
        if (sym->GetType() != zPAR_TYPE_INT || !sym->HasFlag(zPAR_FLAG_CONST)) {
            Error("Expected integer constant : " + word, 0);
            return -1;
        }
        sym->GetValue(value, 0);
    }
    // Negating as unsigned is defined for every value: 2147483648 was stored as -2147483648 and
    // stays so under a minus.
    return minus ? static_cast<int>(0u - static_cast<std::uint32_t>(value)) : value;
}

// The sign of an exponent is a delimiter, so 1.5E-3 arrives as the word 1.5E. The loop accepts the
// E at its end, ReadInt then supplies -3, and atof converts the rejoined text 1.5E-3.
float zCParser::ReadFloat() {
    ReadWord(word);
    bool minus = false;
    if (word == "-" || word == "+") {
        minus = word == "-";
        ReadWord(word);
    }
    bool dot = false, exponent = false;
    const int len = word.Length();
    for (int k = 0; k < len; ++k) {
        char c = word[static_cast<std::size_t>(k)];
        if (IsDigit(c)) continue;
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c == 'E') {
            exponent = true;
            if (k != len - 1) Error(ParErr_SyntaxError + word, 0);
            break;
        }
        Error(ParErr_SyntaxError + word, 0);
        return -1.0f;
    }
    if (len == 0) {
        Error(ParErr_SyntaxError + word, 0);
        return -1.0f;
    }
    zSTRING text = word;
    if (exponent) text += zSTRING(ReadInt());
    float v = static_cast<float>(std::atof(text.ToChar()));
    return minus ? -v : v;
}

void zCParser::ReadString(zSTRING& out) {
    out.Clear();
    ReadWord(word);
    if (word != "\"") {
        Error(ParErr_Expected + "'\"'", 0);
        return;
    }
    // The text is scanned directly rather than word by word, so case, blanks and comment signs
    // inside the quotes are kept. There are no escapes: the next quote ends the string.
    const char* start = textPos;
    while (textPos < textEnd && *textPos != '"') {
        // lines inside a literal still count
        if (*textPos == '\n') {
            ++line;
            lineStart = static_cast<int>(textPos + 1 - textStart);
        }
        ++textPos;
    }
    out = zSTRING(start, static_cast<std::size_t>(textPos - start));
    if (textPos >= textEnd) {
        Error("Unexpected End of File.", 0);
        return;
    }
    ++textPos;
}

// Returns 0 and puts the word back when no bracket follows, so a plain variable can be told from
// an array. The size may also be a named integer constant.
int zCParser::ReadArray() {
    ReadWord(word);
    if (word != "[") {
        PrevWord();
        return 0;
    }
    int size = ReadInt();
    Match("]");
    return size;
}

// Reads one token of an expression and leaves its text in word. Operators give their code from 0
// to 22, everything else one of the kTok values.
int zCParser::GetNextToken() {
    ReadWord(word);
    if (word.IsEmpty()) return kTokEnd;
    const char c = word[0];
    if (IsNameStart(c)) {
        zSTRING after;
        // Looks one word ahead to tell a call from a name. It reads into a separate string, so
        // word still holds the name for the caller.
        ReadWord(after);
        PrevWord();
        return after == "(" ? kTokCall : kTokName;
    }
    if (IsDigit(c)) {
        for (char d : word.View())
            if (!IsDigit(d)) Error(ParErr_SyntaxError + word, 0);
        return kTokNumber;
    }
    // The cursor stands right behind the operator character, so both characters of a pair must
    // touch: "<=" is one token, "< =" is two. The second character gets no history entry, and
    // PrevWord therefore returns in front of the whole operator.
    const char peek = textPos < textEnd ? *textPos : '\0';
    int op = word.Length() == 1 ? Operators.Search(word) : -1;
    if (op >= 0) {
        switch (c) {
        case '|':
            if (peek == '|') ++textPos, op = zPAR_OP_LOG_OR;
            break;
        case '&':
            if (peek == '&') ++textPos, op = zPAR_OP_LOG_AND;
            break;
        case '<':
            if (peek == '<')
                ++textPos, op = zPAR_OP_SHIFTL;
            else if (peek == '=')
                ++textPos, op = zPAR_OP_LOWER_EQ;
            break;
        case '>':
            if (peek == '>')
                ++textPos, op = zPAR_OP_SHIFTR;
            else if (peek == '=')
                ++textPos, op = zPAR_OP_HIGHER_EQ;
            break;
        case '*':
            if (peek == '=') ++textPos, op = zPAR_OP_ISMUL;
            break;
        case '+':
            if (peek == '=') ++textPos, op = zPAR_OP_ISPLUS;
            break;
        case '-':
            if (peek == '=') ++textPos, op = zPAR_OP_ISMINUS;
            break;
        case '/':
            if (peek == '=') ++textPos, op = zPAR_OP_ISDIV;
            break;
        case '=':
            if (peek == '=') ++textPos, op = zPAR_OP_EQUAL;
            break;
        default:
            break;
        }
        return op;
    }
    switch (c) {
    case '!':
        if (peek == '=') {
            ++textPos;
            return zPAR_OP_NOTEQUAL;
        }
        return kTokNot;
    case '(':
        return kTokOpen;
    case ')':
        return kTokClose;
    case ',':
        return kTokComma;
    case ';':
        return kTokSemicolon;
    case '{':
    case '}':
        return kTokBrace;
    case '~':
        return kTokNeg;
    default:
        Error("Syntax Error.", 0);
        return kTokBad;
    }
}

// ---- expressions ---------------------------------------------------------------------------

void zCParser::Append(zCPar_TreeNode* node) {
    // A null node comes from an expression that failed and adds nothing.
    if (!node) return;
    treeEnd->next = node;
    // The node may bring a chain of its own, so the end is searched for; the next Append would
    // otherwise cut that chain off.
    treeEnd = zCPar_TreeNode::SeekEndTree(node);
}

// Expects the opening bracket to have been read already. Index 255 is the highest accepted; 256 is
// reported and replaced by 0 so that parsing can go on.
int zCParser::ReadIndex(const zSTRING& name) {
    int index = ReadInt();
    Match("]");
    if (index > 255) {
        // the code carries one byte for a constant index
        ErrorInFile("Array index above 255 cannot be addressed : " + name + "[ " + zSTRING(index) + " ]");
        return 0;
    }
    return index;
}

// On entry tok is the first token of the operand, and after success it is the first token behind
// it. Null means that the error has been reported.
zCPar_TreeNode* zCParser::Parse_Expression_Primary(int& tok) {
    if (m_exprDepth >= kMaxExprDepth) {
        ErrorInFile("Expression nested too deeply.");
        return nullptr;
    }
    // Lowers the depth again on every return path. Parse_Expression treats depth 0 as the start of
    // a new expression, so a missed decrement would spoil the limits of later ones.
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(m_exprDepth);

    switch (tok) {
    case zPAR_OP_PLUS:
    case zPAR_OP_MINUS:
    case zPAR_OP_UN_PLUS:
    case zPAR_OP_UN_MINUS:
    case zPAR_OP_UN_NOT:
    case zPAR_OP_UN_NEG: {
        // The binary codes 0 and 1 become the unary codes 30 and 31. The operand is read by this
        // same function, so a sign binds tighter than any binary operator: -a*b is (-a)*b.
        int code = tok <= zPAR_OP_MINUS ? tok + zPAR_OP_UN_PLUS : tok;
        tok = GetNextToken();
        zCPar_TreeNode* operand = Parse_Expression_Primary(tok);
        return zCPar_TreeNode::MakeMonadicNode(code, operand);
    }
    case kTokOpen: {
        tok = GetNextToken();
        // Starting with priority -1 lets any operator appear inside the brackets, whatever stands
        // before them.
        zCPar_TreeNode* inner = Parse_Expression(tok, -1);
        if (tok != kTokClose)
            Error("Missing ')'", 0);
        else
            tok = GetNextToken();
        return inner;
    }
    case kTokNumber: {
        int v = 0;
        if (!DecimalValue(word, v)) ErrorInFile("Integer value out of range : " + word);
        auto* n = new zCPar_TreeNode(zPAR_NODE_NUMBER, v);
        n->type = zPAR_TYPE_INT;
        tok = GetNextToken();
        return n;
    }
    case kTokName: {
        zSTRING name = word;
        int index = 0;
        zSTRING w;
        // Looks for a bracket without touching word. Only a constant index can follow, since
        // ReadIndex does not parse an expression.
        ReadWord(w);
        if (w == "[")
            index = ReadIndex(name);
        else
            PrevWord();
        auto* n = new zCPar_TreeNode(zPAR_NODE_NAME, name, index);
        n->type = zPAR_TYPE_INT;
        tok = GetNextToken();
        return n;
    }
    case kTokCall: {
        zSTRING name = word;
        auto* block = new zCPar_TreeNode(zPAR_NODE_BLOCK, 0);
        zCPar_TreeNode* root = treeRoot;
        zCPar_TreeNode* end = treeEnd;
        // While the call is read, Append adds to this block instead of to the surrounding
        // statement list. Both pointers must be restored before anything else is appended.
        treeRoot = treeEnd = block;
        DeclareFuncCall(name, zPAR_TYPE_INT);
        treeRoot = root;
        treeEnd = end;
        tok = GetNextToken();
        return block;
    }
    case kTokEnd:
        ErrorInFile("Unexpected End of File in an expression.");
        return nullptr;
    default:
        Error(ParErr_SyntaxError + word, 0);
        return nullptr;
    }
}

// Precedence climbing: minPrio is the priority of the operator to the left, and only stronger
// operators are taken into this operand. In a+b*c, * (11) beats + (10), so b*c becomes the right
// operand. Equal priorities group from the left, which makes a-b-c into (a-b)-c.
zCPar_TreeNode* zCParser::Parse_Expression(int& tok, int minPrio) {
    // Only the outermost call restarts the node count, so operands, brackets and call arguments
    // share one budget.
    if (m_exprDepth == 0) {
        m_exprNodeStart = zCPar_TreeNode::s_nodeCounter;
        m_exprTooBig = false;
    }
    zCPar_TreeNode* left = Parse_Expression_Primary(tok);
    if (!left) return nullptr;
    // Keeps the depth above 0 while right operands are read; the recursive call would otherwise
    // take itself for the outermost one and reset the budget.
    ++m_exprDepth;
    while (tok >= 0 && tok <= zPAR_OP_ISDIV && Op_Prio[tok] >= 0 && Op_Prio[tok] > minPrio) {
        // the code generator and the folding recurse along the operands
        if (zCPar_TreeNode::s_nodeCounter - m_exprNodeStart > kMaxExprNodes) {
            // The enclosing calls run into the same limit as they return, so the flag keeps the
            // message to one per expression.
            if (!m_exprTooBig) ErrorInFile("Expression too long.");
            m_exprTooBig = true;
            break;
        }
        const int op = tok;
        tok = GetNextToken();
        zCPar_TreeNode* right = Parse_Expression(tok, Op_Prio[op]);
        if (IsAssignOp(op) && left->token != zPAR_NODE_NAME)
            Error("Assignment : Left operand is not a lvalue", 0);
        left = zCPar_TreeNode::MakeDyadicNode(left, op, right);
    }
    --m_exprDepth;
    return left;
}

// The token that ends the expression has been read by the time this returns, so reading continues
// behind it.
zCPar_TreeNode* zCParser::ParseExpression() {
    int tok = GetNextToken();
    return Parse_Expression(tok, -1);
}

// Parses text as if it stood at the current position. Only one return position is saved, so the
// call must not be nested. Once the string is used up, ReadWord switches back, and the token that
// ends the expression comes from the surrounding text.
zCPar_TreeNode* zCParser::ParseExpressionEx(const zSTRING& text) {
    // The copy in a member keeps the characters alive for the cursor and the word history, which
    // point into it.
    m_exprText = text;
    savedPos = textPos;
    savedEnd = textEnd;
    const char* start = m_exprText.ToChar();
    textPos = start;
    // The zero byte is included; ReadWord treats it as a blank.
    textEnd = start + m_exprText.Length() + 1;
    stringSource = 1;
    if (!textStart) textStart = start;
    int tok = GetNextToken();
    return Parse_Expression(tok, -1);
}

zCPar_TreeNode* zCParser::CreateLeaf(int token, zCPar_TreeNode* after) {
    auto* n = new zCPar_TreeNode(token, 0);
    // Replaces whatever followed the earlier node. The treeEnd pointer is not moved; that is up to
    // the caller.
    if (after) after->next = n;
    return n;
}

zCPar_TreeNode* zCParser::CreateStringLeaf() {
    ReadWord(word);
    if (word == "\"") {
        // ReadString reads the opening quote itself, so it has to be put back first.
        PrevWord();
        zSTRING text;
        ReadString(text);
        auto* n = new zCPar_TreeNode(zPAR_NODE_STRING, text, 0);
        n->type = zPAR_TYPE_STRING;
        return n;
    }
    zSTRING name = word;
    zSTRING after;
    ReadWord(after);
    PrevWord();
    if (after == "(") {
        auto* block = new zCPar_TreeNode(zPAR_NODE_BLOCK, 0);
        zCPar_TreeNode* end = treeEnd;
        // The call's nodes are collected in the block, as for calls inside an integer expression.
        treeEnd = block;
        DeclareFuncCall(name, zPAR_TYPE_STRING);
        treeEnd = end;
        return block;
    }
    auto* n = new zCPar_TreeNode(zPAR_NODE_NAME, name, 0);
    n->type = zPAR_TYPE_STRING;
    return n;
}

zCPar_TreeNode* zCParser::CreateFloatLeaf() {
    ReadWord(word);
    bool sign = false;
    if (word == "-" || word == "+") {
        sign = word == "-";
        ReadWord(word);
    }
    if (!word.IsEmpty() && IsDigit(word[0])) {
        // ReadFloat handles the sign itself, so the number and any sign before it are both put
        // back.
        PrevWord();
        if (sign) PrevWord();
        float f = ReadFloat();
        std::int32_t bits;
        // The node keeps the float's bit pattern in its integer value: 1.0 is stored as
        // 1065353216.
        std::memcpy(&bits, &f, 4);
        auto* n = new zCPar_TreeNode(zPAR_NODE_NUMBER, bits);
        n->type = zPAR_TYPE_FLOAT;
        return n;
    }
    auto* n = new zCPar_TreeNode(zPAR_NODE_NAME, word, 0);
    n->type = zPAR_TYPE_FLOAT;
    if (sign) PrevWord();
    return n;
}

void zCParser::GetOperatorString(int code, zSTRING& out) {
    static const char* const one[] = {" +", " -", " *", " /", " %", " |", " &", " <", " >", " ="};
    static const char* const two[] = {"||", "&&", "<<", ">>", "<=", "==", "!=", ">=", "+=", "-=", "*=", "/="};
    static const char* const un[] = {" +", " -", " !", " ~"};
    if (code >= 0 && code <= 9)
        out = one[code];
    else if (code >= 11 && code <= 22)
        out = two[code - 11];
    else if (code >= 30 && code <= 33)
        out = un[code - 30];
    else
        out = "??";
}

int zCParser::EvalLeaf(zCPar_TreeNode* node, int context) {
    return EvalNode(node, context, 0);
}

// Computes a tree's value at compile time, recursing into the operands. Errors are reported and
// yield 0, so the result alone does not show a failure. The depth limit protects the call stack.
int zCParser::EvalNode(zCPar_TreeNode* node, int context, int depth) {
    (void)context;
    if (!node) return 0;
    if (depth > kMaxExprNodes) {
        ErrorInFile("Expression too long.");
        return 0;
    }
    const int t = node->token;
    if (t == zPAR_NODE_NUMBER) return node->value;
    if (t == zPAR_NODE_NAME) {
        zSTRING name = node->name;
        zCPar_Symbol* sym = symtab.GetSymbol(FindIndex(name));
        if (!sym) {
            Error("Unknown Var '" + node->name + "'.", 0);
            return 0;
        }
        const int type = sym->GetType();
        if (type != zPAR_TYPE_INT && type != zPAR_TYPE_FLOAT && type != zPAR_TYPE_FUNC) return 0;
        int v = 0;
        if (sym->HasFlag(zPAR_FLAG_CLASSVAR))
            std::memcpy(&v, sym->GetDataAdr(node->value), 4);
        else
            sym->GetValue(v, node->value);
        return v;
    }
    // Strings, calls and blocks have no value that could be computed here, so a call inside a
    // constant expression is an error.
    if (t == zPAR_NODE_STRING || t == zPAR_NODE_CALL || t == zPAR_NODE_BLOCK || t == zPAR_NODE_INSTANCE ||
        t == zPAR_NODE_FUNCREF) {
        Error("Error in EvalLeaf.", 0);
        Error("Code - Error in Tree-Expression !", 0);
        return 0;
    }
    if (t >= zPAR_OP_UN_PLUS && t <= zPAR_OP_UN_NEG) {
        // Unary nodes keep their operand on the right side.
        int r = EvalNode(node->right, 0, depth + 1);
        switch (t) {
        case zPAR_OP_UN_PLUS:
            return r;
        case zPAR_OP_UN_MINUS:
            return static_cast<int>(0u - static_cast<std::uint32_t>(r));
        case zPAR_OP_UN_NOT:
            return r == 0;
        default:
            return ~r;
        }
    }
    if (t > zPAR_OP_ISDIV || t == 10) {
        Error("Code - Error in Tree-Expression !", 0);
        return 0;
    }

    // Assignments are carried out at once on the symbol's data and return the stored value: with X
    // at 7, X /= 2 stores and returns 3.
    if (IsAssignOp(t)) {
        // the left operand names the element that takes the value
        zCPar_TreeNode* target = node->left;
        void* adr = nullptr;
        if (target && target->token == zPAR_NODE_NAME) {
            zSTRING name = target->name;
            zCPar_Symbol* sym = symtab.GetSymbol(FindIndex(name));
            if (!sym) {
                Error("Unknown Var '" + target->name + "'.", 0);
            } else if (sym->GetType() == zPAR_TYPE_INT || sym->GetType() == zPAR_TYPE_FLOAT) {
                adr = sym->GetDataAdr(target->value);
            } else {
                Error("Wrong type : " + target->name, 0);
            }
        } else {
            Error("Assignment : Left operand is not a lvalue", 0);
        }
        // Evaluated even when the target was rejected, so errors on the right side are reported as
        // well.
        int r = EvalNode(node->right, 0, depth + 1);
        if (!adr) return 0;
        std::int32_t old;
        std::memcpy(&old, adr, 4);
        // Computing in 64 bits avoids signed overflow; the cast before storing wraps the result,
        // so 2147483647 + 1 gives -2147483648.
        std::int64_t v = r;
        switch (t) {
        case zPAR_OP_ISPLUS:
            v = static_cast<std::int64_t>(old) + r;
            break;
        case zPAR_OP_ISMINUS:
            v = static_cast<std::int64_t>(old) - r;
            break;
        case zPAR_OP_ISMUL:
            v = static_cast<std::int64_t>(old) * r;
            break;
        case zPAR_OP_ISDIV:
            // Returning here leaves the target element unchanged.
            if (r == 0) {
                ErrorInFile("Division by zero in a constant expression.");
                return 0;
            }
            // The smallest integer divided by -1 does not fit 32 bits, so the old value is kept,
            // which is also what wrapping would give.
            v = (old == INT_MIN && r == -1) ? old : old / r;
            break;
        default:
            break;
        }
        auto stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        std::memcpy(adr, &stored, 4);
        return stored;
    }

    // Both sides are evaluated before the operator is looked at, so || and && do not
    // short-circuit: 0 && 1/0 still reports the division by zero.
    const std::int32_t l = EvalNode(node->left, t, depth + 1);
    const std::int32_t r = EvalNode(node->right, 0, depth + 1);
    auto wrap = [](std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); };
    switch (t) {
    case zPAR_OP_PLUS:
        return wrap(static_cast<std::int64_t>(l) + r);
    case zPAR_OP_MINUS:
        return wrap(static_cast<std::int64_t>(l) - r);
    case zPAR_OP_MUL:
        return wrap(static_cast<std::int64_t>(l) * r);
    case zPAR_OP_DIV:
    case zPAR_OP_MOD:
        if (r == 0) {
            ErrorInFile("Division by zero in a constant expression.");
            return 0;
        }
        // A divisor of -1 is handled apart because the smallest integer would overflow in both /
        // and %. Other divisions cut towards zero: -7/2 is -3 and -7%2 is -1.
        if (r == -1) return t == zPAR_OP_DIV ? wrap(-static_cast<std::int64_t>(l)) : 0;
        return t == zPAR_OP_DIV ? l / r : l % r;
    case zPAR_OP_OR:
        return l | r;
    case zPAR_OP_AND:
        return l & r;
    case zPAR_OP_LOWER:
        return l < r;
    case zPAR_OP_HIGHER:
        return l > r;
    case zPAR_OP_LOG_OR:
        return l != 0 || r != 0;
    case zPAR_OP_LOG_AND:
        return l != 0 && r != 0;
    case zPAR_OP_SHIFTL:
        // Only the low five bits of the count are used, so 1 << 33 gives 2. Shifting as unsigned
        // keeps negative left operands well defined.
        return static_cast<int>(static_cast<std::uint32_t>(l) << (r & 31));
    case zPAR_OP_SHIFTR:
        // Shifting right keeps the sign: -8 >> 1 is -4.
        return l >> (r & 31);
    case zPAR_OP_LOWER_EQ:
        return l <= r;
    case zPAR_OP_EQUAL:
        return l == r;
    case zPAR_OP_NOTEQUAL:
        return l != r;
    case zPAR_OP_HIGHER_EQ:
        return l >= r;
    default:
        Error("Code - Error in Tree-Expression !", 0);
        return 0;
    }
}
