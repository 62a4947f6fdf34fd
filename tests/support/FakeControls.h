#pragma once

#include "commands/Commands.h"
#include "commands/KeyCommands.h"
#include "commands/KeytableCommands.h"
#include "editor/Controls.h"
#include "editor/Editor.h"

#include <deque>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrendel {

// Plain-data doubles of the window's controls, for driving the editor
// without a display.

class FakeListBox : public ListBox {
public:
    std::vector<std::string> entries;
    int selected = -1;
    bool visible = true;
    int hideCount = 0;
    int showCount = 0;

    void append(const std::string& text) override { entries.push_back(text); }
    void clear() override { setEntries({}); }
    void setEntries(std::vector<std::string> texts) override
    {
        entries = std::move(texts);
        selected = -1;
    }
    void removeEntry(int index) override
    {
        checkEntry(index);
        entries.erase(entries.begin() + index);
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
    }
    std::string entryText(int index) const override
    {
        checkEntry(index);
        return entries[std::size_t(index)];
    }
    void setEntryText(int index, const std::string& text) override
    {
        checkEntry(index);
        entries[std::size_t(index)] = text;
    }
    int count() const override { return int(entries.size()); }
    int selectedIndex() const override { return selected; }
    void hide() override
    {
        visible = false;
        ++hideCount;
    }
    void show() override
    {
        visible = true;
        ++showCount;
    }

    // What a click by the user does: select the entry and run the handler.
    void userSelect(int index) { setSelectedIndex(index); }

protected:
    void selectEntry(int index) override { selected = index; }
};

class FakeTextBox : public TextBox {
public:
    std::string value;
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
};

// Dialogs that answer input boxes from a script and record every box shown.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string prompt;
        std::string title;
        std::string defaultAnswer; // input boxes only
        bool operator==(const Shown&) const = default;
        // Readable failure output for the boxes a scripted session showed.
        friend void PrintTo(const Shown& shown, std::ostream* os)
        {
            *os << "{\"" << shown.prompt << "\", \"" << shown.title << "\", \"" << shown.defaultAnswer << "\"}";
        }
    };

    std::deque<std::string> answers; // the next input box's answer first
    std::vector<Shown> messages;
    std::vector<Shown> inputs;

    void messageBox(const std::string& prompt, const std::string& title) override
    {
        messages.push_back({prompt, title, {}});
    }
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultAnswer) override
    {
        inputs.push_back({prompt, title, defaultAnswer});
        if (answers.empty())
            throw std::logic_error("input box shown with no scripted answer: " + title);
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The editor's store, to write a test's archive straight into it, as a
// loaded file leaves it; the editor itself changes it only through its own
// member functions.
struct EditorFixture {
    static ArchiveStore& store(Editor& editor) { return *editor.store_; }
};

// An editor over fake controls, with the commands bound as the window binds
// them, started as the program starts.
struct Session {
    FakeTextBox gxtFilename;
    FakeListBox Keytables;
    FakeListBox Keys;
    FakeTextBox keyText;
    ScriptedDialogs dialogs;
    Editor editor;

    explicit Session(std::string commandLine = {})
        : editor({gxtFilename, Keytables, Keys, keyText, dialogs}, std::move(commandLine))
    {
        connectEvents(editor, Keytables, Keys);
        editor.Form_Load();
    }

    ArchiveStore& store() { return EditorFixture::store(editor); }
};

} // namespace tavrendel
