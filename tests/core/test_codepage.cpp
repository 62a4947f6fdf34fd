/*
 * Tests the single-byte code page that archive texts are stored in. Each of the 256 bytes must
 * decode to its own character and come back unchanged, both directly and through UTF-8. A table
 * pins chosen bytes to their characters: 0x80 is the euro sign, and the five bytes 0x81, 0x8D,
 * 0x8F, 0x90 and 0x9D decode to the C1 code points of the same value. Encoding fails on the first
 * character the page cannot hold and reports that character. Upper-casing changes only the listed
 * lower-case letters.
 */
#include "archive/CodePage.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrendel {

using namespace std::string_literals;

namespace {

// Code page bytes from readable UTF-8; every character of the tests is storable.
std::string bytes(std::string_view utf8)
{
    // A failed encoding is recorded as a test failure and gives an empty string, so the calling
    // test goes on and fails on its comparison instead of stopping here.
    const Result<std::string> encoded = codepage::fromUtf8(utf8);
    EXPECT_TRUE(encoded.ok()) << utf8 << ": " << encoded.error();
    return encoded ? *encoded : std::string();
}

} // namespace

TEST(CodePage, EveryByteIsOneCharacterAndBack)
{
    std::set<char32_t> seen;
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t ch = codepage::toUnicode(byte);
        // insert reports false for a character already seen, so two bytes that decode alike would
        // leave fromUnicode unable to give back both.
        EXPECT_TRUE(seen.insert(ch).second) << "byte " << b << " shares its character";
        EXPECT_EQ(codepage::fromUnicode(ch), byte) << "byte " << b;
        const std::string one(1, char(byte));
        // Each byte also round-trips through UTF-8, which includes NUL and the control bytes.
        const auto back = codepage::fromUtf8(codepage::toUtf8(one));
        ASSERT_TRUE(back.ok()) << "byte " << b;
        EXPECT_EQ(*back, one) << "byte " << b;
        all.push_back(char(byte));
    }
    // A whole text, NUL included, keeps its length and every byte.
    EXPECT_EQ(*codepage::fromUtf8(codepage::toUtf8(all)), all);
}

TEST(CodePage, WindowsCharactersAndTheFiveUndefinedBytes)
{
    // The bytes with no character of their own decode to the code point of equal value, for
    // example 0x8D to U+008D, so every byte stays storable.
    const struct {
        unsigned char byte;
        char32_t ch;
    } cases[] = {
        {0x00, 0x0000}, {0x41, U'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
        {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xAD, 0x00AD}, {0xDF, 0x00DF}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::toUnicode(c.byte), c.ch) << "byte " << int(c.byte);
}

TEST(CodePage, RefusesTheFirstCharacterThePageCannotHold)
{
    const struct {
        std::string utf8;
        std::string unstorable;
    } cases[] = {
        {"ab\u0100c\u0141", "\u0100"},             // Ā before Ł
        {"\u20AC\u0152 \U0001F600", "\U0001F600"}, // € and Œ are storable, the emoji is not
        {"\u0085", "\u0085"},                      // a C1 control the page does not hold
        {"\u2400", "\u2400"},
        {"ok\xC3", "\uFFFD"}, // a cut UTF-8 sequence
    };
    for (const auto& c : cases) {
        const auto encoded = codepage::fromUtf8(c.utf8);
        ASSERT_FALSE(encoded.ok()) << c.utf8;
        EXPECT_EQ(encoded.error(), c.unstorable) << c.utf8;
    }
}

TEST(CodePage, UpperCaseTurnsExactlyThePagesLowerCaseLetters)
{
    const std::string lower = bytes("abcdefghijklmnopqrstuvwxyz"
                                    "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ"
                                    "šœžÿ");
    const std::string upper = bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"
                                    "ŠŒŽŸ");
    // Equal sizes line each lower-case letter up with its capital at the same index.
    ASSERT_EQ(lower.size(), upper.size());
    EXPECT_EQ(codepage::upperCase(lower), upper);
    // These letters have no capital in the page, and ÷ and × are not letters, so upper-casing
    // leaves them unchanged.
    EXPECT_EQ(codepage::upperCase(bytes("ßµªº÷×")), bytes("ßµªº÷×"));

    // Every other byte stays, and no result is a letter that upper-cases again.
    const std::set<char> changed(lower.begin(), lower.end());
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char result = codepage::upperCase(byte);
        if (!changed.count(char(byte))) {
            EXPECT_EQ(result, byte) << "byte " << b;
        }
        // Upper-casing twice must give the same result as upper-casing once.
        EXPECT_EQ(codepage::upperCase(result), result) << "byte " << b;
    }
}

} // namespace tavrendel
