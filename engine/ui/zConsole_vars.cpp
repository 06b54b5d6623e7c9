// Console variables: their lines in the window, assignment, array expansion and the instance
// editor over a script class's members.
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zview.h"

#include <cstdio>
#include <cstdlib>

namespace {

const zSTRING kSkip(zSTR_SKIP);

// Reads the current value through e.adr, so the caller must have ruled out a null address, as
// UpdateVarLines does.
zSTRING ValueText(const zCConDat& e) {
    switch (e.type) {
    case zCON_TYPE_INT:
        return zSTRING(*static_cast<const int*>(e.adr));
    case zCON_TYPE_FLOAT: {
        // Nine significant digits are enough to tell any two floats apart, at the price of showing
        // 0.1f as 0.100000001.
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*static_cast<const float*>(e.adr)));
        return zSTRING(buf);
    }
    case zCON_TYPE_STRING:
        return *static_cast<const zSTRING*>(e.adr);
    // Here adr is the address of a pointer to the string, one level deeper than for a plain
    // string; a null pointer shows as empty text.
    case zCON_TYPE_STRINGREF: {
        const zSTRING* ref = *static_cast<zSTRING* const*>(e.adr);
        return ref ? *ref : zSTRING();
    }
    default:
        return zSTRING();
    }
}

// Byte distance of two elements of a variable.
std::size_t ElementSize(int type) {
    switch (type) {
    case zCON_TYPE_INT:
        return sizeof(int);
    case zCON_TYPE_FLOAT:
        return sizeof(float);
    case zCON_TYPE_STRING:
        return sizeof(zSTRING);
    default:
        return 0; // string references: every element addresses the first
    }
}

} // namespace

// The entry works on the variable in place: lines are read and assignments written through the
// address, so the variable must outlive its entry.
void zCConsole::InsertVar(const zSTRING& description, const zSTRING& name, int type, void* address,
                          int count) {
    editMode = 1;
    list.InsertLast(new zCConDat(name, description, type, address, count));
}

// Scrolling counts entries, not lines: the first skip entries are passed over even if one has no
// address, while further down an entry without an address takes no line and does not count towards
// showmax.
void zCConsole::UpdateVarLines(int y) {
    const int fh = view->FontY();
    int skipped = 0, shown = 0;
    for (zCConDat* e = list.GetFirst(); e && shown < showmax; e = e->next) {
        if (skipped < skip) {
            ++skipped;
            continue;
        }
        if (!e->adr) continue;
        if (!e->hint.IsEmpty()) {
            view->Print(0, y, e->hint);
            view->Print(4000, y, e->name);
        } else {
            view->Print(0, y, e->name);
        }
        // An array shows its element count instead of a value, so five elements print as ":  (5)";
        // ExpandArray gives them lines of their own.
        if (e->dim < 2)
            view->Print(6000, y, ":  " + ValueText(*e));
        else
            view->Print(6000, y, ":  (" + zSTRING(e->dim) + ")");
        y += fh;
        ++shown;
    }
}

// Handles "name = value". The name is matched in upper case, and an unknown name, an entry without
// an address or a line without a separate = leaves everything unchanged.
void zCConsole::Eval(const zSTRING& line) {
    if (line.IsEmpty()) return;
    zSTRING first = line.PickWord(1, " ", kSkip);
    first.Upper();
    zCConDat* e = FindEntry(first);
    if (!e || !e->adr) return;
    const zSTRING seps(" =");
    zSTRING value;
    for (unsigned n = 2;; ++n) {
        const zSTRING w = line.PickWord(n, seps, kSkip);
        if (w.IsEmpty()) return;
        if (w != "=") continue;
        // Strings take the whole rest of the line after the first =, less leading spaces, so "NAME
        // =  two words" stores "two words". Numbers take just the next word.
        if (e->type == zCON_TYPE_STRING || e->type == zCON_TYPE_STRINGREF) {
            const int eq = line.Search("=");
            value = line.Copied(static_cast<unsigned>(eq + 1));
            int lead = 0;
            while (lead < value.Length() && value[static_cast<std::size_t>(lead)] == ' ')
                ++lead;
            value.Delete(0, static_cast<unsigned long>(lead));
        } else {
            value = line.PickWord(n + 1, seps, kSkip);
        }
        break;
    }
    // Text that does not start with a number becomes 0 through atol and atof, and "12abc" becomes
    // 12.
    switch (e->type) {
    case zCON_TYPE_INT:
        *static_cast<int*>(e->adr) = static_cast<int>(std::atol(value.ToChar()));
        break;
    case zCON_TYPE_FLOAT:
        *static_cast<float*>(e->adr) = static_cast<float>(std::atof(value.ToChar()));
        break;
    case zCON_TYPE_STRING:
        *static_cast<zSTRING*>(e->adr) = value;
        break;
    // The string behind the reference is changed, not the reference itself; with a null reference
    // there is nothing to write to.
    case zCON_TYPE_STRINGREF:
        if (zSTRING* ref = *static_cast<zSTRING**>(e->adr)) *ref = value;
        break;
    default:
        return;
    }
    // Called after the store, so the callback can already read the new value.
    if (changedfunc) changedfunc(e->name);
}

// Returns 1 when the command was used up as an assignment or an array expansion. A plain variable
// named without an = gives 0, as does an entry that is no variable.
int zCConsole::EvaluateVars(const zSTRING& command) {
    zSTRING first = command.PickWord(1, " ", kSkip);
    first.Upper();
    zCConDat* e = FindEntry(first);
    if (!e || !e->isVar) return 0;
    if (command.Search("=") > 0 && e->dim == 1) {
        Eval(command);
        return 1;
    }
    // Naming an array is enough to expand it, even if the command holds an =; single elements are
    // assigned once they have their own lines.
    if (e->dim > 1) {
        ExpandArray(e);
        return 1;
    }
    return 0;
}

// Replaces all variable entries by one entry per element, named by its index, so that "3 = 7" can
// then address element 3. Entries that are not variables stay.
void zCConsole::ExpandArray(zCConDat* array) {
    // Type, count and address are copied first because the loop below deletes the entry they come
    // from.
    const int type = array->type;
    const int dim = array->dim;
    char* base = static_cast<char*>(array->adr);
    for (zCConDat* e = list.GetFirst(); e;) {
        // Fetched before the entry is removed and deleted, as its next pointer is gone afterwards.
        zCConDat* next = e->next;
        if (e->isVar) {
            list.Remove(e);
            delete e; // array among them
        }
        e = next;
    }
    dynsize = 1;
    lx = 4000;
    ly = 0;
    // With 4-byte ints, element 3 lies at base + 12. A step of 0 gives all string reference lines
    // the same address.
    const std::size_t step = ElementSize(type);
    for (int j = 0; j < dim; ++j)
        list.InsertLast(
            new zCConDat(zSTRING(j), zSTRING(), type, base + step * static_cast<std::size_t>(j), 1));
    // the window is made anew so that its height fits the element lines
    DeleteView();
    Show();
}

int zCConsole::EditInstance(const zSTRING& instanceName, void* address) {
    if (!parser) return 0;
    zSTRING name = instanceName;
    name.Upper();
    return EditInstance(parser->GetIndex(name), address);
}

// The checks come before any console state is touched, so a refused call returns 0 and leaves the
// console as it was. The lines then address the object's own memory, which means edits act at once
// and the object must outlive them.
int zCConsole::EditInstance(int symbolIndex, void* address) {
    if (!address || !parser) return 0;
    zCPar_Symbol* inst = parser->GetSymbol(symbolIndex);
    if (!inst || inst->GetType() != zPAR_TYPE_INSTANCE) return 0;
    const int classIndex = parser->GetBaseClass(inst);
    zCPar_Symbol* cls = parser->GetSymbol(classIndex);
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return 0;
    dynsize = 1;
    lx = 4000;
    ly = 0;
    id = inst->name + "(" + cls->name + ")";
    // Kept for EditFunc, which passes both to the parser on SAVE.
    instanceIndex = symbolIndex;
    instanceAddress = address;
    // the members lie where the parser lays the class over a native object, not at the
    // object's own start
    char* const block = zCPar_Symbol::GetOverlayAdr(address, cls);
    // The members are the symbols that directly follow the class: a class at index 100 with three
    // members has them at 101 to 103.
    for (int i = 1; i <= cls->GetEle(); ++i) {
        zCPar_Symbol* m = parser->GetSymbol(classIndex + i);
        if (!m) break;
        int type;
        switch (m->GetType()) {
        case zPAR_TYPE_FLOAT:
            type = zCON_TYPE_FLOAT;
            break;
        case zPAR_TYPE_INT:
            type = zCON_TYPE_INT;
            break;
        case zPAR_TYPE_STRING:
            type = zCON_TYPE_STRING;
            break;
        // Members of other types get no line.
        default:
            continue;
        }
        zSTRING name = m->name;
        // Drops the class prefix, so "CLS.HP" is listed and typed as "HP".
        const int dot = name.Search(".");
        if (dot > 0) name = name.Copied(static_cast<unsigned>(dot + 1));
        InsertVar(zSTRING(), name, type, block + m->GetOffset(), m->GetEle());
    }
    AddEvalFunc(&zCConsole::EditFunc);
    Show();
    return 1;
}

// Reacts to SAVE in any case by saving the instance noted by EditInstance. Other commands leave
// reply alone but also return 1; 0 comes back when there is no current console.
int zCConsole::EditFunc(const zSTRING& command, zSTRING& reply) {
    zCConsole* con = cur_console;
    if (!con) return 0;
    zSTRING first = command.PickWord(1, " ", kSkip);
    first.Upper();
    if (first == "SAVE") {
        // Without a parser the save counts as failed.
        const int ok = con->parser ? con->parser->SaveInstance(con->instanceIndex, con->instanceAddress) : 0;
        reply = ok ? "Saved," : "Save failed.";
    }
    return 1;
}
