#include "archive/CodePage.h"
#include "editor/CommandLine.h"
#include "win32/Text16.h"
#include "win32/Win32Window.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tavrendel {

namespace {

// A program of the window subsystem starts without a console. Its output
// goes where its caller sent it (a file, a pipe), or else to the console of
// the caller when there is one; with neither, it is shown in a box.
bool hasOutput(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void say(const std::string& text, DWORD stream, const std::string& title)
{
    if (!hasOutput(stream) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stream == STD_OUTPUT_HANDLE ? stdout : stderr);
        SetConsoleOutputCP(CP_UTF8);
    }
    if (hasOutput(stream) || GetConsoleWindow() != nullptr) {
        std::FILE* out = stream == STD_OUTPUT_HANDLE ? stdout : stderr;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
    } else {
        MessageBoxW(nullptr, win32::toUtf16(text).c_str(), win32::toUtf16(title).c_str(),
                    MB_OK | (title == "Error" ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
    }
}

} // namespace

} // namespace tavrendel

using namespace tavrendel;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // The arguments in UTF-8, whatever the system's code page.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::toUtf8(wide[i]));
    LocalFree(wide);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = count;

    switch (startRequest(argc, argv.data())) {
    case StartRequest::help: say(editorHelp(), STD_OUTPUT_HANDLE, "Tavrendel"); return 0;
    case StartRequest::version: say(editorVersion(), STD_OUTPUT_HANDLE, "Tavrendel"); return 0;
    case StartRequest::window: break;
    }
    // The code page is chosen before anything reads a text; one that cannot
    // be used ends the editor before it opens a window.
    const Result<std::optional<std::string>> page = takeCodePage(argc, argv.data());
    const Result<void> chosen = page ? codepage::chooseAtStart(*page) : Result<void>(Failure{page.error()});
    if (!chosen) {
        say("tavrendel: " + chosen.error() + "\n", STD_ERROR_HANDLE, "Error");
        return 2;
    }
    // The File box's completion of file names is the shell's, which wants COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    win32::Win32Window window(commandLineText(argc, argv.data()));
    window.show(show);
    const int status = window.run();
    CoUninitialize();
    return status;
}
