// Script source files and their tree files.
#include "engine/script/zParser_File.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"

#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Texts beyond this size cannot carry their positions in symbols (24 bits).
constexpr long kMaxSourceSize = (1L << 24) - 1;

// The year goes out through WriteUInt, then six 16-bit values with the low byte first, so month 12
// becomes the bytes 12 and 0. The sixth value is a constant 0. ReadDate relies on exactly this
// layout, so the two must change together.
void WriteDate(zCParByteWriter& out, const zDATE& d) {
    out.WriteUInt(d.year);
    const std::uint16_t w[6] = {d.month, d.day, d.hour, d.minute, d.second, 0};
    for (std::uint16_t v : w) {
        out.WriteByte(static_cast<std::uint8_t>(v));
        out.WriteByte(static_cast<std::uint8_t>(v >> 8));
    }
}

// When the second read fails, d may already hold the new year, so the date counts only after a
// true result.
bool ReadDate(zCParByteReader& in, zDATE& d) {
    std::uint8_t b[12];
    if (!in.ReadUInt(d.year) || !in.ReadBytes(b, sizeof b)) return false;
    std::uint16_t w[6];
    for (int k = 0; k < 6; ++k)
        w[k] = static_cast<std::uint16_t>(b[2 * k] | b[2 * k + 1] << 8);
    d.month = w[0];
    d.day = w[1];
    d.hour = w[2];
    d.minute = w[3];
    d.second = w[4];
    d.unused = 0;
    return true;
}

// LoadTree accepts a node only with one of these codes. A new node code has to be added here as
// well, or tree files holding it are reported as damaged. Code 10 is a gap in the operator range 0
// to 22.
bool IsNodeToken(int t) {
    return (t >= 0 && t <= 22 && t != 10) || (t >= 30 && t <= 33) || t == 51 || t == 52 || t == 60 ||
           t == 61 || t == 67 || t == 68 || (t >= 70 && t <= 76) || t == 90 || t == 91 || t == 92 ||
           t == 93 || t == 96 || t == 97 || t == 98;
}

// A text the tree file's line records give back unchanged.
bool FitsLine(const zSTRING& s) {
    // A line feed would end the record early. A carriage return is refused only as the last
    // character; one in the middle passes.
    std::string_view v = s.View();
    return v.find('\n') == std::string_view::npos && (v.empty() || v.back() != '\r');
}

// Besides the name, only constant strings have their values checked, element by element. An
// element count of 0 still checks element 0.
bool SymbolFitsLines(zCPar_Symbol* sym) {
    if (!FitsLine(sym->name)) return false;
    if (sym->GetType() != zPAR_TYPE_STRING || !sym->HasFlag(zPAR_FLAG_CONST)) return true;
    for (int k = 0; k < (sym->GetEle() > 1 ? sym->GetEle() : 1); ++k) {
        zSTRING v;
        sym->GetValue(v, k);
        if (!FitsLine(v)) return false;
    }
    return true;
}

// Takes its argument by value, so the caller's string keeps its case.
zSTRING Upper(zSTRING s) {
    s.Upper();
    return s;
}

} // namespace

zCPar_File::~zCPar_File() {
    Dispose();
    DeleteTree();
}

// Clearing the pointer makes a second call harmless and lets GetEndAddress answer null. Addresses
// handed out before this call are dangling afterwards.
void zCPar_File::Dispose() {
    delete[] text;
    text = nullptr;
    textSize = 0;
}

// Handing in the tree that is already held keeps it; deleting it first would leave a dangling
// pointer.
void zCPar_File::SetTree(zCPar_TreeNode* t) {
    if (t != tree) DeleteTree();
    tree = t;
}

void zCPar_File::DeleteTree() {
    delete tree;
    tree = nullptr;
}

// The caller has to delete the result, since the destructor no longer sees it.
zCPar_TreeNode* zCPar_File::ReleaseTree() {
    zCPar_TreeNode* t = tree;
    tree = nullptr;
    return t;
}

namespace {
// A date as two keys that compare in time order: year and month, then day to second.
struct tDateKey {
    // The keys sort correctly while month, hour, minute and second stay below 256. Day 1 at
    // 23:59:59 gives 18299707, less than 33554432 for day 2 at 00:00:00.
    std::uint64_t yearMonth, dayToSecond;
};
tDateKey KeyOf(const zDATE& d) {
    return {static_cast<std::uint64_t>(d.year) * 256 + d.month,
            static_cast<std::uint64_t>(d.day) << 24 | d.hour << 16 | d.minute << 8 | d.second};
}
} // namespace

bool zCPar_File::IsExactDate(const zDATE& a, const zDATE& b) {
    const tDateKey ka = KeyOf(a), kb = KeyOf(b);
    return ka.yearMonth == kb.yearMonth && ka.dayToSecond == kb.dayToSecond;
}

// Strictly newer: two equal dates give false in either order.
bool zCPar_File::IsNewerDate(const zDATE& a, const zDATE& b) {
    const tDateKey ka = KeyOf(a), kb = KeyOf(b);
    return ka.yearMonth > kb.yearMonth || (ka.yearMonth == kb.yearMonth && ka.dayToSecond > kb.dayToSecond);
}

// With the scripts directory C:\Game\Scripts, the source C:\Game\Scripts\AI\Foo.d gets
// C:\Game\Scripts\_work\AI\Foo.d.tre. A source elsewhere keeps its full path without colons and
// leading separators, so D:\Mods\Foo.d ends up as _work\D\Mods\Foo.d.tre.
zSTRING zCPar_File::TreeFileName(const zSTRING& sourceName) {
    zSTRING base = zoptions ? zoptions->GetDirString(DIR_SCRIPTS) : zSTRING();
    base = base.IsEmpty() ? zFILE::GetCurrentDirectory() : zFILE::MakeFullPath(base);
    // The closing separator matters for the prefix test below: without it, a directory Scripts2
    // would count as lying inside Scripts.
    if (base.IsEmpty() || (base[base.Length() - 1] != '\\' && base[base.Length() - 1] != '/')) base += "\\";
    zSTRING full = zFILE::MakeFullPath(sourceName);
    zSTRING rel;
    if (Upper(full).View().substr(0, static_cast<std::size_t>(base.Length())) == Upper(base).View()) {
        rel = full.Copied(static_cast<unsigned>(base.Length()));
    } else {
        for (char c : full.View())
            if (c != ':' && !(rel.IsEmpty() && (c == '\\' || c == '/'))) rel += c;
    }
    return base + "_work\\" + rel + ".tre";
}

int zCPar_File::Load(const zSTRING& name, zCPar_SymbolTable& table, zDATE& sourceDate) {
    std::unique_ptr<zFILE> opened = zCParFileIO::Create(name);
    // Returning here leaves the previous name, text and tree untouched; they are dropped only once
    // the new file is open.
    if (!opened || opened->Open(false) != zFILE_OK) return kMissing;
    zFILE& file = *opened;
    DeleteTree();
    Dispose();
    fileName = name;
    m_treeError.Clear();
    zFILE_STATS stats;
    if (file.GetStats(stats) == zFILE_OK) sourceDate = stats.modifyDate;

    if (treeLoadEnabled) {
        // A result of 0 falls through to reading the source. A damaged tree file ends the load
        // instead, with the reason in m_treeError.
        int r = LoadTree(stats, table);
        if (r == 1) return kTreeLoaded;
        if (r < 0) return kBadTree;
    }

    const long size = file.Size();
    if (size < 0 || size > kMaxSourceSize) {
        m_treeError = "File " + name + " is too large (at most 16 MB).";
        return kUnreadable;
    }
    text = new (std::nothrow) char[static_cast<std::size_t>(size) + 1];
    if (!text) {
        m_treeError = "File " + name + " does not fit into memory.";
        return kUnreadable;
    }
    // The size includes the zero byte: a file of 5 characters gives 6, and GetEndAddress then
    // points at the zero. An empty file still gets a one-byte text.
    textSize = static_cast<int>(size) + 1;
    if (size > 0 && file.Read(text, size) != size) {
        Dispose();
        m_treeError = "File " + name + " could not be read.";
        return kUnreadable;
    }
    text[size] = '\0';
    file.Close();
    return kText;
}

bool zCPar_File::SaveTree(int count, zCPar_Symbol* first, const zDATE& sourceDate) {
    std::vector<zCPar_Symbol*> syms;
    // The chain may end before count symbols are found; the number written below is the number
    // collected.
    for (zCPar_Symbol* s = first; s && static_cast<int>(syms.size()) < count; s = s->GetNext())
        syms.push_back(s);

    zCParByteWriter out;
    WriteDate(out, sourceDate);
    out.WriteByte(zCParser::GetVersion());
    out.WriteInt(labelCount);
    out.WriteInt(static_cast<std::int32_t>(syms.size()));
    for (zCPar_Symbol* s : syms) {
        // Everything is gathered in memory first, so giving up here or in the tree loop happens
        // before WriteAll is called.
        if (!SymbolFitsLines(s)) return false; // a line feed in a text cannot be stored
        s->Save(out);
        zCPar_Symbol* parent = s->GetParent();
        out.WriteInt(parent ? 1 : 0);
        // The parent is stored by name, and LoadTree looks that name up in the symbol table of the
        // later run.
        if (parent) out.WriteLine(parent->name);
    }
    // pre-order: the node, its left tree, its right tree, then its next chain
    std::vector<const zCPar_TreeNode*> pending;
    if (tree) pending.push_back(tree);
    while (!pending.empty()) {
        const zCPar_TreeNode* n = pending.back();
        pending.pop_back();
        if (!FitsLine(n->name)) return false;
        out.WriteInt(n->name.IsEmpty() ? 0 : 1);
        if (!n->name.IsEmpty()) out.WriteLine(n->name);
        out.WriteByte(n->token);
        out.WriteInt(n->value);
        out.WriteInt(n->type);
        out.WriteInt(n->left ? 1 : 0);
        out.WriteInt(n->right ? 1 : 0);
        out.WriteInt(n->next ? 1 : 0);
        // The stack returns the last entry first, so pushing next, right, left writes the left
        // tree first. LoadTree pushes its slots in the same order.
        if (n->next) pending.push_back(n->next);
        if (n->right) pending.push_back(n->right);
        if (n->left) pending.push_back(n->left);
    }
    // LoadTree makes the same directory change before it builds the name, so both arrive at the
    // same path.
    zCParFileIO::ChangeDir(DIR_SCRIPTS);
    return zCParFileIO::WriteAll(TreeFileName(fileName), out.Bytes());
}

int zCPar_File::LoadTree(const zFILE_STATS& stats, zCPar_SymbolTable& table) {
    zCParFileIO::ChangeDir(DIR_SCRIPTS);
    const zSTRING treeName = TreeFileName(fileName);
    std::vector<std::uint8_t> bytes;
    if (!zCParFileIO::ReadAll(treeName, bytes)) return 0;
    zCParByteReader in(bytes.data(), bytes.size());
    auto damaged = [&](const char* why) {
        m_treeError = "Parse tree " + treeName + " of " + fileName + " is damaged (" + why +
                      "); delete it to parse the source.";
        return -1;
    };

    zDATE date;
    std::uint8_t version = 0;
    if (!ReadDate(in, date) || !in.ReadByte(version)) return damaged("header");
    // Checked before the rest is interpreted: a tree file of another date or parser version is
    // merely out of date, not damaged.
    if (!IsExactDate(date, stats.modifyDate) || version != zCParser::GetVersion()) return 0;

    std::int32_t labels = 0, count = 0;
    if (!in.ReadInt(labels) || labels < 0 || labels > (1 << 24)) return damaged("label count");
    // Bounds the reserve below by the file's real size: with 3600 bytes left, at most 100 symbols
    // are believed.
    if (!in.ReadInt(count) || count < 0 || static_cast<std::size_t>(count) > in.Remaining() / 36)
        return damaged("symbol count");

    struct Entry {
        std::unique_ptr<zCPar_Symbol> sym;
        zSTRING parent;
        bool hasParent;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Entry e{std::make_unique<zCPar_Symbol>(), zSTRING(), false};
        std::int32_t flag = 0;
        if (!e.sym->Load(in) || !in.ReadInt(flag) || (flag != 0 && flag != 1)) return damaged("symbol");
        if (e.sym->GetEle() > 4095) return damaged("symbol");
        e.hasParent = flag == 1;
        if (e.hasParent && !in.ReadLine(e.parent)) return damaged("symbol");
        entries.push_back(std::move(e));
    }

    // nodes arrive in pre-order; each pending slot takes the next record
    struct Slot {
        // The address of the pointer to fill: root, or the left, right or next member of a node
        // already built. Depth grows along left and right only, so a long next chain does not
        // reach the limit.
        zCPar_TreeNode** at;
        int depth;
    };
    zCPar_TreeNode* root = nullptr;
    std::vector<Slot> pending;
    // A file that ends after its symbols has no tree, and root stays null.
    if (in.Remaining() > 0) pending.push_back({&root, 0});
    while (!pending.empty()) {
        Slot slot = pending.back();
        pending.pop_back();
        std::int32_t named = 0, value = 0, type = 0, hasL = 0, hasR = 0, hasN = 0;
        std::uint8_t token = 0;
        zSTRING name;
        bool ok = in.ReadInt(named) && (named == 0 || named == 1) && (!named || in.ReadLine(name)) &&
                  in.ReadByte(token) && in.ReadInt(value) && in.ReadInt(type) && in.ReadInt(hasL) &&
                  in.ReadInt(hasR) && in.ReadInt(hasN);
        // Nodes are attached to root as soon as they are built, so deleting root also frees a
        // half-read tree.
        if (!ok || !IsNodeToken(token) || slot.depth > zCParser::kMaxExprNodes) {
            delete root;
            return damaged("tree");
        }
        // These nodes carry a label number in value; with 3 labels, only 0 to 2 are accepted.
        if ((token == zPAR_NODE_JUMP || token == zPAR_NODE_JUMPF || token == zPAR_NODE_LABEL) &&
            (value < 0 || value >= labels)) {
            delete root;
            return damaged("label");
        }
        auto* node = new zCPar_TreeNode(token, name, value);
        node->type = type;
        *slot.at = node;
        if (hasN) pending.push_back({&node->next, slot.depth});
        if (hasR) pending.push_back({&node->right, slot.depth + 1});
        if (hasL) pending.push_back({&node->left, slot.depth + 1});
    }
    if (in.Remaining() != 0 || in.Failed()) {
        delete root;
        return damaged("trailing bytes");
    }

    // a name that exists already, or a parent that does not, means the other files changed:
    // the source is parsed again and reports what is wrong
    std::unordered_set<std::string> names;
    // A parent must be in the table or have been seen in this file, because the next loop looks it
    // up while inserting in file order.
    for (const Entry& e : entries) {
        std::string n = e.sym->name.ToStdString();
        if (table.IsIn(e.sym->name) || !names.insert(n).second ||
            (e.hasParent && !table.IsIn(e.parent) && !names.count(e.parent.ToStdString()))) {
            delete root;
            return 0;
        }
    }
    // No check follows from here on, so the table receives either none of the file's symbols or
    // all of them. The release ends the entry's ownership.
    for (Entry& e : entries) {
        zCPar_Symbol* sym = e.sym.release();
        if (e.hasParent) sym->SetParent(table.GetSymbol(e.parent));
        table.Insert(sym);
        sym->SetFileNr(fileNr);
    }
    SetTree(root);
    labelCount = labels;
    return 1;
}
