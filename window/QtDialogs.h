#pragma once

#include "editor/Controls.h"

#include <string>

class QWidget;

namespace tavrendel {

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

// Whether a window that the program shows is seen by anyone: a display to
// show it on (DISPLAY or WAYLAND_DISPLAY, or a system whose windows need
// none) and a Qt platform that draws on it, not one that draws nowhere
// (QT_QPA_PLATFORM offscreen or minimal). A launcher that started the
// program shows no standard error, so what goes there is also shown in a
// box where it is seen.
bool windowsAreSeen();

} // namespace tavrendel
