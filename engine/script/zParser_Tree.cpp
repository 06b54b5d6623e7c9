/*
 * Creates and frees the nodes of the script parse tree. The Make functions return new nodes that
 * own their operands, and every constructor takes nodeNr from one shared counter, so the numbers
 * rise in order of creation.
 */
#include "engine/script/zParser_Tree.h"

int zCPar_TreeNode::s_nodeCounter = 0;

zCPar_TreeNode::zCPar_TreeNode() : nodeNr(s_nodeCounter++) {}

zCPar_TreeNode::zCPar_TreeNode(int t, int v)
    : token(static_cast<unsigned char>(t)), value(v), nodeNr(s_nodeCounter++) {}

zCPar_TreeNode::zCPar_TreeNode(int t, const zSTRING& n, int v)
    : name(n), token(static_cast<unsigned char>(t)), value(v), nodeNr(s_nodeCounter++) {}

zCPar_TreeNode::~zCPar_TreeNode() {
    delete right;
    delete left;
    // a file's statement chain is long: unlink it node by node
    zCPar_TreeNode* n = next;
    while (n) {
        zCPar_TreeNode* after = n->next;
        // Cut off before the delete, or the destructor of n would free the rest of the chain and
        // leave after dangling.
        n->next = nullptr;
        delete n;
        n = after;
    }
}

zCPar_TreeNode* zCPar_TreeNode::SeekEndTree(zCPar_TreeNode* node) {
    if (!node) return nullptr;
    while (node->next)
        node = node->next;
    return node;
}

zCPar_TreeNode* zCPar_TreeNode::MakeDyadicNode(zCPar_TreeNode* l, int t, zCPar_TreeNode* r) {
    auto* n = new zCPar_TreeNode(t, 0);
    n->left = l;
    n->right = r;
    return n;
}

zCPar_TreeNode* zCPar_TreeNode::MakeMonadicNode(int t, zCPar_TreeNode* operand) {
    auto* n = new zCPar_TreeNode(t, 0);
    n->right = operand;
    return n;
}
