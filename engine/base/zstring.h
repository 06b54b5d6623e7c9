#pragma once
// zSTRING: the engine's string. 20 bytes on every platform so that script classes keep
// their layout (one string element = 20 bytes); see the static_assert below.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Part selected by the text-and-kind forms of Delete, Deleted and Copied, relative to the
// first occurrence of the text: Delete removes that part, Copied returns it.
enum zTSTR_KIND {
    zSTR_ONLY = 0,   // the occurrence itself
    zSTR_BEFORE = 1, // everything before it
    zSTR_AFTER = 2,  // everything after it
    zSTR_TO = 3,     // everything up to and including it
    zSTR_FROM = 4    // it and everything after it
};

// Align modes: where the text sits once padded to the width.
enum zTSTR_ALIGN {
    zSTR_RIGHT = 0,  // pads on the left
    zSTR_CENTER = 1, // pads on both sides (extra fill on the right)
    zSTR_LEFT = 2    // pads on the right
};

#pragma pack(push, 4)
class zSTRING {
public:
    constexpr zSTRING() noexcept : m_data(nullptr), m_len(0) {}
    zSTRING(const char* text);
    zSTRING(const char* text, std::size_t len);
    zSTRING(std::string_view text);
    zSTRING(const std::string& text);
    zSTRING(const zSTRING& other);
    zSTRING(zSTRING&& other) noexcept;
    explicit zSTRING(char c);
    zSTRING(int value);
    zSTRING(unsigned int value);
    zSTRING(long value);
    zSTRING(unsigned long value);
    zSTRING(long long value);
    zSTRING(unsigned long long value);
    // Floats print as "%.9g".
    zSTRING(float value);
    zSTRING(double value);
    // "%.Ng" with N = digits; digits outside 0..9 count as 9.
    zSTRING(double value, int digits);
    virtual ~zSTRING();

    zSTRING& operator=(const zSTRING& other);
    zSTRING& operator=(zSTRING&& other) noexcept;
    zSTRING& operator=(const char* text);
    zSTRING& operator=(char c);

    // Never null: an empty string gives "".
    const char* ToChar() const noexcept { return m_data ? m_data + kHeader : ""; }
    std::string_view View() const noexcept { return {ToChar(), m_len}; }
    std::string ToStdString() const { return std::string(ToChar(), m_len); }
    int Length() const noexcept { return static_cast<int>(m_len); }
    bool IsEmpty() const noexcept { return m_len == 0; }
    void Clear() noexcept;
    // The len bytes at text (any bytes, may lie inside this string), keeping the capacity.
    void Assign(const char* text, std::size_t len);

    // Decimal number at the start of the text (leading blanks allowed); 0 when there is none.
    long ToInt() const;
    float ToFloat() const;

    // Characters a-z / A-Z only, in place.
    zSTRING& Upper();
    zSTRING& Lower();
    zSTRING& UpperFirstLowerRest();

    // Position of the occ-th occurrence (from 1) at or after start, or -1. Case-sensitive;
    // an empty text is found at start.
    int Search(int start, const char* text, unsigned int occ = 1) const;
    int Search(int start, const zSTRING& text, unsigned int occ = 1) const;
    int Search(const char* text, unsigned int occ = 1) const { return Search(0, text, occ); }
    int Search(const zSTRING& text, unsigned int occ = 1) const { return Search(0, text, occ); }
    bool Contains(const char* text) const { return Search(0, text) >= 0; }

    // The n-th word (from 1). A skip character ends the current word and is dropped (tested
    // first); a separator that is not a skip character is a word of its own; anything else
    // belongs to a word. Empty when there are fewer words.
    zSTRING PickWord(unsigned int n, const zSTRING& separators, const zSTRING& skip) const;
    // Pointer into this string at the n-th word, or null when there are fewer words.
    const char* PickWordPos(unsigned int n, const zSTRING& separators, const zSTRING& skip) const;
    // PickWord with a skip set of one blank.
    zSTRING PickWord_Old(int n, const zSTRING& separators) const;

    // Removes n characters from pos (n = -1, or past the end: to the end).
    zSTRING& Delete(unsigned int pos, unsigned long n = static_cast<unsigned long>(-1));
    // Removes the part named by kind around the first occurrence of text; nothing when absent.
    int Delete(const zSTRING& text, zTSTR_KIND kind = zSTR_ONLY);
    zSTRING Deleted(unsigned int pos, unsigned long n = static_cast<unsigned long>(-1)) const;
    zSTRING Deleted(const zSTRING& text, zTSTR_KIND kind = zSTR_ONLY) const;
    // Part from pos of at most len characters.
    zSTRING Copied(unsigned int pos, unsigned long len = static_cast<unsigned long>(-1)) const;
    // The part named by kind around the first occurrence of text; empty when absent.
    zSTRING Copied(const zSTRING& text, zTSTR_KIND kind) const;

    // pos at or past the end (also -1) appends.
    zSTRING& Insert(unsigned int pos, const zSTRING& text);
    // Writes text over the characters from pos on, growing the string where it reaches past
    // the end; a pos past the end is padded with blanks first.
    zSTRING& Overwrite(unsigned int pos, const zSTRING& text);
    // Remove leading / trailing characters equal to c.
    zSTRING& TrimLeft(char c = ' ');
    zSTRING& TrimRight(char c = ' ');
    // Pads to width with fill; a longer text stays as it is.
    zSTRING& Align(zTSTR_ALIGN mode, int width, char fill = ' ');

    zSTRING& operator+=(const zSTRING& other);
    zSTRING& operator+=(const char* text);
    zSTRING& operator+=(char c);

    // A writable character position: reads give the character (a blank at or past the end),
    // writes past the end are dropped, so no out-of-range access can be seen by another one.
    class CharRef {
    public:
        operator char() const noexcept { return m_pos < m_str->m_len ? m_str->Buf()[m_pos] : ' '; }
        CharRef& operator=(char c) noexcept {
            if (m_pos < m_str->m_len) m_str->Buf()[m_pos] = c;
            return *this;
        }
        CharRef& operator=(const CharRef& other) noexcept { return *this = static_cast<char>(other); }

    private:
        friend class zSTRING;
        CharRef(zSTRING* str, std::size_t pos) noexcept : m_str(str), m_pos(pos) {}
        zSTRING* m_str;
        std::size_t m_pos;
    };
    CharRef operator[](std::size_t pos) noexcept { return CharRef(this, pos); }
    char operator[](std::size_t pos) const noexcept { return pos < m_len ? ToChar()[pos] : ' '; }

    friend bool operator==(const zSTRING& a, const zSTRING& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const zSTRING& a, const char* b) noexcept { return a.View() == std::string_view(b ? b : ""); }
    friend std::strong_ordering operator<=>(const zSTRING& a, const zSTRING& b) noexcept {
        return a.View().compare(b.View()) <=> 0;
    }

private:
    static constexpr std::uint32_t kHeader = 4; // capacity stored in front of the characters
    char* Buf() noexcept { return m_data + kHeader; }
    std::uint32_t Capacity() const noexcept;
    void Reserve(std::uint32_t len);
    void Append(const char* text, std::size_t len);
    void Replace(std::size_t pos, std::size_t n, const char* text, std::size_t len);

    char* m_data;       // malloc block: u32 capacity, then the characters and a 0
    std::uint32_t m_len;
};
#pragma pack(pop)

static_assert(sizeof(zSTRING) == 20, "script string elements are 20 bytes");

zSTRING operator+(const zSTRING& a, const zSTRING& b);
zSTRING operator+(const zSTRING& a, const char* b);
zSTRING operator+(const char* a, const zSTRING& b);
zSTRING operator+(const zSTRING& a, char b);
zSTRING operator+(char a, const zSTRING& b);

// A string of n blanks (none for n <= 0).
zSTRING Spaces(int n);

// The global empty string (constant-initialised, usable during static initialisation).
extern constinit const zSTRING zSTR_EMPTY;
// Standard skip set: carriage return, tab, blank.
inline constexpr const char zSTR_SKIP[] = "\r\t ";

template <> struct std::hash<zSTRING> {
    std::size_t operator()(const zSTRING& s) const noexcept { return std::hash<std::string_view>()(s.View()); }
};
