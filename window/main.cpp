#include "archive/CodePage.h"
#include "editor/CommandLine.h"
#include "window/MainWindow.h"
#include "window/QtDialogs.h"

#include <QApplication>

#include <iostream>

using namespace tavrendel;

int main(int argc, char** argv)
{
    // --help and --version answer on standard output, with no window and no
    // display needed.
    switch (startRequest(argc, argv)) {
    case StartRequest::help: std::cout << editorHelp(); return 0;
    case StartRequest::version: std::cout << editorVersion(); return 0;
    case StartRequest::window: break;
    }
    // The code page is chosen before anything reads a text, and one that
    // cannot be used ends the editor before it opens a window, or needs a
    // display.
    const Result<std::optional<std::string>> page = takeCodePage(argc, argv);
    const Result<void> chosen = page ? codepage::chooseAtStart(*page) : Result<void>(Failure{page.error()});
    if (!chosen) {
        std::cerr << "tavrendel: " << chosen.error() << "\n";
        // Started from a desktop's menu, no one sees standard error.
        if (windowsAreSeen()) {
            QApplication app(argc, argv);
            QtDialogs(nullptr).messageBox(chosen.error(), "Error");
        }
        return 2;
    }
    QApplication app(argc, argv);
    // Wayland takes a window's icon from the desktop entry of this name, not
    // from the window; the installed entry is org.tavrendel.editor.desktop, named
    // as the AppStream id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrendel.editor"));
    // QApplication has taken its own options out of argv by now.
    MainWindow window(commandLineText(argc, argv));
    window.show();
    return app.exec();
}
