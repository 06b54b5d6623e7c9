#include "engine/base/zstring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

constinit const zSTRING zSTR_EMPTY;

namespace {

bool InSet(char c, const zSTRING& set) { return std::memchr(set.ToChar(), c, set.Length()) != nullptr; }

std::string FormatG(double value, int digits) {
    if (digits < 0 || digits > 9) digits = 9;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*g", digits, value);
    return buf;
}

} // namespace

// ---- storage ---------------------------------------------------------------------------

std::uint32_t zSTRING::Capacity() const noexcept {
    if (!m_data) return 0;
    std::uint32_t cap;
    std::memcpy(&cap, m_data, sizeof cap);
    return cap;
}

void zSTRING::Reserve(std::uint32_t len) {
    std::uint32_t cap = Capacity();
    if (len <= cap && m_data) return;
    std::uint32_t grown = std::max<std::uint32_t>({len, cap + cap / 2, 15});
    // a first block by malloc: realloc of nothing costs the allocator a detour
    char* block = static_cast<char*>(m_data ? std::realloc(m_data, kHeader + grown + 1)
                                            : std::malloc(kHeader + grown + 1));
    if (!block) throw std::bad_alloc();
    if (!m_data) block[kHeader] = 0;
    m_data = block;
    std::memcpy(m_data, &grown, sizeof grown);
}

void zSTRING::Assign(const char* text, std::size_t len) {
    if (len == 0) {
        Clear();
        return;
    }
    // text may point into this string
    if (m_data && text >= Buf() && text < Buf() + m_len) {
        std::memmove(Buf(), text, len);
    } else {
        Reserve(static_cast<std::uint32_t>(len));
        std::memcpy(Buf(), text, len);
    }
    m_len = static_cast<std::uint32_t>(len);
    Buf()[m_len] = 0;
}

void zSTRING::Replace(std::size_t pos, std::size_t n, const char* text, std::size_t len) {
    // pos <= m_len, pos + n <= m_len; text must not point into this string
    std::size_t newLen = m_len - n + len;
    if (newLen == 0) {
        Clear();
        return;
    }
    Reserve(static_cast<std::uint32_t>(newLen));
    char* b = Buf();
    std::memmove(b + pos + len, b + pos + n, m_len - pos - n);
    if (len) std::memcpy(b + pos, text, len);
    m_len = static_cast<std::uint32_t>(newLen);
    b[m_len] = 0;
}

void zSTRING::Append(const char* text, std::size_t len) {
    if (len == 0) return;
    if (m_data && text >= Buf() && text < Buf() + m_len) {
        std::string copy(text, len);
        Replace(m_len, 0, copy.data(), len);
    } else {
        Replace(m_len, 0, text, len);
    }
}

void zSTRING::Clear() noexcept {
    if (m_data) Buf()[0] = 0;
    m_len = 0;
}

// ---- construction ----------------------------------------------------------------------

zSTRING::zSTRING(const char* text) : zSTRING() {
    if (text) Assign(text, std::strlen(text));
}
zSTRING::zSTRING(const char* text, std::size_t len) : zSTRING() {
    if (text) Assign(text, len);
}
zSTRING::zSTRING(std::string_view text) : zSTRING() { Assign(text.data(), text.size()); }
zSTRING::zSTRING(const std::string& text) : zSTRING() { Assign(text.data(), text.size()); }
zSTRING::zSTRING(const zSTRING& other) : zSTRING() { Assign(other.ToChar(), other.m_len); }
zSTRING::zSTRING(zSTRING&& other) noexcept : m_data(other.m_data), m_len(other.m_len) {
    other.m_data = nullptr;
    other.m_len = 0;
}
zSTRING::zSTRING(char c) : zSTRING() { Assign(&c, 1); }
zSTRING::zSTRING(int value) : zSTRING(std::to_string(value)) {}
zSTRING::zSTRING(unsigned int value) : zSTRING(std::to_string(value)) {}
zSTRING::zSTRING(long value) : zSTRING(std::to_string(value)) {}
zSTRING::zSTRING(unsigned long value) : zSTRING(std::to_string(value)) {}
zSTRING::zSTRING(long long value) : zSTRING(std::to_string(value)) {}
zSTRING::zSTRING(unsigned long long value) : zSTRING(std::to_string(value)) {}
zSTRING::zSTRING(float value) : zSTRING(FormatG(value, 9)) {}
zSTRING::zSTRING(double value) : zSTRING(FormatG(value, 9)) {}
zSTRING::zSTRING(double value, int digits) : zSTRING(FormatG(value, digits)) {}

zSTRING::~zSTRING() { std::free(m_data); }

zSTRING& zSTRING::operator=(const zSTRING& other) {
    if (this != &other) Assign(other.ToChar(), other.m_len);
    return *this;
}
zSTRING& zSTRING::operator=(zSTRING&& other) noexcept {
    if (this != &other) {
        std::free(m_data);
        m_data = other.m_data;
        m_len = other.m_len;
        other.m_data = nullptr;
        other.m_len = 0;
    }
    return *this;
}
zSTRING& zSTRING::operator=(const char* text) {
    if (!text) Clear();
    else Assign(text, std::strlen(text));
    return *this;
}
zSTRING& zSTRING::operator=(char c) {
    Assign(&c, 1);
    return *this;
}

// ---- conversion and case ---------------------------------------------------------------

long zSTRING::ToInt() const { return std::strtol(ToChar(), nullptr, 10); }
float zSTRING::ToFloat() const { return std::strtof(ToChar(), nullptr); }

zSTRING& zSTRING::Upper() {
    for (std::uint32_t i = 0; i < m_len; ++i)
        if (Buf()[i] >= 'a' && Buf()[i] <= 'z') Buf()[i] = static_cast<char>(Buf()[i] - 'a' + 'A');
    return *this;
}
zSTRING& zSTRING::Lower() {
    for (std::uint32_t i = 0; i < m_len; ++i)
        if (Buf()[i] >= 'A' && Buf()[i] <= 'Z') Buf()[i] = static_cast<char>(Buf()[i] - 'A' + 'a');
    return *this;
}
zSTRING& zSTRING::UpperFirstLowerRest() {
    Lower();
    if (m_len && Buf()[0] >= 'a' && Buf()[0] <= 'z') Buf()[0] = static_cast<char>(Buf()[0] - 'a' + 'A');
    return *this;
}

// ---- search and words ------------------------------------------------------------------

int zSTRING::Search(int start, const char* text, unsigned int occ) const {
    if (start < 0) start = 0;
    if (static_cast<std::uint32_t>(start) > m_len) return -1;
    if (occ == 0) occ = 1;
    std::string_view hay = View();
    std::string_view needle(text ? text : "");
    std::size_t pos = static_cast<std::size_t>(start);
    for (;;) {
        std::size_t found = hay.find(needle, pos);
        if (found == std::string_view::npos) return -1;
        if (--occ == 0) return static_cast<int>(found);
        pos = found + std::max<std::size_t>(needle.size(), 1);
    }
}
int zSTRING::Search(int start, const zSTRING& text, unsigned int occ) const {
    // the needle may contain 0 bytes only through zSTRING; compare on views
    if (start < 0) start = 0;
    if (static_cast<std::uint32_t>(start) > m_len) return -1;
    if (occ == 0) occ = 1;
    std::size_t pos = static_cast<std::size_t>(start);
    for (;;) {
        std::size_t found = View().find(text.View(), pos);
        if (found == std::string_view::npos) return -1;
        if (--occ == 0) return static_cast<int>(found);
        pos = found + std::max<std::size_t>(text.m_len, 1);
    }
}

namespace {

// Calls visit(begin, length) for every word in order; stops when visit returns false.
template <class F> void ForEachWord(const zSTRING& s, const zSTRING& seps, const zSTRING& skip, F visit) {
    const char* p = s.ToChar();
    const int len = s.Length();
    int start = -1;
    for (int i = 0; i < len; ++i) {
        char c = p[i];
        bool isSkip = InSet(c, skip);
        bool isSep = !isSkip && InSet(c, seps);
        if (isSkip || isSep) {
            if (start >= 0) {
                if (!visit(start, i - start)) return;
                start = -1;
            }
            if (isSep && !visit(i, 1)) return;
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0) visit(start, len - start);
}

} // namespace

zSTRING zSTRING::PickWord(unsigned int n, const zSTRING& separators, const zSTRING& skip) const {
    zSTRING word;
    if (n == 0) return word;
    unsigned int count = 0;
    ForEachWord(*this, separators, skip, [&](int b, int l) {
        if (++count < n) return true;
        word = zSTRING(ToChar() + b, static_cast<std::size_t>(l));
        return false;
    });
    return word;
}

const char* zSTRING::PickWordPos(unsigned int n, const zSTRING& separators, const zSTRING& skip) const {
    const char* at = nullptr;
    if (n == 0) return at;
    unsigned int count = 0;
    ForEachWord(*this, separators, skip, [&](int b, int) {
        if (++count < n) return true;
        at = ToChar() + b;
        return false;
    });
    return at;
}

zSTRING zSTRING::PickWord_Old(int n, const zSTRING& separators) const {
    return n < 1 ? zSTRING() : PickWord(static_cast<unsigned int>(n), separators, zSTRING(" "));
}

// ---- delete, copy, edit ----------------------------------------------------------------

zSTRING& zSTRING::Delete(unsigned int pos, unsigned long n) {
    if (pos >= m_len || n == 0) return *this;
    std::size_t count = std::min<std::size_t>(n, m_len - pos);
    Replace(pos, count, nullptr, 0);
    return *this;
}

namespace {

// [begin, end) of the part named by kind around an occurrence at pos of length len in a
// string of length total.
void KindRange(zTSTR_KIND kind, std::size_t pos, std::size_t len, std::size_t total, std::size_t& b,
               std::size_t& e) {
    switch (kind) {
    case zSTR_BEFORE: b = 0; e = pos; break;
    case zSTR_AFTER: b = pos + len; e = total; break;
    case zSTR_TO: b = 0; e = pos + len; break;
    case zSTR_FROM: b = pos; e = total; break;
    case zSTR_ONLY:
    default: b = pos; e = pos + len; break;
    }
}

} // namespace

int zSTRING::Delete(const zSTRING& text, zTSTR_KIND kind) {
    int pos = Search(0, text);
    if (pos < 0) return 0;
    std::size_t b, e;
    KindRange(kind, static_cast<std::size_t>(pos), text.m_len, m_len, b, e);
    if (e > b) Replace(b, e - b, nullptr, 0);
    return 0;
}

zSTRING zSTRING::Deleted(unsigned int pos, unsigned long n) const {
    zSTRING copy(*this);
    copy.Delete(pos, n);
    return copy;
}

zSTRING zSTRING::Deleted(const zSTRING& text, zTSTR_KIND kind) const {
    zSTRING copy(*this);
    copy.Delete(text, kind);
    return copy;
}

zSTRING zSTRING::Copied(unsigned int pos, unsigned long len) const {
    if (pos >= m_len) return zSTRING();
    std::size_t count = std::min<std::size_t>(len, m_len - pos);
    return zSTRING(ToChar() + pos, count);
}

zSTRING zSTRING::Copied(const zSTRING& text, zTSTR_KIND kind) const {
    int pos = Search(0, text);
    if (pos < 0) return zSTRING();
    std::size_t b, e;
    KindRange(kind, static_cast<std::size_t>(pos), text.m_len, m_len, b, e);
    return zSTRING(ToChar() + b, e - b);
}

zSTRING& zSTRING::Insert(unsigned int pos, const zSTRING& text) {
    if (text.IsEmpty()) return *this;
    if (pos > m_len) pos = m_len;
    if (&text == this) {
        zSTRING copy(text);
        Replace(pos, 0, copy.ToChar(), copy.m_len);
    } else {
        Replace(pos, 0, text.ToChar(), text.m_len);
    }
    return *this;
}

zSTRING& zSTRING::Overwrite(unsigned int pos, const zSTRING& text) {
    if (text.IsEmpty()) return *this;
    zSTRING copy(text);
    if (pos > m_len) Append(std::string(pos - m_len, ' ').data(), pos - m_len);
    std::size_t over = std::min<std::size_t>(copy.m_len, m_len - pos);
    Replace(pos, over, copy.ToChar(), copy.m_len);
    return *this;
}

zSTRING& zSTRING::TrimLeft(char c) {
    std::uint32_t i = 0;
    while (i < m_len && Buf()[i] == c) ++i;
    if (i) Replace(0, i, nullptr, 0);
    return *this;
}

zSTRING& zSTRING::TrimRight(char c) {
    std::uint32_t n = m_len;
    while (n > 0 && Buf()[n - 1] == c) --n;
    if (n != m_len) Replace(n, m_len - n, nullptr, 0);
    return *this;
}

zSTRING& zSTRING::Align(zTSTR_ALIGN mode, int width, char fill) {
    if (width <= Length()) return *this;
    std::size_t pad = static_cast<std::size_t>(width) - m_len;
    std::string left, right;
    switch (mode) {
    case zSTR_RIGHT: left.assign(pad, fill); break;
    case zSTR_CENTER:
        left.assign(pad / 2, fill);
        right.assign(pad - pad / 2, fill);
        break;
    case zSTR_LEFT:
    default: right.assign(pad, fill); break;
    }
    Replace(0, 0, left.data(), left.size());
    Append(right.data(), right.size());
    return *this;
}

zSTRING& zSTRING::operator+=(const zSTRING& other) {
    Append(other.ToChar(), other.m_len);
    return *this;
}
zSTRING& zSTRING::operator+=(const char* text) {
    if (text) Append(text, std::strlen(text));
    return *this;
}
zSTRING& zSTRING::operator+=(char c) {
    Append(&c, 1);
    return *this;
}

// ---- free functions --------------------------------------------------------------------

zSTRING operator+(const zSTRING& a, const zSTRING& b) {
    zSTRING r(a);
    r += b;
    return r;
}
zSTRING operator+(const zSTRING& a, const char* b) {
    zSTRING r(a);
    r += b;
    return r;
}
zSTRING operator+(const char* a, const zSTRING& b) {
    zSTRING r(a);
    r += b;
    return r;
}
zSTRING operator+(const zSTRING& a, char b) {
    zSTRING r(a);
    r += b;
    return r;
}
zSTRING operator+(char a, const zSTRING& b) {
    zSTRING r(a);
    r += b;
    return r;
}

zSTRING Spaces(int n) { return n > 0 ? zSTRING(std::string(static_cast<std::size_t>(n), ' ')) : zSTRING(); }
