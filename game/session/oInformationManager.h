#pragma once
// oCInformationManager: the conversation between the hero and one character as a per-frame state
// machine over flags. The character first tells its important infos, then the hero picks from
// the choice list of the infos he may ask about; a told info may offer its own choices or open
// the trade screen; the ending entry or a script's stop ends it. It never blocks: it asks views
// to open and close and waits for them and for both characters' queues. One manager for the
// program (GetInformationManager). Main thread only.

#include "engine/base/zstring.h"

class zCViewDialogChoice;
class oCInfo;
class oCInfoChoice;
class oCInfoManager;
class oCNpc;
class oCViewDialogTrade;

class oCInformationManager {
public:
    enum zEInformationManagerMode : int {
        INFO_MGR_MODE_IMPORTANT = 0,
        INFO_MGR_MODE_INFO = 1,
        INFO_MGR_MODE_CHOICE = 2,
        INFO_MGR_MODE_TRADE = 3
    };

    // The one manager, made on first use.
    static oCInformationManager& GetInformationManager();
    // The manager when it was made, else null (nothing to end or update then).
    static oCInformationManager* S_GetIfMade();
    // Ends the one manager (program exit; tests).
    static void S_Destroy();

    oCInformationManager();
    ~oCInformationManager();
    oCInformationManager(const oCInformationManager&) = delete;
    oCInformationManager& operator=(const oCInformationManager&) = delete;

    // A dialogue with the character, when none runs.
    void SetNpc(oCNpc* npc);
    // One step.
    void Update();
    // Asks the running dialogue to end.
    void Exit();
    // Ends a running dialogue at once (the game state is cleared for a new game or a load).
    void Abort();
    int HasFinished() const { return IsDone ? 1 : 0; }
    int WaitingForEnd() const { return IsWaitingForEnd ? 1 : 0; }
    // The window options and the screen size applied to the views.
    void UpdateViewSettings();
    // The developer status display.
    void ToggleStatus();

    // The info manager the queries go to: the session's, or the one set here (tests).
    static void S_SetInfoManager(oCInfoManager* man) { s_infoMan = man; }
    static oCInfoManager* S_GetInfoManager();

    zSTRING LastMethod;
    zCViewDialogChoice* DlgStatus = nullptr; // one reference
    oCViewDialogTrade* DlgTrade = nullptr;   // one reference
    zCViewDialogChoice* DlgChoice = nullptr; // one reference
    oCNpc* Npc = nullptr;                    // no reference
    oCNpc* Player = nullptr;                 // no reference
    oCInfo* Info = nullptr;
    bool IsDone = true;
    bool IsWaitingForEnd = false;
    bool IsWaitingForScript = false;
    bool IsWaitingForOpen = false;
    bool IsWaitingForClose = false;
    bool IsWaitingForSelection = false;
    bool MustOpen = true;
    int IndexBye = -1;
    int ImportantCurrent = 0;
    int ImportantMax = 0;
    int Mode = INFO_MGR_MODE_IMPORTANT;

    static int s_statusShown;

protected:
    void PrintStatus();
    void CameraStart();
    void CameraStop();
    void CameraRefresh();
    void ProcessImportant();
    void ProcessNextImportant();
    void InfoWaitForEnd();
    void CollectInfos();
    int CollectChoices(oCInfo* info);
    void OnImportantBegin();
    void OnImportantEnd();
    void OnInfoBegin();
    void OnInfo(int position);
    void OnInfo(oCInfo* info);
    void OnChoiceBegin();
    void OnChoice(int position);
    void OnChoice(oCInfoChoice* choice);
    void OnChoiceEnd();
    void OnInfoEnd();
    void OnTradeBegin();
    void OnTradeEnd();
    void OnExit();
    void OnTermination();

private:
    // A character that is gone (out of the world, last reference) ends the dialogue.
    bool PartnersGone() const;
    static oCInfoManager* s_infoMan;
};
