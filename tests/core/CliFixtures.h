#pragma once

#include "archive/ArchiveStore.h"
#include "cli/CliCommands.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrendel {

// Small archives for the command-line tool's tests, built as stores or byte
// by byte.
namespace clifixtures {

// A name field of exactly the bytes given, NUL-filled.
inline NameField field(const std::string& bytes)
{
    NameField f{};
    bytes.copy(f.data(), f.size());
    return f;
}

// A store built table by table, as the reader would leave it: MAIN first.
struct StoreBuilder {
    std::unique_ptr<ArchiveStore> store = std::make_unique<ArchiveStore>();
    StoreBuilder() { store->setUpEmpty(); }
    StoreBuilder& table(const NameField& name)
    {
        store->addTable(name);
        return *this;
    }
    StoreBuilder& key(const NameField& name, const std::string& text)
    {
        store->addKey(store->tableCount(), name, text);
        return *this;
    }
};

inline std::string le16(unsigned value)
{
    return {char(value & 0xFF), char(value >> 8)};
}

inline std::string le32(std::int32_t value)
{
    const auto u = std::uint32_t(value);
    return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

// An archive that the editor would not have written but the reader accepts:
// directory size 18 (two tables, skipped by 18 bytes of junk); MAIN's key K
// with the units A, 0x0142, 0x0100, C (read as A B NUL C) and a spare unit
// that makes its text data 12 bytes, so 2 alignment bytes follow; XTRA with
// key directory size 18 (two keys) whose texts lie out of order: A at 2, B at
// 0 with the unit 0x8041 (read as A B). Its texts start at bytes 54 and 116.
inline std::string oddArchive()
{
    using namespace std::string_literals;
    std::string bytes = "TABL" + le32(18) + std::string(18, '\x7F');
    bytes += "TKEY" + le32(12) + le32(0) + "K\0      "s + "TDAT" + le32(12);
    bytes += le16(0x41) + le16(0x142) + le16(0x100) + le16(0x43) + le16(0) + le16(0x7777);
    bytes += std::string(2, '\0'); // alignment
    bytes += "XTRA\0   "s + "TKEY" + le32(18) + le32(2) + "A\0      "s + le32(0) + "B\0      "s;
    bytes += "TDAT" + le32(6);
    bytes += le16(0x8041) + le16(0x42) + le16(0);
    return bytes;
}

// What one run of the command-line tool, driven without a process, gave.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun runTool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = runCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace clifixtures

} // namespace tavrendel
