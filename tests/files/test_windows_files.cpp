#include "files/Files.h"

#include "files/FilesContract.h"
#include "support/SystemWords.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tavrendel {

using filescontract::Reason;
namespace fs = std::filesystem;

namespace {

using systemwords::words;

struct Windows {
    static std::string reason(Reason reason)
    {
        switch (reason) {
        case Reason::missing: return words(ERROR_FILE_NOT_FOUND);
        case Reason::missingFolder: return words(ERROR_PATH_NOT_FOUND);
        case Reason::folder: return "Is a directory";
        case Reason::notAFolder: return words(ERROR_PATH_NOT_FOUND);
        case Reason::notRegular: return "Not a regular file";
        }
        return {};
    }
    static bool makePipe(const std::string&) { return false; }
    // Windows keeps one bit of a mode, the read-only attribute, and a
    // read-only file is not replaced: the mode of a writable file.
    static std::vector<fs::perms> keptModes()
    {
        using enum fs::perms;
        return {owner_read | owner_write | group_read | group_write | others_read | others_write};
    }
};

} // namespace

namespace filescontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FilesContract, Windows);
} // namespace filescontract

} // namespace tavrendel
