#include "window/QtControls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QWindow>

#include <algorithm>

int EntryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant EntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(entries_[std::size_t(index.row())]);
    return {};
}

void EntryModel::append(const std::string& text)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    entries_.push_back(text);
    endInsertRows();
}

void EntryModel::setEntries(std::vector<std::string> texts)
{
    beginResetModel();
    entries_ = std::move(texts);
    endResetModel();
}

void EntryModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void EntryModel::setText(int row, const std::string& text)
{
    setTextQuietly(row, text);
    announceChanged(row, row);
}

void EntryModel::setTextQuietly(int row, const std::string& text)
{
    entries_.at(std::size_t(row)) = text;
}

void EntryModel::announceChanged(int first, int last)
{
    emit dataChanged(index(first), index(last));
}

QItemSelectionModel::SelectionFlags ListBoxView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (!index.isValid() || (event && event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

void ListBoxView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    const bool alreadySelected = pressed.isValid() && selectionModel()->isSelected(pressed);
    QListView::mousePressEvent(event);
    if (alreadySelected && pressedSelected)
        pressedSelected();
}

void ListBoxView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QListView::mouseDoubleClickEvent(event);
}

namespace {

// Marks the entry with the keyboard focus. In the list that has the focus,
// the selected entry is drawn in the desktop's selection colour and the
// current entry gets the focus frame, which styles such as Fusion draw only
// once the focus has moved by the keyboard (Tab); in a list without the
// focus, the selected entry is drawn in a muted colour. So of the two lists
// side by side, one shows where the arrow keys and F2 act.
class FocusShowingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown(option);
        if (shown.state & QStyle::State_HasFocus)
            shown.state |= QStyle::State_KeyboardFocusChange;
        if (!option.widget || !option.widget->hasFocus())
            shown.state &= ~QStyle::State_Active; // drawn in the Inactive colours
        QStyledItemDelegate::paint(painter, shown, index);
    }
};

// The selection colours of a list without the focus, or in a window that is
// not active: the selection colour faded towards the list's background, with
// the text in the list's own colour.
void muteInactiveSelection(QWidget* list)
{
    QPalette colours = list->palette();
    const QColor selection = colours.color(QPalette::Active, QPalette::Highlight);
    const QColor background = colours.color(QPalette::Active, QPalette::Base);
    const auto fade = [](int from, int to) { return (from + 2 * to) / 3; };
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     QColor(fade(selection.red(), background.red()), fade(selection.green(), background.green()),
                            fade(selection.blue(), background.blue())));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    list->setPalette(colours);
}

} // namespace

QtListBox::QtListBox(ListBoxView* view) : view_(view), model_(new EntryModel(view))
{
    view_->setModel(model_);
    view_->setItemDelegate(new FocusShowingDelegate(view_));
    muteInactiveSelection(view_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformItemSizes(true);
    // The selection, not the current index: Qt also moves the current index
    // on its own (when a row goes, or when the view takes the focus), which
    // selects nothing.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                     [this](const QItemSelection& selected) {
                         if (!programmatic_ && !selected.isEmpty())
                             userSelected(selected.indexes().constFirst().row());
                     });
    view_->pressedSelected = [this] { userSelected(selected_); };
    QObject::connect(view_, &QAbstractItemView::doubleClicked, view_, [this](const QModelIndex& index) {
        if (index.isValid() && doubleClicked)
            doubleClicked();
    });
}

void QtListBox::append(const std::string& text)
{
    catchUp();
    model_->append(text);
}

void QtListBox::clear()
{
    setEntries({});
}

void QtListBox::setEntries(std::vector<std::string> texts)
{
    catchUp();
    programmatic_ = true;
    model_->setEntries(std::move(texts));
    programmatic_ = false;
    selected_ = -1;
    mirrorSelection();
}

void QtListBox::removeEntry(int index)
{
    catchUp();
    // Qt moves its selection and current index itself when a row goes; that
    // is not a selection by the user.
    programmatic_ = true;
    model_->remove(index);
    programmatic_ = false;
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    mirrorSelection();
}

std::string QtListBox::entryText(int index) const
{
    return model_->text(index);
}

void QtListBox::setEntryText(int index, const std::string& text)
{
    if (!hidden_) {
        model_->setText(index, text);
        return;
    }
    model_->setTextQuietly(index, text);
    changedFirst_ = changedFirst_ < 0 ? index : std::min(changedFirst_, index);
    changedLast_ = std::max(changedLast_, index);
}

int QtListBox::count() const
{
    return model_->rowCount();
}

int QtListBox::selectedIndex() const
{
    return selected_;
}

// While a command moves entries one by one the list is not drawn, and it is
// drawn once, at its end state, when shown again. QWidget::hide would take
// the list off the screen instead: a list that has the keyboard focus would
// hand it to the next control and not get it back.
void QtListBox::hide()
{
    view_->setUpdatesEnabled(false);
    hidden_ = true;
}

void QtListBox::show()
{
    catchUp();
    hidden_ = false;
    view_->setUpdatesEnabled(true);
}

void QtListBox::selectEntry(int index)
{
    selected_ = index >= 0 && index < count() ? index : -1;
    if (hidden_)
        selectionChanged_ = true;
    else
        mirrorSelection();
}

void QtListBox::catchUp()
{
    if (changedFirst_ >= 0) {
        model_->announceChanged(changedFirst_, changedLast_);
        changedFirst_ = changedLast_ = -1;
    }
    if (selectionChanged_) {
        selectionChanged_ = false;
        mirrorSelection();
    }
}

void QtListBox::userSelected(int index)
{
    selected_ = index;
    if (clicked)
        clicked();
}

void QtListBox::mirrorSelection()
{
    programmatic_ = true;
    QItemSelectionModel* selection = view_->selectionModel();
    if (selected_ < 0) {
        selection->clear();
    } else {
        const QModelIndex index = model_->index(selected_);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(index);
    }
    programmatic_ = false;
}

std::string LineEditBox::text() const
{
    return edit_->text().toStdString();
}

void LineEditBox::setText(const std::string& text)
{
    edit_->setText(QString::fromStdString(text));
}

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
