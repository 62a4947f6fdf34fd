#pragma once

#include "archive/CodePage.h"
#include "editor/Controls.h"
#include "support/GxtFixtures.h"
#include "support/PageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tavrendel {

// The TextBox contract, run against every text box of the program: the Qt
// window's File box and key text box, the Windows window's, and the double
// that drives the editor in the core's tests. Its promise is that a box
// gives back exactly the text it was given, so that what the editor shows
// and reads back is what the archive holds. A test file instantiates the
// suite with its own boxes; each type holds one as `box`, and says:
// - `holdsEveryCharacter`: whether the box takes every character of the
//   code page, the controls and line breaks included, as the key text box
//   does (showing controls as ⟦HH⟧), or one line of text without controls,
//   as the File box does;
// - `longest`: the length of the longest text it must hold;
// - `userTypes(text)`: the user typing text at its end.
namespace textboxcontract {

// Whether a character in UTF-8 is a control character: C0, DEL or C1.
inline bool isControl(const std::string& character)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    if (character.size() == 1)
        return byte(0) < 0x20 || byte(0) == 0x7F;
    return character.size() == 2 && byte(0) == 0xC2 && byte(1) < 0xA0;
}

template<typename Made>
class TextBoxContract : public ::testing::Test {
protected:
    // Sets the text and reads it back: it must be the text given.
    void expectGivenBack(const std::string& text)
    {
        box.setText(text);
        EXPECT_TRUE(box.text() == text) << "given " << fixtures::escaped(text.substr(0, 200)) << " (" << text.size()
                                        << " bytes), read back " << fixtures::escaped(box.text().substr(0, 200));
    }

    // The characters of the running page that the box holds, one for each
    // byte: all of them, or all but the controls.
    static std::vector<std::string> characters()
    {
        std::vector<std::string> held;
        for (int b = 0; b < 256; ++b) {
            std::string character = codepage::toUtf8(std::string(1, char(b)));
            if (Made::holdsEveryCharacter || !isControl(character))
                held.push_back(std::move(character));
        }
        return held;
    }

    Made made;
    TextBox& box = made.box;
};

TYPED_TEST_SUITE_P(TextBoxContract);

// Each character of the running page alone, between two letters, and all
// of them in one text.
TYPED_TEST_P(TextBoxContract, GivesBackEveryCharacterOfTheCodePage)
{
    std::string every;
    for (const std::string& character : this->characters()) {
        this->expectGivenBack(character);
        this->expectGivenBack("a" + character + "b");
        every += character;
    }
    this->expectGivenBack(every);
}

// In each of the other pages, every character it holds in one text, and
// each on a line of its own (one space apart from the next in a box of one
// line): each at the start and at the end of a line.
TYPED_TEST_P(TextBoxContract, GivesBackEveryCharacterOfEveryPage)
{
    TempDir dir;
    for (const std::string& name : pagefixtures::testPages(dir)) {
        SCOPED_TRACE(name);
        pagefixtures::ScopedCodePage page(name);
        std::string every;
        std::string apart;
        for (const std::string& character : this->characters()) {
            every += character;
            apart += character + (TypeParam::holdsEveryCharacter ? "\r\n" : " ");
        }
        this->expectGivenBack(every);
        this->expectGivenBack(apart);
    }
}

// Line breaks of every kind and the controls that the key text box shows as
// escapes come back as the bytes they were, never as the line break that a
// text box makes of them.
TYPED_TEST_P(TextBoxContract, GivesBackLineBreaksAndControlsAsTheyWere)
{
    if (!TypeParam::holdsEveryCharacter)
        GTEST_SKIP() << "a box of one line without controls";
    using namespace std::string_literals;
    for (const std::string& bytes : {"\r"s, "\n"s, "\r\n"s, "\n\r"s, "\r\r\n"s, "\r\n\n"s, "x\r\n"s, "\r\ny"s,
                                     "\r\n\r\n"s, "\t\t"s, "\0"s, "a\0b"s, "\x1F\x7F"s, "\x81\x8D\x8F\x90\x9D"s})
        this->expectGivenBack(codepage::toUtf8(bytes));
}

TYPED_TEST_P(TextBoxContract, GivesBackTheEmptyText)
{
    EXPECT_EQ(this->box.text(), "");
    this->box.setText("something");
    this->expectGivenBack("");
    this->made.userTypes("typed");
    this->expectGivenBack("");
}

TYPED_TEST_P(TextBoxContract, GivesBackTheLongestText)
{
    std::string text;
    const std::string line = TypeParam::holdsEveryCharacter ? "a line of text \xC3\xA9\r\n" : "folder \xC3\xA9/";
    while (text.size() + line.size() <= TypeParam::longest)
        text += line;
    text.append(TypeParam::longest - text.size(), 'x');
    this->expectGivenBack(text);
}

// The editor shows a key's text again whenever the key is selected, also
// when the box holds it already: what the user typed since is gone.
TYPED_TEST_P(TextBoxContract, SettingTheSameTextAgainUndoesWhatTheUserTyped)
{
    const std::string text = TypeParam::holdsEveryCharacter ? codepage::toUtf8("first\r\nsecond\rthird") : "first";
    this->box.setText(text);
    this->made.userTypes("typed");
    ASSERT_NE(this->box.text(), text);
    this->expectGivenBack(text);
}

REGISTER_TYPED_TEST_SUITE_P(TextBoxContract, GivesBackEveryCharacterOfTheCodePage, GivesBackEveryCharacterOfEveryPage,
                            GivesBackLineBreaksAndControlsAsTheyWere, GivesBackTheEmptyText, GivesBackTheLongestText,
                            SettingTheSameTextAgainUndoesWhatTheUserTyped);

} // namespace textboxcontract

} // namespace tavrendel
