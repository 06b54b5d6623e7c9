#pragma once
// Numbers shared by the script runtime, the compiler and the compiled script file: symbol
// type codes, symbol flags, opcodes and the tags of the data stack.

// Symbol type codes (bits 12-15 of a symbol's type word).
enum zTPar_Type {
    zPAR_TYPE_VOID = 0,
    zPAR_TYPE_FLOAT = 1,
    zPAR_TYPE_INT = 2,
    zPAR_TYPE_STRING = 3,
    zPAR_TYPE_CLASS = 4,
    zPAR_TYPE_FUNC = 5,
    zPAR_TYPE_PROTOTYPE = 6,
    zPAR_TYPE_INSTANCE = 7
};

// Symbol flags (bits 16-21 of the type word).
enum zTPar_Flag {
    zPAR_FLAG_CONST = 1,
    zPAR_FLAG_RETURN = 2,
    zPAR_FLAG_CLASSVAR = 4,
    zPAR_FLAG_EXTERNAL = 8,
    zPAR_FLAG_MERGED = 16
};

// Opcodes of the stack machine. 0..33 are the operators (the compiler's node codes).
enum zTPar_Op : unsigned char {
    zPAR_OP_PLUS = 0,
    zPAR_OP_MINUS = 1,
    zPAR_OP_MUL = 2,
    zPAR_OP_DIV = 3,
    zPAR_OP_MOD = 4,
    zPAR_OP_OR = 5,
    zPAR_OP_AND = 6,
    zPAR_OP_LOWER = 7,
    zPAR_OP_HIGHER = 8,
    zPAR_OP_IS = 9,
    zPAR_OP_LOG_OR = 11,
    zPAR_OP_LOG_AND = 12,
    zPAR_OP_SHIFTL = 13,
    zPAR_OP_SHIFTR = 14,
    zPAR_OP_LOWER_EQ = 15,
    zPAR_OP_EQUAL = 16,
    zPAR_OP_NOTEQUAL = 17,
    zPAR_OP_HIGHER_EQ = 18,
    zPAR_OP_ISPLUS = 19,
    zPAR_OP_ISMINUS = 20,
    zPAR_OP_ISMUL = 21,
    zPAR_OP_ISDIV = 22,
    zPAR_OP_UN_PLUS = 30,
    zPAR_OP_UN_MINUS = 31,
    zPAR_OP_UN_NOT = 32,
    zPAR_OP_UN_NEG = 33,
    zPAR_TOK_RET = 60,
    zPAR_TOK_CALL = 61,       // int32 code position
    zPAR_TOK_CALLEXTERN = 62, // int32 symbol index
    zPAR_TOK_PUSHINT = 64,    // int32 value
    zPAR_TOK_PUSHVAR = 65,    // int32 symbol index
    zPAR_TOK_PUSHINST = 67,   // int32 symbol index
    zPAR_TOK_ASSIGNSTR = 70,
    zPAR_TOK_ASSIGNSTRP = 71,
    zPAR_TOK_ASSIGNFUNC = 72,
    zPAR_TOK_ASSIGNFLOAT = 73,
    zPAR_TOK_ASSIGNINST = 74,
    zPAR_TOK_JUMP = 75,          // int32 code position
    zPAR_TOK_JUMPF = 76,         // int32 code position
    zPAR_TOK_SETINSTANCE = 80,   // int32 symbol index
    zPAR_TOK_PUSH_ARRAYVAR = 245 // int32 symbol index, then one byte element index
};

// Bytes of an instruction with its operand, 0 for a byte the file format defines no opcode for
// (the machine's own fused forms among them: they come only from its rewriting of checked code,
// never from a file).
constexpr int zParInstructionSize(unsigned char op) {
    switch (op) {
    case zPAR_TOK_CALL:
    case zPAR_TOK_CALLEXTERN:
    case zPAR_TOK_PUSHINT:
    case zPAR_TOK_PUSHVAR:
    case zPAR_TOK_PUSHINST:
    case zPAR_TOK_JUMP:
    case zPAR_TOK_JUMPF:
    case zPAR_TOK_SETINSTANCE:
        return 5;
    case zPAR_TOK_PUSH_ARRAYVAR:
        return 6;
    case zPAR_TOK_RET:
    case zPAR_TOK_ASSIGNSTR:
    case zPAR_TOK_ASSIGNSTRP:
    case zPAR_TOK_ASSIGNFUNC:
    case zPAR_TOK_ASSIGNFLOAT:
    case zPAR_TOK_ASSIGNINST:
        return 1;
    default:
        // the operators: 0..9, 11..22, 30..33
        if (op <= zPAR_OP_ISDIV) return op == 10 ? 0 : 1;
        return op >= zPAR_OP_UN_PLUS && op <= zPAR_OP_UN_NEG ? 1 : 0;
    }
}

// Tags on the data stack, pushed above the item they describe.
enum zTPar_Tag {
    zPAR_TAG_VALUE = 64,   // below: an int or the bits of a float
    zPAR_TAG_ADDRESS = 65, // below: the address of a variable's element
    zPAR_TAG_STRING = 66   // below: the address of a string a built-in returned
};
