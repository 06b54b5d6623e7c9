#pragma once
// oCNewsManager: records news in a witness's memory and, when the script "C_CANNEWSBESPREAD"
// gives it a spread type, spreads it a minute later to the characters that hear it, through
// "B_SPREADANDMEMORIZE". One per game session; main thread only.

class oCNews;
class oCNpc;

class oCNewsManager {
public:
    // A news item in the witness's memory (or the gossip mark on an identical one).
    void CreateNews(int newsId, int gossip, oCNpc* witness, oCNpc* offender, oCNpc* victim, int guildVictim);
    // Every character of the game world that hears the item by its spread type memorises it.
    void SpreadNews(oCNews* news);
    // Guilds the news is spread to (nothing calls them).
    void SpreadToGuild(int guild);
    int IsInSpreadList(int guild) const;

    int spreadGuildCount = 0;
    int spreadGuilds[20] = {};
};
