/*
 * Reads the editor's command line. commandLineText joins the words after the program name into the
 * archive's name, takeCodePage strips a leading code page option from argv, and startRequest spots
 * help or version as the first word. The help and version texts are built here too. takeCodePage
 * has to run before commandLineText, so that the option's words do not end up in the name.
 */
#include "editor/CommandLine.h"

#include "archive/ProgramVersion.h"

#include <string_view>

#ifndef TAVRENDEL_DOC_FOLDER
#define TAVRENDEL_DOC_FOLDER "docs/"
#endif

namespace tavrendel {

std::string commandLineText(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text.push_back(' ');
        text += argv[i];
    }
    // Only one pair is removed, and only when the text both starts and ends with a quote: "a b"
    // becomes a b, while "a" "b" becomes a" "b.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

Result<std::optional<std::string>> takeCodePage(int& argc, char** argv)
{
    constexpr std::string_view option = "--code-page";
    if (argc < 2)
        return std::optional<std::string>();
    const std::string_view first = argv[1];
    int taken;
    std::string page;
    if (first == option) {
        if (argc < 3)
            return Failure{"--code-page needs a code page"};
        page = argv[2];
        taken = 2;
    } else if (first.starts_with(option) && first[option.size()] == '=') {
        page = first.substr(option.size() + 1);
        taken = 1;
    } else {
        return std::optional<std::string>();
    }
    // argv[argc] is null and moves down with the rest.
    for (int i = 1; i + taken <= argc; ++i)
        argv[i] = argv[i + taken];
    // With argc 4 and taken 2, the loop moved argv[3] and the null argv[4] to slots 1 and 2, so
    // argv[argc] is still null after this.
    argc -= taken;
    return std::optional<std::string>(std::move(page));
}

StartRequest startRequest(int argc, const char* const* argv)
{
    if (argc < 2)
        return StartRequest::window;
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h")
        return StartRequest::help;
    if (first == "--version")
        return StartRequest::version;
    return StartRequest::window;
}

std::string editorHelp()
{
    return "Usage: tavrendel [--code-page PAGE] [ARCHIVE]\n"
           "   or: tavrendel --help | --version\n"
           "\n"
           "Opens the editor's window, with ARCHIVE loaded when it is given. The words\n"
           "after the options are joined with spaces into the archive's name.\n"
           "\n"
           "  --code-page PAGE  the code page of the archives' texts: a single-byte page\n"
           "                    that iconv knows (windows-1250, KOI8-R, ...), or the path\n"
           "                    of a mapping file\n"
           "  -h, --help        print this help and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Without --code-page, the page that TAVRENDEL_CODE_PAGE names, or else\n"
           "windows-1252. Qt's options (-platform, -style, ...) are taken as well.\n"
           "\n"
           "The manual: man tavrendel, and " TAVRENDEL_DOC_FOLDER "docs/editor.md.\n";
}

std::string editorVersion()
{
    return versionText("tavrendel");
}

} // namespace tavrendel
