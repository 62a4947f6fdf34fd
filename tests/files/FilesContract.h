#pragma once

#include "files/Files.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavrendel {

// What files/Files.h promises, as one suite that every implementation of it
// runs. The implementation under test is the one the build links; the type
// parameter is the system's side of the test, which makes what only a
// system can make and knows the system's words:
//
//   struct Platform {
//       static std::string reason(Reason);           // the system's own words
//       static bool makePipe(const std::string&);    // false: the system has none
//       static std::vector<std::filesystem::perms> keptModes();
//   };
namespace filescontract {

namespace fs = std::filesystem;

// missingFolder: a name whose folder is not there (or no name at all), which
// Windows tells from a file that is not there and POSIX does not.
enum class Reason { missing, missingFolder, folder, notAFolder, notRegular };

inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A producer that hands over the bytes in pieces of `piece` bytes.
inline auto inPieces(const std::string& bytes, std::size_t piece)
{
    return [bytes, piece](const tavrendel::ByteSink& sink) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            if (!sink(std::string_view(bytes).substr(at, piece)))
                return false;
        }
        return true;
    };
}

template<typename Platform>
class FilesContract : public testing::Test {
protected:
    TempDir dir;
};

TYPED_TEST_SUITE_P(FilesContract);

TYPED_TEST_P(FilesContract, ReadsAWholeFileOrGivesTheSystemsReason)
{
    const std::string bytes = std::string("line\n\0\xFF", 7) + std::string(200000, 'x');
    const std::string name = this->dir.add("a.gxt", bytes);
    const Result<std::string> read = tavrendel::readFile(name);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, bytes);
    EXPECT_EQ(*tavrendel::readFile(this->dir.add("empty", "")), "");

    this->dir.add("plain", "x");
    std::vector<std::pair<std::string, Reason>> cases{
        {this->dir.file("missing.gxt"), Reason::missing},
        {this->dir.path(), Reason::folder},
        {this->dir.file("plain/a.gxt"), Reason::notAFolder},
        {"", Reason::missingFolder},
    };
    if (TypeParam::makePipe(this->dir.file("pipe")))
        cases.push_back({this->dir.file("pipe"), Reason::notRegular});
    for (const auto& [refused, reason] : cases) {
        SCOPED_TRACE(refused);
        const Result<std::string> failed = tavrendel::readFile(refused);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), TypeParam::reason(reason));
        EXPECT_EQ(failed.failure().kind, Failure::Kind::system);
        EXPECT_FALSE(tavrendel::InputFile::open(refused).ok());
    }
    EXPECT_FALSE(fs::exists(this->dir.file("missing.gxt"))) << "reading creates nothing";
}

// Reads in pieces go on where the last ended; a read at a place leaves that
// alone; readRest stops once it has passed its limit.
TYPED_TEST_P(FilesContract, AnInputFileReadsInPiecesAndAtPlaces)
{
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += char('a' + i % 26);
    const std::string name = this->dir.add("a", bytes);
    Result<tavrendel::InputFile> file = tavrendel::InputFile::open(name);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->size(), bytes.size());
    EXPECT_EQ(std::optional(file->stamp()), tavrendel::stampOf(name));

    char piece[10];
    ASSERT_EQ(*file->readFull(piece, 10), 10u);
    EXPECT_EQ(std::string(piece, 10), bytes.substr(0, 10));
    ASSERT_EQ(*file->readAt(50000, piece, 10), 10u);
    EXPECT_EQ(std::string(piece, 10), bytes.substr(50000, 10));
    ASSERT_EQ(*file->readAt(std::int64_t(bytes.size()) - 4, piece, 10), 4u);
    EXPECT_EQ(std::string(piece, 4), bytes.substr(bytes.size() - 4));
    EXPECT_EQ(*file->readAt(std::int64_t(bytes.size()) + 5, piece, 10), 0u);
    ASSERT_EQ(*file->read(piece, 10), 10u);
    EXPECT_EQ(std::string(piece, 10), bytes.substr(10, 10)) << "readAt moved the place of read";

    std::string rest = "head";
    ASSERT_TRUE(file->readRest(rest).ok());
    EXPECT_EQ(rest, "head" + bytes.substr(20));
    EXPECT_EQ(*file->read(piece, 10), 0u);

    Result<tavrendel::InputFile> again = tavrendel::InputFile::open(name);
    std::string limited;
    ASSERT_TRUE(again->readRest(limited, 1000).ok());
    EXPECT_GT(limited.size(), 1000u);
    EXPECT_EQ(limited, bytes.substr(0, limited.size()));
}

TYPED_TEST_P(FilesContract, StatusTellsWhatStandsAtAName)
{
    const std::string file = this->dir.add("a", "abc");
    const auto regular = tavrendel::statusOf(file);
    ASSERT_TRUE(regular.ok() && *regular);
    EXPECT_EQ((*regular)->kind, tavrendel::FileKind::regular);
    EXPECT_EQ((*regular)->stamp.size, 3);
    EXPECT_EQ((*regular)->stamp, tavrendel::stampOf(file));

    const auto folder = tavrendel::statusOf(this->dir.path());
    ASSERT_TRUE(folder.ok() && *folder);
    EXPECT_EQ((*folder)->kind, tavrendel::FileKind::folder);
    const auto missing = tavrendel::statusOf(this->dir.file("missing"));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(*missing);
    EXPECT_FALSE(tavrendel::stampOf(this->dir.file("missing")));
    if (TypeParam::makePipe(this->dir.file("pipe"))) {
        const auto pipe = tavrendel::statusOf(this->dir.file("pipe"));
        ASSERT_TRUE(pipe.ok() && *pipe);
        EXPECT_EQ((*pipe)->kind, tavrendel::FileKind::stream);
    }
}

// Whole new file, written as it is made; a new file for the name (its stamp
// changes, and `written` is the stamp the name then has); the old file's
// mode kept; nothing else left in the folder.
TYPED_TEST_P(FilesContract, ReplacingPutsTheWholeNewFileInPlaceAndKeepsTheMode)
{
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7);
    const std::string created = this->dir.file("new.gxt");
    ASSERT_TRUE(tavrendel::replaceFile(created, inPieces(bytes, 4096)).ok());
    EXPECT_EQ(readBytes(created), bytes);

    for (const fs::perms mode : TypeParam::keptModes()) {
        const std::string name = this->dir.add("old.gxt", std::string(500000, 'o'));
        fs::permissions(name, mode);
        const auto before = tavrendel::stampOf(name);
        tavrendel::FileStamp written;
        const Result<void> replaced = tavrendel::replaceFile(name, inPieces("short", 2), &written);
        ASSERT_TRUE(replaced.ok()) << replaced.error();
        EXPECT_EQ(readBytes(name), "short");
        EXPECT_EQ(fs::status(name).permissions(), mode);
        EXPECT_NE(tavrendel::stampOf(name), before);
        EXPECT_EQ(tavrendel::stampOf(name), written);
        fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(namesIn(this->dir.path()), (std::vector<std::string>{"new.gxt", "old.gxt"}));
}

TYPED_TEST_P(FilesContract, ReplacingThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    const TempDir& dir = this->dir;
    fs::create_directory(dir.file("real"));
    const std::string target = dir.add("real/target.gxt", "old");
    std::error_code noLinks;
    fs::create_symlink("real/target.gxt", dir.file("link.gxt"), noLinks);
    if (noLinks)
        GTEST_SKIP() << "this system makes no symbolic links here: " << noLinks.message();
    fs::create_symlink("link.gxt", dir.file("chain.gxt"));
    fs::create_symlink("real/later.gxt", dir.file("dangling.gxt"));

    ASSERT_TRUE(tavrendel::replaceFile(dir.file("chain.gxt"), "new").ok());
    EXPECT_EQ(fs::read_symlink(dir.file("chain.gxt")), "link.gxt");
    EXPECT_EQ(fs::read_symlink(dir.file("link.gxt")), "real/target.gxt");
    EXPECT_EQ(readBytes(target), "new");

    ASSERT_TRUE(tavrendel::replaceFile(dir.file("dangling.gxt"), "later").ok());
    EXPECT_EQ(fs::read_symlink(dir.file("dangling.gxt")), "real/later.gxt");
    EXPECT_EQ(readBytes(dir.file("real/later.gxt")), "later");
    EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"later.gxt", "target.gxt"}));
}

// Whatever fails, the name keeps the whole old file (or none), and the
// folder holds nothing new.
TYPED_TEST_P(FilesContract, AFailedReplacementLeavesEverythingAsItWas)
{
    const TempDir& dir = this->dir;
    const std::string old = dir.add("old.gxt", "the old file");
    const std::string big(1 << 20, 'n');
    for (const std::size_t stopAfter : {std::size_t(0), std::size_t(1), big.size() / 2}) {
        std::size_t given = 0;
        const auto stopping = [&](const tavrendel::ByteSink& sink) {
            for (; given < big.size(); given += 4096) {
                if (given >= stopAfter || !sink(std::string_view(big).substr(given, 4096)))
                    return false;
            }
            return true;
        };
        EXPECT_FALSE(tavrendel::replaceFile(old, stopping).ok());
        EXPECT_FALSE(tavrendel::replaceFile(dir.file("new.gxt"), stopping).ok());
    }
    EXPECT_EQ(readBytes(old), "the old file");

    dir.add("plain", "x");
    fs::create_directory(dir.file("folder"));
    std::vector<std::pair<std::string, Reason>> cases{
        {dir.file("missing/a.gxt"), Reason::missingFolder},
        {dir.file("plain/a.gxt"), Reason::notAFolder},
        {dir.file("folder"), Reason::folder},
    };
    if (TypeParam::makePipe(dir.file("pipe")))
        cases.push_back({dir.file("pipe"), Reason::notRegular});
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const Result<void> refused = tavrendel::replaceFile(name, "bytes");
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), TypeParam::reason(reason));
        EXPECT_EQ(refused.failure().kind, Failure::Kind::system);
    }
    std::vector<std::string> expected{"folder", "old.gxt", "plain"};
    if (fs::exists(dir.file("pipe")))
        expected.push_back("pipe");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    EXPECT_EQ(readBytes(dir.file("plain")), "x");
}

// A file in memory opens under its name, for a library to read what was
// written to it and to write what is then read back.
TYPED_TEST_P(FilesContract, AMemoryFileOpensUnderItsName)
{
    Result<tavrendel::MemoryFile> memory = tavrendel::MemoryFile::create();
    ASSERT_TRUE(memory.ok()) << memory.error();
    ASSERT_TRUE(memory->write("first, ").ok());
    ASSERT_TRUE(memory->write("second").ok());
    EXPECT_EQ(*tavrendel::readFile(memory->name()), "first, second");
    EXPECT_EQ(*memory->readAll(), "first, second");

    Result<tavrendel::MemoryFile> written = tavrendel::MemoryFile::create();
    ASSERT_TRUE(written.ok());
    {
        std::ofstream library(written->name(), std::ios::binary);
        library << "as a library writes it";
    }
    EXPECT_EQ(*written->readAll(), "as a library writes it");
    EXPECT_NE(memory->name(), written->name());

    // The file is gone when its object ends, or is given another's file,
    // not when the program does.
    const std::string first = memory->name();
    *memory = std::move(*written);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(*memory->readAll(), "as a library writes it");
    const std::string second = memory->name();
    memory = Result<tavrendel::MemoryFile>(Failure{"ended"});
    EXPECT_FALSE(fs::exists(second));
}

// A regular file, or a name with nothing behind it, is no stream: output
// replaces it. A pipe is written through as it is.
TYPED_TEST_P(FilesContract, OnlyAStreamIsWrittenThroughAsItIs)
{
    for (const std::string& name : {this->dir.add("a", "x"), this->dir.file("missing")}) {
        const auto stream = tavrendel::OutputStream::open(name);
        ASSERT_TRUE(stream.ok()) << stream.error();
        EXPECT_FALSE(*stream) << name;
    }
    EXPECT_EQ(namesIn(this->dir.path()), std::vector<std::string>{"a"});
}

REGISTER_TYPED_TEST_SUITE_P(FilesContract, ReadsAWholeFileOrGivesTheSystemsReason, AnInputFileReadsInPiecesAndAtPlaces,
                            StatusTellsWhatStandsAtAName, ReplacingPutsTheWholeNewFileInPlaceAndKeepsTheMode,
                            ReplacingThroughALinkReplacesItsTargetAndKeepsTheLink,
                            AFailedReplacementLeavesEverythingAsItWas, AMemoryFileOpensUnderItsName,
                            OnlyAStreamIsWrittenThroughAsItIs);

} // namespace filescontract

} // namespace tavrendel
