#include "support/TextBoxContract.h"
#include "window/KeyTextBox.h"
#include "window/LineEditBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace tavrendel {

// The TextBox contract (support/TextBoxContract.h) against the window's File
// box and key text box over their real widgets.
namespace {

struct QtKeyText {
    static constexpr bool holdsEveryCharacter = true;
    static constexpr std::size_t longest = 100'000;

    QtKeyText() { edit.resize(345, 65); }
    void userTypes(const std::string& text)
    {
        edit.moveCursor(QTextCursor::End);
        edit.insertPlainText(QString::fromStdString(text));
    }

    QPlainTextEdit edit;
    KeyTextBox box{&edit};
};

// A file's name: one line, as long as the longest path a system takes.
struct QtFileName {
    static constexpr bool holdsEveryCharacter = false;
    static constexpr std::size_t longest = 4096;

    void userTypes(const std::string& text)
    {
        edit.end(false);
        edit.insert(QString::fromStdString(text));
    }

    QLineEdit edit;
    LineEditBox box{&edit};
};

struct BoxName {
    template<typename Made>
    static std::string GetName(int)
    {
        return std::is_same_v<Made, QtKeyText> ? "KeyTextBox" : "LineEditBox";
    }
};

using TextBoxes = ::testing::Types<QtKeyText, QtFileName>;

} // namespace

namespace textboxcontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Window, TextBoxContract, TextBoxes, BoxName);
} // namespace textboxcontract

} // namespace tavrendel
