#pragma once

#include "editor/Editor.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavrendel {

class KeyTextBox;
class LineEditBox;
class ListBoxView;
class QtDialogs;
class QtListBox;

// The window `main`: a fixed-size window with the editor's controls at their
// places, each event forwarded to its handler in Editor.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // dialogs: the dialogs to use; null for the window's own Qt dialogs.
    explicit MainWindow(const std::string& commandLine, Dialogs* dialogs = nullptr);
    ~MainWindow() override;

    Editor& editor() { return *editor_; }

private:
    void createWidgets();
    void fitCaptions();
    void connectHandlers();
    void connectShortcuts();

    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLineEdit* gxtFilename_ = nullptr;
    ListBoxView* keytables_ = nullptr;
    ListBoxView* keys_ = nullptr;
    QPlainTextEdit* keyText_ = nullptr;
    QPushButton* loadgxt_ = nullptr;
    QPushButton* savegxt_ = nullptr;
    QPushButton* addKeytable_ = nullptr;
    QPushButton* renameKeytable_ = nullptr;
    QPushButton* removeKeytable_ = nullptr;
    QPushButton* addKey_ = nullptr;
    QPushButton* renameKey_ = nullptr;
    QPushButton* removeKey_ = nullptr;
    QPushButton* clearText_ = nullptr;
    QPushButton* applyText_ = nullptr;

    std::unique_ptr<LineEditBox> filenameBox_;
    std::unique_ptr<QtListBox> keytablesBox_;
    std::unique_ptr<QtListBox> keysBox_;
    std::unique_ptr<KeyTextBox> keyTextBox_;
    std::unique_ptr<QtDialogs> ownDialogs_;
    std::unique_ptr<Editor> editor_;
};

} // namespace tavrendel
