#include "editor/NameEntry.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;

namespace {

TEST(NameEntry, CutsToSevenCharactersThenUpperCases)
{
    const struct {
        std::string answer; // UTF-8, as the input box gives it
        std::string name;   // code page bytes
    } cases[] = {
        {"abcdefghij", "ABCDEFG"},
        {"abc", "ABC"},
        {"  x", "  X"},
        {" ", " "},
        {"a b c ", "A B C "},
        {"main", "MAIN"},
        {"\u00E9abcdefgh", "\xC9"
                           "ABCDEF"s}, // é is one character, not two bytes
        {"\u00E0\u00E8\u00EC\u00F2\u00F9\u00FF\u00DF", "\xC0\xC8\xCC\xD2\xD9\x9F\xDF"s}, // ÿ -> Ÿ, ß stays
        {"\u0161\u0153\u017E\u00F7", "\x8A\x8C\x8E\xF7"s},                               // š œ ž up, ÷ stays
        {"\u20ACuro", "\x80URO"s},
        {"abcdefg\u2713", "ABCDEFG"}, // the unstorable 8th character is cut away first
        {"abcdefg\0"s, "ABCDEFG"},    // and so is a code-0 character
        {"", ""},
    };
    for (const auto& c : cases) {
        const Result<std::string> made = nameentry::makeNewName(c.answer);
        ASSERT_TRUE(made.ok()) << c.answer << ": " << made.error();
        EXPECT_EQ(*made, c.name) << c.answer;
    }
}

TEST(NameEntry, RefusesCharactersTheCodePageCannotStore)
{
    const struct {
        std::string answer;
        std::string shown;
    } cases[] = {
        {"ab\u2713", "\u2713"},
        {"\u4E2D\u6587", "\u4E2D"}, // the first such character
        {"x\U0001F600y", "\U0001F600"},
        {"ab\xFF", "\uFFFD"}, // malformed UTF-8
        // Code 0 would end the name: "A\0B" would be listed, compared with
        // the other names and saved as "A".
        {"a\0b"s, "\u27E600\u27E7"},
        {"\0\u2713"s, "\u27E600\u27E7"},
        {"\u2713\0"s, "\u2713"},
    };
    for (const auto& c : cases) {
        const Result<std::string> made = nameentry::makeNewName(c.answer);
        EXPECT_FALSE(made.ok()) << c.answer;
        EXPECT_EQ(made.error(), "Name has characters that cannot be stored: " + c.shown) << c.answer;
    }
}

TEST(NameEntry, DuplicateMessageShowsTheNameAsUtf8)
{
    EXPECT_EQ(nameentry::duplicateMessage("ABC"), "ABC already exists");
    EXPECT_EQ(nameentry::duplicateMessage("\xC9T\x80"s), "\u00C9T\u20AC already exists");
}

} // namespace

} // namespace tavrendel
