#pragma once

#include "editor/Controls.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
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
    // Changes the text of a row without telling the views; announceChanged
    // tells them later, for a whole range of rows at once.
    void setTextQuietly(int row, const std::string& text);
    void announceChanged(int first, int last);

private:
    std::vector<std::string> entries_;
};

// A QListView that behaves as a single-selection list box. The left mouse
// button and the keyboard only ever select an entry: Qt's ways of clearing
// the selection (Ctrl+click, a click below the last entry) or of moving the
// current entry apart from the selection (Ctrl+arrows) all select instead.
// Other mouse buttons neither select nor double-click. A press on the entry
// that is already selected selects it again, which Qt does not signal, so
// the view reports it through pressedSelected.
class ListBoxView : public QListView {
public:
    using QListView::QListView;

    std::function<void()> pressedSelected;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A ListBox over a ListBoxView. The selection that the editor sees is kept
// here and the view only mirrors it, so nothing the program does to the
// entries runs a handler through Qt's signals: ListBox::setSelectedIndex runs
// the click handler itself, also when the index does not change. A selection
// by the user, with the mouse or the keyboard, runs the click handler once;
// a double-click selects first and then runs the double-click handler.
//
// While the list is hidden, changes of entry texts and of the selection are
// kept here and handed to the view once, when the list is shown again: a
// key that moves through 3000 places would otherwise make the view lay out
// all its rows again on each step.
class QtListBox : public ListBox {
public:
    explicit QtListBox(ListBoxView* view);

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
    void userSelected(int index);
    void mirrorSelection();
    // Hands what changed while the list was hidden to the view.
    void catchUp();

    ListBoxView* view_;
    EntryModel* model_;
    int selected_ = -1;
    bool programmatic_ = false;
    bool hidden_ = false;
    int changedFirst_ = -1; // rows whose text changed while hidden, or -1
    int changedLast_ = -1;
    bool selectionChanged_ = false;
};

class LineEditBox : public TextBox {
public:
    explicit LineEditBox(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit* edit_;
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
