/*
 * Turns an input box answer into a stored name: it is decoded to characters, cut to maxNameLength,
 * encoded in the code page and upper-cased. Editor::readName shows any encoding error and then
 * returns an empty name.
 */
#include "commands/NameEntry.h"

#include "archive/CodePage.h"
#include "window/Editor.h"

namespace nameentry {

NewName makeNewName(std::string_view answer)
{
    std::u32string characters = codepage::decodeUtf8(answer);
    // Cutting after decoding counts characters, so a nine-character answer keeps its first seven,
    // however many bytes each takes in UTF-8.
    if (characters.size() > std::size_t(maxNameLength))
        characters.resize(std::size_t(maxNameLength));
    const codepage::Encoded encoded = codepage::fromUnicode(characters);
    if (encoded.unstorable)
        return {{}, "Name has characters that cannot be stored: " + *encoded.unstorable};
    return {codepage::upperCase(encoded.bytes), {}};
}

std::string duplicateMessage(std::string_view name)
{
    return codepage::toUtf8(name) + " already exists";
}

} // namespace nameentry

std::string Editor::readName(const std::string& prompt, const std::string& title,
                             const std::string& defaultAnswer)
{
    const nameentry::NewName entered = nameentry::makeNewName(dialogs.inputBox(prompt, title, defaultAnswer));
    if (!entered.error.empty())
        showError(entered.error);
    return entered.name;
}
