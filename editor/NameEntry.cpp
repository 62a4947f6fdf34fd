#include "editor/NameEntry.h"

#include "archive/CodePage.h"
#include "editor/Editor.h"

namespace nameentry {

Result<std::string> makeNewName(std::string_view answer)
{
    std::u32string characters = codepage::toStore(answer);
    if (characters.size() > std::size_t(maxNameLength))
        characters.resize(std::size_t(maxNameLength));
    const Result<std::string> encoded = codepage::fromUnicode(characters);
    if (!encoded)
        return Failure{"Name has characters that cannot be stored: " + encoded.error()};
    return codepage::upperCase(*encoded);
}

std::string readName(Editor& editor, const std::string& prompt, const std::string& title,
                     const std::string& defaultAnswer)
{
    const Result<std::string> entered = makeNewName(editor.dialogs.inputBox(prompt, title, defaultAnswer));
    if (!entered) {
        editor.showError(entered.error());
        return {};
    }
    return *entered;
}

std::string duplicateMessage(std::string_view name)
{
    return codepage::toUtf8(name) + " already exists";
}

} // namespace nameentry
