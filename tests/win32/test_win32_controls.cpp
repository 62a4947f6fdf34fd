#include "archive/CodePage.h"
#include "support/ListBoxContract.h"
#include "win32/Text16.h"
#include "win32/Win32Controls.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrendel {

using namespace std::string_literals;

// The Windows window's controls, each on a real control of the system in a
// window of its own: the ListBox contract, and the key text box's shown
// form.
namespace {

// A top-level window with one control of the class given.
class ControlWindow {
public:
    ControlWindow(const wchar_t* kind, DWORD style)
    {
        window_ = CreateWindowExW(0, L"STATIC", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        control_ = CreateWindowExW(0, kind, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 200, window_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    ~ControlWindow() { DestroyWindow(window_); }
    HWND control() const { return control_; }

private:
    HWND window_;
    HWND control_;
};

struct Win32List {
    ControlWindow window{L"LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT};
    win32::Win32ListBox list{window.control()};
};

struct ListName {
    template<typename>
    static std::string GetName(int)
    {
        return "Win32ListBox";
    }
};

} // namespace

namespace listboxcontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, ListBoxContract, ::testing::Types<Win32List>, ListName);
} // namespace listboxcontract

namespace {

// A selection by the user (the list's own notification, as a mouse click or
// an arrow key sends it) runs the click handler; a double-click the other.
TEST(Win32ListBox, TheUsersSelectionRunsTheHandlers)
{
    Win32List made;
    win32::Win32ListBox& list = made.list;
    std::vector<int> clicks;
    int doubleClicks = 0;
    list.clicked = [&] { clicks.push_back(list.selectedIndex()); };
    list.doubleClicked = [&] { ++doubleClicks; };
    list.setEntries({"ÄRGER", "ΒΗΤΑ", "ЖУК"});
    EXPECT_EQ(list.entryText(1), "ΒΗΤΑ");
    SendMessageW(list.handle(), LB_SETCURSEL, 2, 0);
    list.userSelected();
    list.userDoubleClicked();
    EXPECT_EQ(clicks, std::vector<int>{2});
    EXPECT_EQ(doubleClicks, 1);
}

class Win32KeyText : public ::testing::Test {
protected:
    // What the box holds, as the system gives it.
    std::string shown() const { return win32::windowText(window.control()); }

    ControlWindow window{L"EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN};
    win32::Win32KeyTextBox box{window.control()};
};

TEST_F(Win32KeyText, GivesBackEveryCodeAndEveryLineBreakUnchanged)
{
    std::vector<std::string> texts;
    std::string every;
    for (int b = 0; b < 256; ++b) {
        texts.push_back("a"s + char(b) + "b");
        every.push_back(char(b));
    }
    texts.insert(texts.end(), {every, "\r", "\n", "\r\n", "\n\r", "\r\r\n", "\r\n\n", "x\r\n", "\r\ny", "\t\t", "\xA0",
                               "\xAD", "\0"s, "", "\x81\x8D\x8F\x90\x9D"});
    for (const std::string& bytes : texts) {
        const std::string text = codepage::toUtf8(bytes);
        box.setText(text);
        EXPECT_EQ(box.text(), text) << "shown as " << shown();
    }
}

TEST_F(Win32KeyText, ShowsControlsAsEscapesAndLineBreaksAsTheEditBreaksLines)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"one\r\ntwo", "one\r\ntwo"}, {"a\rb", "a⟦0D⟧b"},       {"a\nb", "a⟦0A⟧b"},
        {"a\0b"s, "a⟦00⟧b"},          {"\x81\x9D", "⟦81⟧⟦9D⟧"}, {"tab\there", "tab\there"},
    };
    for (const auto& c : cases) {
        box.setText(codepage::toUtf8(c.bytes));
        EXPECT_EQ(shown(), c.shown);
    }
}

// What the user types or pastes, however its lines break: each line break
// is CR LF, each escape its character, and a broken escape stays as it is
// for the code page to refuse.
TEST_F(Win32KeyText, ReadsTypedLineBreaksAndEscapes)
{
    const struct {
        const char* typed;
        std::string text;
    } cases[] = {
        {"one\r\ntwo", "one\r\ntwo"}, {"one\ntwo", "one\r\ntwo"}, {"a⟦0D⟧b", "a\rb"},
        {"a⟦0d⟧b", "a\rb"},           {"a⟦0Db", "a⟦0Db"},
    };
    for (const auto& c : cases) {
        win32::setWindowText(window.control(), c.typed);
        EXPECT_EQ(box.text(), c.text) << c.typed;
    }
}

} // namespace

} // namespace tavrendel
