#pragma once
// Byte streams for the compiled script file and the per-file parse trees: little-endian
// fields written one by one into memory, read back with bounds checks, and the file seam
// that moves whole files between disk and memory.

#include "engine/base/zstring.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class zFILE;

// Appends fields to a growing byte block.
class zCParByteWriter {
public:
    void WriteByte(std::uint8_t v) { m_bytes.push_back(v); }
    void WriteInt(std::int32_t v) { WriteUInt(static_cast<std::uint32_t>(v)); }
    void WriteUInt(std::uint32_t v);
    void WriteBytes(const void* data, std::size_t size);
    // The text up to its first line feed, trailing carriage returns dropped, then one line
    // feed: exactly what ReadLine gives back.
    void WriteLine(const zSTRING& text);

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads fields from a byte block the caller keeps alive. A read past the end fails, leaves
// its output unchanged and makes every later read fail too (Failed()).
class zCParByteReader {
public:
    zCParByteReader(const std::uint8_t* data, std::size_t size) : m_pos(data), m_end(data + size) {}

    bool ReadByte(std::uint8_t& v);
    bool ReadInt(std::int32_t& v);
    bool ReadUInt(std::uint32_t& v);
    bool ReadBytes(void* out, std::size_t size);
    // Up to and including the next line feed; the line feed and trailing carriage returns
    // are removed. Fails when no line feed follows.
    bool ReadLine(zSTRING& line);

    std::size_t Remaining() const { return m_failed ? 0 : static_cast<std::size_t>(m_end - m_pos); }
    bool Failed() const { return m_failed; }

private:
    const std::uint8_t* m_pos;
    const std::uint8_t* m_end;
    bool m_failed = false;
};

// Whole-file reads and writes through the file layer (files from zfactory->CreateZFile):
// virtual names with "\\" or "/", any case, relative to the file layer's current directory;
// reads also find entries of the zip volumes. Main thread.
class zCParFileIO {
public:
    // A new, unopened file from the object factory (a plain one when there is no factory).
    static std::unique_ptr<zFILE> Create(const zSTRING& path);
    // False when the file cannot be opened or read completely; out is then empty.
    static bool ReadAll(const zSTRING& path, std::vector<std::uint8_t>& out);
    // Writes a temporary file beside path and renames it over path, so a failed write never
    // destroys an existing file; creates the directory when it is missing. False on failure.
    static bool WriteAll(const zSTRING& path, const std::vector<std::uint8_t>& bytes);
    // Makes the options' directory current (zoptions->ChangeDir) when the options define it;
    // otherwise the current directory stays.
    static void ChangeDir(int optionDir);
};
