// libFuzzer target over the import of the text form, on bytes in memory. For
// every input the import either refuses it, with a reason and the number of a
// line that the input has, or returns an archive whose export is the
// canonical text: that text imports again, exports to itself, and gives the
// same archive bytes as the input did. Read a few bytes at a time, as the
// command reads a file, the input imports the same. The code page is drawn
// from the input (FuzzPages.h). Any other outcome aborts, and libFuzzer keeps
// the input.

#include "FuzzPages.h"
#include "KeptStores.h"
#include "PropertyCheck.h"
#include "gxt/GxtFormat.h"
#include "textform/ExportFormat.h"
#include "textform/TextImport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tavrendel {

const char* const fuzzcheck::property = "import";

using fuzzcheck::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keptstores::prepare();
    return 0;
}

} // namespace tavrendel

using namespace tavrendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzzpages::usePageOf(std::string_view(reinterpret_cast<const char*>(data), size));
    size = input.size();
    auto imported = textform::importText(input);

    // Read in pieces of 3 bytes, which split sequences, line ends and the
    // byte order mark, the text imports the same. (Its own scope: a target
    // holds at most two stores at once, see KeptStores.h.)
    {
        std::size_t at = 0;
        const auto pieces = textform::importText([&](char* into, std::size_t room) -> Result<std::size_t> {
            const std::size_t n = std::min({room, std::size_t(3), size - at});
            input.copy(into, n, at);
            at += n;
            return n;
        });
        check(pieces.failure().line == imported.failure().line && pieces.error() == imported.error()
                  && pieces.ok() == imported.ok(),
              "read in pieces, the text imports otherwise: " + std::to_string(pieces.failure().line) + ": "
                  + pieces.error());
        if (imported)
            check(gxt::writeArchive(**pieces) == gxt::writeArchive(**imported),
                  "read in pieces, the text imports to other archive bytes");
    }

    if (!imported) {
        // An empty input still has its first line.
        const auto lines = std::max<std::ptrdiff_t>(1, std::count(input.begin(), input.end(), '\n') + 1);
        const int line = imported.failure().line;
        check(!imported.error().empty(), "refused without a reason at line " + std::to_string(line));
        check(line >= 1 && line <= lines,
              "refused at line " + std::to_string(line) + " of " + std::to_string(lines) + ": " + imported.error());
        return 0;
    }

    const std::string canonical = textform::exportText(**imported);
    auto again = textform::importText(canonical);
    check(again.ok(), "the export is refused at line " + std::to_string(again.failure().line) + ": " + again.error()
                          + "\n" + canonical);
    check(textform::exportText(**again) == canonical, "the export of the export differs\n" + canonical);
    check(gxt::writeArchive(**again) == gxt::writeArchive(**imported),
          "the export imports to other archive bytes\n" + canonical);
    return 0;
}
