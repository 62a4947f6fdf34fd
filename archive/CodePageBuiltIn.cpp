#include "archive/CodePage.h"

#include "archive/CodePageListing.h"
#include "archive/CodePageTables.h"

namespace tavrendel {

// The pages known by name where there is no iconv: the tables that iconv
// gave when the program was built (CodePageTables.h).
namespace codepage {

bool isNamedPage(const std::string& name)
{
    return findBuiltInPage(name.c_str()) != nullptr;
}

Result<std::shared_ptr<const Page>> Page::fromIconv(const std::string& name)
{
    const std::string cannot = "Cannot use the code page " + name + ": ";
    const BuiltInPage* table = findBuiltInPage(name.c_str());
    if (table == nullptr)
        return Failure{cannot + "no code page of that name is built in, and no file has that name"};
    Listing listing;
    for (std::size_t b = 0; b < 256; ++b)
        if (table->characters[b] != undefinedByte)
            listing.characters[b] = table->characters[b];
    Result<std::shared_ptr<const Page>> page = make(name, listing);
    if (!page)
        return Failure{cannot + page.error()};
    return page;
}

} // namespace codepage

} // namespace tavrendel
