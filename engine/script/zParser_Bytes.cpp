#include "engine/script/zParser_Bytes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

void zCParByteWriter::WriteUInt(std::uint32_t v) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    m_bytes.insert(m_bytes.end(), b, b + 4);
}

void zCParByteWriter::WriteBytes(const void* data, std::size_t size) {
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
    while (last > m_pos && last[-1] == '\r')
        --last;
    line = zSTRING(reinterpret_cast<const char*>(m_pos), static_cast<std::size_t>(last - m_pos));
    m_pos = stop + 1;
    return true;
}

namespace {

constinit zSTRING s_compiledDir;

std::string HostPath(const zSTRING& path) {
    std::string p = path.ToStdString();
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

} // namespace

bool zCParFileIO::ReadAll(const zSTRING& path, std::vector<std::uint8_t>& out) {
    out.clear();
    std::FILE* f = std::fopen(HostPath(path).c_str(), "rb");
    if (!f) return false;
    bool ok = true;
    std::uint8_t chunk[65536];
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        out.insert(out.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

bool zCParFileIO::WriteAll(const zSTRING& path, const std::vector<std::uint8_t>& bytes) {
    std::string target = HostPath(path);
    std::string temp = target + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

void zCParFileIO::SetCompiledScriptsDir(const zSTRING& dir) {
    s_compiledDir = dir;
}

const zSTRING& zCParFileIO::GetCompiledScriptsDir() {
    return s_compiledDir;
}

zSTRING zCParFileIO::CompiledPath(const zSTRING& name) {
    if (s_compiledDir.IsEmpty()) return name;
    zSTRING path = s_compiledDir;
    char last = path[static_cast<std::size_t>(path.Length() - 1)];
    if (last != '/' && last != '\\') path += "/";
    return path + name;
}
