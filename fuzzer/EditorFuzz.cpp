// libFuzzer target over the editor as a whole: its input is a script of
// commands (EditorScript.h) that run on the Qt-free editor through the
// doubles of the controls, as a user's clicks and answers would, with Load
// and Save on the files of a temporary folder. After every command the
// editor must agree with the model (EditorModel.h), which keeps the archive
// as plain lists:
//   - the input boxes shown, with their prompts, titles and default answers,
//     and the message of a refusal, titled "Error", are the model's; a
//     refused command changes nothing;
//   - the store holds the model's tables, with their name fields, keys and
//     texts, MAIN first; as long as only adds and renames changed the order,
//     the tables after MAIN and the keys of each table are in strictly
//     ascending order of their names, so no two are alike;
//   - the key table list shows the tables' names and the key list the keys
//     of the selected table, each with the model's selection, and the text
//     box what the model says; neither list is left hidden;
//   - a save that goes through writes a file that reads back as the model,
//     and a later Load of it gives the model back.
// The text box shows and reads texts as the window's does (line breaks and
// escapes), so a text shown and read back must be the text itself. Any
// disagreement aborts with the script so far, and libFuzzer keeps the input.

#include "EditorModel.h"
#include "EditorScript.h"
#include "FuzzFolder.h"
#include "KeptStores.h"
#include "PropertyCheck.h"
#include "archive/TextEscapes.h"
#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/TempDir.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

const char* const fuzzcheck::property = "editor";

namespace {

using editormodel::Archive;
using editormodel::Expected;
using editormodel::File;
using editormodel::Model;
using editormodel::nameField;
using editorscript::Op;

// The longest script that is run; longer inputs are cut there.
constexpr int maxSteps = 200;

// --- The folder and its files.

fixtures::Contents contentsOf(const Archive& archive)
{
    fixtures::Contents contents;
    for (const auto& table : archive) {
        fixtures::Table t{table.field, {}};
        for (const auto& key : table.keys)
            t.keys.push_back({key.field, key.text, 0});
        contents.push_back(std::move(t));
    }
    return contents;
}

// An archive as a file might hold it: tables and keys out of order, names
// in lower case, of 8 characters, with bytes after their NUL, and repeated;
// texts with line breaks, controls and characters beyond ASCII.
Archive fixtureArchive()
{
    using namespace std::string_literals;
    return {
        {nameField("MAIN"),
         {{nameField("HELLO"), "Hello\r\nworld"},
          {nameField("abc"), "lower case"},
          {"ABCDEFGH", "\x01\x7F\x81\r"},
          {"ABC\0XYZ\0"s, "\xE9\x80\xFF"},
          {nameField("DUP"), "first"},
          {nameField("DUP"), "second"},
          {nameField("A"), ""}}},
        {nameField("ccc"), {{nameField("K2"), "two"}, {nameField("K1"), "one\n"}}},
        {nameField("AAA"), {{nameField("X"), "x"}}},
        {"ZZZZZZZZ", {}},
        {nameField("EEE"), {{nameField("B"), "b"}, {nameField("A"), "a"}}},
        {nameField("AAA"), {}},
    };
}

struct Folder {
    TempDir dir{fuzzfolder::base()};
    // What each slot holds at the start of every input, as bytes (none for
    // no file) and as the model knows it.
    std::array<std::optional<std::string>, editorscript::FileSlotCount> initialBytes;
    std::array<File, editorscript::FileSlotCount> initial;
    std::array<bool, editorscript::FileSlotCount> changed{};

    Folder()
    {
        using namespace editorscript;
        initial[FileNoFolder].kind = File::NoFolder;
        const Archive fixture = fixtureArchive();
        initialBytes[FileFixture] = gxt::writeArchive(*fixtures::storeOf(contentsOf(fixture)));
        initial[FileFixture] = {File::Archive, std::make_shared<Archive>(fixture)};
        initialBytes[FileBroken] = "TABL" + fixtures::le32(12) + "MAIN";
        initial[FileBroken].kind = File::Broken;
        initialBytes[FileEmpty] = "";
        initial[FileEmpty].kind = File::Empty;
        initialBytes[FileNotes] = "Things to translate\n";
        initial[FileNotes].kind = File::NotArchive;
        initialBytes[FileHundred] = fixtures::hundredTablesBytes();
        Archive hundred = {{nameField("MAIN"), {}}};
        for (int t = 2; t <= 100; ++t)
            hundred.push_back({nameField("T" + std::to_string(t)), {}});
        initial[FileHundred] = {File::Archive, std::make_shared<Archive>(hundred)};
        initialBytes[FileManyKeys] = fixtures::threeThousandKeysBytes();
        Archive manyKeys = {{nameField("MAIN"), {}}};
        for (int k = 1; k <= 3000; ++k)
            manyKeys[0].keys.push_back({nameField(std::to_string(k)), ""});
        initial[FileManyKeys] = {File::Archive, std::make_shared<Archive>(manyKeys)};
        for (int slot = 0; slot < FileSlotCount; ++slot)
            changed[std::size_t(slot)] = true;
    }

    std::string name(int slot) const
    {
        const std::string_view file = editorscript::fileNames[std::size_t(slot)];
        return file.empty() ? std::string() : dir.file(std::string(file));
    }

    // Puts back the files that the last input saved over.
    void reset()
    {
        for (std::size_t slot = 0; slot < changed.size(); ++slot) {
            if (!changed[slot] || slot == editorscript::FileEmptyName)
                continue;
            std::error_code ignored;
            std::filesystem::remove(name(int(slot)), ignored);
            if (initialBytes[slot])
                writeBytes(name(int(slot)), *initialBytes[slot]);
            changed[slot] = false;
        }
    }
};

Folder* folder = nullptr;

// With TAVRENDEL_FUZZ_TRACE set, each step is printed as it runs, with the
// dialogs it showed: for reading what a kept input does.
bool trace = false;

// --- Reading the script.

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int number()
    {
        const int high = byte();
        return high << 8 | byte();
    }

    std::string text(int maxTokens)
    {
        using namespace editorscript;
        std::string out;
        const int count = byte() % (maxTokens + 1);
        for (int i = 0; i < count; ++i) {
            const std::size_t token = byte() % tokenCount;
            if (token == latin1Token) {
                appendUtf8(out, byte());
            } else if (token == bmpToken) {
                char32_t ch = char32_t(byte()) << 8;
                ch |= byte();
                if (ch >= 0xD800 && ch <= 0xDFFF)
                    ch -= 0x800;
                appendUtf8(out, ch);
            } else {
                out += tokens[token];
            }
        }
        return out;
    }

private:
    static void appendUtf8(std::string& out, char32_t ch)
    {
        if (ch < 0x80) {
            out.push_back(char(ch));
        } else if (ch < 0x800) {
            out += {char(0xC0 | ch >> 6), char(0x80 | (ch & 0x3F))};
        } else {
            out += {char(0xE0 | ch >> 12), char(0x80 | (ch >> 6 & 0x3F)), char(0x80 | (ch & 0x3F))};
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A text for the log: printable ASCII as it is, everything else in hex.
std::string printable(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + "\"";
}

// --- The editor over doubles of the window's controls.

// The text box as the window's: a text is shown with its line breaks and
// escapes (textescapes::toShown), and what the box shows is read back as
// typed (textescapes::fromTyped). A text shown and read back unchanged must
// be the same text, so that Apply without an edit changes nothing.
class ShownTextBox : public TextBox {
public:
    std::string shown;
    std::string text() const override { return textescapes::fromTyped(shown); }
    void setText(const std::string& text) override { shown = textescapes::toShown(text); }
};

// As the tests' Session, with the window's text box.
struct WindowSession {
    FakeTextBox gxtFilename;
    FakeListBox Keytables;
    FakeListBox Keys;
    ShownTextBox keyText;
    ScriptedDialogs dialogs;
    Editor editor;

    explicit WindowSession(std::string commandLine)
        : editor({gxtFilename, Keytables, Keys, keyText, dialogs}, std::move(commandLine))
    {
        connectEvents(editor, Keytables, Keys);
        editor.Form_Load();
    }

    ArchiveStore& store() { return EditorFixture::store(editor); }
};

// --- Comparing the editor with the model.

constexpr std::size_t wholeCheckKeys = 256;
constexpr int nearKeys = 16;
// Which keys a step compares: all of them, or only those of the table
// entry `table` (none for -1) that lie within nearKeys of entry `key`
// (-1: of the first).
struct Near {
    bool all = true;
    int table = -1;
    int key = -1;
    bool covers(int t, int k) const
    {
        return all || (t == table && k >= std::max(key, 0) - nearKeys && k <= std::max(key, 0) + nearKeys);
    }
};

class Run {
public:
    explicit Run(Model& model) : model_(model) {}

    void step(const std::string& what)
    {
        log_ += "\n  " + what;
        if (trace)
            std::fprintf(stderr, "%s\n", what.c_str());
    }
    [[noreturn]] void fail(const std::string& what) const { fuzzcheck::fault(what + "\nafter the script:" + log_); }
    // The message is made only when the check fails.
    template<class Message>
    void require(bool holds, const Message& what) const
    {
        if (!holds)
            fail(what());
    }

    // The dialogs of the step, then the whole state.
    void compare(WindowSession& session, const Expected& expected)
    {
        ScriptedDialogs& dialogs = session.dialogs;
        require(dialogs.inputs.size() == expected.inputs.size(), [&] {
            return std::to_string(dialogs.inputs.size()) + " input boxes shown, "
                   + std::to_string(expected.inputs.size()) + " expected";
        });
        for (std::size_t i = 0; i < expected.inputs.size(); ++i) {
            const auto& shown = dialogs.inputs[i];
            const auto& box = expected.inputs[i];
            require(shown.prompt == box.prompt && shown.title == box.title && shown.defaultAnswer == box.defaultAnswer,
                    [&] {
                        return "input box " + printable(shown.prompt) + " " + printable(shown.title) + " "
                               + printable(shown.defaultAnswer) + ", expected " + printable(box.prompt) + " "
                               + printable(box.title) + " " + printable(box.defaultAnswer);
                    });
        }
        const bool refusal = expected.message.has_value();
        require(dialogs.messages.size() == (refusal ? 1 : 0), [&] {
            return std::to_string(dialogs.messages.size()) + " messages shown"
                   + (dialogs.messages.empty() ? "" : ", the first " + printable(dialogs.messages[0].prompt))
                   + (expected.message ? ", expected " + printable(*expected.message) : ", expected none");
        });
        if (refusal) {
            const std::string& shown = dialogs.messages[0].prompt;
            require(dialogs.messages[0].title == "Error",
                    [&] { return "a message titled " + printable(dialogs.messages[0].title); });
            if (expected.message) {
                const bool same =
                    expected.messageIsStart ? shown.starts_with(*expected.message) : shown == *expected.message;
                require(same, [&] {
                    return "the message " + printable(shown) + ", expected " + printable(*expected.message)
                           + (expected.messageIsStart ? "..." : "");
                });
            }
        }
        if (trace) {
            for (const auto& box : dialogs.inputs)
                std::fprintf(stderr, "    input box %s\n", printable(box.title).c_str());
            for (const auto& message : dialogs.messages)
                std::fprintf(stderr, "    message %s\n", printable(message.prompt).c_str());
        }
        dialogs.inputs.clear();
        dialogs.messages.clear();
        dialogs.answers.clear();
        compareState(session);
    }

    // The state after a step. Nothing is copied: each comparison runs over
    // the store, the lists and the model as they are. In an archive of more
    // than wholeCheckKeys keys (a Load of 3000 keys, say), a step compares
    // every table, its name and its count of keys, but of the keys and the
    // key list only those within nearKeys of the selected key (or of the
    // start of the selected table); the whole archive is compared at the end
    // of the script and in every file a save writes. Every step of a small
    // archive, and most scripts hold no other, compares all of it.
    void compareState(WindowSession& session, bool whole = false) const
    {
        std::size_t keys = 0;
        for (const auto& table : model_.archive)
            keys += table.keys.size();
        const Near near = whole || keys <= wholeCheckKeys ? Near{} : Near{false, model_.table, model_.key};
        compareArchive(session.store(), model_.archive, "the store", near);
        require(editormodel::visibleName(model_.archive[0].field) == "MAIN",
                [] { return "the first table is not MAIN"; });
        if (model_.ordered)
            require(editormodel::inOrder(model_.archive),
                    [] { return "tables or keys out of order, or a name twice"; });
        static const std::vector<editormodel::Key> noKeys;
        listed(session.Keytables, model_.archive, model_.table, "key table", Near{});
        listed(session.Keys, model_.table < 0 ? noKeys : model_.archive[std::size_t(model_.table)].keys, model_.key,
               "key", near.all ? Near{} : Near{false, 0, near.key});
        require(session.keyText.text() == model_.keyText, [&] {
            return "the text box holds " + printable(session.keyText.shown) + ", read as "
                   + printable(session.keyText.text()) + "; the model " + printable(model_.keyText);
        });
    }

    // A list shows the names of the model's tables or keys, with its
    // selection, and is not left hidden.
    template<class Entries>
    void listed(const FakeListBox& list, const Entries& entries, int selected, const char* name, Near near) const
    {
        bool same = list.entries.size() == entries.size();
        for (std::size_t i = 0; same && i < entries.size(); ++i)
            same = !near.covers(0, int(i)) || editormodel::showsName(list.entries[i], entries[i].field);
        require(same, [&] {
            std::string shown;
            for (const auto& entry : list.entries)
                shown += " " + printable(entry);
            return std::string("the ") + name + " list shows" + shown;
        });
        require(list.selected == selected, [&] {
            return std::string("the ") + name + " list selects entry " + std::to_string(list.selected) + ", the model "
                   + std::to_string(selected);
        });
        require(list.visible && list.hideCount == list.showCount,
                [&] { return std::string("the ") + name + " list is left hidden"; });
    }

    // The tables, names and texts of an archive the editor holds or a file
    // holds, against the model's; offsets are not compared.
    void compareArchive(const ArchiveStore& archive, const Archive& expected, const char* holder, Near near = {}) const
    {
        const auto field = [](const NameField& name) { return std::string_view(name.data(), name.size()); };
        require(archive.tableCount() == int(expected.size()), [&] {
            return std::string(holder) + " holds " + std::to_string(archive.tableCount()) + " tables, the model "
                   + std::to_string(expected.size());
        });
        for (int t = 1; t <= archive.tableCount(); ++t) {
            const editormodel::Table& should = expected[std::size_t(t - 1)];
            const auto table = [&] {
                return std::string(holder) + ", table " + std::to_string(t) + " " + printable(should.field);
            };
            require(field(archive.tableName(t)) == should.field,
                    [&] { return table() + ": named " + printable(field(archive.tableName(t))); });
            require(archive.keyCount(t) == int(should.keys.size()), [&] {
                return table() + ": " + std::to_string(archive.keyCount(t)) + " keys, the model "
                       + std::to_string(should.keys.size());
            });
            if (!near.all && near.table != t - 1)
                continue;
            for (int k = 1; k <= archive.keyCount(t); ++k) {
                if (!near.covers(t - 1, k - 1))
                    continue;
                const editormodel::Key& key = should.keys[std::size_t(k - 1)];
                const auto at = [&] { return table() + ", key " + std::to_string(k) + " " + printable(key.field); };
                require(field(archive.keyName(t, k)) == key.field,
                        [&] { return at() + ": named " + printable(field(archive.keyName(t, k))); });
                require(archive.keyText(t, k) == key.text, [&] {
                    return at() + ": the text " + printable(archive.keyText(t, k)) + ", the model's "
                           + printable(key.text);
                });
            }
        }
    }

    // A file that a save wrote reads back as the model.
    void compareSaved(const std::string& fileName, const File& file) const
    {
        const auto bytes = tavrendel::readFile(fileName);
        require(bytes.ok(), [&] { return "the saved file cannot be read: " + bytes.error(); });
        const auto read = gxt::readArchive(*bytes);
        require(read.ok(), [&] { return "the saved file is refused: " + read.error(); });
        compareArchive(**read, *file.archive, "the saved file");
    }

private:
    Model& model_;
    std::string log_;
};

// One command of the script on both the editor and the model.
void runStep(Input& input, WindowSession& session, Model& model, Run& run)
{
    using namespace editorscript;
    const auto op = Op(input.byte() % std::uint8_t(Op::Count));
    FakeListBox& tables = session.Keytables;
    FakeListBox& keys = session.Keys;
    Editor& editor = session.editor;
    const auto entry = [&input](const FakeListBox& list) { return input.number() % (list.count() + 1) - 1; };
    // Every step may show an input box: it gets this answer.
    const auto answer = [&](int maxTokens = maxAnswerTokens) {
        std::string text = input.text(maxTokens);
        session.dialogs.answers = {text};
        return text;
    };
    Expected expected;
    int saved = -1;
    switch (op) {
    case Op::SelectTable: {
        const int i = entry(tables);
        run.step("select table " + std::to_string(i));
        tables.userSelect(i);
        expected = model.selectTable(i);
        break;
    }
    case Op::SelectKey: {
        const int i = entry(keys);
        run.step("select key " + std::to_string(i));
        keys.userSelect(i);
        expected = model.selectKey(i);
        break;
    }
    case Op::AddTable: {
        const std::string text = answer();
        run.step("add table " + printable(text));
        addKeytable_Click(editor);
        expected = model.addTable(text);
        break;
    }
    case Op::RenameTable: {
        const std::string text = answer();
        run.step("rename table " + printable(text));
        renameKeytable_Click(editor);
        expected = model.renameTable(text);
        break;
    }
    case Op::RemoveTable:
        run.step("remove table");
        removeKeytable_Click(editor);
        expected = model.removeTable();
        break;
    case Op::DoubleClickTable: {
        // A double-click selects the entry first, as a click does.
        const int i = input.number() % tables.count();
        const std::string text = answer();
        run.step("double-click table " + std::to_string(i) + ", " + printable(text));
        tables.userSelect(i);
        tables.doubleClicked();
        model.selectTable(i);
        expected = model.renameTable(text);
        break;
    }
    case Op::AddKey: {
        const std::string text = answer();
        run.step("add key " + printable(text));
        addKey_Click(editor);
        expected = model.addKey(text);
        break;
    }
    case Op::RenameKey: {
        const std::string text = answer();
        run.step("rename key " + printable(text));
        renameKey_Click(editor);
        expected = model.renameKey(text);
        break;
    }
    case Op::RemoveKey:
        run.step("remove key");
        removeKey_Click(editor);
        expected = model.removeKey();
        break;
    case Op::DoubleClickKey: {
        const int at = input.number();
        const std::string text = answer();
        if (keys.count() == 0) {
            run.step("double-click the empty key list: nothing");
            break;
        }
        const int i = at % keys.count();
        run.step("double-click key " + std::to_string(i) + ", " + printable(text));
        keys.userSelect(i);
        keys.doubleClicked();
        model.selectKey(i);
        expected = model.renameKey(text);
        break;
    }
    case Op::Type: {
        const std::string typed = input.text(maxTypedTokens);
        run.step("type " + printable(typed));
        session.keyText.shown = typed;
        expected = model.type(typed);
        break;
    }
    case Op::Apply: {
        run.step("apply");
        editor.applyText_Click();
        expected = model.apply();
        break;
    }
    case Op::Clear:
        run.step("clear");
        editor.clearText_Click();
        expected = model.clear();
        break;
    case Op::Load: {
        const int slot = input.byte() % FileSlotCount;
        run.step("load " + printable(fileNames[std::size_t(slot)]));
        session.gxtFilename.value = folder->name(slot);
        editor.Loadgxt_Click();
        expected = model.load(folder->name(slot), model.files[std::size_t(slot)]);
        break;
    }
    case Op::Save: {
        const int slot = input.byte() % FileSlotCount;
        run.step("save " + printable(fileNames[std::size_t(slot)]));
        session.gxtFilename.value = folder->name(slot);
        folder->changed[std::size_t(slot)] = true;
        editor.Savegxt_Click();
        expected = model.save(folder->name(slot), model.files[std::size_t(slot)]);
        if (!expected.message)
            saved = slot;
        break;
    }
    case Op::Find: {
        const std::string text = answer();
        run.step("find " + printable(text));
        editor.findKey_Click();
        expected = model.find(text);
        break;
    }
    case Op::FindNext: {
        const std::string text = answer();
        run.step("find next (" + printable(text) + " if asked)");
        editor.findNext_Click();
        expected = model.findNext(text);
        break;
    }
    case Op::Count: break;
    }
    run.compare(session, expected);
    if (saved >= 0)
        run.compareSaved(folder->name(saved), model.files[std::size_t(saved)]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keptstores::prepare();
    trace = std::getenv("TAVRENDEL_FUZZ_TRACE") != nullptr;
    folder = new Folder;
    // The folder goes when the fuzzer ends normally.
    std::atexit([] { delete folder; });
    return 0;
}

} // namespace tavrendel

using namespace tavrendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace editorscript;
    folder->reset();
    Input input(data, size);
    Model model;
    for (std::size_t slot = 0; slot < folder->initial.size(); ++slot)
        model.files.push_back(folder->initial[slot]);
    Run run(model);

    // Start-up, with a command line or without.
    const std::uint8_t startUp = input.byte();
    const int slot = startUp % FileSlotCount;
    const std::string commandLine = startUp < 128 ? std::string() : folder->name(slot);
    run.step(startUp < 128 ? "start" : "start with " + printable(fileNames[std::size_t(slot)]));
    // A command line that names no file starts as an empty one does.
    const bool named = !commandLine.empty();
    auto session = std::make_unique<WindowSession>(commandLine);
    const Expected started = model.start(named ? &commandLine : nullptr, &model.files[std::size_t(slot)]);
    run.compare(*session, started);
    run.require(session->gxtFilename.value == commandLine,
                [&] { return "the File box holds " + printable(session->gxtFilename.value) + " after start-up"; });

    for (int steps = 0; input.more() && steps < maxSteps; ++steps)
        runStep(input, *session, model, run);
    run.compareState(*session, true);
    return 0;
}
