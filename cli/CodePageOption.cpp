/*
 * Pulls the run's code page out of the whole argument list before any command sees it, so
 * --code-page is accepted anywhere before a "--". The list is rewritten without those options only
 * after codepage::chooseAtStart accepts the page; on any failure args stay as given.
 */
#include "cli/CodePageOption.h"

#include "archive/CodePage.h"

#include <optional>
#include <string_view>

namespace tavrendel {

namespace cli {

Result<void> chooseCodePage(std::vector<std::string>& args)
{
    constexpr std::string_view option = "--code-page";
    std::optional<std::string> page;
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !arg.starts_with(option)) {
            optionsEnded = optionsEnded || arg == "--";
            rest.push_back(arg);
        } else if (arg == option) {
            if (i + 1 == args.size()) {
                // The command's own help, when a command came before.
                const bool command = !args.empty() && !args[0].starts_with("-");
                return Failure{"tavrendel-cli: --code-page needs a code page\nTry 'tavrendel-cli "
                               + (command ? args[0] + " " : std::string()) + "--help'."};
            }
            page = args[++i];
        } else if (arg[option.size()] == '=') {
            page = arg.substr(option.size() + 1);
        } else {
            rest.push_back(arg); // another option, which the command judges
        }
    }
    if (Result<void> chosen = codepage::chooseAtStart(page); !chosen)
        return chosen;
    args = std::move(rest);
    return {};
}

} // namespace cli

} // namespace tavrendel
