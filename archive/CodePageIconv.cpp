#include "archive/CodePage.h"

#include "archive/CodePageListing.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace tavrendel {

// The pages known by name, from the C library's iconv, asked byte by byte.
namespace codepage {

bool isNamedPage(const std::string& name)
{
    const iconv_t probe = iconv_open("UTF-8", name.c_str());
    if (probe == iconv_t(-1))
        return false;
    iconv_close(probe);
    return true;
}

Result<std::shared_ptr<const Page>> Page::fromIconv(const std::string& name)
{
    const std::string cannot = "Cannot use the code page " + name + ": ";
    // UTF-32 in the machine's order, without a byte order mark.
    const iconv_t convert =
        iconv_open(std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", name.c_str());
    if (convert == iconv_t(-1)) {
        if (errno == EINVAL)
            return Failure{cannot + "iconv knows no code page of that name, and no file has that name"};
        return Failure{cannot + std::strerror(errno)};
    }
    Listing listing;
    std::string fault;
    for (int b = 0; b < 256 && fault.empty(); ++b) {
        // Each byte alone, from the first state, and what the converter
        // holds back (a letter that waits for an accent) let out after it.
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char* inAt = &in;
        std::size_t inLeft = 1;
        char32_t out[8];
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        if (iconv(convert, &inAt, &inLeft, &outAt, &outLeft) == std::size_t(-1)) {
            if (errno == EILSEQ)
                continue; // undefined
            fault = errno == EINVAL
                        ? "it is not a single-byte page: byte " + hexByte(unsigned(b)) + " begins a longer sequence"
                        : std::strerror(errno);
            break;
        }
        if (iconv(convert, nullptr, nullptr, &outAt, &outLeft) == std::size_t(-1)) {
            fault = std::strerror(errno);
            break;
        }
        const std::size_t count = (sizeof out - outLeft) / sizeof(char32_t);
        if (count != 1)
            fault = "it is not a single-byte page: byte " + hexByte(unsigned(b)) + " is "
                    + (count == 0 ? "no character" : "more than one character");
        else
            listing.characters[std::size_t(b)] = out[0];
    }
    iconv_close(convert);
    if (!fault.empty())
        return Failure{cannot + fault};
    Result<std::shared_ptr<const Page>> page = make(name, listing);
    if (!page)
        return Failure{cannot + page.error()};
    return page;
}
} // namespace codepage

} // namespace tavrendel
