/*
 * Drives the editor's main window as a user would: controls are found by object name, buttons are
 * clicked, and list rows get mouse presses sent straight to the view's viewport. One window is
 * kept in a file-level pointer, made on first use of benchWindow() and destroyed by
 * closeBenchWindow(), and the input boxes it opens take their answers from the scripted dialogs.
 */
#include "bench/BenchWindow.h"

#include "bench/BenchData.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>
#include <stdexcept>

namespace tavrendel {

namespace bench {

namespace {

std::unique_ptr<BenchWindow> instance;

template<typename Widget>
Widget* child(QWidget& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        throw std::logic_error(std::string("the window has no control ") + name);
    return widget;
}

void mouse(QListView* view, QEvent::Type type, int row)
{
    const QPoint pos = view->visualRect(view->model()->index(row, 0)).center();
    // The press carries the left button as held and the release carries none, as a real click
    // does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), view->viewport()->mapToGlobal(QPointF(pos)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

} // namespace

BenchWindow::BenchWindow()
    : window("", &dialogs)
    , keytables(child<QListView>(window, "Keytables"))
    , keys(child<QListView>(window, "Keys"))
{
    window.show();
    settle();
}

void BenchWindow::loadLargest()
{
    child<QLineEdit>(window, "gxtFilename")->setText(QString::fromStdString(largestFile()));
    press("Loadgxt");
    settle();
}

void BenchWindow::press(const char* button, const std::string& answer)
{
    if (!answer.empty())
        dialogs.answers.push_back(answer);
    child<QPushButton>(window, button)->click();
    // A message box raised by the click counts as a failure, so a benchmark does not time an error
    // path.
    if (!dialogs.messages.empty())
        throw std::logic_error("the editor showed the message " + dialogs.messages.back().prompt);
}

void BenchWindow::click(QListView* view, int row)
{
    mouse(view, QEvent::MouseButtonPress, row);
    mouse(view, QEvent::MouseButtonRelease, row);
}

void BenchWindow::settle()
{
    QApplication::processEvents();
}

BenchWindow& benchWindow()
{
    if (!instance)
        instance = std::make_unique<BenchWindow>();
    return *instance;
}

void closeBenchWindow()
{
    instance.reset();
}

} // namespace bench

} // namespace tavrendel
