#include "window/QtDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>

#include <cstdlib>
#include <string>

namespace tavrendel {

namespace {

// Shows a window that was not on the screen yet and waits, a short while at
// most, until the windowing system has placed it. A dialog centres itself
// over its parent as it opens; opened over a window that is shown but not yet
// placed, it would centre over the place that the window had before, a
// corner of the screen.
void showAndWaitUntilPlaced(QWidget* window)
{
    window->show();
    QWindow* handle = window->windowHandle();
    QDeadlineTimer deadline(2000);
    while (handle && !handle->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The placement may come with the exposure; let it be handled.
    QCoreApplication::processEvents();
}

// A message box that stands centred over its parent's window. QDialog
// centres a box before QMessageBox gives it its size, as it is shown, so the
// box would stand off to one side; it is moved once it has its size and
// before it reaches the screen.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (const QWidget* parent = parentWidget()) {
            const QPoint centre = parent->window()->frameGeometry().center();
            move(centre.x() - width() / 2, centre.y() - height() / 2);
        }
    }
};

} // namespace

void QtDialogs::messageBox(const std::string& prompt, const std::string& title)
{
    CentredMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(prompt),
                          QMessageBox::Ok, parent_);
    // Messages quote names and texts of the archive; "<B>" is a name, not markup.
    box.setTextFormat(Qt::PlainText);
    // An archive named on the command line is loaded as the window is made;
    // a message about it should stand over the window, not appear before it.
    if (parent_ && !parent_->isVisible())
        showAndWaitUntilPlaced(parent_);
    box.exec();
}

std::string QtDialogs::inputBox(const std::string& prompt, const std::string& title, const std::string& defaultAnswer)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, QString::fromStdString(title), QString::fromStdString(prompt),
                                                 QLineEdit::Normal, QString::fromStdString(defaultAnswer), &ok);
    return ok ? answer.toStdString() : std::string();
}

bool windowsAreSeen()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
        const std::string name(platform);
        if (name.starts_with("offscreen") || name.starts_with("minimal"))
            return false;
    }
#ifdef _WIN32
    return true;
#else
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

} // namespace tavrendel
