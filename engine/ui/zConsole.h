#pragma once
// zCConsole: the developer console. A text window with an input line in which commands are
// typed, completed word by word and evaluated by the evaluation functions the modules add.
// Consoles with variables show and edit ints, floats and strings in memory; the instance editor
// opens such a console on a script instance. The global `zcon` exists from static start-up;
// tools make consoles of their own. At most one console (`cur_console`) has the keyboard focus.
// Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/ui/zInputCallback.h"

class zCView;
class zCParser;
class zCWorld;

// An evaluation function: the command line and the reply to fill; nonzero when it handled the
// command.
typedef int (*zTConsoleEvalFunc)(const zSTRING& command, zSTRING& reply);
// Told the (upper-case) name of a variable after an assignment changed it.
typedef void (*zTConsoleChangedFunc)(const zSTRING& name);

// Value types of variable entries.
enum zTConsoleVarType : int {
    zCON_TYPE_INT = 0,       // a 32-bit signed integer
    zCON_TYPE_FLOAT = 1,     // a 32-bit float
    zCON_TYPE_STRING = 2,    // a zSTRING
    zCON_TYPE_STRINGREF = 3, // a pointer to a zSTRING
};

// One entry of a console: a command or an editable variable.
class zCConDat {
public:
    // A command; completeWord: the word the console's parser completes (0 none).
    zCConDat(const zSTRING& name, const zSTRING& hint, int completeWord = 0);
    // A variable of dim elements at adr.
    zCConDat(const zSTRING& name, const zSTRING& hint, int type, void* adr, int dim);

    zSTRING hint;
    zSTRING name; // upper case; may hold several words
    int type = 0; // variable: zTConsoleVarType; command: the completed word number
    void* adr = nullptr;
    int dim = 0;
    int isVar = 0;
    zCConDat* next = nullptr;
};

class zCConsole : public zCInputCallback {
public:
    // The system console: the built-in "SAVE INFOFILE" and "HELP" entries, no position yet.
    zCConsole();
    // A tool console at (x, y) with a title; its height follows the shown lines.
    zCConsole(int x, int y, const zSTRING& title);
    // Gives the focus away when shown, deletes the view and the entries, leaves the list.
    virtual ~zCConsole();
    zCConsole(const zCConsole&) = delete;
    zCConsole& operator=(const zCConsole&) = delete;

    // Appends a command (name upper-cased). Duplicates stay.
    void Register(const zSTRING& command, const zSTRING& help, int completeWord = 0);
    // Appends an evaluation function; tried in the order added. A function already added is not
    // added again; beyond the 14th the call is logged and ignored.
    void AddEvalFunc(zTConsoleEvalFunc func);
    int GetNumEvalFuncs() const { return numEvalFuncs; }
    void SetChangedFunc(zTConsoleChangedFunc func) { changedfunc = func; }

    // Appends a variable of count elements at address (not owned; must outlive the console).
    void InsertVar(const zSTRING& description, const zSTRING& name, int type, void* address, int count);
    // Opens the instance editor on the instance's data (one variable per int, float and string
    // member of its class) in the object at address, the one the instance is created onto: its
    // members lie where the parser lays the class over it. 0 without a parser, on a null address
    // or a symbol that is no instance.
    int EditInstance(const zSTRING& instanceName, void* address);
    int EditInstance(int symbolIndex, void* address);
    // The instance editors' evaluation function: "SAVE" writes the focused console's instance
    // back. Handles every line while a console has the focus.
    static int EditFunc(const zSTRING& command, zSTRING& reply);
    // An assignment "NAME = value" to a variable.
    void Eval(const zSTRING& line);

    // Position and size in virtual units of the screen. SetDim also clears the dynamic height.
    void SetPos(int x, int y);
    void SetDim(int x, int y);
    void SetWorld(zCWorld* w) { world = w; }
    zCWorld* GetWorld() const { return world; }
    void SetParser(zCParser* p) { parser = p; }
    zCParser* GetParser() const { return parser; }
    void SetAutoCompletion(int on) { autoComplete = on; }
    int HasAutoCompletion() const { return autoComplete; }
    void SetFlags(int flags);

    void Show();
    void Hide();
    void Toggle();
    int IsVisible() const;
    void SetFocus();
    void RemoveFocus();

    // The key receiver: consumes the editing keys and characters while a console has the focus.
    int HandleEvent(int key) override;
    // Evaluates a line as if entered; 1 when it was not empty.
    int Evaluate(const zSTRING& command);
    // Redraws title, variable lines, the last reply (dynamic height) and the input line.
    void Update();
    // Completes the line in place word by word against the entries; 1 when a word was completed.
    int AutoCompletion(zSTRING& line);

    // Logs every entry with its help text and lists them in the window.
    void ShowHelp();
    // Writes one line per entry to the file in the system directory; true when it was written.
    bool SaveInfoFile(const zSTRING& fileName);

    // Deletes the window (removed from the screen first); call it before the screen and the
    // textures go. The next Show makes a new one.
    void DeleteView();

    const zSTRING& GetLastResult() const { return lastResult; }
    const zSTRING& GetInput() const { return instr; }
    zCView* GetView() const { return view; }
    const zList<zCConDat>& GetEntries() const { return list; }

    // All living consoles, newest first; the console with the keyboard focus (null: none).
    static zCList<zCConsole> active_consoles;
    static zCConsole* cur_console;

    static constexpr int kMaxEvalFuncs = 14;

    zSTRING id;
    zSTRING instr;
    zSTRING lastResult;
    zCArray<zSTRING> history;
    int historyPos = 0;
    int px = 0, py = 0;
    int lx = 0, ly = 0;
    int showmax = 0;
    int skip = 0;
    int dynsize = 0;
    int editMode = 0;
    int autoComplete = 1;
    // What the completion added after the last typed character: typing it on is taken as typed,
    // so that a word typed out in full is not doubled.
    zSTRING completedAhead;

private:
    // The line editor: a character (isKey 0) or a key (isKey 1).
    void AddChar(int c, int isKey);
    void ShowInput();
    // Focus hand-over after this console lost it.
    void HandOverFocus();
    // Removes the view from the screen, hands the focus over.
    void CloseView();
    // The variable forms of Evaluate; 1 when one applied.
    int EvaluateVars(const zSTRING& command);
    void ExpandArray(zCConDat* array);
    zCConDat* FindEntry(const zSTRING& name) const;
    void DeleteFixedTexts();
    // The variable lines from y on (units of the view).
    void UpdateVarLines(int y);

    zList<zCConDat> list;
    zCView* view = nullptr;
    zTConsoleEvalFunc evalfunc[kMaxEvalFuncs + 1] = {};
    int numEvalFuncs = 0;
    zTConsoleChangedFunc changedfunc = nullptr;
    zCWorld* world = nullptr;
    zCParser* parser = nullptr;
    int instanceIndex = -1;
    void* instanceAddress = nullptr;
};

// The system console.
extern zCConsole zcon;
