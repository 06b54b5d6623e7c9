// The console object, its command list, key handling and line editing, evaluation with the
// built-in commands, word-by-word completion, focus and display.
#include "engine/ui/zConsole.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"

#include <algorithm>
#include <cctype>

// Defined before zcon: its constructor enters it into the list.
zCList<zCConsole> zCConsole::active_consoles;
// HandleEvent sends keys to the console named here, not to the object it is called on, so
// SetFocus, RemoveFocus, CloseView and the destructor must keep it current.
zCConsole* zCConsole::cur_console = nullptr;
zCConsole zcon;

namespace {

// Control values the line editor takes as keys.
enum : int {
    KEY_ESCAPE = 0x01,
    KEY_BACKSLASH = 0x2B, // "RAUTE" on German layouts
    KEY_F2 = 0x3C,
    KEY_PAGEUP = 0xC9,
    KEY_PAGEDOWN = 0xD1,
    KEY_INSERT = 0xD2,
    KEY_DELETE = 0xD3,
    KEY_LSHIFT = 0x2A,
    KEY_RSHIFT = 0x36,
    KEY_RALT = 0xB8,
    CHAR_BACKSPACE = 8,
    CHAR_ENTER = 13,
};

const zSTRING kBlank(" ");

// Words count from 1; AutoCompletion takes an empty result as the end of the line.
zSTRING Word(const zSTRING& s, int n) {
    return s.PickWord(static_cast<unsigned>(n), kBlank, zSTRING(zSTR_SKIP));
}

} // namespace

// ---- entries ---------------------------------------------------------------------------------

zCConDat::zCConDat(const zSTRING& n, const zSTRING& h, int completeWord)
    : hint(h), name(n), type(completeWord) {
    // FindEntry and AutoCompletion compare against upper-case text, so the name has to be stored
    // that way.
    name.Upper();
}

// isVar keeps AutoCompletion from reading type as a word number: a float variable has type 1,
// which on a command would mean "the parser completes word 1".
zCConDat::zCConDat(const zSTRING& n, const zSTRING& h, int t, void* a, int d)
    : hint(h), name(n), type(t), adr(a), dim(d), isVar(1) {
    name.Upper();
}

// ---- construction ------------------------------------------------------------------------------

zCConsole::zCConsole() {
    active_consoles.Insert(this);
    // This entry only feeds the help list and the completion; Evaluate recognises the command text
    // itself.
    list.InsertLast(new zCConDat("SAVE INFOFILE", "save infofile with current console-commands"));
    Register("help", "list commands on spy");
}

// The height stays 0 until Show works it out from the number of entries.
zCConsole::zCConsole(int x, int y, const zSTRING& title)
    : id(title), px(x), py(y), lx(4000), ly(0), dynsize(1) {
    active_consoles.Insert(this);
}

zCConsole::~zCConsole() {
    // The focus goes on while this console is still in active_consoles; HandOverFocus skips it
    // there.
    if (IsVisible()) CloseView();
    if (cur_console == this) cur_console = nullptr;
    SetEnableHandleEvent(0);
    DeleteView();
    // The link to the next entry lies inside the entry, so each one leaves the list before it is
    // deleted.
    while (zCConDat* e = list.GetFirst()) {
        list.Remove(e);
        delete e;
    }
    active_consoles.Remove(this);
}

void zCConsole::DeleteView() {
    if (!view) return;
    if (view->onDesk) CloseView();
    delete view;
    view = nullptr;
}

void zCConsole::Register(const zSTRING& command, const zSTRING& help, int completeWord) {
    list.InsertLast(new zCConDat(command, help, completeWord));
}

void zCConsole::AddEvalFunc(zTConsoleEvalFunc func) {
    if (!func) return;
    // start-ups may run twice (a second game start): a function is kept once
    for (int i = 0; i < numEvalFuncs; ++i)
        if (evalfunc[i] == func) return;
    if (numEvalFuncs >= kMaxEvalFuncs) {
        zerr.Warning("U:CON: too many evaluation functions (at most " + zSTRING(kMaxEvalFuncs) +
                     "), one ignored on console \"" + id + "\"");
        return;
    }
    evalfunc[numEvalFuncs++] = func;
}

void zCConsole::SetPos(int x, int y) {
    px = x;
    py = y;
}

// With dynsize off, Evaluate prints replies into the view's print window; with it on, Update draws
// lastResult above the input line.
void zCConsole::SetDim(int x, int y) {
    lx = x;
    ly = y;
    dynsize = 0;
}

// Has no effect before the first Show or after DeleteView, as the flags are not kept for a later
// view.
void zCConsole::SetFlags(int flags) {
    if (view) view->Setflags(flags);
}

// Needs an upper-case name; among duplicates the one registered first is found.
zCConDat* zCConsole::FindEntry(const zSTRING& name) const {
    for (zCConDat* e = list.GetFirst(); e; e = e->next)
        if (e->name == name) return e;
    return nullptr;
}

// ---- keys and the line editor ------------------------------------------------------------------

int zCConsole::HandleEvent(int key) {
    zCConsole* con = cur_console;
    if (!con) return 0;
    // Tested before the translation into a character, so that a key such as backslash edits
    // instead of typing.
    switch (key) {
    case KEY_ESCAPE:
    case KEY_BACKSLASH:
    case KEY_F2:
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
    case KEY_INSERT:
    case KEY_DELETE:
        con->AddChar(key, 1);
        return 1;
    default:
        break;
    }
    int shift = 0, ralt = 0;
    if (zinput) {
        // Either shift key is passed on as the left one.
        if (zinput->KeyPressed(KEY_LSHIFT) || zinput->KeyPressed(KEY_RSHIFT)) shift = KEY_LSHIFT;
        if (zinput->KeyPressed(KEY_RALT)) ralt = KEY_RALT;
    }
    const int c = GetCharFromDIK(key, shift, ralt);
    if (c == CHAR_BACKSPACE || c == CHAR_ENTER) {
        con->AddChar(c, 1);
        return 1;
    }
    // Other control values are left unconsumed; the accepted range fits the single char that
    // AddChar appends.
    if (c >= 32 && c <= 255) {
        con->AddChar(c, 0);
        return 1;
    }
    return 0;
}

// isKey is needed because the codes overlap: 0x2B is KEY_BACKSLASH as a key but '+' as a
// character, 0x3C is KEY_F2 or '<'.
void zCConsole::AddChar(int c, int isKey) {
    const int lines = history.GetNumInList();
    if (!isKey) {
        if (c == ' ' && instr.IsEmpty()) return;
        // One past the newest history line, so the next KEY_INSERT brings back the newest.
        historyPos = lines;
        // If "h" was completed to "help ", completedAhead holds "elp ". Typing "e" then only
        // shortens it to "lp " and leaves instr alone; a different character is appended after the
        // completed text.
        if (!completedAhead.IsEmpty() &&
            std::toupper(static_cast<unsigned char>(completedAhead[0])) == std::toupper(c)) {
            completedAhead.Delete(0, 1);
            ShowInput();
            return;
        }
        instr += static_cast<char>(c);
        completedAhead.Clear();
        // AutoCompletion rewrites instr in place, so the typed length is kept to tell which part
        // was added.
        const zSTRING typed = instr;
        if (autoComplete && AutoCompletion(instr) && instr.Length() > typed.Length())
            completedAhead = zSTRING(std::string(instr.View().substr(typed.Length())).c_str());
        ShowInput();
        return;
    }
    // An editing key may change or replace the line, after which the text completed ahead would no
    // longer fit it.
    completedAhead.Clear();
    switch (c) {
    case KEY_ESCAPE:
    case KEY_BACKSLASH:
    case KEY_F2:
        if (IsVisible()) CloseView();
        // After closing by key, assignments are reported again only once SetChangedFunc has been
        // called anew.
        changedfunc = nullptr;
        return;
    case CHAR_BACKSPACE:
        // Without the test, an empty line would turn Length() - 1 into a huge unsigned position.
        if (!instr.IsEmpty()) instr.Delete(static_cast<unsigned>(instr.Length() - 1), 1);
        historyPos = lines;
        break;
    case CHAR_ENTER: {
        zSTRING line = instr;
        line.Upper();
        // Evaluate returns 0 only for an empty line, so a command that no function knows is also
        // cleared and put into the history.
        if (Evaluate(line)) {
            if (editMode) Update();
            if (!line.IsEmpty()) history.InsertEnd(line);
            instr.Clear();
        }
        historyPos = history.GetNumInList();
        break;
    }
    case KEY_PAGEUP:
    case KEY_PAGEDOWN: {
        skip += c == KEY_PAGEUP ? -1 : 1;
        // With 30 entries and showmax 24, skip runs from 0 to 6; with 24 or fewer it stays 0.
        const int most = std::max(0, list.GetNum() - showmax);
        skip = std::clamp(skip, 0, most);
        Update();
        break;
    }
    case KEY_INSERT:
        // With three lines kept, historyPos goes 3, 2, 1, 0 and then stays on the oldest. Lines
        // are stored in upper case, hence the Lower.
        if (lines > 0 && historyPos > 0) {
            --historyPos;
            instr = history[historyPos];
            instr.Lower();
        }
        break;
    case KEY_DELETE:
        instr.Clear();
        historyPos = lines;
        break;
    default:
        break;
    }
    ShowInput();
}

void zCConsole::ShowInput() {
    if (!view) return;
    zSTRING line = ": " + instr;
    // The cursor mark shows only in the console that has the focus.
    if (cur_console == this) line += "|";
    view->Print(0, 8191 - view->FontY(), line);
}

// ---- evaluation --------------------------------------------------------------------------------

int zCConsole::Evaluate(const zSTRING& command) {
    lastResult.Clear();
    if (command.IsEmpty()) return 0;
    // In edit mode an assignment to a variable goes before every command.
    if (editMode && EvaluateVars(command)) return 1;
    // Without an evaluation function even the built-in commands do nothing, though the result is
    // still 1.
    if (numEvalFuncs > 0) {
        zSTRING reply;
        // Matches anywhere in the line, but only in upper case: AddChar converts the input, other
        // callers must do so themselves.
        if (command.Search("SAVE INFOFILE") >= 0) {
            reply = SaveInfoFile("Readme_Console.txt") ? "File saved (DIR_CONFIG : Readme_Console.txt)"
                                                       : "File not saved (DIR_CONFIG : Readme_Console.txt)";
        } else if (command == "HELP" || command == "HELP ") {
            // The form with a trailing blank is accepted because completion ends each word with
            // one. The reply stays empty here.
            ShowHelp();
        } else {
            // The first function to return nonzero ends the search; all of them are handed the
            // same reply string.
            for (int i = 0; i < numEvalFuncs; ++i)
                if (evalfunc[i](command, reply)) break;
        }
        if (!reply.IsEmpty()) {
            if (!dynsize && view) view->Printwin(reply + "\n");
            lastResult = reply;
        }
    }
    return 1;
}

void zCConsole::ShowHelp() {
    zerr.Report(zERR_TYPE_INFO, 0, "U:CON: console commands:", 0);
    for (zCConDat* e = list.GetFirst(); e; e = e->next) {
        zerr.Report(zERR_TYPE_INFO, 0, "U:CON: " + e->name + "   : " + e->hint, 0);
        // the player reads the list where he asked for it
        if (view) view->Printwin(e->name + "   : " + e->hint);
    }
}

bool zCConsole::SaveInfoFile(const zSTRING& fileName) {
    if (zoptions) zoptions->ChangeDir(DIR_SYSTEM);
    std::string text;
    for (zCConDat* e = list.GetFirst(); e; e = e->next) {
        text += e->name.ToStdString();
        // Lines the colons up at column 24 for tabs of 8: "HELP" (4 letters) gets 3 tabs, "SAVE
        // INFOFILE" (13) gets 2, names of 24 or more get none.
        const int tabs = 3 - e->name.Length() / 8;
        if (tabs > 0) text.append(static_cast<std::size_t>(tabs), '\t');
        text += ": ";
        text += e->hint.ToStdString();
        text += "\n";
    }
    const bool ok = zFILE::WriteReplacing(fileName, text.data(), text.size());
    if (!ok) zerr.Warning("U:CON: could not write " + fileName);
    return ok;
}

// ---- completion ----------------------------------------------------------------------------------

int zCConsole::AutoCompletion(zSTRING& line) {
    // Pass n of the loop settles word n. The line is written only on success, so a failed or
    // ambiguous completion leaves it as typed.
    zSTRING typed = line;
    typed.Upper();
    zSTRING completed;
    zCConDat* matched = nullptr;
    int words = 0;
    for (int n = 1;; ++n) {
        const zSTRING word = Word(typed, n);
        if (word.IsEmpty()) break;
        zSTRING candidate;
        zCConDat* candidateEntry = nullptr;
        for (zCConDat* e = list.GetFirst(); e; e = e->next) {
            // Earlier words must equal the entry's in full: "sa in" does not reach "SAVE
            // INFOFILE", because "SA" is not "SAVE".
            bool same = true;
            for (int k = 1; k < n && same; ++k)
                same = Word(e->name, k) == Word(typed, k);
            if (!same) continue;
            // A command registered with completeWord 2 has its second word completed by the script
            // parser, whose result is returned at once without looking at further entries.
            if (!editMode && !e->isVar && e->type == n && parser) {
                zSTRING w = word;
                const int result = parser->AutoCompletion(w);
                if (result) {
                    w.Lower();
                    line = completed + w + " ";
                }
                return result;
            }
            const zSTRING own = Word(e->name, n);
            // The typed word must be a prefix. Several entries that share the same word, such as
            // two starting with "SAVE", do not count as ambiguous.
            if (own.Search(word) != 0 || own == candidate) continue;
            if (candidateEntry) return 0; // two different words fit: ambiguous
            candidate = own;
            candidateEntry = e;
        }
        if (!candidateEntry) return 0;
        candidate.Lower();
        completed += candidate + " ";
        matched = candidateEntry;
        ++words;
    }
    if (!words) return 0;
    line = completed;
    // A single variable is ready for its value to be typed; an array gets no "= ".
    if (editMode && matched && matched->dim == 1) line += "= ";
    return 1;
}

// ---- focus and display ---------------------------------------------------------------------------

void zCConsole::SetFocus() {
    if (cur_console && cur_console != this) cur_console->SetEnableHandleEvent(0);
    cur_console = this;
    SetEnableHandleEvent(1);
    SetHandleEventTop();
}

void zCConsole::RemoveFocus() {
    // Takes the focus from whichever console holds it, even when that is not this one.
    if (cur_console) cur_console->SetEnableHandleEvent(0);
    cur_console = nullptr;
    HandOverFocus();
}

void zCConsole::HandOverFocus() {
    // Starts behind the list head, which carries no console; the newest visible console wins.
    for (zCList<zCConsole>* c = active_consoles.next; c; c = c->next) {
        zCConsole* other = c->data;
        if (other == this || !other->IsVisible()) continue;
        other->SetFocus();
        other->Update();
        return;
    }
    if (this != &zcon && zcon.IsVisible()) {
        zcon.SetFocus();
        zcon.Update();
    }
}

void zCConsole::CloseView() {
    // a console in the background gives away no focus but its own
    if (cur_console == this || !cur_console) {
        if (cur_console) cur_console->SetEnableHandleEvent(0);
        cur_console = nullptr;
        if (view && view->parent) view->parent->RemoveItem(view);
        HandOverFocus();
        return;
    }
    // Another console has the focus and keeps it, so cur_console is left alone.
    SetEnableHandleEvent(0);
    if (view && view->parent) view->parent->RemoveItem(view);
}

void zCConsole::Show() {
    showmax = std::min(list.GetNum(), 24);
    skip = 0;
    if (!view) {
        const int fh = screen ? screen->FontY() : 0;
        if (dynsize) {
            // The 3 extra lines hold title, last reply and input. With a font height of 400 only
            // 20 lines fit, so showmax drops from 24 to 17 and ly becomes 8000. The test on fh
            // avoids a division by zero without a screen.
            if (fh > 0 && 8192 / fh < showmax + 3) showmax = std::max(0, 8192 / fh - 3);
            ly = fh * (showmax + 3);
        } else {
            if (lx < 0) lx = 4000;
            if (ly < 0) ly = 2000;
        }
        // Position and size are read only when the view is made; a hidden view comes back as it
        // was.
        view = new zCView(px, py, px + lx, py + ly, VIEW_ITEM);
        if (screen) screen->InsertItem(view);
        view->InsertBack(zSTRING("CONSOLE.TGA"));
        view->ClrFlags(zVIEWFLAG_CENTERED_LINES);
        view->SetTransparency(150);
        view->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    } else if (!view->onDesk && screen) {
        screen->InsertItem(view);
    }
    SetFocus();
    // Leaves the bottom line free for the input.
    view->DefPrintwin(0, 0, 8191, 8191 - view->FontY());
    Update();
}

void zCConsole::Hide() {
    if (IsVisible()) CloseView();
}

void zCConsole::Toggle() {
    if (!IsVisible())
        Show();
    else
        Hide();
}

int zCConsole::IsVisible() const {
    return view && view->onDesk ? 1 : 0;
}

// Print window lines stay, so replies and help survive a redraw. The view must exist; Update
// checks that.
void zCConsole::DeleteFixedTexts() {
    for (zCList<zCViewText>* c = view->textList.next; c;) {
        zCViewText* line = c->data;
        // Moves on first, since Remove takes the current node out of the list.
        c = c->next;
        if (line->inPrintWin) continue;
        view->textList.Remove(line);
        delete line;
    }
}

void zCConsole::Update() {
    // A console without entries draws nothing, not even its input line.
    if (!view || list.GetNum() == 0) return;
    DeleteFixedTexts();
    const int fh = view->FontY();
    int y = 0;
    if (!id.IsEmpty()) {
        view->PrintCX(0, id);
        y = fh;
    }
    UpdateVarLines(y);
    if (dynsize) view->Print(0, 8191 - 2 * fh, lastResult);
    ShowInput();
}
