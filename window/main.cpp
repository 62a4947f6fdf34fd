#include "editor/CommandLine.h"
#include "window/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Wayland takes a window's icon from the desktop entry of this name, not
    // from the window; the installed entry is tavrendel.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrendel"));
    // QApplication has taken its own options out of argv by now.
    MainWindow window(commandLineText(argc, argv));
    window.show();
    return app.exec();
}
