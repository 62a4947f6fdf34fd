#include "window/CommandLine.h"
#include "window/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication has taken its own options out of argv by now.
    MainWindow window(commandLineText(argc, argv));
    window.show();
    return app.exec();
}
