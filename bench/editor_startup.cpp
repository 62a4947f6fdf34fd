#include "bench/FirstFrame.h"

#include "editor/CommandLine.h"
#include "window/MainWindow.h"

using namespace tavrendel;

// The editor as its own main builds it, stopped after its first frame.
int main(int argc, char** argv)
{
    const long long startNs = bench::monotonicNs();
    QApplication app(argc, argv);
    MainWindow window(commandLineText(argc, argv));
    window.show();
    return bench::runUntilFirstFrame(app, startNs);
}
