#include "archive/CodePage.h"
#include "gxt/GxtFormat.h"
#include "support/GxtFixtures.h"
#include "win32/Text16.h"
#include "win32/Win32Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tavrendel {

// The Windows editor as a second program sees it: started on an archive,
// found by its window class, and driven only by the controls' own messages
// (LB_GETTEXT, WM_SETTEXT, BM_CLICK), as a screen reader or a test robot
// drives it. The program to drive is named by TAVRENDEL_EDITOR.
namespace {

using namespace fixtures;
using win32::ControlId;

std::wstring folder()
{
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    return std::wstring(path) + L"tavrendel-drive-" + std::to_wstring(GetCurrentProcessId());
}

std::string readAll(const std::wstring& name)
{
    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DrivenEditor {
public:
    explicit DrivenEditor(const std::wstring& archive)
    {
        const char* editor = std::getenv("TAVRENDEL_EDITOR");
        if (!editor)
            throw std::runtime_error("TAVRENDEL_EDITOR names no program");
        std::wstring command = L"\"" + win32::toUtf16(editor) + L"\" \"" + archive + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
            throw std::runtime_error("the editor does not start");
        // The window is found before its controls exist: wait until it shows.
        for (int i = 0; i < 200 && !(window_ && IsWindowVisible(window_)); ++i) {
            Sleep(50);
            window_ = FindWindowW(win32::windowClass, nullptr);
        }
    }
    ~DrivenEditor()
    {
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    HWND window() const { return window_; }
    HWND control(ControlId id) const { return GetDlgItem(window_, id); }

    std::vector<std::string> entries(ControlId list) const
    {
        std::vector<std::string> texts;
        const int count = int(SendMessageW(control(list), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::wstring text(std::size_t(SendMessageW(control(list), LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            text.resize(std::size_t(SendMessageW(control(list), LB_GETTEXT, i, LPARAM(text.data()))));
            texts.push_back(win32::toUtf8(text));
        }
        return texts;
    }
    // Selects an entry as a click does: the list moves its selection and
    // tells its window.
    void select(ControlId list, int index) const
    {
        SendMessageW(control(list), LB_SETCURSEL, index, 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), LPARAM(control(list)));
    }
    void click(ControlId button) const { SendMessageW(control(button), BM_CLICK, 0, 0); }
    // The text of a control of another program comes only by its messages:
    // GetWindowText and SetWindowText reach no further than this program.
    std::string text(ControlId box) const
    {
        std::wstring text(std::size_t(SendMessageW(control(box), WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
        text.resize(std::size_t(SendMessageW(control(box), WM_GETTEXT, text.size(), LPARAM(text.data()))));
        return win32::toUtf8(text);
    }
    void setText(ControlId box, const std::string& text) const
    {
        SendMessageW(control(box), WM_SETTEXT, 0, LPARAM(win32::toUtf16(text).c_str()));
    }

    // The message box that a click opened over the window: its text, once
    // it is closed with OK. The click is posted, since a sent one would
    // return only when the modal box closes.
    std::string messageAfter(ControlId button) const
    {
        PostMessageW(control(button), BM_CLICK, 0, 0);
        HWND box = nullptr;
        for (int i = 0; i < 200 && !box; ++i) {
            Sleep(50);
            box = FindWindowW(L"#32770", L"Error");
        }
        if (!box)
            return "(no message box)";
        std::wstring shown(std::size_t(SendMessageW(GetDlgItem(box, 0xFFFF), WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
        shown.resize(
            std::size_t(SendMessageW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, shown.size(), LPARAM(shown.data()))));
        const std::string message = win32::toUtf8(shown);
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        return message;
    }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

class DriveWindow : public ::testing::Test {
protected:
    DriveWindow()
    {
        CreateDirectoryW(dir.c_str(), nullptr);
        const Contents contents{
            {N("MAIN"), {{N("GREET"), "Hello", 0}}},
            {N("HARBOR"), {{N("HB_HELP"), "Ask the keeper", 0}, {N("HB_NAME"), "\xC4rger", 0}}},
        };
        const std::string bytes = gxt::writeArchive(*storeOf(contents));
        std::ofstream(std::filesystem::path(archive), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    ~DriveWindow() override
    {
        DeleteFileW(archive.c_str());
        RemoveDirectoryW(dir.c_str());
    }

    std::wstring dir = folder();
    std::wstring archive = dir + L"\\Архив.gxt";
};

TEST_F(DriveWindow, ATextIsChangedAppliedAndSavedThroughTheControls)
{
    {
        DrivenEditor editor(archive);
        ASSERT_NE(editor.window(), nullptr);
        EXPECT_EQ(editor.entries(win32::keytables), (std::vector<std::string>{"MAIN", "HARBOR"}));
        editor.select(win32::keytables, 1);
        EXPECT_EQ(editor.entries(win32::keys), (std::vector<std::string>{"HB_HELP", "HB_NAME"}));
        editor.select(win32::keys, 1);
        EXPECT_EQ(editor.text(win32::keyText), "Ärger");
        editor.setText(win32::keyText, "Ärger\r\nüber ⟦0D⟧");
        editor.click(win32::applyText);
        editor.click(win32::savegxt);
    }
    const Result<std::unique_ptr<ArchiveStore>> saved = gxt::readArchive(readAll(archive));
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(contentsOf(**saved)[1].keys[1].text, "\xC4rger\r\n\xFC"
                                                   "ber \r");
}

TEST_F(DriveWindow, AFileThatCannotBeLoadedIsReportedInTheErrorBox)
{
    DrivenEditor editor(archive);
    ASSERT_NE(editor.window(), nullptr);
    editor.setText(win32::gxtFilename, win32::toUtf8(dir) + "\\missing.gxt");
    const std::string message = editor.messageAfter(win32::loadgxt);
    EXPECT_NE(message.find("missing.gxt"), std::string::npos) << message;
    EXPECT_EQ(editor.entries(win32::keytables), (std::vector<std::string>{"MAIN", "HARBOR"}));
}

} // namespace

} // namespace tavrendel
