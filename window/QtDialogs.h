#pragma once

#include "editor/Controls.h"

#include <string>

class QWidget;

// Modal Qt dialogs over a parent window: a warning box with one OK button,
// and a line of input with OK and Cancel.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void messageBox(const std::string& prompt, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;

private:
    QWidget* parent_;
};
