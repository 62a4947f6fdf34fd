#include "archive/CodePage.h"
#include "archive/CodePageTables.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavrendel {

// A page's name means the same characters in every build: iconv's where the
// program has iconv, and where it has not (Windows), the tables that iconv
// gave when it was built. Windows' own conversions differ from iconv's on
// these bytes, so each is a case where the wrong table would show.
TEST(NamedPages, TheBytesOnWhichWindowsDiffersFromIconvAreIconvs)
{
    struct Case {
        const char* page;
        unsigned char byte;
        std::optional<char32_t> character; // nothing: undefined
    };
    const Case cases[] = {
        {"windows-1250", 0x81, std::nullopt},
        {"windows-1250", 0x98, std::nullopt},
        {"windows-1251", 0x98, std::nullopt},
        {"windows-1251", 0xC0, U'А'},
        {"windows-1252", 0x81, std::nullopt},
        {"windows-1252", 0x9D, std::nullopt},
        {"windows-1252", 0x80, U'€'},
        {"windows-1253", 0x81, std::nullopt},
        {"ISO-8859-7", 0xA1, U'\u2018'},
        {"ISO-8859-7", 0xA2, U'\u2019'},
        {"ISO-8859-7", 0xA4, U'€'},
        {"KOI8-R", 0xC1, U'а'},
        {"cp1251", 0xFF, U'я'},
        {"iso8859-7", 0xA1, U'\u2018'},
    };
    for (const Case& c : cases) {
        const Result<std::shared_ptr<const codepage::Page>> page = codepage::Page::open(c.page);
        ASSERT_TRUE(page.ok()) << c.page << ": " << page.error();
        EXPECT_EQ((*page)->isDefined(c.byte), c.character.has_value()) << c.page << " " << int(c.byte);
        if (c.character) {
            EXPECT_EQ(std::uint32_t((*page)->character(c.byte)), std::uint32_t(*c.character))
                << c.page << " " << int(c.byte);
        }
    }
}

TEST(NamedPages, AnyOfAPagesNamesInAnyCaseFindsItsTable)
{
    const codepage::BuiltInPage* page = codepage::findBuiltInPage("Windows-1251");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page->name), "windows-1251");
    EXPECT_EQ(codepage::findBuiltInPage("cp1251"), page);
    EXPECT_EQ(codepage::findBuiltInPage("latin-9"), codepage::findBuiltInPage("ISO-8859-15"));
    EXPECT_EQ(codepage::findBuiltInPage("windows-125"), nullptr);
    EXPECT_EQ(codepage::findBuiltInPage("CP"), nullptr);
    EXPECT_EQ(codepage::findBuiltInPage(""), nullptr);
}

#ifndef _WIN32
// Every table built in, under each of its names, is the page that iconv
// gives by that name, byte for byte.
TEST(NamedPages, TheBuiltInTablesAreIconvsPages)
{
    ASSERT_GT(codepage::builtInPageCount, 20u);
    for (std::size_t i = 0; i < codepage::builtInPageCount; ++i) {
        const codepage::BuiltInPage& table = codepage::builtInPages[i];
        std::vector<std::string> names{table.name};
        for (std::string_view rest = table.aliases; !rest.empty();) {
            const std::size_t end = rest.find(' ');
            names.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        for (const std::string& name : names) {
            const Result<std::shared_ptr<const codepage::Page>> page = codepage::Page::fromIconv(name);
            ASSERT_TRUE(page.ok()) << name << ": " << page.error();
            for (int b = 0; b < 256; ++b) {
                const bool defined = table.characters[b] != codepage::undefinedByte;
                ASSERT_EQ((*page)->isDefined(static_cast<unsigned char>(b)), defined) << name << " " << b;
                if (defined) {
                    ASSERT_EQ(std::uint32_t((*page)->character(static_cast<unsigned char>(b))),
                              std::uint32_t(table.characters[b]))
                        << name << " " << b;
                }
            }
        }
    }
}
#endif

} // namespace tavrendel
