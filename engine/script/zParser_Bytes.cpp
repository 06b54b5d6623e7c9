/*
 * Turns integers and text lines into a flat byte block and back, and moves whole blocks between
 * memory and disk. The writer only appends and the reader only moves forward, so fields must be
 * read in the order and with the types they were written. Integer reads go through the bounds
 * check in ReadBytes, while ReadLine looks for its own line feed; both set the same failure flag.
 * ReadAll and WriteAll get their file object from Create.
 */
#include "engine/script/zParser_Bytes.h"

#include "engine/base/zDisk.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

void zCParByteWriter::WriteUInt(std::uint32_t v) {
    // Shifts fix the byte order whatever the processor: 0x01020304 is stored as 04 03 02 01.
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    m_bytes.insert(m_bytes.end(), b, b + 4);
}

void zCParByteWriter::WriteBytes(const void* data, std::size_t size) {
    // Returns before data is looked at, so a null pointer is fine with size 0.
    if (size == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void zCParByteWriter::WriteLine(const zSTRING& text) {
    std::string_view v = text.View();
    std::size_t lf = v.find('\n');
    if (lf != std::string_view::npos) v = v.substr(0, lf);
    while (!v.empty() && v.back() == '\r')
        v.remove_suffix(1);
    WriteBytes(v.data(), v.size());
    WriteByte('\n');
}

bool zCParByteReader::ReadBytes(void* out, std::size_t size) {
    // Compares size with the bytes left instead of computing m_pos + size, which a huge size could
    // push out of range.
    if (m_failed || static_cast<std::size_t>(m_end - m_pos) < size) {
        m_failed = true;
        return false;
    }
    if (size) std::memcpy(out, m_pos, size);
    m_pos += size;
    return true;
}

bool zCParByteReader::ReadByte(std::uint8_t& v) {
    return ReadBytes(&v, 1);
}

bool zCParByteReader::ReadUInt(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

bool zCParByteReader::ReadInt(std::int32_t& v) {
    std::uint32_t u;
    if (!ReadUInt(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool zCParByteReader::ReadLine(zSTRING& line) {
    if (m_failed) return false;
    const void* lf = std::memchr(m_pos, '\n', static_cast<std::size_t>(m_end - m_pos));
    if (!lf) {
        m_failed = true;
        return false;
    }
    const auto* stop = static_cast<const std::uint8_t*>(lf);
    const std::uint8_t* last = stop;
    // Stops at m_pos, so a line of carriage returns alone gives an empty text.
    while (last > m_pos && last[-1] == '\r')
        --last;
    line = zSTRING(reinterpret_cast<const char*>(m_pos), static_cast<std::size_t>(last - m_pos));
    m_pos = stop + 1;
    return true;
}

std::unique_ptr<zFILE> zCParFileIO::Create(const zSTRING& path) {
    if (zfactory) return std::unique_ptr<zFILE>(zfactory->CreateZFile(path));
    return std::make_unique<zFILE_VDFS>(path);
}

bool zCParFileIO::ReadAll(const zSTRING& path, std::vector<std::uint8_t>& out) {
    out.clear();
    std::unique_ptr<zFILE> file = Create(path);
    if (!file || file->Open(false) != zFILE_OK) return false;
    long size = file->Size();
    bool ok = size >= 0;
    if (ok && size > 0) {
        out.resize(static_cast<std::size_t>(size));
        // A short read counts as a failure, and out is emptied below so that no caller sees half a
        // file. An empty file succeeds with out empty.
        ok = file->Read(out.data(), size) == size;
    }
    file->Close();
    if (!ok) out.clear();
    return ok;
}

bool zCParFileIO::WriteAll(const zSTRING& path, const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<zFILE> target = Create(path);
    if (!target) return false;
    zSTRING spelled = target->GetSpelledPath();
    target->ParentDirCreate();
    return zFILE::WriteReplacing(spelled, bytes.data(), bytes.size());
}

void zCParFileIO::ChangeDir(int optionDir) {
    if (zoptions && !zoptions->GetDirString(optionDir).IsEmpty()) zoptions->ChangeDir(optionDir);
}
