/*
 * Shows a plain Qt window laid out like the editor's, with the same kinds of controls and nothing
 * connected to them, and reports the time until its first frame. This is the floor that the
 * editor's start-up time is compared against.
 */
#include "bench/FirstFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

using namespace tavrendel;

// The floor of the start-up figure: a bare Qt window with the same kinds and
// numbers of controls as the editor's window, at the same places, and
// nothing behind them.
int main(int argc, char** argv)
{
    // Taken before QApplication is built, so its construction counts toward start-up; a start
    // moment passed through the environment replaces it.
    const long long startNs = bench::monotonicNs();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(361, 426);
    const auto place = [&window](QWidget* widget, int left, int top, int width, int height) {
        widget->setParent(&window);
        // Coordinates are divided by 15 in integer division: the line edit's 480, 120, 4815, 285
        // become 32, 8, 321, 19.
        widget->setGeometry(left / 15, top / 15, width / 15, height / 15);
    };
    place(new QLabel(QStringLiteral("File:")), 120, 165, 375, 255);
    place(new QLineEdit, 480, 120, 4815, 285);
    place(new QPushButton(QStringLiteral("Load")), 3720, 480, 735, 300);
    place(new QPushButton(QStringLiteral("Save")), 4560, 480, 735, 300);
    place(new QLabel(QStringLiteral("Key tables:")), 120, 630, 855, 255);
    place(new QLabel(QStringLiteral("Keys:")), 2760, 630, 495, 255);
    auto* tables = new QListWidget;
    tables->addItem(QStringLiteral("MAIN"));
    place(tables, 120, 960, 2535, 3375);
    place(new QListWidget, 2760, 960, 2535, 3375);
    const char* captions[] = {"Add", "Rename", "Remove"};
    // Each pass places one button under each list, 840 units further right: Add, then Rename, then
    // Remove.
    for (int i = 0; i < 3; ++i) {
        place(new QPushButton(QString::fromLatin1(captions[i])), 120 + 840 * i, 4440, 855, 300);
        place(new QPushButton(QString::fromLatin1(captions[i])), 2760 + 840 * i, 4440, 855, 300);
    }
    auto* text = new QPlainTextEdit;
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(text, 120, 4920, 5175, 975);
    place(new QPushButton(QStringLiteral("Clear")), 120, 6000, 855, 300);
    place(new QPushButton(QStringLiteral("Apply")), 4440, 6000, 855, 300);
    window.show();
    return bench::runUntilFirstFrame(app, startNs);
}
