// News: a witness's new news item asks C_CANNEWSBESPREAD how it spreads (SELF the witness, OTHER
// the offender, VICTIM the victim); a minute later every character that hears it runs
// B_SPREADANDMEMORIZE (SELF the listener) with the news id and 1.
const int   NEWS_DONT_SPREAD    = 0;
const int   NEWS_SPREAD_FRIENDS_OF_VICTIM = 1;

// The village tells the victim's friends.
func int C_CANNEWSBESPREAD() {
    return NEWS_SPREAD_FRIENDS_OF_VICTIM;
};

// The village's news ids: Aldo sent the hero (the offender) for his tools (Aldo the victim).
const int   NEWS_ALDO_ERRAND    = 1;

// How many times a villager heard a news item from another, and the last one heard. The
// listener keeps it as gossip, which he does not pass on again.
var int     newsHeard;
var int     newsLastHeard;
func void B_SPREADANDMEMORIZE(var int news, var int source) {
    newsHeard += 1;
    newsLastHeard = news;
    Npc_MemoryEntry(self, source, other, news, victim);
};
