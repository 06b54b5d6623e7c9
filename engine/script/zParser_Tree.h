#pragma once
// The script compiler's parse-tree node. A file's tree is a chain along `next` (a block node
// first, then the nodes of its declarations); operators hang their operands on left and
// right. Nodes own their children and their next chain. Main thread only.

#include "engine/base/zstring.h"

// Node codes besides the operator codes 0..33 (those are the opcodes of the same number).
enum zTPar_Node : unsigned char {
    zPAR_NODE_NUMBER = 51,    // int literal (float literal when type is 1: value holds its bits)
    zPAR_NODE_NAME = 52,      // variable or constant; value = constant index
    zPAR_NODE_RET = 60,       // return
    zPAR_NODE_CALL = 61,      // call of the function name
    zPAR_NODE_INSTANCE = 67,  // instance argument or target; value = expected class index
    zPAR_NODE_FUNCREF = 68,   // a function's symbol index pushed as a number
    zPAR_NODE_ASSIGNSTR = 70, // assignments 70..74 emit their own code
    zPAR_NODE_ASSIGNFUNC = 72,
    zPAR_NODE_ASSIGNFLOAT = 73,
    zPAR_NODE_ASSIGNINST = 74,
    zPAR_NODE_JUMP = 75,      // jump to label value
    zPAR_NODE_JUMPF = 76,     // jump to label value when the popped value is 0
    zPAR_NODE_BLOCK = 90,     // no code; heads a chain
    zPAR_NODE_LABEL = 91,     // label value
    zPAR_NODE_FUNC = 92,      // start of function name
    zPAR_NODE_FUNCEND = 93,   // end of a function
    zPAR_NODE_INSTSTART = 96, // start of instance or prototype name
    zPAR_NODE_INSTEND = 97,   // end of an instance or prototype
    zPAR_NODE_STRING = 98     // string literal, text in name
};

class zCPar_TreeNode {
public:
    zCPar_TreeNode();
    zCPar_TreeNode(int token, int value);
    zCPar_TreeNode(int token, const zSTRING& name, int value);
    // Deletes right, left and the whole next chain (the chain without recursion).
    ~zCPar_TreeNode();
    zCPar_TreeNode(const zCPar_TreeNode&) = delete;
    zCPar_TreeNode& operator=(const zCPar_TreeNode&) = delete;

    void SetLeft(zCPar_TreeNode* n) { left = n; }
    void SetRight(zCPar_TreeNode* n) { right = n; }
    void SetNext(zCPar_TreeNode* n) { next = n; }

    // The last node of the next chain that starts at node (node itself when it has none).
    static zCPar_TreeNode* SeekEndTree(zCPar_TreeNode* node);
    static zCPar_TreeNode* MakeDyadicNode(zCPar_TreeNode* l, int token, zCPar_TreeNode* r);
    static zCPar_TreeNode* MakeMonadicNode(int token, zCPar_TreeNode* operand);

    zSTRING name;
    unsigned char token = 0;
    int value = 0;
    int type = 0;
    zCPar_TreeNode* left = nullptr;
    zCPar_TreeNode* right = nullptr;
    zCPar_TreeNode* next = nullptr;
    int nodeNr = 0;

    static int s_nodeCounter;
};
