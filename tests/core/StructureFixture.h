#pragma once

#include "support/FakeControls.h"
#include "support/GxtFixtures.h"

#include "archive/CodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrendel {

// Helpers for the placement and command tests: an archive put straight into a
// session's store, and views of the store and lists to compare against.
namespace structure {

using Names = std::vector<std::string>;
using Shown = ScriptedDialogs::Shown;

// A message box in the message convention.
inline Shown error(const std::string& message)
{
    return {message, "Error", ""};
}

struct Table {
    std::string name;              // "MAIN" is added in front by setUp
    std::vector<std::string> keys; // texts are "<table>/<key>"
};

// A name field as a file may hold it: 8 characters kept as they are, a
// shorter name followed by NUL and spaces.
inline NameField field(const std::string& name)
{
    return name.size() >= 8 ? fillName(name) : makeName(name);
}

inline std::string raw(const NameField& f)
{
    return std::string(f.data(), f.size());
}

inline void putKeys(ArchiveStore& store, int t, const std::string& table, const std::vector<std::string>& keys)
{
    for (int k = 1; k <= int(keys.size()); ++k)
        store.addKey(t, field(keys[k - 1]), table + "/" + keys[k - 1], 10 * t + k);
}

// Fills the store with MAIN (with mainKeys) and the given tables in the given
// order, and lists the tables with nothing selected, as the window shows an
// archive before the first click.
inline void setUp(Session& s, const std::vector<Table>& tables, const std::vector<std::string>& mainKeys = {})
{
    ArchiveStore& store = s.store();
    store.setUpEmpty();
    putKeys(store, 1, "MAIN", mainKeys);
    for (const Table& table : tables) {
        store.addTable(field(table.name));
        putKeys(store, store.tableCount(), table.name, table.keys);
    }
    std::vector<std::string> entries;
    for (int t = 1; t <= store.tableCount(); ++t)
        entries.push_back(codepage::toUtf8(cString(store.tableName(t))));
    s.Keytables.setEntries(entries);
    s.Keys.setEntries({});
}

inline std::vector<std::string> tableNames(const ArchiveStore& store)
{
    std::vector<std::string> names;
    for (int t = 1; t <= store.tableCount(); ++t)
        names.push_back(cString(store.tableName(t)));
    return names;
}

inline std::vector<std::string> keyNames(const ArchiveStore& store, int t)
{
    std::vector<std::string> names;
    for (int k = 1; k <= store.keyCount(t); ++k)
        names.push_back(cString(store.keyName(t, k)));
    return names;
}

inline std::vector<std::string> keyTexts(const ArchiveStore& store, int t)
{
    std::vector<std::string> texts;
    for (int k = 1; k <= store.keyCount(t); ++k)
        texts.emplace_back(store.keyText(t, k));
    return texts;
}

inline std::vector<std::string> utf8(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names)
        out.push_back(codepage::toUtf8(name));
    return out;
}

// Everything a command may change: the store's tables and keys in use (whole
// fields and records) and both lists with their selections and the text box.
struct Snapshot {
    std::vector<std::string> tableFields;
    std::vector<std::vector<std::string>> keys; // per table: raw name, text, offset
    std::vector<std::string> keytableEntries;
    int keytableSelected = -1;
    std::vector<std::string> keyEntries;
    int keySelected = -1;
    std::string keyText;
    bool operator==(const Snapshot&) const = default;
};

// Prints a snapshot field by field, so that a failing comparison shows where
// two of them differ.
inline void PrintTo(const Snapshot& shot, std::ostream* os)
{
    const auto list = [os](const char* name, const std::vector<std::string>& items) {
        *os << "\n  " << name << ":";
        for (const std::string& item : items)
            *os << " [" << fixtures::escaped(item) << "]";
    };
    list("table fields", shot.tableFields);
    for (std::size_t t = 0; t < shot.keys.size(); ++t)
        list(("keys of table " + std::to_string(t + 1)).c_str(), shot.keys[t]);
    list("Keytables", shot.keytableEntries);
    *os << "\n  Keytables selected: " << shot.keytableSelected;
    list("Keys", shot.keyEntries);
    *os << "\n  Keys selected: " << shot.keySelected;
    *os << "\n  keyText: [" << fixtures::escaped(shot.keyText) << "]";
}

inline Snapshot snapshot(Session& s)
{
    Snapshot shot;
    const ArchiveStore& store = s.store();
    for (int t = 1; t <= store.tableCount(); ++t) {
        shot.tableFields.push_back(raw(store.tableName(t)));
        std::vector<std::string> keys;
        for (int k = 1; k <= store.keyCount(t); ++k)
            keys.push_back(raw(store.keyName(t, k)) + "|" + std::string(store.keyText(t, k)) + "|"
                           + std::to_string(store.keyOffset(t, k)));
        shot.keys.push_back(keys);
    }
    shot.keytableEntries = s.Keytables.entries;
    shot.keytableSelected = s.Keytables.selected;
    shot.keyEntries = s.Keys.entries;
    shot.keySelected = s.Keys.selected;
    shot.keyText = s.keyText.value;
    return shot;
}

// Counts the runs of a list's click handler, which runs whenever an entry is
// selected, by the user or by a command. Records whether the list was hidden
// at each run. The list gets its own handler back when the counter goes, so
// a test may go on selecting after it.
class ClickCounter {
public:
    int runs = 0;
    int runsWhileHidden = 0;

    explicit ClickCounter(FakeListBox& list) : list_(list), handler_(list.clicked)
    {
        list.clicked = [this] {
            ++runs;
            if (!list_.visible)
                ++runsWhileHidden;
            if (handler_)
                handler_();
        };
    }
    ~ClickCounter() { list_.clicked = handler_; }
    ClickCounter(const ClickCounter&) = delete;
    ClickCounter& operator=(const ClickCounter&) = delete;

private:
    FakeListBox& list_;
    std::function<void()> handler_;
};

// The four commands of one list, which the key table and key command tests
// run through the same harness.
enum class Command { add, rename, remove, doubleClick };
using CommandHandler = void (*)(Editor&);
struct ListCommands {
    CommandHandler add, rename, remove, doubleClick;

    CommandHandler operator[](Command command) const
    {
        switch (command) {
        case Command::add: return add;
        case Command::rename: return rename;
        case Command::remove: return remove;
        case Command::doubleClick: return doubleClick;
        }
        return nullptr;
    }
};
inline const ListCommands keytableCommands{addKeytable_Click, renameKeytable_Click, removeKeytable_Click,
                                           Keytables_DblClick};
inline const ListCommands keyCommands{addKey_Click, renameKey_Click, removeKey_Click, Keys_DblClick};

// Runs a command that is to end without a change, answering its input boxes
// with answers: it shows exactly these input and message boxes, and the
// store, both lists, the text box and the clicks of the list are as before.
inline void expectNoChange(Session& s, FakeListBox& list, CommandHandler command,
                           const std::vector<std::string>& answers, const std::vector<Shown>& inputs,
                           const std::vector<Shown>& messages)
{
    const Snapshot before = snapshot(s);
    ClickCounter clicks(list);
    s.dialogs.answers.assign(answers.begin(), answers.end());

    command(s.editor);

    EXPECT_EQ(s.dialogs.inputs, inputs);
    EXPECT_EQ(s.dialogs.messages, messages);
    EXPECT_EQ(snapshot(s), before);
    EXPECT_EQ(clicks.runs, 0);
}

} // namespace structure

} // namespace tavrendel
