#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

// What the editor does, as the `editor` fuzz target expects it: the archive
// as ordered lists of names and texts, the selection of the two lists, the
// text box, the last Find answer and the files of the folder. The rules are
// written out here afresh from what the editor promises its users; nothing
// is taken from the editor's own code, so that a fault there shows as a
// difference. Only Unicode's composed form (NFC) comes from a library,
// utf8proc, as the code page takes it too. Indices are list entries, from 0; -1 is none.
namespace editormodel {

// A name field is its 8 bytes, as the file holds them.
struct Key {
    std::string field;
    std::string text;
    bool operator==(const Key&) const = default;
};

struct Table {
    std::string field;
    std::vector<Key> keys;
    bool operator==(const Table&) const = default;
};

using Archive = std::vector<Table>;

// The characters before the field's first NUL.
std::string visibleName(std::string_view field);
// Whether a list entry (UTF-8) shows the field's visible name; as
// pageToUtf8(visibleName(field)) == shown, without making either string.
bool showsName(std::string_view shown, std::string_view field);
// The field of a name the editor makes: the name, a NUL, then spaces to 8.
std::string nameField(std::string_view name);

// Whether the tables after MAIN, and the keys of each table, stand in
// strictly ascending order of their visible names, byte by byte.
bool inOrder(const Archive& archive);

// --- Characters: one byte each, Windows-1252, whose five undefined bytes
// stand for the C1 controls of the same value.

// The byte for a character, or none when the page cannot hold it.
std::optional<unsigned char> pageByte(char32_t ch);
// Bytes of the page as the controls show them, UTF-8.
std::string pageToUtf8(std::string_view bytes);

// Upper case of a byte, for the names that are entered and for Find. This
// is the one place that knows which letters of the page have capitals.
unsigned char upperCase(unsigned char byte);
std::string upperCase(std::string_view bytes);

// Bytes of the page made from what the user typed: either the bytes, or
// the first character that the page cannot hold (UTF-8).
struct Converted {
    std::optional<std::string> bytes;
    std::string refused;
};

// An input box's answer as a new name: its first 7 characters, in the page,
// upper-cased; code 0 is refused, as ⟦00⟧.
Converted nameFromAnswer(std::string_view answer);
// The text (UTF-8) that what was typed into the text box (or the Find box)
// stands for: any line break is CR LF, an escape ⟦HH⟧ of a control
// character is that character.
std::string typedText(std::string_view typed);
// A text (UTF-8) in the page: as it is when the page holds every character
// of it, otherwise in Unicode's composed form (NFC).
Converted pageBytes(std::string_view text);

// --- The files of the folder, as Load finds them.
struct File {
    enum Kind { None, NoFolder, Archive, Broken, Empty, NotArchive };
    Kind kind = None;
    // For an archive: what Load gives. Shared, as every input starts from
    // the same files.
    std::shared_ptr<const editormodel::Archive> archive;
};

// --- The dialogs a step shows.
struct Box {
    std::string prompt, title, defaultAnswer;
    bool operator==(const Box&) const = default;
};

struct Expected {
    std::vector<Box> inputs;
    // The message of a refusal, titled "Error", in full or only its start;
    // none when the step shows no message.
    std::optional<std::string> message;
    bool messageIsStart = false;
};

class Model {
public:
    Archive archive;
    int table = -1;
    int key = -1;
    // The text that the text box holds (UTF-8), as it reads it back.
    std::string keyText;
    std::string lastFind;
    // Only adds and renames have changed the order: tables and keys are in order.
    bool ordered = true;
    // The files that Load and Save name, by slot.
    std::vector<File> files;

    Model();

    // Start-up, with a file named on the command line or none.
    Expected start(const std::string* fileName, const File* file);

    Expected selectTable(int entry);
    Expected selectKey(int entry);
    Expected addTable(std::string_view answer);
    Expected renameTable(std::string_view answer);
    Expected removeTable();
    Expected addKey(std::string_view answer);
    Expected renameKey(std::string_view answer);
    Expected removeKey();
    Expected type(std::string_view typed);
    Expected apply();
    Expected clear();
    Expected load(const std::string& fileName, const File& file);
    // The file becomes what Load will read from it when the save goes through.
    Expected save(const std::string& fileName, File& file);
    Expected find(std::string_view answer);
    Expected findNext(std::string_view answer);

private:
    Expected findAgain();
};

} // namespace editormodel

} // namespace tavrendel
