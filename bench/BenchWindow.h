#pragma once

#include "support/FakeControls.h"
#include "window/MainWindow.h"

class QListView;

namespace tavrendel {

// The editor's real window, shown under the offscreen platform, with
// scripted input boxes in place of its own dialogs. One lives for the whole
// run; it must be closed before the QApplication goes.
namespace bench {

class BenchWindow {
public:
    BenchWindow();

    // Loads the largest archive through the File box and the Load button.
    void loadLargest();
    // Presses a button; answer, when given, is what the input box it opens
    // is answered.
    void press(const char* button, const std::string& answer = {});
    // A click of the user on a visible row: press and release of the mouse.
    static void click(QListView* view, int row);
    // Lets the window handle what is pending, painting included.
    static void settle();

    ScriptedDialogs dialogs;
    MainWindow window;
    QListView* keytables;
    QListView* keys;
};

BenchWindow& benchWindow();
void closeBenchWindow();

} // namespace bench

} // namespace tavrendel
