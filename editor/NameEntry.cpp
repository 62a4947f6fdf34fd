#include "editor/NameEntry.h"

#include "archive/CodePage.h"
#include "editor/Editor.h"

namespace tavrendel {

namespace nameentry {

Result<std::string> makeNewName(std::string_view answer)
{
    std::u32string characters = codepage::toStore(answer);
    if (characters.size() > std::size_t(maxNameLength))
        characters.resize(std::size_t(maxNameLength));
    // A code-0 character ends the name in its field, so a name that held one
    // would be listed, compared and saved as something else than was typed.
    // It is refused as a character that cannot be stored, shown as the text
    // box shows it, when it comes before any other such character.
    for (const char32_t ch : characters) {
        if (ch == 0)
            return Failure{"Name has characters that cannot be stored: \u27E600\u27E7"};
        if (!codepage::fromUnicode(ch))
            break;
    }
    const Result<std::string> encoded = codepage::fromUnicode(characters);
    if (!encoded)
        return Failure{"Name has characters that cannot be stored: " + encoded.error()};
    return codepage::upperCase(*encoded);
}

std::string readName(Editor& editor, const std::string& prompt, const std::string& title,
                     const std::string& defaultAnswer)
{
    const Result<std::string> entered = makeNewName(editor.inputBox(prompt, title, defaultAnswer));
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

} // namespace tavrendel
