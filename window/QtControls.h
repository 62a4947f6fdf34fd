#pragma once

#include "window/Controls.h"

#include <QAbstractListModel>

#include <string>
#include <vector>

class QLineEdit;
class QListView;
class QPlainTextEdit;
class QWidget;

// The entries of a list box as UTF-8 strings; converted for display only for
// the rows that are painted, so refilling a list of thousands costs little.
class EntryModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(const std::string& text);
    void setEntries(std::vector<std::string> texts);
    void remove(int row);
    const std::string& text(int row) const { return entries_.at(std::size_t(row)); }
    void setText(int row, const std::string& text);

private:
    std::vector<std::string> entries_;
};

// A ListBox over a QListView. The selection that the editor sees is kept
// here; the view only mirrors it. Changes made by the program run no
// handler through Qt's signals: ListBox::setSelectedIndex runs it itself,
// also when the index does not change. A selection made by the user, with
// the mouse or the keyboard, runs the click handler.
class QtListBox : public ListBox {
public:
    explicit QtListBox(QListView* view);

    void append(const std::string& text) override;
    void clear() override;
    void setEntries(std::vector<std::string> texts) override;
    void removeEntry(int index) override;
    std::string entryText(int index) const override;
    void setEntryText(int index, const std::string& text) override;
    int count() const override;
    int selectedIndex() const override;
    void hide() override;
    void show() override;

protected:
    void selectEntry(int index) override;

private:
    void mirrorSelection();

    QListView* view_;
    EntryModel* model_;
    int selected_ = -1;
    bool programmatic_ = false;
};

class LineEditBox : public TextBox {
public:
    explicit LineEditBox(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit* edit_;
};

// The key text box. It gives back exactly the text it was given: CR LF is a
// line break, and control characters that a text box cannot show (NUL, a lone
// CR or LF, and the rest of 0..31 but TAB, and DEL) appear as their Unicode
// control pictures (U+2400..U+2421), which read back as the control character.
// A line break that the user types reads back as CR LF.
class KeyTextBox : public TextBox {
public:
    explicit KeyTextBox(QPlainTextEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

    static QString toDisplay(const std::string& text);
    static std::string fromDisplay(const QString& shown);

private:
    QPlainTextEdit* edit_;
};

// Modal Qt dialogs over a parent window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void messageBox(const std::string& prompt, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;

private:
    QWidget* parent_;
};
