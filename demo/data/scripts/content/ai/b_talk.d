// The end of a conversation: a character that waited for the hero's question in vain says
// goodbye. SELF is the character; the count shows a run how often it happened.
var int     npcByeCalls;

func void B_NPCBye() {
    npcByeCalls += 1;
};
