// The dialogue information manager: phases, the choice view's open-select-close cycle, the
// dialogue camera, the ending and the status display.

#include "game/session/oInformationManager.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/script/zParser.h"
#include "engine/ui/zViewDialog.h"
#include "engine/ui/zViewDraw.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oMob.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"
#include "game/session/oGame.h"
#include "game/session/oInfo.h"
#include "game/session/oViewDialogTrade.h"

#include <cfloat>
#include <memory>

namespace {

// Owns the one manager. It stays empty until GetInformationManager is first called, and S_Destroy
// empties it again, so a later call builds a new manager with new views.
std::unique_ptr<oCInformationManager> s_manager;

// Reads the font name from the script constant and keeps the built-in name when the symbol is
// missing or its value is empty, so the views get a font name even without that script entry.
zSTRING DialogFont() {
    zSTRING font = "font_default.tga";
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("TEXT_FONT_DEFAULT"))) {
        zSTRING value;
        sym->GetValue(value, 0);
        if (!value.IsEmpty()) font = value;
    }
    return font;
}

// The caller owns the one reference that new gives and has to release it. The view starts
// inactive; Update activates the choice view once it has opened.
zCViewDialogChoice* NewChoiceView(const zSTRING& font) {
    auto* view = new zCViewDialogChoice;
    view->Init(&zCViewDraw::GetScreen(), 0, zCViewFX::VIEW_FX_NONE, zCViewFX::VIEW_FX_NONE, 0, 0,
               zSTRING("DLG_CHOICE.TGA"));
    view->ViewFont.SetFont(font);
    view->PixelMargins[0] = zCPosition(10, 10);
    view->PixelMargins[1] = zCPosition(20, 10);
    view->Activate(0);
    return view;
}

// SELF is the character who speaks and OTHER the hero. The info queries rebind both, so this has
// to run directly before a condition, information or choice function is called.
void BindSelfOther(oCNpc* self, oCNpc* other) {
    parser.SetInstance(zSTRING("SELF"), self);
    parser.SetInstance(zSTRING("OTHER"), other);
}

// Null without a session or when the session's camera AI is of another class; the camera methods
// then skip their camera calls.
zCAICamera* CameraAI() {
    return ogame ? dynamic_cast<zCAICamera*>(ogame->GetCameraAI()) : nullptr;
}

// Idle: nothing queued but overlays and deleted messages, and no cutscene running.
bool Idle(oCNpc* npc) {
    // A missing character or event manager counts as idle, otherwise InfoWaitForEnd would wait
    // forever for a queue that does not exist.
    zCEventManager* em = npc ? npc->GetEM(1) : nullptr;
    return !em || (em->IsEmpty(1) && !em->GetCutsceneMode());
}

const char* ModeName(int mode) {
    switch (mode) {
    case oCInformationManager::INFO_MGR_MODE_IMPORTANT: return "INFO_MGR_MODE_IMPORTANT";
    case oCInformationManager::INFO_MGR_MODE_INFO: return "INFO_MGR_MODE_INFO";
    case oCInformationManager::INFO_MGR_MODE_CHOICE: return "INFO_MGR_MODE_CHOICE";
    case oCInformationManager::INFO_MGR_MODE_TRADE: return "INFO_MGR_MODE_TRADE";
    default: return "INVALID";
    }
}

} // namespace

oCInfoManager* oCInformationManager::s_infoMan = nullptr;
int oCInformationManager::s_statusShown = 0;

oCInformationManager& oCInformationManager::GetInformationManager() {
    if (!s_manager) s_manager = std::make_unique<oCInformationManager>();
    return *s_manager;
}

oCInformationManager* oCInformationManager::S_GetIfMade() {
    return s_manager.get();
}

void oCInformationManager::S_Destroy() {
    s_manager.reset();
}

oCInfoManager* oCInformationManager::S_GetInfoManager() {
    // A manager set through S_SetInfoManager wins over the session's own. Null is possible when
    // there is neither, so callers test the result.
    if (s_infoMan) return s_infoMan;
    return ogame ? ogame->GetInfoManager() : nullptr;
}

// ---- construction ------------------------------------------------------------------------------

oCInformationManager::oCInformationManager() {
    // Builds the three views once for the manager's whole life; dialogues only open and close
    // them. Status and trade view get their place here, the choice view gets its own in
    // UpdateViewSettings because it depends on the screen size.
    LastMethod = "Constructor";
    const zSTRING font = DialogFont();
    DlgStatus = NewChoiceView(font);
    DlgStatus->SetVirtualPosition(zCPosition(0, 2048));
    DlgStatus->SetVirtualSize(zCPosition(8192, 4096));
    DlgChoice = NewChoiceView(font);
    DlgTrade = new oCViewDialogTrade;
    DlgTrade->Init(&zCViewDraw::GetScreen(), 0, zCViewFX::VIEW_FX_NONE, zCViewFX::VIEW_FX_NONE, 0, 0,
                   zSTRING("DEFAULT.TGA"));
    DlgTrade->SetVirtualPosition(zCPosition(0, 0));
    DlgTrade->SetVirtualSize(zCPosition(8192, 8192));
    DlgTrade->ViewFont.SetFont(font);
    UpdateViewSettings();
}

oCInformationManager::~oCInformationManager() {
    LastMethod = "Destructor";
    // Releases partners still held when the manager goes in the middle of a dialogue. After a
    // normal end OnTermination has nulled both, so nothing is released twice.
    if (Npc) Npc->Release();
    if (Player) Player->Release();
    Npc = Player = nullptr;
    for (zCViewObject* view : {static_cast<zCViewObject*>(DlgChoice), static_cast<zCViewObject*>(DlgTrade),
                               static_cast<zCViewObject*>(DlgStatus)}) {
        if (!view) continue;
        // The parent's link has to go before our reference does, or the parent would keep a child
        // that may already be freed.
        if (view->ViewParent) view->ViewParent->RemoveChild(view);
        view->Release();
    }
    DlgChoice = nullptr;
    DlgTrade = nullptr;
    DlgStatus = nullptr;
}

void oCInformationManager::UpdateViewSettings() {
    // Without options the windows count as animated. With animation off both mode and duration are
    // set to 0, so that an earlier animated setting does not remain in the view.
    const int animated = zoptions ? zoptions->ReadBool("GAME", "animatedWindows", 1) : 1;
    auto effects = [animated](zCViewFX* view, std::uint32_t mode, float duration) {
        if (!view) return;
        view->ModeOpen = view->ModeClose = animated ? mode : 0;
        view->DurationOpen = view->DurationClose = animated ? duration : 0.0f;
    };
    effects(DlgStatus, 2, 1.0f);
    effects(DlgChoice, 1, 500.0f);
    effects(DlgTrade, 1, 1.0f);
    if (DlgChoice) {
        zCViewDraw& screen = zCViewDraw::GetScreen();
        const int width = screen.anx(800);
        const int height = screen.any(600) / 4;
        // Centres the view near x 4100 and sets it on the lower edge of the 8192 unit screen. A
        // width of 4096 and a height of 1500 give x = 4100 - 2048 = 2052 and y = 8192 - 1500 =
        // 6692.
        DlgChoice->SetVirtualSize(zCPosition(width, height));
        DlgChoice->SetVirtualPosition(zCPosition(4100 - width / 2, 8192 - height));
    }
    if (DlgTrade) DlgTrade->UpdateViewSettings();
}

// ---- the dialogue's start and step -----------------------------------------------------------

void oCInformationManager::SetNpc(oCNpc* npc) {
    LastMethod = "SetNpc";
    // A running dialogue is not replaced: the call does nothing and the new character is ignored
    // until OnTermination has set IsDone.
    if (!IsDone) return;
    oCNpc* hero = ogame ? ogame->GetSelfPlayerVob() : oCNpc::player;
    // held while the dialogue runs, so that a character freed meanwhile is never read
    if (npc) npc->AddRef();
    if (hero) hero->AddRef();
    // The old partners are released only after the new ones were referenced. If one of them is the
    // same character again, its count cannot drop to zero in between.
    if (Npc) Npc->Release();
    if (Player) Player->Release();
    Npc = npc;
    Player = hero;
    if (Player) {
        // closing the inventory frees the hero's movement: it comes first
        Player->CloseInventory();
        Player->SetMovLock(1);
    }
    // Resets what the last dialogue left. ImportantCurrent at 0 matters most: it makes the first
    // step in important mode count the infos anew instead of going on with an old ImportantMax.
    Info = nullptr;
    IsDone = IsWaitingForEnd = IsWaitingForScript = IsWaitingForOpen = IsWaitingForClose = false;
    IsWaitingForSelection = MustOpen = false;
    IndexBye = -1;
    ImportantCurrent = 0;
    Mode = INFO_MGR_MODE_IMPORTANT;
    DlgChoice->Activate(0);
    CameraStart();
    if (ogame) ogame->SetShowPlayerStatus(0);
    zERR_MESSAGE(5, 0, "U: INF: Dialogue with " + (Npc ? Npc->GetName(0) : zSTRING("nobody")) + " started");
    OnImportantBegin();
}

bool oCInformationManager::PartnersGone() const {
    // our own reference is the last one, or the character has left the world
    auto gone = [](oCNpc* npc) { return !npc || npc->GetRefCtr() <= 1 || !npc->GetHomeWorld(); };
    return gone(Npc) || gone(Player);
}

// One step handles the first condition that applies and returns. The order is script wait, close
// wait, opening, open wait, end, selection, and only with no flag left the action of the current
// mode. Since the script and close waits come before the end, a requested end lets queued speech
// finish first.
void oCInformationManager::Update() {
    LastMethod = "Update";
    if (!Npc || !Player || IsDone) return;
    if (PartnersGone()) {
        // a partner that left can no longer answer: end at once, nothing is waited for
        Abort();
        return;
    }
    // Lock and camera time are renewed on every step, because other code that runs during the
    // dialogue, such as closing the inventory, may free the hero's movement.
    Player->SetMovLock(1);
    CameraRefresh();
    const bool choiceModes = Mode == INFO_MGR_MODE_INFO || Mode == INFO_MGR_MODE_CHOICE;
    // InfoWaitForEnd only clears the flag; the work that follows starts on the next step at the
    // earliest.
    if (IsWaitingForScript) {
        InfoWaitForEnd();
        return;
    }
    // The view's answer is taken over only after it has closed. For example, a picked info runs
    // its script with the list already off the screen.
    if (IsWaitingForClose) {
        if (choiceModes)
            IsWaitingForClose = !DlgChoice->IsClosed;
        else if (Mode == INFO_MGR_MODE_TRADE)
            IsWaitingForClose = !DlgTrade->IsClosed;
        return;
    }
    // MustOpen is a request set by the begin methods. It is served here, after the script wait, so
    // a list collected while the character still speaks does not appear before the speech is over.
    if (!IsWaitingForEnd && MustOpen) {
        if (choiceModes)
            DlgChoice->StartSelection();
        else if (Mode == INFO_MGR_MODE_TRADE)
            DlgTrade->StartSelection();
        IsWaitingForOpen = true;
        MustOpen = false;
        return;
    }
    if (IsWaitingForOpen) {
        // The choice view takes no input while it opens, so a key pressed too early cannot pick an
        // entry.
        DlgChoice->Activate(0);
        if (IsWaitingForEnd) {
            // an end request cut the opening short: the view never reports open
            IsWaitingForOpen = false;
            return;
        }
        if (choiceModes)
            IsWaitingForOpen = !DlgChoice->IsOpen;
        else if (Mode == INFO_MGR_MODE_TRADE)
            IsWaitingForOpen = false;
        if (!IsWaitingForOpen) {
            DlgChoice->Activate(1);
            IsWaitingForSelection = true;
        }
        return;
    }
    // Reached only when no script, close or open wait is left, so the partners are released after
    // their queues have run empty.
    if (IsWaitingForEnd) {
        OnTermination();
        return;
    }
    if (IsWaitingForSelection) {
        if (choiceModes) {
            IsWaitingForSelection = !DlgChoice->HasFinished();
        } else if (Mode == INFO_MGR_MODE_TRADE) {
            DlgTrade->Update();
            IsWaitingForSelection = !DlgTrade->HasFinished();
            // OnTradeEnd puts the mode back to the info list and requests its opening, which then
            // follows the close wait set below.
            if (!IsWaitingForSelection) OnTradeEnd();
        }
        if (!IsWaitingForSelection) {
            DlgChoice->Activate(0);
            IsWaitingForClose = true;
        }
        return;
    }
    // Nothing is pending here. In the two choice modes this means that a selection was made and
    // its view has closed, so ChoiceSelected holds the entry to act on.
    switch (Mode) {
    case INFO_MGR_MODE_IMPORTANT:
        // ImportantCurrent is 0 only before the first count; ProcessNextImportant raises it on
        // each call.
        if (ImportantCurrent <= 0)
            ProcessImportant();
        else
            ProcessNextImportant();
        break;
    case INFO_MGR_MODE_INFO: OnInfo(DlgChoice->ChoiceSelected); break;
    case INFO_MGR_MODE_CHOICE: OnChoice(DlgChoice->ChoiceSelected); break;
    default: break;
    }
}

void oCInformationManager::InfoWaitForEnd() {
    LastMethod = "InfoWaitForEnd";
    // Both queues have to be idle in the same step, since the lines of a conversation may be
    // spread over the hero's queue and the character's.
    if (Idle(Npc) && Idle(Player)) IsWaitingForScript = false;
}

void oCInformationManager::Exit() {
    LastMethod = "Exit";
    // Only a request: the partners, the lock and the camera stay as they are until a later Update
    // reaches OnTermination.
    OnExit();
}

void oCInformationManager::Abort() {
    // Cleared even when no dialogue runs, because OnTermination leaves Info pointing to the last
    // info, which may be freed together with the session.
    Info = nullptr;
    if (IsDone) return;
    // Both ending steps run back to back, so none of the waits in Update come between them.
    OnExit();
    OnTermination();
}

// ---- important infos ---------------------------------------------------------------------------

void oCInformationManager::OnImportantBegin() {
    LastMethod = "OnImportantBegin";
    Mode = INFO_MGR_MODE_IMPORTANT;
    // Queues that are still busy from before the dialogue have to run empty before the first info
    // is looked up.
    IsWaitingForScript = true;
}

void oCInformationManager::ProcessImportant() {
    LastMethod = "ProcessImportant";
    IsWaitingForScript = false;
    ImportantCurrent = 0;
    oCInfoManager* infos = S_GetInfoManager();
    // Counted once per dialogue. CollectInfos uses the number later to tell whether important
    // infos were available at the start.
    ImportantMax = infos ? infos->GetInfoCountImportant(Player, Npc) : 0;
    ProcessNextImportant();
}

void oCInformationManager::ProcessNextImportant() {
    LastMethod = "ProcessNextImportant";
    // With an ImportantMax of 2, the calls at 0 and 1 only look up an info, and the call at 2
    // hands over to the info list first. With 0 the hand-over happens in the very first call.
    if (ImportantCurrent >= ImportantMax) OnImportantEnd();
    oCInfoManager* infos = S_GetInfoManager();
    Info = infos ? infos->GetInfoImportant(Player, Npc, ImportantCurrent) : nullptr;
    ++ImportantCurrent;
    if (Info) OnInfo(Info);
}

void oCInformationManager::OnImportantEnd() {
    LastMethod = "OnImportantEnd";
    OnInfoBegin();
}

// ---- the info list -----------------------------------------------------------------------------

void oCInformationManager::OnInfoBegin() {
    LastMethod = "OnInfoBegin";
    Mode = INFO_MGR_MODE_INFO;
    // Set before CollectInfos because that may find nothing to show and call OnExit, which takes
    // the request back.
    MustOpen = true;
    CollectInfos();
}

void oCInformationManager::CollectInfos() {
    LastMethod = "CollectInfos";
    if (!Npc) return;
    DlgChoice->RemoveAllChoices();
    oCInfoManager* infos = S_GetInfoManager();
    // one walk over the infos, each condition asked once
    const std::vector<oCInfo*> shown =
        infos ? infos->GetInfosUnimportant(Player, Npc) : std::vector<oCInfo*>();
    // The entries keep the order of the walk, and OnInfo(int) finds the picked info by its
    // position in that order.
    for (oCInfo* info : shown)
        DlgChoice->AddChoice(info->GetText());
    // With nothing left to ask, a dialogue that had important infos ends by itself. Otherwise a
    // lone ending entry is added at position 0, so the hero gets a list he can close.
    if (shown.empty()) {
        if (ImportantMax > 0) {
            OnExit();
        } else {
            DlgChoice->AddChoice(zSTRING("ENDE."));
            IndexBye = 0;
        }
    }
}

void oCInformationManager::OnInfo(int position) {
    LastMethod = "OnInfo";
    // IndexBye is the ending entry's position, or -1 while there is none. In that state a selected
    // position of -1 also ends the dialogue.
    if (position == IndexBye) {
        OnExit();
        return;
    }
    oCInfoManager* infos = S_GetInfoManager();
    oCInfo* info = infos ? infos->GetInfoUnimportant(Player, Npc, position) : nullptr;
    if (!info) return;
    OnInfo(info);
    // Has to follow OnInfo(info), which sets the info or choice mode; OnTradeBegin then replaces
    // it, so the trade screen opens instead of the list.
    if (info->pd.trade) OnTradeBegin();
}

void oCInformationManager::OnInfo(oCInfo* info) {
    LastMethod = "OnInfo2";
    if (!info) return;
    // The lookup that found the info may have left other characters bound.
    BindSelfOther(Npc, Player);
    // The condition is asked again just before the information runs, as scripts may have changed
    // the state since the list was collected.
    if (info->InfoConditions()) {
        info->Info();
        IsWaitingForScript = true;
    }
    // Checked after Info() because the information function is what adds choices. An info without
    // choices leads back to the list, unless it is important: then the mode stays and Update goes
    // on with the next important info.
    if (info->listChoices.GetNumInList() > 0) {
        Info = info;
        OnChoiceBegin();
    } else if (info->pd.important == 0) {
        OnInfoBegin();
    }
}

// ---- choices and trade -------------------------------------------------------------------------

void oCInformationManager::OnChoiceBegin() {
    LastMethod = "OnChoiceBegin";
    // Opens the choices that are left or goes back to the info list when there are none. With two
    // choices, picking one reopens the view with the other; picking that one ends the choices,
    // unless its function has added new ones.
    if (CollectChoices(Info)) {
        Mode = INFO_MGR_MODE_CHOICE;
        MustOpen = true;
    } else {
        OnChoiceEnd();
    }
}

int oCInformationManager::CollectChoices(oCInfo* info) {
    LastMethod = "CollectChoices";
    if (!info || info->listChoices.GetNumInList() == 0) return 0;
    DlgChoice->RemoveAllChoices();
    for (int i = 0; i < info->listChoices.GetNumInList(); ++i)
        DlgChoice->AddChoice(info->listChoices.Get(i)->Text);
    return 1;
}

void oCInformationManager::OnChoice(int position) {
    LastMethod = "OnChoice";
    if (!Info) return;
    // The position matches the entry because CollectChoices filled the view in the order of
    // listChoices. One outside the list runs nothing, and the choices are shown again.
    if (position >= 0 && position < Info->listChoices.GetNumInList()) OnChoice(Info->listChoices.Get(position));
    OnChoiceBegin();
}

void oCInformationManager::OnChoice(oCInfoChoice* choice) {
    LastMethod = "OnChoice2";
    if (!choice || !Info) return;
    // Read before the removal, since the list owns the choice and it may be gone afterwards.
    const int function = choice->Function;
    // Removed before the function runs, so that a choice of the same text added by the function
    // stays in the list.
    Info->RemoveChoice(choice->Text);
    BindSelfOther(Npc, Player);
    if (function >= 0) parser.CallFunc(function);
    IsWaitingForScript = true;
}

void oCInformationManager::OnChoiceEnd() {
    LastMethod = "OnChoiceEnd";
    OnInfoBegin();
}

void oCInformationManager::OnInfoEnd() {
    LastMethod = "OnInfoEnd";
    Mode = INFO_MGR_MODE_TRADE;
    OnExit();
}

void oCInformationManager::OnTradeBegin() {
    LastMethod = "OnTradeBegin";
    Mode = INFO_MGR_MODE_TRADE;
    MustOpen = true;
    // Each partner is set as the other's trade partner, which OnTradeEnd undoes on both sides. The
    // character is shown on the left and the hero on the right.
    if (Npc) Npc->SetTradeNpc(Player);
    if (Player) Player->SetTradeNpc(Npc);
    DlgTrade->SetNpcLeft(Npc);
    DlgTrade->SetNpcRight(Player);
}

void oCInformationManager::OnTradeEnd() {
    LastMethod = "OnTradeEnd";
    if (Npc) Npc->SetTradeNpc(nullptr);
    if (Player) Player->SetTradeNpc(nullptr);
    OnInfoBegin();
}

// ---- ending ------------------------------------------------------------------------------------

void oCInformationManager::OnExit() {
    LastMethod = "OnExit";
    // Both views are stopped whatever the mode, so the caller need not know which one is open.
    DlgChoice->StopSelection();
    DlgTrade->StopSelection();
    MustOpen = false;
    IsWaitingForEnd = true;
}

// Gives back what SetNpc took: status bars, camera, movement and references. Everything that still
// uses Player or Npc has to come before their release.
void oCInformationManager::OnTermination() {
    LastMethod = "OnTermination";
    if (ogame) ogame->SetShowPlayerStatus(1);
    CameraStop();
    if (Player) {
        Player->SetMovLock(0);
        // A hero who is using a mob is sent one state down, for example from 1 to 0. The change
        // goes through the mob's event manager as a message.
        if (auto* mob = dynamic_cast<oCMobInter*>(Player->GetInteractMob())) {
            const int state = mob->GetState();
            auto* msg = new oCMobMsg(oCMobMsg::EV_STARTSTATECHANGE, Player, state, state - 1);
            mob->GetEM()->OnMessage(msg, Player);
        }
    }
    if (DlgTrade) {
        // The trade view outlives the dialogue and must not keep pointers to characters that are
        // released below.
        DlgTrade->SetNpcLeft(nullptr);
        DlgTrade->SetNpcRight(nullptr);
    }
    zERR_MESSAGE(5, 0, "U: INF: Dialogue with " + (Npc ? Npc->GetName(0) : zSTRING("nobody")) + " ended");
    if (Npc) Npc->Release();
    if (Player) Player->Release();
    Player = Npc = nullptr;
    IsWaitingForEnd = false;
    ImportantCurrent = 0;
    // From here on SetNpc accepts a new dialogue and Update returns at once.
    IsDone = true;
}

// ---- camera ------------------------------------------------------------------------------------

void oCInformationManager::CameraStart() {
    LastMethod = "CameraStart";
    if (zCAICamera* cam = CameraAI()) {
        // The largest float keeps the dialogue camera from running out by itself; CameraStop is
        // what ends it. The hero is the first target and the character the second.
        cam->SetDialogCamDuration(FLT_MAX);
        zCArray<zCVob*> targets;
        targets.InsertEnd(Player);
        targets.InsertEnd(Npc);
        cam->SetMode(zSTRING("CAMMODDIALOG"), targets);
    }
    oCNpc::s_bEnabledDialogCamStop = 0;
}

void oCInformationManager::CameraStop() {
    LastMethod = "CameraStop";
    // Set back even without a camera, since CameraStart clears it in that case too.
    oCNpc::s_bEnabledDialogCamStop = 1;
    if (zCAICamera* cam = CameraAI()) cam->SetMode(zSTRING("CAMMODNORMAL"), zCArray<zCVob*>());
}

void oCInformationManager::CameraRefresh() {
    LastMethod = "CameraRefresh";
    if (zCAICamera* cam = CameraAI()) cam->SetDialogCamDuration(FLT_MAX);
}

// ---- status display ----------------------------------------------------------------------------

void oCInformationManager::ToggleStatus() {
    s_statusShown = !s_statusShown;
    if (s_statusShown) {
        // The list is filled only when the display is switched on, so it shows the values of that
        // moment and does not follow the dialogue.
        PrintStatus();
        DlgStatus->StartSelection();
        if (Player) Player->SetMovLock(1);
    } else {
        DlgStatus->StopSelection();
        if (Player) Player->SetMovLock(0);
    }
}

void oCInformationManager::PrintStatus() {
    LastMethod = "PrintStatus";
    DlgStatus->RemoveAllChoices();
    auto label = [](const char* text) {
        zSTRING s = text;
        // Pads each label to 23 characters so that the values start in one column.
        s.Align(zSTR_LEFT, 23, ' ');
        return s;
    };
    auto flag = [&](const char* text, bool on) { DlgStatus->AddChoice(label(text) + (on ? "TRUE" : "FALSE")); };
    flag("IsDone:", IsDone);
    flag("IsWaitingForEnd:", IsWaitingForEnd);
    flag("IsWaitingForScript:", IsWaitingForScript);
    flag("IsWaitingForOpen:", IsWaitingForOpen);
    flag("IsWaitingForClose:", IsWaitingForClose);
    flag("IsWaitingForSelection:", IsWaitingForSelection);
    flag("MustOpen:", MustOpen);
    DlgStatus->AddChoice(label("Mode:") + ModeName(Mode));
    DlgStatus->AddChoice(label("IndexBye:") + zSTRING(IndexBye));
    DlgStatus->AddChoice(label("ImportantCurrent:") + zSTRING(ImportantCurrent));
    DlgStatus->AddChoice(label("ImportantMax:") + zSTRING(ImportantMax));
    if (Npc) DlgStatus->AddChoice("Npc:\t\t\t\t\t " + Npc->GetName(0));
    if (Player) DlgStatus->AddChoice("Player:\t\t\t\t " + Player->GetName(0));
    if (Info) DlgStatus->AddChoice("Info:\t\t\t\t\t " + Info->GetText());
    DlgStatus->AddChoice("Last Method:\t\t\t " + LastMethod);
}
