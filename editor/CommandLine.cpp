#include "editor/CommandLine.h"

#include <string_view>

std::string commandLineText(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text.push_back(' ');
        text += argv[i];
    }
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
    argc -= taken;
    return std::optional<std::string>(std::move(page));
}
